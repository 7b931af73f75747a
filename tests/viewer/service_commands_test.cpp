// The viewer's service-manual commands on a real catalogue: Go to Topic into the PDF and HTML panes
// (one link, a choice among several, a web address, none applicable, SERVDB links), the pane commands,
// Switch pane, the service options, the file commands and the update rules.
#include "tests/dialogs/relation_list_fixture.h"
#include "tests/dialogs/report_doubles.h"
#include "tests/support/test_app.h"
#include "tests/viewer/viewer_fixture.h"

#include "data/lookups.h"
#include "data/shared_tables.h"
#include "data/tables/serv_link_table.h"
#include "dialogs/report_services.h"
#include "dialogs/service_manual_search_dlg.h"
#include "dialogs/web_address_dlg.h"
#include "dialogs/zoom_dlgs.h"
#include "platform/app_globals.h"
#include "tests/support/modal_driver.h"
#include "tools/mkcatalogue/demo_manuals.h"
#include "util/widgets/control_id.h"
#include "util/widgets/grid.h"
#include "viewer/assembly_tree.h"
#include "viewer/command_bar.h"
#include "viewer/html_pane.h"
#include "viewer/panes.h"
#include "viewer/pdf_pane.h"
#include "viewer/service_topic.h"
#include "viewer/splitters.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QListWidget>
#include <QPdfBookmarkModel>
#include <QPdfDocument>
#include <QPdfView>
#include <QTreeWidget>

#include <utility>

