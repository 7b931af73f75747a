// Writes generated rows into a catalogue database: tables first, rows in batches, indexes last, one transaction.
#pragma once

#include "data/schema.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>
#include <memory>
#include <vector>

class CatalogueWriter {
public:
    // The connection must be open; schema qualifies every table on PostgreSQL (empty on SQLite).
    CatalogueWriter(QSqlDatabase db, SqlDialect dialect, QString schema);
    ~CatalogueWriter();

    bool Begin(const QList<TableDef> &tables);
    // values in the table's column order: QString, QByteArray or a null QVariant
    bool Add(int table, std::initializer_list<QVariant> values);
    bool Add(int table, const QVariantList &values);
    bool Finish();  // flushes, creates the indexes and commits
    void Abandon();  // rolls back what is not committed

    const QList<TableDef> &Tables() const { return tables_; }
    qint64 RowCount(int table) const;
    QString Error() const { return error_; }

private:
    struct Pending;
    bool Exec(const QString &sql);
    bool Flush(int table);
    bool Fail(const QString &what, const QSqlQuery &q);

    QSqlDatabase db_;
    SqlDialect dialect_;
    QString schema_;
    QList<TableDef> tables_;
    std::vector<std::unique_ptr<Pending>> pending_;
    QString error_;
    bool inTransaction_ = false;
};
