// A small catalogue of chosen rows on SQLite or PostgreSQL, made from the schema's table definitions,
// for the table-class tests; or the shared generated test catalogue.
#pragma once

#include "data/catalogue.h"
#include "data/lookups.h"
#include "data/schema.h"
#include "platform/message_box.h"
#include "tests/support/generated_catalogue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <string>

// Builds a throwaway catalogue through a setup connection of its own, then opens it through
// OpenCatalogue so that the table classes can be tested on known rows. The order is Connect,
// Create or CreateAll, Insert, Open; Generate takes the place of the first three when the shared
// catalogue will do. The table definitions kept by Create tell Insert which columns to fill. The
// fixture at the end holds one catalogue per test, and destroying it closes the session and
// removes what was made.
enum class T1Backend { Sqlite, Postgres };

inline std::string T1Name(const ::testing::TestParamInfo<T1Backend> &info) {
    return info.param == T1Backend::Sqlite ? "Sqlite" : "Postgres";
}

// Serves both as the driver's connect options and as the start of the line in PELMORA.CNK; empty
// means that PostgreSQL is not set up for tests.
inline QString T1PgConnInfo() {
    return qEnvironmentVariable("PELMORA_TEST_PG");
}

// Little-endian 16-bit value.
inline QByteArray T1U16(int v) {
    QByteArray b(2, '\0');
    // 0x1234 gives the bytes 34 12. Bits above the sixteenth are dropped, and -1 gives ff ff.
    b[0] = char(v & 0xff);
    b[1] = char((v >> 8) & 0xff);
    return b;
}

