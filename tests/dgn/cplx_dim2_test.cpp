// Two-dimensional dimensions draw in design coordinates with their own rules: radius and diameter
// texts read upright on every side of the circle, ordinate leaders run along the dimension's
// direction, kind 3 measures from point 0, rotated linear dimensions are squared to the axis, the
// kind 17 terminator sits on the circle and kind 51 draws its mirror line.
#include "dgn/dgn.h"
#include "dgn/font_registry.h"
#include "dgn/internal/cplx_impl.h"
#include "dgn/internal/dgnfile_impl.h"
#include "dgn/internal/struct_impl.h"
#include "tests/dgn/dgnfile_helpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

using namespace dgn;

namespace {

const QString kOutside = QStringLiteral(PELMORA_OUTSIDE_DATA);
constexpr double kPi = 3.141592653589793;

struct Seg {
    double x1, y1, x2, y2;
};
struct Label {
    std::string text;
    double x, y, angle; // angle in 0 to 2 pi
    int justification;
};

// Records lines, arcs and texts in design coordinates.
class DimRecorder final : public IGDevice {
public:
    DimRecorder() : m_stack(ITMStack::Make()) {}
    int GetDeviceType() override { return 2; }
    void SetColor(uint32_t) override {}
    void SetWeight(uint32_t) override {}
    void SetStyle(uint32_t) override {}
    void SetFillColor(uint32_t) override {}
    void SetTextColor(uint32_t) override {}
    ITMStack *GetTMStack() override { return m_stack.get(); }
    void AttachFile(IDgnFile *) override {}
    void RotateViewToWorld(GPOINT3 *) override {}
    void RotateWorldToView(GPOINT3 *) override {}
    void ViewToWorld(GPOINT3 *) override {}
    void WorldToView(GPOINT3 *) override {}
    int BeginFill(void *) override { return 0; }
    void EndFill(IFillInfo *) override {}
    void ResetPolygons() override {}
    void AddPolygonPoint(GPOINT3 *) override {}
    void FillPolygons(uint32_t, int) override {}
    void ClipToPolygons() override {}
    void ClearClip() override {}
    void DrawPoint2D(GPOINT2 *) override {}
    void DrawLine2D(GLINE2 *l) override { lines.push_back({l->p1.x, l->p1.y, l->p2.x, l->p2.y}); }
    void DrawLineString2D(unsigned, GPOINT2 *) override {}
    void DrawShape2D(unsigned, GPOINT2 *) override {}
    void DrawEllipse2D(GELIP2 *) override {}
    void DrawArc2D(GELA2 *) override { ++arcs; }
    void DrawText2D(GTEXT2 *t, const char *text, int) override {
        double a = std::fmod(t->rotation, 2 * kPi);
        if (a < 0)
            a += 2 * kPi;
        if (a > 2 * kPi - 1e-9)
            a = 0;
        texts.push_back({text, t->origin.x, t->origin.y, a, t->justification});
    }
    void DrawBitmap3D(IBitmap *, GPOINT3 *, double, double) override {}
    void DrawBitmap2D(IBitmap *, GPOINT2 *, double, double) override {}
    void DrawPoint3D(GPOINT3 *) override {}
    void DrawLine3D(GLINE3 *) override { ++lines3D; }
    void DrawLineString3D(unsigned, GPOINT3 *) override {}
    void DrawShape3D(unsigned, GPOINT3 *) override {}
    void DrawEllipse3D(GELIP3 *) override {}
    void DrawArc3D(GELA3 *) override {}
    void DrawText3D(GTEXT3 *, const char *, int) override {}
    int DrawObject(IGObject *, int) override { return 0; }

    bool HasLine(double x1, double y1, double x2, double y2) const {
        for (const Seg &s : lines)
            if ((Near(s.x1, x1) && Near(s.y1, y1) && Near(s.x2, x2) && Near(s.y2, y2)) ||
                (Near(s.x1, x2) && Near(s.y1, y2) && Near(s.x2, x1) && Near(s.y2, y1)))
                return true;
        return false;
    }
    // Lines leaving (x, y): the terminator strokes and leaders drawn from that point.
    int LinesFrom(double x, double y) const {
        int n = 0;
        for (const Seg &s : lines)
            n += (Near(s.x1, x) && Near(s.y1, y)) || (Near(s.x2, x) && Near(s.y2, y));
        return n;
    }
    static bool Near(double a, double b) { return std::fabs(a - b) < 1e-6; }

