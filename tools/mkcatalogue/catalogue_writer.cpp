#include "tools/mkcatalogue/catalogue_writer.h"

#include <QSqlError>

struct CatalogueWriter::Pending {
    int columns = 0;
    int batchRows = 1;
    QString insertHead;          // "INSERT INTO T (a,b) VALUES "
    std::unique_ptr<QSqlQuery> batch;  // prepared for batchRows rows
    QVariantList values;         // rows waiting, flattened
    qint64 count = 0;
};

namespace {

QString Placeholders(int columns, int rows)
{
    QString row = QStringLiteral("(") + QStringLiteral("?,").repeated(columns);
    row.chop(1);
    row += QLatin1Char(')');
    QString all;
    all.reserve((row.size() + 1) * rows);
    for (int r = 0; r < rows; ++r) {
        if (r)
            all += QLatin1Char(',');
        all += row;
    }
    return all;
}

// A text is always written as text, also when empty; only a null QVariant becomes NULL.
QVariant Bindable(const QVariant &v)
{
    static const QString kEmptyText = QStringLiteral("");
    if (v.typeId() == QMetaType::QString && v.toString().isNull())
        return kEmptyText;
    return v;
}

}  // namespace

CatalogueWriter::CatalogueWriter(QSqlDatabase db, SqlDialect dialect, QString schema)
    : db_(std::move(db)), dialect_(dialect), schema_(std::move(schema))
{
}

CatalogueWriter::~CatalogueWriter()
{
    pending_.clear();  // queries go before the connection
    Abandon();
}

bool CatalogueWriter::Fail(const QString &what, const QSqlQuery &q)
{
    // The driver's message names the failure; values and connection details stay out of it.
    error_ = what + QStringLiteral(": ") + q.lastError().text();
    return false;
}

bool CatalogueWriter::Exec(const QString &sql)
{
    QSqlQuery q(db_);
    if (!q.exec(sql))
        return Fail(sql.left(80), q);
    return true;
}

bool CatalogueWriter::Begin(const QList<TableDef> &tables)
{
    tables_ = tables;
    if (!db_.transaction()) {
        error_ = QStringLiteral("cannot start a transaction: ") + db_.lastError().text();
        return false;
    }
    inTransaction_ = true;
    const QString prefix = schema_.isEmpty() ? QString() : schema_ + QLatin1Char('.');
    for (const TableDef &t : tables_) {
        // The table now, its indexes once the rows are in (faster than keeping them up to date).
        if (!Exec(CreateTableSql(t, dialect_, schema_).first()))
            return false;
        auto p = std::make_unique<Pending>();
        p->columns = int(t.columns.size());
        p->batchRows = qBound(1, 2000 / p->columns, 100);
        QStringList names;
        for (const ColumnDef &c : t.columns)
            names.append(c.name);
        p->insertHead = QStringLiteral("INSERT INTO %1%2 (%3) VALUES ").arg(prefix, t.name, names.join(QLatin1Char(',')));
        p->batch = std::make_unique<QSqlQuery>(db_);
        if (!p->batch->prepare(p->insertHead + Placeholders(p->columns, p->batchRows)))
            return Fail(t.name, *p->batch);
        p->values.reserve(p->columns * p->batchRows);
        pending_.push_back(std::move(p));
    }
    return true;
}

bool CatalogueWriter::Add(int table, std::initializer_list<QVariant> values)
{
    Pending &p = *pending_[std::size_t(table)];
    if (int(values.size()) != p.columns) {
        error_ = QStringLiteral("%1: %2 values for %3 columns").arg(tables_[table].name).arg(values.size()).arg(p.columns);
        return false;
    }
    for (const QVariant &v : values)
        p.values.append(v);
    ++p.count;
    return p.values.size() < p.columns * p.batchRows || Flush(table);
}

bool CatalogueWriter::Add(int table, const QVariantList &values)
{
    Pending &p = *pending_[std::size_t(table)];
    if (int(values.size()) != p.columns) {
        error_ = QStringLiteral("%1: %2 values for %3 columns").arg(tables_[table].name).arg(values.size()).arg(p.columns);
        return false;
    }
    p.values += values;
    ++p.count;
    return p.values.size() < p.columns * p.batchRows || Flush(table);
}

bool CatalogueWriter::Flush(int table)
{
    Pending &p = *pending_[std::size_t(table)];
    if (p.values.isEmpty())
        return true;
    const int rows = int(p.values.size()) / p.columns;
    QSqlQuery partial(db_);
    QSqlQuery *q = p.batch.get();
    if (rows != p.batchRows) {
        if (!partial.prepare(p.insertHead + Placeholders(p.columns, rows)))
            return Fail(tables_[table].name, partial);
        q = &partial;
    }
    for (int i = 0; i < p.values.size(); ++i)
        q->bindValue(i, Bindable(p.values[i]));
    if (!q->exec())
        return Fail(tables_[table].name, *q);
    p.values.clear();
    return true;
}

bool CatalogueWriter::Finish()
{
    for (int t = 0; t < int(pending_.size()); ++t)
        if (!Flush(t))
            return false;
    for (const TableDef &t : tables_) {
        const QStringList sql = CreateTableSql(t, dialect_, schema_);
        for (int i = 1; i < sql.size(); ++i)
            if (!Exec(sql[i]))
                return false;
    }
    for (auto &p : pending_)
        p->batch.reset();  // prepared statements end before the commit
    if (!db_.commit()) {
        error_ = QStringLiteral("commit failed: ") + db_.lastError().text();
        return false;
    }
    inTransaction_ = false;
    return true;
}

void CatalogueWriter::Abandon()
{
    if (inTransaction_)
        db_.rollback();
    inTransaction_ = false;
}

qint64 CatalogueWriter::RowCount(int table) const
{
    return table >= 0 && table < int(pending_.size()) ? pending_[std::size_t(table)]->count : 0;
}
