// Shows one of the printing dialogs on a stand-in catalogue, for looking at it under a real X server:
// show_print_dialogs 323|814|834|925|930|editor [seconds]
#include "print/catalogue_fields.h"
#include "print/column_settings_dlg.h"
#include "print/customize_parts_list_dlg.h"
#include "print/field_list.h"
#include "print/layout_choice.h"
#include "print/parts_list_columns_dlg.h"
#include "print/print_dialogs.h"
#include "print/print_layout.h"
#include "tests/print/print_test_support.h"
#include "tests/support/environment_double.h"

#include <QApplication>
#include <QDir>

#include <QTimer>
#include <cstdlib>

// Builds a sample catalogue, print layout and column list, then opens the one dialog that the
// first argument picks and ends after the given number of seconds. The sample data is set before a
// dialog is constructed. The editor path installs its own services and returns from its branch,
// while the other choices share the show-and-exec code at the end.
int main(int argc, char **argv) {
    QApplication app(argc, argv);
    support::FakeDialogEnvironment environment;
    ScopedService<DialogEnvironment> installed(&environment);
    // A missing argument and "editor" both give 323. That number has no branch of its own below
    // and ends in the final else, as does text that toInt() turns into 0.
    const int which = argc > 1 && QString::fromLocal8Bit(argv[1]) != QLatin1String("editor")
                          ? QString::fromLocal8Bit(argv[1]).toInt()
                          : 323;
    const int seconds = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 5;
    CatalogueFields cat;
    cat.HasUserFields = true;
    cat.UserFieldNames = {"Colour", "Size", "Finish", "Supplier"};
    cat.HasDictionary = true;
    cat.LanguageNumbers = {0, 1};
    SetCatalogueFieldsOverride(cat);
    SetDefaultPrintLayout();
    // Set after SetDefaultPrintLayout(), so that filling in the defaults cannot undo it.
    PrintLayout.UserColumns[1].Shown = 1;

    ListColumnSet set;
    const int rows[][5] = {{1, 0, 16, 46100, 46120},   {2, 1, 18, 46101, 46121},   {3, 2, 37, 46102, 46122},
                           {8, 3, 39, 46107, 46127},   {6, 4, 100, 46105, 46125},  {4, 5, 33, 46103, 46123},
                           {5, 6, 26, 46104, 46124},   {7, 7, 218, 46106, 46126},  {9, -1, 18, 46108, 46128},
                           {10, -1, 18, 46109, 46129}, {11, -1, 67, 46110, 46130}, {12, -1, 18, 46111, 46131},
                           {23, -1, 18, 46112, 46148}, {29, -1, 18, 46159, 46160}};
    for (const auto &r : rows)
        set.Entries[size_t(set.Count++)] = FieldListEntry{r[0], r[1], r[2], r[3], r[4], 0};
    TFieldList list(FieldListPartsList, &set, false);

    // Started before the branches, so it covers the editor as well as the plain dialogs. std::exit
    // ends the process from inside whichever event loop is running, so the code after that loop is
    // then not reached.
    QTimer::singleShot(seconds * 1000, &app, [] { std::exit(0); });
    if (QString::fromLocal8Bit(argv[1]) == QLatin1String("editor")) {
        // Static, because the installed pointers are not taken back here and must outlive this
        // block, also when the timer calls std::exit.
        static PrintServicesDouble program;
        program.options.DataFolder = QDir::tempPath();
        Service<PrintServices>::Install(&program);
        static ModalPrintLayoutDialogs dialogs;
        Service<PrintLayoutDialogs>::Install(&dialogs);
        CustomizePrintLayout(nullptr);
        return 0;
    }
    QDialog *dlg = nullptr;
    if (which == 814) {
        LayoutFolder = QStringLiteral("/data/layouts");
        LayoutFileName = QStringLiteral("Layout File: [Default Values]");
        auto *confirm = new TConfirmPrintDlg(nullptr, 0);
        confirm->Checks = {1, 1, 1, 0, 1, 0};
        confirm->DrawingCount = 3;
        dlg = confirm;
    } else if (which == 834) {
        dlg = new TPrintNotesDlg(nullptr);
    } else if (which == 925) {
        dlg = new TPartsListColumnsDlg(nullptr);
    } else if (which == 930) {
        auto *settings = new TColumnSettingsDlg(nullptr);
        settings->ShowFlags[1] = 1;
        settings->HeaderTexts[1] = "Size";
        settings->Alignments[1] = "C";
        dlg = settings;
    } else {
        dlg = new TCustomizePartsListDlg(list, nullptr);
    }
    dlg->move(40, 40);
    dlg->show();
    const int rc = app.exec();
    delete dlg;
    return rc;
}
