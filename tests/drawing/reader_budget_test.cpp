// Readers keep to a budget of time and memory bounded by what they show: a file of a few hundred
// bytes that claims a huge page, a deep expansion of inserts or tens of thousands of records opens
// (or is refused) in a child process within 10 s of processor time for the work and 512 MB. The wall
// clock, which other work on a loaded machine stretches, only guards against a hang.
#include "drawing/dxf/dxf_drawing.h"
#include "drawing/dxf/dxf_library.h"
#include "drawing/raster/image_raster_reader.h"
#include "drawing/raster_scale.h"
#include "drawing/wmf/metafile_reader.h"
#include "platform/message_box.h"
#include "tests/support/budget_files.h"
#include "tests/support/outside_files.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr double kCpuSeconds = 10;
constexpr long kMemoryBytes = 512L * 1024 * 1024;
// A runaway's end (processor time) and a hang's (wall clock), both well above the budget.
constexpr int kCpuLimitSeconds = 60;
constexpr int kHangSeconds = 300;

QString BudgetFile(const char *name) {
    return testfiles::DataDir() + QStringLiteral("/drawing/budget/") + QLatin1String(name);
}

// What the child does with a case: open the file as the window would, make the fit picture and
// paint it once.
void OpenAndPaint(const std::string &kind, const QString &path) {
    QImage canvas(640, 480, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    if (kind == "raster") {
        testfiles::WindowFit fit;
        ImageRasterReader reader;
        reader.SetFitSize(&fit);
        const int rc = reader.Open({testfiles::Read(path), path});
        ASSERT_TRUE(rc == LoadOk || rc == LoadNoMemory || rc == LoadDamaged) << rc;
        if (rc != LoadOk)
            return;
        // The fit made on the way, and the same made from the whole page.
        const QImage page = reader.Image();
        const QSize size = fit.FitFor(page.size(), 0);
        const QImage whole = ScaleLevel(page, size, QImage::Format_RGB32);
        EXPECT_EQ(whole.size(), size);
        const QImage onTheWay = reader.TakeFitPicture();
        if (!onTheWay.isNull()) {
            EXPECT_EQ(onTheWay, whole);
        }
        painter.drawImage(0, 0, whole);
    } else if (kind == "dxf") {
        MessageBoxRecorder boxes;
        DxfLibrary library(false);
        QRect client(0, 0, 640, 480);
        library.Action(0, &client, nullptr, 0);
        ASSERT_NE(library.DwgOpen(path, nullptr, nullptr), 0);
        QRect extent;
        library.Draw(painter, &extent, false);
        library.Draw(painter, &extent, false);
        // Drawn in part, and said so once, naming the file.
        ASSERT_TRUE(library.Drawing()->Partial());
        ASSERT_EQ(boxes.texts().size(), 1);
        EXPECT_TRUE(boxes.texts().front().contains(QFileInfo(path).fileName()));
    } else {
        MetafileReader reader;
        const QByteArray data = kind == "pens" ? testfiles::ManyPensMetafile() : testfiles::Read(path);
        ASSERT_EQ(reader.Open({data, {}}), LoadOk);
        reader.Fit(canvas.size());
        reader.Paint(painter, canvas.size(), nullptr);
    }
}

// Run by the parent only: limits itself, then opens the file of its case.
TEST(ReaderBudgetChild, OpensWithinItsLimits) {
    const char *kind = std::getenv("PELMORA_BUDGET_KIND");
    if (!kind)
        GTEST_SKIP() << "run by ReaderBudget in a child process";
    testfiles::LimitChildCpu();
#if !defined(__SANITIZE_ADDRESS__)
    // The sanitizer reserves terabytes of address space for its shadow: there the parent weighs the
    // child's resident memory instead.
    const rlimit memory{rlim_t(kMemoryBytes), rlim_t(kMemoryBytes)};
    ASSERT_EQ(setrlimit(RLIMIT_AS, &memory), 0);
#endif
    const double start = testfiles::ProcessCpuSeconds();
    OpenAndPaint(kind, QString::fromLocal8Bit(std::getenv("PELMORA_BUDGET_FILE")));
    testfiles::ReportWorkCpu(testfiles::ProcessCpuSeconds() - start);
}

struct BudgetCase {
    const char *name;
    const char *kind;
    const char *file; // under tests/data/drawing/budget; none for a metafile made here
};

void PrintTo(const BudgetCase &c, std::ostream *os) {
    *os << c.name;
}

class ReaderBudget : public testing::TestWithParam<BudgetCase> {};

TEST_P(ReaderBudget, OpensWithinTenSecondsAnd512MB) {
    const BudgetCase &c = GetParam();
    const QString path = c.file ? BudgetFile(c.file) : QString();
    if (c.file) {
        ASSERT_TRUE(testfiles::Exists(path));
    }
    const testfiles::BudgetChild child = testfiles::RunBudgetChild(
        "ReaderBudgetChild.OpensWithinItsLimits",
        {std::string("PELMORA_BUDGET_KIND=") + c.kind, "PELMORA_BUDGET_FILE=" + path.toStdString()},
        kCpuLimitSeconds, kHangSeconds);
    ASSERT_TRUE(child.started);
    RecordProperty("cpu_seconds", std::to_string(child.workCpu));
    RecordProperty("process_cpu_seconds", std::to_string(child.processCpu));
    RecordProperty("peak_resident_mb", std::to_string(child.peakResidentKb / 1024));
    ASSERT_FALSE(child.hung) << c.name << ": still running after " << kHangSeconds << " s";
    ASSERT_TRUE(WIFEXITED(child.status))
        << c.name << ": ended by signal " << (WIFSIGNALED(child.status) ? WTERMSIG(child.status) : 0)
        << " after " << child.processCpu << " s of processor time";
    EXPECT_EQ(WEXITSTATUS(child.status), 0) << c.name << ": the child's checks failed";
    ASSERT_GE(child.workCpu, 0) << c.name << ": the child reported no time";
    EXPECT_LT(child.workCpu, kCpuSeconds) << c.name;
    EXPECT_LT(child.peakResidentKb * 1024L, kMemoryBytes) << c.name;
}

// How each file was made: tests/data/drawing/budget/make_budget_files.py.
INSTANTIATE_TEST_SUITE_P(Files, ReaderBudget,
                         testing::Values(BudgetCase{"faxRowOf2pow28", "raster", "wide_g4.tif"},
                                         BudgetCase{"deflateRowOf2pow28", "raster", "wide_deflate.tif"},
                                         BudgetCase{"dxfThreeLevelsOfMinserts", "dxf", "nested_minserts.dxf"},
                                         BudgetCase{"metafileClipRecords", "metafile", "clip_records.qq"},
                                         BudgetCase{"metafile65535Pens", "pens", nullptr}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
