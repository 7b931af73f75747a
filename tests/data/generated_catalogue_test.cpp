// The generated catalogue (made once per test process by the shared kit) opens on both back ends: its
// optional tables are recorded, and a walk of its parts table in key order meets every row once, as its
// manifest counts them.
#include "test_part_table.h"
#include "tests/support/generated_catalogue.h"

#include "data/schema.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Checks a generated catalogue against the manifest.json in its own folder, once on SQLite and
// once on PostgreSQL. The test opens the catalogue, compares the recorded optional tables with the
// manifest's table names, then builds a generic table over PCS from the schema and steps through
// it. TearDown closes the catalogue even when an assertion has left the test early.
class GeneratedCatalogue : public ::testing::TestWithParam<Backend> {
protected:
    void TearDown() override { CloseCatalogue(); }
};

TEST_P(GeneratedCatalogue, OpensAndWalksEveryPart) {
    SUPPORT_REQUIRE_BACKEND(support::Backend(GetParam()));
    std::string why;
    const QString folder = support::GeneratedCatalogue(support::Backend(GetParam()), &why);
    ASSERT_FALSE(folder.isEmpty()) << why;
    const bool pg = GetParam() == Backend::Postgres;
    QFile mf(folder + QStringLiteral("/manifest.json"));
    ASSERT_TRUE(mf.open(QIODevice::ReadOnly));
    const QJsonObject tables =
        QJsonDocument::fromJson(mf.readAll()).object().value(QStringLiteral("tables")).toObject();

    MessageBoxRecorder boxes;
    int mode = 0;
    ASSERT_EQ(OpenCatalogue(folder, mode), 1) << boxes.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(CatalogueSession.IsSql, pg);
    for (int i = 0; i < CatOptionalCount; ++i) {
        const QString name = CatalogueTableFlagsState::Name(CatalogueTable(i));
        // The flag must agree both ways: a table absent from the manifest has to be unset, just as
        // a listed one has to be set.
        EXPECT_EQ(CatalogueTableFlags.Has(CatalogueTable(i)), tables.contains(name)) << name.toStdString();
    }

    CatalogueShape shape;
    const QList<TableDef> defs = CatalogueTables(shape);
    const TableDef *pcs = FindTable(defs, QStringLiteral("PCS"));
    ASSERT_NE(pcs, nullptr);
    QStringList text;
    for (const ColumnDef &c : pcs->columns)
        if (c.type == ColumnType::Text)
            text << c.name;
    TGenericTable t(QStringLiteral("PCS"), text, pcs->indexes[0].columns, pcs->keyColumnCount);
    ASSERT_EQ(t.Open(0, 1, 0), 1);
    qint64 rows = 0;
    QByteArray previous;
    bool ordered = true;
    for (int ok = t.recfirst(); ok; ok = t.recnext()) {
        t.ReadRecord();
        const QByteArray key = (t.Text(0) + QLatin1Char('\t') + t.Text(1)).toUtf8();
        // Strictly less on the UTF-8 bytes, so a repeated key fails like a misplaced one. The
        // first row has no predecessor and passes by rows == 0.
        ordered = ordered && (rows == 0 || previous < key);
        previous = key;
        ++rows;
    }
    EXPECT_TRUE(ordered);
    // The count is checked separately because a walk that skipped rows would still be in order.
    EXPECT_EQ(rows, tables.value(QStringLiteral("PCS")).toInteger());
    EXPECT_EQ(t.GetRecordCount(), rows);
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Backends, GeneratedCatalogue, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const auto &info) { return std::string(BackendName(info.param)); });

} // namespace
