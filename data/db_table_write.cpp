// Row writes, locks and whole-table queries of TDbTable.
#include "data/db_table.h"

#include "data/catalogue.h"
#include "data/data_log.h"
#include "data/write_transaction.h"
#include "platform/message_box.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>

#include <sqlite3.h>

namespace {

// What a column of a row written on the SQL role is sent as: a column the row leaves without a value is
// sent as ''. A cleared text binder holds a null string, which the driver sends as NULL (a NOT NULL key
// column then refuses the row).
QVariant Written(const SqlRowWindow &window, int column, const QVariant &value) {
    if (value.isNull())
        return QVariant(QString(QLatin1String("")));
    // The value is tested again after conversion, since Bindable can itself yield a null string.
    const QVariant bound = window.Bindable(column, value);
    if (bound.typeId() == QMetaType::QString && bound.toString().isNull())
        return QVariant(QString(QLatin1String("")));
    return bound;
}

} // namespace

// The current row of the SQL role, named by its key columns as fetched (and, for the rest, by
// every other column), so that exactly one row is written.
SqlText TDbTable::RowIdentity() {
    // Builds the condition used by put_recupdate and recdelete. It describes the row by
    // fetchedRow, the values as last read or stored, not by the changed values in row.
    TakeRow();
    const QString table = CatalogueSession.SchemaPrefix + tableName;
    SqlText where;
    where << "ctid = (SELECT ctid FROM " << table << " WHERE ";
    for (int i = 0; i < int(sqlColumns.size()) && i < fetchedRow.size(); ++i) {
        if (i)
            where << " AND ";
        // Key columns are compared as they are written, through Written. The others may hold NULL,
        // which "=" never matches, so they use IS NOT DISTINCT FROM. With four columns and a
        // keyColumnCount of 2, columns 0 and 1 take the first form and 2 and 3 the second.
        if (i < keyColumnCount) {
            where << sqlColumns[i] << " = ";
            where.bind(Written(window, i, fetchedRow[i]));
        } else {
            where << sqlColumns[i] << " IS NOT DISTINCT FROM ";
            where.bind(window.Bindable(i, fetchedRow[i]));
        }
    }
    where << " LIMIT 1)";
    return where;
}

// Inserts the values in row, which the caller must have filled with PutAllColumns. reportInsert
// adds a second report, made before the labelled one.
int TDbTable::SqlInsert(const char *label, bool reportInsert) {
    writeFailure.clear();
    TakeRow();
    const QString table = CatalogueSession.SchemaPrefix + tableName;
    SqlText ins;
    QStringList cols;
    for (int i = 0; i < int(sqlColumns.size()); ++i)
        cols << sqlColumns[i];
    ins << "INSERT INTO " << table << " (" << cols.join(QLatin1Char(',')) << ") VALUES (";
    for (int i = 0; i < cols.size(); ++i) {
        if (i)
            ins << ",";
        // A row shorter than the column list is filled up with missing values, so names and
        // placeholders stay equal in number.
        ins.bind(Written(window, i, i < row.size() ? row[i] : QVariant()));
    }
    ins << ")";
    QSqlQuery q(CatalogueSession.Database());
    q.prepare(ins.text);
    for (int i = 0; i < ins.values.size(); ++i)
        q.bindValue(i, ins.values[i]);
    const bool ok = q.exec();
    // The old result is given up whether the insert succeeded or not; the next move selects again.
    backwardReadable = forwardReadable = 0;
    ReleaseResult();
    if (!ok) {
        if (reportInsert)
            ReportOleDbError(q.lastError(), QStringLiteral("Insert problem"), tableName);
        ReportOleDbError(q.lastError(), QLatin1String(label), tableName);
        return ServerWriteFailed(q.lastError());
    }
    // The stored values become the fetched ones, so that an update or delete that follows can
    // identify the new row.
    fetchedRow = row;
    rowValid = true;
    CopyCurrentKey();
    return 1;
}