class T1Catalogue {
public:
    // Process id and counter keep connections and schemas apart when test programs run side by
    // side on one server: the first object in process 4711 gets t1setup_4711_0 and t1_4711_0. On
    // SQLite the schema stays empty.
    explicit T1Catalogue(T1Backend backend) : backend(backend) {
        static std::atomic<int> counter{0};
        const int n = counter++;
        connection = QStringLiteral("t1setup_%1_%2").arg(getpid()).arg(n);
        if (backend == T1Backend::Postgres)
            schema = QStringLiteral("t1_%1_%2").arg(getpid()).arg(n);
    }
    // The catalogue is closed first, so its session has let go of the tables before the schema is
    // dropped. The temporary folder is a member and goes last, after the connections to its file
    // are closed.
    ~T1Catalogue() {
        ClearCatalogueLookups();
        CloseCatalogue();
        // A shared catalogue's schema is left standing for the other tests that read it.
        if (!schema.isEmpty() && connected && shared.isEmpty()) {
            QSqlQuery(Db()).exec(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(schema));
        }
        {
            // The handle must be out of scope before removeDatabase, which otherwise warns that
            // the connection is still in use.
            QSqlDatabase db = QSqlDatabase::database(connection, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(connection);
    }

    bool IsPg() const { return backend == T1Backend::Postgres; }
    SqlDialect Dialect() const { return IsPg() ? SqlDialect::Postgres : SqlDialect::Sqlite; }
    QString Folder() const { return shared.isEmpty() ? dir.path() : shared; }

    // Empty when the back end is ready; otherwise why not (a reason to skip for PostgreSQL).
    std::string Connect() {
        if (IsPg() && T1PgConnInfo().isEmpty())
            return "PostgreSQL tests skipped: PELMORA_TEST_PG is not set";
        QSqlDatabase db = QSqlDatabase::addDatabase(
            IsPg() ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"), connection);
        // Options and file name take effect at open, so they are set before it. On SQLite, opening
        // creates the file in the temporary folder.
        if (IsPg())
            db.setConnectOptions(T1PgConnInfo());
        else
            db.setDatabaseName(QDir(dir.path()).filePath(QStringLiteral("PELMORA.MDB")));
        if (!db.open())
            return "cannot open the setup connection: " + db.lastError().text().toStdString();
        connected = true;
        if (IsPg()) {
            QSqlQuery q(db);
            // Keeps the server's notices out of the test output.
            q.exec(QStringLiteral("SET client_min_messages = warning"));
            if (!q.exec(QStringLiteral("CREATE SCHEMA ") + schema))
                return q.lastError().text().toStdString();
        }
        return {};
    }

    // Opens the connection again if it is closed, so Insert and Query still work on SQLite after
    // Open has closed it.
    QSqlDatabase Db() const { return QSqlDatabase::database(connection); }
    QString Qualified(const QString &table) const {
        return IsPg() ? schema + QLatin1Char('.') + table : table;
    }

    // One definition may take several statements. It is remembered after the last one succeeds, so
    // Insert does not find a half-made table.
    bool Create(const TableDef &table) {
        QSqlQuery q(Db());
        for (const QString &s : CreateTableSql(table, Dialect(), IsPg() ? schema : QString()))
            if (!q.exec(s)) {
                ADD_FAILURE() << s.toStdString() << ": " << q.lastError().text().toStdString();
                return false;
            }
        defs.append(table);
        return true;
    }

    // Every catalogue table of the shape (optional ones included).
    bool CreateAll(const CatalogueShape &shape) {
        // The copy takes the dialect of this back end, whatever the caller's shape says.
        CatalogueShape s = shape;
        s.dialect = Dialect();
        for (const TableDef &t : CatalogueTables(s))
            if (!Create(t))
                return false;
        return true;
    }

    bool Drop(const QString &table) {
        QSqlQuery q(Db());
        for (int i = 0; i < defs.size(); ++i)
            if (defs[i].name == table)
                defs.removeAt(i--);
        return q.exec(QStringLiteral("DROP TABLE ") + Qualified(table));
    }

    // A row in column order: QString texts (missing or null ones '', as the generator writes them),
    // QByteArray long values (missing ones NULL).
    bool Insert(const QString &table, const QVariantList &values) {
        const TableDef *t = FindTable(defs, table);
        if (!t) {
            ADD_FAILURE() << "no table " << table.toStdString();
            return false;
        }
        QStringList names, marks;
        for (const ColumnDef &c : t->columns) {
            names << c.name;
            marks << QStringLiteral("?");
        }
        QSqlQuery q(Db());
        q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(Qualified(t->name), names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
        for (int i = 0; i < t->columns.size(); ++i) {
            // Values go by position: with three text columns, a row of "A" and "B" stores '' in
            // the third, and values beyond the last column are ignored. A null QString would be
            // bound as NULL, hence the explicit empty text.
            QVariant v = i < values.size() ? values[i] : QVariant();
            if (t->columns[i].type == ColumnType::Binary)
                q.addBindValue(v.isValid() ? QVariant(v.toByteArray())
                                           : QVariant(QMetaType(QMetaType::QByteArray)));
            else
                q.addBindValue(v.toString().isNull() ? QString(QLatin1String("")) : v.toString());
        }
        if (!q.exec()) {
            ADD_FAILURE() << table.toStdString() << ": " << q.lastError().text().toStdString();
            return false;
        }
        return true;
    }

    bool Open() {
        {
            // Fetched without opening. The SQLite file is released here before the catalogue opens
            // it.
            QSqlDatabase db = QSqlDatabase::database(connection, false);
            if (!IsPg())
                db.close();
        }
        if (IsPg() && shared.isEmpty()) {
            // Gives the catalogue its server and schema. The file object ends with this block,
            // which writes out and closes the file before OpenCatalogue runs.
            QFile f(QDir(dir.path()).filePath(QStringLiteral("PELMORA.CNK")));
            if (!f.open(QIODevice::WriteOnly))
                return false;
            f.write((T1PgConnInfo() + QStringLiteral(" schema=") + schema + QLatin1Char('\n')).toUtf8());
        }
        // Catches messages raised while opening, so a failed open reports them as the reason.
        MessageBoxRecorder boxes;
        int mode = 0;
        const bool ok = OpenCatalogue(Folder(), mode) == 1;
        EXPECT_TRUE(ok) << boxes.texts().join(QLatin1Char('\n')).toStdString();
        ClearCatalogueLookups();
        return ok;
    }

    // Uses the shared generated test catalogue instead, read-only (call before anything else).
    std::string Generate() {
        std::string why;
        // The cast goes by number, so both back-end enums must list their values in the same
        // order.
        shared = support::GeneratedCatalogue(support::Backend(backend), &why);
        if (shared.isEmpty())
            return why;
        QSqlDatabase db;
        if (IsPg()) {
            // Lets Qualified name the shared tables; a filled "shared" keeps the destructor from
            // dropping this schema.
            schema = support::GeneratedCatalogueSchema(support::Backend(backend));
            db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
            db.setConnectOptions(T1PgConnInfo());
        } else {
            db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            db.setDatabaseName(QDir(shared).filePath(QStringLiteral("PELMORA.MDB")));
        }
        if (!db.open())
            return "cannot open the generated catalogue";
        connected = true;
        return {};
    }

    // Rows of a query on the setup connection, each row's columns tab-joined.
    QStringList Query(const QString &sql) const {
        // A failed query records a test failure and gives an empty list. NULL and empty text both
        // come out as empty, so they can't be told apart here.
        QStringList out;
        QSqlQuery q(Db());
        if (!q.exec(sql)) {
            ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
            return out;
        }
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < q.record().count(); ++i)
                row << q.value(i).toString();
            out << row.join(QLatin1Char('\t'));
        }
        return out;
    }

    T1Backend backend;
    QTemporaryDir dir;
    QString schema;
    QString shared; // the shared generated catalogue's folder, when this is it
    QString connection;
    // Stays empty after Generate, so Insert refuses to write to the shared catalogue through this
    // object.
    QList<TableDef> defs;
    // Set once the setup connection has opened; without it the destructor does not try to drop a
    // schema.
    bool connected = false;
};

// The parameterised suites run each case on both back ends.
class T1BackendTest : public ::testing::TestWithParam<T1Backend> {
protected:
    void SetUp() override { cat = std::make_unique<T1Catalogue>(GetParam()); }
    void TearDown() override { cat.reset(); }

    // Creates the tables of the shape; skips the test when PostgreSQL is not reachable.
    bool Prepare(const CatalogueShape &shape = {}) {
        const std::string why = cat->Connect();
        if (!why.empty()) {
            // A missing setting returns false without a failure, since T1_PREPARE has by then
            // skipped the test; other reasons count as failures.
            if (GetParam() == T1Backend::Postgres && T1PgConnInfo().isEmpty())
                return false;
            ADD_FAILURE() << why;
            return false;
        }
        return cat->CreateAll(shape);
    }

    std::unique_ptr<T1Catalogue> cat;
};

// A macro because GTEST_SKIP and ASSERT_TRUE return from the function they stand in, which has to
// be the test body itself.
#define T1_PREPARE(...)                                                                                      \
    do {                                                                                                     \
        if (GetParam() == T1Backend::Postgres && T1PgConnInfo().isEmpty())                                   \
            GTEST_SKIP() << "PostgreSQL tests skipped: PELMORA_TEST_PG is not set";                          \
        ASSERT_TRUE(Prepare(__VA_ARGS__));                                                                   \
    } while (0)

// GoogleTest finds PrintTo by the argument's namespace, so it must sit in QString's own, which
// these macros open if Qt was built with one.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os) {
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE
