// The generated catalogue on both back ends: the catalogue format (column and index order), the manifest,
// the consistency of the structure and of the packed long columns, and byte-for-byte determinism.
#include "data/schema.h"
#include "tools/mkcatalogue/conninfo.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>
#include <map>
#include <optional>

namespace {

// PELMORA_BINARY_DIR must expand to a quoted string, since it is joined to the rest of the path as
// adjacent literals. The tests start the built program as a separate process, so they judge it by
// its exit code, its messages and the files and tables it leaves.
const QString kTool = QStringLiteral(PELMORA_BINARY_DIR "/tools/mkcatalogue/mkcatalogue");

// An exitCode of -1 stands for a run that gave no usable code: it did not start, did not finish in
// time or crashed. The tests compare with 0 or 1, so such a run fails them.
struct ToolResult {
    int exitCode = -1;
    QString stderrText;
};

ToolResult RunTool(const QStringList &args,
                   const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment()) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(kTool, args);
    // The limit is 300000 ms, five minutes. On a timeout or a failed start the default result goes
    // back, -1 with no text, and the destructor of QProcess kills a process that still runs.
    if (!p.waitForFinished(300000))
        return {};
    // The exit code means something only after a normal exit, so a crash is turned into -1 here
    // and cannot pass for the code of a refusal.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardError())};
}

// A missing file, broken JSON and a top level that is not an object all give an empty object.
// SetUp asserts that the manifest is not empty and so catches the three cases at once.
QJsonObject ReadManifest(const QString &dir) {
    QFile f(QDir(dir).filePath(QStringLiteral("manifest.json")));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

// The catalogue format as the table classes read it: physical column order and index order.
struct TableFormat {
    const char *table;
    // The list is split at the commas and compared text by text, so it takes upper-case names and
    // no spaces.
    const char *columns;
    // The place in this vector is the number handed to IndexName, so inserting an entry in the
    // middle renumbers the orders after it.
    std::vector<const char *> indexes; // index n: its columns in sort order
};

// The expected layout is spelled out here and not taken from CatalogueTables, so a column added,
// dropped or moved in the catalogue fails until this table agrees. Spellings are exact: most
// tables say FACTNO, but SERV_MASTER, CLIENT_TOP and RECOMPARTS say FACT_NO, and SERV_LINK has
// ASSYNO where others have ASSY_NO. DICT is left out because its columns differ between the back
// ends; the column and index tests treat it apart.
const TableFormat kFormats[] = {
    {"PCS",
     "FACTNO,PCS_NO,DESCR,SPEC,INTERNO,UNT_US,ISSET,ISASSY,HIDEPARTNO,SERIAL,TYPE,MTYPE,VARIOUS,"
     "ISTEXT0,ISTEXT1,ISTEXT2,BTEXT0,BTEXT1,BTEXT2",
     {"FACTNO,PCS_NO", "DESCR,SPEC,FACTNO,PCS_NO", "INTERNO,FACTNO,PCS_NO", "PCS_NO,FACTNO"}},
    {"PCSSSE",
     "FACTNO,ASSY_NO,DPAGE,ITEM_NO,POS_NO,POS2,SN_NO,FACTNOCHIL,PCS_NO,SN_NO_CHIL,LASSY,QTY,ITEM_SET,"
     "GREM,LREM,HIDEREF,NOTINTREE,NOTINASSY,LINDENT,ALTERN,HASOPT,DSPEC,OPT,DAMMY,FACTREF,ASSYREF,RNOTE",
     {"FACTNO,ASSY_NO,DPAGE,ITEM_NO,POS_NO,POS2,SN_NO",
      "FACTNOCHIL,PCS_NO,SN_NO_CHIL,FACTNO,ASSY_NO,SN_NO,DPAGE,ITEM_NO,POS_NO,POS2"}},
    {"SSESSE",
     "FACTNO,ASSY_NO,DPAGE,ITEM_NO,POS_NO,POS2,SN_NO,FACTNOCHIL,PCS_NO,SN_NO_CHIL,HIDEREF,NOTINTREE,HASOPT",
     {"FACTNO,ASSY_NO,DPAGE,ITEM_NO,POS_NO,POS2,SN_NO",
      "FACTNOCHIL,PCS_NO,SN_NO_CHIL,FACTNO,ASSY_NO,SN_NO,DPAGE,ITEM_NO,POS_NO,POS2"}},
    {"SSE",
     "FACTNO,ASSY_NO,DESCR,SPEC,INTERNO,ISPROD,HIDEASSY,HASSER,HASREM,HASOPT,HASPAG,SER,REM,OPT,PAG",
     {"FACTNO,ASSY_NO", "DESCR,SPEC,FACTNO,ASSY_NO", "INTERNO,FACTNO,ASSY_NO", "ASSY_NO,FACTNO"}},
    {"PRODUCT",
     "FACTNO,ASSY_NO,DESCR,SPEC,INTERNO,ASL",
     {"FACTNO,ASSY_NO", "DESCR,SPEC,FACTNO,ASSY_NO", "INTERNO,FACTNO,ASSY_NO", "ASSY_NO,FACTNO"}},
    {"DRAWING",
     "FACTNO,DRAW_NO,DESCR,SPEC,DRAWFILE,LAYOUT,ISDIR,LONGDIR,DRAWBLOB",
     {"FACTNO,DRAW_NO", "DESCR,SPEC"}},
    {"SSEDRAW",
     "FACTNO,ASSY_NO,PAGE,ITEM_NO,POS2,SN_NO,FACTNOCHIL,DRAW_NO,DLAYOUT,HOT,RED,OPT,FROM_SN,TO_SN,MODEL",
     {"FACTNO,ASSY_NO,PAGE,ITEM_NO,POS2,SN_NO"}},
    {"NOTES", "CODE,DESCR,TYPE,FILENAME,DRAWBLOB", {"CODE"}},
    {"SSENOTE", "FACTNO,ASSY_NO,ITEM_NO,CODE", {"FACTNO,ASSY_NO,ITEM_NO"}},
    {"ANNOT",
     "FACTNO,ASSY_NO,PAGE,ITEM_NO,POS2,SN_NO,FANNOT,FDRAW",
     {"FACTNO,ASSY_NO,PAGE,ITEM_NO,POS2,SN_NO"}},
    {"FACT", "FACTNO,NAME,TEMPLATE,ALIAS,HASREM,REM", {"FACTNO"}},
    {"SETS",
     "FACTNO,PCS_NO,ITEM_SET,DESCR,SPEC,QTY,FCHIL,PCS_LINK,GREM",
     {"FACTNO,PCS_NO,ITEM_SET", "FCHIL,PCS_LINK"}},
    {"XREF", "FACTNO,PCS_NO,FACTXREF,XREF_NO,XTYPE,COMMEN", {"FACTNO,PCS_NO,FACTXREF,XREF_NO"}},
    {"SPECIAL", "FACTNO,PCS_NO,PRICE,COST,MODIFIED,WEIGHT,SUPPLIER,BIN", {"FACTNO,PCS_NO"}},
    {"BRVKSPEC", "FACTNO,PCS_NO,BIN,COLOUR", {"FACTNO,PCS_NO"}},
    {"INTERNO", "FACTNO,PCS_NO,CODE,INTERBIS", {"FACTNO,PCS_NO,CODE,INTERBIS", "INTERBIS"}},
    {"SEARCHSN", "FACTNO,ASSY_NO,FROMSN,TOSN,ROADNO", {"FACTNO,ASSY_NO,FROMSN,TOSN", "FROMSN,TOSN"}},
    {"SERVDB",
     "FACTNO,ASSY_NO,ITEM_NO,POS_NO,HELPFILE,TOPIC,LINKTYPE,LINKDESCR",
     {"FACTNO,ASSY_NO,ITEM_NO,POS_NO", "HELPFILE,TOPIC"}},
    {"SERV_MASTER", "FACT_NO,CODE,DESCR,SPEC,HELPFILE,MANTYPE", {"FACT_NO,CODE", "DESCR"}},
    {"SERV_LINK",
     "FACTNO,ASSYNO,ITEMNO,POSNO,MASTERFACTNO,CODE,TOPIC,FROM_SN,TO_SN,MODEL",
     {"FACTNO,ASSYNO,ITEMNO,POSNO", "MASTERFACTNO,CODE"}},
    {"CLIENT",
     "CLIENTCODE,CLIENTNAME,ADDRESS1,ADDRESS2,CITY,STATEORPROVINCE,AREACODE,COUNTRY",
     {"CLIENTCODE"}},
    {"CLIENT_TOP",
     "CLIENTCODE,ITEM_NO,FACT_NO,ASSY_NO,QTY,DESCRIPTION",
     {"CLIENTCODE,ITEM_NO", "FACT_NO,ASSY_NO"}},
    {"ASSYMODIFLOG",
     "FACTNO,ASSYNO,ROWNB,MODIFDATE,MODIFTEXT,MADEBY,B_SUBJECT,STATUS",
     {"FACTNO,ASSYNO,ROWNB"}},
    {"RECOMPARTS", "FACT_NO,PCS_NO,SEQ_NO,FCHIL,PCS_LINK,QTY", {"FACT_NO,PCS_NO,SEQ_NO"}},
    {"ASSYPARTSN",
     "FACTNO,ASSY_NO,DPAGE,ITEM_NO,POS_NO,POS2,SN_NO,FROM_SN,TO_SN,MODEL",
     {"FACTNO,ASSY_NO,DPAGE,ITEM_NO,POS_NO,POS2,SN_NO"}},
    {"PELINI", "PELKEY,PELVALUE", {"PELKEY"}},
};

// PostgreSQL folds unquoted names to lower case while SQLite keeps them as written. Bringing both
// to upper case lets one expected list serve the two back ends.
QStringList Upper(const QStringList &names) {
    QStringList out;
    for (const QString &n : names)
        out.append(n.toUpper());
    return out;
}

// One generated catalogue, reached through Qt SQL on either back end.
class Catalogue {
public:
    // The fixture holds a catalogue through a pointer to this base, and the derived destructors
    // close connections and, for PostgreSQL, drop the schema. Without a virtual destructor that
    // clean-up would not be reliable.
    virtual ~Catalogue() = default;
    virtual QSqlDatabase Db() const = 0;
    virtual QString Table(const QString &name) const = 0; // the name as written in a query
    virtual QStringList Columns(const QString &table) = 0;
    // An empty optional means that no index of that name stands on that table; an index of the
    // same name on another table counts as missing too. The index test relies on this to show that
    // there is no index beyond the last expected one.
    virtual std::optional<QStringList> IndexColumns(const QString &table, const QString &index) = 0;
    virtual bool IsPostgres() const = 0;
    // SetUp fills this after the tool has run. Tests that build a catalogue object themselves
    // leave it empty and call ReadManifest when they need it.
    QJsonObject manifest;
    QString dir;
};

class SqliteCatalogue : public Catalogue {
public:
    // The connection name is a fresh UUID because Qt keeps connections in a table by name and
    // replaces one that is added again under the same name. Several catalogues can thus be open in
    // one process.
    explicit SqliteCatalogue(const QString &folder) : connection_(QUuid::createUuid().toString()) {
        dir = folder;
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
        db.setDatabaseName(QDir(folder).filePath(QStringLiteral("PELMORA.MDB")));
        // Opening read-only keeps SQLite from creating an empty database when the file is missing.
        // The open fails instead, which shows in Db().isOpen(), and no test can change the file it
        // examines.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        db.open();
    }
    ~SqliteCatalogue() override {
        // The handle is a temporary that is gone at the end of the statement, so nothing holds the
        // connection when it is removed. Queries made from Db() must likewise be destroyed before
        // the catalogue, which is why tests declare the query after it.
        QSqlDatabase::database(connection_).close();
        QSqlDatabase::removeDatabase(connection_);
    }
    QSqlDatabase Db() const override { return QSqlDatabase::database(connection_); }
    QString Table(const QString &name) const override { return name; }
    bool IsPostgres() const override { return false; }
    QStringList Columns(const QString &table) override {
        QSqlQuery q(Db());
        q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(table));
        QStringList names;
        while (q.next())
            names.append(q.value(1).toString());
        return names;
    }
    std::optional<QStringList> IndexColumns(const QString &table, const QString &index) override {
        QSqlQuery q(Db());
        q.prepare(QStringLiteral("SELECT tbl_name FROM sqlite_master WHERE type = 'index' AND name = ?"));
        q.addBindValue(index);
        if (!q.exec() || !q.next() || q.value(0).toString() != table)
            return std::nullopt;
        // The rows of index_info come in the order of the index's sort columns, with the column
        // name in field 2. That order is what the test compares.
        q.exec(QStringLiteral("PRAGMA index_info(%1)").arg(index));
        QStringList names;
        while (q.next())
            names.append(q.value(2).toString());
        return names;
    }

private:
    QString connection_;
};

