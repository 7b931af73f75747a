/*
 * Collects generated rows in a buffer per table and passes them in batches to a RowTarget, inside
 * one transaction. Begin creates the tables and prepares their inserts, Add buffers and flushes
 * full batches, and Finish writes the rest, builds the indexes and commits. With a stage, rows
 * wait in stage tables and reach the real ones by sorted copies in Finish. QtSqlTarget, the target
 * over a Qt SQL connection, keeps the base class's lack of a stage, so its rows go straight to the
 * real tables. A table is known throughout by its position in the list given to Begin.
 */
#include "tools/mkcatalogue/catalogue_writer.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// A text is always written as text, also when empty; only a null QVariant becomes NULL.
QVariant Bindable(const QVariant &v) {
    // Empty but not null: Qt's SQL drivers bind a null QString as NULL.
    static const QString kEmptyText = QStringLiteral("");
    if (v.typeId() == QMetaType::QString && v.toString().isNull())
        return kEmptyText;
    return v;
}

// Three columns and two rows give "(?,?,?),(?,?,?)". At least one column is needed, since chop
// takes off the comma after the last mark.
QString Placeholders(int columns, int rows) {
    QString row = QStringLiteral("(") + QStringLiteral("?,").repeated(columns);
    row.chop(1);
    row += QLatin1Char(')');
    QStringList all;
    for (int r = 0; r < rows; ++r)
        all.append(row);
    return all.join(QLatin1Char(','));
}

class QtSqlTarget : public RowTarget {
public:
    explicit QtSqlTarget(QSqlDatabase db) : db_(std::move(db)) {}

    bool Exec(const QString &sql) override {
        QSqlQuery q(db_);
        return q.exec(sql) || Fail(sql.left(80), q.lastError());
    }
    bool Begin() override { return db_.transaction() || Fail(QStringLiteral("begin"), db_.lastError()); }
    bool Commit() override { return db_.commit() || Fail(QStringLiteral("commit"), db_.lastError()); }
    void Rollback() override { db_.rollback(); }

    bool PrepareInsert(int table, const QString &insertHead, int columns) override {
        Statement s;
        s.head = insertHead;
        s.columns = columns;
        // Holds a statement to about 2000 marks: 12 columns give 166, cut to 100 rows; 40 columns
        // give 50 rows; above 2000 columns the quotient is 0 and one row is used.
        s.rows = qBound(1, 2000 / columns, 100); // several rows a statement: fewer round trips
        s.query = std::make_unique<QSqlQuery>(db_);
        if (!s.query->prepare(insertHead + Placeholders(columns, s.rows)))
            return Fail(insertHead.left(40), s.query->lastError());
        if (int(statements_.size()) <= table)
            statements_.resize(std::size_t(table) + 1);
        statements_[std::size_t(table)] = std::move(s);
        return true;
    }

    bool Insert(int table, const QVariantList &values) override {
        Statement &s = statements_[std::size_t(table)];
        const int rows = int(values.size()) / s.columns;
        QSqlQuery partial(db_);
        QSqlQuery *q = s.query.get();
        // The prepared statement fits a full batch. The shorter rest of a table gets a statement
        // of its own, which must live until exec below.
        if (rows != s.rows) {
            if (!partial.prepare(s.head + Placeholders(s.columns, rows)))
                return Fail(s.head.left(40), partial.lastError());
            q = &partial;
        }
        for (int i = 0; i < values.size(); ++i)
            q->bindValue(i, Bindable(values[i]));
        return q->exec() || Fail(s.head.left(40), q->lastError());
    }

    int BatchRows(int table) const override { return statements_[std::size_t(table)].rows; }
    void Release() override { statements_.clear(); }

private:
    struct Statement {
        QString head;
        int columns = 0;
        int rows = 1;
        std::unique_ptr<QSqlQuery> query;
    };
    // The driver's message names the failure; values and connection details stay out of it.
    bool Fail(const QString &what, const QSqlError &e) {
        error = what + QStringLiteral(": ") + e.text();
        return false;
    }

    QSqlDatabase db_;
    std::vector<Statement> statements_;
};

} // namespace

std::unique_ptr<RowTarget> MakeQtSqlTarget(QSqlDatabase db) {
    return std::make_unique<QtSqlTarget>(std::move(db));
}

CatalogueWriter::CatalogueWriter(std::unique_ptr<RowTarget> target, SqlDialect dialect, QString schema)
    : target_(std::move(target)), dialect_(dialect), schema_(std::move(schema)) {}

CatalogueWriter::~CatalogueWriter() {
    Abandon();
}

