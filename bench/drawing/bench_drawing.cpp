// An A3 page at 300 dpi (4960 x 3508): our Modified Huffman decoder against libtiff decoding the
// same page stored as a CCITT RLE TIFF, the zoom levels made from the full page, and the window's
// repaint at fit and at the full level; beside that repaint, one paint of the outside Sample.dgn at
// fit and of a DXF drawing of a few thousand entities, in a window of the same size. An A4 page at
// 300 dpi stored as a one-bit G4 TIFF: opened and shown at fit in the window, against libtiff
// decoding the same page into a one-bit buffer (from the file, and from the same bytes in memory),
// with the open's peak of heap bytes; BM_TiffA4InTurns times the three in turns and gives the
// ratios. BM_BudgetFiles opens and paints the small files that hold the readers to their budgets.
// Compare CPU times: the machine may be shared.
#include "drawing/dgnpage/dgn_page_reader.h"
#include "drawing/draw_options.h"
#include "drawing/dxf/dxf_drawing.h"
#include "drawing/dxf/dxf_library.h"
#include "drawing/pel_draw_window.h"
#include "drawing/pp/pp_reader.h"
#include "drawing/raster/image_raster_reader.h"
#include "drawing/raster_scale.h"
#include "drawing/raster_zoom.h"
#include "drawing/wmf/metafile_reader.h"
#include "tests/support/budget_files.h"
#include "tools/mkcatalogue/demo_drawings.h"
#include "tools/ppencode/pp_encoder.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>

#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <ctime>
#include <functional>
#include <malloc.h>
#include <vector>

// Heap bytes in use and their peak, counted by wrapping the C allocator (not under the sanitizers,
// which wrap it themselves).
#if !defined(__SANITIZE_ADDRESS__)
#define PELMORA_COUNT_HEAP 1
extern "C" {
void *__libc_malloc(size_t);
void *__libc_calloc(size_t, size_t);
void *__libc_realloc(void *, size_t);
void __libc_free(void *);
}
namespace {
std::atomic<long long> g_live{0}, g_peak{0};
void Grow(long long n) {
    const long long now = g_live.fetch_add(n) + n;
    long long peak = g_peak.load();
    while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
    }
}
} // namespace
extern "C" {
void *malloc(size_t n) {
    void *p = __libc_malloc(n);
    if (p)
        Grow((long long)malloc_usable_size(p));
    return p;
}
void *calloc(size_t n, size_t size) {
    void *p = __libc_calloc(n, size);
    if (p)
        Grow((long long)malloc_usable_size(p));
    return p;
}
void *realloc(void *old, size_t n) {
    const long long before = old ? (long long)malloc_usable_size(old) : 0;
    void *p = __libc_realloc(old, n);
    if (p) {
        Grow(-before);
        Grow((long long)malloc_usable_size(p));
    } else if (n == 0) {
        Grow(-before);
    }
    return p;
}
void free(void *p) {
    if (p)
        Grow(-(long long)malloc_usable_size(p));
    __libc_free(p);
}
}
#endif

namespace {

struct Page {
    QImage mono;
    QByteArray pp;
    QString tiff;
    RasterHeader header;
};

const Page &ThePage() {
    static const Page page = [] {
        Page p;
        QList<int> items;
        for (int i = 1; i <= 12; ++i)
            items.append(i);
        p.mono = DemoPageImage(4960, 3508, 1, items);
        p.pp = EncodePp(p.mono);
        ParseRasterHeader(p.pp, p.header);
        const QString dir =
            qEnvironmentVariable("PELMORA_BENCH_DATA", QStringLiteral(PELMORA_BINARY_DIR "/bench-data"));
        QDir().mkpath(dir);
        p.tiff = dir + QStringLiteral("/a3-300dpi-rle.tif");
        TIFF *t = TIFFOpen(p.tiff.toLocal8Bit().constData(), "w");
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 4960);
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, 3508);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_CCITTRLE);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 3508);
        std::vector<quint8> row(620);
        for (int y = 0; y < 3508; ++y) {
            const uchar *s = p.mono.constScanLine(y);
            for (int i = 0; i < 620; ++i)
                row[std::size_t(i)] = quint8(~s[i]);
            TIFFWriteScanline(t, row.data(), std::uint32_t(y), 0);
        }
        TIFFClose(t);
        return p;
    }();
    return page;
}

