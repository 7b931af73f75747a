// Painting through the display device into a 2000 x 1500 image: a few thousand generated primitives,
// and real sheets whose texts are most of the work (with GDAL rasterising the version 7 sheet's
// features beside it as a loose anchor; GDAL reads no version 8 file).
#include "dgn/dgn.h"
#include "dgn/draw_display.h"
#include "dgn/draw_extents.h"
#include "dgn/draw_palette.h"

#include <QtCore/QFile>
#include <QtGui/QGuiApplication>

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <vector>

#ifdef PELMORA_BENCH_GDAL
#include <gdal.h>
#include <gdal_alg.h>
#include <ogr_api.h>
#endif

using namespace dgn;

namespace {

constexpr int Width = 2000, Height = 1500;

// One generated primitive. points and arc are filled for every kind, and DrawAll picks what the
// kind needs.
struct Element {
    int kind; // 0 line, 1 line string, 2 shape, 3 arc, 4 ellipse, 5 filled shape
    uint32_t colour, weight, style;
    std::vector<GPOINT2> points;
    GELA2 arc;
};

// A fixed drawing of a few thousand elements over a 100000 x 75000 unit sheet.
const std::vector<Element> &Drawing() {
    static const std::vector<Element> elements = [] {
        // The fixed seed gives the same drawing on each run, so times can be compared between
        // runs.
        std::mt19937 rng(42);
        std::uniform_real_distribution<double> x(0, 100000), y(0, 75000), r(200, 4000), a(0, 6.28);
        std::vector<Element> out;
        for (int i = 0; i < 4000; ++i) {
            Element e{};
            e.kind = i % 6;
            e.colour = uint32_t(i % 16);
            e.weight = uint32_t(i % 4);
            // Every fifth element gets a style from 1 to 7: i = 5 gives 1 + 5 = 6, i = 10 gives 1
            // + 3 = 4; the others stay at 0.
            e.style = i % 5 == 0 ? uint32_t(1 + i % 7) : 0;
            const double cx = x(rng), cy = y(rng), rad = r(rng);
            const int n = e.kind == 1 ? 20 : 5;
            for (int k = 0; k < n; ++k) {
                // Dividing by n - 1 brings the last point round to the first angle. With n = 5 the
                // angles are quarter turns, so the points form a closed diamond reaching 0.6 * rad
                // sideways and rad up and down; with n = 20 the last k is odd, its factor is 1
                // instead of 0.6, and the line string stays open.
                const double t = 6.283185307 * k / (n - 1);
                e.points.push_back({cx + rad * std::cos(t) * (k % 2 ? 1 : 0.6), cy + rad * std::sin(t)});
            }
            e.arc = {a(rng), a(rng), rad, rad * 0.6, a(rng), {cx, cy}};
            out.push_back(std::move(e));
        }
        return out;
    }();
    return elements;
}

void DrawAll(IGDevice *d) {
    for (const Element &e : Drawing()) {
        d->SetColor(e.colour);
        d->SetWeight(e.weight);
        d->SetStyle(e.style);
        // The device interface takes non-const points while the drawing is shared by every pass,
        // so a device must not write through pts.
        auto *pts = const_cast<GPOINT2 *>(e.points.data());
        switch (e.kind) {
        case 0: {
            // Points 0 and 2 are half a turn apart, so the line runs level through the centre.
            GLINE2 l{e.points[0], e.points[2]};
            d->DrawLine2D(&l);
            break;
        }
        case 1:
            d->DrawLineString2D(unsigned(e.points.size()), pts);
            break;
        case 2:
            d->DrawShape2D(unsigned(e.points.size()), pts);
            break;
        case 3: {
            GELA2 arc = e.arc;
            d->DrawArc2D(&arc);
            break;
        }
        case 4: {
            GELIP2 el{e.arc.a, e.arc.b, e.arc.rot, e.arc.center};
            d->DrawEllipse2D(&el);
            break;
        }
        default:
            // Outlines use colours 0 to 15, so the fill takes 16 to 31 and never shares its
            // outline's index.
            d->SetFillColor(e.colour + 16);
            d->BeginFill(nullptr);
            d->DrawShape2D(unsigned(e.points.size()), pts);
            d->EndFill(nullptr);
            break;
        }
    }
}

GEXTENTS Extents() {
    // Measuring goes through the same DrawAll as painting, so the box belongs to the very geometry
    // that is painted. The extents are copied out before x is destroyed.
    std::unique_ptr<IGExtents> x(IGExtents::Make());
    DrawAll(x.get());
    return *x->GetExtents();
}

void BM_DisplayDevice(benchmark::State &state) {
    BindPalette(nullptr);
    const GEXTENTS box = Extents();
    QImage image(Width, Height, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&image);
        const RECT client{0, 0, Width, Height};
        std::unique_ptr<IGDraw> d(IGDraw::Make(&painter, &client, true));
        d->SetBackground(0);
        d->SetMode(2);
        d->FitExtents(&box);
        DrawAll(d.get());
        d->Finish(0, 1);
        // The device was made with a pointer to painter, so it goes first; ending the painter then
        // leaves the image free to be read.
        d.reset();
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["elements"] = double(Drawing().size());
    state.SetItemsProcessed(state.iterations() * int64_t(Drawing().size()));
}
BENCHMARK(BM_DisplayDevice)->Unit(benchmark::kMillisecond);

// Reference: the measuring pass alone, the cost of walking the same geometry without painting.
void BM_ExtentsDevice(benchmark::State &state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(Extents());
    state.SetItemsProcessed(state.iterations() * int64_t(Drawing().size()));
}
BENCHMARK(BM_ExtentsDevice)->Unit(benchmark::kMillisecond);

// ---- real sheets

const QString kOutside = PELMORA_OUTSIDE_DATA;

// A sheet held for the whole run; a null file marks one that could not be opened.
struct Sheet {
    IDgnFile *file = nullptr;
    int model = 0;
    GEXTENTS box{};
};

// Opened once for the run, its extents measured once; the active model when `model` is negative.
const Sheet &OpenSheet(const QString &relative, int model) {
    // The key holds the model as asked for, so -1 and 0 of one file are separate entries, each
    // with its own open file, even when 0 is the active model. A failed open is kept too and not
    // tried again.
    static std::map<std::pair<QString, int>, Sheet> sheets;
    auto it = sheets.find({relative, model});
    if (it != sheets.end())
        return it->second;
    static const bool started = DgnTkInit(97, false);
    (void)started;
    Sheet s;
    s.file = IDgnFile::Make();
    if (!s.file->Open(kOutside + "/" + relative))
        s.file = nullptr;
    else {
        s.model = model < 0 ? s.file->GetActiveModel() : model;
        s.file->GetExtents(s.model, &s.box);
    }
    // std::map keeps its elements in place as others are added, so the reference handed out stays
    // valid.
    return sheets.emplace(std::make_pair(relative, model), s).first->second;
}

// The drawing window's walk: displayed graphics of the model, each drawing itself. With
// `textOnly` only the texts and text nodes are drawn.
int DrawSheet(IDgnFile *file, int model, IGDevice *device, bool textOnly) {
    device->AttachFile(file);
    std::unique_ptr<IEnumRecords> records(file->MakeEnum(nullptr));
    records->DisplayedGraphicsOnly();
    records->SkipNonModel();
    records->SetModel(model);
    int drawn = 0;
    while (IRecord *r = records->Next()) {
        if (textOnly && r->GetType() != 17 && r->GetType() != 7)
            continue;
        if (auto *e = dynamic_cast<IEntity *>(r)) {
            e->Draw(records->GetWalker(), device);
            ++drawn;
        }
    }
    return drawn;
}

void BM_Sheet(benchmark::State &state, const char *relative, int model, bool textOnly) {
    // Opening and measuring happen here, outside the timed loop; later cases with the same file
    // and model get the kept sheet.
    const Sheet &sheet = OpenSheet(relative, model);
    if (!sheet.file) {
        state.SkipWithError("cannot open the sheet");
        return;
    }
    QImage image(Width, Height, QImage::Format_RGB32);
    int drawn = 0;
    for (auto _ : state) {
        // Starting each round from black keeps the last round's picture from showing through.
        image.fill(Qt::black);
        QPainter painter(&image);
        const RECT client{0, 0, Width, Height};
        std::unique_ptr<IGDraw> d(IGDraw::Make(&painter, &client, false));
        d->FitExtents(&sheet.box);
        drawn = DrawSheet(sheet.file, sheet.model, d.get(), textOnly);
        d.reset();
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["elements"] = double(drawn);
}
// Each sheet is timed whole and with its texts alone, so the pair shows the texts' share of the
// work.
BENCHMARK_CAPTURE(BM_Sheet, v7_samp15, "dgn7/samp15.dgn", -1, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Sheet, v7_samp15_texts, "dgn7/samp15.dgn", -1, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Sheet, v8_Sample, "dgn8/Sample.dgn", -1, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Sheet, v8_Sample_texts, "dgn8/Sample.dgn", -1, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Sheet, v8_Sample_model0, "dgn8/Sample.dgn", 0, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Sheet, v8_Sample_model0_texts, "dgn8/Sample.dgn", 0, true)
    ->Unit(benchmark::kMillisecond);

#ifdef PELMORA_BENCH_GDAL
// GDAL rasterising every feature of the version 7 sheet into a byte raster of the same size, the
// file opened once; a loose anchor, since GDAL draws no text glyphs and no symbology.
void BM_GdalRasterize(benchmark::State &state, const char *relative) {
    GDALAllRegister();
    const QByteArray path = QFile::encodeName(kOutside + "/" + relative);
    const char *drivers[] = {"DGN", nullptr};
    GDALDatasetH vector =
        GDALOpenEx(path.constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY, drivers, nullptr, nullptr);
    if (!vector) {
        state.SkipWithError("GDAL cannot open");
        return;
    }
    OGRLayerH layer = GDALDatasetGetLayer(vector, 0);
    OGREnvelope env;
    OGR_L_GetExtent(layer, &env, TRUE);
    GDALDriverH mem = GDALGetDriverByName("MEM");
    int features = 0;
    for (auto _ : state) {
        GDALDatasetH raster = GDALCreate(mem, "", Width, Height, 1, GDT_Byte, nullptr);
        const double sx = (env.MaxX - env.MinX) / Width, sy = (env.MaxY - env.MinY) / Height;
        // The larger of the two units-per-pixel ratios fits the whole extent, and 1.04 adds a
        // margin: 4000 x 1500 units give 2 and 1, so scale is 2.08 and the raster covers 4160 x
        // 3120.
        const double scale = std::max(sx, sy) * 1.04;
        // The origin is the top left corner, and the row step is negative because rows run down
        // while y grows upward.
        double transform[6] = {env.MinX, scale, 0, env.MaxY, 0, -scale};
        GDALSetGeoTransform(raster, transform);
        int band = 1;
        double burn = 255;
        OGR_L_ResetReading(layer);
        GDALRasterizeLayers(raster, 1, &band, 1, &layer, nullptr, nullptr, &burn, nullptr, nullptr, nullptr);
        features = int(OGR_L_GetFeatureCount(layer, TRUE));
        GDALClose(raster);
    }
    GDALClose(vector);
    state.counters["features"] = features;
}
BENCHMARK_CAPTURE(BM_GdalRasterize, v7_samp15, "dgn7/samp15.dgn")->Unit(benchmark::kMillisecond);
#endif

} // namespace

// Text through TrueType faces needs the application object.
int main(int argc, char **argv) {
    QGuiApplication app(argc, argv);
    // QGuiApplication has already taken Qt's own options out of argv and Initialize takes out the
    // benchmark's, so whatever is left is unknown and stops the run with 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
