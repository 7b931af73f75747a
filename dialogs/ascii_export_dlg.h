// Export to ASCII File (950): where and how a report is written as text, delimited or fixed length.
// The choices are kept in the profile section "F".
#pragma once

#include "util/widgets/scaled_font_dlg.h"

#include <QString>
#include <QStringList>

#include <vector>

class QAbstractButton;
class QCheckBox;
class QLineEdit;
class QRadioButton;

struct AsciiExportSettings {
    QString fileName;
    int fixedLength = 0;   // 0 delimited, 1 fixed length
    int separatorMode = 0; // 0 commas, 1 tabs, 2 other
    int delimiterMode = 0; // 0 double quotes, 1 nothing, 2 other
    QString otherSeparator, otherDelimiter;
    bool trim = false;
    QString spacesBetween;

    void Load();
    void Save() const;
    QString Separator() const;
    QString Delimiter() const;
    // Blanks between fixed-length fields: the text as a whole number, 0 when it is not one.
    int Spaces() const;
};

// The lines of a report: each row's fields (the key column left out by the caller), CR LF after each;
// widths are used in fixed-length mode only. Text is ANSI (Windows-1252).
QByteArray AsciiReportText(const std::vector<QStringList> &rows, const AsciiExportSettings &settings,
                           const std::vector<int> &widths);

// A bare name (no folder) is completed to ProgramFolder/name.
QString CompleteExportName(const QString &name);

class TAsciiExportDlg : public TScaledFontDlg {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 950;
    static constexpr int kFileId = 2020, kBrowseId = 2021, kDelimitedId = 2030, kFixedId = 2031;
    static constexpr int kCommasId = 2041, kTabsId = 2042, kOtherSepId = 2043, kOtherSepEditId = 2044;
    static constexpr int kQuotesId = 2051, kNothingId = 2052, kOtherDelimId = 2053, kOtherDelimEditId = 2054;
    static constexpr int kSpacesId = 2055, kTrimId = 1143;

    explicit TAsciiExportDlg(QWidget *parent);
    AsciiExportSettings settings;

    void accept() override;

protected:
    void OnInitDialog() override;

private:
    void ReadControls();
    void EnableForMode();
    void OnBrowse();

    QLineEdit *m_file, *m_otherSep, *m_otherDelim, *m_spaces;
    QRadioButton *m_delimited, *m_fixed, *m_sep[3], *m_delim[3];
    QCheckBox *m_trim;
};
