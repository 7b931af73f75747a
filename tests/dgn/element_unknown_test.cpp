// Elements of types without a class: what they keep, how they dump and how they are
// written back whole.
#include "record_fake_file.h"

#include <QByteArray>
#include <QtEndian>

using namespace dgn;
using dgntest::FakeFile;

namespace {

// The returned pointer lasts only as long as the array does, so the array must outlive any cursor
// made from it.
const quint8 *U(const QByteArray &b) {
    return reinterpret_cast<const quint8 *>(b.constData());
}

// A version 8 record: header, graphic part when `graphic`, a component count when
// complex, `body`, then `linkages` from the attribute offset.
QByteArray V8Element(quint16 type, quint16 flags, const QByteArray &body, const QByteArray &linkages,
                     qint32 count = 0) {
    QByteArray b(36, '\0');
    qToLittleEndian(type, b.data() + 4);
    qToLittleEndian(flags, b.data() + 6);
    qToLittleEndian(qint32(21), b.data() + 16);
    // Has the top bit set, so a reader that took the id as signed would extend it to a huge 64-bit
    // value.
    qToLittleEndian(quint32(0xFFFFFFF0u), b.data() + 20);
    if (flags & ElementFlag_Graphics) {
        QByteArray g(72, '\0');
        qToLittleEndian(qint32(7), g.data() + 20); // colour
        b += g;
    }
    if (flags & ElementFlag_ComplexHeader) {
        QByteArray c(4, '\0');
        qToLittleEndian(count, c.data());
        b += c;
    }
    b += body;
    // Taken before the linkages are added, in words after the first four bytes. A graphic element
    // with a 4-byte body has 112 bytes here, giving 54; its 16 bytes of linkages then bring the
    // size field to 62. Bodies must have an even length, or the halving loses a byte.
    const int attr = (int(b.size()) - 4) / 2;
    b += linkages;
    qToLittleEndian(qint32((b.size() - 4) / 2), b.data() + 8);
    qToLittleEndian(qint32(attr), b.data() + 12);
    return b;
}

// One record layout for the round trip. The count is written only when the flags hold
// ElementFlag_ComplexHeader, so the other cases leave it at 0.
struct UnknownCase {
    const char *name;
    quint16 flags;
    QByteArray body;
    QByteArray linkages;
    qint32 count;
};

class UnknownElementV8 : public dgntest::ToolkitTest, public ::testing::WithParamInterface<UnknownCase> {};

TEST_P(UnknownElementV8, KeepsBodyAndWritesElementBackWhole) {
    const UnknownCase &c = GetParam();
    auto *file = new FakeFile;
    auto *e = new CUnknownElement;
    e->SetFile(file);
    file->AddComponent(e);
    const QByteArray raw = V8Element(222, c.flags, c.body, c.linkages, c.count);
    RawCursor cursor(U(raw), std::size_t(raw.size()));
    ASSERT_TRUE(e->ReadV8(&cursor));
    EXPECT_EQ(cursor.pos, U(raw)) << "the caller's cursor is not moved";
    // Only the body is kept as raw bytes. The header, graphic part, component count and linkages
    // are held as fields and put together again on writing.
    EXPECT_EQ(static_cast<IUnknownElement *>(e->Face())->GetBytes(), c.body);
    EXPECT_EQ(e->ComponentCount(), c.count);
    EXPECT_EQ(e->m_id, 0xFFFFFFF0ull) << "a huge id is only a number";
    if (c.flags & ElementFlag_Graphics) {
        EXPECT_EQ(e->m_color, 7);
    }

    // Longer than the record and filled with 0x55, so a byte the writer skipped would differ from
    // the original.
    QByteArray out(raw.size() + 16, '\x55');
    RawWriter w(reinterpret_cast<quint8 *>(out.data()), std::size_t(out.size()));
    ASSERT_TRUE(e->WriteV8(&w));
    const qsizetype written = w.pos - reinterpret_cast<quint8 *>(out.data());
    EXPECT_EQ(written, 4 + 2 * e->m_words) << "the size field matches what was written";
    EXPECT_EQ(out.left(written), raw);

    auto *again = new CUnknownElement;
    // Limited to the bytes written, so the second read depends on the size and attribute offset
    // that the writer stored.
    RawCursor back(U(out), std::size_t(written));
    ASSERT_TRUE(again->ReadV8(&back));
    EXPECT_EQ(again->m_bytes, c.body);
    EXPECT_EQ(again->Linkages()->GetRawSize(), c.linkages.size());
}

// The literal is split because "\x00abc" would be read as one long hex escape. The length is
// passed since the data holds zero bytes. It must stay above the table that copies it, as globals
// in a file are initialised in order.
const QByteArray kLink("\x07\x10\xD2\x56\x01\x00\x00\x00\x03\x00\x00\x00"
                       "abc\x00",
                       16);

const UnknownCase kUnknownCases[] = {
    {"GraphicWithLinkages", ElementFlag_Graphics, QByteArray("\x01\x02\x03\x04", 4), kLink, 0},
    {"GraphicWithoutLinkages", ElementFlag_Graphics, QByteArray("\x09\x08", 2), QByteArray(), 0},
    {"NonGraphic", ElementFlag_NonModel, QByteArray("\x10\x20\x30\x40\x50\x60", 6), kLink, 0},
    {"ComplexHeaderCount", ElementFlag_Graphics | ElementFlag_ComplexHeader, QByteArray("\xAA\xBB", 2),
     QByteArray(), 3},
    {"EmptyBody", 0, QByteArray(), QByteArray(), 0},
};
INSTANTIATE_TEST_SUITE_P(Cases, UnknownElementV8, ::testing::ValuesIn(kUnknownCases),
                         [](const auto &info) { return std::string(info.param.name); });

class UnknownElement : public dgntest::ToolkitTest {};

// A version 7 record is kept from its first byte, header included, unlike a version 8 one. The
// record is 40 bytes but the cursor is given 48, so the reader must stop by the record's own
// length.
TEST_F(UnknownElement, V7RecordKeptWholeAndNotWritten) {
    auto *file = new FakeFile;
    file->v8 = false;
    auto *e = new CUnknownElement;
    e->SetFile(file);
    QByteArray raw(40, '\0');
    raw[0] = 0x02;
    raw[1] = 0x2A; // type 42
    raw[2] = 18;   // 4 + 36 bytes
    // The symbology word 0x0102 holds colour 1 in its high byte; the low byte 0x02 gives weight 0
    // and style 2.
    qToLittleEndian(quint16(0x0102), raw.data() + 34);
    raw += QByteArray(8, '\x77'); // bytes of the next record, not this one's
    RawCursor cursor(U(raw), std::size_t(raw.size()));
    ASSERT_TRUE(e->ReadV7(&cursor));
    EXPECT_EQ(e->m_bytes, raw.left(40));
    EXPECT_EQ(e->GetType(), 42u);
    EXPECT_EQ(e->m_color, 1);
    EXPECT_EQ(e->m_weight, 0);
    EXPECT_EQ(e->m_style, 2);

    quint8 out[8];
    RawWriter w(out, out + sizeof out);
    // Eight bytes could not hold even a header, so success here shows that the writer returned
    // before trying to write.
    EXPECT_TRUE(e->WriteV8(&w));
    EXPECT_EQ(w.pos, out) << "an element of a version 7 file is left out";

    std::vector<std::string> lines;
    e->Dump([&](const char *line) {
        if (line)
            lines.emplace_back(line);
    });
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Unknown element type 42");
    EXPECT_EQ(lines[3], "color: 1, lweight: 0, lstyle: 2, props: 0x0000");
}

TEST_F(UnknownElement, ShortRecordsReadOnlyWhatIsThere) {
    auto *e = new CUnknownElement;
    // The claimed length goes far past the buffer, so the copy must be held to the four bytes
    // present. They are kept even though the read reports failure.
    const QByteArray tiny("\x01\x05\xFF\x7F", 4); // claims 65534 bytes
    RawCursor c(U(tiny), 4);
    EXPECT_FALSE(e->ReadV7(&c)) << "no room for the range";
    EXPECT_EQ(e->m_bytes, tiny);
    EXPECT_LE(c.pos, c.end);

    auto *n = new CUnknownElement;
    const QByteArray header = QByteArray(36, '\0');
    // The array has all 36 bytes but the cursor ends after 20, which makes the header itself too
    // short.
    RawCursor h(U(header), 20);
    EXPECT_FALSE(n->ReadV8(&h));

    // A complex graphic header whose count falls outside the bytes.
    QByteArray complex = V8Element(12, ElementFlag_Graphics | ElementFlag_ComplexHeader, {}, {}, 5);
    // Header and graphic part take 108 bytes, so 110 leaves only half of the 4-byte count. The
    // read still succeeds, with a count of 0 and no body.
    complex.truncate(110);
    auto *x = new CUnknownElement;
    RawCursor xc(U(complex), std::size_t(complex.size()));
    EXPECT_TRUE(x->ReadV8(&xc));
    EXPECT_EQ(x->ComponentCount(), 0);
    EXPECT_TRUE(x->m_bytes.isEmpty());
}

TEST_F(UnknownElement, WriteRefusesATooSmallBuffer) {
    auto *e = new CUnknownElement;
    e->m_type = 77;
    // With the 36-byte header this needs at least 76 bytes, more than the 64 offered. The failure
    // must show both in the result and in the writer's overrun flag.
    e->m_bytes = QByteArray(40, 'x');
    quint8 out[64];
    RawWriter w(out, out + sizeof out);
    EXPECT_FALSE(e->WriteV8(&w));
    EXPECT_TRUE(w.overrun);
}

} // namespace
