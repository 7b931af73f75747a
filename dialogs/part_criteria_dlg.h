// Selection Criteria for Parts (358): a value and an operator per part property and user-defined
// field, and the properties the report shows. OK runs the Parts Selection report and stays open; a
// part picked in the report goes to the owner window (UM_NAVIGATE 100 with its key) and closes it.
#pragma once

#include "dialogs/part_criteria.h"
#include "util/widgets/scaled_font_dlg.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class TPartSelectionDlg;

class TPartCriteriaDlg : public TScaledFontDlg {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 358;
    static constexpr int kValueId = 21100, kOperatorId = 21200, kIncludeId = 21300;
    static constexpr int kUserLabelId = 21400, kUserValueId = 21500, kUserOperatorId = 21600,
                         kUserIncludeId = 21700;
    static constexpr int kInternalLabelId = 1240, kIncludeParentsId = 1287;
    static constexpr int kHasRecomLabelId = 1568, kIsRecomLabelId = 1569;

    // restriction: an assembly key; the report then lists only the parts used under it.
    TPartCriteriaDlg(QWidget *owner, const QString &restriction = {});

    PartCriteria criteria;
    // Value length limit of a part row (before an operator From . . . To . . . doubles it).
    static int RowLimit(int row);
    int UserLimit(int k) const;

    // Runs the report; tests replace it to look at the report instead of showing it.
    std::function<void(TPartSelectionDlg &report)> runReport;

    void accept() override;

protected:
    void OnInitDialog() override;

private:
    void ReadControls();
    void WriteControls();
    void OnOperatorChange(QLineEdit *edit, QComboBox *combo, int limit);

    QLineEdit *m_values[kPartRowCount] = {};
    QComboBox *m_ops[kPartRowCount] = {};
    QCheckBox *m_includes[kPartRowCount] = {};
    QLabel *m_userLabels[kUserRowMax] = {};
    QLineEdit *m_userValues[kUserRowMax] = {};
    QComboBox *m_userOps[kUserRowMax] = {};
    QCheckBox *m_userIncludes[kUserRowMax] = {};
    QCheckBox *m_parents = nullptr;
    QLabel *m_internal = nullptr;
};
