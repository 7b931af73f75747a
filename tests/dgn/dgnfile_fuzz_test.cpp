// Mutated sample files (bytes flipped, lengths cut) are read, dumped and written without a fault.
#include "dgnfile_helpers.h"

#include "tests/dgn/budget_designs.h"

#include "dgn/internal/dgnfile_v8io.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

#include "tests/support/outside_files.h"
#include <memory>
#include <random>

using namespace dgn;
using namespace dgntest;

namespace {

QByteArray ReadAll(const QString &path) {
    return testfiles::Read(path);
}

// Returns a damaged copy, with one of four kinds of damage picked at random. An empty input comes
// back as it is, since the range of positions below would otherwise end at -1.
QByteArray Mutate(const QByteArray &in, std::mt19937 &rng) {
    QByteArray b = in;
    if (b.isEmpty())
        return b;
    std::uniform_int_distribution<int> what(0, 3);
    std::uniform_int_distribution<qsizetype> at(0, b.size() - 1);
    switch (what(rng)) {
    case 0: // a few bytes flipped
        for (int i = 0; i < 8; ++i)
            b[at(rng)] = char(rng());
        break;
    case 1: // cut short
        // The position is below the size, so this takes off at least one byte and can leave
        // nothing.
        b.truncate(at(rng));
        break;
    case 2: // lengths and counts made huge
        for (int i = 0; i < 4; ++i) {
            // Rounded down to an even offset, where the 16-bit words of a record lie. A position
            // with fewer than four bytes after it is skipped.
            const qsizetype p = at(rng) & ~qsizetype(1);
            if (p + 4 <= b.size())
                qToLittleEndian<quint32>(i % 2 ? 0xFFFFFFF0u : 0x7FFFu, b.data() + p);
        }
        break;
    default: // a run of bytes set to 0xFF
        // The run is 64 bytes long, or shorter where the data ends first.
        for (qsizetype p = at(rng), n = 0; p < b.size() && n < 64; ++p, ++n)
            b[p] = char(0xFF);
        break;
    }
    return b;
}

// Puts what was read through dumping and writing. No result is compared; getting through is the
// test.
void Exercise(IDgnFile *f, const QString &savePath) {
    for (IRecord *r : Records(f)) {
        DumpLines(r);
        WriteElement(r);
    }
    // A mutant may be refused by Open, whose result the tests ignore, so saving depends on the
    // file being loaded.
    if (f->IsLoaded())
        f->SaveAs(savePath);
}

class Fuzz : public Toolkit {
protected:
    QTemporaryDir dir;
};

TEST_F(Fuzz, MutatedVersion7Files) {
    // A fixed seed gives the same mutants in each run with the same standard library, so a failure
    // can be repeated.
    std::mt19937 rng(7);
    const QDir d(PELMORA_OUTSIDE_DATA "/dgn7");
    for (const QString &name : d.entryList({"*.dgn"}, QDir::Files)) {
        const QByteArray original = ReadAll(d.filePath(name));
        for (int i = 0; i < 30; ++i) {
            // The same path is overwritten in each round, so the mutant of a failing round is the
            // last one written.
            const QString path = dir.filePath("m7.dgn");
            ASSERT_TRUE(WriteBytes(path, Mutate(original, rng)));
            IDgnFile *f = IDgnFile::Make();
            f->Open(path);
            Exercise(f, dir.filePath("m7-out.dgn"));
            f->Release();
        }
    }
}

TEST_F(Fuzz, MutatedVersion8ElementStreams) {
    // The inflated element streams of real files, mutated and read through the element factory.
    std::vector<QByteArray> streams;
    for (const char *name : {"Sample.dgn", "leader.dgn", "tags.dgn", "test_dgnv8.dgn", "PlaceCell.dgn"}) {
        CV8Io io(CDgnStorage::OpenDgnStorage(QString(PELMORA_OUTSIDE_DATA "/dgn8/") + name, false));
        ASSERT_TRUE(io.Storage() && io.AllocReadBuffers());
        std::unique_ptr<IByteArray> s(IByteArray::Make(0u));
        for (const char *path : {"Dgn^Nm", "Dgn-Md/#000000/Dgn^G", "Dgn-Md/#000000/Dgn^C"}) {
            // Counts the levels that really opened, so that the same number is closed below and
            // the next path starts from the root again, even if a part was missing.
            int depth = 0;
            for (const QString &part : QString(path).split('/'))
                depth += io.Storage()->OpenSubStorage(part) ? 1 : 0;
            // The streams are numbered from $1, and the first one that cannot be read ends the
            // loop.
            for (int n = 1; io.ReadWithPrefix(QString("$%1").arg(n), s.get(), 16); ++n)
                streams.emplace_back(reinterpret_cast<const char *>(s->GetData()), int(s->GetSize()));
            while (depth-- > 0)
                io.Storage()->CloseSubStorage();
        }
    }
    // Also guards the remainder by streams.size() below, which must not be zero.
    ASSERT_FALSE(streams.empty());
    std::mt19937 rng(8);
    for (int i = 0; i < 150; ++i) {
        const QByteArray mutant = Mutate(streams[size_t(i) % streams.size()], rng);
        IDgnFile *f = IDgnFile::Make();
        // i % 2 alternates the flag from round to round; the factory call below gets the same
        // value.
        f->New(QString(), i % 2);
        CDgnFile *impl = Impl(f);
        // No file is opened here, so the state the factory works with is set by hand.
        impl->m_currentList = 1;
        CV8Io::ParseElementStream(
            reinterpret_cast<const quint8 *>(mutant.constData()), unsigned(mutant.size()),
            [&](const quint8 *e, unsigned a) { return impl->ElementFactoryV8(e, a, i % 2, nullptr); });
        // Done before the elements are used, as a cut stream can stop in the middle of a complex
        // element.
        CloseComplexRanges(impl);
        Exercise(f, dir.filePath("m8-out.dgn"));
        f->Release();
    }
}

TEST_F(Fuzz, MutatedCompoundFiles) {
    // Here the container itself is damaged, where the test above damages streams already taken out
    // of it.
    std::mt19937 rng(9);
    for (const char *name : {"test_dgnv8.dgn", "tags.dgn"}) {
        const QByteArray original = ReadAll(QString(PELMORA_OUTSIDE_DATA "/dgn8/") + name);
        for (int i = 0; i < 25; ++i) {
            QByteArray mutant = Mutate(original, rng);
            // Keep the signature, so that the compound-file reader gets the mutant.
            mutant.replace(0, qMin<qsizetype>(8, mutant.size()),
                           original.left(qMin<qsizetype>(8, mutant.size())));
            const QString path = dir.filePath("m8.dgn");
            ASSERT_TRUE(WriteBytes(path, mutant));
            IDgnFile *f = IDgnFile::Make();
            f->Open(path);
            Exercise(f, dir.filePath("m8c-out.dgn"));
            f->Release();
        }
    }
}

TEST_F(Fuzz, MutatedCraftedDesigns) {
    // Files made to multiply what the reader makes (streams of one blob, shared cells nested in
    // themselves and deep), mutated: read, dumped and written within the budget.
    std::mt19937 rng(10);
    const QByteArray designs[] = {budgetdesigns::StreamsOfOneBlob(true, 200, 8),
                                  budgetdesigns::StreamsOfOneBlob(false, 200, 8),
                                  budgetdesigns::NestedSharedCells(4, 5)};
    for (const QByteArray &original : designs) {
        // An empty design would pass through Mutate unchanged and test nothing.
        ASSERT_FALSE(original.isEmpty());
        for (int i = 0; i < 12; ++i) {
            QByteArray mutant = Mutate(original, rng);
            // Puts back the first eight bytes so that the file is still taken for a compound file.
            // A mutant cut to 5 bytes gets the first 5 back, and its length stays the same.
            mutant.replace(0, qMin<qsizetype>(8, mutant.size()),
                           original.left(qMin<qsizetype>(8, mutant.size())));
            const QString path = dir.filePath("crafted.dgn");
            ASSERT_TRUE(WriteBytes(path, mutant));
            IDgnFile *f = IDgnFile::Make();
            f->Open(path);
            Exercise(f, dir.filePath("crafted-out.dgn"));
            f->Release();
        }
    }
}

} // namespace
