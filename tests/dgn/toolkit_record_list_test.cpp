// Toolkit start/end counting, file lookup by name and the record list's editing steps.
#include "record_fake_file.h"

#include <memory>

using namespace dgn;
using dgntest::FakeFile;

namespace {

// An element that reports its destruction.
class Probe : public CElement {
public:
    explicit Probe(bool *destroyed) : m_destroyed(destroyed) {}
    ~Probe() override { *m_destroyed = true; }

private:
    // Not owned: the destructor writes through this pointer, so the flag must outlive the record.
    bool *m_destroyed;
};

TEST(Toolkit, WrongVersionStillStartsAndCountsStarts) {
    EXPECT_STREQ(DgnLibVersion(), "0.97");
    EXPECT_EQ(DgnLibVerNo(), 97u);
    // Needs every earlier start to have been matched by an end, since the list outlives a test
    // that leaves one open.
    ASSERT_EQ(GetRecdList(), nullptr);

    // A version other than 97 returns false but still creates the list and counts as a start, so
    // this call and the next need two ends between them.
    EXPECT_FALSE(DgnTkInit(96, true));
    ASSERT_NE(GetRecdList(), nullptr);
    EXPECT_TRUE(DgnTkInit(97, false));

    bool destroyed = false;
    // No pointer is kept, because the record list owns the probe and the last DgnTkEnd deletes it.
    new Probe(&destroyed);
    DgnTkEnd();
    EXPECT_NE(GetRecdList(), nullptr) << "two starts and one end keep the list";
    EXPECT_FALSE(destroyed);
    DgnTkEnd();
    EXPECT_EQ(GetRecdList(), nullptr);
    EXPECT_TRUE(destroyed) << "the last end deletes every record left";
    DgnTkEnd(); // unmatched end is harmless
    EXPECT_EQ(GetRecdList(), nullptr);
}

TEST(Toolkit, ThreadSafeStartLinksRecords) {
    ASSERT_TRUE(DgnTkInit(97, true));
    {
        FakeFile *file = new FakeFile;
        dgntest::AddGraphic(file, 3);
        // The inner scope destroys the enumerator before DgnTkEnd takes the list away.
        std::unique_ptr<IEnumRecords> e(IEnumRecords::Make(nullptr));
        e->IncludeComponents();
        int n = 0;
        while (e->Next())
            ++n;
        // The file is a record too: one file plus one graphic gives 2.
        EXPECT_EQ(n, 2);
    }
    DgnTkEnd();
}

class ToolkitFind : public dgntest::ToolkitTest {};

TEST_F(ToolkitFind, FindsOpenFileByExactName) {
    auto *a = new FakeFile;
    a->name = "/data/Part.dgn";
    auto *b = new FakeFile;
    b->name = "/data/other.dgn";
    // Puts a record that is not a file in the list, which the lookup has to pass over.
    dgntest::AddGraphic(a, 3);

    EXPECT_EQ(DgnFind("/data/Part.dgn"), a->FileFace());
    EXPECT_EQ(DgnFind("/data/other.dgn"), b->FileFace());
    EXPECT_EQ(DgnFind("/data/part.dgn"), nullptr) << "the comparison is case-sensitive";
    EXPECT_EQ(DgnFind(""), nullptr);
    EXPECT_EQ(DgnFind(nullptr), nullptr);
    delete b->Face();
    EXPECT_EQ(DgnFind("/data/other.dgn"), nullptr);
}

// One scenario of editing steps. Letters: B begin step, D delete record 0 through its
// interface, N new record, U undo, R redo, A redo all, X undo/redo, P purge, C commit.
struct StepCase {
    const char *name;
    const char *steps;
    quint32 generation;
    // Per record made ('N', record 0 made before the steps): 'h' hidden, 'v' visible, 'x' freed.
    const char *records;
};

class RecordListSteps : public dgntest::ToolkitTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(RecordListSteps, GenerationsAndVisibility) {
    const StepCase &c = GetParam();
    IRecdList *list = GetRecdList();
    // Each flag has its own allocation, so the address held by a Probe stays valid when the vector
    // grows.
    std::vector<std::unique_ptr<bool>> destroyed;
    std::vector<Probe *> probes;
    auto make = [&] {
        destroyed.push_back(std::make_unique<bool>(false));
        probes.push_back(new Probe(destroyed.back().get()));
    };
    make();
    for (const char *s = c.steps; *s; ++s) {
        switch (*s) {
        case 'B':
            list->BeginStep();
            break;
        case 'D':
            probes[0]->Face()->SetDeleted();
            break;
        case 'N':
            make();
            break;
        case 'U':
            list->Undo();
            break;
        case 'R':
            list->Redo();
            break;
        case 'A':
            list->RedoAll();
            break;
        case 'X':
            list->UndoRedo();
            break;
        case 'P':
            list->Purge();
            break;
        case 'C':
            list->Commit();
            break;
        case ' ':
            break;
        default:
            FAIL() << "bad step " << *s;
        }
    }
    EXPECT_EQ(list->GetGeneration(), c.generation);
    // Stops here on a length mismatch, because the loop below indexes the string by probe number.
    ASSERT_EQ(std::strlen(c.records), probes.size());
    for (size_t i = 0; i < probes.size(); ++i) {
        SCOPED_TRACE(i);
        const char want = c.records[i];
        EXPECT_EQ(*destroyed[i], want == 'x');
        // A freed probe must not be read, so visibility is checked only on one that is both alive
        // and expected to be.
        if (!*destroyed[i] && want != 'x') {
            EXPECT_EQ(probes[i]->m_hidden, want == 'h');
        }
    }
    // Survivors go while their flags still exist; a probe destroyed after this body would write to
    // a freed bool.
    for (size_t i = 0; i < probes.size(); ++i)
        if (!*destroyed[i])
            delete probes[i];
}

// In "B D U B R" the first B gives generation 1, D hides record 0, U returns to 0 and shows it,
// and the second B gives 1 again but drops the undone deletion, so R finds nothing to redo:
// generation 1, visible. In "B U U X" the second U stays at 0, yet X still redoes, giving 1. In "B
// D P U" the undo cannot go back past the purge, so the generation stays 1.
const StepCase kStepCases[] = {
    {"DeleteHides", "B D", 1, "h"},
    {"UndoShowsDeleted", "B D U", 0, "v"},
    {"RedoHidesAgain", "B D U R", 1, "h"},
    {"BeginAfterUndoForgetsDeletion", "B D U B R", 1, "v"},
    {"UndoAtFloorStillFlagsUndo", "B U U X", 1, "v"},
    {"UndoRedoAlternates", "B D X X", 1, "h"},
    {"PurgeFreesDeleted", "B D P U", 1, "x"},
    {"PurgeKeepsAlive", "B N P", 1, "vv"},
    {"BeginFreesRecordsOfUndoneSteps", "B N U B", 1, "vx"},
    {"UndoneNewRecordHidden", "B N U", 0, "vh"},
    {"RedoAllJumpsToLimit", "B B B U U U A", 3, "v"},
    {"RedoStopsAtLimit", "B R R", 1, "v"},
    {"CommitRaisesFloor", "B D C U U", 2, "h"},
};

// The case name becomes part of the test name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Steps, RecordListSteps, ::testing::ValuesIn(kStepCases),
                         [](const auto &info) { return std::string(info.param.name); });

class RecordListPurge : public dgntest::ToolkitTest {};

TEST_F(RecordListPurge, FreesDeletedHeaderWithItsComponents) {
    auto *file = new FakeFile;
    auto *header = dgntest::AddGraphic(file, 12);
    auto *kept = dgntest::AddGraphic(file, 3);
    header->AddComponent(new CGraphicElement);
    header->AddComponent(new CGraphicElement);
    GetRecdList()->BeginStep();
    // Only the header is marked; its two components go with it when the purge frees it.
    header->SetDeleted();
    GetRecdList()->Purge();
    const auto left = ListRecords();
    ASSERT_EQ(left.size(), 2u);
    // The remaining records keep the order they were made in, with the header gone from between
    // them.
    EXPECT_EQ(left[0], file);
    EXPECT_EQ(left[1], kept);
}

} // namespace
