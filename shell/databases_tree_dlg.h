// File/Databases Tree: the folders under the databases root that hold catalogues, by their descriptive
// names; Select makes the chosen one the working folder (DD).
#pragma once

#include "util/widgets/scaled_font_dlg.h"

#include <QHash>
#include <QSet>
#include <QStringList>

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;
class RunningWork;
class StatusWindow;

class TDatabasesTreeDlg : public TScaledFontDlg {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 855;
    static constexpr int kTreeId = 9502;
    static constexpr int kWorkingId = 9503;

    explicit TDatabasesTreeDlg(QWidget *parent);

    // The caption of `folder` from its "PELMORA.TXT" (else `caption` stays) and whether it holds a catalogue.
    void ReadFolderCaption(const QString &folder, QString &caption, bool &holdsCatalogue) const;
    // True when the folder or a folder below it holds a catalogue. Symbolic links are followed once.
    bool FolderHoldsCatalogue(const QString &folder);

    QTreeWidget *Tree() const { return m_tree; }
    QString ItemPath(const QTreeWidgetItem *item) const;
    void Start();
    void accept() override; // &Select

protected:
    void OnInitDialog() override { Start(); }

private:
    QStringList Subfolders(const QString &folder, bool *listed) const;
    QTreeWidgetItem *AddItem(QTreeWidgetItem *parent, const QString &path, bool placeholder);
    void AddFirstChild(QTreeWidgetItem *item);
    bool Expand(QTreeWidgetItem *item);
    void Collapse(QTreeWidgetItem *item);
    void DoubleClicked(QTreeWidgetItem *item);
    bool Search(const QString &folder, QSet<QString> &visiting, const RunningWork &work);

    QTreeWidget *m_tree = nullptr;
    QLabel *m_working = nullptr;
    StatusWindow *m_status = nullptr;
    QStringList m_paths;          // index 0 unused; the root is 1
    QHash<QString, bool> m_holds; // by canonical path
    int m_searched = 0;
    bool m_loopCut = false;
    bool m_busy = false;
};
