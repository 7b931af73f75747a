// WHERE-clause helpers shared by the table classes of the SQL catalogue.
//
// Two forms of each helper:
//  - the literal form writes values into the text with their single quotes doubled; it exists for what
//    logs, messages and tests show, and never for SQL that runs;
//  - the bound form (SqlWhere) writes a "?" placeholder for every value and appends the raw value to
//    SqlWhere::values, in placeholder order. Run it with QSqlQuery::prepare(where.text) and one
//    addBindValue per entry of where.values.
// Both forms write the same text apart from the "'value'" / "?" swap. None of them adds "WHERE".
#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <array>

enum CompareOp : int {
    CompareEqual = 0,        // =
    CompareGreaterEqual = 1, // >=
    CompareLessEqual = 2,    // <=
    CompareNotEqual = 3,     // <>
    CompareLess = 4,         // <
};

// A WHERE text with placeholders and the values bound to them, in order.
struct SqlWhere {
    QString text;
    QVariantList values;
};

// Key slots of the navigation under way: a table class fills the first n of both, in key order, before
// BuildKeysetCondition. Values are raw (quotes not doubled); the helpers never change the slots.
constexpr int KeySlotCount = 10;
constexpr int KeyNameLength = 31;   // characters a key column name may hold
constexpr int SqlValueLength = 127; // characters of a literal value, quotes doubled
extern std::array<QString, KeySlotCount> KeyColumnNames;
extern std::array<QString, KeySlotCount> KeyColumnValues;

// Doubles every single quote; the result is cut to SqlValueLength characters, never between the two
// quotes of a doubled pair.
void DoubleQuotes(QString &text);

// Appends " AND "; returns 0.
int AppendAnd(QString &where);
int AppendAnd(SqlWhere &where);

// One condition on one column:
//  - a non-empty value: column, operator, value (FACTNO = 'AB' / FACTNO = ?);
//  - an empty value with CompareEqual: " ( c IS NULL OR c = '' )" when nullAware, else "c = ''";
//  - an empty value with another operator: nothing, and a trailing " AND " is cut off so that a run of
//    conditions joined by AppendAnd stays well formed.
// An operator outside the enumeration is taken as CompareEqual.
void AppendCondition(QString &where, const QString &column, const QString &value, CompareOp op,
                     bool nullAware);
void AppendCondition(SqlWhere &where, const QString &column, const QString &value, CompareOp op,
                     bool nullAware);

// How a ranged keyset condition compares an empty key value: PostgreSQL and SQLite hold '' in key
// columns and need '' itself; SQL Server pads, so its texts compare a single blank.
enum class EmptyKeyForm { Empty, Blank };

// The condition over the first n key columns (n is clamped to the names and values given):
//  - direction 0, the row of exactly these values: "N1 = 'V1' AND ..." with "( Ni IS NULL  OR Ni = '' )"
//    for an empty value;
//  - direction 1, the rows from these values on in key order; any other direction, the rows up to them:
//    "N1 > 'V1' OR (N1 = 'V1' AND N2 >= 'V2')" (">"/"<" before the last key, ">="/"<=" on it), an empty
//    value being compared as '' (EmptyKeyForm::Empty) or as a single blank (EmptyKeyForm::Blank).
void BuildKeysetCondition(QString &where, const QStringList &names, const QStringList &values, int n,
                          int direction, EmptyKeyForm empty = EmptyKeyForm::Empty);
void BuildKeysetCondition(SqlWhere &where, const QStringList &names, const QStringList &values, int n,
                          int direction, EmptyKeyForm empty = EmptyKeyForm::Empty);
// The same over the first n key slots (n is clamped to 0..KeySlotCount).
void BuildKeysetCondition(QString &where, int n, int direction, EmptyKeyForm empty = EmptyKeyForm::Empty);
void BuildKeysetCondition(SqlWhere &where, int n, int direction, EmptyKeyForm empty = EmptyKeyForm::Empty);
