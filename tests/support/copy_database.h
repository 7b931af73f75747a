// A connection of the test's own to a catalogue copy's database, on the back end the copy is on: the
// SQLite file when the copy has no server schema, else the test server. For the few rows or columns a
// test changes before the program reads them.
#pragma once

#include "tests/support/generated_catalogue.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <optional>
#include <string>

namespace support {

class CopyDatabase {
public:
    // The copy in `folder` (its "PELMORA.MDB"), or the server `schema` when that is not empty.
    CopyDatabase(const QString &folder, const QString &schema);
    explicit CopyDatabase(const CatalogueCopy &copy);
    ~CopyDatabase();
    CopyDatabase(const CopyDatabase &) = delete;
    CopyDatabase &operator=(const CopyDatabase &) = delete;

    bool IsServer() const { return !schema.isEmpty(); }

    // Runs a statement in which "%S" stands for the schema and its dot (nothing on SQLite), bound to
    // `values` when there are any (the server prepares no schema changes: give those none). Does nothing
    // after a failure; false when this or an earlier step failed.
    bool Run(const QString &sql, const QVariantList &values = {});
    // The rows and counts of the last statement run.
    QSqlQuery &Query() { return *query; }
    // A failure of the test's own set-up (a row it needs is missing); only the first one is kept.
    void Fail(const std::string &reason);

    // Empty while the copy is open and every step succeeded; else the first failure.
    const std::string &Why() const { return why; }

private:
    QString name, schema;
    QSqlDatabase db;
    std::optional<QSqlQuery> query;
    std::string why;
};

} // namespace support
