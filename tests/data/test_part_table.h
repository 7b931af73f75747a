// A small table class on the pattern of the catalogue's table classes, and a catalogue fixture
// that holds the same rows on SQLite and on PostgreSQL.
#pragma once

#include "data/catalogue.h"
#include "data/db_table.h"
#include "platform/message_box.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <vector>

// The builders all write columnList directly followed by Table(), and IndexColumns() decides the
// sort order, the search range and the layout of the tab-separated order text, so a change to one
// of them reaches every statement and key.
class TTestPartTable : public TDbTable {
public:
    TTestPartTable() {
        tableName = QStringLiteral("TPCS");
        typeId = 1;
        keyColumnCount = 2;
        // Ends in "FROM " so that Table() can follow at once. The order of the names must match
        // the column numbers in BindColumns.
        columnList = QStringLiteral("FACTNO,PCS_NO,DESCR,SPEC FROM ");
        hasLongRange = true;
        // BTEXT is the fifth column of the table. It is left out of columnList and read by the
        // separate statement of BuildLongSelect.
        longFirst = longLast = 5;
        sqlFlag = CatalogueSession.IsSql ? 1 : 0;
    }

    TTextBinder factno, pcsno, descr, specCol;

    // Column numbers start at 1. The first Bind that gives a non-zero result ends the loop, and
    // that result goes back to the caller with the later columns left unbound.
    int BindColumns() override {
        for (auto [b, n] : {std::pair{&factno, 1}, {&pcsno, 2}, {&descr, 3}, {&specCol, 4}})
            if (const int r = b->Bind(this, n))
                return r;
        return 0;
    }

    // Index 1 sorts by description and ends with both key columns, so rows with equal descriptions
    // still have a fixed order. Any other indexNumber gives the primary key. The lists match the
    // indexes made by CatalogueFixture::Ddl.
    QStringList IndexColumns() const {
        if (indexNumber == 1)
            return {QStringLiteral("DESCR"), QStringLiteral("FACTNO"), QStringLiteral("PCS_NO")};
        return {QStringLiteral("FACTNO"), QStringLiteral("PCS_NO")};
    }
    QString OrderBy() const { return QStringLiteral(" ORDER BY ") + IndexColumns().join(QLatin1Char(',')); }
    QString Table() const { return CatalogueSession.SchemaPrefix + tableName; }

    // Matches the tab-separated parts of searchKey to the leading index columns. On the primary
    // index "F1" asks for FACTNO equal to F1, and "F1", tab, "100" adds PCS_NO equal to 100. Parts
    // beyond the index columns are ignored, and an empty searchKey sets no limit.
    void AppendRange(SqlText &where) const {
        if (searchKey.isEmpty())
            return;
        const QStringList parts = searchKey.split(QLatin1Char('\t'));
        const QStringList cols = IndexColumns();
        for (int i = 0; i < parts.size() && i < cols.size(); ++i) {
            where << (where.isEmpty() ? "" : " AND ");
            AppendCondition(where, cols[i], parts[i], CompareEqual, false);
        }
    }

    void BuildOpenSelect(SqlText &out) override {
        SqlText sel;
        sel << "SELECT " << columnList << Table();
        out = FirstRowSelect(sel, OrderBy(), CatalogueSession.Syntax());
    }

    void BuildKeyedSelect(SqlText &out, const QString &key) override {
        SqlText cond;
        BuildKeyCondition(cond, key);
        out.clear();
        out << "SELECT " << columnList << Table() << " WHERE " << cond.text;
        // Only the text of the condition was appended above, so its bound values have to be
        // carried over separately and in the same order.
        out.values = cond.values;
        out << OrderBy();
    }

    // Takes the key from the binders, so they must still hold the row whose long text is wanted.
    // The column number is ignored, since there is only one long column.
    void BuildLongSelect(SqlText &out, int) override {
        out.clear();
        out << "SELECT BTEXT FROM " << Table() << " WHERE FACTNO = ";
        out.bind(factno.Text());
        out << " AND PCS_NO = ";
        out.bind(pcsno.Text());
    }

