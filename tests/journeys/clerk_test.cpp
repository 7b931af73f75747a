// A clerk's day through the running program: the catalogue's words (never dictionary codes) in every
// display and file that joins a description and a specification, one amount for a line of 1.5, a list
// dialog that keeps its size over five openings, and boxes that give the viewer its focus back.
#include "tests/support/journey.h"
#include "tests/support/program_output.h"

#include "data/lookups.h"
#include "data/tables/part_table.h"
#include "data/tables/shop_list_table.h"
#include "dialogs/index_of_parts.h"
#include "dialogs/index_of_parts_dlg.h"
#include "dialogs/part_browse_dlg.h"
#include "dialogs/part_criteria.h"
#include "dialogs/part_selection.h"
#include "dialogs/top_level_select_dlg.h"
#include "platform/app_globals.h"
#include "platform/widgets/message_box_presenter.h"
#include "platform/widgets/print_setup.h"
#include "print/field_list.h"
#include "shell/main_frame.h"
#include "shopping/list_commands.h"
#include "shopping/shopping_list_dlg.h"
#include "textedit/pel_text_frame.h"
#include "textedit/text_edit_request.h"
#include "util/widgets/control_id.h"
#include "util/widgets/grid.h"
#include "util/widgets/input_box_dlg.h"
#include "viewer/draw_view_frame.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

using journey::Answer;
using journey::Click;
using journey::Journey;
using journey::Program;
using journey::Step;
using support::ProgramOutput;

// A part of the catalogue with its stored codes and the words they stand for (first data language).
struct CataloguePart {
    QString factNo, number, descrCode, specCode;
    QString Key() const { return factNo + QLatin1Char('\t') + number; }
};

QString Words(const QString &code) {
    const CatalogueRows r =
        Program::Query(QStringLiteral("SELECT DESC0 FROM %SDICT WHERE CODE = ?"), {code.trimmed()});
    return r.ok && !r.rows.empty() ? r.rows.front().value(0).toString().trimmed() : QString();
}

// "KNOB DIA 32 MM", where the codes would read "KNOB 00600".
QString WordsOf(const CataloguePart &p) {
    return Words(p.descrCode) + QLatin1Char(' ') + Words(p.specCode);
}

CataloguePart PartOf(const CatalogueRows &r) {
    if (!r.ok || r.rows.empty())
        return {};
    const QVariantList &row = r.rows.front();
    return {row.value(0).toString().trimmed(), row.value(1).toString().trimmed(), row.value(2).toString(),
            row.value(3).toString()};
}

// A part that is no assembly, whose specification is a dictionary code.
CataloguePart PlainPart() {
    return PartOf(Program::Query(QStringLiteral(
        "SELECT p.FACTNO, p.PCS_NO, p.DESCR, p.SPEC FROM %SPCS p JOIN %SDICT d ON d.CODE = p.SPEC "
        "WHERE p.ISASSY <> 'A' AND p.ISASSY <> 'T' AND p.SERIAL <> 'T' AND p.HIDEPARTNO <> 'T' "
        "ORDER BY p.FACTNO, p.PCS_NO")));
}

// The first assembly with a drawing, its part row's codes with it.
CataloguePart AssemblyWithDrawing() {
    return PartOf(Program::Query(QStringLiteral(
        "SELECT p.FACTNO, p.PCS_NO, p.DESCR, p.SPEC FROM %SPCS p JOIN %SSSEDRAW d ON d.FACTNO = p.FACTNO "
        "AND d.ASSY_NO = p.PCS_NO GROUP BY p.FACTNO, p.PCS_NO, p.DESCR, p.SPEC ORDER BY p.FACTNO, "
        "p.PCS_NO")));
}

// The first top level and its assembly row's codes.
CataloguePart FirstTopLevel() {
    return PartOf(Program::Query(
        QStringLiteral("SELECT FACTNO, ASSY_NO, DESCR, SPEC FROM %SPRODUCT ORDER BY FACTNO, ASSY_NO")));
}

// The codes of an item in one table (PCS, SSE), the number column named.
CataloguePart ItemIn(const QString &table, const QString &numberColumn, const CataloguePart &item) {
    return PartOf(
        Program::Query(QStringLiteral("SELECT FACTNO, %2, DESCR, SPEC FROM %S%1 WHERE FACTNO = ? AND %2 = ?")
                           .arg(table, numberColumn),
                       {item.factNo, item.number}));
}

