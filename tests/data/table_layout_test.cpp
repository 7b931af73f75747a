// A catalogue table that lacks a column its class reads is refused with the table and the column
// named, instead of every later column being read one place off.
#include "data/catalogue.h"
#include "data/tables/assy_part_table.h"
#include "data/tables/assy_table.h"
#include "data/tables/manuf_table.h"
#include "platform/message_box.h"
#include "tests/support/generated_catalogue.h"

#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

using support::Backend;

// Opening a table class on a catalogue that has lost a column is judged by what Open returns and
// by the message boxes recorded meanwhile. Both tests take one path: copy the catalogue, drop the
// column, open the catalogue, open the table, close. On SQLite the drop goes straight to the file
// before the catalogue is opened; on PostgreSQL it uses the connection and schema prefix of the
// open session, and so comes after.
class TableLayout : public ::testing::TestWithParam<Backend> {};

TEST_P(TableLayout, MissingColumnRefusesTheTableNamingIt) {
    SUPPORT_REQUIRE_BACKEND(GetParam());
    support::CatalogueCopy copy(GetParam());
    ASSERT_FALSE(copy.Folder().isEmpty()) << copy.Why();
    MessageBoxRecorder boxes;
    if (GetParam() == Backend::Sqlite) {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open((copy.Folder() + "/PELMORA.MDB").toUtf8().constData(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, "ALTER TABLE FACT DROP COLUMN NAME", nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db);
        // Closed before the catalogue opens the same file, so that no second handle is left on it.
        sqlite3_close(db);
    }
    std::string why;
    ASSERT_TRUE(support::OpenCatalogueFolder(copy.Folder(), &why)) << why;
    if (GetParam() == Backend::Postgres) {
        // The query lives in this block alone, so it is gone before CloseCatalogue ends the
        // connection it uses.
        QSqlQuery q(CatalogueSession.Database());
        ASSERT_TRUE(q.exec("ALTER TABLE " + CatalogueSession.SchemaPrefix + "FACT DROP COLUMN NAME"))
            << q.lastError().text().toStdString();
    }
    TManufTable manuf;
    EXPECT_EQ(manuf.Open(0, 1, 0), 0);
    ASSERT_FALSE(boxes.texts().isEmpty());
    // Captions and texts are searched as one, so the names may stand in either.
    const QString text = boxes.captions().join('\n') + '\n' + boxes.texts().join('\n');
    EXPECT_TRUE(text.contains("FACT")) << text.toStdString();
    // PostgreSQL folds unquoted names to lower case, so the column may be reported as "name".
    EXPECT_TRUE(text.contains("NAME", Qt::CaseInsensitive)) << text.toStdString();
    CloseCatalogue();
}

INSTANTIATE_TEST_SUITE_P(Backends, TableLayout, support::BothBackends, support::BackendName);

// A trailing column dropped, long ones included: the table is refused naming it, unless the file
// catalogue's older layout legitimately ends before it.
struct TrailingCase {
    const char *table;
    const char *column;
    bool optionalOnFile;
};

const TrailingCase kTrailing[] = {
    {"FACT", "REM", false},    {"SSE", "PAG", false},      {"SSE", "HASPAG", false},
    {"PCSSSE", "RNOTE", true}, {"PCSSSE", "DAMMY", false}, {"PCSSSE", "OPT", false},
};

// Names other than FACT and SSE get the PCSSSE class, so a case for a further table needs a branch
// of its own here.
std::unique_ptr<TDbTable> MakeTable(const QString &name) {
    if (name == "FACT")
        return std::make_unique<TManufTable>();
    if (name == "SSE")
        return std::make_unique<TAssyTable>();
    return std::make_unique<TAssyPartTable>();
}

class TrailingColumn : public ::testing::TestWithParam<std::tuple<Backend, TrailingCase>> {};

TEST_P(TrailingColumn, IsNamedUnlessOptional) {
    const auto [backend, c] = GetParam();
    SUPPORT_REQUIRE_BACKEND(backend);
    support::CatalogueCopy copy(backend);
    ASSERT_FALSE(copy.Folder().isEmpty()) << copy.Why();
    const QString drop = QStringLiteral("ALTER TABLE %1 DROP COLUMN %2");
    if (backend == Backend::Sqlite) {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open((copy.Folder() + "/PELMORA.MDB").toUtf8().constData(), &db), SQLITE_OK);
        EXPECT_EQ(
            sqlite3_exec(db, drop.arg(c.table, c.column).toUtf8().constData(), nullptr, nullptr, nullptr),
            SQLITE_OK)
            << sqlite3_errmsg(db);
        sqlite3_close(db);
    }
    std::string why;
    ASSERT_TRUE(support::OpenCatalogueFolder(copy.Folder(), &why)) << why;
    if (backend == Backend::Postgres) {
        QSqlQuery q(CatalogueSession.Database());
        ASSERT_TRUE(q.exec(drop.arg(CatalogueSession.SchemaPrefix + c.table, c.column)))
            << q.lastError().text().toStdString();
    }
    // Recording starts after the catalogue is open, so the check for no messages below speaks of
    // the table's Open alone.
    MessageBoxRecorder boxes;
    const auto table = MakeTable(c.table);
    // PCSSSE without RNOTE is expected to open on SQLite, with 1 and no message, but to be refused
    // with 0 on PostgreSQL; the other five cases expect 0 on both.
    const bool keepsWorking = c.optionalOnFile && backend == Backend::Sqlite;
    EXPECT_EQ(table->Open(0, 1, 0), keepsWorking ? 1 : 0);
    const QString text = boxes.captions().join('\n') + '\n' + boxes.texts().join('\n');
    if (keepsWorking) {
        EXPECT_TRUE(boxes.texts().isEmpty()) << text.toStdString();
    } else {
        EXPECT_TRUE(text.contains(c.table)) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("%1").arg(c.column), Qt::CaseInsensitive))
            << text.toStdString();
    }
    table->Close();
    CloseCatalogue();
}

INSTANTIATE_TEST_SUITE_P(
    Tables, TrailingColumn, ::testing::Combine(support::BothBackends, ::testing::ValuesIn(kTrailing)),
    [](const auto &info) {
        // Wraps the back end in a parameter record so that BackendName can be reused. Table and
        // column keep the names distinct, which GoogleTest requires: one ends in _PCSSSE_RNOTE.
        return support::BackendName(::testing::TestParamInfo<Backend>(std::get<0>(info.param), info.index)) +
               "_" + std::get<1>(info.param).table + "_" + std::get<1>(info.param).column;
    });

} // namespace
