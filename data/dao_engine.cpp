/*
 * Gives databases, table definitions and recordsets in the DAO manner on top of one SQLite
 * connection. The database caches prepared statements and table shapes; a recordset on a table
 * turns its index into an ORDER BY and moves by stepping a statement. When that statement cannot
 * go on (other direction, a write, an ended read), the next move starts a new query from the
 * current row's key. The current row lies in the live statement, in a snapshot of copied values,
 * or in a dynaset's row list, and CurrentValue picks the place. OpenTable comes before
 * SetCurrentIndex, moves and seeks.
 */
#include "data/dao_engine.h"

#include "data/data_log.h"
#include "data/field_binder.h"
#include "data/overlong_text.h"
#include "data/schema.h"

#include <QAbstractEventDispatcher>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>

namespace {

// SQLite's memory statistics take one lock for the whole process on every allocation, which makes
// connections on several threads wait for each other; nothing here reads them. Set before the library
// starts (it refuses the setting afterwards).
[[maybe_unused]] const bool kMemoryStatisticsOff = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;

// The table-type recordsets alive, with the thread each belongs to.
std::mutex &RecordsetsLock() {
    // Built on first use, so a recordset created while another file's statics are being set up
    // still finds it ready.
    static std::mutex m;
    return m;
}
// The map has no protection of its own: whoever reads or changes it holds RecordsetsLock
// meanwhile.
std::map<CDaoRecordset *, std::thread::id> &Recordsets() {
    static std::map<CDaoRecordset *, std::thread::id> r;
    return r;
}

// The thread's event loop ends the open reads each time it waits (installed once per thread).
void EndReadsWhenIdle() {
    // A QPointer turns null when the dispatcher is destroyed, so a later dispatcher that happens
    // to get the same address is still connected.
    thread_local QPointer<QAbstractEventDispatcher> installed;
    QAbstractEventDispatcher *d = QAbstractEventDispatcher::instance();
    // A thread that has no dispatcher yet gets nothing installed; the next recordset made on it
    // tries again.
    if (!d || installed == d)
        return;
    // The dispatcher is also the context object, so the connection ends with it.
    QObject::connect(d, &QAbstractEventDispatcher::aboutToBlock, d, [] { EndOpenReads(); });
    installed = d;
}

// Turns a name into an SQL identifier. A quote inside is doubled, so a"b becomes "a""b" and cannot
// end the identifier early.
QByteArray Quote(const QString &name) {
    QString q = name;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return '"' + q.toUtf8() + '"';
}

// The width in "VARCHAR(40)"; 0 when the type names none.
int DeclaredSize(const char *type) {
    // SQLite gives a null type for a result column that is an expression.
    if (!type)
        return 0;
    const char *p = std::strchr(type, '(');
    if (!p)
        return 0;
    ++p;
    while (*p == ' ' || *p == '\t')
        ++p;
    // Only the first number in the brackets counts: DECIMAL(10,2) gives 10, and VARCHAR(MAX) gives
    // 0 because no digit follows the bracket.
    int n = 0;
    bool digits = false;
    // The limit on n keeps the int from overflowing: the largest value still multiplied is
    // 99999999, which gives at most 999999999.
    for (; *p >= '0' && *p <= '9' && n < 100000000; ++p) {
        n = n * 10 + (*p - '0');
        digits = true;
    }
    return digits ? n : 0;
}

// Positions count from 1, as SQLite's placeholders do. A type without a case of its own is bound
// as its string form, so a bool goes in as the text true or false.
void BindVariant(sqlite3_stmt *stmt, int pos, const QVariant &v) {
    if (!v.isValid() || v.isNull()) {
        sqlite3_bind_null(stmt, pos);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(stmt, pos, v.toDouble());
        return;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        sqlite3_bind_int64(stmt, pos, v.toLongLong());
        return;
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        // SQLITE_TRANSIENT makes SQLite take its own copy, needed because b is gone when this
        // block ends.
        sqlite3_bind_blob(stmt, pos, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        return;
    }
    default: {
        const QByteArray t = v.toString().toUtf8();
        sqlite3_bind_text(stmt, pos, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        return;
    }
    }
}

// Whether writing the value would store what the column holds already: the same type of value and
// the same value (a number as a whole or floating number of equal value). Only then is the write left out.
bool HoldsAlready(sqlite3_value *stored, const QVariant &v) {
    // With no stored value to compare, the answer is "different", so the column is written.
    if (!stored)
        return false;
    const int type = sqlite3_value_type(stored);
    if (!v.isValid() || v.isNull())
        return type == SQLITE_NULL;
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // The comparison is looser this way round: a stored integer 5 counts as holding the double
        // 5.0, while a stored 5.0 does not count as holding the int 5 below, and that write goes
        // ahead.
        return (type == SQLITE_FLOAT || type == SQLITE_INTEGER) &&
               sqlite3_value_double(stored) == v.toDouble();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return type == SQLITE_INTEGER && sqlite3_value_int64(stored) == v.toLongLong();
    case QMetaType::QByteArray: {
        if (type != SQLITE_BLOB)
            return false;
        const QByteArray b = v.toByteArray();
        const int n = sqlite3_value_bytes(stored);
        // SQLite returns a null pointer for a blob of no bytes, which memcmp must not be given;
        // hence the test for n == 0 before it.
        return n == b.size() && (n == 0 || memcmp(sqlite3_value_blob(stored), b.constData(), size_t(n)) == 0);
    }
    default: {
        // A stored number does not match a string, so putting the text 5 over the integer 5 is
        // written and left to the column's affinity.
        if (type != SQLITE_TEXT)
            return false;
        const QByteArray t = v.toString().toUtf8();
        // The text is asked for before the byte count, so that the count is that of the UTF-8
        // form.
        const auto *p = sqlite3_value_text(stored);
        const int n = sqlite3_value_bytes(stored);
        return n == t.size() && (n == 0 || memcmp(p, t.constData(), size_t(n)) == 0);
    }
    }
}

// Blobs and texts are copied into the variant, which therefore outlives the next step or reset of
// the statement. Integers come out as qint64, whatever type the column declares.
QVariant ValueOf(sqlite3_value *v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return QVariant();
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_value_int64(v)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_value_double(v));
    case SQLITE_BLOB: {
        const void *p = sqlite3_value_blob(v);
        return QVariant(QByteArray(static_cast<const char *>(p), sqlite3_value_bytes(v)));
    }
    default: {
        const auto *p = reinterpret_cast<const char *>(sqlite3_value_text(v));
        return QVariant(QString::fromUtf8(p, sqlite3_value_bytes(v)));
    }
    }
}

} // namespace

int DeclaredTextWidth(const char *type) {
    return DeclaredSize(type);
}

// Keeps the order of SQLite's own affinity rules: INT is looked for first, so a type such as
// INTTEXT counts as an integer type and not as text.
bool TextAffinity(const char *type) {
    if (!type)
        return false;
    const QByteArray t = QByteArray(type).toUpper();
    return !t.contains("INT") && (t.contains("CHAR") || t.contains("CLOB") || t.contains("TEXT"));
}

// Gives one width per result column, 0 standing for no limit. VARCHAR(40) gives 40, a plain TEXT
// gives kUndeclaredTextWidth, INTEGER and expressions give 0. A bracketed number counts for other
// types too, so DECIMAL(10,2) gives 10.
std::vector<int> DeclaredWidths(sqlite3_stmt *s) {
    std::vector<int> widths(size_t(sqlite3_column_count(s)));
    for (size_t i = 0; i < widths.size(); ++i) {
        const char *type = sqlite3_column_decltype(s, int(i));
        widths[i] = DeclaredTextWidth(type);
        if (widths[i] == 0 && TextAffinity(type))
            widths[i] = kUndeclaredTextWidth;
    }
    return widths;
}

bool CutStoredText(sqlite3_stmt *s, int i, int width, QByteArrayView *text) {
    // The width is in characters and the size in bytes. UTF-8 has at least one byte per character,
    // so a text of no more bytes than the width fits without its characters being counted.
    if (width <= 0 || text->size() <= width)
        return false;
    const QByteArrayView cut = CutUtf8(*text, width);
    // More bytes than the width need not mean more characters: 50 bytes may be 30 characters in a
    // column of 40. Then nothing is cut off and nothing noted.
    if (cut.size() == text->size())
        return false;
    *text = cut;
    NoteOverlongText(QString::fromUtf8(sqlite3_column_table_name(s, i)),
                     QString::fromUtf8(sqlite3_column_origin_name(s, i)));
    return true;
}

// Binds the values without copying them (SQLITE_STATIC), so the caller has to keep the returned
// vector until it has finished stepping the statement or has cleared its bindings. Moving the
// vector is allowed: the bytes of each array stay where they are.
std::vector<QByteArray> BindTexts(sqlite3_stmt *s, const QStringList &values) {
    std::vector<QByteArray> bound;
    bound.reserve(size_t(values.size()));
    for (int i = 0; i < values.size(); ++i) {
        bound.push_back(values[i].toUtf8());
        sqlite3_bind_text(s, i + 1, bound.back().constData(), int(bound.back().size()), SQLITE_STATIC);
    }
    return bound;
}

// ---- database

CDaoDatabase::~CDaoDatabase() {
    Close();
}

// The text is that of the connection's latest error, so this has to be called before another call
// on the connection succeeds and replaces it. With no connection open, the general text for rc is
// used.
void CDaoDatabase::Throw(int rc, int code) const {
    QString text = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(rc));
    throw CDaoException(code, text, rc);
}