namespace {

using viewer_test::ViewerFixture;

// Separates the parts of an item key, both in Key below and in the key the link chooser receives.
const QString Tab = QStringLiteral("\t");

// Waits until the HTML pane shows the page titled `title` (pages load in the background).
bool Shows(TServiceHtml *html, const char *title) {
    // The title is read afresh on each try, and the result is false when the wait runs out.
    // Callers therefore wrap Shows in EXPECT_TRUE rather than calling it as a plain wait.
    return support::WaitUntil([&] { return html->Title() == QString::fromUtf8(title); });
}

// Key("C1") gives "TS", tab, "C1", tab. The closing tab leaves the last part of the key empty, so
// the key stands for the assembly itself.
QString Key(const char *assembly) {
    return QStringLiteral("TS") + Tab + QString::fromLatin1(assembly) + Tab;
}

// The relation-list catalogue without its manual links, and the links each suite adds.
QStringList BaseRows() {
    QStringList rows;
    // The underscore matters: a row naming SERV_MASTER or SERV_LINK is dropped, while a row naming
    // SERVDB is kept, since "SERVDB" does not contain "SERV_".
    for (const QString &r : relation_fixture::Rows())
        if (!r.contains(QLatin1String("SERV_")))
            rows << r;
    return rows;
}

// C1 and A1 one PDF link each, A2 a PDF and an HTML link, A3 a web address, A4 a link limited to serials
// 5000-6000.
QStringList MasterRows() {
    // Each link finds its manual through MASTERFACTNO and CODE, so a new link needs a matching
    // SERV_MASTER row. C2 is linked to BAD, whose file Make writes as a broken PDF. The two links
    // of A2 differ in ITEMNO, '1' for the PDF and '2' for the HTML manual, and these are the
    // values the tests put into linkChoice.
    return BaseRows()
           << "INSERT INTO PCS (FACTNO, PCS_NO, DESCR, SPEC, INTERNO, ISSET, ISASSY, HIDEPARTNO, TYPE, "
              "MTYPE, VARIOUS) VALUES ('TS', 'A2', 'TD003', '', '', '', 'T', 'F', '', '', '')"
           << "INSERT INTO SERV_MASTER (FACT_NO, CODE, DESCR, SPEC, HELPFILE, MANTYPE) VALUES "
              "('TS', 'SM01', 'TD001', '', 'MANUALS/TS_SM01.PDF', '2'), "
              "('TS', 'SM02', 'TD001', '', 'MANUALS/TS_SM02.HTM', '3'), "
              "('TS', 'WEB', 'TD001', '', 'https://example.com/manual.htm', '5'), "
              "('TS', 'BAD', 'TD001', '', 'MANUALS/BAD.PDF', '2')"
           << "INSERT INTO SERV_LINK (FACTNO, ASSYNO, ITEMNO, POSNO, MASTERFACTNO, CODE, TOPIC, "
              "FROM_SN, TO_SN, MODEL) VALUES "
              "('TS', 'C1', '1', '', 'TS', 'SM01', 'CHAPTER 2.1', '', '', ''), "
              "('TS', 'A1', '1', '', 'TS', 'SM01', 'CHAPTER 2.1', '', '', ''), "
              "('TS', 'A2', '1', '', 'TS', 'SM01', 'CHAPTER 1', '', '', ''), "
              "('TS', 'A2', '2', '', 'TS', 'SM02', 'CHAPTER 1.2', '', '', ''), "
              "('TS', 'A3', '1', '', 'TS', 'WEB', '', '', '', ''), "
              "('TS', 'C2', '1', '', 'TS', 'BAD', 'CHAPTER 1', '', '', ''), "
              "('TS', 'A4', '1', '', 'TS', 'SM01', 'CHAPTER 3', '5000', '6000', '')";
}

// The same manuals reached through SERVDB. Both SERV_ tables are dropped, not just left empty,
// because the suite expects the catalogue's flags to say that SERV_MASTER is absent. The single
// link belongs to C1, and its ITEM_NO is padded with blanks on the left.
QStringList ServDbRows() {
    return BaseRows()
           << "DROP TABLE SERV_LINK"
           << "DROP TABLE SERV_MASTER"
           << "INSERT INTO SERVDB (FACTNO, ASSY_NO, ITEM_NO, POS_NO, HELPFILE, TOPIC, LINKTYPE, "
              "LINKDESCR) VALUES ('TS', 'C1', '    1', '', 'MANUALS/TS_SM01.PDF', 'CHAPTER 2', '2', "
              "'Workshop manual')";
}

// The page a bookmark of the document leads to; -1 when it has none of that title.
int BookmarkPage(TServiceReader &pdf, const QString &title) {
    QPdfBookmarkModel *model = pdf.Bookmarks();
    if (!model)
        return -1;
    // Recursion is needed to reach sections nested under a chapter, and the exact match keeps
    // "CHAPTER 2" from stopping at "CHAPTER 2.1". The search begins at the first row and ends with
    // the first hit.
    const QModelIndexList found = model->match(model->index(0, 0), int(QPdfBookmarkModel::Role::Title), title,
                                               1, Qt::MatchExactly | Qt::MatchRecursive);
    // Pages count from 0, so 0 is a real answer and -1 is kept for a title that was not found.
    return found.isEmpty() ? -1 : found.first().data(int(QPdfBookmarkModel::Role::Page)).toInt();
}

// A catalogue per suite with the demo manuals beside it, opened with its shared tables, and a viewer
// frame on it.
class ServiceCommandsBase : public testing::Test {
protected:
    // The caller owns the result and deletes it in TearDownTestSuite. The fatal assertions of the
    // test library cannot be used in a function that returns a value, so a failure is left in
    // c->error, and Open reports it in each test that uses the catalogue.
    static relation_fixture::Catalogue *Make(const QString &tag, const QStringList &rows) {
        auto *c = new relation_fixture::Catalogue(support::Backend::Sqlite, tag, rows);
        if (c->error.isEmpty() && !WriteDemoManuals(c->folder.path(), {"TS"}))
            c->error = QStringLiteral("the manuals could not be written");
        // A PDF header with nothing usable after it, for the damaged manual of C2. It is written
        // after the demo manuals because QFile does not create the MANUALS folder itself.
        QFile bad(c->folder.filePath(QStringLiteral("MANUALS/BAD.PDF")));
        if (!bad.open(QIODevice::WriteOnly) || bad.write("%PDF-1.4 truncated") < 0)
            c->error = QStringLiteral("BAD.PDF could not be written");
        return c;
    }
    // An assertion that fails in here ends this helper but not the test that called it. Tests wrap
    // the call in ASSERT_NO_FATAL_FAILURE, as they would otherwise go on with a null frame and
    // view. With topLevels the frame gets the layout with the tree, without it the classic one.
    void Open(relation_fixture::Catalogue *c, bool topLevels = false) {
        ASSERT_TRUE(c->error.isEmpty()) << c->error.toStdString();
        folder = c->folder.path();
        int mode = 0;
        // The text of any message box raised while opening is added to the failure, as it is
        // likely to tell why the catalogue was refused.
        ASSERT_EQ(OpenCatalogue(folder, mode), 1) << boxes.texts().join('\n').toStdString();
        SharedTablesRequest request;
        const SharedTablesResult r = CatalogueTables().Open(request);
        ASSERT_TRUE(r.ok) << r.failedTable.toStdString() << ": " << r.reason.toStdString();
        // These settings come before viewer.Open, which creates the frame. A test that needs
        // another option, as the command bar test does, must likewise set it before it calls Open.
        viewer.overlays.dataFolder = folder;
        viewer.serviceManuals = true;
        viewer.pdfViewer = true;
        frame = viewer.Open(topLevels, QSize(1200, 800));
        view = frame->GetDrawingPane();
        // Stands in for the dialog that asks which link to open. It reads linkChoice when it is
        // called, so a test can change the answer between two commands; an empty answer means
        // Cancel.
        viewer.dialogs.manualLink = [this](QWidget *, const QString &key) {
            chooserKeys << key;
            return linkChoice;
        };
    }
    // Undoes Open in reverse: the frame goes while its tables are still open, then the tables,
    // then the catalogue. The link filter outlives a single test, so a serial set by one test
    // would hide links in the next if it stayed. The pointer is tested because TearDown also runs
    // when Open failed before the tables were there.
    void TearDown() override {
        viewer.frame.reset();
        if (TabServLink)
            TabServLink->filter.Clear();
        CatalogueTables().Close();
        CloseCatalogue();
    }
    // Makes the assembly the current item, as if the user had gone to it. This is the step that
    // works out HasServiceLink, so a filter changed later does not alter that flag until the next
    // Show.
    void Show(const char *assembly) {
        view->CurrentItemKey = Key(assembly);
        view->ShowCurrentItem(0, 0);
        ViewerFixture::Settle();
    }
    // Returns what the frame says about running the command. A command whose dialog was cancelled
    // still gives true; a disabled one gives false. A command may replace the service pane, so
    // pane pointers taken before the call should be fetched again after it.
    bool Command(int id) {
        const bool ran = frame->OnCommand(id);
        ViewerFixture::Settle();
        return ran;
    }
    // The service cell holds one pane at a time, so the cast gives null when the other kind is
    // there. Tests use Pdf() and Html() against nullptr to tell which manual pane is present.
    TServiceReader *Pdf() const { return qobject_cast<TServiceReader *>(frame->GetPdfPane()); }
    TServiceHtml *Html() const { return qobject_cast<TServiceHtml *>(frame->GetHtmlPane()); }
    QString Manual(const char *name) const {
        return folder + QStringLiteral("/MANUALS/") + QLatin1String(name);
    }
    // The size of the service cell along its splitter.
    int ServiceCellSize() const {
        // The two layouts keep the service cell in different splitters, but it is the last cell in
        // both. With sizes 900 and 300 the result is 300, and a closed pane gives 0.
        TStaticSplitter *s = frame->HasTreeSplitter ? static_cast<TStaticSplitter *>(frame->TreeSplitter)
                                                    : static_cast<TStaticSplitter *>(frame->ServiceSplitter);
        return s->sizes().value(s->count() - 1);
    }

