// DXF work counted as it is done: a solid fill costs the edges it walks, not its box, so that a block
// of a fill of 1,500 loops copied 400 times stops at the paint's budget in about its second; the
// attributes copied for each copy of a MINSERT count against the reading's budget before they are
// made, so that such files read within 10 s of processor time and 512 MB (in a child process).
#include "drawing_test_support.h"

#include "drawing/dxf/dxf_drawing.h"
#include "drawing/dxf/dxf_library.h"
#include "platform/message_box.h"
#include "tests/support/budget_child.h"
#include "tests/support/crafted_dxfs.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <functional>
#include <string>

namespace {

// The block of the fill placed 20 x 20 times: drawn in part, said once, in a few seconds of processor
// time even in a sanitised build (it took 7.7 s in a release build when the fill cost its box); the
// block placed once is drawn whole without a word.
TEST(DxfFillWork, FillOfManyLoopsStopsAtTheBudget) {
    for (const int copies : {1, 20}) {
        SCOPED_TRACE(copies);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("hatch.dxf"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(testfiles::DxfHatchOfManyLoops(1500, copies));
        f.close();
        MessageBoxRecorder boxes;
        DxfLibrary library(false);
        QRect client(0, 0, 640, 480);
        library.Action(0, &client, nullptr, 0);
        ASSERT_NE(library.DwgOpen(path, nullptr, nullptr), 0);
        QImage canvas(640, 480, QImage::Format_RGB32);
        canvas.fill(Qt::white);
        const double start = testfiles::ProcessCpuSeconds();
        {
            QPainter painter(&canvas);
            QRect extent;
            library.Draw(painter, &extent, false);
        }
        const double seconds = testfiles::ProcessCpuSeconds() - start;
        RecordProperty("paint_cpu_seconds_" + std::to_string(copies), std::to_string(seconds));
        EXPECT_LT(seconds, 5) << "a paint of " << copies << " copies";
        if (copies == 1) {
            EXPECT_FALSE(library.Drawing()->Partial());
            EXPECT_TRUE(boxes.texts().isEmpty());
        } else {
            EXPECT_TRUE(library.Drawing()->Partial());
            ASSERT_EQ(boxes.texts().size(), 1);
            EXPECT_TRUE(boxes.texts().front().contains(QFileInfo(path).fileName()));
        }
        // Some of the fill is there.
        int ink = 0;
        for (int y = 0; y < canvas.height(); ++y)
            for (int x = 0; x < canvas.width(); ++x)
                ink += qGray(canvas.pixel(x, y)) < 128;
        EXPECT_GT(ink, 100);
    }
}

struct AttributeCase {
    const char *name;
    QByteArray (*make)();
};

const AttributeCase kAttributeCases[] = {
    {"minsertOf900Attributes", testfiles::DxfMinsertOfManyAttributes},
    {"nestedAttributedBlocks", testfiles::DxfNestedAttributedBlocks},
};

// In the child: read and painted as the window does, zoomed in and painted again.
TEST(DxfAttributeChild, ReadsAndPaints) {
    const char *file = std::getenv("PELMORA_ATTRIBUTE_FILE");
    if (!file)
        GTEST_SKIP() << "run by DxfAttributeCopies in a child process";
    testfiles::LimitChildCpu();
    const double start = testfiles::ProcessCpuSeconds();
    MessageBoxRecorder boxes;
    DxfLibrary library(false);
    QRect client(0, 0, 640, 480);
    library.Action(0, &client, nullptr, 0);
    // Read in part, or refused when what its blocks copy leaves nothing of the drawing itself.
    if (library.DwgOpen(QString::fromLocal8Bit(file), nullptr, nullptr) == 0) {
        testfiles::ReportWorkCpu(testfiles::ProcessCpuSeconds() - start);
        return;
    }
    QImage canvas(640, 480, QImage::Format_RGB32);
    QPainter painter(&canvas);
    QRect extent;
    library.Draw(painter, &extent, false);
    QPoint centre(320, 240);
    library.Action(2, nullptr, &centre, 2.0);
    library.Draw(painter, &extent, false);
    testfiles::ReportWorkCpu(testfiles::ProcessCpuSeconds() - start);
    EXPECT_LE(boxes.texts().size(), 1);
    for (const QString &text : boxes.texts())
        EXPECT_TRUE(text.contains(QFileInfo(QString::fromLocal8Bit(file)).fileName()));
}

class DxfAttributeCopies : public testing::TestWithParam<int> {};

TEST_P(DxfAttributeCopies, ReadWithinTenSecondsAnd512MB) {
    const AttributeCase &c = kAttributeCases[GetParam()];
    QTemporaryDir dir;
    const QString path = dir.filePath(QLatin1String(c.name) + QLatin1String(".dxf"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(c.make());
    f.close();
    const testfiles::BudgetChild child = testfiles::RunBudgetChild(
        "DxfAttributeChild.ReadsAndPaints", {"PELMORA_ATTRIBUTE_FILE=" + path.toStdString()}, 60, 300);
    ASSERT_TRUE(child.started);
    RecordProperty("cpu_seconds", std::to_string(child.workCpu));
    RecordProperty("peak_resident_mb", std::to_string(child.peakResidentKb / 1024));
    ASSERT_FALSE(child.hung) << c.name;
    ASSERT_TRUE(WIFEXITED(child.status)) << c.name << ": ended by a signal";
    EXPECT_EQ(WEXITSTATUS(child.status), 0) << c.name << ": the child's checks failed";
    EXPECT_GE(child.workCpu, 0);
    EXPECT_LT(child.workCpu, 10) << c.name;
    EXPECT_LT(child.peakResidentKb * 1024L, 512L * 1024 * 1024) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Files, DxfAttributeCopies, testing::Range(0, int(std::size(kAttributeCases))),
                         [](const auto &info) { return std::string(kAttributeCases[info.param].name); });

} // namespace
