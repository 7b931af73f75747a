// Version 7 reader: refusals, framing, the header's units, views and 3D flag, the level table, the
// default model, and the element counts of real files against GDAL's readings.
#include "dgnfile_helpers.h"

#include "dgn/geom_records.h"
#include "dgn/internal/record_impl.h"

#include <QtCore/QDir>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>

#include <map>
#include <set>

using namespace dgn;
using namespace dgntest;

namespace {

// Fixture for designs put together byte by byte: the bytes go through a real file in a temporary
// folder, so the whole path of Open is exercised.
class V7Reader : public Toolkit {
protected:
    // Writes the bytes to f.dgn, replacing what an earlier call left there, and opens it. The
    // result of Open goes to `opened`, and the object is returned even after a refusal, so a test
    // can still query it. The caller must release it.
    IDgnFile *OpenBytes(const QByteArray &bytes) {
        const QString path = dir.filePath("f.dgn");
        EXPECT_TRUE(WriteBytes(path, bytes));
        IDgnFile *f = IDgnFile::Make();
        opened = f->Open(path);
        return f;
    }
    QTemporaryDir dir;
    bool opened = false;
};

// The second case is a header with the deleted bit set (0x89 is 0x80 | 9). The third holds a good
// header, but behind a line: the header has to be the first element. A refused file must also not
// count as loaded.
TEST_F(V7Reader, RefusesWhatIsNoDesignFile) {
    struct Case {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        {"empty file", {}},
        {"deleted header", V7Element(0x08, 0x89, 1264) + EndOfDesign()},
        {"first element a line", V7Element(0x01, 3, 48) + V7Header(0x08)},
        {"one byte", QByteArray(1, '\x08')},
    };
    for (const auto &c : cases) {
        IDgnFile *f = OpenBytes(c.bytes);
        EXPECT_FALSE(opened) << c.what;
        EXPECT_FALSE(f->IsLoaded()) << c.what;
        f->Release();
    }
}

TEST_F(V7Reader, HeaderGivesUnitsViewsModelAndDimension) {
    // The low six bits of the first byte are the level, 8 in both cases; the two top bits mark a
    // three-dimensional file: 0xC8 = 0xC0 | 0x08.
    for (quint8 first : {quint8(0x08), quint8(0xC8)}) {
        const bool is3D = first == 0xC8;
        QByteArray line = V7Element(0x01, 3, 48);
        IDgnFile *f = OpenBytes(V7Header(first) + line + EndOfDesign());
        ASSERT_TRUE(opened);
        EXPECT_TRUE(f->IsLoaded());
        EXPECT_FALSE(f->IsV8());
        EXPECT_EQ(f->Is3D(), is3D);
        ASSERT_NE(f->GetHeader(), nullptr);
        EXPECT_EQ(f->GetHeader()->Is3D(), is3D);
        EXPECT_EQ(f->GetActiveModel(), 0) << "a version 7 header holds no active model";

        // Model 0 is made from the header: named "Default", units from the header's factors.
        EXPECT_EQ(f->GetModelCount(), 1);
        EXPECT_EQ(f->GetModelName(0), QByteArray("Default"));
        EXPECT_EQ(f->GetModelDescription(0), QByteArray("Default"));
        EXPECT_EQ(f->GetMasterUnitName(0), QByteArray("MU"));
        EXPECT_EQ(f->GetMasterUnitName(5), QByteArray("MU")) << "a model without header: the header's name";
        EXPECT_DOUBLE_EQ(f->GetUorPerMaster(0), 10000.0);
        EXPECT_DOUBLE_EQ(f->GetUorPerMaster(7), 10000.0) << "a model without header: the file's default";
        // With 10000 units to the master unit, 20000, -10000 and 5000 become 2, -1 and 0.5. The
        // third coordinate is scaled in the two-dimensional file too.
        GPOINT3 p{20000, -10000, 5000};
        f->UorToMaster3D(0, &p);
        EXPECT_DOUBLE_EQ(p.x, 2.0);
        EXPECT_DOUBLE_EQ(p.y, -1.0);
        EXPECT_DOUBLE_EQ(p.z, 0.5);
        EXPECT_EQ(f->GetBkColor(7), 0);
        EXPECT_EQ(f->IsModel3D(0), is3D);

        // Nine views, each with a 64-level mask from its record.
        ASSERT_NE(f->GetView(0, 0), nullptr);
        // The mask counts levels from 0 to 63. Level 4 on beside level 5 off shows that single
        // bits are read, not one state for the whole mask.
        ILevelMask *mask = f->GetView(0, 0)->GetLevelMask();
        ASSERT_NE(mask, nullptr);
        EXPECT_EQ(mask->GetLevelCount(), 64);
        EXPECT_TRUE(mask->IsLevelOn(4));
        EXPECT_FALSE(mask->IsLevelOn(5));
        EXPECT_TRUE(mask->IsLevelOn(0));
        // View numbers run from 0 to 8, so 8 is the last one found and 9 gives null.
        EXPECT_NE(f->GetView(0, 8), nullptr);
        EXPECT_EQ(f->GetView(0, 9), nullptr);

        // The line after the header is read with the file's dimension.
        int lines = 0;
        for (IRecord *r : Records(f)) {
            if (r->GetType() != 3)
                continue;
            ++lines;
            // The cast is valid because the loop has let through nothing but type 3, a line, which
            // is a graphic element. List 1 holds the model's graphics.
            EXPECT_EQ(static_cast<IEntity *>(r)->Is3D(), is3D);
            EXPECT_EQ(r->GetList(), 1);
        }
        EXPECT_EQ(lines, 1);
        f->Release();
    }
}

TEST_F(V7Reader, HeaderOnAnotherLevelLeavesTheFileUnset) {
    // 0xC7 is level 7 with both 3D bits set. Because the level is not 8, the header is not
    // evaluated: the file opens, but stays two-dimensional, without views and with the default
    // units.
    IDgnFile *f = OpenBytes(V7Header(0xC7) + EndOfDesign());
    ASSERT_TRUE(opened);
    EXPECT_FALSE(f->Is3D());
    EXPECT_EQ(f->GetView(0, 0), nullptr);
    EXPECT_DOUBLE_EQ(f->GetUorPerMaster(0), 10000.0) << "units stay 10000, 10000, 1";
    f->Release();
}

TEST_F(V7Reader, SkipsDeletedElementsAndTheElementAfterARasterReference) {
    QByteArray bytes = V7Header(0x08);
    bytes += V7Element(0x01, 3, 48);        // kept
    bytes += V7Element(0x01, 0x80 | 3, 48); // deleted
    bytes += V7Element(0x01, 90, 48);       // raster reference, kept
    bytes += V7Element(0x01, 17, 60);       // skipped
    bytes += V7Element(0x01, 4, 52);        // kept
    bytes += EndOfDesign();
    bytes += V7Element(0x01, 6, 52); // after the end of the design
    IDgnFile *f = OpenBytes(bytes);
    ASSERT_TRUE(opened);
    // A multiset keeps duplicates, so an element read twice would show. The type 9 header is left
    // out of the comparison, which leaves 3, 90 and 4 from the bytes above.
    std::multiset<unsigned> types;
    for (IRecord *r : Records(f))
        if (r->GetList() == 1 && r->GetType() != 9)
            types.insert(r->GetType());
    EXPECT_EQ(types, (std::multiset<unsigned>{3, 4, 90}));
    f->Release();
}

// A deleted element inside a cell's length leaves no record, so the cell counts it out: the element
// after the cell stays outside it.
TEST_F(V7Reader, DeletedComponentIsNotCountedInItsCell) {
    // The cell's length at offset 36 counts two-byte words from offset 38 on: 92 - 38 = 54 bytes
    // of its own and 3 * 48 = 144 of components, 198 bytes or 99 words. The deleted line is
    // included, as its bytes still lie in the file.
    QByteArray cell = V7Element(0x01, 2, 92);
    // Words from after the length word to the end of the last component.
    qToLittleEndian<quint16>(quint16((92 - 38 + 3 * 48) / 2), cell.data() + 36);
    QByteArray bytes = V7Header(0x08) + cell;
    // 0x81 is level 1 with the top bit set, which marks an element as a component of a complex
    // one. The element after the cell has 0x01.
    bytes += V7Element(0x81, 3, 48);
    bytes += V7Element(0x81, 0x80 | 3, 48); // deleted
    bytes += V7Element(0x81, 3, 48);
    bytes += V7Element(0x01, 4, 52); // after the cell
    bytes += EndOfDesign();
    IDgnFile *f = OpenBytes(bytes);
    ASSERT_TRUE(opened);
    IRecord *header = nullptr;
    for (IRecord *r : Records(f))
        if (r->GetType() == 2)
            header = r;
    ASSERT_NE(header, nullptr);
    // Two of the three components in the cell's length remain. Were the deleted one still counted,
    // the type 4 element behind the cell would be taken in to make up the number.
    EXPECT_EQ(header->GetImpl()->ComponentCount(), 2);
    std::vector<unsigned> inside;
    // The enumerator of a record walks what lies in it; the caller owns it and deletes it before
    // the file is released.
    if (IEnumRecords *e = header->MakeEnum(nullptr)) {
        e->IncludeComponents();
        while (IRecord *r = e->Next())
            inside.push_back(r->GetType());
        delete e;
    }
    EXPECT_EQ(inside, (std::vector<unsigned>{3, 3}));
    f->Release();
}

TEST_F(V7Reader, LevelSymbologyBecomesSixtyFourLevelEntries) {
    QByteArray table = V7Element(0x00, 10, 156);
    // Each level has a 16-bit word from offset 28 on: style in bits 0 to 2, weight in bits 3 to 7,
    // colour from bit 8. Level 17 gets colour 1, weight 17 and style 1, which is 0x0189. The 64
    // words end at 28 + 128 = 156, the element's length.
    for (int i = 0; i < 64; ++i)
        qToLittleEndian<quint16>(quint16((i % 8) << 8 | (i % 32) << 3 | (i % 8)), table.data() + 28 + 2 * i);
    IDgnFile *f = OpenBytes(V7Header(0x08) + table + EndOfDesign());
    ASSERT_TRUE(opened);
    for (int i : {0, 1, 17, 63}) {
        ILevel *level = f->GetLevelEntry(unsigned(i));
        ASSERT_NE(level, nullptr) << i;
        EXPECT_EQ(level->GetLevelNumber(), i);
        EXPECT_EQ(level->GetName(), QByteArray::number(i));
        EXPECT_EQ(level->GetColor(), i % 8);
        EXPECT_EQ(level->GetWeight(), i % 32);
        EXPECT_EQ(level->GetStyle(), i % 8);
        EXPECT_EQ(level->GetFlags(), 0x60);
    }
    // The table fills the entries 0 to 63. So 64 has none and is the first free number, and a
    // number as large as 1024 gives null as well.
    EXPECT_EQ(f->GetLevelEntry(64), nullptr);
    EXPECT_EQ(f->GetLevelEntry(1024), nullptr);
    EXPECT_EQ(f->FindFreeLevel(), 64);
    f->Release();
}

TEST_F(V7Reader, TruncatedLastElementIsReadWithinTheFile) {
    QByteArray bytes = V7Header(0x08) + V7Element(0x01, 3, 48);
    QByteArray longOne = V7Element(0x01, 17, 400);
    // The reader must stop at the end of the file, not where the element's own length points. The
    // cut-off element does not make Open fail.
    bytes += longOne.left(50); // claims 400 bytes, 50 are there
    IDgnFile *f = OpenBytes(bytes);
    EXPECT_TRUE(opened);
    f->Release();
}

TEST_F(V7Reader, TagSetOnLevelTwentyFour) {
    // A type 66 element on level 24 is an application element that the reader turns into a tag
    // set, type 39. This is why the loop below looks for 39 and not for 66.
    QByteArray tags = V7Element(24, 66, 120);
    qToLittleEndian<quint32>(7, tags.data() + 38);
    qToLittleEndian<quint32>(1, tags.data() + 44);
    // From offset 48 the strings and numbers follow one another without alignment, so `at` is a
    // running position: the set name ends at 52, the definition's name starts at 53, its prompt at
    // 57, and the default value at 66.
    int at = 48;
    // Copies the bytes to the running position and moves it on. The strings are given with their
    // length so that the closing zero byte is copied as well.
    auto put = [&](const QByteArray &b) {
        std::memcpy(tags.data() + at, b.constData(), size_t(b.size()));
        at += int(b.size());
    };
    put(QByteArray("SET\0", 4));
    at += 1;
    put(QByteArray("N\0", 2));
    put(QByteArray("\x01\x00", 2)); // id 1
    put(QByteArray("P\0", 2));
    put(QByteArray("\x01\x00", 2)); // text
    at += 5;
    put(QByteArray("v\0", 2));
    IDgnFile *f = OpenBytes(V7Header(0x08) + tags + EndOfDesign());
    ASSERT_TRUE(opened);
    ITagSet *set = nullptr;
    for (IRecord *r : Records(f))
        if (r->GetType() == 39)
            set = static_cast<ITagSet *>(r);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->GetName(), QByteArray("SET"));
    ASSERT_EQ(set->GetDefinitionCount(), 1);
    const TagDefinition *d = set->FindDefinition(1);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->name, QByteArray("N"));
    EXPECT_EQ(d->prompt, QByteArray("P"));
    EXPECT_EQ(d->value, QByteArray("v"));
    f->Release();
}

