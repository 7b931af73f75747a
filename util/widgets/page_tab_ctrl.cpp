/*
 * Draws tab titles in colours chosen for the selected and the hovered tab. PageTabCtrl passes the
 * colours to its own tab bar, which tracks the tab under the mouse and swaps the colour into the
 * style option just before a title is painted. A hover change repaints the two tabs concerned, a
 * colour change the whole bar.
 */
#include "util/widgets/page_tab_ctrl.h"

#include <QEvent>
#include <QMouseEvent>
#include <QStyleOptionTab>
#include <QTabBar>

namespace {
constexpr int kMaxTitle = 63;
}

class PageTabBar : public QTabBar {
public:
    explicit PageTabBar(QWidget *parent) : QTabBar(parent) {}

    QColor selected;
    QColor hover; // invalid: no hover lighting
    int hovered = -1;

    QColor TextColour(int index) const {
        // Tested before the hover, so the selected tab keeps its colour under the mouse.
        if (index == currentIndex())
            return selected.isValid() ? selected : palette().color(QPalette::ButtonText);
        if (hover.isValid() && index == hovered)
            return hover;
        return palette().color(QPalette::ButtonText);
    }

    void SetHovered(int index) {
        if (index == hovered)
            return;
        const int old = hovered;
        hovered = index;
        // The tab lit before may have been removed since, so its index is checked against the
        // present count.
        if (old >= 0 && old < count())
            update(tabRect(old));
        if (index >= 0)
            update(tabRect(index));
    }

protected:
    void initStyleOption(QStyleOptionTab *option, int tabIndex) const override {
        QTabBar::initStyleOption(option, tabIndex);
        const QColor c = TextColour(tabIndex);
        option->palette.setColor(QPalette::WindowText, c);
        option->palette.setColor(QPalette::ButtonText, c);
        // Cuts just the drawn title; tabText() still gives the whole one.
        option->text = option->text.left(kMaxTitle);
    }

    void mouseMoveEvent(QMouseEvent *event) override {
        if (hover.isValid())
            SetHovered(tabAt(event->position().toPoint()));
        QTabBar::mouseMoveEvent(event);
    }

    bool event(QEvent *event) override {
        if (event->type() == QEvent::Leave || event->type() == QEvent::HoverLeave)
            SetHovered(-1);
        return QTabBar::event(event);
    }
};

PageTabCtrl::PageTabCtrl(QWidget *parent) : QTabWidget(parent), m_bar(new PageTabBar(this)) {
    // QTabWidget wants its bar replaced before the first tab is added, hence here in the
    // constructor.
    setTabBar(m_bar);
}

int PageTabCtrl::AddPage(QWidget *page, const QString &title, int imageIndex) {
    const int index = addTab(page, title);
    m_bar->setTabData(index, imageIndex);
    return index;
}

int PageTabCtrl::ImageIndex(int index) const {
    return m_bar->tabData(index).toInt();
}

void PageTabCtrl::SetSelectedColour(const QColor &colour) {
    m_bar->selected = colour;
    m_bar->update();
}

void PageTabCtrl::SetHoverColour(const QColor &colour) {
    m_bar->hover = colour;
    // Without tracking, moves arrive only while a button is held, and hovering would light
    // nothing.
    m_bar->setMouseTracking(colour.isValid());
    // mouseMoveEvent stops following the mouse once the colour is invalid, so the last hovered tab
    // has to be forgotten here.
    if (!colour.isValid())
        m_bar->SetHovered(-1);
    m_bar->update();
}

int PageTabCtrl::HoveredTab() const {
    return m_bar->hovered;
}

QColor PageTabCtrl::TabTextColour(int index) const {
    return m_bar->TextColour(index);
}