void BM_DecodeOurs(benchmark::State &state) {
    const Page &p = ThePage();
    for (auto _ : state) {
        QImage image;
        if (DecodeRasterLevel(p.pp, p.header.full, image) != LoadOk)
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["coded_bytes"] = double(p.pp.size());
}
BENCHMARK(BM_DecodeOurs)->Unit(benchmark::kMillisecond);

void BM_DecodeLibtiff(benchmark::State &state) {
    const Page &p = ThePage();
    TIFF *t = TIFFOpen(p.tiff.toLocal8Bit().constData(), "r");
    std::vector<quint8> buffer(std::size_t(TIFFStripSize(t)));
    for (auto _ : state) {
        if (TIFFReadEncodedStrip(t, 0, buffer.data(), tmsize_t(buffer.size())) < 0)
            state.SkipWithError("libtiff failed");
        benchmark::DoNotOptimize(buffer.data());
    }
    state.counters["coded_bytes"] = double(TIFFRawStripSize(t, 0));
    TIFFClose(t);
}
BENCHMARK(BM_DecodeLibtiff)->Unit(benchmark::kMillisecond);

// Levels 1 (half), 5 (between fit and full) and the fit picture of a 1600 x 1000 window.
void BM_BuildZoomLevels(benchmark::State &state) {
    const Page &p = ThePage();
    QImage full;
    DecodeRasterLevel(p.pp, p.header.full, full);
    RasterZoom z;
    z.W = 1600;
    z.H = 1000;
    z.Resolution = 300;
    z.Levels[2] = {4960, 3508, 2480, 1754, true};
    z.Levels[0] = {p.header.overview.width, p.header.overview.height, 0, 0, true};
    z.Levels[1] = z.BuiltLevelSize(1);
    z.FitRasterToWindow();
    z.ComputeFullFit();
    const RasterLevel l1 = z.Levels[1], l5 = z.BuiltLevelSize(5), l4 = z.Levels[4];
    // As the window makes them: the half level from the full one, the others from the half.
    for (auto _ : state) {
        QImage a = ScaleLevel(full, QSize(l1.width, l1.height));
        QImage b = ScaleLevel(a, QSize(l5.width, l5.height));
        QImage c = ScaleLevel(a, QSize(l4.width, l4.height));
        benchmark::DoNotOptimize(a.constBits());
        benchmark::DoNotOptimize(b.constBits());
        benchmark::DoNotOptimize(c.constBits());
    }
}
BENCHMARK(BM_BuildZoomLevels)->Unit(benchmark::kMillisecond);

class StoredPage : public DrawingStore {
public:
    bool StoresDrawings() const override { return true; }
    DrawingRow CurrentDrawingRow() override { return {}; }
    QByteArray DrawingBlob() override { return ThePage().pp; }
    QByteArray NoteItem(int) override { return {}; }
    QString NoteCode() override { return {}; }
};

// One repaint of a 1600 x 1000 window; zoomIns 0 shows the fit, 2 the full level.
void BM_Repaint(benchmark::State &state) {
    StoredPage store;
    TPelDrawWindow w(TPelDrawWindow::Role{true, true, true, false});
    w.resize(1600, 1000);
    w.SetDrawingStore(&store);
    w.LoadDrawing();
    w.ReadFullLevelLate();
    for (int i = 0; i < state.range(0); ++i)
        w.ZoomIn(QPoint(800, 500), false);
    QImage target(1600, 1000, QImage::Format_RGB32);
    {
        QPainter first(&target);
        w.render(first, w.rect()); // the fit picture is made once, at the first paint
    }
    for (auto _ : state) {
        QPainter p(&target);
        p.fillRect(target.rect(), Qt::white);
        w.render(p, w.rect());
        p.end();
        benchmark::DoNotOptimize(target.constBits());
    }
    state.counters["level"] = w.Zoom.CurrentLevel;
}
BENCHMARK(BM_Repaint)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

// Sample.dgn (two models, most of its graphics in the active one) fitted to 1600 x 1000, per paint.
void BM_PaintDgnSample(benchmark::State &state) {
    DgnPageReader reader;
    if (reader.Open({QByteArray(), QStringLiteral(PELMORA_OUTSIDE_DATA "/dgn8/Sample.dgn")}) != LoadOk) {
        state.SkipWithError("cannot open Sample.dgn");
        return;
    }
    const QSize client(1600, 1000);
    reader.Fit(client);
    QImage target(client, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter p(&target);
        p.fillRect(target.rect(), Qt::white);
        QRect extent;
        reader.Paint(p, client, &extent);
        p.end();
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_PaintDgnSample)->Unit(benchmark::kMillisecond);

// A DXF drawing of 4000 entities (lines, circles, arcs, texts, a block inserted 200 times), fitted
// to 1600 x 1000, per paint.
void BM_PaintDxf(benchmark::State &state) {
    QByteArray text = "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n2\nBOLT\n70\n0\n10\n0\n20\n0\n30\n0\n"
                      "0\nCIRCLE\n8\n0\n10\n0\n20\n0\n40\n3\n"
                      "0\nLINE\n8\n0\n10\n-3\n20\n0\n11\n3\n21\n0\n"
                      "0\nENDBLK\n8\n0\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    for (int i = 0; i < 3800; ++i) {
        const double x = (i * 37) % 1000, y = (i * 53) % 700;
        switch (i % 4) {
        case 0:
            text += QStringLiteral("0\nLINE\n8\nL%1\n10\n%2\n20\n%3\n11\n%4\n21\n%5\n")
                        .arg(i % 8)
                        .arg(x)
                        .arg(y)
                        .arg(x + 20)
                        .arg(y + 9)
                        .toLatin1();
            break;
        case 1:
            text += QStringLiteral("0\nCIRCLE\n8\nL%1\n10\n%2\n20\n%3\n40\n%4\n")
                        .arg(i % 8)
                        .arg(x)
                        .arg(y)
                        .arg(2 + i % 9)
                        .toLatin1();
            break;
        case 2:
            text += QStringLiteral("0\nARC\n8\nL%1\n10\n%2\n20\n%3\n40\n6\n50\n10\n51\n200\n")
                        .arg(i % 8)
                        .arg(x)
                        .arg(y)
                        .toLatin1();
            break;
        default:
            text += QStringLiteral("0\nTEXT\n8\nL%1\n10\n%2\n20\n%3\n40\n4\n1\nPOS %4\n")
                        .arg(i % 8)
                        .arg(x)
                        .arg(y)
                        .arg(i)
                        .toLatin1();
            break;
        }
    }
    for (int i = 0; i < 200; ++i)
        text += QStringLiteral("0\nINSERT\n8\n0\n2\nBOLT\n10\n%1\n20\n%2\n")
                    .arg((i * 71) % 1000)
                    .arg((i * 29) % 700)
                    .toLatin1();
    text += "0\nENDSEC\n0\nEOF\n";
    const QString path =
        QDir::temp().filePath(QStringLiteral("pelmora-bench-%1.dxf").arg(QCoreApplication::applicationPid()));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size()) {
        state.SkipWithError("cannot write the drawing");
        return;
    }
    f.close();
    DxfLibrary lib(false);
    QRect client(0, 0, 1600, 1000);
    lib.Action(0, &client, nullptr, 0);
    const int opened = lib.DwgOpen(path, nullptr, nullptr);
    QFile::remove(path);
    if (!opened) {
        state.SkipWithError("cannot read the drawing");
        return;
    }
    QImage target(client.size(), QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter p(&target);
        p.fillRect(target.rect(), Qt::white);
        QRect extent;
        lib.Draw(p, &extent, false);
        p.end();
        benchmark::DoNotOptimize(target.constBits());
    }
    state.counters["entities"] = lib.Drawing()->EntityCount();
}
BENCHMARK(BM_PaintDxf)->Unit(benchmark::kMillisecond);

