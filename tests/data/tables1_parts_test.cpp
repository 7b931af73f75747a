// Parts, assemblies and top levels on both back ends: language columns by catalogue shape, the ISSET
// and VARIOUS decodings, equal descriptions in every order, the further internal numbers of the SQL
// catalogue with their bookmark, and the description filter.
#include "tables1_catalogue.h"

#include "data/tables/assy_table.h"
#include "data/tables/dict_table.h"
#include "data/tables/part_table.h"
#include "data/tables/product_table.h"

#include <array>
#include <initializer_list>
#include <set>

namespace {

// A catalogue shape to test. The name becomes part of the test's name, where googletest accepts
// only letters, digits and underscores.
struct LanguageCase {
    const char *name;
    bool dict;
    QList<int> languages;
};

class PartLanguageShapes : public ::testing::TestWithParam<std::tuple<T1Backend, LanguageCase>> {};

TEST_P(PartLanguageShapes, BindsTheTextColumnsOfEachLanguage) {
    const auto &[backend, c] = GetParam();
    if (backend == T1Backend::Postgres && T1PgConnInfo().isEmpty())
        GTEST_SKIP() << "PostgreSQL tests skipped: PELMORA_TEST_PG is not set";
    T1Catalogue cat(backend);
    ASSERT_EQ(cat.Connect(), "");
    CatalogueShape shape;
    shape.dict = c.dict;
    shape.languages = c.languages;
    ASSERT_TRUE(cat.CreateAll(shape));
    // Without a dictionary a part has one set of text columns, whatever the list of languages
    // says; with one it has a set for each language.
    const int L = c.dict ? int(c.languages.size()) : 1;
    // These are the 13 fixed columns of PCS. The L text flags and then the L long texts are
    // appended behind them, so their column numbers depend on the number of languages.
    QVariantList row = {QStringLiteral("F1"),
                        QStringLiteral("P1"),
                        QStringLiteral("D"),
                        QString(),
                        QString(),
                        QString(),
                        QString(),
                        QString(),
                        QString(),
                        QString(),
                        QString(),
                        QString(),
                        QString()};
    // Only the last slot is flagged as having a text, which lets the check of hasText below tell a
    // flag read from the right slot from one read at a fixed column.
    for (int i = 0; i < L; ++i)
        row << (i == L - 1 ? QStringLiteral("T") : QStringLiteral("F"));
    for (int i = 0; i < L; ++i)
        row << QByteArray("text of slot ") + QByteArray::number(i);
    ASSERT_TRUE(cat.Insert(QStringLiteral("PCS"), row));
    if (c.dict) {
        QVariantList d = {QStringLiteral("D")};
        for (int i = 0; i < L; ++i)
            d << QStringLiteral("word %1").arg(i);
        ASSERT_TRUE(cat.Insert(QStringLiteral("DICT"), d));
    }
    ASSERT_TRUE(cat.Open());

    // The languages are published before the part table is opened, so that it binds as many
    // columns as the catalogue has. The dictionary object is needed only to supply the list and
    // ends with this block.
    if (c.dict) {
        TDictTable dict;
        ASSERT_EQ(dict.Open(0, 1, 0), 1);
        EXPECT_EQ(dict.Languages(), c.languages);
        SetDataLanguages(dict.Languages());
    } else {
        SetDataLanguages({});
    }
    TPartTable pcs;
    ASSERT_EQ(pcs.Open(0, 1, 0), 1);
    ASSERT_EQ(pcs.recfirst(), 1);
    ASSERT_TRUE(pcs.ReadRecord());
    ASSERT_EQ(pcs.LanguageCount(), L);
    for (int i = 0; i < L; ++i) {
        EXPECT_EQ(pcs.LanguageNumber(i), c.dict ? c.languages[i] : 0);
        // Columns count from 1, so the long text of slot i follows 13 fixed columns and L flags at
        // 14 + L + i. With three languages the flags are columns 14 to 16 and the texts 17 to 19.
        ASSERT_EQ(pcs.ReadLongColumn(L + 14 + i, 1), 1) << "slot " << i;
        EXPECT_EQ(pcs.LongValue(), QByteArray("text of slot ") + QByteArray::number(i));
    }
    SqlText beyond;
    // The first number past the long texts is 2 * L + 14, which is 20 for three languages. No
    // statement may be built for it, so the text stays empty.
    pcs.BuildLongSelect(beyond, 2 * L + 14);
    EXPECT_TRUE(beyond.isEmpty());
    // hasText is set when a record is read, so the row is read again after each change of slot.
    // With a single language both values are 0 and the flag is true each time.
    for (int slot : {0, L - 1}) {
        TPartTable::TextLanguageSlot = slot;
        pcs.ReadRecord();
        EXPECT_EQ(pcs.hasText, slot == L - 1) << "slot " << slot;
    }
    TPartTable::TextLanguageSlot = 0;
    SetDataLanguages({});
}

// Two back ends and four shapes give eight runs, with names such as "Postgres_languages_1_12".
INSTANTIATE_TEST_SUITE_P(
    Shapes, PartLanguageShapes,
    ::testing::Combine(
        ::testing::Values(T1Backend::Sqlite, T1Backend::Postgres),
        ::testing::Values(
            LanguageCase{"no_dictionary", false, {0}}, LanguageCase{"languages_1_3_7", true, {1, 3, 7}},
            LanguageCase{"languages_1_12", true, {1, 12}},
            LanguageCase{"sixteen_languages", true, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}})),
    [](const auto &info) {
        return std::string(std::get<0>(info.param) == T1Backend::Sqlite ? "Sqlite_" : "Postgres_") +
               std::get<1>(info.param).name;
    });

