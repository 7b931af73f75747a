// Interface-language translation: the language database (table "LANG": English text in key form,
// translation), the key rule and the translation of texts and menu item texts.
#pragma once

#include "data/db_table.h"
#include "util/load_text.h"

#include <QString>

// The language table: column 1 the English text in key form, column 2 its translation, in which a
// newline is stored as the two characters "\n".
class TLangTable : public TDbTable {
public:
    TLangTable();

    int BindColumns() override;
    void SetSeekValues(const QString &key, int keyParts) override;
    void AfterRead() override;
    void CopyCurrentKey() override;

    // The translation of a key, when the table holds one that is not empty.
    bool Lookup(const QString &key, QString &translation);

    TTextBinder English;
    TTextBinder Translation;
};

struct TranslationStateRecord {
    bool TranslationActive = false;
    // No "LANG.MDB" in the configured folder, but the "LANG" folder beside the program holds ".MDB" files.
    bool LanguageChoiceAvailable = false;
    TLangTable *Table = nullptr;
};
extern TranslationStateRecord TranslationState;

// Database number of the language database in the handle table.
constexpr int LanguageDbNumber = 10;

// Opens the language database and makes LoadText translate (through InterfaceLanguageTranslator); null
// (translation off) when there is none or it cannot be opened. Failures are silent.
TLangTable *OpenLanguageDb();
void CloseLanguageDb();

// The key form, in place: every "&" dropped, every newline written as the two characters "\n"; at most
// 255 characters.
void NormaliseLangKey(QString &text);

// Turns text into key form and, when the language table holds a translation, replaces it and returns
// true. A text beginning with "*" is looked up without it and keeps it in front of the translation.
bool TranslateText(QString &text);

// LoadText's translator: TranslateText while an interface language is active, the English text otherwise.
class InterfaceLanguageTranslator : public TextTranslator {
public:
    bool Translate(QString &text) override;
};

// A control or window text: unchanged unless a non-empty translation of its key form exists.
bool TranslateWindowText(QString &text);

// A menu item text. Items of a submenu split off their accelerator ("CTRL..." or "ALT...", or "SHIFT..."
// shown as "MAJ..."), translate the rest and put the accelerator back after a tab.
bool TranslateMenuItemText(QString &text, bool inSubmenu);
