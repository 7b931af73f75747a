// Printing with no printer installed, through the running program: every output (Drawing/Print, Print
// Screen, the order form, the Parts Selection report, the PDF pane, a table's browse list) offers "Print to
// File (PDF)", asks for the file in the last PDF folder and writes it; a job that cannot start says so,
// naming the file.
#include "tests/support/journey.h"
#include "tests/support/print_preview.h"
#include "tests/support/program_output.h"

#include "data/tables/shop_list_table.h"
#include "dialogs/part_browse_dlg.h"
#include "dialogs/part_criteria_dlg.h"
#include "dialogs/part_selection_dlg.h"
#include "platform/messages.h"
#include "platform/profile.h"
#include "platform/widgets/print_setup.h"
#include "print/print_dialogs.h"
#include "shell/main_frame.h"
#include "shell/open_database.h"
#include "shell/options_record.h"
#include "shopping/list_commands.h"
#include "shopping/shopping_list_dlg.h"
#include "textedit/pel_text_frame.h"
#include "textedit/text_edit_request.h"
#include "textedit/text_messages.h"
#include "tools/mkcatalogue/demo_list_folder.h"
#include "util/widgets/control_id.h"
#include "util/widgets/grid.h"
#include "util/widgets/progress_dlg.h"
#include "viewer/draw_view_frame.h"
#include "viewer/draw_view_wnd.h"
#include "viewer/pdf_pane.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using journey::Bare;
using journey::Click;
using journey::Key;
using support::ProgramOutput;

using journey::Answer;
using journey::Journey;
using journey::PastTheProgress;
using journey::PdfManualAssembly;
using journey::PdfPane;
using journey::Program;

// The running row's folders: PDF files are proposed in `pdfs` (the remembered folder).
QString folder;
// The first column of the Top Levels list as shown.
QStringList topLevelsShown;
QString Pdfs() {
    return folder + QStringLiteral("/pdfs");
}

QString AssemblyWithOneDrawing(Program &) {
    return Key(Program::Query(QStringLiteral("SELECT FACTNO, ASSY_NO FROM %SSSEDRAW GROUP BY FACTNO, ASSY_NO "
                                             "HAVING COUNT(DISTINCT ITEM_NO) = 1 ORDER BY FACTNO, ASSY_NO")));
}

QString PlainPart() {
    return Key(Program::Query(QStringLiteral("SELECT FACTNO, PCS_NO FROM %SPCS WHERE ISASSY <> 'A' AND "
                                             "ISASSY <> 'T' AND SERIAL <> 'T' ORDER BY FACTNO, PCS_NO")));
}

QString PdfText(const QString &pdf) {
    return ProgramOutput(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
}

// The text of one page of a PDF file.
QString PageText(const QString &pdf, int page) {
    const QString n = QString::number(page);
    return ProgramOutput(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-f"), n,
                                                       QStringLiteral("-l"), n, pdf, QStringLiteral("-")});
}

// The PDF files written into a folder.
QStringList PdfsIn(const QString &dir) {
    QStringList out;
    for (const QString &name : QDir(dir).entryList({QStringLiteral("*.pdf")}, QDir::Files))
        out << QDir(dir).filePath(name);
    return out;
}

// No printer installed: the application's printer writes PDF and no file is named yet. The last PDF
// folder is remembered as `pdfs`.
void NoPrinter(Program &p) {
    folder = p.Folder();
    ASSERT_TRUE(QDir().mkpath(Pdfs()));
    AppPrinter().setOutputFileName(QString());
    AppPrinter().setOutputFormat(QPrinter::PdfFormat);
    ASSERT_TRUE(AppPrinterPrintsToFile());
    ProfileWriteString(QStringLiteral("VPP"), QStringLiteral("PDFDIR"), Pdfs());
}