using PartRows = T1BackendTest;

// Parts of the manufacturer "F": the number, the description and the specification of each.
bool InsertParts(T1Catalogue &cat, std::initializer_list<std::array<const char *, 3>> rows) {
    // Stops at the first insert that fails and reports it, so the caller's assertion ends the test
    // before a half-filled table is walked. Columns after the specification are not supplied.
    for (const auto &r : rows)
        if (!cat.Insert(QStringLiteral("PCS"), {QStringLiteral("F"), QString::fromLatin1(r[0]),
                                                QString::fromLatin1(r[1]), QString::fromLatin1(r[2])}))
            return false;
    return true;
}

TEST_P(PartRows, DecodesSetCodeAndVarious) {
    T1_PREPARE();
    struct Case {
        const char *number, *isset, *various;
        bool isSet, recommended, flag1, flag2;
        int code3, code4;
    };
    // The set code is case-sensitive: B means set and recommended, T only set, R only recommended,
    // and "b" or "X" neither. In the other text the first two characters are flags, on when they
    // are "1". The third and fourth are single digits that continue with capitals after 9: "10AZ"
    // gives flag 1 on, flag 2 off, 10 and 35. A lower-case "c" counts as 0, and so does a missing
    // character.
    const Case cases[] = {
        {"B", "B", "", true, true, false, false, 0, 0},
        {"R", "R", "1", false, true, true, false, 0, 0},
        {"T", "T", "0", true, false, false, false, 0, 0},
        {"E", "", "01C", false, false, false, true, 12, 0},
        {"L", "X", "00c", false, false, false, false, 0, 0},
        {"Z", "b", "1109", false, false, true, true, 0, 9},
        {"Y", "T", "10AZ", true, false, true, false, 10, 35},
    };
    // The set code is the seventh column and the various text the thirteenth, so the columns
    // between are filled with null strings to keep the positions.
    for (const Case &c : cases)
        ASSERT_TRUE(cat->Insert(QStringLiteral("PCS"),
                                {QStringLiteral("F"), QString::fromLatin1(c.number), QString(), QString(),
                                 QString(), QString(), QString::fromLatin1(c.isset), QString(), QString(),
                                 QString(), QString(), QString(), QString::fromLatin1(c.various)}));
    ASSERT_TRUE(cat->Open());
    TPartTable pcs;
    ASSERT_EQ(pcs.Open(0, 1, 0), 1);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.number);
        ASSERT_EQ(pcs.dbseek(QStringLiteral("F\t") + QString::fromLatin1(c.number), 0, 99), 1);
        ASSERT_TRUE(pcs.ReadRecord());
        EXPECT_EQ(pcs.IsSet(), c.isSet);
        // The field has to agree with the method once the record is read, as callers may use
        // either.
        EXPECT_EQ(pcs.isSet, c.isSet);
        EXPECT_EQ(pcs.HasRecomParts(), c.recommended);
        EXPECT_EQ(pcs.GetVariousFlag1(), c.flag1);
        EXPECT_EQ(pcs.GetVariousFlag2(), c.flag2);
        EXPECT_EQ(pcs.GetVariousCode3(), c.code3);
        EXPECT_EQ(pcs.GetVariousCode4(), c.code4);
    }
}