    // Joins two limits with AND: the range of searchKey and a condition made from orderText. Mode
    // 0 asks for equality on the leading key columns, and other modes ask for a position relative
    // to the key. With a null orderText the statement covers the whole range.
    void BuildNavSelect(const QString *orderText, SqlText &out, int keyParts, int mode) override {
        if (orderText)
            lastKeyText = *orderText;
        SqlText where;
        AppendRange(where);
        if (orderText) {
            const QStringList cols = IndexColumns();
            const QStringList parts = orderText->split(QLatin1Char('\t'));
            // The smallest of the three counts keeps both cols[i] and parts[i] within bounds. With
            // keyParts 3, the two-column primary index and the text "F1", n is 1.
            const int n = std::min<int>({keyParts, int(cols.size()), int(parts.size())});
            SqlText cond;
            if (mode == 0) {
                for (int i = 0; i < n; ++i) {
                    cond << (i ? " AND " : "");
                    AppendCondition(cond, cols[i], parts[i], CompareEqual, emptyKeyIsNull != 0);
                }
            } else {
                // Mode 1 is passed on as 1, and each other non-zero mode as 2.
                BuildKeysetConditionP(cond, cols, parts, n, mode == 1 ? 1 : 2);
            }
            // In mode 0 the condition stays empty when n is 0. Skipping it then avoids a dangling
            // AND or WHERE.
            if (!cond.isEmpty()) {
                where << (where.isEmpty() ? "" : " AND ") << cond.text;
                where.values += cond.values;
            }
        }
        out.clear();
        out << "SELECT " << columnList << Table();
        if (!where.isEmpty()) {
            out << " WHERE " << where.text;
            // The range values come before the key values, just as their conditions do in the
            // text.
            out.values = where.values;
        }
        out << OrderBy();
    }

    // Any name but the two key columns yields the description. That is enough for the callers
    // here, which pass names from IndexColumns.
    QString ColumnValue(const QString &col) const {
        if (col == QLatin1String("FACTNO"))
            return factno.Text();
        if (col == QLatin1String("PCS_NO"))
            return pcsno.Text();
        return descr.Text();
    }

    // Reads the record first so that the binders hold the current row. For F1, 100, bolt on index
    // 1, currentOrderText becomes bolt, F1, 100 joined by tabs, while classKeyText is F1, tab, 100
    // whatever the index.
    void CopyCurrentKey() override {
        ReadRecord();
        QStringList parts;
        for (const QString &c : IndexColumns())
            parts << ColumnValue(c);
        currentOrderText = parts.join(QLatin1Char('\t'));
        classKeyText = factno.Text() + QLatin1Char('\t') + pcsno.Text();
    }

    // An empty key falls back to searchKey, though lastKeyText records the key as it was given. A
    // keyParts of 1 cuts "F1", tab, "100" down to F1; zero, or a count not below the number of
    // parts, keeps them all.
    void SetSeekValues(const QString &key, int keyParts) override {
        lastKeyText = key;
        seekValues = (key.isEmpty() ? searchKey : key).split(QLatin1Char('\t'));
        if (keyParts > 0 && keyParts < seekValues.size())
            seekValues = seekValues.mid(0, keyParts);
    }

    // Applies the rule of AppendRange to the row in memory, so the two must change together. The
    // comparison is exact, case included.
    int InSearchRange() override {
        if (searchKey.isEmpty())
            return 1;
        ReadRecord();
        const QStringList parts = searchKey.split(QLatin1Char('\t'));
        const QStringList cols = IndexColumns();
        for (int i = 0; i < parts.size() && i < cols.size(); ++i)
            if (ColumnValue(cols[i]) != parts[i])
                return 0;
        return 1;
    }

    // Has the same form as RowKey, so the two can be compared directly. "<unread>" has no bar and
    // therefore never equals a row's key.
    std::string Key() {
        if (!ReadRecord())
            return "<unread>";
        return (factno.Text() + QLatin1Char('|') + pcsno.Text()).toStdString();
    }

    const QString &Secondary() const { return secondarySearch; }
    const QString &LastKey() const { return lastKeyText; }
};

enum class Backend { Sqlite, Postgres };

inline const char *BackendName(Backend b) {
    return b == Backend::Sqlite ? "Sqlite" : "Postgres";
}

// The pointers are not owned and must not be null, because RowKey builds a std::string from them.
struct Row {
    const char *factno, *pcsno, *descr;
};

// In byte order of the primary index.
inline const std::vector<Row> &FixtureRows() {
    // Empty values come first, then digits, capitals and small letters, hence 999, ABC, a. A new
    // row has to go in at its sorted place.
    static const std::vector<Row> rows = {{"", "A1", "empty maker"}, {"F1", "", "empty number"},
                                          {"F1", "100", "bolt"},     {"F1", "200", "nut"},
                                          {"F1", "999", "washer"},   {"F1", "ABC", "O'BRIEN plate"},
                                          {"F1", "a", "lower"},      {"F2", "100", "screw"},
                                          {"F2", "101", "pin"},      {"G", "1", "gear"}};
    return rows;
}

inline std::string RowKey(const Row &r) {
    return std::string(r.factno) + "|" + r.pcsno;
}

