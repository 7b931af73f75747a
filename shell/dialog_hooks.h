// What the shell's dialogs need of the home window and the viewer: whether a viewer is open, the
// aliases, the folder and manufacturer browses and the toolbar pictures. The program implements it;
// the shell installs it at start.
#pragma once

#include "util/services.h"

#include <QIcon>
#include <QList>
#include <QString>

class QWidget;

class ShellDialogHost {
public:
    virtual ~ShellDialogHost() = default;
    virtual bool ViewerOpen() = 0; // DrawingViewMode != 0
    virtual QString InternalAlias() = 0;
    virtual QString ShoppingListAlias() = 0;
    // Option Z12 changed: the home window repaints its databases-tree button.
    virtual void DatabasesTreeButtonMoved() = 0;
    // Offers `start` in the folder dialog (BrowseForFolder); the chosen folder, empty when none was
    // chosen.
    virtual QString BrowseForFolder(QWidget *parent, const QString &start) = 0;
    // The manufacturer table's browse; the chosen code, empty when none.
    virtual QString BrowseManufacturer(QWidget *parent) = 0;
    // The buttons of a toolbar resource (commands and their pictures, in toolbar order); false when the
    // toolbar cannot be made.
    virtual bool LoadToolbarImages(int toolbarId, QList<int> &commands, QList<QIcon> &icons) = 0;
    virtual QIcon LoadIcon(int iconId) = 0;
    virtual QIcon CommandIcon(int command) = 0; // a command's picture
};
PELMORA_SERVICE_DECLARE(ShellDialogHost)

// The installed implementation.
ShellDialogHost &DialogHost();
