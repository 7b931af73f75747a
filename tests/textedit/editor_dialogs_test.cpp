// The editor's dialogs and ruler: empty-field rules, ranges, the tab-stop limit, snapping and drags, and the
// options sheet's bar boxes.
#include "textedit/measurement.h"
#include "textedit/text_dialogs.h"
#include "textedit/text_ruler_bar.h"

#include "platform/message_box.h"
#include "tests/textedit/test_app.h"
#include "util/load_text.h"
#include "util/widgets/control_id.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

namespace {

constexpr int Inches = 0, Centimetres = 1, Points = 2;

// Some fields are plain line edits, others the edit line of a combo box, so both are tried. Null
// for an unknown id or a combo box that is not editable; the tests use the result unchecked.
QLineEdit *Edit(QWidget *dlg, int id) {
    if (auto *e = FindControl<QLineEdit>(dlg, id))
        return e;
    auto *combo = FindControl<QComboBox>(dlg, id);
    return combo ? combo->lineEdit() : nullptr;
}

TEST(TabsDialog, TheThirtyThirdStopIsRefused) {
    textfmt::ParaSelection sel;
    sel.tabs = QList<int>{};
    // 31 stops, 720 to 22320 twips: one short of the limit of 32, so the first Set below still
    // fits and the second does not.
    for (int i = 1; i <= 31; ++i)
        sel.tabs->append(i * 720);
    CTextTabsDlg dlg(sel, Inches, nullptr);
    MessageBoxRecorder boxes;
    Edit(&dlg, 1019)->setText(QStringLiteral("0.25"));
    EXPECT_TRUE(dlg.OnSet());
    EXPECT_EQ(dlg.Stops().size(), 32);
    // 0.25 inch is 0.25 * 1440 = 360 twips. It was added last but stands first, so the list is
    // kept in order.
    EXPECT_EQ(dlg.Stops().front(), 360);
    // 0.75 inch is 1080 twips, which is no multiple of 720 and so not yet in the list: the refusal
    // comes from the count, not from a duplicate.
    Edit(&dlg, 1019)->setText(QStringLiteral("0.75"));
    EXPECT_FALSE(dlg.OnSet());
    EXPECT_EQ(dlg.Stops().size(), 32);
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_EQ(boxes.texts()[0], LoadText(48019));
    // OK with the refused text still in the field keeps the dialog open.
    dlg.accept();
    // 0 is the result a dialog starts with; accepting would have made it 1.
    EXPECT_EQ(dlg.result(), 0);
}

TEST(TabsDialog, SetClearAndClearAll) {
    CTextTabsDlg dlg(textfmt::ParaSelection{}, Centimetres, nullptr);
    MessageBoxRecorder boxes;
    auto *set = FindControl<QPushButton>(&dlg, 1005);
    auto *clearAll = FindControl<QPushButton>(&dlg, 1007);
    // With an empty field and no stops there is nothing to set or to clear, so both buttons start
    // disabled. Set follows the field's text, Clear All the list.
    EXPECT_FALSE(set->isEnabled());
    EXPECT_FALSE(clearAll->isEnabled());
    for (const char *t : {"2.54", "1 in", "5", "2.54"}) {
        Edit(&dlg, 1019)->setText(QString::fromLatin1(t));
        EXPECT_TRUE(set->isEnabled());
        EXPECT_TRUE(dlg.OnSet());
    }
    // 1 in holds what the field shows in centimetres (2.54 cm), so it equals the first stop and is not added
    // twice.
    EXPECT_EQ(dlg.Stops(), (QList<int>{1443, 2840}));
    EXPECT_TRUE(clearAll->isEnabled());
    // The text with its unit written out gives the same 1443 as the bare number, so Clear finds
    // the stop.
    Edit(&dlg, 1019)->setText(QStringLiteral("2.54 cm"));
    dlg.OnClear();
    EXPECT_EQ(dlg.Stops(), (QList<int>{2840}));
    // 60 * 568 = 34080 twips, over the limit of 22 * 1440 = 31680. The one message recorded is
    // this refusal's: the four entries before raised none, the repeated ones included.
    Edit(&dlg, 1019)->setText(QStringLiteral("60"));
    EXPECT_FALSE(dlg.OnSet()); // beyond 22 inches
    EXPECT_EQ(boxes.texts().size(), 1);
    dlg.OnClearAll();
    EXPECT_TRUE(dlg.Stops().isEmpty());
}

TEST(ParagraphDialog, EmptyFieldsLeaveIndentsAlone) {
    textfmt::ParaSelection mixed; // paragraphs with different left indents: start and offset unknown
    mixed.right = 720;
    mixed.align = textfmt::Align::Center;
    CTextParagraphDlg dlg(mixed, Inches, 2, nullptr);
    EXPECT_EQ(Edit(&dlg, 1000)->text(), QString());
    EXPECT_EQ(Edit(&dlg, 1002)->text(), QString());
    EXPECT_EQ(Edit(&dlg, 1001)->text(), QStringLiteral("0.5\""));
    MessageBoxRecorder boxes;
    dlg.accept();
    EXPECT_EQ(dlg.result(), IDOK);
    // An empty field must come back as no value and not as 0: a 0 would be a change, and OK would
    // pull paragraphs with different indents to the same place.
    EXPECT_FALSE(dlg.Change().start.has_value());
    EXPECT_FALSE(dlg.Change().offset.has_value());
    EXPECT_EQ(dlg.Change().right, 720);
    EXPECT_EQ(dlg.Change().align, textfmt::Align::Center);
}

TEST(ParagraphDialog, ValuesAndRanges) {
    textfmt::ParaSelection one;
    // The first line stands at start, the others at start + offset. The left field therefore shows
    // 360 + 360 = 720 twips, 0.5", and the first-line field shows the distance back from there,
    // -360 twips or -0.25".
    one.start = 360;
    one.offset = 360;
    one.right = 0;
    one.align = textfmt::Align::Left;
    CTextParagraphDlg dlg(one, Inches, 0, nullptr);
    EXPECT_EQ(Edit(&dlg, 1000)->text(), QStringLiteral("0.5\""));
    EXPECT_EQ(Edit(&dlg, 1002)->text(), QStringLiteral("-0.25\""));
    EXPECT_FALSE(FindControl<QComboBox>(&dlg, 111)->isEnabled()); // no wrap: no alignment
    MessageBoxRecorder boxes;
    // One inch over the limit. The dialog stays open, and the message names both ends of the range
    // in the dialog's unit.
    Edit(&dlg, 1001)->setText(QStringLiteral("23 in"));
    dlg.accept();
    EXPECT_EQ(dlg.result(), 0);
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_EQ(boxes.texts()[0], LoadText(48006).arg(QStringLiteral("-22\""), QStringLiteral("22\"")));
    // Text that is no measurement gets a message of its own, not the one for the range.
    Edit(&dlg, 1001)->setText(QStringLiteral("abc"));
    dlg.accept();
    EXPECT_EQ(boxes.texts().last(), LoadText(48032));
    Edit(&dlg, 1001)->setText(QStringLiteral("1 cm"));
    Edit(&dlg, 1000)->setText(QStringLiteral("1"));
    Edit(&dlg, 1002)->setText(QStringLiteral("0.5"));
    dlg.accept();
    EXPECT_EQ(dlg.result(), IDOK);
    EXPECT_EQ(dlg.Change().right, 576); // 1 cm shows as 0.4" in inches and holds that
    EXPECT_EQ(dlg.Change().start, 1440 + 720);
    EXPECT_EQ(dlg.Change().offset, -720);
    // The selection did hold an alignment, but its box is disabled without wrapping, so OK reports
    // none to change.
    EXPECT_FALSE(dlg.Change().align.has_value());
}

// The unit is an index into TextUnits(); pointer and snapped are positions in twips.
struct SnapCase {
    int unit;
    int pointer;
    int snapped;
};

class RulerSnap : public ::testing::TestWithParam<SnapCase> {};

// Press on an empty spot makes a stop and returns its index, 0 in an empty list; Release without a
// move then gives the paragraph with the stop already snapped.
TEST_P(RulerSnap, DragsSnapToTheUnitsStep) {
    RulerModel model;
    model.SetUnit(TextUnits()[size_t(GetParam().unit)]);
    model.SetPara(textfmt::ParaSelection{}, 8640, 10440);
    ASSERT_EQ(model.Press(GetParam().pointer, 10, 15), 0); // an empty spot: the first free tab stop
    EXPECT_EQ(model.Release().tabs, QList<int>{GetParam().snapped});
}

// Inches snap to 1/16 inch, 90 twips: 1034 is 11.49 steps and goes to 990, 1035 is 11.5 and goes
// up to 1080. Points snap to 100 twips, with 1049 and 1050 on either side of the half step. 600
// goes to 568, one centimetre.
INSTANTIATE_TEST_SUITE_P(Cases, RulerSnap,
                         ::testing::Values(SnapCase{Inches, 1000, 990}, SnapCase{Inches, 1035, 1080},
                                           SnapCase{Inches, 1034, 990}, SnapCase{Points, 1049, 1000},
                                           SnapCase{Points, 1050, 1100}, SnapCase{Centimetres, 600, 568}));

TEST(Ruler, TabStopsAddMoveAndLeave) {
    RulerModel model;
    model.SetUnit(TextUnits()[0]);
    textfmt::ParaSelection p;
    p.start = 0;
    p.offset = 720;
    p.right = 0;
    p.tabs = QList<int>{2880};
    model.SetPara(p, 8640, 10440);
    // The left marker stands at start + offset, 0 + 720. The right one is measured back from the
    // text width of 8640 given to SetPara, so a right indent of 0 puts it there.
    EXPECT_EQ(model.Markers().leftIndent, 720);
    EXPECT_EQ(model.Markers().rightIndent, 8640);
    // Dragging the tab stop below the band removes it.
    ASSERT_EQ(model.Press(2880, 10, 15), 0);
    model.Move(3000, 40);
    EXPECT_EQ(model.Release().tabs, QList<int>{});
    // The left-indent box carries the first-line marker with it.
    model.SetPara(p, 8640, 10440);
    // The height decides what is grabbed: y 10 above took the tab stop, y 18 takes the box of the
    // left indent.
    ASSERT_EQ(model.Press(720, 18, 15), RulerModel::LeftBox);
    model.Move(1440, 18);
    const textfmt::ParaSelection moved = model.Release();
    // The box moved by 1440 - 720 = 720 twips. That goes into start alone; the offset stays, which
    // is what carries both markers along.
    EXPECT_EQ(moved.start, 720);
    EXPECT_EQ(moved.offset, 720);
    // The box cannot push the first line below zero.
    textfmt::ParaSelection hanging = p;
    hanging.start = 0;
    hanging.offset = 1440;
    model.SetPara(hanging, 8640, 10440);
    ASSERT_EQ(model.Press(1440, 18, 15), RulerModel::LeftBox);
    // Following the pointer, start would become 0 - 1440; it stops at 0 instead.
    model.Move(0, 18);
    EXPECT_EQ(model.Release().start, 0);
}

TEST(Ruler, WithThirtyTwoStopsAnEmptySpotAddsNothing) {
    RulerModel model;
    model.SetUnit(TextUnits()[0]);
    textfmt::ParaSelection p;
    p.tabs = QList<int>{};
    for (int i = 1; i <= 32; ++i)
        p.tabs->append(i * 300);
    model.SetPara(p, 8640, 12000);
    // 10440 lies past the last stop, 32 * 300 = 9600, so the press cannot be taking hold of an
    // existing one. The same kind of press gives an index while the list has room.
    EXPECT_EQ(model.Press(10440, 10, 15), RulerModel::NoItem);
}

TEST(OptionsSheet, BarBoxesOfAPageWithoutAStoredLayout) {
    TextEditorSettings settings;
    BarLayout stored;
    stored.bars = {{BarToolbar, true}, {BarFormat, false}, {BarRuler, true}, {BarStatus, true}};
    // Sets and tabs are numbered differently: sets[0] is shown on tab 1 and sets[2] on tab 3.
    settings.sets[2].layout = stored.Serialise(); // "Word 6"
    TextOptionSheet sheet(settings, 2, nullptr);
    EXPECT_EQ(sheet.Tabs()->tabText(sheet.Tabs()->currentIndex()), LoadText(48030));
    QWidget *text = sheet.Tabs()->widget(1);
    QWidget *word6 = sheet.Tabs()->widget(3);
    for (int id = 1030; id <= 1033; ++id)
        EXPECT_TRUE(FindControl<QCheckBox>(text, id)->isChecked()) << id; // never stored: all checked
    EXPECT_FALSE(FindControl<QCheckBox>(word6, 1031)->isChecked());
    EXPECT_TRUE(FindControl<QCheckBox>(sheet.Tabs()->widget(5), 1033)->isHidden()); // "Embedded"
    FindControl<QCheckBox>(text, 1030)->setChecked(false);
    FindControl<QCheckBox>(word6, 1031)->setChecked(true);
    sheet.accept();
    // Box 1030 of this page was unchecked above, yet nothing is stored: boxes are written back
    // only into a layout that was there before, as the next check shows for sets[2].
    EXPECT_TRUE(sheet.Settings().sets[0].layout.isEmpty()); // an empty layout stays empty
    EXPECT_EQ(BarLayout::Parse(sheet.Settings().sets[2].layout).Visible(BarFormat), 1);
}

TEST(BarLayout, BrokenStoredBytesGiveAnEmptyLayout) {
    BarLayout l;
    l.bars = {{BarToolbar, true}, {BarRuler, false}};
    l.dockState = QByteArray(40, 'x');
    const QByteArray good = l.Serialise();
    EXPECT_EQ(BarLayout::Parse(good).bars, l.bars);
    // Each shorter piece is tried, from no bytes to one byte short. A piece must not give the bars
    // it still holds: the result is an empty layout as a whole.
    for (int cut = 0; cut < good.size(); ++cut)
        EXPECT_TRUE(BarLayout::Parse(good.left(cut)).IsEmpty()) << cut;
    QByteArray huge = good;
    huge[7] = char(0x7f); // a count far beyond the bars there are
    EXPECT_TRUE(BarLayout::Parse(huge).IsEmpty());
}

// Qt restores a dock state believing its counts (seconds of loops for one damaged byte): only a state
// that its checksum vouches for reaches it; the bars keep their visibility either way.
TEST(BarLayout, OnlyAnIntactDockStateIsKept) {
    BarLayout l;
    l.bars = {{BarToolbar, true}, {BarRuler, false}};
    l.dockState = QByteArray(40, 'x');
    const QByteArray good = l.Serialise();
    QByteArray damaged = good;
    // One byte inside the dock state changes from 'x' to 'y'. It lies past the bars, so these
    // still read back whole.
    damaged[30] = 'y';
    // The older form has no two checksum bytes at the end and '1' as its fourth byte. Without that
    // mark the same cut counts as broken, as the test above has it.
    QByteArray unchecked = good.left(good.size() - 2); // as written before the checksum
    unchecked[3] = '1';
    const struct {
        const char *what;
        QByteArray bytes;
        bool kept;
    } cases[] = {{"intact", good, true}, {"damaged", damaged, false}, {"unchecked", unchecked, false}};
    // The bars are compared in each case, the dock state only where it should survive: a failed or
    // absent check drops the dock state and not the layout.
    for (const auto &c : cases) {
        const BarLayout parsed = BarLayout::Parse(c.bytes);
        EXPECT_EQ(parsed.bars, l.bars) << c.what;
        EXPECT_EQ(parsed.dockState, c.kept ? l.dockState : QByteArray()) << c.what;
    }
}

} // namespace
