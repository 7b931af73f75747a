// Version 8 reader and writer: outside files, new files from seeds, save and reopen, the storage tree
// seen by an independent reader, undo before save.
#include "dgnfile_helpers.h"

#include "dgn/draw_device.h"
#include "dgn/elem_cells.h"
#include "dgn/internal/dgnfile_v8io.h"
#include "dgn/internal/struct_impl.h"
#include "dgn/misc_stg.h"

#include <QtCore/QDir>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>

#include <map>
#include <memory>
#include <set>

using namespace dgn;
using namespace dgntest;

namespace {

// The interpreter that runs the olefile script; it is named by its full path and so not looked up
// in PATH.
const QString kPython = "/usr/bin/python3";

// path -> "storage" or "stream\tSIZE\tSHA1", as olefile reads the file.
std::map<QString, QString> OlefileTree(const QString &path) {
    // A second, independent reader is used so that a mistake shared by this library's storage
    // writer and reader cannot hide. If the script fails or takes over a minute, a failure is
    // recorded and the tree comes back empty, so two empty trees that compare equal still leave
    // the test failed.
    QProcess p;
    p.start(kPython, {QStringLiteral(PELMORA_TEST_DATA "/../dgn/storage_olefile_tree.py"), path});
    std::map<QString, QString> tree;
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << "olefile could not read " << path.toStdString() << ": "
                      << p.readAllStandardError().toStdString();
        return tree;
    }
    for (const QByteArray &line : p.readAllStandardOutput().split('\n')) {
        if (line.isEmpty())
            continue;
        const QString text = QString::fromUtf8(line);
        // The path is the part before the first tab; the rest of the line, tabs included, is the
        // value. Tests that need the size take field 1 of that value.
        tree[text.section('\t', 0, 0)] = text.section('\t', 1);
    }
    return tree;
}

// The same entries as a vector in path order, the form in which two trees are handed to
// FirstDifference. Size and hash are part of each stream's entry, so changed contents show as well
// as missing paths.
std::vector<std::pair<QString, QString>> Entries(const std::map<QString, QString> &tree) {
    return {tree.begin(), tree.end()};
}

// The paths alone, with a slash added to a storage. "Dgn-Md" as a storage becomes "Dgn-Md/", so a
// stream in the place of a storage would be noticed.
std::set<QString> Paths(const std::map<QString, QString> &tree) {
    std::set<QString> out;
    for (const auto &[path, what] : tree)
        out.insert(path + (what == "storage" ? "/" : ""));
    return out;
}

