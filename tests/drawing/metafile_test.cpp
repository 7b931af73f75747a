// Metafile drawings: the "QQ" wrapper in both forms, the record player against outside
// metafiles, the mapping filter and the view's fit and zoom arithmetic.
#include "reader_conformance.h"

#include "drawing/wmf/meta_view.h"
#include "drawing/wmf/metafile_reader.h"
#include "drawing/wmf/wmf_player.h"

#include <QFile>
#include <QGuiApplication>
#include <QtEndian>

namespace {

// Texts need the font database, which needs the application object.

QByteArray Outside(const QString &name) {
    QFile f(QStringLiteral(PELMORA_OUTSIDE_DATA "/") + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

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
    const QByteArray file = Outside(QStringLiteral("wmf/%1.wmf").arg(QLatin1String(name)));
    s.data = FromPlaceable(file);
    const auto s16 = [&](int at) { return int(qFromLittleEndian<qint16>(file.constData() + at)); };
    s.extents = QSizeF(s16(10) - s16(6), s16(12) - s16(8));
    QImage ref(QStringLiteral(PELMORA_OUTSIDE_DATA "/wmf/%1.wmf.imagemagick.png").arg(QLatin1String(name)));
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
INSTANTIATE_TEST_SUITE_P(Metafile, ReaderConformance,
                         testing::Values(OutsideSample("santa", 35, true), OutsideSample("64716_image1", 25),
                                         OutsideSample("testWMF", 20)),
                         [](const auto &info) {
                             std::string n = info.param.name;
                             for (char &c : n)
                                 if (!isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return n;
                         });

// Metafiles whose reference does not show the placeable box (a drawing outside it, white on white):
// they load, and play without a fault.
TEST(MetafileReader, LoadsOtherOutsideMetafiles) {
    for (const char *name : {"drawing", "empty-polygon-close"}) {
        MetafileReader r;
        ASSERT_EQ(r.Open({FromPlaceable(Outside(QStringLiteral("wmf/%1.wmf").arg(QLatin1String(name)))), {}}),
                  LoadOk)
            << name;
        r.Fit(QSize(300, 200));
        RenderView(r, QSize(300, 200));
    }
    // Not a placeable file: its own header straight after a "QQ" wrapper.
    const QByteArray plain = Outside(QStringLiteral("wmf/61338.wmf"));
    MetafileReader r;
    EXPECT_EQ(r.Open({Wrap76(plain, 0, 0, 1000, 1000), {}}), LoadOk);
}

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
