// File-structure elements: layouts, defaults, level tests, view parameters, table placement, tag sets.
#include "dgnfile_helpers.h"

#include "dgn/draw_standins.h"
#include "dgn/internal/struct_impl.h"

#include <cmath>

using namespace dgn;
using namespace dgntest;

namespace {

// Makes file-structure elements in a new design file, by Make or by reading hand-built version 8
// bytes, and checks their answers, their dumps and the bytes they write. Offsets count from the
// start of the element: V8Element puts a 36-byte head before the data, so data byte 0 is at 36.
// The attribute offset at byte 12 counts 16-bit words without the first 4 bytes, which ties it to
// the length before the linkages. The file is made after the toolkit starts and released before it
// ends, and it takes the records that are still in it along.
class StructElements : public Toolkit {
protected:
    void SetUp() override {
        Toolkit::SetUp();
        file = IDgnFile::Make();
    }
    void TearDown() override {
        file->Release();
        Toolkit::TearDown();
    }
    IDgnFile *file = nullptr;
};

TEST_F(StructElements, LevelMaskTestAndLayout) {
    const char bits[2] = {char(0x05), char(0x10)}; // levels 1, 3 and 13
    // Level n is bit (n - 1) % 8 of byte (n - 1) / 8, so level 13 is bit 4 of the second byte.
    // Level 0 and levels above the mask's 13 count as on.
    ILevelMask *mask = ILevelMask::Make(file, 0, 0, 4, 13, bits);
    struct Case {
        unsigned level;
        bool on;
    } cases[] = {{0, true},   {1, true},  {2, false}, {3, true},
                 {12, false}, {13, true}, {14, true}, {99, true}};
    for (const auto &c : cases)
        EXPECT_EQ(mask->IsLevelOn(c.level), c.on) << c.level;
    mask->SetLevel(2, true);
    mask->SetLevel(13, false);
    // Level 0 has no bit, so switching it off changes nothing.
    mask->SetLevel(0, false);
    EXPECT_TRUE(mask->IsLevelOn(2));
    EXPECT_FALSE(mask->IsLevelOn(13));
    EXPECT_TRUE(mask->IsLevelOn(0));
    EXPECT_EQ(mask->GetViewNumber(), 4);
    EXPECT_TRUE(mask->GetFlags() & ElementFlag_NonModel);

    const QByteArray written = WriteElement(mask);
    ASSERT_FALSE(written.isEmpty());
    // The mask starts at byte 56 and its 2 bytes bring the length to 58: (58 - 4) / 2 = 27.
    EXPECT_EQ(Le32(written, 12), 27u) << "13 levels: 2 mask bytes, attribute offset 27 words";
    EXPECT_EQ(Le32(written, 52), 13u);
    // Levels 1 and 3 gave 0x05 and level 2 adds 0x02. The second byte is 0 once level 13 is off,
    // which gives the "07 00 " in the dump below.
    EXPECT_EQ(quint8(written[56]), 0x07);

    ILevelMask *empty = ILevelMask::Make(file, 0, 0);
    for (unsigned level : {0u, 1u, 500u})
        EXPECT_TRUE(empty->IsLevelOn(level)) << "a mask of no levels shows every level";

    const auto lines = DumpLines(mask);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Level Mask Data for view 4");
    EXPECT_EQ(lines[3], "07 00 ");
    EXPECT_EQ(lines.back(), "<end>");
}

TEST_F(StructElements, ViewMaskFiltersTheWalk) {
    ASSERT_TRUE(file->New(QString(), false));
    for (quint32 level : {1u, 2u, 3u})
        ReadElement(file, V8Element(3, 0x1080, level, 200 + level, QByteArray(80, '\0')), 1, 0);
    // This mask belongs to the view that New put into the file, so the test changes it but does
    // not delete it.
    ILevelMask *mask = file->GetView(0, 0)->GetLevelMask();
    ASSERT_NE(mask, nullptr);
    mask->SetLevel(2, false);
    IEnumRecords *e = file->MakeEnum(nullptr);
    e->SkipNonModel();
    e->SkipControl();
    e->SetLevelMask(mask);
    std::vector<int> levels;
    // Only type 3 is counted, since the walk may also pass records that New made.
    while (IRecord *r = e->Next())
        if (r->GetType() == 3)
            levels.push_back(r->GetLevel());
    // The enumerator belongs to the caller.
    delete e;
    EXPECT_EQ(levels, (std::vector<int>{1, 3}));
}

TEST_F(StructElements, ViewParametersFollowTheRotation) {
    // The centre is the origin plus half the width along the first matrix row and half the height
    // along the second. In the turned case (10, 20) + 100 * (0, 1) + 50 * (-1, 0) = (-40, 120).
    // Half the depth is not added, so Z stays 0.
    struct Case {
        double rotation[9];
        double centre[3];
    } cases[] = {
        {{1, 0, 0, 0, 1, 0, 0, 0, 1}, {110, 70, 0}},
        {{0, 1, 0, -1, 0, 0, 0, 0, 1}, {-40, 120, 0}},
    };
    for (const auto &c : cases) {
        IView *view = IView::Make(file, 0, 0);
        auto *impl = static_cast<CView *>(view->GetImpl());
        // The matrix is stored row by row as nine doubles from byte 44, the last at 108.
        for (int i = 0; i < 9; ++i)
            impl->SetDbl(44 + 8 * i, c.rotation[i]);
        // The origin's X and Y are at 148 and 156; width, height and depth follow at 172, 180 and
        // 188.
        impl->SetDbl(148, 10);
        impl->SetDbl(156, 20);
        impl->SetDbl(172, 200);
        impl->SetDbl(180, 100);
        impl->SetDbl(188, 50);
        GVIEW v;
        view->GetViewParams(&v);
        EXPECT_DOUBLE_EQ(v.centerX, c.centre[0]);
        EXPECT_DOUBLE_EQ(v.centerY, c.centre[1]);
        EXPECT_DOUBLE_EQ(v.centerZ, c.centre[2]);
        EXPECT_DOUBLE_EQ(v.deltaX, 200);
        EXPECT_DOUBLE_EQ(v.deltaY, 100);
        EXPECT_DOUBLE_EQ(v.deltaZ, 50);
        EXPECT_EQ(v.spareZ1, 0.0);
        EXPECT_EQ(v.spareZ2, 0.0);
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(v.rot[i], c.rotation[i]);
    }
}

TEST_F(StructElements, InvalidViewIsNeverFoundAndSaysSo) {
    IView *view = IView::Make(file, 0, 0);
    view->InsertAfter(nullptr); // stays in the list; the file finds views by walking its records
    IView *inFile = IView::Make(file, 0, 0);
    EXPECT_EQ(file->GetView(0, 0), inFile);
    // The 16-bit value at 266 marks a view as valid. At 0 the lookup by number passes over it,
    // although the record is still in the file and can be dumped.
    static_cast<CView *>(inFile->GetImpl())->SetU16(266, 0);
    EXPECT_EQ(file->GetView(0, 0), nullptr);
    EXPECT_EQ(DumpLines(inFile).at(3), "View flaged as invalid.");
    EXPECT_EQ(inFile->GetLevelMask(), nullptr) << "a view without components has no mask";
    // This view was moved out of the file's range, so the test deletes it itself.
    delete view;
}

TEST_F(StructElements, ElementFactoryChoosesByTypeLevelAndSignature) {
    // The signature sits at data byte 8, which is byte 44 of the element. For type 39 it alone
    // tells a tag set from a store header.
    QByteArray teSt(28, '\0');
    std::memcpy(teSt.data() + 8, "teSt", 4);
    QByteArray other(28, '\0');
    std::memcpy(other.data() + 8, "abcd", 4);
    // Types 66 and 95 are told apart by level, and a level of type 95 without a class of its own
    // falls back to the general table entry. Type 101 in a 2D file is kept as an unknown element.
    struct Case {
        const char *what;
        QByteArray element;
        const char *className;
    } cases[] = {
        {"tag set", V8Element(39, 0x0480, 0, 1, teSt), "ITagSet"},
        {"store header", V8Element(39, 0x0480, 0, 2, other), "IDgnStoreHdr"},
        {"model header", V8Element(66, 0x0080, 32, 3, QByteArray(464, '\0')), "IModelHdr"},
        {"application data", V8Element(66, 0x0080, 20, 4, QByteArray(8, '\0')), "IMSApp"},
        {"level", V8Element(95, 0x0480, 1, 5, QByteArray(72, '\0')), "ILevel"},
        {"font", V8Element(95, 0x0480, 2, 6, QByteArray(14, '\0')), "IFontTbl"},
        {"line style name", V8Element(95, 0x0480, 7, 7, QByteArray(192, '\0')), "ILSName"},
        {"line style definition", V8Element(95, 0x0480, 8, 8, QByteArray(110, '\0')), "ILSDef"},
        {"other entry", V8Element(95, 0x0480, 5, 9, QByteArray(8, '\0')), "ITableEntry"},
        {"matrix header in 2D", V8Element(101, 0x1080, 1, 10, QByteArray(80, '\0')), "IUnknownElement"},
    };
    for (const auto &c : cases) {
        IRecord *r = ReadElement(file, c.element);
        ASSERT_NE(r, nullptr) << c.what;
        const std::string name = c.className;
        // A dynamic_cast also accepts derived classes, so a match proves that the record is at
        // least of the named class.
        const bool matches = name == "ITagSet"        ? dynamic_cast<ITagSet *>(r) != nullptr
                             : name == "IDgnStoreHdr" ? dynamic_cast<IDgnStoreHdr *>(r) != nullptr
                             : name == "IModelHdr"    ? dynamic_cast<IModelHdr *>(r) != nullptr
                             : name == "IMSApp"       ? dynamic_cast<IMSApp *>(r) != nullptr
                             : name == "ILevel"       ? dynamic_cast<ILevel *>(r) != nullptr
                             : name == "IFontTbl"     ? dynamic_cast<IFontTbl *>(r) != nullptr
                             : name == "ILSName"      ? dynamic_cast<ILSName *>(r) != nullptr
                             : name == "ILSDef"       ? dynamic_cast<ILSDef *>(r) != nullptr
                             : name == "ITableEntry"  ? dynamic_cast<ITableEntry *>(r) != nullptr
                                                      : dynamic_cast<IUnknownElement *>(r) != nullptr;
        EXPECT_TRUE(matches) << c.what;
    }
    // The bit 0x8000 in the flag word marks the element as deleted; the rest is an ordinary type 3
    // element.
    QByteArray deleted = V8Element(3, 0x8000 | 0x1080, 1, 11, QByteArray(80, '\0'));
    EXPECT_EQ(ReadElement(file, deleted), nullptr) << "a deleted element makes no record";
}

TEST_F(StructElements, ModelHeaderAndApplicationDataLayouts) {
    const QByteArray links = QByteArray(20, '\0');
    QByteArray data(464, '\0');
    IRecord *header = ReadElement(file, V8Element(66, 0x0080, 32, 3, data, StringLinkage(1, "Model")), 3, 0);
    ASSERT_NE(header, nullptr);
    // The model's name comes from the string linkage with id 1, not from the 464 data bytes.
    EXPECT_EQ(file->GetModelName(0), QByteArray("Model"));
    const QByteArray written = WriteElement(header);
    // The head and data take 36 + 464 = 500 bytes, and (500 - 4) / 2 = 248.
    EXPECT_EQ(Le32(written, 12), 248u);
    EXPECT_EQ(written.mid(500), StringLinkage(1, "Model")) << "linkages start at offset 500";

    IMSApp *app = IMSApp::Make(file, 2, 0);
    auto *impl = static_cast<CMSApp *>(app->GetImpl());
    impl->m_data = QByteArray("1234567", 7);
    const QByteArray appWritten = WriteElement(app);
    // Seven bytes are padded to 8 to keep the length even: 36 + 8 = 44 bytes, and (44 - 4) / 2 =
    // 20.
    EXPECT_EQ(Le32(appWritten, 12), 20u) << "7 bytes: one pad byte, attribute offset 20 words";
    EXPECT_EQ(appWritten.size(), 44);
}

TEST_F(StructElements, TableEntries) {
    IFontTbl *font = IFontTbl::Make(file, 0, 0);
    font->SetName("Arial");
    // A negative number reads back as its low 16 bits, 0xFFFD, and GetFontName is asked with that
    // form, while the element stores all 32 bits.
    font->SetFontNumber(-3);
    EXPECT_EQ(font->GetFontNumber(), 0xFFFD);
    const QByteArray written = WriteElement(font);
    EXPECT_EQ(Le16(written, 48), 10) << "two bytes a character";
    // The name starts at byte 50 and its 10 bytes end the element at 60: (60 - 4) / 2 = 28.
    EXPECT_EQ(Le32(written, 12), 28u);
    EXPECT_EQ(Le32(written, 44), 0xFFFFFFFDu) << "stored sign-extended";
    EXPECT_EQ(file->GetFontName(0xFFFD), QByteArray("Arial"));

    // 64 is the special number, 7 an ordinary one and 1024 the first that GetLevelEntry does not
    // find.
    for (int number : {64, 7, 1024}) {
        ILevel *level = ILevel::Make(file, 0, 0);
        auto *impl = static_cast<CLevel *>(level->GetImpl());
        // The level number is set directly at its place in the element, byte 36.
        impl->SetU32(36, quint32(number));
        impl->m_name = "L";
        const QByteArray w = WriteElement(level);
        // Writing puts the number at byte 96 as well, except that level 64 is written there as 0.
        EXPECT_EQ(Le32(w, 96), number == 64 ? 0u : quint32(number)) << number;
        EXPECT_EQ(Le32(w, 12), 52u);
        EXPECT_EQ(level->GetFlags(), 0x026F);
        EXPECT_EQ(file->GetLevelEntry(unsigned(number)), number < 1024 ? level : nullptr) << number;
    }

    ILSDef *def = ILSDef::Make(file, 0, 0);
    auto *d = static_cast<CLSDef *>(def->GetImpl());
    d->m_first = QByteArray("0123456789");
    d->m_items = QByteArray("abcdefghABCDEFGHstuvwxyz");
    const QByteArray dw = WriteElement(def);
    // The two blocks have their lengths in the fixed part: 10 for the first at byte 142 and 24 for
    // the items at 138. Reading back needs both to find where one block ends and the other starts.
    EXPECT_EQ(Le16(dw, 142), 10);
    EXPECT_EQ(Le32(dw, 138), 24u);
    IRecord *back = ReadElement(file, dw, 0, 0);
    ASSERT_NE(dynamic_cast<ILSDef *>(back), nullptr);
    EXPECT_EQ(static_cast<ILSDef *>(back)->GetFirstBlock(), d->m_first);
    EXPECT_EQ(static_cast<ILSDef *>(back)->GetItems(), d->m_items);

    ILSName *name = ILSName::Make(file, 0, 0);
    name->SetName("Dashed");
    EXPECT_EQ(name->GetName(), QByteArray("Dashed"));
    // The fixed part is 36 + 192 = 228 bytes, and (228 - 4) / 2 = 112.
    EXPECT_EQ(Le32(WriteElement(name), 12), 112u);
}

// Level names stored with a Unicode marker were dumped as their raw bytes (FF FE 01 ...); the dump shows
// the text, and the record writes the stored bytes back unchanged.
TEST_F(StructElements, LevelNamesDumpTheirTextWhateverTheMarker) {
    // Behind the two marker bytes each ASCII letter is followed by a zero byte, which makes it
    // little-endian UTF-16.
    QByteArray wide("\xFF\xFD", 2);
    for (char c : QByteArray("Circle1"))
        wide.append(c).append('\0');
    // The single-byte case gives its length of 9 explicitly, because its marker contains a zero
    // byte at which a C string would end.
    const std::pair<const char *, QByteArray> names[] = {
        {"plain", QByteArray("Line1")},
        {"single-byte marker", QByteArray("\xFF\xFE\x01\x00Line1", 9)},
        {"UTF-16 marker", wide},
    };
    quint32 id = 20;
    for (const auto &[what, stored] : names) {
        // Linkage 1 holds the name and linkage 2 the second name. Both get the same bytes, so both
        // paths of the dump are checked with each marker.
        const QByteArray record = V8Element(95, 0x0480, 1, ++id, QByteArray(72, '\0'),
                                            StringLinkage(1, stored) + StringLinkage(2, stored));
        IRecord *level = ReadElement(file, record);
        ASSERT_NE(dynamic_cast<ILevel *>(level), nullptr) << what;
        const std::vector<std::string> lines = DumpLines(level);
        const std::string text = stored == wide ? "Circle1" : "Line1";
        EXPECT_NE(std::find(lines.begin(), lines.end(), "name: " + text), lines.end()) << what;
        EXPECT_NE(std::find(lines.begin(), lines.end(), "name2: " + text), lines.end()) << what;
        // The linkages start at 36 + 72 = 108. They are compared as bytes, since decoding for the
        // dump must not change what is stored.
        EXPECT_EQ(WriteElement(level).mid(108), StringLinkage(1, stored) + StringLinkage(2, stored)) << what;
    }
}

TEST_F(StructElements, NewLevelJoinsItsTableOnce) {
    ASSERT_TRUE(file->New(QString(), false));
    ITableHeader *table = file->FindTableHeader(1);
    ASSERT_NE(table, nullptr);
    // Counts the records below the table header afresh on each call.
    auto entries = [&] { return int(Records(table).size()); };
    const int before = entries();
    ILevel *level = ILevel::Make(file, 0, 0);
    static_cast<CLevel *>(level->GetImpl())->SetU32(36, 5);
    auto *impl = static_cast<CLevel *>(level->GetImpl());
    // Update is what places a new level in its table. It may run many times for one level, so it
    // has to notice that the level is already there.
    impl->Update();
    EXPECT_EQ(entries(), before + 1);
    impl->Update();
    EXPECT_EQ(entries(), before + 1) << "placed once";
    EXPECT_EQ(file->GetLevelEntry(5), level);
}

TEST_F(StructElements, GroupDataColourTable) {
    // Two bytes come before the 256 colours of three bytes each. The first colour is data bytes 2
    // to 4, and GetColorTable points at it, so its index 2 is the blue that data[4] sets.
    QByteArray data(2 + 768, '\0');
    data[2] = 0;
    data[3] = 0;
    data[4] = char(255); // background (0, 0, 255)
    IRecord *table = ReadElement(file, V8Element(5, 0x0480, 1, 3, data), 0, 0);
    ASSERT_NE(table, nullptr);
    ASSERT_NE(file->GetColorTable(), nullptr);
    EXPECT_EQ(file->GetColorTable()[2], 255);
    const auto bound = GetDeviceFileAccess().colorTable(file);
    ASSERT_NE(bound, nullptr) << "the devices find the table through the design file";
    EXPECT_EQ(bound->rgb[0][2], 255);
    EXPECT_EQ(DumpLines(table).front(), "Group Data Block - level: 1");
    // Deleting the element has to take the table away from the file and from the devices' access,
    // or both would go on using freed data.
    delete table;
    EXPECT_EQ(file->GetColorTable(), nullptr) << "the table goes with its element";
    EXPECT_EQ(GetDeviceFileAccess().colorTable(file), nullptr);
    ReadElement(file, V8Element(5, 0x0480, 2, 4, data), 0, 0);
    EXPECT_EQ(file->GetColorTable(), nullptr) << "only level 1 is the colour table";
}

TEST_F(StructElements, StoreComponentBlockDependsOnItsSecondValue) {
    // If the second value is not 0 the bytes start at data byte 8, so 48 - 8 = 40 remain; if it is
    // 0 they start at 28, so 88 - 28 = 60 remain. The 'X' marks the first byte in each case.
    for (quint32 second : {5u, 0u}) {
        QByteArray data(second ? 48 : 88, '\0');
        qToLittleEndian<quint32>(second, data.data() + 4);
        data[second ? 8 : 28] = 'X';
        IRecord *r = ReadElement(file, V8Element(38, 0x0480, 0, 3, data), 0, 0);
        auto *store = dynamic_cast<IDgnStore *>(r);
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(store->GetBytes().size(), second ? 40 : 60);
        EXPECT_EQ(store->GetBytes().at(0), 'X');
        // The comparison is limited to the data, without the head and anything written behind it.
        EXPECT_EQ(WriteElement(r).left(36 + data.size()).mid(36), data);
    }
}

TEST_F(StructElements, TagSetDefinitionsRoundTrip) {
    ITagSet *set = ITagSet::Make(file, 0, 0);
    set->SetName("Parts");
    const qint16 s = 7;
    const double d = 2.5;
    // The value is passed by address and its type decides how many bytes are taken: a text up to
    // its closing zero, a Short 2 bytes and a Double 8.
    set->AddDefinition(ITagSet::Text, -1, "A", "a?", "text");
    set->AddDefinition(ITagSet::Short, -1, "B", "b?", &s);
    const TagDefinition *third = set->AddDefinition(ITagSet::Double, -1, "C", "c?", &d);
    EXPECT_EQ(third->id, 3) << "id -1 takes the new number of definitions";
    EXPECT_TRUE(set->GetFlags() & ElementFlag_ComplexHeader);
    const QByteArray written = WriteElement(set);
    ASSERT_FALSE(written.isEmpty());
    EXPECT_EQ(written.mid(44, 4), QByteArray("teSt"));
    EXPECT_EQ(Le32(written, 48), 3969u);

    IRecord *back = ReadElement(file, written, 0, 0);
    auto *copy = dynamic_cast<ITagSet *>(back);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetName(), QByteArray("Parts"));
    ASSERT_EQ(copy->GetDefinitionCount(), 3);
    EXPECT_EQ(copy->FindDefinition(1)->value, QByteArray("text"));
    EXPECT_EQ(copy->FindDefinition(2)->value, QByteArray(reinterpret_cast<const char *>(&s), 2));
    EXPECT_EQ(copy->FindDefinition(3)->value, QByteArray(reinterpret_cast<const char *>(&d), 8));
    // Writing the copy must give the same bytes as the original, which also covers fields not
    // compared one by one above.
    EXPECT_EQ(WriteElement(back), written);

