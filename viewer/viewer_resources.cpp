/*
 * Turns tab-separated text resources into the viewer's menus and toolbars, and builds the actions
 * for commands. ReadResource yields split lines, which the two readers interpret by their first
 * field; LoadViewerMenu then fills a menu bar from the parsed popups. Command numbers travel as
 * each action's data, which is how a triggered action is traced back to its command.
 */
#include "viewer/viewer_resources.h"

#include "util/load_text.h"
#include "util/text_helpers.h"
#include "viewer/command_icons.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMenuBar>

namespace {

// The lines of a resource file without comments and blank lines, each split at tabs.
bool ReadResource(const QString &path, QList<QStringList> &lines) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // Splitting a non-empty line gives at least one field, so the readers may use f[0]
        // unchecked; further fields need a size check.
        lines.append(line.split(QLatin1Char('\t')));
    }
    return true;
}

} // namespace

bool ReadViewerMenu(int id, QList<ViewerMenuPopup> &popups) {
    popups.clear();
    QList<QStringList> lines;
    if (!ReadResource(QStringLiteral(":/viewer/menus/%1.txt").arg(id), lines))
        return false;
    ViewerMenuPopup *popup = nullptr;
    for (const QStringList &f : lines) {
        if (f[0] == QLatin1String("POPUP") && f.size() > 1) {
            popups.append(ViewerMenuPopup{f[1], {}});
            // This points into the list and is valid only until the next append to `popups`, which
            // is why each POPUP line sets it again.
            popup = &popups.last();
        } else if (f[0] == QLatin1String("END")) {
            popup = nullptr;
        } else if (f[0] == QLatin1String("SEPARATOR") && popup) {
            popup->Items.append(ViewerMenuItem{});
        } else if (f[0] == QLatin1String("ITEM") && popup && f.size() > 2) {
            // For example, the fields ITEM, 120, Open give Id 120 and Text "Open". Items outside a
            // popup are dropped.
            popup->Items.append(ViewerMenuItem{f[1].toInt(), f[2]});
        }
    }
    return true;
}

bool LoadViewerMenu(int id, QMenuBar *bar) {
    QList<ViewerMenuPopup> popups;
    if (!bar || !ReadViewerMenu(id, popups))
        return false;
    // Cleared only after a successful read, so a missing resource leaves the existing menu in
    // place.
    bar->clear();
    for (const ViewerMenuPopup &popup : popups) {
        QMenu *menu = bar->addMenu(popup.Text);
        for (const ViewerMenuItem &item : popup.Items) {
            if (item.Text.isEmpty())
                menu->addSeparator();
            else
                menu->addAction(item.Text)->setData(item.Id);
        }
    }
    return true;
}

bool ReadViewerToolbar(int id, QList<int> &commands) {
    commands.clear();
    QList<QStringList> lines;
    if (!ReadResource(QStringLiteral(":/viewer/toolbars/%1.txt").arg(id), lines))
        return false;
    for (const QStringList &f : lines) {
        if (f[0] == QLatin1String("SEPARATOR"))
            commands.append(0);
        else if (f[0] == QLatin1String("BUTTON") && f.size() > 1)
            commands.append(f[1].toInt());
    }
    return true;
}

QString CommandButtonText(int command) {
    return SkipFirstLine(LoadText(command));
}

QAction *NewCommandAction(int command, QObject *parent) {
    auto *action = new QAction(CommandIcon(command), CommandButtonText(command), parent);
    action->setData(command);
    action->setStatusTip(LoadTextLine(command));
    return action;
}
