#include "data/catalogue.h"
#include "data/catalogue_rows.h"

#include "data/data_log.h"
#include "data/overlong_text.h"
#include "data/read_failure.h"
#include "data/server_deadline.h"
#include "data/server_text_cut.h"
#include "data/shared_tables.h"
#include "data/sql_statements.h"
#include "platform/app_globals.h"
#include "platform/codepage.h"
#include "platform/ini_file.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "util/load_text.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <sys/resource.h>
#include <unistd.h>

std::array<std::unique_ptr<CDaoDatabase>, DbHandleCount> DbHandleTable;
CatalogueSessionState CatalogueSession;
CatalogueTableFlagsState CatalogueTableFlags;

namespace {

const char *const kOptionalNames[CatOptionalCount] = {
    "DICT",      "SPECIAL",      "SERVDB",     "INTERNO", "SEARCHSN",   "CLIENT", "SERV_MASTER",
    "REVISIONS", "ASSYMODIFLOG", "ASSYPARTSN", "DBMODIF", "RECOMPARTS", "PELINI"};

QString Fill(QString text, const QString &a) {
    const int at = text.indexOf(QLatin1String("%s"));
    if (at >= 0)
        text.replace(at, 2, a);
    return text;
}

void ShowNoCatalogue() {
    ShowMessageBox(Fill(LoadText(45021), AppTitle), MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
}

QString FindIn(const QString &folder, const QString &name) {
    return FindFileNoCase(QDir(folder).filePath(name));
}

// A schema name as it may stand in front of a table name.
QString SchemaIdentifier(const QString &schema) {
    static const QRegularExpression plain(QStringLiteral("^[a-z_][a-z0-9_$]*$"));
    if (plain.match(schema).hasMatch())
        return schema;
    QString q = schema;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

const QStringList &LibpqKeywords() {
    static const QStringList words = {QStringLiteral("host"),
                                      QStringLiteral("hostaddr"),
                                      QStringLiteral("port"),
                                      QStringLiteral("dbname"),
                                      QStringLiteral("user"),
                                      QStringLiteral("password"),
                                      QStringLiteral("passfile"),
                                      QStringLiteral("connect_timeout"),
                                      QStringLiteral("client_encoding"),
                                      QStringLiteral("options"),
                                      QStringLiteral("application_name"),
                                      QStringLiteral("keepalives"),
                                      QStringLiteral("keepalives_idle"),
                                      QStringLiteral("keepalives_interval"),
                                      QStringLiteral("keepalives_count"),
                                      QStringLiteral("tcp_user_timeout"),
                                      QStringLiteral("sslmode"),
                                      QStringLiteral("sslcert"),
                                      QStringLiteral("sslkey"),
                                      QStringLiteral("sslrootcert"),
                                      QStringLiteral("sslcrl"),
                                      QStringLiteral("sslpassword"),
                                      QStringLiteral("requiressl"),
                                      QStringLiteral("service"),
                                      QStringLiteral("target_session_attrs"),
                                      QStringLiteral("gssencmode"),
                                      QStringLiteral("channel_binding"),
                                      QStringLiteral("load_balance_hosts")};
    return words;
}

QString QuoteConnValue(const QString &v) {
    QString q = v;
    q.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    q.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

// Splits "key=value" words separated by blanks or semicolons; values may be single-quoted.
QList<std::pair<QString, QString>> SplitConnection(const QString &line) {
    QList<std::pair<QString, QString>> out;
    const QString s = line.trimmed();
    int i = 0;
    const int n = int(s.size());
    while (i < n) {
        while (i < n && (s[i].isSpace() || s[i] == QLatin1Char(';')))
            ++i;
        if (i >= n)
            break;
        QString key;
        while (i < n && s[i] != QLatin1Char('=') && s[i] != QLatin1Char(';') && !s[i].isSpace())
            key += s[i++];
        while (i < n && s[i].isSpace())
            ++i;
        QString value;
        if (i < n && s[i] == QLatin1Char('=')) {
            ++i;
            while (i < n && s[i].isSpace())
                ++i;
            if (i < n && s[i] == QLatin1Char('\'')) {
                ++i;
                while (i < n && s[i] != QLatin1Char('\'')) {
                    if (s[i] == QLatin1Char('\\') && i + 1 < n)
                        ++i;
                    value += s[i++];
                }
                ++i;
            } else {
                while (i < n && !s[i].isSpace() && s[i] != QLatin1Char(';'))
                    value += s[i++];
            }
        }
        out.append({key, value});
    }
    return out;
}

} // namespace

QString MaskConnectionText(const QString &text) {
    // key=value words: a quoted value whole; a bare one up to a blank, or to a ";" that starts the next key.
    static const QRegularExpression keyed(
        QStringLiteral(
            "(?<![?&])((?:ssl)?password|pwd)(\\s*=\\s*)('(?:[^'\\\\]|\\\\.)*'?|\"[^\"]*\"?|\\{[^}]*\\}?|"
            "(?:[^\\s;]|;(?!\\s*(?:[A-Za-z_]\\w*|User ID|Data Source|Initial Catalog)\\s*=))*)"),
        QRegularExpression::CaseInsensitiveOption);
    // URI query parameters end at "&" or "#".
    static const QRegularExpression query(QStringLiteral("([?&](?:ssl)?password=)([^&#\\s]*)"),
                                          QRegularExpression::CaseInsensitiveOption);
    // URI user information: "scheme://user:secret@host", the secret up to the last "@" of the word.
    static const QRegularExpression userinfo(
        QStringLiteral("([A-Za-z][A-Za-z0-9+.-]*://[^\\s:/@?#]*:)([^\\s]*)@"));
    QString out = text;
    out.replace(query, QStringLiteral("\\1*****"));
    out.replace(userinfo, QStringLiteral("\\1*****@"));
    out.replace(keyed, QStringLiteral("\\1\\2*****"));
    return out;
}

namespace {

bool IsConnectionUri(const QString &line) {
    const QString trimmed = line.trimmed();
    return trimmed.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) ||
           trimmed.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

// libpq's URI form: our query parameters are taken out, libpq reads the rest into key=value words.
ConnectionSettings ParseConnectionUri(const QString &uri, QString *why) {
    ConnectionSettings cs;
    const qsizetype mark = uri.indexOf(QLatin1Char('?'));
    QString rest = mark < 0 ? uri : uri.left(mark);
    QStringList kept;
    if (mark >= 0) {
        for (const QString &param : uri.mid(mark + 1).split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
            const QString key = param.section(QLatin1Char('='), 0, 0).toLower();
            const QString value =
                QUrl::fromPercentEncoding(param.section(QLatin1Char('='), 1).toUtf8()).trimmed();
            if (key == QLatin1String("schema"))
                cs.schema = value;
            else if (key == QLatin1String("driver"))
                cs.driver = value;
            else
                kept << param;
        }
    }
    if (!kept.isEmpty())
        rest += QLatin1Char('?') + kept.join(QLatin1Char('&'));
    char *error = nullptr;
    PQconninfoOption *options = PQconninfoParse(rest.toUtf8().constData(), &error);
    if (!options) {
        if (why)
            *why = error ? MaskConnectionText(QString::fromUtf8(error).trimmed())
                         : QStringLiteral("out of memory");
        PQfreemem(error);
        return cs;
    }
    QStringList parts;
    for (const PQconninfoOption *o = options; o->keyword; ++o)
        if (o->val && *o->val)
            parts << QString::fromUtf8(o->keyword) + QLatin1Char('=') +
                         QuoteConnValue(QString::fromUtf8(o->val));
    PQconninfoFree(options);
    cs.conninfo = parts.join(QLatin1Char(' '));
    return cs;
}

} // namespace

QString ConnectionLineError(const QString &line) {
    QString why;
    if (IsConnectionUri(line))
        ParseConnectionUri(line.trimmed(), &why);
    return why;
}

ConnectionSettings ParseConnectionLine(const QString &line) {
    if (IsConnectionUri(line))
        return ParseConnectionUri(line.trimmed(), nullptr);
    ConnectionSettings cs;
    QStringList parts;
    for (const auto &[key, value] : SplitConnection(line)) {
        const QString k = key.toLower();
        if (k == QLatin1String("driver"))
            cs.driver = value;
        else if (k == QLatin1String("schema"))
            cs.schema = value;
        else if (LibpqKeywords().contains(k))
            parts << k + QLatin1Char('=') + QuoteConnValue(value);
    }
    cs.conninfo = parts.join(QLatin1Char(' '));
    return cs;
}

QString ServerConnectOptions(const QString &conninfo) {
    const std::pair<const char *, int> defaults[] = {{"connect_timeout", ServerConnectTimeout},
                                                     {"keepalives", 1},
                                                     {"keepalives_idle", 30},
                                                     {"keepalives_interval", 10},
                                                     {"keepalives_count", 3}};
    QSet<QString> given;
    for (const auto &[key, value] : SplitConnection(conninfo))
        given.insert(key.toLower());
    QString out = conninfo;
    for (const auto &[key, value] : defaults)
        if (!given.contains(QLatin1String(key)))
            out += (out.isEmpty() ? QString() : QStringLiteral(" ")) + QLatin1String(key) + QLatin1Char('=') +
                   QuoteConnValue(QString::number(value));
    return out;
}

CDaoDatabase *DbHandle(int number) {
    if (number < 0 || number >= DbHandleCount)
        return nullptr;
    return DbHandleTable[size_t(number)].get();
}

void CloseDbHandle(int number) {
    if (number < 0 || number >= DbHandleCount)
        return;
    if (auto &db = DbHandleTable[size_t(number)]) {
        db->Close();
        db.reset();
    }
}

namespace {

// The driver's handle names libpq's connection type by its struct name.
bool IsConnectionHandle(const QVariant &h) {
    return qstrcmp(h.typeName(), "PGconn*") == 0 || qstrcmp(h.typeName(), "pg_conn*") == 0;
}

// The client library marks a connection bad once a statement found the server gone, and the driver
// then closes it.
bool ServerConnectionBad(const QSqlDatabase &db) {
    if (!db.isValid() || !db.driver())
        return false;
    if (!db.isOpen())
        return true;
    const QVariant h = db.driver()->handle();
    if (!h.isValid() || !IsConnectionHandle(h))
        return false;
    auto *conn = *static_cast<PGconn *const *>(h.constData());
    return conn && PQstatus(conn) == CONNECTION_BAD;
}

PGconn *ServerConnection(const QSqlDatabase &db) {
    if (!db.isValid() || !db.driver() || !db.isOpen())
        return nullptr;
    const QVariant h = db.driver()->handle();
    if (!h.isValid() || !IsConnectionHandle(h))
        return nullptr;
    return *static_cast<PGconn *const *>(h.constData());
}

// "host:port/database" of a server connection, read from its options (never the password).
QString ServerName(const QSqlDatabase &db) {
    QString host, port, name;
    char *error = nullptr;
    if (PQconninfoOption *options = PQconninfoParse(db.connectOptions().toUtf8().constData(), &error)) {
        for (const PQconninfoOption *o = options; o->keyword; ++o) {
            if (!o->val || !*o->val)
                continue;
            const QString value = QString::fromUtf8(o->val);
            if (qstrcmp(o->keyword, "host") == 0 || (qstrcmp(o->keyword, "hostaddr") == 0 && host.isEmpty()))
                host = value;
            else if (qstrcmp(o->keyword, "port") == 0)
                port = value;
            else if (qstrcmp(o->keyword, "dbname") == 0)
                name = value;
        }
        PQconninfoFree(options);
    }
    PQfreemem(error);
    if (host.isEmpty())
        host = db.hostName().isEmpty() ? QStringLiteral("localhost") : db.hostName();
    if (!port.isEmpty())
        host += QLatin1Char(':') + port;
    if (name.isEmpty())
        name = db.databaseName();
    return name.isEmpty() ? host : host + QLatin1Char('/') + name;
}

// A lost server connection is told once in each action while it lasts: the first time as lost, later as
// still out of reach with the reason of the last try. Told in this action; told since it was last there.
bool lostConnectionTold = false;
bool lostConnectionKnown = false;
bool lostConnectionBoxOpen = false;
QString reconnectFailure;

// The told flag belongs to one action: cleared when the thread waits for the next one, not while the box
// itself waits.
void ForgetToldAfterThisAction() {
    static QPointer<QAbstractEventDispatcher> installed;
    QAbstractEventDispatcher *d = QAbstractEventDispatcher::instance();
    if (!d || installed == d)
        return;
    QObject::connect(d, &QAbstractEventDispatcher::aboutToBlock, d, [] {
        if (!lostConnectionBoxOpen)
            lostConnectionTold = false;
    });
    installed = d;
}

void TellLostConnection(const QSqlDatabase &db) {
    // The uses of one action follow each other closely; a pause marks the next action also where the
    // thread never waits between them (a caller driving the events itself).
    static QElapsedTimer lastUse;
    if (lostConnectionTold && !lostConnectionBoxOpen && lastUse.isValid() && lastUse.hasExpired(100))
        lostConnectionTold = false;
    lastUse.start();
    if (lostConnectionTold)
        return;
    lostConnectionTold = true;
    ForgetToldAfterThisAction();
    qCWarning(lcData) << "catalogue server connection lost";
    const QString text = lostConnectionKnown && !reconnectFailure.isEmpty()
                             ? StillLostConnectionText(ServerName(db), reconnectFailure)
                             : LostConnectionText(ServerName(db));
    lostConnectionKnown = true;
    lostConnectionBoxOpen = true;
    ShowMessageBox(text, MB_OK | MB_ICONEXCLAMATION, QStringLiteral("Catalogue server"));
    lostConnectionBoxOpen = false;
    lastUse.start();
}

// Every use of a lost connection tries to connect again, at most once in two seconds while the server
// stays away.
void RecoverServerConnection(QSqlDatabase &db) {
    static QElapsedTimer lastTry;
    if (lastTry.isValid() && !lastTry.hasExpired(2000)) {
        TellLostConnection(db);
        return;
    }
    if (!lostConnectionKnown)
        TellLostConnection(db);
    StopServerDeadline();
    SqlStatements::Drop(db);
    db.close();
    if (db.open()) {
        WatchServerDeadline(ServerConnection(db), StatementTimeoutSeconds());
        qCInfo(lcData) << "catalogue server connection restored";
        lostConnectionTold = lostConnectionKnown = false;
        reconnectFailure.clear();
        lastTry.invalidate();
    } else {
        // A changed password or a server that stays down: the user hears why with this action.
        reconnectFailure = MaskConnectionText(db.lastError().text().trimmed());
        if (reconnectFailure.isEmpty())
            reconnectFailure = QStringLiteral("the server does not answer");
        lastTry.start();
        TellLostConnection(db);
    }
}

} // namespace

QString LostConnectionText(const QString &server) {
    return QStringLiteral("The connection to the catalogue server was lost, so what is shown now may be "
                          "incomplete.\n\nServer: %1\n\nPelmora connects again with your next action.")
        .arg(server);
}

QString StillLostConnectionText(const QString &server, const QString &reason) {
    return QStringLiteral("The catalogue server still cannot be reached, so this action was not done.\n\n"
                          "Server: %1\nReason: %2\n\nPelmora tries again with your next action.")
        .arg(server, reason);
}

QString CatalogueReadFailureText(ReadSource kind, const QString &table, const QString &source,
                                 const QString &reason) {
    const QString why =
        reason.trimmed().isEmpty() ? QStringLiteral("No reason was given.") : reason.trimmed();
    if (kind == ReadSource::Server)
        return QStringLiteral("The catalogue could not be read: table %2 from the server %1.\n\n%3")
            .arg(source, table, why);
    const QString path = QDir::toNativeSeparators(QFileInfo(source).absoluteFilePath());
    const QString advice =
        QStringLiteral("The file may have been replaced, cut short or damaged while it was "
                       "open. Open it again; if this comes back, copy it again.");
    if (kind == ReadSource::CatalogueFile)
        return QStringLiteral("The catalogue could not be read: table %1 of the file %2.\n\n%3\n\n%4")
            .arg(table, path, why, advice);
    return QStringLiteral("Table %1 of the file %2 could not be read.\n\n%3\n\n%4")
        .arg(table, path, why, advice);
}

namespace {
quint64 readFailures = 0;
}

quint64 CatalogueReadFailures() {
    return readFailures;
}

void ReportCatalogueReadFailure(const QString &table, const QString &reason, const QString &file) {
    ++readFailures;
    qCWarning(lcData).noquote() << "catalogue read failed:" << table << MaskConnectionText(reason);
    QString source, text, caption;
    if (file.isEmpty() && CatalogueSession.IsSql) {
        QSqlDatabase db = QSqlDatabase::database(CatalogueSession.ConnectionName, false);
        if (ServerConnectionBad(db)) {
            TellLostConnection(db);
            return;
        }
        source = ServerName(db);
        text = CatalogueReadFailureText(ReadSource::Server, table, source, MaskConnectionText(reason));
        caption = QStringLiteral("Catalogue server");
    } else {
        const CDaoDatabase *db = DbHandle(0);
        const QString catalogue = db ? db->FileName() : QString();
        const bool own = file.isEmpty() || file == catalogue;
        source = own ? catalogue : file;
        text = CatalogueReadFailureText(own ? ReadSource::CatalogueFile : ReadSource::File, table, source,
                                        reason);
        caption = own ? QStringLiteral("Catalogue file") : QFileInfo(file).fileName();
    }
    // One action reads several tables: the same failure of the same file or server is told once, not
    // once per table.
    static QString lastTold;
    static QElapsedTimer toldAt;
    const QString what = source + QLatin1Char('\n') + reason;
    if (what == lastTold && toldAt.isValid() && !toldAt.hasExpired(3000))
        return;
    lastTold = what;
    toldAt.start();
    ShowMessageBox(text, MB_OK | MB_ICONSTOP, caption);
}

QSqlDatabase CatalogueSessionState::Database() const {
    QSqlDatabase db = QSqlDatabase::database(ConnectionName, false);
    if (IsSql && Connected && ServerConnectionBad(db))
        RecoverServerConnection(db);
    return db;
}

void CatalogueTableFlagsState::Clear() {
    present.fill(false);
    searchSnFiveColumns = false;
    searchSnSixColumns = false;
}

bool CatalogueTableFlagsState::Mark(const QString &tableName) {
    for (int i = 0; i < CatOptionalCount; ++i) {
        if (tableName.compare(QLatin1String(kOptionalNames[i]), Qt::CaseInsensitive) == 0) {
            present[size_t(i)] = true;
            return true;
        }
    }
    return false;
}

QString CatalogueTableFlagsState::Name(CatalogueTable t) {
    return QLatin1String(kOptionalNames[t]);
}

void ReportOleDbError(const QSqlError &error, const QString &text, const QString &caption) {
    const QString support = IniGetString(ProgramFilePath(IniFileName), QStringLiteral("UserOptions"),
                                         QStringLiteral("SupportUserName"), QString());
    if (support.isEmpty() || support != CurrentUser)
        return;
    QString message = MaskConnectionText(text) + QStringLiteral("\n\n");
    if (!error.isValid()) {
        message +=
            QStringLiteral("No error information from the server: code 0x%1\n").arg(0x80004005u, 0, 16);
    } else {
        const QString source = error.driverText();
        const QString description = error.databaseText();
        message += QStringLiteral("Row #: %1 Source: \"%2\" Description: \"%3\" \n")
                       .arg(0, 4)
                       .arg(MaskConnectionText(source), MaskConnectionText(description));
    }
    ShowMessageBox(message, MB_OK | MB_ICONSTOP, caption);
}

static void CloseSqlSession() {
    if (CatalogueSession.Connected) {
        StopServerDeadline();
        {
            QSqlDatabase db = QSqlDatabase::database(CatalogueSession.ConnectionName, false);
            SqlStatements::Drop(db);
            db.close();
        }
        QSqlDatabase::removeDatabase(CatalogueSession.ConnectionName);
        CatalogueSession.Connected = false;
    }
}

static void StopCatalogueCheck();

PGconn *CatalogueServerConnection() {
    return CatalogueSession.IsSql ? ServerConnection(CatalogueSession.Database()) : nullptr;
}

void CloseCatalogue() {
    StopCatalogueCheck(); // a check still running ends unheard
    CloseCatalogueReaders();
    CloseDbHandle(0);
    CloseSqlSession(); // also the connection of a server catalogue that failed to open
    // Nothing of this catalogue may reach the next one: a file catalogue has no schema.
    CatalogueSession.SchemaPrefix.clear();
    CatalogueSession.IsSql = false;
    CatalogueSession.OracleSyntax = false;
    ForgetCatalogueState();
    ForgetOverlongTexts();
    ServerTextCut::ForgetAll();
}

static int OpenSqlCatalogue(const QString &dataFolder) {
    const QString cnk = FindIn(dataFolder, QStringLiteral("PELMORA.CNK"));
    if (!QFileInfo(cnk).isFile()) {
        ShowNoCatalogue();
        return 0;
    }
    CloseSqlSession();
    QFile f(cnk);
    if (!f.open(QIODevice::ReadOnly)) {
        ShowMessageBox(QStringLiteral("Unable to open PELMORA.CNK file"),
                       MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
        return 0;
    }
    const QString line = FromAnsi(f.readLine(4096));
    f.close();
    CatalogueSession.OracleSyntax = line.contains(QLatin1String("OraOLEDB"));

    if (const QString why = ConnectionLineError(line); !why.isEmpty()) {
        ShowMessageBox(QStringLiteral("The connection line of %1 cannot be read:\n\n%2").arg(cnk, why),
                       MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
        return 0;
    }
    const ConnectionSettings cs = ParseConnectionLine(line);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(cs.driver.isEmpty() ? QStringLiteral("QPSQL") : cs.driver,
                                                    CatalogueSession.ConnectionName);
        CatalogueSession.Connected = true;
        db.setConnectOptions(ServerConnectOptions(cs.conninfo));
        if (!db.isValid() || !db.open()) {
            ReportOleDbError(db.lastError(), line.trimmed(),
                             QStringLiteral("Unable to reach the catalogue server"));
            qCWarning(lcData) << "catalogue server not reachable";
            // The server's own reason, so that a user can mend the connection line.
            const QString reason = MaskConnectionText(
                db.isValid() ? db.lastError().databaseText().trimmed()
                             : QStringLiteral("The database driver %1 is not available.").arg(cs.driver));
            ShowMessageBox(QStringLiteral("Unable to reach the catalogue server") +
                               (reason.isEmpty() ? QString() : QStringLiteral("\n\n") + reason),
                           MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
            return 0;
        }
    }
    CatalogueSession.IsSql = true;
    QSqlDatabase db = CatalogueSession.Database();
    WatchServerDeadline(ServerConnection(db), StatementTimeoutSeconds());

    // The schema that owns PCSSSE: the one the connection line names, else the first of the server's
    // search path that has it.
    QSqlQuery q(db);
    q.prepare(
        QStringLiteral("SELECT table_schema FROM information_schema.tables WHERE table_type = 'BASE TABLE' "
                       "AND lower(table_name) = 'pcssse' AND CASE WHEN ? = '' THEN table_schema = ANY "
                       "(current_schemas(false)) "
                       "ELSE lower(table_schema) = lower(?) END "
                       "ORDER BY array_position(current_schemas(false), table_schema::name), table_schema"));
    const QString named = cs.schema.isNull() ? QStringLiteral("") : cs.schema; // never bound as NULL
    q.addBindValue(named);
    q.addBindValue(named);
    if (!q.exec()) {
        ShowMessageBox(QStringLiteral("Problem Opening Table Set"),
                       MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
        return 0;
    }
    QString schema;
    bool matched = false;
    if (q.next()) {
        schema = q.value(0).toString();
        matched = true;
    }
    if (!matched) {
        CloseCatalogue();
        ShowNoCatalogue();
        return 0;
    }
    QSqlQuery t(db);
    t.prepare(
        QStringLiteral("SELECT table_name FROM information_schema.tables WHERE table_type = 'BASE TABLE' "
                       "AND lower(table_schema) = lower(?)"));
    t.addBindValue(schema);
    if (!t.exec()) {
        ShowMessageBox(QStringLiteral("Problem Opening Table Set"),
                       MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
        return 0;
    }
    while (t.next())
        CatalogueTableFlags.Mark(t.value(0).toString());
    if (!schema.isEmpty())
        CatalogueSession.SchemaPrefix = SchemaIdentifier(schema) + QLatin1Char('.');
    return 1;
}

// A catalogue file whose size or time changed since it last opened well is checked on a connection of its
// own, so that a damaged file is told with its path instead of reading a broken index without a word.
// SQLite's quick check comes first: a small file waits for it and is refused when damaged; a large one
// opens at once. The full integrity check follows on the same worker in the background: it also finds an
// index that misses rows of its table (the quick check does not), and the user is told that the file's
// answers cannot be trusted.
namespace {

constexpr qint64 kCheckBeforeOpenBytes = 64 << 20;
// The longest value the full check holds: the program reads no text longer than that whole.
constexpr int kCheckValueBound = 1 << 20;

class CatalogueFileCheck {
public:
    CatalogueFileCheck(QString path, QString key, QString stamp)
        : m_path(std::move(path)), m_key(std::move(key)), m_stamp(std::move(stamp)) {
        m_worker = std::thread([this] { Run(); });
    }
    ~CatalogueFileCheck() { Stop(); }

    // Ends the check early (the catalogue closes) and waits for the worker.
    void Stop() {
        {
            std::lock_guard lock(m_mutex);
            m_stopped = true;
            if (m_db)
                sqlite3_interrupt(m_db);
        }
        if (m_worker.joinable())
            m_worker.join();
    }
    void Wait() {
        if (m_worker.joinable())
            m_worker.join();
    }
    // Waits for the quick check; its result ("ok" when it passed).
    QString WaitQuick() {
        std::unique_lock lock(m_mutex);
        m_quickWake.wait(lock, [this] { return m_quickDone; });
        return m_quickResult;
    }
    bool Done() const { return m_done; }
    bool Stopped() const { return m_stopped; }
    // Another connection held the file locked past the wait: nothing was judged, the next open checks again.
    bool Unchecked() const { return m_unchecked; }
    // Whether the fault was found by the quick check (the file was refused) or only by the full one.
    bool QuickFailed() const { return m_quickResult != QLatin1String("ok"); }
    const QString &Result() const { return m_result; }
    const QString &Path() const { return m_path; }
    const QString &Key() const { return m_key; }
    const QString &Stamp() const { return m_stamp; }

private:
    static bool Busy(int code) { return code == SQLITE_BUSY || code == SQLITE_LOCKED; }

    // The pragma's first answer row ("ok" when sound), else the engine's error (its code in *code).
    static QString Pragma(sqlite3 *db, const char *sql, const QByteArray &argument = {},
                          int *code = nullptr) {
        sqlite3_stmt *st = nullptr;
        QString result;
        int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        if (rc == SQLITE_OK && !argument.isNull())
            sqlite3_bind_text(st, 1, argument.constData(), int(argument.size()), SQLITE_TRANSIENT);
        if (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW)
            result = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        else
            result = QString::fromUtf8(sqlite3_errmsg(db));
        if (code)
            *code = sqlite3_extended_errcode(db) & 0xff;
        sqlite3_finalize(st);
        return result;
    }

    // The full check, table by table, compares each index with its table. To compare an index of texts
    // longer than any field (which the program reads cut), the engine holds each such text whole, several
    // times over: hundreds of megabytes and a minute of work for a few names, in the program's own memory.
    // Values past the program's bound stop that table's full check instead (the engine says they are too
    // big); the table keeps what the quick check found of it.
    QString CheckTables(sqlite3 *db) {
        sqlite3_limit(db, SQLITE_LIMIT_LENGTH, kCheckValueBound);
        QList<QByteArray> tables;
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db,
                               "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                               "'sqlite\\_%' ESCAPE '\\' ORDER BY rowid",
                               -1, &st, nullptr) != SQLITE_OK) {
            sqlite3_finalize(st);
            return QString::fromUtf8(sqlite3_errmsg(db));
        }
        while (sqlite3_step(st) == SQLITE_ROW)
            tables << QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        for (const QByteArray &table : tables) {
            if (m_stopped)
                return QStringLiteral("stopped");
            int code = SQLITE_OK;
            const QString result = Pragma(db, "SELECT * FROM pragma_integrity_check(?)", table, &code);
            if (Busy(code)) {
                m_unchecked = true;
                return QStringLiteral("ok");
            }
            if (code == SQLITE_TOOBIG) {
                qCInfo(lcData).noquote()
                    << "indexes of" << table << "not compared: texts past" << kCheckValueBound << "bytes";
                continue;
            }
            if (result != QLatin1String("ok"))
                return result;
        }
        return QStringLiteral("ok");
    }

    void Run() {
        // The check reads the whole file while the user works: it yields the processor to the program's own
        // threads (and to other programs) rather than slowing what the user waits for.
        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 19);
        sqlite3 *db = nullptr;
        QString quick, result;
        if (sqlite3_open_v2(m_path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            {
                std::lock_guard lock(m_mutex);
                m_db = m_stopped ? nullptr : db;
            }
            // A file another connection is writing is locked for a while: waited for, and when the lock
            // outlasts the wait the file is left unjudged, not called damaged.
            sqlite3_busy_timeout(db, 2000);
            int code = SQLITE_OK;
            quick = m_stopped ? QStringLiteral("stopped") : Pragma(db, "PRAGMA quick_check(1)", {}, &code);
            if (Busy(code)) {
                m_unchecked = true;
                quick = QStringLiteral("ok");
            }
            SetQuick(quick);
            result = quick;
            if (quick == QLatin1String("ok") && !m_stopped && !m_unchecked)
                result = CheckTables(db);
            std::lock_guard lock(m_mutex);
            m_db = nullptr;
        } else {
            result = QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory");
            SetQuick(result);
        }
        sqlite3_close_v2(db);
        m_result = result;
        m_done = true;
        if (QCoreApplication::instance())
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [] { DeliverCatalogueCheck(); }, Qt::QueuedConnection);
    }

    void SetQuick(const QString &result) {
        {
            std::lock_guard lock(m_mutex);
            m_quickResult = result;
            m_quickDone = true;
        }
        m_quickWake.notify_all();
    }

    QString m_path, m_key, m_stamp, m_result, m_quickResult;
    std::mutex m_mutex;
    std::condition_variable m_quickWake;
    bool m_quickDone = false;
    sqlite3 *m_db = nullptr;
    std::atomic<bool> m_done{false};
    std::atomic<bool> m_stopped{false};
    std::atomic<bool> m_unchecked{false};
    std::thread m_worker;
};

std::unique_ptr<CatalogueFileCheck> pendingCheck;

const QString &CheckSection() {
    static const QString section = QStringLiteral("CatalogueChecks");
    return section;
}

// Starts the check of a changed file; false when the file is known sound as it is.
bool StartCatalogueCheck(const QString &path) {
    const QFileInfo info(path);
    const QString stamp =
        QStringLiteral("%1 %2").arg(info.size()).arg(info.lastModified().toMSecsSinceEpoch());
    const QString key = QString::fromLatin1(
        QCryptographicHash::hash(info.absoluteFilePath().toUtf8(), QCryptographicHash::Sha1)
            .toHex()
            .left(16));
    if (ProfileGetString(CheckSection(), key) == stamp)
        return false;
    pendingCheck = std::make_unique<CatalogueFileCheck>(info.absoluteFilePath(), key, stamp);
    return true;
}

QString DamagedText(const QString &path, const QString &why) {
    return QStringLiteral("The catalogue file %1 is damaged and cannot be read.\n\n%2")
        .arg(QDir::toNativeSeparators(path), why);
}

// A small changed file waits for the quick check; false (told) when it failed, the full check then
// dropped.
bool PassesQuickCheck() {
    if (!pendingCheck)
        return true;
    const QString quick = pendingCheck->WaitQuick();
    if (quick == QLatin1String("ok"))
        return true;
    const std::unique_ptr<CatalogueFileCheck> check = std::move(pendingCheck);
    check->Wait();
    qCWarning(lcData).noquote() << "quick check failed:" << check->Path() << quick;
    ShowMessageBox(DamagedText(check->Path(), quick), MB_OK | MB_ICONSTOP, LoadText(49121));
    return false;
}

} // namespace

bool DeliverCatalogueCheck() {
    if (!pendingCheck || !pendingCheck->Done())
        return true;
    const std::unique_ptr<CatalogueFileCheck> check = std::move(pendingCheck);
    check->Wait();
    if (check->Stopped())
        return true;
    if (check->Unchecked()) {
        qCInfo(lcData).noquote() << "catalogue check put off: the file was locked by another connection"
                                 << check->Path();
        return true;
    }
    if (check->Result() == QLatin1String("ok")) {
        ProfileWriteString(CheckSection(), check->Key(), check->Stamp());
        return true;
    }
    qCWarning(lcData).noquote() << "catalogue check failed:" << check->Path() << check->Result();
    const QString text =
        check->QuickFailed()
            ? DamagedText(check->Path(), check->Result())
            : QStringLiteral("The catalogue file %1 is damaged: its indexes do not match its tables, so what "
                             "it shows cannot be trusted. Copy the catalogue again.\n\n%2")
                  .arg(QDir::toNativeSeparators(check->Path()), check->Result());
    ShowMessageBox(text, MB_OK | MB_ICONSTOP, LoadText(49121));
    return false;
}

static void StopCatalogueCheck() {
    pendingCheck.reset();
}

bool FinishCatalogueCheck() {
    if (pendingCheck)
        pendingCheck->Wait();
    return DeliverCatalogueCheck();
}

// A file that is not a whole number of pages, or shorter than its header says, was cut: SQLite reads it
// without a word until the missing rows are met. Empty when the file is whole.
static QString CutShortReason(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray head = f.read(100);
    const qint64 size = f.size();
    if (head.size() < 100 || !head.startsWith("SQLite format 3"))
        return {};
    const auto be32 = [&head](int at) {
        return quint32(quint8(head[at])) << 24 | quint32(quint8(head[at + 1])) << 16 |
               quint32(quint8(head[at + 2])) << 8 | quint32(quint8(head[at + 3]));
    };
    const quint32 raw = quint32(quint8(head[16])) << 8 | quint8(head[17]);
    const qint64 pageSize = raw == 1 ? 65536 : raw;
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0)
        return QStringLiteral("The file's header is damaged.");
    if (size % pageSize != 0)
        return QStringLiteral("The file is cut short: %1 bytes are not a whole number of pages of %2 bytes.")
            .arg(size)
            .arg(pageSize);
    // The page count in the header holds while its change counter matches.
    const qint64 pages = be32(28);
    if (pages > 0 && be32(92) == be32(24) && size < pages * pageSize)
        return QStringLiteral("The file is cut short: %1 bytes of the %2 its header names.")
            .arg(size)
            .arg(pages * pageSize);
    return {};
}

// An engine message about the catalogue names the file it is about.
static QString WithCatalogueFile(const QString &path, const QString &text) {
    const QString shown = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    if (text.contains(QFileInfo(path).fileName(), Qt::CaseInsensitive))
        return text;
    if (text.contains(QLatin1String("malformed")) || text.contains(QLatin1String("not a database")))
        return QStringLiteral("The catalogue file %1 is damaged and cannot be read.\n\n%2").arg(shown, text);
    return QStringLiteral("%1\n\n%2").arg(shown, text);
}

int OpenCatalogue(const QString &dataFolder, int &openMode) {
    CloseCatalogue(); // the previous catalogue, on either back end
    CatalogueTableFlags.Clear();

    const QFileInfo folder(dataFolder);
    const bool readOnly = folder.exists() && !folder.isWritable();
    const QString mdb = FindIn(dataFolder, QStringLiteral("PELMORA.MDB"));
    if (readOnly)
        openMode = 1;
    if (!QFileInfo(mdb).isFile())
        return OpenSqlCatalogue(dataFolder);
    // The engine would take an empty file for an empty catalogue and say only that none is there.
    if (QFileInfo(mdb).size() == 0) {
        ShowMessageBox(QStringLiteral("The catalogue file %1 is empty (0 bytes): it holds no catalogue.")
                           .arg(QDir::toNativeSeparators(QFileInfo(mdb).absoluteFilePath())),
                       MB_OK | MB_ICONSTOP, LoadText(49121));
        return 0;
    }

    auto db = std::make_unique<CDaoDatabase>();
    try {
        try {
            db->Open(mdb, readOnly, readOnly);
        } catch (const CDaoException &e) {
            if (e.code() == DaoNoPermission) {
                db->Open(mdb, false, true);
                openMode = 2;
            } else if (e.code() == DaoCouldNotLock) {
                db->Open(mdb, true, true);
                openMode = 2;
            } else {
                throw;
            }
        }
    } catch (const CDaoException &e) {
        ShowMessageBox(WithCatalogueFile(mdb, e.description()), MB_OK | MB_ICONSTOP, LoadText(49121));
        return 0;
    }
    bool valid = false;
    try {
        const QStringList names = db->TableNames();
        for (const QString &n : names) {
            CatalogueTableFlags.Mark(n);
            if (n.compare(QLatin1String("PCSSSE"), Qt::CaseInsensitive) == 0)
                valid = true;
        }
    } catch (const CDaoException &e) {
        ShowMessageBox(WithCatalogueFile(mdb, e.description()), MB_OK | MB_ICONSTOP, LoadText(49121));
        return 0;
    }
    if (!valid) {
        db->Close();
        ShowNoCatalogue();
        return 0;
    }
    if (const QString cut = CutShortReason(mdb); !cut.isEmpty()) {
        db->Close();
        qCWarning(lcData) << "catalogue file cut short";
        ShowMessageBox(QStringLiteral("The catalogue file %1 is damaged and cannot be read.\n\n%2")
                           .arg(QDir::toNativeSeparators(QFileInfo(mdb).absoluteFilePath()), cut),
                       MB_OK | MB_ICONSTOP, LoadText(49121));
        return 0;
    }
    if (StartCatalogueCheck(mdb) && QFileInfo(mdb).size() <= kCheckBeforeOpenBytes && !PassesQuickCheck()) {
        db->Close();
        return 0;
    }
    DbHandleTable[0] = std::move(db);
    return 1;
}

bool CatalogueExists(const QString &folder) {
    return QFileInfo(FindIn(folder, QStringLiteral("PELMORA.MDB"))).isFile() ||
           QFileInfo(FindIn(folder, QStringLiteral("PELMORA.CNK"))).isFile();
}

QString GetMdbExtension() {
    return QStringLiteral(".MDB");
}

static int AuxNumber(int kind) {
    switch (kind) {
    case 1:
        return 1;
    case 2:
        return 2;
    case 3:
        return 12;
    default:
        return -1;
    }
}

int OpenAuxCatalogue(int kind, const QString &folder) {
    const int number = AuxNumber(kind);
    if (number < 0)
        return 0;
    CloseDbHandle(number);
    auto db = std::make_unique<CDaoDatabase>();
    try {
        db->Open(FindIn(folder, QStringLiteral("PELMORA.MDB")), false, false);
    } catch (const CDaoException &e) {
        ShowMessageBox(e.description(), MB_OK | MB_ICONSTOP, LoadText(49032));
        return 0;
    }
    DbHandleTable[size_t(number)] = std::move(db);
    return 1;
}

void CloseAuxCatalogue(int kind) {
    CloseDbHandle(AuxNumber(kind));
}

bool FileExist(const QString &tableName, int databaseNumber) {
    if (databaseNumber == 0 && CatalogueSession.IsSql) {
        QSqlQuery q(CatalogueSession.Database());
        q.prepare(QStringLiteral("SELECT 1 FROM information_schema.tables WHERE table_type = 'BASE TABLE' "
                                 "AND lower(table_name) = lower(?)"));
        q.addBindValue(tableName);
        if (!q.exec()) {
            ShowMessageBox(QStringLiteral("Problem Opening Table Set in FileExist"),
                           MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
            return false;
        }
        return q.next();
    }
    CDaoDatabase *db = DbHandle(databaseNumber);
    if (!db || !db->IsOpen())
        return false;
    try {
        return db->HasTable(tableName);
    } catch (const CDaoException &) {
        return false;
    }
}

bool IsDaoEngineRegistered() {
    return true; // SQLite is linked in
}