// Works in stages: path length, opening, write permission, then a first read of the file. A throw
// at any of them leaves m_db null, so the other methods see a database that is not open.
void CDaoDatabase::Open(const QString &path, bool exclusive, bool readOnly) {
    Close();
    // The engine takes paths up to its own length, its journal's name included; a longer one would open
    // nothing or a file elsewhere.
    const sqlite3_vfs *vfs = sqlite3_vfs_find(nullptr);
    const int longest = vfs ? vfs->mxPathname : 512;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // sizeof counts the ending zero too, so the suffix takes 9 bytes. With a longest path of 512,
    // a path of 503 bytes passes (503 + 9 = 512) and one of 504 is refused.
    if (absolute.toUtf8().size() + int(sizeof "-journal") > longest)
        throw CDaoException(
            DaoEngineError,
            QStringLiteral("The folder %1 is too long for a database: its files' paths may have "
                           "at most %2 characters.")
                .arg(QDir::toNativeSeparators(QFileInfo(absolute).absolutePath()))
                .arg(longest - int(sizeof "-journal")));
    // Without SQLITE_OPEN_CREATE a missing file is an error instead of a new empty database.
    // SQLITE_OPEN_NOMUTEX drops the connection's own lock, so two threads must not use it at the
    // same time.
    const int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &m_db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open may still give a handle. It holds the detailed message, so the text is
        // copied out before the handle is closed.
        const QString text =
            m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        // A file that is there but cannot be opened is reported as a matter of permission; a
        // missing one as an engine error.
        throw CDaoException(rc == SQLITE_CANTOPEN && QFileInfo::exists(path) ? DaoNoPermission
                                                                             : DaoEngineError,
                            QStringLiteral("Cannot open %1: %2").arg(QFileInfo(path).fileName(), text));
    }
    m_path = path;
    m_readOnly = readOnly;
    // A file busy with another writer (an update job) is waited for a moment before it counts as locked.
    sqlite3_busy_timeout(m_db, 1000);
    // A larger page cache keeps the pages of index-order walks in memory: 128 MB holds every page the
    // upward walk of the busiest part of a million-part catalogue reads, so a second walk reads none
    // again. The file is read, never mapped: a catalogue that shrinks while open (a newer copy over it)
    // then gives a read error instead of a bus error on the next page.
    sqlite3_exec(m_db, kSqliteCataloguePragmas, nullptr, nullptr, nullptr);
    // For failures after the handle is open: it closes the handle before throwing, because a
    // non-null m_db is what the other methods take for an open database.
    auto fail = [&](int code, const QString &text) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        throw CDaoException(code, text);
    };
    // SQLite opens a write-protected file for reading when writing was asked for and reports
    // success, so the result has to be asked for here.
    if (!readOnly && sqlite3_db_readonly(m_db, "main") == 1)
        fail(DaoNoPermission,
             QStringLiteral("The file %1 is write-protected.").arg(QFileInfo(path).fileName()));
    // Reading the schema tells a database from another file, and a locked file from a free one.
    char *err = nullptr;
    // With locking_mode=EXCLUSIVE the lock taken by BEGIN IMMEDIATE is not given back at COMMIT,
    // which keeps other connections from writing until this one closes. The other opens just read
    // the schema table.
    int rc2 = sqlite3_exec(m_db,
                           exclusive && !readOnly ? "PRAGMA locking_mode=EXCLUSIVE; BEGIN IMMEDIATE; COMMIT"
                                                  : "SELECT count(*) FROM sqlite_master",
                           nullptr, nullptr, &err);
    if (rc2 != SQLITE_OK) {
        const QString text = QString::fromUtf8(err ? err : sqlite3_errstr(rc2));
        sqlite3_free(err);
        // Busy or locked means another connection kept its lock through the wait set above. Other
        // errors, such as a file that is not a database, are engine errors.
        fail(rc2 == SQLITE_BUSY || rc2 == SQLITE_LOCKED ? DaoCouldNotLock : DaoEngineError, text);
    }
}

// The cached statements go before the connection they belong to. Recordsets hold statements of
// their own that are not in this map; sqlite3_close_v2 lets the connection linger until the last
// of those is finalized.
void CDaoDatabase::Close() {
    for (auto &[sql, stmt] : m_statements)
        sqlite3_finalize(stmt);
    m_statements.clear();
    m_shapes.clear();
    // No schema has version -1 here, so the first Shape after the next Open starts from an empty
    // map.
    m_shapesVersion = -1;
    m_prepares = 0;
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

// Lists the tables in the order of their schema rows; a closed database gives an empty list.
// SQLite's own tables, such as sqlite_sequence, are included where the database has them.
QStringList CDaoDatabase::TableNames() const {
    QStringList names;
    if (!m_db)
        return names;
    sqlite3_stmt *s = nullptr;
    if (sqlite3_prepare_v2(m_db, "SELECT name FROM sqlite_master WHERE type='table' ORDER BY rowid", -1, &s,
                           nullptr) != SQLITE_OK)
        Throw(sqlite3_errcode(m_db));
    while (sqlite3_step(s) == SQLITE_ROW)
        names << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)));
    sqlite3_finalize(s);
    return names;
}

bool CDaoDatabase::HasTable(const QString &name) const {
    const QStringList names = TableNames();
    for (const QString &n : names)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Runs one statement: the prepare compiles the SQL up to its first semicolon and the rest is not
// looked at. The values are bound as texts, in the order of the placeholders.
void CDaoDatabase::Execute(const QString &sql, const QStringList &values) {
    if (!m_db)
        throw CDaoException(DaoEngineError, QStringLiteral("The database is not open."));
    sqlite3_stmt *s = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &s, nullptr) != SQLITE_OK)
        Throw(sqlite3_errcode(m_db));
    for (int i = 0; i < values.size(); ++i)
        BindVariant(s, i + 1, values[i]);
    int rc;
    // Rows that the statement returns are stepped over and dropped, so that it runs to its end.
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    }
    // Finalized before the result is judged, so the statement is not left behind when Throw leaves
    // the method.
    sqlite3_finalize(s);
    if (rc != SQLITE_DONE)
        Throw(rc);
}

// ---- table definition

std::shared_ptr<const CDaoDatabase::TableShape> CDaoDatabase::Shape(const QString &tableName) {
    if (!m_db)
        throw CDaoException(DaoEngineError, QStringLiteral("The database is not open."));
    // Any change of tables or indexes, by this connection or another, moves the schema version.
    int version = -1;
    {
        bool owned = false;
        sqlite3_stmt *v = CachedStatement("PRAGMA schema_version", &owned);
        if (sqlite3_step(v) == SQLITE_ROW)
            version = sqlite3_column_int(v, 0);
        ReleaseStatement(v, owned);
    }
    // The version does not tell which table changed, so all shapes are dropped together. Table
    // definitions that are open share ownership of their shape and keep the old one until they are
    // opened again.
    if (version != m_shapesVersion) {
        m_shapes.clear();
        m_shapesVersion = version;
    }
    // The key is the requested name in lower case, so "Parts" and "PARTS" share one entry.
    const QString lower = tableName.toLower();
    if (const auto it = m_shapes.find(lower); it != m_shapes.end())
        return it->second;

    auto shape = std::make_shared<TableShape>();
    auto text = [](sqlite3_stmt *s, int i) {
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, i)));
    };
    sqlite3_stmt *s = nullptr;
    const QByteArray name = tableName.toUtf8();
    sqlite3_prepare_v2(m_db, "SELECT name FROM sqlite_master WHERE type='table' AND name=? COLLATE NOCASE",
                       -1, &s, nullptr);
    sqlite3_bind_text(s, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(s) != SQLITE_ROW) {
        sqlite3_finalize(s);
        throw CDaoException(DaoTableNotFound,
                            QStringLiteral("The table '%1' does not exist.").arg(tableName));
    }
    // From here on the schema's spelling counts, not the caller's; the index names are matched
    // against it.
    shape->name = text(s, 0);
    sqlite3_finalize(s);

    auto findColumn = [&](const QString &column) {
        for (size_t i = 0; i < shape->columns.size(); ++i)
            if (shape->columns[i].name.compare(column, Qt::CaseInsensitive) == 0)
                return int(i);
        return -1;
    };
    const QByteArray real = shape->name.toUtf8();
    // SQLite gives each key column its place in the key, from 1, and 0 to the others. For columns
    // a, b with PRIMARY KEY (b, a) the pairs are (2,0) and (1,1); sorted they give the columns 1,
    // 0.
    std::vector<std::pair<int, int>> pk; // (pk position, column)
    sqlite3_prepare_v2(m_db, "SELECT name, type, pk, \"notnull\" FROM pragma_table_info(?) ORDER BY cid", -1,
                       &s, nullptr);
    sqlite3_bind_text(s, 1, real.constData(), int(real.size()), SQLITE_TRANSIENT);
    while (sqlite3_step(s) == SQLITE_ROW) {
        DaoColumnInfo c;
        c.name = text(s, 0);
        const char *type = reinterpret_cast<const char *>(sqlite3_column_text(s, 1));
        c.type = QString::fromUtf8(type);
        c.size = DeclaredSize(type);
        c.notNull = sqlite3_column_int(s, 3) != 0;
        // The column is not appended yet, so the size of the list is the number this column is
        // about to get.
        if (const int p = sqlite3_column_int(s, 2); p > 0)
            pk.emplace_back(p, int(shape->columns.size()));
        shape->columns.push_back(c);
    }
    sqlite3_finalize(s);

    // The n-th index is named "<TABLE>_<n>"; index 0 may be the primary key. Each is kept under its
    // name: a missing one leaves a gap, never shifting the next into its place.
    std::vector<std::pair<int, QString>> numbered; // (number, name)
    sqlite3_prepare_v2(m_db,
                       "SELECT name FROM sqlite_master WHERE type='index' AND tbl_name=? COLLATE NOCASE", -1,
                       &s, nullptr);
    sqlite3_bind_text(s, 1, real.constData(), int(real.size()), SQLITE_TRANSIENT);
    while (sqlite3_step(s) == SQLITE_ROW) {
        const QString n = text(s, 0);
        // An index whose name yields no number is left out, and so cannot be chosen by
        // SetCurrentIndex.
        if (const int number = IndexNumber(shape->name, n); number >= 0)
            numbered.emplace_back(number, n);
    }
    sqlite3_finalize(s);
    // Sorts by the number and not by the text, which would put "_10" before "_2".
    std::sort(numbered.begin(), numbered.end());
    // The primary key fills place 0 when no index is numbered 0. For a table PARTS with a key and
    // the indexes PARTS_1 and PARTS_3, the list is PARTS_0, PARTS_1, PARTS_3: the last is at place
    // 2, so a place in the list is not the number in the name.
    if (!pk.empty() && (numbered.empty() || numbered.front().first != 0)) {
        std::sort(pk.begin(), pk.end());
        std::pair<QString, std::vector<int>> idx;
        idx.first = shape->name + QStringLiteral("_0");
        for (auto &p : pk)
            idx.second.push_back(p.second);
        shape->indexes.push_back(idx);
    }
    for (const auto &[number, found] : numbered) {
        std::pair<QString, std::vector<int>> idx;
        idx.first = found;
        const QByteArray iname = found.toUtf8();
        sqlite3_prepare_v2(m_db, "SELECT name FROM pragma_index_info(?) ORDER BY seqno", -1, &s, nullptr);
        sqlite3_bind_text(s, 1, iname.constData(), int(iname.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(s) == SQLITE_ROW)
            idx.second.push_back(findColumn(text(s, 0)));
        sqlite3_finalize(s);
        shape->indexes.push_back(idx);
    }
    // Entered once it is complete, so a throw on the way leaves no half-filled shape in the map.
    m_shapes.emplace(lower, shape);
    return shape;
}

