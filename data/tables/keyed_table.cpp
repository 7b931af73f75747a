/*
 * Reads rows through text binders and builds the selects that open, seek and step in index order.
 * BindColumns has to run before Value, InSearchRange or CopyCurrentKey can give column texts. The
 * search key fixes the first SearchColumns() order columns; CopyCurrentKey stores the ones after
 * them in currentOrderText, and BuildNavSelect continues from that text.
 */
#include "data/tables/keyed_table.h"

#include "data/catalogue.h"

// "7" and " 7 " become "07" and "123" keeps its three digits; text that is not a whole number,
// such as "12A", comes back untouched.
QString TwoDigits(const QString &text) {
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? QString::asprintf("%.2d", n) : text;
}

QString TKeyedTable::CatalogueSession_Prefix() {
    return CatalogueSession.SchemaPrefix;
}

QString TKeyedTable::KeyPart(const QString &, const QString &value) const {
    return value;
}

int TKeyedTable::BindColumns() {
    // bound and values run in parallel and Value pairs them by index. The binders sit behind
    // unique_ptr so that their addresses hold while the vector grows. A nonzero result from Bind
    // ends the loop and can leave values shorter than bound, which is why Value checks both sizes.
    bound = ColumnsToBind();
    values.clear();
    for (const Column &c : bound) {
        values.push_back(std::make_unique<TTextBinder>());
        if (const int r = values.back()->Bind(this, c.ordinal))
            return r;
    }
    return 0;
}

QString TKeyedTable::Value(const QString &column) const {
    for (size_t i = 0; i < bound.size() && i < values.size(); ++i)
        if (bound[i].name == column)
            return values[i]->Text();
    return {};
}

QString TKeyedTable::Value(int ordinal) const {
    for (size_t i = 0; i < bound.size() && i < values.size(); ++i)
        if (bound[i].ordinal == ordinal)
            return values[i]->Text();
    return {};
}

int TKeyedTable::InSearchRange() {
    if (searchKey.isEmpty() || SearchColumns() == 0)
        return 1;
    ReadRecord();
    const QStringList parts = searchKey.split(QLatin1Char('\t'));
    const QStringList cols = OrderColumns();
    // A search key with too few fields gives empty parts, which match only empty columns.
    for (int i = 0; i < SearchColumns() && i < cols.size(); ++i)
        if (Value(cols[i]) != parts.value(i))
            return 0;
    return 1;
}

// The order text names the row by every order column after those of the search key, so that a
// re-select continues right after it.
void TKeyedTable::CopyCurrentKey() {
    ReadRecord();
    const QStringList cols = OrderColumns();
    QStringList parts;
    for (int i = searchKey.isEmpty() ? 0 : SearchColumns(); i < cols.size(); ++i)
        parts << Value(cols[i]);
    currentOrderText = parts.join(QLatin1Char('\t'));
    classKeyText = FirstKeysText();
}

// keyParts counts the search-key columns too: with one fixed column and keyParts 2, a key of two
// parts supplies only its first. Zero becomes 99, in effect no limit.
void TKeyedTable::SetSeekValues(const QString &key, int keyParts) {
    if (keyParts == 0)
        keyParts = 99;
    const QStringList cols = OrderColumns();
    const int fixed = searchKey.isEmpty() ? 0 : SearchColumns();
    seekValues = fixed ? searchKey.split(QLatin1Char('\t')).mid(0, fixed) : QStringList();
    // Splitting an empty text would give one empty part and so add an unwanted seek value.
    const QStringList parts = key.isEmpty() ? QStringList() : key.split(QLatin1Char('\t'));
    for (int i = 0; i < parts.size() && fixed + i < cols.size() && fixed + i < keyParts; ++i)
        seekValues << KeyPart(cols[fixed + i], parts[i]);
    lastKeyText = seekValues.join(QLatin1Char('\t'));
}

void TKeyedTable::BuildOpenSelect(SqlText &out) {
    SqlText select;
    select << "SELECT " << FromText();
    out = FirstRowSelect(select, QStringLiteral(" ORDER BY ") + OrderColumns().join(QLatin1Char(',')),
                         CatalogueSession.Syntax());
}

void TKeyedTable::BuildKeyedSelect(SqlText &out, const QString &key) {
    SqlText cond;
    BuildKeyCondition(cond, key);
    out.clear();
    out << "SELECT " << FromText() << " WHERE " << cond.text;
    out.values = cond.values;
    out << " ORDER BY " << OrderColumns().join(QLatin1Char(','));
}

void TKeyedTable::BuildNavSelect(const QString *orderText, SqlText &out, int keyParts, int mode) {
    // The address, not the content, tells a step from a seek: a copy of currentOrderText would
    // count as a seek key and be cut to keyParts.
    const bool continuation = orderText == &currentOrderText;
    const QStringList cols = OrderColumns();
    const int fixed = searchKey.isEmpty() ? 0 : SearchColumns();
    out.clear();
    lastKeyText.clear();
    out << "SELECT " << FromText() << " ";
    bool where = false;
    if (fixed) {
        const QStringList parts = searchKey.split(QLatin1Char('\t'));
        for (int i = 0; i < fixed; ++i) {
            out << (where ? " AND " : " WHERE ");
            where = true;
            AppendCondition(out, cols[i], parts.value(i), CompareEqual, emptyKeyIsNull != 0);
        }
        lastKeyText = parts.mid(0, fixed).join(QLatin1Char('\t'));
    }
    if (orderText && (continuation || keyParts > fixed)) {
        QStringList parts = orderText->split(QLatin1Char('\t'));
        const int n = continuation
                          ? int(cols.size()) - fixed
                          : std::min<int>({keyParts - fixed, int(parts.size()), int(cols.size()) - fixed});
        if (n > 0) {
            // A continuation uses every order column after the fixed ones; parts[i] relies on
            // CopyCurrentKey having stored that many under the same index and search key.
            for (int i = 0; i < n; ++i)
                parts[i] = KeyPart(cols[fixed + i], parts.value(i));
            out << (where ? " AND " : " WHERE ") << " ( ";
            BuildKeysetConditionP(out, cols.mid(fixed), parts, n, mode);
            out << " ) ";
            if (!continuation)
                lastKeyText += (lastKeyText.isEmpty() ? QString() : QStringLiteral("\t")) +
                               parts.mid(0, n).join(QLatin1Char('\t'));
        }
    }
    out << " ORDER BY " << cols.join(QLatin1Char(','));
}
