/*
 * Turns a tab-separated text resource into a menu bar, line by line, with the popup opened last
 * taking the items and separators until END.
 */
#include "util/widgets/menu_resource.h"

#include <QFile>
#include <QMenu>
#include <QMenuBar>

bool LoadMenuResource(QMenuBar *bar, int id) {
    QFile file(QStringLiteral(":/menus/%1.txt").arg(id));
    // Checked before clear(), so a missing resource leaves the bar's present menus in place.
    if (!bar || !file.open(QIODevice::ReadOnly))
        return false;
    bar->clear();
    QMenu *menu = nullptr;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList f = line.split(QLatin1Char('\t'));
        // A POPUP goes onto the bar even when another is still open, so the menus are one level
        // deep.
        if (f[0] == QLatin1String("POPUP") && f.size() > 1)
            menu = bar->addMenu(f[1]);
        else if (f[0] == QLatin1String("END"))
            menu = nullptr;
        else if (f[0] == QLatin1String("SEPARATOR") && menu)
            menu->addSeparator();
        else if (f[0] == QLatin1String("ITEM") && menu && f.size() > 2) {
            QString text = f[2];
            text.replace(QLatin1String("\\t"), QLatin1String("\t"));
            menu->addAction(text)->setData(f[1].toInt());
        }
    }
    return true;
}
