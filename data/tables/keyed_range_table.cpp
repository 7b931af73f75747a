/*
 * Builds the SQL texts and key values that let a table move in index order inside an optional
 * search-key range. CopyCurrentKey saves the current row's values of the order columns behind the
 * range; BuildNavSelect turns such a text, or a seek key, into a condition beside the range
 * condition. Both take their columns from TailColumns, so saved parts and compared columns line up
 * only while index and search key stay the same.
 */
#include "data/tables/keyed_range_table.h"

namespace {
bool SameName(const QString &a, const QString &b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}
} // namespace

QString TKeyedRangeTable::OrderBy() const {
    return QStringLiteral(" ORDER BY ") + OrderColumns().join(QLatin1Char(','));
}

// Only range columns that lead the index in the same sequence are dropped. With range A,B the
// order A,B,C leaves C, but the order A,C,B leaves C,B, because the comparison stops at the first
// mismatch.
QStringList TKeyedRangeTable::TailColumns() const {
    QStringList order = OrderColumns();
    if (searchKey.isEmpty())
        return order;
    const QStringList range = RangeColumns();
    int skip = 0;
    while (skip < range.size() && skip < order.size() && SameName(range[skip], order[skip]))
        ++skip;
    return order.mid(skip);
}

QString TKeyedRangeTable::ValueOf(const QString &column) const {
    for (const auto &b : columns)
        if (b && SameName(b->Name(), column))
            return b->Text();
    return {};
}

void TKeyedRangeTable::BuildOpenSelect(SqlText &out) {
    // A table read with "*" names its order columns only once its own columns are known.
    if (columnList.startsWith(QLatin1Char('*')))
        probedNames = ProbeColumnNames();
    OpenText(out, OrderBy());
}

void TKeyedRangeTable::BuildKeyedSelect(SqlText &out, const QString &key) {
    KeyedText(out, key, OrderBy());
}

void TKeyedRangeTable::BuildNavSelect(const QString *orderText, SqlText &out, int keyParts, int direction) {
    SqlText where;
    const QStringList range = RangeColumns();
    int used = 0;
    if (!searchKey.isEmpty()) {
        AppendSearchRange(where, range, int(range.size()));
        used = int(std::min(searchKey.count(QLatin1Char('\t')) + 1, qsizetype(range.size())));
    }
    lastKeyText.clear();
    if (orderText && !orderText->isEmpty()) {
        const QStringList tail = TailColumns();
        QStringList parts = orderText->split(QLatin1Char('\t'));
        NormalizeKey(parts);
        // The part count includes the search-key fields, which the range condition already covers:
        // a count of 4 with 2 fields leaves 2 tail columns to compare. The result can fall below
        // zero, hence the checks on n.
        const int allowed = searchKey.isEmpty() ? Parts(keyParts) : Parts(keyParts) - used;
        const int n = std::min<int>({allowed, int(parts.size()), int(tail.size())});
        if (n > 0) {
            SqlText cond;
            BuildKeysetConditionP(cond, tail, parts, n, direction);
            AppendAnd(where);
            where << "( ";
            AppendSql(where, cond);
            where << " )";
        }
        lastKeyText = parts.mid(0, std::max(n, 0)).join(QLatin1Char('\t'));
    }
    out.clear();
    out << "SELECT " << columnList << Table();
    if (!where.isEmpty()) {
        out << " WHERE ";
        AppendSql(out, where);
    }
    out << OrderBy();
}

void TKeyedRangeTable::CopyCurrentKey() {
    ReadRecord();
    QStringList parts;
    for (const QString &c : TailColumns())
        parts << ValueOf(c);
    currentOrderText = parts.join(QLatin1Char('\t'));
    classKeyText = FirstKeysText();
}

void TKeyedRangeTable::SetSeekValues(const QString &key, int keyParts) {
    const QStringList order = OrderColumns();
    QStringList values;
    if (!searchKey.isEmpty()) {
        // Only a range that leads the index is part of its seek values.
        const int lead = int(order.size() - TailColumns().size());
        const int n = int(std::min(qsizetype(lead), searchKey.count(QLatin1Char('\t')) + 1));
        for (int i = 0; i < n; ++i)
            values << SearchField(i);
    }
    // The key only fills the places the range left over: with 2 range values and a count of 3, one
    // part of the key is used.
    if (!key.isEmpty() && Parts(keyParts) > int(values.size())) {
        QStringList parts = key.split(QLatin1Char('\t'));
        NormalizeKey(parts);
        values += parts.mid(0, Parts(keyParts) - int(values.size()));
    }
    lastKeyText = key;
    seekValues = values.mid(0, order.size());
}

int TKeyedRangeTable::InSearchRange() {
    if (searchKey.isEmpty())
        return 1;
    ReadRecord();
    const QStringList range = RangeColumns();
    const QStringList fields = searchKey.split(QLatin1Char('\t'));
    // A search key with fewer fields than there are range columns leaves the remaining columns
    // unchecked.
    for (int i = 0; i < range.size() && i < fields.size(); ++i)
        if (ValueOf(range[i]) != fields[i])
            return 0;
    return 1;
}
