// Journeys through what the parts-list pane asks of the program: Customize Parts List opens the
// field-list editor, the cross-reference flag of a row opens the relation list on the row's part, the note
// flag of a row opens the notes of the row's part (not those of the assembly shown), and the row styles
// are those of "PELMORA.INI" [PARTSLISTFONTS].
#include "tests/support/journey.h"

#include "dialogs/relation_list_dlg.h"
#include "drawing/side/note_page_window.h"
#include "print/customize_parts_list_dlg.h"
#include "print/field_list.h"
#include "util/widgets/control_id.h"
#include "util/widgets/grid.h"
#include "viewer/draw_view_frame.h"
#include "viewer/draw_view_wnd.h"
#include "viewer/part_list.h"

#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace {

using journey::Journey;
using journey::Key;
using journey::LineWithXref;
using journey::Program;
using journey::XrefLine;

const QChar kTab(QLatin1Char('\t'));

TViewPartList *PartList(Program &p) {
    return p.Frame() ? qobject_cast<TViewPartList *>(p.Frame()->GetPartListPane()) : nullptr;
}

// The first assembly with a drawing.
QString AnyAssembly(Program &) {
    return Key(Program::Query(QStringLiteral(
        "SELECT FACTNO, ASSY_NO FROM %SSSEDRAW GROUP BY FACTNO, ASSY_NO ORDER BY FACTNO, ASSY_NO")));
}

// A line of an assembly without notes whose part has notes of its own (the "N" of the Note column).
journey::XrefLine LineWithNotes() {
    const CatalogueRows r = Program::Query(QStringLiteral(
        "SELECT l.FACTNOCHIL, l.PCS_NO, l.FACTNO, l.ASSY_NO, l.ITEM_NO, l.POS_NO FROM %SPCSSSE l "
        "WHERE EXISTS (SELECT 1 FROM %SSSENOTE n WHERE n.FACTNO = l.FACTNOCHIL AND n.ASSY_NO = l.PCS_NO) "
        "AND NOT EXISTS (SELECT 1 FROM %SSSENOTE n WHERE n.FACTNO = l.FACTNO AND n.ASSY_NO = l.ASSY_NO) "
        "AND (SELECT COUNT(*) FROM %SSSEDRAW d WHERE d.FACTNO = l.FACTNO AND d.ASSY_NO = l.ASSY_NO) = 1 "
        "ORDER BY l.FACTNO, l.ASSY_NO, l.ITEM_NO"));
    if (!r.ok || r.rows.empty())
        return {};
    const auto &l = r.rows.front();
    return {journey::Key(r), l.value(2).toString().trimmed() + kTab + l.value(3).toString().trimmed(),
            l.value(4).toString(), l.value(5).toString().trimmed()};
}

// Customize Parts List: the Note column is added to the shown ones.
void ShowNoteColumn(QWidget *editor) {
    journey::ShowPartsListColumn(editor, 29);
}

const std::vector<Journey> &Table() {
    static const std::vector<Journey> table = {
        // The user shows the cross-reference column through Customize Parts List; a right click on a row's
        // "X" then opens the cross-reference list (mode 9) of the row's part.
        {"CrossReferenceFlagOpensTheRelationList",
         [](Program &) { return LineWithXref().assembly; },
         {},
         {{16143, {journey::ShowCrossReferenceColumn}, {}},
          {0,
           {[](QWidget *w) {
               auto *dlg = qobject_cast<TRelationListDlg *>(w);
               ASSERT_NE(dlg, nullptr) << "not the relation list: " << w->metaObject()->className();
               EXPECT_EQ(dlg->Mode(), 9);
               dlg->done(IDCANCEL);
           }},
           [](Program &p) {
               TViewPartList *list = PartList(p);
               ASSERT_NE(list, nullptr);
               const XrefLine line = LineWithXref();
               const int row = journey::PartsListRow(p, line);
               ASSERT_GT(row, 0) << "no row for item " << line.item.toStdString();
               const int column = list->ColumnOfCode(12);
               ASSERT_GT(column, 0) << "the editor did not add the cross-reference column";
               ASSERT_EQ(list->GetGrid()->GetData(column, row), QStringLiteral("X"));
               emit list->GetGrid()->RightClick(column, row);
               Program::Settle(50);
           }}},
         [](Program &p) {
             EXPECT_EQ(p.View()->ListPartKey().section(kTab, 0, 1).toStdString(),
                       LineWithXref().part.toStdString());
         },
         true},
        // The user shows the Note column; a right click on a row's "N" opens the notes of that row's part,
        // although the assembly shown has none.
        {"NoteFlagOpensTheNotesOfTheRowsPart",
         [](Program &) { return LineWithNotes().assembly; },
         {},
         {{16143, {ShowNoteColumn}, {}},
          {0,
           {},
           [](Program &p) {
               TViewPartList *list = PartList(p);
               ASSERT_NE(list, nullptr);
               const journey::XrefLine line = LineWithNotes();
               const int row = journey::PartsListRow(p, line);
               ASSERT_GT(row, 0) << "no row for item " << line.item.toStdString();
               const int column = list->ColumnOfCode(29);
               ASSERT_GT(column, 0) << "the editor did not add the Note column";
               ASSERT_EQ(list->GetGrid()->GetData(column, row), QStringLiteral("N"));
               ASSERT_FALSE(p.View()->NotesFrame);
               ASSERT_TRUE(journey::RightClickPartsListCell(p, column, row));
           }}},
         [](Program &p) {
             EXPECT_TRUE(p.Boxes().isEmpty()) << p.Boxes().join(QLatin1Char('|')).toStdString();
             ASSERT_TRUE(p.View()->NotesFrame) << "no notes window";
             EXPECT_TRUE(p.View()->NotesFrame->isVisible());
             EXPECT_EQ(p.View()->CurrentItemKey.section(kTab, 0, 1).toStdString(),
                       LineWithNotes().assembly.toStdString())
                 << "the assembly shown changed";
             p.View()->NotesFrame->close();
         },
         true},
        // Style 2 of "PELMORA.INI" [PARTSLISTFONTS] reaches the pane: red, 16 pixels, Courier New.
        {"RowStylesComeFromTheIniFile",
         [](Program &p) {
             QFile ini(p.Folder() + QStringLiteral("/PELMORA.INI"));
             if (ini.open(QIODevice::Append))
                 ini.write("\r\n[PARTSLISTFONTS]\r\nFONT2A=255\r\nFONT2B=-16\r\nFONT2O=Courier New\r\n");
             return AnyAssembly(p);
         },
         {},
         {},
         [](Program &p) {
             TViewPartList *list = PartList(p);
             ASSERT_NE(list, nullptr);
             const PartListStyle &style = list->Styles[1];
             EXPECT_EQ(style.Colour, QColor(255, 0, 0));
             EXPECT_EQ(style.Height, -16);
             EXPECT_EQ(style.Font.family().toStdString(), "Courier New");
             EXPECT_EQ(list->Styles[0].Height, -11);
         }},
    };
    return table;
}

PELMORA_JOURNEY_SUITE(PartsListPaneJourney, Table());

} // namespace
