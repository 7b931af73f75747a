// Moves, seeks, positions of TDbTable.
#include "data/db_table.h"

#include "data/catalogue.h"
#include "data/data_log.h"
#include "data/read_failure.h"
#include "data/table_position.h"
#include "platform/message_box.h"

#include <cstring>

namespace {

// Orders by UTF-8 bytes, not by locale: "Z" (5A) comes before "a" (61). When one text is the start
// of the other, the shorter sorts first, so "AB" against "ABC" gives -1.
int CompareBytes(const QString &a, const QString &b) {
    const QByteArray x = a.toUtf8(), y = b.toUtf8();
    const int c = std::memcmp(x.constData(), y.constData(), size_t(std::min(x.size(), y.size())));
    if (c)
        return c;
    return x.size() < y.size() ? -1 : x.size() > y.size() ? 1 : 0;
}

// The moves report engine failures as "no row": nothing above them handles an exception. A file that
// cannot be read (replaced, cut short or damaged while open) is told, naming it.
int MoveFailed(TRecTable &t, const CDaoException &e, const QString &table, const CDaoDatabase *db) {
    qCWarning(lcData).noquote() << "move failed on" << table << e.code() << e.description();
    // Engine errors are shown to the user; other codes go to the log alone. Setting endFlag and
    // returning 0 lets a catch block return this result directly.
    if (e.code() == DaoEngineError)
        ReportCatalogueReadFailure(table, e.description(), db ? db->FileName() : QString());
    t.endFlag = 1;
    return 0;
}

} // namespace

// On the SQL role two flags tell how far the open result reaches: backwardReadable that rows can
// be read towards the start of the range, forwardReadable towards its end. A select of the whole
// range sets both, so a later recfirst or reclast needs no new statement. On the recordset role
// the engine's own cursor is moved.
int TDbTable::recfirst() {
    if (sqlFlag) {
        if (!backwardReadable) {
            SqlText text;
            BuildNavSelect(nullptr, text, wholeRangeKeyParts, 0);
            backwardReadable = forwardReadable = 1;
            const QSqlError err = ExecuteCommand(text);
            if (err.isValid()) {
                ReportOleDbError(err, lastSql, QStringLiteral("recfirst"));
                ReportCatalogueReadFailure(tableName, err.databaseText());
                // With both flags down, the next move selects again instead of reading a result
                // that was never opened.
                backwardReadable = forwardReadable = 0;
                endFlag = 1;
                return 0;
            }
        }
        if (SqlFetch(0)) {
            CopyCurrentKey();
            endFlag = 0;
            return 1;
        }
        endFlag = 1;
        return 0;
    }
    if (!recordset)
        return endFlag = 1, 0;
    try {
        if (recordset->IsEmpty()) {
            endFlag = 1;
            return 0;
        }
        if (!searchKey.isEmpty()) {
            // The search key is sought as an equal match on its leading parts, which lands on the
            // first row of the range. When there is none, the cursor is parked on the table's
            // first row and endFlag tells that the range is empty.
            SetSeekValues(QString(), wholeRangeKeyParts);
            if (recordset->Seek(SeekOp::Equal, seekValues)) {
                endFlag = 0;
                return 1;
            }
            recordset->MoveFirst();
            endFlag = 1;
            return 0;
        }
        recordset->MoveFirst();
        endFlag = 0;
        return 1;
    } catch (const CDaoException &e) {
        return MoveFailed(*this, e, tableName, database);
    }
}

