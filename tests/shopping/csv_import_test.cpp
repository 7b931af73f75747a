// CSV import: line splitting and numbering, strict quantities, the log of parts not found.
#include "tests/shopping/shop_fixture.h"

#include "platform/message_box.h"
#include "shopping/csv_import.h"

namespace {

// One input text with the lines expected from it. The name becomes part of the test's name, so it
// may hold letters, digits and underscores only.
struct ParseCase {
    const char *name;
    QByteArray bytes;
    std::vector<CsvImportLine> lines;
};

void PrintTo(const ParseCase &c, std::ostream *os) {
    *os << c.name;
}

class CsvParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(CsvParse, LinesNumbersAndQuantities) {
    // The second argument is the greatest length of a part number. Six is short enough for one of
    // the cases to be cut.
    const std::vector<CsvImportLine> got = ParseCsvImport(GetParam().bytes, 6);
    ASSERT_EQ(got.size(), GetParam().lines.size());
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].LineNumber, GetParam().lines[i].LineNumber);
        EXPECT_EQ(got[i].Part, GetParam().lines[i].Part);
        EXPECT_DOUBLE_EQ(got[i].Quantity, GetParam().lines[i].Quantity);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CsvParse,
    ::testing::Values(
        ParseCase{"crlf", "P1,2\r\nP2,,7\r\nP3\r\n", {{1, "P1", 2}, {2, "P2", 0}, {3, "P3", 0}}},
        ParseCase{"cr_only", "P1,2\rP2,3\r", {{1, "P1", 2}, {2, "P2", 3}}},
        ParseCase{"blank_runs_not_counted", "\n\nP1,1\n\r\n\nP2,4,extra,5", {{1, "P1", 1}, {2, "P2", 4}}},
        ParseCase{"empty_part_skipped_but_counted", " ,5\nP9, 2.5 ", {{2, "P9", 2.5}}},
        ParseCase{"cut_to_width_and_trimmed", "  ABCDEFGH , 1", {{1, "ABCDEF", 1}}},
        ParseCase{"no_numbers_are_zero",
                  "A,inf\nB,nan\nC,-3\nD,1e3\nE,12abc",
                  {{1, "A", 0}, {2, "B", 0}, {3, "C", 0}, {4, "D", 0}, {5, "E", 0}}},
        ParseCase{"dots_in_names", "x.y.z,2", {{1, "x.y.z", 2}}}),
    [](const ::testing::TestParamInfo<ParseCase> &info) { return std::string(info.param.name); });

TEST(CsvLog, LogNameDropsEverythingFromTheLastDot) {
    EXPECT_EQ(ImportLogPath(QStringLiteral("/in/list.data.csv")), QStringLiteral("/in/list.data.LOG"));
    // A dot in the folder's name does not count. With none in the file name, the extension is
    // simply added.
    EXPECT_EQ(ImportLogPath(QStringLiteral("/in.d/plain")), QStringLiteral("/in.d/plain.LOG"));
}

class CsvImport : public ShopListTest {
protected:
    void SetUp() override {
        // The base class comes first, because it provides the catalogue filled here. P3 is left
        // out on purpose, so that an import has a part it cannot find.
        ShopListTest::SetUp();
        catalogue->Add(QStringLiteral("ABCD"), QStringLiteral("P1"));
        catalogue->Add(QStringLiteral("ABCD"), QStringLiteral("P2"));
        MakeList(QStringLiteral("imported"));
    }
    QString Write(const QByteArray &bytes) {
        const QString path = dir.filePath(QStringLiteral("list.data.csv"));
        QFile f(path);
        // EXPECT is used because ASSERT cannot return from a function with a result. The file is
        // closed when f goes out of scope, so its bytes are on disk before the import opens it.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
};

TEST_F(CsvImport, PartsNotFoundGoToTheLogAndTwiceDoubles) {
    const QString path = Write("P1,2\r\nP2,,7\r\nP3\r\n");
    MessageBoxRecorder boxes;
    ASSERT_TRUE(ImportCsvFile(path, QStringLiteral("ABCD")));
    const QString log = dir.filePath(QStringLiteral("list.data.LOG"));
    EXPECT_EQ(ReadAll(log), QByteArray("Line    3 , Part P3 not found\r\n"));
    // The recorder goes on collecting, so the single message is checked before the second import
    // adds its own.
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_EQ(boxes.texts()[0],
              QStringLiteral("Import Completed\nSome lines could not be processed\n\nCheck file ") + log);

    // Importing the file again adds to the lines instead of replacing them: P1 goes from 2 to 2 +
    // 2 = 4, and nbacc counts the two additions. P2 has an empty second field, so its quantity
    // stays 0, yet it is listed and counted.
    ASSERT_TRUE(ImportCsvFile(path, QStringLiteral("ABCD")));
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].number, QStringLiteral("P1"));
    EXPECT_EQ(lines[0].qty, 4);
    EXPECT_EQ(lines[0].sugg, 4);
    EXPECT_EQ(lines[0].nbacc, 2);
    EXPECT_EQ(lines[1].number, QStringLiteral("P2"));
    EXPECT_EQ(lines[1].qty, 0);
    EXPECT_EQ(lines[1].nbacc, 2);
}

TEST_F(CsvImport, CleanImportEmptiesAnOldLog) {
    const QString log = dir.filePath(QStringLiteral("list.data.LOG"));
    {
        // The inner scope closes the old log before the import writes to the same path.
        QFile f(log);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    MessageBoxRecorder boxes;
    ASSERT_TRUE(ImportCsvFile(Write("P1,1\rP2,1\r"), QStringLiteral("ABCD")));
    EXPECT_TRUE(QFile::exists(log));
    // The log is emptied but not removed, so entries of an earlier import cannot be taken for
    // those of this one.
    EXPECT_TRUE(ReadAll(log).isEmpty());
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Import Completed")});
    EXPECT_EQ(Lines().size(), 2u);
}

} // namespace
