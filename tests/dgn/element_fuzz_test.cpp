// Mutated element records (bytes flipped, sizes and offsets replaced, records cut short)
// go through every reader of the element base; run under ASan and UBSan this catches
// any read outside the record or undefined arithmetic on hostile sizes.
#include "record_fake_file.h"
#include "tests/support/outside_files.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <memory>
#include <random>

using namespace dgn;
using dgntest::FakeFile;

namespace {

// Splits a version 7 file into its records by following each header's length. The walk stops at an
// FF FF pair, at a record that would pass the end of the bytes, or after 400 records, so one large
// file cannot crowd out the others.
std::vector<QByteArray> V7Records(const QString &path) {
    std::vector<QByteArray> out;
    const QByteArray bytes = testfiles::Read(path);
    const auto *base = reinterpret_cast<const quint8 *>(bytes.constData());
    // Four bytes must be left because the length is read from bytes 2 and 3. Each step is at least
    // 4 bytes, so even a zero count moves the walk on.
    for (qsizetype at = 0; at + 4 <= bytes.size() && out.size() < 400;) {
        if (base[at] == 0xFF && base[at + 1] == 0xFF)
            break;
        // The stored count is in 16-bit words, low byte first, and leaves out the first four
        // bytes: a count of 18 gives 4 + 36 = 40 bytes.
        const qsizetype length = 4 + 2 * qsizetype(base[at + 2] | (base[at + 3] << 8));
        if (at + length > bytes.size())
            break;
        // The record and what follows it, so component counts have records to walk.
        out.push_back(bytes.mid(at, qMin<qsizetype>(length + 512, bytes.size() - at)));
        // Advances by the record alone, not by the copied bytes, so the tail of one entry overlaps
        // the records that follow it.
        at += length;
    }
    return out;
}

class ElementFuzz : public dgntest::ToolkitTest {
protected:
    // The seed is fixed, so a failing mutation comes up again on the next run.
    std::mt19937 rng{20261214};

    // Gives 0 to n - 1, and 0 for an n of zero or less, which keeps the modulo from dividing by
    // zero.
    int Rand(int n) { return n <= 0 ? 0 : int(rng() % unsigned(n)); }

    // Works on its own copy, so the pool of records stays as it was read. A buffer too short for
    // the chosen mutation comes back unchanged.
    QByteArray Mutate(QByteArray b) {
        switch (Rand(5)) {
        case 0: // flip a few bytes
            for (int i = 0, n = 1 + Rand(8); i < n && !b.isEmpty(); ++i)
                b[Rand(int(b.size()))] = char(rng());
            break;
        case 1: // hostile words-to-follow / size fields
            if (b.size() >= 16) {
                // Half the draws hit offset 2, the version 7 word count. The rest hit 8 or 12,
                // where version 8 keeps its size and attribute offset. Only the low two bytes
                // change.
                const int at = Rand(2) ? 2 : 8 + 4 * Rand(2);
                b[at] = char(rng());
                b[at + 1] = char(rng());
            }
            break;
        case 2: // attribute index / properties with the attributes bit
            if (b.size() >= 36) {
                b[30] = char(rng());
                b[31] = char(rng());
                // Byte 33 is the high half of the properties word at 32, so 0x08 here is bit
                // 0x0800 of that word. With it set, the reader follows the random index just
                // written to bytes 30 and 31.
                b[33] = char(b[33] | 0x08);
            }
            break;
        case 3: // cut short
            // The new length runs from 0 to the full size, so empty buffers and uncut ones both
            // occur.
            b.truncate(Rand(int(b.size()) + 1));
            break;
        default: // a linkage-looking tail
            if (b.size() >= 48) {
                // The offset is even and starts at 36, just after the graphic part. With 48 bytes
                // it is at most 42, so the four bytes written end at 45, inside the buffer.
                const int at = 36 + 2 * Rand((int(b.size()) - 40) / 2);
                const quint16 ids[] = {LinkageId_String, LinkageId_Fill, LinkageId_SolidFill,
                                       LinkageId_ElementId};
                const quint16 id = ids[Rand(4)];
                b[at] = char(rng());
                b[at + 1] = char(rng());
                b[at + 2] = char(id & 0xFF);
                b[at + 3] = char(id >> 8);
            }
            break;
        }
        return b;
    }