// The mirror of recfirst: it depends on forwardReadable, and reads the result from its end with
// SqlFetch(-1).
int TDbTable::reclast() {
    if (sqlFlag) {
        if (!forwardReadable) {
            SqlText text;
            BuildNavSelect(nullptr, text, wholeRangeKeyParts, 0);
            backwardReadable = forwardReadable = 1;
            const QSqlError err = ExecuteCommand(text, true);
            if (err.isValid()) {
                ReportOleDbError(err, lastSql, QStringLiteral("reclast"));
                ReportCatalogueReadFailure(tableName, err.databaseText());
                backwardReadable = forwardReadable = 0;
                endFlag = 1;
                return 0;
            }
        }
        if (SqlFetch(-1)) {
            CopyCurrentKey();
            endFlag = 0;
            return 1;
        }
        endFlag = 1;
        return 0;
    }
    if (!recordset)
        return endFlag = 1, 0;
    try {
        if (recordset->IsEmpty()) {
            endFlag = 1;
            return 0;
        }
        if (searchKey.isEmpty()) {
            recordset->MoveLast();
            endFlag = 0;
            return 1;
        }
        // The last row of the search range, found directly: no assumption about what sorts last.
        SetSeekValues(QString(), wholeRangeKeyParts);
        // The row found is checked against the range once more before it is accepted.
        if (recordset->Seek(SeekOp::LastEqual, seekValues) && InSearchRange()) {
            endFlag = 0;
            return 1;
        }
        recordset->MoveFirst();
        endFlag = 1;
        return 0;
    } catch (const CDaoException &e) {
        return MoveFailed(*this, e, tableName, database);
    }
}

// On the SQL role a result that does not reach forward is first replaced by one that starts at the
// current row, and then one step is taken in it.
int TDbTable::recnext() {
    if (sqlFlag) {
        if (!forwardReadable) {
            // A result selected backwards ends at rescanBoundary, so rows between the current one
            // and the boundary can still be read from it. With the boundary at "M" and the current
            // row at "K", the next row is in the result; at "M" itself a new select is needed.
            const bool inResult = backwardReadable && CompareBytes(currentOrderText, rescanBoundary) < 0;
            if (!inResult) {
                SqlText text;
                BuildNavSelect(&currentOrderText, text, 99, 1);
                const QSqlError err = ExecuteCommand(text);
                // Mode 1 selects from the current row onwards, so the first row fetched is the
                // current one again. The step to the following row is the SqlFetch(1) further
                // down.
                bool ok = !err.isValid() && SqlFetch(0);
                if (ok && indexNumber != 0 && AfterNextFetch() != 0)
                    ok = false;
                if (ok) {
                    CopyCurrentKey();
                    // The new result begins here; recprev compares against this text to see
                    // whether it may still step back inside it.
                    rescanBoundary = currentOrderText;
                }
                forwardReadable = 1;
                // The new result holds nothing before its first row, so it no longer counts as
                // readable backwards.
                backwardReadable = 0;
                if (!ok) {
                    if (err.isValid())
                        ReportOleDbError(err, lastSql, QStringLiteral("recnext"));
                    ReportCatalogueReadFailure(tableName, err.databaseText());
                    endFlag = 1;
                    return 0;
                }
            }
        }
        if (!SqlFetch(1)) {
            endFlag = 1;
            return 0;
        }
        CopyCurrentKey();
        endFlag = 0;
        return 1;
    }
    return StepRecordset(true);
}

// The mirror of recnext, with mode 2 selecting the rows up to the current one and reading them
// from the end.
int TDbTable::recprev() {
    if (sqlFlag) {
        if (!backwardReadable) {
            // A result selected forwards starts at rescanBoundary. With the boundary at "M" and
            // the current row at "P", the previous row is in the result; at "M" itself it is not.
            const bool inResult = forwardReadable && CompareBytes(currentOrderText, rescanBoundary) > 0;
            if (!inResult) {
                SqlText text;
                BuildNavSelect(&currentOrderText, text, 99, 2);
                const QSqlError err = ExecuteCommand(text, true);
                // The last row of this result is the current one, so SqlFetch(-1) finds it again
                // and SqlFetch(-2) below goes to the row before it.
                bool ok = !err.isValid() && SqlFetch(-1);
                if (ok && indexNumber != 0 && AfterPrevFetch() != 0)
                    ok = false;
                if (ok) {
                    CopyCurrentKey();
                    rescanBoundary = currentOrderText;
                }
                backwardReadable = 1;
                forwardReadable = 0;
                if (!ok) {
                    if (err.isValid())
                        ReportOleDbError(err, lastSql, QStringLiteral("recprev"));
                    ReportCatalogueReadFailure(tableName, err.databaseText());
                    endFlag = 1;
                    return 0;
                }
            }
        }
        if (!SqlFetch(-2)) {
            endFlag = 1;
            return 0;
        }
        CopyCurrentKey();
        endFlag = 0;
        return 1;
    }
    return StepRecordset(false);
}

