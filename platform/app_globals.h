// Process-wide facts that the application object sets once at start-up and every subsystem
// reads. The fixed texts hold their values from the start, so that code and tests running
// without the application object see them too.
#pragma once

#include <QString>

#include <array>

class QWidget;

extern QString VersionText;   // "5.20.0044TS"
extern QString ProgramFolder; // the executable's folder, without a trailing "/"
extern QString IniFileName;   // "PELMORA.INI", read from ProgramFolder
extern QString AppTitle;      // "Pelmora"

// From the command line.
extern QString CurrentUser;                  // upper case, at most 15 characters; may be empty
extern QString StartDataFolder;              // as typed; empty when none
extern std::array<QString, 2> StartRequests; // code digit + text; an empty slot holds no request
extern QString StartGeometry;                // "M" or "V" + "x,y,width,height"; empty when none
extern bool BypassWelcome;

// Hosts for the service-manual panes.
extern bool AcrobatFound;     // a full PDF application with plug-ins is present
extern bool ReaderFound;      // a PDF reader with plug-ins is present
extern bool BrowserInstalled; // an HTML host is present; fixed after start-up
extern bool BrowserEnabled;   // the HTML host may be used; starts as BrowserInstalled

// The home window while it exists; message boxes are owned by it.
extern QWidget *MainFrameWnd;

// `name` in ProgramFolder, found whatever its case (the plain join when it does not exist).
QString ProgramFilePath(const QString &name);
