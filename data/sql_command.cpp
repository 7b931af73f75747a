/*
 * Renders bound SQL as readable text, and builds keyset conditions and first-row selects whose
 * values must stay in the order of their placeholders.
 */
#include "data/sql_command.h"

QString SqlText::Literal() const {
    QString out;
    int next = 0;
    for (QChar c : text) {
        // With the text A=? AND B=? and the values 5 and O'Neil the result is A='5' AND
        // B='O''Neil'. A ? beyond the last value is copied unchanged.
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
    // Limits n to the shorter list, so that the loop below cannot index past either one.
    n = std::min<int>(n, int(std::min(names.size(), values.size())));
    if (direction == 0 || n < 2) {
        BuildKeysetCondition(where, names, values, n, direction, EmptyKeyForm::Empty);
        return;
    }
    // A row value: the server takes it as one index condition, where the OR chain is a filter.
    where << "(" << names.mid(0, n).join(QLatin1Char(',')) << (direction == 1 ? ") >= (" : ") <= (");
    for (int i = 0; i < n; ++i) {
        where << (i ? "," : "");
        where.bind(values[i].isNull() ? QString(QLatin1StringView("")) : values[i]);
    }
    where << ")";
}

SqlText FirstRowSelect(const SqlText &select, const QString &orderBy, SqlSyntax syntax) {
    SqlText out;
    out.values = select.values;
    switch (syntax) {
    case SqlSyntax::SqlServer:
        // The 7 is the length of "SELECT ", which is dropped here and written again with TOP 1.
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
