// The drawing view's window-free pieces: request texts with their limits, the stack of recent items,
// list requests, "TEMPREQ.ASC" records, applicability groups, the region polygon and caption fields.
#include "viewer/title_bar.h"
#include "viewer/view_requests.h"

#include <gtest/gtest.h>

namespace {

struct RequestCase {
    const char *name;
    int kind;
    QString text;
    // A null list means that no list request is expected. The test tells null from empty for this
    // field.
    QString key, position, internalNo, list;
    bool nothing = false;
};

class RequestParsing : public testing::TestWithParam<RequestCase> {};

TEST_P(RequestParsing, SplitsKeyPositionAndListRequest) {
    const RequestCase &c = GetParam();
    const ViewRequest r = ParseViewRequest(c.kind, c.text);
    // QString treats null and empty as equal, so {} in a row matches either.
    EXPECT_EQ(r.Key, c.key);
    EXPECT_EQ(r.FoundPosition, c.position);
    EXPECT_EQ(r.InternalNo, c.internalNo);
    EXPECT_EQ(r.Nothing, c.nothing);
    EXPECT_EQ(r.HasListRequest, !c.list.isNull());
    EXPECT_EQ(r.ListRequest, c.list.isNull() ? QString() : c.list);
}

// A position of 39 characters is refused whole, not shortened: the row using it expects the key
// intact and an empty position.
const QString Long39 = QString(39, QLatin1Char('7'));

// Kinds 100 and 102 take two tab fields as the key, kind 101 one; the position follows. Thus "F1,
// A100, 12, B" gives position 12|B, but with BB as the last field just 12. Text after a brace is
// the list request. In the overlong row the key keeps 3 + 252 = 255 characters and the position
// behind them is lost. The last argument names the tests, so names must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Texts, RequestParsing,
    testing::Values(
        RequestCase{"AssemblyOnly", 100, "F1\tA100", "F1\tA100", {}, {}, {}},
        RequestCase{"ItemAndPos", 100, "F1\tA100\t12\tB", "F1\tA100", "12|B", {}, {}},
        RequestCase{"PosLongerThanOneIsDropped", 100, "F1\tA100\t12\tBB", "F1\tA100", "12", {}, {}},
        RequestCase{"InternalOnPage", 100, "F1\tA100\t;  X-7  ", "F1\tA100", {}, "X-7", {}},
        RequestCase{
            "InternalNumberCut", 100, "F1\tA\t;" + QString(60, 'n'), "F1\tA", {}, QString(47, 'n'), {}},
        RequestCase{"NothingAnyCase", 100, "nothing", "nothing", {}, {}, {}, true},
        RequestCase{"InternalKind", 101, "IN-5\t3", "IN-5", "3", {}, {}},
        RequestCase{"AlternativesStayInKey", 101, "IN-5\\IN-6", "IN-5\\IN-6", {}, {}, {}},
        RequestCase{"AliasKind", 102, "ACME\tP-1\t4", "ACME\tP-1", "4", {}, {}},
        RequestCase{"ListTail", 100, "F1\tA100\t2{LIST1\tL", "F1\tA100", "2", {}, "LIST1\tL"},
        RequestCase{"PositionTooLongRefused", 100, "F1\tA\t" + Long39, "F1\tA", {}, {}, {}},
        RequestCase{"OverlongTextCut",
                    100,
                    "F1\t" + QString(300, 'x') + "\t5",
                    "F1\t" + QString(252, 'x'),
                    {},
                    {},
                    {}}),
    [](const testing::TestParamInfo<RequestCase> &info) { return std::string(info.param.name); });

// The first backslash or bar splits the text and later ones stay in the alternative, as in 1\2|3,
// which gives 1 and 2|3. Both parts are trimmed, and the alternative is empty when nothing
// follows.
TEST(RequestParsing, InternalNumberAlternatives) {
    const struct {
        QString text, first, alternative;
    } cases[] = {{"12\\ 34 ", "12", "34"},
                 {"12|", "12", ""},
                 {"12| 9", "12", "9"},
                 {" 12 ", "12", ""},
                 {"1\\2|3", "1", "2|3"}};
    for (const auto &c : cases) {
        QString first, alternative;
        SplitInternalAlternatives(c.text, first, alternative);
        EXPECT_EQ(first, c.first) << c.text.toStdString();
        EXPECT_EQ(alternative, c.alternative) << c.text.toStdString();
    }
}

TEST(ItemKeys, AssemblyKeyRevisionAndMessageForm) {
    EXPECT_EQ(AssemblyKeyOf("F1\tA100\tR2"), "F1\tA100");
    EXPECT_EQ(AssemblyKeyOf("F1\tA100"), "F1\tA100");
    // The revision is the third tab field alone; the x after it is left out.
    EXPECT_EQ(RevisionOf("F1\tA100\tR2\tx"), "R2");
    EXPECT_EQ(RevisionOf("F1\tA100"), "");
    EXPECT_EQ(KeyForMessage("ACME\tP-1"), "ACME P-1");
}

