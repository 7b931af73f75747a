// Version 7 records of the element classes decode as their layouts say, and dump as described.
#include "dgn/dgn.h"
#include "dgn/font_registry.h"
#include "dgn/internal/elem_impl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace dgn;

namespace {

// A version 7 record: header, range, graphic group, attribute index, properties, symbology.
class V7Record {
public:
    // The six range values start as 0x80000000, which reads as 0 because the stored range is
    // biased by 2 to the power 31. The length counts 16-bit words after the first four bytes: size
    // 108 stores 52. The size must be at least 28 for these writes to fit.
    V7Record(int type, int level, std::size_t size) : m_bytes(size, 0) {
        m_bytes[0] = quint8(level);
        m_bytes[1] = quint8(type);
        Word(2, quint16((size - 4) / 2));
        for (int i = 0; i < 6; ++i)
            Int32(4 + 4 * i, qint32(0x80000000u));
    }
    // Low byte first. None of the setters checks the end, so an offset has to lie inside the
    // constructor's size.
    V7Record &Word(std::size_t at, quint16 v) {
        m_bytes[at] = quint8(v);
        m_bytes[at + 1] = quint8(v >> 8);
        return *this;
    }
    // High 16-bit word first.
    V7Record &Int32(std::size_t at, qint32 v) {
        Word(at, quint16(quint32(v) >> 16));
        return Word(at + 2, quint16(quint32(v)));
    }
    V7Record &Native32(std::size_t at, qint32 v) {
        std::memcpy(&m_bytes[at], &v, 4);
        return *this;
    }
    // Turns an IEEE double into the VAX D layout, whose exponent has 8 bits and is 894 lower: for
    // 2.0, 1024 becomes 130 and the high half is 0x41000000. Sizes outside about 2.9e-39 to 1.7e38
    // would spill out of those bits. Zero has no such exponent and stays all zero bits.
    V7Record &VaxDouble(std::size_t at, double v) {
        quint64 b;
        std::memcpy(&b, &v, 8);
        quint32 hi = 0, lo = 0;
        if (v != 0) {
            const quint64 fraction = (b & ((quint64(1) << 52) - 1)) << 3;
            hi = quint32(b >> 63) << 31 | quint32(((b >> 52) & 0x7FF) - 894) << 23 | quint32(fraction >> 32);
            lo = quint32(fraction);
        }
        Word(at, quint16(hi >> 16)).Word(at + 2, quint16(hi));
        return Word(at + 4, quint16(lo >> 16)).Word(at + 6, quint16(lo));
    }
    V7Record &Bytes(std::size_t at, const char *text) {
        std::memcpy(&m_bytes[at], text, std::strlen(text));
        return *this;
    }
    V7Record &Byte(std::size_t at, quint8 v) {
        m_bytes[at] = v;
        return *this;
    }
    bool ReadInto(CElement *e) const {
        RawCursor cursor(m_bytes.data(), m_bytes.size());
        return e->ReadV7(&cursor);
    }

private:
    std::vector<quint8> m_bytes;
};

std::vector<std::string> DumpOf(CElement *e) {
    std::vector<std::string> lines;
    e->Dump([&lines](const char *line) {
        if (line)
            lines.emplace_back(line);
    });
    return lines;
}

// Matches the whole line: "angle: 90" is not found in "starting angle: 90, arc width: 180".
bool Has(const std::vector<std::string> &lines, const std::string &line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class V7Records : public ::testing::Test {
protected:
    void SetUp() override { DgnTkInit(97, false); }
    void TearDown() override {
        DgnTkEnd();
        EndFonts();
    }
};

TEST_F(V7Records, ArcAnglesAndRangeBias) {
    V7Record r(16, 3, 36 + 72);
    r.Int32(4, 0).Int32(16, 10); // low x stored 0, high x stored 10
    // Angles are stored in units of 1/360000 degree: 32400000 is 90 and 64800000 is 180.
    r.Int32(36, 32400000).Int32(40, 64800000).VaxDouble(44, 2.0).VaxDouble(52, 1.0).Int32(60, 0);
    r.VaxDouble(64, 5.0).VaxDouble(72, -3.0);
    CConicArc<2, true> arc;
    ASSERT_TRUE(r.ReadInto(&arc));
    // With the bias taken off, the stored 0 is -2147483648 and the stored 10 is -2147483638, so
    // the size is 10.
    EXPECT_EQ(arc.m_range.lowX, -2147483647 - 1LL);
    EXPECT_EQ(arc.m_range.sizeX, 10);
    EXPECT_EQ(arc.m_range.lowY, 0);
    EXPECT_DOUBLE_EQ(arc.m_geom.a, 2.0);
    EXPECT_DOUBLE_EQ(arc.m_geom.center.y, -3.0);
    const auto lines = DumpOf(&arc);
    EXPECT_EQ(lines.front(), "2d Elliptical Arc");
    EXPECT_TRUE(Has(lines, "starting angle: 90, arc width: 180"));
    EXPECT_TRUE(Has(lines, "primary axis: 2"));
}

TEST_F(V7Records, PointStringReadsPointsThenOrientations) {
    // Three points of three values and three orientations of four make 21 values after the count
    // word; the orientations start at 38 + 36 = 74.
    V7Record r(22, 1, 38 + 21 * 4);
    r.Word(36, 3);
    for (int i = 0; i < 9; ++i)
        r.Int32(38 + 4 * std::size_t(i), 100 + i);
    // 2147483647 stands for 1.0. Only the first value of each orientation is set, so value 8, the
    // first of the third one, is 1.
    for (int i = 0; i < 3; ++i)
        r.Int32(74 + 16 * std::size_t(i), 2147483647);
    CPointString<3> points;
    ASSERT_TRUE(r.ReadInto(&points));
    ASSERT_EQ(points.Count(), 3u);
    EXPECT_EQ(points.Points()[2].z, 108);
    ASSERT_EQ(points.m_orientations->GetCount(), 12u);
    EXPECT_DOUBLE_EQ(points.m_orientations->Get(8), 1.0);
    EXPECT_EQ(DumpOf(&points).front(), "3d PointString - 3 nodes");
}

TEST_F(V7Records, CountsPastTheRecordReadWhatIsThere) {
    // The count asks for 60000 points but only 16 bytes, two 2D points, follow. The read reports
    // failure and keeps those two.
    V7Record path(4, 1, 38 + 2 * 8);
    path.Word(36, 60000);
    CVertexElement<2, 4> line;
    EXPECT_FALSE(path.ReadInto(&line));
    EXPECT_EQ(line.Count(), 2u);

    V7Record text(17, 1, 60 + 3);
    text.Byte(58, 200).Bytes(60, "abc");
    CText<2> t;
    EXPECT_FALSE(text.ReadInto(&t));
    EXPECT_STREQ(t.m_text->GetText(), "abc");
}

TEST_F(V7Records, TextsAndTheirDumps) {
    V7Record r(17, 2, 60 + 4);
    r.Byte(36, 3).Byte(37, 7).Int32(38, 1000).Int32(42, 2000).Int32(46, 32400000).Int32(50, 10).Int32(54, 20);
    r.Byte(58, 4).Bytes(60, "ABCD");
    CText<2> text;
    ASSERT_TRUE(r.ReadInto(&text));
    EXPECT_STREQ(text.m_text->GetText(), "ABCD");
    // Multipliers are in units of 0.006: the height is 2000 * 0.006 = 12, and the length is 1000 *
    // 0.006 = 6 for each of the four characters.
    EXPECT_DOUBLE_EQ(text.m_geom.height, 12.0);
    EXPECT_DOUBLE_EQ(text.m_geom.length, 24.0);
    const auto lines = DumpOf(&text);
    EXPECT_TRUE(Has(lines, "ABCD"));
    EXPECT_TRUE(Has(lines, "angle: 90"));
    EXPECT_TRUE(Has(lines, "at: 10,20"));
    EXPECT_TRUE(Has(lines, "font 3: *unknown*, justification: 7"));

    V7Record empty(17, 2, 60);
    CText<2> blank;
    ASSERT_TRUE(empty.ReadInto(&blank));
    EXPECT_EQ(blank.m_geom.length, 0);
    EXPECT_TRUE(blank.IsBlank());
}

TEST_F(V7Records, CellMatrixAndSharedCellPlacement) {
    V7Record cell(2, 1, 92);
    // Matrix values are scaled by 214748, so setting the first and fourth of the 2 by 2 matrix at
    // byte 68 makes an identity.
    cell.Word(32, 0).Int32(68, 214748).Int32(80, 214748).Int32(84, 50).Int32(88, 60);
    CCellHdr<2> header;
    ASSERT_TRUE(cell.ReadInto(&header));
    EXPECT_NEAR(header.m_cell.matrix[0][0], 1.0, 1e-9);
    EXPECT_NEAR(header.m_cell.matrix[1][1], 1.0, 1e-9);
    EXPECT_EQ(header.m_cell.origin.x, 50);
    EXPECT_EQ(header.ComponentCount(), 0) << "no file is being read: the length reaches nothing";

    // The 2 by 2 matrix takes four doubles from byte 76, so 76 and 100 are its diagonal. The third
    // axis is filled in as 1 and the offset goes to row 3.
    V7Record instance(35, 1, 164 + 6);
    instance.VaxDouble(76, 2.0).VaxDouble(100, 2.0).Native32(148, 7).Native32(152, -8).Native32(160, 4242);
    instance.Bytes(164, "VALVE");
    CSymRef ref;
    ASSERT_TRUE(instance.ReadInto(&ref));
    const TMAT &m = ref.m_shared.placement;
    EXPECT_EQ(m.m[0][0], 2.0);
    EXPECT_EQ(m.m[1][1], 2.0);
    EXPECT_EQ(m.m[2][2], 1.0);
    EXPECT_EQ(m.m[0][2], 0.0);
    EXPECT_EQ(m.m[3][1], -8.0);
    EXPECT_EQ(ref.m_id, 4242u);
    EXPECT_STREQ(ref.m_name->GetText(), "VALVE");
    QByteArray name;
    EXPECT_TRUE(ref.Linkages()->GetString(1, &name)) << "the name goes into a string linkage for the write";
    EXPECT_EQ(DumpOf(&ref)[0], "Shared cell instance");
}

TEST_F(V7Records, ClassNamesInTheDump) {
    CLine<2> line;
    line.SetClass(9);
    EXPECT_TRUE(Has(DumpOf(&line), "SCREEN Class ?"));
    line.SetClass(Class_DIMENSION);
    EXPECT_TRUE(Has(DumpOf(&line), "SCREEN Class DIMENSION"));
    CVertexElement<2, 4> path;
    // The count comes first, so that both points exist when they are written through their
    // pointers.
    path.m_points->SetCount(2);
    *path.m_points->GetPoint(0) = {0, 0};
    *path.m_points->GetPoint(1) = {3, 4};
    const auto lines = DumpOf(&path);
    EXPECT_TRUE(Has(lines, "nodes: 2"));
    EXPECT_TRUE(Has(lines, "node: 2, at: 3,4"));
}

} // namespace
