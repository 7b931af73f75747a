// Enumerator filters, ranges, depth and walks while the list changes.
#include "record_fake_file.h"

#include "dgn/internal/enumerator_impl.h"

#include <functional>
#include <memory>
#include <set>

using namespace dgn;
using dgntest::FakeFile;

namespace {

// A record that doubles as a level mask. SetLevelMask is handed its plain record interface, so the
// enumerator has to find the CLevelTest side by itself.
class LevelMaskRecord : public CElement, public CLevelTest {
public:
    explicit LevelMaskRecord(std::set<int> off) : m_off(std::move(off)) { m_type = 99; }
    // Levels not listed are on, so an empty set would let everything through.
    bool IsLevelOn(int level) const override { return !m_off.count(level); }

private:
    std::set<int> m_off;
};

// The records carry their name in a carried header word.
quint32 Tag(const char *name) {
    // Packs two characters, the first in the low byte: "e1" becomes 0x3165. Names must have at
    // least two characters, and Name() unpacks them in the same order.
    return quint32(name[0]) | (quint32(name[1]) << 8);
}

class EnumeratorTest : public dgntest::ToolkitTest {
protected:
    // Builds e1, ce, e2, rf, e3, e4, e5 at the top level, with c1 and h2 inside ce, and c2 inside
    // h2. The later records differ in list, type, model, class, visibility or level, so that the
    // filters can be told apart by what they drop.
    void SetUp() override {
        ToolkitTest::SetUp();
        file = new FakeFile;
        // Level 7 has the 0x0020 bit of a shown level, but 0x4000 hides it all the same. Levels
        // without an entry, such as 2 to 6, count as shown.
        file->levels[7] = {0x4020, DgnSymbology{}}; // hidden level
        file->levels[1] = {0x0020, DgnSymbology{}};
        Graphic("e1", 1);
        cell = Graphic("ce", 2);
        cell->m_type = 2;
        cell->AddComponent(Named(new CGraphicElement, "c1", 3));
        inner = Named(new CGraphicElement, "h2", 4);
        cell->AddComponent(inner);
        inner->AddComponent(Named(new CGraphicElement, "c2", 4));
        auto *e2 = Named(new CElement, "e2", 1);
        // List 0 is what SkipNonModel drops. It is set after Named(), which puts every record it
        // handles in list 1.
        e2->m_list = 0;
        file->AddComponent(e2);
        auto *ref = Named(new CElement, "rf", 5);
        // Type 100 marks a reference. It is not a graphic element, yet GraphicsOnly and the level
        // mask both let it pass.
        ref->m_type = 100;
        ref->m_list = 1;
        file->AddComponent(ref);
        auto *e3 = Graphic("e3", 6);
        // List 2 is what SkipControl drops. Being the only record in model 1 and the only one of
        // construction class, e3 also settles the model and class cases.
        e3->m_list = 2;
        e3->m_model = 1;
        e3->SetClass(Class_CONSTRUCTION);
        Graphic("e4", 1)->m_properties |= Prop_INVISIBLE;
        Graphic("e5", 7);
    }

    template <typename T> T *Named(T *e, const char *name, int level) {
        e->m_word7 = Tag(name);
        e->m_level = level;
        e->m_list = 1;
        e->SetFile(file);
        return e;
    }

    CGraphicElement *Graphic(const char *name, int level) {
        auto *e = dgntest::AddGraphic(file, 3, level);
        e->m_word7 = Tag(name);
        return e;
    }

    // The cast is valid only for elements, so this must not be called on a file or an end marker.
    static std::string Name(IRecord *r) {
        const quint32 t = static_cast<CElement *>(r->GetImpl())->m_word7;
        return std::string{char(t & 0xFF), char(t >> 8)};
    }

    // Runs the enumerator to its end, so a second call gives an empty string unless Reset comes
    // between.
    static std::string Walk(IEnumRecords *e) {
        std::string out;
        while (IRecord *r = e->Next())
            out += (out.empty() ? "" : " ") + Name(r);
        return out;
    }

    FakeFile *file = nullptr;
    CGraphicElement *cell = nullptr;
    CGraphicElement *inner = nullptr;
};

struct FilterCase {
    const char *name;
    std::function<void(IEnumRecords *, IRecord *mask)> filters;
    const char *expected;
};

class EnumeratorFilters : public EnumeratorTest, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(EnumeratorFilters, ReturnsRecordsThatPass) {
    const FilterCase &c = GetParam();
    // Switches off level 1, which e1, e2 and e4 are on, and level 5, which holds only the
    // reference. The mask is never added to the file, so it does not turn up in the walk.
    auto *mask = new LevelMaskRecord({1, 5});
    std::unique_ptr<IEnumRecords> e(file->Face()->MakeEnum(nullptr));
    ASSERT_TRUE(e);
    c.filters(e.get(), mask->Face());
    EXPECT_EQ(Walk(e.get()), c.expected);

