// The printed parts list: what each line says and how the pages break, on a recording canvas with fixed
// font metrics (every character 10 units wide, ascent 20) at 300 dots per inch.
#include "print/parts_list_line.h"
#include "print/parts_list_pages.h"
#include "print/print_canvas.h"
#include "print/print_job.h"
#include "print/print_metrics.h"
#include "tests/print/print_test_support.h"
#include "tests/support/scoped_translator.h"

#include <gtest/gtest.h>

namespace {

// Checks the parts list at two levels. The text tests build a PartsListData and a layout by hand
// and compare the LineTexts that come back. The page tests run Plan and then PrintPage, or a whole
// job through PrintAll, and read the recorded text operations page by page. Lines and parts meet
// through the key made of factNo and part number, so both must be given the same pair. At 300 dots
// per inch one layout unit is one canvas unit, so expected positions follow straight from the
// numbers in Layout.
constexpr QSize Page{2400, 3150};

// Every column shown, left-aligned, 100 units apart; lines 50 units high.
PrintLayoutData Layout(bool remarksShown = true) {
    PrintLayoutData L;
    L.LineHeight = 50;
    int left = 0;
    for (PrintColumn *c : {&L.Reference, &L.ManufacturerCode, &L.PartNumber, &L.RemarksCode, &L.Quantity,
                           &L.InternalNumber, &L.Description, &L.Specification}) {
        c->Shown = 1;
        // Left grows before it is stored, so the columns start at 200, 400 and so on up to 1600.
        // The order of the pointers decides the place: Description gets 1400 and Specification
        // 1600, which the width tests below rely on.
        c->Left = float(left += 200);
        // Ten units less than the step, so a column ends just short of the next one.
        c->Width = 190;
        c->Align = QStringLiteral("L");
        // Captions become C200 to C1600. The wide description test skips texts that start with C,
        // so a changed caption form would be counted there as part of a description.
        c->Caption = QStringLiteral("C%1").arg(left);
        InitDefaultLogFont(c->Font);
    }
    // With the remarks hidden the foot takes no lines, which gives the page tests a plain count of
    // lines per page.
    L.RemarksDescription.Shown = remarksShown;
    InitDefaultLogFont(L.RemarksDescription.Font);
    return L;
}

// The default factNo is the one Part uses, so a line and a part with the same number meet under
// one key. An empty partNo makes a line without a part, and no part is created here: the test must
// add it with AddPart.
PrintLink Line(const QString &item, const QString &partNo = {}, const QString &factNo = QStringLiteral("F")) {
    PrintLink l;
    l.factNo = factNo;
    l.factNoChil = factNo;
    l.itemNo = item;
    l.pcsNo = partNo;
    l.qty = QStringLiteral("1");
    return l;
}

PrintPart Part(const QString &partNo, const QString &descr = QStringLiteral("Bolt")) {
    PrintPart p;
    p.factNo = QStringLiteral("F");
    p.partNo = partNo;
    p.descr = descr;
    return p;
}

// The key comes from the part itself, so a second part with the same factNo and number replaces
// the first.
void AddPart(PartsListData &d, const PrintPart &p) {
    d.parts[PartsListData::Key(p.factNo, p.partNo)] = p;
}

// Every row's reference text in page order, per page.
std::vector<QStringList> TextsByPage(const RecordingCanvas &c) {
    // The canvas numbers its pages from 1, the vector from 0: element 0 holds page 1.
    std::vector<QStringList> out;
    for (int p = 1; p <= c.pageCount(); ++p)
        out.push_back(c.texts(p));
    return out;
}

// Runs the real job for the list alone: no drawing is asked for and no reader is passed. The
// result is the job's page count, which AJobAlwaysEnds puts a limit on.
int PrintAll(const PartsListData &d, const PrintLayoutData &layout, RecordingCanvas &canvas) {
    DrawingJobRequest request;
    request.printDrawing = false;
    return RunDrawingJob(canvas, layout, request, nullptr, 0, &d);
}

// The values fit 72 points to 96 height units: 15 * 72 / 96 = 11.25 gives 11, and 11 * 72 / 96 =
// 8.25 gives 8. The printer height goes on from the whole points, 11 * 600 / 72 = 91.67, cut to
// 91; worked out from 15 directly it would be 93.
TEST(PrintConversions, FontHeightsAndScale) {
    EXPECT_EQ(FontHeightToPoints(-15), 11);
    EXPECT_EQ(FontHeightToPoints(-11), 8);
    EXPECT_EQ(PrinterFontHeight(-15, 600), -91);
    // Lengths count 300 to the inch: 75 * 600 / 300 = 150, while 7 * 200 / 300 = 4.67 loses its
    // fraction.
    EXPECT_EQ(ScaleToPrinterDpi(75, 600), 150);
    EXPECT_EQ(ScaleToPrinterDpi(7, 200), 4); // truncated
    EXPECT_EQ(int(50 * PrintScale(300)), 50);
}

TEST(PrintFonts, AFontIsMadeOnlyWhenTheRecordChanges) {
    RecordingCanvas c(Page, 300, 300);
    PrintFontCache fonts(c);
    LogFontRecord a = JobTextFont(), b = JobTitleFont();
    fonts.Select(a);
    fonts.Select(a);
    fonts.Select(b);
    fonts.Select(b);
    // Going back to the first record makes a third font: the cache remembers the last record
    // selected, not every one it has seen.
    fonts.Select(a);
    EXPECT_EQ(c.fontsMade(), 3);
    // 8 * 300 / 72 = 33.3, cut to 33; the minus sign is kept from the record's height.
    EXPECT_EQ(c.ops.front().fontHeight, -33); // 8 points at 300 dpi
}

// One line to format and the four texts expected of it. The two flags choose the kind of
// catalogue, and setUp alters a line and data that are already filled with working defaults, so a
// case states just what differs.
struct TopLineCase {
    const char *name;
    bool five, six;
    std::function<void(PrintLink &, PartsListData &)> setUp;
    QString reference, manufacturer, partNumber, description;
};

class TopLine : public testing::TestWithParam<TopLineCase> {};

TEST_P(TopLine, Columns) {
    const TopLineCase &c = GetParam();
    PartsListData d;
    d.searchSnFiveColumns = c.five;
    d.searchSnSixColumns = c.six;
    // The brackets show which numbers went through the template: P1 comes out as <P1>, while the
    // set member M9 below comes out bare.
    d.formatByTemplate = [](const QString &n, const QString &) { return QStringLiteral("<%1>").arg(n); };
    AddPart(d, Part(QStringLiteral("P1")));
    PrintLink l = Line(QStringLiteral("  12"), QStringLiteral("P1"));
    // Runs after the part and the line exist, because some cases change the stored part or add a
    // second one.
    c.setUp(l, d);
    const LineTexts t = FormatTopLine(d, Layout(), l);
    EXPECT_EQ(t.reference, c.reference);
    EXPECT_EQ(t.manufacturer, c.manufacturer);
    EXPECT_EQ(t.partNumber, c.partNumber);
    EXPECT_EQ(t.description, c.description);
}

// The cases come in pairs where a flag matters: a hidden reference prints NS with the six-column
// flag and nothing with neither flag. The last argument turns the case name into the test name, so
// names may hold letters, digits and underscores but no spaces, and must differ from each other.
INSTANTIATE_TEST_SUITE_P(
    Lines, TopLine,
    testing::Values(
        TopLineCase{"plain", false, false, [](PrintLink &, PartsListData &) {}, "12", "F", "<P1>", "Bolt"},
        TopLineCase{"zeroItemBecomesA", true, false,
                    [](PrintLink &l, PartsListData &) {
                        // The item is 0 once the blanks are gone. In a five-column catalogue it
                        // prints as A, and the position follows after a hyphen: A-3.
                        l.itemNo = QStringLiteral("    0");
                        l.posNo = QStringLiteral("3");
                    },
                    "A-3", "F", "<P1>", "Bolt"},
        TopLineCase{"hiddenReferenceWithoutPos2", false, true,
                    [](PrintLink &l, PartsListData &) { l.hideRef = true; }, "NS", "F", "<P1>", "Bolt"},
        TopLineCase{"hiddenReferenceOtherFlavour", false, false,
                    [](PrintLink &l, PartsListData &) { l.hideRef = true; }, "", "F", "<P1>", "Bolt"},
        TopLineCase{"callOrderDesk", false, true,
                    [](PrintLink &l, PartsListData &) { l.grem = QStringLiteral("P"); }, "12", "F",
                    "Call Order Desk", "Bolt"},
        TopLineCase{"noPartNumber", false, false,
                    [](PrintLink &l, PartsListData &) {
                        // Without a part number there is nothing to look up, so the manufacturer
                        // stays empty too and the description is the line's own.
                        l.pcsNo.clear();
                        l.descr = QStringLiteral("Note text");
                    },
                    "12", "", "", "Note text"},
        TopLineCase{"indentWithDots", false, false,
                    [](PrintLink &l, PartsListData &) { l.lIndent = QStringLiteral("2"); }, "12", "F", "<P1>",
                    "..Bolt"},
        TopLineCase{"hiddenPartNumber", false, false,
                    [](PrintLink &, PartsListData &d) { d.parts.begin()->second.hidePartNo = true; }, "12",
                    "", "       -       ", "Bolt"},
        TopLineCase{"setLine", false, false,
                    [](PrintLink &l, PartsListData &d) {
                        // A set line shows its member: number and description are those of M9,
                        // with "- " in front. In the row the first two fields name the set and the
                        // seventh and eighth the member, so M9 must be stored as a part for Nut to
                        // be found.
                        l.itemSet = QStringLiteral("1");
                        l.setMember = PrintSetRow{"F", "P1", "1", "", "", "1", "F", "M9", ""};
                        AddPart(d, Part(QStringLiteral("M9"), QStringLiteral("Nut")));
                    },
                    "12", "F", "M9", "- Nut"},
        TopLineCase{"subAssemblyAndApplicability", false, false,
                    [](PrintLink &l, PartsListData &) {
                        // lAssy is what adds (S) at the very end; the applicability test below
                        // leaves it off and gets none. With no toSn the "Up to SN" part is left
                        // out as a whole.
                        l.lAssy = true;
                        l.hasOpt = true;
                        l.fromSn = QStringLiteral("100");
                        l.model = QStringLiteral("X");
                    },
                    "12", "F", "<P1>", "Bolt From SN 100 Model X(S)"}),
    [](const auto &info) { return std::string(info.param.name); });

// The applicability labels were English literals; they are texts 45048, 45190 and 45081 and follow the
// interface language.
TEST(PrintLineTexts, ApplicabilityLabelsFollowTheInterfaceLanguage) {
    PartsListData d;
    AddPart(d, Part(QStringLiteral("P1")));
    PrintLink l = Line(QStringLiteral("12"), QStringLiteral("P1"));
    l.hasOpt = true;
    // The blanks check that the serial is trimmed: the expected text has single spaces round 100.
    l.fromSn = QStringLiteral(" 100 ");
    l.toSn = QStringLiteral("199");
    l.model = QStringLiteral("X");
    EXPECT_EQ(FormatTopLine(d, Layout(), l).description.toStdString(),
              "Bolt From SN 100 Up to SN 199 Model X");
    // The same line is formatted again with the translations in force, so the labels must be
    // looked up at each call and not kept from the first. The keys end in a space, which is part
    // of the text looked up.
    support::ScopedTranslator german({{QStringLiteral("From SN "), QStringLiteral("Ab SN ")},
                                      {QStringLiteral("Up to SN "), QStringLiteral("Bis SN ")},
                                      {QStringLiteral("Model "), QStringLiteral("Modell ")}});
    EXPECT_EQ(FormatTopLine(d, Layout(), l).description.toStdString(), "Bolt Ab SN 100 Bis SN 199 Modell X");
}

TEST(PrintLineTexts, ModifiedDates) {
    // The form is day, two-letter month, two-digit year. Month 00 counts as January, and month 13
    // has no letters, so only 1503 is left. A text not laid out as yyyy-mm-dd, the empty one
    // included, comes back unchanged.
    const std::pair<const char *, const char *> cases[] = {
        {"1999-12-31", "31DE99"},  {"2003-07-15", "15JL03"}, {"2003-00-15", "15JA03"},
        {"2003-13-15", "1503"},    {"31DE", "31DE"},         {"", ""},
        {"2003/7/15", "2003/7/15"}};
    for (const auto &[in, out] : cases)
        EXPECT_EQ(ModifiedDateText(QString::fromLatin1(in)), QString::fromLatin1(out)) << in;
}

TEST(PrintLineTexts, RecommendedPartQuantitiesAndReferences) {
    PartsListData d;
    d.searchSnSixColumns = true;
    // A whole number is read as a number and written with at least two digits, so both 7 and 007
    // give 07. 7A is not a number and stays as it is.
    const std::pair<const char *, const char *> quantities[] = {
        {"7", "07"}, {"7A", "7A"}, {" 12 ", "12"}, {"007", "07"}};
    for (const auto &[in, out] : quantities) {
        const LineTexts t = FormatRecommendedLine(d, Layout(), {"Z1", "F", "R1", QString::fromLatin1(in)}, 1);
        EXPECT_EQ(t.quantity, QString::fromLatin1(out)) << in;
        EXPECT_EQ(t.reference, QStringLiteral(". . NS"));
    }
}

TEST(PrintLineTexts, UserFieldModifiedTakesTheDateFormInFiveColumnCatalogues) {
    PartsListData d;
    d.searchSnFiveColumns = true;
    d.hasUserFields = true;
    // Names and values are matched by position: Modified is the second name, so the second value
    // is the one that takes the date form.
    d.userFieldNames = {QStringLiteral("Colour"), QStringLiteral("Modified")};
    AddPart(d, Part(QStringLiteral("P1")));
    d.userFields[PartsListData::Key("F", "P1")] = {QStringLiteral("red"), QStringLiteral("1999-12-31")};
    PrintLayoutData layout = Layout();
    // Both columns are shown so that both fields come back and Modified keeps index 1.
    layout.UserColumns[0].Shown = layout.UserColumns[1].Shown = 1;
    const LineTexts t = FormatTopLine(d, layout, Line("1", "P1"));
    // Stops the test here if a field is missing, since the next line reads the second element.
    ASSERT_EQ(t.userFields.size(), 2u);
    EXPECT_EQ(t.userFields[1].second, QStringLiteral("31DE99"));
}

// Lines l0, l1, ... each with a part of its own.
PartsListData PlainList(int lines) {
    // Each line has its own part, so a test can flag one part, such as P49, and change one line
    // only.
    PartsListData d;
    for (int i = 0; i < lines; ++i) {
        const QString n = QStringLiteral("P%1").arg(i);
        AddPart(d, Part(n));
        d.lines.push_back(Line(QStringLiteral("l%1").arg(i), n));
    }
    return d;
}

TEST(PrintPages, TheFootReservesTheLegendOnlyWhenItIsShown) {
    PartsListData d = PlainList(100);
    d.lines[0].grem = QStringLiteral("A");
    d.lines[1].lrem = QStringLiteral("L1");
    // The printed remark starts with "A) ", which makes 253 characters, still three lines of 100.
    d.globalRemarks[QStringLiteral("A")] = QString(250, QLatin1Char('x')); // 1 + 2 lines
    for (bool shown : {true, false}) {
        const PrintLayoutData layout = Layout(shown);
        PartsListPages pages(d, layout);
        pages.Plan();
        RecordingCanvas c(Page, 300, 300);
        PrintFontCache fonts(c);
        int page = 1;
        ASSERT_TRUE(pages.PrintPage(c, fonts, page, -1, false));
        // Lines start at 350; a foot of n lines takes (n + 3) * 50 of the page.
        const int n = shown ? 3 + 1 : 0;
        // FootLines and LinesPerPage are read after a page has been printed, and with the remarks
        // hidden the foot must be 0 although the lines still carry codes.
        EXPECT_EQ(pages.FootLines(), n);
        // With the foot: 3150 - 7 * 50 = 2800, less 500, is 2300, or 46 lines. Without it: 2650,
        // or 53 lines. The three extra foot lines are taken off only when there is a foot at all.
        EXPECT_EQ(pages.LinesPerPage(), ((n > 0 ? 3150 - (n + 3) * 50 : 3150) - 50 - 100 - 350) / 50)
            << shown;
    }
}

TEST(PrintPages, RemarkCodesAreCountedOnceWithTheirExtraLines) {
    PartsListData d = PlainList(3);
    // Each letter of grem is a code of its own, so AB means A and B, and the A of the next line
    // adds nothing new. Codes in lrem may be longer and are split at the comma, with the blank
    // dropped.
    d.lines[0].grem = QStringLiteral("AB");
    d.lines[1].grem = QStringLiteral("A");
    d.lines[2].lrem = QStringLiteral("X1, X2");
    d.globalRemarks[QStringLiteral("A")] = QString(250, QLatin1Char('a'));
    d.globalRemarks[QStringLiteral("B")] = QString(100, QLatin1Char('b'));
    PartsListPages pages(d, Layout());
    pages.Plan();
    EXPECT_EQ(pages.GlobalRemarkKeys(), QStringList({"A", "B"}));
    // A has 250 characters and counts three lines; B has exactly 100 and counts one.
    EXPECT_EQ(pages.GlobalRemarkLines(), 3 + 1);
    EXPECT_EQ(pages.LocalRemarkKeys(), QStringList({"X1", "X2"}));
}

TEST(PrintPages, ALongRemarkPrintsOnThreeLines) {
    PartsListData d = PlainList(1);
    d.lines[0].grem = QStringLiteral("A");
    d.globalRemarks[QStringLiteral("A")] = QString(100, QLatin1Char('a')) + QString(100, QLatin1Char('b')) +
                                           QString(27, QLatin1Char('c')); // 230 with "A) "
    RecordingCanvas c(Page, 300, 300);
    PrintAll(d, Layout(), c);
    const QStringList t = c.texts(1);
    // The "A) " belongs to the first 100 characters, so 97 of the letters a fit and the other
    // three move to the next line.
    const qsizetype at = t.indexOf(QStringLiteral("A) ") + QString(97, QLatin1Char('a')));
    ASSERT_GE(at, 0) << t.join('|').toStdString();
    // The seven blanks of a following line do not count towards its 100 characters: 3 a and 97 b
    // fill the second line, and 3 b and 27 c are left for the third.
    EXPECT_EQ(t[at + 1],
              QStringLiteral("       ") + QString(3, QLatin1Char('a')) + QString(97, QLatin1Char('b')));
    EXPECT_EQ(t[at + 2],
              QStringLiteral("       ") + QString(3, QLatin1Char('b')) + QString(27, QLatin1Char('c')));
}

TEST(PrintPages, SetNotesListTheItemsOfEachSet) {
    PartsListData d = PlainList(1);
    d.formatByTemplate = [](const QString &n, const QString &) { return QStringLiteral("S-") + n; };
    // One item has blanks in front and no position, the other a blank behind and position 2. The
    // note must show them trimmed and joined as 12,13-2, with the hyphen only where there is a
    // position.
    for (const auto &[item, pos] : {std::pair{"  12", ""}, std::pair{"13 ", "2"}}) {
        PrintLink l = Line(QString::fromLatin1(item), QStringLiteral("1"));
        l.posNo = QString::fromLatin1(pos);
        l.itemSet = QStringLiteral("1");
        d.lines.push_back(l);
    }
    RecordingCanvas c(Page, 300, 300);
    PrintAll(d, Layout(), c);
    // The line from PlainList has no itemSet, so its item l0 must not turn up in the note.
    EXPECT_TRUE(c.texts(1).contains(QStringLiteral("Items 12,13-2 included in S-1")))
        << c.texts(1).join('|').toStdString();
}

TEST(PrintPages, APartMovesWithItsRecommendedPartsToTheNextPage) {
    PartsListData d = PlainList(60);
    d.searchSnSixColumns = true;
    d.recomPartsOpen = true;
    const PrintLayoutData layout = Layout(false);
    // 53 lines fit; line 49 and its four recommended parts would end one line past.
    PrintPart &p = d.parts[PartsListData::Key("F", "P49")];
    // The 49 lines l0 to l48 leave four rows free on page 1, but l49 needs five with its
    // recommended parts. The whole block moves on, and the four rows stay empty.
    p.hasRecomParts = true;
    for (int i = 0; i < 4; ++i)
        d.recommended[PartsListData::Key("F", "P49")].push_back(
            {"1", "F", QStringLiteral("R%1").arg(i), "1"});
    RecordingCanvas c(Page, 300, 300);
    PrintAll(d, layout, c);
    const auto pages = TextsByPage(c);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("l48")));
    EXPECT_FALSE(pages[0].contains(QStringLiteral("l49")));
    const qsizetype at = pages[1].indexOf(QStringLiteral("l49"));
    ASSERT_GE(at, 0);
    EXPECT_TRUE(pages[1].contains(QStringLiteral("R3")));
}

