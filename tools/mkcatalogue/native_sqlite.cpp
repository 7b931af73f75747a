// SQLite's own interface for the file catalogue: binding through Qt SQL costs more than SQLite itself.
#include "tools/mkcatalogue/catalogue_writer.h"

#include <QFile>

#include <sqlite3.h>

namespace {

// Writes rows through one prepared insert per table. Open comes first, since every other call
// needs db_; PrepareInsert must have run for a table number before Insert uses it, and Release
// ends the statements while the connection stays open.
class NativeSqliteTarget : public RowTarget {
public:
    ~NativeSqliteTarget() override {
        // Statements go first: sqlite3_close refuses to close a connection that still has
        // unfinalized statements.
        Release();
        if (db_)
            sqlite3_close(db_);
    }

    bool Open(const QString &path) {
        path_ = path;
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db_,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
            return Fail(QStringLiteral("cannot create ") + path);
        // A fixed page size and no journal on disk: the same arguments give the same bytes.
        for (const char *pragma :
             {"PRAGMA page_size = 4096", "PRAGMA journal_mode = MEMORY", "PRAGMA synchronous = OFF",
              "PRAGMA temp_store = MEMORY", "PRAGMA cache_size = -131072"})
            if (!Exec(QString::fromLatin1(pragma)))
                return false;
        return true;
    }

    bool Exec(const QString &sql) override {
        // Fail always returns false, so the expression is true on success and otherwise false with
        // the error set. The message quotes at most 80 characters of the statement.
        return sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK ||
               Fail(sql.left(80));
    }
    bool Begin() override { return Exec(QStringLiteral("BEGIN")); }
    bool Commit() override { return Exec(QStringLiteral("COMMIT")); }
    // The result is ignored and error is left alone, so the message of the failure that led here
    // survives.
    void Rollback() override { sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr); }

    bool PrepareInsert(int table, const QString &insertHead, int columns) override {
        QString sql = insertHead + QStringLiteral("(") + QStringLiteral("?,").repeated(columns);
        // Removes the comma after the last placeholder: three columns give "(?,?,?," and then
        // "(?,?,?)".
        sql.chop(1);
        sql += QLatin1Char(')');
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(db_, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK)
            return Fail(insertHead.left(40));
        // The table number is the index, so tables can be prepared in any order. Slots skipped
        // over hold a null statement, which Release passes by.
        if (int(statements_.size()) <= table)
            statements_.resize(std::size_t(table) + 1, {nullptr, 0});
        statements_[std::size_t(table)] = {stmt, columns};
        return true;
    }

    bool Insert(int table, const QVariantList &values) override {
        const auto [stmt, columns] = statements_[std::size_t(table)];
        // The values lie flat, row after row: with 3 columns, 6 values make two rows, starting at
        // 0 and 3.
        for (qsizetype row = 0; row + columns <= values.size(); row += columns) {
            // SQLite numbers its parameters from 1, the list counts from 0.
            for (int c = 0; c < columns; ++c)
                if (!Bind(stmt, c + 1, values[row + c]))
                    return Fail(QStringLiteral("bind"));
            const int rc = sqlite3_step(stmt);
            // Reset before the result is checked, so that the statement is ready for new bindings
            // after a failed step too; SQLite refuses to bind to a statement that is still
            // running.
            sqlite3_reset(stmt);
            if (rc != SQLITE_DONE)
                return Fail(QStringLiteral("insert"));
        }
        return true;
    }

    int BatchRows(int) const override { return 64; }

    bool OpenStage() override {
        stage_ = path_ + QStringLiteral(".stage");
        // A stage left by an interrupted run would be attached with its old tables still in it.
        QFile::remove(stage_);
        sqlite3_stmt *s = nullptr;
        // The path is bound as a parameter, so a quote in a directory name needs no escaping.
        if (sqlite3_prepare_v2(db_, "ATTACH ? AS stage", -1, &s, nullptr) != SQLITE_OK)
            return false;
        const QByteArray name = QFile::encodeName(stage_);
        sqlite3_bind_text(s, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        const bool ok = sqlite3_step(s) == SQLITE_DONE;
        sqlite3_finalize(s);
        if (!ok)
            return false;
        // The stage is thrown away: no journal, nothing forced to disk.
        return Exec(QStringLiteral("PRAGMA stage.journal_mode = OFF")) &&
               Exec(QStringLiteral("PRAGMA stage.synchronous = OFF"));
    }

    void DropStage() override {
        // Detaching closes SQLite's handle on the file before the file is removed.
        sqlite3_exec(db_, "DETACH stage", nullptr, nullptr, nullptr);
        QFile::remove(stage_);
    }

    void Release() override {
        for (auto &s : statements_)
            if (s.first)
                sqlite3_finalize(s.first);
        // Clearing the list makes a second call harmless, which matters because the destructor
        // calls Release again.
        statements_.clear();
    }

private:
    static bool Bind(sqlite3_stmt *stmt, int i, const QVariant &v) {
        // A null string is let through and ends up as empty text; null values of other types
        // become SQL NULL.
        if (v.isNull() && v.typeId() != QMetaType::QString)
            return sqlite3_bind_null(stmt, i) == SQLITE_OK;
        if (v.typeId() == QMetaType::QByteArray) {
            const QByteArray b = v.toByteArray();
            // An empty array goes through zeroblob so that it is stored as a blob of length 0 and
            // not as NULL.
            return (b.isEmpty() ? sqlite3_bind_zeroblob(stmt, i, 0)
                                : sqlite3_bind_blob(stmt, i, b.constData(), int(b.size()),
                                                    SQLITE_TRANSIENT)) == SQLITE_OK;
        }
        // Numbers are bound as text as well; a column with integer affinity turns "42" back into
        // 42 when it stores it.
        const QByteArray text = v.toString().toUtf8();
        return sqlite3_bind_text(stmt, i, text.constData(), int(text.size()), SQLITE_TRANSIENT) == SQLITE_OK;
    }

    bool Fail(const QString &what) {
        error = what + QStringLiteral(": ") + QString::fromUtf8(db_ ? sqlite3_errmsg(db_) : "out of memory");
        return false;
    }

    sqlite3 *db_ = nullptr;
    QString path_, stage_;
    // Insert statement and column count by table number; the statements are owned here.
    std::vector<std::pair<sqlite3_stmt *, int>> statements_;
};

} // namespace

// The caller must pass a valid error pointer: on failure the message is copied out before the
// target is destroyed, and the result is null.
std::unique_ptr<RowTarget> MakeNativeSqliteTarget(const QString &path, QString *error) {
    auto target = std::make_unique<NativeSqliteTarget>();
    if (!target->Open(path)) {
        *error = target->error;
        return nullptr;
    }
    return target;
}
