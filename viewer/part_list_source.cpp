/*
 * Answers the questions of the parts-list pane with queries on the catalogue, the shared table
 * objects and the open shopping list. Walking an assembly with ForEachLine first loads flags for
 * all its parts in a few joined queries; the lookups for single cells then answer from these sets,
 * and a part outside them costs a query of its own. The sets hold the last assembly walked, so
 * walk the lines before asking about their parts. A failed query raises no error: the caller gets
 * the same answer as for no data.
 */
#include "viewer/part_list_source.h"

#include "data/catalogue.h"
#include "data/catalogue_rows.h"
#include "data/lookups.h"
#include "data/shared_tables.h"
#include "data/tables/assy_part_table.h"
#include "data/tables/remarks_table.h"
#include "data/tables/shop_list_table.h"
#include "shopping/list_commands.h"

#include <QSet>

#include <array>

namespace {

// A row shorter than expected gives an empty text, so callers may ask for columns that an older
// table layout lacks.
QString CellText(const QVariantList &row, int i) {
    return i < row.size() ? row[i].toString() : QString();
}

QString Tab(const QString &a, const QString &b) {
    return a + QLatin1Char('\t') + b;
}

// arg replaces every %1 in the statement, so a join may name several tables with the one prefix.
// Values belong in the ? places and must not be pasted into the text, where a percent sign and
// digit could be taken for a marker.
CatalogueRows Query(const QString &sqlWithPrefix, const QStringList &values) {
    return QueryCatalogue(sqlWithPrefix.arg(CatalogueSession.SchemaPrefix), values);
}

// A query that fails counts as no row.
bool AnyRow(const QString &sql, const QStringList &values) {
    const CatalogueRows r = Query(sql, values);
    return r.ok && !r.rows.empty();
}

// A SETS row in the order TPartListRow::FillFromSetMember reads it.
QStringList SetsColumns(const QVariantList &row) {
    // With 8 or 9 columns the member's manufacturer stands in column 6 and its number in 7. Any
    // other layout has no manufacturer column: the number is read from 6 and the set's own
    // manufacturer, column 0, stands in. A row F1, S1, four more cells, P9 thus ends in F1, P9.
    const int count = int(row.size());
    const bool fchil = count == 8 || count == 9;
    QStringList out;
    for (int i = 0; i < 6; ++i)
        out << CellText(row, i);
    out << (fchil ? CellText(row, 6) : CellText(row, 0)) << CellText(row, fchil ? 7 : 6);
    // Only the widest layout has a ninth cell, so the result has 8 or 9 entries.
    if (count == 9)
        out << CellText(row, 8);
    return out;
}

class CatalogueSource final : public PartListSource {
public:
    // The wider layout is tested first and wins if both flags are set.
    int SerialVariant() override {
        return CatalogueTableFlags.searchSnSixColumns ? 6 : CatalogueTableFlags.searchSnFiveColumns ? 5 : 0;
    }
    bool Multilingual() override { return CatalogueTableFlags.Has(CatDict); }
    bool HasInternoTable() override { return CatalogueTableFlags.Has(CatInterno); }
    bool RecommendedOpen() override { return CatalogueTableFlags.Has(CatRecomParts); }
    bool SetRemarkColumns() override {
        if (setColumns < 0) {
            // The condition is true for no row, so the query costs little and still reports the
            // table's columns. The count is kept; a failure is kept as 0 and not asked again.
            const CatalogueRows r = Query(QStringLiteral("SELECT * FROM %1SETS WHERE 1 = 0"), {});
            setColumns = r.ok ? int(r.columns.size()) : 0;
        }
        return setColumns == 9;
    }
    int DataLanguage() override { return PartListDataLanguage; }

    // Each line is handed over in the one PartListRow object, which the next line overwrites: a
    // callback that wants to keep a row must copy it.
    void ForEachLine(const QString &itemKey, const std::function<bool(const TPartListRow &)> &each) override {
        // Runs before the first callback, since the callback may already ask for the flags of its
        // row's part.
        Prefetch(itemKey);
        TPartList list;
        if (!list.Open(itemKey))
            return;
        const bool filter = TabPcsSse1 && TabPcsSse1->IsFilterActive();
        do {
            PartListRow.FillFromLink(list);
            // Only lines flagged AHasOpt are tested; the others always pass. The test reads the
            // row's serial range and model, so the row must be filled first. In a do loop,
            // continue still runs recnext, so a rejected line does not stop the walk.
            if (filter && list.Flag(TPartList::AHasOpt) &&
                !TabPcsSse1->TestApplicability(PartListRow.FromSerial, PartListRow.ToSerial,
                                               PartListRow.Model))
                continue;
            if (!each(PartListRow))
                break;
        } while (list.recnext());
    }

