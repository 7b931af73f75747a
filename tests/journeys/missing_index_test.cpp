// A catalogue copy that lacks an index the program seeks on, or has one of its name over other columns:
// the file catalogue is refused, naming the table and the index, instead of ordering and seeking on
// another index (a jump that shows another assembly, or "not found" for every jump). The server orders by
// its own statements: there the catalogue opens and the jump shows the assembly asked for.
#include "tests/support/copy_database.h"
#include "tests/support/journey.h"

#include "viewer/draw_view_wnd.h"

#include <gtest/gtest.h>

namespace {

struct DroppedIndex {
    const char *table;
    const char *index;
    const char *columns; // the index made again over these; null: dropped
};

const DroppedIndex kDropped[] = {{"SSE", "SSE_0", nullptr},
                                 {"PCS", "PCS_0", nullptr},
                                 {"SSE", "SSE_0", "DESCR, SPEC"},
                                 {"PCS", "PCS_0", "DESCR"}};

std::string DropIndex(const QString &folder, const QString &schema, const DroppedIndex &drop) {
    support::CopyDatabase db(folder, schema);
    const QString index = QLatin1String(drop.index);
    if (!db.IsServer()) {
        db.Run(QStringLiteral("DROP INDEX ") + index);
    } else {
        // Index 0 of the server is a primary-key constraint of that name, or an index where the key
        // columns are not the index's.
        db.Run(QStringLiteral("ALTER TABLE %S%1 DROP CONSTRAINT IF EXISTS %2")
                   .arg(QLatin1String(drop.table), index));
        db.Run(QStringLiteral("DROP INDEX IF EXISTS %S") + index);
    }
    if (drop.columns)
        db.Run(QStringLiteral("CREATE INDEX %1 ON %S%2 (%3)")
                   .arg(index, QLatin1String(drop.table), QLatin1String(drop.columns)));
    return db.Why();
}

class MissingIndexJourney : public ::testing::TestWithParam<support::Backend> {};

TEST_P(MissingIndexJourney, IsNamedOnFilesAndChangesNoJump) {
    SUPPORT_REQUIRE_BACKEND(GetParam());
    const bool file = GetParam() == support::Backend::Sqlite;
    QString assembly;
    {
        // The assembly to jump to, read from an untouched copy.
        journey::Program plain(GetParam());
        ASSERT_TRUE(plain.Ok()) << plain.Why();
        const CatalogueRows r = journey::OneDrawingAssemblies();
        ASSERT_TRUE(r.ok && r.rows.size() > 3);
        assembly = journey::Key(r, 3);
    }
    for (const DroppedIndex &drop : kDropped) {
        SCOPED_TRACE(std::string(drop.index) +
                     (drop.columns ? std::string(" over ") + drop.columns : " dropped"));
        journey::Program program(GetParam(), [&](const QString &folder, const QString &schema) {
            return DropIndex(folder, schema, drop);
        });
        const QString boxes = program.Boxes().join(QStringLiteral(" | "));
        if (file) {
            // Refused at the open, or at the first use of the table: in words naming table and index.
            if (program.Ok())
                program.OpenItem(assembly);
            const QString told = program.Boxes().join(QStringLiteral(" | "));
            EXPECT_TRUE(told.contains(QStringLiteral("table %1 ").arg(QLatin1String(drop.table))) &&
                        told.contains(QLatin1String(drop.index)))
                << told.toStdString();
            if (program.View() && !journey::Number(program.View()->CurrentItemKey).isEmpty()) {
                EXPECT_EQ(journey::Number(program.View()->CurrentItemKey), assembly)
                    << "another assembly shown";
            }
            continue;
        }
        ASSERT_TRUE(program.Ok()) << program.Why();
        EXPECT_TRUE(program.OpenItem(assembly)) << boxes.toStdString();
        EXPECT_EQ(journey::Number(program.View() ? program.View()->CurrentItemKey : QString()), assembly);
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, MissingIndexJourney, support::BothBackends, support::BackendName);

} // namespace
