/*
 * Builds the SELECTs of an item table in four orders and moves through its rows. Besides the plain
 * SQL orders, rows can be walked in the order of the dictionary's descriptions: the dictionary
 * steps from entry to entry, and this table seeks the rows carrying each entry's code. A secondary
 * filter can skip ahead by a sorted list of matching rows kept in memory. SetShape must come
 * first, as the column list, the orders and the key handling all rest on it.
 */
#include "data/tables/item_order_table.h"

#include "data/catalogue.h"
#include "data/catalogue_rows.h"
#include "data/lookups.h"
#include "data/tables/dict_table.h"
#include "data/tables/part_table.h"
#include "util/fold_accents.h"
#include "util/viewer_link.h"

#include <algorithm>

// The order of the fixed columns matters: Source() replaces those at positions 0, 1 and 4 by
// FACTNO, PCS_NO and INTERBIS of INTERNO, and the first two also serve as the row key.
void TItemOrderTable::SetShape(const QString &number, const QStringList &fixed) {
    numberColumn = number;
    selectColumns = fixed;
    columnList = selectColumns.join(QLatin1Char(',')) + QStringLiteral(" FROM ");
}

QStringList TItemOrderTable::OrderColumns() const {
    const QString f = QStringLiteral("FACTNO");
    switch (indexNumber) {
    case 1:
        return {QStringLiteral("DESCR"), QStringLiteral("SPEC"), f, numberColumn};
    case 2:
        return {QStringLiteral("INTERNO"), f, numberColumn};
    case 3:
        return {numberColumn, f};
    default:
        return {f, numberColumn};
    }
}

bool TItemOrderTable::UsesUnion() const {
    return indexNumber == 2 && CatalogueTableFlags.Has(CatInterno);
}

// In the internal number order an item appears once with its own number and once more for each
// further one: an item with number X and INTERNO rows Y and Z gives three rows. UNION drops rows
// that are equal in every column.
QString TItemOrderTable::Source(SqlText *) const {
    if (!UsesUnion())
        return Table();
    QStringList alt;
    for (int i = 0; i < selectColumns.size(); ++i) {
        if (i == 0)
            alt << QStringLiteral("A.FACTNO");
        else if (i == 1)
            alt << QStringLiteral("A.PCS_NO");
        else if (i == 4)
            alt << QStringLiteral("A.INTERBIS");
        else
            alt << QStringLiteral("B.") + selectColumns[i];
    }
    return QStringLiteral("(SELECT ") + selectColumns.join(QLatin1Char(',')) + QStringLiteral(" FROM ") +
           Table() + QStringLiteral(" UNION SELECT ") + alt.join(QLatin1Char(',')) +
           QStringLiteral(" FROM ") + Table(QStringLiteral("INTERNO")) + QStringLiteral(" A , ") + Table() +
           QStringLiteral(" B WHERE A.FACTNO = B.FACTNO AND A.PCS_NO = B.") + numberColumn +
           QStringLiteral(") U");
}

void TItemOrderTable::BuildOpenSelect(SqlText &out) {
    SqlText select;
    select << "SELECT " << columnList << Source();
    out = FirstRowSelect(select, QStringLiteral(" ORDER BY ") + OrderColumns().join(QLatin1Char(',')),
                         CatalogueSession.Syntax());
}

// The key holds two parts, or three when GetBookmark has added the internal number. Only the first
// two go into the key condition.
void TItemOrderTable::BuildKeyedSelect(SqlText &out, const QString &key) {
    QStringList parts = key.split(QLatin1Char('\t'));
    const QString interno = parts.size() > 2 ? parts[2] : QString();
    parts = parts.mid(0, 2);
    SqlText cond;
    BuildKeyCondition(cond, parts.join(QLatin1Char('\t')));
    out.clear();
    out << "SELECT " << columnList << Source() << " WHERE ";
    AppendSql(out, cond);
    // In the union several rows can share the two-part key; the internal number picks out the one
    // that was bookmarked.
    if (indexNumber == 2 && !interno.isEmpty() && UsesUnion()) {
        out << " AND INTERNO = ";
        out.bind(interno);
    }
    out << " ORDER BY " << OrderColumns().join(QLatin1Char(','));
}

