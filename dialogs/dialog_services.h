// What the search and browse dialogs need from the program around them: the shared table objects,
// the options they read and write, the viewer's state and the catalogue reopen. The shell fills the
// hooks at start-up; a hook left empty takes the default named beside it, which keeps its value in
// this process (tests set those).
#pragma once

#include "util/services.h"

#include <QString>

#include <functional>

class TDbTable;

struct SearchServices {
    // The shared table object of that name ("TabPcs2"), asked for at each use so that a catalogue
    // reopened while a dialog is open never leaves the dialog on a closed table. Default: the data
    // layer's own pointers (TabPcs1, TabSse1, TabFact, TabDict1, TabUserFields, TabSearchSn1,
    // TabPcsSse2, TabRevisions), null for other names.
    std::function<TDbTable *(const char *name)> table;
    std::function<QString()> currentManufacturer;                // option DN
    std::function<void(const QString &)> setCurrentManufacturer; // option DN
    std::function<bool()> showInternal;                          // option UIN; default true
    std::function<int()> textLanguage;                           // option UL; default 0
    std::function<int()> rowHeight;                              // option Z15; default 17
    std::function<bool()> largeFonts;                            // default false
    std::function<QString()> internalAlias;                      // default string 45056
    std::function<int()> drawingViewMode;                        // default 0
    std::function<QString()> databasesRoot;                      // option BD
    std::function<QString()> dataFolder;                         // option DD
    // Makes the folder the data folder (and the annotations folder unless kept apart) and has the
    // home window reopen the catalogue before it returns. Default: the data folder is recorded only.
    std::function<void(const QString &folder)> reopenCatalogue;
};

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

SearchServices &DialogServices();

// The hooks with their defaults applied.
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
