// A libpq connection string ("host=... port=... dbname=...") read into the fields of a Qt connection.
#pragma once

#include <QString>
#include <optional>

struct PgConnection {
    QString host;
    int port = -1;
    QString database;
    QString user;
    QString password;
    QString options; // further keywords, in QPSQL's "key=value;..." form
};

// The keyword/value form only; nullopt with a message for anything else (the text itself is never echoed).
std::optional<PgConnection> ParseConnInfo(const QString &conninfo, QString *error);

// A schema name the tool will write unquoted: letters, digits and "_", not starting with a digit.
bool IsPlainIdentifier(const QString &name);