class PostgresCatalogue : public Catalogue {
public:
    // The constructor only connects; it does not create the schema. The object still takes charge
    // of the name it is given: its destructor drops that schema with all it holds, so never pass
    // one that must outlive the test.
    PostgresCatalogue(const PgConnection &c, const QString &schema)
        : connection_(QUuid::createUuid().toString()), schema_(schema) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection_);
        db.setHostName(c.host);
        // A port of 0 or less counts as not given, and the driver's default then applies.
        if (c.port > 0)
            db.setPort(c.port);
        db.setDatabaseName(c.database);
        db.setUserName(c.user);
        db.setPassword(c.password);
        db.setConnectOptions(c.options);
        db.open();
    }
    ~PostgresCatalogue() override {
        // The schema must go while the connection is still open. IF EXISTS covers a tool run that
        // failed before creating it, and CASCADE takes the tables inside along.
        QSqlQuery(Db()).exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(schema_));
        QSqlDatabase::database(connection_).close();
        QSqlDatabase::removeDatabase(connection_);
    }
    QSqlDatabase Db() const override { return QSqlDatabase::database(connection_); }
    // The schema is put before the name so that queries do not depend on the server's search_path.
    // Nothing is quoted, so PostgreSQL folds the whole to lower case.
    QString Table(const QString &name) const override { return schema_ + QLatin1Char('.') + name; }
    bool IsPostgres() const override { return true; }
    QStringList Columns(const QString &table) override {
        QSqlQuery q(Db());
        q.prepare(QStringLiteral("SELECT column_name FROM information_schema.columns WHERE table_schema = ? "
                                 "AND table_name = ? ORDER BY ordinal_position"));
        q.addBindValue(schema_);
        // The information schema holds names as stored, hence the lower-case table name. The
        // schema name is compared unchanged, so it must be lower case from the start, as the
        // generated "mkcat_" names are.
        q.addBindValue(table.toLower());
        q.exec();
        QStringList names;
        while (q.next())
            names.append(q.value(0).toString());
        return names;
    }
    // The indkey of pg_index lists column numbers in sort order. Unnesting it with ordinality
    // keeps each place, and sorting by it restores the order after the joins. For PCS, whose
    // columns start FACTNO, PCS_NO, DESCR, SPEC, an index on DESCR,SPEC,FACTNO,PCS_NO has the
    // numbers 3, 4, 1, 2 and comes back in just that order, where sorting by column number would
    // give 1, 2, 3, 4.
    std::optional<QStringList> IndexColumns(const QString &table, const QString &index) override {
        QSqlQuery q(Db());
        q.prepare(QStringLiteral(
            "SELECT a.attname, t.relname FROM pg_class i JOIN pg_namespace n ON n.oid = i.relnamespace "
            "JOIN pg_index x ON x.indexrelid = i.oid JOIN pg_class t ON t.oid = x.indrelid "
            "CROSS JOIN LATERAL unnest(x.indkey::int2[]) WITH ORDINALITY AS k(attnum, ord) "
            "JOIN pg_attribute a ON a.attrelid = x.indrelid AND a.attnum = k.attnum "
            "WHERE n.nspname = ? AND i.relname = ? ORDER BY k.ord"));
        q.addBindValue(schema_);
        q.addBindValue(index.toLower());
        if (!q.exec())
            return std::nullopt;
        QStringList names;
        while (q.next()) {
            if (q.value(1).toString() != table.toLower())
                return std::nullopt;
            names.append(q.value(0).toString());
        }
        // An index that does not exist gives no rows and no error, so an empty list is what tells
        // that it is missing.
        if (names.isEmpty())
            return std::nullopt;
        return names;
    }

private:
    QString connection_;
    QString schema_;
};

// The server comes from the environment variable PELMORA_TEST_PG. When it is unset or empty there
// is no result, and the PostgreSQL tests skip instead of failing.
std::optional<PgConnection> TestServer() {
    const QByteArray conninfo = qgetenv("PELMORA_TEST_PG");
    if (conninfo.isEmpty())
        return std::nullopt;
    return ParseConnInfo(QString::fromUtf8(conninfo), nullptr);
}

// The tool gets the server's address on its command line and the password through libpq's environment.
QString AddressWithoutPassword(const PgConnection &c) {
    // The order host, port, dbname, user and the single spaces matter: the test of PELMORA.CNK
    // compares the stored line with this text exactly. Unset fields are left out, so a connection
    // with only a host and a port gives "host=localhost port=5432".
    QStringList parts;
    if (!c.host.isEmpty())
        parts << QStringLiteral("host=") + c.host;
    if (c.port > 0)
        parts << QStringLiteral("port=%1").arg(c.port);
    if (!c.database.isEmpty())
        parts << QStringLiteral("dbname=") + c.database;
    if (!c.user.isEmpty())
        parts << QStringLiteral("user=") + c.user;
    return parts.join(QLatin1Char(' '));
}

QProcessEnvironment EnvWithPassword(const PgConnection &c) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The variable is set only in the copy handed to the child process, not in the test's own
    // environment. With no password, a PGPASSWORD already in the environment passes through
    // unchanged.
    if (!c.password.isEmpty())
        env.insert(QStringLiteral("PGPASSWORD"), c.password);
    return env;
}

enum class Backend { Sqlite, Postgres };

// GoogleTest finds this through the parameter's type when it prints a test's parameter, so it must
// stay in the same namespace as Backend. Without it the value would be shown as a bare number or
// bytes.
void PrintTo(Backend b, std::ostream *os) {
    *os << (b == Backend::Sqlite ? "SQLite" : "PostgreSQL");
}

// The result becomes the last part of the test's name, as in RowCountsMatchTheManifest/Sqlite.
// GoogleTest wants these parts unique and made of letters, digits and underscores.
std::string BackendName(const testing::TestParamInfo<Backend> &info) {
    return info.param == Backend::Sqlite ? "Sqlite" : "Postgres";
}

