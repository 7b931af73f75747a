// Where a shared table object stands: its search range, its row, its filters and the long value last
// read. Every reader of the open catalogue uses the same objects (TabSseDraw, TabPcsSse1, ...); a reader
// that walks one to read other rows does it under a TablePositionGuard, so that a reader who left the
// table on a row (the page shown, the line being resolved) finds it there again.
#pragma once

#include "data/applicability.h"
#include "data/rec_table.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

class TDbTable;

struct TablePosition {
    // The search range and the moves' rules.
    QString searchKey, secondarySearch;
    int wholeRangeKeyParts = 0;
    int itemGroupFlag = 0, strictSerialFlag = 0;
    // The filters.
    QString secondaryFilter, whereUsedTarget;
    bool hasApplicability = false;
    ApplicabilityFilter applicability;
    bool pos2InItemKey = false;
    QString wantedPos2;
    // The row: its key text (server role) or bookmark (file role); none when the table stood on no row.
    bool hasRow = false;
    QString rowKey;
    QVariant bookmark;
    int endFlag = 0;
    QByteArray longValue;
    bool longNull = true;
};

// Saves where the table stands when made and puts it back when it goes, whatever the exit: a walk of
// another page or row between the two leaves nothing behind. A null table is allowed (nothing to do), and
// a table destroyed meanwhile (the catalogue closed under a dialog) is left alone.
class TablePositionGuard {
public:
    explicit TablePositionGuard(TDbTable *table);
    ~TablePositionGuard();
    TablePositionGuard(const TablePositionGuard &) = delete;
    TablePositionGuard &operator=(const TablePositionGuard &) = delete;

private:
    TableHandle<TDbTable> table_;
    TablePosition saved_;
};
