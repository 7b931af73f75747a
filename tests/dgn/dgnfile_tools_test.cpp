// dgndump: the element dump and the counts by type of a design file, as plain text.
#include <gtest/gtest.h>

#include <QtCore/QFileInfo>
#include <QtCore/QProcess>

#include <map>

namespace {

const QString kDump = PELMORA_BINARY_DIR "/tools/dgndump/dgndump";

// Runs dgndump with the arguments and returns its standard output; error output is not part of it.
// A crash is reported as -1, which no test here expects, so it cannot pass for one of the
// program's own exit codes 0, 1 and 2.
QByteArray RunDump(const QStringList &args, int *exitCode) {
    QProcess p;
    p.start(kDump, args);
    p.waitForFinished(120000);
    *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return p.readAllStandardOutput();
}

class DgnDump : public ::testing::Test {
protected:
    // A skip in SetUp keeps the test body from running, so a build without the tool reports its
    // tests as skipped instead of failed.
    void SetUp() override {
        if (!QFileInfo(kDump).isExecutable())
            GTEST_SKIP() << "dgndump is not built";
    }
};

TEST_F(DgnDump, CountsByType) {
    int rc = 0;
    const QByteArray out = RunDump({"--counts", PELMORA_OUTSIDE_DATA "/dgn7/testDGN7.dgn"}, &rc);
    EXPECT_EQ(rc, 0);
    std::map<int, int> counts;
    // Each line is a type, a tab and a count. The newline at the end of the output leaves an empty
    // last piece, which is passed over.
    for (const QByteArray &line : out.split('\n')) {
        if (line.isEmpty())
            continue;
        const QList<QByteArray> f = line.split('\t');
        ASSERT_EQ(f.size(), 2) << line.constData();
        counts[f[0].toInt()] = f[1].toInt();
    }
    // A type missing from the output reads as 0 here, since operator[] adds it, and then fails
    // against the expected count.
    EXPECT_EQ(counts[3], 192);
    EXPECT_EQ(counts[17], 52);
    EXPECT_EQ(counts[2], 24);
    EXPECT_EQ(counts[7], 1);
    EXPECT_EQ(counts[56], 1);
}

TEST_F(DgnDump, DumpAndRefusal) {
    int rc = 0;
    const QByteArray out = RunDump({PELMORA_OUTSIDE_DATA "/dgn8/test_dgnv8.dgn"}, &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(out.contains("DGN File Header (TCB)"));
    EXPECT_TRUE(out.contains("View specification"));
    EXPECT_TRUE(out.contains("MicroStation Application Data - type 32 Model 0 Header"));
    EXPECT_TRUE(out.contains("Element id: "));

    // The test's own source file serves as input that exists and can be read but is no design.
    // Exit code 1 stands for such a file, 2 for a call without a file name.
    RunDump({PELMORA_TEST_DATA "/../dgn/dgnfile_tools_test.cpp"}, &rc);
    EXPECT_EQ(rc, 1) << "a file that is no design file";
    RunDump({}, &rc);
    EXPECT_EQ(rc, 2) << "no file named";
}

// The level table of a version 8 file names its levels behind the single-byte Unicode marker.
TEST_F(DgnDump, LevelNamesAreText) {
    int rc = 0;
    const QByteArray out = RunDump({PELMORA_OUTSIDE_DATA "/dgn8/PlaceCell.dgn"}, &rc);
    EXPECT_EQ(rc, 0);
    // The names must appear as plain text straight after "name: ". A marker left in front of them
    // would break these matches as well as the check for the byte 0xFF.
    for (const char *line : {"Level 1 table entry", "name: Line1", "name: Circle1", "name: Default"})
        EXPECT_TRUE(out.contains(line)) << line;
    EXPECT_FALSE(out.contains('\xFF')) << "no marker byte is printed";
}

} // namespace
