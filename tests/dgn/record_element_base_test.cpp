// Element header decoding and encoding, dump lines, components and the closing of
// complex ranges after a load.
#include "record_fake_file.h"

#include <QByteArray>
#include <QtEndian>

#include <memory>

using namespace dgn;
using dgntest::FakeFile;

namespace {

// The write is unchecked: the caller must make sure that two bytes from `at` lie inside the array.
// The byte order is little-endian whatever the host's own order is.
void Put16(QByteArray &b, int at, quint16 v) {
    qToLittleEndian(v, b.data() + at);
}
void Put32(QByteArray &b, int at, quint32 v) {
    qToLittleEndian(v, b.data() + at);
}

// A version 8 record of `size` bytes with the header fields set and the rest counting up.
QByteArray V8Record(int size, quint16 type, quint16 flags, qint32 words, qint32 attr, qint32 level,
                    quint64 id) {
    // The buffer holds at least 36 bytes, so the header writes below stay inside it even when a
    // shorter record is wanted. The cut to `size` comes last, which is how a 30-byte record ends
    // in the middle of its header.
    QByteArray b(qMax(size, 36), '\0');
    // Counting values make neighbouring bytes differ, so a linkage slice taken from the wrong
    // offset shows up in a comparison.
    for (int i = 36; i < size; ++i)
        b[i] = char(i);
    Put32(b, 0, 0xA1B2C3D4u);
    Put16(b, 4, type);
    Put16(b, 6, flags);
    Put32(b, 8, quint32(words));
    Put32(b, 12, quint32(attr));
    Put32(b, 16, quint32(level));
    Put32(b, 20, quint32(id));
    // The id is stored as two 32-bit halves, low half first: 0x0000000500000007 puts 7 at byte 20
    // and 5 at byte 24.
    Put32(b, 24, quint32(id >> 32));
    Put32(b, 28, 0x11111111u);
    Put32(b, 32, 0x22222222u);
    b.truncate(size);
    return b;
}

// The cursor points into the array's own bytes, so `b` must outlive it and stay unmodified. Tests
// also subtract `constData()` from `cursor.pos` to see how far a read went.
RawCursor CursorOf(const QByteArray &b) {
    return RawCursor(reinterpret_cast<const quint8 *>(b.constData()), std::size_t(b.size()));
}

// Collects the text lines that Dump hands to its callback. A null line is the closing signal and
// is not stored; it only sets `*ended` when the caller passes a pointer.
std::vector<std::string> DumpOf(CElement *e, bool *ended = nullptr) {
    std::vector<std::string> lines;
    bool end = false;
    e->Dump([&](const char *line) {
        if (line)
            lines.emplace_back(line);
        else
            end = true;
    });
    if (ended)
        *ended = end;
    return lines;
}

// One record to decode and what should come out. The linkages are the bytes from `linkageFrom` up
// to, but not including, `linkageTo`.
struct HeaderCase {
    const char *name;
    int size; // bytes of the record there are
    qint32 words;
    qint32 attr;
    bool ok;
    // Expected offset after the read. It differs from `attr` when that is 0 in a record that reads
    // successfully: the element then takes the value of `words`.
    qint32 attrAfter;
    int linkageFrom; // -1: no linkages
    int linkageTo;
};

class ElementHeaderV8 : public dgntest::ToolkitTest, public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(ElementHeaderV8, DecodesFieldsAndLinkageBytes) {
    const HeaderCase &c = GetParam();
    auto *file = new FakeFile;
    auto *e = new CElement;
    // The file has to be set before the read, since ReadV8 enters the element in that file's
    // index, which is checked below.
    e->SetFile(file);
    const QByteArray raw = V8Record(c.size, 66, 0x0480, c.words, c.attr, 32, 0x0000000500000007ull);
    RawCursor cursor = CursorOf(raw);
    EXPECT_EQ(e->ReadV8(&cursor), c.ok);
    // After a failed read only the result counts; the fields of a half-read header are not
    // checked.
    if (!c.ok)
        return;
    EXPECT_EQ(cursor.pos - reinterpret_cast<const quint8 *>(raw.constData()), 36)
        << "the class reads after the header";
    EXPECT_EQ(e->m_word0, 0xA1B2C3D4u);
    EXPECT_EQ(e->GetType(), 66u);
    EXPECT_EQ(e->m_flags, 0x0480);
    EXPECT_EQ(e->m_words, c.words);
    EXPECT_EQ(e->m_attrOffset, c.attrAfter);
    EXPECT_EQ(e->m_level, 32);
    EXPECT_EQ(e->m_id, 0x0000000500000007ull);
    EXPECT_EQ(e->m_word7, 0x11111111u);
    EXPECT_EQ(e->m_word8, 0x22222222u);
    EXPECT_EQ(file->index[7], e) << "indexed under the id's low 32 bits";
    const QByteArray links(reinterpret_cast<const char *>(e->Linkages()->GetRaw()),
                           e->Linkages()->GetRawSize());
    if (c.linkageFrom < 0) {
        EXPECT_TRUE(links.isEmpty());
    } else {
        // The raw record serves as the reference, so the expected linkage bytes need no second
        // copy in the case table.
        EXPECT_EQ(links, raw.mid(c.linkageFrom, c.linkageTo - c.linkageFrom));
    }
}

// Sizes and offsets count 16-bit words after the first 4 bytes. With 28 words the record ends at 4
// + 2 * 28 = 60, and offset 24 puts the linkages at 4 + 2 * 24 = 52. If only 56 bytes are there,
// the linkages stop at 56. Offset 4000 would start at byte 8004, so it yields no linkages, yet the
// field keeps the value read.
const HeaderCase kHeaderCases[] = {
    {"NoAttributeOffsetMeansNoLinkages", 60, 28, 0, true, 28, -1, 0},
    {"LinkagesFromAttributeOffset", 60, 28, 24, true, 24, 52, 60},
    {"AttributeOffsetEqualsWords", 60, 28, 28, true, 28, -1, 0},
    {"LinkagesCutAtTheBytesThereAre", 56, 28, 24, true, 24, 52, 56},
    {"AttributeOffsetPastTheRecord", 60, 28, 4000, true, 4000, -1, 0},
    {"NegativeSizeGivesNoLinkages", 60, -5, 20, true, 20, -1, 0},
    {"TruncatedHeaderFails", 30, 28, 0, false, 0, -1, 0},
};
// The case name becomes the test's suffix, so names must be unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ElementHeaderV8, ::testing::ValuesIn(kHeaderCases),
                         [](const auto &info) { return std::string(info.param.name); });

