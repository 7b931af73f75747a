// The processor time of a unit of the readers' work meter (drawbudget::kWorkUnits, about 25 ns each)
// for each kind of work a DXF paint and a JPEG decode charge: a drawing of one kind painted at fit in
// 640 x 480 on a meter of its own, its time divided by the units it took. A kind whose unit costs
// far more than the others lets a file of that kind run past the budget's second. Compare CPU times:
// the machine may be shared.
#include "drawing/draw_budget.h"
#include "drawing/dxf/dxf_drawing.h"
#include "drawing/raster/image_raster_reader.h"
#include "tests/support/crafted_dxfs.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>
#include <random>

namespace {

QByteArray Entities(const QByteArray &entities) {
    return "0\nSECTION\n2\nENTITIES\n" + entities + "0\nENDSEC\n0\nEOF\n";
}

QByteArray N(double v) {
    return QByteArray::number(v, 'f', 3);
}

// 20,000 lines of every length across a drawing of 1000 x 1000.
QByteArray Lines() {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> at(0, 1000);
    QByteArray e;
    for (int i = 0; i < 20000; ++i)
        e += "0\nLINE\n8\n0\n10\n" + N(at(rng)) + "\n20\n" + N(at(rng)) + "\n11\n" + N(at(rng)) + "\n21\n" +
             N(at(rng)) + "\n";
    return Entities(e);
}

// 20,000 short lines: points more than pixels.
QByteArray ShortLines() {
    std::mt19937 rng(8);
    std::uniform_real_distribution<double> at(0, 1000);
    QByteArray e;
    for (int i = 0; i < 20000; ++i) {
        const double x = at(rng), y = at(rng);
        e +=
            "0\nLINE\n8\n0\n10\n" + N(x) + "\n20\n" + N(y) + "\n11\n" + N(x + 1) + "\n21\n" + N(y + 1) + "\n";
    }
    return Entities(e);
}

// 2,000 solids of every size.
QByteArray Solids() {
    std::mt19937 rng(9);
    std::uniform_real_distribution<double> at(0, 1000), size(1, 300);
    QByteArray e;
    for (int i = 0; i < 2000; ++i) {
        const double x = at(rng), y = at(rng), s = size(rng);
        e += "0\nSOLID\n8\n0\n10\n" + N(x) + "\n20\n" + N(y) + "\n11\n" + N(x + s) + "\n21\n" + N(y) +
             "\n12\n" + N(x) + "\n22\n" + N(y + s) + "\n13\n" + N(x + s) + "\n23\n" + N(y + s) + "\n";
    }
    return Entities(e);
}

// 3,000 texts of 20 characters at heights of 5 to 40 pixels.
QByteArray Texts() {
    std::mt19937 rng(10);
    std::uniform_real_distribution<double> at(0, 1000), height(8, 60);
    QByteArray e;
    for (int i = 0; i < 3000; ++i)
        e += "0\nTEXT\n8\n0\n10\n" + N(at(rng)) + "\n20\n" + N(at(rng)) + "\n40\n" + N(height(rng)) +
             "\n1\nABCDEFGHIJ0123456789\n";
    return Entities(e + "0\nPOINT\n8\n0\n10\n0\n20\n0\n0\nPOINT\n8\n0\n10\n1000\n20\n1000\n");
}

// A block of 50 lines placed 100 x 100 times.
QByteArray Inserts() {
    QByteArray block;
    for (int i = 0; i < 50; ++i)
        block += "0\nLINE\n8\n0\n10\n0\n20\n" + N(i * 0.2) + "\n11\n8\n21\n" + N(i * 0.2) + "\n";
    return testfiles::DxfWithBlocks(
        testfiles::DxfBlockOf("A", block),
        "0\nINSERT\n8\n0\n2\nA\n10\n0\n20\n0\n30\n0\n70\n100\n71\n100\n44\n10\n45\n10\n");
}

const std::function<QByteArray()> kDxfKinds[] = {Lines,
                                                 ShortLines,
                                                 Solids,
                                                 Texts,
                                                 Inserts,
                                                 [] { return testfiles::DxfHatchOfManyLoops(1500, 3); },
                                                 [] { return testfiles::DxfHatchOfManyLoops(20, 30); },
                                                 [] { return testfiles::DxfHatchOfManyLoops(1500, 20); }};
const char *const kDxfNames[] = {"lines",   "short_lines",      "solids",          "texts",
                                 "inserts", "hatch_many_loops", "hatch_few_loops", "hatch_many_loops_20x20"};

void BM_DxfPaintPerUnit(benchmark::State &state) {
    DxfDrawing drawing;
    if (!drawing.ReadText(kDxfKinds[state.range(0)]())) {
        state.SkipWithError("not read");
        return;
    }
    state.SetLabel(kDxfNames[state.range(0)]);
    QImage canvas(640, 480, QImage::Format_RGB32);
    const QRectF box = drawing.Extents();
    const double s = std::min(600 / box.width(), 440 / box.height());
    const QTransform world =
        QTransform::fromTranslate(20, 460).scale(s, -s).translate(-box.left(), -box.top());
    std::int64_t units = 0;
    for (auto _ : state) {
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::Antialiasing); // as the vector library paints
        drawbudget::WorkMeter meter(std::int64_t(1) << 50);
        drawing.Paint(painter, world, false, &meter);
        units += (std::int64_t(1) << 50) - meter.Left();
    }
    state.counters["units"] = double(units) / double(state.iterations());
    // Seconds per 1e9 units: nanoseconds a unit.
    state.counters["ns_per_unit"] =
        benchmark::Counter(double(units) / 1e9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DxfPaintPerUnit)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);

// A JPEG decoded: six units a block decoded from a scan and six a block made into pixels.
void BM_JpegPerUnit(benchmark::State &state) {
    QImage picture(2000, 2000, QImage::Format_RGB32);
    std::mt19937 rng(11);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x & 255, y & 255, int(rng() & 63)));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(state.range(0) == 1);
    writer.write(picture);
    const QByteArray data = buffer.data();
    state.SetLabel(state.range(0) == 1 ? "jpeg_progressive" : "jpeg_baseline");
    // Blocks of luma; 4:2:0 adds one of each chroma for four of them.
    const double luma = 2000.0 / 8 * 2000 / 8;
    for (auto _ : state) {
        ImageRasterReader reader;
        benchmark::DoNotOptimize(reader.Open({data, {}}));
    }
    // The output pass (every block once) and each scan's blocks: once for a baseline file, and for
    // libjpeg's simple progression the ten scans of the writer (DC twice, luma's AC four times,
    // each chroma's AC twice).
    const double units =
        6 * (luma * 1.5 + (state.range(0) == 1 ? luma * (1.5 * 2 + 4 + 0.25 * 4) : luma * 1.5));
    state.counters["units"] = units;
    state.counters["ns_per_unit"] = benchmark::Counter(
        units * double(state.iterations()) / 1e9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_JpegPerUnit)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
