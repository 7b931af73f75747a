#include "shell/menu_resource.h"

#include "shell/view_customization.h"

#include <QFile>
#include <QMenu>
#include <QMenuBar>

bool LoadMenuResource(QMenuBar *bar, int id) {
    QFile file(QStringLiteral(":/menus/%1.txt").arg(id));
    if (!bar || !file.open(QIODevice::ReadOnly))
        return false;
    bar->clear();
    QMenu *menu = nullptr;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList f = line.split(QLatin1Char('\t'));
        if (f[0] == QLatin1String("POPUP") && f.size() > 1)
            menu = bar->addMenu(f[1]);
        else if (f[0] == QLatin1String("END"))
            menu = nullptr;
        else if (f[0] == QLatin1String("SEPARATOR") && menu)
            menu->addSeparator();
        else if (f[0] == QLatin1String("ITEM") && menu && f.size() > 2)
            menu->addAction(f[2])->setData(f[1].toInt());
    }
    return true;
}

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
    delete a;
    return true;
}
