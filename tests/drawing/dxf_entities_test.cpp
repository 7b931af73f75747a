// What a title block and a drawing's annotations need from the DXF reader, compared with another
// reader's reading of outside files: attribute texts counted and placed, multilines where their
// segments lie, multi-line texts broken to their width, points seen as marks inside the window; and
// the count of what inserts make, taken before they are made.
#include "drawing_test_support.h"

#include "drawing/dxf/dxf_drawing.h"
#include "drawing/dxf/dxf_library.h"
#include "platform/message_box.h"
#include "tests/support/outside_files.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// One feature of a reference reading: its subclasses, the first line of its text, its points (a
// line string per part) and, for a label, the offset of its anchor from its point.
struct Feature {
    QString subclasses, text;
    std::vector<QPolygonF> parts;
    QPointF anchor;
};

std::vector<Feature> ReadFeatures(const QString &file) {
    const QByteArray bytes =
        testfiles::ReadOutside(QStringLiteral("dxf/") + file + QStringLiteral(".ogrinfo.txt"));
    const QString reading = QString::fromUtf8(bytes);
    std::vector<Feature> out;
    const QRegularExpression number(QStringLiteral(R"([-\d.eE+]+)"));
    for (const QString &chunk : reading.split(QStringLiteral("\nOGRFeature(")).mid(1)) {
        Feature f;
        for (const QString &line : chunk.split(QLatin1Char('\n'))) {
            const QString l = line.trimmed();
            if (l.startsWith(QLatin1String("SubClasses (String) = ")))
                f.subclasses = l.mid(22);
            else if (l.startsWith(QLatin1String("Text (String) = ")) && f.text.isEmpty())
                f.text = line.mid(line.indexOf(QLatin1String(" = ")) + 3);
            else if (l.startsWith(QLatin1String("Style = LABEL(")))
                for (const char *axis : {"dx", "dy"}) {
                    const QRegularExpressionMatch m =
                        QRegularExpression(QLatin1String(axis) + QStringLiteral(R"(:([-\d.]+)g)")).match(l);
                    if (m.hasMatch())
                        (axis[1] == 'x' ? f.anchor.rx() : f.anchor.ry()) = m.captured(1).toDouble();
                }
            else if (l.startsWith(QLatin1String("POINT")) || l.startsWith(QLatin1String("LINESTRING")) ||
                     l.startsWith(QLatin1String("MULTILINESTRING"))) {
                const bool z = l.contains(QLatin1String(" Z ("));
                for (const QString &part : l.mid(l.indexOf(QLatin1Char('('))).split(QLatin1String("),("))) {
                    QPolygonF points;
                    for (const QString &point : part.split(QLatin1Char(','))) {
                        std::vector<double> v;
                        for (auto it = number.globalMatch(point); it.hasNext();)
                            v.push_back(it.next().captured().toDouble());
                        if (v.size() >= (z ? 3u : 2u))
                            points << QPointF(v[0], v[1]);
                    }
                    f.parts.push_back(points);
                }
            }
        }
        out.push_back(f);
    }
    return out;
}

DxfDrawing ReadOutsideDxf(const char *name) {
    DxfDrawing d;
    EXPECT_TRUE(d.ReadText(testfiles::ReadOutside(QStringLiteral("dxf/") + QLatin1String(name)))) << name;
    return d;
}

struct AttributeCase {
    const char *file;
    int attributes; // in the reference reading
};

class AttributeTexts : public testing::TestWithParam<AttributeCase> {};

