#include "data/tables/item_order_table.h"

#include "data/catalogue.h"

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

void TItemOrderTable::BuildKeyedSelect(SqlText &out, const QString &key) {
    QStringList parts = key.split(QLatin1Char('\t'));
    const QString interno = parts.size() > 2 ? parts[2] : QString();
    parts = parts.mid(0, 2);
    SqlText cond;
    BuildKeyCondition(cond, parts.join(QLatin1Char('\t')));
    out.clear();
    out << "SELECT " << columnList << Source() << " WHERE ";
    AppendSql(out, cond);
    if (indexNumber == 2 && !interno.isEmpty() && UsesUnion()) {
        out << " AND INTERNO = ";
        out.bind(interno);
    }
    out << " ORDER BY " << OrderColumns().join(QLatin1Char(','));
}

void TItemOrderTable::BuildNavSelect(const QString *orderText, SqlText &out, int keyParts, int direction) {
    if (orderText)
        lastKeyText = *orderText;
    const QStringList cols = OrderColumns();
    out.clear();
    out << "SELECT " << columnList << Source();
    if (orderText && !orderText->isEmpty()) {
        const QStringList parts = orderText->split(QLatin1Char('\t'));
        const int n = std::min<int>({Parts(keyParts), int(parts.size()), int(cols.size())});
        SqlText cond;
        BuildKeysetConditionP(cond, cols, parts, n, direction);
        out << " WHERE ";
        AppendSql(out, cond);
    }
    out << " ORDER BY " << cols.join(QLatin1Char(','));
}

QString TItemOrderTable::ValueOf(const QString &column) const {
    for (int i = 0; i < selectColumns.size() && i < int(columns.size()); ++i)
        if (selectColumns[i] == column)
            return Text(i + 1);
    return {};
}

void TItemOrderTable::CopyCurrentKey() {
    ReadRecord();
    QStringList parts;
    for (const QString &c : OrderColumns())
        parts << ValueOf(c);
    currentOrderText = parts.join(QLatin1Char('\t'));
    classKeyText = Text(1) + QLatin1Char('\t') + Text(2);
}

void TItemOrderTable::SetSeekValues(const QString &key, int keyParts) {
    lastKeyText = key;
    seekValues = key.split(QLatin1Char('\t')).mid(0, std::min(Parts(keyParts), int(OrderColumns().size())));
}

int TItemOrderTable::GetBookmark(QString *key, QVariant *bookmark, qint32 *row) {
    const int ok = TDbTable::GetBookmark(key, bookmark, row);
    if (ok && IsSqlTable() && indexNumber == 2 && key) {
        ReadRecord();
        *key += QLatin1Char('\t') + ValueOf(QStringLiteral("INTERNO"));
    }
    return ok;
}