// Fixture with a temporary folder of its own for the files a test writes. The base class is set up
// first, before the folder is checked.
class V8File : public Toolkit {
protected:
    void SetUp() override {
        Toolkit::SetUp();
        ASSERT_TRUE(dir.isValid());
    }
    QString Path(const char *name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

// What a new file from one of the two seeds must hold.
struct SeedCase {
    bool is3D;
    // Records in list 0, those that belong to no model.
    int nonModel;
    // Records in list 2, the control elements of model 0.
    int control;
    // The first id that NextElementId hands out; the seed's own ids lie below it.
    quint32 firstId;
};

class NewFile : public V8File, public ::testing::WithParamInterface<SeedCase> {};

TEST_P(NewFile, HoldsTheSeedsRecordsAndIds) {
    const auto c = GetParam();
    IDgnFile *f = IDgnFile::Make();
    ASSERT_TRUE(f->New(QString(), c.is3D));
    EXPECT_TRUE(f->IsLoaded());
    EXPECT_TRUE(f->IsV8());
    EXPECT_EQ(f->Is3D(), c.is3D);
    EXPECT_EQ(f->GetFileName(), QString("(work).dgn"));
    EXPECT_EQ(f->GetModelCount(), 1);
    ASSERT_NE(f->GetModelHeader(0), nullptr);
    EXPECT_EQ(f->IsModel3D(0), c.is3D);
    EXPECT_EQ(f->GetModelName(0), QByteArray("Default"));
    EXPECT_EQ(f->GetMasterUnitName(0), QByteArray("m"));

    // Counts the records by list: 0 is non-model, 1 graphics, 2 control, 3 the model header. The
    // header of list 3 is left out of the two id checks.
    std::map<int, int> perList;
    std::set<unsigned long long> ids;
    for (IRecord *r : Records(f)) {
        ++perList[r->GetList()];
        if (r->GetList() != 3) {
            EXPECT_LT(r->GetElementId(), c.firstId) << "seed ids lie below the next id";
            EXPECT_TRUE(ids.insert(r->GetElementId()).second) << "ids are unique";
        }
    }
    EXPECT_EQ(perList[0], c.nonModel);
    EXPECT_EQ(perList[2], c.control);
    EXPECT_EQ(perList[3], 1) << "model 0's header";
    // A new file has nothing drawn in it: list 1 has no entry, and operator[] reads that as 0.
    EXPECT_EQ(perList[1], 0);

    ASSERT_NE(f->GetHeader(), nullptr);
    EXPECT_EQ(f->GetActiveModel(), 0);
    ASSERT_NE(f->GetView(0, 0), nullptr);
    EXPECT_NE(f->GetView(0, 0)->GetLevelMask(), nullptr);
    ASSERT_NE(f->GetLevelEntry(64), nullptr) << "the default level";
    EXPECT_EQ(f->GetLevelEntry(64)->GetName(), QByteArray("Default"));
    ASSERT_NE(f->FindTableHeader(7), nullptr);
    // Every call uses up an id, so the second gives the next number. The order matters: these
    // calls come after the check that the seed ids lie below the first one.
    EXPECT_EQ(f->NextElementId(), c.firstId);
    EXPECT_EQ(f->NextElementId(), c.firstId + 1);
    EXPECT_EQ(f->AddModel(c.is3D), 1);
    EXPECT_EQ(f->GetModelCount(), 2);
    // A two-dimensional model may be added to either kind of file; its dimension is its own and
    // not taken from the file.
    EXPECT_EQ(f->AddModel(false), 2);
    EXPECT_FALSE(f->IsModel3D(2));
    f->Release();
}

INSTANTIATE_TEST_SUITE_P(Seeds, NewFile,
                         ::testing::Values(SeedCase{false, 29, 2, 95}, SeedCase{true, 50, 1, 152}),
                         [](const auto &info) { return info.param.is3D ? "ThreeD" : "TwoD"; });

TEST_F(V8File, NewThenSaveAsThenOpenKeepsTypesLevelsAndIds) {
    for (bool is3D : {false, true}) {
        IDgnFile *f = IDgnFile::Make();
        f->New(QString(), is3D);
        // Moves the counter off the seed's value, so that reading the seed's number back would not
        // pass. In the 2D file 95 is used here, the save stores 96, and both files must hand out
        // 96 afterwards.
        f->NextElementId();
        const auto before = Keys(f);
        ASSERT_TRUE(f->SaveAs(Path("new.dgn")));
        EXPECT_EQ(f->GetFileName(), Path("new.dgn"));
        // Taken after the save, so that this call does not change the number already written to
        // the file.
        const quint32 next = f->NextElementId();
        f->Release();

        IDgnFile *g = IDgnFile::Make();
        ASSERT_TRUE(g->Open(Path("new.dgn")));
        EXPECT_TRUE(g->IsV8());
        EXPECT_EQ(g->Is3D(), is3D);
        EXPECT_EQ(FirstDifference(Keys(g), before), "");
        EXPECT_EQ(g->NextElementId(), next) << "the header's next id is the file's at the save";
        EXPECT_EQ(g->GetModelName(0), QByteArray("Default"));
        g->Release();
    }
}

TEST_F(V8File, WrittenTreeIsExactlyTheFormatsTree) {
    IDgnFile *f = IDgnFile::Make();
    f->New(QString(), false);
    f->AddModel(false);
    ASSERT_TRUE(f->SaveAs(Path("tree.dgn")));
    f->Release();
    // The summary stream's name begins with the character 5, as is usual for property sets in
    // compound files.
    const QString s5 = QString(QChar(5));
    // Both models have an empty graphics storage, as nothing was drawn. Just model 0 has a stream
    // under Dgn^C, since its control elements come from the seed; the added model 1 has a header
    // and no elements.
    const std::set<QString> expected = {
        "Dgn~H",
        "Dgn~S",
        "Dgn~Mf",
        s5 + "SummaryInformation",
        "DgnTk",
        "Dgn^Nm/",
        "Dgn^Nm/$1",
        "Dgn-Md/",
        "Dgn-Md/#000000/",
        "Dgn-Md/#000000/Dgn^G/",
        "Dgn-Md/#000000/Dgn^C/",
        "Dgn-Md/#000000/Dgn^C/$1",
        "Dgn-Md/#000000/Dgn~Mh",
        "Dgn-Md/#000001/",
        "Dgn-Md/#000001/Dgn^G/",
        "Dgn-Md/#000001/Dgn^C/",
        "Dgn-Md/#000001/Dgn~Mh",
    };
    const auto tree = OlefileTree(Path("tree.dgn"));
    EXPECT_EQ(Paths(tree), expected);
    // The value of a stream has three fields parted by tabs: the word "stream", the size in bytes
    // and the hash. Paths were compared above; here the sizes of three streams are checked.
    EXPECT_EQ(tree.at("DgnTk").section('\t', 0, 0), "stream");
    EXPECT_EQ(tree.at("DgnTk").section('\t', 1, 1), "64");
    EXPECT_EQ(tree.at("Dgn~S").section('\t', 1, 1), "208");
    EXPECT_EQ(tree.at(s5 + "SummaryInformation").section('\t', 1, 1), "22304");
}

TEST_F(V8File, WritingTwiceGivesTheSameStreams) {
    for (const char *name : {"test_dgnv8.dgn", "Sample.dgn", "leader.dgn"}) {
        IDgnFile *f = IDgnFile::Make();
        ASSERT_TRUE(f->Open(QString(PELMORA_OUTSIDE_DATA "/dgn8/") + name)) << name;
        ASSERT_TRUE(f->SaveAs(Path("a.dgn")));
        // The second save from the same object shows that the first has left nothing changed in
        // memory that reaches the file.
        ASSERT_TRUE(f->SaveAs(Path("b.dgn")));
        const auto keys = Keys(f);
        f->Release();
        EXPECT_EQ(FirstDifference(Entries(OlefileTree(Path("a.dgn"))), Entries(OlefileTree(Path("b.dgn")))),
                  "")
            << name;

        // Read back, the file holds what was written.
        IDgnFile *g = IDgnFile::Make();
        ASSERT_TRUE(g->Open(Path("a.dgn")));
        auto reread = Keys(g);
        auto original = keys;
        EXPECT_EQ(FirstDifference(reread, original), "") << name;
        // The third file is written from the first after reading it back. Its streams must have
        // the same sizes and hashes, so a cycle of reading and writing reaches a fixed point at
        // once.
        ASSERT_TRUE(g->SaveAs(Path("c.dgn")));
        g->Release();
        EXPECT_EQ(FirstDifference(Entries(OlefileTree(Path("a.dgn"))), Entries(OlefileTree(Path("c.dgn")))),
                  "")
            << name << ": read-write is stable";
    }
}

TEST_F(V8File, HeaderClassDataSurvivesReadAndWriteByteForByte) {
    IDgnFile *f = IDgnFile::Make();
    ASSERT_TRUE(f->Open(PELMORA_OUTSIDE_DATA "/dgn8/Sample.dgn"));
    ASSERT_NE(f->GetHeader(), nullptr);
    // The bytes are copied, because the header they lie in goes away when the file is released
    // below.
    const QByteArray before(reinterpret_cast<const char *>(f->GetHeader()->GetData()), 10312);
    const int active = f->GetActiveModel();
    ASSERT_TRUE(f->SaveAs(Path("h.dgn")));
    f->Release();
    IDgnFile *g = IDgnFile::Make();
    ASSERT_TRUE(g->Open(Path("h.dgn")));
    ASSERT_NE(g->GetHeader(), nullptr);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(g->GetHeader()->GetData()), 10312), before);
    EXPECT_EQ(g->GetActiveModel(), active);
    g->Release();
}

