// Records cut short at every length read into their classes without reading past their bytes
// (the sanitizers watch every read) and without believing their counts.
#include "dgn/dgn.h"
#include "dgn/file_functions.h"
#include "dgn/font_registry.h"
#include "dgn/internal/elem_impl.h"
#include "tests/dgn/mesh_records.h"

#include <gtest/gtest.h>

#include <QtCore/QtEndian>

#include <cstdlib>
#include <map>
#include <vector>

using namespace dgn;

namespace {

const QString kOutside = QStringLiteral(PELMORA_OUTSIDE_DATA);

class TruncatedRecords : public ::testing::Test {
protected:
    void SetUp() override { DgnTkInit(97, false); }
    void TearDown() override {
        DgnTkEnd();
        EndFonts();
    }
};

// Each prefix of the record, in a buffer of exactly that size, read into a fresh element.
template <typename MakeFn> int ReadEveryPrefix(const std::vector<quint8> &record, MakeFn make, bool v7) {
    int complete = 0;
    // The bound is included, so a record of 100 bytes gives 101 reads, from the empty buffer to
    // the whole record.
    for (std::size_t n = 0; n <= record.size(); ++n) {
        std::vector<quint8> cut(record.begin(), record.begin() + std::ptrdiff_t(n));
        CElement *e = make();
        RawCursor cursor(cut.data(), cut.size());
        const bool ok = v7 ? e->ReadV7(&cursor) : e->ReadV8(&cursor);
        // Only the uncut read can add to the count, so the result is 0 or 1. A shorter prefix may
        // return either answer; it just has to come back.
        complete += ok && n == record.size();
        // The dump runs even when the read failed, so a partly filled element must still be fit to
        // walk.
        std::string dump;
        e->Dump([&dump](const char *line) {
            if (line)
                dump += line;
        });
        delete e->Face();
    }
    return complete;
}

TEST_F(TruncatedRecords, Version8RecordsOfEveryClass) {
    IDgnFile *file = IDgnFile::Make();
    ASSERT_TRUE(file->Open(kOutside + "/dgn8/test_dgnv8.dgn"));
    std::map<int, int> seen;
    CRecord *f = file->GetImpl();
    for (CRecord *r = f->NextRecord(); r && r != f->EndMarker(); r = r->NextRecord()) {
        auto *g = dynamic_cast<CGraphicElement *>(r);
        // The key tells 2D from 3D: type 4 counts under 8 or 9. The casts stand before the count,
        // so skipped records leave no entry, and the first element of each kind is the one tested.
        if (!g || dynamic_cast<CUnknownElement *>(r) || seen[int(r->GetType()) * 2 + g->Is3D()]++)
            continue;
        std::vector<quint8> record(65536);
        RawWriter writer(record.data(), record.size());
        ASSERT_TRUE(g->WriteV8(&writer));
        // The writer's position shows how much of the buffer was filled. Without this cut the
        // record would end in a long tail of zeros, and prefixes that hold all of it would pass
        // for short ones.
        record.resize(std::size_t(writer.pos - record.data()));
        const int type = int(r->GetType());
        const bool is3D = g->Is3D();
        SCOPED_TRACE(testing::Message() << "type " << type << (is3D ? " 3D" : " 2D"));
        EXPECT_EQ(ReadEveryPrefix(
                      record, [&] { return MakeGraphicElementV8(type, is3D); }, false),
                  1);
    }
    EXPECT_GE(seen.size(), 15u);
    file->Release();
}

TEST_F(TruncatedRecords, Version7RecordsOfEveryClass) {
    void *data = nullptr;
    unsigned size = 0;
    ASSERT_TRUE(LoadFile(kOutside + "/dgn7/samp15.dgn", &data, &size));
    const auto *bytes = static_cast<const quint8 *>(data);
    std::map<int, int> seen;
    for (unsigned pos = 0; pos + 4 <= size;) {
        const quint8 *e = bytes + pos;
        const int type = e[1] & 0x7F;
        if (type == 0 || type == 127)
            break;
        // The stored length counts 16-bit words after the first four bytes: 34 gives 4 + 68 = 72
        // bytes.
        const unsigned length = 4 + 2 * unsigned(qFromLittleEndian<quint16>(e + 2));
        if (pos + length > size)
            break;
        const int level = e[0] & 0x3F;
        if (!(e[1] & 0x80) && type != 9 && !seen[type]++) {
            std::vector<quint8> record(e, e + length);
            SCOPED_TRACE(testing::Message() << "type " << type);
            // The count is not checked here: a version 7 record passes if each prefix can be read
            // and dumped, even when the whole one returns false.
            ReadEveryPrefix(
                record, [&] { return MakeGraphicElementV7(type, level, false); }, true);
        }
        pos += length;
    }
    std::free(data);
    EXPECT_GE(seen.size(), 10u);
}

// Surface, solid, mesh and matrix records, which the samples lack, made by hand and cut short.
TEST_F(TruncatedRecords, SurfaceSolidMeshAndMatrixRecords) {
    IDgnFile *file = IDgnFile::Make();
    ASSERT_TRUE(file->New(QString(), true));
    std::map<int, int> seen;
    for (CElement *e : dgntest::AddSurfaceSolidAndMesh(file)) {
        const int type = int(e->GetType());
        if (seen[type]++)
            continue;
        std::vector<quint8> record(65536);
        RawWriter writer(record.data(), record.size());
        ASSERT_TRUE(e->WriteV8(&writer));
        record.resize(std::size_t(writer.pos - record.data()));
        SCOPED_TRACE(testing::Message() << "type " << type);
        EXPECT_EQ(ReadEveryPrefix(
                      record, [&] { return MakeGraphicElementV8(type, true); }, false),
                  1);
    }
    // The helper has to yield six different types, so one that went missing would fail here even
    // if the others read well.
    EXPECT_EQ(seen.size(), 6u);
    file->Release();
}

} // namespace