    // Must stay ahead of the references further down: members are set up in the order they are
    // declared, and those references bind to viewer.desktop.
    ViewerFixture viewer;
    MessageBoxRecorder boxes;
    QString folder;
    // Borrowed pointers. The frame belongs to viewer.frame, which TearDown resets, so neither
    // pointer may be used after that.
    TDrawViewFrame *frame = nullptr;
    TDrawViewWnd *view = nullptr;
    // The fixture's desktop records the addresses and answers the file dialogs.
    QList<QUrl> &opened = viewer.desktop.opened;
    // The file the next file dialog returns. Empty, as at the start of each test, it makes the
    // dialog answer Cancel.
    QString &chosenFile = viewer.desktop.chosen;
    // Gains one entry for each file dialog: false when HTML files were asked for, true for PDF
    // files.
    QList<bool> &chooserKinds = viewer.desktop.chooserKinds;
    // The ITEMNO of the link to pick in the chooser, or empty to cancel it.
    QString linkChoice;
    QStringList chooserKeys;
};

class ServiceCommands : public ServiceCommandsBase {
protected:
    // Built once for the suite, since writing a database and the manuals for each test would be
    // slow. The tests share its rows and files, so a test that changed them would affect those
    // that run after it.
    static void SetUpTestSuite() { catalogue = Make(QStringLiteral("service_commands"), MasterRows()); }
    static void TearDownTestSuite() {
        delete catalogue;
        catalogue = nullptr;
    }
    // Each suite has its own static pointer, so the two catalogues with their different tables do
    // not mix.
    static inline relation_fixture::Catalogue *catalogue = nullptr;
};

TEST_F(ServiceCommands, OneLinkOpensThePdfPaneAtItsBookmarkAndThePaneCommandsDriveIt) {
    ASSERT_NO_FATAL_FAILURE(Open(catalogue));
    Show("T1"); // no link: Go to Topic stays disabled
    EXPECT_FALSE(view->HasServiceLink);
    EXPECT_FALSE(frame->UpdateCommand(16196).Enabled);

    Show("C1");
    ASSERT_TRUE(view->HasServiceLink);
    // Having a link does not open the pane by itself here; auto-load is off until a test turns it
    // on.
    EXPECT_EQ(frame->ServicePaneOpen, 0);
    ASSERT_TRUE(Command(16196));
    // C1 has a single link, so it opens without the chooser being called.
    EXPECT_TRUE(chooserKeys.isEmpty());
    EXPECT_EQ(frame->ServicePaneOpen, 1);
    EXPECT_EQ(frame->PdfPaneChosen, 1);
    EXPECT_EQ(frame->PdfItemsPresent, 1);
    EXPECT_GT(ServiceCellSize(), 100);
    TServiceReader *pdf = Pdf();
    ASSERT_NE(pdf, nullptr);
    EXPECT_EQ(pdf->DocumentPath, Manual("TS_SM01.PDF"));
    EXPECT_EQ(view->ManualKind, ManualPdf);
    EXPECT_TRUE(view->TopicShown);
    const int bookmark = BookmarkPage(*pdf, "CHAPTER 2.1");
    // A document without a bookmark opens at page 0. The bookmark must lie further on, or the next
    // check would pass even if the topic had been ignored.
    ASSERT_GT(bookmark, 0);
    EXPECT_EQ(pdf->GetCurrentPage(), bookmark);
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('\n').toStdString();

    // The page commands, clamped at both ends, and the view modes.
    struct Step {
        int command;
        int page;
    };
    // Traced from bookmark page b: next gives b + 1, previous gives b, last gives PageCount - 1,
    // and next again stays there. First then gives 0, and previous stays at 0. The first step
    // relies on the document having a page after the bookmark.
    const Step steps[] = {{16098, bookmark + 1},       {16099, bookmark}, {16096, pdf->PageCount - 1},
                          {16098, pdf->PageCount - 1}, {16094, 0},        {16099, 0}};
    for (const Step &s : steps) {
        SCOPED_TRACE(s.command);
        // True is expected of the two clamped steps as well: at either end the command still runs,
        // it just leaves the page as it is.
        EXPECT_TRUE(Command(s.command));
        EXPECT_EQ(pdf->GetCurrentPage(), s.page);
    }
    for (auto [command, mode] : {std::pair{16149, 1}, std::pair{16037, 2}, std::pair{16035, 3}}) {
        EXPECT_TRUE(Command(command));
        EXPECT_EQ(pdf->PageMode, mode);
    }

    // Closing keeps the zoom and takes the PDF commands away.
    pdf->ZoomTo(150);
    EXPECT_TRUE(Command(16020));
    EXPECT_EQ(frame->ServicePaneOpen, 0);
    EXPECT_EQ(frame->PdfItemsPresent, 0);
    EXPECT_EQ(ServiceCellSize(), 0);
    // The zoom set just before the close has reached the profile. The default of -1 would show
    // that nothing was stored.
    EXPECT_EQ(ProfileGetInt("PDFI", "ZOOM", -1), 150);
    EXPECT_FALSE(frame->UpdateCommand(16098).Enabled);
    // The frame refuses a disabled command when it is sent directly, not just in its menus, so the
    // result is false.
    EXPECT_FALSE(Command(16098));
}

TEST_F(ServiceCommands, SeveralLinksAskWhichOneAndTheHtmlManualNavigates) {
    ASSERT_NO_FATAL_FAILURE(Open(catalogue));
    Show("A2");
    ASSERT_TRUE(view->HasServiceLink);
    // Cancel in the choice ends the command with nothing shown.
    ASSERT_TRUE(Command(16196));
    // The chooser gets the factory and assembly parts without the closing tab that Key adds. The
    // list also shows that it was called once.
    EXPECT_EQ(chooserKeys, QStringList{"TS\tA2"});
    EXPECT_EQ(frame->ServicePaneOpen, 0);
    EXPECT_EQ(frame->HtmlItemsPresent, 0);

    // Picks the link of A2 with ITEMNO '2', which leads to the HTML manual SM02.
    linkChoice = "2";
    ASSERT_TRUE(Command(16196));
    EXPECT_EQ(chooserKeys.size(), 2);
    EXPECT_EQ(view->ManualKind, ManualHtml);
    EXPECT_EQ(frame->HtmlPaneChosen, 1);
    EXPECT_EQ(frame->PdfPaneChosen, 0);
    EXPECT_EQ(frame->HtmlItemsPresent, 1);
    EXPECT_EQ(frame->ServicePaneOpen, 1);
    TServiceHtml *html = Html();
    ASSERT_NE(html, nullptr);
    // Waiting for the title comes first because the page loads in the background; the address
    // checks that follow need the finished page.
    EXPECT_TRUE(Shows(html, "Operator's manual"));
    const QUrl shown(html->CurrentAddress());
    EXPECT_TRUE(shown.toLocalFile().contains("TS_SM02")) << shown.toString().toStdString();
    // The link's topic travels as the fragment of the address. QUrl gives it back decoded, so the
    // blank in "CHAPTER 1.2" is compared as a blank.
    EXPECT_EQ(shown.fragment(), "CHAPTER 1.2");
    EXPECT_TRUE(frame->UpdateCommand(16093).Enabled);
    EXPECT_FALSE(frame->UpdateCommand(16207).Enabled); // classic mode

    // The other link goes back to the PDF pane, which replaces the HTML pane in the cell.
    linkChoice = "1";
    ASSERT_TRUE(Command(16196));
    ASSERT_NE(Pdf(), nullptr);
    // Null here proves that the HTML pane is gone, not merely hidden behind the PDF pane.
    EXPECT_EQ(Html(), nullptr);
    EXPECT_EQ(frame->HtmlItemsPresent, 0);
    EXPECT_EQ(frame->PdfItemsPresent, 1);
    EXPECT_EQ(Pdf()->GetCurrentPage(), BookmarkPage(*Pdf(), "CHAPTER 1"));
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('\n').toStdString();
}

TEST_F(ServiceCommands, WebAddressesGoToTheHtmlPaneOrTheDesktop) {
    ASSERT_NO_FATAL_FAILURE(Open(catalogue));
    // Outside the pane the desktop gets the address as it stands.
    view->ServicePaneOptions[0] = 0;
    Show("A3");
    ASSERT_TRUE(Command(16196));
    EXPECT_EQ(opened, QList<QUrl>{QUrl("https://example.com/manual.htm")});
    EXPECT_EQ(frame->ServicePaneOpen, 0);

    // In the pane: a local page (the web is not reached from the tests).
    view->ServicePaneOptions[0] = 1;
    // Set by the dialog handler to show that the expected dialog came up. Afterwards it is just
    // compared with null, because the dialog may be gone once the command has returned.
    THtmlAddressDlg *asked = nullptr;
    // Plays the user: types the address of a local manual into the dialog and accepts it. Any
    // other service dialog would leave asked null and fail the check after the command.
    viewer.dialogs.serviceDialog = [&](QDialog &dlg) {
        asked = qobject_cast<THtmlAddressDlg *>(&dlg);
        if (asked)
            asked->address = QUrl::fromLocalFile(Manual("TS_SM02.HTM")).toString();
        return int(QDialog::Accepted);
    };
    ASSERT_TRUE(Command(16091));
    ASSERT_NE(asked, nullptr);
    ASSERT_NE(Html(), nullptr);
    EXPECT_EQ(frame->ServicePaneOpen, 1);
    EXPECT_TRUE(Shows(Html(), "Operator's manual"));
    // Its link and back again.
    Html()->Navigate(Manual("TS_SM03 EN.HTM"));
    // Each move waits for its page title before the next one. Back and forward depend on the pages
    // already visited, so sending 16093 while a page was still loading could give another result.
    EXPECT_TRUE(Shows(Html(), "Service bulletins"));
    EXPECT_TRUE(Command(16093));
    EXPECT_TRUE(Shows(Html(), "Operator's manual"));
    EXPECT_TRUE(Command(16095));
    EXPECT_TRUE(Shows(Html(), "Service bulletins"));
    EXPECT_TRUE(Command(16019));
    EXPECT_EQ(frame->ServicePaneOpen, 0);
    EXPECT_EQ(frame->HtmlItemsPresent, 0);
}

TEST_F(ServiceCommands, NoApplicableLinkStopsWithAMessage) {
    ASSERT_NO_FATAL_FAILURE(Open(catalogue));
    Show("A4");
    // Show ran without a serial filter, so the link of A4 counted as present. That leaves Go to
    // Topic enabled although the serial set next, 9000, lies outside 5000-6000, and the command
    // itself has to notice it.
    ASSERT_TRUE(view->HasServiceLink);
    // The serial filter changes after the item was shown.
    TabServLink->filter.serial = "9000";
    ASSERT_TRUE(Command(16196));
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts().first().contains("serial number")) << boxes.texts().first().toStdString();
    EXPECT_EQ(frame->ServicePaneOpen, 0);
    EXPECT_FALSE(view->TopicShown);
    // Within the range the link opens.
    TabServLink->filter.serial = "5500";
    // The recorder keeps the earlier message, so it is emptied to let the next check see the
    // second command alone.
    boxes.clear();
    ASSERT_TRUE(Command(16196));
    EXPECT_TRUE(boxes.texts().isEmpty());
    ASSERT_NE(Pdf(), nullptr);
    EXPECT_EQ(Pdf()->GetCurrentPage(), BookmarkPage(*Pdf(), "CHAPTER 3"));
}

