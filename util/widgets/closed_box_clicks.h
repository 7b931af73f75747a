// Clicks meant for a box that has just closed. A list that ends its box on a single click on a row (the
// top-levels and part browse, the relation lists) closes it under the user's next click, aimed at the
// box's Select or at another row; that click then lands on whatever window lay under the box: a note
// placed with Annotations > Add armed, a hotspot or a list row clicked. Such a click is swallowed, with
// its release: a press inside the place the box took on screen, shortly after the box closed on a click
// that was not on one of its buttons, with no key given between (a box a key ends leaves the user's next
// click to the window under it). The release of the closing click itself, which reaches the window under the
// box once the box is gone, is swallowed too.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QRect>

class QMouseEvent;
class QWidget;

class ClosedBoxClicks : public QObject {
public:
    // How long after the box closed a click at its place still counts as meant for it.
    static constexpr int kWindowMs = 1500;

    // Watches every window of the application from now on; once per application.
    static void Install();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit ClosedBoxClicks(QObject *parent) : QObject(parent) {}
    void Clicked(QWidget *widget);
    void Hidden(QWidget *window);
    bool MeantForTheClosedBox(QWidget *widget, const QMouseEvent &event) const;

    // The modal box the last click went to, and whether it was on one of its buttons.
    QPointer<QWidget> clickedBox_;
    QElapsedTimer clickedAt_;
    bool onButton_ = false;
    // The place of the box that a click closed, and when.
    QRect closedPlace_;
    QElapsedTimer closedAt_;
    // Buttons whose press was swallowed: their release goes too. The window whose press went through
    // gets its release.
    Qt::MouseButtons swallowed_;
    QPointer<QWidget> pressedWindow_;
};
