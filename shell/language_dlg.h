// The language dialogs: one text language, text language with a font per language, the interface
// language file, and several languages ticked at once. Only the catalogue's languages are offered.
#pragma once

#include "util/services.h"
#include "util/widgets/scaled_font_dlg.h"

#include <QDialog>

struct LogFont;
class QListWidget;
class QAbstractButton;

// Number of the catalogue's text languages (at most 16) and the display name of language k.
int CatalogueLanguageCount();
QString CatalogueLanguageName(int k);

// The font and colour choice behind a language's font button: true on OK, with the font and (COLORREF)
// colour changed. The program installs CommonFontDialogs; tests install an answerer.
class LanguageFontChooser {
public:
    virtual ~LanguageFontChooser() = default;
    virtual bool ChooseFont(QWidget *parent, LogFont &font, int &colour) = 0;
};
PELMORA_SERVICE_DECLARE(LanguageFontChooser)

// The common font dialog, then the colour dialog.
class CommonFontDialogs : public LanguageFontChooser {
public:
    bool ChooseFont(QWidget *parent, LogFont &font, int &colour) override;
};

class TLanguageDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 816;
    static constexpr int kFirstRadioId = 2150;

    TLanguageDlg(QWidget *parent, int *selection);
    QString Caption; // at most 127 characters; replaces the title when not empty
    int exec() override;
    void accept() override;

private:
    int *m_selection;
};

class TLanguageFontDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 380;
    static constexpr int kFirstRadioId = 1213;
    static constexpr int kFirstFontButtonId = 1083;

    TLanguageFontDlg(QWidget *parent, int *selection);
    void accept() override;
    void ChooseFont(int k);

private:
    int *m_selection;
};

class TUiLanguageDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 474;
    static constexpr int kListId = 1000;

    explicit TUiLanguageDlg(QWidget *parent);
    QString Chosen; // the chosen entry after OK
    void accept() override;

private:
    QListWidget *m_list = nullptr;
};

class TSelectLanguagesDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 375;
    static constexpr int kFirstCheckId = 1203;

    // flags: 16 per-language flags (read in mode 1, written on OK); count: ticked languages on OK, else 0.
    TSelectLanguagesDlg(QWidget *parent, int *flags, int *count, int mode);
    void accept() override;

private:
    int *m_flags;
    int *m_count;
};
