// Header fields from the FIELD and OFFSET records of "REQFORM.TXT", among the layout records.
#include "shopping/header_fields.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray Fixture() {
    // PELMORA_TEST_DATA is a string literal supplied by the build, joined to the path by the
    // compiler.
    QFile f(QStringLiteral(PELMORA_TEST_DATA "/shopping/REQFORM.TXT"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

TEST(HeaderFields, FixtureGivesFieldsInFileOrder) {
    const THeaderFieldArray fields = ParseHeaderFields(Fixture());
    struct Expected {
        double x, y;
        int size, maxLen, show;
        const char *label, *key;
    };
    // An OFFSET is added to the positions of the fields after it: 115 and 27.5 are 15 and 22.5
    // moved by 100 and 5, while the first field stands before it and stays at 10 and 20. Labels
    // are cut to 30 characters, and keys to the field's maximum length, so that 4 leaves "ABCD".
    const Expected expected[] = {
        {10, 20, 12, 10, 1, "Order No", "REQNO"},
        {115, 27.5, 10, 10, 0, "Date", "DATE"},                  // after OFFSET 100 5
        {100, 45, 0, 80, 1, "Currency", "USD"},                  // maximum length clamped to 80
        {130, 65, 8, 4, 0, "Account", "ABCD"},                   // key cut to the maximum length
        {101, 6, 9, 20, 1, "Delivery address,\r\nline one", ""}, // line ends and commas inside quotes
        {100, 5, 0, 30, 0, "A label longer than thirty cha", "x"},
    };
    // The loop below indexes the expected table by the number of parsed fields, so a different
    // count has to stop the test here.
    ASSERT_EQ(fields.size(), std::size(expected));
    for (size_t i = 0; i < fields.size(); ++i) {
        SCOPED_TRACE(i);
        const THeaderField &f = *fields[i];
        const Expected &e = expected[i];
        EXPECT_DOUBLE_EQ(f.X, e.x);
        EXPECT_DOUBLE_EQ(f.Y, e.y);
        EXPECT_EQ(f.FontSize, e.size);
        EXPECT_EQ(f.MaxLen, e.maxLen);
        EXPECT_EQ(f.ShowInList, e.show);
        EXPECT_EQ(f.Label, QString::fromUtf8(e.label));
        EXPECT_EQ(f.Key, QString::fromUtf8(e.key));
        // Parsing fills the label and the key. The value stays empty until SetAutomaticValue or
        // SetValue is called.
        EXPECT_TRUE(f.Value.isEmpty());
        EXPECT_EQ(f.CurrencyIsUs, 0);
    }
}

TEST(HeaderFields, MalformedTextsAreSafe) {
    const char *texts[] = {
        "",
        "FIELD",
        "FIELD 1 2 3 4 5",            // no quoted text: dropped
        "FIELD 1 2 3 4 5 \"unclosed", // file ends inside the text: dropped
        "OFFSET 1",
        "\"\"\"\"",
    };
    for (const char *t : texts)
        EXPECT_TRUE(ParseHeaderFields(QByteArray(t)).empty()) << t;
    // A number that is missing swallows the next keyword and reads as 0.
    const THeaderFieldArray f = ParseHeaderFields("FIELD 1 2 3 FIELD 5 \"L|k\"");
    // The values are taken by position: 1, 2 and 3 are read as usual, the second FIELD stands
    // where the maximum length belongs and gives 0, and 5 is the last number. The key "k" is then
    // cut to length 0 and is empty.
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0]->MaxLen, 0);
    EXPECT_EQ(f[0]->Key, "");
}

TEST(HeaderFields, AutomaticValues) {
    THeaderField list(10, 0, 0, 20, "No|reqno", 1);
    // The key "reqno" is matched without regard to case and takes the name passed in, unlike the
    // date keys below.
    list.SetAutomaticValue("LIST-7");
    EXPECT_EQ(list.Value, "LIST-7");
    THeaderField date(10, 0, 0, 20, "Date|DATE", 1);
    date.SetAutomaticValue({});
    EXPECT_EQ(date.Value, QDate::currentDate().toString("yyyy/MM/dd"));
    THeaderField lowerDate(10, 0, 0, 20, "Date|date", 1);
    lowerDate.SetAutomaticValue({});
    EXPECT_EQ(lowerDate.Value, "date") << "DATE and TIME are matched with their case";
    // A key that is not one of the special words is itself the value. SetValue cuts to the maximum
    // length, so ten digits become five.
    THeaderField fixed(10, 0, 0, 5, "Cur|EUR", 0);
    fixed.SetAutomaticValue({});
    EXPECT_EQ(fixed.Value, "EUR");
    fixed.SetValue("1234567890");
    EXPECT_EQ(fixed.Value, "12345");
}

TEST(HeaderFields, LoadFromTheListFolder) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // With no file in the folder the result is 0 and the global stays null.
    EXPECT_EQ(LoadHeaderFields(dir.path()), 0);
    EXPECT_EQ(HeaderFields, nullptr);

    ASSERT_TRUE(
        QFile::copy(QStringLiteral(PELMORA_TEST_DATA "/shopping/REQFORM.TXT"), dir.filePath("reqform.txt")));
    EXPECT_EQ(LoadHeaderFields(dir.path()), 1) << "found whatever the case of its name";
    ASSERT_NE(HeaderFields, nullptr);
    EXPECT_EQ(HeaderFields->size(), 6u);

    // Naming the file does not touch the disk, so its folder can still be made in the next
    // statement, before open.
    QFile empty(dir.filePath("other/REQFORM.TXT"));
    ASSERT_TRUE(QDir(dir.path()).mkpath("other"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.write("TEXT 10 10 12 \"Only layout\"\r\n");
    // Closing writes out the buffered text; the load that follows opens the file by its path.
    empty.close();
    // The result says that a file was found, not that it gave fields. The six fields loaded before
    // are gone too, so a caller has to test HeaderFields itself.
    EXPECT_EQ(LoadHeaderFields(dir.filePath("other")), 1);
    EXPECT_EQ(HeaderFields, nullptr) << "a file without FIELD records gives no array";
    FreeHeaderFields();
}

} // namespace