// One step for both directions on the recordset role. A cursor already past the rows is not moved
// again.
int TDbTable::StepRecordset(bool forward) {
    if (!recordset)
        return endFlag = 1, 0;
    const auto atEnd = [&] { return forward ? recordset->IsEOF() : recordset->IsBOF(); };
    const auto step = [&](bool ahead) { ahead ? recordset->MoveNext() : recordset->MovePrev(); };
    try {
        if (atEnd()) {
            endFlag = 1;
            return 0;
        }
        step(forward);
        // Leaving the rows or the search key's range steps back and ends the run.
        if (atEnd() || (!searchKey.isEmpty() && !InSearchRange())) {
            // Stepping back keeps the cursor on a real row. From the last of three rows, MoveNext
            // reaches the end, MovePrev returns to the third, and the caller gets 0 with endFlag
            // set.
            step(!forward);
            endFlag = 1;
            return 0;
        }
        endFlag = 0;
        return 1;
    } catch (const CDaoException &e) {
        return MoveFailed(*this, e, tableName, database);
    }
}

// Makes forward reading possible without leaving the current row. The recordset role merely checks
// that the cursor is on a row within the range. The SQL role selects from the current row onwards
// unless the open result already serves.
int TDbTable::prerecnext() {
    if (!sqlFlag) {
        if (!recordset || recordset->IsEOF() || (!searchKey.isEmpty() && !InSearchRange())) {
            endFlag = 1;
            return 0;
        }
        endFlag = 0;
        return 1;
    }
    if (forwardReadable)
        return 1;
    // The same test as in recnext: the current row lies before the end of a result selected
    // backwards.
    if (backwardReadable && CompareBytes(currentOrderText, rescanBoundary) < 0)
        return 1;
    SqlText text;
    BuildNavSelect(&currentOrderText, text, 99, 1);
    const QSqlError err = ExecuteCommand(text);
    if (err.isValid() || !SqlFetch(0)) {
        if (err.isValid())
            ReportOleDbError(err, lastSql, QStringLiteral("prerecnext"));
        ReportCatalogueReadFailure(tableName, err.databaseText());
        endFlag = 1;
        return 0;
    }
    CopyCurrentKey();
    // The result now starts at the current row, so the boundary and both flags must change
    // together; recnext and recprev judge the result by all three.
    rescanBoundary = currentOrderText;
    forwardReadable = 1;
    backwardReadable = 0;
    return 1;
}

// The counterpart of prerecnext for reading backwards; the result then ends at the current row.
int TDbTable::prerecprev() {
    if (!sqlFlag) {
        if (!recordset || recordset->IsBOF() || (!searchKey.isEmpty() && !InSearchRange())) {
            endFlag = 1;
            return 0;
        }
        endFlag = 0;
        return 1;
    }
    if (backwardReadable)
        return 1;
    // Past the start of a result selected forwards, the earlier rows are still held in it.
    if (forwardReadable && CompareBytes(currentOrderText, rescanBoundary) > 0)
        return 1;
    SqlText text;
    BuildNavSelect(&currentOrderText, text, 99, 2);
    const QSqlError err = ExecuteCommand(text, true);
    if (err.isValid() || !SqlFetch(-1)) {
        if (err.isValid())
            ReportOleDbError(err, lastSql, QStringLiteral("prerecprev"));
        ReportCatalogueReadFailure(tableName, err.databaseText());
        endFlag = 1;
        return 0;
    }
    CopyCurrentKey();
    rescanBoundary = currentOrderText;
    backwardReadable = 1;
    forwardReadable = 0;
    return 1;
}

