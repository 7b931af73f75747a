// Readers keep to a budget of time and memory bounded by what they show: a file of a few hundred
// bytes that claims a huge page, a deep expansion of inserts or tens of thousands of records opens
// (or is refused) in a child process within a budget of work counted by the readers' meters
// (drawbudget::WorkMeter, the same on any machine), 10 s of processor time for the work (a bound that
// holds on a machine twice as slow as the ones the cases take under 5 s on, sanitizers on) and 512 MB
// of peak resident memory, its address space not limited. The wall clock, which other work on a loaded
// machine stretches, only guards against a hang.
#include "drawing_test_support.h"

#include "tests/dgn/budget_designs.h"

#include "dgn/draw_budget.h"
#include "drawing/dgnpage/dgn_page_reader.h"
#include "drawing/draw_options.h"
#include "drawing/dxf/dxf_drawing.h"
#include "drawing/dxf/dxf_library.h"
#include "drawing/pel_draw_doc.h"
#include "drawing/pel_draw_window.h"
#include "drawing/raster/image_raster_reader.h"
#include "drawing/raster_scale.h"
#include "drawing/wmf/metafile_reader.h"
#include "platform/message_box.h"
#include "tests/support/budget_files.h"
#include "tests/support/outside_files.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr double kCpuSeconds = 10;
// The work of a case: its open, its measure and each of its paints take at most a budget of the meter.
constexpr long long kWorkUnits = 8 * drawbudget::kWorkUnits;
constexpr long kMemoryBytes = 512L * 1024 * 1024;
// A runaway's end (processor time) and a hang's (wall clock), both well above the budget.
constexpr int kCpuLimitSeconds = 60;
constexpr int kHangSeconds = 300;

QString BudgetFile(const char *name) {
    return testfiles::DataDir() + QStringLiteral("/drawing/budget/") + QLatin1String(name);
}

// A raster page as the viewer shows it: opened in a drawing window of 640 x 480 at its fit, then
// zoomed in step by step to its full level and out again, each level made and painted.
void OpenAndPaintRaster(const QString &path) {
    drawtest::FileInDrawingWindow opened(path);
    TPelDrawWindow &w = opened.window;
    w.LoadDrawing();
    drawtest::Rendered(w);
    const QPoint centre(320, 240);
    for (int step = 0; step < 6 && w.DrawingLoaded; ++step) {
        w.ZoomIn(centre, false);
        drawtest::Rendered(w);
    }
    for (int step = 0; step < 6 && w.DrawingLoaded; ++step) {
        w.ZoomOut(centre, false);
        drawtest::Rendered(w);
    }
    for (int level = 0; level < 6 && w.DrawingLoaded && w.DrawingType == DrawingOwnRaster; ++level)
        w.LevelImage(level);
    // Refused or shown, at most one box about it.
    EXPECT_LE(opened.boxes.texts().size(), 1)
        << opened.boxes.texts().join(QStringLiteral(" | ")).toStdString();
}