QString StartAtAssembly(Program &) {
    return AssemblyWithDrawing().Key();
}

const Answer Accept = [](QWidget *w) {
    if (auto *d = qobject_cast<QDialog *>(w))
        d->accept();
};

// Every text of a grid's row.
QStringList RowTexts(const TSpread &grid, int row) {
    QStringList texts;
    for (int c = 1; c <= grid.GetMaxCols(); ++c)
        texts << grid.GetData(c, row).trimmed();
    return texts;
}

QString PdfText(const QString &pdf) {
    return ProgramOutput(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).simplified();
}

// A part of a workbook (".xlsx"), read back with unzip.
QString WorkbookPart(const QString &xlsx, const QString &part) {
    return ProgramOutput(QStringLiteral("unzip"), {QStringLiteral("-p"), xlsx, part});
}

QString FormPdf(Program &p) {
    return p.Folder() + QStringLiteral("/form.pdf");
}

// The list CLERK with the plain part at a quantity, its price written into the line; the form prints
// to a PDF file.
void ListWithPlainPart(Program &p, double quantity, double price) {
    const CataloguePart part = PlainPart();
    ASSERT_FALSE(part.number.isEmpty()) << "no plain part";
    ASSERT_NE(TabShopList, nullptr) << "no open list";
    ShopListTransaction written;
    ASSERT_TRUE(AddPartToList(part.factNo, part.number, quantity));
    ASSERT_TRUE(TabShopList->recfirst());
    TabShopList->ReadRecord();
    TabShopList->UPRICE.value = price;
    ASSERT_EQ(TabShopList->put_recupdate(), 1);
    ASSERT_TRUE(written.Commit()) << written.Why().toStdString();
    AppPrinter().setOutputFormat(QPrinter::PdfFormat);
    AppPrinter().setOutputFileName(FormPdf(p));
}

// The list dialog shows its price and total columns.
void ShowPriceColumns() {
    TFieldList *set = FieldLists[FieldListShoppingList];
    ASSERT_NE(set, nullptr);
    for (int i = 0; i < set->Count(); ++i)
        if (set->Entry(i).FieldCode == 17 || set->Entry(i).FieldCode == 18)
            set->Entry(i).Position = 90 + set->Entry(i).FieldCode;
}