// Print Setup named a file that cannot be written (its folder is a plain file).
void UnwritablePdf(Program &p) {
    NoPrinter(p);
    QFile blocker(p.Folder() + QStringLiteral("/plain"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    AppPrinter().setOutputFileName(p.Folder() + QStringLiteral("/plain/out.pdf"));
}

// A print dialog offers "Print to File (PDF)", already ticked without a printer.
void ExpectPdfOffered(QWidget *w) {
    auto *box = FindControl<QCheckBox>(w, TConfirmPrintDlg::kPrintToFileId);
    ASSERT_NE(box, nullptr) << "no Print to File (PDF) in " << w->metaObject()->className();
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->text(), QStringLiteral("Print to File (PDF)"));
    EXPECT_TRUE(box->isChecked()) << "no printer is installed, yet the file is not chosen";
}

const Answer Confirm = [](QWidget *w) {
    ASSERT_NE(qobject_cast<TConfirmPrintDlg *>(w), nullptr) << w->metaObject()->className();
    ExpectPdfOffered(w);
    qobject_cast<QDialog *>(w)->accept();
};

// The file dialog taken as proposed (the job's name in the last PDF folder).
const Answer SaveAsProposed = [](QWidget *w) {
    auto *d = qobject_cast<QFileDialog *>(w);
    ASSERT_NE(d, nullptr) << "not a file dialog: " << w->metaObject()->className();
    EXPECT_EQ(QDir(d->directory()).canonicalPath(), QDir(Pdfs()).canonicalPath())
        << "the last PDF folder is not proposed";
    static_cast<QDialog *>(d)->accept();
};

// The file dialog given a file in another folder.
const Answer SaveInOtherFolder = [](QWidget *w) {
    auto *d = qobject_cast<QFileDialog *>(w);
    ASSERT_NE(d, nullptr) << "not a file dialog: " << w->metaObject()->className();
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/other")));
    d->selectFile(folder + QStringLiteral("/other/screen.pdf"));
    static_cast<QDialog *>(d)->accept();
};

// The list dialog: Print, then closed.
const Answer ListPrintClose = [](QWidget *w) {
    ASSERT_NE(qobject_cast<TShoppingListDlg *>(w), nullptr) << w->metaObject()->className();
    QPointer<QWidget> dialog = w;
    for (int id : {TShoppingListDlg::kPrintId, int(IDOK)})
        if (dialog && dialog->isVisible())
            Click(dialog, id);
};

// One line of the open list: the plain part, 2 at 182.55.
void AddPricedLine() {
    ASSERT_NE(TabShopList, nullptr);
    const QString part = PlainPart();
    TShopListTable &l = *TabShopList;
    ShopListTransaction written;
    l.ClearRecord();
    l.FACTNO.SetText(part.section(QLatin1Char('\t'), 0, 0));
    l.PCS_NO.SetText(part.section(QLatin1Char('\t'), 1, 1));
    l.QTY.value = 2;
    l.UPRICE.value = 182.55;
    l.TODEL.SetText(QStringLiteral("F"));
    ASSERT_EQ(l.put_recappend(), 1);
    ASSERT_TRUE(written.Commit()) << written.Why().toStdString();
}

// The criteria taken as they come (all parts, the question answered Yes); closed after the report.
const Answer CriteriaRun = [](QWidget *w) {
    auto *criteria = qobject_cast<TPartCriteriaDlg *>(w);
    ASSERT_NE(criteria, nullptr) << w->metaObject()->className();
    journey::AcceptAndClose(criteria);
};

// The report's Print, then the report closed. Its rows are kept for the check.
QStringList reportHeaders, reportFirstRow;
const Answer ReportPrint = [](QWidget *w) {
    auto *report = qobject_cast<TPartSelectionDlg *>(w);
    ASSERT_NE(report, nullptr) << w->metaObject()->className();
    ASSERT_GT(report->RowCount(), 0);
    reportHeaders.clear();
    reportFirstRow.clear();
    for (int c = 2; c <= report->ColumnCount(); ++c) {
        reportHeaders << report->Grid()->GetData(c, 0);
        reportFirstRow << report->Grid()->GetData(c, 1);
    }
    Click(report, TPartSelectionDlg::kPrintId);
    report->done(IDOK);
};

QString Memo() {
    return Pdfs() + QStringLiteral("/memo.pdf");
}

// The editor's print dialog: "Print to File (PDF)" into memo.pdf in the last PDF folder.
const Answer MemoToFile = [](QWidget *w) {
    auto *dialog = qobject_cast<QPrintDialog *>(w);
    ASSERT_NE(dialog, nullptr) << w->metaObject()->className();
    if (auto *file = dialog->findChild<QLineEdit *>(QStringLiteral("filename")))
        file->setText(Memo());
    dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
    dialog->printer()->setOutputFileName(Memo());
    dialog->accept();
};

QByteArray memoBytes;

// The assembly's memo printed into memo.pdf from the editor, which is closed again.
void PrintMemo(Program &p) {
    NoPrinter(p);
    OpenMode = 0;
    HomeTextRight = 1;
    ASSERT_TRUE(p.Home()->ReopenDatabase());
    OpenMode = 1;
    HomeTextRight = 0;
    ASSERT_TRUE(p.OpenItem(AssemblyWithOneDrawing(p)));
    ASSERT_TRUE(p.Command(16067)) << "Drawing/Text refused";
    ASSERT_TRUE(TextEditorOpen && TextEditorFrame) << "no editor";
    journey::WhenDialogs({MemoToFile});
    TextEditorFrame->OnCommand(textcmd::Print);
    Program::Settle(100);
    ASSERT_GT(QFileInfo(Memo()).size(), 0) << "the memo was not printed";
    QFile memo(Memo());
    ASSERT_TRUE(memo.open(QIODevice::ReadOnly));
    memoBytes = memo.readAll();
    TextEditorFrame->close();
    Program::Settle(100);
}

// A dialog that shows while the row runs is taken down and counted: an empty area asks for nothing.
int dialogsAsked = 0;
QTimer *watchdog = nullptr;
void WatchForDialogs() {
    dialogsAsked = 0;
    delete watchdog;
    watchdog = new QTimer;
    QObject::connect(watchdog, &QTimer::timeout, [] {
        if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            ++dialogsAsked;
            d->reject();
        }
    });
    watchdog->start(20);
}

