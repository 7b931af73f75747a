// What the navigation commands and the assembly tree pane need of the drawing view. The drawing view
// implements it; tests hand a recording fake.
#pragma once

#include <QString>
#include <QStringList>

struct ParentLines;

// The path from the top level down to the item shown: tree path keys, head first. Choosing the tree's
// root leaves one empty entry with the count at 0, so readers look at the count, never at the list.
struct ItemHistoryList {
    QStringList entries;
    int count = 0;

    void Clear() {
        entries.clear();
        count = 0;
    }
    // The tail entry; empty when the count is 0.
    QString Tail() const { return count > 0 && !entries.isEmpty() ? entries.last() : QString(); }
};

class NavigationViewLink {
public:
    virtual ~NavigationViewLink() = default;

    virtual QString CurrentItemKey() const = 0;
    virtual void SetCurrentItemKey(const QString &key) = 0;
    virtual QString TopLevelKey() const = 0;
    virtual void SetTopLevelKey(const QString &key) = 0;
    virtual ItemHistoryList &ItemHistory() = 0;
    // The view shows CurrentItemKey; push puts it on the stack of recent items, keepWhereUsed keeps
    // where-used mode.
    virtual void ShowCurrentItem(int push, int keepWhereUsed) = 0;
    // Posts a command (WM_COMMAND id) to the view.
    virtual void PostViewCommand(int id) = 0;
    // Runs the relation list in `mode` (0 parents, 1 top levels, 4 children) for `key`; the chosen
    // line, empty when the user chose none.
    virtual QString ChooseRelation(int mode, const QString &key) = 0;
    // The parents list (mode 0) of `key` on its lines already read.
    virtual QString ChooseParent(const QString &key, const ParentLines &lines) = 0;
    // Selects the row of a position text in the parts-list pane (UM_SYNCITEM 0).
    virtual void SyncPartList(const QString &position) = 0;
    // Where-used mode is the view's: Where begins it (keeping "SY" as it was and switching it on), the
    // view's next show without keepWhereUsed ends it.
    virtual bool WhereUsedMode() const = 0;
    virtual void BeginWhereUsedMode() = 0;
    // Sends UM_NAVIGATE to the view at once (52: a full item key chosen in the tree).
    virtual void Navigate(int mode, const QString &key) = 0;
    // The tree pane rebuilds for the top level (nothing when it does not exist).
    virtual void RebuildAssemblyTree() = 0;
};
