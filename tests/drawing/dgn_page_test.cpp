// DGN drawings: outside design files load or are refused, paint, fit, and keep the overlay base
// whatever the window's shape; zoom and the zoom window set a view of their own.
#include "drawing_test_support.h"

#include "drawing/drawing_reader.h"
#include "tests/support/outside_files.h"

#include "dgn/dgn.h"
#include "drawing/dgnpage/dgn_page_reader.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

namespace {

// The path of an outside file; a missing file fails the test, naming it.
QString Outside(const QString &name) {
    const QString path = testfiles::OutsidePath(name);
    if (name.endsWith(QLatin1String(".dgn")) && !name.endsWith(QLatin1String("/none.dgn")))
        testfiles::Exists(path); // the one missing on purpose aside
    return path;
}

QImage PaintView(DgnPageReader &r, QSize size) {
    return drawtest::OnWhite(size, [&](QPainter &p) {
        QRect extent;
        r.Paint(p, size, &extent);
    });
}

TEST(DgnPage, OutsideFilesLoadAndDraw) {
    struct Case {
        const char *file;
        bool draws;
    };
    const Case cases[] = {
        {"dgn7/smalltest.dgn", true}, {"dgn7/testDGN7.dgn", true}, {"dgn7/samp15.dgn", true},
        {"dgn7/tag.dgn", true},       {"dgn8/Sample.dgn", true},   {"dgn8/test_dgnv8.dgn", true},
        {"dgn8/PlaceCell.dgn", true},
    };
    for (const Case &c : cases) {
        DgnPageReader r;
        ASSERT_EQ(r.Open({QByteArray(), Outside(QLatin1String(c.file))}), LoadOk) << c.file;
        r.Fit(QSize(400, 300));
        EXPECT_GT(drawtest::InkCount(PaintView(r, QSize(400, 300)), 250), 30) << c.file;
    }
}

TEST(DgnPage, EveryOutsideFileLoadsOrIsRefusedWithoutAFault) {
    for (const char *folder : {"dgn7", "dgn8"}) {
        const QDir dir(Outside(QLatin1String(folder)));
        for (const QString &f : dir.entryList({"*.dgn"})) {
            DgnPageReader r;
            const int rc = r.Open({QByteArray(), dir.filePath(f)});
            EXPECT_TRUE(rc == LoadOk || rc == LoadDamaged) << qPrintable(f) << " " << rc;
            if (rc == LoadOk)
                PaintView(r, QSize(120, 90));
        }
    }
    DgnPageReader missing;
    EXPECT_EQ(missing.Open({QByteArray(), Outside(QStringLiteral("dgn7/none.dgn"))}), LoadDamaged);
}

TEST(DgnPage, StoredBytesAndMutationsDoNotFault) {
    const QByteArray good = testfiles::ReadOutside(QStringLiteral("dgn7/smalltest.dgn"));
    ASSERT_FALSE(good.isEmpty());
    DgnPageReader stored;
    ASSERT_EQ(stored.Open({good, {}}), LoadOk);
    std::mt19937 rng(5);
    for (int i = 0; i < 60; ++i) {
        QByteArray bad = good;
        for (int k = 0; k < 1 + int(rng() % 8); ++k)
            bad[int(rng() % std::uint32_t(bad.size()))] ^= char(1 << (rng() % 8));
        DgnPageReader r;
        if (r.Open({bad, {}}) == LoadOk)
            PaintView(r, QSize(64, 48));
    }
}

// The base of the overlay fractions is the same whatever the window's shape, and a fraction lands
// on the same world point after a resize.
TEST(DgnPage, FractionBaseDoesNotDependOnTheWindow) {
    DgnPageReader r;
    ASSERT_EQ(r.Open({QByteArray(), Outside(QStringLiteral("dgn7/testDGN7.dgn"))}), LoadOk);
    const dgn::GEXTENTS base = r.FractionBase();
    for (QSize client : {QSize(400, 300), QSize(900, 200), QSize(200, 700)}) {
        r.Resized(client);
        PaintView(r, client);
        EXPECT_DOUBLE_EQ(r.FractionBase().lowX, base.lowX);
        EXPECT_DOUBLE_EQ(r.FractionBase().highY, base.highY);
        const QPointF mid = r.FractionToClient(QPointF(512, 512));
        EXPECT_NEAR(mid.x(), client.width() / 2.0, 1.5);
        EXPECT_NEAR(mid.y(), client.height() / 2.0, 1.5);
        const QPointF back = r.ClientToFraction(r.FractionToClient(QPointF(100, 900)));
        EXPECT_NEAR(back.x(), 100, 0.5);
        EXPECT_NEAR(back.y(), 900, 0.5);
    }
}

TEST(DgnPage, ZoomSetsAViewAndExtentsRefits) {
    DgnPageReader r;
    ASSERT_EQ(r.Open({QByteArray(), Outside(QStringLiteral("dgn7/samp15.dgn"))}), LoadOk);
    const QSize client(400, 300);
    r.Fit(client);
    PaintView(r, client);
    const dgn::GVIEW fitted = r.View();
    const QPointF world = r.ClientToWorld(QPointF(100, 80));
    EXPECT_EQ(r.ZoomAbout(QPoint(100, 80), 2.0, client), QPoint(200, 150));
    EXPECT_TRUE(r.ViewSet());
    EXPECT_NEAR(r.View().deltaX, fitted.deltaX / 2, 1e-6 * fitted.deltaX);
    const QPointF centre = r.WorldToClient(world.x(), world.y());
    EXPECT_NEAR(centre.x(), 200, 1);
    EXPECT_NEAR(centre.y(), 150, 1);
    // A rubber band dragged either way gives the same view.
    DgnPageReader a, b;
    ASSERT_EQ(a.Open({QByteArray(), Outside(QStringLiteral("dgn7/samp15.dgn"))}), LoadOk);
    ASSERT_EQ(b.Open({QByteArray(), Outside(QStringLiteral("dgn7/samp15.dgn"))}), LoadOk);
    a.Fit(client);
    b.Fit(client);
    a.ZoomToRect(QRect(QPoint(50, 40), QPoint(250, 140)), client);
    b.ZoomToRect(QRect(QPoint(250, 140), QPoint(50, 40)), client);
    EXPECT_DOUBLE_EQ(a.View().centerX, b.View().centerX);
    EXPECT_DOUBLE_EQ(a.View().deltaY, b.View().deltaY);
    // Drawing Extents goes back to fitting.
    r.Fit(client);
    EXPECT_FALSE(r.ViewSet());
    PaintView(r, client);
    EXPECT_DOUBLE_EQ(r.View().deltaX, fitted.deltaX);
}

} // namespace