// Both cases leave a block that cannot fit even on an empty page. A rule that keeps moving it to
// the next page would never finish, and the test would hang, not fail; the limit of 10 catches a
// job that ends but wastes pages.
TEST(PrintPages, AJobAlwaysEnds) {
    struct Case {
        const char *name;
        QSize page;
        int recommended;
    } cases[] = {
        {"more recommended parts than a page holds", Page, 120},
        {"a page too small for any line", QSize(2400, 500), 0},
    };
    for (const Case &k : cases) {
        PartsListData d = PlainList(3);
        d.searchSnFiveColumns = true;
        d.recomPartsOpen = true;
        // 121 rows belong together here while a page holds 53, so the block has to be split.
        d.parts[PartsListData::Key("F", "P0")].hasRecomParts = k.recommended > 0;
        for (int i = 0; i < k.recommended; ++i)
            d.recommended[PartsListData::Key("F", "P0")].push_back(
                {"1", "F", QStringLiteral("R%1").arg(i), "1"});
        RecordingCanvas c(k.page, 300, 300);
        const int pages = PrintAll(d, Layout(false), c);
        EXPECT_LT(pages, 10) << k.name;
        QStringList all;
        for (const QStringList &t : TextsByPage(c))
            all << t;
        // Ending is not enough: the last line must still be printed, and so must the last
        // recommended part in the first case.
        EXPECT_TRUE(all.contains(QStringLiteral("l2"))) << k.name;
        if (k.recommended) {
            EXPECT_TRUE(all.contains(QStringLiteral("R119"))) << k.name;
        }
    }
}

