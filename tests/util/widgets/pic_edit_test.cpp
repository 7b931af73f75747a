// The masked edit: what each picture accepts and refuses, where the caret goes, and that
// refused keys change nothing.
#include "util/widgets/pic_edit.h"

#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Checks a picture-masked edit in two ways. PicEditKeys plays a key script through Type and
// compares the shown text, the raw text without literals, the caret and the number of refusals,
// which this subclass counts by overriding Reject. The other tests call the mask functions
// directly: merging literals in, stripping them out and judging whether a text fits the picture.
class CountingPicEdit : public TPicEdit {
public:
    int rejects = 0;

protected:
    void Reject() override { ++rejects; }
};

// Types `keys` into the edit: plain characters are typed; {BS} {DEL} {L} {R} {U} {D} {HOME} {END}
// press those keys, {S-L} and {S-R} extend the selection, {C-c} {C-v} {C-x} press the shortcuts,
// {@n} puts the caret at n and {SELa,b} selects from a to b.
void Type(TPicEdit &edit, const QString &keys) {
    static const QRegularExpression token(QStringLiteral(R"(\{([^}]*)\})"));
    qsizetype i = 0;
    while (i < keys.size()) {
        // The anchor makes a token count only when it starts exactly at i. Without it, the search
        // from the start of 123{BS} would find {BS} at once and the three digits would never be
        // typed.
        const auto m = token.match(keys, i, QRegularExpression::NormalMatch,
                                   QRegularExpression::AnchorAtOffsetMatchOption);
        // No token starts here, so one character is typed as it stands; a brace that is never
        // closed ends up here too.
        if (!m.hasMatch()) {
            QTest::keyClick(&edit, keys.at(i).toLatin1());
            ++i;
            continue;
        }
        const QString t = m.captured(1);
        i = m.capturedEnd();
        if (t == "BS")
            QTest::keyClick(&edit, Qt::Key_Backspace);
        else if (t == "DEL")
            QTest::keyClick(&edit, Qt::Key_Delete);
        else if (t == "L")
            QTest::keyClick(&edit, Qt::Key_Left);
        else if (t == "R")
            QTest::keyClick(&edit, Qt::Key_Right);
        else if (t == "U")
            QTest::keyClick(&edit, Qt::Key_Up);
        else if (t == "D")
            QTest::keyClick(&edit, Qt::Key_Down);
        else if (t == "HOME")
            QTest::keyClick(&edit, Qt::Key_Home);
        else if (t == "END")
            QTest::keyClick(&edit, Qt::Key_End);
        else if (t == "S-L")
            QTest::keyClick(&edit, Qt::Key_Left, Qt::ShiftModifier);
        else if (t == "S-R")
            QTest::keyClick(&edit, Qt::Key_Right, Qt::ShiftModifier);
        else if (t.startsWith("C-"))
            QTest::keyClick(&edit, t.at(2).toLatin1(), Qt::ControlModifier);
        else if (t.startsWith('@'))
            edit.setCursorPosition(t.mid(1).toInt());
        else if (t.startsWith("SEL")) {
            const auto ab = t.mid(3).split(',');
            // setSelection wants a start and a length, so the end is turned into a difference:
            // {SEL1,5} selects four characters from 1 and leaves the caret at 5.
            edit.setSelection(ab.at(0).toInt(), ab.at(1).toInt() - ab.at(0).toInt());
        } else
            ADD_FAILURE() << "unknown key token " << t.toStdString();
    }
}

struct KeyCase {
    const char *name;
    const char *picture; // nullptr: no picture
    const char *keys;
    const char *shown;
    // Compared only when the row has a picture; the plain-edit row leaves it empty.
    const char *raw;
    // Counted in the shown text, literals included: after 123-XYZ it is 7, though the raw text has
    // six characters.
    int caret;
    // Total for the whole script. A count does not always mean unchanged text: backspace on the
    // selected XYZ deletes it and still counts one.
    int rejects;
};

std::ostream &operator<<(std::ostream &os, const KeyCase &c) {
    return os << c.name;
}

class PicEditKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(PicEditKeys, ShowsRawTextCaretAndRefusals) {
    const KeyCase &c = GetParam();
    CountingPicEdit edit;
    if (c.picture)
        edit.SetPicture(QString::fromLatin1(c.picture));
    edit.show();
    Type(edit, QString::fromLatin1(c.keys));
    EXPECT_EQ(edit.text().toStdString(), c.shown);
    if (c.picture) {
        EXPECT_EQ(edit.GetRawText().toStdString(), c.raw);
    }
    EXPECT_EQ(edit.cursorPosition(), c.caret);
    EXPECT_EQ(edit.rejects, c.rejects);
}