// Appends the bound columns as a new row and makes it current. The result is 1 when stored and 0
// when not, with the reason for a refused write in writeFailure.
int TDbTable::put_recappend() {
    if (sqlFlag) {
        if (readOnlyFlag)
            return 0; // opened read-only, as on the Access role
        PutAllColumns();
        return SqlInsert("put_recappend error", true);
    }
    if (!recordset || !recordset->CanUpdate())
        return NotWritable();
    writeFailure.clear();
    try {
        recordset->AddNew();
        // A nonzero result means that a column could not be put, so the row begun is dropped
        // instead of being stored in part.
        if (PutAllColumns() != 0) {
            recordset->CancelUpdate();
            return 0;
        }
        recordset->Update();
        // Update does not move to the row it added; the bookmark of the last change does.
        recordset->SetBookmark(recordset->GetLastModifiedBookmark());
        return 1;
    } catch (const CDaoException &e) {
        recordset->CancelUpdate();
        return WriteFailed(e);
    }
}

// Rewrites all columns of the current row. On the SQL role a row must have been fetched, since its
// old values are what finds it.
int TDbTable::put_recupdate() {
    if (sqlFlag) {
        if (!rowValid || readOnlyFlag)
            return 0;
        writeFailure.clear();
        TakeRow();
        PutAllColumns();
        const QString table = CatalogueSession.SchemaPrefix + tableName;
        SqlText upd;
        upd << "UPDATE " << table << " SET ";
        for (int i = 0; i < int(sqlColumns.size()); ++i) {
            if (i)
                upd << ",";
            upd << sqlColumns[i] << " = ";
            upd.bind(Written(window, i, row[i]));
        }
        // SET uses the new values in row, while this condition uses the old ones in fetchedRow, so
        // a row whose key changes is still found.
        const SqlText id = RowIdentity();
        upd << " WHERE " << id.text;
        // The identity values go after the SET values, as their placeholders do in the text.
        upd.values += id.values;
        QSqlQuery q(CatalogueSession.Database());
        q.prepare(upd.text);
        for (int i = 0; i < upd.values.size(); ++i)
            q.bindValue(i, upd.values[i]);
        if (!q.exec()) {
            ReportOleDbError(q.lastError(), upd.Literal(), QStringLiteral("put_recupdate error"));
            return ServerWriteFailed(q.lastError());
        }
        // The present result holds the old values: the next move re-selects.
        ReleaseResult();
        backwardReadable = forwardReadable = 0;
        // The row now holds the new values; a second update would not find it by the old ones.
        fetchedRow = row;
        CopyCurrentKey();
        rescanBoundary = currentOrderText;
        return 1;
    }
    if (!recordset || !recordset->CanUpdate())
        return NotWritable();
    writeFailure.clear();
    try {
        recordset->Edit();
        if (PutAllColumns() != 0) {
            recordset->CancelUpdate();
            return 0;
        }
        recordset->Update();
        return 1;
    } catch (const CDaoException &e) {
        recordset->CancelUpdate();
        return WriteFailed(e);
    }
}

// Stores numeric columns straight into a row named by bookmark and key, without Edit and Update on
// the current row. Returns 1 when stored, 0 when the write is refused or fails, and -1 when this
// way does not apply, as on the SQL role or when the row was not matched.
int TDbTable::put_numbers(const QVariant &bookmark, const QString &key,
                          const std::vector<const TNumBinder *> &columns) {
    if (sqlFlag)
        return -1;
    if (!recordset || !recordset->CanUpdate())
        return NotWritable();
    bool ok = false;
    const qint64 rowid = bookmark.toLongLong(&ok);
    const QStringList parts = key.split(QLatin1Char('\t'));
    // The key must split at its tabs into exactly keyColumnCount parts: "A", tab, "B" fits a table
    // with two key columns and no other.
    if (!ok || parts.size() != keyColumnCount || int(binders.size()) < keyColumnCount)
        return -1;
    std::vector<std::pair<int, QVariant>> match, values;
    // The key columns are matched besides the row id, so a row that no longer carries this key is
    // not changed.
    for (int i = 0; i < keyColumnCount; ++i)
        match.emplace_back(binders[size_t(i)]->Ordinal() - 1, parts[i]);
    for (const TNumBinder *b : columns)
        values.emplace_back(b->Ordinal() - 1, b->value);
    writeFailure.clear();
    try {
        return recordset->UpdateRow(rowid, match, values) == 1 ? 1 : -1;
    } catch (const CDaoException &e) {
        return WriteFailed(e);
    }
}

