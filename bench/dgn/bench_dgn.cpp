// Loading design files: the library against GDAL's DGN reader (version 7) and against zlib alone
// inflating the same streams (version 8).
#include "dgn/dgn.h"
#include "dgn/internal/dgnfile_v8io.h"
#include "dgn/internal/record_pool.h"

#include <benchmark/benchmark.h>

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <zlib.h>

#include <memory>
#include <vector>

#ifdef PELMORA_BENCH_GDAL
#include <gdal.h>
#include <ogr_api.h>
#endif

using namespace dgn;

namespace {

const QString kDgn8 = PELMORA_OUTSIDE_DATA "/dgn8/";
const QString kDgn7 = PELMORA_OUTSIDE_DATA "/dgn7/";

// The toolkit started once for the whole run.
struct Toolkit {
    Toolkit() { dgn::DgnTkInit(97, false); }
    ~Toolkit() { dgn::DgnTkEnd(); }
};

double FileBytes(const QString &path) {
    return double(QFileInfo(path).size());
}

// Every stream of the storage tree below the top storage, read raw.
void CollectStreams(CDgnStorage &s, std::vector<QByteArray> &out) {
    // pos is this level's cursor, kept apart from the one in each recursive call; Enumerate
    // returning 0 ends the level.
    int pos = 0;
    QString name;
    while (int type = s.Enumerate(&pos, &name)) {
        if (type == CDgnStorage::StorageEntry) {
            // Opening a sub-storage makes s itself stand for it, so the recursion passes the same
            // object, and CloseSubStorage must bring it back to this level before the next
            // Enumerate.
            if (s.OpenSubStorage(name)) {
                CollectStreams(s, out);
                s.CloseSubStorage();
            }
        } else if (s.OpenStream(name)) {
            QByteArray data(int(s.StreamSize()), 0);
            unsigned read = 0;
            s.Read(data.data(), unsigned(data.size()), &read);
            s.CloseStream();
            out.push_back(data);
        }
    }
}

// The compressed part of every element stream, header and model stream of a version 8 file.
std::vector<QByteArray> CompressedParts(const QString &path) {
    std::unique_ptr<CDgnStorage> s(CDgnStorage::OpenDgnStorage(path, false));
    std::vector<QByteArray> streams, parts;
    if (s)
        CollectStreams(*s, streams);
    for (const QByteArray &data : streams) {
        // A zlib stream with the usual 32 KB window begins with 0x78, so the plain bytes before it
        // are found by trying 16, then 20, then none; the first match wins. At least three bytes
        // must remain from the offset on: an 18-byte stream fails at 16 because 18 > 18 is false,
        // fails at 20, and is tried from 0. A stream with no match is left out.
        for (int plain : {16, 20, 0}) {
            if (data.size() > plain + 2 && quint8(data[plain]) == 0x78) {
                parts.push_back(data.mid(plain));
                break;
            }
        }
    }
    return parts;
}

void BM_ZlibInflateOnly(benchmark::State &state, const char *file) {
    const QString path = kDgn8 + file;
    // The streams are read and cut before the loop, so the time is inflation alone, without file
    // access.
    const auto parts = CompressedParts(path);
    std::vector<quint8> out(v8limits::MaxInflated);
    size_t inflated = 0;
    for (auto _ : state) {
        inflated = 0;
        for (const QByteArray &p : parts) {
            // uncompress takes the buffer's capacity in length and leaves the inflated size there,
            // so the capacity has to be set again for each part.
            uLongf length = uLongf(out.size());
            uncompress(out.data(), &length, reinterpret_cast<const Bytef *>(p.constData()), uLong(p.size()));
            inflated += length;
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["inflatedMB"] = double(inflated) / 1e6;
    // The rate counts the bytes of the file on disk, not the inflated ones, which makes it
    // comparable with the other benchmarks of the same file.
    state.SetBytesProcessed(qint64(state.iterations()) * qint64(FileBytes(path)));
}

// The stream layer alone: every element stream read and inflated, its elements framed.
void BM_V8StreamLayer(benchmark::State &state, const char *file) {
    const QString path = kDgn8 + file;
    size_t elements = 0;
    for (auto _ : state) {
        elements = 0;
        // Opening the storage is inside the loop, so each round works on a newly opened file and
        // that cost counts in the time.
        CV8Io io(CDgnStorage::OpenDgnStorage(path, false));
        io.AllocReadBuffers();
        auto sink = [&](const quint8 *e, unsigned a) {
            ++elements;
            return V8ElementSize(e, a);
        };
        CDgnStorage *s = io.Storage();
        if (s->OpenSubStorage("Dgn^Nm")) {
            io.ReadElementStreams(sink);
            s->CloseSubStorage();
        }
        if (s->OpenSubStorage("Dgn-Md")) {
            int pos = 0;
            QString name;
            // The loop condition leaves each model's sub-storage open for the body, which closes
            // it at its end; an entry that is not a storage, or one that will not open, ends the
            // walk.
            while (s->Enumerate(&pos, &name) == CDgnStorage::StorageEntry && s->OpenSubStorage(name)) {
                for (const char *list : {"Dgn^G", "Dgn^C"})
                    if (s->OpenSubStorage(list)) {
                        io.ReadElementStreams(sink);
                        s->CloseSubStorage();
                    }
                s->CloseSubStorage();
            }
            s->CloseSubStorage();
        }
    }
    state.counters["elements"] = double(elements);
    state.SetBytesProcessed(qint64(state.iterations()) * qint64(FileBytes(path)));
}

// The library opening a whole file: every element made into its record. poolBlocks: the record pool's
// 64 KB blocks in use or kept while the file is open.
void BM_DesignFileOpen(benchmark::State &state, const QString &path) {
    // Made at the first call and kept until exit, so starting the toolkit falls outside the timed
    // loop.
    static Toolkit toolkit;
    size_t records = 0, blocks = 0;
    for (auto _ : state) {
        IDgnFile *f = IDgnFile::Make();
        if (!f->Open(path))
            state.SkipWithError("cannot open");
        records = 0;
        if (IEnumRecords *e = f->MakeEnum(nullptr)) {
            e->IncludeComponents();
            while (e->Next())
                ++records;
            // The enumerator belongs to the caller and goes before the file it walks is released.
            delete e;
        }
        blocks = pool::LiveBlocks();
        f->Release();
    }
    state.counters["records"] = double(records);
    state.counters["poolBlocks"] = double(blocks);
    state.SetBytesProcessed(qint64(state.iterations()) * qint64(FileBytes(path)));
}

#ifdef PELMORA_BENCH_GDAL
// GDAL's own DGN reader through its C API: every feature of the file read.
void BM_GdalOpen(benchmark::State &state, const QString &path) {
    // The benchmark may call this function several times while it settles the iteration count; the
    // static makes GDAL register its drivers once.
    static const bool registered = [] {
        GDALAllRegister();
        return true;
    }();
    (void)registered;
    const QByteArray local = QFile::encodeName(path);
    const char *drivers[] = {"DGN", nullptr};
    size_t features = 0;
    for (auto _ : state) {
        GDALDatasetH ds =
            GDALOpenEx(local.constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY, drivers, nullptr, nullptr);
        if (!ds) {
            state.SkipWithError("GDAL cannot open");
            // SkipWithError does not leave the loop by itself, and ds is null here, so the break
            // keeps the null handle from being used.
            break;
        }
        features = 0;
        for (int i = 0; i < GDALDatasetGetLayerCount(ds); ++i) {
            OGRLayerH layer = GDALDatasetGetLayer(ds, i);
            OGR_L_ResetReading(layer);
            while (OGRFeatureH feature = OGR_L_GetNextFeature(layer)) {
                ++features;
                OGR_F_Destroy(feature);
            }
        }
        GDALClose(ds);
    }
    state.counters["features"] = double(features);
    state.SetBytesProcessed(qint64(state.iterations()) * qint64(FileBytes(path)));
}
#endif

} // namespace

BENCHMARK_CAPTURE(BM_DesignFileOpen, v7_samp15, kDgn7 + "samp15.dgn")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DesignFileOpen, v7_tag, kDgn7 + "tag.dgn")->Unit(benchmark::kMillisecond);
#ifdef PELMORA_BENCH_GDAL
BENCHMARK_CAPTURE(BM_GdalOpen, v7_samp15, kDgn7 + "samp15.dgn")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GdalOpen, v7_tag, kDgn7 + "tag.dgn")->Unit(benchmark::kMillisecond);
#endif
BENCHMARK_CAPTURE(BM_DesignFileOpen, v8_Sample, kDgn8 + "Sample.dgn")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DesignFileOpen, v8_PlaceCell, kDgn8 + "PlaceCell.dgn")->Unit(benchmark::kMillisecond);
// For one file the three version 8 benchmarks build on each other: inflation alone, then storage
// reading with framing, then whole records, so the differences show what each layer adds.
BENCHMARK_CAPTURE(BM_ZlibInflateOnly, Sample, "Sample.dgn")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_V8StreamLayer, Sample, "Sample.dgn")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ZlibInflateOnly, PlaceCell, "PlaceCell.dgn")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_V8StreamLayer, PlaceCell, "PlaceCell.dgn")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
