/*
 * Checks helpers that treat a text as fields separated by tabs: reading one of the first three,
 * joining fields into a key, and cutting a long text into groups of three fields. The tables pin
 * down what missing and empty fields give.
 */
#include "util/tab_fields.h"

#include <gtest/gtest.h>

namespace {

TEST(TabFields, FirstSecondThird) {
    struct Case {
        const char *text;
        const char *first;
        const char *second;
        const char *third;
    };
    // A text without a tab is the second field and not the first, so "ABC" gives "", "ABC", "".
    // From the first tab on, fields count from the left: "A\tB" gives "A" and "B". Missing fields
    // read as empty, and a fourth or later one is ignored.
    const Case cases[] = {
        {"", "", "", ""},
        {"ABC", "", "ABC", ""},
        {"A\tB", "A", "B", ""},
        {"A\tB\tC", "A", "B", "C"},
        {"A\tB\tC\tD", "A", "B", "C"},
        {"\t\t", "", "", ""},
        {"A\t\tC\tD\tE", "A", "", "C"},
        {"\tB", "", "B", ""},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(FirstField(text), QLatin1String(c.first)) << c.text;
        EXPECT_EQ(SecondField(text), QLatin1String(c.second)) << c.text;
        EXPECT_EQ(ThirdField(text), QLatin1String(c.third)) << c.text;
    }
}

TEST(TabFields, JoinsRoundTripAndResultsCombine) {
    const QString key = JoinFields3(u"MAKER", u"PART 1", u"");
    EXPECT_EQ(key, QStringLiteral("MAKER\tPART 1\t"));
    // No shared result buffer: two results meet in one call unharmed.
    EXPECT_EQ(JoinFields2(FirstField(key), SecondField(key)), QStringLiteral("MAKER\tPART 1"));
    // The empty third field still got its tab in the join, so the key reads back as three fields.
    EXPECT_EQ(ThirdField(key), QString());
}

TEST(TabFields, SplitHelpers) {
    struct Case {
        const char *text;
        const char *head;
        const char *rest;
        const char *group1;
        const char *group2;
        const char *group3;
    };
    // The tab between two groups is dropped, while those inside a group stay: eight fields give
    // "a\tb\tc", "d\te\tf" and "g\th". The rest, unlike the second group, runs to the end of the
    // text.
    const Case cases[] = {
        {"a\tb\tc\td\te\tf\tg\th", "a\tb\tc", "d\te\tf\tg\th", "a\tb\tc", "d\te\tf", "g\th"},
        {"a\tb\tc\td", "a\tb\tc", "d", "a\tb\tc", "d", ""},
        {"a\tb\tc\t", "a\tb\tc", "", "a\tb\tc", "", ""},
        {"a\tb", "a\tb", "", "a\tb", "", ""},
        {"", "", "", "", "", ""},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromLatin1(c.text);
        // Starting from "stale" proves that outputs with nothing to receive are emptied and not
        // left as they were.
        QString head = "stale", rest = "stale";
        SplitAfterThirdField(text, head, rest);
        EXPECT_EQ(head, QLatin1String(c.head)) << c.text;
        EXPECT_EQ(rest, QLatin1String(c.rest)) << c.text;

        QString g1 = "stale", g2 = "stale", g3 = "stale";
        SplitFieldGroups3(text, &g1, &g2, &g3);
        EXPECT_EQ(g1, QLatin1String(c.group1)) << c.text;
        EXPECT_EQ(g2, QLatin1String(c.group2)) << c.text;
        EXPECT_EQ(g3, QLatin1String(c.group3)) << c.text;
    }
    QString onlySecond;
    // A null pointer means that group is not wanted. Fields 4 to 6 still land in the second group,
    // so skipping the first does not shift the count.
    SplitFieldGroups3(u"1\t2\t3\t4\t5\t6\t7", nullptr, &onlySecond, nullptr);
    EXPECT_EQ(onlySecond, QStringLiteral("4\t5\t6"));
}

} // namespace
