// Base of every table class that reads a database table, on either back end: the Access role
// (a table-type recordset over SQLite) or the SQL role (keyset SELECTs on PostgreSQL, re-run for
// every move that leaves the present result).
//
// A table class sets tableName, typeId, keyColumnCount, columnList (ending in " FROM ") and
// sqlFlag (CatalogueSession.IsSql) in its constructor; binds its columns by ordinal in BindColumns;
// on the SQL role writes its SELECTs as SqlText with every value bound, each ending in an ORDER BY
// whose last columns are the key (FirstRowSelect for the open text, BuildKeysetConditionP for the
// navigation texts); fills seekValues in SetSeekValues; and registers itself for Clone with
// RegisterTableClass.
#pragma once

#include "data/dao_engine.h"
#include "data/field_binder.h"
#include "data/rec_table.h"
#include "data/sql_command.h"
#include "data/sql_row_window.h"

#include <QSqlError>
#include <QSqlQuery>

#include <map>
#include <memory>
#include <vector>

struct TablePosition;

class TDbTable : public TRecTable {
public:
    TDbTable();
    ~TDbTable() override;

    // TRecTable
    int Close() override;
    int ReadRecord() override;
    void ClearRecord() override;
    int recfirst() override;
    int reclast() override;
    int recnext() override;
    int recprev() override;
    int recdelete() override;
    int gotorec(const QString *key, const QVariant *bookmark, const qint32 *) override;
    int GetBookmark(QString *key, QVariant *bookmark, qint32 *) override;
    int dbseek(const QString &key, int mode, int keyParts, int reserved = 0) override;
    int Lock() override;
    void Unlock() override;
    int put_recupdate() override;
    int put_recappend() override;
    int recappend() override;
    void CopySearchBuffer() override;
    // The numbers these binders hold, written into the row of that bookmark while its key columns still
    // hold `key` (tab-joined), by one statement without a move: 1 written; -1 when no row of that bookmark
    // holds that key now (removed or rekeyed since it was read: the caller looks the line up again); 0 when
    // the write failed (LastWriteFailure). File tables only: -1 on the server.
    virtual int put_numbers(const QVariant &bookmark, const QString &key,
                            const std::vector<const TNumBinder *> &columns);
    TRecTable *Clone(int index) override;

    // Slots of the table classes.
    virtual int BindColumns() { return 0; }
    // After the columns of a table opened by name are bound: 0 when they stand where the table class
    // reads them, else 1 (the user told, naming table and column).
    virtual int CheckLayout() { return 0; }
    virtual void BuildKeyedSelect(SqlText &, const QString &) {}
    virtual void BuildOpenSelect(SqlText &out) { out.clear(); }
    virtual void BuildLongSelect(SqlText &out, int) { out.clear(); }
    virtual int AfterNextFetch() { return 0; }
    virtual int AfterPrevFetch() { return 0; }
    virtual int Open(int databaseNumber, int lockMode, int indexNumber);
    virtual int OpenSQL(const SqlText &select);
    // mode 0: the search range (no order text) or the rows equal to the key's parts; 1: from the
    // key on; 2: up to the key, ascending. keyParts 99 means every part.
    virtual void BuildNavSelect(const QString *, SqlText &, int, int) {}
    virtual void CopyCurrentKey() {}
    virtual void SetSeekValues(const QString &, int) {}
    virtual int RecordFilter() { return 0; }
    virtual int ReadLongToBuffer(int ordinal, QByteArray *buffer);
    virtual int WriteLongFromBuffer(int ordinal, const QByteArray *buffer);
    virtual int SetSearchKey2(const QString &a, const QString &b);
    virtual int SetSearchKey(const QString &text);
    virtual int SetSearchKey3(const QString &a, const QString &b, const QString &c);
    virtual int SetSearchKeyTabbed(const QString &record);

    // Where the table stands: search range, row, filters (see TablePositionGuard). Restoring puts the
    // table back on that row and reads it again; a row gone meanwhile leaves the table on no row.
    virtual void SavePosition(TablePosition &out);
    virtual bool RestorePosition(const TablePosition &in);

    // Moves of the SQL role and their preparation.
    int prerecnext();
    int prerecprev();
    int seekequivalent(TDbTable &other);
    int ResetSearch();

    int GetColumnText(int ordinal, QString &out);
    int ReadAllColumns();
    int PutAllColumns();
    void BuildKeyCondition(SqlText &out, const QString &key);
    // Runs a SELECT as this table's present result (its first rows read from the end when
    // fromEnd is set); an invalid error on success.
    QSqlError ExecuteCommand(const SqlText &text, bool fromEnd = false);
    // The failure of the last SELECT run as the present result; invalid when it ran.
    const QSqlError &LastSelectError() const { return lastSelectError; }

    qint64 GetRecordCount();
    int Locate(const QString &value, int continueFlag, int ordinal);

    // Long columns: one long value per table, the column last read.
    int ReadLongColumn(int ordinal, int forReading);
    qint64 GetLongSize(int ordinal = 0) const;
    int CopyLongData(int ordinal, qint64 offset, qint64 count, char *destination) const;
    int ReadLongChunk(int ordinal, qint64 offset, qint64 count, char *destination, qint64 *copied) const;
    int WriteLongChunk(int ordinal, qint64 offset, qint64 count, const char *source);
    int TruncateBlob(int ordinal, qint64 size);
    const QByteArray &LongValue() const { return longValue; }
    QByteArray &LongBuffer() { return longBlock; }

