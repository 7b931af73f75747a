// What the shell's dialogs need from the home window and the viewer. The home window fills the hooks at
// start-up; a hook left empty takes the default named beside it.
#pragma once

#include <QIcon>
#include <QList>
#include <QString>

#include <functional>

class QWidget;

struct ShellDialogHooks {
    std::function<bool()> viewerOpen;               // default: DrawingViewMode != 0
    std::function<QString()> internalAlias;         // default "Internal Part Number"
    std::function<QString()> shoppingListAlias;     // default "Shopping List"
    std::function<void()> databasesTreeButtonMoved; // option Z12 changed; default none
    // Offers `start` and returns the chosen folder, empty when none was chosen; default: the folder dialog.
    std::function<QString(QWidget *parent, const QString &start)> browseForFolder;
    // The manufacturer table's browse; the chosen code, empty when none; default: the table browse.
    std::function<QString(QWidget *parent)> browseManufacturer;
    // The buttons of a toolbar resource (commands and their pictures, in toolbar order); false when the
    // toolbar cannot be made. Default: none can.
    std::function<bool(int toolbarId, QList<int> &commands, QList<QIcon> &icons)> loadToolbarImages;
    std::function<QIcon(int iconId)> loadIcon;     // default: an empty icon
    std::function<QIcon(int command)> commandIcon; // a command's picture; default: an empty icon
};

ShellDialogHooks &DialogHooks();

// The browseManufacturer hook, or the table browse of the manufacturers when it is empty.
QString BrowseManufacturer(QWidget *parent);
