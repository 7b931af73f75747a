// Opening and closing the catalogue's shared table objects, and the two lock files.
#pragma once

#include <QString>

class QObject;
class StatusWindow;

extern bool DatabaseOpen;
extern bool AnnotationsOpen;
extern int OpenMode;           // lock mode of the catalogue tables; 1, read-only
extern QString PartNumberMask; // one "X" per character of a part number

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
