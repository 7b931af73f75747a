// Opening the catalogue: which back end is chosen, what each failure shows, and that server
// passwords never reach a message.
#include "test_part_table.h"

#include "data/catalogue_rows.h"
#include "data/read_failure.h"
#include "data/server_deadline.h"
#include "platform/app_globals.h"
#include "tests/support/generated_catalogue.h"
#include "tests/support/silent_server.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <thread>

#include <csignal>
#include <cstdio>

#include <unistd.h>

namespace {

void WriteFile(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QString Joined(const QStringList &l) {
    return l.join(QLatin1String(" | "));
}

struct FailureCase {
    const char *name;
    const char *mdb; // nullptr: no file; "TABLES": a database without PCSSSE
    const char *cnk;
    const char *text;
    const char *caption;
    const char *says = nullptr; // a part of the text (one that names the file)
};

class CatalogueFailures : public ::testing::TestWithParam<FailureCase> {};

TEST_P(CatalogueFailures, ShowTheMessageAndLeaveNothingOpen) {
    const FailureCase c = GetParam();
    QTemporaryDir dir;
    const QString folder = dir.path();
    if (c.mdb && QByteArray(c.mdb) == "TABLES") {
        sqlite3 *db = nullptr;
        sqlite3_open((folder + QStringLiteral("/pelmora.mdb")).toUtf8().constData(), &db);
        sqlite3_exec(db, "CREATE TABLE PCS (FACTNO TEXT)", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    } else if (c.mdb) {
        WriteFile(folder + QStringLiteral("/PELMORA.MDB"), c.mdb);
    }
    if (c.cnk)
        WriteFile(folder + QStringLiteral("/PELMORA.CNK"), c.cnk);
    MessageBoxRecorder boxes;
    int mode = 0;
    EXPECT_EQ(OpenCatalogue(folder, mode), 0);
    EXPECT_EQ(DbHandle(0), nullptr);
    ASSERT_EQ(boxes.texts().size(), 1) << Joined(boxes.texts()).toStdString();
    if (c.text) {
        EXPECT_EQ(boxes.texts()[0], QString::fromUtf8(c.text));
    }
    if (c.caption) {
        EXPECT_EQ(boxes.captions()[0], QString::fromUtf8(c.caption));
    }
    if (c.says) {
        EXPECT_TRUE(boxes.texts()[0].contains(QString::fromUtf8(c.says))) << boxes.texts()[0].toStdString();
        EXPECT_TRUE(
            boxes.texts()[0].contains(QFileInfo(folder + QStringLiteral("/PELMORA.MDB")).absoluteFilePath()))
            << boxes.texts()[0].toStdString();
    }
    CloseCatalogue();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CatalogueFailures,
    ::testing::Values(FailureCase{"EmptyFolder", nullptr, nullptr,
                                  "Data directory does not contain Pelmora databases.", nullptr},
                      FailureCase{"NoPcssse", "TABLES", nullptr,
                                  "Data directory does not contain Pelmora databases.", nullptr},
                      FailureCase{"EmptyFile", "", nullptr, nullptr, "Cannot initialize database driver",
                                  "is empty (0 bytes)"},
                      FailureCase{"NotADatabase", "this is not a database file at all, just text......",
                                  nullptr, nullptr, "Cannot initialize database driver"},
                      FailureCase{"UnreachableServer", nullptr,
                                  "host=127.0.0.1 port=1 dbname=x user=u password=SECRET connect_timeout=3\n",
                                  nullptr, nullptr}),
    [](const auto &info) { return std::string(info.param.name); });

// A server that takes the connection and never answers ends in a message, not a frozen program.
TEST(Catalogue, SilentServerTimesOut) {
    const support::SilentServer server;
    ASSERT_GT(server.Port(), 0);
    QTemporaryDir dir;
    WriteFile(dir.path() + QStringLiteral("/PELMORA.CNK"),
              QStringLiteral("host=127.0.0.1 port=%1 dbname=x user=u\n").arg(server.Port()).toUtf8());
    MessageBoxRecorder boxes;
    QElapsedTimer clock;
    clock.start();
    int mode = 0;
    EXPECT_EQ(OpenCatalogue(dir.path(), mode), 0);
    EXPECT_LT(clock.elapsed(), (ServerConnectTimeout + 20) * 1000);
    ASSERT_FALSE(boxes.texts().isEmpty());
    EXPECT_TRUE(boxes.texts().last().startsWith(QStringLiteral("Unable to reach the catalogue server")));
    CloseCatalogue();
}

struct OptionsCase {
    const char *in, *out;
};

TEST(Catalogue, ServerOptionsAddTimeoutsTheLineLeavesOut) {
    const OptionsCase cases[] = {
        {"host='h'",
         "host='h' connect_timeout='10' keepalives='1' keepalives_idle='30' keepalives_interval='10' "
         "keepalives_count='3'"},
        {"host='h' connect_timeout='3' keepalives='0'",
         "host='h' connect_timeout='3' keepalives='0' keepalives_idle='30' keepalives_interval='10' "
         "keepalives_count='3'"},
    };
    for (const OptionsCase &c : cases)
        EXPECT_EQ(ServerConnectOptions(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
    // What the user writes reaches the client library.
    EXPECT_TRUE(ParseConnectionLine(QStringLiteral("host=h keepalives_idle=5"))
                    .conninfo.contains(QStringLiteral("keepalives_idle='5'")));
}

TEST(Catalogue, SupportUserSeesServerDetailsWithoutThePassword) {
    QTemporaryDir dir;
    WriteFile(dir.path() + QStringLiteral("/PELMORA.INI"), "[UserOptions]\nSupportUserName=HELPDESK\n");
    WriteFile(dir.path() + QStringLiteral("/PELMORA.CNK"),
              "host=127.0.0.1 port=1 dbname=x user=u password='SECRET word' connect_timeout=3\n");
    const QString oldFolder = ProgramFolder, oldUser = CurrentUser;
    ProgramFolder = dir.path();
    for (const char *user : {"HELPDESK", "SMITH"}) {
        CurrentUser = QString::fromUtf8(user);
        MessageBoxRecorder boxes;
        int mode = 0;
        EXPECT_EQ(OpenCatalogue(dir.path(), mode), 0);
        const bool support = CurrentUser == QLatin1String("HELPDESK");
        ASSERT_EQ(boxes.texts().size(), support ? 2 : 1) << Joined(boxes.texts()).toStdString();
        // The user sees the server's reason, never the password.
        EXPECT_TRUE(
            boxes.texts().last().startsWith(QStringLiteral("Unable to reach the catalogue server\n\n")))
            << boxes.texts().last().toStdString();
        EXPECT_TRUE(boxes.texts().last().contains(QStringLiteral("127.0.0.1")))
            << boxes.texts().last().toStdString();
        if (support) {
            EXPECT_EQ(boxes.captions()[0], QStringLiteral("Unable to reach the catalogue server"));
        }
        for (const QString &t : boxes.texts())
            EXPECT_FALSE(t.contains(QLatin1String("SECRET"))) << t.toStdString();
        CloseCatalogue();
    }
    ProgramFolder = oldFolder;
    CurrentUser = oldUser;
}

TEST(Catalogue, AccessFileIsPreferredAndOptionalTablesAreRecorded) {
    CatalogueFixture fx(Backend::Sqlite);
    ASSERT_EQ(fx.Create(), "");
    fx.WriteCnk(QStringLiteral("host=127.0.0.1 port=1"));
    EXPECT_TRUE(CatalogueExists(fx.Folder()));
    MessageBoxRecorder boxes;
    ASSERT_TRUE(fx.Open());
    EXPECT_FALSE(CatalogueSession.IsSql);
    EXPECT_TRUE(CatalogueTableFlags.Has(CatDict));
    EXPECT_FALSE(CatalogueTableFlags.Has(CatSpecial));
    EXPECT_TRUE(FileExist(QStringLiteral("tpcs"), 0));
    EXPECT_FALSE(FileExist(QStringLiteral("SPECIAL"), 0));
    // Opening again replaces database 0.
    ASSERT_TRUE(fx.Open());
    EXPECT_NE(DbHandle(0), nullptr);
    EXPECT_TRUE(boxes.texts().isEmpty());
}

TEST(Catalogue, FolderWithOnlyAConnectionFileHoldsACatalogue) {
    QTemporaryDir dir;
    EXPECT_FALSE(CatalogueExists(dir.path()));
    WriteFile(dir.path() + QStringLiteral("/pelmora.cnk"), "host=x\n");
    EXPECT_TRUE(CatalogueExists(dir.path()));
}

TEST(Catalogue, ReadOnlyFolderOpensReadOnly) {
    if (geteuid() == 0)
        GTEST_SKIP() << "file permissions do not bind the root user";
    CatalogueFixture fx(Backend::Sqlite);
    ASSERT_EQ(fx.Create(), "");
    QFile::setPermissions(fx.Folder(), QFile::ReadOwner | QFile::ExeOwner);
    int mode = 0;
    MessageBoxRecorder boxes;
    EXPECT_EQ(OpenCatalogue(fx.Folder(), mode), 1);
    EXPECT_EQ(mode, 1);
    TTestPartTable t;
    ASSERT_EQ(t.Open(0, 0, 0), 1);
    EXPECT_EQ(t.put_recappend(), 0);
    CloseCatalogue();
    QFile::setPermissions(fx.Folder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST(Catalogue, WriteProtectedFileIsRetriedReadOnly) {
    if (geteuid() == 0)
        GTEST_SKIP() << "file permissions do not bind the root user";
    CatalogueFixture fx(Backend::Sqlite);
    ASSERT_EQ(fx.Create(), "");
    const QString mdb = fx.Folder() + QStringLiteral("/PELMORA.MDB");
    QFile::setPermissions(mdb, QFile::ReadOwner);
    int mode = 0;
    MessageBoxRecorder boxes;
    EXPECT_EQ(OpenCatalogue(fx.Folder(), mode), 1);
    EXPECT_EQ(mode, 2);
    EXPECT_TRUE(boxes.texts().isEmpty());
    CloseCatalogue();
    QFile::setPermissions(mdb, QFile::ReadOwner | QFile::WriteOwner);
}

TEST(Catalogue, LockedFileIsRetriedOnceThenReported) {
    CatalogueFixture fx(Backend::Sqlite);
    ASSERT_EQ(fx.Create(), "");
    sqlite3 *other = nullptr;
    sqlite3_open((fx.Folder() + QStringLiteral("/PELMORA.MDB")).toUtf8().constData(), &other);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    MessageBoxRecorder boxes;
    int mode = 0;
    EXPECT_EQ(OpenCatalogue(fx.Folder(), mode), 0);
    EXPECT_EQ(mode, 0);
    ASSERT_EQ(boxes.captions().size(), 1);
    EXPECT_EQ(boxes.captions()[0], QStringLiteral("Cannot initialize database driver"));
    EXPECT_EQ(DbHandle(0), nullptr);
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_TRUE(fx.Open()); // free again
}

// A writer that holds the file a moment (an update job) is waited for instead of failing at once.
TEST(Catalogue, BriefLockIsWaitedFor) {
    CatalogueFixture fx(Backend::Sqlite);
    ASSERT_EQ(fx.Create(), "");
    sqlite3 *other = nullptr;
    sqlite3_open((fx.Folder() + QStringLiteral("/PELMORA.MDB")).toUtf8().constData(), &other);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    std::thread release([other] {
        QThread::msleep(300);
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    });
    MessageBoxRecorder boxes;
    const bool opened = fx.Open();
    release.join();
    sqlite3_close(other);
    EXPECT_TRUE(opened);
    EXPECT_TRUE(boxes.texts().isEmpty()) << Joined(boxes.texts()).toStdString();
}

// One byte damaged in an index page of a catalogue that opened well before: the changed file is
// checked, refused as damaged with its path, and opens again once it is sound.
TEST(Catalogue, ChangedFileIsCheckedAndADamagedOneRefusedWithItsPath) {
    CatalogueFixture fx(Backend::Sqlite);
    ASSERT_EQ(fx.Create(), "");
    const QString mdb = fx.Folder() + QStringLiteral("/PELMORA.MDB");
    MessageBoxRecorder boxes;
    ASSERT_TRUE(fx.Open());
    CloseCatalogue();

    qint64 offset = 0;
    {
        sqlite3 *db = nullptr;
        sqlite3_open(mdb.toUtf8().constData(), &db);
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_master WHERE name='TPCS_1'", -1, &st, nullptr);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        const int page = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &st, nullptr);
        sqlite3_step(st);
        offset = qint64(page - 1) * sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
    QFile f(mdb);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const QByteArray original = f.readAll();
    ASSERT_GT(original.size(), offset + 8);
    QByteArray damaged = original;
    damaged[offset + 3] = char(0x7f); // the page's cell count
    f.seek(0);
    f.write(damaged);
    // File times tick coarsely: make the change visible as a later one, as a real edit would be.
    f.setFileTime(QFileInfo(mdb).lastModified().addSecs(2), QFileDevice::FileModificationTime);
    f.close();

    EXPECT_FALSE(fx.Open());
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_EQ(boxes.captions()[0], QStringLiteral("Cannot initialize database driver"));
    EXPECT_TRUE(boxes.texts()[0].contains(QStringLiteral("is damaged")));
    EXPECT_TRUE(boxes.texts()[0].contains(QFileInfo(mdb).absoluteFilePath()))
        << boxes.texts()[0].toStdString();
    EXPECT_EQ(DbHandle(0), nullptr);

    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(original);
    f.close();
    EXPECT_TRUE(fx.Open());
    EXPECT_EQ(boxes.texts().size(), 1);
}

// An index that misses a row of its table keeps the file whole and passes SQLite's quick check, and a
// lookup through it would find nothing or another row. The file opens; the full check that follows in the
// background tells the user that the catalogue's answers cannot be trusted, naming the file.
TEST(Catalogue, AnIndexMissingARowIsToldAfterTheFileOpens) {
    CatalogueFixture fx(Backend::Sqlite);
    ASSERT_EQ(fx.Create(), "");
    const QString mdb = fx.Folder() + QStringLiteral("/PELMORA.MDB");
    MessageBoxRecorder boxes;
    ASSERT_TRUE(fx.Open());
    ASSERT_TRUE(FinishCatalogueCheck());
    CloseCatalogue();

    const auto exec = [](sqlite3 *db, const QString &sql) {
        char *error = nullptr;
        const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error);
        const std::string why = error ? error : "";
        sqlite3_free(error);
        return rc == SQLITE_OK ? std::string() : why;
    };
    // The index is taken out of the schema while a row is added to its table, then put back as it was.
    QString table, index, sql;
    qint64 root = 0;
    {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(mdb.toUtf8().constData(), &db), SQLITE_OK);
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db,
                           "SELECT tbl_name, name, rootpage, sql FROM sqlite_master WHERE type = 'index' AND "
                           "sql IS NOT NULL ORDER BY name LIMIT 1",
                           -1, &st, nullptr);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        table = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        index = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 1)));
        root = sqlite3_column_int64(st, 2);
        sql = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 3)));
        sqlite3_finalize(st);
        ASSERT_EQ(
            exec(db, QStringLiteral("PRAGMA writable_schema = ON; DELETE FROM sqlite_master WHERE name = "
                                    "'%1'")
                         .arg(index)),
            "");
        sqlite3_close(db);
    }
    {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(mdb.toUtf8().constData(), &db), SQLITE_OK);
        ASSERT_EQ(exec(db, QStringLiteral("INSERT INTO \"%1\" DEFAULT VALUES").arg(table)), "");
        QString quoted = sql;
        quoted.replace(QLatin1Char('\''), QLatin1String("''"));
        ASSERT_EQ(exec(db, QStringLiteral("PRAGMA writable_schema = ON; INSERT INTO sqlite_master VALUES "
                                          "('index', '%1', '%2', %3, '%4')")
                               .arg(index, table)
                               .arg(root)
                               .arg(quoted)),
                  "");
        sqlite3_close(db);
    }
    QFile f(mdb);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.setFileTime(QFileInfo(mdb).lastModified().addSecs(2), QFileDevice::FileModificationTime);
    f.close();

    EXPECT_TRUE(fx.Open()) << Joined(boxes.texts()).toStdString();
    EXPECT_FALSE(FinishCatalogueCheck());
    ASSERT_EQ(boxes.texts().size(), 1) << Joined(boxes.texts()).toStdString();
    EXPECT_TRUE(boxes.texts()[0].contains(QStringLiteral("cannot be trusted")))
        << boxes.texts()[0].toStdString();
    EXPECT_TRUE(boxes.texts()[0].contains(QFileInfo(mdb).absoluteFilePath()))
        << boxes.texts()[0].toStdString();
    EXPECT_TRUE(boxes.texts()[0].contains(index)) << boxes.texts()[0].toStdString();
    CloseCatalogue();
}

