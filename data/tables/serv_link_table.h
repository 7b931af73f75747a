// Links SERV_LINK from assembly items to places in service manuals, optionally with applicability.
#pragma once

#include "data/applicability.h"
#include "data/tables/keyed_range_table.h"

// SERV_LINK has the from-serial, to-serial and model columns (set when it is bound).
extern bool ServLinkHasApplicability;

class TServLinkTable : public TKeyedRangeTable {
public:
    TServLinkTable();
    int BindColumns() override;

    void GetApplicability(QString &from, QString &to, QString &model);
    int TestApplicability(const QString &from, const QString &to, const QString &model) const {
        return ::TestApplicability(filter, from, to, model);
    }
    bool IsFilterActive() const { return filter.IsActive(); }
    // The position includes the serial and model filter.
    void SavePosition(TablePosition &out) override;
    bool RestorePosition(const TablePosition &in) override;

    QString FactNo() const { return Text(1); }
    QString AssyNo() const { return Text(2); }
    QString ItemNo() const { return Text(3); }
    QString PosNo() const { return Text(4); }
    QString MasterFactNo() const { return Text(5); }
    QString Code() const { return Text(6); }
    QString Topic() const { return Text(7); }

    ApplicabilityFilter filter;

protected:
    QStringList OrderColumns() const override;
    QStringList RangeColumns() const override { return OrderColumns().mid(0, 2); }

private:
    // The catalogue's name of the column at ordinal when it is plain, else the expected one.
    QString OrderName(int ordinal, const QString &expected) const;
};