// Mode 0 seeks an equal key and mode 1 the first row at or after it. keyParts limits how many
// parts of the key take part, and zero is replaced by the 99 which the moves also pass.
int TDbTable::dbseek(const QString &key, int mode, int keyParts, int) {
    if (keyParts == 0)
        keyParts = 99;
    if (sqlFlag) {
        SqlText text;
        BuildNavSelect(&key, text, keyParts, mode);
        if (text.isEmpty())
            return 0;
        const QSqlError err = ExecuteCommand(text);
        // The statement has replaced the former result, so neither flag may survive, whether it
        // succeeded or not.
        backwardReadable = forwardReadable = 0;
        if (err.isValid()) {
            ReportOleDbError(err, lastSql, QStringLiteral("dbseek"));
            ReportCatalogueReadFailure(tableName, err.databaseText());
            return 0;
        }
        if (!SqlFetch(0))
            return 0;
        ReadRecord();
        CopyCurrentKey();
        rescanBoundary = currentOrderText;
        // A mode 1 result continues past the row found, so recnext can read on in it. After
        // another mode the next move selects afresh from currentOrderText.
        forwardReadable = mode == 1 ? 1 : 0;
        // A seek at or after a key lands on the first row that passes the filters, as on a file
        // catalogue.
        if (mode == 1 && (!secondaryFilter.isEmpty() || !whereUsedTarget.isEmpty()) && RecordFilter() != 0)
            return recnext();
        return 1;
    }
    if (!recordset)
        return 0;
    try {
        SetSeekValues(key, keyParts);
        if (mode == 0)
            return recordset->Seek(SeekOp::Equal, seekValues) ? 1 : 0;
        if (mode != 1)
            return 0;
        if (!recordset->Seek(SeekOp::GreaterEqual, seekValues)) {
            if (recordset->IsEmpty())
                return 0;
            recordset->MoveFirst();
        }
        if ((!secondaryFilter.isEmpty() || !whereUsedTarget.isEmpty()) && RecordFilter() != 0)
            return recnext();
        return 1;
    } catch (const CDaoException &e) {
        if (e.code() == DaoEngineError)
            ReportCatalogueReadFailure(tableName, e.description(),
                                       database ? database->FileName() : QString());
        else
            ReportDao(e, QStringLiteral("Seek error on table %1").arg(tableName));
        return 0;
    }
}

// The SQL role names the row by its key text, the recordset role by an engine bookmark; the
// argument of the other role is left untouched. A null pointer stores the position in the table
// itself, where gotorec with a null pointer looks for it.
int TDbTable::GetBookmark(QString *key, QVariant *bookmark, qint32 *) {
    if (sqlFlag) {
        const QString text = FirstKeysText();
        CopyCurrentKey();
        (key ? *key : savedPositionText) = text;
        return 1;
    }
    if (!recordset)
        return 0;
    try {
        (bookmark ? *bookmark : daoBookmark) = recordset->GetBookmark();
        return 1;
    } catch (const CDaoException &) {
        return 0;
    }
}

int TDbTable::gotorec(const QString *key, const QVariant *bookmark, const qint32 *) {
    if (sqlFlag) {
        const QString k = key ? *key : savedPositionText;
        SqlText text;
        BuildKeyedSelect(text, k);
        const QSqlError err = ExecuteCommand(text);
        // The keyed result is for finding this row, not for moving on. With both flags down, the
        // next recnext or recprev selects from currentOrderText, which CopyCurrentKey refreshes
        // below.
        backwardReadable = forwardReadable = 0;
        if (err.isValid()) {
            ReportOleDbError(err, lastSql, QStringLiteral("gotorec"));
            ReportCatalogueReadFailure(tableName, err.databaseText());
            return 0;
        }
        if (!SqlFetch(0))
            return 0;
        CopyCurrentKey();
        rescanBoundary = currentOrderText;
        return 1;
    }
    if (!recordset)
        return 0;
    try {
        recordset->SetBookmark(bookmark ? *bookmark : daoBookmark);
        return 1;
    } catch (const CDaoException &e) {
        qCWarning(lcData).noquote() << "gotorec failed on" << tableName << e.description();
        return 0;
    }
}