TEST_F(V8File, HeaderStreamCarriesNextIdAndDimension) {
    IDgnFile *f = IDgnFile::Make();
    f->New(QString(), true);
    // Uses the ids 152 to 156 of the 3D seed, which leaves 157 as the number the header must
    // carry.
    for (int i = 0; i < 5; ++i)
        f->NextElementId();
    ASSERT_TRUE(f->SaveAs(Path("n.dgn")));
    f->Release();
    // Reads the stream with the low-level reader instead of opening the file, so the raw bytes are
    // checked and not what the reader makes of them.
    CV8Io io(CDgnStorage::OpenDgnStorage(Path("n.dgn"), false));
    ASSERT_TRUE(io.AllocReadBuffers());
    std::unique_ptr<IByteArray> h(IByteArray::Make(0u));
    // The first 20 bytes of this stream are stored plain and the rest compressed; both together
    // give the 1596 bytes.
    ASSERT_TRUE(io.ReadWithPrefix("Dgn~H", h.get(), 20));
    ASSERT_EQ(h->GetSize(), 1596u);
    EXPECT_EQ(qFromLittleEndian<quint32>(h->GetData() + 316), 157u);
    // The word at offset 292 is 1 in this three-dimensional file; the next element id is at 316.
    EXPECT_EQ(qFromLittleEndian<quint32>(h->GetData() + 292), 1u);
    EXPECT_EQ(qFromLittleEndian<quint32>(h->GetData() + 308), 0u);
    EXPECT_EQ(h->GetData()[0], 1);
    EXPECT_EQ(h->GetData()[2], 4);
}

// However an element is freed, its id no longer finds it; a later element of that id is found.
TEST_F(V8File, FreedElementsLeaveTheElementIndex) {
    // One row for each way of freeing. The functions capture nothing, so they convert to plain
    // function pointers.
    struct Case {
        const char *how;
        void (*free)(IRecord *);
    } cases[] = {
        {"purged after a deleting step",
         [](IRecord *r) {
             // The deletion belongs to an open step and could still be undone, so the element
             // lives on until Purge empties the list and frees it.
             GetRecdList()->BeginStep();
             r->SetDeleted();
             GetRecdList()->Purge();
         }},
        {"deleted through its facade", [](IRecord *r) { delete r; }},
    };
    IDgnFile *f = IDgnFile::Make();
    ASSERT_TRUE(f->New(QString(), false));
    // 500 lies well above the ids of the 2D seed, which end below 95, so the element index has no
    // other record under these numbers.
    quint32 next = 500;
    for (const Case &c : cases) {
        const ElementId id = next++;
        // A line made from raw bytes with 80 zero bytes of data; its geometry plays no part here.
        // It enters the index through the normal reading path.
        IRecord *line = ReadElement(f, V8Element(3, 0x1080, 1, quint32(id), QByteArray(80, '\0')));
        ASSERT_NE(line, nullptr) << c.how;
        ASSERT_EQ(f->FindElement(&id), line) << c.how;
        c.free(line);
        // A stale entry would hand out a pointer to freed memory, so the lookup must give null
        // before the id is used again.
        EXPECT_EQ(f->FindElement(&id), nullptr) << c.how;
        IRecord *again = ReadElement(f, V8Element(3, 0x1080, 1, quint32(id), QByteArray(80, '\0')));
        EXPECT_EQ(f->FindElement(&id), again) << c.how;
    }
    f->Release();
}

