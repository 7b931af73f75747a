/*
 * Searches the menus directly on the bar, not nested submenus, for a command's first action, which
 * deletion then looks up the same way.
 */
#include "shell/menu_resource.h"

#include "shell/view_customization.h"

#include <QFile>
#include <QMenu>
#include <QMenuBar>

QAction *FindMenuCommand(QMenuBar *bar, int command) {
    if (!bar)
        return nullptr;
    for (QAction *top : bar->actions())
        if (QMenu *menu = top->menu())
            for (QAction *a : menu->actions())
                if (ActionCommand(a) == command)
                    return a;
    return nullptr;
}

bool DeleteMenuCommand(QMenuBar *bar, int command) {
    QAction *a = FindMenuCommand(bar, command);
    if (!a)
        return false;
    for (QAction *top : bar->actions())
        if (QMenu *menu = top->menu(); menu && menu->actions().contains(a))
            menu->removeAction(a);
    // Pointers to this action kept from an earlier lookup dangle afterwards; a second item with
    // the same command stays.
    delete a;
    return true;
}