    std::vector<PartListMember> SetMembers(const QString &parentKey, const QString &setKey) override {
        std::vector<PartListMember> out;
        const CatalogueRows r =
            Query(QStringLiteral("SELECT * FROM %1SETS WHERE FACTNO = ? AND PCS_NO = ? ORDER BY ITEM_SET"),
                  {setKey.section(QLatin1Char('\t'), 0, 0), setKey.section(QLatin1Char('\t'), 1, 1)});
        if (!r.ok)
            return out;
        for (const QVariantList &row : r.rows) {
            // From here on entries 6 and 7 are the member's manufacturer and number, whatever the
            // layout of the table.
            const QStringList sets = SetsColumns(row);
            PartListMember m;
            m.IsSet = m.Row.FillFromSetMember(parentKey, sets) != 0;
            m.SetFactNo = sets.value(6);
            // This costs one query per member, so it is skipped when there is no table of
            // recommended parts or the member has no number.
            if (RecommendedOpen() && !sets.value(7).isEmpty()) {
                const CatalogueRows p =
                    Query(QStringLiteral("SELECT ISSET FROM %1PCS WHERE FACTNO = ? AND PCS_NO = ?"),
                          {sets.value(6), sets.value(7)});
                const QString isSet = p.ok && !p.rows.empty() ? CellText(p.rows[0], 0) : QString();
                m.HasRecommended = isSet.startsWith(QLatin1Char('R')) || isSet.startsWith(QLatin1Char('B'));
            }
            out.push_back(std::move(m));
        }
        return out;
    }

    std::vector<PartListRecommended> Recommended(const QString &factNo, const QString &partNo) override {
        std::vector<PartListRecommended> out;
        if (!RecommendedOpen())
            return out;
        const QString key = Tab(factNo, partNo);
        // An empty answer without a query needs all three: the list of parts with recommendations
        // was read, this part belongs to the prefetched assembly, and it is not in that list. A
        // set member outside the assembly's lines fails the second test and is queried.
        if (recommendedKnown && prefetched.contains(key) && !recommendedParts.contains(key))
            return out;
        // The left join keeps a recommendation whose part is not in PCS; its joined columns are
        // then empty, which is how PartFound below becomes false.
        const CatalogueRows r =
            Query(QStringLiteral("SELECT R.SEQ_NO, R.QTY, R.FCHIL, R.PCS_LINK, P.PCS_NO, "
                                 "P.DESCR, P.SPEC FROM %1RECOMPARTS R LEFT JOIN %1PCS P ON "
                                 "P.FACTNO = R.FCHIL AND P.PCS_NO = R.PCS_LINK WHERE "
                                 "R.FACT_NO = ? AND R.PCS_NO = ? ORDER BY R.SEQ_NO"),
                  {factNo, partNo});
        if (!r.ok)
            return out;
        const bool dict = Multilingual();
        for (const QVariantList &row : r.rows) {
            PartListRecommended p;
            p.SeqNo = CellText(row, 0);
            p.Qty = CellText(row, 1);
            p.FactNo = CellText(row, 2);
            p.PartNo = CellText(row, 3);
            p.PartFound = !CellText(row, 4).isEmpty();
            p.Description = dict ? DescriptionWords(CellText(row, 5), 0) : CellText(row, 5);
            p.Spec = dict ? SpecificationWords(CellText(row, 6), 0) : CellText(row, 6);
            out.push_back(std::move(p));
        }
        return out;
    }

