// "Parts List Columns Settings" (dialog 925): every column of the print layout with its position, width,
// font, alignment and caption, in millimetres, inches or pixels at 300 dpi.
#pragma once

#include "util/widgets/scaled_font_dlg.h"

#include <QString>

#include <array>
#include <vector>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
struct PrintColumn;
struct LogFontRecord;

// Layout units (1/300 inch) per unit shown: 0 millimetres, 1 inches, 2 pixels.
double LayoutUnitFactor(int units);
// A stored value as the dialog shows it: "%4.3f" on opening ("%4.4f" after a unit switch), pixels as
// the rounded whole number.
QString FormatLayoutValue(double stored, int units, bool afterSwitch);
// The number at the start of a text, of at most nine characters; 0 when there is none.
double LeadingNumber(const QString &text);

class TPartsListColumnsDlg : public TScaledFontDlg {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 925;
    static constexpr int kMillimetresId = 1167;
    static constexpr int kInchesId = 1133;
    static constexpr int kPixelsId = 1163;
    static constexpr int kLineHeightId = 1170;
    static constexpr int kUserColumnsId = 1131;
    static constexpr int kAppendSpecificationId = 240;
    static constexpr int kSpecificationId = 239;
    static constexpr int kRemarksDescriptionId = 279;
    static constexpr int kInternalNumberId = 237;

    explicit TPartsListColumnsDlg(QWidget *parent);

    double Factor() const { return m_factor; }
    // The radio buttons: switches the unit and shows the layout's values in it.
    void OnUnit(int units);
    // Button 1131: the user-defined field columns in dialog 930.
    void OnUserColumns();

    void accept() override;

protected:
    void OnInitDialog() override;

private:
    struct Row {
        int check;
        PrintColumn *column;
        QCheckBox *box = nullptr;
        QLineEdit *left = nullptr, *width = nullptr, *caption = nullptr;
        QPushButton *font = nullptr, *align = nullptr;
    };
    void FillEdits();
    void EnableRow(const Row &row, bool enabled);
    void UpdateSpecification();
    void Choose(LogFontRecord &font);
    int SelectedUnit() const;

    std::vector<Row> m_rows;
    QCheckBox *m_append = nullptr;
    QCheckBox *m_remarks = nullptr;
    QLineEdit *m_remarksLeft = nullptr;
    QPushButton *m_remarksFont = nullptr;
    QLineEdit *m_lineHeight = nullptr;
    QPushButton *m_userColumns = nullptr;
    std::array<QRadioButton *, 3> m_units{};
    double m_factor = 1;
    bool m_afterSwitch = false;
};