// ---- an A4 page at 300 dpi as a one-bit G4 TIFF ----

QString A4TiffPath() {
    return qEnvironmentVariable("PELMORA_BENCH_DATA", QStringLiteral(PELMORA_BINARY_DIR "/bench-data")) +
           QStringLiteral("/a4-300dpi-g4.tif");
}

QByteArray A4Tiff() {
    static const QByteArray bytes = [] {
        constexpr int w = 2480, h = 3508;
        QList<int> items;
        for (int i = 1; i <= 12; ++i)
            items.append(i);
        const QImage mono = DemoPageImage(w, h, 1, items);
        const QString path = A4TiffPath();
        QDir().mkpath(QFileInfo(path).path());
        TIFF *t = TIFFOpen(path.toLocal8Bit().constData(), "w");
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        TIFFSetField(t, TIFFTAG_XRESOLUTION, 300.0f);
        TIFFSetField(t, TIFFTAG_YRESOLUTION, 300.0f);
        TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, h);
        const int rowBytes = (w + 7) / 8;
        std::vector<quint8> row(static_cast<std::size_t>(rowBytes));
        for (int y = 0; y < h; ++y) {
            const uchar *s = mono.constScanLine(y);
            for (int i = 0; i < rowBytes; ++i)
                row[std::size_t(i)] = quint8(~s[i]);
            TIFFWriteScanline(t, row.data(), std::uint32_t(y), 0);
        }
        TIFFClose(t);
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    return bytes;
}

