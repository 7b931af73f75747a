// Tree Structure (342): the assembly structure around the current item, expanded to a chosen depth;
// the chosen assembly goes to the drawing view that opened it.
#pragma once

#include "util/widgets/scaled_font_dlg.h"

#include <QString>

class AssemblyTreeCtrl;
class QLabel;
class QPushButton;
class QTreeWidgetItem;

class TTreeStructureDlg : public TScaledFontDlg {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 342;
    static constexpr int kTreeId = 1093, kLevelIds[4] = {1098, 1099, 1100, 1101}, kAllId = 1102,
                         kPageUpId = 1094, kPageDownId = 1095, kTopId = 1096, kBottomId = 1097,
                         kHeaderId = 1004, kLevelLabelId = 1241;

    // output: the caller's buffer, or null to send UM_NAVIGATE (wParam the mode) to the parent.
    TTreeStructureDlg(QWidget *parent, int mode, QString *output = nullptr);
    ~TTreeStructureDlg() override;

    AssemblyTreeCtrl *Tree() const { return m_tree; }
    int ExpandLevel() const { return m_level; }
    void OnLevel(int level);
    void OnSelect();
    void OnPage(int key);

protected:
    void OnInitDialog() override;

private:
    void ApplyExpandLevel(QTreeWidgetItem *first, int depth);
    void ShowLevel(int level);

    int m_mode;
    QString *m_output;
    int m_level = 0;
    AssemblyTreeCtrl *m_tree;
    QLabel *m_header, *m_levelLabel;
    QPushButton *m_levelButtons[5];
};

// Opens the dialog for the viewer's Tree Down (50, or 52 in top-level mode) and Tree Up (51) commands,
// with the drawing view as parent; the chosen key reaches the view as UM_NAVIGATE. The tree stands on
// `rootKey` when one is given, else on the viewer's item (its top level in mode 52).
int OpenTreeStructure(QWidget *drawingView, int mode, const QString &rootKey = {});