// Edits are judged by the raw text they would leave. Deleting the 1 of 123-XYZ would move X onto a
// digit position, so it is refused; in 123-4, backspace at 4 steps over the dash, removes the 3
// and leaves 124. A dash typed where one is already shown is taken as that dash: 408 shows 408-
// with the caret at 4, the typed dash changes nothing, and 1806 follows. A slash at the same place
// is refused.
INSTANTIATE_TEST_SUITE_P(
    Pictures, PicEditKeys,
    ::testing::Values(
        KeyCase{"DigitsThenLettersSkipTheDash", "999-AAA", "123XYZ", "123-XYZ", "123XYZ", 7, 0},
        KeyCase{"LetterOnDigitPositionRefused", "999-AAA", "X", "", "", 0, 1},
        KeyCase{"SeventhCharacterRefused", "999-AAA", "123XYZ7", "123-XYZ", "123XYZ", 7, 1},
        KeyCase{"LiteralHiddenBeforeCaretPasses", "999-AAA", "12", "12", "12", 2, 0},
        KeyCase{"LiteralShowsOnceCaretPasses", "999-AAA", "123", "123-", "123", 4, 0},
        KeyCase{"BackspaceOverLiteral", "999-AAA", "123{BS}", "12", "12", 2, 0},
        KeyCase{"BackspaceAfterLiteralShiftsLater", "999-999", "1234{@4}{BS}", "124", "124", 2, 0},
        KeyCase{"BackspaceAtStartRefused", "999", "{BS}", "", "", 0, 1},
        KeyCase{"LeadingLiteralNine", "|9X", "Q", "9Q", "Q", 2, 0},
        KeyCase{"LowerCaseStays", "999-aaa", "123xyz", "123-xyz", "123xyz", 7, 0},
        KeyCase{"LeftSkipsLiteral", "999-AAA", "123X{L}{L}", "123-X", "123X", 2, 0},
        KeyCase{"RightSkipsLiteral", "999-AAA", "123X{L}{L}{R}", "123-X", "123X", 4, 0},
        KeyCase{"UpAndDownActAsLeftAndRight", "999-AAA", "123X{L}{U}{D}", "123-X", "123X", 4, 0},
        KeyCase{"RightShowsFollowingLiterals", "99-9", "12{@2}{DEL}{R}", "12-", "12", 3, 0},
        KeyCase{"ShiftArrowSelectsPlainly", "999-AAA", "123X{S-L}{S-L}", "123-X", "123X", 3, 0},
        KeyCase{"InsertInMiddle", "999999", "1245{@2}3", "12345", "12345", 3, 0},
        KeyCase{"InsertThatBreaksShapeRefused", "999-AAA", "12{HOME}X", "12", "12", 0, 1},
        KeyCase{"DeleteAtCaret", "999-999", "123456{HOME}{DEL}", "234-56", "23456", 0, 0},
        KeyCase{"DeleteOnLiteralTakesNextInput", "999-999", "123456{@3}{DEL}", "123-56", "12356", 3, 0},
        KeyCase{"DeleteThatBreaksShapeRefused", "999-AAA", "123XYZ{HOME}{DEL}", "123-XYZ", "123XYZ", 0, 1},
        KeyCase{"TypingReplacesSelection", "999-AAA", "123XYZ{SEL0,7}9", "9", "9", 1, 0},
        KeyCase{"SelectionDeleteThatBreaksShapeRefused", "999-AAA", "123XYZ{SEL1,5}7", "123-XYZ", "123XYZ", 5,
                1},
        KeyCase{"BackspaceOnSelectionDeletesAndBeeps", "999-AAA", "123XYZ{SEL4,7}{BS}", "123", "123", 3, 1},
        KeyCase{"ShortcutsRefusedWithoutLosingText", "999-AAA", "123XYZ{SEL0,7}{C-c}{C-x}{C-v}", "123-XYZ",
                "123XYZ", 7, 3},
        KeyCase{"FullWhenOnlyLiteralsRemain", "99-", "12{HOME}5", "12-", "12", 0, 1},
        KeyCase{"NoPictureIsPlainEdit", nullptr, "ab{BS}c{HOME}x", "xac", "", 1, 0},
        // A number typed as the screen shows it: the dash where the picture shows one is that dash.
        KeyCase{"LiteralTypedWhereShownIsTheLiteral", "999-9999", "408-1806", "408-1806", "4081806", 8, 0},
        KeyCase{"LiteralTypedOnItsPlaceMovesPast", "999-AAA", "123X{L}-Y", "123-YX", "123YX", 5, 0},
        KeyCase{"AnotherCharacterOnTheLiteralRefused", "999-9999", "408/", "408-", "408", 4, 1}),
    [](const auto &info) { return std::string(info.param.name); });