    bool ShoppingListOpen() override { return TabShopList != nullptr; }
    bool InShoppingList(const QString &factNo, const QString &partNo) override {
        return TabShopList && FindShopListItem(Tab(factNo, partNo), false);
    }
    // The parts of the last assembly filled answer from its prefetched flags.
    bool HasInterno(const QString &factNo, const QString &partNo) override {
        // The table test comes first because a part that was not prefetched would otherwise lead
        // to a query on a table the catalogue does not have.
        return HasInternoTable() && Has(Interno, factNo, partNo);
    }
    bool HasXref(const QString &factNo, const QString &partNo) override { return Has(Xref, factNo, partNo); }
    bool HasNote(const QString &factNo, const QString &partNo) override { return Has(Note, factNo, partNo); }
    // The column counts from 0 over all columns of SPECIAL; one past the end gives an empty text.
    QString SpecialField(const QString &factNo, const QString &partNo, int column) override {
        if (!CatalogueTableFlags.Has(CatSpecial))
            return {};
        const CatalogueRows r = Query(
            QStringLiteral("SELECT * FROM %1SPECIAL WHERE FACTNO = ? AND PCS_NO = ?"), {factNo, partNo});
        return r.ok && !r.rows.empty() ? CellText(r.rows[0], column) : QString();
    }
    QString DictText(const QString &code, int language) override { return GetDictText(code, language); }
    QString FormatPartNo(const QString &partNo, const QString &factNo) override {
        return FormatByTemplate(partNo, factNo);
    }

    bool DeleteFromShoppingList(const QString &factNo, const QString &partNo) override {
        // A part that is not listed ends here, before any change to the list is started.
        if (!TabShopList || !FindShopListItem(Tab(factNo, partNo), false))
            return false;
        return ChangeShoppingList(
            QStringLiteral("The removal of the part %1 %2").arg(factNo, partNo), [&](TShopListTable &list) {
                // Gone already when another program removed it meanwhile.
                return !FindShopListItem(Tab(factNo, partNo), false) || list.recdelete() != 0;
            });
    }
    QString GlobalRemarkText(const QString &factNo, const QString &code, int language) override {
        return RemarkText(TabGlobalRemarks, factNo, code, language);
    }
    QString LocalRemarkText(const QString &assemblyKey, const QString &code, int language) override {
        // Keeps manufacturer and number and drops the serial: F1, A7, 02 becomes F1, A7, so all
        // revisions of an assembly share their local remarks.
        return RemarkText(TabLocalRemarks, assemblyKey.section(QLatin1Char('\t'), 0, 1), code, language);
    }
    int LocalRemarkKeyLength() override {
        return TabPcsSse1 ? TRemarksTable::LocalKeyLength(TabPcsSse1->LREM.Size() - 1) : 5;
    }
    std::vector<PartListInterno> InternalNumbers(const QString &factNo, const QString &partNo) override {
        std::vector<PartListInterno> out;
        if (!HasInternoTable())
            return out;
        // The order of the internal-number table's key (code, number): "Add to" under the n-th row stores
        // n, which every output reads as the n-th row of that table.
        const CatalogueRows r =
            Query(QStringLiteral("SELECT * FROM %1INTERNO WHERE FACTNO = ? AND PCS_NO = ? ORDER BY 3, 4"),
                  {factNo, partNo});
        if (!r.ok)
            return out;
        for (const QVariantList &row : r.rows)
            out.push_back({CellText(row, 2), CellText(row, 3)});
        return out;
    }