    // Every reader and writer of the element base on one buffer, exactly as large as its bytes.
    void Exercise(FakeFile *file, const QByteArray &bytes) {
        std::unique_ptr<quint8[]> exact(new quint8[std::size_t(bytes.size()) + 1]);
        std::memcpy(exact.get(), bytes.constData(), std::size_t(bytes.size()));
        const quint8 *begin = exact.get();
        const quint8 *end = begin + bytes.size();
        int lines = 0;
        // Null lines add nothing. Taking the length of the others reads each up to its terminator,
        // which exposes a line left unterminated.
        auto count = [&](const char *line) { lines += line ? int(std::strlen(line) < 256) : 0; };

        {
            auto *u = new CUnknownElement;
            u->SetFile(file);
            RawCursor c(begin, end);
            // The result is ignored because a mutated record may well be refused. The calls after
            // it must cope with an element that was only partly filled.
            u->ReadV7(&c);
            EXPECT_LE(c.pos, end);
            u->LoadFillInfo();
            u->Dump(count);
            QByteArray text;
            u->Linkages()->GetString(Rand(4), &text);
            u->Linkages()->Count();
            u->Linkages()->GetElementId();
            // Deleting the interface destroys the element behind it, so the rounds do not pile up
            // records.
            delete u->Face();
        }
        {
            auto *g = new CUnknownElement;
            g->SetFile(file);
            RawCursor c(begin, end);
            g->ReadV8(&c);
            g->LoadFillInfo();
            g->Dump(count);
            quint8 out[4096];
            RawWriter w(out, out + sizeof out);
            g->WriteV8(&w);
            EXPECT_LE(w.pos, w.end);
            delete g->Face();
        }
        if (bytes.size() >= 40) {
            // Both cursors start after the 36-byte graphic part, and the size check leaves them at
            // least four bytes.
            RawCursor c16(begin + 36, end), c32(begin + 36, end);
            CountDgnComponents16(&c16, begin, end);
            CountDgnComponents32(&c32, begin, end);
            RawCursor reals(begin, end);
            // Ends only because a reader that runs short sets overrun; one that failed to do so
            // would loop for ever.
            while (!reals.overrun) {
                ReadDgnDouble(&reals);
                ReadDgnAngle(&reals);
            }
        }
        EXPECT_GT(lines, 0);
    }
};

TEST_F(ElementFuzz, MutatedVersion7RecordsOfTheSampleFiles) {
    const QDir dir(QStringLiteral(PELMORA_OUTSIDE_DATA "/dgn7"));
    std::vector<QByteArray> records;
    for (const QString &name : dir.entryList({QStringLiteral("*.dgn")}, QDir::Files)) {
        auto more = V7Records(dir.filePath(name));
        records.insert(records.end(), more.begin(), more.end());
    }
    // Also guards the loop below, which indexes the pool and would read from an empty vector.
    ASSERT_GT(records.size(), 100u) << "the sample files were not found";
    auto *file = new FakeFile;
    file->v8 = false;
    file->levels[1] = {0x0020, DgnSymbology{1, 2, 3}};
    for (int i = 0; i < 30000; ++i) {
        // The two low bits of i step through all four pairings of 2D or 3D with version 7 or 8.
        file->is3d = i & 1;
        file->v8 = i & 2;
        Exercise(file, Mutate(records[std::size_t(Rand(int(records.size())))]));
    }
}

TEST_F(ElementFuzz, RandomComponentCountsKeepTheListSound) {
    for (int round = 0; round < 200; ++round) {
        auto *file = new FakeFile;
        // Three draws in four give 0; the others give -2 to 9, so negative counts and counts
        // larger than the records left are both covered.
        for (int i = 0, n = 1 + Rand(30); i < n; ++i)
            dgntest::AddGraphic(file, 2)->SetComponentCount(Rand(4) ? 0 : Rand(12) - 2);
        CloseComplexRanges(file);
        // Every range must close inside the file, and a full walk must end.
        {
            std::unique_ptr<IEnumRecords> all(file->Face()->MakeEnum(nullptr));
            all->IncludeComponents();
            int seen = 0;
            while (all->Next())
                ++seen;
            // At most 30 records were added, so a higher count would mean that the walk returned
            // something twice.
            EXPECT_LE(seen, 30);
        }
        for (CRecord *r = file->NextRecord(); r != file->EndMarker(); r = r->NextRecord())
            ASSERT_NE(r, nullptr) << "a range ran past the file's end marker";
        delete file->Face();
        ASSERT_TRUE(ListRecords(true).empty());
    }
}

} // namespace