TEST_F(ServiceCommands, FileCommandsAndTheServiceOptions) {
    ASSERT_NO_FATAL_FAILURE(Open(catalogue));
    // Cancelling Open HTML file leaves things as they were.
    ASSERT_TRUE(Command(16137));
    // No item has been shown in this test: the file commands work without a current item or a
    // link.
    EXPECT_EQ(chooserKinds, QList<bool>{false});
    EXPECT_EQ(frame->ServicePaneOpen, 0);
    chosenFile = Manual("TS_SM02 FR.HTM");
    ASSERT_TRUE(Command(16137));
    ASSERT_NE(Html(), nullptr);
    EXPECT_TRUE(Shows(Html(), "Manuel d'utilisation"));
    EXPECT_EQ(QUrl(Html()->CurrentAddress()).toLocalFile(), chosenFile);
    EXPECT_EQ(frame->ServicePaneOpen, 1);

    chosenFile = Manual("TS_SM01.PDF");
    ASSERT_TRUE(Command(16138));
    EXPECT_EQ(chooserKinds.last(), true);
    ASSERT_NE(Pdf(), nullptr);
    EXPECT_EQ(Pdf()->DocumentPath, chosenFile);
    // A file opened by hand has no topic, so it starts at the first page.
    EXPECT_EQ(Pdf()->GetCurrentPage(), 0);

    // Open PDF File cancelled stores nothing: the zoom shown is stored when its document is replaced.
    const int storedZoom = ProfileGetInt("PDFI", "ZOOM", -1);
    // The zoom must differ from the stored one, or a wrong store would go unnoticed. With 175
    // stored it becomes 150, with anything else 175.
    Pdf()->ZoomTo(storedZoom == 175 ? 150 : 175);
    // Empties chosenFile so that the next file dialog is cancelled, and keeps the path to compare
    // with and to put back afterwards.
    const QString manual = std::exchange(chosenFile, QString());
    ASSERT_TRUE(Command(16138));
    EXPECT_EQ(ProfileGetInt("PDFI", "ZOOM", -1), storedZoom);
    EXPECT_EQ(Pdf()->DocumentPath, manual);
    chosenFile = manual;

    // The options dialog cancelled after changing its boxes stores nothing and changes nothing.
    ASSERT_EQ(ProfileGetInt("SO", "ICBVP", -1), -1);
    // Unticks a box and then rejects, so the dialog holds a changed value that must be thrown
    // away. Service dialogs of another type are rejected untouched.
    viewer.dialogs.serviceDialog = [](QDialog &dlg) {
        auto *options = qobject_cast<TServiceOptionDlg *>(&dlg);
        if (!options)
            return int(QDialog::Rejected);
        options->show();
        FindControl<QCheckBox>(options, TServiceOptionDlg::kViewPaneId)->setChecked(false);
        options->reject();
        return options->result();
    };
    // A copy of the three options, in the order open in the pane, auto-load, close when there is
    // no link.
    const std::array<int, 3> before = view->ServicePaneOptions;
    ASSERT_TRUE(Command(16197));
    EXPECT_EQ(view->ServicePaneOptions, before);
    EXPECT_EQ(ProfileGetInt("SO", "ICBVP", -1), -1);
    EXPECT_EQ(ProfileGetInt("SO", "SYN", -1), -1);
    EXPECT_EQ(ProfileGetInt("SO", "SRC", -1), -1);
    EXPECT_EQ(frame->ServicePaneOpen, 1);

    // Turning "in the view pane" off closes the open pane and stores the options.
    // The one service-option dialog, with its boxes 1194-1196.
    viewer.dialogs.serviceDialog = [](QDialog &dlg) {
        auto *options = qobject_cast<TServiceOptionDlg *>(&dlg);
        if (!options)
            return int(QDialog::Rejected);
        options->show();
        FindControl<QCheckBox>(options, TServiceOptionDlg::kViewPaneId)->setChecked(false);
        FindControl<QCheckBox>(options, TServiceOptionDlg::kAutoLoadId)->setChecked(true);
        // The close option is on by default and the handler leaves it alone, which accounts for
        // the last 1 in the {0, 1, 1} expected below. EXPECT is used because this lambda returns a
        // value.
        EXPECT_TRUE(FindControl<QCheckBox>(options, TServiceOptionDlg::kCloseId)->isChecked());
        options->accept();
        return options->result();
    };
    ASSERT_TRUE(Command(16197));
    EXPECT_EQ(frame->ServicePaneOpen, 0);
    EXPECT_EQ(frame->PdfItemsPresent, 0);
    EXPECT_EQ(view->ServicePaneOptions, (std::array<int, 3>{0, 1, 1}));
    EXPECT_EQ(ProfileGetInt("SO", "ICBVP", -1), 0);
    EXPECT_EQ(ProfileGetInt("SO", "SYN", -1), 1);
    // Now a PDF file goes to the desktop.
    ASSERT_TRUE(Command(16138));
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(chosenFile)});
    EXPECT_EQ(frame->ServicePaneOpen, 0);
}

