/*
 * Builds pieces of WHERE clauses in two forms from one set of templates. The templates write
 * columns, operators and brackets, and leave each value to a sink, which adds either a quoted
 * literal or a placeholder with its bound value. Sink and template append to the same string, so
 * the order of the calls is the order of the text and, in the bound form, of the values.
 */
#include "util/sql_text.h"

#include <algorithm>

std::array<QString, KeySlotCount> KeyColumnNames;
std::array<QString, KeySlotCount> KeyColumnValues;

namespace {

QString Doubled(const QString &value) {
    QString copy = value;
    DoubleQuotes(copy);
    return copy;
}

QLatin1StringView OperatorText(CompareOp op) {
    switch (op) {
    case CompareGreaterEqual:
        return QLatin1StringView(" >= ");
    case CompareLessEqual:
        return QLatin1StringView(" <= ");
    case CompareNotEqual:
        return QLatin1StringView(" <> ");
    case CompareLess:
        return QLatin1StringView(" < ");
    case CompareEqual:
        break;
    }
    // Also reached by operators outside the enumeration, which are thereby treated as equality.
    return QLatin1StringView(" = ");
}

// Writes the literal or the placeholder of one value.
struct LiteralSink {
    // A reference to the caller's string, so passing the sink by value still writes to the one
    // text.
    QString &text;
    void value(const QString &v) { text += QLatin1Char('\'') + Doubled(v) + QLatin1Char('\''); }
};

struct BoundSink {
    QString &text;
    QVariantList &values;
    void value(const QString &v) {
        text += QLatin1Char('?');
        // Qt Sql binds a null QString as NULL, which equals nothing.
        values.append(v.isNull() ? QString(QLatin1StringView("")) : v);
    }
};

// A null and an empty value are treated alike. If the text is "A = 'x' AND " and the next
// condition has an empty value with >=, nothing is added and the 5 characters of " AND " are cut,
// leaving "A = 'x'".
template <typename Sink>
void Condition(QString &where, Sink sink, const QString &column, const QString &value, CompareOp op,
               bool nullAware) {
    if (!value.isEmpty()) {
        where += column + OperatorText(op);
        sink.value(value);
    } else if (op == CompareEqual || OperatorText(op) == QLatin1StringView(" = ")) {
        if (nullAware)
            where += QLatin1StringView(" ( ") + column + QLatin1StringView(" IS NULL OR ") + column +
                     QLatin1StringView(" = '' )");
        else
            where += column + QLatin1StringView(" = ''");
    } else if (where.endsWith(QLatin1StringView(" AND "))) {
        where.chop(5);
    }
}

template <typename Sink>
void Keyset(QString &where, Sink sink, const QStringList &names, const QStringList &values, int n,
            int direction, EmptyKeyForm empty) {
    // A count of 0 or less, or an empty list, appends nothing at all.
    n = std::clamp<int>(n, 0, int(std::min(names.size(), values.size())));
    if (direction == 0) {
        for (int i = 0; i < n; ++i) {
            const QString &name = names[i];
            if (i > 0)
                where += QLatin1StringView(" AND ");
            if (values[i].isEmpty()) {
                where += QLatin1StringView("( ") + name + QLatin1StringView(" IS NULL  OR ") + name +
                         QLatin1StringView(" = '' )");
            } else {
                where += name + QLatin1StringView(" = ");
                sink.value(values[i]);
            }
        }
        return;
    }
    // Three keys A, B, C with values 1, 2, 3 give "A > '1' OR (A = '1' AND B > '2') OR (A = '1'
    // AND B = '2' AND C >= '3')". The whole is not bracketed, and AND binds tighter than OR, so a
    // caller joining it to other conditions must add the brackets.
    const bool forward = direction == 1;
    const QString blank = empty == EmptyKeyForm::Blank ? QString(QLatin1Char(' ')) : QString();
    for (int i = 0; i < n; ++i) {
        if (i > 0) {
            where += QLatin1StringView(" OR (");
            // The earlier keys are repeated for each further key, and their values with them:
            // three keys bind six values, in the order 1, 1, 2, 1, 2, 3.
            for (int k = 0; k < i; ++k) {
                if (k > 0)
                    where += QLatin1StringView(" AND ");
                where += names[k] + QLatin1StringView(" = ");
                sink.value(values[k]);
            }
            where += QLatin1StringView(" AND ");
        }
        // Only the last key includes equality, so the row with exactly these values is part of the
        // range, once.
        const bool last = i == n - 1;
        where += names[i];
        where += forward ? (last ? QLatin1StringView(" >= ") : QLatin1StringView(" > "))
                         : (last ? QLatin1StringView(" <= ") : QLatin1StringView(" < "));
        sink.value(values[i].isEmpty() ? blank : values[i]);
        if (i > 0)
            where += QLatin1Char(')');
    }
}

// Copies all ten slots whether filled or not; n decides how many of them are used.
QStringList Slots(const std::array<QString, KeySlotCount> &keySlots) {
    return QStringList(keySlots.begin(), keySlots.end());
}

} // namespace

void DoubleQuotes(QString &text) {
    QString out;
    out.reserve(std::min<qsizetype>(text.size() * 2, SqlValueLength));
    for (const QChar ch : std::as_const(text)) {
        const int width = ch == QLatin1Char('\'') ? 2 : 1;
        // Stops at the first character that does not fit and drops the rest. With 126 characters
        // written, a quote needs two places and is left out whole, because half a pair would end
        // the literal early.
        if (out.size() + width > SqlValueLength)
            break;
        out += ch;
        if (width == 2)
            out += ch;
    }
    text = out;
}

int AppendAnd(QString &where) {
    where += QLatin1StringView(" AND ");
    return 0;
}

int AppendAnd(SqlWhere &where) {
    return AppendAnd(where.text);
}

void AppendCondition(QString &where, const QString &column, const QString &value, CompareOp op,
                     bool nullAware) {
    Condition(where, LiteralSink{where}, column, value, op, nullAware);
}

void AppendCondition(SqlWhere &where, const QString &column, const QString &value, CompareOp op,
                     bool nullAware) {
    // Values are appended to those already bound, so conditions added one after another keep
    // matching their placeholders.
    Condition(where.text, BoundSink{where.text, where.values}, column, value, op, nullAware);
}

void BuildKeysetCondition(QString &where, const QStringList &names, const QStringList &values, int n,
                          int direction, EmptyKeyForm empty) {
    Keyset(where, LiteralSink{where}, names, values, n, direction, empty);
}

void BuildKeysetCondition(SqlWhere &where, const QStringList &names, const QStringList &values, int n,
                          int direction, EmptyKeyForm empty) {
    Keyset(where.text, BoundSink{where.text, where.values}, names, values, n, direction, empty);
}

void BuildKeysetCondition(QString &where, int n, int direction, EmptyKeyForm empty) {
    BuildKeysetCondition(where, Slots(KeyColumnNames), Slots(KeyColumnValues), n, direction, empty);
}

void BuildKeysetCondition(SqlWhere &where, int n, int direction, EmptyKeyForm empty) {
    BuildKeysetCondition(where, Slots(KeyColumnNames), Slots(KeyColumnValues), n, direction, empty);
}