// Every attribute of the reading is drawn once, with its text, where the reading puts it; the
// copies of a MINSERT each have their own.
TEST_P(AttributeTexts, AreCountedAndPlacedAsTheReadingHasThem) {
    const AttributeCase &c = GetParam();
    std::vector<Feature> reference;
    for (const Feature &f : ReadFeatures(QLatin1String(c.file)))
        if (f.subclasses.contains(QLatin1String("AcDbAttribute")))
            reference.push_back(f);
    ASSERT_EQ(int(reference.size()), c.attributes);
    const DxfDrawing d = ReadOutsideDxf(c.file);
    std::vector<const DxfEntity *> ours;
    for (const DxfEntity &e : d.m_entities)
        if (e.kind == DxfEntity::Text && std::any_of(reference.begin(), reference.end(),
                                                     [&](const Feature &f) { return f.text == e.text; }))
            ours.push_back(&e);
    EXPECT_EQ(int(ours.size()), c.attributes);
    for (const Feature &f : reference) {
        ASSERT_EQ(f.parts.size(), 1u);
        const QPointF at = f.parts[0].front() + f.anchor;
        const auto match = std::find_if(ours.begin(), ours.end(), [&](const DxfEntity *e) {
            return e->text == f.text && std::hypot(e->points[0].x() - at.x(), e->points[0].y() - at.y()) <
                                            1e-4; // the anchor has six digits
        });
        ASSERT_NE(match, ours.end()) << qPrintable(f.text) << " at " << at.x() << ", " << at.y();
        ours.erase(match); // each of ours answers one of the reading's
    }
}

INSTANTIATE_TEST_SUITE_P(Dxf, AttributeTexts,
                         testing::Values(AttributeCase{"multi_insert_with_attribs.dxf", 75},
                                         AttributeCase{"additional-entities.dxf", 8}),
                         [](const auto &info) { return std::to_string(info.index); });

// The reading's multiline segments are ours (dashes and gaps of each element, the closing segment
// of a closed one), and the drawing's extents are the reading's.
TEST(DxfMultiline, SegmentsAndExtentsAreTheReadings) {
    const DxfDrawing d = ReadOutsideDxf("additional-entities.dxf");
    int segments = 0;
    for (const Feature &f : ReadFeatures(QStringLiteral("additional-entities.dxf"))) {
        if (!f.subclasses.contains(QLatin1String("AcDbMline")))
            continue;
        for (const QPolygonF &part : f.parts) {
            ASSERT_EQ(part.size(), 2);
            ++segments;
            const bool found = std::any_of(d.m_entities.begin(), d.m_entities.end(), [&](const DxfEntity &e) {
                if (e.kind != DxfEntity::Polyline || e.points.size() != 2)
                    return false;
                const auto near = [](QPointF a, QPointF b) {
                    return std::hypot(a.x() - b.x(), a.y() - b.y()) < 1e-6;
                };
                return (near(e.points[0], part[0]) && near(e.points[1], part[1])) ||
                       (near(e.points[0], part[1]) && near(e.points[1], part[0]));
            });
            EXPECT_TRUE(found) << part[0].x() << ", " << part[0].y() << " to " << part[1].x() << ", "
                               << part[1].y();
        }
    }
    EXPECT_EQ(segments, 26);
    // Extent: (-3.922323, -2.559159) - (200.000000, 321.804604); the attribute texts lie inside.
    const QRectF e = d.Extents();
    const double tol = 3.24;
    EXPECT_NEAR(e.left(), -3.922323, tol);
    EXPECT_NEAR(e.top(), -2.559159, tol);
    EXPECT_NEAR(e.right(), 200, tol);
    EXPECT_NEAR(e.bottom(), 321.804604, tol);
}