// SetUp generates a whole new catalogue for each test, in a temporary folder and, for PostgreSQL,
// in a schema of its own. Tests therefore share no data and can run in any order or alone, at the
// price of one tool run each.
class GeneratedCatalogueTest : public testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp_.isValid());
        if (GetParam() == Backend::Sqlite) {
            const ToolResult r = RunTool(
                {QStringLiteral("--out"), tmp_.path(), QStringLiteral("--size"), QStringLiteral("test")});
            ASSERT_EQ(r.exitCode, 0) << r.stderrText.toStdString();
            // The catalogue is opened after the tool has run, because a read-only open needs the
            // file to exist already.
            cat_ = std::make_unique<SqliteCatalogue>(tmp_.path());
        } else {
            const auto server = TestServer();
            // A skip in SetUp returns at once and keeps the test body from running, so the bodies
            // can rely on cat_ being set.
            if (!server)
                GTEST_SKIP() << "PELMORA_TEST_PG is not set: no PostgreSQL server to test against";
            // Twelve hex digits of a random UUID after the prefix, for example mkcat_3f9a0c12be47,
            // make a lower-case name that needs no quoting and will not meet that of another run
            // on the same server.
            const QString schema =
                QStringLiteral("mkcat_%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
            // Unlike the SQLite branch, this one connects before the tool runs. If the tool then
            // fails half-way, the destructor of the catalogue still drops whatever part of the
            // schema was made.
            cat_ = std::make_unique<PostgresCatalogue>(*server, schema);
            ASSERT_TRUE(cat_->Db().isOpen()) << cat_->Db().lastError().text().toStdString();
            // The --out folder is needed here too: the manifest and the PELMORA.CNK file are read
            // from it, though the tables are on the server.
            const ToolResult r = RunTool(
                {QStringLiteral("--out"), tmp_.path(), QStringLiteral("--size"), QStringLiteral("test"),
                 QStringLiteral("--pg"), AddressWithoutPassword(*server), QStringLiteral("--schema"), schema},
                EnvWithPassword(*server));
            ASSERT_EQ(r.exitCode, 0) << r.stderrText.toStdString();
        }
        ASSERT_TRUE(cat_->Db().isOpen());
        cat_->dir = tmp_.path();
        cat_->manifest = ReadManifest(tmp_.path());
        ASSERT_FALSE(cat_->manifest.isEmpty());
    }

    // Reads the first `columns` fields of each row, so the number must not exceed the select list.
    // A failed query is recorded as a test failure together with its SQL and gives an empty list.
    // The check is an EXPECT because the ASSERT macros return without a value and cannot be used
    // in a function that returns one.
    QList<QVariantList> Rows(const QString &sql, int columns) {
        QSqlQuery q(cat_->Db());
        // The rows are read once from front to back, so the driver need not keep those already
        // passed.
        q.setForwardOnly(true);
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
        QList<QVariantList> rows;
        while (q.next()) {
            QVariantList row;
            for (int c = 0; c < columns; ++c)
                row.append(q.value(c));
            rows.append(row);
        }
        return rows;
    }

    qint64 Count(const QString &sql) {
        const auto rows = Rows(sql, 1);
        // No row gives -1 and not 0, so that a check for zero offending rows cannot pass on a
        // query that failed. Checks for an upper bound would accept -1, but Rows has already
        // recorded the failure. Only the first field of the first row counts, so a query that
        // sorts must put the wanted value on top.
        return rows.isEmpty() ? -1 : rows.first().first().toLongLong();
    }

    QString T(const char *table) const { return cat_->Table(QString::fromLatin1(table)); }

    // Members are destroyed in reverse order, so cat_ closes its database before tmp_ deletes the
    // folder. Swapping the two would remove the file while it is still open.
    QTemporaryDir tmp_;
    std::unique_ptr<Catalogue> cat_;
};

// Whole lists are compared, so order, spelling and number all count: one surplus column at the end
// fails as well. The trace names the table, since the loop goes on to the next one after a
// failure.
TEST_P(GeneratedCatalogueTest, ColumnsStandInTheirPhysicalOrder) {
    for (const TableFormat &f : kFormats) {
        SCOPED_TRACE(f.table);
        EXPECT_EQ(Upper(cat_->Columns(QString::fromLatin1(f.table))),
                  QString::fromLatin1(f.columns).split(QLatin1Char(',')));
    }
    // DICT: the code, one description per language, a further text; the long column on the file catalogue
    // only.
    QStringList dict = {QStringLiteral("CODE"), QStringLiteral("DESC0"), QStringLiteral("DESC1"),
                        QStringLiteral("DESC2"), QStringLiteral("DTYPE")};
    if (!cat_->IsPostgres())
        dict << QStringLiteral("DMEMO");
    EXPECT_EQ(Upper(cat_->Columns(QStringLiteral("DICT"))), dict);
}

// A server catalogue's folder names it for the program: the connection line as given and the
// schema, in a file only the owner reads; a file catalogue needs none.
TEST_P(GeneratedCatalogueTest, ServerFolderNamesItsConnectionAndSchema) {
    QFile cnk(QDir(cat_->dir).filePath(QStringLiteral("PELMORA.CNK")));
    if (!cat_->IsPostgres()) {
        EXPECT_FALSE(cnk.exists());
        return;
    }
    ASSERT_TRUE(cnk.open(QIODevice::ReadOnly));
    // Only the read bits of group and others are masked out and compared with 0. The owner's bits
    // may be anything here.
    EXPECT_EQ(cnk.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    QString line = QString::fromUtf8(cnk.readLine()).trimmed();
    // The line is the address, then " schema=", then the schema's name. The marker has 8
    // characters, hence at + 8 below: for "host=localhost schema=s" it stands at 14 and the name
    // begins at 22.
    const qsizetype at = line.lastIndexOf(QStringLiteral(" schema="));
    ASSERT_GE(at, 0) << line.toStdString();
    EXPECT_EQ(line.mid(at + 8), cat_->manifest.value(QStringLiteral("schema")).toString());
    const auto server = TestServer();
    ASSERT_TRUE(server);
    EXPECT_EQ(line.left(at), AddressWithoutPassword(*server));
    // The line opens the server, where the schema holds the catalogue.
    const auto conn = ParseConnInfo(line.left(at), nullptr);
    ASSERT_TRUE(conn);
    {
        // The inner block ends the life of the connection handle and the query before
        // removeDatabase is called; Qt complains of a connection still in use otherwise.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("cnk_check"));
        db.setHostName(conn->host);
        if (conn->port > 0)
            db.setPort(conn->port);
        db.setDatabaseName(conn->database);
        db.setUserName(conn->user);
        // The stored line holds no password, so it is taken from the test's own connection data.
        db.setPassword(server->password);
        ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM %1.PCSSSE").arg(line.mid(at + 8))));
        EXPECT_TRUE(q.next());
    }
    QSqlDatabase::removeDatabase(QStringLiteral("cnk_check"));
}

// Index n of a table must sort by entry n of its list in kFormats. The number after the last must
// not exist: PCS has the orders 0 to 3, so an index numbered 4 would fail.
TEST_P(GeneratedCatalogueTest, IndexNumberNOpensTheNthOrder) {
    for (const TableFormat &f : kFormats) {
        const QString table = QString::fromLatin1(f.table);
        for (int n = 0; n < int(f.indexes.size()); ++n) {
            SCOPED_TRACE(IndexName(table, n).toStdString());
            const auto columns = cat_->IndexColumns(table, IndexName(table, n));
            ASSERT_TRUE(columns.has_value());
            EXPECT_EQ(Upper(*columns),
                      QString::fromLatin1(f.indexes[std::size_t(n)]).split(QLatin1Char(',')));
        }
        EXPECT_FALSE(cat_->IndexColumns(table, IndexName(table, int(f.indexes.size()))).has_value())
            << f.table << " has more indexes than its orders";
    }
    // In DICT the index number runs one ahead of the column: index 1 sorts by DESC0 and CODE,
    // index 3 by DESC2 and CODE.
    for (int n = 1; n <= 3; ++n) {
        const auto columns = cat_->IndexColumns(QStringLiteral("DICT"), IndexName(QStringLiteral("DICT"), n));
        ASSERT_TRUE(columns.has_value());
        EXPECT_EQ(Upper(*columns),
                  QStringList({QStringLiteral("DESC%1").arg(n - 1), QStringLiteral("CODE")}));
    }
}

// The check goes both ways. The first loop counts the rows of each table the manifest lists, but
// it cannot notice a table the manifest forgot; the loop over kFormats and the check for DICT do
// that.
TEST_P(GeneratedCatalogueTest, RowCountsMatchTheManifest) {
    const QJsonObject tables = cat_->manifest.value(QStringLiteral("tables")).toObject();
    QSet<QString> listed;
    for (auto it = tables.begin(); it != tables.end(); ++it) {
        listed.insert(it.key());
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(cat_->Table(it.key()))),
                  it.value().toInteger())
            << it.key().toStdString();
        if (it.key() != QLatin1String("ANNOT")) { // annotations are the users' own
            EXPECT_GT(it.value().toInteger(), 0) << it.key().toStdString() << " is empty in the fixture";
        }
    }
    for (const TableFormat &f : kFormats)
        EXPECT_TRUE(listed.contains(QString::fromLatin1(f.table))) << f.table;
    EXPECT_TRUE(listed.contains(QStringLiteral("DICT")));
    // The number of parts is written in the manifest twice, on its own and as the row count of
    // PCS, and the two must agree.
    EXPECT_EQ(cat_->manifest.value(QStringLiteral("parts")).toInteger(),
              tables.value(QStringLiteral("PCS")).toInteger());
}

TEST_P(GeneratedCatalogueTest, TextsFitTheirWidthsAndKeysAreSetAndUpperCase) {
    CatalogueShape shape;
    // The dialect goes into the shape, so the definitions asked for are those of the back end
    // under test. Here the expectations come from the schema code itself; the order of columns is
    // checked against kFormats instead.
    shape.dialect = cat_->IsPostgres() ? SqlDialect::Postgres : SqlDialect::Sqlite;
    QList<TableDef> tables = CatalogueTables(shape);
    // SQLite has no char_length, and its length counts characters for text values, so both sides
    // measure characters and not bytes.
    const QString length = cat_->IsPostgres() ? QStringLiteral("char_length") : QStringLiteral("length");
    for (const TableDef &t : tables) {
        for (const ColumnDef &c : t.columns) {
            if (c.type != ColumnType::Text)
                continue;
            SCOPED_TRACE((t.name + QLatin1Char('.') + c.name).toStdString());
            // MAX over an empty table is NULL, as it may be for ANNOT; COALESCE makes that 0,
            // which fits any width.
            EXPECT_LE(Count(QStringLiteral("SELECT COALESCE(MAX(%1(%2)), 0) FROM %3")
                                .arg(length, c.name, cat_->Table(t.name))),
                      c.width);
            if (c.key) {
                // NULL is asked for by name because comparing NULL with anything gives NULL, which
                // WHERE treats as not matching. An empty string passes, as it equals its own upper
                // case, so a key column may be empty but not NULL.
                EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 IS NULL OR %2 <> UPPER(%2)")
                                    .arg(cat_->Table(t.name), c.name)),
                          0);
            }
        }
    }
}

