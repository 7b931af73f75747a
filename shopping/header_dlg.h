// Dialog 963 "Shopping List Header Fields": the values of the first 15 header fields, with the
// defaults kept in the profile section "RH".
#pragma once

#include "util/widgets/scaled_font_dlg.h"

#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class THeaderField;

class TShoppingListHeaderDlg : public TScaledFontDlg {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 963;
    static constexpr int kMaxFields = 15;
    static constexpr int kFirstLabelId = 2000;
    static constexpr int kFirstEditId = 3000;
    static constexpr int kSaveDefaultsId = 1315;
    static constexpr int kClearDefaultsId = 1316;

    // mode 1: a new list (automatic values and saved defaults are stored into the fields at once);
    // 0: the values as they are. Works on HeaderFields.
    TShoppingListHeaderDlg(QWidget *parent, int mode);

    void accept() override;

protected:
    void OnInitDialog() override;

private:
    std::vector<THeaderField *> m_fields;
    std::vector<QLineEdit *> m_edits;
    QCheckBox *m_saveDefaults;
    QCheckBox *m_clearDefaults;
};

// Deletes the profile section "RH" with every entry.
void ClearHeaderDefaults();
