// Runs the Search dialog or the part browse on a catalogue folder, for a look at them on a screen:
//   dialogs_search_harness FOLDER search|browse|manufacturers
// The search prints the key it returns.
#include "dialogs/part_browse_dlg.h"
#include "dialogs/search_dlg.h"
#include "dialogs/table_browse_dlg.h"

#include "tests/dialogs/catalogue_fixture.h"
#include "tests/support/dialog_doubles.h"

#include <QApplication>

#include <cstdio>

// Opens the catalogue folder, sets up the tables and runs one dialog modally. Any third word other
// than search or browse ends in the manufacturers grid. It returns 2 for missing arguments and 1
// when the folder or the tables don't open.
int main(int argc, char **argv) {
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: dialogs_search_harness FOLDER search|browse|manufacturers\n");
        return 2;
    }
    support::DialogDoubles doubles;
    int mode = 0;
    if (OpenCatalogue(QString::fromLocal8Bit(argv[1]), mode) != 1)
        return 1;
    test_catalogue::Tables tables;
    if (!tables.Open())
        return 1;
    const QByteArray what = argv[2];
    int rc = 0;
    if (what == "search") {
        // The first manufacturer that can be read becomes the current one before the search
        // starts; with an empty table the setting stays as it is.
        auto *fact = tables.Get<TManufTable>("TabFact");
        if (fact->recfirst() && fact->ReadRecord())
            SetCurrentManufacturer(fact->FactNo());
        SearchRequest request;
        QString key, revision;
        rc = TRunSearchDlg(nullptr, &key, &revision, &request, nullptr, nullptr);
        // Keys join manufacturer and number with a tab, shown here as a blank.
        std::printf("result %d key %s revision %s\n", rc, qPrintable(key.replace('\t', ' ')),
                    qPrintable(revision));
        std::fflush(stdout);
    } else {
        QString key;
        if (what == "browse") {
            TPartBrowseDlg dlg(nullptr, 80, &key, 0);
            dlg.DoModal();
        } else {
            TTableBrowseDlg dlg(nullptr, TTableBrowseDlg::kManufacturers, &key, 0);
            dlg.DoModal();
        }
        std::printf("key %s\n", qPrintable(key.replace('\t', ' ')));
        std::fflush(stdout);
    }
    // The tables close before the catalogue they were opened from.
    tables.Close();
    CloseCatalogue();
    return rc ? 0 : 0;
}
