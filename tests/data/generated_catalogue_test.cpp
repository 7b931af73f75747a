// The generated catalogue opens on both back ends: its optional tables are recorded, and a walk
// of its parts table in key order meets every row once, as its manifest counts them.
#include "test_part_table.h"

#include "data/schema.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace {

class GeneratedCatalogue : public ::testing::TestWithParam<Backend> {
protected:
    void TearDown() override {
        CloseCatalogue();
        if (!schema.isEmpty()) {
            {
                QSqlDatabase db =
                    QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("gen.drop"));
                db.setConnectOptions(CatalogueFixture::PgConnInfo());
                if (db.open())
                    QSqlQuery(db).exec(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(schema));
                db.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("gen.drop"));
        }
    }
    QTemporaryDir dir;
    QString schema;
};

TEST_P(GeneratedCatalogue, OpensAndWalksEveryPart) {
    const QString tool = QStringLiteral(PELMORA_BINARY_DIR "/tools/mkcatalogue/mkcatalogue");
    if (!QFileInfo::exists(tool))
        GTEST_SKIP() << "mkcatalogue is not built";
    QStringList args = {QStringLiteral("--out"), dir.path(), QStringLiteral("--size"),
                        QStringLiteral("test")};
    const bool pg = GetParam() == Backend::Postgres;
    if (pg) {
        if (CatalogueFixture::PgConnInfo().isEmpty())
            GTEST_SKIP() << "PostgreSQL tests skipped: PELMORA_TEST_PG is not set";
        schema = QStringLiteral("gen_%1").arg(getpid());
        args << QStringLiteral("--pg") << CatalogueFixture::PgConnInfo() << QStringLiteral("--schema")
             << schema;
    }
    ASSERT_EQ(QProcess::execute(tool, args), 0);
    QFile mf(dir.path() + QStringLiteral("/manifest.json"));
    ASSERT_TRUE(mf.open(QIODevice::ReadOnly));
    const QJsonObject tables =
        QJsonDocument::fromJson(mf.readAll()).object().value(QStringLiteral("tables")).toObject();
    if (pg) {
        QFile::remove(dir.path() + QStringLiteral("/PELMORA.MDB"));
        QFile cnk(dir.path() + QStringLiteral("/PELMORA.CNK"));
        ASSERT_TRUE(cnk.open(QIODevice::WriteOnly));
        cnk.write((CatalogueFixture::PgConnInfo() + QStringLiteral(" schema=") + schema + QLatin1Char('\n'))
                      .toUtf8());
    }

    MessageBoxRecorder boxes;
    int mode = 0;
    ASSERT_EQ(OpenCatalogue(dir.path(), mode), 1) << boxes.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(CatalogueSession.IsSql, pg);
    for (int i = 0; i < CatOptionalCount; ++i) {
        const QString name = CatalogueTableFlagsState::Name(CatalogueTable(i));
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
        ordered = ordered && (rows == 0 || previous < key);
        previous = key;
        ++rows;
    }
    EXPECT_TRUE(ordered);
    EXPECT_EQ(rows, tables.value(QStringLiteral("PCS")).toInteger());
    EXPECT_EQ(t.GetRecordCount(), rows);
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Backends, GeneratedCatalogue, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const auto &info) { return std::string(BackendName(info.param)); });

} // namespace
