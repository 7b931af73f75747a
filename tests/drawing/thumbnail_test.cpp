// The thumbnail window over a drawing pane: letter-boxed page, frame of the visible part, and a
// frame drag that scrolls the pane.
#include "drawing_test_support.h"

#include "drawing/draw_options.h"
#include "drawing/pel_draw_window.h"
#include "drawing/side/thumbnail_window.h"
#include "platform/profile.h"
#include "tests/support/environment_double.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTemporaryDir>

namespace {

class Thumbnail : public testing::Test, protected drawtest::DrawProfile {
protected:
    void SetUp() override {
        store.Blob = drawtest::TestPagePp(1600, 800);
        pane = drawtest::StoreWindow(store, QSize(400, 300));
        ASSERT_EQ(pane->LoadDrawing(), 1);
        pane->ReadFullLevelLate();
        pane->ZoomIn(QPoint(200, 150), false);
        while (pane->Zoom.CurrentLevel != 2 && pane->Zoom.CanZoomIn)
            pane->ZoomIn(QPoint(200, 150), false);
    }
    void TearDown() override { pane.reset(); }
    QImage Shot(TThumbnailDlg &t) {
        QImage image(t.size(), QImage::Format_RGB32);
        t.render(&image);
        return image;
    }

    drawtest::FakeStore store;
    std::unique_ptr<TPelDrawWindow> pane;
};

TEST_F(Thumbnail, PageLetterBoxedWithTheFrameOfTheVisiblePart) {
    ASSERT_EQ(pane->Zoom.CurrentLevel, 2);
    TThumbnailDlg t(pane.get());
    t.resize(200, 200);
    const QImage shot = Shot(t);
    // A page twice as wide as high: white bands above and below, the page between.
    EXPECT_EQ(t.ImageRect(), (EdgeRect{0, 50, 200, 150}));
    EXPECT_EQ(QColor(shot.pixel(100, 20)), QColor(Qt::white));
    EXPECT_EQ(QColor(shot.pixel(100, 180)), QColor(Qt::white));
    // The frame: a quarter of the page's width (400 of 1600), centred like the pane.
    const EdgeRect f = t.FrameRect();
    EXPECT_NEAR(f.right - f.left, 50, 1);
    EXPECT_NEAR((f.left + f.right) / 2.0, 200.0 * pane->Zoom.Current().cx / 1600, 2);
    EXPECT_EQ(QColor(shot.pixel(f.left, (f.top + f.bottom) / 2)), QColor(0, 255, 255));
}

TEST_F(Thumbnail, DraggingTheFrameScrollsThePaneAndStopsAtTheEdge) {
    TThumbnailDlg t(pane.get());
    t.resize(200, 200);
    Shot(t);
    const EdgeRect f = t.FrameRect();
    const QPoint inside((f.left + f.right) / 2, (f.top + f.bottom) / 2);
    const int before = pane->Zoom.Current().cx;
    QMouseEvent press(QEvent::MouseButtonPress, inside, t.mapToGlobal(inside), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&t, &press);
    const QPoint right = inside + QPoint(20, 0);
    QMouseEvent move(QEvent::MouseMove, right, t.mapToGlobal(right), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&t, &move);
    EXPECT_NEAR(pane->Zoom.Current().cx - before, 20 * 1600 / 201, 16);
    // Far past the right edge: the frame stops on the image.
    const QPoint far = right + QPoint(500, 0);
    QMouseEvent away(QEvent::MouseMove, far, t.mapToGlobal(far), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&t, &away);
    EXPECT_EQ(t.FrameRect().right, t.ImageRect().right);
    // The pane at (about: the frame's sizes are whole pixels) its right end.
    EXPECT_NEAR(pane->Zoom.Current().cx, 1600 - 200, 10);
    EXPECT_LE(pane->Zoom.Current().cx, 1600 - 200);
}

TEST_F(Thumbnail, OpensWithTheProgramIconATranslatedCaptionAndLeavesTheKeysToThePane) {
    QPixmap mark(16, 16);
    mark.fill(Qt::red);
    QApplication::setWindowIcon(QIcon(mark));
    class Translating : public support::FakeDialogEnvironment {
        void TranslateWindowTexts(QWidget *w) override {
            if (w->windowTitle() == QLatin1String("Thumbnail"))
                w->setWindowTitle(QStringLiteral("Vignette"));
        }
    } environment;
    ScopedService<DialogEnvironment> installed(&environment);
    QWidget owner;
    auto *holder = new QWidget(&owner);
    pane->setParent(holder);
    owner.show();
    owner.activateWindow();
    QCoreApplication::processEvents();
    {
        TThumbnailDlg t(pane.get(), &owner);
        t.show();
        EXPECT_EQ(t.windowTitle(), QStringLiteral("Vignette"));
        EXPECT_EQ(t.windowIcon().pixmap(16).toImage().pixelColor(8, 8), QColor(Qt::red));
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), pane.get());
        EXPECT_EQ(QApplication::activeWindow(), &owner);
    }
    QApplication::setWindowIcon(QIcon());
    pane->setParent(nullptr);
}

// The first opening, with no placement in the profile, sits inside the pane's top right corner (it
// opened at the screen's corner, over the frame's menu bar); a stored placement wins afterwards.
TEST_F(Thumbnail, FirstOpeningSitsInsideThePaneCorner) {
    pane->move(300, 200);
    pane->show();
    const QRect paneRect(pane->mapToGlobal(QPoint(0, 0)), pane->size());
    QPoint stored;
    {
        TThumbnailDlg t(pane.get());
        EXPECT_TRUE(paneRect.contains(t.geometry()))
            << "pane " << paneRect.x() << "," << paneRect.y() << " thumbnail " << t.x() << "," << t.y();
        EXPECT_GT(t.x() + t.width(), paneRect.center().x()) << "not the right-hand corner";
        t.show();
        t.move(20, 30);
        stored = t.geometry().topLeft();
    }
    TThumbnailDlg again(pane.get());
    EXPECT_EQ(again.geometry().topLeft(), stored);
    pane->hide();
}

// A pane reaching past the screen's right edge (its window made wider than the screen), and a place
// stored on a larger screen: the thumbnail opens inside the screen all the same.
TEST_F(Thumbnail, OpensInsideTheScreen) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    pane->resize(screen.width() + 300, 300);
    pane->move(screen.left() + 50, screen.top() + 30);
    pane->show();
    {
        TThumbnailDlg first(pane.get());
        EXPECT_TRUE(screen.contains(first.geometry())) << "first opening at " << first.x() << "," << first.y()
                                                       << " on " << screen.width() << "x" << screen.height();
    }
    ProfileWriteInt(QStringLiteral("1cb"), QStringLiteral("LF"), screen.right() + 400);
    ProfileWriteInt(QStringLiteral("1cb"), QStringLiteral("TO"), screen.bottom() + 200);
    ProfileWriteInt(QStringLiteral("1cb"), QStringLiteral("CX"), 240);
    ProfileWriteInt(QStringLiteral("1cb"), QStringLiteral("CY"), 180);
    TThumbnailDlg stored(pane.get());
    EXPECT_TRUE(screen.contains(stored.geometry()))
        << "stored place opens at " << stored.x() << "," << stored.y();
    pane->hide();
}

} // namespace
