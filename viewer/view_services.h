// What the dialogs and the overlays need of the viewer, answered from the primary drawing view (and
// the least answer when no viewer is open). The shell installs them at start.
#pragma once

#include "dialogs/dialog_services.h"
#include "dialogs/relation_list_services.h"
#include "drawing/overlays/overlay_hooks.h"

class TDrawViewWnd;

// The primary drawing window as the drawing view, null when no viewer is open.
TDrawViewWnd *PrimaryDrawView();

class ViewRelations : public RelationView {
public:
    void Navigate(const QString &key) override;
    void SetSelectedPartKey(const QString &key) override;
    void AddToList() override;
    void GotoPart() override;
    QStringList CurrentLine() override;
    bool TreeMode() override;
    int WalkAssemblyTree(const QString &key) override;
    ApplicabilityFilter Applicability() override;
    bool SelectedPartRow(PartDetailRow &row) override;
    bool AddAllowed() override;
    QString TopLevelKey() override;
    QStringList *ItemHistory() override;
};

class ViewSearch : public SearchView {
public:
    QString ItemKey() override;
    QString TopLevelKey() override;
    void SetItemKey(const QString &key) override;
    void EndWhereUsedBrowsing() override;

private:
    QString pendingKey; // set while no viewer shows an item (a search before the viewer opens)
};

class ViewOverlays : public OverlayView {
public:
    bool DetailScreen(bool show, int linkResolved) override;
    bool DetailScreenVisible() override;
    AnnotationTextResult AnnotationText(QWidget *owner, const AnnotationTextRequest &request) override;
    bool Launch(const QString &program, const QString &arguments) override;
    void Command(int command) override;
    int RunMenu(QWidget *owner, const QList<HotspotMenuItem> &items, QPoint screen) override;
    int Option(const QString &name) override;
    QString DataLanguage() override;
    void SyncItem(const QString &positionKey) override;
    void CloseAttachedTextWindow() override;
    bool ShoppingListOpen() override;
    bool InShoppingList(const QString &partKey) override;
    QString ShoppingListName() override;
    QString InterfaceName() override;
    QStringList MoreInternalNames() override;
    QString DataFolder() override;
    bool TreeMode() override;
};
