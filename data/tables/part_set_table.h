// Set members SETS: index 0 from a set to its members, index 1 from a member to its sets.
#pragma once

#include "data/tables/keyed_range_table.h"

class TPartSetTable : public TKeyedRangeTable {
public:
    TPartSetTable();

    int BindColumns() override;

    // Follows a path of "@"-introduced ITEM_SET values from the set part key (FACTNO, tab, PCS_NO);
    // 1 when every step was found, the table then standing on the last step's row.
    int FindSetLink(const QString &key, const QString &path, const QString &extra = {});

    QString FactNo() const { return Text(1); }
    QString PartNo() const { return Text(2); }
    QString ItemSet() const { return Text(3); }
    QString Descr() const { return Text(4); }
    QString Spec() const { return Text(5); }
    QString Qty() const { return Text(6); }
    // The member's manufacturer (FACTNO in tables without FCHIL) and number.
    QString Fchil() const { return Text(FchilSlot); }
    QString PcsLink() const { return Text(PcsLinkSlot); }

protected:
    QStringList OrderColumns() const override;
    QStringList RangeColumns() const override;
    void NormalizeKey(QStringList &parts) const override;

private:
    static constexpr int FchilSlot = 10, PcsLinkSlot = 11;
};
