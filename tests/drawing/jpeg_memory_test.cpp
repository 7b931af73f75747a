// A JPEG of a few hundred bytes may state a picture of gigabytes: the picture and the coefficients
// libjpeg keeps for a file of many scans are counted in bytes before anything is made. A picture too
// large whole shows reduced, one too large even at an eighth is refused, each said once naming the
// file; a large picture that fits opens whole. Opened in a child process as the window opens it, its
// peak resident memory weighed.
#include "drawing_test_support.h"

#include "tests/support/budget_child.h"
#include "tests/support/crafted_jpegs.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>

namespace {

constexpr long kJpegPeakBytes = 512L * 1024 * 1024;

struct JpegClaimCase {
    const char *name;
    testfiles::CraftedJpeg claim;
    int reduced; // 0: refused; else the picture is the stated one divided by this
};

// The three of 16384 x 16384 are more work than the budget's (their blocks) besides their memory.
const JpegClaimCase kJpegClaims[] = {
    {"colourWithoutData", {16384, 3, false, 0}, 0},     {"cmykProgressiveOneDcScan", {16384, 4, true, 0}, 0},
    {"greyRestartEveryBlock", {16384, 1, false, 1}, 0}, {"colourOf8192", {8192, 3, false, 0}, 2},
    {"colourOf8000", {8000, 3, false, 0}, 1},
};

// In the child: the file opened in a drawing window as the viewer opens it, painted, zoomed in.
void OpenJpegInWindow(const QString &path, const JpegClaimCase &c) {
    drawtest::FileInDrawingWindow opened(path);
    TPelDrawWindow &w = opened.window;
    const MessageBoxRecorder &boxes = opened.boxes;
    w.LoadDrawing();
    for (int step = 0; step < 3 && w.DrawingLoaded; ++step) {
        drawtest::Rendered(w);
        w.ZoomIn(QPoint(320, 240), false);
    }
    const QString name = QFileInfo(path).fileName();
    const QString said = boxes.texts().join(QLatin1Char('|'));
    if (c.reduced == 0) {
        EXPECT_EQ(w.LoadResult, LoadNoMemory);
    } else {
        ASSERT_EQ(w.LoadResult, LoadOk);
        const int side = c.claim.side / c.reduced;
        EXPECT_EQ(w.LevelImage(2).size(), QSize(side, side));
    }
    if (c.reduced == 1) {
        EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(said);
    } else {
        ASSERT_EQ(boxes.texts().size(), 1) << qPrintable(said);
        EXPECT_TRUE(said.startsWith(name)) << qPrintable(said);
        if (c.reduced > 1) {
            EXPECT_TRUE(said.contains(QLatin1String("reduced"))) << qPrintable(said);
        }
    }
}

TEST(JpegClaimChild, OpensInTheWindow) {
    const char *which = std::getenv("PELMORA_JPEG_CASE");
    if (!which)
        GTEST_SKIP() << "run by JpegClaim in a child process";
    const JpegClaimCase &c = kJpegClaims[std::atoi(which)];
    OpenJpegInWindow(QString::fromLocal8Bit(std::getenv("PELMORA_JPEG_FILE")), c);
}

class JpegClaim : public testing::TestWithParam<int> {};

TEST_P(JpegClaim, IsShownReducedOrRefusedWithin512MB) {
    const JpegClaimCase &c = kJpegClaims[GetParam()];
    const QByteArray bytes = testfiles::JpegOfClaim(c.claim);
    ASSERT_LT(bytes.size(), 400);
    QTemporaryDir dir;
    const QString path = dir.filePath(QLatin1String(c.name) + QLatin1String(".jpg"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
    f.close();
    const testfiles::BudgetChild child = testfiles::RunBudgetChild(
        "JpegClaimChild.OpensInTheWindow",
        {"PELMORA_JPEG_CASE=" + std::to_string(GetParam()), "PELMORA_JPEG_FILE=" + path.toStdString()}, 120,
        300);
    ASSERT_TRUE(child.started);
    RecordProperty("peak_resident_mb", std::to_string(child.peakResidentKb / 1024));
    ASSERT_FALSE(child.hung) << c.name;
    ASSERT_TRUE(WIFEXITED(child.status)) << c.name << ": ended by a signal";
    EXPECT_EQ(WEXITSTATUS(child.status), 0) << c.name << ": the child's checks failed";
    EXPECT_LT(child.peakResidentKb * 1024L, kJpegPeakBytes) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Files, JpegClaim, testing::Range(0, int(std::size(kJpegClaims))),
                         [](const auto &info) { return std::string(kJpegClaims[info.param].name); });

} // namespace
