// "Customize Parts List" (dialog 323): the user orders the shown fields of a field list and chooses which
// are shown.
#pragma once

#include "util/widgets/scaled_font_dlg.h"

class QListWidget;
class TFieldList;

class TCustomizePartsListDlg : public TScaledFontDlg {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 323;
    static constexpr int kAvailableId = 1072;
    static constexpr int kShownId = 1073;
    static constexpr int kAddId = 1074;
    static constexpr int kRemoveId = 1076;
    static constexpr int kUpId = 1077;
    static constexpr int kDownId = 1078;

    TCustomizePartsListDlg(TFieldList &list, QWidget *parent);

    void Add();
    void Remove();
    void MoveUp();
    void MoveDown();
    bool Changed() const { return m_changed; }

    void accept() override;

protected:
    void OnInitDialog() override;

private:
    void Move(int step);
    // Puts `text` at its alphabetical place in "Available fields" and returns its row.
    int InsertAvailable(const QString &text);

    TFieldList &m_list;
    QListWidget *m_shown = nullptr;
    QListWidget *m_available = nullptr;
    bool m_changed = false;
};
