// The server catalogue through libpq's COPY: rows travel as one text stream per batch instead of one
// bound statement per few rows.
#include "tools/mkcatalogue/catalogue_writer.h"

#include <libpq-fe.h>

namespace {

// COPY's text form: backslash, tab, newline and carriage return escaped; NULL as \N.
void AppendText(QByteArray &out, const QByteArray &text) {
    // An unescaped tab or newline in a value would end its field or row, and a text reading \N
    // would load as NULL. Going byte by byte is fine for UTF-8, whose multi-byte characters
    // contain no ASCII bytes.
    for (const char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
}

void AppendValue(QByteArray &out, const QVariant &v) {
    if (!v.isValid() || (v.isNull() && v.typeId() != QMetaType::QString)) {
        out += "\\N";
        return;
    }
    if (v.typeId() == QMetaType::QByteArray) {
        const QByteArray b = v.toByteArray();
        // Null and empty differ here: a null array gives NULL, an empty one the bare hex prefix,
        // which loads as a bytea of length 0. The bytes 01 ff become \\x01ff.
        if (b.isNull()) {
            out += "\\N";
            return;
        }
        out += "\\\\x"; // bytea in hex, its backslash escaped for COPY
        out += b.toHex();
        return;
    }
    AppendText(out, v.toString().toUtf8()); // a null text is written as ''
}

// Sends each batch as one complete COPY. PrepareInsert only builds the command text for a table
// number, and Insert formats the rows, starts the COPY, streams them and waits for the server's
// verdict. Open must have succeeded before anything else is called.
class CopyTarget : public RowTarget {
public:
    ~CopyTarget() override {
        if (conn_)
            PQfinish(conn_);
    }

    bool Open(const QString &conninfo) {
        // libpq returns a connection object even when connecting fails; it holds the error message
        // and is freed by the destructor.
        conn_ = PQconnectdb(conninfo.toUtf8().constData());
        if (PQstatus(conn_) != CONNECTION_OK)
            return Fail(QStringLiteral("cannot connect to PostgreSQL"));
        // Must match the toUtf8 conversions used for commands and values.
        PQsetClientEncoding(conn_, "UTF8");
        return Exec(QStringLiteral("SET client_min_messages = warning"));
    }

    bool Exec(const QString &sql) override {
        PGresult *r = PQexec(conn_, sql.toUtf8().constData());
        // Statements without a result set report the first status, queries the second.
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
        PQclear(r);
        return ok || Fail(sql.left(80));
    }
    bool Begin() override { return Exec(QStringLiteral("BEGIN")); }
    bool Commit() override { return Exec(QStringLiteral("COMMIT")); }
    // The result is freed unchecked, so error keeps the message of the original failure.
    void Rollback() override { PQclear(PQexec(conn_, "ROLLBACK")); }

    bool PrepareInsert(int table, const QString &insertHead, int columns) override {
        // "INSERT INTO T (a,b) VALUES " names the table and its columns.
        const qsizetype open = insertHead.indexOf(QLatin1Char('(')),
                        close = insertHead.indexOf(QLatin1Char(')'));
        if (open < 0 || close < open)
            return Fail(insertHead.left(40));
        // 12 is the length of "INSERT INTO ". For "INSERT INTO T (a,b) VALUES " the bracket is at
        // 14, the name is "T" and the command becomes "COPY T (a,b) FROM STDIN". Nothing is sent
        // yet, so a wrong column name only shows up in Insert.
        const QString name = insertHead.mid(12, open - 12).trimmed();
        if (int(copies_.size()) <= table)
            copies_.resize(std::size_t(table) + 1);
        copies_[std::size_t(table)] = {QStringLiteral("COPY %1 (%2) FROM STDIN")
                                           .arg(name, insertHead.mid(open + 1, close - open - 1))
                                           .toUtf8(),
                                       columns};
        return true;
    }

    bool Insert(int table, const QVariantList &values) override {
        const Copy &c = copies_[std::size_t(table)];
        QByteArray data;
        data.reserve(values.size() * 12);
        for (qsizetype i = 0; i < values.size(); ++i) {
            AppendValue(data, values[i]);
            // The last value of a row ends the line, the others end in a tab: with 2 columns,
            // values 1 and 3 get the newline. The list must hold whole rows.
            data += (i + 1) % c.columns == 0 ? '\n' : '\t';
        }
        PGresult *r = PQexec(conn_, c.command.constData());
        // From this status on, the connection expects copy data until PQputCopyEnd ends the
        // stream.
        const bool started = PQresultStatus(r) == PGRES_COPY_IN;
        PQclear(r);
        if (!started)
            return Fail(QString::fromUtf8(c.command.left(40)));
        bool ok = PQputCopyData(conn_, data.constData(), int(data.size())) == 1;
        // Runs even after a failed write, because the connection must leave copy mode; passing a
        // message makes the server reject the whole COPY. Testing ok last keeps the call from
        // being skipped.
        ok = PQputCopyEnd(conn_, ok ? nullptr : "write failed") == 1 && ok;
        // A bad row is reported only here, after the stream has ended. The loop goes on after a
        // failure, since every result must be freed and the connection is free for the next
        // command only once libpq returns null.
        while ((r = PQgetResult(conn_)) != nullptr) {
            ok = ok && PQresultStatus(r) == PGRES_COMMAND_OK;
            PQclear(r);
        }
        return ok || Fail(QString::fromUtf8(c.command.left(40)));
    }

    // Each batch costs a full COPY exchange with the server, so large batches spread that cost
    // over many rows.
    int BatchRows(int) const override { return 20000; }
    // The prepared commands are plain strings, with nothing on the server to free.
    void Release() override {}

private:
    struct Copy {
        QByteArray command;
        int columns = 1;
    };
    // libpq's message names the failure; values and connection details stay out of it.
    bool Fail(const QString &what) {
        // libpq ends its messages with a newline, which trimmed removes.
        error = what + QStringLiteral(": ") + QString::fromUtf8(conn_ ? PQerrorMessage(conn_) : "").trimmed();
        return false;
    }

    PGconn *conn_ = nullptr;
    std::vector<Copy> copies_;
};

} // namespace

// Returns null on failure, with the message copied to error, which must not be null.
std::unique_ptr<RowTarget> MakeCopyTarget(const QString &conninfo, QString *error) {
    auto target = std::make_unique<CopyTarget>();
    if (!target->Open(conninfo)) {
        *error = target->error;
        return nullptr;
    }
    return target;
}