TEST_P(PartRows, PublishesSizesFromTheColumns) {
    T1_PREPARE();
    // An object that was never opened already reports usable sizes. Each is one more than the
    // column's width, for example 15 + 1 = 16 for the part number.
    TPartTable before;
    EXPECT_EQ(before.partNoSize, 16);
    EXPECT_EQ(before.descrSize, 46);
    EXPECT_EQ(before.internoSize, 16);
    ASSERT_TRUE(cat->Insert(QStringLiteral("PCS"), {QStringLiteral("F"), QStringLiteral("1")}));
    ASSERT_TRUE(cat->Open());
    TPartTable pcs;
    ASSERT_EQ(pcs.Open(0, 1, 0), 1);
    EXPECT_EQ(pcs.partNoSize, 16); // the schema's widths: 15, 45, 15
    EXPECT_EQ(pcs.descrSize, 46);
    EXPECT_EQ(pcs.internoSize, 16);
}

// Rows with equal descriptions and specifications, equal numbers under several manufacturers and
// equal internal numbers: each order must meet every row once, forward and backward, and a step
// after a seek must land beside the row sought.
template <class T> void WalkAllOrders(T &table, int rows, const char *what) {
    // The same object is reopened for each of the four orders, so state left by the previous order
    // must not leak into the next. The assertions in here end this function only, not the test
    // that called it.
    for (int index = 0; index < 4; ++index) {
        SCOPED_TRACE(std::string(what) + " index " + std::to_string(index));
        ASSERT_EQ(table.Open(0, 1, index), 1);
        QStringList forward, orders;
        // The bound on the size ends a walk that repeats rows: it stops at rows + 1 entries, and
        // the size check then fails where the loop would otherwise run on without end.
        for (int ok = table.recfirst(); ok && forward.size() <= rows; ok = table.recnext()) {
            table.CopyCurrentKey();
            // A row is identified by manufacturer, number and internal number. The last is
            // included because one part can be listed under several internal numbers.
            forward << table.ClassKeyText() + QLatin1Char('\t') + table.Text(5);
            orders << table.CurrentOrderText();
        }
        QStringList backward;
        for (int ok = table.reclast(); ok && backward.size() <= rows; ok = table.recprev()) {
            table.ReadRecord();
            // Rows met from the end are put in front, so a correct backward walk produces the same
            // list as the forward one and the two compare directly.
            backward.prepend(table.Text(1) + QLatin1Char('\t') + table.Text(2) + QLatin1Char('\t') +
                             table.Text(5));
        }
        EXPECT_EQ(forward.size(), rows);
        // The size alone would not notice one row skipped and another met twice, since the two
        // errors cancel out. The set drops duplicates and must still hold every row.
        EXPECT_EQ(int(std::set<QString>(forward.begin(), forward.end()).size()), rows);
        EXPECT_EQ(backward, forward);
        // The positions leave a neighbour on both sides: for 12 rows they are 1, 6 and 10, so at -
        // 1 and at + 1 stay within 0 to 11.
        for (int at : {1, rows / 2, rows - 2}) {
            ASSERT_EQ(table.dbseek(orders[at], 1, 99), 1);
            ASSERT_EQ(table.recnext(), 1);
            table.ReadRecord();
            EXPECT_EQ(table.Text(1) + QLatin1Char('\t') + table.Text(2) + QLatin1Char('\t') + table.Text(5),
                      forward[at + 1]);
            // The step forward has left the row sought, so the seek is repeated before the step
            // back is tested.
            ASSERT_EQ(table.dbseek(orders[at], 1, 99), 1);
            ASSERT_EQ(table.recprev(), 1);
            table.ReadRecord();
            EXPECT_EQ(table.Text(1) + QLatin1Char('\t') + table.Text(2) + QLatin1Char('\t') + table.Text(5),
                      forward[at - 1]);
        }
    }
}

