// A double of what the shell's dialogs ask of the program: no viewer open, the standard aliases, the
// browses and toolbar pictures answered as the test sets them, the databases-tree moves counted.
#pragma once

#include "shell/dialog_hooks.h"

#include <functional>

class FakeShellDialogHost : public ShellDialogHost {
public:
    bool ViewerOpen() override { return viewerOpen; }
    QString InternalAlias() override { return internalAlias; }
    QString ShoppingListAlias() override { return shoppingListAlias; }
    void DatabasesTreeButtonMoved() override { ++treeButtonMoves; }
    QString BrowseForFolder(QWidget *parent, const QString &start) override {
        return browseForFolder ? browseForFolder(parent, start) : QString();
    }
    QString BrowseManufacturer(QWidget *parent) override {
        return browseManufacturer ? browseManufacturer(parent) : QString();
    }
    bool LoadToolbarImages(int toolbarId, QList<int> &commands, QList<QIcon> &icons) override {
        return loadToolbarImages && loadToolbarImages(toolbarId, commands, icons);
    }
    QIcon LoadIcon(int iconId) override { return loadIcon ? loadIcon(iconId) : QIcon(); }
    QIcon CommandIcon(int command) override { return commandIcon ? commandIcon(command) : QIcon(); }

    bool viewerOpen = false;
    QString internalAlias = QStringLiteral("Internal Part Number");
    QString shoppingListAlias = QStringLiteral("Shopping List");
    int treeButtonMoves = 0;
    std::function<QString(QWidget *, const QString &)> browseForFolder;
    std::function<QString(QWidget *)> browseManufacturer;
    std::function<bool(int, QList<int> &, QList<QIcon> &)> loadToolbarImages;
    std::function<QIcon(int)> loadIcon, commandIcon;
};

// Installed for the life of the object.
struct ShellDialogDouble {
    FakeShellDialogHost host;
    ScopedService<ShellDialogHost> installed{&host};
};
