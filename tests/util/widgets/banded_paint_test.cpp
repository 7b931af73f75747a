// Group boxes and scroll bars painted in bands look, pixel for pixel, as Qt's plain ones of the same
// geometry, state and style: a band left out, painted twice or placed at the wrong offset shows.
#include "util/widgets/banded_paint.h"
#include <QApplication>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionSlider>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

// Grabbed builds each case twice, once with the widget under test and once with Qt's own, puts
// both through the same input and returns an image of the window, and the parameterised test
// compares the two images. The input comes after the window is exposed and before the grab. It
// counts only for its own kind of widget: a bar ignores the box and focus values, and a box
// ignores the slider and arrow ones.
enum class Touch { None, HoverSlider, PressSlider, PressAddLine, HoverBox, PressBox, Focus };

struct BandCase {
    const char *name;
    bool bar;
    QSize size;
    const char *title = "Parts";
    bool checkable = false;
    bool flat = false;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    Touch touch = Touch::None;
    bool enabled = true;
    // Any non-null text selects the Windows style; the text itself is not looked up, so "w" in the
    // table is enough.
    const char *style = nullptr; // the application's
};

// GoogleTest finds this by argument lookup and prints the case's name instead of its raw bytes.
void PrintTo(const BandCase &c, std::ostream *os) {
    *os << c.name;
}

// Qt's plain scroll bar, telling where its parts are.
class PlainBar : public QScrollBar {
public:
    using QScrollBar::QScrollBar;
    // The subclass is needed because initStyleOption is protected; the point returned is in the
    // bar's own coordinates.
    QPoint CentreOf(QStyle::SubControl part) const {
        QStyleOptionSlider option;
        initStyleOption(&option);
        return style()->subControlRect(QStyle::CC_ScrollBar, &option, part, this).center();
    }
};

QStyle *StyleNamed(const char *name) {
    // setStyle takes no ownership, so one static instance outlives the widgets of every case.
    static std::unique_ptr<QStyle> windows(QStyleFactory::create(QStringLiteral("Windows")));
    return name ? windows.get() : QApplication::style();
}