// The user drags the bar between the drawing and the list to the window's edge: the drawing pane
// has no area left.
void DragTheDrawingAway(Program &p) {
    NoPrinter(p);
    auto *split = p.Frame()->findChild<QSplitter *>(QStringLiteral("MainSplitter"));
    ASSERT_NE(split, nullptr);
    ASSERT_GE(split->count(), 2);
    QWidget *handle = split->handle(1);
    const QPoint inSplit = handle->mapTo(split, handle->rect().center());
    journey::DragSplitterBar(split, 1,
                             -((split->orientation() == Qt::Horizontal ? inSplit.x() : inSplit.y()) + 40));
    const QRect area = p.View()->rect();
    ASSERT_TRUE(area.width() <= 2 || area.height() <= 2)
        << "the drawing pane keeps " << area.width() << " x " << area.height();
    WatchForDialogs();
}

// A file shown in the text window by an outside display request, then File > Print as the user
// chooses it.
QString shownText;
void PrintTheTextWindow(Program &p) {
    NoPrinter(p);
    const QString shown = p.Folder() + QStringLiteral("/shown.txt");
    shownText = QStringLiteral("INTERFACE DATA OF THE COUNTER 4711");
    {
        QFile f(shown);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(shownText.toLatin1() + "\r\n");
    }
    PostAppMessage(p.Home(), UM_DDEPUBLISH, 16, 0, shown);
    Program::Settle(200);
    auto *window = qobject_cast<QMainWindow *>(p.View()->AttachedTextWindow.data());
    ASSERT_NE(window, nullptr) << "the display request opened no text window";
    QAction *print = nullptr;
    for (QAction *top : window->menuBar()->actions())
        if (QMenu *menu = top->menu())
            for (QAction *a : menu->actions())
                if (a->data().toInt() == textcmd::Print)
                    print = a;
    ASSERT_NE(print, nullptr) << "no File > Print";
    // The print dialog as it comes: the file it proposes in the last PDF folder.
    journey::WhenDialogs({journey::AcceptAsItComes});
    print->trigger();
    Program::Settle(100);
}

