// A catalogue table that lacks a column its class reads is refused with the table and the column
// named, instead of every later column being read one place off.
#include "data/catalogue.h"
#include "data/tables/manuf_table.h"
#include "platform/message_box.h"
#include "tests/support/generated_catalogue.h"

#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

using support::Backend;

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
        sqlite3_close(db);
    }
    std::string why;
    ASSERT_TRUE(support::OpenCatalogueFolder(copy.Folder(), &why)) << why;
    if (GetParam() == Backend::Postgres) {
        QSqlQuery q(CatalogueSession.Database());
        ASSERT_TRUE(q.exec("ALTER TABLE " + CatalogueSession.SchemaPrefix + "FACT DROP COLUMN NAME"))
            << q.lastError().text().toStdString();
    }
    TManufTable manuf;
    EXPECT_EQ(manuf.Open(0, 1, 0), 0);
    ASSERT_FALSE(boxes.texts().isEmpty());
    const QString text = boxes.captions().join('\n') + '\n' + boxes.texts().join('\n');
    EXPECT_TRUE(text.contains("FACT")) << text.toStdString();
    EXPECT_TRUE(text.contains("NAME", Qt::CaseInsensitive)) << text.toStdString();
    CloseCatalogue();
}

INSTANTIATE_TEST_SUITE_P(Backends, TableLayout, support::BothBackends, support::BackendName);

} // namespace