TEST_P(PartRows, EqualOrderValuesAreNeitherSkippedNorRepeated) {
    T1_PREPARE();
    const int n = 12;
    // The 12 rows form six numbers, each under F1 and F2. Descriptions change after every three
    // rows (NUT, BOLT, NUT, BOLT), so each word covers six rows; the internal numbers I0 to I2
    // cover four each, and the specification is the same throughout. An order that sorted by those
    // values alone could not place the rows uniquely.
    for (int i = 0; i < n; ++i) {
        // Each number under two manufacturers; descriptions and internal numbers in runs of equal values.
        const QString f = i % 2 ? QStringLiteral("F1") : QStringLiteral("F2");
        const QString num = QStringLiteral("N%1").arg(i / 2);
        const QString descr = (i / 3) % 2 ? QStringLiteral("BOLT") : QStringLiteral("NUT");
        const QString interno = QStringLiteral("I%1").arg(i % 3);
        const QVariantList common = {f, num, descr, QStringLiteral("M8"), interno};
        ASSERT_TRUE(cat->Insert(QStringLiteral("PCS"), common));
        ASSERT_TRUE(cat->Insert(QStringLiteral("SSE"), common));
        ASSERT_TRUE(cat->Insert(QStringLiteral("PRODUCT"), common));
    }
    // The number of rows is read back from the database. If the query gives no result, value(0) is
    // an empty string, toInt() returns 0 and the assertion below stops the test.
    const QStringList count =
        cat->Query(QStringLiteral("SELECT COUNT(*) FROM ") + cat->Qualified(QStringLiteral("PCS")));
    const int rows = count.value(0).toInt();
    ASSERT_GE(rows, 10);
    ASSERT_TRUE(cat->Open());
    // Messages raised during the walks are recorded and must be none, so an error reported to the
    // user fails the test even if the rows came out right.
    MessageBoxRecorder boxes;
    TPartTable pcs;
    WalkAllOrders(pcs, rows, "parts");
    TAssyTable sse;
    WalkAllOrders(sse, rows, "assemblies");
    TProductTable product;
    WalkAllOrders(product, rows, "top levels");
    EXPECT_TRUE(boxes.texts().isEmpty());
}

