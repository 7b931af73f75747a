// The present result of a table on the SQL role, read in batches: a SELECT ending in an ORDER BY
// on plain columns is fetched a window at a time (LIMIT and OFFSET, growing batches), from the
// front or from the end, so that a move never loads more of a large table than it reads.
#pragma once

#include "data/sql_command.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <map>
#include <memory>
#include <vector>

class SqlRowWindow
{
public:
    // Runs a fresh result; its first window is read from the end when fromEnd is set.
    QSqlError Run(const QSqlDatabase &db, const SqlText &text, bool batched, bool fromEnd);
    void Release();
    bool Active() const { return m_active; }

    // 0 the first row, 1 the next, -1 the last, -2 the previous. A failed move keeps the row.
    bool Fetch(int how);
    const QVariantList &Row() const { return m_rows[size_t(m_pos)]; }

    const QStringList &ColumnNames() const { return m_names; }
    const std::vector<int> &ColumnSizes() const { return m_sizes; }
    int Queries() const { return m_queries; }

    // Splits "... ORDER BY a,b DESC" into its head and the ascending and descending orders; false
    // when the order is not a plain column list.
    static bool SplitOrder(const QString &text, QString &head, QString &asc, QString &desc);

private:
    QSqlError Load(bool desc, qint64 offset, qint64 limit);
    qint64 NextBatch();

    QSqlDatabase m_db;
    SqlText m_base;
    QString m_head, m_asc, m_desc;
    bool m_batched = false;
    bool m_active = false;

    std::vector<QVariantList> m_rows;  // ascending order
    bool m_fromEnd = false;            // the window's offset counts from the end
    qint64 m_offset = 0;
    bool m_full = false;               // the window was cut by its limit: more rows lie beyond it
    int m_pos = -1;
    qint64 m_batch = 0;

    QStringList m_names;
    std::vector<int> m_sizes;
    std::map<QString, std::unique_ptr<QSqlQuery>> m_cache;
    int m_queries = 0;
};
