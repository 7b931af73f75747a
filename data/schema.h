// The catalogue's tables as data: columns in physical order, indexes in index order, DDL for both back ends.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

enum class ColumnType {
    Text,   // character column of a declared width
    Binary, // long column: packed values, memo texts, BLOBs
    Double, // eight-byte real (working databases only)
};

struct ColumnDef {
    QString name;
    ColumnType type = ColumnType::Text;
    int width = 0;    // declared width of a text column; 0 for the others
    bool key = false; // key column: NOT NULL DEFAULT ''
};

struct IndexDef {
    QStringList columns; // in sort order, all ascending
    bool unique = false; // index 0 over exactly the key columns is the primary key
};

struct TableDef {
    QString name;
    int titleId = 0;          // string-table number of the table's name for people; 0 when it has none
    bool optional = false;    // its presence is recorded when the catalogue opens
    QList<ColumnDef> columns; // physical order
    QList<IndexDef> indexes;  // position n is index number n
    int keyColumnCount = 0;   // the leading key columns of the table class

    int ColumnIndex(const QString &column) const; // 0-based, -1 when absent (case-insensitive)
    const ColumnDef *Column(const QString &column) const;
};

enum class SqlDialect { Sqlite, Postgres };

// What varies between catalogues: the data languages (with DICT) and the back end.
struct CatalogueShape {
    bool dict = true;                 // with DICT the languages are those of the DESC<n> columns
    QList<int> languages = {0, 1, 2}; // language numbers, in column order; at most 16
    SqlDialect dialect = SqlDialect::Sqlite;
    int userFieldCount = 6; // columns of SPECIAL after FACTNO, PCS_NO (at most 10)
};

// Every catalogue table, in a fixed order (PCS first, PCSSSE second).
QList<TableDef> CatalogueTables(const CatalogueShape &shape);

// A user-field table (SPECIAL, or a manufacturer's own "<FACTNO>SPEC"): FACTNO, PCS_NO and the given fields.
TableDef UserFieldTable(const QString &name, const QList<ColumnDef> &userColumns);

const TableDef *FindTable(const QList<TableDef> &tables, const QString &name);

// The n-th index of a table is named "<TABLE>_<n>"; index 0 may be a primary-key constraint of that name.
// A table layer opens index number n by looking up this name (case-insensitively: PostgreSQL folds it).
QString IndexName(const QString &table, int number);
// The index number a name stands for under that rule, or -1.
int IndexNumber(const QString &table, const QString &indexName);

// Statements that create the table (first) and then its indexes in index order, so that rows may be loaded
// between the two; on PostgreSQL index 0 is a primary-key constraint. On PostgreSQL the names are written
// unquoted (so they fold as the unquoted names of the table classes' SQL do) and every text column
// compares in byte order (COLLATE "C"); a non-empty schema qualifies the table.
QStringList CreateTableSql(const TableDef &table, SqlDialect dialect, const QString &schema = {});

// The SQL type a column is declared with.
QString ColumnSqlType(const ColumnDef &column, SqlDialect dialect);
