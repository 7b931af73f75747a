// The catalogue session owns the shared table objects: every name is set after open and null after
// close on both back ends, nothing of one catalogue reaches the next, and the lines filter reaches
// the parts list through the session's TabPcsSse1.
#include "tests/support/copy_database.h"
#include "tests/support/generated_catalogue.h"

#include "data/applicability.h"
#include "data/catalogue.h"
#include "data/catalogue_rows.h"
#include "data/lookups.h"
#include "data/part_list.h"
#include "data/shared_tables.h"
#include "data/tables/assy_part_table.h"
#include "data/tables/dict_table.h"
#include "data/tables/part_table.h"
#include "platform/message_box.h"

#include <QStringList>

#include <map>

using support::Backend;

namespace {

// The optional objects and the table whose presence makes them.
const std::map<QString, CatalogueTable> OptionalNames = {{"TabDict1", CatDict},
                                                         {"TabDict2", CatDict},
                                                         {"TabUserFields", CatSpecial},
                                                         {"TabServMaster", CatServMaster},
                                                         {"TabServLink", CatServMaster},
                                                         {"TabServDb1", CatServDb},
                                                         {"TabServDb2", CatServDb},
                                                         {"TabInterno1", CatInterno},
                                                         {"TabInterno2", CatInterno},
                                                         {"TabSearchSn1", CatSearchSn},
                                                         {"TabSearchSn2", CatSearchSn},
                                                         {"TabClient", CatClient},
                                                         {"TabClientTop", CatClient},
                                                         {"TabAssyModifLog", CatAssyModifLog},
                                                         {"TabAssyPartSn", CatAssyPartSn},
                                                         {"TabRecomParts", CatRecomParts},
                                                         {"TabPelIni", CatPelIni}};

// Names that are wrong for the state: set while closed, null while open (optional ones by their flag).
QStringList WrongNames(bool open) {
    QStringList wrong;
    CatalogueTableSession::ForEachName([&](const char *name, const TRecTable *object) {
        bool want = open;
        const auto optional = OptionalNames.find(QString::fromLatin1(name));
        if (open && optional != OptionalNames.end())
            want = CatalogueTableFlags.Has(optional->second);
        if ((object != nullptr) != want)
            wrong << QString::fromLatin1(name);
    });
    return wrong;
}

class SharedTables : public ::testing::Test {
protected:
    void TearDown() override {
        CatalogueTables().Close();
        CloseCatalogue();
    }

