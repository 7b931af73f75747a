// A read of the open catalogue that failed: a lost server, or a file replaced, cut short or damaged
// while open. Told to the user in words that say what happened and name the file or the server.
#pragma once

#include <QString>

// Tells the failure, naming the table, the file (`file`, else the catalogue's own) or the server, and
// the reason; a lost server connection gets its own message. The same failure is told once for the
// tables one action reads. The count grows with every failure, so that a caller can tell a read that
// failed from a row that is not there.
void ReportCatalogueReadFailure(const QString &table, const QString &reason, const QString &file = {});
quint64 CatalogueReadFailures();

// The texts of those messages: `source` is the server's name or the file's path.
enum class ReadSource { CatalogueFile, File, Server };
QString CatalogueReadFailureText(ReadSource kind, const QString &table, const QString &source,
                                 const QString &reason);
QString LostConnectionText(const QString &server);
// What each later action says while the server stays out of reach (the reason of the last try to connect).
QString StillLostConnectionText(const QString &server, const QString &reason);