    // Finds the structure line, follows set codes to the part itself, then counts the places that
    // use it. partKey is written only on success; with 0 it keeps its old value.
    int ResolveRowPart(const QString &itemKey, const QString &rowKey, QString &partKey) override {
        // The key "10|1|@A@B" splits into the line "10|1|" (item 10, position 1, empty POS2) and
        // the path A, B through the sets.
        const int at = int(rowKey.indexOf(QLatin1Char('@')));
        const QString lineKey = at < 0 ? rowKey : rowKey.left(at);
        const QStringList pos = lineKey.split(QLatin1Char('|'));
        // The revision's own line of the item before the generic one (SN_NO empty).
        const CatalogueRows line =
            Query(QStringLiteral(
                      "SELECT FACTNOCHIL, PCS_NO, SN_NO_CHIL, ITEM_SET FROM %1PCSSSE WHERE FACTNO = ? AND "
                      "ASSY_NO = ? AND ITEM_NO = ? AND POS_NO = ? AND POS2 = ? AND (SN_NO = ? OR SN_NO = '') "
                      "ORDER BY SN_NO DESC"),
                  {itemKey.section(QLatin1Char('\t'), 0, 0), itemKey.section(QLatin1Char('\t'), 1, 1),
                   pos.value(0), pos.value(1), pos.value(2), itemKey.section(QLatin1Char('\t'), 2, 2)});
        // A line without a part number is a text line and has nothing to resolve.
        if (!line.ok || line.rows.empty() || CellText(line.rows[0], 1).isEmpty())
            return 0;
        const QVariantList &l = line.rows[0];
        int result = 0;
        QString key;
        if (CellText(l, 3).isEmpty()) {
            if (at >= 0) {
                QString fact = CellText(l, 0), part = CellText(l, 1);
                const QStringList path = rowKey.mid(at + 1).split(QLatin1Char('@'));
                // Each code is looked up in the set the previous one led to, so the order matters:
                // A is found in the line's part, B in the member A names. One unknown code leaves
                // the whole row unresolved.
                for (const QString &code : path) {
                    QString member;
                    if (!ResolveSetMember(fact, part, code, member))
                        return 0;
                    fact = member.section(QLatin1Char('\t'), 0, 0);
                    part = member.section(QLatin1Char('\t'), 1, 1);
                }
                key = Tab(Tab(fact, part), QString());
                // A member reached through a path is 2 at once, which skips both counting queries
                // below.
                result = 2;
            } else {
                key = Tab(Tab(CellText(l, 0), CellText(l, 1)), CellText(l, 2));
            }
        } else {
            // The line names its member itself through ITEM_SET, so any codes in the row key are
            // not used here.
            QString member;
            if (!ResolveSetMember(CellText(l, 0), CellText(l, 1), CellText(l, 3), member))
                return 0;
            key = Tab(member, QString());
        }
        if (result != 2)
            result = 1;
        const QString fact = key.section(QLatin1Char('\t'), 0, 0),
                      part = key.section(QLatin1Char('\t'), 1, 1);
        if (result != 2) {
            // One set that holds the part does not count as several places; two different ones do.
            const CatalogueRows sets = Query(
                QStringLiteral("SELECT DISTINCT FACTNO, PCS_NO FROM %1SETS WHERE FCHIL = ? AND PCS_LINK = ?"),
                {fact, part});
            if (sets.ok && sets.rows.size() > 1)
                result = 2;
        }
        if (result != 2) {
            // SN_NO is among the distinct columns, so two revisions of the same assembly that use
            // the part already count as two places.
            const CatalogueRows parents = Query(
                QStringLiteral("SELECT DISTINCT FACTNO, ASSY_NO, SN_NO FROM %1PCSSSE WHERE FACTNOCHIL = ? "
                               "AND PCS_NO = ?"),
                {fact, part});
            if (parents.ok && parents.rows.size() > 1)
                result = 2;
        }
        partKey = key;
        return result;
    }

    bool PartHasText(const QString &partKey) override {
        const CatalogueRows r =
            Query(QStringLiteral("SELECT * FROM %1PCS WHERE FACTNO = ? AND PCS_NO = ?"),
                  {partKey.section(QLatin1Char('\t'), 0, 0), partKey.section(QLatin1Char('\t'), 1, 1)});
        if (!r.ok || r.rows.empty())
            return false;
        // The flag column of the text language's slot, by its own name (ISTEXT, or ISTEXT with the
        // language's number, which need not be the slot).
        const QStringList columns = PartTextColumns();
        // This test must precede the clamp, whose upper bound would be -1 for an empty list.
        if (columns.isEmpty())
            return false;
        // A language beyond the last column takes the last one: language 3 with two columns reads
        // index 1.
        const int lang = std::clamp(PartListDataLanguage, 0, int(columns.size()) - 1);
        const int i = int(r.columns.indexOf(columns[lang]));
        return i >= 0 && CellText(r.rows[0], i).startsWith(QLatin1Char('T'));
    }

private:
    // The values index the array of flag sets and FlagCount gives its size, so a new flag goes
    // before FlagCount and needs its own case in FlagSql, whose default serves Note.
    enum Flag { Interno, Xref, Note, FlagCount };
    // The statements must give the columns FACTNO and PCS_NO and end without a WHERE, because
    // Prefetch wraps them as a subquery and Has appends its own condition.
    static QString FlagSql(int flag) {
        switch (flag) {
        case Interno:
            return QStringLiteral("SELECT FACTNO, PCS_NO FROM %1INTERNO");
        case Xref:
            return QStringLiteral("SELECT FACTNO, PCS_NO FROM %1XREF");
        default:
            return QStringLiteral("SELECT FACTNO, ASSY_NO AS PCS_NO FROM %1SSENOTE");
        }
    }