bool CatalogueWriter::Begin(const QList<TableDef> &tables, bool keyOrder) {
    tables_ = tables;
    pending_.assign(std::size_t(tables.size()), {});
    counts_.assign(std::size_t(tables.size()), 0);
    // The stage is opened before the transaction begins and dropped after it ends, in Finish as in
    // Abandon.
    staged_ = keyOrder && target_->OpenStage();
    if (!target_->Begin())
        return false;
    inTransaction_ = true;
    const QString prefix = staged_             ? QStringLiteral("stage.")
                           : schema_.isEmpty() ? QString()
                                               : schema_ + QLatin1Char('.');
    for (int t = 0; t < tables_.size(); ++t) {
        const TableDef &def = tables_[t];
        // The table now, its indexes once the rows are in (faster than keeping them up to date).
        if (!target_->Exec(CreateTableSql(def, dialect_, schema_).first()))
            return false;
        if (staged_ && !target_->Exec(CreateTableSql(def, dialect_, QStringLiteral("stage")).first()))
            return false;
        QStringList names;
        for (const ColumnDef &c : def.columns)
            names.append(c.name);
        const QString head = QStringLiteral("INSERT INTO %1%2 (%3) VALUES ")
                                 .arg(prefix, def.name, names.join(QLatin1Char(',')));
        if (!target_->PrepareInsert(t, head, int(def.columns.size())))
            return false;
    }
    return true;
}

// The count check keeps the buffer a multiple of the column count, which Insert relies on to work
// out its rows. True may mean just buffered: a database error can surface at a later Add or in
// Finish.
bool CatalogueWriter::Add(int table, const QVariantList &values) {
    const int columns = int(tables_[table].columns.size());
    if (int(values.size()) != columns) {
        error_ = QStringLiteral("%1: %2 values for %3 columns")
                     .arg(tables_[table].name)
                     .arg(values.size())
                     .arg(columns);
        return false;
    }
    QVariantList &p = pending_[std::size_t(table)];
    p += values;
    ++counts_[std::size_t(table)];
    // With 10 columns and batches of 100 rows, the flush comes at 1000 values.
    return p.size() < columns * target_->BatchRows(table) || Flush(table);
}

bool CatalogueWriter::Flush(int table) {
    QVariantList &p = pending_[std::size_t(table)];
    if (p.isEmpty())
        return true;
    if (!target_->Insert(table, p))
        return false;
    // Cleared after success alone, so a failed batch stays in the buffer.
    p.clear();
    return true;
}

// On failure the transaction stays open, for Abandon or the destructor to roll back.
bool CatalogueWriter::Finish() {
    for (int t = 0; t < tables_.size(); ++t)
        if (!Flush(t))
            return false;
    target_->Release();
    if (staged_) {
        // The rows in the order of the first index (else the key), ties in the order generated.
        const QString prefix = schema_.isEmpty() ? QString() : schema_ + QLatin1Char('.');
        for (const TableDef &t : tables_) {
            QStringList order = t.indexes.isEmpty() ? QStringList() : t.indexes[0].columns;
            for (int i = 0; order.isEmpty() && i < t.keyColumnCount; ++i)
                order.append(t.columns[i].name);
            // The stage's rowid grows as rows are inserted, so it settles ties, and gives the
            // whole order for a table with neither index nor key.
            order.append(QStringLiteral("rowid"));
            if (!target_->Exec(QStringLiteral("INSERT INTO %1%2 SELECT * FROM stage.%2 ORDER BY %3")
                                   .arg(prefix, t.name, order.join(QLatin1Char(',')))))
                return false;
        }
    }
    for (const TableDef &t : tables_) {
        const QStringList sql = CreateTableSql(t, dialect_, schema_);
        // Statement 0 creates the table and already ran in Begin; the rest follow now.
        for (int i = 1; i < sql.size(); ++i)
            if (!target_->Exec(sql[i]))
                return false;
    }
    if (!target_->Commit())
        return false;
    // Reset after a successful commit, so that the destructor's Abandon does not roll back.
    inTransaction_ = false;
    if (staged_)
        target_->DropStage();
    return true;
}

// Statements are released before the rollback, as Finish does before the commit. A repeated call
// finds no open transaction and skips the rollback.
void CatalogueWriter::Abandon() {
    target_->Release();
    if (inTransaction_)
        target_->Rollback();
    inTransaction_ = false;
    if (staged_)
        target_->DropStage();
    staged_ = false;
}

// Counts rows accepted by Add, including those still buffered; an index out of range gives 0.
qint64 CatalogueWriter::RowCount(int table) const {
    return table >= 0 && table < int(counts_.size()) ? counts_[std::size_t(table)] : 0;
}