// A deletion followed by its undo and a save must keep the element; a deletion alone drops it.
TEST_F(V8File, UndoneDeletionIsSaved) {
    IDgnFile *f = IDgnFile::Make();
    f->New(QString(), false);
    IRecdList *list = GetRecdList();
    list->BeginStep();
    IRecord *level = f->GetLevelEntry(64);
    ASSERT_NE(level, nullptr);
    // The id is kept by value: it has to outlive the record and the file, since the saved files
    // are searched for it later.
    const unsigned long long id = level->GetElementId();
    level->SetDeleted();
    // Undo clears the deletion, so the first file must hold the level entry. Redo sets it again
    // without a new step, and the second save must leave the entry out although the record still
    // exists in memory.
    list->Undo();
    ASSERT_TRUE(f->SaveAs(Path("undo.dgn")));
    list->Redo();
    ASSERT_TRUE(f->SaveAs(Path("redo.dgn")));
    f->Release();

    // Opens a saved file by itself and looks for the id among its records, so the answer comes
    // from what was written and not from memory.
    auto hasId = [&](const char *name) {
        IDgnFile *g = IDgnFile::Make();
        EXPECT_TRUE(g->Open(Path(name)));
        bool found = false;
        for (IRecord *r : Records(g))
            found = found || r->GetElementId() == id;
        g->Release();
        return found;
    };
    EXPECT_TRUE(hasId("undo.dgn"));
    EXPECT_FALSE(hasId("redo.dgn"));
}

TEST_F(V8File, SaveRefusesAFileNotLoaded) {
    IDgnFile *f = IDgnFile::Make();
    // An object on which neither New nor Open was called has nothing to write. The refusal must
    // come before the file is created, so that no empty one is left behind.
    EXPECT_FALSE(f->SaveAs(Path("x.dgn")));
    EXPECT_FALSE(QFile::exists(Path("x.dgn")));
    EXPECT_FALSE(f->Save(IStorage::Create(Path("y.dgn"))));
    f->Release();
    IDgnFile *g = IDgnFile::Make();
    g->New(QString(), false);
    // The missing folder is not created; the save fails, and the file can still be saved elsewhere
    // afterwards.
    EXPECT_FALSE(g->SaveAs(Path("no/such/folder/z.dgn")));
    ASSERT_TRUE(g->Save(IStorage::Create(Path("s.dgn"))));
    // A storage has no path to take a name from. After such a save the file name reads empty, and
    // not "(work).dgn" as it does after New.
    EXPECT_TRUE(g->GetFileName().isEmpty());
    g->Release();
    IDgnFile *h = IDgnFile::Make();
    EXPECT_TRUE(h->OpenStorage(IStorage::Open(Path("s.dgn"))));
    EXPECT_EQ(h->GetModelCount(), 1);
    h->Release();
}

TEST_F(V8File, OutsideFilesOpen) {
    const QDir d(PELMORA_OUTSIDE_DATA "/dgn8");
    for (const QString &name : d.entryList({"*.dgn"}, QDir::Files)) {
        IDgnFile *f = IDgnFile::Make();
        EXPECT_TRUE(f->Open(d.filePath(name))) << name.toStdString();
        EXPECT_TRUE(f->IsV8());
        EXPECT_GE(f->GetModelCount(), 1) << name.toStdString();
        // Dumping each record makes its fields be read, which reaches further than opening the
        // file; the text itself is not compared.
        for (IRecord *r : Records(f))
            DumpLines(r);
        f->Release();
    }
}

TEST_F(V8File, ReferenceReadingOfTestFile) {
    // Type, level, colour, style and weight of each top-level graphic element, against the reference.
    QFile csv(PELMORA_OUTSIDE_DATA "/dgn8/test_dgnv8_ref.csv");
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    std::multiset<std::tuple<int, int, int, int, int>> expected;
    const QList<QByteArray> lines = csv.readAll().split('\n');
    // Starts at 1 because the first line holds the column names.
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray &line = lines[i];
        if (line.isEmpty())
            continue;
        // The WKT is quoted and may hold commas: the fields after it are quoted numbers.
        const qsizetype close = line.indexOf("\",", 1);
        // Skips the closing quote and the comma behind the WKT, so that field 0 is the first
        // number after it. Splitting the whole line would cut the WKT at its own commas.
        const QList<QByteArray> fields = line.mid(close + 2).split(',');
        // Takes the quotes off a field and reads it as a number; a field that is missing gives 0.
        auto n = [&](int k) { return QByteArray(fields.value(k)).replace('"', "").toInt(); };
        // The tuple is type, level, colour, style, weight, while the columns have the weight (4)
        // before the style (5). Both sides must use the same order.
        expected.insert({n(0), n(1), n(3), n(5), n(4)});
    }
    IDgnFile *f = IDgnFile::Make();
    ASSERT_TRUE(f->Open(PELMORA_OUTSIDE_DATA "/dgn8/test_dgnv8.dgn"));
    std::multiset<std::tuple<int, int, int, int, int>> ours;
    // The three restrictions leave the graphic elements of the models, which is what the reference
    // lists.
    IEnumRecords *e = f->MakeEnum(nullptr);
    e->GraphicsOnly();
    e->SkipNonModel();
    e->SkipControl();
    // The types the reference knows. Elements of other types are not compared, as the reference
    // has no row that could match them.
    std::set<int> types;
    for (const auto &t : expected)
        types.insert(std::get<0>(t));
    auto add = [&](IRecord *r) {
        auto *g = static_cast<IEntity *>(r);
        if (types.count(int(r->GetType())))
            ours.insert({int(r->GetType()), r->GetLevel(), g->GetColor(), g->GetStyle(), g->GetWeight()});
    };
    while (IRecord *r = e->Next()) {
        add(r);
        // The texts of a text node are features of their own in the reference.
        if (r->GetType() == 7)
            for (IRecord *c : Records(r))
                add(c);
    }
    delete e;
    f->Release();
    // Multisets compare the rows without regard to order, but with their number: two equal lines
    // in the reference need two here.
    EXPECT_EQ(ours, expected);
}

} // namespace