// A multi-line text wider than its reference width is broken at spaces into lines that fill it,
// standing by its attachment point (here bottom left, on the leader's landing); texts of the
// drawing's style are as narrow as the style makes them.
TEST(DxfWrappedText, FillsItsWidthAndStandsOnItsAttachmentPoint) {
    const DxfDrawing d = ReadOutsideDxf("leader-mleader.dxf");
    const auto it = std::find_if(d.m_entities.begin(), d.m_entities.end(), [](const DxfEntity &e) {
        return e.kind == DxfEntity::Text && e.text.startsWith(QLatin1String("I want to put"));
    });
    ASSERT_NE(it, d.m_entities.end());
    // The whole text, its first chunk (group 3) and its last, in more lines than its four paragraphs.
    EXPECT_TRUE(it->text.endsWith(QLatin1String("and more"))) << qPrintable(it->text);
    EXPECT_GT(it->text.count(QLatin1Char('\n')), 3);
    DxfDrawing alone;
    alone.m_layers = d.m_layers;
    alone.m_entities = {*it};
    ASSERT_TRUE(alone.Measured());
    const QRectF box = alone.Extents();
    const double width = 122.2726251124662; // the MTEXT's group 41
    EXPECT_LE(box.width(), width * 1.01);
    EXPECT_GE(box.width(), width * 0.85);
    // The reading's point of the text is its attachment point: the box's bottom left.
    const Feature reading = [] {
        for (const Feature &f : ReadFeatures(QStringLiteral("leader-mleader.dxf")))
            if (f.text.startsWith(QLatin1String("I want to put")))
                return f;
        return Feature{};
    }();
    ASSERT_EQ(reading.parts.size(), 1u);
    EXPECT_NEAR(box.left(), reading.parts[0].front().x(), 1e-9);
    EXPECT_NEAR(box.top(), reading.parts[0].front().y(), 1e-9); // the box's lowest y
    // A text in the drawing's narrow style (width factor 0.4) is measured that narrow.
    const auto narrow = std::find_if(d.m_entities.begin(), d.m_entities.end(), [](const DxfEntity &e) {
        return e.kind == DxfEntity::Text && e.text.startsWith(QLatin1String("wwmhy"));
    });
    ASSERT_NE(narrow, d.m_entities.end());
    EXPECT_DOUBLE_EQ(narrow->stretch, 0.4);
}

// The inked pixels' bounding rectangle.
QRect InkBox(const QImage &image) {
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 200)
                box |= QRect(x, y, 1, 1);
    return box;
}

// A drawing of two points only: each a dot a few pixels across, inside the window.
TEST(DxfPoints, ShowAsDotsInsideTheWindow) {
    DxfLibrary lib(false);
    QRect client(0, 0, 320, 240);
    lib.Action(0, &client, nullptr, 0);
    ASSERT_NE(lib.DwgOpen(testfiles::OutsidePath(QStringLiteral("dxf/entities_only.dxf")), nullptr, nullptr),
              0);
    const QImage image = drawtest::DrawnOnWhite(lib, client.size());
    const QRect left = InkBox(image.copy(0, 0, 160, 240)), right = InkBox(image.copy(160, 0, 160, 240));
    for (const QRect &dot : {left, right.translated(160, 0)}) {
        ASSERT_FALSE(dot.isEmpty());
        EXPECT_GE(dot.width(), 3);
        EXPECT_LE(dot.width(), 6);
        EXPECT_GE(dot.height(), 3);
        EXPECT_GT(dot.left(), 0);
        EXPECT_LT(dot.right(), client.width() - 1);
    }
}

struct PointStyle {
    const char *name;
    int mode;
    double size;
    int across; // the mark's size in pixels: 0 none; within 2 pixels
};

class DxfPointStyle : public testing::TestWithParam<PointStyle> {};

