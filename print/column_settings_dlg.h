// "Columns Settings for User Defined Fields" (dialog 930): per user-defined field whether it is printed,
// its left position, width, font, alignment and header caption.
#pragma once

#include "print/log_font.h"

#include <QDialog>
#include <QString>

#include <array>

class QAbstractButton;
class QCheckBox;
class QLineEdit;
class QPushButton;

constexpr int ColumnSettingsRows = 10;

// The header captions of the user-field columns, kept from one confirmed dialog to the next, and their
// defaults.
extern std::array<QString, ColumnSettingsRows> UserFieldCaptions;
extern std::array<QString, ColumnSettingsRows> UserFieldDefaultCaptions;

class TColumnSettingsDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 930;
    static constexpr int kFirstLeftId = 401;
    static constexpr int kFirstShowId = 420;
    static constexpr int kFirstFontId = 430;
    static constexpr int kFirstWidthId = 450;
    static constexpr int kFirstHeaderId = 460;
    static constexpr int kFirstAlignId = 1153;
    static constexpr int kFrameId = 103;
    static constexpr int kLineId = 101;

    explicit TColumnSettingsDlg(QWidget *parent);

    std::array<int, ColumnSettingsRows> ShowFlags{};
    std::array<QString, ColumnSettingsRows> LeftTexts;
    std::array<QString, ColumnSettingsRows> WidthTexts;
    std::array<LogFontRecord, ColumnSettingsRows> Fonts;
    std::array<QString, ColumnSettingsRows> Alignments;
    std::array<QString, ColumnSettingsRows> HeaderTexts;

    int DoModal() { return exec(); }
    // The rows shown: the catalogue's user-defined fields, at most ten.
    int RowCount() const { return m_rows; }

    void OnRowCommand(int id);
    void OnShowCheck(int id);
    void OnFont(int id);
    void CycleAlignment(int id);

    void accept() override;
    void reject() override;
    void setVisible(bool visible) override;

protected:
    void OnInitDialog();

private:
    void EnableRow(int row, bool enabled);

    bool m_initialised = false;
    int m_rows = 0;
    std::array<QCheckBox *, ColumnSettingsRows> m_show{};
    std::array<QLineEdit *, ColumnSettingsRows> m_left{};
    std::array<QLineEdit *, ColumnSettingsRows> m_width{};
    std::array<QPushButton *, ColumnSettingsRows> m_font{};
    std::array<QPushButton *, ColumnSettingsRows> m_align{};
    std::array<QLineEdit *, ColumnSettingsRows> m_header{};
};

// The next alignment letter after `text` (left, centre, right, left); any other text is returned unchanged.
QString NextAlignment(const QString &text);