    // The flags of every part of the assembly's lines, three queries for the whole fill; parts
    // outside (set members) are asked one by one.
    void Prefetch(const QString &itemKey) {
        for (QSet<QString> &set : flagged)
            set.clear();
        // Emptied first and filled last: if a query below fails and the method returns, no part
        // counts as prefetched, so half-filled flag sets are never read and Has asks for each part
        // instead.
        prefetched.clear();
        const QStringList key = {itemKey.section(QLatin1Char('\t'), 0, 0),
                                 itemKey.section(QLatin1Char('\t'), 1, 1)};
        const CatalogueRows parts =
            Query(QStringLiteral(
                      "SELECT DISTINCT FACTNOCHIL, PCS_NO FROM %1PCSSSE WHERE FACTNO = ? AND ASSY_NO = ?"),
                  key);
        if (!parts.ok)
            return;
        for (int flag = 0; flag < FlagCount; ++flag) {
            if (flag == Interno && !HasInternoTable())
                continue;
            // The flag statement is joined in before Query runs, so its %1 gets the prefix
            // together with the outer one.
            const CatalogueRows r =
                Query(QStringLiteral("SELECT DISTINCT F.FACTNO, F.PCS_NO FROM (") + FlagSql(flag) +
                          QStringLiteral(
                              ") F JOIN %1PCSSSE A ON A.FACTNOCHIL = F.FACTNO AND A.PCS_NO = F.PCS_NO WHERE "
                              "A.FACTNO = ? AND A.ASSY_NO = ?"),
                      key);
            if (!r.ok)
                return;
            for (const QVariantList &row : r.rows)
                flagged[size_t(flag)].insert(Tab(CellText(row, 0), CellText(row, 1)));
        }
        // The lines' parts that have recommended parts: the others ask nothing more.
        recommendedParts.clear();
        recommendedKnown = false;
        if (RecommendedOpen()) {
            const CatalogueRows r = Query(
                QStringLiteral("SELECT DISTINCT R.FACT_NO, R.PCS_NO FROM %1RECOMPARTS R JOIN %1PCSSSE A ON "
                               "A.FACTNOCHIL = R.FACT_NO AND A.PCS_NO = R.PCS_NO WHERE A.FACTNO = ? AND "
                               "A.ASSY_NO = ?"),
                key);
            // If this query fails, an empty set must not be read as "no recommendations";
            // Recommended then asks for each part.
            recommendedKnown = r.ok;
            for (const QVariantList &row : r.rows)
                recommendedParts.insert(Tab(CellText(row, 0), CellText(row, 1)));
        }
        for (const QVariantList &row : parts.rows)
            prefetched.insert(Tab(CellText(row, 0), CellText(row, 1)));
    }

    bool Has(int flag, const QString &factNo, const QString &partNo) {
        const QString key = Tab(factNo, partNo);
        if (prefetched.contains(key))
            return flagged[size_t(flag)].contains(key);
        // The condition for notes uses ASSY_NO, since the name PCS_NO is only an alias in that
        // SELECT and a WHERE cannot refer to it.
        return AnyRow(FlagSql(flag) + (flag == Note ? QStringLiteral(" WHERE FACTNO = ? AND ASSY_NO = ?")
                                                    : QStringLiteral(" WHERE FACTNO = ? AND PCS_NO = ?")),
                      {factNo, partNo});
    }

    // Both remark tables are read the same way: load the owner's remarks, seek the code, read the
    // record, take the text. Load has to come before the seek, as the code is only looked up among
    // that owner's remarks.
    static QString RemarkText(TRemarksTable *table, const QString &owner, const QString &code, int language) {
        if (!table)
            return {};
        table->Load(&owner);
        if (!table->dbseek(code, 0, 1))
            return {};
        table->ReadRecord();
        const QString text = table->Text(language);
        return text.isEmpty() ? table->Text(0) : text;
    }

    // Column count of the set table; -1 means not asked yet, 0 that the query failed.
    int setColumns = -1;
    // Parts whose flags are known, as manufacturer, tab, number. A part in here but in no flag set
    // is a definite no; a part missing here is simply unknown.
    QSet<QString> prefetched;
    QSet<QString> recommendedParts; // of the prefetched parts, those with recommended parts
    bool recommendedKnown = false;
    std::array<QSet<QString>, FlagCount> flagged;
};

} // namespace

// Each call gives a source with its own empty caches, while the table objects behind it are
// shared.
std::unique_ptr<PartListSource> MakeCataloguePartListSource() {
    return std::make_unique<CatalogueSource>();
}
