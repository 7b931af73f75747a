// Common ground of the structure-lines tables PCSSSE and SSESSE: the seven key columns and the child
// columns (ordinals 1 to 10 in both), their SQL texts, seek values, and the item-group variant
// choice (one row per item for the serial variant on view) with the applicability filter.
#pragma once

#include "data/applicability.h"
#include "data/db_table.h"

class TLinesTable : public TDbTable {
public:
    TLinesTable();

    int recfirst() override;
    int reclast() override;
    int recnext() override;
    int recprev() override;
    int dbseek(const QString &key, int mode, int keyParts, int reserved = 0) override;
    int InSearchRange() override;
    int RecordFilter() override;
    void CopyCurrentKey() override;
    void SetSeekValues(const QString &key, int keyParts) override;
    void SavePosition(TablePosition &out) override;
    bool RestorePosition(const TablePosition &in) override;
    void BuildOpenSelect(SqlText &out) override;
    void BuildKeyedSelect(SqlText &out, const QString &key) override;
    void BuildNavSelect(const QString *orderText, SqlText &out, int keyParts, int mode) override;

    // ITEM_NO, "|" POS_NO when set, "|" POS2 when wanted and set ("||" before it without POS_NO).
    int GetItemKey(QString &out, bool withPos2);
    // 0 when the current row applies (or an applicable row was reached), 1 when none was found.
    // mode 0 test only, 1 forward, 2 backward, 3 forward within the item of the starting row.
    int SkipInapplicable(int mode);
    // Whether the current row (already read) applies under the filter the moves test.
    virtual bool RowApplies() = 0;
    virtual bool IsFilterActive() const = 0;

    void SetItemGroupFlag(bool on) { itemGroupFlag = on ? 1 : 0; }
    void SetStrictSerial(bool on) { strictSerialFlag = on ? 1 : 0; }
    void SetPos2InItemKey(bool on) { pos2InItemKey = on; }
    bool Pos2InItemKey() const { return pos2InItemKey; }
    bool StrictSerial() const { return strictSerialFlag != 0; }
    bool ItemGroupFlag() const { return itemGroupFlag != 0; }
    const QStringList &SeekValues() const { return seekValues; }
    const QString &LastKeyText() const { return lastKeyText; }
    const QString &WantedVariant() const { return secondarySearch; }

    TTextBinder FACTNO, ASSY_NO, DPAGE, ITEM_NO, POS_NO, POS2, SN_NO, FACTNOCHIL, PCS_NO, SN_NO_CHIL;

protected:
    int BindLineColumns();
    QString Wanted() const { return secondarySearch.left(4); }
    QString GroupKey();
    bool VariantMoves() const { return itemGroupFlag && !secondarySearch.isEmpty(); }
    int SkipOtherVariants(bool forward, const QString &column);
    QString OrderBy() const;
    int ApplyGroupRule();

    bool pos2InItemKey = false;
    QString wantedPos2;
};

// An item text ITEM_NO|POS_NO|POS2 split into its three parts.
void SplitItemText(const QString &text, QString &item, QString &pos, QString &pos2);
