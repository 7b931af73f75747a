// A double of what the parts criteria and the Parts Selection report ask of the program: the language
// dialogs answer as the test says, the looks are plain, the list folder is the test's.
#pragma once

#include "dialogs/report_services.h"

#include <functional>

class FakeReportProgram : public ReportProgram {
public:
    bool ChooseLanguage(QWidget *parent, const QString &caption, int *language) override {
        return chooseLanguage ? chooseLanguage(parent, caption, language) : true;
    }
    bool SelectLanguages(QWidget *parent, std::array<int, 16> &flags, int *count) override {
        return selectLanguages ? selectLanguages(parent, flags, count) : true;
    }
    QString LanguageName(int slot) override { return QStringLiteral("Language %1").arg(slot); }
    QFont LanguageFont(int) override { return QFont(); }
    QColor LanguageColor(int) override { return QColor(Qt::black); }
    QString ListFolder() override { return listFolder; }

    // The answers of the dialogs (default: OK with nothing changed).
    std::function<bool(QWidget *, const QString &, int *)> chooseLanguage;
    std::function<bool(QWidget *, std::array<int, 16> &, int *)> selectLanguages;
    QString listFolder;
};

struct ReportDouble {
    FakeReportProgram program;
    ScopedService<ReportProgram> installed{&program};
};