namespace {

// Model storages are named in decimal until a name does not parse so; from then on in hexadecimal.
TEST_F(V8File, ModelNamesSwitchToHexadecimalForGood) {
    // A new file serves as the source of a valid model header, whose bytes are written under each
    // storage name. It must stay alive until they are written, so it is released after the block.
    IDgnFile *seed = IDgnFile::Make();
    seed->New(QString(), false);
    const IByteArray *modelBuffer = Impl(seed)->m_modelBuffers[0].get();
    ASSERT_NE(modelBuffer, nullptr);
    {
        // The block ends the writer's life before the file is opened for reading.
        CV8Io io(CDgnStorage::CreateDgnStorage(Path("hex.dgn")));
        ASSERT_TRUE(io.AllocWriteBuffers());
        QByteArray header(400, '\0');
        ASSERT_TRUE(io.WriteCompressed("Dgn~H", header.constData(), unsigned(header.size()), 20));
        CDgnStorage *s = io.Storage();
        // A created storage becomes the current one, and the streams written next go into it. Each
        // creation therefore needs its close, the outer Dgn-Md last.
        ASSERT_TRUE(s->CreateSubStorage("Dgn-Md"));
        // "#000001" is read in decimal as 1. "#00000A" does not parse so and switches to
        // hexadecimal, giving 10. "#000011" is then 17, not 11, and "#0004000" is 16384, past the
        // last model number 1023. The order of the names matters.
        for (const char *name : {"#000001", "#00000A", "#000011", "#0004000"}) {
            ASSERT_TRUE(s->CreateSubStorage(name));
            ASSERT_TRUE(io.WriteCompressed("Dgn~Mh", modelBuffer->GetData(), modelBuffer->GetSize(), 0));
            ASSERT_TRUE(s->CloseSubStorage());
        }
        ASSERT_TRUE(s->CloseSubStorage());
        ASSERT_TRUE(s->Finish());
    }
    seed->Release();
    IDgnFile *f = IDgnFile::Make();
    ASSERT_TRUE(f->Open(Path("hex.dgn")));
    EXPECT_NE(f->GetModelHeader(1), nullptr);
    EXPECT_NE(f->GetModelHeader(10), nullptr) << "#00000A";
    EXPECT_NE(f->GetModelHeader(17), nullptr) << "#000011 read in hexadecimal";
    EXPECT_EQ(f->GetModelHeader(11), nullptr);
    EXPECT_EQ(f->GetModelCount(), 3) << "model 0x4000 lies beyond the model tables and is left out";
    f->Release();
}

// Writers name model storages in hexadecimal: a lone "#000012" is model 18 when the header's active
// model says so; the decimal reading stays where it alone fits the active model.
struct LoneModelCase {
    int written; // the model written, so its storage is "#" and six hexadecimal digits
    int active;  // the header's active model
    int readAs;  // the model it is read as
};

void PrintTo(const LoneModelCase &c, std::ostream *os) {
    *os << "model " << c.written << ", active " << c.active;
}

// Writes a file with one model and a chosen active model, so that the storage name has to be
// interpreted without others to compare it with.
class LoneModelStorage : public V8File, public ::testing::WithParamInterface<LoneModelCase> {};

TEST_P(LoneModelStorage, IsReadAsTheActiveModelSays) {
    const LoneModelCase &c = GetParam();
    IDgnFile *f = IDgnFile::Make();
    ASSERT_TRUE(f->New(QString(), false));
    CDgnFile *impl = Impl(f);
    // The model under test is added first, then model 0's header is deleted, which takes it out of
    // the model table. The count of 1 confirms that a single model storage will be written.
    impl->MakeModelHeader(c.written, false);
    delete impl->m_modelHeaders[0];
    ASSERT_EQ(f->GetModelCount(), 1);
    // A line in the model shows later that its elements follow the number the storage is read as,
    // and not just the model header.
    ILine2 *line = ILine2::Make(f, 1, unsigned(c.written));
    *line->GetGeometry() = {{1, 2}, {3, 4}};
    line->Update();
    ASSERT_NE(impl->m_fileHeader, nullptr);
    // Offset 596 of the file header holds the active model. It is set directly because the cases
    // need values that name no existing model.
    impl->m_fileHeader->SetU32(596, quint32(c.active));
    ASSERT_TRUE(f->SaveAs(Path("lone.dgn")));
    f->Release();

    IDgnFile *g = IDgnFile::Make();
    ASSERT_TRUE(g->Open(Path("lone.dgn")));
    EXPECT_EQ(g->GetActiveModel(), c.active);
    EXPECT_NE(g->GetModelHeader(c.readAs), nullptr);
    EXPECT_EQ(g->GetModelCount(), 1);
    int lines = 0;
    // The comparison yields 0 or 1, so the sum is the number of lines found in the model that was
    // read.
    for (IRecord *r : Records(g))
        lines += r->GetType() == 3 && r->GetModel() == c.readAs;
    EXPECT_EQ(lines, 1);
    g->Release();
}

// "#000012" is 18 in hexadecimal and 12 in decimal. For "#000005" both readings agree, so the last
// case holds whatever the rule decides.
INSTANTIATE_TEST_SUITE_P(Names, LoneModelStorage,
                         ::testing::Values(LoneModelCase{18, 18, 18}, // "#000012", active 0x12
                                           LoneModelCase{18, 12,
                                                         12}, // "#000012", active 12: decimal fits alone
                                           LoneModelCase{18, 0, 18}, // neither fits: as writers name them
                                           LoneModelCase{5, 5, 5}));

// The file is a record too: its record unit operations are not hidden by the per-model ones and
// give model 0's units, not a unit scale of 1.
TEST_F(V8File, FileKeepsTheRecordUnitOperations) {
    IDgnFile *f = IDgnFile::Make();
    ASSERT_TRUE(f->Open(QStringLiteral(PELMORA_OUTSIDE_DATA "/dgn8/2dMetricGeneral.dgn")));
    const double master = f->GetUorPerMaster(0);
    // With a scale of 1 the checks below could not tell the model's units from the plain default.
    ASSERT_NE(master, 1.0);
    // The call without an argument is the record's operation, the one with 0 the model's. Both
    // must be reachable on the file and give the same number.
    EXPECT_EQ(f->GetUorPerMaster(), master);
    EXPECT_EQ(f->GetUnitScale(), master);
    EXPECT_EQ(f->GetUorPerStorage(), f->GetUorPerStorage(0));
    // Two equal points are converted, one by each form of the call; with three and four master
    // units the coordinates differ, so a swap would be seen.
    GPOINT2 a{master * 3, master * 4}, b = a;
    f->UorToMaster2D(&a);
    f->UorToMaster2D(0, &b);
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
    GPOINT3 c{master, 0, 0}, d = c;
    f->UorToMaster3D(&c);
    f->UorToMaster3D(0, &d);
    EXPECT_EQ(c.x, d.x);
    EXPECT_EQ(f->FormatDistance(master * 2, "d="), "d=2");
    f->Release();
}

// The extents a view is fitted to leave out what no drawing holds: an arc with axes of 1e63, and an
// element many times larger than all the others together (a sheet's wrongly scaled attachment);
// a border ten times larger than what it frames stays, and so does a giant among too few others.
struct FitCase {
    const char *name;
    int smallLines; // lines inside (0, 0) to (1000, 500)
    double extra;   // the side of one more square element; 0: none
    bool absurdArc; // an arc with axes of 1e63
    double highX;   // the extents' right edge
};

void PrintTo(const FitCase &c, std::ostream *os) {
    *os << c.name;
}

class FitExtents : public V8File, public ::testing::WithParamInterface<FitCase> {};

// Fills a new file with the elements of the case and compares the right edge of the extents, which
// tells which of them were taken in.
TEST_P(FitExtents, LeaveOutAbsurdBoxes) {
    const FitCase &c = GetParam();
    IDgnFile *f = IDgnFile::Make();
    ASSERT_TRUE(f->New(QString(), false));
    // Line i runs from (0, 50i) to (1000, 50i + 1). Ten of them end at a height of 451, and with
    // the lines alone the right edge is 1000.
    for (int i = 0; i < c.smallLines; ++i) {
        ILine2 *line = ILine2::Make(f, 1, 0);
        *line->GetGeometry() = {{0, 50.0 * i}, {1000, 50.0 * i + 1}};
        line->Update();
    }
    // A diagonal centred on the origin whose box is a square of the given side. If it is taken in,
    // the right edge is half the side: 10000 gives 5000.
    if (c.extra > 0) {
        ILine2 *line = ILine2::Make(f, 1, 0);
        *line->GetGeometry() = {{-c.extra / 2, -c.extra / 2}, {c.extra / 2, c.extra / 2}};
        line->Update();
    }
    if (c.absurdArc) {
        IElA2 *arc = IElA2::Make(f, 1, 0);
        *arc->GetGeometry() = {0, 1, 1e63, 1e63, 0, {0, 0}};
        arc->Update();
    }
    GEXTENTS box{};
    f->GetExtents(0, &box);
    ASSERT_TRUE(box.valid);
    EXPECT_NEAR(box.highX, c.highX, 1e-6);
    f->Release();
}

// With ten lines a square of side 10000 is kept and one of 100000 dropped. With three lines even
// the larger stays, as so few others cannot show it to be out of place, and the edge is 50000. The
// absurd arc is dropped even when a single small element is left.
INSTANTIATE_TEST_SUITE_P(Drawings, FitExtents,
                         ::testing::Values(FitCase{"Plain", 10, 0, false, 1000},
                                           FitCase{"AbsurdArc", 10, 0, true, 1000},
                                           FitCase{"AbsurdArcAlone", 0, 10, true, 5},
                                           FitCase{"GiantLeftOut", 10, 100000, false, 1000},
                                           FitCase{"BorderKept", 10, 10000, false, 5000},
                                           FitCase{"GiantAmongFew", 3, 100000, false, 50000}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(V8File, ExtentsOfAModelWithNothingDrawnAreEmpty) {
    IDgnFile *f = IDgnFile::Make();
    f->New(QString(), false);
    // The box goes in filled and marked valid, so the test sees that GetExtents resets the flag
    // itself and does not leave the caller's value. Model 1 does not exist and must give the same
    // answer.
    GEXTENTS e{1, 2, 3, 4, 5, 6, true};
    f->GetExtents(0, &e);
    EXPECT_FALSE(e.valid);
    f->GetExtents(1, &e);
    EXPECT_FALSE(e.valid);
    f->Release();
}

// The thumbnail is the bitmap of summary property 17, whose header starts 16 bytes into the value.
TEST_F(V8File, ThumbnailFromTheSummaryInformation) {
    IDgnFile *f = IDgnFile::Make();
    f->New(QString(), false);
    // Builds just as much of a property set as the thumbnail reader needs: one section with one
    // property. What is not set stays zero, the pixels among them.
    QByteArray summary(400, '\0');
    // Writes a 32-bit number in little-endian order at a byte offset from the start of the stream.
    auto put32 = [&](int at, quint32 v) { qToLittleEndian(v, summary.data() + at); };
    put32(44, 48); // the section
    put32(52, 1);  // one property
    put32(56, 17); // its id
    put32(60, 16); // its value, from the section
    // Section at 48, value 16 bytes into it at 64, bitmap header another 16 bytes on: 80.
    const int dib = 48 + 16 + 16;
    put32(dib, 40);    // bitmap header size
    put32(dib + 4, 2); // width
    put32(dib + 8, 3); // height
    // One plane and 24 bits a pixel. A row of two pixels takes 6 bytes, padded to 8, so three rows
    // need 24 bytes; header and pixels end at 80 + 40 + 24 = 144, well inside the 400.
    qToLittleEndian<quint16>(1, summary.data() + dib + 12);
    qToLittleEndian<quint16>(24, summary.data() + dib + 14);
    CDgnFile *impl = Impl(f);
    impl->m_summary.reset(IByteArray::Make(0u));
    impl->m_summary->Append(summary.constData(), unsigned(summary.size()));
    impl->BuildThumbnail();
    ASSERT_NE(f->GetThumbnail(), nullptr);
    EXPECT_EQ(f->GetThumbnail()->width(), 2);
    EXPECT_EQ(f->GetThumbnail()->height(), 3);

    put32(dib + 4, 0x7FFFFFFF); // an absurd width is no thumbnail
    // The buffer is emptied and refilled because it holds a copy: changing `summary` alone would
    // not reach it. The earlier image must be gone after the rebuild.
    impl->m_summary->Clear();
    impl->m_summary->Append(summary.constData(), unsigned(summary.size()));
    impl->BuildThumbnail();
    EXPECT_EQ(f->GetThumbnail(), nullptr);
    impl->m_summary->Clear();
    // 70 bytes reach past the start of the value at 64 but not to the bitmap header at 80, so the
    // header may not be read.
    impl->m_summary->Append(summary.constData(), 70); // the value cut off
    impl->BuildThumbnail();
    EXPECT_EQ(f->GetThumbnail(), nullptr);
    f->Release();
}

// A version 7 file is written as version 8 with the structures its reader built; its elements of
// unknown type are left out.
TEST_F(V8File, Version7FileSavedAsVersion8) {
    IDgnFile *f = IDgnFile::Make();
    ASSERT_TRUE(f->Open(PELMORA_OUTSIDE_DATA "/dgn7/testDGN7.dgn"));
    ASSERT_NE(f->GetColorTable(), nullptr);
    // 768 bytes are 256 colours of three bytes each, copied to be compared after the save and
    // after the release.
    const QByteArray colours(reinterpret_cast<const char *>(f->GetColorTable()), 768);
    ASSERT_TRUE(f->SaveAs(Path("v7.dgn")));
    // Saving as version 8 must leave the table in memory as it was, so it is fetched and compared
    // again before the file is reopened.
    ASSERT_NE(f->GetColorTable(), nullptr);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(f->GetColorTable()), 768), colours);
    const QByteArray master = f->GetMasterUnitName(0);
    f->Release();
    IDgnFile *g = IDgnFile::Make();
    ASSERT_TRUE(g->Open(Path("v7.dgn")));
    EXPECT_TRUE(g->IsV8());
    EXPECT_EQ(g->GetModelName(0), QByteArray("Default"));
    EXPECT_EQ(g->GetMasterUnitName(0), master);
    // Version 7 has no level names of its own, so the entries the reader built are checked at both
    // ends of the range 0 to 63.
    for (unsigned level : {0u, 1u, 63u})
        EXPECT_NE(g->GetLevelEntry(level), nullptr) << level;
    ASSERT_NE(g->GetView(0, 0), nullptr);
    ILevelMask *mask = g->GetView(0, 0)->GetLevelMask();
    ASSERT_NE(mask, nullptr);
    // The view's mask still covers 64 levels after the conversion.
    EXPECT_EQ(mask->GetLevelCount(), 64);
    ASSERT_NE(g->GetColorTable(), nullptr);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(g->GetColorTable()), 768), colours)
        << "the colour table keeps its colours in the version 8 layout";
    int graphics = 0;
    for (IRecord *r : Records(g))
        if (r->GetList() == 1 && r->GetType() != 5u)
            ++graphics;
    EXPECT_GT(graphics, 0) << "the version 7 graphics are written to the version 8 file";
    g->Release();
}