// What the child does with a case: open the file as the window would and paint it.
void OpenAndPaint(const std::string &kind, const QString &path) {
    QImage canvas(640, 480, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    if (kind == "raster") {
        OpenAndPaintRaster(path);
    } else if (kind == "dxf") {
        MessageBoxRecorder boxes;
        DxfLibrary library(false);
        QRect client(0, 0, 640, 480);
        library.Action(0, &client, nullptr, 0);
        ASSERT_NE(library.DwgOpen(path, nullptr, nullptr), 0);
        QRect extent;
        library.Draw(painter, &extent, false);
        // Zoomed in at the centre, as the window's zoom does, and painted again.
        QPoint centre(320, 240);
        library.Action(2, nullptr, &centre, 2.0);
        library.Draw(painter, &extent, false);
        // Drawn in part and said so once, naming the file; or drawn whole without a word.
        if (library.Drawing()->Partial()) {
            ASSERT_EQ(boxes.texts().size(), 1);
            EXPECT_TRUE(boxes.texts().front().contains(QFileInfo(path).fileName()));
        } else {
            EXPECT_TRUE(boxes.texts().isEmpty());
        }
        // Counts claimed beyond what the entities hold bound what is read: every entity is kept.
        if (QFileInfo(path).fileName().startsWith(QLatin1String("dxfClaimedCounts"))) {
            EXPECT_EQ(library.Drawing()->Refused(), 0);
            EXPECT_EQ(library.Drawing()->EntityCount(), 5);
        }
    } else if (kind == "dgn") {
        MessageBoxRecorder boxes;
        DgnPageReader reader;
        const QSize client(640, 480);
        reader.Resized(client);
        ASSERT_EQ(reader.Open({QByteArray(), path}), LoadOk);
        reader.Paint(painter, client, nullptr);
        reader.ZoomAbout(QPoint(320, 240), 2.0, client);
        reader.Paint(painter, client, nullptr);
        // Read and drawn in part and said once, naming the file; or whole without a word.
        const QString name = QFileInfo(path).fileName();
        EXPECT_LE(boxes.texts().size(), 1);
        for (const QString &text : boxes.texts())
            EXPECT_TRUE(text.contains(name)) << text.toStdString();
        // Stream entries of one blob are read once, whole, and arcs of many turns drawn as one turn;
        // streams of their own stop at the memory, shared cells nested wide and deep at the work.
        if (name.startsWith(QLatin1String("dgnStreamsOfOneBlob")) ||
            name.startsWith(QLatin1String("dgnArcs")))
            EXPECT_TRUE(boxes.texts().isEmpty());
        else
            EXPECT_EQ(boxes.texts().size(), 1);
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
    // No limit on the address space: an allocation refused at a limit would hide what the program
    // makes without one. The parent weighs the child's peak resident memory.
    testfiles::LimitChildCpu();
    const double start = testfiles::ProcessCpuSeconds();
    const long long units = drawbudget::TakenInProcess.load();
    OpenAndPaint(kind, QString::fromLocal8Bit(std::getenv("PELMORA_BUDGET_FILE")));
    testfiles::ReportWorkCpu(testfiles::ProcessCpuSeconds() - start,
                             drawbudget::TakenInProcess.load() - units);
}

struct BudgetCase {
    const char *name;
    const char *kind;
    const char *file;          // under tests/data/drawing/budget, or the name of the file made here
    QByteArray (*make)() = {}; // the crafted file, made by the test
};

void PrintTo(const BudgetCase &c, std::ostream *os) {
    *os << c.name;
}

class ReaderBudget : public testing::TestWithParam<BudgetCase> {};

TEST_P(ReaderBudget, OpensWithinTenSecondsAnd512MB) {
    const BudgetCase &c = GetParam();
    QTemporaryDir made;
    QString path = c.file ? BudgetFile(c.file) : QString();
    if (c.make) {
        path = made.filePath(QLatin1String(c.name) + QLatin1String(c.file));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const QByteArray bytes = c.make();
        ASSERT_FALSE(bytes.isEmpty()) << c.name;
        ASSERT_EQ(f.write(bytes), bytes.size());
    } else if (c.file) {
        ASSERT_TRUE(testfiles::Exists(path));
    }
    const testfiles::BudgetChild child = testfiles::RunBudgetChild(
        "ReaderBudgetChild.OpensWithinItsLimits",
        {std::string("PELMORA_BUDGET_KIND=") + c.kind, "PELMORA_BUDGET_FILE=" + path.toStdString()},
        kCpuLimitSeconds, kHangSeconds);
    ASSERT_TRUE(child.started);
    RecordProperty("cpu_seconds", std::to_string(child.workCpu));
    RecordProperty("work_units", std::to_string(child.workUnits));
    RecordProperty("process_cpu_seconds", std::to_string(child.processCpu));
    RecordProperty("peak_resident_mb", std::to_string(child.peakResidentKb / 1024));
    ASSERT_FALSE(child.hung) << c.name << ": still running after " << kHangSeconds << " s";
    ASSERT_TRUE(WIFEXITED(child.status))
        << c.name << ": ended by signal " << (WIFSIGNALED(child.status) ? WTERMSIG(child.status) : 0)
        << " after " << child.processCpu << " s of processor time";
    EXPECT_EQ(WEXITSTATUS(child.status), 0) << c.name << ": the child's checks failed";
    ASSERT_GE(child.workCpu, 0) << c.name << ": the child reported no time";
    EXPECT_LE(child.workUnits, kWorkUnits) << c.name;
    EXPECT_LT(child.workCpu, kCpuSeconds) << c.name << " (" << child.workUnits << " units of work)";
    EXPECT_LT(child.peakResidentKb * 1024L, kMemoryBytes) << c.name;
}

// How each kept file was made: tests/data/drawing/budget/make_budget_files.py; the others are
// made by tests/support/budget_files.h.
INSTANTIATE_TEST_SUITE_P(
    Files, ReaderBudget,
    testing::Values(
        BudgetCase{"faxRowOf2pow28", "raster", "wide_g4.tif"},
        BudgetCase{"deflateRowOf2pow28", "raster", "wide_deflate.tif"},
        BudgetCase{"tiffWideDeflate", "raster", ".tif", testfiles::WideDeflateTiff},
        BudgetCase{"tiffTiledG4", "raster", ".tif", testfiles::TiledG4Tiff},
        BudgetCase{"tiffStripsOnOneBlob", "raster", ".tif", testfiles::StripsOnOneBlobTiff},
        BudgetCase{"tiffJpegClaim", "raster", ".tif", testfiles::JpegClaimTiff},
        BudgetCase{"dxfThreeLevelsOfMinserts", "dxf", "nested_minserts.dxf"},
        BudgetCase{"dxfClaimedCounts", "dxf", ".dxf", testfiles::DxfClaimedCounts},
        BudgetCase{"dxfManyMinserts", "dxf", ".dxf", testfiles::DxfManyMinserts},
        BudgetCase{"dxfNestedCirclesOnOneSpot", "dxf", ".dxf", testfiles::DxfNestedCirclesOnOneSpot},
        BudgetCase{"dxfBulgedBlock", "dxf", ".dxf", testfiles::DxfBulgedBlock},
        BudgetCase{"dxfEndlessCodes", "dxf", ".dxf", testfiles::DxfEndlessCodes},
        BudgetCase{"metafileClipRecords", "metafile", "clip_records.qq"},
        BudgetCase{"metafile65535Pens", "pens", nullptr},
        BudgetCase{"metafileSelfCrossingPolygon", "metafile", ".qq", testfiles::SelfCrossingPolygonMetafile},
        BudgetCase{"metafileGiantText", "metafile", ".qq", testfiles::GiantTextMetafile},
        BudgetCase{"dgnStreamsOfOneBlob", "dgn", ".dgn",
                   [] { return budgetdesigns::StreamsOfOneBlob(true); }},
        BudgetCase{"dgnStreamsNumberedApart", "dgn", ".dgn",
                   [] { return budgetdesigns::StreamsOfOneBlob(false); }},
        BudgetCase{"dgnNestedSharedCells", "dgn", ".dgn", [] { return budgetdesigns::NestedSharedCells(); }},
        BudgetCase{"dgnArcsOfManyTurns", "dgn", ".dgn", [] { return budgetdesigns::ManyTurnArcs(); }}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