TEST(ItemStack, SevenShowsKeepSixAndPopThroughFive) {
    ItemStack s;
    for (int i = 1; i <= 7; ++i)
        s.Push(QString::number(i));
    // An ASSERT, because At(5) below needs six entries.
    ASSERT_EQ(s.Count(), 6);
    EXPECT_EQ(s.At(0), "2"); // the oldest dropped
    EXPECT_EQ(s.At(5), "7");
    QStringList shown;
    QString key;
    // Pop drops the item on top and hands back the one beneath it. With 2 to 7 on the stack the
    // first pop gives 6, and after five pops only 2 is left, with nothing beneath to return to.
    while (s.Pop(key))
        shown << key;
    EXPECT_EQ(shown, QStringList({"6", "5", "4", "3", "2"}));
    EXPECT_EQ(s.Count(), 1);
    EXPECT_FALSE(s.Pop(key)); // "The stack is empty"
}

TEST(ItemStack, SameItemTwicePushesTwice) {
    ItemStack s;
    s.Push("A");
    s.Push("A");
    // Push does not compare with the top item, so going back from the second A shows A again.
    EXPECT_EQ(s.Count(), 2);
}

// The second tab field picks the mode: L opens, Append appends, and anything else or nothing
// creates. A third field asks for confirmation. Names that are empty, hold a slash, backslash or
// colon, are two dots or exceed 64 characters are refused.
TEST(ListRequests, ModesConfirmationAndNames) {
    const struct {
        QString text;
        bool valid;
        ListRequest::Mode how;
        bool confirm;
    } cases[] = {{"LIST1", true, ListRequest::Create, false},
                 {"LIST1\tL", true, ListRequest::Open, false},
                 {"LIST1\tAppend\tM", true, ListRequest::Append, true},
                 {"LIST1\tx\tMore", true, ListRequest::Create, true},
                 {"../x", false, ListRequest::Create, false},
                 {"sub/x", false, ListRequest::Create, false},
                 {"c:x", false, ListRequest::Create, false},
                 {"a\\b\tL", false, ListRequest::Open, false},
                 {"..", false, ListRequest::Create, false},
                 {"", false, ListRequest::Create, false},
                 {QString(65, 'n'), false, ListRequest::Create, false},
                 {QString(64, 'n'), true, ListRequest::Create, false}};
    for (const auto &c : cases) {
        const ListRequest r = ParseListRequest(c.text);
        EXPECT_EQ(r.Valid, c.valid) << c.text.toStdString();
        // The mode is checked for refused names too: the one with a backslash still comes out as
        // Open.
        EXPECT_EQ(r.How, c.how) << c.text.toStdString();
        EXPECT_EQ(r.Confirm, c.confirm) << c.text.toStdString();
    }
}

TEST(TempRequest, RecordsAreFixedWidthAndLongValuesShiftTheRest) {
    TempRequestFields f;
    f.Alias = "ACME";
    f.PartNo = "P-1";
    f.Description = "Bolt";
    f.Spec = "M8";
    f.Interno = "77";
    f.PartNoWidth = 6;
    f.DescriptionWidth = 8;
    f.InternoWidth = 4;
    f.Quantity = 12;
    // Text fields are padded on the right and the quantity on the left, so 12 and 2 end in the
    // same column.
    EXPECT_EQ(TempRequestRecord(f),
              QByteArray("ACME           P-1   Bolt    M8                            77     12\r\n"));
    // The alias has 17 characters and is neither cut nor followed by a blank. The part number
    // takes the next 6, so the description starts at 17 + 6 = 23, the offset used below.
    f.Alias = "A-VERY-LONG-ALIAS";
    f.Quantity = 2.4;
    EXPECT_EQ(TempRequestRecord(f),
              QByteArray("A-VERY-LONG-ALIASP-1   Bolt    M8                            77      2\r\n"));
    f.Description = QString::fromUtf8("Grüße");
    // The record holds one byte per character, so the five letters take five bytes and three
    // blanks fill the width of 8. The literal is split because the e would otherwise be read as
    // part of the hex escape.
    EXPECT_EQ(TempRequestRecord(f).mid(23, 8), QByteArray("Gr\xfc\xdf"
                                                          "e   "));
}

// The first number in the text counts, whatever stands around it, and a text without digits gives
// 0.
TEST(TempRequest, NumberInQuantityTexts) {
    EXPECT_EQ(NumberIn("2"), 2);
    EXPECT_EQ(NumberIn(" 1.5 pcs"), 1.5);
    EXPECT_EQ(NumberIn("AR"), 0);
    EXPECT_EQ(NumberIn("x3y"), 3);
}

