// The program's command line: a user name, or switches -U -B -D -G -M -V.
#pragma once

#include <QString>
#include <QStringList>

#include <array>

struct StartupArgs {
    QString currentUser;                  // upper case, at most 15 characters
    QString startDataFolder;              // as typed, whole
    std::array<QString, 2> startRequests; // code digit + text, at most 127 characters; empty = none
    QString startGeometry;                // "M" or "V" followed by x,y,width,height; empty = none
    bool bypassWelcome = false;

    bool operator==(const StartupArgs &) const = default;
};

constexpr int MaxUserNameLength = 15;
constexpr int MaxRequestLength = 127;

// Reads the argument text, i.e. what follows the program's own name (its first character, a
// blank or a quote, is skipped). Switch letters and user names ignore case and user names are
// upper-cased; folders, requests and geometry stay as typed, since Linux paths are
// case-sensitive.
StartupArgs ParseCommandLine(const QString &argumentText);

// The same from separate arguments (argv without the program), as the system hands them over: a -D
// argument is one folder whatever blanks or quotes it holds.
StartupArgs ParseArguments(const QStringList &args);

// The argument text for ParseCommandLine from separate arguments (argv without the program):
// joined by blanks, a -D value holding blanks put back in the double quotes the shell took off.
QString ArgumentTextFromArgs(const QStringList &args);

// A -D folder as the program uses it: a relative one is taken from the folder the program was
// started in (workingFolder), as on the command line of any program; empty stays empty.
QString ResolveStartFolder(const QString &typed, const QString &workingFolder);

// The command line as "--help" prints it.
QString CommandLineHelp();
// True when the arguments (argv without the program) ask for that text.
bool WantsHelp(const QStringList &args);