    // A child made with this one as parent starts with the same filters.
    std::unique_ptr<IEnumRecords> child(
        IEnumRecords::Make(e.get(), file->NextRecord()->Face(), file->EndMarker()->Face()));
    EXPECT_EQ(Walk(child.get()), c.expected);
}

// By default components are passed over, so only top-level records come back. The displayed filter
// drops e2 as not graphic, e4 as invisible and e5 for its hidden level. SkipGraphic goes by list
// and not by class, which is why e3, a graphic element in list 2, stays.
const FilterCase kFilterCases[] = {
    {"Default", [](IEnumRecords *, IRecord *) {}, "e1 ce e2 rf e3 e4 e5"},
    {"IncludeComponents", [](IEnumRecords *e, IRecord *) { e->IncludeComponents(); },
     "e1 ce c1 h2 c2 e2 rf e3 e4 e5"},
    {"GraphicsOnlyKeepsReferences", [](IEnumRecords *e, IRecord *) { e->GraphicsOnly(); },
     "e1 ce rf e3 e4 e5"},
    {"DisplayedGraphicsOnly", [](IEnumRecords *e, IRecord *) { EXPECT_TRUE(e->DisplayedGraphicsOnly()); },
     "e1 ce rf e3"},
    {"DisplayedWithComponents",
     [](IEnumRecords *e, IRecord *) {
         e->DisplayedGraphicsOnly();
         e->IncludeComponents();
     },
     "e1 ce c1 h2 c2 rf e3"},
    {"LevelMaskExemptsReferences", [](IEnumRecords *e, IRecord *mask) { e->SetLevelMask(mask); },
     "ce rf e3 e5"},
    {"NotAMaskSetsNoMask", [](IEnumRecords *e, IRecord *) { e->SetLevelMask(nullptr); },
     "e1 ce e2 rf e3 e4 e5"},
    {"SkipNonModel", [](IEnumRecords *e, IRecord *) { e->SkipNonModel(); }, "e1 ce rf e3 e4 e5"},
    {"SkipGraphic", [](IEnumRecords *e, IRecord *) { e->SkipGraphic(); }, "e2 e3"},
    {"SkipControl", [](IEnumRecords *e, IRecord *) { e->SkipControl(); }, "e1 ce e2 rf e4 e5"},
    {"ModelOne", [](IEnumRecords *e, IRecord *) { e->SetModel(1); }, "e3"},
    {"EveryModel",
     [](IEnumRecords *e, IRecord *) {
         e->SetModel(1);
         // This value lifts the model filter again; without it only e3 would be returned.
         e->SetModel(0x7FFFFFFF);
     },
     "e1 ce e2 rf e3 e4 e5"},
    {"PrimaryClassOnly", [](IEnumRecords *e, IRecord *) { e->PrimaryClassOnly(); }, "e1 ce e2 rf e4 e5"},
    {"ViewIsNotAFilter", [](IEnumRecords *e, IRecord *) { e->SetView(3); }, "e1 ce e2 rf e3 e4 e5"},
};
INSTANTIATE_TEST_SUITE_P(Cases, EnumeratorFilters, ::testing::ValuesIn(kFilterCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(EnumeratorTest, DisplayedFilterLatchesLevelSymbology) {
    file->levels[1].second = DgnSymbology{12, 3, 4};
    // Values that no level uses, so the 12, 3 and 4 below must have been copied by the call to
    // Next.
    ByLevelSymbology = DgnSymbology{99, 99, 99};
    std::unique_ptr<IEnumRecords> e(file->Face()->MakeEnum(nullptr));
    e->DisplayedGraphicsOnly();
    ASSERT_EQ(Name(e->Next()), "e1");
    EXPECT_EQ(ByLevelSymbology.color, 12);
    EXPECT_EQ(ByLevelSymbology.style, 3);
    EXPECT_EQ(ByLevelSymbology.weight, 4);
    ASSERT_EQ(Name(e->Next()), "ce"); // level 2 has no entry: shown, symbology left as it was
    EXPECT_EQ(ByLevelSymbology.color, 12);
}

TEST_F(EnumeratorTest, DepthOfNestedComponents) {
    std::unique_ptr<IEnumRecords> e(file->Face()->MakeEnum(nullptr));
    e->IncludeComponents();
    std::string got;
    while (IRecord *r = e->Next())
        got += Name(r) + ":" + std::to_string(e->GetDepth()) + " ";
    EXPECT_EQ(got, "e1:0 ce:0 c1:1 h2:1 c2:2 e2:0 rf:0 e3:0 e4:0 e5:0 ");
}

TEST_F(EnumeratorTest, RangesOfRecordsAndMissingRanges) {
    // End markers are records in the list too: after the marker of h2 comes the marker of ce, and
    // then e2.
    CRecord *e2 = inner->EndMarker()->NextRecord()->NextRecord();
    ASSERT_EQ(Name(e2->Face()), "e2");
    std::unique_ptr<IEnumRecords> components(cell->Face()->MakeEnum(nullptr));
    ASSERT_TRUE(components);
    // The components of h2 lie inside this range but are one level deeper, so c2 is passed over.
    EXPECT_EQ(Walk(components.get()), "c1 h2");
    EXPECT_EQ(file->NextRecord()->Face()->MakeEnum(nullptr), nullptr) << "e1 has no components";

    // Both ends of the span are returned, so e2 is included although it is the record that closes
    // the range.
    std::unique_ptr<IEnumRecords> span(IEnumRecords::Make(nullptr, cell->Face(), e2->Face()));
    EXPECT_EQ(Walk(span.get()), "ce e2") << "the cell's range is passed over";
}

TEST_F(EnumeratorTest, EndsUntilResetAndWalksIndependently) {
    std::unique_ptr<IEnumRecords> a(file->Face()->MakeEnum(nullptr));
    std::unique_ptr<IEnumRecords> b(file->Face()->MakeEnum(nullptr));
    EXPECT_EQ(Name(a->Next()), "e1");
    EXPECT_EQ(Name(a->Next()), "ce");
    EXPECT_EQ(Name(b->Next()), "e1");
    EXPECT_EQ(Walk(a.get()), "e2 rf e3 e4 e5");
    EXPECT_EQ(a->Next(), nullptr);
    // Enumerator a has already finished and must not start again by itself. Enumerator b is still
    // at e1, so it meets the new record when it gets there.
    Graphic("e6", 0); // appended inside the file's range
    EXPECT_EQ(a->Next(), nullptr) << "done stays done";
    a->Reset();
    EXPECT_EQ(Walk(a.get()), "e1 ce e2 rf e3 e4 e5 e6");
    EXPECT_EQ(Walk(b.get()), "ce e2 rf e3 e4 e5 e6");
}

TEST_F(EnumeratorTest, SeesRecordsInsertedAndSurvivesRemovals) {
    std::unique_ptr<IEnumRecords> e(file->Face()->MakeEnum(nullptr));
    IRecord *first = e->Next();
    ASSERT_EQ(Name(first), "e1");
    auto *added = new CGraphicElement;
    added->m_word7 = Tag("nw");
    // The cursor stands on the record last returned, e1, so whatever is inserted after it is next
    // in the walk.
    added->InsertAfter(e->GetWalker()->m_cursor);
    EXPECT_EQ(Name(e->Next()), "nw");
    IRecord *ce = e->Next();
    ASSERT_EQ(Name(ce), "ce");
    // Deleting the record just returned, with its components, leaves the walk intact.
    delete ce;
    EXPECT_EQ(Walk(e.get()), "e2 rf e3 e4 e5");
}

TEST_F(EnumeratorTest, ResetAfterTheFirstRecordWasFreed) {
    std::unique_ptr<IEnumRecords> e(file->Face()->MakeEnum(nullptr));
    std::unique_ptr<IEnumRecords> c(cell->Face()->MakeEnum(nullptr));
    EXPECT_EQ(Name(e->Next()), "e1");
    EXPECT_EQ(Name(c->Next()), "c1");
    GetRecdList()->BeginStep();
    file->NextRecord()->Face()->SetDeleted(); // e1, the file's first record
    cell->NextRecord()->Face()->SetDeleted(); // c1, the cell's first component
    // The deleted records are freed here. Both walkers began at one of them, so Reset must find
    // the range's present first record and not go back to a stored pointer.
    GetRecdList()->Purge();
    e->Reset();
    c->Reset();
    EXPECT_EQ(Walk(e.get()), "ce e2 rf e3 e4 e5");
    EXPECT_EQ(Walk(c.get()), "h2");
    // The cell's components and end marker go: its walker ends instead of running on.
    cell->DeleteComponents();
    c->Reset();
    EXPECT_EQ(Walk(c.get()), "");
}

// A plain test without the fixture, because it starts and ends the toolkit itself at the points it
// needs.
TEST(EnumeratorLifetime, EnumeratorMayOutliveTheToolkit) {
    ASSERT_TRUE(DgnTkInit(97, false));
    auto *file = new FakeFile;
    dgntest::AddGraphic(file, 3);
    IEnumRecords *e = file->Face()->MakeEnum(nullptr);
    ASSERT_NE(e->Next(), nullptr);
    DgnTkEnd(); // frees every record, the enumerator's cursor among them
    EXPECT_EQ(e->Next(), nullptr);
    e->Reset();
    EXPECT_EQ(e->Next(), nullptr);
    // The enumerator is not one of the toolkit's records, so the caller still has to free it after
    // the toolkit has ended.
    delete e;
}

TEST_F(EnumeratorTest, WholeListWalkFindsFilesOnly) {
    auto *second = new FakeFile;
    dgntest::AddGraphic(second, 3);
    // With no range given the walk covers the whole list, and the files are its top level. The
    // graphics stay out because IncludeComponents was not called.
    std::unique_ptr<IEnumRecords> all(IEnumRecords::Make(nullptr));
    int files = 0, others = 0;
    while (IRecord *r = all->Next())
        (r->GetType() == RecordType_DesignFile ? files : others)++;
    EXPECT_EQ(files, 2);
    EXPECT_EQ(others, 0) << "each file's records are its components";
}

} // namespace
