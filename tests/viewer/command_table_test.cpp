// The viewer document's command table: every entry must reach the handler it names, and a command
// whose update rule disables it must never run, whichever road (menu, toolbar, command bar) it takes.
#include "dialogs/part_criteria_dlg.h"
#include "platform/message_box.h"
#include "platform/widgets/print_setup.h"
#include "print/layout_choice.h"
#include "tests/print/layout_dialogs_double.h"
#include "tests/support/modal_driver.h"
#include "tests/viewer/viewer_fixture.h"
#include "viewer/draw_view_doc.h"
#include "viewer/draw_view_wnd.h"
#include "viewer/service_topic.h"

#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QTemporaryDir>

#include <set>

using viewer_test::ViewerFixture;

namespace {

TEST(CommandTable, HasEveryEntry) {
    const auto &entries = TDrawViewDoc::Entries();
    ASSERT_EQ(entries.size(), 127u);
    int commands = 0, rules = 0;
    std::set<std::pair<int, bool>> seen;
    for (const auto &e : entries) {
        (e.Update ? rules : commands) += 1;
        EXPECT_TRUE(seen.insert({e.First, e.Update}).second) << e.First; // no entry twice
        EXPECT_EQ(e.Update, e.Command == nullptr && e.Range == nullptr) << e.First;
    }
    EXPECT_EQ(commands, 84);
    EXPECT_EQ(rules, 43);
}

class CommandRoutes : public testing::Test {
protected:
    void SetUp() override {
        frame = fixture.Open(false);
        pane = frame->GetDrawingPane();
        pane->DrawingType = 2; // a vector drawing: every drawing rule enables
        // The service commands' dialogs are cancelled; the fixture's desktop only records.
        fixture.dialogs.serviceDialog = [](QDialog &) { return int(QDialog::Rejected); };
    }
    // Customize Print Layout: its file choice cancelled.
    LayoutDialogsDouble layoutDialogs;
    ScopedService<PrintLayoutDialogs> layoutDialogsInstalled{&layoutDialogs};
    MessageBoxRecorder boxes; // Print without a drawing says so
    ViewerFixture fixture;
    TDrawViewFrame *frame = nullptr;
    TDrawViewWnd *pane = nullptr;
};

TEST_F(CommandRoutes, EveryCommandReachesItsHandler) {
    // Search's dialog answers with no choice.
    fixture.searchDialogs.search = [](QWidget *, QString *, QString *, SearchRequest *, SearchPosition *,
                                      const QString *) { return 0; };
    // Print Screen writes into the PDF file Printer Setup named instead of asking for one.
    QTemporaryDir pdfFolder;
    AppPrinter().setOutputFormat(QPrinter::PdfFormat);
    AppPrinter().setOutputFileName(pdfFolder.filePath(QStringLiteral("screen.pdf")));
    for (const auto &e : TDrawViewDoc::Entries()) {
        if (e.Update || e.Range || e.First == 16078)
            continue;
        // Where... Next and Prior are enabled only while stepping through the parents, Search Service
        // Manuals only with manuals in the catalogue.
        // So are the page, text and history commands without a shown item.
        // The service panes' commands wait for their pane, Go to Topic for a link.
        static const QSet<int> waiting = {16094, 16096, 16099, 16098, 16164, 16149, 16035, 16037, 16020,
                                          16093, 16095, 16206, 16174, 16192, 16163, 16207, 16196, 16053,
                                          16055, 16058, 16067, 16012, 33106, 33100,
                                          // Email, Repair, Replace and the interface wait for an open
                                          // list, List Revisions for revisions, Save File As for a raster.
                                          16077, 16182, 16183, 16021, 16194, 16062};
        if (e.First == 16251 || e.First == 16252 || waiting.contains(e.First)) {
            EXPECT_FALSE(frame->OnCommand(e.First)) << e.First;
            continue;
        }
        // Notes and View Thumbnail ask for notes and a loaded raster drawing.
        pane->HasNotes = true;
        pane->DrawingLoaded = e.First == 33061;
        if (pane->DrawingLoaded)
            pane->DrawingType = 0;
        pane->Calls.clear();
        ASSERT_TRUE(frame->OnCommand(e.First)) << e.First;
        ASSERT_EQ(pane->Calls.size(), 1) << e.First;
        EXPECT_EQ(pane->Calls[0].Handler, QLatin1String(e.Handler)) << e.First;
    }
}

// Parts Filter opens the parts criteria dialog, owned by the frame and without a restriction.
TEST_F(CommandRoutes, PartsFilterOpensTheCriteriaDialogOwnedByTheFrame) {
    ASSERT_TRUE(frame->OnCommand(16156));
    ASSERT_EQ(fixture.partsFilterOwners.size(), 1);
    EXPECT_EQ(fixture.partsFilterOwners[0], frame);

    fixture.dialogs.partsFilter = nullptr; // the real dialog
    bool shown = false;
    support::WhenModalDialog<TPartCriteriaDlg>([&](TPartCriteriaDlg *d) {
        ASSERT_NE(d, nullptr);
        shown = true;
        EXPECT_EQ(d->parentWidget(), frame);
        EXPECT_TRUE(d->criteria.restriction.isEmpty());
        d->reject();
    });
    ASSERT_TRUE(frame->OnCommand(16156));
    EXPECT_TRUE(shown);
}

TEST_F(CommandRoutes, DisabledCommandsAreNeverDispatched) {
    for (const auto &e : TDrawViewDoc::Entries()) {
        if (!e.Update || e.First == 16076)
            continue;
        pane->DisabledCommands = {e.First};
        pane->Calls.clear();
        EXPECT_FALSE(frame->UpdateCommand(e.First).Enabled) << e.First;
        EXPECT_FALSE(frame->OnCommand(e.First)) << e.First;
        EXPECT_TRUE(pane->Calls.isEmpty()) << e.First;
    }
    // Zoom Window follows the drawing document's rule of Drawing Extents: raster drawings refuse it.
    pane->DisabledCommands.clear();
    pane->DrawingType = 0;
    EXPECT_FALSE(frame->OnCommand(16076));
    pane->DrawingType = 4;
    EXPECT_TRUE(frame->OnCommand(16076));
    EXPECT_EQ(pane->Calls.last().Handler, "OnZoomWindow");
}

TEST_F(CommandRoutes, InternalNumberRangeRecordsTheChoiceAndAddsTheLine) {
    for (int id : {20000, 20013, 20026}) {
        pane->Messages.clear();
        ASSERT_TRUE(frame->OnCommand(id));
        ASSERT_EQ(pane->Messages.size(), 1);
        EXPECT_EQ(pane->Messages[0].Msg, UM_ADDTOLIST);
        // The choice was the add's alone.
        EXPECT_EQ(pane->ChosenInternalNo, 0);
    }
    EXPECT_FALSE(frame->OnCommand(20027)); // beyond the table: nothing handles it
}

TEST_F(CommandRoutes, DrawingCommandsFallToTheDrawingDocument) {
    pane->Calls.clear();
    ASSERT_TRUE(frame->OnCommand(16253));
    ASSERT_TRUE(frame->OnCommand(16059)); // Print: the viewer's own entry wins
    ASSERT_EQ(pane->Calls.size(), 2);
    EXPECT_EQ(pane->Calls[0], (TDrawViewWnd::Call{QStringLiteral("OnDrawingCommand"), 16253}));
    EXPECT_EQ(pane->Calls[1].Handler, "OnPrint");
    pane->DrawingType = 0;
    EXPECT_FALSE(frame->OnCommand(16123)); // Layers need a vector drawing
}

TEST_F(CommandRoutes, ExitClosesTheFrame) {
    ASSERT_TRUE(frame->isVisible());
    ASSERT_TRUE(frame->OnCommand(16078));
    fixture.Settle();
    EXPECT_FALSE(frame->isVisible());
}

TEST_F(CommandRoutes, MenuItemsTakeTheirRulesWhenOpened) {
    pane->DisabledCommands = {16013};
    QAction *item = nullptr;
    for (QAction *top : frame->menuBar()->actions())
        for (QAction *a : top->menu()->actions())
            if (a->data().toInt() == 16013)
                item = a;
    ASSERT_NE(item, nullptr);
    frame->UpdateActions({item});
    EXPECT_FALSE(item->isEnabled());
    pane->DisabledCommands.clear();
    frame->UpdateActions({item});
    ASSERT_TRUE(item->isEnabled());
    item->trigger(); // a menu item runs its command through the frame
    ASSERT_EQ(pane->Calls.size(), 1);
    EXPECT_EQ(pane->Calls[0].Handler, "OnDatabasesTree");
}

} // namespace
