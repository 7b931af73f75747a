// Linkage list layouts and searches, and the fill information read from fill linkages.
#include "record_fake_file.h"

#include "dgn/misc_stg.h"

#include <QByteArray>
#include <QtEndian>

#include <cstring>
#include <memory>

using namespace dgn;

namespace {

// The bytes are copied, so a snapshot taken before a change can still be compared with the list
// afterwards.
QByteArray Bytes(const ILinkageList &l) {
    return QByteArray(reinterpret_cast<const char *>(l.GetRaw()), l.GetRawSize());
}
// The pointer refers to b's own storage. It is valid only while b lives and is not modified; for a
// temporary argument that means until the end of the full expression.
const quint8 *U(const QByteArray &b) {
    return reinterpret_cast<const quint8 *>(b.constData());
}

// A linkage of `size` bytes: length code, flags byte, id, then `body` and zeros.
QByteArray Linkage(quint8 code, quint8 flags, quint16 id, int size, const QByteArray &body = {}) {
    // The length code is passed separately from the size, so a test can build linkages whose code
    // disagrees with their bytes. Body bytes that do not fit are dropped, and the array never
    // grows past size.
    QByteArray b(size, '\0');
    b[0] = char(code);
    b[1] = char(flags);
    qToLittleEndian(id, b.data() + 2);
    for (int i = 0; i < body.size() && 4 + i < size; ++i)
        b[4 + i] = body[i];
    return b;
}

// The list belongs to the element, so list is only a shortcut to it. Each test gets a fresh
// element with an empty list.
class LinkageList : public dgntest::ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        element = new CGraphicElement;
        list = element->Linkages();
    }
    CGraphicElement *element = nullptr;
    ILinkageList *list = nullptr;
};

TEST_F(LinkageList, StringLinkageLayoutAndShortBuffer) {
    ASSERT_TRUE(list->SetString(7, "ABC", 0));
    // Header, key 7, text length 3, then the text padded with zeros to 16 bytes; length code 7
    // stands for 2 x (7 + 1) bytes. The literal is split before ABC because those letters are hex
    // digits and would be read as part of the preceding escape. The explicit 16 is needed since
    // the bytes contain zeros.
    EXPECT_EQ(Bytes(*list), QByteArray("\x07\x10\xD2\x56\x07\x00\x00\x00\x03\x00\x00\x00"
                                       "ABC\x00",
                                       16));
    // Two bytes hold one character and the terminator, so the text is cut to "A" and the call
    // still succeeds.
    char buffer[2] = {'x', 'x'};
    ASSERT_TRUE(list->GetString(7, 2, buffer));
    EXPECT_STREQ(buffer, "A");
    char big[16];
    EXPECT_TRUE(list->GetString(7, sizeof big, big));
    EXPECT_STREQ(big, "ABC");
    EXPECT_FALSE(list->GetString(8, sizeof big, big));
    EXPECT_STREQ(big, "") << "the buffer is emptied when the key is missing";
}

TEST_F(LinkageList, StringsThroughStgObjects) {
    std::unique_ptr<IStg> in(IStg::Make("Model 2"));
    ASSERT_TRUE(list->SetString(1, in.get()));
    // The old text is there to be replaced or cleared; an object that started empty could not show
    // that a failed lookup empties it.
    std::unique_ptr<IStg> out(IStg::Make("stale"));
    ASSERT_TRUE(list->GetString(1, out.get()));
    EXPECT_STREQ(out->GetText(), "Model 2");
    EXPECT_FALSE(list->GetString(9, out.get()));
    EXPECT_TRUE(out->IsEmpty()) << "cleared when the key is missing";
    std::unique_ptr<IStg> empty(IStg::Make());
    EXPECT_FALSE(list->SetString(2, empty.get()));
}

