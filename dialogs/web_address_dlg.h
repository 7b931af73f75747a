// Html Address (369): a web address to show, taken as typed.
#pragma once

#include "util/widgets/scaled_font_dlg.h"

class QLineEdit;

class THtmlAddressDlg : public TScaledFontDlg {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 369;
    static constexpr int kAddressId = 1190;

    explicit THtmlAddressDlg(QWidget *parent);

    // After OK: what the user typed.
    QString address;

    void accept() override;

protected:
    void OnInitDialog() override;

private:
    QLineEdit *m_edit;
};
