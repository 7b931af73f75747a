// The assembly tree pane: the structure below the viewer's top level, one node per sub-assembly line
// (per revision for serial assemblies) and one per linked service manual. Filled whole on a local
// catalogue; on a server catalogue two levels per pass, deeper ones when a node is expanded.
#pragma once

#include "viewer/navigation_view_link.h"

#include <QHash>
#include <QStringList>
#include <QTreeWidget>
#include <QWidget>

#include <vector>

class QPushButton;

// Set when the tree's Select chose a service-manual node; Go to Topic reads and clears it.
extern int TreeServiceLinkChosen;

// The tree control: keeps the Shift and Ctrl flags of the viewer.
class TPartTreeCtrl : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    // A right click leaves the highlight on the item shown: only the left button chooses.
    void mousePressEvent(QMouseEvent *event) override;
};

class TTreeView : public QWidget {
    Q_OBJECT
public:
    static constexpr int DepthLimit = 50;
    // Tests force the server catalogue's lazy fill on a local one.
    static inline bool ForceLazy = false;

    // `view` may be null until the drawing view provides the link: the pane then stays empty.
    explicit TTreeView(NavigationViewLink *view, QWidget *parent = nullptr);
    ~TTreeView() override;

    void RebuildAssemblyTree();
    void FillTree();
    // 1 done, 0 the structure was too deep (message shown).
    int FillChildren(const QString &key, int depth, QTreeWidgetItem *parent);
    void SelectHistoryPath();
    void OnExpandLevel(int level);
    void OnSelect();
    bool IsLazy() const;

    TPartTreeCtrl *Tree = nullptr;
    // The top level the tree was last built from; empty before the first build.
    const QString &RootKey() const { return TopKey; }
    int ExpandLevel = 0;
    int NodeCount = 0;
    QStringList NodeStates, NodeKeys, NodePathKeys;
    QList<QTreeWidgetItem *> NodeHandles;
    static int NodeOf(const QTreeWidgetItem *item);

private:
    struct Child;
    void ExpandTreeItem(QTreeWidgetItem *item);
    void ExpandToLevel(int level, QTreeWidgetItem *item);
    bool ConfirmLongExpansion();
    void InsertServiceManuals(const QString &key, QTreeWidgetItem *parent);
    QTreeWidgetItem *Insert(QTreeWidgetItem *parent, const QString &text, int data, const QString &key,
                            const QString &state, const QString &pathKey, bool manual);
    QString RootText() const;
    // The sub-assembly lines below an assembly with what their nodes show; kept for one fill.
    // The sub-assembly lines of an assembly that its serial variant `revision` holds.
    const std::vector<Child> &Children(const QString &fact, const QString &assy, const QString &revision);

    NavigationViewLink *view;
    QString TopKey, PathParentKey, PathChildKey, PathItemKey;
    bool HistoryPresent = false;
    int ReselectNode = 0;
    int DescriptionLanguage = 0;
    bool filling = false;
    QHash<QString, std::vector<Child>> childMemo;
    QIcon assemblyIcon, manualIcon;
};