TEST_F(LinkageList, OneStringPerKeyAndLengthLimit) {
    ASSERT_TRUE(list->SetString(1, "first", 0));
    ASSERT_TRUE(list->SetString(2, "other", 0));
    // Setting key 1 again replaces its linkage instead of adding another, so the count stays at 2
    // and key 2 is untouched.
    ASSERT_TRUE(list->SetString(1, "second value", 0));
    EXPECT_EQ(list->Count(), 2);
    QByteArray text;
    ASSERT_TRUE(list->GetString(1, &text));
    EXPECT_EQ(text, "second value");
    ASSERT_TRUE(list->GetString(2, &text));
    EXPECT_EQ(text, "other");

    // 500 bytes is the longest text: with 4 bytes each for header, key and length it makes 512,
    // which is 2 x (255 + 1), the largest size a one-byte code can express.
    const QByteArray max(500, 'm');
    ASSERT_TRUE(list->SetString(3, max));
    // Find looks only at the linkage id and stops at the first string, whatever its key. The walk
    // with Next therefore compares the key at offset 4 to reach the string just stored.
    const quint8 *l = list->Find(LinkageId_String);
    int cursor = 0;
    for (const quint8 *p; (p = list->Next(&cursor));)
        if (qFromLittleEndian<quint32>(p + 4) == 3)
            l = p;
    EXPECT_EQ(l[0], 255);
    EXPECT_EQ(ILinkageList::GetSize(l), 512);
    EXPECT_FALSE(list->SetString(4, QByteArray(501, 'x'))) << "does not fit the length code";
    EXPECT_FALSE(list->SetString(5, "", 0));
    EXPECT_FALSE(list->GetString(4, &text));
    EXPECT_TRUE(list->RemoveString(3));
    EXPECT_FALSE(list->RemoveString(3));
    EXPECT_EQ(list->Count(), 2);
}

// The result of Remove does not say whether something was removed. A pointer that is not the start
// of a linkage and a removed last linkage both give false, so callers must compare the count to
// tell them apart.
TEST_F(LinkageList, RemoveAnswersWhetherLinkagesFollowed) {
    list->SetString(1, "a", 0);
    list->SetString(2, "b", 0);
    const QByteArray before = Bytes(*list);
    const quint8 stranger[8] = {0};
    EXPECT_FALSE(list->Remove(stranger));
    EXPECT_FALSE(list->Remove(list->GetRaw() + 4)) << "inside a linkage, not at its start";
    EXPECT_EQ(Bytes(*list), before);
    // The cursor counts linkages, not bytes: starting at 1 fetches the second one.
    int cursor = 1;
    const quint8 *last = list->Next(&cursor);
    EXPECT_FALSE(list->Remove(last)) << "the last one goes, but nothing followed it";
    EXPECT_EQ(list->Count(), 1);
    list->SetString(3, "c", 0);
    // Removing the first linkage moves the following bytes up, so pointers into the list are stale
    // afterwards and the string with key 3 is looked up again.
    EXPECT_TRUE(list->Remove(list->GetRaw()));
    QByteArray text;
    EXPECT_TRUE(list->GetString(3, &text));
    EXPECT_EQ(list->Count(), 1);
}

TEST_F(LinkageList, ScaledLengthForSearchesPlainLengthForWalks) {
    // Scale 2, length code 10: 42 bytes for searches, 22 for Next and Count.
    const QByteArray scaled = Linkage(10, 0x12, 0x1234, 42);
    EXPECT_EQ(ILinkageList::SearchSize(U(scaled)), 42);
    EXPECT_EQ(ILinkageList::GetSize(U(scaled)), 22);
    EXPECT_EQ(ILinkageList::GetSize(U(Linkage(2, 0x10, 1, 8))), 8);
    EXPECT_TRUE(ILinkageList::IsShort(U(Linkage(2, 0x10, 1, 8))));

    QByteArray raw = scaled;
    raw += Linkage(3, 0x10, LinkageId_ElementId, 8, QByteArray("\x78\x56\x34\x12", 4));
    list->SetRaw(U(raw), int(raw.size()));
    const quint8 *id = list->Find(LinkageId_ElementId);
    ASSERT_NE(id, nullptr);
    // Find steps by the scaled length and so lands on the real start of the second linkage at 42.
    // Stepping by 22 would have ended up among the zeros of the first.
    EXPECT_EQ(id - list->GetRaw(), 42);
    EXPECT_EQ(list->GetElementId(), 0x12345678u);
    int cursor = 0;
    // Next uses the plain length, so its second answer points inside the scaled linkage. Code that
    // walks with Next must not assume it meets the same linkages as Find.
    EXPECT_EQ(list->Next(&cursor), list->GetRaw());
    EXPECT_EQ(list->Next(&cursor), list->GetRaw() + 22);
}

