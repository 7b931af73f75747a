// The graphic element base: version 7 and version 8 graphic parts, visibility by level,
// dump lines and the range measured from what an element draws.
#include "record_fake_file.h"

#include "dgn/draw_device.h"
#include "dgn/geom_records.h"

#include <QByteArray>
#include <QtEndian>

#include <memory>

using namespace dgn;
using dgntest::FakeFile;

namespace {

// The pointer is good only while the array lives and is not changed.
const quint8 *U(const QByteArray &b) {
    return reinterpret_cast<const quint8 *>(b.constData());
}

// Writes two bytes, low byte first, with no bounds check: the caller must have sized the array
// past at + 1.
void PutWord(QByteArray &b, int at, quint16 v) {
    qToLittleEndian(v, b.data() + at);
}
// Version 7 order: high 16-bit word first.
void PutV7Int(QByteArray &b, int at, quint32 v) {
    // Each half is still stored low byte first, so 0x80000064 becomes 00 80 64 00.
    PutWord(b, at, quint16(v >> 16));
    PutWord(b, at + 2, quint16(v));
}

// A version 7 line record (type 3, 2D) with the given range, properties and symbology.
QByteArray V7Record(const quint32 range[6], quint16 props, quint16 symbology,
                    const QByteArray &linkages = {}) {
    const int body = 52; // header, graphic part and two points
    QByteArray b(body + linkages.size(), '\0');
    b[0] = 0x05;
    b[1] = 0x03;
    // Words after the first four bytes: (52 - 4) / 2 = 24 for a bare record, 28 with an 8-byte
    // linkage.
    PutWord(b, 2, quint16((b.size() - 4) / 2));
    for (int i = 0; i < 6; ++i)
        PutV7Int(b, 4 + 4 * i, range[i]);
    PutWord(b, 28, 0x0102); // graphic group
    // Counted in words from byte 32: (52 - 32) / 2 = 10, which leads back to 32 + 20 = 52, where
    // the linkages start. It is filled in even when there are none.
    PutWord(b, 30, quint16((body - 32) / 2));
    PutWord(b, 32, props);
    PutWord(b, 34, symbology);
    // Overwrites the zeroed tail in place, so the size and the word count written above stay
    // right.
    b.replace(body, linkages.size(), linkages);
    return b;
}

// One stored range and properties word with the values expected in memory. The six range words are
// the low x, y, z and then the high x, y, z, while the element keeps a low corner and a size.
struct V7GraphicCase {
    const char *name;
    quint32 range[6];
    quint16 props;
    bool file3d;
    qint64 lowX, lowY, sizeX, sizeY;
    quint16 wantProps;
    bool locked;
};

class GraphicPartV7 : public dgntest::ToolkitTest, public ::testing::WithParamInterface<V7GraphicCase> {};

TEST_P(GraphicPartV7, RangePropertiesAndSymbology) {
    const V7GraphicCase &c = GetParam();
    auto *file = new FakeFile;
    // Has to be set before the read, because the reader takes the 3D property from the file and
    // not from the record.
    file->is3d = c.file3d;
    file->v8 = false;
    auto *e = dgntest::AddGraphic(file, 0);
    // Colour is in the high byte, weight in bits 3 to 7 and style in the low three bits: 200, 17
    // and 5 pack to 0xC88D.
    const QByteArray raw = V7Record(c.range, c.props, quint16((200 << 8) | (17 << 3) | 5));
    RawCursor cursor(U(raw), std::size_t(raw.size()));
    ASSERT_TRUE(e->ReadV7(&cursor));
    // The base reader stops after the symbology word and leaves the two points at byte 36 for
    // whoever reads the rest.
    EXPECT_EQ(cursor.pos, U(raw) + 36);
    EXPECT_EQ(e->m_range.lowX, c.lowX);
    EXPECT_EQ(e->m_range.lowY, c.lowY);
    EXPECT_EQ(e->m_range.sizeX, c.sizeX);
    EXPECT_EQ(e->m_range.sizeY, c.sizeY);
    EXPECT_EQ(e->m_properties, c.wantProps);
    EXPECT_EQ(bool(e->m_flags & ElementFlag_Locked), c.locked);
    EXPECT_TRUE(e->m_flags & ElementFlag_Graphics);
    EXPECT_EQ(e->m_graphicGroup, 0x0102u);
    EXPECT_EQ(e->m_color, 200);
    EXPECT_EQ(e->m_weight, 17);
    EXPECT_EQ(e->m_style, 5);
    // The level comes from byte 0 of the record and the type from byte 1; that the style is also 5
    // is a coincidence of the test data.
    EXPECT_EQ(e->m_level, 5);
    EXPECT_EQ(e->GetType(), 3u);
    EXPECT_EQ(e->m_id, 0u) << "no attributes: the id stays as created";
    // The record has an attribute index but not the 0x0800 bit, and without that bit nothing is
    // taken as linkages.
    EXPECT_EQ(e->Linkages()->GetRawSize(), 0);
}

// Stored coordinates are offset by 2^31, so 0x80000010 means 16 and 0 means -2147483648. The size
// is high minus low after that: 0x7FFFFFFF and 0x80000001 are -1 and 1, giving 2. A high below its
// low is kept as a negative size, not swapped. In the 0xF1F3 case the class nibble and the top
// four bits survive, the bits in 0x01F0 are dropped, and the lock shows up as an element flag
// instead.
const V7GraphicCase kV7GraphicCases[] = {
    {"BiasRemoved",
     {0x80000000u, 0x80000010u, 0, 0x80000064u, 0x80000020u, 0},
     0x0000,
     false,
     0,
     16,
     100,
     16,
     0,
     false},
    {"StoredZeroIsMostNegative",
     {0, 0x7FFFFFFFu, 0, 5, 0x80000001u, 0},
     0x0000,
     false,
     -2147483648LL,
     -1,
     5,
     2,
     0,
     false},
    {"HighBelowLowIsNegative",
     {0x80000064u, 0x80000000u, 0, 0x80000000u, 0x80000000u, 0},
     0x0000,
     false,
     100,
     0,
     -100,
     0,
     0,
     false},
    {"ClassAndHighBitsKeptLockedFlag",
     {0x80000000u, 0x80000000u, 0, 0x80000000u, 0x80000000u, 0},
     0xF1F3,
     false,
     0,
     0,
     0,
     0,
     0xF003,
     true},
    {"ThreeDFileSetsBitEleven",
     {0x80000000u, 0x80000000u, 0, 0x80000000u, 0x80000000u, 0},
     0x0002,
     true,
     0,
     0,
     0,
     0,
     0x0802,
     false},
};
// The name becomes part of the test's name, so it must be unique in the table and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, GraphicPartV7, ::testing::ValuesIn(kV7GraphicCases),
                         [](const auto &info) { return std::string(info.param.name); });

