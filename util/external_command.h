// Configured command lines of external programs: split into a program and its arguments, and started
// with an argument list, never through a shell.
#pragma once

#include <QString>
#include <QStringList>

// Splits a configured command (at most 511 characters) and resolves its paths against dataFolder.
// Both outputs are emptied first.
//  - A command holding ".EXE" (else ".exe") is a program: the arguments are what follows the character
//    after the extension, leading blanks skipped; the program is the text before them, trimmed.
//  - Otherwise, when its first word (a quoted first word may hold blanks) names an executable file or a
//    program found on PATH, that word is the program and the rest the arguments.
//  - Otherwise the whole command is a document, resolved into `arguments`; `program` stays empty.
// Resolution, with D the data folder (backslashes become "/" first): a network path "//..." is kept (a
// missing network document returns 0); an absolute path or one whose second character is ":" is kept; a
// name without "/" is kept for a program and becomes D/name for a document; "../rest" becomes D without
// its last folder + "/rest"; "./rest" becomes D/rest; anything else D/path. A resolved path that exists
// under another case of its names is given as it exists. Returns 1 except for the missing network
// document.
int SplitProgramCommand(const QString &command, const QString &dataFolder, QString &program,
                        QString &arguments);

// Splits an argument text at blanks; single or double quotes keep blanks inside one argument and are
// removed. Nothing else is interpreted: no variables, no escapes (a backslash stays, as stored Windows
// paths hold them).
QStringList SplitCommandArguments(const QString &arguments);

// Starts the program with SplitCommandArguments(arguments), or, with no program, opens `arguments` as one
// document through the desktop's opener. Detached; false when it could not be started. A command
// interpreter is never started.
bool RunProgramCommand(const QString &program, const QString &arguments, const QString &workingFolder = {});

// Whether a program (a name or a path, followed through links) is a command interpreter or a starter of
// other programs (sh, bash, env, ...): its arguments would run as commands.
bool IsShellProgram(const QString &program);

// Whether a path names a file lying inside one of the folders (links followed).
bool LiesInsideFolders(const QString &path, const QStringList &folders);

// What a file is that the desktop's opener would run rather than show (an executable file, a launcher,
// a script by its name), in words for a question; empty for a document.
QString RunsWhenOpened(const QString &path);

// The check of a command that catalogue data names (a note, a link), split by SplitProgramCommand, before
// it is started: a document only when it is a file inside the catalogue's folders, and one that would run
// when opened (RunsWhenOpened) only after the user said yes; a program only after the user said yes to a
// box naming it; a command interpreter never.
enum class CatalogueCommand { Allowed, Declined, Refused };
CatalogueCommand CheckCatalogueCommand(const QString &program, const QString &arguments,
                                       const QStringList &folders, QString *refusal = nullptr);