// No release follows, so the widget is still held down when the window is grabbed.
void Press(QWidget *w, QPoint at) {
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

void Hover(QWidget *w, QPoint at) {
    QHoverEvent enter(QEvent::HoverEnter, at, w->mapToGlobal(at), QPointF(-1, -1));
    QApplication::sendEvent(w, &enter);
    QHoverEvent move(QEvent::HoverMove, at, w->mapToGlobal(at), at);
    QApplication::sendEvent(w, &move);
}

// The window holding the case's widget, ours or Qt's, away from the window's corner so that the
// widget is painted at an offset into the window's image, as on screen.
QImage Grabbed(const BandCase &c, bool ours) {
    QWidget window;
    window.setLayoutDirection(c.direction);
    // With the offset of (7, 13) this leaves 13 pixels on the right and 17 below: a 17x460 bar
    // sits in a 37x490 window.
    window.resize(c.size + QSize(20, 30));
    QWidget *w = nullptr;
    QPoint spot;
    if (c.bar) {
        const Qt::Orientation o = c.size.height() > c.size.width() ? Qt::Vertical : Qt::Horizontal;
        QScrollBar *bar =
            ours ? static_cast<QScrollBar *>(new TScrollBar(o, &window)) : new PlainBar(o, &window);
        // The range must come before the value, which Qt clamps: under the default maximum of 99,
        // 300 would become 99.
        bar->setRange(0, 1000);
        bar->setPageStep(50);
        bar->setValue(300);
        w = bar;
    } else {
        QGroupBox *box = ours ? new TGroupBox(QString::fromUtf8(c.title), &window)
                              : new QGroupBox(QString::fromUtf8(c.title), &window);
        box->setCheckable(c.checkable);
        box->setFlat(c.flat);
        w = box;
    }
    w->setStyle(StyleNamed(c.style));
    w->setGeometry(QRect(QPoint(7, 13), c.size));
    w->setEnabled(c.enabled);
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    if (c.bar) {
        // A separate bar gives the point to touch, since ours is no PlainBar and both runs must be
        // touched at the same place. It has no parent to inherit from, so style, direction,
        // geometry, range, page step and value are repeated here; change them together with those
        // above.
        PlainBar probe(static_cast<QScrollBar *>(w)->orientation());
        probe.setStyle(w->style());
        probe.setLayoutDirection(c.direction);
        probe.setGeometry(w->geometry());
        probe.setRange(0, 1000);
        probe.setPageStep(50);
        probe.setValue(300);
        const QPoint slider = probe.CentreOf(QStyle::SC_ScrollBarSlider);
        if (c.touch == Touch::HoverSlider)
            Hover(w, slider);
        else if (c.touch == Touch::PressSlider)
            Press(w, slider);
        else if (c.touch == Touch::PressAddLine)
            Press(w, probe.CentreOf(QStyle::SC_ScrollBarAddLine));
    } else if (c.touch == Touch::HoverBox || c.touch == Touch::PressBox) {
        // A fixed point by the top left corner, so cases using it should be left to right, where
        // the title starts.
        const QPoint title(12, 6);
        Hover(w, title);
        if (c.touch == Touch::PressBox)
            Press(w, title);
    } else if (c.touch == Touch::Focus) {
        // A widget has focus only in the active window, hence the wait first. The box must also be
        // checkable, as a plain group box takes no focus itself.
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        w->setFocus(Qt::TabFocusReason);
        EXPECT_TRUE(w->hasFocus());
    }
    return window.grab().toImage();
}

class BandedPaint : public testing::TestWithParam<BandCase> {};

TEST_P(BandedPaint, LooksAsQtPaintsIt) {
    const BandCase &c = GetParam();
    const QImage ours = Grabbed(c, true);
    const QImage plain = Grabbed(c, false);
    // Stops here on unequal sizes, as the loops read both images by the bounds of ours.
    ASSERT_EQ(ours.size(), plain.size());
    // Grows to the bounds of all differing pixels: (7, 13) and (10, 20) give 4x8 at 7,13.
    QRect differing;
    for (int y = 0; y < ours.height(); ++y)
        for (int x = 0; x < ours.width(); ++x)
            if (ours.pixel(x, y) != plain.pixel(x, y))
                differing |= QRect(x, y, 1, 1);
    EXPECT_TRUE(differing.isNull()) << "pixels differ in " << differing.x() << "," << differing.y() << " "
                                    << differing.width() << "x" << differing.height();
}

// Fields are filled by position, so bars carry an unused title and flags to reach the later ones.
const BandCase kCases[] = {
    {"box", false, {320, 460}},
    {"box untitled", false, {320, 460}, ""},
    {"box checkable", false, {320, 460}, "Parts", true},
    {"box flat", false, {320, 460}, "Parts", false, true},
    {"box right to left", false, {320, 460}, "Parts", true, false, Qt::RightToLeft},
    {"box hovered", false, {320, 460}, "Parts", true, false, Qt::LeftToRight, Touch::HoverBox},
    {"box pressed", false, {320, 460}, "Parts", true, false, Qt::LeftToRight, Touch::PressBox},
    {"box focused", false, {320, 460}, "Parts", true, false, Qt::LeftToRight, Touch::Focus},
    {"box disabled", false, {320, 460}, "Parts", true, false, Qt::LeftToRight, Touch::None, false},
    {"box windows style", false, {320, 460}, "Parts", true, false, Qt::LeftToRight, Touch::None, true, "w"},
    {"bar", true, {17, 460}},
    {"bar hovered", true, {17, 460}, "", false, false, Qt::LeftToRight, Touch::HoverSlider},
    {"bar slider pressed", true, {17, 460}, "", false, false, Qt::LeftToRight, Touch::PressSlider},
    {"bar arrow pressed", true, {17, 460}, "", false, false, Qt::LeftToRight, Touch::PressAddLine},
    {"bar disabled", true, {17, 460}, "", false, false, Qt::LeftToRight, Touch::None, false},
    {"bar horizontal", true, {600, 17}},
    {"bar horizontal right to left", true, {600, 17}, "", false, false, Qt::RightToLeft, Touch::HoverSlider},
    {"bar windows style", true, {17, 460}, "", false, false, Qt::LeftToRight, Touch::PressSlider, true, "w"},
};

INSTANTIATE_TEST_SUITE_P(Widgets, BandedPaint, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<BandCase> &i) {
                             // Test names may not hold spaces: "box flat" becomes "box_flat".
                             std::string n = i.param.name;
                             std::replace(n.begin(), n.end(), ' ', '_');
                             return n;
                         });

} // namespace
