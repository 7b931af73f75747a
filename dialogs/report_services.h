// What the parts criteria dialog and the Parts Selection report need from the program around them
// beyond the search dialogs' services: the language dialogs, the languages' names and looks, and the
// shopping-list folder. The shell implements it and installs it at start.
#pragma once

#include "util/services.h"

#include <QColor>
#include <QFont>
#include <QString>

#include <array>

class QWidget;

class ReportProgram {
public:
    virtual ~ReportProgram() = default;
    // The text-language dialog with its caption; language: in and out. False on Cancel.
    virtual bool ChooseLanguage(QWidget *parent, const QString &caption, int *language) = 0;
    // The "Select languages" dialog over 16 flags (in and out) and the count of ticked ones.
    virtual bool SelectLanguages(QWidget *parent, std::array<int, 16> &flags, int *count) = 0;
    virtual QString LanguageName(int slot) = 0;
    virtual QFont LanguageFont(int slot) = 0;
    virtual QColor LanguageColor(int slot) = 0;
    virtual QString ListFolder() = 0; // option RQD, absolute
};
PELMORA_SERVICE_DECLARE(ReportProgram)

bool ChooseCriteriaLanguage(QWidget *parent, const QString &caption, int *language);
bool SelectReportLanguages(QWidget *parent, std::array<int, 16> &flags, int *count);
QString ReportLanguageName(int slot);
QFont ReportLanguageFont(int slot);
QColor ReportLanguageColor(int slot);
QString ShoppingListFolder();
