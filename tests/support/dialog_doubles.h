// Doubles of what the search and browse dialogs ask of the program: the shared tables by name and the
// options. Answers set by the test; by default the data layer's objects, internal numbers shown, the
// first text language and rows of 17 pixels.
#pragma once

#include "dialogs/dialog_services.h"
#include "tests/support/environment_double.h"
#include "util/load_text.h"
#include "util/services.h"

#include <QStringList>

#include <functional>

namespace support {

// The data layer's objects by name, unless the test answers for the names.
class FakeDialogTables : public DialogTables {
public:
    TDbTable *Table(const char *name) override { return lookup ? lookup(name) : SharedTableNamed(name); }
    std::function<TDbTable *(const char *name)> lookup;
};

class FakeDialogProgram : public DialogProgram {
public:
    QString CurrentManufacturer() override { return manufacturer; }
    void SetCurrentManufacturer(const QString &code) override { manufacturer = code; }
    bool ShowInternal() override { return showInternal; }
    int TextLanguage() override { return textLanguage; }
    int RowHeight() override { return rowHeight; }
    bool LargeFonts() override { return largeFonts; }
    QString InternalAlias() override { return internalAlias.isEmpty() ? LoadText(45056) : internalAlias; }
    int DrawingViewMode() override { return drawingViewMode; }
    QString DatabasesRoot() override { return databasesRoot; }
    QString DataFolder() override { return dataFolder; }
    // Records the folder and takes it as the data folder, as a reopen would.
    void ReopenCatalogue(const QString &folder) override {
        reopened << folder;
        dataFolder = folder;
    }

    QString manufacturer, internalAlias, databasesRoot, dataFolder;
    bool showInternal = true, largeFonts = false;
    int textLanguage = 0, rowHeight = 17, drawingViewMode = 0;
    QStringList reopened;
};

// The program's side of a dialog test.
struct DialogProgramDoubles {
    FakeDialogTables tables;
    FakeDialogProgram program;
    ScopedService<DialogTables> installedTables{&tables};
    ScopedService<DialogProgram> installedProgram{&program};
};

// All three installed for the life of the object: a program outside GoogleTest, or a test that wants
// answers of its own.
struct DialogDoubles : DialogProgramDoubles {
    FakeDialogEnvironment environment;
    ScopedService<DialogEnvironment> installedEnvironment{&environment};
};

// The doubles a test executable linked with `test_dialog_doubles` installs for all its tests.
DialogProgramDoubles &InstalledDialogDoubles();

} // namespace support
