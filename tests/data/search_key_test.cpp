// Search keys and key splitting: where a tabbed record divides into the search key and the
// secondary search text, and how a key text splits into fields.
#include "test_part_table.h"

namespace {

struct TabbedCase {
    const char *record, *key, *secondary;
};

// The search for the dividing tab starts at index 5, so earlier tabs stay in the key:
// "ABC\t123\tX" has tabs at 3 and 7 and divides at 7, while "ABC\t123" has none late enough and is
// all key.
TEST(SearchKey, TabbedRecordSplitsAtTheFirstTabFromTheSixthCharacter) {
    const TabbedCase cases[] = {
        {"ABCDE\t123\tX", "ABCDE", "123\tX"},
        {"ABC\t123\tX", "ABC\t123", "X"},
        {"ABC\t123", "ABC\t123", ""},
        {"ABCDEF", "ABCDEF", ""},
        {"AB\tC\tD\tEEEEEEEEE", "AB\tC\tD", "EEEEEEE"}, // secondary text cut to 7 characters
    };
    for (const TabbedCase &c : cases) {
        TTestPartTable t;
        // Old values are loaded first so that rows without secondary text, such as "ABCDEF", also
        // show that the call clears what was there.
        t.SetSearchKey3(QStringLiteral("old"), QStringLiteral("key"), QStringLiteral("sec"));
        EXPECT_EQ(t.SetSearchKeyTabbed(QString::fromUtf8(c.record)), 1);
        EXPECT_EQ(t.SearchKey().toStdString(), c.key) << c.record;
        EXPECT_EQ(t.Secondary().toStdString(), c.secondary) << c.record;
    }
}

TEST(SearchKey, SettersAndReset) {
    TTestPartTable t;
    t.SetSearchKey3(QStringLiteral("F1"), QStringLiteral("123"), QStringLiteral("SERIAL-LONG"));
    EXPECT_EQ(t.SearchKey(), QStringLiteral("F1\t123"));
    EXPECT_EQ(t.Secondary(), QStringLiteral("SERIAL-"));
    // A plain key is cut to 79 characters, and setting it also drops the "SERIAL-" left by the
    // call before.
    t.SetSearchKey(QString(100, QLatin1Char('x')));
    EXPECT_EQ(t.SearchKey().size(), 79);
    EXPECT_TRUE(t.Secondary().isEmpty());
    t.ResetSearch();
    EXPECT_TRUE(t.SearchKey().isEmpty());
}

TEST(SearchKey, SplitFields) {
    QString a, b, c;
    SplitFields2(QStringLiteral("F1\t123\tX"), a, b);
    EXPECT_EQ(a, QStringLiteral("F1"));
    EXPECT_EQ(b, QStringLiteral("123"));
    // b still holds "123" here, so the empty result shows that a missing field is overwritten.
    SplitFields2(QStringLiteral("F1"), a, b);
    EXPECT_EQ(a, QStringLiteral("F1"));
    EXPECT_TRUE(b.isEmpty());
    // Text after the third field is dropped: c gets "3", not "3|4".
    SplitFields3(QStringLiteral("1|2|3|4"), a, b, c, QLatin1Char('|'));
    EXPECT_EQ(a + b + c, QStringLiteral("123"));
    SplitFields3(QStringLiteral("1|2"), a, b, c, QLatin1Char('|'));
    EXPECT_EQ(b, QStringLiteral("2"));
    EXPECT_TRUE(c.isEmpty());
}

} // namespace