TEST_P(PartRows, FurtherInternalNumbersListAPartOnceUnderEach) {
    T1_PREPARE();
    ASSERT_TRUE(cat->Insert(QStringLiteral("PCS"), {QStringLiteral("F"), QStringLiteral("A"),
                                                    QStringLiteral("a"), QString(), QStringLiteral("I5")}));
    ASSERT_TRUE(cat->Insert(QStringLiteral("PCS"), {QStringLiteral("F"), QStringLiteral("B"),
                                                    QStringLiteral("b"), QString(), QStringLiteral("I3")}));
    ASSERT_TRUE(cat->Insert(QStringLiteral("INTERNO"), {QStringLiteral("F"), QStringLiteral("A"),
                                                        QStringLiteral("C1"), QStringLiteral("I1")}));
    ASSERT_TRUE(cat->Insert(QStringLiteral("INTERNO"), {QStringLiteral("F"), QStringLiteral("A"),
                                                        QStringLiteral("C2"), QStringLiteral("I4")}));
    ASSERT_TRUE(cat->Open());
    TPartTable pcs;
    // Order 2 sorts by internal number. Part A has I5 in its own row and I1 and I4 in INTERNO,
    // while B has only I3.
    ASSERT_EQ(pcs.Open(0, 1, 2), 1);
    QStringList seen;
    for (int ok = pcs.recfirst(); ok; ok = pcs.recnext()) {
        pcs.ReadRecord();
        seen << pcs.PartNo() + QLatin1Char(':') + pcs.Interno();
    }
    // The PostgreSQL catalogue merges both sources, so A is listed three times with B between. The
    // SQLite one lists each part once, under the number in its own row.
    if (cat->IsPg()) {
        EXPECT_EQ(seen, (QStringList{QStringLiteral("A:I1"), QStringLiteral("B:I3"), QStringLiteral("A:I4"),
                                     QStringLiteral("A:I5")}));
        // The bookmark of a row listed under a further number returns to that row.
        ASSERT_EQ(pcs.dbseek(QStringLiteral("I4"), 1, 1), 1);
        QString mark;
        ASSERT_EQ(pcs.GetBookmark(&mark, nullptr, nullptr), 1);
        EXPECT_EQ(mark, QStringLiteral("F\tA\tI4"));
        // Moving to the first row, I1, first makes sure that the return is the work of the
        // bookmark. The step to I5 afterwards shows that the place in the order is restored and
        // not merely part A, which has three places.
        ASSERT_EQ(pcs.recfirst(), 1);
        ASSERT_EQ(pcs.gotorec(&mark, nullptr, nullptr), 1);
        pcs.ReadRecord();
        EXPECT_EQ(pcs.Interno(), QStringLiteral("I4"));
        ASSERT_EQ(pcs.recnext(), 1);
        pcs.ReadRecord();
        EXPECT_EQ(pcs.Interno(), QStringLiteral("I5"));
    } else {
        EXPECT_EQ(seen, (QStringList{QStringLiteral("B:I3"), QStringLiteral("A:I5")}));
    }
    EXPECT_TRUE(pcs.HasInternoRows() == false); // no shared INTERNO object here
    // In the order by part number a part has a single place, so its bookmark needs only the
    // manufacturer and the number.
    ASSERT_EQ(pcs.Open(0, 1, 0), 1);
    QString mark;
    ASSERT_EQ(pcs.recfirst(), 1);
    ASSERT_EQ(pcs.GetBookmark(&mark, nullptr, nullptr), 1);
    if (cat->IsPg()) {
        EXPECT_EQ(mark, QStringLiteral("F\tA"));
    }
}

// Without a dictionary the descriptions are texts of their own (with one, see the dictionary tests).
TEST_P(PartRows, DescriptionFilterStepsToMatchingRows) {
    CatalogueShape plain;
    plain.dict = false;
    T1_PREPARE(plain);
    ASSERT_TRUE(InsertParts(
        *cat, {{"1", "Nut", ""}, {"2", "Hex BOLT", ""}, {"3", "Washer", "for bolts"}, {"4", "Pin", ""}}));
    ASSERT_TRUE(cat->Open());
    TPartTable pcs;
    ASSERT_EQ(pcs.Open(0, 1, 0), 1);
    // The lower-case text matches "Hex BOLT" in the description of 2 and "for bolts" in the
    // specification of 3: case is ignored, and both columns are searched.
    pcs.SetSecondaryFilter(QStringLiteral("bolt"));
    QStringList seen;
    for (int ok = pcs.recfirst(); ok; ok = pcs.recnext())
        seen << pcs.PartNo();
    EXPECT_EQ(seen, (QStringList{QStringLiteral("2"), QStringLiteral("3")}));
    // The last row of the table, 4, does not match, so the move to the end has to step back to 3.
    ASSERT_EQ(pcs.reclast(), 1);
    pcs.ReadRecord();
    EXPECT_EQ(pcs.PartNo(), QStringLiteral("3"));
    pcs.SetSecondaryFilter(QStringLiteral("gear"));
    // When nothing matches, the first move fails and the table reports its end, so a walking loop
    // is not entered at all.
    EXPECT_EQ(pcs.recfirst(), 0);
    EXPECT_TRUE(pcs.AtEnd());
}