// The checks are written as counts of offenders that must be 0, or of wanted cases that must be
// above 0. The second kind matters as much: it makes sure that the small test catalogue really
// holds the shapes other tests would want to meet.
TEST_P(GeneratedCatalogueTest, StructureHoldsTogether) {
    // Every part line names a part; every plain part is used; child-assembly lines have their SSESSE twin.
    EXPECT_EQ(Count(QStringLiteral(
                        "SELECT COUNT(*) FROM %1 l WHERE l.PCS_NO <> '' AND NOT EXISTS (SELECT 1 FROM %2 p "
                        "WHERE p.FACTNO = l.FACTNOCHIL AND p.PCS_NO = l.PCS_NO)")
                        .arg(T("PCSSSE"), T("PCS"))),
              0);
    EXPECT_EQ(Count(QStringLiteral(
                        "SELECT COUNT(*) FROM %1 p WHERE p.ISASSY = 'F' AND NOT EXISTS (SELECT 1 FROM %2 l "
                        "WHERE p.FACTNO = l.FACTNOCHIL AND p.PCS_NO = l.PCS_NO)")
                        .arg(T("PCS"), T("PCSSSE"))),
              0);
    const QString twin =
        QStringLiteral("SELECT COUNT(*) FROM %1 l WHERE l.LASSY = 'T' AND NOT EXISTS (SELECT 1 FROM %2 s "
                       "WHERE s.FACTNO = l.FACTNO AND s.ASSY_NO = l.ASSY_NO AND s.DPAGE = l.DPAGE "
                       "AND s.ITEM_NO = l.ITEM_NO AND s.POS_NO = l.POS_NO AND s.POS2 = l.POS2 "
                       "AND s.SN_NO = l.SN_NO AND s.PCS_NO = l.PCS_NO)");
    EXPECT_EQ(Count(twin.arg(T("PCSSSE"), T("SSESSE"))), 0);
    // The query above finds child-assembly lines without a twin. Equal counts then show that
    // SSESSE holds no surplus rows of its own.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(T("SSESSE"))),
              Count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE LASSY = 'T'").arg(T("PCSSSE"))));
    // Top levels are the PRODUCT rows; shared sub-assemblies are used under more than one parent.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ISPROD IN ('T', 'B')").arg(T("SSE"))),
              Count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(T("PRODUCT"))));
    // A sub-assembly is named by FACTNOCHIL and PCS_NO. Counting distinct parents leaves out
    // repeated use within one assembly, which would not make it shared.
    EXPECT_GT(Count(QStringLiteral(
                        "SELECT COUNT(*) FROM (SELECT FACTNOCHIL, PCS_NO FROM %1 GROUP BY FACTNOCHIL, PCS_NO "
                        "HAVING COUNT(DISTINCT ASSY_NO) > 1) x")
                        .arg(T("SSESSE"))),
              0);
    // The walk starts at the PRODUCT rows with depth 1 and goes down through SSESSE, the child of
    // one step being the parent of the next. A depth of 4 thus means a product with three levels
    // below it. UNION ALL does not drop repeats, so the limit t.d < 10 is what ends the walk if
    // the data ever held a loop.
    EXPECT_GE(
        Count(QStringLiteral("WITH RECURSIVE t(f, a, d) AS (SELECT FACTNO, ASSY_NO, 1 FROM %1 UNION ALL "
                             "SELECT s.FACTNOCHIL, s.PCS_NO, t.d + 1 FROM %2 s JOIN t ON s.FACTNO = t.f "
                             "AND s.ASSY_NO = t.a WHERE t.d < 10) SELECT MAX(d) FROM t")
                  .arg(T("PRODUCT"), T("SSESSE"))),
        4);
    // Item groups of serial variants: one with its generic line, one made of variant lines only.
    EXPECT_GT(
        Count(QStringLiteral(
                  "SELECT COUNT(*) FROM %1 v JOIN %1 g ON g.FACTNO = v.FACTNO AND g.ASSY_NO = v.ASSY_NO "
                  "AND g.ITEM_NO = v.ITEM_NO AND g.POS_NO = v.POS_NO AND g.POS2 = v.POS2 "
                  "WHERE v.SN_NO <> '' AND g.SN_NO = ''")
                  .arg(T("PCSSSE"))),
        0);
    // The empty string sorts before any other, so a group whose smallest SN_NO is not empty has no
    // generic line.
    EXPECT_GT(
        Count(QStringLiteral(
                  "SELECT COUNT(*) FROM (SELECT FACTNO, ASSY_NO, ITEM_NO FROM %1 GROUP BY FACTNO, ASSY_NO, "
                  "ITEM_NO, POS_NO, POS2 HAVING MIN(SN_NO) <> '') x")
                  .arg(T("PCSSSE"))),
        0);
    // Drawing pages name existing drawings whose files a later step will draw.
    EXPECT_EQ(Count(QStringLiteral(
                        "SELECT COUNT(*) FROM %1 s WHERE NOT EXISTS (SELECT 1 FROM %2 d WHERE d.FACTNO = "
                        "s.FACTNOCHIL AND d.DRAW_NO = s.DRAW_NO)")
                        .arg(T("SSEDRAW"), T("DRAWING"))),
              0);

    // Item numbers are padded with spaces on the left to 5 characters, without leading zeros.
    // Compared byte by byte, "    2" then comes before "   10", as the numbers do; unpadded, "10"
    // would come before "2".
    const QRegularExpression item(QStringLiteral("^ *[1-9][0-9]*$"));
    for (const QVariantList &r :
         Rows(QStringLiteral("SELECT DISTINCT ITEM_NO FROM %1").arg(T("PCSSSE")), 1)) {
        const QString v = r[0].toString();
        EXPECT_TRUE(v.size() == 5 && item.match(v).hasMatch())
            << "item number not right-aligned in 5: '" << v.toStdString() << "'";
    }
    // In SSEDRAW the column ITEM_NO holds a page number, two digits with a leading zero, and not
    // the 5-character item number of PCSSSE.
    const QRegularExpression page(QStringLiteral("^[0-9]{2}$"));
    for (const QVariantList &r : Rows(QStringLiteral("SELECT DISTINCT ITEM_NO FROM %1").arg(T("SSEDRAW")), 1))
        EXPECT_TRUE(page.match(r[0].toString()).hasMatch()) << r[0].toString().toStdString();
    // Drawings are own rasters, stored in the row or named by the "}" form of the path rule.
    for (const QVariantList &r : Rows(QStringLiteral("SELECT DRAWFILE FROM %1").arg(T("DRAWING")), 1))
        EXPECT_TRUE(r[0].toString().endsWith(QStringLiteral(".PP")) || r[0].toString() == QStringLiteral("}"))
            << r[0].toString().toStdString();
    // Three languages, with texts that differ between them.
    EXPECT_GT(
        Count(
            QStringLiteral("SELECT COUNT(*) FROM %1 WHERE DESC0 <> DESC1 AND DESC1 <> DESC2").arg(T("DICT"))),
        100);
}