// A catalogue cut short by a byte or a page passes SQLite's quick check and would later miss rows: it is
// refused at once, whatever its size, naming the file.
TEST(Catalogue, ACatalogueCutShortIsRefused) {
    for (const int cut : {1, 4096}) {
        SCOPED_TRACE(cut);
        CatalogueFixture fx(Backend::Sqlite);
        ASSERT_EQ(fx.Create(), "");
        const QString mdb = fx.Folder() + QStringLiteral("/PELMORA.MDB");
        MessageBoxRecorder boxes;
        ASSERT_TRUE(fx.Open());
        CloseCatalogue();
        QFile f(mdb);
        ASSERT_TRUE(f.resize(f.size() - cut));
        EXPECT_FALSE(fx.Open());
        ASSERT_EQ(boxes.texts().size(), 1);
        // A whole page less is already seen by the engine as damaged; a byte less only by the size check.
        EXPECT_TRUE(boxes.texts()[0].contains(cut == 1 ? QStringLiteral("is cut short")
                                                       : QStringLiteral("is damaged")))
            << boxes.texts()[0].toStdString();
        EXPECT_TRUE(boxes.texts()[0].contains(QFileInfo(mdb).absoluteFilePath()));
        EXPECT_EQ(DbHandle(0), nullptr);
    }
}

