// What the parts criteria dialog and the Parts Selection report need from the program around them
// beyond the search dialogs' services: the language dialogs, the languages' names and looks, and the
// shopping-list folder. The shell fills the hooks; an empty hook takes the default named beside it.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <array>
#include <functional>

class QWidget;

struct ReportServices {
    // The text-language dialog with its caption; language: in and out. Default: true, unchanged.
    std::function<bool(QWidget *parent, const QString &caption, int *language)> chooseLanguage;
    // The "Select languages" dialog over 16 flags (in and out) and the count of ticked ones.
    // Default: true, flags unchanged.
    std::function<bool(QWidget *parent, std::array<int, 16> &flags, int *count)> selectLanguages;
    std::function<QString(int slot)> languageName; // default: string 1600 + the language's number
    std::function<QFont(int slot)> languageFont;   // default: the grid's font
    std::function<QColor(int slot)> languageColor; // default: black
    std::function<QString()> listFolder;           // option RQD; default ProgramFolder/REQ
};

ReportServices &ReportHooks();

bool ChooseCriteriaLanguage(QWidget *parent, const QString &caption, int *language);
bool SelectReportLanguages(QWidget *parent, std::array<int, 16> &flags, int *count);
QString ReportLanguageName(int slot);
QFont ReportLanguageFont(int slot, const QFont &fallback);
QColor ReportLanguageColor(int slot);
QString ShoppingListFolder();
