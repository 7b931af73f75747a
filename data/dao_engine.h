// The table-type recordset of the Access role, on SQLite: columns by physical position, indexes by
// name, Seek, moves, bookmarks and row writes. Moves are keyset queries on the index
// columns with the row id as the last tie-break; a run of moves in one direction steps one
// prepared statement.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

// The engine settings a file catalogue is opened with.
inline constexpr const char *kSqliteCataloguePragmas = "PRAGMA mmap_size=0; PRAGMA cache_size=-131072";

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_value;
struct sqlite3_blob;

// The width a column's declared type names ("VARCHAR(40)": 40); 0 when it names none.
int DeclaredTextWidth(const char *type);
// The declared width of each result column of a statement (0: none; kUndeclaredTextWidth for a text
// column that declares none), to which texts are cut as the table layer's binders cut them: an over-long
// stored value is never held whole.
std::vector<int> DeclaredWidths(sqlite3_stmt *s);
// Whether a declared type gives its column text affinity (CHAR, CLOB, TEXT; not INT).
bool TextAffinity(const char *type);
// Cuts a text cell of a statement's row to its width (0: not cut), noting the column as over-long when it
// was longer; false when it was not cut.
bool CutStoredText(sqlite3_stmt *s, int column, int width, QByteArrayView *text);
// Binds the texts to the statement's "?" in order; the bytes returned must outlive its steps.
std::vector<QByteArray> BindTexts(sqlite3_stmt *s, const QStringList &values);

class CDaoDatabase;

// The rows of a plain query, no value past a megabyte loaded while a cut text column holds one: such a row
// and the rows after it are read by a twin of the query that gives the long texts' types only, each text
// then read from its first bytes by row id. A query the twin cannot be made of (or a long value that is
// not a cut text: a drawing's data) is read whole, as before.
class BoundedRows {
public:
    BoundedRows(CDaoDatabase *db, sqlite3_stmt *stmt, const std::vector<int> &widths);
    ~BoundedRows();
    BoundedRows(const BoundedRows &) = delete;
    BoundedRows &operator=(const BoundedRows &) = delete;
    int Step();
    // The current row's cell: the query's own, or the twin's with a long text's first bytes.
    sqlite3_value *Value(int column) const;
    bool Twinned() const { return m_twin != nullptr; }

private:
    bool MakeTwin();
    void TakeTwinRow();
    sqlite3_value *Head(int column, qint64 rowid);
    CDaoDatabase *m_db;
    sqlite3_stmt *m_stmt;
    const std::vector<int> &m_widths;
    bool m_bounded = false;
    int m_rows = 0;
    sqlite3_stmt *m_twin = nullptr;
    std::vector<std::pair<int, int>> m_heads; // (result column, its row id's column in the twin)
    std::vector<sqlite3_value *> m_values;
    std::vector<sqlite3_blob *> m_blobs;
    sqlite3_stmt *m_text = nullptr;
};

// Error codes the callers act on.
enum DaoError {
    DaoNoCurrentRecord = 3021,
    DaoCouldNotLock = 3050,
    DaoNoPermission = 3051,
    DaoTableNotFound = 3078,
    DaoRecordDeleted = 3167,
    DaoNotUpdatable = 3027,
    DaoEngineError = 3000,
};

class CDaoException {
public:
    CDaoException(int code, QString description, int engineCode = 0)
        : m_code(code), m_description(std::move(description)), m_engineCode(engineCode) {}
    int code() const { return m_code; }
    const QString &description() const { return m_description; }
    // The engine's own result code (SQLITE_BUSY, ...); 0 when the failure is not the engine's.
    int engineCode() const { return m_engineCode; }

private:
    int m_code;
    QString m_description;
    int m_engineCode;
};

class CDaoDatabase {
public:
    CDaoDatabase() = default;
    ~CDaoDatabase();
    CDaoDatabase(const CDaoDatabase &) = delete;
    CDaoDatabase &operator=(const CDaoDatabase &) = delete;

    // Throws CDaoException: DaoNoPermission when a read-write open gets a write-protected file,
    // DaoCouldNotLock when the file is locked by another writer.
    void Open(const QString &path, bool exclusive, bool readOnly);
    void Close();
    bool IsOpen() const { return m_db != nullptr; }
    bool IsReadOnly() const { return m_readOnly; }
    QString FileName() const { return m_path; }
    sqlite3 *Handle() const { return m_db; }

    QStringList TableNames() const;
    bool HasTable(const QString &name) const; // case-insensitive
    // Runs a statement with bound text values; throws on failure.
    void Execute(const QString &sql, const QStringList &values = {});