    // The result is the number of definitions removed, so repeating the call gives 0 and the count
    // stays at 2.
    EXPECT_EQ(set->RemoveDefinition(third), 1);
    EXPECT_EQ(set->RemoveDefinition(third), 0);
    EXPECT_EQ(set->GetDefinitionCount(), 2);
}

TEST_F(StructElements, TagSetCheckValueIsTheWordsExclusiveOr) {
    ITagSet *set = ITagSet::Make(file, 0, 0);
    auto *impl = static_cast<CTagSet *>(set->GetImpl());
    // Update builds the definition block and its check value anew, so it has to run after each
    // change and before byte 52 is read.
    impl->Update();
    EXPECT_EQ(impl->U32(52), 0u) << "an empty block";
    set->AddDefinition(ITagSet::None, 1, "", "", nullptr);
    impl->Update();
    // The block: name "", id 1, prompt "", type 5, length 0, 0, 0: 11 bytes.
    const QByteArray block = impl->m_block;
    ASSERT_EQ(block.size(), 11);
    // The last word may be short and is filled up with zeros. The 11 bytes give words at 0, 4 and
    // 8, the third made of 3 bytes and one zero; the loop ends there, as 12 + 4 passes the 15
    // padded bytes.
    QByteArray padded = block + QByteArray(4, '\0');
    quint32 check = 0;
    for (int i = 0; i + 4 <= padded.size(); i += 4)
        check ^= Le32(padded, i);
    EXPECT_EQ(impl->U32(52), check);
}