TEST(PrintPages, SetsNestFiveDeep) {
    PartsListData d;
    // S0 holds S1, which holds S2, ... up to S7; each also holds a plain member.
    for (int i = 0; i <= 7; ++i) {
        PrintPart s = Part(QStringLiteral("S%1").arg(i), QStringLiteral("Set"));
        s.expandSet = true;
        AddPart(d, s);
        auto &members = d.setMembers[PartsListData::Key("F", s.partNo)];
        // The member of S0 is S1, and so on; S7 names S8, which is never stored as a part.
        members.push_back({"F", s.partNo, "1", "", "", "1", "F", QStringLiteral("S%1").arg(i + 1), ""});
    }
    d.setsLayoutLevel = 1;
    d.lines.push_back(Line("1", "S0"));
    PartsListPages pages(d, Layout());
    pages.Plan();
    std::vector<int> depths;
    for (const auto &row : pages.Rows())
        if (row.kind == PartsListPages::Row::Member)
            depths.push_back(row.depth);
    // Members S1 to S5 get rows and S6 does not, although the data goes deeper. The limit also
    // fixes how far one line can grow.
    EXPECT_EQ(depths, (std::vector<int>{1, 2, 3, 4, 5}));

    RecordingCanvas c(Page, 300, 300);
    PrintAll(d, Layout(), c);
    // The description gets one underscore for each level, so five is the deepest and six must not
    // appear.
    EXPECT_TRUE(c.texts(1).contains(QStringLiteral("_____Set"))) << c.texts(1).join('|').toStdString();
    EXPECT_FALSE(c.texts(1).contains(QStringLiteral("______Set")));
}

