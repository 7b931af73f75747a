// "Definition of parts types": the four part-type names of "PELMORA.INI" [UserOptions], global or of one
// manufacturer. The names are shown, not edited.
#pragma once

#include "util/widgets/scaled_font_dlg.h"

#include <array>

class QLabel;
class QLineEdit;

class TPartTypesDlg : public TScaledFontDlg {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 964;
    static constexpr int kFirstEditId = 3000;
    static constexpr int kHeaderId = 2100;
    static constexpr int kFirstColourId = 6000;

    explicit TPartTypesDlg(QWidget *parent);

    // The four names: global for an empty code, else the manufacturer's.
    static std::array<QString, 4> ReadNames(const QString &factNo);
    // The colour field beside name i.
    static QColor TypeColour(int i);

    void Start();
    // &Manufacturer: shows the names of the manufacturer the table browse returns.
    void ChooseManufacturer();
    void ShowManufacturer(const QString &code);
    QString Manufacturer() const { return m_factNo; }

protected:
    void OnInitDialog() override { Start(); }

private:
    void ShowNames();

    std::array<QLineEdit *, 4> m_edits{};
    std::array<QString, 4> m_names;
    QLabel *m_header = nullptr;
    QString m_factNo;
};
