// SSEDRAW: the drawing pages of an assembly with their hotspots and redlines. The rows of one page
// form an item group: while a serial variant is wanted, a page shows its row of that variant, else
// its row without one, and a page with neither is passed over.
#pragma once

#include "data/applicability.h"
#include "data/shared_tables.h"
#include "data/tables/keyed_table.h"

class TAssyDrawTable : public TKeyedTable {
public:
    TAssyDrawTable();

    int BindColumns() override;
    void BuildLongSelect(SqlText &out, int ordinal) override;
    int recfirst() override;
    int reclast() override;
    int recnext() override;
    int recprev() override;
    int dbseek(const QString &key, int mode, int keyParts, int reserved = 0) override;

    void GetApplicability(QString &from, QString &to, QString &model);
    bool HasApplicability() const;
    void GetApplicabilityText(QString &out) const;
    int TestApplicability(const QString &from, const QString &to, const QString &model) const;
    // The position includes the serial and model filter.
    void SavePosition(TablePosition &out) override;
    bool RestorePosition(const TablePosition &in) override;

    ApplicabilityFilter filter;

protected:
    std::vector<Column> ColumnsToBind() const override;
    QStringList OrderColumns() const override;
    int SearchColumns() const override { return 2; }
    QString KeyPart(const QString &column, const QString &value) const override;

private:
    bool Wanted() const { return itemGroupFlag && !secondarySearch.isEmpty(); }
    // The variant wanted: the first four characters of the secondary search text, as for the lines.
    QString Variant() const { return secondarySearch.left(4); }
    bool Shows(); // the current row is the wanted variant or a generic page row
    int GroupRule();
    QString from_, to_, model_;
};

// Set when SSEDRAW has the three applicability columns (15 columns).
extern bool SseDrawHasApplicabilityColumns;