    std::vector<Seg> lines;
    std::vector<Label> texts;
    int arcs = 0, lines3D = 0;

private:
    std::unique_ptr<ITMStack> m_stack;
};

// A 2D file whose master unit is one unit of resolution.
class Dim2 : public dgntest::ToolkitFile {
protected:
    void SetUp() override {
        ToolkitFile::SetUp();
        ASSERT_TRUE(file->New(QString(), false));
        CModelHdr *h = static_cast<CDgnFile *>(file->GetImpl())->ModelHeader(0);
        for (int offset : {84, 92, 100, 108, 228, 236, 244})
            h->SetDbl(offset, 1.0);
        ASSERT_DOUBLE_EQ(file->GetUorPerMaster(0), 1.0);
    }
    // A dimension of the kind through the points (x, y, offset), direction (c, s), terminators 2 by 1,
    // extension offset 2 and overshoot 5, text 1 high.
    CDim<2> *Make(int kind, std::vector<std::array<double, 3>> points, double c = 1, double s = 0) {
        IDim2 *dim = IDim2::Make(file, 1, 0);
        auto *d = static_cast<CDim<2> *>(dim->GetImpl());
        d->m_dim.kind = qint8(kind);
        d->m_dim.textWidth = d->m_dim.textHeight = 1;
        d->m_dim.params[0] = 2; // extension offset
        d->m_dim.params[1] = 5; // extension overshoot
        d->m_dim.params[5] = 2; // terminator length
        d->m_dim.params[6] = 1; // terminator height
        d->m_dim.rotation[0] = c;
        d->m_dim.rotation[1] = -s;
        d->m_dim.rotation[2] = s;
        d->m_dim.rotation[3] = c;
        for (const auto &p : points) {
            DimPoint point{};
            point.x = p[0];
            point.y = p[1];
            point.offset = p[2];
            dim->GetPointArray()->Append(&point, 1);
        }
        d->Update();
        return d;
    }
    DimRecorder Draw(CDim<2> *d) {
        DimRecorder r;
        d->Draw(nullptr, &r);
        EXPECT_EQ(r.lines3D, 0) << "a 2D dimension draws in 2D";
        return r;
    }
};

// Radius and diameter texts on each side of the circle (centre 0,0, radius 10) read upright, with
// the justification that keeps them off the circle.
struct CircleCase {
    int kind;
    double tx, ty;     // text point
    double angle;      // expected text angle
    int justification; // expected
    const char *text;
};

void PrintTo(const CircleCase &c, std::ostream *os) {
    *os << "kind " << c.kind << " text at " << c.tx << "," << c.ty;
}

class CircleTexts : public Dim2, public ::testing::WithParamInterface<CircleCase> {};

TEST_P(CircleTexts, ReadUprightOnEverySide) {
    const CircleCase &c = GetParam();
    DimRecorder r = Draw(Make(c.kind, {{0, 0, 0}, {10, 0, 0}, {c.tx, c.ty, 0}}));
    ASSERT_EQ(r.texts.size(), 1u);
    EXPECT_EQ(r.texts[0].text, c.text);
    EXPECT_NEAR(r.texts[0].angle, c.angle, 1e-6);
    EXPECT_EQ(r.texts[0].justification, c.justification);
}

INSTANTIATE_TEST_SUITE_P(
    Sides, CircleTexts,
    ::testing::Values(CircleCase{11, 30, 0, 0, 15, "R 10"}, CircleCase{11, -30, 0, 0, 11, "R 10"},
                      CircleCase{11, 0, 30, kPi / 2, 15, "R 10"},
                      CircleCase{11, 0, -30, 3 * kPi / 2, 15, "R 10"}, CircleCase{11, -3, 0, 0, 15, "R 10"},
                      CircleCase{12, 30, 0, 0, 15, "\xD8 20"}, CircleCase{12, -30, 0, 0, 11, "\xD8 20"},
                      CircleCase{12, -3, 0, 0, 13, "\xD8 20"},
                      CircleCase{14, 0, -30, kPi / 2, 11, "\xD8 20"}));

// Kind 17 with its text point inside the circle: a line from the centre to the circle and the
// terminator on the circle, not at the text point.
TEST_F(Dim2, RadiusTerminatorSitsOnTheCircle) {
    DimRecorder r = Draw(Make(17, {{0, 0, 0}, {10, 0, 0}, {0, 4, 0}}));
    EXPECT_TRUE(r.HasLine(0, 0, 0, 10));
    EXPECT_EQ(r.LinesFrom(0, 10), 3) << "the line and the terminator's two strokes";
    EXPECT_EQ(r.LinesFrom(0, 4), 0);
    // The arrow points out of the circle: its strokes go back toward the centre.
    EXPECT_TRUE(r.HasLine(0, 10, -0.5, 8)) << "tip on the circle, tail inside";
}

// Ordinate leaders run along the dimension's direction; values are distances from the first leader.
TEST_F(Dim2, OrdinateLeadersFollowTheDirection) {
    DimRecorder r = Draw(Make(16, {{0, 0, 20}, {10, 0, 30}, {25, 0, 20}}, 0, 1));
    EXPECT_TRUE(r.HasLine(0, 0, 0, 20));
    EXPECT_TRUE(r.HasLine(10, 0, 10, 30));
    EXPECT_TRUE(r.HasLine(25, 0, 25, 20));
    ASSERT_EQ(r.texts.size(), 3u);
    const std::vector<std::string> values{"0", "14.1421", "25"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(r.texts[i].text, values[i]);
        EXPECT_NEAR(r.texts[i].angle, kPi / 2, 1e-9);
        EXPECT_EQ(r.texts[i].justification, 10);
    }
    DimRecorder along = Draw(Make(16, {{0, 0, 40}, {0, 15, 40}}));
    EXPECT_TRUE(along.HasLine(0, 15, 40, 15));
    ASSERT_EQ(along.texts.size(), 2u);
    EXPECT_EQ(along.texts[1].text, "15");
    EXPECT_EQ(along.texts[1].justification, 0);
    EXPECT_NEAR(along.texts[1].angle, 0, 1e-9);
}

// Kind 3 shows each point's distance from point 0 and draws no terminator at the start of each step.
TEST_F(Dim2, StackedFromPointZeroShowsTheDistanceFromIt) {
    DimRecorder r = Draw(Make(3, {{0, 0, 20}, {100, 0, 0}, {250, 0, 0}}));
    ASSERT_EQ(r.texts.size(), 2u);
    EXPECT_EQ(r.texts[0].text, "100");
    EXPECT_EQ(r.texts[1].text, "250");
    EXPECT_TRUE(r.HasLine(0, 20, 100, 20));
    EXPECT_TRUE(r.HasLine(100, 20, 250, 20)) << "the step drawn from the previous point";
    EXPECT_EQ(r.LinesFrom(250, 20), 3) << "terminator at the end";
}

// A linear dimension turned by 30 degrees whose flags ask for an axis measure is squared to x: it
// measures |dx|, its line runs level at point 0's offset and ends |dx| along its direction.
TEST_F(Dim2, RotatedLinearIsSquaredToTheAxis) {
    const double c = std::cos(kPi / 6), s = std::sin(kPi / 6);
    CDim<2> *d = Make(1, {{0, 0, 10}, {100, 40, 0}}, c, s);
    DimRecorder r = Draw(d);
    const double y = 10 * c; // point 0 moved by the offset across the direction
    EXPECT_TRUE(r.HasLine(-10 * s, y, -10 * s + 100 * c, y));
    ASSERT_EQ(r.texts.size(), 1u);
    EXPECT_EQ(r.texts[0].text, "100");
    EXPECT_NEAR(r.texts[0].angle, kPi / 6, 1e-9);
    EXPECT_EQ(r.texts[0].justification, 13);

    // With bits 12-13 at 2 it measures the true distance along its own direction.
    d->m_dim.dimFlags = 2u << 12;
    DimRecorder trueDistance = Draw(d);
    ASSERT_EQ(trueDistance.texts.size(), 1u);
    EXPECT_EQ(trueDistance.texts[0].text, "107.703");
}

// Kind 51 draws the mirror line along y at its start ray; kind 50 the line along x.
TEST_F(Dim2, AngularAxisAndMirrorLines) {
    DimRecorder mirror = Draw(Make(51, {{0, 0, 0}, {0, 100, 0}, {100, 0, 0}}));
    EXPECT_EQ(mirror.arcs, 1);
    EXPECT_TRUE(mirror.HasLine(0, 98, 0, 95));
    ASSERT_EQ(mirror.texts.size(), 1u);
    EXPECT_EQ(mirror.texts[0].text, "270\xB0");

    DimRecorder axis = Draw(Make(50, {{0, 0, 0}, {100, 0, 0}, {0, 100, 0}}));
    EXPECT_TRUE(axis.HasLine(98, 0, 95, 0));
    ASSERT_EQ(axis.texts.size(), 1u);
    EXPECT_EQ(axis.texts[0].text, "90\xB0");
}

// Every 2D dimension of the metric sample, drawn kind by kind: how many of each kind, the lines,
// arcs and texts they draw together, and their value texts in drawing order.
struct KindTally {
    int kind, dimensions, lines, arcs;
    std::vector<std::string> texts;
};

std::ostream &operator<<(std::ostream &os, const KindTally &t) {
    os << "{" << t.kind << ", " << t.dimensions << ", " << t.lines << ", " << t.arcs << ", {";
    for (const std::string &text : t.texts)
        os << '"' << text << "\", ";
    return os << "}}";
}
bool operator==(const KindTally &a, const KindTally &b) {
    return a.kind == b.kind && a.dimensions == b.dimensions && a.lines == b.lines && a.arcs == b.arcs &&
           a.texts == b.texts;
}

TEST(Dim2Sample, EveryKindOfTheMetricSampleDraws) {
    DgnTkInit(97, false);
    IDgnFile *file = IDgnFile::Make();
    ASSERT_TRUE(file->Open(kOutside + "/dgn8/2dMetricGeneral.dgn"));
    std::map<int, KindTally> tally;
    IEnumRecords *e = file->MakeEnum(nullptr);
    e->IncludeComponents();
    while (IRecord *rec = e->Next()) {
        auto *d = dynamic_cast<CDim<2> *>(static_cast<CRecord *>(rec->GetImpl()));
        if (!d)
            continue;
        DimRecorder r;
        d->Draw(nullptr, &r);
        KindTally &t = tally[d->m_dim.kind];
        t.kind = d->m_dim.kind;
        t.dimensions += 1;
        t.lines += int(r.lines.size());
        t.arcs += r.arcs;
        EXPECT_EQ(r.lines3D, 0);
        for (const Label &l : r.texts) {
            t.texts.push_back(l.text);
            // Texts read from left to right or upward.
            EXPECT_TRUE(l.angle <= kPi / 2 + 1e-9 || l.angle > 3 * kPi / 2 - 1e-9)
                << "kind " << int(d->m_dim.kind) << " text " << l.text << " reads upside down";
        }
    }
    delete e;
    file->Release();
    DgnTkEnd();
    EndFonts();
    std::vector<KindTally> got;
    for (const auto &[kind, t] : tally)
        got.push_back(t);
    const std::vector<KindTally> expected{
        {1, 2, 28, 0, {"100", "200", "100", "200"}},
        {2, 2, 20, 0, {"100", "200", "100", "200"}},
        {3, 2, 20, 0, {"100", "300", "100", "300"}}, // from point 0, not from the previous point
        {4, 2, 28, 0, {"100", "300", "100", "300"}},
        {5, 4, 24, 4, {"180\xB0", "180\xB0", "180\xB0", "180\xB0"}},
        {6, 4, 24, 4, {"180\xB0", "180\xB0", "180\xB0", "180\xB0"}},
        {7, 4, 24, 4, {"180\xB0", "180\xB0", "180\xB0", "180\xB0"}},
        {8, 4, 24, 4, {"180\xB0", "180\xB0", "180\xB0", "180\xB0"}},
        {9, 4, 16, 4, {"180\xB0", "180\xB0", "180\xB0", "180\xB0"}},
        {10, 4, 0, 0, {}},
        {11, 4, 12, 0, {"R 100", "R 141.421", "R 100", "R 141.421"}},
        {12, 4, 20, 0, {"\xD8 200", "\xD8 282.843", "\xD8 200", "\xD8 282.843"}},
        {13, 4, 28, 0, {"\xD8 200", "\xD8 282.843", "\xD8 200", "\xD8 282.843"}},
        {14, 4, 20, 0, {"\xD8 200", "\xD8 282.843", "\xD8 200", "\xD8 282.843"}},
        {15, 2, 28, 0, {"100", "200", "100", "200"}},
        {16, 2, 6, 0, {"0", "100", "300", "0", "100", "300"}},
        {17, 4, 12, 0, {"R 100", "R 141.421", "R 100", "R 141.421"}},
        {18, 4, 20, 0, {"\xD8 200", "\xD8 282.843", "\xD8 200", "\xD8 282.843"}},
        {19, 4, 8, 0, {}},
        {50, 4, 20, 4, {"180\xB0", "180\xB0", "180\xB0", "180\xB0"}},
        {51, 4, 20, 4, {"180\xB0", "180\xB0", "180\xB0", "180\xB0"}},
        {52, 2, 0, 0, {"100", "0\xB0", "100", "0\xB0"}},
    };
    EXPECT_EQ(got, expected);
}

} // namespace
