/*
 * Holds the process-wide values that other code reads, and resolves file names against the program
 * folder.
 */
#include "platform/app_globals.h"

#include "platform/paths.h"

QString VersionText = QStringLiteral("5.20.0044TS");
QString ProgramFolder;
QString IniFileName = QStringLiteral("PELMORA.INI");
QString AppTitle = QStringLiteral("Pelmora");

QString CurrentUser;
QString StartDataFolder;
std::array<QString, 2> StartRequests;
QString StartGeometry;
bool BypassWelcome = false;

bool AcrobatFound = false;
bool ReaderFound = false;
bool BrowserInstalled = false;
bool BrowserEnabled = false;

QWidget *MainFrameWnd = nullptr;

QString ProgramFilePath(const QString &name) {
    // While ProgramFolder is empty the name is looked up bare, since a joined "/" would point it
    // at the root.
    return FindFileNoCase(ProgramFolder.isEmpty() ? name : ProgramFolder + QLatin1Char('/') + name);
}