class ElementHeaderWrite : public dgntest::ToolkitTest {};

TEST_F(ElementHeaderWrite, GivesBackTheBytesRead) {
    auto *e = new CElement;
    // Words and attribute offset are both 16, so the record ends at 4 + 2 * 16 = 36, right after
    // the header, and has no linkages. An offset of 0 would be replaced on reading and the bytes
    // written would no longer match. The id sets high bits in both halves to catch sign or width
    // errors.
    const QByteArray raw = V8Record(36, 37, 0x2480, 16, 16, 1023, 0xFFFFFFF0FFFFFFF0ull);
    RawCursor in = CursorOf(raw);
    ASSERT_TRUE(e->ReadV8(&in));
    // Four spare bytes with a known fill reveal a write past byte 36.
    QByteArray out(40, '\x55');
    RawWriter w(reinterpret_cast<quint8 *>(out.data()), std::size_t(out.size()));
    ASSERT_TRUE(e->WriteV8(&w));
    EXPECT_EQ(w.pos - reinterpret_cast<quint8 *>(out.data()), 36);
    EXPECT_EQ(out.left(36), raw);
    EXPECT_EQ(out.mid(36), QByteArray(4, '\x55')) << "nothing written past the header";

    // Twenty bytes cannot take the 36-byte header, so the write must report failure and leave the
    // writer marked as overrun.
    RawWriter tooSmall(reinterpret_cast<quint8 *>(out.data()), 20);
    EXPECT_FALSE(e->WriteV8(&tooSmall));
    EXPECT_TRUE(tooSmall.overrun);
}

