// What the search and browse dialogs need from the program around them: the shared table objects, the
// options they read and write and the catalogue reopen. The shell implements both interfaces and
// installs them at start.
#pragma once

#include "util/services.h"

#include <QString>

class TDbTable;

// The shared table objects by their process-wide names ("TabPcs2"), asked for at each use so that a
// catalogue reopened while a dialog is open never leaves the dialog on a closed table.
class DialogTables {
public:
    virtual ~DialogTables() = default;
    virtual TDbTable *Table(const char *name) = 0;
};
PELMORA_SERVICE_DECLARE(DialogTables)

// The data layer's own object of that name (TabPcs1, TabSse1, TabFact, TabDict1, TabUserFields,
// TabSearchSn1, TabPcsSse2 and the search's own objects); null for other names.
TDbTable *SharedTableNamed(const char *name);

// The options and program state the dialogs read and write.
class DialogProgram {
public:
    virtual ~DialogProgram() = default;
    virtual QString CurrentManufacturer() = 0;                    // option DN
    virtual void SetCurrentManufacturer(const QString &code) = 0; // option DN
    virtual bool ShowInternal() = 0;                              // option UIN
    virtual int TextLanguage() = 0;                               // option UL
    virtual int RowHeight() = 0;                                  // option Z15
    virtual bool LargeFonts() = 0;
    virtual QString InternalAlias() = 0; // the internal number's caption
    virtual int DrawingViewMode() = 0;
    virtual QString DatabasesRoot() = 0; // option BD
    virtual QString DataFolder() = 0;    // option DD
    // Makes the folder the data folder (and the annotations folder unless kept apart) and has the home
    // window reopen the catalogue before it returns.
    virtual void ReopenCatalogue(const QString &folder) = 0;
};
PELMORA_SERVICE_DECLARE(DialogProgram)

// What the search and structure dialogs need of the viewer: its keys and its where-used browsing.
class SearchView {
public:
    virtual ~SearchView() = default;
    // The viewer's current item and top-level keys; without a viewer, the key set last.
    virtual QString ItemKey() = 0;
    virtual QString TopLevelKey() = 0;
    // The viewer takes the key as its current item and top level (kept for it while none is open).
    virtual void SetItemKey(const QString &key) = 0;
    // Switches off the where-used browsing of an open viewer.
    virtual void EndWhereUsedBrowsing() = 0;
};
PELMORA_SERVICE_DECLARE(SearchView)

// The installed implementations' answers.
TDbTable *DialogTable(const char *name);
template <class T> T *DialogTable(const char *name) {
    return dynamic_cast<T *>(DialogTable(name));
}
QString CurrentManufacturer();
void SetCurrentManufacturer(const QString &code);
bool ShowInternalNumbers();
int TextLanguage();
int ListRowHeight();
bool ListLargeFonts();
QString InternalAliasText();
int ViewMode();
QString DatabasesRoot();
QString DataFolder();
void ReopenCatalogue(const QString &folder);
QString ViewerItemKey();
QString ViewerTopLevelKey();
void SetViewerItemKey(const QString &key);
void EndWhereUsedBrowsing();
