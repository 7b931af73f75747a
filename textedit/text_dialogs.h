// The editor's dialogs: "Date and Time", "Paragraph", "Tabs", "Page Setup" and the "Options" sheet. Their
// measurement fields show and read twips in the frame's unit; controls carry their dialog numbers.
#pragma once

#include "textedit/text_format.h"
#include "textedit/text_settings.h"
#include "util/widgets/scaled_font_dlg.h"

#include <QList>
#include <QMargins>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;

// Shows twips in the field (nothing for EmptyMeasurement, which leaves the field as it is).
void SetMeasurementField(QLineEdit *field, int twips, int unit);
// Reads the field: an empty text gives EmptyMeasurement; a text that does not parse, or a value outside
// low..high, is refused with its message and the field takes the focus (false). The value is what the field
// shows after formatting.
bool GetMeasurementField(QLineEdit *field, int unit, int low, int high, int &twips);

class CTextDateDlg : public TScaledFontDlg {
    Q_OBJECT
public:
    explicit CTextDateDlg(QWidget *parent);
    QString Result() const { return m_result; }
    void accept() override;

private:
    QListWidget *m_list;
    QString m_result;
};

class CTextParagraphDlg : public TScaledFontDlg {
    Q_OBJECT
public:
    // wordWrap 0 disables the alignment.
    CTextParagraphDlg(const textfmt::ParaSelection &current, int unit, int wordWrap, QWidget *parent);
    // The change to apply after OK.
    const textfmt::ParaSelection &Change() const { return m_change; }
    void accept() override;

private:
    QLineEdit *m_left, *m_right, *m_first;
    QComboBox *m_align;
    int m_unit;
    textfmt::ParaSelection m_change;
};

class CTextTabsDlg : public TScaledFontDlg {
    Q_OBJECT
public:
    CTextTabsDlg(const textfmt::ParaSelection &current, int unit, QWidget *parent);
    const QList<int> &Stops() const { return m_stops; }
    void accept() override;

    bool OnSet();
    void OnClear();
    void OnClearAll();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Rebuild();
    void UpdateButtons();
    QComboBox *m_combo;
    QPushButton *m_set, *m_clear, *m_clearAll, *m_ok;
    int m_unit;
    QList<int> m_stops;
};

class CTextPageSetupDlg : public TScaledFontDlg {
    Q_OBJECT
public:
    CTextPageSetupDlg(const QMargins &margins, int unit, QWidget *parent);
    QMargins Margins() const { return m_margins; }
    void accept() override;

private:
    QLineEdit *m_top, *m_bottom, *m_left, *m_right;
    int m_unit;
    QMargins m_margins;
};

// "Options": the general page and one page per group of document types. Works on a copy of the settings;
// `Settings()` after OK.
class TextOptionSheet : public TScaledFontDlg {
    Q_OBJECT
public:
    TextOptionSheet(const TextEditorSettings &settings, int currentOptionType, QWidget *parent);
    const TextEditorSettings &Settings() const { return m_settings; }
    void accept() override;
    QTabWidget *Tabs() const { return m_tabs; }

private:
    struct TypePage {
        int setIndex;
        QButtonGroup *wrap;
        QCheckBox *boxes[4];
    };
    TextEditorSettings m_settings;
    QTabWidget *m_tabs;
    QButtonGroup *m_units;
    QCheckBox *m_wordSelection;
    QList<TypePage> m_pages;
};
