#pragma once

#include <QColor>
#include <QTabWidget>

class PageTabBar;

// Tab control holding one page (a child dialog) per tab; only the selected tab's page shows.
// Tab titles take the selected colour when set, and the tab under the mouse lights up in the
// hover colour when one is set.
class PageTabCtrl : public QTabWidget {
    Q_OBJECT
public:
    explicit PageTabCtrl(QWidget *parent = nullptr);

    // Appends a tab showing `page`; the first page shows at once, later ones when chosen.
    int AddPage(QWidget *page, const QString &title, int imageIndex = -1);
    QWidget *Page(int index) const { return widget(index); }
    int ImageIndex(int index) const;

    void SetSelectedColour(const QColor &colour);
    void SetHoverColour(const QColor &colour);

    int HoveredTab() const;
    // The colour a tab's title is drawn in now.
    QColor TabTextColour(int index) const;

private:
    PageTabBar *m_bar = nullptr;
};