// Starts a new row that carries the key last sought. On the recordset role the AddNew stays open
// for recappend to finish; on the SQL role the values wait in the row until it is inserted.
void TDbTable::CopySearchBuffer() {
    // Copied before ClearRecord, so the key does not depend on what clearing leaves.
    const QString key = lastKeyText;
    ClearRecord();
    const QStringList parts = key.split(QLatin1Char('\t'));
    try {
        if (!sqlFlag) {
            if (!recordset)
                return;
            recordset->AddNew();
        }
        // The loop ends at the shortest of the three limits. A key of two parts in a table with
        // three key columns fills the first two and leaves the third as ClearRecord left it.
        for (int i = 0; i < keyColumnCount && i < parts.size() && i < int(binders.size()); ++i) {
            if (auto *t = dynamic_cast<TTextBinder *>(binders[size_t(i)])) {
                t->SetText(parts[i]);
                if (!sqlFlag)
                    t->Put();
            }
        }
        if (sqlFlag)
            PutAllColumns();
    } catch (const CDaoException &e) {
        ReportDao(e, QStringLiteral("CopySearchBuffer error on %1").arg(tableName));
    }
}

// Unlike put_recappend, the recordset role does not put the columns here: it stores what is
// already in the row being edited, such as one begun by CopySearchBuffer.
int TDbTable::recappend() {
    if (sqlFlag) {
        if (readOnlyFlag)
            return 0;
        PutAllColumns();
        return SqlInsert("recappend error", false);
    }
    if (!recordset || !recordset->CanUpdate())
        return 0;
    try {
        // A row already begun must be kept; another AddNew would start over and lose the values
        // put into it.
        if (!recordset->EditMode())
            recordset->AddNew();
        recordset->Update();
        recordset->SetBookmark(recordset->GetLastModifiedBookmark());
        return 1;
    } catch (const CDaoException &e) {
        recordset->CancelUpdate();
        ReportDao(e, QStringLiteral("recappend error on %1").arg(tableName));
        return 0;
    }
}

