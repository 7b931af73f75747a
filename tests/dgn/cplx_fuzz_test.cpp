// Mutated dimension, multiline and B-spline records (bytes flipped, counts and sizes replaced,
// records cut short) read, dump, draw and write under ASan and UBSan without a fault; so do
// the malformed knot sample and mutated copies of the version 7 samples.
#include "dgn/dgn.h"
#include "dgn/internal/cplx_impl.h"
#include "tests/support/outside_files.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

using namespace dgn;

namespace {

// Damages records taken from sample files and runs them through reading, dumping, measuring and
// writing, where the sanitizers and a few bounds checks judge the result. Collect and V7Records
// gather the samples, Mutate changes a copy of one, and Exercise takes it through an element's
// whole life. A second test damages whole version 7 files and opens them through the normal path.
// Being refused is an accepted outcome in both; reading or writing out of bounds is not.
const QString kOutside = QStringLiteral(PELMORA_OUTSIDE_DATA);

// The type, version and dimension choose the class and the reader for the bytes, since Exercise
// does not work them out from the bytes themselves.
struct Sample {
    int type;
    bool v8;
    bool is3D;
    QByteArray bytes;
};

class CplxFuzz : public ::testing::Test {
protected:
    void SetUp() override { DgnTkInit(97, false); }
    void TearDown() override { DgnTkEnd(); }

    // The fixed seed makes a failure repeatable. Each test gets a new fixture and so starts the
    // same sequence again; an added or removed draw changes the mutations that come after it.
    std::mt19937 rng{20261214};
    // Gives 0 to n - 1, and 0 when n is zero or negative. Callers rely on the latter when a record
    // is shorter than the range they aim at.
    int Rand(int n) { return n <= 0 ? 0 : int(rng() % unsigned(n)); }

    QByteArray Mutate(QByteArray b, bool v8) {
        switch (Rand(5)) {
        case 0:
            // Replaces 1 to 8 bytes at random places, and the same place may be hit twice.
            for (int i = 0, n = 1 + Rand(8); i < n && !b.isEmpty(); ++i)
                b[Rand(int(b.size()))] = char(rng());
            break;
        case 1: // size and attribute offset words
            if (b.size() >= 16) {
                const int at = v8 ? (Rand(2) ? 8 : 12) : (Rand(2) ? 2 : 30);
                b[at] = char(rng());
                b[at + 1] = char(rng());
            }
            break;
        case 2: // the counts and kinds of the class's own fields
            if (b.size() > 40) {
                const int from = v8 ? 108 : 36;
                // The range is at most 40 bytes long. For a 60-byte version 8 record the length
                // left is 60 - 108, so Rand gives 0, the position is 108 and the test below leaves
                // the record unchanged.
                const int at = from + Rand(qMin<int>(int(b.size()) - from, 40));
                if (at < b.size())
                    b[at] = char(Rand(2) ? 0xFF : rng());
            }
            break;
        case 3:
            // The new length runs from 0 to the full size, so both an empty and an uncut record
            // can come out.
            b.truncate(Rand(int(b.size()) + 1));
            break;
        default: // a degree byte or parameter word set high
            if (b.size() > 112) {
                // The low five bits are always set and the upper three are random, which gives
                // values from 0x1F to 0xFF.
                b[v8 ? 112 : 40] = char(0x1F | (rng() & 0xE0));
            }
            break;
        }
        return b;
    }

    // Each record of our types, as the file holds it (version 7) or as our writer writes it (version 8).
    void Collect(const QString &path, std::vector<Sample> *out) {
        IDgnFile *file = IDgnFile::Make();
        ASSERT_TRUE(file->Open(path));
        CRecord *head = file->GetImpl();
        for (CRecord *r = head->NextRecord(); r && r != head->EndMarker(); r = r->NextRecord()) {
            auto *e = dynamic_cast<CElement *>(r);
            // The list is shared by the calls for several files, so the limit holds for all of
            // them together and later files add little once it is reached.
            if (!e || out->size() > 400)
                continue;
            const int type = int(e->GetType());
            if (type != 21 && type != 26 && type != 27 && type != 28 && type != 33 && type != 36)
                continue;
            std::vector<quint8> buffer(65536);
            RawWriter w(buffer.data(), buffer.size());
            // An element that the writer refuses gives no sample.
            if (!e->WriteV8(&w))
                continue;
            const auto *g = dynamic_cast<CGraphicElement *>(e);
            out->push_back(
                {type, true, g && g->Is3D(),
                 QByteArray(reinterpret_cast<const char *>(buffer.data()), w.pos - buffer.data())});
        }
        file->Release();
    }