TEST_F(V8File, ModelIndexEntriesByKey) {
    IDgnFile *f = IDgnFile::Make();
    CDgnFile *impl = Impl(f);
    // The index starts with 16 bytes, the number of entries at offset 8. An entry has its key at
    // offset 4 and its size at 16, by which the search steps to the next.
    QByteArray index(16, '\0');
    qToLittleEndian<quint32>(3, index.data() + 8);
    for (quint32 key : {5u, 9u, 5u}) {
        QByteArray entry(24, '\0');
        qToLittleEndian<quint32>(key, entry.data() + 4);
        qToLittleEndian<qint16>(24, entry.data() + 16);
        // Byte 20 takes the entry's own offset: 16, 40 and 64. This tells the two entries with key
        // 5 apart, and the first one must win.
        entry[20] = char(index.size()); // marks which entry this is
        index += entry;
    }
    impl->m_modelIndex.reset(IByteArray::Make(0u));
    impl->m_modelIndex->Append(index.constData(), unsigned(index.size()));
    const quint8 *five = impl->FindModelIndexEntry(5);
    ASSERT_NE(five, nullptr);
    EXPECT_EQ(five[20], 16) << "the first entry of the key";
    ASSERT_NE(impl->FindModelIndexEntry(9), nullptr);
    EXPECT_EQ(impl->FindModelIndexEntry(9)[20], 40);
    EXPECT_EQ(impl->FindModelIndexEntry(7), nullptr);

    // With a size of 30000 the step from the first entry leads far past the 88 bytes of the
    // buffer, so the entry with key 9 behind it is out of reach.
    qToLittleEndian<qint16>(30000,
                            impl->m_modelIndex->GetData() + 16 + 16); // the first entry's size too large
    EXPECT_EQ(impl->FindModelIndexEntry(9), nullptr) << "an entry passing the buffer ends the search";
    // A count far beyond what the buffer holds must not stop the search from finding the first
    // entry, nor lead it out of the buffer.
    qToLittleEndian<quint32>(0xFFFFFFFFu, impl->m_modelIndex->GetData() + 8);
    EXPECT_NE(impl->FindModelIndexEntry(5), nullptr);
    f->Release();
}

