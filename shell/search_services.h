// What the search, browse and dialog bases take from the shell: the shared tables, the options, the
// catalogue reopen, the dialog font and the interface language. ProgramServices installs them.
#pragma once

#include "dialogs/dialog_services.h"
#include "util/widgets/dialog_environment.h"

#include <QObject>
#include <QPointer>

class ProgramTables : public DialogTables {
public:
    TDbTable *Table(const char *name) override;
};

class ProgramOptions : public DialogProgram {
public:
    // home: the window that reopens the catalogue.
    explicit ProgramOptions(QObject *home) : home(home) {}
    QString CurrentManufacturer() override;
    void SetCurrentManufacturer(const QString &code) override;
    bool ShowInternal() override;
    int TextLanguage() override;
    int RowHeight() override;
    bool LargeFonts() override;
    QString InternalAlias() override;
    int DrawingViewMode() override;
    QString DatabasesRoot() override;
    QString DataFolder() override;
    void ReopenCatalogue(const QString &folder) override;

private:
    QPointer<QObject> home;
};

class ProgramDialogEnvironment : public DialogEnvironment {
public:
    int FontPercent() override;
    bool ViewerOpen() override;
    void TranslateWindowTexts(QWidget *window) override;
};