// The text window's menu command, triggered as the user chooses it.
void TextWindowCommand(Program &p, int command) {
    auto *window = qobject_cast<QMainWindow *>(p.View()->AttachedTextWindow.data());
    ASSERT_NE(window, nullptr) << "no text window";
    for (QAction *top : window->menuBar()->actions())
        if (QMenu *menu = top->menu())
            for (QAction *a : menu->actions())
                if (a->data().toInt() == command) {
                    a->trigger();
                    return;
                }
    ADD_FAILURE() << "no menu command " << command;
}

QString Preview() {
    return Pdfs() + QStringLiteral("/preview.pdf");
}

QByteArray previewBytes;

// The text window's Print Preview, printed from the preview into preview.pdf; the window is closed again.
void PrintFromThePreview(Program &p) {
    NoPrinter(p);
    const QString shown = p.Folder() + QStringLiteral("/shown.txt");
    {
        QFile f(shown);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("INTERFACE DATA SEEN BEFORE IT IS PRINTED\r\n");
    }
    PostAppMessage(p.Home(), UM_DDEPUBLISH, 16, 0, shown);
    Program::Settle(200);
    journey::WhenDialogs({support::PrintFromPreview,
                          // The preview's print dialog: "Print to File (PDF)" into preview.pdf.
                          [](QWidget *w) {
                              auto *dialog = qobject_cast<QPrintDialog *>(w);
                              ASSERT_NE(dialog, nullptr) << w->metaObject()->className();
                              if (auto *file = dialog->findChild<QLineEdit *>(QStringLiteral("filename")))
                                  file->setText(Preview());
                              dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
                              dialog->printer()->setOutputFileName(Preview());
                              dialog->accept();
                          }});
    TextWindowCommand(p, textcmd::PrintPreview);
    Program::Settle(100);
    QFile preview(Preview());
    ASSERT_TRUE(preview.open(QIODevice::ReadOnly)) << "the preview printed nothing";
    previewBytes = preview.readAll();
    ASSERT_FALSE(previewBytes.isEmpty());
    TextWindowCommand(p, textcmd::Exit);
    Program::Settle(200);
}

// Dark pixels of a printed page as pdftoppm renders it; -1 when it cannot.
int Ink(const QString &pdf, int page) {
    const QImage image = support::PdfPageImage(pdf, page, 50, folder);
    return image.isNull() ? -1 : support::InkPixels(image, 0, image.height());
}

// Go to Topic has shown the manual in the PDF pane.
void ManualShown(Program &p) {
    TServiceReader *pane = PdfPane(p);
    ASSERT_NE(pane, nullptr) << "no PDF pane after Go to Topic";
    ASSERT_GT(pane->PageCount, 1) << pane->DocumentPath.toStdString();
}

// The system's print dialog, taken as it opens: the printer or file it shows is the one used.
const Answer PrintAsOffered = [](QWidget *w) {
    auto *dialog = qobject_cast<QPrintDialog *>(w);
    ASSERT_NE(dialog, nullptr) << w->metaObject()->className();
    dialog->accept();
};

// The system's print dialog with pages `first` to `last` of its page range chosen.
Answer PrintPageRange(int first, int last) {
    return [first, last](QWidget *w) {
        auto *dialog = qobject_cast<QPrintDialog *>(w);
        ASSERT_NE(dialog, nullptr) << w->metaObject()->className();
        auto *range = dialog->findChild<QRadioButton *>(QStringLiteral("printRange"));
        auto *from = dialog->findChild<QSpinBox *>(QStringLiteral("from"));
        auto *to = dialog->findChild<QSpinBox *>(QStringLiteral("to"));
        if (!range || !from || !to) {
            QStringList names;
            for (const QWidget *child : dialog->findChildren<QWidget *>())
                names << QLatin1String(child->metaObject()->className()) + QLatin1Char(':') +
                             child->objectName();
            dialog->reject();
            FAIL() << "no page range in the dialog: " << names.join(QLatin1Char(' ')).toStdString();
        }
        range->setChecked(true);
        to->setValue(last);
        from->setValue(first);
        dialog->accept();
    };
}
const Answer PrintPagesTwoToThree = PrintPageRange(2, 3);