struct V7HeaderCase {
    const char *name;
    QByteArray bytes;
    bool ok;
    int level;
    unsigned type;
    bool complex;
    int words;
};

class ElementHeaderV7 : public dgntest::ToolkitTest, public ::testing::WithParamInterface<V7HeaderCase> {};

// The four leading bytes are checked even for a truncated record, because they are decoded before
// the range turns out to be short. A successful read leaves the cursor at 28: 4 bytes of fields
// and 24 of range.
TEST_P(ElementHeaderV7, DecodesLevelTypeComplexBitAndSkipsRange) {
    const V7HeaderCase &c = GetParam();
    auto *e = new CElement;
    RawCursor cursor = CursorOf(c.bytes);
    EXPECT_EQ(e->ReadV7(&cursor), c.ok);
    EXPECT_EQ(e->m_level, c.level);
    EXPECT_EQ(e->GetType(), c.type);
    EXPECT_EQ(bool(e->m_flags & ElementFlag_Complex), c.complex);
    EXPECT_EQ(e->m_words, c.words);
    if (c.ok) {
        EXPECT_EQ(cursor.pos - reinterpret_cast<const quint8 *>(c.bytes.constData()), 28);
    }
    // Holds for failed reads too: a short record must not push the cursor past its end.
    EXPECT_LE(cursor.pos, cursor.end);
}

// Puts `head` at the front and leaves the rest zero. `size` must be at least the number of values
// given.
QByteArray V7Bytes(std::initializer_list<int> head, int size) {
    QByteArray b(size, '\0');
    int i = 0;
    for (int v : head)
        b[i++] = char(v);
    return b;
}

// In the second case 0xBF has its top bit set, which marks the element complex, and its low six
// bits give level 63. 0x8C without its high bit is type 12, and the bytes 0x22, 0x01 read as
// 0x0122 words. In 0x41 bit six is dropped, leaving level 1.
const V7HeaderCase kV7Cases[] = {
    {"PlainLine", V7Bytes({0x05, 0x03, 0x10, 0x00}, 36), true, 5, 3, false, 16},
    {"ComplexBitAndTypeHighBitDropped", V7Bytes({0xBF, 0x8C, 0x22, 0x01}, 40), true, 63, 12, true, 0x122},
    {"LevelBitSixIgnored", V7Bytes({0x41, 0x02, 0x00, 0x00}, 28), true, 1, 2, false, 0},
    {"TruncatedRange", V7Bytes({0x01, 0x04, 0x10, 0x00}, 12), false, 1, 4, false, 16},
};
INSTANTIATE_TEST_SUITE_P(Cases, ElementHeaderV7, ::testing::ValuesIn(kV7Cases),
                         [](const auto &info) { return std::string(info.param.name); });

struct DumpCase {
    const char *name;
    quint16 flags;
    quint64 id;
    const char *first;
    const char *second;
};

class ElementDump : public dgntest::ToolkitTest, public ::testing::WithParamInterface<DumpCase> {};

TEST_P(ElementDump, ElementLinesAndClosingNull) {
    const DumpCase &c = GetParam();
    auto *e = new CElement;
    e->m_flags = c.flags;
    e->m_id = c.id;
    e->m_level = 7;
    e->m_list = 2;
    e->m_model = 3;
    bool ended = false;
    const auto lines = DumpOf(e, &ended);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], c.first);
    EXPECT_EQ(lines[1], c.second);
    EXPECT_TRUE(ended);
}

// Every flag name is followed by a space, hence the trailing blanks in the expected text. 0x7C00
// sets the five bits that have names, while 0x8080 sets two that print nothing. The id prints as
// its low 32 bits, so 0x100000002 shows as 2.
const DumpCase kDumpCases[] = {
    {"ComplexHeaderNonModel", 0x2480, 42, "Element id: 42, level: 7, flags: 0x2480, list: 2 model: 3",
     "nelems=0, nattribs=0  CPLXHDR NONMODEL "},
    {"AllNamedFlagsInOrder", 0x7C00, 1, "Element id: 1, level: 7, flags: 0x7c00, list: 2 model: 3",
     "nelems=0, nattribs=0  COMPLEX CPLXHDR GRAPHICS LOCKED NONMODEL "},
    {"DeletedAndNewHaveNoName", 0x8080, 0x100000002ull,
     "Element id: 2, level: 7, flags: 0x8080, list: 2 model: 3", "nelems=0, nattribs=0  "},
};
INSTANTIATE_TEST_SUITE_P(Cases, ElementDump, ::testing::ValuesIn(kDumpCases),
                         [](const auto &info) { return std::string(info.param.name); });