TEST_F(LinkageList, FindSkipsEmptyCodesAndShortSearches) {
    QByteArray raw = Linkage(0, 0x10, 0x0041, 8);                          // code 0: not found by Find
    raw += Linkage(1, 0x10, 0x9000, 8, QByteArray("\x01\x00\x00\x00", 4)); // short, id >= 0x8000
    raw += Linkage(3, 0x10, 0x0041, 8);
    list->SetRaw(U(raw), int(raw.size()));
    // The three linkages start at 0, 8 and 16. Find passes over the first because its length code
    // is 0, while FindShort accepts it.
    EXPECT_EQ(list->Find(0x0041), list->GetRaw() + 16);
    EXPECT_EQ(list->FindShort(0x0041), list->GetRaw());
    EXPECT_EQ(list->FindShort(0x9000), nullptr) << "high ids never match";
    // HasShort compares the first four bytes, which are code, flags and id read as one
    // little-endian number, together with the value after them. That is why it finds the high id
    // that FindShort refuses.
    EXPECT_TRUE(list->HasShort(qFromLittleEndian<quint32>(U(raw) + 8), 1));
    EXPECT_FALSE(list->HasShort(qFromLittleEndian<quint32>(U(raw) + 8), 2));
    EXPECT_EQ(list->Find(0x7777), nullptr);
}

TEST_F(LinkageList, DependencyForms) {
    list->AddDependency(10007, 0, 0x11223344, 0x55667788);
    list->AddDependency2(10000, 1, 0x01020304, 0xDEAD);
    // Both forms take 24 bytes, length code 11, with the numbers in little-endian order: 10007 is
    // written 17 27. The first form puts its two ids next to each other. The second puts its id in
    // the last four bytes, and the 0xDEAD passed to it appears nowhere in the output.
    const QByteArray want = QByteArray("\x0B\x10\xD0\x56\x17\x27\x00\x00\x00\x02\x01\x00"
                                       "\x44\x33\x22\x11\x88\x77\x66\x55\x00\x00\x00\x00",
                                       24) +
                            QByteArray("\x0B\x10\xD0\x56\x10\x27\x01\x00\x02\x09\x01\x00"
                                       "\x07\x00\x00\x00\x00\x00\x00\x00\x04\x03\x02\x01",
                                       24);
    EXPECT_EQ(Bytes(*list), want);
    EXPECT_EQ(list->Count(), 2);
}

TEST_F(LinkageList, WriteRawKeepsEvenOffsets) {
    list->SetString(1, "x", 0);
    quint8 out[40];
    std::memset(out, 0xEE, sizeof out);
    // The writer starts at an odd distance from the base out, so one zero byte is written first
    // and the 16-byte linkage ends at 4 + 16.
    RawWriter w(out + 3, out + sizeof out);
    ASSERT_TRUE(list->WriteRaw(&w, out));
    EXPECT_EQ(out[3], 0) << "one byte skipped to an even offset";
    EXPECT_EQ(out[4], 0x07);
    EXPECT_EQ(w.pos, out + 4 + 16);
    // An empty list succeeds without writing anything, while a list that needs 16 bytes fails when
    // only 8 are left.
    list->SetRaw(nullptr, 0);
    RawWriter none(out, out + 1);
    EXPECT_TRUE(list->WriteRaw(&none, out));
    EXPECT_EQ(none.pos, out);
    list->SetString(1, "x", 0);
    RawWriter small(out, out + 8);
    EXPECT_FALSE(list->WriteRaw(&small, out));
}

TEST_F(LinkageList, MalformedBytesAreNotBelieved) {
    // A string linkage claiming 100000 bytes of text, and a 3-byte tail.
    QByteArray raw = Linkage(7, 0x10, LinkageId_String, 16,
                             QByteArray("\x01\x00\x00\x00\xA0\x86\x01\x00"
                                        "ab",
                                        10));
    // Three bytes cannot hold a linkage header, so neither Count nor Find may treat the tail as a
    // linkage.
    raw += QByteArray("\x05\x10\x41", 3);
    list->SetRaw(U(raw), int(raw.size()));
    QByteArray text;
    ASSERT_TRUE(list->GetString(1, &text));
    // The text starts at offset 12 and the list holds 16 + 3 bytes, so 7 remain. The limit is the
    // end of the whole list and not of the linkage, so the tail becomes part of the text.
    EXPECT_EQ(text.size(), 7) << "cut at the end of the bytes";
    EXPECT_EQ(list->Count(), 1);
    EXPECT_EQ(list->Find(0x0041), nullptr);
    // An element id linkage cut short.
    const QByteArray cut = Linkage(3, 0x10, LinkageId_ElementId, 6);
    list->SetRaw(U(cut), int(cut.size()));
    EXPECT_EQ(list->GetElementId(), 0u);
}

