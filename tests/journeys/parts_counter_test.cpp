// A parts counter's journeys through the running viewer: annotating the drawing, picking parts-list
// rows, the detail screen, and searches by part number and serial number.
#include "tests/support/journey.h"

#include "data/catalogue.h"
#include "data/shared_tables.h"
#include "data/tables/assy_part_table.h"
#include "dialogs/annotation_text_dlg.h"
#include "dialogs/part_detail_dlg.h"
#include "dialogs/relation_list_dlg.h"
#include "dialogs/search_dlg.h"
#include "dialogs/serial_dlgs.h"
#include "dialogs/table_browse_dlg.h"
#include "dialogs/user_fields_dlg.h"
#include "platform/app_globals.h"
#include "shell/dde_server.h"
#include "shell/main_frame.h"
#include "shell/options_record.h"
#include "util/widgets/control_id.h"
#include "util/widgets/grid.h"
#include "viewer/draw_view_frame.h"
#include "viewer/draw_view_wnd.h"
#include "viewer/part_list.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

namespace {

using journey::Click;
using journey::Key;
using journey::Mouse;

using journey::Answer;
using journey::Journey;
using journey::LineWithXref;
using journey::Program;
using journey::Step;
using journey::XrefLine;

const QChar kTab(QLatin1Char('\t'));

// An assembly with one drawing page whose lines have hotspots, and several lines.
QString AssemblyWithHotspots(Program &) {
    return Key(Program::Query(QStringLiteral(
        "SELECT d.FACTNO, d.ASSY_NO FROM %SSSEDRAW d JOIN %SPCSSSE l ON l.FACTNO = d.FACTNO AND "
        "l.ASSY_NO = d.ASSY_NO GROUP BY d.FACTNO, d.ASSY_NO HAVING COUNT(DISTINCT d.ITEM_NO) = 1 AND "
        "COUNT(DISTINCT l.ITEM_NO) > 3 ORDER BY d.FACTNO, d.ASSY_NO")));
}

TViewPartList *PartList(Program &p) {
    return p.Frame() ? qobject_cast<TViewPartList *>(p.Frame()->GetPartListPane()) : nullptr;
}

// A click on a cell of the parts list, as the user gives it.
void ClickRow(Program &p, int column, int row) {
    TViewPartList *list = PartList(p);
    ASSERT_NE(list, nullptr);
    TSpread *grid = list->GetGrid();
    const QModelIndex index = grid->model()->index(row - 1, column - 1);
    grid->scrollTo(index);
    Click(grid->viewport(), grid->visualRect(index).center());
    Program::Settle(50);
}

// The first row after the current one whose position has a hotspot on the page shown.
int RowWithOtherHotspot(Program &p) {
    TViewPartList *list = PartList(p);
    if (!list)
        return 0;
    const QString current = list->GetGrid()->GetData(1, list->CurrentRow).section(QLatin1Char('|'), 0, 0);
    for (int row = 1; row <= list->RowCount; ++row) {
        const QString item = list->GetGrid()->GetData(1, row).section(QLatin1Char('|'), 0, 0);
        if (item == current || item.contains(QLatin1Char('@')))
            continue;
        for (const auto &h : p.View()->HotspotSource().Hotspots())
            if (h.Text.section(QLatin1Char('|'), 0, 0) == item)
                return row;
    }
    return 0;
}

QImage Shot(Program &p) {
    return p.View()->grab().toImage();
}

// The column of the description (an ordinary column: a click opens the detail screen).
int OrdinaryColumn(Program &p) {
    TViewPartList *list = PartList(p);
    return list ? std::max(3, list->GetGrid()->GetMaxCols()) : 3;
}

// The Annotations text dialog: a text, then OK.
const Answer WriteAnnotation = [](QWidget *w) {
    auto *dlg = qobject_cast<TAnnotationTextDlg *>(w);
    ASSERT_NE(dlg, nullptr) << "not the annotation dialog: " << w->metaObject()->className();
    auto *edit = FindControl<QPlainTextEdit>(dlg, TAnnotationTextDlg::kEditId);
    ASSERT_NE(edit, nullptr);
    edit->setPlainText(QStringLiteral("check the seal"));
    dlg->accept();
};

// A part used in exactly one assembly that has a drawing, on a line with a hotspot, not the first line.
struct FoundPart {
    QString part, assembly, item;
};
FoundPart PartOnALaterLine() {
    const CatalogueRows r = Program::Query(QStringLiteral(
        "SELECT l.FACTNOCHIL, l.PCS_NO, l.FACTNO, l.ASSY_NO, l.ITEM_NO FROM %SPCSSSE l JOIN %SPCS p ON "
        "p.FACTNO = l.FACTNOCHIL AND p.PCS_NO = l.PCS_NO JOIN %SSSEDRAW d ON d.FACTNO = l.FACTNO AND "
        "d.ASSY_NO = l.ASSY_NO WHERE p.ISASSY <> 'A' AND p.ISASSY <> 'T' AND p.SERIAL <> 'T' AND "
        "l.ITEM_NO <> '    1' AND l.POS_NO = '' AND (SELECT COUNT(*) FROM %SPCSSSE u WHERE "
        "u.FACTNOCHIL = l.FACTNOCHIL AND u.PCS_NO = l.PCS_NO) = 1 ORDER BY l.FACTNO, l.ASSY_NO, l.ITEM_NO"));
    if (!r.ok || r.rows.empty())
        return {};
    const auto &row = r.rows.front();
    return {row.value(0).toString().trimmed() + kTab + row.value(1).toString().trimmed(),
            row.value(2).toString().trimmed() + kTab + row.value(3).toString().trimmed(),
            row.value(4).toString()};
}

// The Search dialog's Serial No; cancelled afterwards when the serial search took nothing.
Answer SearchBySerial(bool thenCancel) {
    return [thenCancel](QWidget *w) {
        auto *search = qobject_cast<TSearchDlg *>(w);
        ASSERT_NE(search, nullptr) << "not the Search dialog: " << w->metaObject()->className();
        auto *button = FindControl<QAbstractButton>(search, TSearchDlg::kSerialId);
        ASSERT_NE(button, nullptr);
        button->click();
        if (thenCancel)
            search->reject();
    };
}
const Answer SerialStartingWithOne = [](QWidget *w) {
    auto *dlg = qobject_cast<TSerialSearchDlg *>(w);
    ASSERT_NE(dlg, nullptr) << "not the serial-number dialog: " << w->metaObject()->className();
    FindControl<QLineEdit>(dlg, TSerialSearchDlg::kSerialId)->setText(QStringLiteral("1"));
    FindControl<QAbstractButton>(dlg, TSerialSearchDlg::kModeIds[0])->click();
    dlg->accept();
};

// What the serial-number result list showed before it was left.
struct SerialRow {
    QString key, from, to;
};
SerialRow &LastRowOfPreviousPage() {
    static SerialRow row;
    return row;
}

// The result list: numbers in the manufacturer's picture; `pages` pages down, then the close box.
Answer SerialListClosedOnPage(int pages) {
    return [pages](QWidget *w) {
        LastRowOfPreviousPage() = {};
        auto *grid = qobject_cast<TTableBrowseDlg *>(w);
        ASSERT_NE(grid, nullptr) << "not the serial-number list: " << w->metaObject()->className();
        // A short window: pages of five rows.
        grid->Pager().SetRowsPerPage(5);
        grid->Pager().BackToPageTop();
        grid->Pager().LoadPage(true, 0);
        TSpread *cells = grid->Grid();
        ASSERT_EQ(cells->GetMaxRows(), 5);
        for (int r = 1; r <= cells->GetMaxRows(); ++r) {
            const QString raw = cells->GetData(1, r).section(kTab, 1, 1);
            if (cells->GetData(2, r) == QLatin1String("BRVK")) {
                EXPECT_EQ(cells->GetData(3, r).toStdString(),
                          (raw.left(3) + QLatin1Char('-') + raw.mid(3)).toStdString());
            }
        }
        for (int page = 1; page < pages; ++page) {
            const int last = cells->GetMaxRows();
            LastRowOfPreviousPage() = {cells->GetData(1, last), cells->GetData(4, last),
                                       cells->GetData(5, last)};
            const QString firstBefore = cells->GetData(1, 1) + cells->GetData(4, 1);
            ASSERT_TRUE(grid->Pager().Key(Qt::Key_PageDown)) << "one page only";
            ASSERT_NE(cells->GetData(1, 1) + cells->GetData(4, 1), firstBefore) << "the page did not change";
        }
        grid->close();
    };
}

// A drawing line whose part has user fields: the part, the assembly, the line's position.
struct UserFieldLine {
    QString part, assembly, position, firstValue;
};
UserFieldLine LineWithUserFields() {
    const CatalogueRows r = Program::Query(QStringLiteral(
        "SELECT s.FACTNO, s.PCS_NO, l.FACTNO, l.ASSY_NO, l.ITEM_NO, l.POS_NO, s.PRICE FROM %SSPECIAL s JOIN "
        "%SPCSSSE l ON l.FACTNOCHIL = s.FACTNO AND l.PCS_NO = s.PCS_NO JOIN %SSSEDRAW d ON d.FACTNO = "
        "l.FACTNO AND d.ASSY_NO = l.ASSY_NO WHERE s.PRICE <> '' AND (SELECT COUNT(*) FROM %SSSEDRAW x WHERE "
        "x.FACTNO = l.FACTNO AND "
        "x.ASSY_NO = l.ASSY_NO) = 1 ORDER BY l.FACTNO, l.ASSY_NO, l.ITEM_NO"));
    if (!r.ok || r.rows.empty())
        return {};
    const auto &l = r.rows.front();
    QString position = l.value(4).toString();
    if (!l.value(5).toString().trimmed().isEmpty())
        position += QLatin1Char('|') + l.value(5).toString().trimmed();
    return {l.value(0).toString().trimmed() + kTab + l.value(1).toString().trimmed(),
            l.value(2).toString().trimmed() + kTab + l.value(3).toString().trimmed(), position,
            l.value(6).toString().trimmed()};
}

// An assembly with two drawing pages, one of them only for model KE220 and its range.
QString AssemblyWithModelPage() {
    return Key(Program::Query(QStringLiteral(
        "SELECT FACTNO, ASSY_NO FROM %SSSEDRAW GROUP BY FACTNO, ASSY_NO HAVING COUNT(*) = 2 AND "
        "SUM(CASE WHEN COALESCE(MODEL, '') <> '' THEN 1 ELSE 0 END) = 1 ORDER BY FACTNO, ASSY_NO")));
}

// The drawing pages list (mode 2) under the viewer's model filter: `model` empty lists both pages,
// another model leaves out the page that is not for it.
Step DrawingPagesUnderModel(const QString &model, int rows) {
    return {0,
            {[rows](QWidget *w) {
                auto *dlg = qobject_cast<TRelationListDlg *>(w);
                ASSERT_NE(dlg, nullptr) << "not the relation list: " << w->metaObject()->className();
                EXPECT_EQ(dlg->Grid()->GetMaxRows(), rows);
                dlg->done(IDCANCEL);
            }},
            [model](Program &p) {
                ASSERT_NE(TabPcsSse1, nullptr);
                TabPcsSse1->filter.model = model;
                const QString assembly = AssemblyWithModelPage();
                ASSERT_FALSE(assembly.isEmpty());
                OpenRelationList(p.View(), 2, assembly);
                Program::Settle(20);
            }};
}

const std::vector<Journey> &Table() {
    static const std::vector<Journey> table = {
        // Annotations > Add, a click on the drawing: the text dialog opens, the note is stored, and
        // nothing holds the mouse afterwards (the menus answer again).
        {"AnnotationAddOpensTheTextDialogAndFreesTheMouse",
         AssemblyWithHotspots,
         {},
         {{16003,
           {WriteAnnotation},
           [](Program &p) {
               const int before = p.View()->AnnotationCount;
               Click(p.View(), p.View()->DrawingExtentRect.center());
               Program::Settle(50);
               EXPECT_EQ(p.View()->AnnotationCount, before + 1);
           }}},
         [](Program &) {
             QWidget *grabber = QWidget::mouseGrabber();
             EXPECT_EQ(grabber, nullptr)
                 << "the mouse is held by " << (grabber ? grabber->metaObject()->className() : "");
         }},
        // Picking a row of the parts list marks its hotspots on the drawing.
        {"PickingARowMarksItsHotspots",
         AssemblyWithHotspots,
         {},
         {{0,
           {},
           [](Program &p) {
               ASSERT_NE(Options, nullptr);
               Options->SY = 1;
               const int row = RowWithOtherHotspot(p);
               ASSERT_GT(row, 0) << "no other row with a hotspot";
               const QImage before = Shot(p);
               ClickRow(p, 3, row);
               EXPECT_EQ(PartList(p)->CurrentRow, row);
               EXPECT_TRUE(p.View()->ShowPositionMarks) << "no marks";
               EXPECT_FALSE(p.View()->PositionMarks.empty());
               EXPECT_NE(Shot(p), before) << "the drawing did not change";
           }}},
         {}},
        // Close on the detail screen: a later row click leaves it closed.
        {"DetailScreenStaysClosedAfterClose",
         AssemblyWithHotspots,
         {},
         {{0,
           {},
           [](Program &p) {
               ClickRow(p, OrdinaryColumn(p), 2);
               TPartDetailDlg *screen = PartDetailScreen();
               ASSERT_NE(screen, nullptr);
               ASSERT_TRUE(screen->isVisible()) << "a row click did not show the detail screen";
               auto *close = FindControl<QAbstractButton>(screen, TPartDetailDlg::kCloseId);
               ASSERT_NE(close, nullptr);
               close->click();
               Program::Settle(20);
               EXPECT_FALSE(p.View()->DetailVisible);
               ClickRow(p, OrdinaryColumn(p), 3);
               ClickRow(p, 3, 4);
           }}},
         [](Program &) {
             ASSERT_NE(PartDetailScreen(), nullptr);
             EXPECT_FALSE(PartDetailScreen()->isVisible()) << "the detail screen opened again";
         }},
        // Search by part number: the viewer shows the assembly with the part's line selected and its
        // hotspot marked.
        {"PartNumberSearchLandsOnTheFoundLine",
         [](Program &) { return PartOnALaterLine().assembly; },
         {},
         {{16191,
           {[](QWidget *w) {
               auto *search = qobject_cast<TSearchDlg *>(w);
               ASSERT_NE(search, nullptr) << "not the Search dialog: " << w->metaObject()->className();
               const QString part = PartOnALaterLine().part;
               search->ShowItem(part.section(kTab, 0, 0), part.section(kTab, 1, 1));
               search->accept();
           }},
           {}}},
         [](Program &p) {
             const FoundPart found = PartOnALaterLine();
             EXPECT_EQ(p.View()->CurrentItemKey.section(kTab, 0, 1).toStdString(),
                       found.assembly.toStdString());
             TViewPartList *list = PartList(p);
             ASSERT_NE(list, nullptr);
             ASSERT_GT(list->CurrentRow, 0);
             EXPECT_EQ(
                 list->GetGrid()->GetData(1, list->CurrentRow).section(QLatin1Char('|'), 0, 0).toStdString(),
                 found.item.toStdString());
             EXPECT_TRUE(p.View()->ShowPositionMarks) << "the found line's balloon is not marked";
             EXPECT_EQ(p.View()->HighlightKey.section(QLatin1Char('|'), 0, 0).toStdString(),
                       found.item.toStdString());
         }},
        // The serial-number result list left with its close box on the second page: the viewer takes
        // the range just before that page; the five-column serial table empties the filter texts.
        {"SerialListCloseBoxTakesTheRowBeforeThePage",
         AssemblyWithHotspots,
         {},
         {{16191, {SearchBySerial(false), SerialStartingWithOne, SerialListClosedOnPage(2)}, {}}},
         [](Program &p) {
             const SerialRow &row = LastRowOfPreviousPage();
             ASSERT_FALSE(row.key.isEmpty());
             EXPECT_EQ(p.View()->CurrentItemKey.section(kTab, 0, 1).toStdString(), row.key.toStdString());
             ASSERT_NE(TabPcsSse1, nullptr);
             if (CatalogueTableFlags.searchSnFiveColumns) {
                 EXPECT_FALSE(TabPcsSse1->filter.IsActive());
             } else {
                 EXPECT_EQ(TabPcsSse1->filter.fromSerial.toStdString(), row.from.toStdString());
                 EXPECT_EQ(TabPcsSse1->filter.toSerial.toStdString(), row.to.toStdString());
             }
         }},
        // On the first page no row precedes: the close box takes nothing, the viewer stays where it was
        // and the filter is not touched.
        {"SerialListCloseBoxOnTheFirstPageTakesNothing",
         AssemblyWithHotspots,
         {},
         {{16191, {SearchBySerial(true), SerialStartingWithOne, SerialListClosedOnPage(1)}, {}}},
         [](Program &p) {
             EXPECT_EQ(p.View()->CurrentItemKey.section(kTab, 0, 1).toStdString(),
                       AssemblyWithHotspots(p).toStdString());
             ASSERT_NE(TabPcsSse1, nullptr);
             EXPECT_FALSE(TabPcsSse1->filter.IsActive());
         }},
        // User Defined Fields of the hotspot menu shows the fields of the line's part (dialog 965).
        {"UserDefinedFieldsShowTheHotspotPartsFields",
         [](Program &) { return LineWithUserFields().assembly; },
         {},
         {{0,
           {},
           [](Program &p) {
               const UserFieldLine line = LineWithUserFields();
               p.View()->PositionItemTablesNow();
               ASSERT_TRUE(p.View()->ResolveHotspotLink(0, &line.position, 0)) << line.position.toStdString();
               ASSERT_EQ((p.View()->Link.LinkFactNo + kTab + p.View()->Link.LinkPartNo).toStdString(),
                         line.part.toStdString());
           }},
          {16238,
           {[](QWidget *w) {
               auto *dlg = qobject_cast<TUserFieldsDlg *>(w);
               ASSERT_NE(dlg, nullptr) << "not the user fields dialog: " << w->metaObject()->className();
               auto *value = FindControl<QLineEdit>(dlg, TUserFieldsDlg::kEditBase);
               ASSERT_NE(value, nullptr);
               EXPECT_EQ(value->text().trimmed().toStdString(),
                         LineWithUserFields().firstValue.toStdString());
               dlg->reject();
           }},
           {}}},
         {}},
        {"DrawingPagesListFollowsTheModelFilter",
         AssemblyWithHotspots,
         {},
         {DrawingPagesUnderModel(QString(), 2), DrawingPagesUnderModel(QStringLiteral("ZZ"), 1)},
         {}},
        // The user right-clicks the "X" of a line in the parts list, then the manufacturer of the list's
        // row and chooses the interface entry: the part is published with the item and position of that
        // line, although the right click made the row's part the viewer's selected one.
        {"CrossReferenceInterfaceRecordCarriesTheLine",
         [](Program &) {
             if (Options)
                 Options->Z20 = 1;
             return LineWithXref().assembly;
         },
         {},
         {{16143, {journey::ShowCrossReferenceColumn}, {}},
          {0,
           {[](QWidget *w) {
               auto *dlg = qobject_cast<TRelationListDlg *>(w);
               ASSERT_NE(dlg, nullptr) << "not the relation list: " << w->metaObject()->className();
               ASSERT_GE(dlg->Grid()->GetMaxRows(), 1);
               journey::WhenPopupChoose(TRelationListDlg::kInterfaceCommand);
               emit dlg->Grid()->RightClick(4, 1);
               dlg->done(IDCANCEL);
           }},
           [](Program &p) {
               auto *list = qobject_cast<TViewPartList *>(p.Frame()->GetPartListPane());
               ASSERT_NE(list, nullptr);
               const int row = journey::PartsListRow(p, LineWithXref());
               ASSERT_GT(row, 0) << "no row for the line";
               const int column = list->ColumnOfCode(12);
               ASSERT_GT(column, 0) << "no cross-reference column";
               emit list->GetGrid()->RightClick(column, row);
               Program::Settle(50);
           }}},
         [](Program &p) {
             const XrefLine line = LineWithXref();
             ASSERT_FALSE(line.item.trimmed().isEmpty());
             ASSERT_NE(p.Home()->DdeServer(), nullptr);
             EXPECT_EQ(p.Home()->DdeServer()->Value(2, 8).trimmed().toStdString(),
                       line.item.trimmed().toStdString());
             EXPECT_EQ(p.Home()->DdeServer()->Value(2, 9).trimmed().toStdString(),
                       line.position.toStdString());
         }},
    };
    return table;
}

PELMORA_JOURNEY_SUITE(PartsCounterJourney, Table());

} // namespace