// The rows of the fixture in a catalogue of the back end, opened as the catalogue.
class CatalogueFixture {
public:
    explicit CatalogueFixture(Backend backend) : m_backend(backend) {}
    // The body runs before the members are destroyed, so the catalogue is closed while its
    // temporary folder still exists.
    ~CatalogueFixture() { Drop(); }

    static QString PgConnInfo() { return qEnvironmentVariable("PELMORA_TEST_PG"); }

    // Empty when ready; otherwise why not.
    std::string Create(bool withRows = true, bool withPcssse = true) {
        if (!m_dir.isValid())
            return "no temporary folder";
        if (m_backend == Backend::Sqlite) {
            const QStringList ddl = Ddl(withPcssse);
            sqlite3 *db = nullptr;
            sqlite3_open(QDir(m_dir.path()).filePath(QStringLiteral("PELMORA.MDB")).toUtf8().constData(),
                         &db);
            for (const QString &s : ddl)
                if (sqlite3_exec(db, s.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
                    return std::string("sqlite: ") + sqlite3_errmsg(db);
            if (withRows)
                for (const Row &r : FixtureRows()) {
                    sqlite3_stmt *st = nullptr;
                    // SPEC is stored as an empty string, while BTEXT is not named and so stays
                    // NULL.
                    sqlite3_prepare_v2(db, "INSERT INTO TPCS (FACTNO,PCS_NO,DESCR,SPEC) VALUES (?,?,?,'')",
                                       -1, &st, nullptr);
                    sqlite3_bind_text(st, 1, r.factno, -1, SQLITE_TRANSIENT);
                    sqlite3_bind_text(st, 2, r.pcsno, -1, SQLITE_TRANSIENT);
                    sqlite3_bind_text(st, 3, r.descr, -1, SQLITE_TRANSIENT);
                    sqlite3_step(st);
                    // SQLite refuses to close a connection that still has unfinalized statements.
                    sqlite3_finalize(st);
                }
            sqlite3_close(db);
            return {};
        }
        if (PgConnInfo().isEmpty())
            return "PELMORA_TEST_PG is not set";
        static std::atomic<int> counter{0};
        // The process id separates test programs running at once, and the counter separates
        // fixtures within one program: process 4711 gets dc_4711_0, then dc_4711_1. The name must
        // be set before Ddl and SetupName are called, as both build on it.
        m_schema = QStringLiteral("dc_%1_%2").arg(getpid()).arg(counter++);
        const QStringList ddl = Ddl(withPcssse);
        {
            // The connection stays registered under its name after this block, and Drop uses it
            // again to remove the schema.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), SetupName());
            db.setConnectOptions(PgConnInfo());
            if (!db.open())
                return "cannot reach the test server: " + db.lastError().text().toStdString();
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("CREATE SCHEMA ") + m_schema))
                return q.lastError().text().toStdString();
            for (const QString &s : ddl)
                if (!q.exec(s))
                    return q.lastError().text().toStdString();
            if (withRows)
                for (const Row &r : FixtureRows()) {
                    q.prepare(
                        QStringLiteral("INSERT INTO %1.TPCS (FACTNO,PCS_NO,DESCR,SPEC) VALUES (?,?,?,'')")
                            .arg(m_schema));
                    q.addBindValue(QString::fromUtf8(r.factno));
                    q.addBindValue(QString::fromUtf8(r.pcsno));
                    q.addBindValue(QString::fromUtf8(r.descr));
                    if (!q.exec())
                        return q.lastError().text().toStdString();
                }
        }
        // The folder holds only this connection line for PostgreSQL, whereas for SQLite it holds
        // the database itself. Either way Open is given just the folder.
        WriteCnk(PgConnInfo() + QStringLiteral(" schema=") + m_schema);
        return {};
    }

    // Replaces whatever the file held before, so a test can call it after Create to put in another
    // line.
    void WriteCnk(const QString &line) {
        QFile f(QDir(m_dir.path()).filePath(QStringLiteral("PELMORA.CNK")));
        if (f.open(QIODevice::WriteOnly))
            f.write(line.toUtf8() + "\n");
    }

    // Create must have returned an empty string first. Only a result of 1 counts as open, and the
    // mode is discarded.
    bool Open() {
        int mode = 0;
        return OpenCatalogue(m_dir.path(), mode) == 1;
    }

    QString Folder() const { return m_dir.path(); }
    QString Schema() const { return m_schema; }

    // Closes the catalogue before its tables go. A second call does no more than close the
    // catalogue again, because m_schema is empty by then.
    void Drop() {
        CloseCatalogue();
        if (m_schema.isEmpty())
            return;
        {
            // The inner block ends the lives of the query and the database object, since Qt
            // requires that nothing uses a connection when removeDatabase is called.
            QSqlDatabase db = QSqlDatabase::database(SetupName());
            QSqlQuery q(db);
            q.exec(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(m_schema));
            db.close();
        }
        QSqlDatabase::removeDatabase(SetupName());
        // Cleared last, because SetupName needs it up to the line above.
        m_schema.clear();
    }

private:
    QString SetupName() const { return QStringLiteral("setup.") + m_schema; }

