// What the element classes draw: the inner vertices of curves, fill brackets of shapes and
// ellipses, point strings joined or apart, blank texts and binary tags not at all; shared cells
// through their placement with the outermost instance's by-cell colour, a definition that refers
// to itself drawn once.
#include "dgn/dgn.h"
#include "dgn/font_registry.h"
#include "dgn/internal/elem_impl.h"
#include "tests/dgn/dgnfile_helpers.h"
#include "tests/dgn/elem_recording_device.h"

#include <gtest/gtest.h>

#include <functional>

using namespace dgn;

namespace {

// A solid fill linkage of colour 83.
const quint8 kSolidFill[16] = {0x07, 0x10, 0x41, 0x00, 0x02, 0x08, 0x01, 0x00,
                               0x53, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

// Builds elements in memory in the fixture's file, draws them on a recording device and compares
// the calls it logged. The expected strings hold the kind of call, a count and the first point or
// the position, so "LineString 4@30,0" is four vertices starting at (30, 0). Draw uses a new
// device each time, so its result covers one element; tests that need the order, colours or
// transform stack across several draws keep a device of their own. Shared cell instances find
// their definition by name within the file.
class ElementDraw : public dgntest::ToolkitFile {
protected:
    std::vector<std::string> Draw(IEntity *e) {
        ElemRecordingDevice device;
        e->Draw(nullptr, &device);
        return device.calls;
    }
    // Places the points at x = 10, 20, 30 and so on, so the x in a logged call tells which vertex
    // came first.
    template <typename List> void SetPoints(List *list, int n) {
        list->SetCount(unsigned(n));
        for (int i = 0; i < n; ++i)
            list->GetPoint(unsigned(i))->x = 10 * (i + 1);
    }
};

using Calls = std::vector<std::string>;

TEST_F(ElementDraw, CurvesDrawTheirInnerVertices) {
    ICurve2 *curve = ICurve2::Make(file, 1, 0);
    SetPoints(curve->GetPoints(), 8);
    // The two outer points at each end only steer the curve: of eight points the third to the
    // sixth are drawn, hence 4 vertices from x = 30.
    EXPECT_EQ(Draw(curve), Calls({"LineString 4@30,0"}));
    SetPoints(curve->GetPoints(), 4);
    // Four points leave no inner vertex, and then no call is made at all, not even an empty line
    // string.
    EXPECT_EQ(Draw(curve), Calls{});
    ICurve3 *curve3 = ICurve3::Make(file, 1, 0);
    SetPoints(curve3->GetPoints(), 5);
    // Five points leave one inner vertex, which still goes out as a line string of one.
    EXPECT_EQ(Draw(curve3), Calls({"LineString 1@30,0"}));
}

TEST_F(ElementDraw, FillsBracketShapesAndEllipses) {
    IPoly2 *shape = IPoly2::Make(file, 1, 0);
    SetPoints(shape->GetPoints(), 4);
    EXPECT_EQ(Draw(shape), Calls({"Shape 4@10,0"}));
    shape->GetLinkages()->SetRaw(kSolidFill, sizeof kSolidFill);
    // The linkage must be in place before this call, which turns it into the fill info checked
    // next.
    static_cast<CGraphicElement *>(shape->GetImpl())->LoadFillInfo();
    ASSERT_TRUE(shape->GetFillInfo());
    EXPECT_EQ(shape->GetFillInfo()->GetKind(), FillKind_Solid);
    EXPECT_EQ(Draw(shape), Calls({"BeginFill", "Shape 4@10,0", "EndFill"}));

    IElip2 *ellipse = IElip2::Make(file, 1, 0);
    *ellipse->GetGeometry() = {10, 1e-12, 0, {5, 5}};
    ellipse->GetLinkages()->SetRaw(kSolidFill, sizeof kSolidFill);
    static_cast<CGraphicElement *>(ellipse->GetImpl())->LoadFillInfo();
    EXPECT_EQ(Draw(ellipse), Calls({"BeginFill", "EndFill"}))
        << "a flat ellipse draws nothing between the brackets";
    // Only the small axis changes, from 1e-12 to 4, which ties the empty bracket above to flatness
    // and not to the fill.
    ellipse->GetGeometry()->b = 4;
    EXPECT_EQ(Draw(ellipse), Calls({"BeginFill", "Ellipse 1@5,5", "EndFill"}));
}

TEST_F(ElementDraw, PointStringsDrawJoinedOrApart) {
    IPointString2 *points = IPointString2::Make(file, 1, 0);
    // Starts from cleared properties, so that the class set further down is the one difference
    // between the joined and the separate drawing.
    points->SetProperties(0);
    SetPoints(points->GetPoints(), 3);
    EXPECT_EQ(Draw(points), Calls({"LineString 3@10,0"}));
    points->SetClass(Class_CONSTRUCTION);
    EXPECT_EQ(Draw(points), Calls({"Point 1@10,0", "Point 1@20,0", "Point 1@30,0"}));
}

TEST_F(ElementDraw, BlankTextsAndBinaryTagsDrawNothing) {
    IText2 *text = IText2::Make(file, 1, 0);
    for (const char *blank : {"", "   "}) {
        text->GetText()->Assign(blank);
        EXPECT_EQ(Draw(text), Calls{}) << '"' << blank << '"';
    }
    text->GetText()->Assign("A");
    EXPECT_EQ(Draw(text), Calls({"Text 1@0,0"}));
    // The text is still "A", so the zero height alone keeps it from being drawn.
    text->GetGeometry()->heightMultiplier = 0;
    EXPECT_EQ(Draw(text), Calls{});

    ITag2 *tag = ITag2::Make(file, 1, 0);
    tag->TextValue()->Assign("value");
    EXPECT_EQ(Draw(tag), Calls{}) << "the value length is set by Update";
    tag->Update();
    EXPECT_EQ(Draw(tag), Calls({"Text 1@0,0"}));
    // The tag was drawn at (0, 0) before, so the logged (7, 8) is the offset, set here together
    // with the flags.
    tag->GetGeometry()->offset = {7, 8, 0};
    tag->GetGeometry()->flags = 2;
    EXPECT_EQ(Draw(tag), Calls({"Text 1@7,8"}));
    // The binary value is reached through the implementation class. Update has to run again after
    // the change of type, and the tag then still offers a readable value text while drawing
    // nothing.
    auto *impl = static_cast<CTag<2> *>(tag->GetImpl());
    impl->m_binary = IByteArray::Make(0u);
    impl->m_binary->Append("\x01\x02", 2);
    tag->GetGeometry()->valueType = TagValue_Binary;
    tag->Update();
    EXPECT_EQ(Draw(tag), Calls{});
    EXPECT_STREQ(tag->GetValueText(), "2 bytes of binary data");
}

// A definition with a line of colour by cell, placed by instances.
struct SharedCell {
    ISymDef *def;
    ILine2 *line;
};

// Makes a definition with one line from (x, 0) to (x + 1, 0). Its colour is by cell, so the colour
// that reaches the device comes from an instance and not from the line.
SharedCell MakeDefinition(IDgnFile *file, const char *name, double x) {
    ISymDef *def = ISymDef::Make(file, 0, 0);
    def->GetName()->Assign(name);
    ILine2 *line = ILine2::Make(file, 0, 0);
    *line->GetGeometry() = {{x, 0}, {x + 1, 0}};
    line->SetColor(int(Color_BYCELL));
    def->AddComponent(line);
    return {def, line};
}

// Makes an instance that refers to its definition by name alone, so the definition need not exist.
// The translation sits in row 3 of the matrix.
ISymRef *Place(IDgnFile *file, const char *name, double x, double y, int color) {
    ISymRef *ref = ISymRef::Make(file, 1, 0);
    ref->GetName()->Assign(name);
    ref->GetTransform()->m[3][0] = x;
    ref->GetTransform()->m[3][1] = y;
    ref->SetColor(color);
    return ref;
}

TEST_F(ElementDraw, SharedCellInstancesDrawTheirDefinitionInPlace) {
    // The instances spell the name in other cases, "VALVE" and "valve", and must still find this
    // definition.
    MakeDefinition(file, "Valve", 0);
    ISymRef *first = Place(file, "VALVE", 100, 0, 3);
    ISymRef *second = Place(file, "valve", 0, 200, 5);
    ISymRef *missing = Place(file, "none", 0, 0, 1);

    ElemRecordingDevice device;
    first->Draw(nullptr, &device);
    second->Draw(nullptr, &device);
    // An instance whose name matches no definition is drawn without effect: it adds neither a call
    // nor a colour to the lists below.
    missing->Draw(nullptr, &device);
    EXPECT_EQ(device.calls, Calls({"Line 2@100,0", "Line 2@0,200"}));
    EXPECT_EQ(device.colors, std::vector<uint32_t>({3, 5})) << "by-cell colour of each instance";
    ASSERT_TRUE(first->GetDefinition());
    EXPECT_FALSE(missing->GetDefinition());
}

TEST_F(ElementDraw, NestedInstancesKeepTheOutermostColourAndStopAtCycles) {
    // A holds an instance of B, B an instance of A: drawing an instance of A draws each line once.
    SharedCell a = MakeDefinition(file, "A", 0);
    SharedCell b = MakeDefinition(file, "B", 50);
    // The inner instances all have colour 9 and the outer one 4, so a 9 among the recorded colours
    // would mean that an inner instance had won.
    ISymRef *bInA = Place(file, "B", 0, 10, 9);
    a.def->AddComponent(bInA);
    ISymRef *aInB = Place(file, "A", 0, 10, 9);
    b.def->AddComponent(aInB);
    // A direct cycle, A inside A, next to the indirect one through B.
    ISymRef *self = Place(file, "A", 0, 0, 9);
    a.def->AddComponent(self);
    ISymRef *outer = Place(file, "A", 1000, 0, 4);

    ElemRecordingDevice device;
    outer->Draw(nullptr, &device);
    // A's line starts at 0 + 1000. B's starts at 50 + 1000 = 1050 and is raised by the 10 of its
    // instance in A. The instances that lead back to A add nothing, since A is already being
    // drawn.
    EXPECT_EQ(device.calls, Calls({"Line 2@1000,0", "Line 2@1050,10"}));
    EXPECT_EQ(device.colors, std::vector<uint32_t>({4, 4}));
    // Pop gives 0 when nothing is left to remove, so each push was undone, also where a cycle cut
    // the drawing short.
    EXPECT_EQ(device.GetTMStack()->Pop(), 0) << "the transform stack is back at its base";
}

TEST_F(ElementDraw, CellHeadersGroupHoleAndFill) {
    ICellHdr2 *cell = ICellHdr2::Make(file, 1, 0);
    IPoly2 *outer = IPoly2::Make(file, 1, 0);
    SetPoints(outer->GetPoints(), 4);
    outer->GetLinkages()->SetRaw(kSolidFill, sizeof kSolidFill);
    static_cast<CGraphicElement *>(outer->GetImpl())->LoadFillInfo();
    IPoly2 *hole = IPoly2::Make(file, 1, 0);
    SetPoints(hole->GetPoints(), 3);
    cell->AddComponent(outer);
    cell->AddComponent(hole);
    // Without the hole property the two shapes are independent: the first fills itself and the
    // second is a bare outline.
    EXPECT_EQ(Draw(cell), Calls({"BeginFill", "Shape 4@10,0", "EndFill", "Shape 3@10,0"}));
    // Sets the one bit and keeps the other properties. The cell now opens a bracket around both
    // shapes, so that the hole falls inside the same fill, while the outer shape keeps its own
    // bracket within it.
    hole->SetProperties(quint16(hole->GetProperties() | Prop_HOLE));
    EXPECT_EQ(Draw(cell),
              Calls({"BeginFill", "BeginFill", "Shape 4@10,0", "EndFill", "Shape 3@10,0", "EndFill"}));
    // Starts from ones so that a z of 0 afterwards shows it was written by the 2D cell and not
    // left over. The cell has a single point to query, at index 0.
    GPOINT3 origin{1, 1, 1};
    EXPECT_TRUE(cell->QueryPoint(0, 0, &origin));
    EXPECT_EQ(origin.z, 0);
    EXPECT_FALSE(cell->QueryPoint(1, 0, &origin));
}

TEST_F(ElementDraw, ComplexShapesFillTheirComponentsAsOne) {
    ICPoly *shape = ICPoly::Make(file, 1, 0);
    ILine2 *edge = ILine2::Make(file, 1, 0);
    IElA2 *arc = IElA2::Make(file, 1, 0);
    *arc->GetGeometry() = {0, 1, 5, 5, 0, {0, 0}};
    shape->AddComponent(edge);
    shape->AddComponent(arc);
    // Without a fill the shape adds no call of its own; its components are drawn in the order they
    // were added.
    EXPECT_EQ(Draw(shape), Calls({"Line 2@0,0", "Arc 1@0,0"}));
    shape->GetLinkages()->SetRaw(kSolidFill, sizeof kSolidFill);
    static_cast<CGraphicElement *>(shape->GetImpl())->LoadFillInfo();
    // The fill belongs to the complex shape, so one bracket encloses the line and the arc, which
    // have no fill themselves.
    EXPECT_EQ(Draw(shape), Calls({"BeginFill", "Line 2@0,0", "Arc 1@0,0", "EndFill"}));
    // Update must leave the list of components as it was, neither dropping nor doubling the two.
    shape->Update();
    EXPECT_EQ(static_cast<CRecord *>(shape->GetImpl())->ComponentCount(), 2);
}

} // namespace