class ElementComponents : public dgntest::ToolkitTest {};

TEST_F(ElementComponents, CountsLinkagesInTheDump) {
    auto *e = new CElement;
    e->Linkages()->SetString(1, "abc", 0);
    e->Linkages()->SetString(2, "de", 0);
    EXPECT_EQ(DumpOf(e)[1], "nelems=0, nattribs=2  ");
}

TEST_F(ElementComponents, AddComponentMakesRangeAndFlags) {
    auto *file = new FakeFile;
    auto *header = dgntest::AddGraphic(file, 12);
    auto *a = new CGraphicElement;
    auto *b = new CGraphicElement;
    auto *marker = new CMarker;
    // AddComponent returns the type of the record it took in; a refusal returns 0, as the moving
    // test below relies on.
    EXPECT_EQ(header->AddComponent(a), a->GetType());
    header->AddComponent(b);
    header->AddComponent(marker);
    ASSERT_NE(header->EndMarker(), nullptr);
    EXPECT_EQ(static_cast<CMarker *>(header->EndMarker())->m_kind, MarkerKind_ComplexEnd);
    EXPECT_EQ(static_cast<CMarker *>(header->EndMarker())->m_owner, header);
    EXPECT_TRUE(header->m_flags & ElementFlag_ComplexHeader);
    EXPECT_TRUE(a->m_flags & ElementFlag_Complex);
    EXPECT_EQ(marker->m_flags, ElementFlag_New) << "a marker component keeps its flags";
    EXPECT_EQ(header->ComponentCount(), 3) << "but is counted";
    const auto all = ListRecords(true);
    // file, header, a, b, marker, header end, file end
    ASSERT_EQ(all.size(), 7u);
    EXPECT_EQ(all[2], a);
    EXPECT_EQ(all[3], b);
    EXPECT_EQ(all[4], marker);
    EXPECT_EQ(all[5], header->EndMarker());
    EXPECT_EQ(all[6], file->EndMarker());

    // Adding raises the count for whatever is added, so it stood at 3 with the marker; the recount
    // walks the range and finds only the two elements.
    header->CountComponents();
    EXPECT_EQ(header->ComponentCount(), 2) << "a recount passes over markers";
}

TEST_F(ElementComponents, DeletingHeaderDeletesComponentsAndMarker) {
    auto *file = new FakeFile;
    auto *header = dgntest::AddGraphic(file, 12);
    auto *inner = new CGraphicElement;
    header->AddComponent(inner);
    // `inner` already sits in the header's range, so its new component and end marker must land
    // inside that range as well. Otherwise they would survive the header's deletion.
    inner->AddComponent(new CGraphicElement);
    header->AddComponent(new CGraphicElement);
    auto *after = dgntest::AddGraphic(file, 3);
    header->CountComponents();
    EXPECT_EQ(header->ComponentCount(), 3) << "nested components count for the outer header";
    delete header->Face();
    const auto all = ListRecords(true);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0], file);
    EXPECT_EQ(all[1], after);
    EXPECT_EQ(all[2], file->EndMarker());
}