// Returns 1 once the row is deleted, even when no row is left to stand on; endFlag tells that
// case. A neighbour within the range becomes current where there is one.
int TDbTable::recdelete() {
    if (sqlFlag) {
        if (!rowValid || readOnlyFlag)
            return 0;
        writeFailure.clear();
        const QString table = CatalogueSession.SchemaPrefix + tableName;
        const SqlText id = RowIdentity();
        SqlText del;
        del << "DELETE FROM " << table << " WHERE " << id.text;
        del.values = id.values;
        QSqlQuery q(CatalogueSession.Database());
        q.prepare(del.text);
        for (int i = 0; i < del.values.size(); ++i)
            q.bindValue(i, del.values[i]);
        if (!q.exec()) {
            ReportOleDbError(q.lastError(), del.Literal(), QStringLiteral("recdelete"));
            return ServerWriteFailed(q.lastError());
        }
        // The row that followed the deleted one becomes current, else the one before it; both
        // are selected afresh so that the deleted row never comes back from an old result.
        const QString from = currentOrderText;
        ReleaseResult();
        backwardReadable = forwardReadable = 0;
        rowValid = false;
        SqlText text;
        BuildNavSelect(&from, text, 99, 1);
        // With the row gone, the first row at or after its position is its follower. Of A, B and
        // C, deleting B leads to C; deleting C finds nothing here, and the backward select leads
        // to B.
        bool moved = !ExecuteCommand(text).isValid() && SqlFetch(0);
        if (!moved) {
            text.clear();
            BuildNavSelect(&from, text, 99, 2);
            moved = !ExecuteCommand(text, true).isValid() && SqlFetch(-1);
        }
        if (moved && ReadRecord()) {
            CopyCurrentKey();
            rescanBoundary = currentOrderText;
            return 1;
        }
        endFlag = 1;
        return 1;
    }
    if (!recordset || !recordset->CanUpdate())
        return NotWritable();
    writeFailure.clear();
    try {
        recordset->Delete();
        // The following row is preferred. If it is past the end or outside the search range, the
        // row before is tried, and if that is outside too, the run ends. With B1, B2 and C1 and a
        // range of B, deleting B2 passes C1 and settles on B1.
        recordset->MoveNext();
        if (recordset->IsEOF()) {
            if (recordset->IsEmpty()) {
                endFlag = 1;
                return 1;
            }
            recordset->MovePrev();
            if (searchKey.isEmpty() || InSearchRange())
                return 1;
            endFlag = 1;
            return 1;
        }
        if (searchKey.isEmpty() || InSearchRange())
            return 1;
        recordset->MovePrev();
        if (recordset->IsBOF()) {
            endFlag = 1;
            return 1;
        }
        if (InSearchRange())
            return 1;
        endFlag = 1;
        return 1;
    } catch (const CDaoException &e) {
        return WriteFailed(e);
    }
}

// The row is read first. The recordset role then opens an edit on it, which Unlock drops; the SQL
// role takes no lock and reports success.
int TDbTable::Lock() {
    ReadRecord();
    if (sqlFlag)
        return 1;
    if (!recordset)
        return 0;
    try {
        recordset->Edit();
        return 1;
    } catch (const CDaoException &e) {
        ReportDao(e, QStringLiteral("Lock Error %1").arg(tableName));
        return 0;
    }
}

void TDbTable::Unlock() {
    if (sqlFlag || !recordset)
        return;
    try {
        // Edit comes first so that CancelUpdate has an edit to drop. Nothing is stored.
        recordset->Edit();
        recordset->CancelUpdate();
    } catch (const CDaoException &e) {
        ReportDao(e, QStringLiteral("Unlock Error %1").arg(tableName));
    }
}

// Counts the whole table, whatever search range or filter is set. Zero is returned both for an
// empty table and for a failed count.
qint64 TDbTable::GetRecordCount() {
    if (sqlFlag) {
        // A second try when the first found the connection lost: the session connects again.
        for (int attempt = 0; attempt < 2; ++attempt) {
            QSqlQuery q(CatalogueSession.Database());
            if (q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + CatalogueSession.SchemaPrefix + tableName) &&
                q.next())
                return q.value(0).toLongLong();
        }
        return 0;
    }
    CDaoDatabase *db = database && database->IsOpen() ? database : DbHandle(0);
    if (!db)
        return 0;
    try {
        // A recordset of its own leaves the table's current row where it is.
        CDaoRecordset rs(db);
        QString quoted = tableName;
        // A quote inside a quoted SQL name is written twice: a"b becomes a""b.
        quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
        rs.OpenDynaset(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(quoted));
        rs.MoveFirst();
        return rs.Value(0).toLongLong();
    } catch (const CDaoException &) {
        return 0;
    }
}

