#include "data/sql_row_window.h"

#include "data/data_log.h"

#include <QRegularExpression>
#include <QSqlField>
#include <QSqlRecord>

namespace {

constexpr qint64 FirstBatch = 64;
constexpr qint64 MaxBatch = 65536;

} // namespace

bool SqlRowWindow::SplitOrder(const QString &text, QString &head, QString &asc, QString &desc)
{
    const qsizetype at = text.lastIndexOf(QLatin1String(" ORDER BY "), -1, Qt::CaseInsensitive);
    if (at < 0)
        return false;
    static const QRegularExpression item(QStringLiteral("^\\s*([A-Za-z_][A-Za-z0-9_.$\"]*)(?:\\s+(ASC|DESC))?\\s*$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QStringList items = text.mid(at + 10).split(QLatin1Char(','));
    QStringList a, d;
    for (const QString &it : items) {
        const auto m = item.match(it);
        if (!m.hasMatch())
            return false;
        const bool down = m.captured(2).compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0;
        a << m.captured(1) + (down ? QStringLiteral(" DESC") : QString());
        d << m.captured(1) + (down ? QString() : QStringLiteral(" DESC"));
    }
    head = text.left(at);
    asc = a.join(QLatin1Char(','));
    desc = d.join(QLatin1Char(','));
    return true;
}

void SqlRowWindow::Release()
{
    m_active = false;
    m_rows.clear();
    m_pos = -1;
}

QSqlError SqlRowWindow::Run(const QSqlDatabase &db, const SqlText &text, bool batched, bool fromEnd)
{
    Release();
    m_db = db;
    m_base = text;
    m_batched = batched && SplitOrder(text.text, m_head, m_asc, m_desc);
    m_batch = FirstBatch;
    const QSqlError err = m_batched ? Load(fromEnd, 0, m_batch) : Load(false, 0, -1);
    if (!err.isValid())
        m_active = true;
    return err;
}

qint64 SqlRowWindow::NextBatch()
{
    m_batch = std::min(m_batch * 2, MaxBatch);
    return m_batch;
}

QSqlError SqlRowWindow::Load(bool desc, qint64 offset, qint64 limit)
{
    SqlText sql;
    if (limit < 0) {
        sql = m_base;
    } else {
        sql.values = m_base.values;
        sql << m_head << " ORDER BY " << (desc ? m_desc : m_asc) << " LIMIT ";
        sql.bind(limit);
        sql << " OFFSET ";
        sql.bind(offset);
    }
    auto it = m_cache.find(sql.text);
    if (it == m_cache.end()) {
        auto q = std::make_unique<QSqlQuery>(m_db);
        q->setForwardOnly(true);
        if (!q->prepare(sql.text))
            return q->lastError().isValid() ? q->lastError()
                                            : QSqlError(QString(), QStringLiteral("prepare failed"), QSqlError::StatementError);
        it = m_cache.emplace(sql.text, std::move(q)).first;
    }
    QSqlQuery &q = *it->second;
    for (int i = 0; i < sql.values.size(); ++i)
        q.bindValue(i, sql.values[i]);
    ++m_queries;
    if (!q.exec())
        return q.lastError();
    const QSqlRecord rec = q.record();
    const int n = rec.count();
    if (m_names.size() != n) {
        m_names.clear();
        m_sizes.clear();
        for (int i = 0; i < n; ++i) {
            m_names << rec.fieldName(i).toUpper();
            m_sizes.push_back(std::max(0, int(rec.field(i).length())));
        }
    }
    std::vector<QVariantList> rows;
    while (q.next()) {
        QVariantList r(n);
        for (int i = 0; i < n; ++i)
            r[i] = q.value(i);
        rows.push_back(std::move(r));
    }
    q.finish();
    if (desc)
        std::reverse(rows.begin(), rows.end());
    m_rows = std::move(rows);
    m_fromEnd = desc;
    m_offset = offset;
    m_full = limit >= 0 && qint64(m_rows.size()) == limit;
    m_pos = -1;
    return QSqlError();
}

bool SqlRowWindow::Fetch(int how)
{
    if (!m_active)
        return false;
    const int n = int(m_rows.size());
    // What to keep when a further window turns out empty or fails.
    auto keep = [this](std::vector<QVariantList> rows, bool fromEnd, qint64 offset, bool full, int pos) {
        m_rows = std::move(rows);
        m_fromEnd = fromEnd;
        m_offset = offset;
        m_full = full;
        m_pos = pos;
    };
    switch (how) {
    case 0:
        if ((!m_fromEnd && m_offset == 0) || (m_fromEnd && !m_full)) {
            if (n == 0)
                return false;
            m_pos = 0;
            return true;
        }
        if (Load(false, 0, m_batch = FirstBatch).isValid() || m_rows.empty())
            return false;
        m_pos = 0;
        return true;
    case -1:
        if ((m_fromEnd && m_offset == 0) || (!m_fromEnd && !m_full && m_batched) || !m_batched) {
            if (n == 0)
                return false;
            m_pos = n - 1;
            return true;
        }
        if (Load(true, 0, m_batch = FirstBatch).isValid() || m_rows.empty())
            return false;
        m_pos = int(m_rows.size()) - 1;
        return true;
    case 1: {
        if (m_pos + 1 < n) {
            ++m_pos;
            return true;
        }
        if (!m_batched || m_pos < 0)
            return false;
        std::vector<QVariantList> old = std::move(m_rows);
        const bool oldEnd = m_fromEnd, oldFull = m_full;
        const qint64 oldOffset = m_offset;
        const int oldPos = m_pos;
        bool ok = false;
        if (!oldEnd && oldFull)
            ok = !Load(false, oldOffset + n, NextBatch()).isValid() && !m_rows.empty();
        else if (oldEnd && oldOffset > 0) {
            const qint64 start = std::max<qint64>(0, oldOffset - NextBatch());
            ok = !Load(true, start, oldOffset - start).isValid() && !m_rows.empty();
        }
        if (!ok) {
            keep(std::move(old), oldEnd, oldOffset, oldFull, oldPos);
            return false;
        }
        m_pos = 0;
        return true;
    }
    default: {
        if (m_pos > 0) {
            --m_pos;
            return true;
        }
        if (!m_batched || m_pos < 0)
            return false;
        std::vector<QVariantList> old = std::move(m_rows);
        const bool oldEnd = m_fromEnd, oldFull = m_full;
        const qint64 oldOffset = m_offset;
        const int oldPos = m_pos;
        bool ok = false;
        if (!oldEnd && oldOffset > 0) {
            const qint64 start = std::max<qint64>(0, oldOffset - NextBatch());
            ok = !Load(false, start, oldOffset - start).isValid() && !m_rows.empty();
        } else if (oldEnd && oldFull) {
            ok = !Load(true, oldOffset + n, NextBatch()).isValid() && !m_rows.empty();
        }
        if (!ok) {
            keep(std::move(old), oldEnd, oldOffset, oldFull, oldPos);
            return false;
        }
        m_pos = int(m_rows.size()) - 1;
        return true;
    }
    }
}