TEST_F(ServiceCommands, HelpContentsOpensTheProgramHelpOrSaysWhy) {
    ASSERT_NO_FATAL_FAILURE(Open(catalogue));
    // This global is shared with the other tests, so its value is kept here to be put back after
    // the checks.
    const QString saved = ProgramFolder;
    QTemporaryDir program;
    ProgramFolder = program.path();
    ASSERT_TRUE(Command(16100));
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts().first().contains("MireltaWebHelp/Mirelta.htm"));
    EXPECT_TRUE(opened.isEmpty());
    QDir(program.path()).mkpath("MireltaWebHelp");
    // An empty file is enough: the command looks for the file and passes its address on, without
    // reading it.
    QFile help(program.filePath("MireltaWebHelp/Mirelta.htm"));
    ASSERT_TRUE(help.open(QIODevice::WriteOnly));
    help.close();
    ASSERT_TRUE(Command(16100));
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(help.fileName())});
    // Still the one message from the first try, so the successful call raised none.
    EXPECT_EQ(boxes.texts().size(), 1);
    ProgramFolder = saved;
}

TEST_F(ServiceCommands, SwitchPaneGivesTheTopLevelsCellToTheTreeAndBack) {
    ASSERT_NO_FATAL_FAILURE(Open(catalogue, true));
    Show("A1");
    ASSERT_TRUE(Command(16196));
    ASSERT_NE(Pdf(), nullptr);
    EXPECT_EQ(frame->ServicePaneOpen, 1);
    // Remembered so that the second switch can be checked to give back exactly the size the cell
    // had, not just some size above zero.
    const int open = ServiceCellSize();
    EXPECT_GT(open, 100);
    ASSERT_TRUE(frame->UpdateCommand(16207).Enabled);
    ASSERT_TRUE(Command(16207));
    EXPECT_EQ(ServiceCellSize(), 0);
    ASSERT_TRUE(Command(16207));
    EXPECT_EQ(ServiceCellSize(), open);
    // The auto-close on an item without links.
    Show("T1");
    // T1 has no link, and the option to close the pane in that case is on by default, so showing
    // the item is enough; no close command is sent.
    EXPECT_EQ(frame->ServicePaneOpen, 0);
    EXPECT_EQ(frame->PdfItemsPresent, 0);
}