// An order form with the amount columns.
void WriteFormLayout(Program &p) {
    QFile f(p.ListFolder() + QStringLiteral("/REQFORM.TXT"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("INTERLINE 6\r\nSTARTLINE 40\r\nMAXLINES 20\r\n"
            "ITEM 5 10 9\r\nDESC 20 80 9\r\nQTY 105 15 9\r\nPRICE 125 25 9\r\nTOTAL 155 30 9\r\n");
}

// Runs the list dialog: checks what `grid` sees, then writes the list files, the workbook and the form.
Answer ListDialogWritingEverything(std::function<void(const TSpread &)> grid) {
    return [grid](QWidget *w) {
        ASSERT_NE(qobject_cast<TShoppingListDlg *>(w), nullptr) << w->metaObject()->className();
        QPointer<QWidget> dialog = w;
        auto *spread = FindControl<TSpread>(w, TShoppingListDlg::kGridId);
        ASSERT_NE(spread, nullptr);
        grid(*spread);
        Click(w, TShoppingListDlg::kSaveAsciiId);
        Click(w, TShoppingListDlg::kExcelId);
        Click(w, TShoppingListDlg::kPrintId); // the confirmation gets the next answer
        if (dialog && dialog->isVisible())
            Click(dialog, IDCANCEL);
    };
}

void ExpectWordsInListOutputs(Program &p) {
    const QString words = WordsOf(PlainPart());
    ASSERT_FALSE(Words(PlainPart().specCode).isEmpty());
    const QString asc = QString::fromLatin1(p.ListFile(QStringLiteral("CLERK.ASC")));
    EXPECT_TRUE(asc.contains(words)) << "ASC: " << asc.toStdString();
    const QString strings =
        WorkbookPart(p.ListFolder() + QStringLiteral("/CLERK.xlsx"), QStringLiteral("xl/sharedStrings.xml"));
    EXPECT_TRUE(strings.contains(words)) << "workbook: " << strings.left(400).toStdString();
    const QString form = PdfText(FormPdf(p));
    EXPECT_TRUE(form.contains(words)) << "order form: " << form.toStdString();
}

// One amount for a line of 1.5 at 182.55: 273.83 in the dialog, its total, the workbook, the ASC file
// and the printed form.
void ExpectOneAmount(Program &p) {
    const QString sheet = WorkbookPart(p.ListFolder() + QStringLiteral("/CLERK.xlsx"),
                                       QStringLiteral("xl/worksheets/sheet1.xml"));
    EXPECT_TRUE(sheet.contains(QStringLiteral("<v>1.5</v>"))) << sheet.toStdString();
    EXPECT_EQ(sheet.count(QStringLiteral("<v>273.83</v>")), 2) << "line and total: " << sheet.toStdString();
    EXPECT_FALSE(sheet.contains(QStringLiteral("365.1")));
    const QString asc = QString::fromLatin1(p.ListFile(QStringLiteral("CLERK.ASC")));
    EXPECT_TRUE(asc.contains(QStringLiteral(" 1.5"))) << asc.toStdString();
    const QString form = PdfText(FormPdf(p));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\\b1\\.5 182\\.55 273\\.83\\b")).match(form).hasMatch())
        << form.toStdString();
    EXPECT_EQ(form.count(QStringLiteral("273.83")), 2) << "line and total: " << form.toStdString();
    // The stored quantity is kept through the dialog's save.
    ASSERT_NE(TabShopList, nullptr);
    ASSERT_TRUE(TabShopList->recfirst());
    TabShopList->ReadRecord();
    EXPECT_DOUBLE_EQ(TabShopList->QTY.value, 1.5);
}

void ExpectWordsInTitleAndMemo(Program &p) {
    const CataloguePart assembly = AssemblyWithDrawing();
    ASSERT_NE(p.Frame(), nullptr);
    EXPECT_TRUE(p.Frame()->windowTitle().contains(WordsOf(assembly)))
        << p.Frame()->windowTitle().toStdString() << " | " << WordsOf(assembly).toStdString();
    const CataloguePart part = PlainPart();
    ASSERT_TRUE(TabPcs1 && TabPcs1->dbseek(part.Key(), 0, 99) && TabPcs1->ReadRecord());
    QPointer<CPelTextFrame> editor = OpenPartText(TabPcs1, 0, true, p.Frame(), false, QString());
    ASSERT_FALSE(editor.isNull()) << "no memo editor";
    EXPECT_EQ(editor->windowTitle(), WordsOf(part).left(50));
    editor->close();
    Program::Settle(50);
}

void ExpectWordsInIndexOfParts(Program &p) {
    const CataloguePart top = FirstTopLevel();
    ASSERT_FALSE(top.number.isEmpty());
    QString pickText;
    QStringList gridRow;
    TPartsIndexDlg index(p.Home());
    journey::WhenDialogs({[&gridRow](QWidget *w) {
                              auto *dlg = qobject_cast<TPartsIndexDlg *>(w);
                              ASSERT_NE(dlg, nullptr) << w->metaObject()->className();
                              Click(w, TPartsIndexDlg::kTopLevelId); // the pick list gets the next answer
                              if (dlg->RowCount() >= 1)
                                  gridRow = RowTexts(*dlg->Grid(), 1);
                              dlg->reject();
                          },
                          [&pickText](QWidget *w) {
                              auto *pick = qobject_cast<TSelectTopLevelsDlg *>(w);
                              ASSERT_NE(pick, nullptr) << w->metaObject()->className();
                              ASSERT_GT(pick->List()->count(), 0);
                              pickText = pick->List()->item(0)->text();
                              pick->List()->item(0)->setSelected(true);
                              pick->accept();
                          }});
    index.DoModal();
    EXPECT_TRUE(pickText.endsWith(WordsOf(top))) << "Select top levels: " << pickText.toStdString();
    EXPECT_TRUE(gridRow.contains(WordsOf(top)))
        << "Index of parts: " << gridRow.join(QLatin1Char('|')).toStdString();
    // The index's own description lookup (its grid of results and its file).
    IndexDescriptions descriptions;
    EXPECT_EQ(descriptions.Of(top.factNo, top.number),
              WordsOf(ItemIn(QStringLiteral("PCS"), QStringLiteral("PCS_NO"), top)));
}

void ExpectWordsInSearchListsAndReports(Program &) {
    const CataloguePart part = PlainPart();
    PartCriteria c;
    for (auto &r : c.partRows)
        r.include = false;
    c.partRows[PropPartNo] = {part.number, OpIsEqual, true};
    c.partRows[PropSpecification].include = true;
    c.UpdateFlags();
    PartSelectionScan scan(c, {});
    scan.SetupColumns();
    ASSERT_TRUE(scan.Run([](qint64) { return false; }));
    ASSERT_GT(scan.Rows().Size(), 0u);
    EXPECT_TRUE(scan.Rows().Row(0).contains(Words(part.specCode)))
        << "Parts Selection: " << scan.Rows().Row(0).join(QLatin1Char('|')).toStdString();

    const CataloguePart assembly =
        ItemIn(QStringLiteral("SSE"), QStringLiteral("ASSY_NO"), AssemblyWithDrawing());
    ASSERT_FALSE(assembly.number.isEmpty());
    QString key = assembly.Key();
    TPartBrowseDlg assemblies(nullptr, 81, &key, 0);
    QStringList rows;
    journey::WhenDialogs({[&rows](QWidget *w) {
        if (auto *grid = w->findChild<TSpread *>())
            for (int r = 1; r <= grid->GetMaxRows(); ++r)
                rows << RowTexts(*grid, r).join(QLatin1Char('|'));
        qobject_cast<QDialog *>(w)->reject();
    }});
    assemblies.DoModal();
    EXPECT_TRUE(rows.join(QLatin1Char('\n')).contains(WordsOf(assembly)))
        << "Assemblies: " << rows.join(QLatin1Char('\n')).left(600).toStdString();
}

// Opens the list dialog, places it, and later openings find it where it was left.
Answer PlaceListDialog(QList<QRect> *seen, bool place) {
    return [seen, place](QWidget *w) {
        // A window manager frames and places a window some time after it is asked to.
        Program::Settle(400);
        if (place) {
            w->windowHandle()->setFramePosition(QPoint(30, 40));
            w->resize(760, 430);
            Program::Settle(400);
        }
        *seen << w->windowHandle()->frameGeometry();
        Click(w, IDCANCEL);
    };
}

QList<QRect> &Placements() {
    static QList<QRect> seen;
    return seen;
}

std::vector<Step> FiveOpenings() {
    // The row may follow another in the same process: it counts its own openings.
    std::vector<Step> steps = {{0, {}, [](Program &) { Placements().clear(); }}};
    for (int i = 0; i < 5; ++i)
        steps.push_back({16177, {PlaceListDialog(&Placements(), i == 0)}, {}});
    return steps;
}

// A box raised over the list dialog belongs to it; after it and the dialog the viewer is in front.
QWidget *boxOwner = nullptr;
const Answer ExcelThenCancel = [](QWidget *w) {
    Click(w, TShoppingListDlg::kExcelId); // the box gets the next answer
    EXPECT_EQ(boxOwner, w) << "the box over the list dialog is not the dialog's";
    Program::Settle(20);
    EXPECT_EQ(QApplication::activeModalWidget(), w) << "the list dialog is not back in front";
    Click(w, IDCANCEL);
};
const Answer OkTheBox = [](QWidget *w) {
    auto *box = qobject_cast<QMessageBox *>(w);
    ASSERT_NE(box, nullptr) << w->metaObject()->className();
    boxOwner = box->parentWidget();
    box->accept();
};

const std::vector<Journey> &Table() {
    static const std::vector<Journey> table = {
        {"CatalogueWordsInTheListItsFilesAndItsForm",
         StartAtAssembly,
         {QStringLiteral("5CLERK")},
         {{0, {}, [](Program &p) { ListWithPlainPart(p, 1, 10); }},
          {16177,
           {ListDialogWritingEverything([](const TSpread &grid) {
                EXPECT_TRUE(RowTexts(grid, 1).contains(WordsOf(PlainPart())))
                    << RowTexts(grid, 1).join(QLatin1Char('|')).toStdString();
            }),
            Accept},
           {}}},
         ExpectWordsInListOutputs},
        {"CatalogueWordsInTheTitleAndTheMemoEditor", StartAtAssembly, {}, {}, ExpectWordsInTitleAndMemo},
        {"CatalogueWordsInTheIndexOfPartsAndTopLevels", StartAtAssembly, {}, {}, ExpectWordsInIndexOfParts},
        {"CatalogueWordsInTheAssembliesListAndPartsSelection",
         StartAtAssembly,
         {},
         {},
         ExpectWordsInSearchListsAndReports},
        {"AQuantityOfOneAndAHalfGivesOneAmountEverywhere",
         StartAtAssembly,
         {QStringLiteral("5CLERK")},
         {{0,
           {},
           [](Program &p) {
               ListWithPlainPart(p, 1.5, 182.55);
               ShowPriceColumns();
               WriteFormLayout(p);
           }},
          {16177,
           {ListDialogWritingEverything([](const TSpread &grid) {
                const QStringList line = RowTexts(grid, 1);
                EXPECT_TRUE(line.contains(QStringLiteral("1.5")))
                    << line.join(QLatin1Char('|')).toStdString();
                EXPECT_TRUE(line.contains(QStringLiteral("273.83")))
                    << line.join(QLatin1Char('|')).toStdString();
                EXPECT_TRUE(RowTexts(grid, 3).contains(QStringLiteral("273.83")))
                    << "total: " << RowTexts(grid, 3).join(QLatin1Char('|')).toStdString();
            }),
            Accept},
           {}}},
         ExpectOneAmount},
        {"TheListDialogOpenedFiveTimesKeepsItsSizeAndPlace",
         StartAtAssembly,
         {QStringLiteral("5CLERK")},
         FiveOpenings(),
         [](Program &) {
             ASSERT_EQ(Placements().size(), 5);
             for (qsizetype i = 1; i < Placements().size(); ++i)
                 EXPECT_EQ(Placements()[i], Placements()[0]) << "opening " << i + 1;
         }},
        {"TheViewerHasTheFocusBackAfterABox",
         StartAtAssembly,
         {QStringLiteral("5CLERK")},
         {{0,
           {},
           [](Program &p) {
               ListWithPlainPart(p, 1, 10);
               InstallWidgetMessageBoxes();
               p.ShowBoxes(true);
               p.Frame()->activateWindow();
               Program::Settle(20);
           }},
          {16177, {ExcelThenCancel, OkTheBox}, {}},
          {0,
           {OkTheBox},
           [](Program &p) {
               // A box raised while the viewer is in front is the viewer's.
               ShowMessageBox(QStringLiteral("Import Completed"), MB_OK | MB_ICONINFORMATION);
               EXPECT_EQ(boxOwner, p.Frame());
           }},
          {0,
           {Accept, OkTheBox},
           [](Program &p) {
               // As the list import does: a question over the viewer, then at once the box, before the
               // window manager has given the viewer the focus back.
               QString code = QStringLiteral("BRVK");
               TInputBoxDlg ask(p.Frame(), QStringLiteral("Manufacturer"), &code, 5);
               ask.DoModal();
               boxOwner = nullptr;
               ShowMessageBox(QStringLiteral("Import Completed"), MB_OK | MB_ICONINFORMATION);
               EXPECT_EQ(boxOwner, p.Frame()) << "the box after the question is not the viewer's";
               Program::Settle(300);
           }}},
         [](Program &p) {
             EXPECT_EQ(QApplication::activeWindow(), p.Frame()) << "the viewer lost the focus";
         }},
    };
    return table;
}

class ClerkJourney : public ::testing::TestWithParam<journey::Case> {};

TEST_P(ClerkJourney, Runs) {
    // Offscreen, no window manager gives a window the focus back when a dialog above it closes: the row
    // runs in journeys_clerk_test.window_manager, on a display of its own under openbox.
    if (GetParam().journey->name == "TheViewerHasTheFocusBackAfterABox" &&
        QGuiApplication::platformName() == QLatin1String("offscreen")) {
        const QString why = qEnvironmentVariable("PELMORA_NO_WINDOW_MANAGER");
        GTEST_SKIP() << "needs a window manager: "
                     << (why.isEmpty() ? "runs in journeys_clerk_test.window_manager" : why.toStdString());
    }
    journey::Run(*GetParam().journey, GetParam().backend);
}

INSTANTIATE_TEST_SUITE_P(Rows, ClerkJourney, ::testing::ValuesIn(journey::Cases(Table())), journey::CaseName);

} // namespace