TEST(PrintPages, AfterADrawingThatTakesThePageTheListStartsOnTheNext) {
    PartsListData d = PlainList(2);
    d.headerText = QStringLiteral("HEAD");
    PartsListPages pages(d, Layout());
    pages.Plan();
    RecordingCanvas c(Page, 300, 300);
    PrintFontCache fonts(c);
    int page = 1;
    // The list is asked to start at 900 on a page that the drawing has taken. One call closes that
    // page with its header and number, moves page on to 2 and prints both lines there.
    ASSERT_TRUE(pages.PrintPage(c, fonts, page, 900, true));
    EXPECT_EQ(page, 2);
    EXPECT_EQ(c.texts(1), QStringList({"HEAD", "  1"}));
    const QStringList second = c.texts(2);
    EXPECT_EQ(second.front(), QStringLiteral("HEAD"));
    // This call puts the header on page 2 but not the page number.
    EXPECT_FALSE(second.contains(QStringLiteral("  2")));
    EXPECT_TRUE(second.contains(QStringLiteral("l1")));
    // Both lines are out, so nothing is left for another page.
    EXPECT_FALSE(pages.ContinuePrinting());
}

// The serials and models of a line make its description wider than the room before the specification
// column: the rest goes on under the description, row by row, never over the specification.
TEST(PrintPages, AWideDescriptionGoesOnUnderItselfNotOverTheSpecification) {
    PartsListData d;
    PrintPart part = Part(QStringLiteral("P1"), QStringLiteral("Tank"));
    part.spec = QStringLiteral("DIA 32 MM");
    AddPart(d, part);
    PrintLink l = Line(QStringLiteral("1"), QStringLiteral("P1"));
    l.hasOpt = true;
    l.fromSn = QStringLiteral("10032500");
    l.model = QStringLiteral("BR230,BR230S");
    d.lines.push_back(l);
    d.lines.push_back(Line(QStringLiteral("2"), QStringLiteral("P1")));
    PrintLayoutData layout = Layout();
    // Keeps the specification as a text of its own in its column, which the search for "DIA 32 MM"
    // below depends on.
    layout.AppendSpecification = 0;
    RecordingCanvas c(Page, 300, 300);
    PrintAll(d, layout, c);
    const int descriptionLeft = int(layout.Description.Left), specLeft = int(layout.Specification.Left);
    QStringList description;
    int specY = -1;
    std::vector<int> rowsY;
    for (const auto &op : c.page(1)) {
        if (op.kind != RecordingCanvas::Op::Text)
            continue;
        // Both lines print the same specification; the first one found gives the height of the
        // first line.
        if (op.text == QLatin1String("DIA 32 MM") && specY < 0)
            specY = op.rect.y();
        // Picks the texts that start between 1400 and 1600, and leaves out the column caption,
        // which starts there too.
        if (op.rect.x() < descriptionLeft || op.rect.x() >= specLeft || op.text.startsWith(QLatin1Char('C')))
            continue;
        EXPECT_LE(op.rect.x() + op.rect.width(), specLeft)
            << op.text.toStdString() << " runs into the specification";
        description << op.text;
        rowsY.push_back(op.rect.y());
    }
    // The first line's description over three rows, then the second line's.
    ASSERT_EQ(description.size(), 4) << description.join(QLatin1Char('|')).toStdString();
    // The room of 200 units holds 20 characters and the text has 40. Joining the rows with blanks
    // must give the text back, so it is broken at blanks and no word is lost or cut.
    EXPECT_EQ(description.mid(0, 3).join(QLatin1Char(' ')),
              QStringLiteral("Tank From SN 10032500 Model BR230,BR230S"));
    EXPECT_EQ(description[3], QStringLiteral("Tank"));
    // The first row stands level with the specification. The second line's description comes
    // exactly one line height below the last continued row, so continued rows take up room on the
    // page and are not printed over.
    EXPECT_EQ(rowsY[0], specY);
    EXPECT_EQ(rowsY[1] - rowsY[0], 50);
    EXPECT_EQ(rowsY[3] - rowsY[2], 50);
}

