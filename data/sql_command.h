// SQL text with its values kept apart: every value reaches the engine as a bound parameter.
#pragma once

#include "util/sql_text.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

// A SELECT or WHERE text with "?" placeholders and their values (util's bound form).
struct SqlText : SqlWhere {

    void clear() {
        text.clear();
        values.clear();
    }
    bool isEmpty() const { return text.isEmpty(); }
    SqlText &operator<<(const QString &t) {
        text += t;
        return *this;
    }
    SqlText &operator<<(const char *t) {
        text += QLatin1String(t);
        return *this;
    }
    // Appends a placeholder for the value.
    SqlText &bind(const QVariant &value) {
        text += QLatin1Char('?');
        values.append(value);
        return *this;
    }
    // The text with every value pasted as a literal (quotes doubled), for messages and logs only.
    QString Literal() const;
};

// The keyset condition over the first n key columns with the given names and values: util's form for
// one column or an exact match, otherwise a row value "(N1,N2) >= (?,?)" ("<=" backwards), which
// both engines answer from the index where the OR chain scans with a filter. An empty value
// is compared as '' (PostgreSQL and SQLite hold '' in key columns and order it first), so that rows
// with empty key parts are neither skipped nor repeated.
void BuildKeysetConditionP(SqlText &where, const QStringList &names, const QStringList &values, int n,
                           int direction);

// How the SQL texts of the table classes are spelt.
enum class SqlSyntax { SqlServer, Oracle, Limit };

// The SELECT of the first row in an order, in the catalogue's syntax: " TOP 1 " after SELECT,
// ROWNUM applied to the ordered rows (so that it picks the first of them, not any row), or LIMIT 1.
// select starts with "SELECT "; orderBy is " ORDER BY ...".
SqlText FirstRowSelect(const SqlText &select, const QString &orderBy, SqlSyntax syntax);