// Kind "B" plays two parts: the structure test counts it with "T" among the top levels, and here
// it counts with "L" among the shared components.
TEST_P(GeneratedCatalogueTest, KindsAndHardCasesAreAsInARealCatalogue) {
    // Top levels "T", a few shared major components "L" or "B", the other sub-assemblies no kind.
    const qint64 all = Count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(T("SSE")));
    const qint64 own =
        Count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ISPROD IN ('L', 'B')").arg(T("SSE")));
    EXPECT_GT(Count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ISPROD = 'T'").arg(T("SSE"))), 0);
    EXPECT_GT(own, 0);
    // The bounds are shares of all assemblies, kept in whole numbers. Of 100 assemblies at most 10
    // may be "L" or "B", and by the check that follows at least 51 must have no kind.
    EXPECT_LE(own * 10, all);
    EXPECT_GT(Count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ISPROD = ''").arg(T("SSE"))), all / 2);
    // A kind-L assembly is used in more than one place.
    EXPECT_EQ(
        Count(QStringLiteral("SELECT COUNT(*) FROM %1 s WHERE s.ISPROD = 'L' AND (SELECT COUNT(*) FROM %2 "
                             "l WHERE l.FACTNOCHIL = s.FACTNO AND l.PCS_NO = s.ASSY_NO) < 2")
                  .arg(T("SSE"), T("SSESSE"))),
        0);
    // Sets naming a member the catalogue lacks, one of them on a set line; parts that cannot be ordered.
    EXPECT_GT(Count(QStringLiteral("SELECT COUNT(*) FROM %1 s WHERE NOT EXISTS (SELECT 1 FROM %2 p WHERE "
                                   "p.FACTNO = s.FCHIL AND p.PCS_NO = s.PCS_LINK)")
                        .arg(T("SETS"), T("PCS"))),
              0);
    // ITEM_SET is part of the join, so the broken set must be the very one that a parts-list line
    // refers to. A broken set that no line uses satisfies the check before this one but not this.
    EXPECT_GT(
        Count(QStringLiteral("SELECT COUNT(*) FROM %1 l JOIN %2 s ON s.FACTNO = l.FACTNOCHIL AND s.PCS_NO "
                             "= l.PCS_NO AND s.ITEM_SET = l.ITEM_SET WHERE NOT EXISTS (SELECT 1 FROM %3 p "
                             "WHERE p.FACTNO = s.FCHIL AND p.PCS_NO = s.PCS_LINK)")
                  .arg(T("PCSSSE"), T("SETS"), T("PCS"))),
        0);
    // The first character of VARIOUS is what is tested. The join demands that such a part stands
    // on a parts-list line and does not merely exist in PCS.
    EXPECT_GT(
        Count(QStringLiteral("SELECT COUNT(*) FROM %1 l JOIN %2 p ON p.FACTNO = l.FACTNOCHIL AND p.PCS_NO "
                             "= l.PCS_NO WHERE p.VARIOUS LIKE '1%'")
                  .arg(T("PCSSSE"), T("PCS"))),
        0);
}

TEST_P(GeneratedCatalogueTest, PagesAndUsesAreShapedAsInARealCatalogue) {
    // Most assemblies have one drawing page; a few two or three, so the page chooser has work.
    std::map<qint64, qint64> assembliesByPages;
    for (const QVariantList &r :
         Rows(QStringLiteral("SELECT COUNT(DISTINCT ITEM_NO) FROM %1 GROUP BY FACTNO, ASSY_NO")
                  .arg(T("SSEDRAW")),
              1))
        ++assembliesByPages[r[0].toLongLong()];
    qint64 assemblies = 0;
    for (const auto &[pages, n] : assembliesByPages)
        assemblies += n;
    ASSERT_GT(assemblies, 0);
    // Equal counts mean that no assembly is without a drawing page.
    EXPECT_EQ(assemblies, Count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(T("SSE"))));
    // At least 75 in 100 have a single page, written as a product to avoid rounding: of 40
    // assemblies, 30 or more. Reading a missing entry of the map gives 0, so the checks below fail
    // plainly if no assembly has two or three pages.
    EXPECT_GE(assembliesByPages[1] * 100, assemblies * 75);
    EXPECT_GT(assembliesByPages[2], 0);
    EXPECT_GT(assembliesByPages[3], 0);
    // No page is left without items of its own.
    for (const QVariantList &r :
         Rows(QStringLiteral("SELECT FACTNO, ASSY_NO, COUNT(*) FROM %1 WHERE SN_NO = '' "
                             "GROUP BY FACTNO, ASSY_NO")
                  .arg(T("SSEDRAW")),
              3)) {
        QSqlQuery q(cat_->Db());
        q.prepare(QStringLiteral("SELECT COUNT(DISTINCT ITEM_NO) FROM %1 WHERE FACTNO = ? AND ASSY_NO = ?")
                      .arg(T("PCSSSE")));
        q.addBindValue(r[0]);
        q.addBindValue(r[1]);
        ASSERT_TRUE(q.exec() && q.next());
        const qint64 items = q.value(0).toLongLong();
        // The number of generic pages may not exceed that of distinct items. The floor of 1 allows
        // an assembly without items its single page: with 0 items one page is accepted, with 2
        // items three pages are not.
        EXPECT_LE(r[2].toLongLong(), qMax<qint64>(1, items)) << "a page without items";
    }
    // An assembly of three pages mixes kinds, so that printing meets them on one assembly: its second
    // page is a TIFF, its third a DXF.
    qint64 threePages = 0, tiff = 0, dxf = 0;
    // The inner query counts the pages of the assembly that each row belongs to and keeps the rows
    // of those with exactly three. Each of them gives one second page and one third page, apart
    // from the rows for serial variants, which the empty SN_NO excludes.
    for (const QVariantList &r :
         Rows(QStringLiteral("SELECT s.ITEM_NO, d.LONGDIR FROM %1 s JOIN %2 d ON d.FACTNO = s.FACTNOCHIL AND "
                             "d.DRAW_NO = s.DRAW_NO WHERE s.SN_NO = '' AND (SELECT COUNT(DISTINCT o.ITEM_NO) "
                             "FROM %1 o WHERE o.FACTNO = s.FACTNO AND o.ASSY_NO = s.ASSY_NO) = 3")
                  .arg(T("SSEDRAW"), T("DRAWING")),
              2)) {
        // LONGDIR may arrive as bytes or as text, depending on the column type and the driver, so
        // both are brought to a string before the ending is looked at.
        const QString stored = r[1].typeId() == QMetaType::QByteArray
                                   ? QString::fromLatin1(r[1].toByteArray())
                                   : r[1].toString();
        if (r[0].toString() == QLatin1String("02")) {
            ++threePages;
            // The comparison adds 1 or 0. Both totals must later equal the number of second pages,
            // so a single page of another kind is enough to fail.
            tiff += stored.trimmed().endsWith(QLatin1String(".TIF"));
        } else if (r[0].toString() == QLatin1String("03")) {
            dxf += stored.trimmed().endsWith(QLatin1String(".DXF"));
        }
    }
    EXPECT_GT(threePages, 0);
    EXPECT_EQ(tiff, threePages);
    EXPECT_EQ(dxf, threePages);
    // The largest parts list is several times the typical one; standard hardware is used everywhere.
    const QList<QVariantList> lines = Rows(
        QStringLiteral("SELECT COUNT(*) n FROM %1 GROUP BY FACTNO, ASSY_NO ORDER BY n").arg(T("PCSSSE")), 1);
    ASSERT_FALSE(lines.isEmpty());
    // The rows are sorted by size, so the last is the longest list and the middle one the median.
    // With a median of 12 lines the longest must have at least 36.
    EXPECT_GE(lines.last()[0].toLongLong(), 3 * lines[lines.size() / 2][0].toLongLong());
    // The list is sorted downwards and cut to one row, so Count returns the use of the most widely
    // used part. It must appear in at least an eighth of all assemblies.
    EXPECT_GE(Count(QStringLiteral("SELECT COUNT(DISTINCT ASSY_NO) n FROM %1 WHERE PCS_NO <> '' GROUP BY "
                                   "FACTNOCHIL, PCS_NO ORDER BY n DESC LIMIT 1")
                        .arg(T("PCSSSE"))),
              Count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(T("SSE"))) / 8);
}

// Bounds-checked reading of the packed layouts, independent of the generator's writing code.
class Reader {
public:
    explicit Reader(QByteArray bytes) : b_(std::move(bytes)) {}
    // The low byte comes first: 2C 01 in hex gives 44 + 1 * 256 = 300. The casts to quint8 keep
    // bytes of 80 hex and above from being widened as negative numbers. When fewer than two bytes
    // are left, neither the result nor the position changes.
    bool U16(int &out) {
        if (p_ + 2 > b_.size())
            return false;
        out = quint8(b_[p_]) | quint8(b_[p_ + 1]) << 8;
        p_ += 2;
        return true;
    }
    bool Bytes(int n, QByteArray &out) {
        // The length is checked before anything is copied, so a wrong count in the data makes the
        // read fail instead of returning a shortened text.
        if (n < 0 || p_ + n > b_.size())
            return false;
        out = b_.mid(p_, n);
        p_ += n;
        return true;
    }
    // A counted text is a 16-bit length followed by that many bytes. If the bytes are missing, the
    // position already stands after the length, so the reader should not be used further after a
    // failure.
    bool Counted(QByteArray &out) {
        int n = 0;
        return U16(n) && Bytes(n, out);
    }
    // Each layout check ends with this, so that surplus bytes after the last field fail as well as
    // missing ones.
    bool AtEnd() const { return p_ == b_.size(); }

private:
    QByteArray b_;
    qsizetype p_ = 0;
};