    [[noreturn]] void Throw(int rc, int code = DaoEngineError) const;

    // A statement prepared once per database and kept until it closes, for callers that run it to
    // its end before anything else runs it (dynasets, lookups). Reset with its bindings cleared; a
    // statement still stepping elsewhere gives a fresh one that the caller finalizes (owned set).
    sqlite3_stmt *CachedStatement(const QByteArray &sql, bool *owned);
    void ReleaseStatement(sqlite3_stmt *stmt, bool owned);
    // Statements prepared through the cache since the database opened.
    int PrepareCount() const { return m_prepares; }

    struct TableShape;
    // The columns and indexes of a table, read once while the schema stays the same.
    std::shared_ptr<const TableShape> Shape(const QString &tableName);

private:
    sqlite3 *m_db = nullptr;
    std::map<QByteArray, sqlite3_stmt *> m_statements;
    std::map<QString, std::shared_ptr<const TableShape>> m_shapes; // by lower-case name
    int m_shapesVersion = -1;
    int m_prepares = 0;
    QString m_path;
    bool m_readOnly = false;
};

struct DaoColumnInfo {
    QString name;
    QString type; // declared type
    int size = 0; // declared width; 0 for memo and long columns
    bool notNull = false;
};

struct CDaoDatabase::TableShape {
    QString name;
    std::vector<DaoColumnInfo> columns;
    std::vector<std::pair<QString, std::vector<int>>> indexes; // name, column positions
};

class CDaoTableDef {
public:
    explicit CDaoTableDef(CDaoDatabase *db) : m_db(db) {}
    void Open(const QString &tableName); // throws DaoTableNotFound
    QString Name() const { return m_name; }
    QString Connect() const { return {}; } // SQLite tables are never attached
    int ColumnCount() const { return m_shape ? int(m_shape->columns.size()) : 0; }
    const DaoColumnInfo &Column(int i) const { return m_shape->columns[size_t(i)]; }
    int IndexCount() const { return m_shape ? int(m_shape->indexes.size()) : 0; }
    QString IndexName(int i) const { return m_shape->indexes[size_t(i)].first; }
    // Positions (0-based) of the columns of index i, in sort order.
    const std::vector<int> &IndexColumns(int i) const { return m_shape->indexes[size_t(i)].second; }
    int FindColumn(const QString &name) const; // case-insensitive, -1 when absent
    int FindIndex(const QString &name) const;  // case-insensitive, -1 when absent
    CDaoDatabase *Database() const { return m_db; }

private:
    CDaoDatabase *m_db;
    QString m_name;
    std::shared_ptr<const CDaoDatabase::TableShape> m_shape;
};

// Ends the reads that the recordsets of the calling thread hold open. The thread's event loop does it each
// time it waits, so that between two actions no read holds the file: a read keeps another program from
// writing to it (an annotation added in a second viewer).
void EndOpenReads();

// LastEqual finds the last row whose leading columns equal the values.
enum class SeekOp { Equal, GreaterEqual, Greater, LastEqual };

class CDaoRecordset {
public:
    explicit CDaoRecordset(CDaoDatabase *db);
    ~CDaoRecordset();
    CDaoRecordset(const CDaoRecordset &) = delete;
    CDaoRecordset &operator=(const CDaoRecordset &) = delete;

    // Table-type recordset on a definition (kept by the caller while the recordset lives).
    void OpenTable(const CDaoTableDef *def, bool readOnly);
    // Dynaset on an SQL text: the rows are read once, in the statement's order; not updatable.
    void OpenDynaset(const QString &sql, const QStringList &values = {});
    void Close();
    bool IsOpen() const { return m_open; }

    void SetCurrentIndex(const QString &name); // throws when the table has no such index
    void SetPessimistic(bool on) { m_pessimistic = on; }
    bool CanUpdate() const { return m_open && m_def && !m_readOnly && !m_db->IsReadOnly(); }

    bool IsEOF() const { return m_state == State::Eof || m_state == State::Empty; }
    bool IsBOF() const { return m_state == State::Bof || m_state == State::Empty; }
    bool IsEmpty();

    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrev();
    // Finds the first row in index order whose leading index columns compare to the values;
    // false (and the position unchanged) when none does.
    bool Seek(SeekOp op, const QStringList &values);

    QVariant GetBookmark() const; // throws DaoNoCurrentRecord
    void SetBookmark(const QVariant &bookmark);
    QVariant GetLastModifiedBookmark() const { return m_lastModified; }