// Texts as wide as their fields: a description of one 45-character word ran over the specification, a
// 30-character specification in the last column ran off the page. Each stays in its room, cut.
TEST(PrintPages, FullWidthTextsStayInsideTheirColumnsAndThePage) {
    PartsListData d;
    PrintPart part = Part(QStringLiteral("P1"), QString(45, QLatin1Char('D')));
    part.spec = QString(30, QLatin1Char('S'));
    AddPart(d, part);
    d.lines.push_back(Line(QStringLiteral("1"), QStringLiteral("P1")));
    PrintLayoutData layout = Layout();
    layout.AppendSpecification = 0;
    // The page ends 250 units after the specification starts, while 30 characters need 300.
    const QSize page(int(layout.Specification.Left) + 250, Page.height());
    RecordingCanvas c(page, 300, 300);
    PrintAll(d, layout, c);
    const int specLeft = int(layout.Specification.Left);
    int drawn = 0;
    for (const auto &op : c.page(1)) {
        if (op.kind != RecordingCanvas::Op::Text)
            continue;
        // The start is compared because the text may be shortened: 45 characters need 450 units
        // and the room is 200.
        if (op.text.startsWith(QLatin1String("DDD"))) {
            ++drawn;
            EXPECT_LE(op.rect.x() + op.rect.width(), specLeft)
                << "the description runs into the specification";
        }
        if (op.text.startsWith(QLatin1String("SSS"))) {
            ++drawn;
            EXPECT_LE(op.rect.x() + op.rect.width(), page.width()) << "the specification runs off the page";
        }
    }
    // Exactly two texts: each word is drawn once and cut, not continued on a further row. It also
    // keeps the test from passing when nothing was drawn.
    EXPECT_EQ(drawn, 2);
}

TEST(PrintPages, ColumnAlignment) {
    RecordingCanvas c(Page, 300, 300);
    // The text is 30 units wide in a column from 100 to 200: centred it starts at 150 - 15 = 135,
    // on the right at 200 - 30 = 170. An unknown letter is treated as right.
    const std::pair<const char *, int> cases[] = {
        {"L", 100}, {"C", 100 + 50 - 15}, {"R", 100 + 100 - 30}, {"X", 170}};
    for (const auto &[align, x] : cases) {
        c.ops.clear();
        PartsListPages::PrintColumnText(c, 20, QString::fromLatin1(align), QStringLiteral("abc"), 100, 100,
                                        500);
        // The height passed in is the baseline; the recorded rectangle starts the ascent of 20
        // above it, at 480.
        EXPECT_EQ(c.ops.back().rect.topLeft(), QPoint(x, 480)) << align;
    }
}

} // namespace