// The packed columns are decoded and then compared with the plain tables that state the same
// facts: applicability with ASSYPARTSN, descriptions with DICT, and remark and revision keys with
// the codes on the lines. Flags such as HASOPT must be "T" exactly when their packed column is not
// NULL.
TEST_P(GeneratedCatalogueTest, PackedColumnsFollowTheirLayouts) {
    // OPT of a line carries the same applicability as its ASSYPARTSN row.
    std::map<QString, QStringList> partSn;
    for (const QVariantList &r :
         Rows(QStringLiteral("SELECT FACTNO, ASSY_NO, ITEM_NO, POS_NO, POS2, SN_NO, FROM_SN, TO_SN, "
                             "MODEL FROM %1")
                  .arg(T("ASSYPARTSN")),
              9))
        partSn[QStringList({r[0].toString(), r[1].toString(), r[2].toString(), r[3].toString(),
                            r[4].toString(), r[5].toString()})
                   .join(QLatin1Char('\t'))] = {r[6].toString(), r[7].toString(), r[8].toString()};
    QSet<QString> dictCodes;
    for (const QVariantList &r : Rows(QStringLiteral("SELECT CODE FROM %1").arg(T("DICT")), 1))
        dictCodes.insert(r[0].toString());
    int withOpt = 0, withDspec = 0;
    for (const QVariantList &r :
         Rows(QStringLiteral(
                  "SELECT FACTNO, ASSY_NO, ITEM_NO, POS_NO, POS2, SN_NO, HASOPT, OPT, DSPEC, PCS_NO "
                  "FROM %1")
                  .arg(T("PCSSSE")),
              10)) {
        const QString key = QStringList({r[0].toString(), r[1].toString(), r[2].toString(), r[3].toString(),
                                         r[4].toString(), r[5].toString()})
                                .join(QLatin1Char('\t'));
        SCOPED_TRACE(key.toStdString());
        EXPECT_EQ(r[6].toString() == QLatin1String("T"), !r[7].isNull());
        if (!r[7].isNull()) {
            ++withOpt;
            Reader rd(r[7].toByteArray());
            int encoding = -1;
            QByteArray from, to, model;
            // The calls run from left to right and stop at the first failure, so their order is
            // the layout: the encoding, then the first number, the last number and the model, each
            // counted, then the end.
            ASSERT_TRUE(rd.U16(encoding) && rd.Counted(from) && rd.Counted(to) && rd.Counted(model) &&
                        rd.AtEnd());
            EXPECT_EQ(encoding, 0);
            // The entry is checked with count before the [] below, because [] would insert an
            // empty one for an unknown key and so spoil the comparison of sizes after the loop.
            ASSERT_EQ(partSn.count(key), 1u);
            EXPECT_EQ(partSn[key], QStringList({QString::fromLatin1(from), QString::fromLatin1(to),
                                                QString::fromLatin1(model)}));
        }
        if (!r[8].isNull()) {
            ++withDspec;
            EXPECT_TRUE(r[9].toString().isEmpty()) << "only text lines carry their own description";
            Reader rd(r[8].toByteArray());
            int encoding = -1;
            QByteArray descr, extra;
            // DSPEC holds the encoding and two counted texts. The first is not the wording itself
            // but a code of DICT, which is checked next.
            ASSERT_TRUE(rd.U16(encoding) && rd.Counted(descr) && rd.Counted(extra) && rd.AtEnd());
            EXPECT_TRUE(dictCodes.contains(QString::fromLatin1(descr)))
                << "the description of a text line is a dictionary code";
        }
    }
    EXPECT_GT(withOpt, 0);
    EXPECT_GT(withDspec, 0);
    // Each OPT was found in ASSYPARTSN; equal numbers show the other direction, that no row there
    // lacks its line.
    EXPECT_EQ(size_t(withOpt), partSn.size());

    // Remarks: a key of the given length, then one counted text per language; the lines' codes name them.
    auto remarkKeys = [](const QByteArray &value, int keyLength) {
        QSet<QString> keys;
        Reader rd(value);
        int encoding = -1, count = -1;
        EXPECT_TRUE(rd.U16(encoding) && rd.U16(count));
        for (int i = 0; i < count; ++i) {
            QByteArray key, text;
            EXPECT_TRUE(rd.Bytes(keyLength, key));
            for (int l = 0; l < 3; ++l) {
                EXPECT_TRUE(rd.Counted(text));
                EXPECT_LE(text.size(), 300);
                EXPECT_FALSE(text.isEmpty());
            }
            // Keys have a fixed length and shorter ones are filled up with zero bytes, so the text
            // ends at the first of them. A key that uses the full length has none, and indexOf
            // then gives -1, in which case the whole key is taken.
            keys.insert(
                QString::fromLatin1(key.left(key.indexOf('\0') < 0 ? key.size() : key.indexOf('\0'))));
        }
        EXPECT_TRUE(rd.AtEnd());
        return keys;
    };
    // Global remarks are kept by FACTNO, local remarks and serial variants by FACTNO and ASSY_NO
    // joined with a tab.
    std::map<QString, QSet<QString>> globalKeys, localKeys, variants;
    for (const QVariantList &r :
         Rows(QStringLiteral("SELECT FACTNO, HASREM, REM FROM %1").arg(T("FACT")), 3)) {
        ASSERT_EQ(r[1].toString(), QStringLiteral("T"));
        // The key of a global remark is 1 byte long, that of a local remark 5 bytes; the rest of
        // the layout is the same, so one function reads both.
        globalKeys[r[0].toString()] = remarkKeys(r[2].toByteArray(), 1);
    }
    for (const QVariantList &r :
         Rows(QStringLiteral("SELECT FACTNO, ASSY_NO, HASREM, REM, HASSER, SER FROM %1").arg(T("SSE")), 6)) {
        const QString assy = r[0].toString() + QLatin1Char('\t') + r[1].toString();
        EXPECT_EQ(r[2].toString() == QLatin1String("T"), !r[3].isNull());
        if (!r[3].isNull())
            localKeys[assy] = remarkKeys(r[3].toByteArray(), 5);
        EXPECT_EQ(r[4].toString() == QLatin1String("T"), !r[5].isNull());
        if (!r[5].isNull()) {
            Reader rd(r[5].toByteArray());
            int encoding = -1, count = -1;
            // SER starts like the remarks, with the encoding and a count, but each entry has a
            // 4-byte key and one text instead of three.
            ASSERT_TRUE(rd.U16(encoding) && rd.U16(count));
            for (int i = 0; i < count; ++i) {
                QByteArray key, text;
                ASSERT_TRUE(rd.Bytes(4, key) && rd.Counted(text));
                variants[assy].insert(QString::fromLatin1(key.left(key.indexOf('\0'))));
            }
            EXPECT_TRUE(rd.AtEnd());
        }
    }
    EXPECT_FALSE(localKeys.empty());
    EXPECT_FALSE(variants.empty());
    // An assembly with revisions is a serial item in PCS: without the flag the viewer never offers them.
    for (const QVariantList &r : Rows(
             QStringLiteral("SELECT s.FACTNO, s.ASSY_NO, p.SERIAL FROM %1 s JOIN %2 p ON p.FACTNO = s.FACTNO "
                            "AND p.PCS_NO = s.ASSY_NO")
                 .arg(T("SSE"), T("PCS")),
             3)) {
        const QString assy = r[0].toString() + QLatin1Char('\t') + r[1].toString();
        // This holds both ways: a part marked as a serial item without revisions fails just as one
        // with revisions and no mark.
        EXPECT_EQ(r[2].toString() == QLatin1String("T"), variants.count(assy) != 0) << assy.toStdString();
    }
    for (const QVariantList &r :
         Rows(QStringLiteral("SELECT FACTNO, ASSY_NO, GREM, LREM, SN_NO FROM %1").arg(T("PCSSSE")), 5)) {
        const QString assy = r[0].toString() + QLatin1Char('\t') + r[1].toString();
        if (!r[2].toString().isEmpty()) {
            // Remarks are looked up under the FACTNO of the assembly the line stands in, not under
            // FACTNOCHIL of the part. For an unknown key [] gives an empty set, so the check fails
            // as it should.
            EXPECT_TRUE(globalKeys[r[0].toString()].contains(r[2].toString()))
                << "global remark " << r[2].toString().toStdString();
        }
        if (!r[3].toString().isEmpty()) {
            EXPECT_TRUE(localKeys[assy].contains(r[3].toString()))
                << "local remark " << r[3].toString().toStdString();
        }
        if (!r[4].toString().isEmpty()) {
            // A line for a serial variant must name a revision that the SER column of its own
            // assembly defines.
            EXPECT_TRUE(variants[assy].contains(r[4].toString())) << "serial variant without revision";
        }
    }
}

// GoogleTest combines tests and parameters when it starts up, so this one instantiation also
// covers the test of the same fixture that follows it.
INSTANTIATE_TEST_SUITE_P(Backends, GeneratedCatalogueTest,
                         testing::Values(Backend::Sqlite, Backend::Postgres), BackendName);

// A number longer than its maker's picture is cut where the picture shows it; and the serial-number
// search reaches an assembly with revisions.
TEST_P(GeneratedCatalogueTest, NumbersFitTheirPicturesAndSerialRangesReachRevisions) {
    // The longest part number each maker's picture can show. The dashes of the picture are not
    // part of the number: "999-9999-999" has 12 characters and leaves 10 places. An empty picture
    // sets no limit in practice, hence the 1000.
    std::map<QString, int> positions;
    for (const QVariantList &r : Rows(QStringLiteral("SELECT FACTNO, TEMPLATE FROM %1").arg(T("FACT")), 2))
        positions[r[0].toString()] =
            r[1].toString().isEmpty() ? 1000 : int(r[1].toString().remove('-').size());
    for (const QVariantList &r : Rows(QStringLiteral("SELECT FACTNO, PCS_NO FROM %1").arg(T("PCS")), 2))
        ASSERT_LE(r[1].toString().size(), positions[r[0].toString()])
            << r[0].toString().toStdString() << " " << r[1].toString().toStdString();
    EXPECT_GT(
        Count(QStringLiteral("SELECT COUNT(*) FROM %1 n JOIN %2 s ON s.FACTNO = n.FACTNO AND s.ASSY_NO = "
                             "n.ASSY_NO WHERE s.HASSER = 'T'")
                  .arg(T("SEARCHSN"), T("SSE"))),
        0);
}

