// Raster references and their components: version 7 and 8 records, truncation, writing.
#include "dgn/dgn.h"
#include "dgn/internal/cplx_impl.h"

#include <gtest/gtest.h>

#include <QtCore/QtEndian>

#include <cstring>
#include <string>
#include <vector>

using namespace dgn;

namespace {

const QString kOutside = QStringLiteral(PELMORA_OUTSIDE_DATA);

// Starts the toolkit before a test and ends it afterwards, also for the parameterized fixtures
// derived from it.
class RasterRef : public ::testing::Test {
protected:
    void SetUp() override { DgnTkInit(97, false); }
    void TearDown() override {
        // The version 7 tests point the load end into vectors of their own, which are gone by now,
        // so it is cleared before the toolkit ends.
        SetV7LoadEnd(nullptr);
        DgnTkEnd();
    }
};

// Stores the value low byte first whatever the host. The offset is not checked: the caller must
// leave two bytes from it to the end of the vector.
void Put16(std::vector<quint8> &b, std::size_t at, quint16 v) {
    qToLittleEndian(v, b.data() + at);
}
void Put32(std::vector<quint8> &b, std::size_t at, quint32 v) {
    qToLittleEndian(v, b.data() + at);
}
// Copies the double in the host's own byte order, which gives the same layout as the helpers above
// on a little-endian host.
void PutDbl(std::vector<quint8> &b, std::size_t at, double v) {
    std::memcpy(b.data() + at, &v, 8);
}

// A version 8 element header of the type with its size and attribute offset in words.
std::vector<quint8> V8Record(quint16 type, std::size_t bytes, quint32 words, quint32 attrOffset) {
    std::vector<quint8> b(bytes, 0);
    Put16(b, 4, type);
    // Both word counts start after the first 4 bytes: 64 words end at 4 + 2 * 64 = byte 132, and
    // 21 words at byte 46.
    Put32(b, 8, words);
    Put32(b, 12, attrOffset);
    Put32(b, 16, 5);  // level
    Put32(b, 20, 77); // id
    return b;
}

// A whole reference of 132 bytes. Size and attribute offset are both 64 words, so no linkages
// follow the fields. The numbers differ from field to field, so that a wrong offset or a swapped
// pair shows up in the test.
std::vector<quint8> V8RasterRef() {
    std::vector<quint8> b = V8Record(90, 132, 64, 64);
    // The component count, which is stored in the reference itself.
    Put32(b, 36, 2);
    Put16(b, 40, 11);
    Put16(b, 42, 12);
    for (int i = 0; i < 6; ++i)
        Put32(b, 44 + 4 * std::size_t(i), quint32(100 + i));
    for (int i = 0; i < 5; ++i)
        PutDbl(b, 68 + 8 * std::size_t(i), 0.5 + i);
    PutDbl(b, 108, 2.5);
    PutDbl(b, 116, 3.5);
    Put32(b, 124, 0xFFF00000u);
    Put32(b, 128, 9);
    return b;
}

// Collects the dump as lines. A null line is skipped, because a std::string must not be built from
// a null pointer.
std::vector<std::string> DumpLines(CElement *e) {
    std::vector<std::string> lines;
    e->Dump([&lines](const char *line) {
        if (line)
            lines.emplace_back(line);
    });
    return lines;
}

// Writes the element into a 4096-byte buffer and cuts it to what the writer's position says was
// used. The check is an EXPECT because a fatal ASSERT cannot stand in a function that returns a
// value.
std::vector<quint8> Written(CElement *e) {
    std::vector<quint8> out(4096);
    RawWriter w(out.data(), out.size());
    EXPECT_TRUE(e->WriteV8(&w));
    out.resize(std::size_t(w.pos - out.data()));
    return out;
}

// Compares the doubles by their bytes, so even a rounding in the last bit counts as a change.
// Going member by member leaves any padding between them out of the comparison.
bool SameFields(const RasterRefFields &a, const RasterRefFields &b) {
    return std::memcmp(a.values16, b.values16, sizeof a.values16) == 0 &&
           std::memcmp(a.values32, b.values32, sizeof a.values32) == 0 &&
           std::memcmp(a.values, b.values, sizeof a.values) == 0 &&
           std::memcmp(a.scale, b.scale, sizeof a.scale) == 0 && a.value124 == b.value124 &&
           a.value128 == b.value128;
}

QByteArray Linkage(CElement *e, int key) {
    QByteArray text;
    e->Linkages()->GetString(key, &text);
    return text;
}

TEST_F(RasterRef, Version8RecordReadsEveryFieldAndWritesItBackUnchanged) {
    const std::vector<quint8> record = V8RasterRef();
    auto *e = new CRasterRef;
    RawCursor c(record.data(), record.size());
    ASSERT_TRUE(e->ReadV8(&c));
    const RasterRefFields &f = *static_cast<IRasterRef *>(e->Face())->GetData();
    // No component was added to the element; the 2 comes from the record at byte 36.
    EXPECT_EQ(e->ComponentCount(), 2);
    EXPECT_EQ(f.values16[0], 11);
    EXPECT_EQ(f.values16[1], 12);
    EXPECT_EQ(f.values32[0], 100u);
    EXPECT_EQ(f.values32[5], 105u);
    EXPECT_DOUBLE_EQ(f.values[0], 0.5);
    EXPECT_DOUBLE_EQ(f.values[4], 4.5);
    EXPECT_DOUBLE_EQ(f.scale[0], 2.5);
    EXPECT_DOUBLE_EQ(f.scale[1], 3.5);
    EXPECT_EQ(f.value124, 0xFFF00000u);
    EXPECT_EQ(f.value128, 9u);
    const std::vector<std::string> lines = DumpLines(e);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Raster Reference Header");
    // A search limited to position 0 tests for a prefix, so the rest of the line may vary.
    EXPECT_EQ(lines[1].rfind("Element id: 77, level: 5", 0), 0u) << lines[1];
    EXPECT_FALSE(static_cast<IRasterRef *>(e->Face())->Draw(nullptr, nullptr));
    // Equal byte for byte, header included, so writing neither loses nor recomputes anything for a
    // record that was read.
    EXPECT_EQ(Written(e), record);
    // The tests here free an element through its face and do not delete the element itself; e must
    // not be used after this.
    delete e->Face();
}

TEST_F(RasterRef, ComponentKeepsItsClassDataUpToTheAttributeOffset) {
    // 6 bytes of class data (kind 8), then a 4-byte linkage area the data must not take.
    std::vector<quint8> record = V8Record(91, 46, 21, 19);
    // The first byte is the kind. The attribute offset of 19 words ends the data at 4 + 2 * 19 =
    // byte 42, six bytes after its start at 36.
    const quint8 data[6] = {8, 0, 0xAA, 0xBB, 0xCC, 0xDD};
    std::memcpy(record.data() + 36, data, 6);
    auto *e = new CRasterRefData;
    RawCursor c(record.data(), record.size());
    ASSERT_TRUE(e->ReadV8(&c));
    auto *face = static_cast<IRasterRefData *>(e->Face());
    EXPECT_EQ(*face->GetData(), QByteArray(reinterpret_cast<const char *>(data), 6));
    EXPECT_EQ(DumpLines(e).at(0), "Raster Reference Component Data type 8");
    EXPECT_FALSE(face->Draw(nullptr, nullptr));

    // The data comes back whole, an odd length with one zero byte to fill its last word; the
    // attribute offset is (bytes + 33) / 2 words.
    for (const QByteArray &bytes : {QByteArray("\x0a\x00\x01", 3), QByteArray("\x07\x00\x01\x02", 4)}) {
        *face->GetData() = bytes;
        const std::vector<quint8> out = Written(e);
        // Writing sets the offset anew: 3 bytes give 36 / 2 = 18 and 4 bytes give 37 / 2 = 18,
        // since both fill two words.
        EXPECT_EQ(e->m_attrOffset, (bytes.size() + 33) / 2);
        auto *back = new CRasterRefData;
        RawCursor r(out.data(), out.size());
        EXPECT_TRUE(back->ReadV8(&r));
        // The padding cannot be told from data when read back, so three bytes return as four.
        EXPECT_EQ(back->m_data, bytes.size() % 2 ? bytes + QByteArray(1, '\0') : bytes);
        EXPECT_EQ(back->Kind(), int(quint8(bytes[0])));
        delete back->Face();
    }
    delete e->Face();
}

struct TruncCase {
    quint16 type;
    std::size_t keep; // bytes of the record that are there
};

// Takes the toolkit setup from the fixture and the cut from the parameter interface.
class Truncated : public RasterRef, public ::testing::WithParamInterface<TruncCase> {};

// Cut records are read within their bytes (ASan watches) and reported as incomplete.
TEST_P(Truncated, RecordCutShortIsRejectedWithoutReadingPastIt) {
    const TruncCase t = GetParam();
    // The component record claims 64 words, which is 132 bytes, while its buffer has 64, so its
    // size field promises more than any cut holds.
    std::vector<quint8> full = t.type == 90 ? V8RasterRef() : V8Record(91, 64, 64, 64);
    // A vector of exactly the kept bytes, so that reading one byte too many already leaves the
    // storage.
    std::vector<quint8> cut(full.begin(), full.begin() + std::ptrdiff_t(t.keep));
    CElement *e = MakeComplexElementV8(t.type, false);
    ASSERT_TRUE(e);
    RawCursor c(cut.data(), cut.size());
    EXPECT_FALSE(e->ReadV8(&c));
    EXPECT_LE(c.pos, c.end);
    // An element whose read failed must still be able to dump itself.
    EXPECT_FALSE(DumpLines(e).empty());
    if (auto *component = dynamic_cast<CRasterRefData *>(e)) {
        // Class data starts at byte 36: a cut at 37 can leave one byte of it, a cut at 20 none.
        EXPECT_LE(component->m_data.size(), qsizetype(t.keep > 36 ? t.keep - 36 : 0));
    }
    delete e->Face();
}

// The cuts fall before the header's end, right at byte 36, inside the count that starts there
// (39), amid the doubles (100) and one byte short of the whole (131).
INSTANTIATE_TEST_SUITE_P(Cuts, Truncated,
                         ::testing::Values(TruncCase{90, 0}, TruncCase{90, 20}, TruncCase{90, 36},
                                           TruncCase{90, 39}, TruncCase{90, 100}, TruncCase{90, 131},
                                           TruncCase{91, 20}, TruncCase{91, 36}, TruncCase{91, 37},
                                           TruncCase{91, 63}),
                         [](const ::testing::TestParamInfo<TruncCase> &i) {
                             return "Type" + std::to_string(i.param.type) + "Keep" +
                                    std::to_string(i.param.keep);
                         });

// A version 7 raster reference of 250 bytes, one component of kind 8 and a further element.
std::vector<quint8> V7Stream() {
    // Three elements end to end, starting at bytes 0, 250 and 290. Each has its size in words less
    // two at its byte 2: (250 - 4) / 2 = 123, (40 - 4) / 2 = 18 and (32 - 4) / 2 = 14.
    std::vector<quint8> b(250 + 40 + 32, 0);
    b[0] = 1;
    b[1] = 90;
    Put16(b, 2, 123);
    // Words counted from byte 30: 110 reach the end of the reference at 250, and 20 more cover the
    // 40 bytes of the component.
    Put16(b, 28, 110 + 20); // the rest of the record and the component
    // The 18 characters of the name and its closing zero.
    std::memcpy(b.data() + 42, "C:\\raster\\part.tif", 19);
    Put16(b, 108, 42);
    // D-floats 1.0 and 2.0, then zeros.
    b[115] = 0x40;
    // Low byte first, bytes 114 and 115 make the word 0x4080: exponent 129 less 128 is 1, and 0.5
    // * 2 = 1.0. The word at 122 is 0x4100, exponent 130, which gives 2.0.
    b[114] = 0x80;
    b[123] = 0x41;
    b[220] = 0x12;
    b[221] = 0x34;
    // Unlike the two values above, the scales are stored as plain doubles.
    PutDbl(b, 230, 4.25);
    PutDbl(b, 238, -1.5);
    b[250] = 1;
    b[251] = 91;
    Put16(b, 252, 18);
    // The component's data starts 28 bytes into its element and runs to byte 290, 12 bytes in all.
    b[278] = 8;
    b[280] = 0x5A;
    // The further element shows that the reference's look ahead stops at the end of its component.
    b[290] = 1;
    b[291] = 3;
    Put16(b, 292, 14);
    return b;
}

TEST_F(RasterRef, Version7RecordBecomesTheVersion8Fields) {
    const std::vector<quint8> stream = V7Stream();
    // The cursor below ends with the reference at byte 250, but the reader also takes the
    // component's bytes from 278 on, so it has to know how far the buffer goes.
    SetV7LoadEnd(stream.data() + stream.size());
    auto *e = new CRasterRef;
    RawCursor c(stream.data(), 250);
    ASSERT_TRUE(e->ReadV7(&c));
    const RasterRefFields &f = e->m_fields;
    EXPECT_EQ(e->m_type, 90);
    EXPECT_EQ(e->ComponentCount(), 1);
    // The one name in the record is kept under two linkage keys, 31 and 3.
    EXPECT_EQ(Linkage(e, 31), QByteArray("C:\\raster\\part.tif"));
    EXPECT_EQ(Linkage(e, 3), QByteArray("C:\\raster\\part.tif"));
    EXPECT_EQ(f.values32[0], 42u);
    // No field set in V7Stream holds 300; the reader supplies it for both values.
    EXPECT_EQ(f.values32[4], 300u);
    EXPECT_EQ(f.values32[5], 300u);
    EXPECT_DOUBLE_EQ(f.values[0], 1.0);
    EXPECT_DOUBLE_EQ(f.values[1], 2.0);
    EXPECT_EQ(f.value124, 0x34210000u); // b2 * 256 + b1 with its halves exchanged, times 65536
    EXPECT_DOUBLE_EQ(f.scale[0], 4.25);
    EXPECT_DOUBLE_EQ(f.scale[1], -1.5);
    // The reference's own bytes after its first 30: 250 - 30 = 220, the 110 words counted at byte
    // 28.
    EXPECT_EQ(e->m_v7Own, QByteArray(reinterpret_cast<const char *>(stream.data() + 30), 220));
    EXPECT_EQ(e->m_v7Next, QByteArray(reinterpret_cast<const char *>(stream.data() + 278), 12));

    auto *component = new CRasterRefData;
    RawCursor cc(stream.data() + 250, 40);
    ASSERT_TRUE(component->ReadV7(&cc));
    EXPECT_EQ(component->m_data.size(), 12);
    EXPECT_EQ(component->Kind(), 8);

    // Written as version 8 with the name as linkages and no version 7 bytes; read back the same.
    const std::vector<quint8> out = Written(e);
    auto *back = new CRasterRef;
    RawCursor r(out.data(), out.size());
    ASSERT_TRUE(back->ReadV8(&r));
    // 64 words end the fixed fields at byte 132, so the linkages follow directly after them.
    EXPECT_EQ(back->m_attrOffset, 64);
    EXPECT_TRUE(SameFields(back->m_fields, e->m_fields));
    EXPECT_EQ(Linkage(back, 31), QByteArray("C:\\raster\\part.tif"));
    EXPECT_EQ(Linkage(back, 3), QByteArray("C:\\raster\\part.tif"));
    EXPECT_TRUE(back->m_v7Own.isEmpty());
    delete back->Face();
    delete component->Face();
    delete e->Face();
}

// The cuts fall before the name at byte 42, inside it (50), inside the first D-float (120) and
// before the scales (225). All end before the component, so no bytes of it may be kept.
TEST_F(RasterRef, Version7RecordCutShortKeepsWhatIsThere) {
    const std::vector<quint8> stream = V7Stream();
    for (std::size_t keep :
         {std::size_t(10), std::size_t(30), std::size_t(50), std::size_t(120), std::size_t(225)}) {
        SCOPED_TRACE(keep);
        std::vector<quint8> cut(stream.begin(), stream.begin() + std::ptrdiff_t(keep));
        // The load end must move with each cut; left on the full stream or on the last round's
        // vector, it would allow reads outside this one.
        SetV7LoadEnd(cut.data() + cut.size());
        auto *e = new CRasterRef;
        RawCursor c(cut.data(), cut.size());
        EXPECT_FALSE(e->ReadV7(&c));
        EXPECT_LE(c.pos, c.end);
        EXPECT_TRUE(e->m_v7Next.isEmpty());
        EXPECT_LE(e->m_v7Own.size(), qsizetype(keep));
        EXPECT_LE(Linkage(e, 31).size(), qsizetype(keep));
        delete e->Face();
    }
}

TEST_F(RasterRef, MadeReferenceFindsItsComponentsByKindAndSurvivesAWrite) {
    IDgnFile *file = IDgnFile::Make();
    ASSERT_TRUE(file->Open(kOutside + "/dgn7/tag.dgn"));
    IRasterRef *ref = IRasterRef::Make(file, 1, 0);
    auto *impl = static_cast<CRasterRef *>(ref->GetImpl());
    const RasterRefFields &f = *ref->GetData();
    EXPECT_EQ(f.values32[0], 1u);
    EXPECT_DOUBLE_EQ(f.scale[0], 1.0);
    EXPECT_DOUBLE_EQ(f.scale[1], 1.0);
    EXPECT_EQ(f.value124, 0xFFF00000u);
    EXPECT_EQ(ref->GetKind8(), nullptr);

    // The first byte is the kind and the third tells the components apart, so the two of kind 8
    // can be distinguished.
    for (const char *bytes : {"\x03\x00\x01", "\x08\x00\x02", "\x0a\x00\x03", "\x08\x00\x04"}) {
        auto *component = new CRasterRefData;
        component->SetFile(impl->File());
        // The length is given because the bytes contain a zero, which would otherwise end the text
        // after one byte.
        component->m_data = QByteArray(bytes, 3);
        impl->AddComponent(component);
    }
    ASSERT_TRUE(ref->GetKind8());
    EXPECT_EQ(*ref->GetKind8(), QByteArray("\x08\x00\x02", 3)) << "the first of its kind";
    ASSERT_TRUE(ref->GetKind10());
    EXPECT_EQ(ref->GetKind10()->at(2), '\x03');
    EXPECT_EQ(ref->GetKind7(), nullptr);

    const std::vector<quint8> out = Written(impl);
    // The fixed fields alone: the four components are not written inside the reference, which
    // carries just their count at byte 36.
    EXPECT_EQ(out.size(), 132u);
    EXPECT_EQ(qFromLittleEndian<quint32>(out.data() + 36), 4u);
    auto *back = new CRasterRef;
    RawCursor r(out.data(), out.size());
    ASSERT_TRUE(back->ReadV8(&r));
    EXPECT_EQ(back->ComponentCount(), 4);
    EXPECT_TRUE(SameFields(back->m_fields, f));
    delete back->Face();
    // f refers into the reference made for this file, so the file is released after the last
    // comparison.
    file->Release();
}

TEST_F(RasterRef, CloneCopiesFieldsAndVersion7Bytes) {
    const std::vector<quint8> stream = V7Stream();
    SetV7LoadEnd(stream.data() + stream.size());
    IDgnFile *file = IDgnFile::Make();
    ASSERT_TRUE(file->Open(kOutside + "/dgn7/tag.dgn"));
    IRasterRef *ref = IRasterRef::Make(file, 1, 0);
    auto *impl = static_cast<CRasterRef *>(ref->GetImpl());
    RawCursor c(stream.data(), 250);
    // Reads the version 7 record into an element that belongs to a file, so the clone has a name
    // and raw bytes to carry over.
    impl->ReadV7(&c);
    auto *copy = static_cast<CRasterRef *>(impl->Clone(false));
    ASSERT_TRUE(copy);
    EXPECT_TRUE(SameFields(copy->m_fields, impl->m_fields));
    EXPECT_EQ(copy->m_v7Own, impl->m_v7Own);
    EXPECT_EQ(copy->m_v7Next, impl->m_v7Next);
    EXPECT_EQ(Linkage(copy, 31), Linkage(impl, 31));
    file->Release();
}

struct FactoryCase {
    int type;
    bool v8;
};

class Factory : public RasterRef, public ::testing::WithParamInterface<FactoryCase> {};

TEST_P(Factory, RecordTypeGetsItsClassInBothVersions) {
    const FactoryCase t = GetParam();
    // The flag for 3D must not change which class a type gets.
    for (bool is3D : {false, true}) {
        CElement *e = t.v8 ? MakeGraphicElementV8(t.type, is3D) : MakeGraphicElementV7(t.type, 0, is3D);
        ASSERT_TRUE(e);
        EXPECT_TRUE(t.type == 90 ? dynamic_cast<CRasterRef *>(e) != nullptr
                                 : dynamic_cast<CRasterRefData *>(e) != nullptr);
        EXPECT_EQ(int(e->GetType()), t.type);
        delete e->Face();
    }
}

INSTANTIATE_TEST_SUITE_P(Types, Factory,
                         ::testing::Values(FactoryCase{90, false}, FactoryCase{90, true},
                                           FactoryCase{91, false}, FactoryCase{91, true}),
                         [](const ::testing::TestParamInfo<FactoryCase> &i) {
                             return "Type" + std::to_string(i.param.type) + (i.param.v8 ? "V8" : "V7");
                         });

} // namespace