// Type -> count from the tallies of a GDAL reading.
std::map<unsigned, long> GdalTypeCounts(const QString &path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    std::map<unsigned, long> counts;
    bool inTypes = false;
    // A row holds the count first and the type second: "24 17" means 24 elements of type 17. The
    // captures are therefore swapped when the map is filled.
    static const QRegularExpression row("^\\s*(\\d+)\\s+(\\d+)\\s*$");
    for (const QByteArray &raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw);
        // The reading has several sections of such rows. A "--- " line opens one and "===" closes
        // it; rows outside the "--- Type" section must not be taken for types.
        if (line.startsWith("--- ")) {
            inTypes = line == "--- Type";
            continue;
        }
        if (line.startsWith("==="))
            inTypes = false;
        const auto m = row.match(line);
        if (inTypes && m.hasMatch())
            counts[m.captured(2).toUInt()] = m.captured(1).toLong();
    }
    return counts;
}

class OutsideV7 : public Toolkit, public ::testing::WithParamInterface<const char *> {};

// GDAL leaves cells, shared cells, text nodes, tags and dimensions out as features and folds the
// components of complex chains and shapes into them; every type it reports must agree.
TEST_P(OutsideV7, CountsAgreeWithGdal) {
    const QString path = QString(PELMORA_OUTSIDE_DATA "/dgn7/") + GetParam();
    IDgnFile *f = IDgnFile::Make();
    ASSERT_TRUE(f->Open(path));
    // The components of a complex chain or shape run up to the header's end marker.
    std::map<unsigned, long> ours;
    // Walks the raw chain of records instead of using an enumerator, because the end markers are
    // needed to step over the components of a chain or shape.
    CRecord *head = f->GetImpl();
    for (CRecord *r = head->NextRecord(); r && r != head->EndMarker(); r = r->NextRecord()) {
        if (r->IsMarker() || !r->Face() || r->Face()->GetList() != 1)
            continue;
        ++ours[r->GetType()];
        // Types 12 and 14 are counted once, then the walk jumps to their end marker and the loop
        // goes on behind it. Other complex elements are entered, and their components counted one
        // by one.
        if ((r->GetType() == 12 || r->GetType() == 14) && r->EndMarker())
            r = r->EndMarker();
    }
    // The comparison runs over the types GDAL reports. One found by this reader alone is not
    // compared; one missing here reads as 0 and fails.
    for (const auto &[type, n] : GdalTypeCounts(path + ".ogrinfo.txt"))
        EXPECT_EQ(ours[type], n) << GetParam() << " type " << type;
    f->Release();
}

INSTANTIATE_TEST_SUITE_P(Files, OutsideV7,
                         ::testing::Values("smalltest.dgn", "testDGN7.dgn", "samp15.dgn", "tag.dgn",
                                           "seed_2d.dgn", "seed_3d.dgn"));

TEST_F(V7Reader, MalformedKnotFileIsReadWithoutAFault) {
    IDgnFile *f = IDgnFile::Make();
    // The result of Open is left unchecked, as both a refusal and a partial reading are
    // acceptable. The test passes if opening, walking and dumping the file end without a crash.
    f->Open(PELMORA_OUTSIDE_DATA "/dgn7/knot_oob.dgn");
    for (IRecord *r : Records(f))
        DumpLines(r);
    f->Release();
}

} // namespace
