// Rows read whole before they are handed on: the same cells as the rows handed one by one on both back
// ends, a handler free to run its own statements, and on a server a session that ends in the middle of a
// read: the read fails, the loss is told once, and the next read connects again.
#include "tests/support/generated_catalogue.h"

#include "data/catalogue.h"
#include "data/catalogue_rows.h"
#include "platform/message_box.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using support::Backend;

class StoredCatalogueRows : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        SUPPORT_REQUIRE_BACKEND(GetParam());
        copy = std::make_unique<support::CatalogueCopy>(GetParam());
        ASSERT_FALSE(copy->Folder().isEmpty()) << copy->Why();
        int mode = 0;
        ASSERT_EQ(OpenCatalogue(copy->Folder(), mode), 1);
    }
    void TearDown() override {
        CloseCatalogue();
        copy.reset();
    }
    static QString Sql(const char *text) {
        return QString::fromLatin1(text).arg(CatalogueSession.SchemaPrefix);
    }
    // Every cell of every row as Text and IsNull give it, a row a line.
    static QStringList Cells(bool stored, const QString &sql, const QStringList &values, bool *ok = nullptr,
                             QString *error = nullptr) {
        QStringList out;
        auto each = [&](const CatalogueCells &row) {
            QString line;
            for (int i = 0; i < row.Columns(); ++i)
                line += (row.IsNull(i) ? QStringLiteral("<null>") : row.Text(i)) + QLatin1Char('|') +
                        QString::fromUtf8(row.Utf8(i)) + QLatin1Char(';');
            out << line;
        };
        const bool read = stored ? ForEachStoredCatalogueRow(sql, values, each, error)
                                 : ForEachCatalogueRow(sql, values, each, error);
        if (ok)
            *ok = read;
        return out;
    }
    std::unique_ptr<support::CatalogueCopy> copy;
};

// Texts as stored and joined, an empty text, NULL, whole numbers, and a decimal (read as the driver
// reads it), from a key on: the same cells either way; a broken query says so.
TEST_P(StoredCatalogueRows, GiveTheCellsOfTheRowsHandedOneByOne) {
    const QString sql = Sql("SELECT FACTNO || '', PCS_NO, DESCR, '', CAST(NULL AS VARCHAR(4)), 7, %2 FROM %1PCS "
                            "WHERE (FACTNO, PCS_NO) > (?, ?) ORDER BY FACTNO, PCS_NO LIMIT 40");
    for (const QString &decimal : {QStringLiteral("8"), QStringLiteral("2.5")}) {
        const QString text = sql.arg(decimal);
        bool ok = false;
        QString error;
        const QStringList key = {QStringLiteral("A"), QString()};
        const QStringList want = Cells(false, text, key);
        const QStringList got = Cells(true, text, key, &ok, &error);
        EXPECT_TRUE(ok) << error.toStdString();
        ASSERT_EQ(want.size(), 40);
        EXPECT_EQ(got, want);
    }
    bool ok = true;
    QString error;
    EXPECT_TRUE(Cells(true, Sql("SELECT NOSUCH FROM %1PCS"), {}, &ok, &error).isEmpty());
    EXPECT_FALSE(ok);
    EXPECT_FALSE(error.isEmpty());
}

// The handler runs statements of its own on the same connection while the rows are handed on.
TEST_P(StoredCatalogueRows, LetTheHandlerRunItsOwnStatements) {
    const QString sql = Sql("SELECT FACTNO, PCS_NO FROM %1PCS ORDER BY FACTNO, PCS_NO LIMIT 5");
    int rows = 0, found = 0;
    bool nested = true;
    EXPECT_TRUE(ForEachStoredCatalogueRow(sql, {}, [&](const CatalogueCells &row) {
        ++rows;
        const CatalogueRows same = QueryCatalogue(
            Sql("SELECT PCS_NO FROM %1PCS WHERE FACTNO = ? AND PCS_NO = ?"), {row.Text(0), row.Text(1)});
        found += same.ok && same.rows.size() == 1 ? 1 : 0;
        nested = nested && ForEachStoredCatalogueRow(sql, {}, [](const CatalogueCells &) {});
    }));
    EXPECT_EQ(rows, 5);
    EXPECT_EQ(found, 5);
    EXPECT_TRUE(nested);
}

// A session that ends while a read is being answered: that read fails with no rows and nothing said; the
// next statement tells the loss once and reads on a new connection, and later ones say nothing more.
TEST_P(StoredCatalogueRows, ASessionEndedMidReadIsToldOnceAndTheNextReadWorks) {
    if (GetParam() != Backend::Postgres)
        GTEST_SKIP() << "a file has no session";
    MessageBoxRecorder boxes;
    const QString all = Sql("SELECT FACTNO, PCS_NO FROM %1PCS ORDER BY FACTNO, PCS_NO");
    const QStringList want = Cells(true, all, {});
    ASSERT_GT(want.size(), 10);
    bool ok = true;
    QString error;
    const QStringList cut = Cells(
        true, Sql("SELECT FACTNO, PCS_NO FROM %1PCS WHERE pg_terminate_backend(pg_backend_pid()) ORDER BY FACTNO"),
        {}, &ok, &error);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(cut.isEmpty());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(boxes.texts().isEmpty());
    for (int read = 1; read <= 2; ++read) {
        EXPECT_EQ(Cells(true, all, {}, &ok, &error), want) << "read " << read;
        EXPECT_TRUE(ok) << error.toStdString();
        ASSERT_EQ(boxes.texts().size(), 1) << "read " << read;
        EXPECT_TRUE(
            boxes.texts().front().startsWith(QStringLiteral("The connection to the catalogue server was lost")));
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, StoredCatalogueRows, support::BothBackends, support::BackendName);

} // namespace