// Puts this table on the row that the other table stands on. The SQL role needs just the other's
// key text. The recordset role seeks through its present index and then looks for the exact row.
int TDbTable::seekequivalent(TDbTable &other) {
    if (sqlFlag) {
        const QString key = other.FirstKeysText();
        SqlText text;
        BuildKeyedSelect(text, key);
        const QSqlError err = ExecuteCommand(text);
        backwardReadable = forwardReadable = 0;
        if (err.isValid()) {
            ReportOleDbError(err, lastSql, QStringLiteral("seekequivalent"));
            ReportCatalogueReadFailure(tableName, err.databaseText());
            return 0;
        }
        if (!SqlFetch(0))
            return 0;
        CopyCurrentKey();
        rescanBoundary = currentOrderText;
        return 1;
    }
    if (!recordset)
        return 0;
    QStringList k;
    for (int i = 0; i < 5; ++i) {
        auto *b = dynamic_cast<TTextBinder *>(other.Binder(i));
        if (b)
            b->Get();
        // A binder that is not a text binder gives an empty part, so k has five entries in any
        // case and the indexing below stays in range.
        k << (b ? b->Text() : QString());
    }
    QStringList values;
    // Each index is sought by its own columns, taken from the other table's first five binders. An
    // index not listed here cannot be sought, so the table goes to its first row and 0 is
    // returned.
    switch (indexNumber) {
    case 0:
        values = {k[0], k[1]};
        break;
    case 1:
        values = {k[2], k[3]};
        break;
    case 2:
        values = {k[4]};
        break;
    case 3:
        values = {k[1]};
        break;
    default:
        recfirst();
        return 0;
    }
    try {
        if (!recordset->Seek(SeekOp::Equal, values)) {
            recfirst();
            return 0;
        }
        // Several rows can share the sought value. With index 3 the seek uses k[1] alone, so the
        // walk goes on until columns 0 and 1 equal both k[0] and k[1].
        while (!recordset->IsEOF()) {
            if (QString::fromUtf8(recordset->Bytes(0)) == k[0] &&
                QString::fromUtf8(recordset->Bytes(1)) == k[1])
                return 1;
            recordset->MoveNext();
        }
        return 0;
    } catch (const CDaoException &e) {
        return MoveFailed(*this, e, tableName, database);
    }
}

// ---- saved positions

void TDbTable::SavePosition(TablePosition &out) {
    // The search range, filters and long value are saved along with the row, because
    // RestorePosition must put the range back before it can return to the row.
    out.searchKey = searchKey;
    out.secondarySearch = secondarySearch;
    out.wholeRangeKeyParts = wholeRangeKeyParts;
    out.itemGroupFlag = itemGroupFlag;
    out.strictSerialFlag = strictSerialFlag;
    out.secondaryFilter = secondaryFilter;
    out.whereUsedTarget = whereUsedTarget;
    out.endFlag = endFlag;
    out.longValue = longValue;
    out.longNull = longNull;
    out.hasRow = false;
    if (sqlFlag) {
        // The SQL role needs a fetched row to name; without one, rowKey is not set and
        // RestorePosition does not try to find it.
        out.hasRow = rowValid;
        if (rowValid)
            out.rowKey = FirstKeysText();
    } else if (recordset && !recordset->IsEOF() && !recordset->IsBOF()) {
        try {
            out.bookmark = recordset->GetBookmark();
            // Set after the bookmark was obtained, so an exception leaves hasRow false.
            out.hasRow = true;
        } catch (const CDaoException &) {
        }
    }
}

// Returns whether the row was found and read again. The range, filters, endFlag and long value are
// put back even when it was not.
bool TDbTable::RestorePosition(const TablePosition &in) {
    StoreSearchKey(in.searchKey);
    secondarySearch = in.secondarySearch;
    wholeRangeKeyParts = in.wholeRangeKeyParts;
    itemGroupFlag = in.itemGroupFlag;
    strictSerialFlag = in.strictSerialFlag;
    secondaryFilter = in.secondaryFilter;
    whereUsedTarget = in.whereUsedTarget;
    // The next move selects afresh from the row put back, within the range put back.
    backwardReadable = forwardReadable = 0;
    currentOrderText.clear();
    rescanBoundary.clear();
    // gotorec receives both forms of the position and uses the one of its role. Nothing is tried
    // on a closed table or for a position saved without a row.
    const bool back = in.hasRow && openFlag && gotorec(&in.rowKey, &in.bookmark, nullptr) && ReadRecord();
    // These come last, so that nothing the move and the reading above do to them remains.
    endFlag = in.endFlag;
    longValue = in.longValue;
    longNull = in.longNull;
    return back;
}