    // Why the last write of a row did not reach the file, in words ("another program is using
    // PELMORA.MDB at this moment"); empty when it did.
    const QString &LastWriteFailure() const { return writeFailure; }
    // In words why rows of this table cannot be written (its file write-protected, its folder
    // read-only); empty when they can.
    QString WhyReadOnly() const;
    // A write that fails is told to the user here; off, the caller tells it from LastWriteFailure.
    void ReportWrites(bool on) { reportWrites = on; }

    // For binders and table classes.
    bool IsSqlTable() const { return sqlFlag != 0; }
    bool IsOpen() const { return openFlag != 0; }
    bool IsReadOnly() const { return readOnlyFlag != 0; }
    const QString &TableName() const { return tableName; }
    // What the table is called in the program's words.
    const QString &TableTitle() const { return tableTitle; }
    int IndexNumber() const { return indexNumber; }
    int ColumnCount() const { return columnCount; }
    CDaoRecordset *Recordset() const { return recordset.get(); }
    // The file database the table is open on; null on the server.
    CDaoDatabase *Database() const { return database; }
    const CDaoTableDef *TableDef() const { return tableDef.get(); }
    bool OpenedByName() const { return tableDef != nullptr; }
    // The current row of the SQL role (column i 0-based); null when the row has no such column.
    const QVariant *SqlValue(int i) const;
    // A text cell of the current row as the server's UTF-8 bytes, read in place; false when the row
    // has no byte form for it (then SqlValue answers).
    bool SqlBytes(int i, QByteArrayView *out, bool *null) const;
    void SqlPut(int i, const QVariant &v);
    QString SqlColumnName(int i) const;
    int SqlColumnSize(int i) const;
    const QString &CurrentOrderText() const { return currentOrderText; }
    TFieldBinder *Binder(int i) const;
    // Called by the binders' Bind, in column order.
    void AddBinderFor(TFieldBinder *binder) { binders.push_back(binder); }
    int SqlSelectCount() const { return selectCount; }
    int SqlQueryCount() const { return window.Queries(); }

protected:
    // Refuses a write of the current call, `why` in words (told when writes are reported); returns 0.
    int RefuseWrite(const QString &why);
    int KeyPartCount(const QString &key) const;
    QString FirstKeysText() const; // the first keyColumnCount binder texts, tab-joined

    // Table-class state.
    QString tableName;
    QString tableTitle;
    int emptyKeyIsNull = 0;
    int sqlFlag = 0;
    int schemaVariant = 0;
    bool hasLongRange = false;
    int longFirst = 0, longLast = 0;
    QString columnList; // ends with " FROM "
    int keyColumnCount = 0;
    int wholeRangeKeyParts = 0;
    int dictColumn = 0;
    QString secondaryFilter;
    QString whereUsedTarget;
    int whereUsedMemoryOff = 0;
    QString secondarySearch;
    int itemGroupFlag = 0, strictSerialFlag = 0;

    // Navigation state.
    QString lastKeyText;
    QString classKeyText;
    QString savedPositionText;
    QString currentOrderText;
    QString rescanBoundary;
    int backwardReadable = 0, forwardReadable = 0;
    QVariant daoBookmark;
    QStringList seekValues; // at most 13
    QString lastSql;
    QSqlError lastSelectError;

    int indexNumber = 0;
    int columnCount = 0;

private:
    // One step of the Access-role recordset in either direction.
    int StepRecordset(bool forward);
    int OpenSqlResult(const SqlText &select, const char *label);
    bool SqlFetch(int how); // 0 first, 1 next, -1 last, -2 previous
    void ReleaseResult();
    void ReportDao(const CDaoException &e, const QString &caption) const;
    // Notes a failed write in words and tells it unless the caller does; returns 0.
    int WriteFailed(const CDaoException &e);
    // Notes that the table takes no writes; returns 0.
    int NotWritable();
    // Notes a failed statement of the server in words; returns 0.
    int ServerWriteFailed(const QSqlError &error);
    SqlText RowIdentity();
    // An insert of the current row; a failure is reported under label (after "Insert problem" when
    // reportInsert is set).
    int SqlInsert(const char *label, bool reportInsert);
    void FreeState();

    std::vector<TFieldBinder *> binders;
    QString writeFailure;
    bool reportWrites = true;
    int openFlag = 0;
    int readOnlyFlag = 0;

    std::unique_ptr<CDaoTableDef> tableDef;
    std::unique_ptr<CDaoRecordset> recordset;
    CDaoDatabase *database = nullptr;

    // The current row taken out of the window as values: before the window moves on, and before the
    // row is read as values or written.
    void TakeRow() const;

    // SQL role: the present result, the current row as read, and its columns. While rowInWindow is
    // set the current row is the window's and row/fetchedRow are not filled yet.
    SqlRowWindow window;
    mutable QVariantList row;
    mutable QVariantList fetchedRow;
    mutable bool rowInWindow = false;
    bool rowValid = false;
    QStringList sqlColumns;
    std::vector<int> sqlSizes;
    int selectCount = 0;

    QByteArray longValue;
    bool longNull = true;
    QByteArray longBlock; // the block of ReadLongToBuffer / WriteLongFromBuffer
    bool longBlockHeld = false;
};

void SplitFields2(const QString &text, QString &first, QString &second);
void SplitFields3(const QString &text, QString &first, QString &second, QString &third, QChar separator);

// Clone makes a further object of a table class by its type id; each class registers itself.
using TableFactory = TDbTable *(*)();
void RegisterTableClass(int typeId, TableFactory factory);