// A number longer than five characters gives its first five as the group. Those starting with
// 12318 give the INT and EXT pair instead, but not at nine characters, where the list is empty.
TEST(Applicability, GroupKeysOfAssemblyNumbers) {
    const struct {
        QString number;
        QStringList groups;
    } cases[] = {{"12318ABCDE", {"12318-INT", "12318-EXT"}},
                 {"12318ABCD", {}},
                 {"123456", {"12345"}},
                 {"12345", {}},
                 {"12", {}}};
    for (const auto &c : cases)
        EXPECT_EQ(ApplicabilityGroups(c.number), c.groups) << c.number.toStdString();
}

TEST(RegionPolygon, ClosesNearTheFirstVertexFromTheFourthClick) {
    RegionPolygon r;
    EXPECT_EQ(r.Click({10, 10}, 3), RegionPolygon::Added);
    EXPECT_EQ(r.Click({12, 12}, 3), RegionPolygon::Added); // near the first, but too early to close
    EXPECT_EQ(r.Click({50, 50}, 3), RegionPolygon::Added);
    EXPECT_EQ(r.Click({14, 10}, 3), RegionPolygon::Added); // 4 pixels away: a vertex
    // Nearness is measured per axis and includes the limit: both differences are exactly 3, though
    // the straight distance is about 4.2.
    EXPECT_EQ(r.Click({13, 7}, 3), RegionPolygon::Closed);
    EXPECT_EQ(r.Count(), 4); // the closing point is not a vertex
}

TEST(RegionPolygon, TheBufferEndClosesThePolygon) {
    RegionPolygon r;
    // x grows by 7 a step, so no later point comes within 3 of the first and the polygon cannot
    // close early.
    for (int i = 0; i < RegionPolygon::MaxVertices - 1; ++i)
        ASSERT_EQ(r.Click({100 + i * 7, i % 2 ? 0 : 300}, 3), RegionPolygon::Added) << i;
    // This point is far from the first vertex, so the full buffer is what closes the polygon.
    // Unlike a closing click near the start, it is stored as the last vertex.
    EXPECT_EQ(r.Click({5, 5}, 3), RegionPolygon::Closed);
    EXPECT_EQ(r.Count(), RegionPolygon::MaxVertices);
}

TEST(TitleBar, FieldsAndCaption) {
    TitlePart p;
    p.PartNo = "A100";
    p.FormattedNo = "A-100";
    p.FactNo = "F1";
    p.Description = "Pump";
    p.Spec = "X";
    p.Interno = "I-9";
    p.Alias = "ACME";
    p.UserFields = {"u0", "u1"};
    p.RevisionText = "Rev B";
    p.HasDictionary = true;
    // The answer carries the language it was asked for, so a row shows that the index was passed
    // through.
    p.DictDescription = [](int language) { return QStringLiteral("lang%1").arg(language); };
    // Code 13 needs both a user row and an index of 0 or more, code 22 such an index; otherwise
    // the text is empty, as for the unknown code 99. With a revision given, code 7 appends
    // RevisionText, not the revision passed in.
    const struct {
        int code, index;
        bool userRow;
        QString revision, text;
    } cases[] = {
        {6, -1, false, "", "A-100"}, {7, -1, false, "", "Pump X "}, {7, -1, false, "B", "Pump X  Rev B"},
        {8, -1, false, "", "F1"},    {11, -1, false, "", "I-9"},    {13, 1, true, "", "u1"},
        {13, 1, false, "", ""},      {13, -1, true, "", ""},        {14, -1, false, "", "ACME"},
        {22, 3, false, "", "lang3"}, {22, -1, false, "", ""},       {99, -1, false, "", ""}};
    for (const auto &c : cases)
        EXPECT_EQ(FormatTitleField(c.code, p, c.userRow, c.index, c.revision), c.text) << c.code;
    p.HiddenNo = true;
    EXPECT_EQ(FormatTitleField(6, p, false, -1, {}), "");

    TitleInputs in;
    in.PartFound = true;
    in.Part = p;
    in.Fields = {{8, -1}, {9, -1}, {14, -1}}; // code 9 is empty here: two blanks all the same
    in.FromSerial = "100";
    in.ToSerial = "200";
    in.ListAlias = "Shopping List";
    in.ListName = "L1";
    in.ModifText = "Modified";
    EXPECT_EQ(BuildTitleCaption(in),
              "F1    ACME  From SN  100   Up to SN  200( Shopping List: L1 ) (Modified)");
    // Without a part, the fields and the serial range both drop out although they are still set;
    // the list name and the modified mark remain.
    in.PartFound = false;
    EXPECT_EQ(BuildTitleCaption(in), "( Shopping List: L1 ) (Modified)");
}

} // namespace