// The two runs write to different folders at different moments, so a path, a time or a random
// value that got into either file would show as a difference.
TEST(MkCatalogueTest, SameArgumentsGiveTheSameBytes) {
    QTemporaryDir a, b;
    for (const QTemporaryDir *dir : {&a, &b}) {
        const ToolResult r =
            RunTool({QStringLiteral("--out"), dir->path(), QStringLiteral("--size"), QStringLiteral("test")});
        ASSERT_EQ(r.exitCode, 0) << r.stderrText.toStdString();
    }
    for (const char *name : {"PELMORA.MDB", "manifest.json"}) {
        QFile fa(QDir(a.path()).filePath(QString::fromLatin1(name))),
            fb(QDir(b.path()).filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(fa.open(QIODevice::ReadOnly) && fb.open(QIODevice::ReadOnly));
        const QByteArray ba = fa.readAll();
        // Two empty files would compare equal, so emptiness is ruled out first.
        EXPECT_FALSE(ba.isEmpty());
        // The comparison is made inside EXPECT_TRUE so that a difference does not print the
        // contents of both files.
        EXPECT_TRUE(ba == fb.readAll()) << name << " differs between two runs";
    }
}

// A catalogue whose dictionary numbers its languages 1, 3, 7: the DESC and the parts' text columns take
// those numbers in order, PELINI names them, and each keeps the texts of its place.
TEST(MkCatalogueTest, LanguagesTakeTheNumbersAskedFor) {
    QTemporaryDir plain, numbered;
    ASSERT_EQ(
        RunTool({QStringLiteral("--out"), plain.path(), QStringLiteral("--size"), QStringLiteral("test")})
            .exitCode,
        0);
    const ToolResult r =
        RunTool({QStringLiteral("--out"), numbered.path(), QStringLiteral("--size"), QStringLiteral("test"),
                 QStringLiteral("--languages"), QStringLiteral("1,3,7")});
    ASSERT_EQ(r.exitCode, 0) << r.stderrText.toStdString();
    // Returns one string per row with the cells joined by a bar, or an empty list if the file or
    // the query fails. The inner block destroys the query and the handle before removeDatabase, so
    // the same connection name can be used for the next call.
    const auto rows = [](const QString &dir, const QString &sql) {
        QStringList out;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("langs"));
            db.setDatabaseName(QDir(dir).filePath(QStringLiteral("PELMORA.MDB")));
            if (db.open()) {
                QSqlQuery q(db);
                if (q.exec(sql))
                    while (q.next()) {
                        QStringList cells;
                        for (int c = 0; c < q.record().count(); ++c)
                            cells << q.value(c).toString();
                        out << cells.join(QLatin1Char('|'));
                    }
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("langs"));
        return out;
    };
    // Each language holds the texts of the language its number names: 1 French and 3 German as in the
    // plain catalogue's 1 and 2; 7 (Finnish, which the generator has no words for) the English ones.
    EXPECT_EQ(rows(numbered.path(), QStringLiteral("SELECT DESC1, DESC3, DESC7 FROM DICT ORDER BY CODE")),
              rows(plain.path(), QStringLiteral("SELECT DESC1, DESC2, DESC0 FROM DICT ORDER BY CODE")));
    // The ISTEXT columns are paired by place, 1, 3, 7 against 0, 1, 2, while BTEXT3 is held
    // against BTEXT2, the German column of each catalogue.
    EXPECT_EQ(rows(numbered.path(), QStringLiteral("SELECT ISTEXT1, ISTEXT3, ISTEXT7, BTEXT3 FROM PCS "
                                                   "ORDER BY FACTNO, PCS_NO")),
              rows(plain.path(), QStringLiteral("SELECT ISTEXT0, ISTEXT1, ISTEXT2, BTEXT2 FROM PCS "
                                                "ORDER BY FACTNO, PCS_NO")));
    EXPECT_EQ(rows(numbered.path(), QStringLiteral("SELECT PELVALUE FROM PELINI WHERE PELKEY = 'LANGUAGES'")),
              QStringList{QStringLiteral("1,3,7")});
    // The texts differ between the languages: a catalogue read in the wrong one shows it.
    EXPECT_FALSE(
        rows(numbered.path(), QStringLiteral("SELECT CODE FROM DICT WHERE DESC1 <> DESC3 AND DESC3 <> DESC7"))
            .isEmpty());
}

// The demo's third texts are German: they stand under 3, the number whose language is German, not 2
// (Spanish), so the program names them by their language.
TEST(MkCatalogueTest, TheDemoNumbersItsGermanTextsAsGerman) {
    QTemporaryDir demo;
    const ToolResult r =
        RunTool({QStringLiteral("--out"), demo.path(), QStringLiteral("--size"), QStringLiteral("demo")});
    ASSERT_EQ(r.exitCode, 0) << r.stderrText.toStdString();
    QStringList languages, texts;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("demo"));
        db.setDatabaseName(QDir(demo.path()).filePath(QStringLiteral("PELMORA.MDB")));
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("SELECT PELVALUE FROM PELINI WHERE PELKEY = 'LANGUAGES'")))
            while (q.next())
                languages << q.value(0).toString();
        // The German text is found through the English one. The list must equal a single entry, so
        // a second row for BOLT in DICT would fail here too.
        if (q.exec(QStringLiteral("SELECT DESC3 FROM DICT WHERE DESC0 = 'BOLT'")))
            while (q.next())
                texts << q.value(0).toString();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("demo"));
    EXPECT_EQ(languages, QStringList{QStringLiteral("0,1,3")});
    EXPECT_EQ(texts, QStringList{QStringLiteral("SCHRAUBE")});
}

struct FileCaseCase {
    // An empty string means that the option is not passed at all, which tests the tool's default.
    const char *fileCase;
    // A plain function pointer is enough because the lambdas given below capture nothing.
    QString (*onDisk)(const QString &stored); // the file's path below the folder, from LONGDIR
};

void PrintTo(const FileCaseCase &c, std::ostream *os) {
    *os << c.fileCase;
}

class MkCatalogueFileCaseTest : public testing::TestWithParam<FileCaseCase> {};

// Drawing files are named as the tables name them, or in the case asked for, and no other file is there.
TEST_P(MkCatalogueFileCaseTest, DrawingFilesAreNamedInTheCaseAskedFor) {
    QTemporaryDir dir;
    QStringList args = {QStringLiteral("--out"), dir.path(), QStringLiteral("--size"),
                        QStringLiteral("test")};
    if (*GetParam().fileCase)
        args << QStringLiteral("--file-case") << QString::fromLatin1(GetParam().fileCase);
    const ToolResult r = RunTool(args);
    ASSERT_EQ(r.exitCode, 0) << r.stderrText.toStdString();
    QStringList expected;
    {
        // The block closes the database again before the folder is read.
        SqliteCatalogue cat(dir.path());
        QSqlQuery q(cat.Db());
        // Only rows with ISDIR "T" have a file; the other drawings lie in the row itself and must
        // not turn up in the folder.
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT LONGDIR FROM DRAWING WHERE ISDIR = 'T'")));
        while (q.next())
            expected.append(GetParam().onDisk(QString::fromLatin1(q.value(0).toByteArray())));
    }
    // With few or no names expected the comparison at the end would prove little, so the sample is
    // required to be larger than 5.
    ASSERT_GT(expected.size(), 5);
    QStringList written;
    // The folder takes part in the change of case and may be "DRAWINGS" or "Drawings", so it is
    // found without regard to case. Its real name goes into the path, and the comparison below
    // then judges it.
    for (const QString &folder : QDir(dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (folder.compare(QLatin1String("drawings"), Qt::CaseInsensitive) == 0)
            for (const QString &file : QDir(QDir(dir.path()).filePath(folder)).entryList(QDir::Files))
                written.append(folder + QLatin1Char('/') + file);
    // The query and the directory give their names in orders of their own; both lists are sorted
    // so that only missing, surplus or wrongly named files count.
    expected.sort();
    written.sort();
    EXPECT_EQ(written, expected);
}

// LONGDIR separates folder and file with a backslash, while the paths read from the disk use a
// slash. The argument is copied first because replace changes the string it is called on.
QString AsStored(const QString &s) {
    return QString(s).replace(QLatin1Char('\\'), QLatin1Char('/'));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MkCatalogueFileCaseTest,
    testing::Values(FileCaseCase{"", AsStored}, FileCaseCase{"stored", AsStored},
                    FileCaseCase{"upper", [](const QString &s) { return AsStored(s).toUpper(); }},
                    FileCaseCase{"lower", [](const QString &s) { return AsStored(s).toLower(); }},
                    FileCaseCase{"mixed",
                                 [](const QString &s) {
                                     const QString p = AsStored(s);
                                     // The folder name fills the first 8 characters and is
                                     // replaced, the middle is kept and only the extension is
                                     // lowered. From "DRAWINGS/AB12.TIF" the dot is at 13, so 5
                                     // characters from 8 give "/AB12" and the result is
                                     // "Drawings/AB12.tif".
                                     const qsizetype dot = p.lastIndexOf(QLatin1Char('.'));
                                     return QStringLiteral("Drawings") + p.mid(8, dot - 8) +
                                            p.mid(dot).toLower();
                                 }}),
    [](const testing::TestParamInfo<FileCaseCase> &info) {
        // A test name cannot be empty, so the case without an option is called "Default".
        return *info.param.fileCase ? std::string(info.param.fileCase) : std::string("Default");
    });

// A large catalogue draws a bounded set of pictures, yet every page's drawing is a row and a file of its
// own, as in a real catalogue: the pages of one picture are files linked to one, named in the case
// asked for.
TEST(MkCatalogueTest, LargeCataloguesGiveEveryPageADrawingFileOfItsOwn) {
    QTemporaryDir dir;
    const ToolResult r =
        RunTool({QStringLiteral("--out"), dir.path(), QStringLiteral("--size"), QStringLiteral("50001"),
                 QStringLiteral("--file-case"), QStringLiteral("mixed")});
    ASSERT_EQ(r.exitCode, 0) << r.stderrText.toStdString();
    SqliteCatalogue cat(dir.path());
    QSqlQuery q(cat.Db());
    ASSERT_TRUE(
        q.exec(QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT FACTNOCHIL || '/' || DRAW_NO) FROM SSEDRAW")));
    ASSERT_TRUE(q.next());
    // Each row of SSEDRAW counts as one page. The slash between the two parts of the drawing's key
    // keeps pairs such as 1 and 23 or 12 and 3 from running together into the same text.
    const int pages = q.value(0).toInt();
    EXPECT_GT(pages, 3000);
    EXPECT_EQ(q.value(1).toInt(), pages) << "pages share a drawing row";
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM SSEDRAW s LEFT JOIN DRAWING d ON d.FACTNO = "
                                      "s.FACTNOCHIL AND d.DRAW_NO = s.DRAW_NO WHERE d.DRAW_NO IS NULL")));
    // The left join keeps pages without a drawing and fills the drawing's columns with NULL, so
    // the count is that of pages whose drawing row is missing.
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 0) << "pages without their drawing row";
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT ISDIR, DRAWFILE, LONGDIR, DRAWBLOB FROM DRAWING")));
    QSet<QString> expected;
    std::map<QByteArray, int> contents; // a picture's bytes: how many files hold them
    while (q.next()) {
        // In a catalogue of this size the test expects each drawing to be a file: ISDIR is "T",
        // DRAWFILE is the bare "}" and nothing is stored in the row.
        ASSERT_EQ(q.value(0).toString(), QStringLiteral("T")) << q.value(2).toString().toStdString();
        EXPECT_EQ(q.value(1).toString(), QStringLiteral("}"));
        EXPECT_TRUE(q.value(3).isNull());
        const QString stored =
            QString::fromLatin1(q.value(2).toByteArray()).replace(QLatin1Char('\\'), QLatin1Char('/'));
        const qsizetype dot = stored.lastIndexOf(QLatin1Char('.'));
        // The same rule as the "mixed" case above: a fixed folder name of 8 characters, the file
        // name unchanged and the extension in lower case.
        const QString onDisk =
            QStringLiteral("Drawings") + stored.mid(8, dot - 8) + stored.mid(dot).toLower();
        expected.insert(onDisk);
        QFile f(QDir(dir.path()).filePath(onDisk));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << onDisk.toStdString();
        ++contents[f.readAll()];
    }
    // The set drops repeated names, so its size equals the number of pages only if no two drawings
    // share a file. The next check shows that the folder holds no others.
    EXPECT_EQ(expected.size(), pages);
    EXPECT_EQ(int(QDir(dir.path() + QStringLiteral("/Drawings")).entryList(QDir::Files).size()), pages);
    // Files with equal bytes fall on one entry, so the size of the map is the number of different
    // pictures. It must be below a quarter of the pages: for 4000 pages, fewer than 1000.
    EXPECT_LT(int(contents.size()) * 4, pages) << "the pictures are not a bounded set";
}