class GraphicElement : public dgntest::ToolkitTest {};

TEST_F(GraphicElement, V7AttributesGiveLinkagesAndElementId) {
    auto *file = new FakeFile;
    file->v8 = false;
    auto *e = dgntest::AddGraphic(file, 0);
    const quint32 range[6] = {0x80000000u, 0x80000000u, 0, 0x80000000u, 0x80000000u, 0};
    // The length is given because a linkage is binary data. Its last four bytes are the id, low
    // byte first: 44 33 22 11 reads as 0x11223344.
    const QByteArray idLinkage("\x03\x10\x2F\x7D\x44\x33\x22\x11", 8);
    // In the stored word 0x0800 says that linkages follow, while in m_properties the same bit
    // means 3D. The reader must use it and then drop it, or this 2D element would turn 3D.
    const QByteArray raw = V7Record(range, 0x0800, 0, idLinkage);
    RawCursor cursor(U(raw), std::size_t(raw.size()));
    ASSERT_TRUE(e->ReadV7(&cursor));
    EXPECT_EQ(
        QByteArray(reinterpret_cast<const char *>(e->Linkages()->GetRaw()), e->Linkages()->GetRawSize()),
        idLinkage);
    EXPECT_EQ(e->m_id, 0x11223344u);
    EXPECT_EQ(e->m_properties & 0x0800, 0) << "the stored attributes bit is not a property";
}

