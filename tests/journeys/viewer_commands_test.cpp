// The viewer's command states through the running program: the enable and check rules that the menus,
// toolbars and the command bar show, the language grid, Synchronize, drawings kept in the catalogue and
// kit lines added to the open list.
#include "tests/support/journey.h"

#include "data/catalogue.h"
#include "data/lookups.h"
#include "data/tables/shop_list_table.h"
#include "dialogs/relation_list_dlg.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/profile.h"
#include "shell/options_record.h"
#include "shell/subsystem_hooks.h"
#include "util/widgets/grid.h"
#include "viewer/command_bar.h"
#include "viewer/draw_view_frame.h"
#include "viewer/draw_view_wnd.h"
#include "viewer/panes.h"
#include "viewer/part_list.h"
#include "viewer/viewer_host.h"

#include <QDialog>

#include <gtest/gtest.h>

namespace {

using journey::Key;

using journey::Journey;
using journey::Program;
using journey::Step;

// An assembly whose first drawing page is kept in the catalogue as the program's own raster.
QString AssemblyWithStoredDrawing(Program &) {
    // The count of one page means the first page is also the only one, so the assembly has just
    // one drawing row to show. The sort makes repeated calls pick the same assembly.
    return Key(Program::Query(QStringLiteral(
        "SELECT S.FACTNO, S.ASSY_NO FROM %SSSEDRAW S, %SDRAWING D WHERE D.FACTNO = S.FACTNO AND "
        "D.DRAW_NO = S.DRAW_NO AND D.ISDIR = 'F' AND D.DRAWBLOB IS NOT NULL AND S.PAGE = (SELECT "
        "MIN(T.PAGE) FROM %SSSEDRAW T WHERE T.FACTNO = S.FACTNO AND T.ASSY_NO = S.ASSY_NO) AND "
        "(SELECT COUNT(*) FROM %SSSEDRAW T WHERE T.FACTNO = S.FACTNO AND T.ASSY_NO = S.ASSY_NO) = 1 "
        "ORDER BY S.FACTNO, S.ASSY_NO")));
}

// An assembly of one drawing page drawn from a design file, a DXF file or a metafile (no raster).
QString AssemblyWithVectorDrawing(Program &) {
    // LIKE needs text. With a schema prefix the column is decoded by convert_from, PostgreSQL's
    // function for turning bytes into text; without one a plain cast does the same job.
    const QString name = CatalogueSession.SchemaPrefix.isEmpty()
                             ? QStringLiteral("CAST(D.LONGDIR AS TEXT)")
                             : QStringLiteral("convert_from(D.LONGDIR, 'LATIN1')");
    // QString::arg replaces only a percent sign followed by a number, so every %1 becomes the
    // expression above, while the table markers such as %SDRAWING and the LIKE patterns such as
    // '%.DGN' pass through untouched.
    return Key(Program::Query(
        QStringLiteral(
            "SELECT S.FACTNO, S.ASSY_NO FROM %SSSEDRAW S, %SDRAWING D WHERE D.FACTNO = S.FACTNO AND "
            "D.DRAW_NO = S.DRAW_NO AND (%1 LIKE '%.DGN' OR %1 LIKE '%.DXF' OR %1 LIKE '%.WMF') AND "
            "(SELECT COUNT(*) FROM %SSSEDRAW T WHERE T.FACTNO = S.FACTNO AND T.ASSY_NO = S.ASSY_NO) = 1 "
            "ORDER BY S.FACTNO, S.ASSY_NO")
            .arg(name)));
}

// An assembly with one drawing page and no kit line, so that every row of its parts list is one part.
QString AssemblyWithoutKits(Program &) {
    // One line with an ITEM_SET, or one with an empty PCS_NO, rules out the whole assembly, not
    // just that line.
    return Key(Program::Query(QStringLiteral(
        "SELECT S.FACTNO, S.ASSY_NO FROM %SSSEDRAW S WHERE (SELECT COUNT(*) FROM %SSSEDRAW T WHERE "
        "T.FACTNO = S.FACTNO AND T.ASSY_NO = S.ASSY_NO) = 1 AND NOT EXISTS (SELECT 1 FROM %SPCSSSE L "
        "WHERE L.FACTNO = S.FACTNO AND L.ASSY_NO = S.ASSY_NO AND (L.ITEM_SET <> '' OR L.PCS_NO = '')) "
        "ORDER BY S.FACTNO, S.ASSY_NO")));
}

// A kit line of an assembly with several drawings (its first is taken): the assembly, the line's
// position, the member's and the kit's keys.
struct KitLine {
    // Assembly, Member and Kit are maker and number joined by a tab, the form ListLine::Key has
    // too, so they can be compared directly. Position is not trimmed and has another form.
    QString Assembly, Position, Member, Kit;
};

// Runs the query anew on each call. A journey calls it to choose the assembly, to send the
// position and again to check the result, so all calls must get the same first row; hence the
// ORDER BY. Without a usable kit line all four strings are empty.
KitLine FindKitLine() {
    // The reads below go by column index, so the order of the SELECT list matters: 0-1 the
    // assembly, 2-3 the position, 4-5 the member, 6-7 the kit. The EXISTS keeps only kits whose
    // member is itself in the parts table, so that the member can be added as a part.
    const CatalogueRows r = Program::Query(QStringLiteral(
        "SELECT L.FACTNO, L.ASSY_NO, L.ITEM_NO, L.POS_NO, S.FCHIL, S.PCS_LINK, L.FACTNOCHIL, L.PCS_NO "
        "FROM %SPCSSSE L, %SSETS S WHERE L.ITEM_SET <> '' AND S.FACTNO = L.FACTNOCHIL AND "
        "S.PCS_NO = L.PCS_NO AND S.ITEM_SET = L.ITEM_SET AND S.PCS_LINK <> '' AND L.SN_NO = '' AND EXISTS "
        "(SELECT 1 FROM %SPCS M WHERE M.FACTNO = S.FCHIL AND M.PCS_NO = S.PCS_LINK) AND "
        "(SELECT COUNT(*) FROM %SSSEDRAW D WHERE D.FACTNO = L.FACTNO AND D.ASSY_NO = L.ASSY_NO) > 1 "
        "ORDER BY L.FACTNO, L.ASSY_NO, L.ITEM_NO"));
    if (!r.ok || r.rows.empty())
        return {};
    // Trims the value, which suits the keys; the item number must keep its blanks and is therefore
    // read without this helper.
    const auto v = [&](int i) { return r.rows.front().value(i).toString().trimmed(); };
    // The parts list's row key: ITEM_NO as stored (blank-padded), and "|" POS_NO when there is one.
    const QString item = r.rows.front().value(2).toString();
    // A POS_NO of blanks counts as none, because v trims it. Item "10  " with position " 3 " gives
    // "10  |3"; with a blank position it stays "10  ".
    const QString position = v(3).isEmpty() ? item : item + QLatin1Char('|') + v(3);
    return {v(0) + QLatin1Char('\t') + v(1), position, v(4) + QLatin1Char('\t') + v(5),
            v(6) + QLatin1Char('\t') + v(7)};
}

// Gives the kit query the signature a journey's choice of assembly needs. It returns an empty key
// when no kit line is found.
QString KitAssembly(Program &) {
    return FindKitLine().Assembly;
}

struct ListLine {
    // Maker and number, trimmed and joined by a tab.
    QString Key;
    double Qty = 0;
};

// Reads the open list from its first record to its last, which moves the position of the shared
// table. No open list and an open list without lines both give an empty result, so callers check
// the size before they use front().
QList<ListLine> ListLines() {
    QList<ListLine> lines;
    if (!TabShopList)
        return lines;
    for (int ok = TabShopList->recfirst(); ok; ok = TabShopList->recnext()) {
        // The fields hold the current record only after this read, so it must come before they are
        // used.
        TabShopList->ReadRecord();
        lines.append(
            {TabShopList->FACTNO.Text().trimmed() + QLatin1Char('\t') + TabShopList->PCS_NO.Text().trimmed(),
             TabShopList->QTY.value});
    }
    return lines;
}

void SetOption(qint16 OptionsRecord::*field, int value) {
    // ASSERT_NE leaves only this helper; the calling journey runs on with the option unchanged,
    // though the test is marked as failed.
    ASSERT_NE(Options, nullptr);
    Options->*field = qint16(value);
    // Hands the changed record on to the subsystems, so that the new value is not left in the
    // record alone.
    ApplyOptionsToSubsystems(*Options);
}

void ExpectEnabled(Program &p, const QList<int> &ids, bool enabled) {
    // EXPECT rather than ASSERT, so one wrong command does not hide the others. The id is in the
    // message because all of them fail at the same source line.
    for (int id : ids)
        EXPECT_EQ(p.Frame()->UpdateCommand(id).Enabled, enabled) << "command " << id;
}

void ExpectChecks(Program &p, const QList<std::pair<int, int>> &checks) {
    // Check is 1 for a set mark, 0 for a cleared one and -1 for a command that shows no check box
    // at all.
    for (const auto &[id, check] : checks)
        EXPECT_EQ(p.Frame()->UpdateCommand(id).Check, check) << "command " << id;
}

// The enabled state of the command bar's button for `command` in `folder`.
int BarState(Program &p, int folder, int command) {
    // Gives 1 for enabled, 0 for disabled and -1 when there is no bar or no such button in the
    // folder. An expected 0 therefore also proves that the button exists.
    CGfxOutBarCtrl *bar = p.Frame()->CommandBar();
    if (!bar)
        return -1;
    for (int i = 0; i < bar->GetItemCount(folder); ++i)
        if (bar->GetItemData(folder, i) == command)
            return bar->IsItemEnabled(folder, i) ? 1 : 0;
    return -1;
}

// A sub-assembly used in two assemblies or more, each of one drawing page: Where lists its parents and
// then steps through them without a page chooser.
QString SubAssemblyOfSeveralParents(Program &) {
    // The first NOT EXISTS drops a sub-assembly if even one parent has no drawing page or several.
    // With parents of 1, 1 and 2 pages it is out; with 1 and 1 it stays. The second drops members
    // of kits. Parents are counted by distinct ASSY_NO, so two makers' assemblies with the same
    // number count once.
    return Key(Program::Query(QStringLiteral(
        "SELECT l.FACTNOCHIL, l.PCS_NO FROM %SSSESSE l WHERE NOT EXISTS (SELECT 1 FROM %SSSESSE m WHERE "
        "m.FACTNOCHIL = l.FACTNOCHIL AND m.PCS_NO = l.PCS_NO AND (SELECT COUNT(*) FROM %SSSEDRAW d WHERE "
        "d.FACTNO = m.FACTNO AND d.ASSY_NO = m.ASSY_NO) <> 1) AND NOT EXISTS (SELECT 1 FROM %SSETS s "
        "WHERE s.FCHIL = l.FACTNOCHIL AND s.PCS_LINK = l.PCS_NO) GROUP BY l.FACTNOCHIL, l.PCS_NO HAVING "
        "COUNT(DISTINCT l.ASSY_NO) > 1 ORDER BY l.FACTNOCHIL, l.PCS_NO")));
}

// The first parent of Where's list.
void FirstParent(QWidget *w) {
    auto *dlg = qobject_cast<TRelationListDlg *>(w);
    ASSERT_NE(dlg, nullptr) << "not the parents list: " << w->metaObject()->className();
    // The query behind this journey promises at least two parents, so a shorter list means the
    // wrong item was asked about.
    ASSERT_GE(dlg->Grid()->GetMaxRows(), 2);
    // No row is chosen first: the step relies on the dialog opening with the first parent current.
    dlg->OnSelect();
}

TViewPartList *PartListPane(Program &p) {
    // Null when the pane is absent or of another type, so callers assert on the result before
    // using it.
    return qobject_cast<TViewPartList *>(p.Frame()->GetPartListPane());
}

// These need nothing but an open list. Command 16021 is kept apart because it also depends on the
// EWM option.
const QList<int> ListOnlyCommands = {16077, 16182, 16183};

// The first drawing of the choice.
const journey::Answer Accept = [](QWidget *w) {
    // A widget that is not a dialog is left alone.
    if (auto *d = qobject_cast<QDialog *>(w))
        d->accept();
};

const std::vector<Journey> &Table() {
    // A row holds its name, the function choosing the assembly, requests such as the one opening a
    // list, the steps and a final check. A step is a command, the answers to the dialogs it opens
    // and a check; command 0 marks a step wanted for its check alone. Options set in the choosing
    // function are in place before the assembly opens.
    static const std::vector<Journey> table = {
        {"ListCommandsWaitForAnOpenList",
         AssemblyWithStoredDrawing,
         {},
         {{0,
           {},
           [](Program &p) {
               ExpectEnabled(p, ListOnlyCommands, false);
               ExpectEnabled(p, {16021, 16194}, false);
               // The option alone must not enable 16021 while no list is open.
               SetOption(&OptionsRecord::EWM, 1);
               ExpectEnabled(p, {16021}, false);
               p.Request(QStringLiteral("5JOURNEY"));
               ASSERT_NE(TabShopList, nullptr);
               ExpectEnabled(p, ListOnlyCommands, true);
               ExpectEnabled(p, {16021}, true);
               // The list stays open while the option goes off, so the final check shows that
               // 16021 needs both.
               SetOption(&OptionsRecord::EWM, 0);
           }}},
         [](Program &p) { ExpectEnabled(p, {16021}, false); }},
        // Save File As writes rasters: on for the raster page, off once a vector drawing is shown.
        {"SaveFileAsFollowsTheRasterDrawing",
         AssemblyWithStoredDrawing,
         {},
         {{0,
           {},
           [](Program &p) {
               // Checked first so that the later change of state can be put down to the kind of
               // drawing, not to a missing one.
               EXPECT_TRUE(p.View()->DrawingLoaded);
               ExpectEnabled(p, {16062}, true);
           }}},
         [](Program &p) {
             const QString vector = AssemblyWithVectorDrawing(p);
             ASSERT_FALSE(vector.isEmpty()) << "no vector drawing in the catalogue";
             ASSERT_TRUE(p.OpenItem(vector));
             EXPECT_TRUE(p.View()->DrawingLoaded);
             // Separates the vector drawing from the raster one; DrawingLoaded is true for both.
             EXPECT_GE(p.View()->DrawingType, 2);
             ExpectEnabled(p, {16062}, false);
         }},
        {"DisplayTogglesShowTheirCheckMark",
         AssemblyWithStoredDrawing,
         {},
         {{16247,
           {},
           [](Program &p) {
               // The three toggles exclude one another: each step switches the next one on and
               // expects the earlier mark to be gone.
               ExpectChecks(p, {{16247, 1}, {16249, 0}, {16243, 0}});
           }},
          {16249,
           {},
           [](Program &p) {
               ExpectChecks(p, {{16247, 0}, {16249, 1}, {16243, 0}});
           }},
          {16243, {}, {}}},
         [](Program &p) {
             ExpectChecks(p, {{16247, 0}, {16249, 0}, {16243, 1}});
         }},
        {"OnlyCommandsWithAStateShowACheckBox",
         AssemblyWithStoredDrawing,
         {},
         {},
         [](Program &p) {
             ExpectChecks(p, {{16003, -1}, {16005, -1}, {16006, -1}, {16004, -1}, {16008, -1}, {33056, -1}});
             // Either 0 or 1 will do here; only the presence of a check box matters, not its
             // state.
             for (int id : {16111, 16007, 33070, 16170, 16173})
                 EXPECT_NE(p.Frame()->UpdateCommand(id).Check, -1) << "command " << id;
         }},
        // Where on a shared sub-assembly enters where-used browsing: the bar offers Next at the first
        // parent and Prior after it; a list opened with "EWM" on enables the interface button.
        {"CommandBarFollowsWhereUsedAndTheList",
         [](Program &p) {
             SetOption(&OptionsRecord::Z14, 1);
             SetOption(&OptionsRecord::EWM, 1);
             return SubAssemblyOfSeveralParents(p);
         },
         {},
         {{0,
           {},
           [](Program &p) {
               ASSERT_NE(p.Frame()->CommandBar(), nullptr);
               EXPECT_EQ(BarState(p, 0, 16252), 0);
               EXPECT_EQ(BarState(p, 0, 16251), 0);
               // An enabled button in the same folder shows that the zeros around it are not due
               // to the whole bar being off.
               EXPECT_EQ(BarState(p, 0, 16201), 1);
               // EWM is already on, so the missing list is what keeps this button off.
               EXPECT_EQ(BarState(p, 2, 16021), 0);
           }},
          {16250,
           {FirstParent},
           [](Program &p) {
               ASSERT_TRUE(p.View()->WhereUsedMode);
               EXPECT_EQ(BarState(p, 0, 16252), 0) << "Where... Prior at the first parent";
               EXPECT_EQ(BarState(p, 0, 16251), 1) << "Where... Next at the first parent";
           }},
          {16251,
           {},
           [](Program &p) {
               // Next is not checked here: only two parents are promised, so the second may be the
               // last.
               ASSERT_TRUE(p.View()->WhereUsedMode);
               EXPECT_EQ(BarState(p, 0, 16252), 1) << "Where... Prior after the first parent";
               p.Request(QStringLiteral("5JOURNEY"));
               ASSERT_NE(TabShopList, nullptr);
           }}},
         [](Program &p) { EXPECT_EQ(BarState(p, 2, 16021), 1); },
         true},
        {"LanguageGridShowsTheAssemblyInEachLanguage",
         [](Program &p) {
             // The check compares languages 0 and 1, so without a dictionary or a second language
             // an empty key is returned instead of an assembly.
             if (!CatalogueTableFlags.Has(CatDict) || DataLanguages().size() < 2)
                 return QString();
             ProfileWriteInt(QStringLiteral("LFM"), QStringLiteral("NBL"), 2);
             ProfileWriteInt(QStringLiteral("LFM"), QStringLiteral("LG0"), 1);
             ProfileWriteInt(QStringLiteral("LFM"), QStringLiteral("LG1"), 1);
             return AssemblyWithStoredDrawing(p);
         },
         {},
         {},
         [](Program &p) {
             ASSERT_NE(p.Frame()->LanguageBar, nullptr);
             TSpread *grid = p.Frame()->LanguageBar->Grid();
             ASSERT_NE(grid, nullptr);
             ASSERT_EQ(grid->GetMaxCols(), 2);
             const QString assembly = p.View()->CurrentItemKey;
             const CatalogueRows r = Program::Query(
                 QStringLiteral("SELECT DESCR FROM %SPCS WHERE FACTNO = ? AND PCS_NO = ?"),
                 {assembly.section(QLatin1Char('\t'), 0, 0), assembly.section(QLatin1Char('\t'), 1, 1)});
             ASSERT_TRUE(r.ok && !r.rows.empty());
             // DESCR holds a dictionary code, not the text itself; GetDictText turns it into the
             // wording of each language.
             const QString code = r.rows.front().value(0).toString().trimmed();
             for (int language = 0; language < 2; ++language) {
                 // Without this, an empty cell would match an empty dictionary text and the
                 // comparison would pass for nothing.
                 EXPECT_FALSE(GetDictText(code, language).isEmpty());
                 // Language 0 is in column 1 and language 1 in column 2, both in row 0.
                 EXPECT_EQ(grid->GetData(language + 1, 0), GetDictText(code, language))
                     << "language " << language;
             }
         },
         true},
        {"SynchronizeOnSendsTheListRow",
         [](Program &p) {
             SetViewerOption("SY", 0);
             return AssemblyWithStoredDrawing(p);
         },
         {},
         {{0,
           {},
           [](Program &p) {
               TViewPartList *list = PartListPane(p);
               ASSERT_NE(list, nullptr);
               ASSERT_GT(list->RowCount, 1);
               // The arguments are column, then row: this makes row 2 current, which is why more
               // than one row is required above.
               list->GetGrid()->SetActiveCell(3, 2);
               Program::Settle(20);
               ASSERT_EQ(list->CurrentRow, 2);
               // The highlight must still be empty here, or the final check could not tell that
               // command 16210 sent the row. No row is selected again after that command.
               EXPECT_TRUE(p.View()->HighlightKey.isEmpty()) << "synchronised while off";
           }},
          {16210, {}, {}}},
         [](Program &p) {
             EXPECT_EQ(ViewerOption("SY"), 1);
             EXPECT_FALSE(p.View()->HighlightKey.isEmpty()) << "the list row was not sent";
         }},
        {"DrawingKeptInTheCatalogueIsShown",
         [](Program &p) {
             SetOption(&OptionsRecord::Z24, 0);
             return AssemblyWithStoredDrawing(p);
         },
         {},
         {},
         [](Program &p) {
             EXPECT_TRUE(p.View()->DrawingLoaded);
             EXPECT_FALSE(p.View()->AutoListOnly);
         }},
        {"AssemblyWithAnEmptyStoredDrawingShowsTheListAlone",
         [](Program &p) {
             SetOption(&OptionsRecord::Z24, 0);
             const QString assembly = AssemblyWithStoredDrawing(p);
             // The assembly must be chosen before this update, since the query for it asks for a
             // drawing that is not null. It has a single drawing row, so MIN only makes the
             // subquery yield one value.
             const CatalogueRows r = Program::Query(
                 QStringLiteral("UPDATE %SDRAWING SET DRAWBLOB = NULL WHERE FACTNO = ? AND DRAW_NO = (SELECT "
                                "MIN(DRAW_NO) FROM %SSSEDRAW WHERE FACTNO = ? AND ASSY_NO = ?)"),
                 {assembly.section(QLatin1Char('\t'), 0, 0), assembly.section(QLatin1Char('\t'), 0, 0),
                  assembly.section(QLatin1Char('\t'), 1, 1)});
             // EXPECT, because an ASSERT returns without a value and cannot be used in a lambda
             // that returns a string.
             EXPECT_TRUE(r.ok);
             return assembly;
         },
         {},
         {},
         [](Program &p) {
             EXPECT_TRUE(p.View()->AutoListOnly);
             EXPECT_EQ(p.Frame()->ViewMode, 3);
             // Nothing loaded: nothing to save.
             EXPECT_FALSE(p.View()->DrawingLoaded);
             ExpectEnabled(p, {16062}, false);
         }},
        {"KitLineAsksForThePartOrTheKit",
         KitAssembly,
         {QStringLiteral("5JOURNEY")},
         {{0,
           {},
           [](Program &p) {
               // The answer is set up before the message is sent, so it is ready when the question
               // box appears.
               p.AnswerBoxes({IDYES});
               SendAppMessage(p.View(), UM_SYNCITEM, 3, 0, FindKitLine().Position);
               Program::Settle(50);
           }}},
         [](Program &p) {
             const KitLine kit = FindKitLine();
             EXPECT_TRUE(p.Boxes().join(QLatin1Char('\n')).contains(QStringLiteral("is part of kit")))
                 << p.Boxes().join(QStringLiteral(" | ")).toStdString();
             const QList<ListLine> lines = ListLines();
             ASSERT_EQ(lines.size(), 1);
             // Yes takes the member part; the next journey sends the same line, answers No and
             // expects the kit.
             EXPECT_EQ(lines.front().Key, kit.Member);
         },
         true,
         {Accept}},
        {"KitLineAnsweredNoAddsTheKit",
         KitAssembly,
         {QStringLiteral("5JOURNEY")},
         {{0,
           {},
           [](Program &p) {
               p.AnswerBoxes({IDNO});
               SendAppMessage(p.View(), UM_SYNCITEM, 3, 0, FindKitLine().Position);
               Program::Settle(50);
           }}},
         [](Program &) {
             const QList<ListLine> lines = ListLines();
             ASSERT_EQ(lines.size(), 1);
             EXPECT_EQ(lines.front().Key, FindKitLine().Kit);
         },
         true,
         {Accept}},
        {"SelectedKitLineAddsItsMemberOnce",
         KitAssembly,
         {QStringLiteral("5JOURNEY")},
         {{0,
           {},
           [](Program &p) {
               // Fills the selection directly, so no click on the drawing or the list is needed
               // before the add.
               p.View()->SelectedParts = {FindKitLine().Position};
               SendAppMessage(p.View(), UM_ADDSELECTED, 0, 0);
               Program::Settle(50);
           }}},
         [](Program &) {
             const QList<ListLine> lines = ListLines();
             ASSERT_EQ(lines.size(), 1);
             EXPECT_EQ(lines.front().Key, FindKitLine().Member);
             // A member added twice could show as a second line or as a larger quantity, so both
             // the count and the quantity are checked.
             EXPECT_EQ(lines.front().Qty, 1.0);
         },
         true,
         {Accept}},
        {"ListMarkAppearsWithTheAdd",
         [](Program &p) {
             SetOption(&OptionsRecord::QR, 0);
             return AssemblyWithoutKits(p);
         },
         {QStringLiteral("5JOURNEY")},
         {{0,
           {},
           [](Program &p) {
               TViewPartList *list = PartListPane(p);
               ASSERT_NE(list, nullptr);
               const int column = list->ColumnOfCode(2);
               // Grid columns for data start at 1, so 0 or less means that the column is not
               // shown.
               ASSERT_GT(column, 0) << "the parts list shows no list mark";
               // The first row of a plain part: its mark comes with the add, not with the next one.
               int row = 0;
               for (int r = 1; r <= list->RowCount && row == 0; ++r)
                   if (list->GetGrid()->GetData(column, r).toInt() == MarkNone)
                       row = r;
               // The row stays 0 when every row already carries a mark, and the click would then
               // have no part to add.
               ASSERT_GT(row, 0);
               list->OnClickCell(column, row);
               // Waits for the add for at most 40 rounds and stops at the first line; the
               // assertion after it reports an add that never came.
               for (int i = 0; i < 40 && ListLines().isEmpty(); ++i)
                   Program::Settle(50);
               ASSERT_EQ(ListLines().size(), 1);
               // Read without another click or add in between, so a mark that lags one add behind
               // fails here.
               EXPECT_EQ(list->GetGrid()->GetData(column, row).toInt(), MarkInList)
                   << "row " << row << " ["
                   << list->GetGrid()->GetData(list->ColumnOfCode(6), row).toStdString() << "] list ["
                   << ListLines().front().Key.toStdString() << "]";
           }}},
         {}},
    };
    return table;
}

PELMORA_JOURNEY_SUITE(ViewerCommandsJourney, Table());

} // namespace