// A null orderText leaves lastKeyText alone, while an empty one clears it; both select without a
// condition.
void TItemOrderTable::BuildNavSelect(const QString *orderText, SqlText &out, int keyParts, int direction) {
    if (orderText)
        lastKeyText = *orderText;
    const QStringList cols = OrderColumns();
    out.clear();
    out << "SELECT " << columnList << Source();
    if (orderText && !orderText->isEmpty()) {
        const QStringList parts = orderText->split(QLatin1Char('\t'));
        // The smallest count wins: keyParts 0 counts as 99, so with three parts given and four
        // order columns n is 3.
        const int n = std::min<int>({Parts(keyParts), int(parts.size()), int(cols.size())});
        SqlText cond;
        BuildKeysetConditionP(cond, cols, parts, n, direction);
        out << " WHERE ";
        AppendSql(out, cond);
    }
    out << " ORDER BY " << cols.join(QLatin1Char(','));
}

// Bound columns stand in the order of selectColumns, so index i is ordinal i + 1. A column that
// was not selected gives an empty text.
QString TItemOrderTable::ValueOf(const QString &column) const {
    for (int i = 0; i < selectColumns.size() && i < int(columns.size()); ++i)
        if (selectColumns[i] == column)
            return Text(i + 1);
    return {};
}

// The order text follows the current index, whereas the class key is made of the first two columns
// whatever the index.
void TItemOrderTable::CopyCurrentKey() {
    ReadRecord();
    QStringList parts;
    for (const QString &c : OrderColumns())
        parts << ValueOf(c);
    currentOrderText = parts.join(QLatin1Char('\t'));
    classKeyText = Text(1) + QLatin1Char('\t') + Text(2);
}

// lastKeyText keeps the whole key, seekValues only the parts used: a three-part key with keyParts
// 2 leaves two values.
void TItemOrderTable::SetSeekValues(const QString &key, int keyParts) {
    lastKeyText = key;
    seekValues = key.split(QLatin1Char('\t')).mid(0, std::min(Parts(keyParts), int(OrderColumns().size())));
}

// The counterpart of BuildKeyedSelect: on the internal number order the key gets a third part,
// without which the union's rows for one item could not be told apart.
int TItemOrderTable::GetBookmark(QString *key, QVariant *bookmark, qint32 *row) {
    const int ok = TDbTable::GetBookmark(key, bookmark, row);
    if (ok && IsSqlTable() && indexNumber == 2 && key) {
        ReadRecord();
        *key += QLatin1Char('\t') + ValueOf(QStringLiteral("INTERNO"));
    }
    return ok;
}

QString TItemOrderTable::RowCode() {
    return ReadRecord() && dictColumn >= 1 ? Text(dictColumn) : QString();
}

// A successful seek is not enough: the row reached must carry exactly this code.
int TItemOrderTable::SeekCode(const QString &code) {
    return dbseek(code, 1, 1) && RowCode() == code ? 1 : 0;
}

namespace {

QString EntryCode(TDictTable *dict) {
    return dict->ReadRecord() ? dict->Code() : QString();
}

} // namespace

// The dictionary must already be open in the order of this language's description, as nothing here
// sets its index.
int TItemOrderTable::FirstInDictOrder(TDictTable *dict, int language) {
    if (!dict || !dict->recfirst() || !dict->ReadRecord())
        return 0;
    // Empty descriptions sort first. The seek to "!", the lowest printable character after the
    // space, passes over them.
    if (dict->Description(language).isEmpty() && !dict->dbseek(QStringLiteral("!"), 1, 1))
        return 0;
    dict->endFlag = 0;
    do {
        const QString code = EntryCode(dict);
        if (!code.isEmpty() && SeekCode(code)) {
            endFlag = 0;
            return 1;
        }
    } while (dict->recnext());
    return 0;
}

int TItemOrderTable::LastInDictOrder(TDictTable *dict) {
    if (!dict || !dict->reclast())
        return 0;
    for (;;) {
        const QString code = EntryCode(dict);
        if (!code.isEmpty() && SeekCode(code))
            break;
        if (!dict->recprev())
            return 0;
    }
    // SeekCode finds a row of the code, but the end of the walk is the last row carrying it.
    ToLastOfCode(RowCode());
    endFlag = 0;
    return 1;
}

void TItemOrderTable::ToLastOfCode(const QString &code) {
    // A failed move may leave no current row: the last row carrying the code is returned to by its
    // position.
    QString key;
    QVariant bookmark;
    GetBookmark(&key, &bookmark, nullptr);
    // The bookmark is renewed only while the code stays the same, so after the loop has run one
    // row too far it still names the last good row.
    while (recnext() && RowCode() == code)
        GetBookmark(&key, &bookmark, nullptr);
    gotorec(&key, &bookmark, nullptr);
    ReadRecord();
}

