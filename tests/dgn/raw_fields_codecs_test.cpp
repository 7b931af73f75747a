// Version 7 field readers, component counting, IArray growth, and the readers applied to
// the records of a real version 7 file against the reference reading beside it.
#include "record_fake_file.h"

#include <QByteArray>
#include <QFile>

#include <cmath>
#include <cstring>
#include <memory>

using namespace dgn;

namespace {

// The cursor points into the array's own bytes and copies nothing, so the array must outlive it.
// That is why the tests keep their bytes in named variables.
RawCursor CursorOf(const QByteArray &b) {
    return RawCursor(reinterpret_cast<const quint8 *>(b.constData()), std::size_t(b.size()));
}

// One field, the function that reads it and the exact value it must give. The last member is set
// where a zero must carry a minus sign, which the expected value cannot show in a comparison.
struct DoubleCase {
    const char *name;
    QByteArray bytes;
    double (*read)(RawCursor *);
    double expected;
    bool negativeZero;
};

class RawReaderDoubles : public ::testing::TestWithParam<DoubleCase> {};

TEST_P(RawReaderDoubles, DecodeExactly) {
    const DoubleCase &c = GetParam();
    RawCursor cursor = CursorOf(c.bytes);
    const double v = c.read(&cursor);
    EXPECT_EQ(v, c.expected) << std::hexfloat << v;
    // Minus zero equals zero and is not less than it, so the check above cannot tell them apart
    // and the sign bit is compared on its own.
    EXPECT_EQ(std::signbit(v), c.negativeZero || c.expected < 0);
    EXPECT_EQ(cursor.pos, cursor.end) << "the cursor moves past the field";
    EXPECT_FALSE(cursor.overrun);
}

// An angle is a sign bit and a magnitude, high word first. The bytes EE 01 80 62 give 0x01EE6280,
// or 32400000, which stands for 90 degrees. The expected 1.57079632675 is slightly less than half
// of pi, so a more exact factor in the reader would fail the table.
double Angle(RawCursor *c) {
    return ReadDgnAngle(c);
}
// Bytes 80 40 form the word 0x4080: exponent 129 and no fraction, so 0.5 times 2 to the power 1,
// which is 1. The sticky case sets the lowest of 55 fraction bits, too fine for a double's 52.
// Rounding to nearest would give 1, but the expected value has its last bit set.
double Vax(RawCursor *c) {
    return ReadDgnDouble(c);
}

const DoubleCase kDoubleCases[] = {
    {"AngleRightIsNotExact", QByteArray("\xEE\x01\x80\x62", 4), Angle, 1.57079632675, false},
    {"AngleSignWithoutMagnitudeIsMinusZero", QByteArray("\x00\x80\x00\x00", 4), Angle, -0.0, true},
    {"AngleNegative", QByteArray("\xEE\x81\x80\x62", 4), Angle, -1.57079632675, false},
    {"VaxOne", QByteArray("\x80\x40\x00\x00\x00\x00\x00\x00", 8), Vax, 1.0, false},
    {"VaxMinusOne", QByteArray("\x80\xC0\x00\x00\x00\x00\x00\x00", 8), Vax, -1.0, false},
    {"VaxTwoAndHalf", QByteArray("\x20\x41\x00\x00\x00\x00\x00\x00", 8), Vax, 2.5, false},
    {"VaxZero", QByteArray(8, '\0'), Vax, 0.0, false},
    {"VaxStickyBit", QByteArray("\x80\x40\x00\x00\x00\x00\x01\x00", 8), Vax, 1.0000000000000002, false},
};
INSTANTIATE_TEST_SUITE_P(Cases, RawReaderDoubles, ::testing::ValuesIn(kDoubleCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(RawReaders, IntegersWordsAndQuaternions) {
    // The two words are little-endian inside but stand high word first: 0x1234, then 0x5678.
    const QByteArray a("\x34\x12\x78\x56", 4);
    RawCursor c = CursorOf(a);
    EXPECT_EQ(ReadDgnInt32(&c), 0x12345678);
    const QByteArray b("\xFF\xFF\xFE\xFF", 4);
    c = CursorOf(b);
    EXPECT_EQ(ReadDgnInt32(&c), -2);
    // The same four bytes, read as separate words, come out in file order.
    c = CursorOf(b);
    EXPECT_EQ(ReadDgnWord(&c), 0xFFFF);
    EXPECT_EQ(ReadDgnWord(&c), 0xFFFE);

    // 2147483647 high word first, then -2147483647, then 0 and 1.
    const QByteArray q("\xFF\x7F\xFF\xFF"
                       "\x00\x80\x01\x00"
                       "\x00\x00\x00\x00"
                       "\x00\x00\x01\x00",
                       16);
    double quat[4];
    c = CursorOf(q);
    // Each component is a 32-bit integer divided by 2147483647, so the largest gives exactly 1 and
    // the integer 1 gives about 4.66e-10.
    ReadDgnQuat(&c, quat);
    EXPECT_EQ(quat[0], 1.0);
    EXPECT_EQ(quat[1], -1.0);
    EXPECT_EQ(quat[2], 0.0);
    EXPECT_EQ(quat[3], 4.656612875245797e-10);
    // The native form holds plain little-endian integers, without the swapped words.
    const QByteArray n("\xFF\xFF\xFF\x7F"
                       "\x01\x00\x00\x80"
                       "\x00\x00\x00\x00"
                       "\x00\x00\x00\x00",
                       16);
    c = CursorOf(n);
    ReadNativeQuat(&c, quat);
    EXPECT_EQ(quat[0], 1.0);
    EXPECT_EQ(quat[1], -1.0);
}

TEST(RawReaders, ShortFieldsReadZeroAndStayInBounds) {
    // One byte too few for a 32-bit field: the reader must give 0, not a value made of the bytes
    // that are there.
    const QByteArray three("\x01\x02\x03", 3);
    RawCursor c = CursorOf(three);
    EXPECT_EQ(ReadDgnInt32(&c), 0);
    EXPECT_TRUE(c.overrun);
    // A failed read also uses up what is left, so later reads cannot pick up the remaining bytes.
    EXPECT_EQ(c.pos, c.end);
    EXPECT_EQ(ReadDgnWord(&c), 0) << "later reads fail too";
    c = CursorOf(three);
    EXPECT_EQ(ReadDgnDouble(&c), 0.0);
    EXPECT_TRUE(c.overrun);
    // The nines show that the reader writes zeros itself when the bytes run out and does not leave
    // the caller's values.
    double quat[4] = {9, 9, 9, 9};
    c = CursorOf(three);
    ReadDgnQuat(&c, quat);
    EXPECT_EQ(quat[0], 0.0);
    EXPECT_EQ(quat[3], 0.0);
    RawCursor empty;
    EXPECT_EQ(ReadLE32(&empty), 0u);
    EXPECT_TRUE(empty.overrun);
}

// A complex header of 6 words (16 bytes) followed by records of the given word counts.
QByteArray ComplexRun(quint16 componentWords, const std::vector<quint16> &followers, bool wide) {
    // The size word at byte 2 counts what follows the first 4 bytes: 4 + 2 * 6 = 16.
    QByteArray b(16, '\0');
    b[1] = 12;
    b[2] = 6;
    // The low word of the length lies in bytes 14 and 15 in both forms. The wide field starts at
    // byte 12 with its high word, so both end at byte 16.
    if (wide) {
        b[12] = 0; // high word first
        b[13] = 0;
        b[14] = char(componentWords & 0xFF);
        b[15] = char(componentWords >> 8);
    } else {
        b[14] = char(componentWords & 0xFF);
        b[15] = char(componentWords >> 8);
    }
    for (quint16 w : followers) {
        QByteArray r(4 + 2 * w, '\0');
        r[1] = 3;
        r[2] = char(w & 0xFF);
        r[3] = char(w >> 8);
        b += r;
    }
    return b;
}

// A length, the sizes of the records that follow and the count expected. With followers of 2 and 3
// words the records take 4 and 5 words: length 9 covers both, and length 5 reaches one word into
// the second, which still counts. A length past the available bytes gives 0, not the records that
// would fit.
struct ComponentCase {
    const char *name;
    quint16 length;
    std::vector<quint16> followers;
    int expected;
};

class ComponentCounting : public ::testing::TestWithParam<ComponentCase> {};

TEST_P(ComponentCounting, CountsRecordsTheLengthCovers) {
    const ComponentCase &c = GetParam();
    for (bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "32-bit length" : "16-bit length");
        const QByteArray file = ComplexRun(c.length, c.followers, wide);
        const auto *start = reinterpret_cast<const quint8 *>(file.constData());
        // The cursor must stand on the length field itself, at byte 12 for the wide form and 14
        // for the narrow one.
        RawCursor at(start + (wide ? 12 : 14), start + file.size());
        const int n = wide ? CountDgnComponents32(&at, start, start + file.size())
                           : CountDgnComponents16(&at, start, start + file.size());
        EXPECT_EQ(n, c.expected);
        // Counting moves the cursor past the length field only, not over the components, and does
        // so even when the count is 0.
        EXPECT_EQ(at.pos, start + 16);
    }
}

// The length counts words from just after the field (byte 16 here) to the last component's
// end; a record of w words to follow is 2 + w words long.
const ComponentCase kComponentCases[] = {
    {"TwoRecords", 4 + 5, {2, 3, 5}, 2},
    {"PartOfARecordCountsIt", 4 + 1, {2, 3, 5}, 2},
    {"AllRecords", 4 + 5 + 7, {2, 3, 5}, 3},
    {"Nothing", 0, {2, 3}, 0},
    {"PastLoadedEnd", 4 + 5 + 7 + 1, {2, 3, 5}, 0},
    {"HugeLength", 0xFFFF, {2}, 0},
};
INSTANTIATE_TEST_SUITE_P(Cases, ComponentCounting, ::testing::ValuesIn(kComponentCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(ComponentCountingLoad, UsesTheLoadEndAndLittleEndianFallback) {
    const QByteArray file = ComplexRun(4 + 5, {2, 3, 5}, false);
    const auto *start = reinterpret_cast<const quint8 *>(file.constData());
    RawCursor at(start + 14, start + file.size());
    EXPECT_EQ(CountDgnComponents16(&at, start), 0) << "no load in progress";
    // Without an explicit end, the counter uses this shared value as the limit of the loaded
    // bytes.
    SetV7LoadEnd(start + file.size());
    // The first call has moved the cursor past the field, so it is set back before the second.
    at = RawCursor(start + 14, start + file.size());
    EXPECT_EQ(CountDgnComponents16(&at, start), 2);
    // The shared end points into this test's own bytes and must not remain set after they are
    // gone.
    SetV7LoadEnd(nullptr);

    // Bytes 09 01 00 00 read high word first have bit 24 set (0x01090000): they are read
    // again little-endian, 0x109 = 265 words, one record of 2 + 263 words.
    QByteArray wide = ComplexRun(0, {263, 2}, true);
    wide[12] = 0x09;
    wide[13] = 0x01;
    wide[14] = 0;
    wide[15] = 0;
    const auto *w = reinterpret_cast<const quint8 *>(wide.constData());
    RawCursor wc(w + 12, w + wide.size());
    // The 265 words end exactly with the first record, so the small one behind it must not be
    // counted.
    EXPECT_EQ(CountDgnComponents32(&wc, w, w + wide.size()), 1);
}

TEST(IArrayTest, StrideGrowStepAndCopies) {
    // Items of 12 bytes aligned to 8 lie 16 bytes apart. The step given as 0 becomes 256 items.
    std::unique_ptr<IArray> a(IArray::Make(12, 0, 8));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->GetStride(), 16u);
    EXPECT_EQ(a->GetGrowStep(), 256u);
    EXPECT_EQ(a->GetCapacity(), 256u);

    quint8 src[32];
    for (int i = 0; i < 32; ++i)
        src[i] = quint8(i + 1);
    auto *first = static_cast<quint8 *>(a->Append(src, 1));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(std::memcmp(first, src, 12), 0);
    // The source is read at the same spacing as the array, so two items need 32 bytes there,
    // padding included.
    auto *second = static_cast<quint8 *>(a->Append(src, 2));
    EXPECT_EQ(second, first + 16);
    EXPECT_EQ(std::memcmp(second, src, 32), 0) << "two items copy two strides";
    EXPECT_EQ(a->GetCount(), 3u);

    // The free slot follows 3 items of 16 bytes, at offset 48. Comparing with first works because
    // the array stays below its 256 items and is not moved.
    EXPECT_EQ(a->Append(nullptr, 5), first + 48) << "room without counting";
    EXPECT_EQ(a->GetCount(), 3u);
    EXPECT_TRUE(a->Grow(5));
    EXPECT_EQ(a->GetCount(), 8u);
    // Appending no items adds nothing and returns the address just after the 8 counted ones.
    EXPECT_EQ(a->Append(src, 0), first + 8 * 16);
    EXPECT_EQ(a->GetCount(), 8u);

    std::unique_ptr<IArray> copy(a->Clone());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetCount(), 8u);
    // Item 2 is the second item of the two-item append, so it came from byte 16 of the source.
    EXPECT_EQ(std::memcmp(copy->GetAt(2), src + 16, 16), 0);
}

TEST(IArrayTest, ReserveInsertRemoveCompact) {
    std::unique_ptr<IArray> a(IArray::Make(4, 0, 0));
    EXPECT_TRUE(a->Reserve(256));
    EXPECT_EQ(a->GetCapacity(), 256u) << "a multiple already held is not grown";
    // One item over a full step rounds up to the next multiple, 512.
    EXPECT_TRUE(a->Reserve(257));
    EXPECT_EQ(a->GetCapacity(), 512u);

    std::unique_ptr<IArray> b(IArray::Make(4, 2, 4));
    for (qint32 v : {10, 20, 30}) {
        qint32 x = v;
        b->Append(&x, 1);
    }
    qint32 mid = 15;
    EXPECT_NE(b->Insert(&mid, 1, 1), nullptr);
    EXPECT_EQ(b->Insert(&mid, 1, 9), nullptr) << "index past the end";
    auto at = [&](unsigned i) { return *static_cast<qint32 *>(b->GetAt(i)); };
    ASSERT_EQ(b->GetCount(), 4u);
    EXPECT_EQ(at(0), 10);
    EXPECT_EQ(at(1), 15);
    EXPECT_EQ(at(2), 20);
    EXPECT_EQ(at(3), 30);
    EXPECT_EQ(b->GetAt(4), nullptr);

    const unsigned count = b->GetCount();
    // Here the last item can be removed, which the array of doubles refuses for a block at its
    // end. Code moved from one class to the other has to allow for this.
    EXPECT_TRUE(b->Remove(1, count - 1));
    EXPECT_FALSE(b->Remove(1, b->GetCount()));
    // In 32 bits the count plus the index wraps to 0, which would pass a simple comparison with
    // the item count.
    EXPECT_FALSE(b->Remove(0xFFFFFFFFu, 1)) << "no wrap-around";
    EXPECT_EQ(b->GetCount(), 3u);
    EXPECT_EQ(at(2), 20);
    b->Compact();
    EXPECT_EQ(b->GetCapacity(), 3u);
    b->Clear();
    b->Compact();
    // An empty array still keeps room for one item.
    EXPECT_EQ(b->GetCapacity(), 1u);
    EXPECT_FALSE(b->Grow(0xFFFFFFFFu)) << "an impossible size fails and leaves the array";
    EXPECT_EQ(b->GetCount(), 0u);
}

// The records of a version 7 file, decoded with the raw readers, against GDAL's reading.
class SmallTestFile : public dgntest::ToolkitTest {
protected:
    // Splits the file into records and then reads the scale and origin that X and Y need. The
    // records point into m_bytes, so those bytes must not change afterwards.
    void SetUp() override {
        ToolkitTest::SetUp();
        QFile f(QStringLiteral(PELMORA_OUTSIDE_DATA "/dgn7/smalltest.dgn"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        m_bytes = f.readAll();
        const auto *base = reinterpret_cast<const quint8 *>(m_bytes.constData());
        const qsizetype size = m_bytes.size();
        for (qsizetype at = 0; at + 4 <= size;) {
            // Two FF bytes mark the end of the records.
            if (base[at] == 0xFF && base[at + 1] == 0xFF)
                break;
            // The word at byte 2 counts the words after the first 4 bytes, so a value of 6 means a
            // record of 16 bytes.
            const qsizetype length = 4 + 2 * qsizetype(base[at + 2] | (base[at + 3] << 8));
            // A record cut off by the end of the file is left out, so each stored cursor covers a
            // complete one.
            if (at + length > size)
                break;
            m_records.push_back(RawCursor(base + at, std::size_t(length)));
            at += length;
        }
        const RawCursor *tcb = Find(9);
        ASSERT_NE(tcb, nullptr);
        // Works on a copy, so the stored cursor stays at the start of its record for later reads.
        RawCursor c = *tcb;
        c.Skip(1112);
        const qint32 second = ReadDgnInt32(&c);
        const qint32 third = ReadDgnInt32(&c);
        // The product is the number of file units in one drawing unit, the divisor in X and Y.
        m_uor = double(second) * double(third);
        // The second offset also counts from the start of the record, so the cursor is set back
        // before skipping.
        c = *tcb;
        c.Skip(1240);
        m_origin[0] = ReadDgnDouble(&c);
        m_origin[1] = ReadDgnDouble(&c);
        // A read past the end gives zeros without stopping, so the values can be used only after
        // this check. The next one keeps X and Y from dividing by zero.
        ASSERT_FALSE(c.overrun);
        ASSERT_GT(m_uor, 0.0);
    }

    // Gives the first record of the type, or null. The type is the low 7 bits of byte 1. Callers
    // copy the cursor before reading, because other lookups share it.
    const RawCursor *Find(int type) const {
        for (const RawCursor &r : m_records)
            if ((r.pos[1] & 0x7F) == type)
                return &r;
        return nullptr;
    }

    // The origin is in file units, so it is subtracted before the division.
    double X(double uor) const { return (uor - m_origin[0]) / m_uor; }
    double Y(double uor) const { return (uor - m_origin[1]) / m_uor; }

    QByteArray m_bytes;
    std::vector<RawCursor> m_records;
    double m_uor = 0;
    double m_origin[2] = {0, 0};
};

constexpr double kTol = 1e-9;

TEST_F(SmallTestFile, LineEndPoints) {
    const RawCursor *line = Find(3);
    ASSERT_NE(line, nullptr);
    RawCursor c = *line;
    c.Skip(36);
    // Initialisers in one declaration run from left to right, so x is read before y. As arguments
    // of one call the reads would have no fixed order.
    const double x1 = ReadDgnInt32(&c), y1 = ReadDgnInt32(&c);
    const double x2 = ReadDgnInt32(&c), y2 = ReadDgnInt32(&c);
    ASSERT_FALSE(c.overrun);
    // LINESTRING (2.5562 5.7218,2.5242 6.0709)
    EXPECT_NEAR(X(x1), 2.5562, kTol);
    EXPECT_NEAR(Y(y1), 5.7218, kTol);
    EXPECT_NEAR(X(x2), 2.5242, kTol);
    EXPECT_NEAR(Y(y2), 6.0709, kTol);
}

TEST_F(SmallTestFile, ShapeVertices) {
    const RawCursor *shape = Find(6);
    ASSERT_NE(shape, nullptr);
    RawCursor c = *shape;
    c.Skip(36);
    const int n = ReadDgnWord(&c);
    const double expected[][2] = {
        {4.5355, 3.317}, {4.3832, 2.6517}, {4.9441, 2.5235}, {4.832, 3.3331}, {4.5355, 3.317}};
    // Stops the test before the loop can index past the 5 expected points. The last point repeats
    // the first.
    ASSERT_EQ(n, 5);
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        const double x = ReadDgnInt32(&c), y = ReadDgnInt32(&c);
        EXPECT_NEAR(X(x), expected[i][0], kTol);
        EXPECT_NEAR(Y(y), expected[i][1], kTol);
    }
    EXPECT_FALSE(c.overrun);
}

TEST_F(SmallTestFile, EllipseCentreAndAxes) {
    const RawCursor *ellipse = Find(15);
    ASSERT_NE(ellipse, nullptr);
    RawCursor c = *ellipse;
    c.Skip(36);
    const double primary = ReadDgnDouble(&c);
    const double secondary = ReadDgnDouble(&c);
    const double rotation = ReadDgnAngle(&c);
    // The centre is stored as doubles, unlike the integer points of lines and shapes, and comes
    // after the axes and the angle.
    const double cx = ReadDgnDouble(&c), cy = ReadDgnDouble(&c);
    ASSERT_FALSE(c.overrun);
    // The reference strokes a circle about (5.0082 4.5835) reaching x 9.68780658389143.
    EXPECT_NEAR(X(cx), 5.0082, kTol);
    EXPECT_NEAR(Y(cy), 4.5835, kTol);
    // The expected radius is the reference's largest x minus the centre's x, about 4.6796. The y
    // values give the same, as they must for a circle.
    EXPECT_NEAR(primary / m_uor, 9.68780658389143 - 5.0082, 1e-9);
    EXPECT_NEAR(secondary / m_uor, 9.26310658389143 - 4.5835, 1e-9);
    EXPECT_NEAR(rotation, 0.0, 1e-12);
}

TEST_F(SmallTestFile, GraphicPartLinkagesAndFill) {
    const RawCursor *shape = Find(6);
    ASSERT_NE(shape, nullptr);
    auto *file = new dgntest::FakeFile;
    file->v8 = false;
    auto *e = dgntest::AddGraphic(file, 0);
    RawCursor c = *shape;
    ASSERT_TRUE(e->ReadV7(&c));
    // The common part ends 36 bytes in, where the other tests start reading the geometry.
    EXPECT_EQ(c.pos, shape->pos + 36);
    EXPECT_EQ(e->GetType(), 6u);
    EXPECT_EQ(e->m_level, 2);
    EXPECT_EQ(e->m_color, 83);
    EXPECT_EQ(e->m_weight, 0);
    EXPECT_EQ(e->m_style, 0);
    EXPECT_FALSE(e->m_properties & Prop_3D) << "2D file";
    // Range in UORs around the vertices.
    const double lowX = X(double(e->m_range.lowX)), highX = X(double(e->m_range.lowX + e->m_range.sizeX));
    // The range may be larger than the shape but not smaller, so only the outermost vertices,
    // 4.3832 and 4.9441, bound it.
    EXPECT_LE(lowX, 4.3832 + 1e-6);
    EXPECT_GE(highX, 4.9441 - 1e-6);
    e->LoadFillInfo();
    ASSERT_NE(e->FillInfo(), nullptr);
    EXPECT_EQ(e->FillInfo()->GetKind(), FillKind_Solid);
    EXPECT_EQ(e->FillInfo()->GetColor(), 83u);
}

} // namespace