TEST_F(StructElements, DestroyedElementLeavesTheIndex) {
    IRecord *entry = ReadElement(file, V8Element(95, 0x0480, 5, 77, QByteArray(8, '\0')), 0, 0);
    const ElementId id = 77;
    EXPECT_EQ(file->FindElement(&id), entry);
    // Deleting the record must also clear its place in the index, or FindElement would return a
    // dangling pointer.
    delete entry;
    EXPECT_EQ(file->FindElement(&id), nullptr);
    // The low word of this id is 78, the id the element is read with, so an id cut to 32 bits
    // could not tell the two apart.
    const ElementId high = (ElementId(1) << 32) | 78;
    IRecord *other = ReadElement(file, V8Element(95, 0x0480, 5, 78, QByteArray(8, '\0')), 0, 0);
    other->SetElementId(high);
    EXPECT_EQ(file->FindElement(&high), other) << "an id with a high word is found by walking the records";
}

TEST_F(StructElements, VersionEightHeaderGivesTheActiveModel) {
    QByteArray data(10312, '\0');
    // The active model is at byte 596 of the element; the data lacks the 36-byte head, hence the
    // subtraction.
    qToLittleEndian<quint32>(3, data.data() + 596 - 36);
    IRecord *h = ReadElement(file, V8Element(9, 0x0480, 8, 91, data), 0, 0);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(file->GetActiveModel(), 3);
    const QByteArray written = WriteElement(h);
    // 36 + 10312 = 10348 bytes, and (10348 - 4) / 2 = 5172.
    EXPECT_EQ(Le32(written, 12), 5172u);
    EXPECT_EQ(written.mid(36, 10312), data);
    IHeader *made = IHeader::Make(file, 0, 0);
    EXPECT_EQ(file->GetHeader(), h) << "the first header stays the file's";
    EXPECT_TRUE(WriteElement(made).isEmpty()) << "a header not read from version 8 writes nothing";
}

} // namespace