    void Exercise(IDgnFile *file, const Sample &s, const QByteArray &bytes) {
        // The record gets a heap block of its own with one spare byte, so ASan can report a read
        // that runs on past it.
        std::unique_ptr<quint8[]> exact(new quint8[std::size_t(bytes.size()) + 1]);
        std::memcpy(exact.get(), bytes.constData(), std::size_t(bytes.size()));
        CElement *e = s.v8 ? MakeComplexElementV8(s.type, s.is3D) : MakeComplexElementV7(s.type, s.is3D);
        ASSERT_TRUE(e);
        e->SetFile(CDgnFileBase::FromRecord(file));
        RawCursor c(exact.get(), std::size_t(bytes.size()));
        // The reader's result is ignored on purpose: an element that was read in part must still
        // dump, measure and write without a fault.
        if (s.v8)
            e->ReadV8(&c);
        else
            e->ReadV7(&c);
        EXPECT_LE(c.pos, c.end);
        int lines = 0;
        e->Dump([&lines](const char *line) { lines += line ? 1 : 0; });
        EXPECT_GT(lines, 0);
        if (auto *g = dynamic_cast<CGraphicElement *>(e)) {
            GEXTENTS x;
            g->GetExtents(&x);
        }
        std::vector<quint8> out(200000);
        RawWriter w(out.data(), out.size());
        // The write may fail, as damaged counts can ask for more than the buffer holds, but the
        // position must stay within it.
        e->WriteV8(&w);
        EXPECT_LE(w.pos, w.end);
        delete e->Face();
    }
};

// Splits the file by its record headers alone, without the library's reader. It stops at the FF FF
// end mark or at a record that would run past the end. The types list is filled in step with the
// result, so equal indexes belong together.
std::vector<QByteArray> V7Records(const QString &path, std::vector<int> *types) {
    std::vector<QByteArray> out;
    const QByteArray bytes = testfiles::Read(path);
    const auto *base = reinterpret_cast<const quint8 *>(bytes.constData());
    for (qsizetype at = 0; at + 4 <= bytes.size();) {
        if (base[at] == 0xFF && base[at + 1] == 0xFF)
            break;
        // The length word counts 16-bit words after the first 4 bytes: 34 words make 72 bytes. The
        // result is at least 4, so the loop always moves on.
        const qsizetype length = 4 + 2 * qsizetype(base[at + 2] | (base[at + 3] << 8));
        if (at + length > bytes.size())
            break;
        // The top bit is not part of the type: 0xA1 gives 0x21, which is 33.
        const int type = base[at + 1] & 0x7F;
        if (type == 21 || type == 26 || type == 27 || type == 28 || type == 33 || type == 36) {
            out.push_back(bytes.mid(at, length));
            types->push_back(type);
        }
        at += length;
    }
    return out;
}

TEST_F(CplxFuzz, MutatedRecordsOfTheSamples) {
    std::vector<Sample> samples;
    for (const char *name :
         {"dgn8/Sample.dgn", "dgn8/test_dgnv8.dgn", "dgn8/dim_center.dgn", "dgn8/leader.dgn"})
        Collect(kOutside + "/" + name, &samples);
    for (const char *name : {"dgn7/tag.dgn", "dgn7/knot_oob.dgn"}) {
        std::vector<int> types;
        const auto records = V7Records(kOutside + "/" + name, &types);
        for (std::size_t i = 0; i < records.size(); ++i)
            samples.push_back({types[i], false, false, records[i]});
    }
    ASSERT_GT(samples.size(), 50u) << "the sample files were not found";

    // This file just gives the elements something to be attached to; the damaged records are not
    // added to its chain.
    IDgnFile *file = IDgnFile::Make();
    ASSERT_TRUE(file->Open(kOutside + "/dgn7/tag.dgn"));
    for (int i = 0; i < 6000; ++i) {
        Sample s = samples[std::size_t(Rand(int(samples.size())))];
        // The dimension is drawn anew, so bytes written for a 2D element are also read as 3D and
        // the other way round.
        s.is3D = Rand(2);
        Exercise(file, s, Mutate(s.bytes, s.v8));
    }
    file->Release();
}

// Whole version 7 files with bytes changed inside their records open, dump and draw.
TEST_F(CplxFuzz, MutatedVersion7FilesOpenDumpAndDraw) {
    QTemporaryDir dir;
    for (const char *name : {"dgn7/knot_oob.dgn", "dgn7/tag.dgn"}) {
        const QByteArray original = testfiles::Read(kOutside + "/" + name);
        ASSERT_FALSE(original.isEmpty());
        for (int round = 0; round < 40; ++round) {
            QByteArray bytes = original;
            // Past the design file header, which the reader needs whole to start.
            const int from = qMin(1536, int(bytes.size()) - 1);
            for (int i = 0, n = 1 + Rand(20); i < n; ++i)
                bytes[from + Rand(int(bytes.size()) - from)] = char(rng());
            const QString path = dir.filePath("mutated.dgn");
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(bytes);
            // Closing writes out the buffered bytes before the file is opened again by its path.
            // The same name is reused each round.
            out.close();
            IDgnFile *file = IDgnFile::Make();
            if (file->Open(path)) {
                // The extents object serves as the drawing device, so Draw runs without painting
                // anything. It is destroyed at the end of this block, before the file it is
                // attached to is released.
                std::unique_ptr<IGExtents> extents(IGExtents::Make());
                extents->AttachFile(file);
                CRecord *head = file->GetImpl();
                for (CRecord *r = head->NextRecord(); r && r != head->EndMarker(); r = r->NextRecord())
                    if (auto *e = dynamic_cast<CElement *>(r)) {
                        e->Dump([](const char *) {});
                        if (auto *g = dynamic_cast<CGraphicElement *>(r))
                            g->Draw(nullptr, extents.get());
                    }
            }
            file->Release();
        }
    }
}

} // namespace