// A record with components moves with its range; nothing may become its own component.
TEST_F(ElementComponents, MovingComplexElementsKeepsRangesWhole) {
    auto *file = new FakeFile;
    auto *cell = dgntest::AddGraphic(file, 2);
    auto *chain = dgntest::AddGraphic(file, 12);
    auto *part = new CGraphicElement;
    chain->AddComponent(part);
    auto *tail = dgntest::AddGraphic(file, 3);

    // The chain stood after the cell as a sibling. It must arrive with its part and its end
    // marker, so that its range closes before the cell's does.
    EXPECT_EQ(cell->AddComponent(chain), 12u);
    std::vector<CRecord *> want = {
        file, cell, chain, part, chain->EndMarker(), cell->EndMarker(), tail, file->EndMarker()};
    EXPECT_EQ(ListRecords(true), want);

    // Accepting this would put the cell inside a range that lies within its own.
    EXPECT_EQ(chain->AddComponent(cell), 0u) << "the cell holds the chain";
    EXPECT_EQ(part->AddComponent(part), 0u);
    EXPECT_EQ(ListRecords(true), want) << "refusals change nothing";
    EXPECT_EQ(chain->ComponentCount(), 1);

    cell->Face()->LinkAfter(tail->Face());
    want = {file, tail, cell, chain, part, chain->EndMarker(), cell->EndMarker(), file->EndMarker()};
    EXPECT_EQ(ListRecords(true), want);
    // `part` is inside the cell's range, so the cell cannot be linked in front of it and the call
    // leaves the order alone.
    cell->Face()->LinkBefore(part->Face());
    EXPECT_EQ(ListRecords(true), want) << "not into its own range";

    auto *copy = static_cast<CUnknownElement *>(CElement::SetUpNew(new CUnknownElement, file->Face(), 1, 0));
    copy->AddComponent(new CGraphicElement);
    CElement *clone = copy->Clone(false);
    ASSERT_NE(clone, nullptr);
    // Placed directly behind `copy`, the clone would fall inside the source's range and become one
    // of its components; it has to follow the end marker.
    EXPECT_EQ(copy->EndMarker()->NextRecord(), clone) << "a clone follows the source's components";
}

TEST_F(ElementComponents, FacadeAndRecordDeleteEachOtherOnce) {
    auto *e = new CGraphicElement;
    IRecord *face = e->Face();
    // The link is cut from both sides, so deleting either object leaves the other alone and each
    // is deleted once by hand.
    face->Detach();
    e->DetachFace();
    delete face; // detached: the element stays
    EXPECT_EQ(ListRecords().size(), 1u);
    delete e;
    EXPECT_TRUE(ListRecords().empty());
}

TEST_F(ElementComponents, NewElementsJoinTheirFileWithTheNextId) {
    auto *file = new FakeFile;
    auto *last = dgntest::AddGraphic(file, 3);
    auto *a = CElement::SetUpNew(new CGraphicElement, file->Face(), 1, 4);
    auto *b = CElement::SetUpNew(new CGraphicElement, file->Face(), 2, 0);
    // FakeFile hands out ids from 100 upwards, and AddGraphic takes none, so the first element set
    // up here gets 100.
    EXPECT_EQ(a->m_id, 100u);
    EXPECT_EQ(b->m_id, 101u);
    EXPECT_EQ(a->m_list, 1);
    EXPECT_EQ(a->m_model, 4);
    EXPECT_EQ(a->File(), file);
    EXPECT_EQ(last->NextRecord(), a);
    EXPECT_EQ(b->NextRecord(), file->EndMarker()) << "appended as the file's last record";
    // Without a file there is nobody to hand out an id, so it stays 0. A null element gives null
    // back.
    auto *loose = CElement::SetUpNew(new CGraphicElement, nullptr, 1, 0);
    EXPECT_EQ(loose->m_id, 0u);
    EXPECT_EQ(CElement::SetUpNew(nullptr, file->Face(), 1, 0), nullptr);
}

TEST_F(ElementComponents, SetFlagsDeletesAndRestores) {
    IRecdList *list = GetRecdList();
    auto *e = new CGraphicElement;
    list->BeginStep();
    list->BeginStep();
    // 0x9000 is 0x8000, the deleted bit, plus 0x1000. Setting the deleted bit hides the element
    // and records the current step, 2 after two BeginStep calls. Clearing it shows the element
    // again and puts 0xFFFFFFFF back as the mark for not deleted.
    e->Face()->SetFlags(0x9000);
    EXPECT_TRUE(e->m_hidden);
    EXPECT_EQ(e->m_deleted, 2u);
    EXPECT_EQ(e->Face()->GetFlags(), 0x9000);
    e->Face()->SetFlags(0x1000);
    EXPECT_FALSE(e->m_hidden);
    EXPECT_EQ(e->m_deleted, 0xFFFFFFFFu);
}

