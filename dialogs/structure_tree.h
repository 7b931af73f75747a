// The assembly structure tree of the Tree Structure dialog: the sub-assemblies below an item (mode 50),
// the assemblies above it up to those nothing uses (51), or the machine structure below the viewer's
// top level (52). Every node is an assembly, once per revision; children load on first expansion on the
// server catalogue.
#pragma once

#include <QString>
#include <QStringList>
#include <QTreeWidget>

class AssemblyTreeCtrl : public QTreeWidget {
    Q_OBJECT
public:
    enum Mode { Down = 50, Up = 51, Machine = 52 };
    static constexpr int DepthLimit = 50;

    explicit AssemblyTreeCtrl(int mode, QWidget *parent = nullptr);
    ~AssemblyTreeCtrl() override;

    // The root: the viewer's current item (top level in machine mode) unless set here first.
    void SetRootKey(const QString &key) { m_rootKey = key; }
    // Deletes every item and fills the tree for the mode; selects the preselected node or the root.
    void Fill();
    // The key of the selected node; in machine mode the viewer's path list is rebuilt to it.
    QString GetChosenKey();

    int Mode() const { return m_mode; }
    int NodeCount() const { return m_nodeCount; }
    QString NodeKey(int node) const { return m_nodeKeys.value(node); }
    bool LoadPending(int node) const { return m_loadMarkers.value(node) == QLatin1String("N"); }
    static int NodeOf(const QTreeWidgetItem *item);
    QTreeWidgetItem *RootItem() const { return topLevelItemCount() ? topLevelItem(0) : nullptr; }

private:
    struct Line;
    // 1 success, 0 a cyclic structure (its message shown).
    int FillDown(const QString &parentKey, int depth, QTreeWidgetItem *parentItem);
    int FillUp(const QString &childKey, int depth, QTreeWidgetItem *parentItem);
    QTreeWidgetItem *Insert(QTreeWidgetItem *parent, const QString &label, const QString &key,
                            const QString &pathEntry);
    // Machine mode: a node just inserted under `parent` that takes the next step of the viewer's path
    // from the node of the steps before becomes the path's node at its depth; the last one is preselected.
    void FollowPath(QTreeWidgetItem *node, QTreeWidgetItem *parent, const QString &lineParent,
                    const QString &key, const QVariantList &line);
    void OnExpanding(QTreeWidgetItem *item);
    QString RootLabel() const;
    QString NodeLabel(const QVariantList &line, int depth, const QString &revision,
                      const QString &revisionFact, const QString &revisionNumber) const;
    bool IsSql() const;

    int m_mode;
    QString m_rootKey;
    int m_nodeCount = 0;
    int m_chosenNumber = 0;
    // Machine mode: the viewer's path from the top level, one step per level, and the nodes that stand
    // for its first steps ([0] the root). Twins below the revisions of one assembly share their
    // later steps' texts: only the whole path from the root tells them apart.
    struct PathStep {
        QString parent, child, item, pos, pos2;
    };
    QList<PathStep> m_path;
    QList<QTreeWidgetItem *> m_onPath;
    int m_dictLanguage = 0;
    QStringList m_nodeKeys{QString()};    // by node number; index 0 unused
    QStringList m_loadMarkers{QString()}; // "N": children not loaded yet
    QStringList m_pathEntries{QString()}; // machine mode: the path entry that leads to the node
    QTreeWidgetItem *m_preselected = nullptr;
};
