/*
 * Splits a libpq keyword=value string into the fields of a Qt PostgreSQL connection, and checks
 * names meant to stand unquoted in SQL. The parser moves one index through the text: keyword,
 * equals sign, value, then the field the value belongs to. Keywords without a field are quoted
 * again and joined with ';' as options. The first error ends the parse with a message that holds
 * the keyword at most, not its value.
 */
#include "tools/mkcatalogue/conninfo.h"

#include <QStringList>

std::optional<PgConnection> ParseConnInfo(const QString &conninfo, QString *error) {
    PgConnection c;
    QStringList options;
    const qsizetype n = conninfo.size();
    qsizetype i = 0;
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return std::nullopt;
    };
    while (true) {
        while (i < n && conninfo[i].isSpace())
            ++i;
        // Blank text ends here at once and gives a connection with empty fields and port -1.
        if (i == n)
            break;
        const qsizetype keyStart = i;
        while (i < n && (conninfo[i].isLetterOrNumber() || conninfo[i] == QLatin1Char('_')))
            ++i;
        const QString key = conninfo.mid(keyStart, i - keyStart);
        while (i < n && conninfo[i].isSpace())
            ++i;
        // The URI form fails here too: its scheme reads as a keyword, but ':' follows instead of
        // '='.
        if (key.isEmpty() || i == n || conninfo[i] != QLatin1Char('='))
            return fail(QStringLiteral("the connection string is not a list of keyword=value pairs"));
        ++i;
        while (i < n && conninfo[i].isSpace())
            ++i;
        QString value;
        if (i < n && conninfo[i] == QLatin1Char('\'')) {
            ++i;
            bool closed = false;
            while (i < n) {
                const QChar ch = conninfo[i++];
                // A backslash takes the next character as it is, so 'it\'s' reads as it's and the
                // inner quote does not close the value.
                if (ch == QLatin1Char('\\') && i < n) {
                    value += conninfo[i++];
                } else if (ch == QLatin1Char('\'')) {
                    closed = true;
                    break;
                } else {
                    value += ch;
                }
            }
            if (!closed)
                return fail(QStringLiteral("unterminated quoted value for %1").arg(key));
        } else {
            while (i < n && !conninfo[i].isSpace()) {
                // A backslash at the very end has nothing to escape and is kept.
                if (conninfo[i] == QLatin1Char('\\') && i + 1 < n)
                    ++i;
                value += conninfo[i++];
            }
        }
        if (key == QLatin1String("host") || key == QLatin1String("hostaddr")) {
            // host wins over hostaddr in either order; hostaddr fills the field just while it is
            // empty.
            if (c.host.isEmpty() || key == QLatin1String("host"))
                c.host = value;
        } else if (key == QLatin1String("port")) {
            bool ok = false;
            c.port = value.toInt(&ok);
            // libpq's comma-separated port lists fail the conversion and are refused as well.
            if (!ok || c.port <= 0 || c.port > 65535)
                return fail(QStringLiteral("the port is not a number"));
        } else if (key == QLatin1String("dbname")) {
            c.database = value;
        } else if (key == QLatin1String("user")) {
            c.user = value;
        } else if (key == QLatin1String("password")) {
            c.password = value;
        } else {
            // QPSQL splits its options at ';' and passes them on as they are: quote, and refuse what cannot
            // pass.
            if (value.contains(QLatin1Char(';')))
                return fail(QStringLiteral("the value of %1 holds a ';'").arg(key));
            QString quoted = value;
            // Backslashes are doubled first; the other way round, those added before quotes would
            // be doubled too.
            quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
                .replace(QLatin1Char('\''), QStringLiteral("\\'"));
            options.append(key + QStringLiteral("='") + quoted + QLatin1Char('\''));
        }
    }
    c.options = options.join(QLatin1Char(';'));
    return c;
}

bool IsPlainIdentifier(const QString &name) {
    // 63 is PostgreSQL's usual limit for a name; longer ones would be cut short by the server.
    if (name.isEmpty() || name.size() > 63 || name[0].isDigit())
        return false;
    // Plain ASCII ranges, as QChar's own letter test would also admit accented letters.
    for (QChar ch : name)
        if (!((ch >= QLatin1Char('a') && ch <= QLatin1Char('z')) ||
              (ch >= QLatin1Char('A') && ch <= QLatin1Char('Z')) ||
              (ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) || ch == QLatin1Char('_')))
            return false;
    return true;
}