// A compacted catalogue lies in key order: walking a table by its first index then reads the file
// front to back. --shuffle keeps the order generated, with the same rows.
TEST(MkCatalogueTest, TablesLieInKeyOrderUnlessShuffled) {
    QTemporaryDir ordered, shuffled;
    ASSERT_EQ(
        RunTool({QStringLiteral("--out"), ordered.path(), QStringLiteral("--size"), QStringLiteral("test")})
            .exitCode,
        0);
    ASSERT_EQ(RunTool({QStringLiteral("--out"), shuffled.path(), QStringLiteral("--size"),
                       QStringLiteral("test"), QStringLiteral("--shuffle")})
                  .exitCode,
              0);
    EXPECT_EQ(QDir(ordered.path()).entryList(QDir::Files, QDir::Name),
              (QStringList{"PELMORA.MDB", "manifest.json"}))
        << "no stage file is left behind";
    // The key serves both as the select list and as the sort order, so it must name the columns of
    // the table's index 0 in their order.
    const struct {
        const char *table, *key;
    } tables[] = {{"PCS", "FACTNO,PCS_NO"},
                  {"PCSSSE", "FACTNO,ASSY_NO,DPAGE,ITEM_NO,POS_NO,POS2,SN_NO"},
                  {"SSE", "FACTNO,ASSY_NO"}};
    for (const auto &t : tables) {
        SCOPED_TRACE(t.table);
        // Sorting by "rowid" gives the order in which SQLite stores the rows of an ordinary table,
        // and sorting by the key gives the order wanted. If both lists are the same, the rows lie
        // in key order.
        auto rows = [&](const QString &dir, const char *order) {
            SqliteCatalogue cat(dir);
            QSqlQuery q(cat.Db());
            QStringList out;
            EXPECT_TRUE(q.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                                   .arg(QLatin1String(t.key), QLatin1String(t.table), QLatin1String(order))));
            while (q.next()) {
                QStringList cells;
                for (int i = 0; i < q.record().count(); ++i)
                    cells << q.value(i).toString();
                out << cells.join(QLatin1Char('|'));
            }
            return out;
        };
        const QStringList byKey = rows(ordered.path(), t.key);
        // A table of one or two rows could lie in key order by chance and make the check on
        // --shuffle meaningless.
        ASSERT_GT(byKey.size(), 10);
        EXPECT_EQ(rows(ordered.path(), "rowid"), byKey) << "rows stored in key order";
        const QStringList generated = rows(shuffled.path(), "rowid");
        EXPECT_NE(generated, byKey) << "--shuffle keeps the order generated";
        EXPECT_EQ(rows(shuffled.path(), t.key), byKey) << "the same rows either way";
    }
}

TEST(MkCatalogueTest, ReplacesAnEarlierCatalogueInTheFolder) {
    QTemporaryDir dir;
    // The first run uses another size, so that its rows would show. After the second run both the
    // manifest and PCS must say 300; rows left from the first would raise the count in the table.
    ASSERT_EQ(RunTool({QStringLiteral("--out"), dir.path(), QStringLiteral("--size"), QStringLiteral("400")})
                  .exitCode,
              0);
    ASSERT_EQ(RunTool({QStringLiteral("--out"), dir.path(), QStringLiteral("--size"), QStringLiteral("test")})
                  .exitCode,
              0);
    EXPECT_EQ(ReadManifest(dir.path()).value(QStringLiteral("parts")).toInteger(), 300);
    SqliteCatalogue cat(dir.path());
    QSqlQuery q(cat.Db());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM PCS")) && q.next());
    EXPECT_EQ(q.value(0).toInt(), 300);
}

struct BadArguments {
    // Used as the test's name as well, so it may hold only letters, digits and underscores.
    const char *what;
    // "@DIR" stands for the temporary folder, which does not exist yet when the cases are listed;
    // the test puts the real path in.
    QStringList args;
    // A part of the expected message, looked for anywhere in the error output.
    const char *message;
};

void PrintTo(const BadArguments &c, std::ostream *os) {
    *os << c.what;
}

class MkCatalogueArgumentsTest : public testing::TestWithParam<BadArguments> {};

TEST_P(MkCatalogueArgumentsTest, RefusesWithAMessageAndWritesNothing) {
    QTemporaryDir dir;
    QStringList args = GetParam().args;
    args.replaceInStrings(QStringLiteral("@DIR"), dir.path());
    const ToolResult r = RunTool(args);
    // Exactly 1 is the code of a refusal. A crash or a timeout would come back from RunTool as -1
    // and fail here.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.stderrText.contains(QString::fromLatin1(GetParam().message))) << r.stderrText.toStdString();
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

// The cases sit close to arguments that other tests show to be accepted: size 199 against 400, and
// the languages "1,3" and "1,3,1" against "1,3,7", one having too few numbers and the other a
// repeated one. The schema with a semicolon and the unclosed quote must be refused as arguments,
// so these cases need no PostgreSQL server.
INSTANTIATE_TEST_SUITE_P(
    Cases, MkCatalogueArgumentsTest,
    testing::Values(
        BadArguments{"NoOut", {QStringLiteral("--size"), QStringLiteral("test")}, "--out DIR is required"},
        BadArguments{"SizeTooSmall",
                     {QStringLiteral("--out"), QStringLiteral("@DIR"), QStringLiteral("--size"),
                      QStringLiteral("199")},
                     "--size must be"},
        BadArguments{"SizeNotANumber",
                     {QStringLiteral("--out"), QStringLiteral("@DIR"), QStringLiteral("--size"),
                      QStringLiteral("huge")},
                     "--size must be"},
        BadArguments{"PgWithoutSchema",
                     {QStringLiteral("--out"), QStringLiteral("@DIR"), QStringLiteral("--pg"),
                      QStringLiteral("host=localhost")},
                     "go together"},
        BadArguments{"SchemaInjection",
                     {QStringLiteral("--out"), QStringLiteral("@DIR"), QStringLiteral("--pg"),
                      QStringLiteral("host=localhost"), QStringLiteral("--schema"),
                      QStringLiteral("x; DROP TABLE y")},
                     "--schema must be"},
        BadArguments{"UnknownFileCase",
                     {QStringLiteral("--out"), QStringLiteral("@DIR"), QStringLiteral("--file-case"),
                      QStringLiteral("title")},
                     "--file-case must be"},
        BadArguments{"TwoLanguages",
                     {QStringLiteral("--out"), QStringLiteral("@DIR"), QStringLiteral("--languages"),
                      QStringLiteral("1,3")},
                     "--languages must be"},
        BadArguments{"RepeatedLanguage",
                     {QStringLiteral("--out"), QStringLiteral("@DIR"), QStringLiteral("--languages"),
                      QStringLiteral("1,3,1")},
                     "--languages must be"},
        BadArguments{"BrokenConnInfo",
                     {QStringLiteral("--out"), QStringLiteral("@DIR"), QStringLiteral("--pg"),
                      QStringLiteral("host='unclosed"), QStringLiteral("--schema"), QStringLiteral("s")},
                     "unterminated"}),
    [](const testing::TestParamInfo<BadArguments> &info) { return std::string(info.param.what); });

TEST(MkCatalogueTest, LeavesASchemaItDidNotMakeAlone) {
    const auto server = TestServer();
    if (!server)
        GTEST_SKIP() << "PELMORA_TEST_PG is not set: no PostgreSQL server to test against";
    const QString schema =
        QStringLiteral("mkcat_%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
    // This object is here for its connection and its clean-up: when the test ends, its destructor
    // drops the schema together with KEEPME.
    PostgresCatalogue cat(*server, schema);
    ASSERT_TRUE(cat.Db().isOpen());
    QSqlQuery q(cat.Db());
    // The test creates the schema itself, so the tool meets an existing schema with a foreign
    // table in it and has to refuse.
    ASSERT_TRUE(q.exec(QStringLiteral("CREATE SCHEMA %1").arg(schema)));
    ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE %1.KEEPME (X INT)").arg(schema)));
    QTemporaryDir dir;
    const ToolResult r =
        RunTool({QStringLiteral("--out"), dir.path(), QStringLiteral("--size"), QStringLiteral("test"),
                 QStringLiteral("--pg"), AddressWithoutPassword(*server), QStringLiteral("--schema"), schema},
                EnvWithPassword(*server));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.stderrText.contains(QStringLiteral("not made by mkcatalogue")))
        << r.stderrText.toStdString();
    // The table has no rows, so only the success of the query matters: it would fail if the tool
    // had dropped the table or the schema.
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM %1.KEEPME").arg(schema)));
}

} // namespace
