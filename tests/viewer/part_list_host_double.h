// A double of the parts-list pane's host, installed while it lives: black Arial rows of 11 pixels unless
// a test sets the styles, popup menus recorded and closed without a choice (a test may act while one is
// open), relation lists recorded, the column editor answered as the test sets it (Cancel by default).
#pragma once

#include "viewer/part_list.h"

#include <QAction>
#include <QList>
#include <QMenu>
#include <QPair>
#include <QStringList>

#include <functional>

class PartListHostDouble : public PartListHost {
public:
    PartListHostDouble() {
        for (PartListStyle &style : styles) {
            style.Font = QFont(QStringLiteral("Arial"));
            style.Font.setPixelSize(11);
            style.Height = -11;
        }
    }
    std::array<PartListStyle, PartListStyleCount> Styles() override { return styles; }
    QAction *ExecMenu(QMenu &menu, const QPoint &) override {
        lastMenu.clear();
        for (QAction *a : menu.actions())
            lastMenu << (a->isSeparator() ? QStringLiteral("-") : a->text());
        if (onMenu)
            onMenu(menu);
        return nullptr;
    }
    void RelationList(QWidget *, int mode, const QString &partKey) override {
        relationLists << qMakePair(mode, partKey);
    }
    int EditColumns(QWidget *owner) override { return editColumns ? editColumns(owner) : 0; }

    std::array<PartListStyle, PartListStyleCount> styles;
    std::function<void(QMenu &)> onMenu; // acts while the menu is open
    QStringList lastMenu;                // the items of the last menu, "-" for a separator
    QList<QPair<int, QString>> relationLists;
    std::function<int(QWidget *)> editColumns;

private:
    ScopedService<PartListHost> installed{this};
};
