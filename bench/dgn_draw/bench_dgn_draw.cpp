// Painting a few thousand elements' primitives through the display device into a 2000 x 1500 image.
#include "dgn/draw_display.h"
#include "dgn/draw_extents.h"
#include "dgn/draw_palette.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

using namespace dgn;

namespace {

constexpr int Width = 2000, Height = 1500;

struct Element {
    int kind; // 0 line, 1 line string, 2 shape, 3 arc, 4 ellipse, 5 filled shape
    uint32_t colour, weight, style;
    std::vector<GPOINT2> points;
    GELA2 arc;
};

// A fixed drawing of a few thousand elements over a 100000 x 75000 unit sheet.
const std::vector<Element> &Drawing() {
    static const std::vector<Element> elements = [] {
        std::mt19937 rng(42);
        std::uniform_real_distribution<double> x(0, 100000), y(0, 75000), r(200, 4000), a(0, 6.28);
        std::vector<Element> out;
        for (int i = 0; i < 4000; ++i) {
            Element e{};
            e.kind = i % 6;
            e.colour = uint32_t(i % 16);
            e.weight = uint32_t(i % 4);
            e.style = i % 5 == 0 ? uint32_t(1 + i % 7) : 0;
            const double cx = x(rng), cy = y(rng), rad = r(rng);
            const int n = e.kind == 1 ? 20 : 5;
            for (int k = 0; k < n; ++k) {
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
        auto *pts = const_cast<GPOINT2 *>(e.points.data());
        switch (e.kind) {
        case 0: {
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
            d->SetFillColor(e.colour + 16);
            d->BeginFill(nullptr);
            d->DrawShape2D(unsigned(e.points.size()), pts);
            d->EndFill(nullptr);
            break;
        }
    }
}

GEXTENTS Extents() {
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

} // namespace

BENCHMARK_MAIN();