TEST_F(ServiceCommands, ADamagedPdfIsReportedAndShownInTheHtmlPane) {
    ASSERT_NO_FATAL_FAILURE(Open(catalogue));
    Show("C2");
    ASSERT_TRUE(Command(16196));
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_EQ(boxes.texts().first(), "Unable to open file");
    // The HTML road: the PDF goes to the HTML pane, whose browser shows PDF files (or says why not).
    EXPECT_EQ(opened, QList<QUrl>{});
    ASSERT_NE(Html(), nullptr);
    // The result of the wait is ignored on purpose: if it runs out, the comparison that follows
    // fails and prints both paths.
    support::WaitUntil([&] { return QUrl(Html()->CurrentAddress()).toLocalFile() == Manual("BAD.PDF"); });
    EXPECT_EQ(QUrl(Html()->CurrentAddress()).toLocalFile(), Manual("BAD.PDF"));
    EXPECT_EQ(view->ManualKind, ManualHtml);
    EXPECT_EQ(frame->HtmlPaneChosen, 1);
    // The PDF commands must be gone, since the pane now shown is the HTML one even though the file
    // is a PDF.
    EXPECT_EQ(frame->PdfItemsPresent, 0);
    // The next PDF manual still opens in the PDF pane.
    Show("C1");
    ASSERT_TRUE(Command(16196));
    ASSERT_NE(Pdf(), nullptr);
    EXPECT_EQ(Pdf()->DocumentPath, Manual("TS_SM01.PDF"));
}