// Returns a statement that is reset and has no bindings. If the cached one is in the middle of a
// read, a second is prepared for the same text and owned is set, which makes ReleaseStatement
// finalize it. A statement handed out but not stepped yet does not count as busy, so step it
// before asking for the same text again.
sqlite3_stmt *CDaoDatabase::CachedStatement(const QByteArray &sql, bool *owned) {
    *owned = false;
    if (!m_db)
        throw CDaoException(DaoEngineError, QStringLiteral("The database is not open."));
    const auto it = m_statements.find(sql);
    if (it != m_statements.end() && !sqlite3_stmt_busy(it->second)) {
        sqlite3_reset(it->second);
        sqlite3_clear_bindings(it->second);
        return it->second;
    }
    sqlite3_stmt *s = nullptr;
    if (sqlite3_prepare_v3(m_db, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &s, nullptr) !=
        SQLITE_OK)
        Throw(sqlite3_errcode(m_db));
    ++m_prepares;
    if (it != m_statements.end())
        *owned = true;
    else
        m_statements.emplace(sql, s);
    return s;
}

// Pairs with CachedStatement and takes the owned flag it gave. The reset ends the read and the
// locks that go with it; clearing the bindings lets go of the bound texts. A null statement is
// accepted.
void CDaoDatabase::ReleaseStatement(sqlite3_stmt *stmt, bool owned) {
    if (owned) {
        sqlite3_finalize(stmt);
    } else if (stmt) {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
}

void CDaoTableDef::Open(const QString &tableName) {
    // Dropped first, so that a failed Open leaves the definition without a table instead of with
    // the former one.
    m_shape.reset();
    if (!m_db)
        throw CDaoException(DaoEngineError, QStringLiteral("The database is not open."));
    m_shape = m_db->Shape(tableName);
    m_name = m_shape->name;
}

// Returns the place in the index list, which can differ from the number at the end of the index's
// name; -1 when there is none. Letter case is ignored.
int CDaoTableDef::FindIndex(const QString &name) const {
    for (int i = 0; i < IndexCount(); ++i)
        if (IndexName(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int CDaoTableDef::FindColumn(const QString &name) const {
    for (int i = 0; i < ColumnCount(); ++i)
        if (Column(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// ---- recordset

void EndOpenReads() {
    // Each thread ends the reads of its own recordsets only, as a connection has no lock that
    // would let another thread step in.
    const std::thread::id self = std::this_thread::get_id();
    // Held through the whole loop. The mutex is not recursive, so nothing called from here may
    // create or destroy a recordset: both take the same lock.
    std::lock_guard lock(RecordsetsLock());
    for (const auto &[recordset, thread] : Recordsets())
        if (thread == self && recordset->ReadOpen())
            recordset->EndRead();
}

// The thread that constructs the recordset is noted as its owner, and that thread's event loop is
// the one that ends its reads; so create a recordset on the thread that uses it.
CDaoRecordset::CDaoRecordset(CDaoDatabase *db) : m_db(db) {
    EndReadsWhenIdle();
    std::lock_guard lock(RecordsetsLock());
    Recordsets().emplace(this, std::this_thread::get_id());
}

CDaoRecordset::~CDaoRecordset() {
    {
        // Taken off the list before its statements are finalized, so that EndOpenReads cannot
        // reach a recordset that is half closed.
        std::lock_guard lock(RecordsetsLock());
        Recordsets().erase(this);
    }
    Close();
}

// Brings the object back to its unopened state. Value copies are owned by the snapshot, the row in
// m_around and the dynaset rows, and are freed here. Statements are owned by m_cache alone: m_cur
// and m_byKind merely point to them, so they have to be emptied along with it.
void CDaoRecordset::Close() {
    DropSnapshot();
    DropAround();
    for (auto &row : m_rows)
        for (sqlite3_value *v : row)
            sqlite3_value_free(v);
    m_rows.clear();
    for (auto &[sql, stmt] : m_cache)
        sqlite3_finalize(stmt);
    m_cache.clear();
    m_rowsRead.clear();
    m_bounded = true;
    m_byKind.clear();
    m_cur = nullptr;
    m_open = false;
    m_def = nullptr;
    m_dynaset = false;
    m_state = State::Bof;
    m_edit = EditState::None;
}

// Keeps the definition by pointer, so it has to live as long as the recordset is open on it. No
// row is current afterwards. Until SetCurrentIndex is called the rows come in row id order, and
// Seek finds nothing because there are no index columns.
void CDaoRecordset::OpenTable(const CDaoTableDef *def, bool readOnly) {
    Close();
    m_def = def;
    m_readOnly = readOnly;
    m_table = Quote(def->Name());
    m_columnCount = def->ColumnCount();
    m_names.clear();
    m_sizes.clear();
    for (int i = 0; i < m_columnCount; ++i) {
        m_names << def->Column(i).name;
        m_sizes.push_back(def->Column(i).size);
    }
    m_index.clear();
    m_selectHead.clear();
    m_lightHead.clear();
    m_orderAsc = " ORDER BY rowid";
    m_orderDesc = " ORDER BY rowid DESC";
    m_open = true;
    m_state = State::Bof;
}

// Changes the order of later moves without leaving the current row: Detach keeps a copy of it, and
// the next move goes on from its key in the new order. A name that is not found throws and leaves
// the former index in force.
void CDaoRecordset::SetCurrentIndex(const QString &name) {
    for (int i = 0; i < m_def->IndexCount(); ++i) {
        if (m_def->IndexName(i).compare(name, Qt::CaseInsensitive) != 0)
            continue;
        m_index = m_def->IndexColumns(i);
        m_selectHead.clear();
        m_lightHead.clear();
        m_bounded = true; // another index cuts other columns
        QByteArray asc, desc;
        // An index on B and A gives ORDER BY "B","A",rowid. The row id at the end makes each key
        // distinct; without it, a move that starts again from a key would skip or repeat rows with
        // equal index values.
        for (int c : m_index) {
            const QByteArray q = Quote(m_def->Column(c).name);
            asc += q + ',';
            desc += q + " DESC,";
        }
        m_orderAsc = " ORDER BY " + asc + "rowid";
        m_orderDesc = " ORDER BY " + desc + "rowid DESC";
        Detach();
        // The kind numbers say nothing of the index, so the statements behind them no longer fit.
        // They stay in m_cache under their text and are found there if the former index is chosen
        // again.
        m_byKind.clear();
        return;
    }
    throw CDaoException(DaoEngineError, QStringLiteral("'%1' is not an index in this table.").arg(name));
}

// Reads the whole result into copies at once. Later moves only change m_pos, and changes made to
// the tables afterwards do not show. m_open is set at the end, so a query that fails leaves the
// recordset closed.
void CDaoRecordset::OpenDynaset(const QString &sql, const QStringList &values) {
    Close();
    bool owned = false;
    sqlite3_stmt *s = m_db->CachedStatement(sql.toUtf8(), &owned);
    for (int i = 0; i < values.size(); ++i)
        BindVariant(s, i + 1, values[i]);
    m_columnCount = sqlite3_column_count(s);
    m_names.clear();
    m_sizes.clear();
    for (int i = 0; i < m_columnCount; ++i) {
        m_names << QString::fromUtf8(sqlite3_column_name(s, i));
        m_sizes.push_back(DeclaredSize(sqlite3_column_decltype(s, i)));
    }
    // A text longer than its column's width is kept cut: a copy of its first characters.
    const std::vector<int> widths = DeclaredWidths(s);
    sqlite3_stmt *cutter = nullptr;
    int rc;
    {
        // The scope ends the helper, with its own statements and blob handles, before the query's
        // statement is released below.
        BoundedRows rows(m_db, s, widths);
        while ((rc = rows.Step()) == SQLITE_ROW) {
            std::vector<sqlite3_value *> row;
            // The empty place 0 puts column i at i + 1, as in a table's SELECT, so CurrentValue
            // serves both kinds of recordset.
            row.push_back(nullptr); // no row id
            for (int i = 0; i < m_columnCount; ++i) {
                sqlite3_value *value = rows.Value(i);
                QByteArrayView text;
                // For a value that is not a text the view stays empty, and CutStoredText passes it
                // by.
                if (sqlite3_value_type(value) == SQLITE_TEXT)
                    text = QByteArrayView(static_cast<const char *>(sqlite3_value_blob(value)),
                                          sqlite3_value_bytes(value));
                if (!CutStoredText(s, i, widths[size_t(i)], &text)) {
                    row.push_back(sqlite3_value_dup(value));
                    continue;
                }
                // SQLite has no public call that builds a value from bytes, so the cut text is
                // sent through "SELECT ?" and comes back as one. The statement is prepared at the
                // first text that needs cutting.
                if (!cutter &&
                    sqlite3_prepare_v2(m_db->Handle(), "SELECT ?", -1, &cutter, nullptr) != SQLITE_OK)
                    m_db->Throw(sqlite3_errcode(m_db->Handle()));
                // The statement may still stand on the row of the previous cut, and SQLite refuses
                // a bind until it is reset.
                sqlite3_reset(cutter);
                // Binding without a copy is enough, as sqlite3_value_dup makes a copy of its own
                // before the source row moves on.
                sqlite3_bind_text(cutter, 1, text.data(), int(text.size()), SQLITE_STATIC);
                sqlite3_step(cutter);
                row.push_back(sqlite3_value_dup(sqlite3_column_value(cutter, 0)));
            }
            m_rows.push_back(std::move(row));
        }
    }
    sqlite3_finalize(cutter);
    m_db->ReleaseStatement(s, owned);
    if (rc != SQLITE_DONE)
        m_db->Throw(rc);
    m_dynaset = true;
    m_open = true;
    m_pos = -1;
    m_state = m_rows.empty() ? State::Empty : State::Bof;
}

// Returns a statement ready to be bound, except when it is the one the recordset stands on: that
// one comes back untouched. The caller then compares it with m_cur and calls Detach, which saves
// the row before the reset would lose it.
sqlite3_stmt *CDaoRecordset::Statement(const QByteArray &sql) {
    auto it = m_cache.find(sql);
    if (it != m_cache.end()) {
        if (it->second != m_cur) {
            sqlite3_reset(it->second);
            sqlite3_clear_bindings(it->second);
        }
        return it->second;
    }
    sqlite3_stmt *s = nullptr;
    if (sqlite3_prepare_v3(m_db->Handle(), sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &s,
                           nullptr) != SQLITE_OK)
        m_db->Throw(sqlite3_errcode(m_db->Handle()));
    qCDebug(lcData) << "prepared" << sql;
    m_cache.emplace(sql, s);
    return s;
}

// The rows after (or before) the current one in index order, its key bound. Row values compare
// NULL as unknown, so a key holding NULL (which sorts first), or the rows before a key on an index
// with nullable columns, are compared term by term instead.
sqlite3_stmt *CDaoRecordset::KeysetStatement(bool after) {
    // NULL sorts first: rows before a key may hold NULL in a nullable index column.
    bool termwise = false;
    // Place 0 is the row id, so index column c is read at c + 1. Going forward only the key's own
    // values matter; going back, a nullable column is enough to need the long form.
    for (int c : m_index)
        termwise = termwise || sqlite3_value_type(CurrentValue(c + 1)) == SQLITE_NULL ||
                   (!after && !m_def->Column(c).notNull);
    if (!termwise) {
        sqlite3_stmt *s = KindStatement(after ? 1 : 2, [this, after] {
            // Going forward on an index over A and B this gives WHERE ("A","B",rowid) > (?,?,?),
            // with the index's ORDER BY after it. BindCurrentKey fills the placeholders in the
            // same order.
            QByteArray where = " WHERE (";
            for (int c : m_index)
                where += Quote(m_def->Column(c).name) + ',';
            where += after ? "rowid) > (" : "rowid) < (";
            where += QByteArray("?,").repeated(qsizetype(m_index.size())) + "?)";
            return SelectHead() + where + (after ? m_orderAsc : m_orderDesc);
        });
        // Detach first: it resets the statement, without which the binds are refused, and saves
        // the key that the binds are about to read.
        if (s == m_cur)
            Detach();
        BindCurrentKey(s);
        return s;
    }
    std::vector<QByteArray> cols;
    std::vector<int> at; // result column of each key part
    for (int c : m_index) {
        cols.push_back(Quote(m_def->Column(c).name));
        at.push_back(c + 1);
    }
    cols.push_back("rowid");
    at.push_back(0);
    QByteArray where = " WHERE ";
    std::vector<int> binds; // result columns bound, in placeholder order
    // One bracket per key part: the parts before it equal, this part beyond. Going forward from A
    // = 'x', B = NULL, row id 7: (A > ?) OR (A IS ? AND B IS NOT NULL) OR (A IS ? AND B IS ? AND
    // rowid > ?), with binds A, A, A, B, row id. IS is used because it holds for two NULLs, where
    // = does not.
    for (size_t i = 0; i < cols.size(); ++i) {
        where += i ? " OR (" : "(";
        for (size_t j = 0; j < i; ++j) {
            where += cols[j] + " IS ? AND ";
            binds.push_back(at[j]);
        }
        // After a NULL come all rows whose value is not NULL; before it comes nothing, which the
        // constant 0 expresses. Neither takes a placeholder, so binds gets no entry.
        const bool null = sqlite3_value_type(CurrentValue(at[i])) == SQLITE_NULL;
        if (null) {
            where += after ? cols[i] + " IS NOT NULL" : QByteArray("0");
        } else if (after) {
            where += cols[i] + " > ?";
            binds.push_back(at[i]);
        } else {
            where += "(" + cols[i] + " < ? OR " + cols[i] + " IS NULL)";
            binds.push_back(at[i]);
        }
        where += ")";
    }
    // Not kept by kind, because the text depends on which parts of the key are NULL; it is found
    // again by its text.
    sqlite3_stmt *s = Statement(SelectHead() + where + (after ? m_orderAsc : m_orderDesc));
    if (s == m_cur)
        Detach();
    int pos = 1;
    for (int col : binds)
        sqlite3_bind_value(s, pos++, CurrentValue(col));
    return s;
}

// The statement of a kind of move on the current index, its text built only the first time.
sqlite3_stmt *CDaoRecordset::KindStatement(int kind, const std::function<QByteArray()> &text) {
    // A kind has to stand for one SQL text as long as the index stays the same. KeysetStatement
    // uses 1 and 2, Seek the numbers from 16 up.
    const auto it = m_byKind.find(kind);
    if (it == m_byKind.end())
        return m_byKind.emplace(kind, Statement(text())).first->second;
    if (it->second != m_cur) {
        sqlite3_reset(it->second);
        sqlite3_clear_bindings(it->second);
    }
    return it->second;
}

// Every column by name; a text column outside the current index read only one character past its width
// (the binders cut it to the width and tell the longer ones), so that an over-long stored text is neither
// copied nor kept whole with the row. The index columns stay whole: the moves continue from them.
QByteArray CDaoRecordset::SelectHead() const {
    // The text and m_cutColumns are made in the same pass, so m_cutColumns fits the current index
    // only once this has run after a change of index.
    if (!m_selectHead.isEmpty())
        return m_selectHead;
    QByteArray &head = m_selectHead;
    m_cutColumns.clear();
    head = "SELECT rowid";
    for (int i = 0; i < m_columnCount; ++i) {
        const DaoColumnInfo &c = m_def->Column(i);
        const QByteArray q = Quote(c.name);
        const QByteArray type = c.type.toUtf8();
        const bool text = TextAffinity(type.constData());
        // Whichever form a column is read in, it stays at result column i + 1.
        if (!text || std::find(m_index.begin(), m_index.end(), i) != m_index.end()) {
            head += ',' + q;
            continue;
        }
        const int width = c.size > 0 ? c.size : kUndeclaredTextWidth;
        m_cutColumns.emplace_back(i, width);
        // One character more than the width: for a width of 40 up to 41 are read, and a 41st shows
        // the reader that the stored text was longer. The alias keeps the column's name.
        head += ",substr(" + q + ",1," + QByteArray::number(width + 1) + ") AS " + q;
    }
    head += " FROM " + m_table;
    return head;
}

void CDaoRecordset::DropAround() {
    for (sqlite3_value *v : m_around)
        sqlite3_value_free(v);
    m_around.clear();
}

void CDaoRecordset::DropSnapshot() {
    for (sqlite3_value *v : m_snapshot)
        sqlite3_value_free(v);
    m_snapshot.clear();
}

// Copies the row, as the statement's own values end with its next step or reset. The statement has
// to stand on a row.
void CDaoRecordset::TakeSnapshot(sqlite3_stmt *stmt) {
    DropSnapshot();
    const int n = sqlite3_column_count(stmt);
    for (int i = 0; i < n; ++i)
        m_snapshot.push_back(sqlite3_value_dup(sqlite3_column_value(stmt, i)));
}

// Ends the read but keeps the row: afterwards CurrentValue answers from the snapshot, and the next
// move starts a new query from its key. Without a live statement it does nothing, so an earlier
// snapshot stays.
void CDaoRecordset::Detach() {
    if (!m_cur)
        return;
    if (m_state == State::OnRow)
        TakeSnapshot(m_cur);
    sqlite3_reset(m_cur);
    m_cur = nullptr;
}

// Column 0 is the row id, the table's columns follow from 1. The value still belongs to the
// recordset and ends with the next move or Detach; null is returned when no snapshot holds the
// column.
sqlite3_value *CDaoRecordset::CurrentValue(int column) {
    if (m_dynaset)
        return m_rows[size_t(m_pos)][size_t(column)];
    if (m_cur)
        return sqlite3_column_value(m_cur, column);
    return column < int(m_snapshot.size()) ? m_snapshot[size_t(column)] : nullptr;
}

// Binds the index columns and then the row id, the order in which KeysetStatement writes its
// placeholders. SQLite copies the bound values, so the statement can go on after the snapshot they
// came from is dropped.
void CDaoRecordset::BindCurrentKey(sqlite3_stmt *stmt) {
    int pos = 1;
    for (int c : m_index)
        sqlite3_bind_value(stmt, pos++, CurrentValue(c + 1));
    sqlite3_bind_value(stmt, pos, CurrentValue(0));
}

void CDaoRecordset::LetGoOfOverlongRow() {
    // A row with an over-long text: the engine keeps the whole stored text while its statement stays on the
    // row (substr reads it whole first), so the row is taken as a copy of what was read and the statement
    // let go.
    for (const auto &[column, width] : m_cutColumns)
        if (sqlite3_column_bytes(m_cur, column + 1) > width) {
            // The test above counts bytes against a width in characters, so 30 characters of two
            // bytes in a column of 40 are copied as well, which costs no more than the copy.
            // Detach sets m_cur to null, so the loop has to end here.
            Detach();
            break;
        }
}

// The longest value a move lets the engine load. A text the moves cut that is longer is read from its
// first bytes instead: one of tens of megabytes stored where 40 characters are shown is neither copied
// whole nor walked through the page cache.
constexpr int kReadBound = 1 << 20;

namespace {

// The connection's length limit at the read bound while a step runs: a longer value makes the step fail
// (SQLITE_TOOBIG) before the engine reads it.
class ReadBound {
public:
    // sqlite3_limit returns the former limit, which the destructor puts back. With on false,
    // m_before is -1 and the connection is left alone.
    ReadBound(sqlite3 *db, bool on)
        : m_db(db), m_before(on ? sqlite3_limit(db, SQLITE_LIMIT_LENGTH, kReadBound) : -1) {}
    ~ReadBound() {
        if (m_before >= 0)
            sqlite3_limit(m_db, SQLITE_LIMIT_LENGTH, m_before);
    }
    ReadBound(const ReadBound &) = delete;
    ReadBound &operator=(const ReadBound &) = delete;

private:
    sqlite3 *m_db;
    int m_before;
};

// While one lives, the connection's page cache keeps a few pages only. Reaching a column stored after a
// long value walks the value's overflow chain page by page, and the catalogue's large cache would keep
// every page of the walk: tens of megabytes for one text read cut. Only reads around a long value take
// it: it empties the cache, which fills again from the next reads.
class NarrowCache {
public:
    explicit NarrowCache(sqlite3 *db) : m_db(db) {
        sqlite3_stmt *s = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA cache_size", -1, &s, nullptr) == SQLITE_OK &&
            sqlite3_step(s) == SQLITE_ROW)
            m_before = sqlite3_column_int(s, 0);
        sqlite3_finalize(s);
        // A negative cache size counts in KiB, so -1024 is 1 MiB. The size read before may be
        // pages or negative KiB and is written back unchanged; 0 means that it could not be read,
        // and then nothing is set.
        if (m_before != 0)
            Set(-1024);
    }
    ~NarrowCache() {
        if (m_before != 0)
            Set(m_before);
    }
    NarrowCache(const NarrowCache &) = delete;
    NarrowCache &operator=(const NarrowCache &) = delete;

private:
    void Set(int size) {
        const QByteArray sql = "PRAGMA cache_size=" + QByteArray::number(size);
        sqlite3_exec(m_db, sql.constData(), nullptr, nullptr, nullptr);
    }
    sqlite3 *m_db;
    int m_before = 0;
};

} // namespace

// ---- bounded rows of a plain query

namespace {

// The index of the first top-level (outside brackets and quotes) occurrence of a keyword or a comma.
qsizetype TopLevel(const QByteArray &sql, qsizetype from, const QByteArray &word) {
    // In "a, max(b, c)" the comma between b and c lies at depth 1 and is passed over. A doubled
    // quote inside a string closes it and opens it again at once, so the text after it still
    // counts as quoted.
    int depth = 0;
    char quote = 0;
    for (qsizetype i = from; i < sql.size(); ++i) {
        const char c = sql[i];
        if (quote) {
            quote = c == quote ? 0 : quote;
        } else if (c == '\'' || c == '"' || c == '[' || c == '`') {
            quote = c == '[' ? ']' : c;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            --depth;
        } else if (depth == 0 && sql.mid(i, word.size()).compare(word, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

} // namespace

// The statement stays the caller's. It has to be bound but not stepped yet, because Step counts
// the rows from the start. When no column has a width, the read bound stays off and the rows come
// straight from the statement.
BoundedRows::BoundedRows(CDaoDatabase *db, sqlite3_stmt *stmt, const std::vector<int> &widths)
    : m_db(db), m_stmt(stmt), m_widths(widths),
      m_bounded(std::any_of(widths.begin(), widths.end(), [](int w) { return w > 0; })) {}

// Frees what the helper made itself; the caller's statement is left to the caller.
BoundedRows::~BoundedRows() {
    for (sqlite3_value *v : m_values)
        sqlite3_value_free(v);
    for (sqlite3_blob *b : m_blobs)
        sqlite3_blob_close(b);
    sqlite3_finalize(m_text);
    sqlite3_finalize(m_twin);
}

// Works like sqlite3_step until a value exceeds the read bound. The query is then run again from
// its start to the row where it stood: after 3 rows delivered, the loop makes 4 steps and ends on
// the fourth. This needs the second run to give the same rows in the same order.
int BoundedRows::Step() {
    // The twin reads the rows after a long text, which may walk long texts' chains too.
    std::optional<NarrowCache> narrow;
    if (m_twin)
        narrow.emplace(m_db->Handle());
    sqlite3_stmt *stmt = m_twin ? m_twin : m_stmt;
    int rc;
    {
        const ReadBound bound(m_db->Handle(), m_bounded);
        rc = sqlite3_step(stmt);
    }
    if (rc == SQLITE_TOOBIG && m_bounded) {
        if (!narrow)
            narrow.emplace(m_db->Handle());
        sqlite3_reset(stmt);
        const bool twin = !m_twin && MakeTwin();
        if (!twin) {
            // Not a cut text's length: read whole from where the query stood.
            m_bounded = false;
            sqlite3_finalize(m_twin);
            m_twin = nullptr;
        } else {
            sqlite3_transfer_bindings(m_stmt, m_twin);
        }
        stmt = m_twin ? m_twin : m_stmt;
        rc = SQLITE_ROW;
        {
            const ReadBound bound(m_db->Handle(), m_bounded);
            for (int i = 0; i <= m_rows && rc == SQLITE_ROW; ++i)
                rc = sqlite3_step(stmt);
        }
        // The long value is outside the cut columns, so a fresh twin does not help either. The
        // bindings go back to the query before the twin is finalized, and the query is walked to
        // the same row without the bound.
        if (rc == SQLITE_TOOBIG && m_twin) {
            sqlite3_reset(m_twin);
            sqlite3_transfer_bindings(m_twin, m_stmt);
            sqlite3_finalize(m_twin);
            m_twin = nullptr;
            m_bounded = false;
            rc = SQLITE_ROW;
            for (int i = 0; i <= m_rows && rc == SQLITE_ROW; ++i)
                rc = sqlite3_step(m_stmt);
        }
    }
    if (rc == SQLITE_ROW) {
        ++m_rows;
        if (m_twin)
            TakeTwinRow();
    }
    return rc;
}

// The query again with each cut text column that is a plain column read as its type only (NULL for a
// text) and its table's row id added.
bool BoundedRows::MakeTwin() {
    // The query is taken apart as text, so only a simple form qualifies. Each false returned here
    // means that Step reads the rows whole.
    const QByteArray sql = QByteArray(sqlite3_sql(m_stmt)).trimmed();
    if (!sql.startsWith("SELECT ") && !sql.startsWith("select "))
        return false;
    // With these words the added row ids would change the result: DISTINCT, for one, would keep
    // rows that it now merges. A word found inside a name or a string just means that no twin is
    // made.
    for (const char *word : {"DISTINCT", "GROUP BY", "UNION", "INTERSECT", "EXCEPT"})
        if (sql.contains(word) || sql.contains(QByteArray(word).toLower()))
            return false;
    const qsizetype from = TopLevel(sql, 7, " FROM ");
    if (from < 0)
        return false;
    std::vector<QByteArray> items;
    // The list starts at 7, after "SELECT ". For "SELECT a, f(b, c) FROM t" the items are "a" and
    // "f(b, c)".
    for (qsizetype at = 7; at < from;) {
        qsizetype comma = TopLevel(sql.left(from), at, ",");
        if (comma < 0)
            comma = from;
        items.push_back(sql.mid(at, comma - at).trimmed());
        at = comma + 1;
    }
    const int n = sqlite3_column_count(m_stmt);
    // A star stands for several columns but is one item; then the items cannot be matched to the
    // result columns.
    if (int(items.size()) != n)
        return false;
    static const QRegularExpression plain(
        QStringLiteral(R"(^(?:([A-Za-z_][A-Za-z0-9_]*)\.)?([A-Za-z_][A-Za-z0-9_]*)$)"));
    QByteArray head = "SELECT ";
    QByteArray rowids;
    m_heads.clear();
    for (int i = 0; i < n; ++i) {
        const QRegularExpressionMatch m = plain.match(QString::fromUtf8(items[size_t(i)]));
        const char *table = sqlite3_column_table_name(m_stmt, i);
        // An item that is an expression, has an alias or has no width is taken over as it stands.
        // Only a bare column, with or without a table in front, can be found again by its row id.
        if (m_widths[size_t(i)] <= 0 || !m.hasMatch() || !table || !sqlite3_column_origin_name(m_stmt, i)) {
            head += items[size_t(i)] + ',';
            continue;
        }
        const QByteArray q = items[size_t(i)];
        const QByteArray owner =
            m.captured(1).isEmpty() ? Quote(QString::fromUtf8(table)) : m.captured(1).toUtf8();
        // The type is known from the row's header, so the CASE gives NULL without loading a long
        // text.
        head += "CASE WHEN typeof(" + q + ") = 'text' THEN NULL ELSE " + q + " END,";
        rowids += owner + ".rowid,";
        // The row ids follow the n columns of the query. With n = 5 and the cut columns 1 and 3,
        // the pairs are (1, 5) and (3, 6).
        m_heads.emplace_back(i, n + int(m_heads.size()));
    }
    if (m_heads.empty())
        return false;
    // The head keeps its last comma, which joins the two lists; the one after the last row id has
    // to go.
    rowids.chop(1);
    const QByteArray text = head + rowids + sql.mid(from);
    // The text can fail to compile, for example when a table has an alias in the query while its
    // columns are named without it. The query is then read whole.
    if (sqlite3_prepare_v2(m_db->Handle(), text.constData(), int(text.size()), &m_twin, nullptr) !=
        SQLITE_OK) {
        sqlite3_finalize(m_twin);
        m_twin = nullptr;
        return false;
    }
    qCDebug(lcData) << "long texts read by" << text;
    m_blobs.assign(m_heads.size(), nullptr);
    return true;
}

// Copies the twin's row and puts back the texts it withheld. The count is taken from the original
// query, so the added row ids stay out of the copy.
void BoundedRows::TakeTwinRow() {
    for (sqlite3_value *v : m_values)
        sqlite3_value_free(v);
    m_values.clear();
    const int n = sqlite3_column_count(m_stmt);
    for (int i = 0; i < n; ++i)
        m_values.push_back(sqlite3_value_dup(sqlite3_column_value(m_twin, i)));
    for (size_t h = 0; h < m_heads.size(); ++h) {
        const auto [column, rowidAt] = m_heads[h];
        // NULL in the twin is either a withheld text or a stored NULL; for a stored NULL, Head
        // gives null and the value stays as it is. A NULL row id comes from an outer join that
        // found no partner, so there is no cell to read.
        if (sqlite3_column_type(m_twin, column) != SQLITE_NULL ||
            sqlite3_column_type(m_twin, rowidAt) == SQLITE_NULL)
            continue;
        if (sqlite3_value *v = Head(int(h), sqlite3_column_int64(m_twin, rowidAt))) {
            sqlite3_value_free(m_values[size_t(column)]);
            m_values[size_t(column)] = v;
        }
    }
}

// A text's first bytes, one character past its column's width (the readers cut and tell); null when the
// cell holds no text.
sqlite3_value *BoundedRows::Head(int h, qint64 rowid) {
    const int column = m_heads[size_t(h)].first;
    sqlite3_blob *&blob = m_blobs[size_t(h)];
    // Moving an open handle to another row saves looking up the table and column again. After a
    // failed move the handle is of no more use; it is closed, and the next text opens a new one.
    if (blob && sqlite3_blob_reopen(blob, rowid) != SQLITE_OK) {
        sqlite3_blob_close(blob);
        blob = nullptr;
        return nullptr;
    }
    if (!blob &&
        sqlite3_blob_open(m_db->Handle(), "main", sqlite3_column_table_name(m_stmt, column),
                          sqlite3_column_origin_name(m_stmt, column), rowid, 0, &blob) != SQLITE_OK) {
        sqlite3_blob_close(blob);
        blob = nullptr;
        return nullptr;
    }
    const int width = m_widths[size_t(column)];
    // A UTF-8 character has at most 4 bytes. For a width of 40 at most 41 * 4 = 164 bytes are
    // read, which are sure to hold the 41 characters wanted, if the text has that many.
    QByteArray bytes(std::min(sqlite3_blob_bytes(blob), (width + 1) * 4), Qt::Uninitialized);
    if (sqlite3_blob_read(blob, bytes.data(), int(bytes.size()), 0) != SQLITE_OK)
        return nullptr;
    if (!m_text && sqlite3_prepare_v2(m_db->Handle(), "SELECT ?", -1, &m_text, nullptr) != SQLITE_OK)
        return nullptr;
    const QByteArrayView cut = CutUtf8(bytes, width + 1);
    sqlite3_reset(m_text);
    sqlite3_bind_text(m_text, 1, cut.data(), int(cut.size()), SQLITE_STATIC);
    sqlite3_value *v =
        sqlite3_step(m_text) == SQLITE_ROW ? sqlite3_value_dup(sqlite3_column_value(m_text, 0)) : nullptr;
    sqlite3_reset(m_text);
    return v;
}

// The value lasts until the next Step; a caller that wants to keep it has to duplicate it.
sqlite3_value *BoundedRows::Value(int column) const {
    return m_twin ? m_values[size_t(column)] : sqlite3_column_value(m_stmt, column);
}

// Counts in m_rowsRead how many rows the statement has given since it started, so that
// StepAroundLongTexts can find the place again. A statement that is not busy is about to start,
// hence the count goes back to 0. After SQLITE_ROW the row may lie in m_around instead of in the
// statement.
int CDaoRecordset::Step(sqlite3_stmt *stmt) {
    int &rows = m_rowsRead[stmt];
    if (!sqlite3_stmt_busy(stmt))
        rows = 0;
    int rc;
    {
        const ReadBound bound(m_db->Handle(), m_bounded && !m_cutColumns.empty());
        rc = sqlite3_step(stmt);
    }
    if (rc == SQLITE_TOOBIG && m_bounded && !m_cutColumns.empty())
        return StepAroundLongTexts(stmt, rows);
    if (rc == SQLITE_ROW)
        ++rows;
    return rc;
}

// The step that met a value past the read bound, made again by a twin statement that reads the cut texts'
// types only; the row is kept in m_around, the cut texts read from their first bytes. When the long value
// is another column's (a drawing's data), the bound is given up for this recordset and the step made whole.
int CDaoRecordset::StepAroundLongTexts(sqlite3_stmt *stmt, int rowsBefore) {
    const NarrowCache narrow(m_db->Handle());
    const QByteArray sql = sqlite3_sql(stmt);
    const QByteArray head = SelectHead();
    sqlite3_reset(stmt);
    if (m_lightHead.isEmpty()) {
        m_lightHead = "SELECT rowid";
        for (int i = 0; i < m_columnCount; ++i) {
            const QByteArray q = Quote(m_def->Column(i).name);
            const bool cut = std::any_of(m_cutColumns.begin(), m_cutColumns.end(),
                                         [i](const std::pair<int, int> &c) { return c.first == i; });
            m_lightHead +=
                cut ? ",CASE WHEN typeof(" + q + ") IN ('text','blob') THEN NULL ELSE " + q + " END AS " + q
                    : ',' + q;
        }
        m_lightHead += " FROM " + m_table;
    }
    int rc = SQLITE_MISUSE;
    // The light head has the same columns in the same places, so the rest of the text (WHERE,
    // ORDER BY, placeholders) can follow it unchanged.
    if (sql.startsWith(head)) {
        sqlite3_stmt *twin = Statement(m_lightHead + sql.mid(head.size()));
        // This moves the bindings over to the twin. After a row is found the recordset stands on a
        // copy, and the next move binds a key anew, so they are not needed back.
        sqlite3_transfer_bindings(stmt, twin);
        {
            const ReadBound bound(m_db->Handle(), true);
            rc = SQLITE_ROW;
            // One step more than the rows already given: after 3 rows, the fourth step reaches the
            // row that failed.
            for (int i = 0; i <= rowsBefore && rc == SQLITE_ROW; ++i)
                rc = sqlite3_step(twin);
        }
        if (rc == SQLITE_ROW) {
            const qint64 rowid = sqlite3_column_int64(twin, 0);
            // A filled m_around tells the callers that the row is here. StandOn takes it over as
            // the snapshot; Seek drops it when the key is not the one sought.
            for (int c = 0; c < sqlite3_column_count(twin); ++c)
                m_around.push_back(sqlite3_value_dup(sqlite3_column_value(twin, c)));
            for (const auto &[column, width] : m_cutColumns)
                if (sqlite3_column_type(twin, column + 1) == SQLITE_NULL)
                    if (sqlite3_value *v = TextHead(column, width, rowid)) {
                        sqlite3_value_free(m_around[size_t(column) + 1]);
                        m_around[size_t(column) + 1] = v;
                    }
            sqlite3_reset(twin);
            return rc;
        }
        sqlite3_reset(twin);
        if (rc == SQLITE_DONE)
            return rc;
        // The twin failed as well, so the statement gets its bindings back before it is run whole.
        sqlite3_transfer_bindings(twin, stmt);
    }
    // Stays off until the recordset is closed or another index is chosen.
    m_bounded = false;
    rc = SQLITE_ROW;
    for (int i = 0; i <= rowsBefore && rc == SQLITE_ROW; ++i)
        rc = sqlite3_step(stmt);
    // The statement itself now stands on this row, so its count goes on from here.
    m_rowsRead[stmt] = rowsBefore + 1;
    return rc;
}

// The first characters of a stored text, one past the column's width (the binders cut and tell), read
// without loading the rest; null when it cannot be read so.
sqlite3_value *CDaoRecordset::TextHead(int column, int width, qint64 rowid) {
    // Reads in the same way as BoundedRows::Head, but the handle and the statement last for this
    // one text. The caller owns the value returned.
    sqlite3_blob *blob = nullptr;
    if (sqlite3_blob_open(m_db->Handle(), "main", m_def->Name().toUtf8().constData(),
                          m_def->Column(column).name.toUtf8().constData(), rowid, 0, &blob) != SQLITE_OK) {
        sqlite3_blob_close(blob);
        return nullptr;
    }
    QByteArray bytes(std::min(sqlite3_blob_bytes(blob), (width + 1) * 4), Qt::Uninitialized);
    const bool read = sqlite3_blob_read(blob, bytes.data(), int(bytes.size()), 0) == SQLITE_OK;
    sqlite3_blob_close(blob);
    sqlite3_stmt *text = nullptr;
    if (!read || sqlite3_prepare_v2(m_db->Handle(), "SELECT ?", -1, &text, nullptr) != SQLITE_OK) {
        sqlite3_finalize(text);
        return nullptr;
    }
    const QByteArrayView cut = CutUtf8(bytes, width + 1);
    sqlite3_bind_text(text, 1, cut.data(), int(cut.size()), SQLITE_STATIC);
    sqlite3_value *v =
        sqlite3_step(text) == SQLITE_ROW ? sqlite3_value_dup(sqlite3_column_value(text, 0)) : nullptr;
    sqlite3_finalize(text);
    return v;
}

// Makes the row a step reached current: the statement's, or the copy taken around a long text.
void CDaoRecordset::StandOn(sqlite3_stmt *stmt, Dir dir) {
    // The statement left behind is reset, as it would otherwise keep its read open.
    if (m_cur && m_cur != stmt)
        sqlite3_reset(m_cur);
    DropSnapshot();
    m_cur = stmt;
    m_dir = dir;
    m_deleted = false;
    m_state = State::OnRow;
    if (!m_around.empty()) {
        // With no live statement, the next move starts from the key in the snapshot. The swap
        // leaves m_around empty for the next step, because the snapshot was dropped just above.
        m_cur = nullptr;
        m_snapshot.swap(m_around);
        return;
    }
    LetGoOfOverlongRow();
}

// Returns true with the new row current. On false the statement is reset but the state is not
// touched: the caller decides whether that means Eof, Bof, Empty or a missing row.
bool CDaoRecordset::StepInto(sqlite3_stmt *stmt, Dir dir) {
    const int rc = Step(stmt);
    if (rc == SQLITE_ROW) {
        StandOn(stmt, dir);
        return true;
    }
    sqlite3_reset(stmt);
    if (rc != SQLITE_DONE)
        m_db->Throw(rc);
    return false;
}

// Uses a statement of its own, so the current row of a table is not disturbed.
bool CDaoRecordset::IsEmpty() {
    if (m_dynaset)
        return m_rows.empty();
    sqlite3_stmt *s = Statement("SELECT 1 FROM " + m_table + " LIMIT 1");
    const int rc = sqlite3_step(s);
    sqlite3_reset(s);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        m_db->Throw(rc);
    return rc == SQLITE_DONE;
}

void CDaoRecordset::ThrowNoRow() const {
    // In the state OnRow the remaining cause is a row deleted through this recordset, since Delete
    // leaves the state as it was.
    if (m_state != State::OnRow)
        throw CDaoException(DaoNoCurrentRecord, QStringLiteral("No current record."));
    throw CDaoException(DaoRecordDeleted, QStringLiteral("Record is deleted."));
}

// Like the other moves, it drops an edit that was begun and not written. An empty table ends in
// the state Empty and throws.
void CDaoRecordset::MoveFirst() {
    m_edit = EditState::None;
    if (m_dynaset) {
        if (m_rows.empty())
            throw CDaoException(DaoNoCurrentRecord, QStringLiteral("No current record."));
        m_pos = 0;
        m_state = State::OnRow;
        return;
    }
    sqlite3_stmt *s = Statement(SelectHead() + m_orderAsc);
    // If the recordset stands on this very statement, it has to be reset to start again from the
    // first row; any other was reset by Statement.
    if (s == m_cur)
        Detach();
    if (!StepInto(s, Dir::Forward)) {
        if (m_cur)
            sqlite3_reset(m_cur);
        m_cur = nullptr;
        DropSnapshot();
        m_state = State::Empty;
        throw CDaoException(DaoNoCurrentRecord, QStringLiteral("No current record."));
    }
}

// Reads the first row of the descending order instead of walking to the end. The direction
// Backward lets MovePrev go on with the same statement.
void CDaoRecordset::MoveLast() {
    m_edit = EditState::None;
    if (m_dynaset) {
        if (m_rows.empty())
            throw CDaoException(DaoNoCurrentRecord, QStringLiteral("No current record."));
        m_pos = DynaRowCount() - 1;
        m_state = State::OnRow;
        return;
    }
    sqlite3_stmt *s = Statement(SelectHead() + m_orderDesc);
    if (s == m_cur)
        Detach();
    if (!StepInto(s, Dir::Backward)) {
        if (m_cur)
            sqlite3_reset(m_cur);
        m_cur = nullptr;
        DropSnapshot();
        m_state = State::Empty;
        throw CDaoException(DaoNoCurrentRecord, QStringLiteral("No current record."));
    }
}

void CDaoRecordset::MoveNext() {
    m_edit = EditState::None;
    if (m_state == State::Eof || m_state == State::Empty)
        throw CDaoException(DaoNoCurrentRecord, QStringLiteral("No current record."));
    // Before the first row, the next one is the first; on an empty table MoveFirst throws.
    if (m_state == State::Bof) {
        MoveFirst();
        return;
    }
    if (m_dynaset) {
        if (++m_pos >= DynaRowCount())
            m_state = State::Eof;
        return;
    }
    // The cheap way: the statement already runs forward and just takes its next step. StepInto has
    // reset it when there is none.
    if (m_cur && m_dir == Dir::Forward) {
        if (!StepInto(m_cur, Dir::Forward)) {
            m_cur = nullptr;
            m_state = State::Eof;
        }
        return;
    }
    // After a backward walk, a bookmark, a write or a copied row there is no statement to go on
    // with. With keys 10, 20, 30 and 20 current, the query asks for keys above 20 and stands on
    // 30. This also works after Delete, as the snapshot keeps the key.
    sqlite3_stmt *s = KeysetStatement(true);
    if (!StepInto(s, Dir::Forward)) {
        if (m_cur)
            sqlite3_reset(m_cur);
        m_cur = nullptr;
        DropSnapshot();
        m_state = State::Eof;
    }
}

// The mirror of MoveNext: from Eof it goes to the last row, and past the first row the state
// becomes Bof.
void CDaoRecordset::MovePrev() {
    m_edit = EditState::None;
    if (m_state == State::Bof || m_state == State::Empty)
        throw CDaoException(DaoNoCurrentRecord, QStringLiteral("No current record."));
    if (m_state == State::Eof) {
        MoveLast();
        return;
    }
    if (m_dynaset) {
        if (--m_pos < 0)
            m_state = State::Bof;
        return;
    }
    if (m_cur && m_dir == Dir::Backward) {
        if (!StepInto(m_cur, Dir::Backward)) {
            m_cur = nullptr;
            m_state = State::Bof;
        }
        return;
    }
    sqlite3_stmt *s = KeysetStatement(false);
    if (!StepInto(s, Dir::Backward)) {
        if (m_cur)
            sqlite3_reset(m_cur);
        m_cur = nullptr;
        DropSnapshot();
        m_state = State::Bof;
    }
}

// Looks for a row by the leading columns of the current index; values beyond the index's columns
// are ignored. When it returns false the former row is still current, at most moved into the
// snapshot, but an edit that was begun is dropped.
bool CDaoRecordset::Seek(SeekOp op, const QStringList &values) {
    m_edit = EditState::None;
    if (m_dynaset || values.isEmpty())
        return false;
    const int n = std::min(int(values.size()), int(m_index.size()));
    if (n == 0)
        return false;
    const bool last = op == SeekOp::LastEqual;
    // Gives each operation a block of its own, clear of the keyset kinds 1 and 2: for an operation
    // of value 1 and two columns it is 16 + 16 + 2 = 34. The numbers stay distinct for up to 16
    // columns.
    sqlite3_stmt *s = KindStatement(16 + int(op) * 16 + n, [&] {
        // For two values on an index over A and B: Greater asks for ("A","B") > (?,?), LastEqual
        // for <= in descending order, so that its first row is the last one not beyond the values,
        // and the others for >=.
        QByteArray where = " WHERE (";
        for (int i = 0; i < n; ++i)
            where += (i ? "," : "") + Quote(m_def->Column(m_index[size_t(i)]).name);
        where += op == SeekOp::Greater ? ") > (" : last ? ") <= (" : ") >= (";
        where += QByteArray("?,").repeated(n - 1) + "?)";
        return SelectHead() + where + (last ? m_orderDesc : m_orderAsc);
    });
    if (s == m_cur)
        Detach();
    std::vector<QByteArray> utf8;
    for (int i = 0; i < n; ++i) {
        utf8.push_back(values[i].toUtf8());
        sqlite3_bind_text(s, i + 1, utf8.back().constData(), int(utf8.back().size()), SQLITE_TRANSIENT);
    }
    const int rc = Step(s);
    if (rc != SQLITE_ROW) {
        sqlite3_reset(s);
        if (rc != SQLITE_DONE)
            m_db->Throw(rc);
        return false;
    }
    if (op == SeekOp::Equal || last) {
        // The query gives the nearest row, which may have another key, so an exact search compares
        // it. The comparison is by bytes of the text form: a stored 7 equals "7" but not "07".
        for (int i = 0; i < n; ++i) {
            const int col = m_index[size_t(i)] + 1;
            sqlite3_value *v = m_around.empty() ? sqlite3_column_value(s, col) : m_around[size_t(col)];
            const QByteArrayView got(reinterpret_cast<const char *>(sqlite3_value_text(v)),
                                     sqlite3_value_bytes(v));
            if (got != QByteArrayView(utf8[size_t(i)])) {
                sqlite3_reset(s);
                // A row left here would be taken by the next StandOn for its own.
                DropAround();
                return false;
            }
        }
    }
    // The direction matches the statement's order, so a move the same way just steps on, and one
    // the other way starts from the key.
    StandOn(s, last ? Dir::Backward : Dir::Forward);
    return true;
}

// A table's bookmark is the row id, a dynaset's is the position in its list, so one does not fit
// the other.
QVariant CDaoRecordset::GetBookmark() const {
    CheckRow();
    if (m_dynaset)
        return QVariant(qint64(m_pos));
    // CurrentValue is not const, but it only reads.
    auto *self = const_cast<CDaoRecordset *>(this);
    return QVariant(qint64(sqlite3_value_int64(self->CurrentValue(0))));
}

// Returns false when no row has this id. The statement gives a single row, so Dir::None makes the
// next move, either way, start a new query from the key.
bool CDaoRecordset::LoadRowid(qint64 rowid) {
    sqlite3_stmt *s = Statement(SelectHead() + " WHERE rowid=?");
    if (s == m_cur)
        Detach();
    sqlite3_bind_int64(s, 1, rowid);
    return StepInto(s, Dir::None);
}

void CDaoRecordset::SetBookmark(const QVariant &bookmark) {
    m_edit = EditState::None;
    bool ok = false;
    const qint64 id = bookmark.toLongLong(&ok);
    if (m_dynaset) {
        if (!ok || id < 0 || id >= DynaRowCount())
            throw CDaoException(DaoRecordDeleted, QStringLiteral("Invalid bookmark."));
        m_pos = int(id);
        m_state = State::OnRow;
        return;
    }
    if (!ok || !LoadRowid(id))
        throw CDaoException(DaoRecordDeleted, QStringLiteral("Record is deleted."));
}

// A column number out of range counts as null, where Bytes and Value throw.
bool CDaoRecordset::IsNull(int i) {
    CheckRow();
    if (i < 0 || i >= m_columnCount)
        return true;
    if (m_cur)
        return sqlite3_column_type(m_cur, i + 1) == SQLITE_NULL;
    return sqlite3_value_type(CurrentValue(i + 1)) == SQLITE_NULL;
}

// The view points into SQLite's memory: copy it before the next move or write, or before the read
// ends. A number is given as its text, and NULL as an empty view.
QByteArrayView CDaoRecordset::Bytes(int i) {
    CheckRow();
    if (i < 0 || i >= m_columnCount)
        throw CDaoException(DaoEngineError, QStringLiteral("Item not found in this collection."));
    // One column call per value: the value calls that follow skip the connection's API checks.
    sqlite3_value *v = m_cur ? sqlite3_column_value(m_cur, i + 1) : CurrentValue(i + 1);
    if (sqlite3_value_type(v) == SQLITE_BLOB)
        return QByteArrayView(static_cast<const char *>(sqlite3_value_blob(v)), sqlite3_value_bytes(v));
    const auto *p = reinterpret_cast<const char *>(sqlite3_value_text(v));
    return QByteArrayView(p, sqlite3_value_bytes(v));
}

QVariant CDaoRecordset::Value(int i) {
    CheckRow();
    if (i < 0 || i >= m_columnCount)
        throw CDaoException(DaoEngineError, QStringLiteral("Item not found in this collection."));
    return ValueOf(CurrentValue(i + 1));
}

// Needs no current row, unlike Edit, and leaves the one there is in place. Values gathered before
// are thrown away.
void CDaoRecordset::AddNew() {
    if (!CanUpdate())
        throw CDaoException(DaoNotUpdatable, QStringLiteral("Database or object is read-only."));
    m_changes.clear();
    m_edit = EditState::Adding;
}

void CDaoRecordset::Edit() {
    if (!CanUpdate())
        throw CDaoException(DaoNotUpdatable, QStringLiteral("Database or object is read-only."));
    CheckRow();
    m_changes.clear();
    m_edit = EditState::Editing;
}

// Only gathers the value; Update does the writing. A second value for the same column replaces the
// first.
void CDaoRecordset::SetField(int i, const QVariant &value) {
    if (m_edit == EditState::None)
        throw CDaoException(DaoEngineError, QStringLiteral("Update or CancelUpdate without AddNew or Edit."));
    if (i < 0 || i >= m_columnCount)
        throw CDaoException(DaoEngineError, QStringLiteral("Item not found in this collection."));
    m_changes[i] = value;
}

void CDaoRecordset::CancelUpdate() {
    m_edit = EditState::None;
    m_changes.clear();
}

void CDaoRecordset::Update() {
    if (m_edit == EditState::None)
        throw CDaoException(DaoEngineError, QStringLiteral("Update or CancelUpdate without AddNew or Edit."));
    const EditState mode = m_edit;
    // The edit ends before the write, so a write that fails leaves none open and a new attempt
    // begins with AddNew or Edit.
    m_edit = EditState::None;
    QByteArray sql;
    if (mode == EditState::Adding) {
        if (m_changes.empty()) {
            // SQL does not allow an empty column list, so a row without values needs this form.
            sql = "INSERT INTO " + m_table + " DEFAULT VALUES";
        } else {
            QByteArray cols, marks;
            for (const auto &[i, v] : m_changes) {
                cols += (cols.isEmpty() ? "" : ",") + Quote(m_names[i]);
                marks += marks.isEmpty() ? "?" : ",?";
            }
            sql = "INSERT INTO " + m_table + " (" + cols + ") VALUES (" + marks + ")";
        }
    } else {
        // With no field set, m_lastModified is left alone too. An edit whose values all equal the
        // stored ones also writes nothing, but goes through the branch below, which sets it.
        if (m_changes.empty())
            return;
        // A row written back whole (every column put) changes only the columns whose values differ: the
        // others, and the indexes over them, are left as they are.
        for (auto it = m_changes.begin(); it != m_changes.end();)
            it = HoldsAlready(CurrentValue(it->first + 1), it->second) ? m_changes.erase(it) : std::next(it);
        QByteArray sets;
        for (const auto &[i, v] : m_changes)
            sets += (sets.isEmpty() ? "" : ",") + Quote(m_names[i]) + "=?";
        if (!sets.isEmpty())
            sql = "UPDATE " + m_table + " SET " + sets + " WHERE rowid=?";
    }
    const qint64 editedRow = mode == EditState::Editing ? sqlite3_value_int64(CurrentValue(0)) : 0;
    // SQLite leaves open whether a running SELECT meets a row changed under it on the same
    // connection, so the walk is stopped before the write and taken up later from the key.
    Detach();
    if (sql.isEmpty()) {
        m_lastModified = QVariant(editedRow);
        // Makes the row live again after Detach, just as after a real write.
        LoadRowid(editedRow);
        return;
    }
    sqlite3_stmt *s = Statement(sql);
    int pos = 1;
    // Runs over the same map in the same order as the loop that wrote the placeholders, so the
    // positions agree; the row id comes last.
    for (const auto &[i, v] : m_changes)
        BindVariant(s, pos++, v);
    if (mode == EditState::Editing)
        sqlite3_bind_int64(s, pos, editedRow);
    const int rc = sqlite3_step(s);
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    m_changes.clear();
    if (rc != SQLITE_DONE)
        m_db->Throw(rc);
    if (mode == EditState::Adding) {
        // The new row does not become current. Its row id is kept in the form that SetBookmark
        // takes.
        m_lastModified = QVariant(qint64(sqlite3_last_insert_rowid(m_db->Handle())));
    } else {
        m_lastModified = QVariant(editedRow);
        // Reads the row again, so the new values show. The next move goes from the new key: if the
        // index value went from 10 to 50, it continues after 50.
        LoadRowid(editedRow);
    }
}

// Writes to one row by its id, without Edit and without making it current. The row is written only
// if its match columns hold the given values: the result is 1, or 0 when the row is gone, a value
// differs or there is nothing to write.
int CDaoRecordset::UpdateRow(qint64 rowid, const std::vector<std::pair<int, QVariant>> &match,
                             const std::vector<std::pair<int, QVariant>> &values) {
    if (!CanUpdate())
        throw CDaoException(DaoNotUpdatable, QStringLiteral("Database or object is read-only."));
    if (values.empty())
        return 0;
    QByteArray sql = "UPDATE " + m_table + " SET ";
    for (size_t k = 0; k < values.size(); ++k)
        sql += (k ? "," : "") + Quote(m_names[values[k].first]) + "=?";
    sql += " WHERE rowid=?";
    // The = is not true for NULL, so a null in match makes the UPDATE find no row.
    for (const auto &[i, v] : match)
        sql += " AND " + Quote(m_names[i]) + "=?";
    // The current row, when it is this one, is read again after the write.
    const bool current = m_state == State::OnRow && !m_deleted && !m_dynaset && m_edit == EditState::None &&
                         sqlite3_value_int64(CurrentValue(0)) == rowid;
    Detach();
    sqlite3_stmt *s = Statement(sql);
    int pos = 1;
    for (const auto &[i, v] : values)
        BindVariant(s, pos++, v);
    sqlite3_bind_int64(s, pos++, rowid);
    for (const auto &[i, v] : match)
        BindVariant(s, pos++, v);
    const int rc = sqlite3_step(s);
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    if (rc != SQLITE_DONE)
        m_db->Throw(rc);
    const int written = sqlite3_changes(m_db->Handle());
    // Detach left the row as a copy of its old values, which would otherwise go on showing.
    if (current)
        LoadRowid(rowid);
    return written;
}

void CDaoRecordset::Delete() {
    if (!CanUpdate())
        throw CDaoException(DaoNotUpdatable, QStringLiteral("Database or object is read-only."));
    CheckRow();
    const qint64 id = sqlite3_value_int64(CurrentValue(0));
    // Copies the row before it is deleted; a later read from the table could not bring its key
    // back.
    Detach();
    sqlite3_stmt *s = Statement("DELETE FROM " + m_table + " WHERE rowid=?");
    sqlite3_bind_int64(s, 1, id);
    const int rc = sqlite3_step(s);
    sqlite3_reset(s);
    if (rc != SQLITE_DONE)
        m_db->Throw(rc);
    m_deleted = true; // the snapshot keeps the key, so the next move continues from it
}