TEST_F(GraphicElement, V8GraphicPartRoundTripKeepsSpecialValues) {
    auto *e = new CGraphicElement;
    e->m_type = 3;
    e->m_graphicGroup = 77;
    e->m_graphicAttr = 0x12345678;
    e->m_properties = 0x8A05;
    e->m_propExtra = 0xBEEF;
    e->m_style = qint32(LStyle_BYCELL);
    e->m_weight = qint32(Weight_BYLEVEL);
    EXPECT_EQ(e->m_color, qint32(Color_BYLEVEL)) << "new elements are coloured by level";
    e->m_range = DgnRange{-5, 6, -7, 800, 900, 1000};
    // Twelve bytes more than needed, so the position checked below shows where the writer stopped
    // by itself: 36 bytes of header and 72 of graphic part.
    QByteArray out(120, '\0');
    RawWriter w(reinterpret_cast<quint8 *>(out.data()), std::size_t(out.size()));
    ASSERT_TRUE(e->WriteV8(&w));
    EXPECT_EQ(w.pos - reinterpret_cast<quint8 *>(out.data()), 108);

    auto *back = new CGraphicElement;
    // Given exactly 108 bytes, so a reader that wanted one more would fail here.
    RawCursor r(U(out), 108);
    ASSERT_TRUE(back->ReadV8(&r));
    EXPECT_EQ(r.pos, U(out) + 108);
    EXPECT_EQ(back->m_graphicGroup, 77u);
    EXPECT_EQ(back->m_graphicAttr, 0x12345678u);
    EXPECT_EQ(back->m_properties, 0x8A05);
    EXPECT_EQ(back->m_propExtra, 0xBEEF);
    EXPECT_EQ(back->m_style, qint32(LStyle_BYCELL));
    // By-level weight and colour are stored as -1 and must come back signed, not as a large
    // positive number.
    EXPECT_EQ(back->m_weight, -1);
    EXPECT_EQ(back->m_color, -1);
    EXPECT_EQ(back->m_range.lowX, -5);
    EXPECT_EQ(back->m_range.sizeZ, 1000);
    // The 36-byte header is whole and only the last 8 bytes of the graphic part are gone, so it is
    // the graphic part that has to notice.
    RawCursor shortRecord(U(out), 100);
    EXPECT_FALSE((new CGraphicElement)->ReadV8(&shortRecord)) << "a truncated graphic part fails";
}

// One level entry and properties word, with what IsHidden should answer. The field latched tells
// whether the call should also copy the level's symbology into the global ByLevelSymbology.
struct HiddenCase {
    const char *name;
    quint16 props;
    int levelAttributes; // -1: the level has no entry
    bool hidden;
    bool latched;
};

class GraphicHidden : public dgntest::ToolkitTest, public ::testing::WithParamInterface<HiddenCase> {};

TEST_P(GraphicHidden, LevelAndInvisibleBit) {
    const HiddenCase &c = GetParam();
    auto *file = new FakeFile;
    // A missing entry is not the same as an entry of 0: the first shows the element and has no
    // symbology, the second hides it but still has symbology to return.
    if (c.levelAttributes >= 0)
        file->levels[9] = {quint16(c.levelAttributes), DgnSymbology{4, 2, 3}};
    auto *e = dgntest::AddGraphic(file, 3, 9);
    e->m_properties = c.props;
    // Cleared first, so a colour of 4 afterwards can only have come from the IsHidden call.
    ByLevelSymbology = DgnSymbology{0, 0, 0};
    EXPECT_EQ(e->IsHidden(), c.hidden);
    EXPECT_EQ(ByLevelSymbology.color, c.latched ? 4u : 0u);
    EXPECT_EQ(e->GetLevelFlags(), c.levelAttributes >= 0 ? c.levelAttributes : 0);
    EXPECT_EQ(e->GetLevelSymbology() != nullptr, c.levelAttributes >= 0);
}

// A level with an entry is shown when 0x0020 is set and 0x4000 is not, which is why 0x4020 hides.
// Symbology is latched only when the element turns out visible; a hidden one leaves the global
// alone, even on a shown level.
const HiddenCase kHiddenCases[] = {
    {"NoEntryIsShown", 0, -1, false, false},
    {"LevelOn", 0, 0x0020, false, true},
    {"LevelNotDisplayed", 0, 0x0000, true, false},
    {"LevelHiddenBit", 0, 0x4020, true, false},
    {"InvisibleEvenOnAShownLevel", Prop_INVISIBLE, 0x0020, true, false},
};
INSTANTIATE_TEST_SUITE_P(Cases, GraphicHidden, ::testing::ValuesIn(kHiddenCases),
                         [](const auto &info) { return std::string(info.param.name); });

