// Writes generated rows into a catalogue database: tables first, rows in batches, indexes last, one
// transaction. In key order (the default where the target can stage rows), every table lies in the
// order of its first index, as a compacted catalogue does; otherwise in the order generated.
#pragma once

#include "data/schema.h"

#include <QSqlDatabase>
#include <QVariant>
#include <memory>
#include <vector>

// Where the rows go: a Qt SQL connection (PostgreSQL), or SQLite's own interface on a file.
class RowTarget {
public:
    virtual ~RowTarget() = default;
    virtual bool Exec(const QString &sql) = 0;
    virtual bool Begin() = 0;
    virtual bool Commit() = 0;
    virtual void Rollback() = 0;
    // insertHead is "INSERT INTO T (a,b,...) VALUES "; values hold whole rows in column order.
    virtual bool PrepareInsert(int table, const QString &insertHead, int columns) = 0;
    virtual bool Insert(int table, const QVariantList &values) = 0;
    virtual int BatchRows(int table) const = 0; // rows the target wants in one Insert
    virtual void Release() = 0;                 // statements end before the commit
    // A second database named "stage" where rows wait to be copied in key order; false when the
    // target has none (its rows are written as they come).
    virtual bool OpenStage() { return false; }
    virtual void DropStage() {}
    QString error;
};

std::unique_ptr<RowTarget> MakeQtSqlTarget(QSqlDatabase db);
// A PostgreSQL server written with COPY (libpq conninfo); null with a message on failure.
std::unique_ptr<RowTarget> MakeCopyTarget(const QString &conninfo, QString *error);
// A new SQLite file at path: fixed page size, no journal file left behind; null with a message on failure.
std::unique_ptr<RowTarget> MakeNativeSqliteTarget(const QString &path, QString *error);

class CatalogueWriter {
public:
    // schema qualifies every table on PostgreSQL (empty on SQLite).
    CatalogueWriter(std::unique_ptr<RowTarget> target, SqlDialect dialect, QString schema);
    ~CatalogueWriter();

    bool Begin(const QList<TableDef> &tables, bool keyOrder = true);
    // values in the table's column order: QString (a null QString is written as ''), QByteArray, or a null
    // QVariant
    bool Add(int table, const QVariantList &values);
    bool Finish();  // flushes, creates the indexes and commits
    void Abandon(); // rolls back what is not committed

    const QList<TableDef> &Tables() const { return tables_; }
    qint64 RowCount(int table) const;
    QString Error() const { return error_.isEmpty() ? target_->error : error_; }

private:
    bool Flush(int table);

    std::unique_ptr<RowTarget> target_;
    SqlDialect dialect_;
    QString schema_;
    QList<TableDef> tables_;
    std::vector<QVariantList> pending_;
    std::vector<qint64> counts_;
    QString error_;
    bool inTransaction_ = false;
    bool staged_ = false;
};