class StoredTiff : public DrawingStore {
public:
    bool StoresDrawings() const override { return true; }
    DrawingRow CurrentDrawingRow() override { return {}; }
    QByteArray DrawingBlob() override { return A4Tiff(); }
    QByteArray NoteItem(int) override { return {}; }
    QString NoteCode() override { return {}; }
};

// Each side of the comparison: the same warm-up, the same number of rounds, CPU and wall time.
constexpr int kWarmUp = 20, kRounds = 200, kRepetitions = 9;

// The page opened in a 1600 x 1000 window (made once, as the program does) and painted at fit.
struct A4Window {
    StoredTiff store;
    QImage target{1600, 1000, QImage::Format_RGB32};
    TPelDrawWindow w{TPelDrawWindow::Role{true, true, true, false}};
    A4Window() {
        w.resize(1600, 1000);
        w.SetDrawingStore(&store);
    }
    bool OpenAndFit() {
        const bool loaded = w.LoadDrawing() == 1;
        QPainter p(&target);
        w.render(p, w.rect());
        return loaded;
    }
};

// libtiff alone: the page into a one-bit buffer, row by row, from the file.
// The A4 page's rows into a one-bit buffer; the file is closed afterwards.
bool ReadPageAndClose(TIFF *t) {
    const std::size_t line = std::size_t(TIFFScanlineSize(t));
    std::vector<quint8> buffer(line * 3508);
    bool ok = true;
    for (std::uint32_t y = 0; y < 3508 && ok; ++y)
        ok = TIFFReadScanline(t, buffer.data() + y * line, y, 0) >= 0;
    TIFFClose(t);
    benchmark::DoNotOptimize(buffer.data());
    return ok;
}

bool LibtiffFromFile(const QString &path) {
    TIFF *t = TIFFOpen(path.toLocal8Bit().constData(), "r");
    if (!t)
        return false;
    return ReadPageAndClose(t);
}

// libtiff from the same bytes in memory, as our reader gets them.
struct TiffBytes {
    QByteArray bytes;
    toff_t at = 0;
};
tmsize_t TiffBytesRead(thandle_t h, void *buf, tmsize_t size) {
    auto *m = static_cast<TiffBytes *>(h);
    const tmsize_t n =
        std::max<tmsize_t>(0, std::min<tmsize_t>(size, tmsize_t(m->bytes.size()) - tmsize_t(m->at)));
    std::memcpy(buf, m->bytes.constData() + m->at, std::size_t(n));
    m->at += toff_t(n);
    return n;
}
tmsize_t TiffBytesWrite(thandle_t, void *, tmsize_t) {
    return 0;
}
toff_t TiffBytesSeek(thandle_t h, toff_t off, int whence) {
    auto *m = static_cast<TiffBytes *>(h);
    m->at = (whence == SEEK_CUR ? m->at : whence == SEEK_END ? toff_t(m->bytes.size()) : 0) + off;
    return m->at;
}
int TiffBytesClose(thandle_t) {
    return 0;
}
toff_t TiffBytesSize(thandle_t h) {
    return toff_t(static_cast<TiffBytes *>(h)->bytes.size());
}
int TiffBytesMap(thandle_t, void **, toff_t *) {
    return 0;
}
void TiffBytesUnmap(thandle_t, void *, toff_t) {}

bool LibtiffFromMemory(TiffBytes &m) {
    m.at = 0;
    TIFF *t = TIFFClientOpen("page", "rm", &m, TiffBytesRead, TiffBytesWrite, TiffBytesSeek, TiffBytesClose,
                             TiffBytesSize, TiffBytesMap, TiffBytesUnmap);
    if (!t)
        return false;
    return ReadPageAndClose(t);
}