struct GraphicDumpCase {
    const char *name;
    qint32 color, weight, style;
    quint16 props;
    bool fill;
    std::vector<std::string> tail; // lines after the element lines
};

class GraphicDump : public dgntest::ToolkitTest, public ::testing::WithParamInterface<GraphicDumpCase> {};

TEST_P(GraphicDump, LinesAfterTheElementLines) {
    const GraphicDumpCase &c = GetParam();
    auto *e = new CGraphicElement;
    e->m_color = c.color;
    e->m_weight = c.weight;
    e->m_style = c.style;
    e->m_properties = c.props;
    if (c.fill) {
        const QByteArray solid("\x07\x10\x41\x00\x08\x00\x00\x00\x05\x00\x00\x00\x00\x00\x00\x00", 16);
        e->Linkages()->SetRaw(U(solid), 16);
        // Must follow SetRaw, since the fill is worked out from the linkages held at that moment.
        e->LoadFillInfo();
    }
    std::vector<std::string> lines;
    int nulls = 0;
    e->Dump([&](const char *line) {
        // Dump also sends one null line. It is counted apart, because building a string from a
        // null pointer is undefined.
        if (line)
            lines.emplace_back(line);
        else
            ++nulls;
    });
    // Stops the test early, as begin() + 2 on a shorter vector would be undefined.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.end()), c.tail);
    EXPECT_EQ(nulls, 1);
}