    int ColumnCount() const { return m_columnCount; }
    QString ColumnName(int i) const { return i >= 0 && i < m_names.size() ? m_names[i] : QString(); }
    int ColumnSize(int i) const { return i >= 0 && i < int(m_sizes.size()) ? m_sizes[size_t(i)] : 0; }
    // Column i (0-based) of the current row; throws DaoNoCurrentRecord. The pointer stays valid
    // until the next move. Text is UTF-8.
    bool IsNull(int i);
    QByteArrayView Bytes(int i);
    QVariant Value(int i);

    void AddNew();
    void Edit();
    void SetField(int i, const QVariant &value); // a null QVariant stores NULL
    void Update();
    void CancelUpdate();
    void Delete();
    // Writes values (column, value; 0-based) into the row of that row id if its columns in `match` still
    // hold those values, by one statement and without a move: a line written by another program since it
    // was read is not overwritten here. The number of rows written (0 or 1); throws when the write fails.
    int UpdateRow(qint64 rowid, const std::vector<std::pair<int, QVariant>> &match,
                  const std::vector<std::pair<int, QVariant>> &values);
    bool EditMode() const { return m_edit != EditState::None; }

    int StatementCount() const { return int(m_cache.size()); }
    // Takes the current row as a copy and lets its statement go, ending the read the statement holds open.
    void EndRead() { Detach(); }
    // Whether a statement still stands on the current row (a read of the file is open).
    bool ReadOpen() const { return m_cur != nullptr; }

private:
    enum class State { Empty, Bof, Eof, OnRow };
    enum class Dir { None, Forward, Backward };
    enum class EditState { None, Adding, Editing };

    sqlite3_stmt *Statement(const QByteArray &sql);
    void Detach();
    void DropSnapshot();
    void TakeSnapshot(sqlite3_stmt *stmt);
    sqlite3_value *CurrentValue(int column); // column 0 is the row id
    bool StepInto(sqlite3_stmt *stmt, Dir dir);
    // One step of a statement of this table, reading no text longer than the engine's read bound; a row
    // holding one is taken as a copy with its cut texts read from their first bytes (the statement let go).
    int Step(sqlite3_stmt *stmt);
    int StepAroundLongTexts(sqlite3_stmt *stmt, int rowsBefore);
    sqlite3_value *TextHead(int column, int width, qint64 rowid);
    void StandOn(sqlite3_stmt *stmt, Dir dir);
    void DropAround();
    void BindCurrentKey(sqlite3_stmt *stmt);
    void CheckRow() const {
        if (m_state != State::OnRow || m_deleted)
            ThrowNoRow();
    }
    [[noreturn]] void ThrowNoRow() const;
    // Takes the current row as a copy and lets its statement go when it holds an over-long text.
    void LetGoOfOverlongRow();
    QByteArray SelectHead() const;
    QByteArray OrderBy(bool descending) const;
    bool LoadRowid(qint64 rowid);
    int DynaRowCount() const { return int(m_rows.size()); }
    void ReloadCount();

    CDaoDatabase *m_db;
    const CDaoTableDef *m_def = nullptr;
    bool m_open = false;
    bool m_readOnly = false;
    bool m_pessimistic = true;
    int m_columnCount = 0;
    QStringList m_names;
    std::vector<int> m_sizes;
    QByteArray m_table;       // quoted
    std::vector<int> m_index; // index column positions
    QByteArray m_orderAsc, m_orderDesc;
    mutable QByteArray m_selectHead;                       // of the current index, made when first asked
    mutable std::vector<std::pair<int, int>> m_cutColumns; // columns SelectHead cuts, with their widths
    mutable QByteArray m_lightHead;                        // SelectHead without the columns it cuts
    std::map<sqlite3_stmt *, int> m_rowsRead;              // rows each statement gave since it began
    bool m_bounded = true;                  // false once a row's long value lies outside the cut columns
    std::vector<sqlite3_value *> m_around;  // the row a step took around a long text, until stood on
    std::map<int, sqlite3_stmt *> m_byKind; // statements of the current index by kind of move
    sqlite3_stmt *KindStatement(int kind, const std::function<QByteArray()> &text);
    sqlite3_stmt *KeysetStatement(bool after);

    std::map<QByteArray, sqlite3_stmt *> m_cache;
    sqlite3_stmt *m_cur = nullptr; // statement positioned on the current row
    Dir m_dir = Dir::None;
    std::vector<sqlite3_value *> m_snapshot; // the current row when no statement holds it
    bool m_deleted = false;
    State m_state = State::Bof;

    // Dynaset rows.
    bool m_dynaset = false;
    std::vector<std::vector<sqlite3_value *>> m_rows;
    int m_pos = -1;

    EditState m_edit = EditState::None;
    std::map<int, QVariant> m_changes;
    QVariant m_lastModified;
};
