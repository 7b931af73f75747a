#include "dialogs/report_services.h"

#include "data/lookups.h"
#include "platform/app_globals.h"
#include "util/load_text.h"

ReportServices &ReportHooks() {
    static ReportServices services;
    return services;
}

bool ChooseCriteriaLanguage(QWidget *parent, const QString &caption, int *language) {
    return ReportHooks().chooseLanguage ? ReportHooks().chooseLanguage(parent, caption, language) : true;
}

bool SelectReportLanguages(QWidget *parent, std::array<int, 16> &flags, int *count) {
    return ReportHooks().selectLanguages ? ReportHooks().selectLanguages(parent, flags, count) : true;
}

QString ReportLanguageName(int slot) {
    if (ReportHooks().languageName)
        return ReportHooks().languageName(slot);
    const QList<int> &langs = DataLanguages();
    return LoadText(1600 + (slot >= 0 && slot < langs.size() ? langs[slot] : 0));
}

QFont ReportLanguageFont(int slot, const QFont &fallback) {
    return ReportHooks().languageFont ? ReportHooks().languageFont(slot) : fallback;
}

QColor ReportLanguageColor(int slot) {
    return ReportHooks().languageColor ? ReportHooks().languageColor(slot) : QColor(Qt::black);
}

QString ShoppingListFolder() {
    return ReportHooks().listFolder ? ReportHooks().listFolder() : ProgramFolder + QStringLiteral("/REQ");
}