TEST_F(ElementComponents, UnitsComeFromTheModel) {
    auto *file = new FakeFile;
    file->uorPerMaster = 1000.0;
    file->origin[0] = 500.0;
    file->origin[1] = -1000.0;
    auto *e = dgntest::AddGraphic(file, 3);
    double p[3] = {1500.0, 1000.0, 250.0};
    // Converts in place, taking off the model origin before dividing: (1500 - 500) / 1000 = 1 and
    // (1000 + 1000) / 1000 = 2.
    e->UorToMaster(p, 3);
    EXPECT_DOUBLE_EQ(p[0], 1.0);
    EXPECT_DOUBLE_EQ(p[1], 2.0);
    EXPECT_DOUBLE_EQ(p[2], 0.25);
    // A distance is scaled but not shifted by the origin: 2500 / 1000 = 2.5. A null label adds no
    // text.
    EXPECT_EQ(e->FormatDistance(2500.0, "len="), "len=2.5");
    EXPECT_EQ(e->FormatDistance(2500.0, nullptr), "2.5");
    const double q[3] = {1500.0, 1000.0, 250.0};
    EXPECT_EQ(e->FormatPoint(q, 2, "at "), "at 1,2");
    EXPECT_EQ(e->FormatPoint(q, 3, nullptr), "1,2,0.25");

    auto *loose = new CElement; // no file: nothing divides by zero
    EXPECT_EQ(loose->FormatDistance(3.0, ""), "3");
}

// Complex ranges closed after a load. Input: the component count of each record in file
// order. Output: the counts after closing, with "]" where an end marker went.
struct CloseCase {
    const char *name;
    std::vector<int> counts;
    const char *expected;
};

class CloseComplexRangesTest : public dgntest::ToolkitTest,
                               public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseComplexRangesTest, MarkersFollowLastComponents) {
    const CloseCase &c = GetParam();
    auto *file = new FakeFile;
    // The counts are set directly, without components being added, which leaves the records flat
    // as a load does and lets CloseComplexRanges build the ranges.
    for (int count : c.counts)
        dgntest::AddGraphic(file, 2)->SetComponentCount(count);
    auto *other = new FakeFile; // a second file's records must never be taken
    dgntest::AddGraphic(other, 3);
    dgntest::AddGraphic(other, 3);

    CloseComplexRanges(file);
    std::string got;
    for (CRecord *r = file->NextRecord(); r != file->EndMarker(); r = r->NextRecord()) {
        if (!got.empty())
            got += ' ';
        got += r->IsMarker() ? "]" : std::to_string(r->ComponentCount());
        if (r->IsMarker()) {
            // The link must hold both ways: the marker names its owner, and the owner's end marker
            // is this same record.
            EXPECT_EQ(static_cast<CElement *>(static_cast<CMarker *>(r)->m_owner)->EndMarker(), r);
        }
    }
    EXPECT_EQ(got, c.expected);
}

// A count covers nested records but not markers: in {3, 1, 0, 0} the inner range closes after one
// record and the outer after all three. A count that cannot be met is cleared and gets no marker.
// In {2, 3, 0, 0, 0} the outer range ends at the third record, so the inner header, wanting three
// more, drops to 0. Negative counts are cleared too.
const CloseCase kCloseCases[] = {
    {"Simple", {2, 0, 0, 0}, "2 0 0 ] 0"},       {"Nested", {3, 1, 0, 0}, "3 1 0 ] 0 ]"},
    {"TwoHeaders", {1, 0, 1, 0}, "1 0 ] 1 0 ]"}, {"CountPastFileEnd", {3, 0}, "0 0"},
    {"LastRecordWithCount", {0, 0, 1}, "0 0 0"}, {"InnerRunsPastOuter", {2, 3, 0, 0, 0}, "2 0 0 ] 0 0"},
    {"NegativeCount", {-4, 0}, "0 0"},
};
INSTANTIATE_TEST_SUITE_P(Cases, CloseComplexRangesTest, ::testing::ValuesIn(kCloseCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
