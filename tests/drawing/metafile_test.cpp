// Metafile drawings: the "QQ" wrapper in both forms, the record player against outside
// metafiles, the mapping filter and the view's fit and zoom arithmetic.
#include "reader_conformance.h"

#include "drawing/wmf/meta_view.h"
#include "drawing/wmf/metafile_reader.h"
#include "drawing/wmf/wmf_player.h"
#include "tests/support/outside_files.h"

#include <QFile>
#include <QGuiApplication>
#include <QtEndian>

namespace {

// Texts need the font database, which needs the application object.

using testfiles::ReadOutside;

void Put16(QByteArray &d, int at, int v) {
    qToLittleEndian<qint16>(qint16(v), d.data() + at);
}
void Put32(QByteArray &d, int at, qint32 v) {
    qToLittleEndian<qint32>(v, d.data() + at);
}

// The 76-byte form around a metafile.
QByteArray Wrap76(const QByteArray &wmf, int l, int t, int r, int b) {
    QByteArray d(76, '\0');
    d[0] = 'Q';
    d[1] = 'Q';
    Put16(d, 2, 1);
    Put32(d, 8, l);
    Put32(d, 12, t);
    Put32(d, 16, r);
    Put32(d, 20, b);
    Put32(d, 56, 1000);
    return d + wmf;
}

QByteArray Wrap48(const QByteArray &wmf, int l, int t, int r, int b) {
    QByteArray d(48, '\0');
    d[0] = 'Q';
    d[1] = 'Q';
    Put16(d, 6, l);
    Put16(d, 8, t);
    Put16(d, 10, r);
    Put16(d, 12, b);
    Put16(d, 30, 1000);
    d += wmf;
    // The marker of the short form: a non-zero value where the long form's last fields lie.
    if (d.size() < 68)
        d.resize(68, '\0');
    if (qFromLittleEndian<qint32>(d.constData() + 64) == 0)
        return {};
    return d;
}

// A placeable outside metafile as a "QQ" drawing with the placeable box.
QByteArray FromPlaceable(const QByteArray &file) {
    const auto s16 = [&](int at) { return int(qFromLittleEndian<qint16>(file.constData() + at)); };
    return Wrap76(file.mid(22), s16(6), s16(8), s16(10), s16(12));
}

// A small metafile of records written here.
class Wmf {
public:
    Wmf &Rec(int fn, std::initializer_list<int> words) {
        const int size = 3 + int(words.size());
        QByteArray r(6, '\0');
        Put32(r, 0, size);
        Put16(r, 4, fn);
        for (int w : words) {
            QByteArray x(2, '\0');
            Put16(x, 0, w);
            r += x;
        }
        m_body += r;
        return *this;
    }
    QByteArray Bytes() const {
        QByteArray h(18, '\0');
        Put16(h, 0, 1);
        Put16(h, 2, 9);
        Put16(h, 4, 0x300);
        QByteArray eof(6, '\0');
        Put32(eof, 0, 3);
        return h + m_body + eof;
    }

private:
    QByteArray m_body;
};

// A black box filling the left half of a 1000 x 500 box, with a red pen and brush.
Wmf Boxes() {
    Wmf w;
    w.Rec(0x02FA, {0, 0, 0, 0, 0})      // pen: solid black, width 0
        .Rec(0x02FC, {0, 0, 0, 0})      // brush: solid black
        .Rec(0x012D, {0})               // select pen
        .Rec(0x012D, {1})               // select brush
        .Rec(0x041B, {500, 500, 0, 0}); // rectangle 0,0 - 500,500
    return w;
}

QImage RenderView(MetafileReader &r, QSize client) {
    QImage out(client, QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter p(&out);
    r.Paint(p, client, nullptr);
    return out;
}

// ---- the suite every reader passes, on outside metafiles ----

// `flipped`: the file sets a window with its y axis upwards, which the view's mapping overrides, so
// the drawing shows upside down against a reader that follows the file's own mapping.
conformance::ReaderSample OutsideSample(const char *name, double tolerance, bool flipped = false) {
    conformance::ReaderSample s;
    s.name = name;
    s.drawingType = DrawingMetafile;
    const QByteArray file = ReadOutside(QStringLiteral("wmf/%1.wmf").arg(QLatin1String(name)));
    if (file.size() < 22)
        return s; // the failure names the file
    s.data = FromPlaceable(file);
    const auto s16 = [&](int at) { return int(qFromLittleEndian<qint16>(file.constData() + at)); };
    s.extents = QSizeF(s16(10) - s16(6), s16(12) - s16(8));
    const QImage ref =
        testfiles::ReadOutsideImage(QStringLiteral("wmf/%1.wmf.imagemagick.png").arg(QLatin1String(name)));
    QImage flat(ref.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter(&flat).drawImage(0, 0, ref);
    s.reference = flipped ? flat.mirrored(false, true) : flat;
    s.tolerance = tolerance;
    // Boxes of width or height 0 and turned over.
    QByteArray zero = s.data;
    Put32(zero, 16, s16(6));
    s.hostile.push_back(zero);
    QByteArray turned = s.data;
    Put32(turned, 20, s16(8) - 5);
    s.hostile.push_back(turned);
    // Records claiming more than the data holds, and an object table filled to the brim.
    QByteArray huge = s.data;
    Put32(huge, 76 + 18, 0x7fffffff);
    s.hostile.push_back(huge);
    return s;
}

using conformance::ReaderConformance;

// Mean grey difference to the reference decode, on a 0..255 scale. The clip-art is fine hatching:
// its turned-over reference lies about a pixel off ours, which alone costs some 29. Small text
// differs by its font.
using conformance::SampleSource;
// empty-polygon-close fills white polygons on the white page; its reference is white too.
conformance::ReaderSample BlankSample(const char *name) {
    conformance::ReaderSample s = OutsideSample(name, 0);
    s.blank = true;
    return s;
}

// drawing.wmf: one red polygon (a circle) with a black pen 13 units wide, reaching beyond the
// placeable box, which the view shows cut there. Its reference is fitted to the drawing's own bounds
// instead, so the polygon is drawn here from the file's points onto the box.
conformance::ReaderSample CutCircleSample() {
    conformance::ReaderSample s = OutsideSample("drawing", 12);
    const QByteArray file = ReadOutside(QStringLiteral("wmf/drawing.wmf"));
    QPolygonF polygon;
    for (qsizetype at = 22 + 18; at + 8 <= file.size();) {
        const qint32 words = qFromLittleEndian<qint32>(file.constData() + at);
        const int fn = qFromLittleEndian<quint16>(file.constData() + at + 4);
        if (words < 3 || fn == 0)
            break;
        if (fn == 0x0324) {
            const int n = qFromLittleEndian<qint16>(file.constData() + at + 6);
            for (int i = 0; i < n && at + 12 + 4 * i <= file.size(); ++i)
                polygon << QPointF(qFromLittleEndian<qint16>(file.constData() + at + 8 + 4 * i),
                                   qFromLittleEndian<qint16>(file.constData() + at + 10 + 4 * i));
        }
        at += 2 * qsizetype(words);
    }
    EXPECT_GT(polygon.size(), 60);
    s.reference.fill(Qt::white);
    QPainter p(&s.reference);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(s.reference.width() / s.extents.width(), s.reference.height() / s.extents.height());
    p.setPen(QPen(Qt::black, 13));
    p.setBrush(Qt::red);
    p.drawPolygon(polygon);
    return s;
}

// A plain metafile (no placeable header) after a "QQ" wrapper holding its window's size; no
// reference reading exists.
conformance::ReaderSample PlainSample() {
    conformance::ReaderSample s;
    s.name = "61338";
    s.drawingType = DrawingMetafile;
    const QByteArray plain = ReadOutside(QStringLiteral("wmf/61338.wmf"));
    if (plain.isEmpty())
        return s;
    s.data = Wrap76(plain, 0, 0, 102, 67);
    s.extents = QSizeF(102, 67);
    return s;
}

INSTANTIATE_TEST_SUITE_P(
    Metafile, ReaderConformance,
    testing::Values(SampleSource{"santa", [] { return OutsideSample("santa", 35, true); }},
                    SampleSource{"64716_image1", [] { return OutsideSample("64716_image1", 25); }},
                    SampleSource{"testWMF", [] { return OutsideSample("testWMF", 20); }},
                    SampleSource{"drawing", CutCircleSample},
                    SampleSource{"empty_polygon_close", [] { return BlankSample("empty-polygon-close"); }},
                    SampleSource{"61338", PlainSample}),
    conformance::SampleName);

// ---- the wrapper ----

TEST(MetafileHeader, ShortAndLongFormsShowTheSameDrawing) {
    const QByteArray wmf = Boxes().Bytes();
    MetafileReader a, b;
    ASSERT_EQ(a.Open({Wrap76(wmf, 0, 0, 1000, 500), QStringLiteral("a.qq")}), LoadOk);
    const QByteArray shortForm = Wrap48(wmf, 0, 0, 1000, 500);
    ASSERT_FALSE(shortForm.isEmpty());
    ASSERT_EQ(b.Open({shortForm, QStringLiteral("b.qq")}), LoadOk);
    EXPECT_EQ(b.Header().headerSize, 48);
    EXPECT_EQ(b.Header().units, 1000);
    EXPECT_EQ(b.Header().extra[0], 0);
    a.Fit(QSize(200, 200));
    b.Fit(QSize(200, 200));
    EXPECT_EQ(RenderView(a, QSize(200, 200)), RenderView(b, QSize(200, 200)));
    // Stored data always has the long header: the same bytes from the catalogue are not read short.
    MetafileReader c;
    EXPECT_NE(c.Open({shortForm, {}}), LoadOk);
}

TEST(MetafileHeader, RefusesWhatCannotBeShown) {
    const QByteArray wmf = Boxes().Bytes();
    struct Case {
        const char *what;
        QByteArray data;
    };
    const Case cases[] = {
        {"box of width 0", Wrap76(wmf, 10, 0, 10, 500)},
        {"box of height 0", Wrap76(wmf, 0, 7, 1000, 7)},
        {"box turned over", Wrap76(wmf, 1000, 0, 0, 500)},
        {"shorter than its header", Wrap76(wmf, 0, 0, 1000, 500).left(60)},
        {"header only", Wrap76(QByteArray(), 0, 0, 1000, 500)},
        {"no metafile after the header", Wrap76(QByteArray(40, 'x'), 0, 0, 1000, 500)},
    };
    for (const Case &c : cases) {
        MetafileReader r;
        EXPECT_EQ(r.Open({c.data, QStringLiteral("x.qq")}), LoadDamaged) << c.what;
        EXPECT_TRUE(r.Extents().isEmpty()) << c.what;
    }
}

TEST(MetafilePlayer, OwnMappingRecordsAreSkipped) {
    Wmf plain = Boxes();
    Wmf mapped;
    mapped
        .Rec(0x0103, {8})           // map mode anisotropic
        .Rec(0x020B, {-300, -200})  // window origin
        .Rec(0x020C, {20, 10})      // window extent
        .Rec(0x020D, {50, 40})      // viewport origin
        .Rec(0x020E, {7, 3})        // viewport extent
        .Rec(0x0410, {1, 2, 1, 3})  // scale window extent
        .Rec(0x0412, {1, 4, 1, 5}); // scale viewport extent
    const QByteArray body = Boxes().Bytes();
    // Splice the mapping records in front of the drawing records.
    const QByteArray mappedBytes = mapped.Bytes();
    const QByteArray combined = mappedBytes.left(mappedBytes.size() - 6) + body.mid(18);
    MetafileReader a, b;
    ASSERT_EQ(a.Open({Wrap76(body, 0, 0, 1000, 500), {}}), LoadOk);
    ASSERT_EQ(b.Open({Wrap76(combined, 0, 0, 1000, 500), {}}), LoadOk);
    a.Fit(QSize(300, 300));
    b.Fit(QSize(300, 300));
    const QImage ia = RenderView(a, QSize(300, 300)), ib = RenderView(b, QSize(300, 300));
    EXPECT_EQ(ia, ib);
    // The box fills the width and is centred vertically; the black half is the left half.
    EXPECT_EQ(QColor(ia.pixel(10, 150)), QColor(Qt::black));
    EXPECT_EQ(QColor(ia.pixel(290, 150)), QColor(Qt::white));
    EXPECT_EQ(QColor(ia.pixel(10, 40)), QColor(Qt::white));
    for (unsigned fn : {0x0103u, 0x020Bu, 0x020Cu, 0x020Du, 0x020Eu, 0x0410u, 0x0412u})
        EXPECT_TRUE(WmfPlayer::IsMappingRecord(fn)) << fn;
    EXPECT_FALSE(WmfPlayer::IsMappingRecord(0x041B));
}

// ---- the view ----

MetaView WideView() {
    MetaView v;
    v.box[0] = 0;
    v.box[1] = 0;
    v.box[2] = 2000;
    v.box[3] = 1000;
    return v;
}

TEST(MetaView, FitFillsTheWidthAndCentresVertically) {
    MetaView v = WideView();
    v.Fit(QSize(400, 400));
    EXPECT_DOUBLE_EQ(v.scale, 0.2);
    EXPECT_EQ(QRect(QPoint(v.viewport[0], v.viewport[1]), QPoint(v.viewport[2], v.viewport[3])),
              QRect(QPoint(0, 100), QPoint(400, 300)));
    EXPECT_EQ(v.ClientToLogical(200, 200), QPoint(1000, 1000 / 2));
    EXPECT_EQ(v.LogicalToClient(2000, 1000), QPoint(400, 300));
}

TEST(MetaView, ZoomKeepsTheViewOnTheBox) {
    struct Case {
        const char *what;
        QPoint at;
        double factor;
        int steps;
        int winLeft, winRight, vpLeft, vpRight; // horizontal result
    };
    const Case cases[] = {
        // Zooming in near the left edge stops the window at the box's left.
        {"in at the left edge", {2, 200}, 2.0, 1, 0, 1000, 0, 400},
        {"in at the right edge", {398, 200}, 2.0, 1, 1000, 2000, 0, 400},
        {"in at the centre", {200, 200}, 2.0, 1, 500, 1500, 0, 400},
        // Zooming out past the whole box centres it at the smaller scale.
        {"out once", {200, 200}, 0.5, 1, 0, 2000, 100, 300},
        {"in then out again", {2, 200}, 2.0, -1, 0, 2000, 0, 400},
    };
    for (const Case &c : cases) {
        MetaView v = WideView();
        v.Fit(QSize(400, 400));
        if (c.steps > 0) {
            v.ZoomAbout(c.at, c.factor, QSize(400, 400));
        } else {
            v.ZoomAbout(c.at, 2.0, QSize(400, 400));
            v.ZoomAbout(c.at, 0.5, QSize(400, 400));
        }
        EXPECT_EQ(v.window[0], c.winLeft) << c.what;
        EXPECT_EQ(v.window[2], c.winRight) << c.what;
        EXPECT_EQ(v.viewport[0], c.vpLeft) << c.what;
        EXPECT_EQ(v.viewport[2], c.vpRight) << c.what;
    }
}

TEST(MetaView, ZoomIsBoundedBothWays) {
    MetaView v = WideView();
    v.Fit(QSize(400, 400));
    for (int i = 0; i < 64; ++i)
        v.ZoomAbout(QPoint(200, 200), 2.0, QSize(400, 400));
    EXPECT_LE(v.scale, 400.0);
    EXPECT_GE(v.window[2] - v.window[0], 1);
    EXPECT_GE(v.window[3] - v.window[1], 1);
    for (int i = 0; i < 128; ++i)
        v.ZoomAbout(QPoint(200, 200), 0.5, QSize(400, 400));
    EXPECT_GE(v.scale, 0.2 / 256 - 1e-12);
    EXPECT_EQ(v.window[0], 0);
    EXPECT_EQ(v.window[2], 2000);
}

TEST(MetafileReader, FractionsFollowTheBoxNotTheWindow) {
    MetafileReader r;
    ASSERT_EQ(r.Open({Wrap76(Boxes().Bytes(), 0, 0, 1000, 500), {}}), LoadOk);
    for (QSize client : {QSize(400, 400), QSize(800, 300)}) {
        r.Fit(client);
        const QPointF mid = r.FractionToClient(QPointF(512, 512));
        EXPECT_NEAR(mid.x(), client.width() / 2.0, 1.0);
        EXPECT_NEAR(mid.y(), client.height() / 2.0, 1.0);
        const QPointF back = r.ClientToFraction(r.FractionToClient(QPointF(256, 768)));
        EXPECT_NEAR(back.x(), 256, 4);
        EXPECT_NEAR(back.y(), 768, 4);
    }
}

} // namespace

namespace {

// ---- records beyond plain pens and brushes: pattern brushes, clips, raster operations, blits ----

// A record's words from bytes (little-endian pairs).
std::vector<int> Words(const QByteArray &bytes) {
    std::vector<int> out;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        out.push_back(qFromLittleEndian<qint16>(bytes.constData() + i));
    return out;
}

// An 8 x 8 one-bit bitmap of alternating pixels, black and white, as a packed DIB.
QByteArray CheckerDib() {
    QByteArray d(40 + 8 + 32, '\0');
    Put32(d, 0, 40);
    Put32(d, 4, 8);
    Put32(d, 8, 8);
    Put16(d, 12, 1);
    Put16(d, 14, 1);
    Put32(d, 32, 2);
    Put32(d, 44, 0x00ffffff); // colour 1 white
    for (int y = 0; y < 8; ++y)
        d[48 + 4 * y] = char(y % 2 ? 0x55 : 0xAA);
    return d;
}

class WmfWords : public Wmf {
public:
    WmfWords &RecW(int fn, const std::vector<int> &words) {
        QByteArray r(6, '\0');
        Put32(r, 0, 3 + int(words.size()));
        Put16(r, 4, fn);
        for (int w : words) {
            QByteArray x(2, '\0');
            Put16(x, 0, w);
            r += x;
        }
        m_extra += r;
        return *this;
    }
    QByteArray All() const {
        const QByteArray plain = Bytes();
        return plain.left(plain.size() - 6) + m_extra + plain.right(6);
    }

private:
    QByteArray m_extra;
};

QImage Play(const WmfWords &w) {
    MetafileReader r;
    EXPECT_EQ(r.Open({Wrap76(w.All(), 0, 0, 100, 100), {}}), LoadOk);
    r.Fit(QSize(100, 100));
    return RenderView(r, QSize(100, 100));
}

// Solid black brush (object 0) and a pen that draws nothing (object 1), selected.
WmfWords BlackNoPen() {
    WmfWords w;
    w.RecW(0x02FC, {0, 0, 0, 0}).RecW(0x02FA, {5, 0, 0, 0, 0}).RecW(0x012D, {0}).RecW(0x012D, {1});
    return w;
}

bool Alternates(const QImage &img, QRect inside) {
    int changes = 0, same = 0;
    for (int x = inside.left(); x < inside.right(); ++x) {
        const int y = inside.center().y();
        changes += img.pixel(x, y) != img.pixel(x + 1, y);
        same += img.pixel(x, y) == img.pixel(x + 1, y + 1);
    }
    return changes == inside.width() - 1 && same == inside.width() - 1;
}

TEST(MetafilePlayer, PatternBrushesFillWithTheirBitmap) {
    // From a DIB.
    WmfWords dib;
    std::vector<int> words = {5, 0};
    for (int v : Words(CheckerDib()))
        words.push_back(v);
    dib.RecW(0x0142, words).RecW(0x012D, {0}).RecW(0x041B, {60, 60, 10, 10});
    const QImage a = Play(dib);
    EXPECT_TRUE(Alternates(a, QRect(20, 20, 20, 20)));
    // From an old one-bit bitmap: 0 the text colour (black), 1 the background (white).
    WmfWords old;
    std::vector<int> ow = {0, 8, 8, 2, 1 | (1 << 8), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int y = 0; y < 8; ++y)
        ow.push_back(y % 2 ? 0x55 : 0xAA);
    old.RecW(0x01F9, ow).RecW(0x012D, {0}).RecW(0x041B, {60, 60, 10, 10});
    EXPECT_TRUE(Alternates(Play(old), QRect(20, 20, 20, 20)));
}

struct ClipCase {
    const char *name;
    std::vector<std::pair<int, std::vector<int>>> records; // after the black brush and null pen
    std::vector<std::pair<QPoint, QRgb>> expect;
};

class MetafileClip : public testing::TestWithParam<ClipCase> {};

// The whole box filled black after the case's records; the pixels as the records leave them.
TEST_P(MetafileClip, FillFollowsTheRecords) {
    WmfWords w = BlackNoPen();
    for (const auto &[fn, words] : GetParam().records)
        w.RecW(fn, words);
    w.RecW(0x041B, {101, 101, -1, -1});
    const QImage img = Play(w);
    for (const auto &[at, colour] : GetParam().expect)
        EXPECT_EQ(QColor(img.pixel(at)), QColor(colour))
            << GetParam().name << " at " << at.x() << "," << at.y();
}

const QRgb kBlack = qRgb(0, 0, 0), kWhite = qRgb(255, 255, 255);

INSTANTIATE_TEST_SUITE_P(
    Records, MetafileClip,
    testing::Values(ClipCase{"intersect",
                             {{0x0416, {50, 50, 0, 0}}},
                             {{{25, 25}, kBlack}, {{75, 75}, kWhite}, {{75, 25}, kWhite}}},
                    ClipCase{"exclude",
                             {{0x0415, {40, 40, 20, 20}}},
                             {{{30, 30}, kWhite}, {{10, 10}, kBlack}, {{60, 60}, kBlack}}},
                    // Region object 2: one scan of rows 60-90, columns 10-30.
                    ClipCase{"region",
                             {{0x06FF, {0, 6, 0, 0, 0, 1, 2, 10, 60, 30, 90, 2, 60, 90, 10, 30, 2}},
                              {0x012C, {2}}},
                             {{{20, 70}, kBlack}, {{50, 70}, kWhite}, {{20, 40}, kWhite}}},
                    ClipCase{"regionDropped",
                             {{0x06FF, {0, 6, 0, 0, 0, 1, 2, 10, 60, 30, 90, 2, 60, 90, 10, 30, 2}},
                              {0x012C, {2}},
                              {0x012C, {9}}},
                             {{{50, 50}, kBlack}}},
                    ClipCase{"clipSavedAndRestored",
                             {{0x001E, {}}, {0x0416, {10, 10, 0, 0}}, {0x0127, {-1}}},
                             {{{50, 50}, kBlack}}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(MetafilePlayer, RasterOperationsCombineWithThePage) {
    // Black over all, then the left half inverted.
    WmfWords inv = BlackNoPen();
    inv.RecW(0x041B, {101, 101, -1, -1}).RecW(0x0104, {6}).RecW(0x041B, {101, 50, -1, -1});
    const QImage a = Play(inv);
    EXPECT_EQ(QColor(a.pixel(25, 50)), QColor(Qt::white));
    EXPECT_EQ(QColor(a.pixel(75, 50)), QColor(Qt::black));
    // A red brush xor the white page: cyan.
    WmfWords x;
    x.RecW(0x02FC, {0, 0x00ff, 0, 0}).RecW(0x02FA, {5, 0, 0, 0, 0}).RecW(0x012D, {0}).RecW(0x012D, {1});
    x.RecW(0x0104, {7}).RecW(0x041B, {60, 60, 10, 10});
    EXPECT_EQ(QColor(Play(x).pixel(30, 30)), QColor(0, 255, 255));
}

TEST(MetafilePlayer, BlitsWithoutABitmapFillFromTheBrush) {
    WmfWords w;
    w.RecW(0x02FC, {0, 0x00ff, 0, 0}).RecW(0x012D, {0});
    // PATCOPY: the red brush over the top 30 rows.
    w.RecW(0x0940, {0x0021, 0x00F0, 0, 0, 0, 30, 100, 0, 0});
    // BLACKNESS stretched: rows 70-90, columns 10-50.
    w.RecW(0x0B41, {0x0042, 0x0000, 0, 0, 0, 0, 0, 20, 40, 70, 10});
    const QImage img = Play(w);
    EXPECT_EQ(QColor(img.pixel(50, 15)), QColor(Qt::red));
    EXPECT_EQ(QColor(img.pixel(50, 50)), QColor(Qt::white));
    EXPECT_EQ(QColor(img.pixel(20, 80)), QColor(Qt::black));
    EXPECT_EQ(QColor(img.pixel(70, 80)), QColor(Qt::white));
}

} // namespace

namespace {

// ---- one small metafile per record kind, against a picture reasoned out from its records ----

constexpr int kSide = 100; // the box, one logical unit a pixel at the reference's size

QImage WhitePage() {
    QImage page(kSide, kSide, QImage::Format_RGB32);
    page.fill(Qt::white);
    return page;
}

QImage Filled(QImage page, QRect r, QColor colour) {
    QPainter(&page).fillRect(r, colour);
    return page;
}

// An 8 x 8 checker of single pixels inside `r`, tiled from the page's origin: pixel (x, y) white
// when x + y is odd, or even when `whiteEven`.
QImage Checkered(QRect r, bool whiteEven) {
    QImage page = WhitePage();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (((x + y) % 2 == 0) != whiteEven)
                page.setPixel(x, y, qRgb(0, 0, 0));
    return page;
}

// A null pen, object 0, selected: fills have no outline.
WmfWords NullPen() {
    WmfWords w;
    w.RecW(0x02FA, {5, 0, 0, 0, 0}).RecW(0x012D, {0});
    return w;
}

// The null pen and a solid brush of `colour` (object 1), selected.
WmfWords Brushed(QColor colour) {
    WmfWords w = NullPen();
    w.RecW(0x02FC, {0, colour.red() | colour.green() << 8, colour.blue(), 0}).RecW(0x012D, {1});
    return w;
}

// The page wholly filled with the selected brush.
WmfWords &FillAll(WmfWords &w) {
    return w.RecW(0x041B, {kSide + 1, kSide + 1, -1, -1});
}

WmfWords DibPatternBrush() {
    WmfWords w = NullPen();
    std::vector<int> words = {5, 0}; // BS_DIBPATTERNPT, colours from the table
    for (int v : Words(CheckerDib()))
        words.push_back(v);
    w.RecW(0x0142, words).RecW(0x012D, {1}).RecW(0x041B, {60, 60, 10, 10});
    return w;
}

// An old one-bit bitmap, rows from the top: 0 the text colour (black), 1 the background (white).
WmfWords PatternBrush() {
    WmfWords w = NullPen();
    std::vector<int> words = {0, 8, 8, 2, 1 | (1 << 8), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int y = 0; y < 8; ++y)
        words.push_back(y % 2 ? 0x55 : 0xAA);
    w.RecW(0x01F9, words).RecW(0x012D, {1}).RecW(0x041B, {60, 60, 10, 10});
    return w;
}

WmfWords Clipped(int fn, std::vector<int> words) {
    WmfWords w = Brushed(Qt::black);
    w.RecW(fn, words);
    return FillAll(w);
}

// Region object 2: one scan of rows 60-90 holding columns 10-30.
WmfWords RegionClipped() {
    WmfWords w = Brushed(Qt::black);
    w.RecW(0x06FF, {0, 6, 0, 0, 0, 1, 2, 10, 60, 30, 90, 2, 60, 90, 10, 30, 2}).RecW(0x012C, {2});
    return FillAll(w);
}

// Black over all, then the left half drawn with R2_NOT: the page under it inverted.
WmfWords RopInverted() {
    WmfWords w = Brushed(Qt::black);
    FillAll(w).RecW(0x0104, {6}).RecW(0x041B, {kSide + 1, 50, -1, -1});
    return w;
}

// A red brush drawn with R2_XORPEN on the white page: cyan.
WmfWords RopXor() {
    WmfWords w = Brushed(Qt::red);
    w.RecW(0x0104, {7}).RecW(0x041B, {60, 60, 10, 10});
    return w;
}

// PATCOPY with the red brush over the top 30 rows, no bitmap.
WmfWords BitBltNoBitmap() {
    WmfWords w = Brushed(Qt::red);
    w.RecW(0x0940, {0x0021, 0x00F0, 0, 0, 0, 30, kSide, 0, 0});
    return w;
}

// BLACKNESS stretched over columns 10-50 of rows 70-90, then DSTINVERT over columns 30-50.
WmfWords StretchBltNoBitmap() {
    WmfWords w = Brushed(Qt::red);
    w.RecW(0x0B41, {0x0042, 0x0000, 0, 0, 0, 0, 0, 20, 40, 70, 10});
    w.RecW(0x0B41, {0x0009, 0x0055, 0, 0, 0, 0, 0, 20, 20, 70, 30});
    return w;
}

conformance::ReaderSample OwnSample(const char *name, const WmfWords &w, const QImage &reference) {
    conformance::ReaderSample s;
    s.name = name;
    s.drawingType = DrawingMetafile;
    s.data = Wrap76(w.All(), 0, 0, kSide, kSide);
    s.extents = QSizeF(kSide, kSide);
    s.reference = reference;
    // A pixel's row or column off along an edge costs about 1.3; a record not followed costs 10 or
    // more in every case.
    s.tolerance = 2.5;
    return s;
}

INSTANTIATE_TEST_SUITE_P(
    MetafileRecords, ReaderConformance,
    testing::Values(
        conformance::SampleSource{"dibPatternBrush",
                                  [] {
                                      return OwnSample("dibPatternBrush", DibPatternBrush(),
                                                       Checkered(QRect(10, 10, 50, 50), false));
                                  }},
        conformance::SampleSource{
            "patternBrush",
            [] { return OwnSample("patternBrush", PatternBrush(), Checkered(QRect(10, 10, 50, 50), true)); }},
        conformance::SampleSource{"intersectClipRect",
                                  [] {
                                      return OwnSample("intersectClipRect", Clipped(0x0416, {50, 50, 0, 0}),
                                                       Filled(WhitePage(), QRect(0, 0, 50, 50), Qt::black));
                                  }},
        conformance::SampleSource{"excludeClipRect",
                                  [] {
                                      QImage page = Filled(WhitePage(), QRect(0, 0, kSide, kSide), Qt::black);
                                      return OwnSample("excludeClipRect", Clipped(0x0415, {40, 40, 20, 20}),
                                                       Filled(page, QRect(20, 20, 20, 20), Qt::white));
                                  }},
        conformance::SampleSource{"selectClipRegion",
                                  [] {
                                      return OwnSample("selectClipRegion", RegionClipped(),
                                                       Filled(WhitePage(), QRect(10, 60, 20, 30), Qt::black));
                                  }},
        conformance::SampleSource{"setRop2Not",
                                  [] {
                                      return OwnSample(
                                          "setRop2Not", RopInverted(),
                                          Filled(WhitePage(), QRect(50, 0, 50, kSide), Qt::black));
                                  }},
        conformance::SampleSource{"setRop2Xor",
                                  [] {
                                      return OwnSample("setRop2Xor", RopXor(),
                                                       Filled(WhitePage(), QRect(10, 10, 50, 50), Qt::cyan));
                                  }},
        conformance::SampleSource{"dibBitBltNoBitmap",
                                  [] {
                                      return OwnSample("dibBitBltNoBitmap", BitBltNoBitmap(),
                                                       Filled(WhitePage(), QRect(0, 0, kSide, 30), Qt::red));
                                  }},
        conformance::SampleSource{"dibStretchBltNoBitmap",
                                  [] {
                                      // Black inverted: columns 30-50 white again.
                                      return OwnSample("dibStretchBltNoBitmap", StretchBltNoBitmap(),
                                                       Filled(WhitePage(), QRect(10, 70, 20, 20), Qt::black));
                                  }}),
    conformance::SampleName);

// ExtTextOut with ETO_CLIPPED: a text far larger than its rectangle leaves no ink outside it.
TEST(MetafilePlayer, ClippedTextStaysInItsRectangle) {
    WmfWords w;
    // Font of height 60 (object 0), selected; transparent background; black text.
    std::vector<int> font = {60, 0, 0, 0, 400, 0, 0, 0, 0};
    for (int v : Words(QByteArray("Liberation Sans\0\0", 16)))
        font.push_back(v);
    w.RecW(0x02FB, font).RecW(0x012D, {0}).RecW(0x0102, {1});
    // "WWWW" at (0, 20), clipped to columns 10-40 of rows 30-60.
    std::vector<int> text = {20, 0, 4, 0x0004, 10, 30, 40, 60};
    for (int v : Words(QByteArray("WWWW")))
        text.push_back(v);
    w.RecW(0x0A32, text);
    const QImage img = Play(w);
    int inside = 0, outside = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const bool ink = qGray(img.pixel(x, y)) < 128;
            const bool in = x >= 9 && x <= 41 && y >= 29 && y <= 61; // a pixel of rounding
            (in ? inside : outside) += ink;
        }
    EXPECT_GT(inside, 20);
    EXPECT_EQ(outside, 0);
}

} // namespace

namespace {

// The window paints with no clip of its own and a scale: a clip region with a hole (a rectangle
// excluded from an intersected one) must still clip there.
TEST(MetafilePlayer, ClipWithAHoleHoldsInTheScaledView) {
    WmfWords w = Brushed(Qt::black);
    w.RecW(0x0416, {40, 90, 10, 30}).RecW(0x0415, {30, 70, 20, 50});
    FillAll(w);
    MetafileReader r;
    ASSERT_EQ(r.Open({Wrap76(w.All(), 0, 0, kSide, kSide), {}}), LoadOk);
    r.Fit(QSize(2 * kSide, 2 * kSide));
    const QImage img = RenderView(r, QSize(2 * kSide, 2 * kSide));
    EXPECT_EQ(QColor(img.pixel(2 * 35, 2 * 15)), QColor(Qt::black)); // inside
    EXPECT_EQ(QColor(img.pixel(2 * 60, 2 * 25)), QColor(Qt::white)); // the hole
    EXPECT_EQ(QColor(img.pixel(2 * 60, 2 * 60)), QColor(Qt::white)); // outside
    EXPECT_EQ(QColor(img.pixel(2 * 10, 2 * 25)), QColor(Qt::white));
}

} // namespace
