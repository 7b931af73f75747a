// Serial ranges and model lists ASSYPARTSN of structure lines.
#pragma once

#include "data/tables/keyed_range_table.h"

class TAssyPartSnTable : public TKeyedRangeTable {
public:
    TAssyPartSnTable();
    int BindColumns() override { return BindRange(1, 10); }
    void BuildNavSelect(const QString *orderText, SqlText &out, int keyParts, int direction) override;
    void SetSeekValues(const QString &key, int keyParts) override;

    // ITEM_NO, then "|" POS_NO when set, then with POS2 (when set) "|" POS2 ("||" without POS_NO).
    void GetItemKey(QString &out, bool withPos2) const;

    QString FromSn() const { return Text(8); }
    QString ToSn() const { return Text(9); }
    QString Model() const { return Text(10); }

    // Set by callers while they look a line up: the item key carries POS2.
    qint32 pos2InItemKey = 0;

protected:
    QStringList OrderColumns() const override;
    QStringList RangeColumns() const override { return OrderColumns().mid(0, 2); }
};