namespace {

// A version 8 file written here: ten lines inside (0, 0) - (1000, 500) and one more element.
enum class Extra { None, AbsurdArc, LoneGiant };

QString WriteV8(const QString &path, Extra extra) {
    EXPECT_TRUE(StartDgnToolkit());
    dgn::IDgnFile *f = dgn::IDgnFile::Make();
    EXPECT_TRUE(f->New(QString(), false));
    for (int i = 0; i < 10; ++i) {
        dgn::ILine2 *line = dgn::ILine2::Make(f, 1, 0);
        *line->GetGeometry() = {{0, 50.0 * i}, {1000, 50.0 * i + 1}};
        line->Update();
    }
    if (extra == Extra::AbsurdArc) {
        dgn::IElA2 *arc = dgn::IElA2::Make(f, 1, 0);
        *arc->GetGeometry() = {0, 1, 1e63, 1e63, 0, {0, 0}};
        arc->Update();
    } else if (extra == Extra::LoneGiant) {
        dgn::ILine2 *line = dgn::ILine2::Make(f, 1, 0);
        *line->GetGeometry() = {{-5e7, -5e7}, {5e7, 5e7}};
        line->Update();
    }
    EXPECT_TRUE(f->SaveAs(path));
    f->Release();
    return path;
}

// The page fits as the library does: an absurd arc or a lone giant does not shrink the drawing to a dot.
// A zoom while the page's pane has no width (the parts list shown alone) leaves the view as it was: the
// view once became NaN there, and every overlay mark a point no int holds.
TEST(DgnPage, ZoomWhileThePaneHasNoWidthKeepsTheView) {
    DgnPageReader r;
    ASSERT_EQ(r.Open({QByteArray(), Outside(QStringLiteral("dgn7/samp15.dgn"))}), LoadOk);
    const QSize shown(400, 300), hidden(0, 300);
    r.Fit(shown);
    const dgn::GVIEW fitted = r.View();
    r.Resized(hidden);
    r.ZoomAbout(QPoint(0, 150), 2.0, hidden);
    r.ZoomToRect(QRect(QPoint(0, 10), QPoint(0, 90)), hidden);
    r.Resized(shown);
    EXPECT_DOUBLE_EQ(r.View().centerX, fitted.centerX);
    EXPECT_DOUBLE_EQ(r.View().deltaX, fitted.deltaX);
    const QPointF mid = r.FractionToClient(QPointF(512, 512));
    EXPECT_NEAR(mid.x(), shown.width() / 2.0, 1.5);
    EXPECT_NEAR(mid.y(), shown.height() / 2.0, 1.5);
}

TEST(DgnPage, FitLeavesOutAbsurdAndGiantElements) {
    QTemporaryDir dir;
    DgnPageReader plain;
    ASSERT_EQ(plain.Open({QByteArray(), WriteV8(dir.filePath(QStringLiteral("plain.dgn")), Extra::None)}),
              LoadOk);
    for (const Extra extra : {Extra::AbsurdArc, Extra::LoneGiant}) {
        const QString path = dir.filePath(QStringLiteral("extra%1.dgn").arg(int(extra)));
        DgnPageReader r;
        ASSERT_EQ(r.Open({QByteArray(), WriteV8(path, extra)}), LoadOk);
        EXPECT_NEAR(r.Extents().width(), plain.Extents().width(), plain.Extents().width() * 0.01)
            << int(extra);
        EXPECT_NEAR(r.Extents().height(), plain.Extents().height(), plain.Extents().height() * 0.01)
            << int(extra);
        r.Fit(QSize(400, 300));
        EXPECT_GT(drawtest::InkCount(PaintView(r, QSize(400, 300)), 250), 1000) << int(extra);
    }
}

} // namespace