    QStringList Ddl(bool withPcssse) const {
        const bool pg = m_backend == Backend::Postgres;
        const QString p = pg ? m_schema + QLatin1Char('.') : QString();
        // PostgreSQL would otherwise sort by the collation of its database. "C" compares bytes, as
        // SQLite does by default, so both back ends return the rows in the same order.
        const QString text = pg ? QStringLiteral(" COLLATE \"C\"") : QString();
        const QString blob = pg ? QStringLiteral("BYTEA") : QStringLiteral("BLOB");
        QStringList s;
        s << QStringLiteral("CREATE TABLE %1TPCS (FACTNO VARCHAR(5)%2 NOT NULL DEFAULT '', PCS_NO "
                            "VARCHAR(20)%2 NOT NULL DEFAULT '', "
                            "DESCR VARCHAR(40)%2, SPEC VARCHAR(40)%2, BTEXT %3)")
                 .arg(p, text, blob);
        // The index name has no schema prefix: PostgreSQL puts an index in the schema of its table
        // and accepts no schema in the name.
        s << QStringLiteral("CREATE UNIQUE INDEX TPCS_0 ON %1TPCS (FACTNO, PCS_NO)").arg(p);
        s << QStringLiteral("CREATE INDEX TPCS_1 ON %1TPCS (DESCR, FACTNO, PCS_NO)").arg(p);
        if (withPcssse)
            s << QStringLiteral("CREATE TABLE %1PCSSSE (FACTNO VARCHAR(5) NOT NULL DEFAULT '')").arg(p);
        s << QStringLiteral("CREATE TABLE %1DICT (CODE VARCHAR(10))").arg(p);
        return s;
    }

    Backend m_backend;
    QTemporaryDir m_dir;
    QString m_schema;
};

// Any catalogue table by its text columns and one index, on the same pattern.
class TGenericTable : public TDbTable {
public:
    // Each name in indexColumns must also be in textColumns, because CopyCurrentKey looks up its
    // binder there. The binders are created once at full size, so they never move.
    TGenericTable(const QString &name, const QStringList &textColumns, const QStringList &indexColumns,
                  int keys)
        : columns(textColumns), index(indexColumns), values(size_t(textColumns.size())) {
        tableName = name;
        keyColumnCount = keys;
        columnList = textColumns.join(QLatin1Char(',')) + QStringLiteral(" FROM ");
        sqlFlag = CatalogueSession.IsSql ? 1 : 0;
    }
    int BindColumns() override {
        for (size_t i = 0; i < values.size(); ++i)
            values[i].Bind(this, int(i) + 1);
        return 0;
    }
    QString Table() const { return CatalogueSession.SchemaPrefix + tableName; }
    QString OrderBy() const { return QStringLiteral(" ORDER BY ") + index.join(QLatin1Char(',')); }
    void BuildOpenSelect(SqlText &out) override {
        SqlText sel;
        sel << "SELECT " << columnList << Table();
        out = FirstRowSelect(sel, OrderBy(), CatalogueSession.Syntax());
    }
    // Unlike TTestPartTable, this ignores searchKey and passes mode on unchanged, with no equality
    // case. When orderText is given, WHERE is written regardless, so keyParts must be at least 1.
    void BuildNavSelect(const QString *orderText, SqlText &out, int keyParts, int mode) override {
        out.clear();
        out << "SELECT " << columnList << Table();
        if (orderText) {
            const QStringList parts = orderText->split(QLatin1Char('\t'));
            SqlText cond;
            BuildKeysetConditionP(cond, index, parts,
                                  std::min<int>({keyParts, int(index.size()), int(parts.size())}), mode);
            out << " WHERE " << cond.text;
            out.values = cond.values;
        }
        out << OrderBy();
    }
    // The parts follow the index, not the select list: with columns A, B, C and index C, A the
    // text is C's value, a tab, then A's.
    void CopyCurrentKey() override {
        ReadRecord();
        QStringList parts;
        for (const QString &c : index)
            parts << values[size_t(columns.indexOf(c))].Text();
        currentOrderText = parts.join(QLatin1Char('\t'));
    }
    // Counts from 0 in the order of textColumns, although the same column is bound as i + 1.
    QString Text(int i) const { return values[size_t(i)].Text(); }

private:
    // The binder at values[i] belongs to columns[i], while index has its own order.
    QStringList columns, index;
    std::vector<TTextBinder> values;
};
