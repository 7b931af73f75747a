/*
 * Lets the report code reach the language dialogs, language looks and list folder through free
 * functions, each passing its arguments unchanged to the installed ReportProgram.
 */
#include "dialogs/report_services.h"

PELMORA_SERVICE_DEFINE(ReportProgram)

bool ChooseCriteriaLanguage(QWidget *parent, const QString &caption, int *language) {
    // The dialog also reads *language, so set it before the call.
    return Service<ReportProgram>::Get().ChooseLanguage(parent, caption, language);
}

bool SelectReportLanguages(QWidget *parent, std::array<int, 16> &flags, int *count) {
    return Service<ReportProgram>::Get().SelectLanguages(parent, flags, count);
}

QString ReportLanguageName(int slot) {
    return Service<ReportProgram>::Get().LanguageName(slot);
}

QFont ReportLanguageFont(int slot) {
    return Service<ReportProgram>::Get().LanguageFont(slot);
}

QColor ReportLanguageColor(int slot) {
    return Service<ReportProgram>::Get().LanguageColor(slot);
}

QString ShoppingListFolder() {
    return Service<ReportProgram>::Get().ListFolder();
}