// Big-button mode: the command bar's PDF folder comes and goes with the pane, Go to Topic follows the link.
TEST_F(ServiceCommands, TheCommandBarFollowsThePane) {
    // Set before Open because the command bar belongs to the frame that Open creates.
    viewer.options["Z14"] = 1;
    ASSERT_NO_FATAL_FAILURE(Open(catalogue));
    CGfxOutBarCtrl *bar = frame->CommandBar();
    ASSERT_NE(bar, nullptr);
    // Looks a command up by its number in one folder of the bar. It gives false both for a
    // disabled item and for one that is not in the folder, so a false result alone does not tell
    // the two apart.
    const auto enabled = [bar](int folder, int command) {
        for (int i = 0; i < bar->GetItemCount(folder); ++i)
            if (bar->GetItemData(folder, i) == command)
                return bar->IsItemEnabled(folder, i);
        return false;
    };
    Show("T1");
    EXPECT_FALSE(enabled(1, 16196));
    Show("C1");
    EXPECT_TRUE(enabled(1, 16196));
    EXPECT_EQ(bar->GetFolderCount(), 3);
    ASSERT_TRUE(Command(16196));
    // The PDF folder is added at the end, as number 3, so the folders before it keep their numbers
    // and Go to Topic stays in folder 1.
    ASSERT_EQ(bar->GetFolderCount(), 4);
    EXPECT_EQ(bar->GetFolderText(3), "PDF");
    for (int command : {16094, 16099, 16098, 16096, 16020})
        EXPECT_TRUE(enabled(3, command)) << command;
    ASSERT_TRUE(Command(16020));
    EXPECT_EQ(bar->GetFolderCount(), 3);
}

TEST_F(ServiceCommands, TheZoomListSetsThePdfZoom) {
    ASSERT_NO_FATAL_FAILURE(Open(catalogue));
    Show("C1");
    ASSERT_TRUE(Command(16196));
    ASSERT_NE(Pdf(), nullptr);
    bool shown = false;
    // Must be set up before the command is sent: the zoom list is modal, so the command does not
    // return until the list has been answered.
    support::WhenModalDialog<ZoomListPopup>([&](ZoomListPopup *popup) {
        ASSERT_NE(popup, nullptr);
        shown = true;
        // Matching the start of the text finds the entry whatever follows the number.
        const QList<QListWidgetItem *> items = popup->List()->findItems("200", Qt::MatchStartsWith);
        ASSERT_FALSE(items.isEmpty());
        Q_EMIT popup->List()->itemClicked(items.first());
    });
    ASSERT_TRUE(Command(16233));
    // A failed assertion inside the handler leaves just the handler. This flag shows that the list
    // did appear.
    EXPECT_TRUE(shown);
    EXPECT_EQ(Pdf()->GetZoomPercent(), 200);
}

// The tree's manual node names the link: no choice is asked, and the pane shows that manual.
TEST_F(ServiceCommands, AManualChosenInTheTreeOpensWithoutAsking) {
    ASSERT_NO_FATAL_FAILURE(Open(catalogue, true));
    Show("A2");
    auto *tree = qobject_cast<TTreeView *>(frame->GetTreePane());
    ASSERT_NE(tree, nullptr);
    QList<QTreeWidgetItem *> manuals;
    QTreeWidgetItem *root = tree->Tree->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    // Children of the root are a mix of assemblies and manuals. A negative node number marks a
    // manual, and A2 must have two of them, one for each of its links.
    for (int i = 0; i < root->childCount(); ++i)
        if (TTreeView::NodeOf(root->child(i)) < 0)
            manuals << root->child(i);
    ASSERT_EQ(manuals.size(), 2);
    tree->Tree->setCurrentItem(manuals[1]);
    tree->OnSelect();
    ViewerFixture::Settle();
    EXPECT_TRUE(chooserKeys.isEmpty());
    // The choice made in the tree is back to 0 after use, so it does not carry over to a later Go
    // to Topic.
    EXPECT_EQ(TreeServiceLinkChosen, 0);
    ASSERT_NE(Html(), nullptr);
    EXPECT_TRUE(Shows(Html(), "Operator's manual"));
    EXPECT_TRUE(QUrl(Html()->CurrentAddress()).toLocalFile().contains("TS_SM02"))
        << Html()->CurrentAddress().toStdString();
}

