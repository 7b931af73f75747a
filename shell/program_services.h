// The program's implementations of the services the lower layers declare, and the viewer's, installed
// together for the life of the home window: installed when it is made, removed when it goes.
#pragma once

#include "shell/dialog_hooks.h"
#include "viewer/part_list.h"

#include <QObject>
#include <QPointer>

#include <memory>

class ProgramServices {
public:
    // home: the window that reopens the catalogue and publishes to request clients.
    explicit ProgramServices(QObject *home);
    ~ProgramServices();
    ProgramServices(const ProgramServices &) = delete;
    ProgramServices &operator=(const ProgramServices &) = delete;

    struct Impl;

private:
    std::unique_ptr<Impl> impl;
};

// What the shell's dialogs ask of the home window: its state, its aliases, the browses and the viewer's
// toolbar pictures.
class ProgramDialogs : public ShellDialogHost {
public:
    // home: the window that repaints when the databases-tree button moves.
    explicit ProgramDialogs(QObject *home) : home(home) {}
    bool ViewerOpen() override;
    QString InternalAlias() override;
    QString ShoppingListAlias() override;
    void DatabasesTreeButtonMoved() override;
    QString BrowseForFolder(QWidget *parent, const QString &start) override;
    QString BrowseManufacturer(QWidget *parent) override;
    bool LoadToolbarImages(int toolbarId, QList<int> &commands, QList<QIcon> &icons) override;
    QIcon LoadIcon(int iconId) override;
    QIcon CommandIcon(int command) override;

private:
    QPointer<QObject> home;
};

// What the parts-list pane asks of the program: the row styles of "PELMORA.INI" [PARTSLISTFONTS], its
// popup menus at the point, the relation list dialog with the shopping-list marks and the field-list
// editor of the parts list.
class ProgramPartList : public PartListHost {
public:
    std::array<PartListStyle, PartListStyleCount> Styles() override;
    QAction *ExecMenu(QMenu &menu, const QPoint &at) override;
    void RelationList(QWidget *owner, int mode, const QString &partKey) override;
    int EditColumns(QWidget *owner) override;
};