// The SQL role finds the value with one select and does not use continueFlag. The recordset role
// reads row by row, from the first row, or from the current row when continueFlag is set.
int TDbTable::Locate(const QString &value, int continueFlag, int ordinal) {
    if (sqlFlag) {
        TFieldBinder *b = Binder(ordinal - 1);
        if (!b)
            return 0;
        SqlText text;
        text << "SELECT " << columnList << CatalogueSession.SchemaPrefix << tableName << " WHERE "
             << b->Name() << " = ";
        text.bind(value);
        const QSqlError err = ExecuteCommand(text);
        backwardReadable = forwardReadable = 0;
        if (err.isValid()) {
            ReportOleDbError(err, lastSql, QStringLiteral("Locate"));
            return 0;
        }
        if (!SqlFetch(0) || !ReadRecord())
            return 0;
        CopyCurrentKey();
        rescanBoundary = currentOrderText;
        return 1;
    }
    if (continueFlag == 0) {
        if (typeId != 14)
            ResetSearch();
        if (!recfirst())
            return 0;
    }
    QString text;
    // The row at hand is tested before any move. The comparison is exact, case included, and a
    // column whose text cannot be had counts as no match.
    for (;;) {
        if (GetColumnText(ordinal, text) == 0 && text == value)
            return 1;
        if (!recnext())
            return 0;
    }
}

// Checks from the outside in, the folder, then the file, then the table, and names the first
// obstacle. An empty string means that none was found, and NotWritable and WriteFailed then supply
// a text of their own.
QString TDbTable::WhyReadOnly() const {
    if (sqlFlag || !database)
        return {};
    const QFileInfo file(database->FileName());
    // The engine writes its journal beside the file: a folder that takes no new file takes no change.
    const QString folder = QDir::toNativeSeparators(file.absolutePath());
    if (!QFileInfo(file.absolutePath()).isWritable())
        return QStringLiteral("the folder %1 is read-only").arg(folder);
    if (!file.isWritable() || database->IsReadOnly())
        return QStringLiteral("the file %1 is write-protected").arg(file.fileName());
    if (readOnlyFlag)
        return QStringLiteral("the table %1 is open for reading only").arg(tableName);
    return {};
}

// Records the reason without showing it, and returns 0 so that a caller can return the call
// itself.
int TDbTable::NotWritable() {
    writeFailure = WhyReadOnly();
    if (writeFailure.isEmpty())
        writeFailure = QStringLiteral("the table %1 is open for reading only").arg(tableName);
    return 0;
}

int TDbTable::WriteFailed(const CDaoException &e) {
    const QString file = database ? QFileInfo(database->FileName()).fileName() : tableName;
    qCWarning(lcData).noquote() << "write failed on" << tableName << e.code() << e.description();
    // SQLite keeps the primary code in the low byte of an extended one: 1032 & 0xff is 8,
    // SQLITE_READONLY. So the extended forms reach the same case.
    switch (e.engineCode() & 0xff) {
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
        writeFailure = WhyReadOnly();
        break;
    default:
        writeFailure.clear();
        break;
    }
    // Reached for other codes, and also when no write protection was found; the text is then made
    // from the engine's code and description.
    if (writeFailure.isEmpty())
        writeFailure = FileWriteFailureText(e.engineCode(), file, e.description());
    // With reportWrites off, the caller can still find the reason in writeFailure.
    if (reportWrites)
        ShowMessageBox(QStringLiteral("The change could not be stored: %1.").arg(writeFailure),
                       MB_OK | MB_ICONEXCLAMATION);
    return 0;
}

// For a write turned down before it reaches the engine; the reason is recorded, logged and shown
// as in WriteFailed.
int TDbTable::RefuseWrite(const QString &why) {
    writeFailure = why;
    qCWarning(lcData).noquote() << "write refused on" << tableName << ":" << why;
    if (reportWrites)
        ShowMessageBox(QStringLiteral("The change could not be stored: %1.").arg(writeFailure),
                       MB_OK | MB_ICONEXCLAMATION);
    return 0;
}

// Records and logs the reason but shows nothing; the callers have already passed the error to
// ReportOleDbError.
int TDbTable::ServerWriteFailed(const QSqlError &error) {
    writeFailure = ServerWriteFailureText(error, tableName);
    qCWarning(lcData).noquote() << "write failed on" << tableName << error.nativeErrorCode()
                                << error.databaseText();
    return 0;
}