// Fill linkages: kind, mode, values. Doubles in version 8 files are IEEE, in version 7 VAX.
struct FillCase {
    const char *name;
    bool v8;
    QByteArray linkages;
    int kind;
    int mode;
    quint32 color;
    double value0;
    double value5;
    qint32 int0;
    qint32 int1;
};

QByteArray Le32(quint32 v) {
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

QByteArray LeDouble(double v) {
    QByteArray b(8, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

QByteArray FillLinkage(quint32 flags, const QByteArray &values) {
    const QByteArray body = Le32(flags) + values;
    // Header and body are rounded up to a multiple of 8: 4 + 12 gives 16, and 4 + 32 gives 40. The
    // length code is half the size less one, so those two become 7 and 19.
    const int size = (4 + int(body.size()) + 7) & ~7;
    return Linkage(quint8(size / 2 - 1), 0x10, LinkageId_Fill, size, body);
}

QByteArray SolidFill(quint32 color) {
    return Linkage(7, 0x10, LinkageId_SolidFill, 16, Le32(8) + Le32(color));
}

// The flag bits say which values follow, and the values are packed in order with no gaps. In
// 0x3C1, bit 0x01 brings value 0, 0x40 value 5, 0x80 and 0x100 the integers and 0x200 the colour.
// In the version 7 case with 0x280 the integer and the colour take one byte each, so FE reads as
// -2 and C8 as 200. With 0x24 the double is not stored. Flags without their values leave the
// defaults, such as colour 0x808080.
const FillCase kFillCases[] = {
    {"NoFill", true, QByteArray(), FillKind_None, 0, 0x808080, 0, 0, 0, 0},
    {"SolidWinsOverFill", true, FillLinkage(0x24, LeDouble(2) + LeDouble(3)) + SolidFill(83), FillKind_Solid,
     0, 83, 0, 0, 0, 0},
    {"HatchModeTwo", true, FillLinkage(0x24, LeDouble(0.5)), FillKind_Hatch, 2, 0x808080, 0, 0, 0, 0},
    {"PatternModeOne", true, FillLinkage(0x20, QByteArray()), FillKind_Pattern, 1, 0x808080, 0, 0, 0, 0},
    {"HatchModeOne", true, FillLinkage(0x01, LeDouble(1.5)), FillKind_Hatch, 1, 0x808080, 1.5, 0, 0, 0},
    {"AllValuesV8", true,
     FillLinkage(0x3C1, LeDouble(4.0) + LeDouble(-6.5) + Le32(quint32(-3)) + Le32(9) + Le32(0x30201)),
     FillKind_Hatch, 1, 0x30201, 4.0, -6.5, -3, 9},
    {"ByteValuesV7", false, FillLinkage(0x280, QByteArray("\xFE\xC8", 2)), FillKind_None, 1, 200, 0, 0, -2,
     0},
    {"VaxValueV7", false, FillLinkage(0x01, QByteArray("\x20\x41\x00\x00\x00\x00\x00\x00", 8)),
     FillKind_Hatch, 1, 0x808080, 2.5, 0, 0, 0},
    {"ValuesMissing", true, FillLinkage(0x3DF, QByteArray()), FillKind_Hatch, 2, 0x808080, 0, 0, 0, 0},
};

class FillInfoTest : public dgntest::ToolkitTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(FillInfoTest, KindModeAndValues) {
    const FillCase &c = GetParam();
    auto *file = new dgntest::FakeFile;
    file->v8 = c.v8;
    auto *e = dgntest::AddGraphic(file, 6);
    // The linkages must be in place before IFillInfo::Make runs, since the fill information is
    // read from them at that point.
    e->Linkages()->SetRaw(U(c.linkages), int(c.linkages.size()));
    IFillInfo *fill = IFillInfo::Make(static_cast<IEntity *>(e->Face()));
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(e->FillInfo(), fill) << "made the element's own";
    EXPECT_EQ(fill->GetKind(), c.kind);
    EXPECT_EQ(fill->GetMode(), c.mode);
    EXPECT_EQ(fill->GetColor(), c.color);
    const FILLRECORD *r = fill->GetRecord();
    EXPECT_EQ(r->values[0], c.value0);
    EXPECT_EQ(r->values[5], c.value5);
    // No case supplies this entry, so it must keep its default of 1.0 whatever the flags say.
    EXPECT_EQ(r->values[4], 1.0);
    EXPECT_EQ(r->integers[0], c.int0);
    EXPECT_EQ(r->integers[1], c.int1);
}
INSTANTIATE_TEST_SUITE_P(Cases, FillInfoTest, ::testing::ValuesIn(kFillCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Without a fill linkage the element holds no fill object, so code that calls FillInfo must be
// ready for null.
TEST_F(LinkageList, LoadFillInfoKeepsOnlyRealFills) {
    element->LoadFillInfo();
    EXPECT_EQ(element->FillInfo(), nullptr);
    const QByteArray solid = SolidFill(5);
    list->SetRaw(U(solid), int(solid.size()));
    element->LoadFillInfo();
    ASSERT_NE(element->FillInfo(), nullptr);
    IFillInfo *held = element->FillInfo();
    list->SetRaw(nullptr, 0);
    // The linkages are gone by now, but loading again neither clears nor rebuilds the object, so
    // pointers to it stay valid. Later changes to the linkages are not picked up this way.
    element->LoadFillInfo();
    EXPECT_EQ(element->FillInfo(), held) << "fill information already held stays";
}

TEST_F(LinkageList, StoreRewritesSolidFillOnly) {
    list->SetString(1, "name", 0);
    const QByteArray solid = SolidFill(5);
    list->Add(U(solid));
    // MakeFor reads the linkage with colour 5. The new colour goes into the record alone, and the
    // linkage changes only when Store runs.
    IFillInfo *fill = IFillInfo::MakeFor(element);
    fill->GetRecord()->color = 42;
    fill->Store();
    EXPECT_EQ(list->Count(), 2) << "the old linkage 65 is replaced";
    const quint8 *l = list->Find(LinkageId_SolidFill);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(l), 16), SolidFill(42));

    const QByteArray hatch = FillLinkage(0x01, LeDouble(1));
    list->SetRaw(U(hatch), int(hatch.size()));
    // Store leaves a hatch as it stands, so changes to the record of a hatch or pattern would not
    // reach the linkages.
    IFillInfo::MakeFor(element)->Store();
    EXPECT_EQ(Bytes(*list), hatch) << "other kinds keep their linkage as read";
}

// Order matters: the fill is loaded before cloning so that the source has one to copy, and the id
// and colour are set to values that a fresh element would be unlikely to have.
TEST_F(LinkageList, CloneGetsItsOwnFillAndLinkages) {
    auto *source = new CUnknownElement;
    source->m_type = 6;
    const QByteArray solid = SolidFill(7);
    source->Linkages()->SetRaw(U(solid), int(solid.size()));
    source->LoadFillInfo();
    source->m_id = 555;
    source->m_color = 3;
    auto *copy = static_cast<CUnknownElement *>(source->Clone(true));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(source->NextRecord(), copy) << "linked right after the source";
    EXPECT_TRUE(source->m_modified);
    EXPECT_EQ(copy->m_id, 555u);
    EXPECT_EQ(copy->m_color, 3);
    ASSERT_NE(copy->FillInfo(), nullptr);
    EXPECT_NE(copy->FillInfo(), source->FillInfo());
    EXPECT_NE(copy->Linkages(), source->Linkages());
    // Deleting the source through its face is the real check of ownership. If the copy shared the
    // fill or the linkages, the two reads below would use memory that has been released.
    delete source->Face();
    EXPECT_EQ(copy->FillInfo()->GetColor(), 7u);
    EXPECT_EQ(Bytes(*copy->Linkages()), solid);
}

} // namespace