int TItemOrderTable::NextInDictOrder(TDictTable *dict, int language) {
    const QString code = RowCode();
    if (!dict || code.isEmpty())
        return 0;
    // The seeks below move this table even when they find nothing, so the position is saved for
    // the way back.
    GetBookmark(&savedPositionText, &savedBookmark, nullptr);
    if (recnext() && RowCode() == code) {
        endFlag = 0;
        return 1;
    }
    // Entries may share a description, so the code is sought as the second key part to land on
    // this very entry.
    if (dict->dbseek(GetDictText(code, language) + QLatin1Char('\t') + code, 1, 2)) {
        while (dict->recnext()) {
            const QString code2 = EntryCode(dict);
            if (!code2.isEmpty() && SeekCode(code2)) {
                endFlag = 0;
                return 1;
            }
        }
    }
    gotorec(&savedPositionText, &savedBookmark, nullptr);
    endFlag = 1;
    return 0;
}

// Mirror of NextInDictOrder: first the previous row of the same code, then earlier dictionary
// entries, entering each at its last row. When none is left, the old position is restored and
// endFlag set.
int TItemOrderTable::PrevInDictOrder(TDictTable *dict, int language) {
    const QString code = RowCode();
    if (!dict || code.isEmpty())
        return 0;
    GetBookmark(&savedPositionText, &savedBookmark, nullptr);
    if (recprev() && RowCode() == code) {
        endFlag = 0;
        return 1;
    }
    if (dict->dbseek(GetDictText(code, language) + QLatin1Char('\t') + code, 1, 2)) {
        while (dict->recprev()) {
            // Going backwards, the first entry without a description ends the walk, since the
            // entries before it have none either.
            if (!dict->ReadRecord() || dict->Description(language).isEmpty())
                break;
            const QString code2 = dict->Code();
            if (code2.isEmpty() || !SeekCode(code2))
                continue;
            ToLastOfCode(code2);
            endFlag = 0;
            return 1;
        }
    }
    gotorec(&savedPositionText, &savedBookmark, nullptr);
    endFlag = 1;
    return 0;
}

int TItemOrderTable::SeekDictPrefix(const QString &text, TDictTable *dict, int language) {
    QString prefix = text;
    FoldAccents(prefix);
    if (prefix.isEmpty()) {
        FirstInDictOrder(dict, language);
        return 1;
    }
    if (!dict || !dict->dbseek(prefix, 1, 1))
        return 0;
    const QString filter = secondaryFilter.toLower();
    for (;;) {
        if (!dict->ReadRecord())
            return 0;
        QString descr = dict->Description(language);
        FoldAccents(descr);
        // Entries come sorted by description, so the first one outside the prefix ends the search:
        // with "bol", "Bolt" passes and "Bracket" stops it.
        if (descr.left(prefix.size()).compare(prefix, Qt::CaseInsensitive) != 0)
            return 0;
        if (!filter.isEmpty() && !descr.toLower().contains(filter)) {
            if (!dict->recnext())
                return 0;
            continue;
        }
        if (SeekCode(dict->Code()))
            return 1;
        // No row carries this entry's code: on to the next entry.
        if (!dict->recnext())
            return 0;
    }
}

namespace {

// Order tuples compared as the engines order them: column by column, each by its UTF-8 bytes.
bool TupleLess(const QStringList &a, const QStringList &b) {
    // Bytes are compared, not letters, so "Z" (0x5A) comes before "a" (0x61).
    for (qsizetype i = 0; i < a.size() && i < b.size(); ++i) {
        const QByteArray x = a[i].toUtf8(), y = b[i].toUtf8();
        if (x != y)
            return x < y;
    }
    return a.size() < b.size();
}

// More rows than this hold the filter: they are met soon enough by stepping, and not kept.
constexpr int kMostFilterRows = 20000;

// The lowered column holds the bound text: a plain search for it, quicker on the server than a LIKE
// pattern, and no character of the text is taken for a wildcard. PostgreSQL names the function strpos,
// the file engine and Oracle instr.
QString Holding(const QString &column) {
    const bool postgres = CatalogueSession.IsSql && CatalogueSession.Syntax() == SqlSyntax::Limit;
    return QStringLiteral("%1(lower(%2), ?) > 0")
        .arg(postgres ? QStringLiteral("strpos") : QStringLiteral("instr"), column);
}

} // namespace

