// Opening and closing the catalogue's shared table objects, and the two lock files.
#pragma once

#include <QString>

#include <functional>
#include <vector>

class QObject;
class StatusWindow;
class TDbTable;

extern bool DatabaseOpen;
extern bool AnnotationsOpen;
extern int OpenMode;           // lock mode of the catalogue tables; 1, read-only
extern QString PartNumberMask; // one "X" per character of a part number

// One shared table object in opening order. A class that has not landed yet has no factory and
// is left out; adding it is a one-line change to the table.
struct SharedTableEntry {
    const char *name;
    int index;      // index number passed to Open
    int statusText; // 0: no status line
    int optional;   // -1 core; else the CatalogueTable flag
    std::function<TDbTable *()> make;
    std::function<void(TDbTable *)> store; // sets the process-wide pointer (null to clear)
    TDbTable *object = nullptr;
};

// The entries in opening order (dictionary first, annotations among the core ones).
std::vector<SharedTableEntry> &SharedTables();
// Names of the entries whose class is not available (no factory).
QStringList MissingSharedTables();
// The object of an entry by name; null when absent.
TDbTable *SharedTable(const char *name);

// Lock files: "DATALOCK.PEL" in the data folder, "PELBLOCK.PEL" in ProgramFolder.
bool DataLockExists(const QString &dataFolder);
bool ProgramLockExists();

// Timer ids on the home window and the interval (tests shorten it).
constexpr quintptr LockPollTimer = 1;
constexpr quintptr LockGraceTimer = 2;
extern int LockTimerInterval;

// Opens every shared table object; false on failure (the reason has been shown). `home` gets the
// poll timer; `status` receives the progress texts and may be null.
bool OpenDatabase(QObject *home, StatusWindow *status);
// Stops both timers, deletes the field lists and every shared object.
void CloseDatabase(QObject *home);