// Every A4 case alike: the same rounds and repetitions, the process's CPU time, in milliseconds.
#define A4_BENCHMARK(fn)                                                                                     \
    BENCHMARK(fn)                                                                                            \
        ->MeasureProcessCPUTime()                                                                            \
        ->Iterations(kRounds)                                                                                \
        ->Repetitions(kRepetitions)                                                                          \
        ->Unit(benchmark::kMillisecond)

// Opened and painted at fit; the counter `peak_bytes_per_pixel` is the open's peak of heap bytes
// over the page's pixels.
void BM_TiffA4OpenAndFit(benchmark::State &state) {
    A4Window window;
    for (int i = 0; i < kWarmUp; ++i) {
        window.w.CloseDrawing();
        window.OpenAndFit();
    }
    long long peak = 0;
    for (auto _ : state) {
        window.w.CloseDrawing(); // the last round's page goes before the count starts
#ifdef PELMORA_COUNT_HEAP
        const long long before = g_live.load();
        g_peak.store(before);
#endif
        if (!window.OpenAndFit())
            state.SkipWithError("the page did not load");
#ifdef PELMORA_COUNT_HEAP
        peak = std::max(peak, g_peak.load() - before);
#endif
        benchmark::DoNotOptimize(window.target.constBits());
    }
    state.counters["peak_bytes_per_pixel"] = double(peak) / (2480.0 * 3508.0);
    state.counters["coded_bytes"] = double(A4Tiff().size());
}
A4_BENCHMARK(BM_TiffA4OpenAndFit);

// The reader alone: the page decoded into its one-bit picture.
void BM_TiffA4ReaderOpen(benchmark::State &state) {
    const QByteArray bytes = A4Tiff();
    for (int i = 0; i < kWarmUp; ++i)
        ImageRasterReader().Open({bytes, {}});
    long long peak = 0;
    for (auto _ : state) {
#ifdef PELMORA_COUNT_HEAP
        const long long before = g_live.load();
        g_peak.store(before);
#endif
        ImageRasterReader r;
        if (r.Open({bytes, {}}) != LoadOk)
            state.SkipWithError("the page did not load");
#ifdef PELMORA_COUNT_HEAP
        peak = std::max(peak, g_peak.load() - before);
#endif
        benchmark::DoNotOptimize(r.Image().constBits());
    }
    state.counters["peak_bytes_per_pixel"] = double(peak) / (2480.0 * 3508.0);
}
A4_BENCHMARK(BM_TiffA4ReaderOpen);

// The fit picture alone: the decoded page reduced to the window's fit, as painted (the road of a
// page that is not fax-coded; a fax-coded page gets its fit from the decoder's runs as it is read).
void BM_TiffA4FitPicture(benchmark::State &state) {
    A4Window window;
    window.OpenAndFit();
    const RasterLevel fit = window.w.Zoom.Levels[4];
    ImageRasterReader r;
    if (r.Open({A4Tiff(), {}}) != LoadOk) {
        state.SkipWithError("the page did not load");
        return;
    }
    for (int i = 0; i < kWarmUp; ++i)
        ScaleLevel(r.Image(), QSize(fit.width, fit.height), QImage::Format_RGB32);
    for (auto _ : state) {
        const QImage picture = ScaleLevel(r.Image(), QSize(fit.width, fit.height), QImage::Format_RGB32);
        benchmark::DoNotOptimize(picture.constBits());
    }
    state.counters["width"] = fit.width;
    state.counters["height"] = fit.height;
}
A4_BENCHMARK(BM_TiffA4FitPicture);

void BM_TiffA4Libtiff(benchmark::State &state) {
    A4Tiff();
    const QString path = A4TiffPath();
    for (int i = 0; i < kWarmUp; ++i)
        LibtiffFromFile(path);
    for (auto _ : state)
        if (!LibtiffFromFile(path))
            state.SkipWithError("libtiff failed");
}
A4_BENCHMARK(BM_TiffA4Libtiff);

void BM_TiffA4LibtiffFromMemory(benchmark::State &state) {
    TiffBytes m{A4Tiff()};
    for (int i = 0; i < kWarmUp; ++i)
        LibtiffFromMemory(m);
    for (auto _ : state)
        if (!LibtiffFromMemory(m))
            state.SkipWithError("libtiff failed");
}
A4_BENCHMARK(BM_TiffA4LibtiffFromMemory);