// The header's PDMODE and PDSIZE: a mark of the size asked (a negative size is a per cent of the
// view's height, 240 pixels here; 0 five per cent).
TEST_P(DxfPointStyle, MarksAsTheHeaderSays) {
    const PointStyle &s = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("points.dxf"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("0\nSECTION\n2\nHEADER\n9\n$PDMODE\n70\n" + QByteArray::number(s.mode) + "\n9\n$PDSIZE\n40\n" +
            QByteArray::number(s.size) +
            "\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
            "0\nPOINT\n8\n0\n10\n0\n20\n0\n30\n0\n0\nPOINT\n8\n0\n10\n100\n20\n100\n30\n0\n"
            "0\nENDSEC\n0\nEOF\n");
    f.close();
    DxfLibrary lib(false);
    QRect client(0, 0, 240, 240);
    lib.Action(0, &client, nullptr, 0);
    ASSERT_NE(lib.DwgOpen(path, nullptr, nullptr), 0);
    // The mark of the first point, once zoomed out to leave it alone near the middle.
    QPoint centre(120, 120);
    lib.Action(2, nullptr, &centre, 0.25);
    QPoint first(0, 1024); // the drawing's bottom left, in 1/1024 of it
    lib.Action(5, nullptr, &first, 0);
    const QImage image = drawtest::DrawnOnWhite(lib, client.size());
    const QRect mark = InkBox(image.copy(first.x() - 30, first.y() - 30, 61, 61));
    if (s.across == 0) {
        EXPECT_TRUE(mark.isEmpty()) << s.name;
        return;
    }
    ASSERT_FALSE(mark.isEmpty()) << s.name;
    EXPECT_NEAR(mark.width(), s.across, 2) << s.name;
    EXPECT_NEAR(mark.height(), s.across, 2) << s.name;
}

INSTANTIATE_TEST_SUITE_P(Dxf, DxfPointStyle,
                         testing::Values(PointStyle{"dot", 0, 0, 5}, PointStyle{"nothing", 1, 0, 0},
                                         PointStyle{"crossOfFivePerCent", 2, 0, 13},
                                         PointStyle{"xOfTenPerCent", 3, -10, 25},
                                         PointStyle{"squareOfTwentyPerCent", 65, -20, 49}),
                         [](const auto &info) { return std::string(info.param.name); });

struct Expansion {
    const char *name;
    int levels;     // of MINSERTs above a block of one line
    int side;       // each MINSERT `side` x `side`
    long long made; // entities with every insert expanded (when not over the budget)
};

class DxfExpansion : public testing::TestWithParam<Expansion> {};

// What inserts of inserts make is counted before they are made: within the budget exactly, beyond
// it the drawing opens drawn in part, said once.
TEST_P(DxfExpansion, IsCountedBeforeItIsMade) {
    const Expansion &c = GetParam();
    QByteArray blocks = "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n2\nB0\n70\n0\n10\n0\n20\n0\n30\n0\n"
                        "0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n1\n21\n1\n31\n0\n0\nENDBLK\n";
    const auto minsert = [&](int level) {
        return "0\nINSERT\n8\n0\n2\nB" + QByteArray::number(level) + "\n10\n0\n20\n0\n30\n0\n70\n" +
               QByteArray::number(c.side) + "\n71\n" + QByteArray::number(c.side) + "\n44\n2\n45\n2\n";
    };
    for (int level = 1; level < c.levels; ++level)
        blocks += "0\nBLOCK\n8\n0\n2\nB" + QByteArray::number(level) + "\n70\n0\n10\n0\n20\n0\n30\n0\n" +
                  minsert(level - 1) + "0\nENDBLK\n";
    const QByteArray text =
        blocks + "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + minsert(c.levels - 1) + "0\nENDSEC\n0\nEOF\n";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("nested.dxf"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    f.close();
    MessageBoxRecorder boxes;
    DxfLibrary lib(false);
    ASSERT_NE(lib.DwgOpen(path, nullptr, nullptr), 0);
    const DxfDrawing &d = *lib.Drawing();
    if (c.made > 0) {
        EXPECT_EQ(d.ExpandedCount(), c.made);
        EXPECT_FALSE(d.Partial());
        EXPECT_TRUE(boxes.texts().isEmpty());
        return;
    }
    EXPECT_TRUE(d.Partial());
    EXPECT_GT(d.ExpandedCount(), DxfDrawing::MaxDrawn);
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts().front().contains(QLatin1String("nested.dxf")));
    // Drawn as far as the budget goes, again and again without another word.
    EXPECT_GT(drawtest::InkCount(drawtest::DrawnOnWhite(lib, QSize(200, 150)), 200), 100);
    drawtest::DrawnOnWhite(lib, QSize(200, 150));
    EXPECT_EQ(boxes.texts().size(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Dxf, DxfExpansion,
    testing::Values(Expansion{"oneLevel", 1, 10, 200},            // 100 inserts of a block of one line
                    Expansion{"twoLevels", 2, 10, 20'100},        // 100 x (1 + 200)
                    Expansion{"threeLevelsOf9", 3, 9, 1'069'524}, // 81 x (1 + 81 x (1 + 162))
                    Expansion{"threeLevelsOf10", 3, 10, 0},       // 2,010,100: over
                    Expansion{"threeLevelsOf100", 3, 100, 0}),    // a million million
    [](const auto &info) { return std::string(info.param.name); });

// A count an entity states is a bound, not a reason to drop what it holds: a count above the items
// held is lowered to them and the entity read; only what would pass the budget leaves an entity out,
// and only then does the drawing show in part.
struct StatedCount {
    const char *name;
    QByteArray entities; // after a line
    int read;            // entities read, the line's among them
    int points;          // at least, of the second entity; 0: it is refused
};

void PrintTo(const StatedCount &c, std::ostream *os) {
    *os << c.name;
}

class DxfStatedCounts : public testing::TestWithParam<StatedCount> {};

TEST_P(DxfStatedCounts, BoundWhatIsReadWithoutDroppingWhatIsHeld) {
    const StatedCount &c = GetParam();
    const QByteArray dxf = "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n10\n21\n10\n" +
                           c.entities + "0\nENDSEC\n0\nEOF\n";
    DxfDrawing d;
    ASSERT_TRUE(d.ReadText(dxf));
    EXPECT_EQ(d.EntityCount(), c.read);
    EXPECT_EQ(d.Partial(), c.points == 0);
    EXPECT_EQ(d.Refused(), c.points == 0 ? 1 : 0);
    if (c.points > 0 && d.EntityCount() > 1) {
        EXPECT_GE(d.m_entities[1].points.size(), c.points);
    }
}

// A closed spline of 7 control points and 5 fit points that states 11 knots and stores none.
const QByteArray kSplineWithoutItsKnots = [] {
    QByteArray s = "0\nSPLINE\n8\n0\n70\n11\n71\n3\n72\n11\n73\n7\n74\n5\n";
    for (int i = 0; i < 7; ++i)
        s += "10\n" + QByteArray::number(10 * std::cos(i * 0.9)) + "\n20\n" +
             QByteArray::number(10 * std::sin(i * 0.9)) + "\n30\n0\n";
    for (int i = 0; i < 5; ++i)
        s += "11\n" + QByteArray::number(8 * std::cos(i * 1.2)) + "\n21\n" +
             QByteArray::number(8 * std::sin(i * 1.2)) + "\n31\n0\n";
    return s;
}();

// A spline of a thousand knots that states their count five thousand times: dxflib would make and
// clear an array of a thousand knots each time.
const QByteArray kKnotsRestated = [] {
    QByteArray s = "0\nSPLINE\n8\n0\n70\n8\n71\n3\n" + QByteArray("72\n1000\n").repeated(5000) + "73\n4\n";
    for (int i = 0; i < 1000; ++i)
        s += "40\n" + QByteArray::number(i) + "\n";
    for (int i = 0; i < 4; ++i)
        s += "10\n" + QByteArray::number(i) + "\n20\n0\n30\n0\n";
    return s;
}();

INSTANTIATE_TEST_SUITE_P(
    Dxf, DxfStatedCounts,
    testing::Values(
        // Drawn through the clamped uniform knots of its control points: more points than them.
        StatedCount{"splineStatingKnotsItDoesNotStore", kSplineWithoutItsKnots, 2, 8},
        StatedCount{"polylineStatingHalfAGigaVertices",
                    "0\nLWPOLYLINE\n8\n0\n90\n536870912\n70\n0\n10\n1\n20\n1\n10\n2\n20\n2\n", 2, 2},
        StatedCount{"leaderStatingTwoGigaVertices",
                    "0\nLEADER\n8\n0\n76\n2000000000\n10\n0\n20\n0\n10\n5\n20\n5\n", 2, 2},
        StatedCount{"countRestatedPastTheBudget", kKnotsRestated, 1, 0}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace

namespace {

// A text's codes drawn as the symbols and formatting they stand for, not as characters: each row's
// `gdal` is the text GDAL's DXF driver (3.6) gives for the same string; `ours` differs where noted.
struct TextCodes {
    const char *name;
    const char *kind; // MTEXT or TEXT
    const char *raw;
    const char *gdal;
    const char *ours = nullptr;  // when not GDAL's
    const char *lines = nullptr; // the lines each character is drawn with: u under, o over, k struck
};

// A text's marks as a row writes them.
std::string LinesOf(const DxfEntity &e) {
    std::string out;
    for (char m : e.marks)
        out += m == 0                          ? ' '
               : m == DxfEntity::Underline     ? 'u'
               : m == DxfEntity::Overline      ? 'o'
               : m == DxfEntity::StrikeThrough ? 'k'
                                               : '*';
    return out;
}

void PrintTo(const TextCodes &c, std::ostream *os) {
    *os << c.name;
}

class DxfTextCodes : public testing::TestWithParam<TextCodes> {};

TEST_P(DxfTextCodes, AreDrawnAsWhatTheyStandFor) {
    const TextCodes &c = GetParam();
    const QByteArray dxf = QByteArray("0\nSECTION\n2\nENTITIES\n0\n") + c.kind +
                           "\n8\n0\n10\n0\n20\n0\n40\n1\n1\n" + c.raw + "\n0\nENDSEC\n0\nEOF\n";
    DxfDrawing d;
    ASSERT_TRUE(d.ReadText(dxf));
    ASSERT_EQ(d.m_entities.size(), 1u);
    EXPECT_EQ(d.m_entities[0].text, QString::fromUtf8(c.ours ? c.ours : c.gdal));
    EXPECT_EQ(LinesOf(d.m_entities[0]), c.lines ? c.lines : "");
}

// The switches' lines are drawn: a text with them shows more ink than the same text without,
// and the lines lie under, over or through its letters.
TEST(DxfTextLines, AreDrawnWithTheirText) {
    const auto rows = [](const char *raw) {
        const QByteArray dxf =
            QByteArray("0\nSECTION\n2\nENTITIES\n0\nMTEXT\n8\n0\n10\n0\n20\n0\n40\n10\n1\n") + raw +
            "\n0\nENDSEC\n0\nEOF\n";
        DxfDrawing d;
        EXPECT_TRUE(d.ReadText(dxf));
        QImage image(400, 200, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        // Ten units a line of text tall: 40 pixels, its baseline at y 120.
        d.Paint(painter, QTransform(4, 0, 0, -4, 20, 120), false);
        painter.end();
        std::vector<int> inked(200, 0);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 400; ++x)
                inked[std::size_t(y)] += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
        return inked;
    };
    const std::vector<int> plain = rows("xxxx"), under = rows("\\Lxxxx"), over = rows("\\Oxxxx"),
                           struck = rows("\\Kxxxx");
    // A row of ink as wide as the text where the plain text has little.
    const auto ruled = [&](const std::vector<int> &lined, int from, int to) {
        for (int y = from; y < to; ++y)
            if (lined[std::size_t(y)] > 40 && lined[std::size_t(y)] > plain[std::size_t(y)] + 30)
                return true;
        return false;
    };
    EXPECT_TRUE(ruled(under, 120, 130)) << "underline below the baseline";
    EXPECT_TRUE(ruled(over, 80, 100)) << "overline above the letters";
    EXPECT_TRUE(ruled(struck, 100, 120)) << "strike-through across the letters";
    EXPECT_FALSE(ruled(under, 80, 118)) << "no other line";
}

INSTANTIATE_TEST_SUITE_P(
    Dxf, DxfTextCodes,
    testing::Values(
        TextCodes{"underlineSwitches", "MTEXT", "\\LUnder\\l line", "Under line", nullptr, "uuuuu     "},
        TextCodes{"overlineSwitches", "MTEXT", "\\OOver\\o line", "Over line", nullptr, "oooo     "},
        TextCodes{"strikeSwitches", "MTEXT", "\\KStrike\\k line", "Strike line", nullptr, "kkkkkk     "},
        TextCodes{"switchInGroup", "MTEXT", "{\\LA}B", "AB", nullptr, "u "},
        TextCodes{"lowerSwitchAlone", "MTEXT", "\\ln lower", "n lower"},
        TextCodes{"fontWithItsArguments", "MTEXT", "{\\fArial|b1|i0|c0|p34;Bold} text", "Bold text"},
        TextCodes{"twoFonts", "MTEXT", "\\fArial;x\\fTimes New Roman|b0;y", "xy"},
        TextCodes{"paragraphIndents", "MTEXT", "\\pxi-3,l3,t4;Para", "Para"},
        TextCodes{"colours", "MTEXT", "\\C1;Red \\c255;x", "Red x"},
        TextCodes{"heightWidthSlantTrackAlign", "MTEXT",
                  "\\H2.5x;big\\W0.8;wide\\Q15;slant\\T1.1;track\\A1;align", "bigwideslanttrackalign"},
        // GDAL joins the parts and loses the character after the stack ("A 12B"); ours keeps both.
        TextCodes{"stackedFraction", "MTEXT", "A \\S1/2; B", "A 12B", "A 1/2 B"},
        TextCodes{"stackedDiagonal", "MTEXT", "A \\S1#2; B", "A 12B", "A 1/2 B"},
        // GDAL takes the tolerance's "^2" for a caret code ("A 1rB").
        TextCodes{"stackedTolerance", "MTEXT", "A \\S1^2; B", "A 1rB", "A 1/2 B"},
        // Escapes and "%%" codes inside a stack are decoded in both parts; "^ " parts them as "^" does.
        TextCodes{"stackWithEscapes", "MTEXT", "{\\H0.7x;\\Sab\\/c\\~d%%p^ ef\\^ g.h\\#i;}",
                  "ab/c~d\xC2\xB1"
                  "ef^g.h#i",
                  "ab/c~d\xC2\xB1/ef^g.h#i"},
        TextCodes{"stackWithSymbol", "MTEXT", "{\\S3%%p#4;}",
                  "3\xC2\xB1"
                  "4",
                  "3\xC2\xB1/4"},
        TextCodes{"hardSpace", "MTEXT", "A\\~B", "A B"},
        TextCodes{"paragraph", "MTEXT", "One\\PTwo", "One\nTwo"},
        // A column break: GDAL leaves it; ours starts a new line as before.
        TextCodes{"columnBreak", "MTEXT", "One\\NTwo", "One\\NTwo", "One\nTwo"},
        TextCodes{"escapedBackslashAndBraces", "MTEXT", "a\\\\b\\{c\\}d", "a\\b{c}d"},
        TextCodes{"unicode", "MTEXT", "\\U+00B0deg",
                  "\xC2\xB0"
                  "deg"},
        TextCodes{"codeWithoutItsEnd", "MTEXT", "\\H2xABC", ""},
        TextCodes{"degree", "MTEXT", "45%%d angle", "45\xC2\xB0 angle"},
        TextCodes{"plusMinus", "MTEXT", "%%p0.5",
                  "\xC2\xB1"
                  "0.5"},
        TextCodes{"diameter", "MTEXT", "%%c20",
                  "\xE2\x8C\x80"
                  "20"},
        TextCodes{"symbolsInCapitals", "MTEXT", "%%D %%P %%C", "\xC2\xB0 \xC2\xB1 \xE2\x8C\x80"},
        TextCodes{"underlineKeptInMtext", "MTEXT", "%%uU%%u", "%%uU%%u"},
        TextCodes{"overlineKeptInMtext", "MTEXT", "%%oO%%o", "%%oO%%o"},
        TextCodes{"caretTab", "MTEXT", "A^IB", "A\tB"}, TextCodes{"caretLineFeed", "MTEXT", "A^JB", "A\nB"},
        TextCodes{"caretSpace", "MTEXT", "A^ B", "A^B"},
        TextCodes{"textUnderline", "TEXT", "%%uU%%u", "U", nullptr, "u"},
        TextCodes{"textOverline", "TEXT", "%%oO%%o", "O", nullptr, "o"},
        TextCodes{"textStruck", "TEXT", "%%kK%%k k", "K k", nullptr, "k  "},
        TextCodes{"switchOffInGroup", "MTEXT", "\\LA{\\lB}C", "ABC", nullptr, "u u"},
        TextCodes{"textDegree", "TEXT", "45%%d angle", "45\xC2\xB0 angle"},
        TextCodes{"textDiameter", "TEXT", "%%c20",
                  "\xE2\x8C\x80"
                  "20"},
        TextCodes{"textCaret", "TEXT", "A^IB", "A\tB"},
        TextCodes{"textKeepsBackslashes", "TEXT", "\\LUnder\\l line", "\\LUnder\\l line"},
        TextCodes{"textKeepsBraces", "TEXT", "{\\fArial|b1;Bold} text", "{\\fArial|b1;Bold} text"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