// Print PDF file from the viewer's toolbar, as the user clicks it.
void ClickPrintPdfOnTheToolbar(Program &p) {
    ManualShown(p);
    NoPrinter(p);
    for (QToolBar *bar : p.Frame()->findChildren<QToolBar *>())
        for (QAction *a : bar->actions())
            if (a->data().toInt() == 16164 && a->isVisible() && bar->isVisible()) {
                QWidget *button = bar->widgetForAction(a);
                ASSERT_NE(button, nullptr);
                journey::Click(button, button->rect().center());
                Program::Settle(100);
                return;
            }
    FAIL() << "no Print PDF file on a shown toolbar";
}

// The files in the PDF folder, hidden ones (a job's unfinished file) included.
QStringList EveryFileIn(const QString &dir) {
    return QDir(dir).entryList(QDir::Files | QDir::Hidden);
}

// The home window's Top Levels list: Print, then Quit.
const Answer TopLevelsPrintQuit = [](QWidget *w) {
    auto *list = qobject_cast<TPartBrowseDlg *>(w);
    ASSERT_NE(list, nullptr) << "not the top-levels list: " << w->metaObject()->className();
    topLevelsShown.clear();
    for (int row = 1; row <= list->Grid()->GetMaxRows(); ++row)
        topLevelsShown << list->Grid()->GetData(1, row).trimmed();
    Click(list, TBrowseDlgBase::kPrintId); // the print dialog gets the next answer
    Click(list, TBrowseDlgBase::kQuitId);
};

void HomeTopLevels(Program &p) {
    p.Home()->OnCommand(197);
    Program::Settle(100);
}

void ExpectNoBoxes(Program &p) {
    EXPECT_TRUE(p.Boxes().isEmpty()) << p.Boxes().join(QLatin1Char('|')).toStdString();
}