TEST_F(ServiceCommands, LanguageColumnsChosenAndSized) {
    ASSERT_NO_FATAL_FAILURE(Open(catalogue));
    // The selection below switches on languages 0 and 2, so there must be at least three.
    ASSERT_GE(DataLanguages().size(), 3);
    // Widths are stored by language number, not by column: CW2 belongs to language 2, which will
    // become the second column.
    ProfileWriteInt("CWLT", "CW2", 77);
    std::array<int, 16> asked{};
    ReportDouble report;
    // Stands in for the language dialog. It copies the flags it was given before overwriting them,
    // then picks languages 0 and 2 and reports two as chosen.
    report.program.selectLanguages = [&](QWidget *, std::array<int, 16> &flags, int *count) {
        asked = flags;
        flags.fill(0);
        flags[0] = flags[2] = 1;
        *count = 2;
        return true;
    };
    ASSERT_TRUE(Command(16122));
    EXPECT_EQ(asked[1], 1); // every language is shown until chosen otherwise
    EXPECT_EQ(ProfileGetInt("LFM", "LG1", -1), 0);
    EXPECT_EQ(ProfileGetInt("LFM", "LG2", -1), 1);
    EXPECT_EQ(ProfileGetInt("LFM", "NBL", -1), 2);
    TSpread *grid = frame->LanguageBar->Grid();
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->GetMaxCols(), 2);
    // Grid columns count from 1, so column 2 is the second language shown, which is language 2
    // with its stored 77 pixels.
    EXPECT_EQ(grid->GetColWidthInPixels(2), 77);
    // Refresh size puts a column dragged wider back to its stored width.
    grid->SetColWidthInPixels(2, 300);
    ASSERT_TRUE(Command(16175));
    EXPECT_EQ(grid->GetColWidthInPixels(2), 77);
}

class ServDbCommands : public ServiceCommandsBase {
protected:
    static void SetUpTestSuite() { catalogue = Make(QStringLiteral("servdb_commands"), ServDbRows()); }
    static void TearDownTestSuite() {
        delete catalogue;
        catalogue = nullptr;
    }
    static inline relation_fixture::Catalogue *catalogue = nullptr;
};

TEST_F(ServDbCommands, ServDbLinksOpenTheirManual) {
    ASSERT_NO_FATAL_FAILURE(Open(catalogue));
    // Guards the test itself: if SERV_MASTER were still there, the manual might be found through
    // it and the test would say nothing about SERVDB.
    ASSERT_FALSE(CatalogueTableFlags.Has(CatServMaster));
    ASSERT_TRUE(CatalogueTableFlags.Has(CatServDb));
    Show("C1");
    ASSERT_TRUE(view->HasServiceLink);
    ASSERT_TRUE(Command(16196));
    ASSERT_NE(Pdf(), nullptr);
    EXPECT_EQ(Pdf()->DocumentPath, Manual("TS_SM01.PDF"));
    EXPECT_EQ(Pdf()->GetCurrentPage(), BookmarkPage(*Pdf(), "CHAPTER 2"));
    EXPECT_TRUE(chooserKeys.isEmpty());
}

// The update rules of the pane commands from the frame's flags.
struct RuleCase {
    // Becomes part of the test's name, so it must be unique and made of letters and digits.
    const char *name;
    bool topLevels;
    // The frame flags to set. The three values on the next line are the expected answers for the
    // PDF commands, the HTML commands and Switch pane.
    int pdfChosen, pdfItems, htmlChosen, htmlItems;
    bool pdfCommands, htmlCommands, switchPane;
};

class ServiceRules : public testing::TestWithParam<RuleCase> {};

// The flags are written straight into the frame and no manual is opened, so the result depends on
// the update rules alone. No catalogue is needed either.
TEST_P(ServiceRules, PaneCommandsFollowTheFrameFlags) {
    const RuleCase c = GetParam();
    ViewerFixture viewer;
    viewer.serviceManuals = true;
    TDrawViewFrame *frame = viewer.Open(c.topLevels);
    frame->PdfPaneChosen = c.pdfChosen;
    frame->PdfItemsPresent = c.pdfItems;
    frame->HtmlPaneChosen = c.htmlChosen;
    frame->HtmlItemsPresent = c.htmlItems;
    for (int id : {16094, 16096, 16099, 16098, 16164, 16149, 16035, 16037, 16020})
        EXPECT_EQ(frame->UpdateCommand(id).Enabled, c.pdfCommands) << id;
    for (int id : {16093, 16095, 16206, 16174, 16192, 16163})
        EXPECT_EQ(frame->UpdateCommand(id).Enabled, c.htmlCommands) << id;
    EXPECT_EQ(frame->UpdateCommand(16207).Enabled, c.switchPane);
    // Commands without a rule stay available.
    for (int id : {16138, 16137, 16091, 16197, 16019})
        EXPECT_TRUE(frame->UpdateCommand(id).Enabled) << id;
}

// The cases differ in one flag where a rule turns on it. PDF commands need both the pane and its
// items, while HTML commands need just the pane, as HtmlItemsMissing shows. Switch pane needs the
// top-levels layout as well as the items: it is on in TopLevelsPdf, but off in ClassicPdf and
// PdfItemsMissing.
INSTANTIATE_TEST_SUITE_P(Flags, ServiceRules,
                         testing::Values(RuleCase{"ClassicPdf", false, 1, 1, 0, 0, true, false, false},
                                         RuleCase{"TopLevelsPdf", true, 1, 1, 0, 0, true, false, true},
                                         RuleCase{"PdfItemsMissing", true, 1, 0, 0, 0, false, false, false},
                                         RuleCase{"TopLevelsHtml", true, 0, 0, 1, 1, false, true, true},
                                         RuleCase{"HtmlItemsMissing", true, 0, 0, 1, 0, false, true, false},
                                         RuleCase{"ClassicHtml", false, 0, 0, 1, 1, false, true, false}),
                         [](const testing::TestParamInfo<RuleCase> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