// The filter's text is a text, not a pattern: "%", "_" and "!" are matched as themselves.
TEST_P(PartRows, DescriptionFilterTakesWildcardsAsThemselves) {
    CatalogueShape plain;
    plain.dict = false;
    T1_PREPARE(plain);
    ASSERT_TRUE(InsertParts(*cat, {{"1", "Ring 10 mm", ""},
                                   {"2", "Ring 10% larger", ""},
                                   {"3", "Seal", "m_10 kit"},
                                   {"4", "Seal", "m-10 kit"},
                                   {"5", "Cap", "a!b"},
                                   {"6", "Cap", "ab"}}));
    ASSERT_TRUE(cat->Open());
    TPartTable pcs;
    ASSERT_EQ(pcs.Open(0, 1, 0), 1);
    // Each text has a near miss that a pattern would let in. As a wildcard, "10%" would also find
    // "Ring 10 mm", and the underscore in "m_10" would also find "m-10". If "!" were taken as an
    // escape sign, "a!b" would look for "ab" and find 6 in place of 5.
    const std::pair<const char *, QStringList> cases[] = {
        {"10%", {QStringLiteral("2")}}, {"m_10", {QStringLiteral("3")}}, {"a!b", {QStringLiteral("5")}}};
    for (const auto &[text, expected] : cases) {
        pcs.SetSecondaryFilter(QString::fromLatin1(text));
        QStringList seen;
        for (int ok = pcs.recfirst(); ok; ok = pcs.recnext())
            seen << pcs.PartNo();
        EXPECT_EQ(seen, expected) << text;
    }
}

TEST_P(PartRows, AssemblyKindsAndLongTexts) {
    T1_PREPARE();
    struct Kind {
        const char *number, *isprod;
        bool t, l;
    };
    // One letter holds both kinds: T and L set one each, B sets both. A lower-case "t" and an
    // empty value set neither.
    const Kind kinds[] = {{"1", "T", true, false},
                          {"2", "L", false, true},
                          {"3", "B", true, true},
                          {"5", "t", false, false},
                          {"6", "", false, false}};
    for (const Kind &k : kinds)
        ASSERT_TRUE(cat->Insert(QStringLiteral("SSE"),
                                {QStringLiteral("ACME"), QString::fromLatin1(k.number), QString(), QString(),
                                 QString(), QString::fromLatin1(k.isprod), QString(), QString(), QString(),
                                 QString(), QString(), QByteArray("ser"), QByteArray("rem"),
                                 QByteArray("opt"), QByteArray("pag")}));
    ASSERT_TRUE(cat->Open());
    TAssyTable sse;
    ASSERT_EQ(sse.Open(0, 1, 0), 1);
    for (const Kind &k : kinds) {
        ASSERT_EQ(sse.dbseek(QStringLiteral("ACME\t") + QString::fromLatin1(k.number), 0, 99), 1);
        sse.ReadRecord();
        EXPECT_EQ(sse.IsKindT(), k.t) << k.isprod;
        EXPECT_EQ(sse.IsKindL(), k.l) << k.isprod;
    }
    // The long columns 12 to 15 hold these in order, so col - 12 is the index. Each row was given
    // the same four texts, so it does not matter which one the loop above left current.
    const char *expected[] = {"ser", "rem", "opt", "pag"};
    for (int col = 12; col <= 15; ++col) {
        ASSERT_EQ(sse.ReadLongColumn(col, 1), 1);
        EXPECT_EQ(sse.LongValue(), QByteArray(expected[col - 12]));
    }
    SqlText none;
    // Column 16 lies just past the last long column, and as with the parts no statement is built
    // for it.
    sse.BuildLongSelect(none, 16);
    EXPECT_TRUE(none.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Backends, PartRows, ::testing::Values(T1Backend::Sqlite, T1Backend::Postgres),
                         T1Name);

} // namespace