// The three in turns within one loop (the order turning each round), so that a busy machine weighs
// on each alike: the medians of each one's CPU and wall times, and ours over libtiff's.
void BM_TiffA4InTurns(benchmark::State &state) {
    A4Window window;
    TiffBytes m{A4Tiff()};
    const QString path = A4TiffPath();
    const std::array<std::function<bool()>, 3> sides = {[&] {
                                                            window.w.CloseDrawing();
                                                            return window.OpenAndFit();
                                                        },
                                                        [&] { return LibtiffFromFile(path); },
                                                        [&] { return LibtiffFromMemory(m); }};
    std::array<std::vector<double>, 3> cpu, wall;
    const auto cpuNow = [] {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
    };
    for (int i = 0; i < kWarmUp; ++i)
        for (const auto &side : sides)
            side();
    int round = 0;
    for (auto _ : state) {
        for (int i = 0; i < 3; ++i) {
            const std::size_t s = std::size_t((i + round) % 3);
            const double c0 = cpuNow();
            const auto w0 = std::chrono::steady_clock::now();
            if (!sides[s]())
                state.SkipWithError("a side failed");
            wall[s].push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - w0).count());
            cpu[s].push_back(cpuNow() - c0);
        }
        ++round;
    }
    const auto median = [](std::vector<double> v) {
        std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    const double oursCpu = median(cpu[0]), fileCpu = median(cpu[1]), memCpu = median(cpu[2]);
    const double oursWall = median(wall[0]), fileWall = median(wall[1]), memWall = median(wall[2]);
    state.counters["ours_cpu_ms"] = oursCpu;
    state.counters["libtiff_cpu_ms"] = fileCpu;
    state.counters["libtiff_mem_cpu_ms"] = memCpu;
    state.counters["ratio_cpu"] = oursCpu / fileCpu;
    state.counters["ratio_mem_cpu"] = oursCpu / memCpu;
    state.counters["ours_wall_ms"] = oursWall;
    state.counters["libtiff_wall_ms"] = fileWall;
    state.counters["ratio_wall"] = oursWall / fileWall;
    state.counters["ratio_mem_wall"] = oursWall / memWall;
}
BENCHMARK(BM_TiffA4InTurns)->Iterations(1000)->Unit(benchmark::kMillisecond);

// The small files that hold the readers to their budgets (tests/data/drawing/budget): each opened
// as the window opens it, its fit made and painted once in 640 x 480. A metafile of 65,535 pens,
// each taking a new slot of the object table, is made here.
void BM_BudgetFiles(benchmark::State &state) {
    static const char *const kFiles[] = {"wide_g4.tif", "wide_deflate.tif", "nested_minserts.dxf",
                                         "clip_records.qq", nullptr};
    const char *name = kFiles[state.range(0)];
    const QString path =
        QStringLiteral(PELMORA_TEST_DATA "/drawing/budget/") + QLatin1String(name ? name : "");
    QByteArray data;
    if (name) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            state.SkipWithError("budget file missing");
            return;
        }
        data = f.readAll();
    } else {
        data = testfiles::ManyPensMetafile();
    }
    state.SetLabel(name ? name : "65,535 pens (made here)");
    QImage canvas(640, 480, QImage::Format_RGB32);
    for (auto _ : state) {
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        const QString file = QLatin1String(name ? name : "");
        if (file.endsWith(QLatin1String(".tif"))) {
            testfiles::WindowFit fit;
            ImageRasterReader reader;
            reader.SetFitSize(&fit);
            if (reader.Open({data, path}) == LoadOk) {
                const QImage page = reader.Image();
                painter.drawImage(0, 0, ScaleLevel(page, fit.FitFor(page.size(), 0), QImage::Format_RGB32));
            }
        } else if (file.endsWith(QLatin1String(".dxf"))) {
            DxfLibrary library(false);
            QRect client(0, 0, 640, 480);
            library.Action(0, &client, nullptr, 0);
            if (library.DwgOpen(path, nullptr, nullptr)) {
                QRect extent;
                library.Draw(painter, &extent, false);
            }
        } else {
            MetafileReader reader;
            if (reader.Open({data, {}}) == LoadOk) {
                reader.Fit(canvas.size());
                reader.Paint(painter, canvas.size(), nullptr);
            }
        }
        benchmark::DoNotOptimize(canvas.constBits());
    }
}
BENCHMARK(BM_BudgetFiles)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