TEST(Catalogue, AuxiliaryCataloguesTakeTheirNumbers) {
    CatalogueFixture fx(Backend::Sqlite);
    ASSERT_EQ(fx.Create(), "");
    MessageBoxRecorder boxes;
    for (auto [kind, number] : {std::pair{1, 1}, {2, 2}, {3, 12}}) {
        ASSERT_EQ(OpenAuxCatalogue(kind, fx.Folder()), 1);
        EXPECT_TRUE(FileExist(QStringLiteral("PCSSSE"), number));
        CloseAuxCatalogue(kind);
        EXPECT_EQ(DbHandle(number), nullptr);
    }
    QTemporaryDir empty;
    EXPECT_EQ(OpenAuxCatalogue(1, empty.path() + QStringLiteral("/missing")), 0);
    EXPECT_EQ(DbHandle(1), nullptr);
    ASSERT_EQ(boxes.captions().size(), 1);
    EXPECT_EQ(boxes.captions()[0], QStringLiteral("Cannot open DAO database"));
}

TEST(Catalogue, ServerCatalogueFindsItsSchemaAndTheOracleWord) {
    if (CatalogueFixture::PgConnInfo().isEmpty())
        GTEST_SKIP() << "PostgreSQL tests skipped: PELMORA_TEST_PG is not set";
    CatalogueFixture fx(Backend::Postgres);
    ASSERT_EQ(fx.Create(), "");
    MessageBoxRecorder boxes;
    ASSERT_TRUE(fx.Open());
    EXPECT_TRUE(CatalogueSession.IsSql);
    EXPECT_FALSE(CatalogueSession.OracleSyntax);
    EXPECT_EQ(CatalogueSession.SchemaPrefix, fx.Schema() + QLatin1Char('.'));
    EXPECT_TRUE(CatalogueTableFlags.Has(CatDict));
    EXPECT_FALSE(CatalogueTableFlags.Has(CatSpecial));
    EXPECT_TRUE(FileExist(QStringLiteral("TPCS"), 0));
    for (auto [word, oracle] :
         {std::pair{"Provider=OraOLEDB.Oracle;", true}, {"Provider=oraoledb;", false}}) {
        fx.WriteCnk(QString::fromUtf8(word) + CatalogueFixture::PgConnInfo() + QStringLiteral(" schema=") +
                    fx.Schema());
        ASSERT_TRUE(fx.Open()) << Joined(boxes.texts()).toStdString();
        EXPECT_EQ(CatalogueSession.OracleSyntax, oracle) << word;
        EXPECT_EQ(CatalogueSession.Syntax(), oracle ? SqlSyntax::Oracle : SqlSyntax::Limit);
    }
    // Without a schema key the server's search path says where the catalogue is.
    fx.WriteCnk(CatalogueFixture::PgConnInfo() + QStringLiteral(" options='-c search_path=") + fx.Schema() +
                QStringLiteral(",public'"));
    ASSERT_TRUE(fx.Open()) << Joined(boxes.texts()).toStdString();
    EXPECT_EQ(CatalogueSession.SchemaPrefix, fx.Schema() + QLatin1Char('.'));
    // A schema without PCSSSE is no catalogue.
    fx.WriteCnk(CatalogueFixture::PgConnInfo() + QStringLiteral(" schema=no_such_schema"));
    EXPECT_FALSE(fx.Open());
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("Data directory does not contain Pelmora databases."));
}