TEST_F(V8File, AddModelStopsAtTheLastModelNumber) {
    IDgnFile *f = IDgnFile::Make();
    f->New(QString(), false);
    int last = 0;
    // Model 0 comes with the new file, so the loop adds the numbers from 1 on. Odd ones are
    // three-dimensional and even ones flat, which the checks on models 1 and 2 rely on.
    for (int i = 1; i < CDgnFile::MaxModels; ++i)
        last = f->AddModel(i % 2);
    EXPECT_EQ(last, 1023);
    // With the 1024 numbers from 0 to 1023 in use the answer is -1, and the count stays as it was.
    EXPECT_EQ(f->AddModel(false), -1);
    EXPECT_EQ(f->GetModelCount(), 1024);
    EXPECT_TRUE(f->IsModel3D(1));
    EXPECT_FALSE(f->IsModel3D(2));
    f->Release();
}

} // namespace

namespace {

// Shared cell definitions are found by name whatever its case; an unknown name finds nothing.
TEST_F(V8File, FindsSharedCellDefinitionsByName) {
    IDgnFile *f = IDgnFile::Make();
    ASSERT_TRUE(f->Open(PELMORA_OUTSIDE_DATA "/dgn8/PlaceCell.dgn"));
    int definitions = 0;
    for (IRecord *r : Records(f)) {
        if (r->GetType() != 34)
            continue;
        ++definitions;
        auto *def = static_cast<ISymDef *>(r);
        const QByteArray name = def->GetName()->GetText();
        ASSERT_FALSE(name.isEmpty());
        // The search is made with the name in lower case. The result is compared by name and not
        // by pointer, so two definitions of the same name would not fail the test.
        ISymDef *found = f->FindSharedCellDef(name.toLower().constData());
        ASSERT_NE(found, nullptr) << name.constData();
        EXPECT_EQ(QByteArray(found->GetName()->GetText()).toLower(), name.toLower());
    }
    // Without this check a file in which no definition was read would pass, as the loop would have
    // tested nothing.
    EXPECT_GT(definitions, 0);
    EXPECT_EQ(f->FindSharedCellDef("no such cell"), nullptr);
    f->Release();
}

} // namespace
