// The Find dialog (803): a manufacturer code and a part number in that manufacturer's picture.
#pragma once

#include "util/widgets/scaled_font_dlg.h"

#include <QString>

class QLineEdit;
class TPicEdit;

class TFindPartDlg : public TScaledFontDlg {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 803;
    static constexpr int kManufId = 2018;
    static constexpr int kNumberId = 1200;
    static constexpr int kListId = 2022;

    explicit TFindPartDlg(QWidget *parent);

    // Preset before the run, read after OK.
    QString manufacturer;
    QString number;

    void accept() override;

protected:
    void OnInitDialog() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void SetPictureFrom(const QString &code);
    void OnList();

    QLineEdit *m_manuf;
    TPicEdit *m_number;
};

// The TEMPLATE picture of a manufacturer; `fallback` when it is not found or has none.
QString ManufacturerPicture(const QString &code, const QString &fallback);
// 45 "X": the picture that takes any number.
QString AnyPicture();
