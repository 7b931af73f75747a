#include "data/sql_command.h"

QString SqlText::Literal() const {
    QString out;
    int next = 0;
    for (QChar c : text) {
        if (c == QLatin1Char('?') && next < values.size()) {
            QString v = values[next++].toString();
            v.replace(QLatin1Char('\''), QLatin1String("''"));
            out += QLatin1Char('\'') + v + QLatin1Char('\'');
        } else {
            out += c;
        }
    }
    return out;
}

void BuildKeysetConditionP(SqlText &where, const QStringList &names, const QStringList &values, int n,
                           int direction) {
    n = std::min<int>(n, int(std::min(names.size(), values.size())));
    auto value = [&](int i) { return values[i]; };
    if (direction == 0) {
        for (int i = 0; i < n; ++i) {
            if (i)
                where << " AND ";
            if (!value(i).isEmpty()) {
                where << names[i] << " = ";
                where.bind(value(i));
            } else {
                where << "( " << names[i] << " IS NULL OR " << names[i] << " = ";
                where.bind(QString(QLatin1String(""))) << " )";
            }
        }
        return;
    }
    const bool forward = direction == 1;
    if (n > 1)
        where << "("; // keeps the OR chain whole when more conditions follow
    for (int i = 0; i < n; ++i) {
        if (i > 0) {
            where << " OR (";
            for (int j = 0; j < i; ++j) {
                if (j)
                    where << " AND ";
                where << names[j] << " = ";
                where.bind(value(j));
            }
            where << " AND ";
        }
        const bool last = i == n - 1;
        where << names[i] << (forward ? (last ? " >= " : " > ") : (last ? " <= " : " < "));
        where.bind(value(i));
        if (i > 0)
            where << ")";
    }
    if (n > 1)
        where << ")";
}

SqlText FirstRowSelect(const SqlText &select, const QString &orderBy, SqlSyntax syntax) {
    SqlText out;
    out.values = select.values;
    switch (syntax) {
    case SqlSyntax::SqlServer:
        out << "SELECT TOP 1 " << select.text.mid(7) << orderBy;
        break;
    case SqlSyntax::Oracle:
        out << "SELECT * FROM (" << select.text << orderBy << ") WHERE ROWNUM < 2";
        break;
    case SqlSyntax::Limit:
        out << select.text << orderBy << " LIMIT 1";
        break;
    }
    return out;
}