const std::vector<Journey> &Table() {
    static const std::vector<Journey> table = {
        {"DrawingPrintWritesTheAssemblyPageIntoTheChosenFile",
         AssemblyWithOneDrawing,
         {},
         {{0, {}, NoPrinter}, {16059, {Confirm, SaveAsProposed}, {}}},
         [](Program &p) {
             ExpectNoBoxes(p);
             const QStringList pdfs = PdfsIn(Pdfs());
             ASSERT_EQ(pdfs.size(), 1) << "no PDF in the last PDF folder";
             // Numbers are stored bare and printed with their separators: compared by letters and digits.
             const QString text = Bare(PdfText(pdfs[0]));
             const QString key = p.View()->CurrentItemKey;
             // The header names the assembly; the lines carry its parts.
             EXPECT_TRUE(text.contains(Bare(key.section(QLatin1Char('\t'), 1, 1)))) << key.toStdString();
             const CatalogueRows lines = Program::Query(
                 QStringLiteral(
                     "SELECT PCS_NO FROM %SPCSSSE WHERE FACTNO = ? AND ASSY_NO = ? ORDER BY PCS_NO"),
                 {key.section(QLatin1Char('\t'), 0, 0), key.section(QLatin1Char('\t'), 1, 1)});
             ASSERT_TRUE(lines.ok && !lines.rows.empty());
             for (const auto &line : lines.rows)
                 EXPECT_TRUE(text.contains(Bare(line.value(0).toString())))
                     << line.value(0).toString().toStdString();
         }},
        // After a memo printed into a file, the drawing asks for its own file: the memo's stays.
        {"AfterTheMemoTheDrawingAsksForItsFile",
         {},
         {},
         {{0, {}, PrintMemo}, {16059, {Confirm, SaveAsProposed}, {}}},
         [](Program &p) {
             ExpectNoBoxes(p);
             const QStringList pdfs = PdfsIn(Pdfs());
             ASSERT_EQ(pdfs.size(), 2) << pdfs.join(QLatin1Char(' ')).toStdString();
             QFile memo(Memo());
             ASSERT_TRUE(memo.open(QIODevice::ReadOnly));
             EXPECT_TRUE(memo.readAll() == memoBytes) << "the drawing was printed over the memo";
         }},
        {"PrintScreenWritesOnePageAndRemembersTheFolder",
         AssemblyWithOneDrawing,
         {},
         {{0, {}, NoPrinter}, {16162, {SaveInOtherFolder}, {}}},
         [](Program &p) {
             ExpectNoBoxes(p);
             const QString pdf = p.Folder() + QStringLiteral("/other/screen.pdf");
             ASSERT_TRUE(QFileInfo(pdf).size() > 0) << "nothing printed";
             EXPECT_TRUE(ProgramOutput(QStringLiteral("pdfinfo"), {pdf})
                             .contains(QRegularExpression("Pages:\\s+1\\n")));
             EXPECT_EQ(
                 QDir(ProfileGetString(QStringLiteral("VPP"), QStringLiteral("PDFDIR"))).canonicalPath(),
                 QDir(p.Folder() + QStringLiteral("/other")).canonicalPath());
         }},
        {"OrderFormPrintsTheListLineAndItsTotal",
         AssemblyWithOneDrawing,
         {QStringLiteral("5JOURNEY")},
         {{0,
           {},
           [](Program &p) {
               NoPrinter(p);
               QString error;
               ASSERT_TRUE(WriteDemoListFolder(p.ListFolder(), &error)) << error.toStdString();
               AddPricedLine();
           }},
          {16177, {ListPrintClose, Confirm, SaveAsProposed}, {}}},
         [](Program &p) {
             ExpectNoBoxes(p);
             const QStringList pdfs = PdfsIn(Pdfs());
             ASSERT_EQ(pdfs.size(), 1) << "no PDF in the last PDF folder";
             const QString text = PdfText(pdfs[0]);
             EXPECT_TRUE(text.contains(QStringLiteral("SPARE PARTS ORDER"))) << text.toStdString();
             EXPECT_TRUE(Bare(text).contains(Bare(PlainPart().section(QLatin1Char('\t'), 1, 1))))
                 << text.toStdString();
             // The line's price and amount, and the form's total under them.
             EXPECT_TRUE(text.contains(QStringLiteral("182.55"))) << text.toStdString();
             EXPECT_EQ(text.count(QStringLiteral("365.10")), 2) << text.toStdString();
         }},
        {"PartsSelectionReportPrintsItsHeadersAndRows",
         AssemblyWithOneDrawing,
         {},
         {{0,
           {},
           [](Program &p) {
               NoPrinter(p);
               p.AnswerBoxes({IDYES}); // a report without criteria
           }},
          {16156,
           {CriteriaRun, journey::AcceptAsItComes, PastTheProgress({ReportPrint, SaveAsProposed})},
           {}}},
         [](Program &p) {
             const QStringList pdfs = PdfsIn(Pdfs());
             ASSERT_EQ(pdfs.size(), 1) << p.Boxes().join(QLatin1Char('|')).toStdString();
             const QString text = PdfText(pdfs[0]);
             for (const QString &value : reportHeaders + reportFirstRow)
                 EXPECT_TRUE(text.contains(value)) << value.toStdString() << " not in\n"
                                                   << text.left(1200).toStdString();
         }},
        // Print Screen of a drawing pane the user dragged away prints nothing and asks for no file.
        {"PrintScreenOfAnEmptyAreaAsksForNothing",
         AssemblyWithOneDrawing,
         {},
         {{0, {}, DragTheDrawingAway}, {16162, {}, {}}},
         [](Program &p) {
             Program::Settle(300);
             delete watchdog;
             watchdog = nullptr;
             EXPECT_EQ(dialogsAsked, 0) << "a file was asked for an empty area";
             EXPECT_TRUE(PdfsIn(Pdfs()).isEmpty());
             ExpectNoBoxes(p);
         }},
        // The text window's File > Print writes its text into the file its print dialog proposes.
        {"TextWindowPrintWritesItsText",
         AssemblyWithOneDrawing,
         {},
         {{0, {}, PrintTheTextWindow}},
         [](Program &p) {
             ExpectNoBoxes(p);
             const QStringList pdfs = PdfsIn(Pdfs());
             ASSERT_EQ(pdfs.size(), 1) << "the text was not printed into the proposed file";
             EXPECT_TRUE(PdfText(pdfs[0]).simplified().contains(shownText)) << PdfText(pdfs[0]).toStdString();
             if (QWidget *w = p.View()->AttachedTextWindow)
                 w->close();
             Program::Settle(100);
         }},
        // A PDF printed from the text window's preview serves that print: the drawing asks for its own file.
        {"AfterThePreviewTheDrawingAsksForItsFile",
         AssemblyWithOneDrawing,
         {},
         {{0, {}, PrintFromThePreview}, {16059, {Confirm, SaveAsProposed}, {}}},
         [](Program &p) {
             ExpectNoBoxes(p);
             const QStringList pdfs = PdfsIn(Pdfs());
             ASSERT_EQ(pdfs.size(), 2) << pdfs.join(QLatin1Char(' ')).toStdString();
             QFile preview(Preview());
             ASSERT_TRUE(preview.open(QIODevice::ReadOnly));
             EXPECT_TRUE(preview.readAll() == previewBytes)
                 << "the drawing was printed over the preview's file";
         }},
        {"DrawingPrintThatCannotStartNamesTheFile",
         AssemblyWithOneDrawing,
         {},
         {{0, {}, UnwritablePdf}, {16059, {Confirm}, {}}},
         [](Program &p) {
             ASSERT_EQ(p.Boxes().size(), 1);
             EXPECT_EQ(p.Boxes()[0], QStringLiteral("The PDF file %1 could not be written.")
                                         .arg(p.Folder() + QStringLiteral("/plain/out.pdf")));
         }},
        {"PrintScreenThatCannotStartNamesTheFile",
         AssemblyWithOneDrawing,
         {},
         {{0, {}, UnwritablePdf}, {16162, {}, {}}},
         [](Program &p) {
             ASSERT_EQ(p.Boxes().size(), 1);
             EXPECT_TRUE(p.Boxes()[0].contains(p.Folder() + QStringLiteral("/plain/out.pdf")))
                 << p.Boxes()[0].toStdString();
         }},
        // The PDF pane's Print starts from the program's printer: without one, the file is proposed in
        // the last PDF folder and the chosen pages go into it.
        {"PdfManualPrintWritesTheChosenPagesIntoTheProposedFile",
         PdfManualAssembly,
         {},
         {{16196,
           {},
           [](Program &p) {
               ManualShown(p);
               NoPrinter(p);
           }},
          {16164, {PrintPagesTwoToThree}, {}}},
         [](Program &p) {
             ExpectNoBoxes(p);
             const QStringList pdfs = PdfsIn(Pdfs());
             ASSERT_EQ(pdfs.size(), 1) << "no PDF in the last PDF folder";
             EXPECT_TRUE(ProgramOutput(QStringLiteral("pdfinfo"), {pdfs[0]})
                             .contains(QRegularExpression("Pages:\\s+2\\n")))
                 << ProgramOutput(QStringLiteral("pdfinfo"), {pdfs[0]}).toStdString();
             // The pages are printed as pictures: each one carries the page's writing.
             for (int page = 1; page <= 2; ++page)
                 EXPECT_GT(Ink(pdfs[0], page), 0) << "page " << page << " is blank";
         },
         true},
        // Twelve pages of the manual from the toolbar into a PDF file: the manual's own pages, in order, with
        // their text and size, and about as small as the manual; no file of the job is left beside it.
        {"PdfManualPrintToAFileCopiesTheChosenPages",
         PdfManualAssembly,
         {},
         {{16196, {}, {}}, {0, {PrintPageRange(2, 13)}, ClickPrintPdfOnTheToolbar}},
         [](Program &p) {
             ExpectNoBoxes(p);
             const QStringList pdfs = PdfsIn(Pdfs());
             ASSERT_EQ(pdfs.size(), 1) << EveryFileIn(Pdfs()).join(QLatin1Char(' ')).toStdString();
             EXPECT_EQ(EveryFileIn(Pdfs()).size(), 1)
                 << EveryFileIn(Pdfs()).join(QLatin1Char(' ')).toStdString();
             ASSERT_NE(PdfPane(p), nullptr);
             const QString manual = PdfPane(p)->DocumentPath;
             const QString info = ProgramOutput(QStringLiteral("pdfinfo"), {pdfs[0]});
             EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+12\\n"))) << info.toStdString();
             EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+612 x 792 pts")))
                 << info.toStdString();
             for (int page = 1; page <= 12; ++page) {
                 const QString printed = PageText(pdfs[0], page);
                 EXPECT_FALSE(printed.trimmed().isEmpty()) << "page " << page << " has no text";
                 EXPECT_EQ(printed.toStdString(), PageText(manual, page + 1).toStdString())
                     << "page " << page;
             }
             // Twelve of the manual's pages take no more room than the whole manual, plus the file's frame.
             EXPECT_LE(QFileInfo(pdfs[0]).size(), QFileInfo(manual).size() + 4096)
                 << QFileInfo(pdfs[0]).size() << " bytes beside the manual's " << QFileInfo(manual).size();
         },
         true},
        {"PdfManualPrintThatCannotStartNamesTheFile",
         PdfManualAssembly,
         {},
         {{16196,
           {},
           [](Program &p) {
               ManualShown(p);
               UnwritablePdf(p);
           }},
          {16164, {PrintAsOffered}, {}}},
         [](Program &p) {
             ASSERT_EQ(p.Boxes().size(), 1) << "a failed job was not told";
             EXPECT_EQ(p.Boxes()[0], QStringLiteral("The PDF file %1 could not be written.")
                                         .arg(p.Folder() + QStringLiteral("/plain/out.pdf")));
         },
         true},
        // A table's browse grid prints on the program's printer too, into the file proposed in the last
        // PDF folder.
        {"TopLevelsListPrintWritesItsRowsIntoTheProposedFile",
         {},
         {},
         {{0,
           {TopLevelsPrintQuit, PrintAsOffered},
           [](Program &p) {
               NoPrinter(p);
               HomeTopLevels(p);
           }}},
         [](Program &p) {
             ExpectNoBoxes(p);
             const QStringList pdfs = PdfsIn(Pdfs());
             ASSERT_EQ(pdfs.size(), 1) << "no PDF in the last PDF folder";
             ASSERT_FALSE(topLevelsShown.isEmpty());
             const QString text = Bare(PdfText(pdfs[0]));
             for (const QString &top : topLevelsShown)
                 EXPECT_TRUE(text.contains(Bare(top))) << top.toStdString();
         }},
        {"TopLevelsListPrintThatCannotStartNamesTheFile",
         {},
         {},
         {{0,
           {TopLevelsPrintQuit, PrintAsOffered},
           [](Program &p) {
               UnwritablePdf(p);
               HomeTopLevels(p);
           }}},
         [](Program &p) {
             ASSERT_EQ(p.Boxes().size(), 1) << p.Boxes().join(QLatin1Char('|')).toStdString();
             EXPECT_EQ(p.Boxes()[0], QStringLiteral("The PDF file %1 could not be written.")
                                         .arg(p.Folder() + QStringLiteral("/plain/out.pdf")));
         }},
    };
    return table;
}

PELMORA_JOURNEY_SUITE(PrintingPdfJourney, Table());

} // namespace