struct MaskCase {
    const char *picture;
    const char *raw;
    // Literals go in only as far as raw characters follow them: 123 stays 123, while 1234 becomes
    // 123-4. Typing differs, since the third digit typed at the end shows the dash at once.
    const char *merged;
};

class PicEditMerge : public ::testing::TestWithParam<MaskCase> {};

// Merging and stripping are inverse: raw -> displayed -> raw gives the raw text back.
TEST_P(PicEditMerge, MergesAndStripsBack) {
    const MaskCase &c = GetParam();
    TPicEdit edit;
    edit.SetPicture(QString::fromLatin1(c.picture));
    const QString merged = edit.MergeMask(QString::fromLatin1(c.raw));
    EXPECT_EQ(merged.toStdString(), c.merged);
    EXPECT_EQ(edit.StripMask(merged).toStdString(), c.raw);
    // Setting the raw text on the widget has to show the same string that MergeMask returned.
    edit.SetRawText(QString::fromLatin1(c.raw));
    EXPECT_EQ(edit.text(), merged);
    EXPECT_EQ(edit.GetRawText().toStdString(), c.raw);
}

// A bar makes the next picture character a literal, so |9X starts with a fixed 9 and A||9 holds a
// literal bar, turning B5 into B|5. A bar at the very end has nothing to mark and adds nothing.
INSTANTIATE_TEST_SUITE_P(Pictures, PicEditMerge,
                         ::testing::Values(MaskCase{"999-AAA", "123XYZ", "123-XYZ"},
                                           MaskCase{"999-AAA", "123", "123"},
                                           MaskCase{"999-AAA", "1234", "123-4"}, MaskCase{"999-AAA", "", ""},
                                           MaskCase{"|9X", "Q", "9Q"},
                                           MaskCase{"(999) 999", "12345", "(123) 45"},
                                           MaskCase{"A||9", "B5", "B|5"}, MaskCase{"9|", "1", "1"}));

TEST(PicEdit, StripReturnsRawPositionAndDropsExtraCharacters) {
    TPicEdit edit;
    edit.SetPicture(QStringLiteral("999-AAA"));
    int pos = 5; // after "123-X"
    // The position goes in counted in the shown text and comes back counted in the raw text: one
    // dash lies before it, so 5 becomes 4.
    EXPECT_EQ(edit.StripMask(QStringLiteral("123-XY"), &pos), QStringLiteral("123XY"));
    EXPECT_EQ(pos, 4);
    // The picture has six input positions, so the seventh character, W, is dropped.
    EXPECT_EQ(edit.StripMask(QStringLiteral("123-XYZW")), QStringLiteral("123XYZ"));
}

TEST(PicEdit, ValidityPerPosition) {
    TPicEdit edit;
    // The picture's letters come back in upper case; typed text keeps its case, as the
    // LowerCaseStays row shows.
    edit.SetPicture(QStringLiteral("9a-x"));
    EXPECT_EQ(edit.GetPicture(), QStringLiteral("9A-X"));
    // Texts are in shown form, so the dash must be in its place and a plus there fails. An
    // unfinished text is valid as long as each character fits so far, the empty one included. The
    // X position takes both space and tilde but not a tab, and the letter position refuses the
    // accented \xe9.
    const struct {
        const char *text;
        bool valid;
    } cases[] = {{"", true},   {"1", true},   {"1b", true},   {"1B- ", true},   {"1B-~", true},
                 {"a", false}, {"11", false}, {"1B+", false}, {"1B-Q5", false}, {"1\xe9", false}};
    for (const auto &c : cases)
        EXPECT_EQ(edit.IsValid(QString::fromLatin1(c.text)), c.valid) << c.text;
    EXPECT_FALSE(edit.IsValid(QStringLiteral("1B-\t")));
}

} // namespace