// Gives the order tuples of the rows holding the filter, sorted by TupleLess, or null when the
// caller has to step instead. The pointer is valid until the list is next rebuilt.
const std::vector<QStringList> *TItemOrderTable::FilterRows() {
    const int language = DrawingViewMode != 0 ? TPartTable::TextLanguageSlot : 0;
    const QString wanted = QStringLiteral("%1 %2 %3").arg(FilterGeneration()).arg(language).arg(indexNumber);
    if (filterRowsFor == wanted)
        return filterRows ? &*filterRows : nullptr;
    // Noted before the work starts, so that a null result is remembered too and the query is not
    // repeated at each move until the filter, language or index changes.
    filterRowsFor = wanted;
    filterRows.reset();
    const QString f = secondaryFilter.toLower();
    // The engines lower only ASCII letters alike; another text is left to the row-by-row test.
    for (const QChar c : f)
        if (c.unicode() > 0x7f)
            return nullptr;
    const QString descr = ColumnName(dictColumn), spec = ColumnName(dictColumn + 1);
    if (descr.isEmpty() || spec.isEmpty())
        return nullptr;
    QStringList values;
    QString where;
    // With a dictionary DESCR holds codes, so the codes whose text matches are looked for; without
    // one the column's own text is searched. The values must be added in the order their
    // conditions stand in the statement.
    if (CatalogueTableFlags.Has(CatDict)) {
        JsonRows codes;
        for (const QString &code : FilterCodes())
            codes.Row({code});
        where = QStringLiteral("%1 IN (SELECT j.c0 FROM %2 j)").arg(descr, JsonRowsTable(1));
        values << codes.Text();
    } else {
        where = Holding(descr);
        values << f;
    }
    where += QStringLiteral(" OR ") + Holding(spec);
    values << f;
    const QStringList cols = OrderColumns();
    QString sql =
        QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(cols.join(QLatin1Char(',')), Table(), where);
    // One row beyond the limit is asked for: the 20001st shows that there are too many, and the
    // list is then given up.
    if (CatalogueSession.Syntax() == SqlSyntax::Limit)
        sql += QStringLiteral(" LIMIT %1").arg(kMostFilterRows + 1);
    std::vector<QStringList> rows;
    bool tooMany = false;
    const bool ok = ForEachCatalogueRow(sql, values, [&](const CatalogueCells &row) {
        if (tooMany || int(rows.size()) >= kMostFilterRows) {
            tooMany = true;
            return;
        }
        QStringList tuple;
        for (int i = 0; i < int(cols.size()); ++i)
            tuple << row.Text(i);
        rows.push_back(std::move(tuple));
    });
    if (!ok || tooMany)
        return nullptr;
    // Sorted here rather than by the server, because the binary searches in SkipToFilterRow need
    // exactly the order of TupleLess.
    std::sort(rows.begin(), rows.end(), TupleLess);
    filterRows = std::move(rows);
    return &*filterRows;
}

int TItemOrderTable::SkipToFilterRow(bool forward) {
    // A keyed range, or the order that adds the further internal numbers, is stepped.
    if (secondaryFilter.isEmpty() || UsesUnion() || !searchKey.isEmpty())
        return -1;
    const std::vector<QStringList> *rows = FilterRows();
    if (!rows || !ReadRecord())
        return -1;
    QStringList here;
    for (const QString &c : OrderColumns())
        here << ValueOf(c);
    // Both searches leave out the current row. With rows A, C, E and the table on C, forward finds
    // E; backward finds C, and the step back below gives A.
    auto it = forward ? std::upper_bound(rows->begin(), rows->end(), here, TupleLess)
                      : std::lower_bound(rows->begin(), rows->end(), here, TupleLess);
    if (forward ? it == rows->end() : it == rows->begin()) {
        // None further: the table is left on its last (first) row, where stepping would have left it.
        forward ? TDbTable::reclast() : TDbTable::recfirst();
        return 0;
    }
    if (!forward)
        --it;
    // The seek uses every order column. If it fails, -1 sends the caller back to stepping instead
    // of reporting the end.
    return TDbTable::dbseek(it->join(QLatin1Char('\t')), 0, int(it->size())) ? 1 : -1;
}