// By-level and by-cell values get a line of their own, each name followed by two spaces, and that
// line is absent when there are none. The class is the low four bits of the properties: 2 is
// CONSTRUCTION, 6 is CONSTRUCTION_RULE and 9 has no name, so it prints as "?". In 0xFE89 the eight
// bits of 0xFE80 give the eight names before it.
const GraphicDumpCase kGraphicDumpCases[] = {
    {"Plain", 3, 1, 0, 0x0000, false, {"color: 3, lweight: 1, lstyle: 0, props: 0x0000", "Class PRIMARY"}},
    {"ByLevelColourOnItsOwnLine",
     -1,
     0,
     0,
     0x0002,
     false,
     {"color: -1, lweight: 0, lstyle: 0, props: 0x0002", "Color_BYLEVEL  ", "Class CONSTRUCTION"}},
    {"AllSpecialValuesAndFill",
     -2,
     -2,
     0x7FFFFFFE,
     0x0006,
     true,
     {"color: -2, lweight: -2, lstyle: 2147483646, props: 0x0006",
      "Color_BYCELL  Weight_BYCELL  LStyle_BYCELL  ", "Fill Info present", "Class CONSTRUCTION_RULE"}},
    {"PropertyNamesInOrderAndUnknownClass",
     0,
     0,
     0x7FFFFFFF,
     0xFE89,
     false,
     {"color: 0, lweight: 0, lstyle: 2147483647, props: 0xfe89", "LStyle_BYLEVEL  ",
      "3D PLANAR SCREEN HOLE NSNAP INVISIBLE NEW MODIFIED Class ?"}},
};
INSTANTIATE_TEST_SUITE_P(Cases, GraphicDump, ::testing::ValuesIn(kGraphicDumpCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Draws one line, or nothing when it has no points.
class TestLine : public CGraphicElement {
public:
    // Returning without a device call is how the test makes an element that draws nothing, which
    // must leave its range alone.
    void Draw(CRecordWalker *, IGDevice *device) override {
        if (!m_hasLine)
            return;
        GLINE3 line = {{m_a[0], m_a[1], m_a[2]}, {m_b[0], m_b[1], m_b[2]}};
        device->DrawLine3D(&line);
    }
    bool m_hasLine = true;
    double m_a[3] = {0, 0, 0};
    double m_b[3] = {0, 0, 0};
};

TEST_F(GraphicElement, RangeFromWhatIsDrawn) {
    auto *e = new TestLine;
    e->m_a[0] = -10.7;
    e->m_a[1] = 20.2;
    e->m_a[2] = 3.9;
    e->m_b[0] = 30.5;
    e->m_b[1] = -4.0;
    e->m_b[2] = 8.0;
    // Odd values in z, so that any write to z by the 2D measurement would show.
    e->m_range.lowZ = 111;
    e->m_range.sizeZ = 222;
    e->Update();
    EXPECT_EQ(e->m_range.lowX, -10) << "truncated toward zero";
    EXPECT_EQ(e->m_range.lowY, -4);
    // The size is the truncated difference, not the difference of truncated ends: 30.5 + 10.7 =
    // 41.2 gives 41, whereas 30 - (-10) would give 40. In z, 8.0 - 3.9 = 4.1 likewise gives 4 and
    // not 5.
    EXPECT_EQ(e->m_range.sizeX, 41);
    EXPECT_EQ(e->m_range.sizeY, 24);
    EXPECT_EQ(e->m_range.lowZ, 111) << "z kept for a 2D element";
    EXPECT_EQ(e->m_range.sizeZ, 222);
    // Only a 3D element has its z measured, so the same line now replaces the 111 and 222 kept
    // above.
    e->Set3D();
    e->ComputeRange();
    EXPECT_EQ(e->m_range.lowZ, 3);
    EXPECT_EQ(e->m_range.sizeZ, 4);

    // Converting a double that does not fit the integer type is undefined in C++, so the value has
    // to be limited before the conversion.
    e->m_a[0] = -1e300; // far outside 32 bits: held at the end of the range
    e->ComputeRange();
    EXPECT_EQ(e->m_range.lowX, -2147483648LL);

    auto *empty = new TestLine;
    empty->m_hasLine = false;
    empty->m_range = DgnRange{1, 2, 3, 4, 5, 6};
    empty->Update();
    EXPECT_EQ(empty->m_range.lowX, 1) << "nothing drawn leaves the range";
    EXPECT_EQ(empty->m_range.sizeZ, 6);
    GEXTENTS ext{};
    // Set to true beforehand, so the false checked below must have been written by GetExtents.
    ext.valid = true;
    static_cast<IEntity *>(empty->Face())->GetExtents(&ext);
    EXPECT_FALSE(ext.valid);
}

TEST_F(GraphicElement, InterfaceSettersAndClass) {
    auto *e = new CGraphicElement;
    auto *face = static_cast<IEntity *>(e->Face());
    EXPECT_EQ(e->m_flags, 0x1100);
    EXPECT_EQ(e->m_words, 56);
    EXPECT_TRUE(face->IsGraphic());
    face->SetProperties(0x0805);
    // Only the low four bits count: 0x13 gives class 3. They replace the old 5 and leave 0x0800
    // alone, so 0x0805 becomes 0x0803 and the element is still 3D.
    face->SetClass(0x13);
    EXPECT_EQ(face->GetClass(), 3);
    EXPECT_EQ(face->GetProperties(), 0x0803);
    EXPECT_TRUE(face->Is3D());
    face->Clear3D();
    EXPECT_FALSE(face->Is3D());
    face->SetColor(9);
    face->SetWeight(2);
    face->SetStyle(1);
    face->SetGraphicGroup(44);
    EXPECT_EQ(face->GetColor(), 9);
    EXPECT_EQ(face->GetWeight(), 2);
    EXPECT_EQ(face->GetStyle(), 1);
    EXPECT_EQ(face->GetGraphicGroup(), 44u);
    EXPECT_EQ(face->GetFillInfo(), nullptr);
    // The base class has no geometry of its own to move or hit, so both calls answer false, here
    // even with null arguments.
    EXPECT_FALSE(face->Transform(nullptr));
    EXPECT_FALSE(face->QueryPoint(0, 0, nullptr));
}

TEST_F(GraphicElement, UnitConversionOfPoints) {
    auto *file = new FakeFile;
    // The origin is subtracted before the division: (110 - 10) / 100 = 1.0. Dividing first would
    // give 1.1 - 10 = -8.9. The y and z origins are left alone, so those values are only scaled.
    file->uorPerMaster = 100.0;
    file->origin[0] = 10.0;
    auto *e = dgntest::AddGraphic(file, 3);
    GPOINT3 p{110.0, 200.0, 50.0};
    e->Face()->UorToMaster3D(&p);
    EXPECT_DOUBLE_EQ(p.x, 1.0);
    EXPECT_DOUBLE_EQ(p.y, 2.0);
    EXPECT_DOUBLE_EQ(p.z, 0.5);
    // Formatting converts as well, and leaves the const point as it is: (60 - 10) / 100 and 50 /
    // 100 both print as 0.5.
    const GPOINT2 q{60.0, 50.0};
    EXPECT_EQ(e->Face()->FormatPoint2(&q, "p="), "p=0.5,0.5");
}

} // namespace