    // Opens the catalogue folder and its tables; the failure's texts when it does not.
    void Open(const QString &folder) {
        std::string why;
        ASSERT_TRUE(support::OpenCatalogueFolder(folder, &why)) << why;
        MessageBoxRecorder boxes;
        SharedTablesRequest request;
        request.openMode = 1;
        QList<int> texts;
        request.progress = [&](int id) { texts << id; };
        const SharedTablesResult r = CatalogueTables().Open(request);
        ASSERT_TRUE(r.ok) << r.failedTable.toStdString() << ": " << r.reason.toStdString();
        EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(" | ").toStdString();
        ASSERT_FALSE(texts.isEmpty());
        EXPECT_EQ(texts.first(), CatalogueTableFlags.Has(CatDict) ? 45207 : 45208);
    }
};

TEST_F(SharedTables, EveryNameSetAfterOpenAndNullAfterCloseAcrossBackEnds) {
    std::string why;
    const QString sqlite = support::GeneratedCatalogue(Backend::Sqlite, &why);
    ASSERT_FALSE(sqlite.isEmpty()) << why;
    QList<std::pair<const char *, QString>> steps = {{"first SQLite", sqlite}};
    if (support::Unavailable(Backend::Postgres).empty()) {
        const QString pg = support::GeneratedCatalogue(Backend::Postgres, &why);
        ASSERT_FALSE(pg.isEmpty()) << why;
        steps << std::pair{"PostgreSQL", pg};
    } else {
        std::cout << support::Unavailable(Backend::Postgres) << "\n";
    }
    steps << std::pair{"second SQLite", sqlite};

    for (const auto &[label, folder] : steps) {
        SCOPED_TRACE(label);
        ASSERT_NO_FATAL_FAILURE(Open(folder));
        EXPECT_TRUE(CatalogueTables().IsOpen());
        EXPECT_EQ(WrongNames(true), QStringList());
        // The generated catalogue has its optional tables: the pointers of the lines filter and the
        // dictionary are there, whatever the back end.
        EXPECT_NE(TabPcsSse1, nullptr);
        EXPECT_NE(TabDict1, nullptr);
        EXPECT_EQ(CatalogueSession.SchemaPrefix.isEmpty(), !CatalogueSession.IsSql);
        CatalogueTables().Close();
        EXPECT_FALSE(CatalogueTables().IsOpen());
        EXPECT_EQ(WrongNames(false), QStringList());
    }
}

// What a catalogue leaves in the lookups, the serial flags and the data languages is gone after the
// close, and a file catalogue opened after a server one has no schema prefix.
TEST_F(SharedTables, CloseForgetsWhatTheCatalogueLeftBehind) {
    std::string why;
    const QString sqlite = support::GeneratedCatalogue(Backend::Sqlite, &why);
    ASSERT_FALSE(sqlite.isEmpty()) << why;
    ASSERT_NO_FATAL_FAILURE(Open(sqlite));
    ASSERT_GT(DataLanguages().size(), 1) << "the generated dictionary has several languages";
    SerialRecodeFlag = true;
    CatalogueTableFlags.searchSnSixColumns = true;
    CatalogueTables().Close();
    EXPECT_EQ(DataLanguages(), QList<int>{0});
    EXPECT_FALSE(SerialRecodeFlag);
    EXPECT_FALSE(CatalogueTableFlags.searchSnSixColumns);

    if (!support::Unavailable(Backend::Postgres).empty())
        GTEST_SKIP() << support::Unavailable(Backend::Postgres);
    const QString pg = support::GeneratedCatalogue(Backend::Postgres, &why);
    ASSERT_FALSE(pg.isEmpty()) << why;
    ASSERT_NO_FATAL_FAILURE(Open(pg));
    EXPECT_FALSE(CatalogueSession.SchemaPrefix.isEmpty());
    CatalogueTables().Close();
    // Switching straight to a file catalogue, as the Directories dialog does.
    ASSERT_NO_FATAL_FAILURE(Open(sqlite));
    EXPECT_TRUE(CatalogueSession.SchemaPrefix.isEmpty());
    EXPECT_FALSE(CatalogueSession.IsSql);
    EXPECT_NE(TabPcs1, nullptr);
}

// Runs statements on a file catalogue before it is opened.
void AlterFileCatalogue(const QString &folder, const QStringList &statements) {
    support::CopyDatabase db(folder, {});
    for (const QString &sql : statements)
        ASSERT_TRUE(db.Run(sql)) << db.Why();
}

// Switching catalogues in one session as Directories does: server, file, a file with a six-column
// SEARCHSN and an extra text language, a file without SEARCHSN. Each sees only its own shape.
TEST_F(SharedTables, EachCatalogueOfASessionSeesOnlyItsOwnShape) {
    std::string why;
    const QString plain = support::GeneratedCatalogue(Backend::Sqlite, &why);
    ASSERT_FALSE(plain.isEmpty()) << why;
    support::CatalogueCopy sixColumns(Backend::Sqlite), noSearch(Backend::Sqlite);
    ASSERT_FALSE(sixColumns.Folder().isEmpty() || noSearch.Folder().isEmpty());
    ASSERT_NO_FATAL_FAILURE(AlterFileCatalogue(
        sixColumns.Folder(), {QStringLiteral("ALTER TABLE SEARCHSN ADD COLUMN SNCODE VARCHAR(4)"),
                              QStringLiteral("ALTER TABLE PCS ADD COLUMN ISTEXT9 VARCHAR(1)")}));
    ASSERT_NO_FATAL_FAILURE(AlterFileCatalogue(noSearch.Folder(), {QStringLiteral("DROP TABLE SEARCHSN")}));

    struct Step {
        const char *label;
        QString folder;
        bool server, fiveColumns, sixColumns, extraLanguage;
    };
    QList<Step> steps;
    if (support::Unavailable(Backend::Postgres).empty()) {
        const QString pg = support::GeneratedCatalogue(Backend::Postgres, &why);
        ASSERT_FALSE(pg.isEmpty()) << why;
        steps << Step{"server", pg, true, true, false, false};
    }
    steps << Step{"file", plain, false, true, false, false}
          << Step{"six-column SEARCHSN", sixColumns.Folder(), false, false, true, true}
          << Step{"no SEARCHSN", noSearch.Folder(), false, false, false, false};
    for (const Step &step : steps) {
        SCOPED_TRACE(step.label);
        ASSERT_NO_FATAL_FAILURE(Open(step.folder));
        EXPECT_EQ(CatalogueSession.IsSql, step.server);
        EXPECT_EQ(CatalogueSession.SchemaPrefix.isEmpty(), !step.server);
        EXPECT_EQ(CatalogueTableFlags.searchSnFiveColumns, step.fiveColumns);
        EXPECT_EQ(CatalogueTableFlags.searchSnSixColumns, step.sixColumns);
        EXPECT_EQ(SerialRecodeFlag, step.sixColumns);
        EXPECT_EQ(PartTextLanguages().contains(9), step.extraLanguage);
        // The parts table answers on this catalogue's own connection.
        ASSERT_NE(TabPcs1, nullptr);
        EXPECT_EQ(TabPcs1->recfirst(), 1);
        CatalogueTables().Close();
    }
}

class SharedTablesOnBackEnd : public ::testing::TestWithParam<Backend> {
protected:
    void TearDown() override {
        if (TabPcsSse1)
            TabPcsSse1->filter = {};
        CatalogueTables().Close();
        CloseCatalogue();
    }
};

// A variant line outside the serial filter gives way to its generic line in the parts list: the
// filter is read from the session's own TabPcsSse1.
TEST_P(SharedTablesOnBackEnd, SerialFilterAppliesToPartsListLines) {
    SUPPORT_REQUIRE_BACKEND(GetParam());
    std::string why;
    const QString folder = support::GeneratedCatalogue(GetParam(), &why);
    ASSERT_FALSE(folder.isEmpty()) << why;
    ASSERT_TRUE(support::OpenCatalogueFolder(folder, &why)) << why;
    ASSERT_TRUE(CatalogueTables().Open({}).ok);
    ASSERT_NE(TabPcsSse1, nullptr);

    const CatalogueRows lines = QueryCatalogue(
        QStringLiteral("SELECT a.FACTNO, a.ASSY_NO, a.SN_NO, a.PCS_NO, s.FROM_SN, s.TO_SN, s.MODEL, b.PCS_NO "
                       "FROM %1PCSSSE a JOIN %1ASSYPARTSN s ON s.FACTNO = a.FACTNO AND s.ASSY_NO = a.ASSY_NO "
                       "AND s.ITEM_NO = a.ITEM_NO AND s.POS_NO = a.POS_NO AND s.POS2 = a.POS2 AND s.SN_NO = "
                       "a.SN_NO JOIN %1PCSSSE b ON b.FACTNO = a.FACTNO AND b.ASSY_NO = a.ASSY_NO AND "
                       "b.ITEM_NO = a.ITEM_NO AND b.POS_NO = a.POS_NO AND b.POS2 = a.POS2 AND b.SN_NO = '' "
                       "WHERE a.HASOPT = 'T' AND a.SN_NO <> '' AND s.TO_SN <> '' AND b.PCS_NO <> a.PCS_NO "
                       "ORDER BY a.FACTNO, a.ASSY_NO, a.ITEM_NO")
            .arg(CatalogueSession.SchemaPrefix),
        {});
    ASSERT_TRUE(lines.ok) << lines.error.toStdString();
    ASSERT_FALSE(lines.rows.empty()) << "the generated catalogue has a variant line with a serial range";
    const QVariantList &l = lines.rows.front();
    const QString key = l[0].toString() + '\t' + l[1].toString() + '\t' + l[2].toString();
    const QString variantPart = l[3].toString(), genericPart = l[7].toString();

    auto listed = [&] {
        QStringList parts;
        TPartList list;
        if (list.Open(key))
            do
                parts << list.Text(TPartList::APcsNo);
            while (list.recnext());
        return parts;
    };
    EXPECT_TRUE(listed().contains(variantPart));
    ApplicabilityFilter beyond;
    beyond.serial = QString::number(l[5].toString().toLongLong() + 1);
    ASSERT_EQ(TestApplicability(beyond, l[4].toString(), l[5].toString(), l[6].toString()), 0);
    TabPcsSse1->filter = beyond;
    const QStringList filtered = listed();
    EXPECT_FALSE(filtered.contains(variantPart)) << filtered.join(' ').toStdString();
    EXPECT_TRUE(filtered.contains(genericPart)) << filtered.join(' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(BothBackEnds, SharedTablesOnBackEnd, support::BothBackends, support::BackendName);

} // namespace
