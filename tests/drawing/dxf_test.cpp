// DXF drawings through dxflib behind the vector library calls: outside files load or are refused
// without a fault, extents agree with another reader's, the view actions, layers and blocks.
#include "drawing_test_support.h"

#include "drawing/dxf/dwg_reader.h"
#include "drawing/dxf/dxf_drawing.h"
#include "drawing/dxf/dxf_library.h"
#include "drawing/vector_library.h"
#include "tests/support/outside_files.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ctime>
#include <random>

namespace {

// The path of an outside DXF file; a missing file fails the test, naming it.
QString Outside(const char *name) {
    const QString path = testfiles::OutsidePath(QStringLiteral("dxf/") + QLatin1String(name));
    testfiles::Exists(path);
    return path;
}

// Extents as GDAL's reading gives them (its "Extent" line).
struct Reading {
    const char *file;
    double x0, y0, x1, y1;
};

class OutsideDxf : public testing::TestWithParam<Reading> {};

TEST_P(OutsideDxf, ExtentsAgreeWithAnotherReaderAndItDraws) {
    const Reading &r = GetParam();
    DxfDrawing d;
    ASSERT_TRUE(d.Read(Outside(r.file)));
    const QRectF e = d.Extents();
    const double tol = std::max(e.width(), e.height()) * 0.02 + 1e-6;
    EXPECT_NEAR(e.left(), r.x0, tol);
    EXPECT_NEAR(e.top(), r.y0, tol);
    EXPECT_NEAR(e.right(), r.x1, tol);
    EXPECT_NEAR(e.bottom(), r.y1, tol);
    DxfLibrary lib(false);
    QRect client(0, 0, 320, 240);
    lib.Action(0, &client, nullptr, 0);
    ASSERT_NE(lib.DwgOpen(Outside(r.file), nullptr, nullptr), 0);
    EXPECT_GT(drawtest::InkCount(drawtest::DrawnOnWhite(lib, QSize(320, 240)), 250), 20);
}

INSTANTIATE_TEST_SUITE_P(Dxf, OutsideDxf,
                         testing::Values(Reading{"AC1003_LINE_Example.dxf", 0, 0, 3.625, 1.625},
                                         Reading{"ASCII_R12.dxf", 9.969666, 11.744808, 17.428608, 19.616496},
                                         Reading{"R12_with_trash_beyond_EOF.dxf", -1.5, -1.499086, 1.5,
                                                 1.499086},
                                         Reading{"attrib.dxf", -40, -59.969541, 160, 69.969541},
                                         Reading{"spline_qcad.dxf", 10.75, 8.289771, 94.685509, 85.5},
                                         Reading{"linetypes.dxf", 320000, 5820090, 320200, 5820110},
                                         Reading{"dimension.dxf", 320000, 5820001, 320010, 5820010.430873},
                                         Reading{"hatch.dxf", -1, -1, 3.499695, 1.499695},
                                         Reading{"polyline_smooth.dxf", 251289.071134, 412204.786154,
                                                 251328.347846, 412239.168595}),
                         [](const auto &info) { return std::to_string(info.index); });

TEST(DxfDrawing, EveryOutsideFileLoadsOrIsRefusedWithoutAFault) {
    const QStringList files = QDir(QStringLiteral(PELMORA_OUTSIDE_DATA "/dxf")).entryList({"*.dxf", "*.DXF"});
    ASSERT_GE(files.size(), 20);
    QStringList refused;
    for (const QString &f : files) {
        DxfLibrary lib(false);
        QRect client(0, 0, 200, 150);
        lib.Action(0, &client, nullptr, 0);
        if (lib.DwgOpen(QStringLiteral(PELMORA_OUTSIDE_DATA "/dxf/") + f, nullptr, nullptr))
            drawtest::DrawnOnWhite(lib, QSize(200, 150));
        else
            refused << f;
    }
    // Binary DXF, and a drawing holding nothing at all.
    EXPECT_EQ(refused, QStringList({"bin_dxf_r12.dxf", "dxf_unicode.dxf"}));
}

class MutatedDxf : public testing::TestWithParam<const char *> {};

TEST_P(MutatedDxf, MutatedFilesDoNotFault) {
    // An outside file, or one of the project's own ("drawing/...").
    const QString name = QLatin1String(GetParam());
    const QByteArray good = name.startsWith(QLatin1String("drawing/"))
                                ? testfiles::Read(testfiles::DataDir() + QLatin1Char('/') + name)
                                : testfiles::ReadOutside(QStringLiteral("dxf/") + name);
    ASSERT_FALSE(good.isEmpty());
    std::mt19937 rng(77);
    for (int i = 0; i < 150; ++i) {
        QByteArray bad = good;
        for (int k = 0; k < 1 + int(rng() % 6); ++k)
            bad[int(rng() % std::uint32_t(bad.size()))] = "0123456789-.\n EABC"[rng() % 18];
        DxfDrawing d;
        if (d.ReadText(bad)) {
            QImage out(64, 48, QImage::Format_RGB32);
            QPainter p(&out);
            QTransform t;
            t.scale(2, -2);
            d.Paint(p, t, false);
        }
    }
    for (int cut = 0; cut < good.size(); cut += good.size() / 37 + 1) {
        DxfDrawing d;
        d.ReadText(good.left(cut));
    }
}

// Blocks and inserts; dimensions with their blocks; hatches with arc edges; entities in their own frame;
// a polyface mesh and a thick circle; splines; the own file of a polyface mesh, a MULTILEADER, a
// dimension without its block, weighted and periodic splines, a tilted insert and a thick circle.
INSTANTIATE_TEST_SUITE_P(Dxf, MutatedDxf,
                         testing::Values("block-insert-order.dxf", "dimension.dxf", "hatch.dxf",
                                         "ocs2wcs1.dxf", "3d.dxf", "spline_qcad.dxf",
                                         "drawing/dxf_kinds.dxf"));

// A block that inserts itself, and two that insert each other, end at the nesting bound.
TEST(DxfDrawing, RecursiveInsertsEnd) {
    const QByteArray text = "0\nSECTION\n2\nBLOCKS\n"
                            "0\nBLOCK\n8\n0\n2\nA\n70\n0\n10\n0\n20\n0\n30\n0\n"
                            "0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n1\n21\n1\n31\n0\n"
                            "0\nINSERT\n8\n0\n2\nB\n10\n1\n20\n0\n30\n0\n"
                            "0\nENDBLK\n8\n0\n"
                            "0\nBLOCK\n8\n0\n2\nB\n70\n0\n10\n0\n20\n0\n30\n0\n"
                            "0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n1\n21\n1\n31\n0\n"
                            "0\nINSERT\n8\n0\n2\nA\n10\n1\n20\n0\n30\n0\n"
                            "0\nINSERT\n8\n0\n2\nB\n10\n0\n20\n1\n30\n0\n"
                            "0\nENDBLK\n8\n0\n"
                            "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
                            "0\nINSERT\n8\n0\n2\nA\n10\n0\n20\n0\n30\n0\n"
                            "0\nENDSEC\n0\nEOF\n";
    DxfDrawing d;
    ASSERT_TRUE(d.ReadText(text));
    // A's line at 0, B's shifted by one; A inside B (already open) is cut, and so is B inside B.
    EXPECT_DOUBLE_EQ(d.Extents().left(), 0);
    EXPECT_DOUBLE_EQ(d.Extents().right(), 2);
}

// ---- entities in their own frame, dimensions, hatches ----

QByteArray Entities(const QByteArray &body, const QByteArray &blocks = {}) {
    QByteArray out;
    if (!blocks.isEmpty())
        out += "0\nSECTION\n2\nBLOCKS\n" + blocks + "0\nENDSEC\n";
    return out + "0\nSECTION\n2\nENTITIES\n" + body + "0\nENDSEC\n0\nEOF\n";
}

struct FrameCase {
    const char *name;
    const char *entity;
    double x0, y0, x1, y1;
};

class EntityFrame : public testing::TestWithParam<FrameCase> {};

// Extrusion (0,0,-1) mirrors x; (1,0,0) stands the entity up on the world's y-z plane.
TEST_P(EntityFrame, EntitiesLieWhereTheirExtrusionPutsThem) {
    const FrameCase &c = GetParam();
    DxfDrawing d;
    ASSERT_TRUE(
        d.ReadText(Entities(c.entity, "0\nBLOCK\n8\n0\n2\nB\n70\n0\n10\n0\n20\n0\n30\n0\n"
                                      "0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n1\n21\n1\n31\n0\n"
                                      "0\nENDBLK\n8\n0\n"
                                      "0\nBLOCK\n8\n0\n2\nC\n70\n0\n10\n0\n20\n0\n30\n0\n"
                                      "0\nCIRCLE\n8\n0\n10\n0\n20\n0\n30\n2\n40\n1\n210\n1\n220\n0\n230\n0\n"
                                      "0\nENDBLK\n8\n0\n")));
    const QRectF e = d.Extents();
    EXPECT_NEAR(e.left(), c.x0, 1e-3);
    EXPECT_NEAR(e.top(), c.y0, 1e-3);
    EXPECT_NEAR(e.right(), c.x1, 1e-3);
    EXPECT_NEAR(e.bottom(), c.y1, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(
    Dxf, EntityFrame,
    testing::Values(
        FrameCase{"arcMirrored",
                  "0\nARC\n8\n0\n10\n2\n20\n0\n30\n0\n40\n1\n50\n0\n51\n90\n210\n0\n220\n0\n230\n-1\n", -3, 0,
                  -2, 1},
        FrameCase{"arcPlain", "0\nARC\n8\n0\n10\n2\n20\n0\n30\n0\n40\n1\n50\n0\n51\n90\n", 2, 0, 3, 1},
        FrameCase{"circleStandingUp", "0\nCIRCLE\n8\n0\n10\n0\n20\n0\n30\n5\n40\n1\n210\n1\n220\n0\n230\n0\n",
                  5, -1, 5, 1},
        FrameCase{"lwpolylineMirrored",
                  "0\nLWPOLYLINE\n8\n0\n90\n2\n70\n0\n10\n1\n20\n1\n10\n4\n20\n2\n210\n0\n220\n0\n230\n-1\n",
                  -4, 1, -1, 2},
        FrameCase{"insertMirrored", "0\nINSERT\n8\n0\n2\nB\n10\n3\n20\n0\n30\n0\n210\n0\n220\n0\n230\n-1\n",
                  -4, 0, -3, 1},
        FrameCase{
            "ellipseMirrored",
            "0\nELLIPSE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n2\n21\n0\n31\n0\n210\n0\n220\n0\n230\n-1\n40\n0.5\n"
            "41\n0\n42\n1.5707963267949\n",
            0, -1, 2, 0},
        FrameCase{"bulgedPolyline", "0\nLWPOLYLINE\n8\n0\n90\n2\n70\n0\n10\n0\n20\n0\n42\n1\n10\n2\n20\n0\n",
                  0, -1, 2, 0},
        // Entities other readers draw: MINSERT's rows and columns, points, 3D faces, leaders.
        FrameCase{"minsertFiveByFive",
                  "0\nINSERT\n8\n0\n2\nB\n10\n0\n20\n0\n30\n0\n70\n5\n71\n5\n44\n10\n45\n20\n", 0, 0, 41, 81},
        FrameCase{"pointsOnly", "0\nPOINT\n8\n0\n10\n1\n20\n2\n30\n0\n0\nPOINT\n8\n0\n10\n3\n20\n5\n30\n0\n",
                  1, 2, 3, 5},
        FrameCase{
            "face3d",
            "0\n3DFACE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n4\n21\n0\n31\n0\n12\n4\n22\n3\n32\n0\n13\n0\n23\n3\n"
            "33\n0\n",
            0, 0, 4, 3},
        // Splines as rational B-splines of their degree, knots and weights (the middle weight pulls
        // the curve to y = 1.5; a cubic's hump is three quarters of its control polygon's; a periodic
        // knot vector closes the curve inside its control square).
        FrameCase{"splineWeighted",
                  "0\nSPLINE\n8\n0\n100\nAcDbSpline\n70\n8\n71\n2\n72\n6\n73\n3\n"
                  "40\n0\n40\n0\n40\n0\n40\n1\n40\n1\n40\n1\n10\n0\n20\n0\n30\n0\n41\n1\n10\n1\n20\n2\n30\n0"
                  "\n41\n3\n10\n2\n20\n0\n30\n0\n41\n1\n",
                  0, 0, 2, 1.5},
        FrameCase{"splineCubicClamped",
                  "0\nSPLINE\n8\n0\n100\nAcDbSpline\n70\n8\n71\n3\n72\n8\n73\n4\n"
                  "40\n0\n40\n0\n40\n0\n40\n0\n40\n1\n40\n1\n40\n1\n40\n1\n10\n0\n20\n0\n30\n0\n10\n0\n20\n4"
                  "\n30\n0\n10\n4\n20\n4\n30\n0\n10\n4\n20\n0\n30\n0\n",
                  0, 0, 4, 3},
        FrameCase{"splineClosedPeriodic",
                  "0\nSPLINE\n8\n0\n100\nAcDbSpline\n70\n11\n71\n3\n72\n11\n73\n7\n"
                  "40\n0\n40\n1\n40\n2\n40\n3\n40\n4\n40\n5\n40\n6\n40\n7\n40\n8\n40\n9\n40\n10\n10\n0\n20\n0"
                  "\n30\n0\n10\n4\n20\n0\n30\n0\n10\n4\n20\n4\n30\n0\n10\n0\n20\n4\n30\n0\n10\n0\n20\n0\n30\n"
                  "0\n10\n4\n20\n0\n30\n0\n10\n4\n20\n4\n30\n0\n",
                  1.0 / 6, 1.0 / 6, 23.0 / 6, 23.0 / 6},
        // A circle standing on the x-z plane with a thickness reaches along its extrusion.
        // Block C's circle stands on the plane x = 2 (its z from -1 to 1); an insert standing on
        // the x-z plane turns the block's z into the world's y.
        FrameCase{"tiltedCircleInTiltedInsert",
                  "0\nINSERT\n8\n0\n2\nC\n10\n0\n20\n0\n30\n0\n210\n0\n220\n1\n230\n0\n", -2, -1, -2, 1},
        FrameCase{"circleWithThickness",
                  "0\nCIRCLE\n8\n0\n39\n-1.8\n10\n2.4\n20\n0\n30\n0\n40\n0.4\n210\n0\n220\n-1\n230\n0\n", 2,
                  0, 2.8, 1.8},
        FrameCase{"leader",
                  "0\nLEADER\n8\n0\n76\n3\n10\n0\n20\n0\n30\n0\n10\n7\n20\n6\n30\n0\n10\n9\n20\n6\n30\n0\n",
                  0, 0, 9, 6}),
    [](const auto &info) { return std::string(info.param.name); });

int InkAt(const QImage &image, QPoint p) {
    return qGray(image.pixel(p)) < 128;
}

// A picture of the drawing with world (0,0)-(10,10) on 100 x 100 pixels.
QImage PaintWorld(const DxfDrawing &d) {
    QImage out(100, 100, QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter p(&out);
    QTransform t;
    t.translate(0, 100);
    t.scale(10, -10);
    d.Paint(p, t, false);
    return out;
}

TEST(DxfDrawing, DimensionsDrawTheirBlock) {
    const QByteArray block =
        "0\nBLOCK\n8\n0\n2\n*D7\n70\n1\n10\n0\n20\n0\n30\n0\n"
        "0\nLINE\n8\n0\n10\n1\n20\n5\n30\n0\n11\n9\n21\n5\n31\n0\n"
        "0\nSOLID\n8\n0\n10\n1\n20\n5\n30\n0\n11\n2\n21\n5.5\n31\n0\n12\n2\n22\n4.5\n32\n0\n"
        "13\n2\n23\n4.5\n33\n0\n"
        "0\nENDBLK\n8\n0\n";
    const QByteArray dimension =
        "0\nDIMENSION\n8\n0\n2\n*D7\n10\n9\n20\n5\n30\n0\n11\n5\n21\n5\n31\n0\n70\n0\n"
        "13\n1\n23\n0\n33\n0\n14\n9\n24\n0\n34\n0\n";
    DxfDrawing d;
    ASSERT_TRUE(d.ReadText(Entities(dimension, block)));
    EXPECT_NEAR(d.Extents().left(), 1, 1e-9);
    EXPECT_NEAR(d.Extents().right(), 9, 1e-9);
    EXPECT_NEAR(d.Extents().top(), 4.5, 1e-9);
    const QImage picture = PaintWorld(d);
    EXPECT_TRUE(InkAt(picture, QPoint(50, 50))); // the dimension line
    EXPECT_TRUE(InkAt(picture, QPoint(16, 50))); // inside the filled arrowhead
}

// A dimension whose block is not there (or that names none) is drawn from its points: the
// dimension line through point 10 between the feet of the measured points 13 and 14, extension
// lines up from them, arrowheads, and its measure at point 11.
TEST(DxfDrawing, DimensionsWithoutTheirBlockDrawFromTheirPoints) {
    struct Case {
        const char *what;
        QByteArray dimension;
    };
    const QByteArray points = "10\n9\n20\n8\n30\n0\n11\n5\n21\n8.5\n31\n0\n1\n<> mm\n"
                              "13\n1\n23\n2\n33\n0\n14\n9\n24\n4\n34\n0\n";
    const Case cases[] = {
        {"linear, block missing", "0\nDIMENSION\n8\n0\n2\n*D8\n70\n0\n" + points + "50\n0\n"},
        {"linear, no block named", "0\nDIMENSION\n8\n0\n70\n0\n" + points + "50\n0\n"},
        {"aligned, block empty", "0\nDIMENSION\n8\n0\n2\n*D9\n70\n1\n" + points},
    };
    const QByteArray empty = "0\nBLOCK\n8\n0\n2\n*D9\n70\n1\n10\n0\n20\n0\n30\n0\n0\nENDBLK\n8\n0\n";
    for (const Case &c : cases) {
        DxfDrawing d;
        ASSERT_TRUE(d.ReadText(Entities(c.dimension, empty))) << c.what;
        const bool aligned = c.dimension.contains("70\n1\n");
        const QImage picture = PaintWorld(d);
        // An aligned dimension's line runs along 13 to 14, so its first foot lies left of x = 1.
        EXPECT_NEAR(d.Extents().left(), aligned ? 0.06 : 1, 0.1) << c.what;
        // The measure's text above point 11; an aligned one's turned along its line, rising further.
        EXPECT_NEAR(d.Extents().bottom(), aligned ? 8.91 : 8.5 + 0.18, 0.1) << c.what;
        if (!aligned) {
            EXPECT_TRUE(InkAt(picture, QPoint(50, 20))) << c.what; // the dimension line (world 5, 8)
            EXPECT_TRUE(InkAt(picture, QPoint(10, 50))) << c.what; // the first extension line (1, 5)
            EXPECT_TRUE(InkAt(picture, QPoint(90, 40))) << c.what; // the second (9, 6)
        }
        const auto text = std::find_if(d.m_entities.begin(), d.m_entities.end(),
                                       [](const DxfEntity &e) { return e.kind == DxfEntity::Text; });
        ASSERT_NE(text, d.m_entities.end()) << c.what;
        EXPECT_EQ(text->text, aligned ? QStringLiteral("8.2462 mm") : QStringLiteral("8.0000 mm")) << c.what;
        EXPECT_DOUBLE_EQ(text->height, 0.18) << c.what;
    }
    // The dimension's style sets its text height, arrowheads and decimals.
    const QByteArray styles = "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nDIMSTYLE\n70\n1\n"
                              "0\nDIMSTYLE\n105\n27\n2\nBIG\n70\n0\n41\n1.5\n140\n0.75\n271\n2\n"
                              "0\nENDTAB\n0\nENDSEC\n";
    DxfDrawing d;
    ASSERT_TRUE(d.ReadText(styles + Entities("0\nDIMENSION\n8\n0\n3\nBIG\n70\n0\n" + points + "50\n0\n")));
    const auto text = std::find_if(d.m_entities.begin(), d.m_entities.end(),
                                   [](const DxfEntity &e) { return e.kind == DxfEntity::Text; });
    ASSERT_NE(text, d.m_entities.end());
    EXPECT_EQ(text->text, QStringLiteral("8.00 mm"));
    EXPECT_DOUBLE_EQ(text->height, 0.75);
    EXPECT_NEAR(d.Extents().bottom(), 8.5 + 0.75, 1e-9);
    EXPECT_NEAR(d.Extents().left(), 1, 1e-9);
    // The arrowheads are 1.5 long: filled from x = 1 to 2.5 on the dimension line.
    EXPECT_TRUE(InkAt(PaintWorld(d), QPoint(22, 20)));
}

// A polyface mesh (1,1)-(9,7) of two triangles, the second's edge from vertex 3 not shown: its
// faces' edges are drawn (the left side, the diagonal), never a line through its vertices in turn
// (the top side) or to the face records' own coordinates (0, 0).
TEST(DxfDrawing, PolyfaceMeshesDrawTheirFaces) {
    QByteArray mesh = "0\nPOLYLINE\n8\n0\n66\n1\n70\n64\n71\n4\n72\n2\n";
    for (const char *xy : {"1\n20\n1", "9\n20\n1", "9\n20\n7", "1\n20\n7"})
        mesh += QByteArray("0\nVERTEX\n8\n0\n10\n") + xy + "\n30\n0\n70\n192\n";
    for (const char *face : {"71\n1\n72\n2\n73\n3\n", "71\n1\n72\n-3\n73\n4\n"})
        mesh += QByteArray("0\nVERTEX\n8\n0\n10\n0\n20\n0\n30\n0\n70\n128\n") + face;
    mesh += "0\nSEQEND\n8\n0\n";
    DxfDrawing d;
    ASSERT_TRUE(d.ReadText(Entities(mesh)));
    EXPECT_EQ(d.Extents(), QRectF(QPointF(1, 1), QPointF(9, 7)));
    const QImage picture = PaintWorld(d);
    EXPECT_TRUE(InkAt(picture, QPoint(10, 60)));  // the left side (world 1, 4)
    EXPECT_TRUE(InkAt(picture, QPoint(50, 60)));  // the diagonal (world 5, 4)
    EXPECT_TRUE(InkAt(picture, QPoint(90, 60)));  // the right side (world 9, 4)
    EXPECT_FALSE(InkAt(picture, QPoint(50, 30))); // the top side, not shown (world 5, 7)
}

// A MULTILEADER (which dxflib does not read): its leader line from the arrow at (1, 1) to the
// landing point (5, 4), the dogleg on to (6, 4), a filled arrowhead and its text at (6.1, 4.2).
TEST(DxfDrawing, MultiLeadersDrawTheirLinesArrowsAndText) {
    const QByteArray leader =
        "0\nMULTILEADER\n8\n0\n100\nAcDbMLeader\n270\n2\n300\nCONTEXT_DATA{\n40\n1\n10\n6\n20\n4\n30\n0\n"
        "41\n0.5\n140\n0.4\n290\n1\n304\nNOTE\n12\n6.1\n22\n4.2\n32\n0\n"
        "302\nLEADER{\n290\n1\n291\n1\n10\n5\n20\n4\n30\n0\n11\n1\n21\n0\n31\n0\n90\n0\n40\n1\n"
        "304\nLEADER_LINE{\n10\n1\n20\n1\n30\n0\n91\n0\n305\n}\n271\n0\n303\n}\n301\n}\n"
        "340\nD8\n90\n279552\n170\n1\n";
    DxfDrawing d;
    ASSERT_TRUE(d.ReadText(Entities(leader)));
    EXPECT_DOUBLE_EQ(d.Extents().left(), 1);
    EXPECT_DOUBLE_EQ(d.Extents().top(), 1);
    EXPECT_NEAR(d.Extents().bottom(), 4.7, 1e-9); // the text's top
    const auto text = std::find_if(d.m_entities.begin(), d.m_entities.end(),
                                   [](const DxfEntity &e) { return e.kind == DxfEntity::Text; });
    ASSERT_NE(text, d.m_entities.end());
    EXPECT_EQ(text->text, QStringLiteral("NOTE"));
    const QImage picture = PaintWorld(d);
    EXPECT_TRUE(InkAt(picture, QPoint(30, 75))); // the leader line (world 3, 2.5)
    EXPECT_TRUE(InkAt(picture, QPoint(55, 60))); // the dogleg (world 5.5, 4)
    EXPECT_TRUE(InkAt(picture, QPoint(12, 88))); // inside the arrowhead (world 1.2, 1.2)
}

// A hatch bounded by a polyline path (one bulged side) and a line-and-arc path.
QByteArray Hatch(bool solid) {
    return QByteArray("0\nHATCH\n8\n0\n10\n0\n20\n0\n30\n0\n210\n0\n220\n0\n230\n1\n2\n") +
           (solid ? "SOLID\n70\n1\n" : "ANSI31\n70\n0\n") +
           "71\n0\n91\n2\n"
           // square 1..5 with its top side bulged outwards (half a circle up to y = 7)
           "92\n3\n72\n1\n73\n1\n93\n4\n"
           "10\n1\n20\n1\n10\n5\n20\n1\n10\n5\n20\n5\n42\n1\n10\n1\n20\n5\n"
           "97\n0\n"
           // a half disc on the right: a line and an arc edge
           "92\n1\n93\n2\n"
           "72\n1\n10\n7\n20\n1\n11\n7\n21\n5\n"
           "72\n2\n10\n7\n20\n3\n40\n2\n50\n270\n51\n90\n73\n0\n"
           "97\n0\n75\n0\n76\n1\n" +
           (solid ? "" : "52\n0\n41\n1\n77\n0\n78\n0\n") + "98\n0\n";
}

TEST(DxfDrawing, HatchesFillSolidAndOutlinePatterns) {
    DxfDrawing d;
    ASSERT_TRUE(d.ReadText(Entities(Hatch(true))));
    const QRectF e = d.Extents();
    EXPECT_NEAR(e.left(), 1, 1e-6);
    EXPECT_NEAR(e.top(), 1, 1e-6);
    EXPECT_NEAR(e.bottom(), 7, 1e-3); // the bulge
    EXPECT_NEAR(e.right(), 9, 1e-3);  // the clockwise arc goes right of x = 7
    const QImage solid = PaintWorld(d);
    EXPECT_TRUE(InkAt(solid, QPoint(30, 70)));  // inside the square (world 3, 3)
    EXPECT_TRUE(InkAt(solid, QPoint(30, 35)));  // inside the bulge (world 3, 6.5)
    EXPECT_TRUE(InkAt(solid, QPoint(80, 70)));  // inside the half disc (world 8, 3)
    EXPECT_FALSE(InkAt(solid, QPoint(60, 70))); // between them
    ASSERT_TRUE(d.ReadText(Entities(Hatch(false))));
    const QImage pattern = PaintWorld(d);
    EXPECT_FALSE(InkAt(pattern, QPoint(30, 70)));
    EXPECT_TRUE(InkAt(pattern, QPoint(10, 70)) || InkAt(pattern, QPoint(9, 70))); // its boundary x = 1
}

TEST(DxfLibrary, ViewActionsAndFractions) {
    DxfLibrary lib(false);
    QRect client(0, 0, 400, 200);
    lib.Action(0, &client, nullptr, 0);
    ASSERT_NE(lib.DwgOpen(Outside("AC1003_LINE_Example.dxf"), nullptr, nullptr), 0);
    const double fit = lib.Scale();
    // Fractions to client and back.
    for (QPoint f : {QPoint(0, 0), QPoint(512, 512), QPoint(1024, 1024), QPoint(100, 900)}) {
        QPoint p = f;
        ASSERT_TRUE(lib.Action(5, nullptr, &p, 0));
        ASSERT_TRUE(lib.Action(6, nullptr, &p, 0));
        EXPECT_NEAR(p.x(), f.x(), 4);
        EXPECT_NEAR(p.y(), f.y(), 4);
    }
    // Zoom in about a point: it becomes the centre; the cursor goes there.
    QPoint at(100, 50);
    QPoint f = at;
    lib.Action(6, nullptr, &f, 0);
    QPoint p = at;
    lib.Action(2, nullptr, &p, 2.0);
    EXPECT_EQ(p, QPoint(200, 100));
    EXPECT_DOUBLE_EQ(lib.Scale(), fit * 2);
    QPoint back = f;
    lib.Action(5, nullptr, &back, 0);
    EXPECT_NEAR(back.x(), 200, 3);
    EXPECT_NEAR(back.y(), 100, 3);
    // Zoom is bounded; full extents restores the fit.
    for (int i = 0; i < 40; ++i) {
        QPoint c(200, 100);
        lib.Action(2, nullptr, &c, 2.0);
    }
    EXPECT_LE(lib.Scale(), fit * 65536);
    lib.Action(1, nullptr, nullptr, 0);
    EXPECT_DOUBLE_EQ(lib.Scale(), fit);
    // A band of half the window's width and height doubles the scale, dragged either way.
    QRect band(QPoint(300, 150), QPoint(100, 50)); // from bottom-right to top-left
    QPoint cursor;
    ASSERT_TRUE(lib.Action(3, &band, &cursor, 0));
    EXPECT_DOUBLE_EQ(lib.Scale(), fit * 2);
    // Pan mode: taken on the zoomed view, refused while the whole drawing shows.
    EXPECT_TRUE(lib.Action(4, nullptr, nullptr, 0));
    lib.Action(1, nullptr, nullptr, 0);
    EXPECT_FALSE(lib.Action(4, nullptr, nullptr, 0));
}

TEST(DxfLibrary, LayersReadAndSwitch) {
    DxfLibrary lib(false);
    ASSERT_NE(lib.DwgOpen(Outside("colors.dxf"), nullptr, nullptr), 0);
    QStringList names;
    QString name;
    int a = 0, b = 0;
    for (int i = 0; lib.Layer(0, i, &name, &a, &b); ++i)
        names << name;
    ASSERT_FALSE(names.isEmpty());
    const QImage before = drawtest::DrawnOnWhite(lib, QSize(300, 200));
    for (int i = 0; i < names.size(); ++i) {
        int off = 0;
        lib.Layer(1, i, nullptr, &off, &off);
    }
    lib.Layer(0, 0, &name, &a, &b);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(drawtest::InkCount(drawtest::DrawnOnWhite(lib, QSize(300, 200)), 250), 0);
    EXPECT_GT(drawtest::InkCount(before, 250), 0);
    EXPECT_EQ(lib.Layer(0, int(names.size()), &name, &a, &b), 0);
}

TEST(DxfLibrary, ArcAccuracyRedrawsTheOpenDrawingKeepingItsLayersAndView) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("c.dxf"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Entities("0\nCIRCLE\n8\nA\n10\n0\n20\n0\n30\n0\n40\n5\n"
                     "0\nLINE\n8\nB\n10\n0\n20\n0\n11\n9\n21\n9\n"));
    f.close();
    DxfLibrary lib(false);
    ASSERT_NE(lib.DwgOpen(path, nullptr, nullptr), 0);
    const qsizetype coarse = lib.Drawing()->m_entities[0].points.size();
    int off = 0;
    lib.Layer(1, 1, nullptr, &off, &off);
    QPoint p(10, 10);
    lib.Action(2, nullptr, &p, 2.0);
    const double scale = lib.Scale();
    lib.Action(10, nullptr, nullptr, 4);
    EXPECT_GT(lib.Drawing()->m_entities[0].points.size(), 3 * coarse);
    EXPECT_FALSE(lib.Drawing()->Layers()[1].on);
    EXPECT_DOUBLE_EQ(lib.Scale(), scale);
    // Nonsense values end as the bounds.
    for (double v : {0.0, -3.0, 1e300, std::nan("")})
        EXPECT_EQ(lib.Action(10, nullptr, nullptr, v), 1);
}

TEST(VectorLibrary, ChoicesAndDwg) {
    for (int choice : {0, 1, 2})
        EXPECT_NE(StartVectorLibrary(choice, false), nullptr) << choice;
    for (int choice : {-1, 3, 7})
        EXPECT_EQ(StartVectorLibrary(choice, false), nullptr) << choice;
    auto lib = StartVectorLibrary(2, false);
    EXPECT_EQ(lib->DwgOpen(Outside("bin_dxf_r12.dxf"), nullptr, nullptr), 0);
}

// DWG through GDAL's CAD driver: the R2000 files as its reading has them, the R2004 file refused,
// and bytes that are no DWG refused.
TEST(VectorLibrary, DwgWhereTheLibraryReadsIt) {
    if (!DwgReaderBuilt())
        GTEST_SKIP() << "built without GDAL's CAD driver: no DWG is read";
    struct Case {
        const char *file;
        bool reads;
        double x0, y0, x1, y1; // the reading's extent (texts as their insertion points)
    };
    const Case cases[] = {
        {"line_r2000.dwg", true, 50, 50, 100, 100},
        {"text_mtext_attdef_r2000.dwg", true, 0.741265, 1.779430, 4.989536, 5.796287},
        {"testDWG2004.dwg", false, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        const QString path = testfiles::OutsidePath(QStringLiteral("dwg/") + QLatin1String(c.file));
        ASSERT_TRUE(testfiles::Exists(path));
        const std::clock_t started = std::clock(); // processor time: a loaded machine does not count
        DxfLibrary lib(false);
        QRect client(0, 0, 320, 240);
        lib.Action(0, &client, nullptr, 0);
        const int handle = lib.DwgOpen(path, nullptr, nullptr);
        EXPECT_LT(double(std::clock() - started) * 1000 / CLOCKS_PER_SEC, testfiles::kReadLimitMs) << c.file;
        EXPECT_EQ(handle != 0, c.reads) << c.file;
        if (!c.reads)
            continue;
        EXPECT_GT(drawtest::InkCount(drawtest::DrawnOnWhite(lib, QSize(320, 240)), 250), 20) << c.file;
        DxfDrawing d;
        ASSERT_TRUE(ReadDwg(path, &d));
        // Texts reach right and up from their insertion points; the points themselves are the reading's.
        const QRectF e = d.Extents();
        const double tol = std::max(c.x1 - c.x0, c.y1 - c.y0) * 0.01;
        EXPECT_NEAR(e.left(), c.x0, tol) << c.file;
        EXPECT_NEAR(e.top(), c.y0, tol) << c.file;
        EXPECT_GE(e.right(), c.x1 - tol) << c.file;
        EXPECT_GE(e.bottom(), c.y1 - tol) << c.file;
    }
    QTemporaryDir dir;
    QFile fake(dir.filePath(QStringLiteral("fake.dwg")));
    ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
    fake.write("AC1015 but nothing else");
    fake.close();
    DxfLibrary lib(false);
    EXPECT_EQ(lib.DwgOpen(fake.fileName(), nullptr, nullptr), 0);
}

} // namespace

namespace {

// dxflib loops for ever on a line of 1,024 characters or more: such lines are cut before it reads them.
TEST(DxfDrawing, LongValueLinesOpenAtOnce) {
    struct Case {
        const char *what;
        QByteArray body;
    };
    const QByteArray t1023(1023, 'x'), t1024(1024, 'x'), t5000(5000, 'y');
    const Case cases[] = {
        {"text of 1,023", "0\nTEXT\n8\n0\n10\n0\n20\n0\n30\n0\n40\n1\n1\n" + t1023 + "\n"},
        {"text of 1,024", "0\nTEXT\n8\n0\n10\n0\n20\n0\n30\n0\n40\n1\n1\n" + t1024 + "\n"},
        {"mtext of 5,000", "0\nMTEXT\n8\n0\n10\n0\n20\n0\n30\n0\n40\n1\n1\n" + t5000 + "\n"},
        {"comment of 5,000", "999\n" + t5000 + "\n0\nTEXT\n8\n0\n10\n0\n20\n0\n30\n0\n40\n1\n1\nshort\n"},
    };
    for (const Case &c : cases) {
        const std::clock_t started = std::clock(); // processor time: a loaded machine does not count
        DxfDrawing d;
        EXPECT_TRUE(d.ReadText(Entities(c.body))) << c.what;
        EXPECT_LT(double(std::clock() - started) * 1000 / CLOCKS_PER_SEC, testfiles::kReadLimitMs) << c.what;
        EXPECT_DOUBLE_EQ(d.Extents().left(), 0) << c.what;
    }
}

// An R2018 MTEXT's embedded object (after group 101) is not the text's position; "\N" and "\P"
// break its lines.
TEST(DxfDrawing, MTextKeepsItsPositionAndBreaksItsLines) {
    const QByteArray mtext =
        "0\nMTEXT\n8\n0\n10\n100\n20\n200\n30\n0\n40\n3\n41\n50\n71\n1\n"
        "1\nexploded\\Nline\\Pthird\n"
        "101\nEmbedded Object\n70\n1\n10\n1\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n40\n0\n41\n0\n";
    DxfDrawing d;
    ASSERT_TRUE(d.ReadText(Entities(mtext)));
    ASSERT_EQ(d.EntityCount(), 1);
    EXPECT_EQ(d.m_entities[0].text, QStringLiteral("exploded\nline\nthird"));
    EXPECT_DOUBLE_EQ(d.m_entities[0].points[0].x(), 100);
    EXPECT_DOUBLE_EQ(d.m_entities[0].points[0].y(), 200);
    EXPECT_DOUBLE_EQ(d.m_entities[0].angle, 0);
    const QRectF e = d.Extents();
    EXPECT_DOUBLE_EQ(e.left(), 100);
    EXPECT_NEAR(e.right(), 100 + 3 * 0.6 * 8, 1e-9);   // the longest line
    EXPECT_NEAR(e.top(), 200 - 2 * 3 * 5.0 / 3, 1e-9); // two more lines below the first
    EXPECT_DOUBLE_EQ(e.bottom(), 203);
}

} // namespace

namespace {

// Every outside DXF with a reference reading and no texts (another reader counts a text as its
// insertion point only): extents within 1 % of the reading's, each opened within a second.
TEST(DxfConformance, ExtentsAgreeWithTheReferenceReadings) {
    const QDir dir(testfiles::OutsidePath(QStringLiteral("dxf")));
    const QStringList files = dir.entryList({"*.dxf", "*.DXF"});
    ASSERT_GE(files.size(), 20);
    const QRegularExpression extentLine(
        QStringLiteral(R"(^Extent: \(([-\d.]+), ([-\d.]+)\) - \(([-\d.]+), ([-\d.]+)\))"),
        QRegularExpression::MultilineOption);
    const QRegularExpression texts(QStringLiteral(R"(\n\s*0\r?\n(M?TEXT|ATTRIB|ATTDEF)\r?\n)"));
    int compared = 0;
    for (const QString &f : files) {
        const QByteArray data = testfiles::Read(dir.filePath(f));
        const std::clock_t started = std::clock(); // processor time: a loaded machine does not count
        DxfDrawing d;
        const bool read = d.ReadText(data);
        EXPECT_LT(double(std::clock() - started) * 1000 / CLOCKS_PER_SEC, testfiles::kReadLimitMs)
            << qPrintable(f);
        QFile ref(dir.filePath(f + QStringLiteral(".ogrinfo.txt")));
        if (!ref.open(QIODevice::ReadOnly))
            continue; // binary DXF: no reading
        const QString reading = QString::fromUtf8(ref.readAll());
        const QRegularExpressionMatch m = extentLine.match(reading);
        if (!m.hasMatch()) {
            EXPECT_FALSE(read) << qPrintable(f) << ": the reading has no features";
            continue;
        }
        // Texts in the file, or labels in the reading.
        if (QString::fromLatin1(data).contains(texts) || reading.contains(QLatin1String("LABEL(")))
            continue;
        ASSERT_TRUE(read) << qPrintable(f);
        const double x0 = m.captured(1).toDouble(), y0 = m.captured(2).toDouble(),
                     x1 = m.captured(3).toDouble(), y1 = m.captured(4).toDouble();
        const double tol = std::max(x1 - x0, y1 - y0) * 0.01 + 1e-6;
        const QRectF e = d.Extents();
        EXPECT_NEAR(e.left(), x0, tol) << qPrintable(f);
        EXPECT_NEAR(e.top(), y0, tol) << qPrintable(f);
        EXPECT_NEAR(e.right(), x1, tol) << qPrintable(f);
        EXPECT_NEAR(e.bottom(), y1, tol) << qPrintable(f);
        ++compared;
    }
    EXPECT_GE(compared, 10);
}

} // namespace