struct MaskCase {
    const char *in, *out;
};

TEST(Catalogue, ConnectionTextsHideTheirPasswords) {
    const MaskCase cases[] = {
        {"host=h password=abc user=u", "host=h password=***** user=u"},
        {"password='a b\\' c' port=1", "password=***** port=1"},
        {"Provider=SQLOLEDB;PWD = s3cret;User ID=sa", "Provider=SQLOLEDB;PWD = *****;User ID=sa"},
        {"host=h", "host=h"},
        {"password=abc;def user=u", "password=***** user=u"},
        {"user=u sslpassword='k;e y' host=h", "user=u sslpassword=***** host=h"},
        {"Driver=x;Password={a;b}", "Driver=x;Password=*****"},
        {"postgresql://user:secret@host/db", "postgresql://user:*****@host/db"},
        {"postgres://u:p@ss:w@h:5432/d", "postgres://u:*****@h:5432/d"},
        {"postgresql://h/db?user=u&password=s%3Bx&sslmode=require",
         "postgresql://h/db?user=u&password=*****&sslmode=require"},
        {"postgresql://user@host/db", "postgresql://user@host/db"},
    };
    for (const MaskCase &c : cases)
        EXPECT_EQ(MaskConnectionText(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(Catalogue, ConnectionLineKeepsOnlyWhatTheClientLibraryKnows) {
    const ConnectionSettings cs = ParseConnectionLine(QStringLiteral(
        "Provider=OraOLEDB.Oracle;host=db.example port=5433 dbname='cat one' schema=Parts driver=QPSQL\r\n"));
    EXPECT_EQ(cs.conninfo, QStringLiteral("host='db.example' port='5433' dbname='cat one'"));
    EXPECT_EQ(cs.schema, QStringLiteral("Parts"));
    EXPECT_EQ(cs.driver, QStringLiteral("QPSQL"));
}

// libpq's URI form reaches its host, with our schema taken out of the query; a URI libpq cannot read is
// refused with its reason instead of connecting somewhere else.
TEST(Catalogue, ConnectionLineInUriForm) {
    struct Case {
        const char *line;
        QStringList words; // each in the conninfo
        const char *schema;
        bool refused;
    };
    const Case cases[] = {
        {"postgresql://parts@db.example:5433/cat%20one?schema=Parts&sslmode=disable\r\n",
         {"host='db.example'", "port='5433'", "dbname='cat one'", "user='parts'", "sslmode='disable'"},
         "Parts",
         false},
        {"  postgres://[::1]/cat?connect_timeout=3",
         {"host='::1'", "dbname='cat'", "connect_timeout='3'"},
         "",
         false},
        {"postgresql://h/cat?nosuchkey=1&schema=S", {}, "S", true},
        {"postgresql://[::1/cat", {}, "", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        const ConnectionSettings cs = ParseConnectionLine(QString::fromUtf8(c.line));
        const QString why = ConnectionLineError(QString::fromUtf8(c.line));
        EXPECT_EQ(!why.isEmpty(), c.refused) << why.toStdString();
        EXPECT_EQ(cs.schema, QString::fromUtf8(c.schema));
        for (const QString &w : c.words)
            EXPECT_TRUE(cs.conninfo.contains(w)) << cs.conninfo.toStdString();
        EXPECT_FALSE(cs.conninfo.contains(QLatin1String("schema")));
    }
}

} // namespace

// A backend that ends mid-session: the user hears it once, in words that say so, and the session
// connects again, so counts are right again instead of 0.
TEST(Catalogue, LostServerConnectionIsToldOnceAndReconnected) {
    if (CatalogueFixture::PgConnInfo().isEmpty())
        GTEST_SKIP() << "PostgreSQL tests skipped: PELMORA_TEST_PG is not set";
    CatalogueFixture fx(Backend::Postgres);
    ASSERT_EQ(fx.Create(), "");
    MessageBoxRecorder boxes;
    ASSERT_TRUE(fx.Open()) << Joined(boxes.texts()).toStdString();
    TTestPartTable table;
    ASSERT_EQ(table.Open(0, 0, 0), 1);
    const qint64 rows = table.GetRecordCount();
    ASSERT_GT(rows, 0);

    auto killBackend = [] {
        QSqlQuery pid(CatalogueSession.Database());
        EXPECT_TRUE(pid.exec(QStringLiteral("SELECT pg_backend_pid()")) && pid.next());
        const QString name = QStringLiteral("killer");
        {
            QSqlDatabase killer = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
            killer.setConnectOptions(CatalogueFixture::PgConnInfo());
            EXPECT_TRUE(killer.open());
            QSqlQuery k(killer);
            k.prepare(QStringLiteral("SELECT pg_terminate_backend(?)"));
            k.addBindValue(pid.value(0).toInt());
            EXPECT_TRUE(k.exec());
        }
        QSqlDatabase::removeDatabase(name);
        QThread::msleep(100);
    };
    for (int loss = 1; loss <= 2; ++loss) {
        killBackend();
        EXPECT_EQ(table.GetRecordCount(), rows) << "loss " << loss;
        ASSERT_EQ(boxes.texts().size(), loss);
        EXPECT_TRUE(boxes.texts().last().startsWith(
            QStringLiteral("The connection to the catalogue server was lost")));
        // Connected again: later statements run without another word.
        EXPECT_EQ(table.GetRecordCount(), rows);
        EXPECT_EQ(boxes.texts().size(), loss);
    }
}

// A catalogue lost while open (the server ends the session, the file is copied over in place or cut
// short): the seek that fails says so in one box naming the file or the server, not as a row that is not
// there, and the failure is counted so that the viewer does not go on to say "not found".
struct LossCase {
    const char *name;
    Backend backend;
    bool cut; // the file cut short instead of overwritten
};

class CatalogueLoss : public ::testing::TestWithParam<LossCase> {};

TEST_P(CatalogueLoss, IsToldOnceNamingTheFileOrTheServer) {
    const LossCase c = GetParam();
    if (c.backend == Backend::Postgres && CatalogueFixture::PgConnInfo().isEmpty())
        GTEST_SKIP() << "PostgreSQL tests skipped: PELMORA_TEST_PG is not set";
    CatalogueFixture fx(c.backend);
    ASSERT_EQ(fx.Create(), "");
    if (c.backend == Backend::Sqlite) {
        // Rows over many pages: the rows sought later lie on pages not read before the file changes.
        sqlite3 *raw = nullptr;
        ASSERT_EQ(sqlite3_open((fx.Folder() + QStringLiteral("/PELMORA.MDB")).toUtf8().constData(), &raw),
                  SQLITE_OK);
        ASSERT_EQ(
            sqlite3_exec(raw,
                         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4000) "
                         "INSERT INTO TPCS (FACTNO, PCS_NO, DESCR, SPEC) SELECT 'Z', printf('%05d', i), "
                         "hex(randomblob(16)), '' FROM n",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
        sqlite3_close(raw);
    }
    MessageBoxRecorder boxes;
    ASSERT_TRUE(fx.Open()) << Joined(boxes.texts()).toStdString();
    TTestPartTable parts, again;
    ASSERT_EQ(parts.Open(0, 0, 0), 1);
    ASSERT_EQ(again.Open(0, 0, 0), 1);
    ASSERT_EQ(parts.dbseek(QStringLiteral("F1\t100"), 0, 99), 1);

    QString named;
    if (c.backend == Backend::Postgres) {
        QSqlQuery pid(CatalogueSession.Database());
        ASSERT_TRUE(pid.exec(QStringLiteral("SELECT pg_backend_pid()")) && pid.next());
        const int backend = pid.value(0).toInt();
        const QRegularExpression host(QStringLiteral("host(addr)?=(\\S+)"));
        const QRegularExpressionMatch m = host.match(CatalogueFixture::PgConnInfo());
        named = QStringLiteral("Server: ") + (m.hasMatch() ? m.captured(2) : QStringLiteral("localhost"));
        pid.finish();
        ASSERT_TRUE(support::EndServerSession(backend));
        QThread::msleep(100);
    } else {
        const QString path = DbHandle(0)->FileName();
        named = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        if (c.cut)
            ASSERT_TRUE(file.resize(1024));
        else
            ASSERT_EQ(file.write(QByteArray(int(file.size()), '\x5a')), file.size());
        file.close();
    }
    const quint64 failures = CatalogueReadFailures();
    parts.dbseek(QStringLiteral("Z\t03999"), 0, 99);
    again.dbseek(QStringLiteral("Z\t02000"), 0, 99); // the same action reads the table again
    EXPECT_EQ(CatalogueReadFailures(), failures + 1 + (c.backend == Backend::Sqlite ? 1 : 0))
        << "a failed read not counted (the server's session is connected again for the second)";
    ASSERT_EQ(boxes.texts().size(), 1) << Joined(boxes.texts()).toStdString();
    const QString box = boxes.texts()[0];
    EXPECT_TRUE(box.contains(named)) << box.toStdString();
    if (c.backend == Backend::Postgres) {
        EXPECT_TRUE(box.startsWith(QStringLiteral("The connection to the catalogue server was lost")))
            << box.toStdString();
    } else {
        EXPECT_TRUE(
            box.startsWith(QStringLiteral("The catalogue could not be read: table TPCS of the file ")))
            << box.toStdString();
        EXPECT_EQ(boxes.captions()[0], QStringLiteral("Catalogue file"));
    }
    EXPECT_FALSE(box.contains(QStringLiteral("Seek error")));
}

INSTANTIATE_TEST_SUITE_P(Cases, CatalogueLoss,
                         ::testing::Values(LossCase{"FileOverwritten", Backend::Sqlite, false},
                                           LossCase{"FileCutShort", Backend::Sqlite, true},
                                           LossCase{"ServerSessionEnded", Backend::Postgres, false}),
                         [](const ::testing::TestParamInfo<LossCase> &i) {
                             return std::string(i.param.name);
                         });

// A program folder of the test's own whose "PELMORA.INI" sets the statement timeout; the folder before
// it comes back at the end.
class TimeoutFolder {
public:
    explicit TimeoutFolder(int seconds) : m_keep(ProgramFolder) {
        ProgramFolder = m_folder.path();
        QFile ini(m_folder.path() + QStringLiteral("/PELMORA.INI"));
        EXPECT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[UserOptions]\nStatementTimeout=%1\n").arg(seconds).toLatin1());
    }
    ~TimeoutFolder() { ProgramFolder = m_keep; }
    TimeoutFolder(const TimeoutFolder &) = delete;
    TimeoutFolder &operator=(const TimeoutFolder &) = delete;

private:
    QTemporaryDir m_folder;
    QString m_keep;
};

// A frozen backend (stopped by a signal) never answers and its socket stays alive: the client ends the
// statement itself within the statement timeout and a few seconds, and the lost connection is told.
TEST(Catalogue, FrozenServerEndsWithinTheStatementTimeout) {
    if (CatalogueFixture::PgConnInfo().isEmpty())
        GTEST_SKIP() << "PostgreSQL tests skipped: PELMORA_TEST_PG is not set";
    const TimeoutFolder timeout(2);

    CatalogueFixture fx(Backend::Postgres);
    ASSERT_EQ(fx.Create(), "");
    MessageBoxRecorder boxes;
    ASSERT_TRUE(fx.Open()) << Joined(boxes.texts()).toStdString();
    TTestPartTable table;
    ASSERT_EQ(table.Open(0, 0, 0), 1);
    const qint64 rows = table.GetRecordCount();
    ASSERT_GT(rows, 0);
    QSqlQuery pid(CatalogueSession.Database());
    ASSERT_TRUE(pid.exec(QStringLiteral("SELECT pg_backend_pid()")) && pid.next());
    const pid_t backend = pid_t(pid.value(0).toInt());
    pid.finish();
    if (::kill(backend, SIGSTOP) != 0)
        GTEST_SKIP() << "cannot stop the server's backend (another user's process)";
    // Resumed whatever happens, before the fixture drops its schema.
    struct Resume {
        pid_t pid;
        ~Resume() { ::kill(pid, SIGCONT); }
    } resume{backend};

    const int cutsBefore = ServerDeadlineCuts();
    QElapsedTimer timer;
    timer.start();
    table.GetRecordCount();
    if (boxes.texts().isEmpty())
        table.GetRecordCount(); // the next action hears of it
    const qint64 elapsed = timer.elapsed();
    std::printf("frozen backend: statement ended and loss told after %lld ms (timeout 2000 ms)\n",
                static_cast<long long>(elapsed));
    EXPECT_LT(elapsed, 2000 + 5000);
    EXPECT_EQ(ServerDeadlineCuts(), cutsBefore + 1);
    ASSERT_FALSE(boxes.texts().isEmpty());
    EXPECT_TRUE(
        boxes.texts().last().startsWith(QStringLiteral("The connection to the catalogue server was lost")))
        << boxes.texts().last().toStdString();
    // Connected again to a live backend: the counts are right.
    EXPECT_EQ(table.GetRecordCount(), rows);
}

// A side connection whose server process stopped answering is cut after the statement timeout and two
// seconds more; its run is read on the layer's connection, and the next read opens new side connections.
TEST(Catalogue, FrozenSideConnectionIsCutAndItsRunReadElsewhere) {
    if (CatalogueFixture::PgConnInfo().isEmpty())
        GTEST_SKIP() << "PostgreSQL tests skipped: PELMORA_TEST_PG is not set";
    const TimeoutFolder timeout(1);

    CatalogueFixture fx(Backend::Postgres);
    ASSERT_EQ(fx.Create(), "");
    MessageBoxRecorder boxes;
    ASSERT_TRUE(fx.Open()) << Joined(boxes.texts()).toStdString();
    const CatalogueRun run{QStringLiteral("SELECT CAST(? AS text)"), {QStringLiteral("read")}};
    const std::vector<CatalogueRun> runs(4, run);
    std::vector<StoredRows> out;
    QString error;
    ASSERT_TRUE(QueryCatalogueRuns(runs, RunsOn::SideConnections, out, {}, &error)) << error.toStdString();
    const std::vector<int> side = CatalogueReaderServerProcesses();
    ASSERT_FALSE(side.empty());
    std::vector<pid_t> stopped;
    struct Resume {
        std::vector<pid_t> &pids;
        ~Resume() {
            for (pid_t p : pids)
                ::kill(p, SIGCONT);
        }
    } resume{stopped};
    for (int pid : side) {
        if (pid <= 0 || ::kill(pid_t(pid), SIGSTOP) != 0)
            GTEST_SKIP() << "cannot stop the server's process (another user's)";
        stopped.push_back(pid_t(pid));
    }

    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(QueryCatalogueRuns(runs, RunsOn::SideConnections, out));
    EXPECT_LT(timer.elapsed(), 1000 + 2000 + 3000);
    for (const StoredRows &r : out)
        EXPECT_EQ(r.Cell(0, 0), "read");
    EXPECT_TRUE(CatalogueReaderServerProcesses().empty());
    EXPECT_TRUE(QueryCatalogueRuns(runs, RunsOn::SideConnections, out));
    const std::vector<int> fresh = CatalogueReaderServerProcesses();
    ASSERT_FALSE(fresh.empty());
    EXPECT_EQ(std::find(fresh.begin(), fresh.end(), side[0]), fresh.end());
    EXPECT_TRUE(boxes.texts().isEmpty()) << Joined(boxes.texts()).toStdString();
}
