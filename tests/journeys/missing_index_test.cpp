// A catalogue copy that lacks an index the program seeks on: the file catalogue is refused, naming the
// table and the index, instead of ordering and seeking on another index put in its place (a jump that
// shows another assembly, or "not found" for every jump). The server orders by its own statements:
// there the catalogue opens and the jump shows the assembly asked for.
#include "tests/support/journey.h"

#include "viewer/draw_view_wnd.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

#include <gtest/gtest.h>

namespace {

struct DroppedIndex {
    const char *table;
    const char *index;
};

const DroppedIndex kDropped[] = {{"SSE", "SSE_0"}, {"PCS", "PCS_0"}};

std::string DropIndex(const QString &folder, const QString &schema, const DroppedIndex &drop) {
    if (schema.isEmpty()) {
        sqlite3 *db = nullptr;
        const QByteArray path = (folder + QStringLiteral("/PELMORA.MDB")).toUtf8();
        std::string why;
        if (sqlite3_open(path.constData(), &db) != SQLITE_OK)
            why = "cannot open the copy";
        else if (sqlite3_exec(db, (std::string("DROP INDEX ") + drop.index).c_str(), nullptr, nullptr,
                              nullptr) != SQLITE_OK)
            why = sqlite3_errmsg(db);
        sqlite3_close(db);
        return why;
    }
    const QString name = QStringLiteral("pelmora_index_dropper");
    std::string why;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setConnectOptions(support::PgConnInfo());
        if (!db.open()) {
            why = db.lastError().text().toStdString();
        } else {
            // Index 0 of the server is a primary-key constraint of that name, or an index where the key
            // columns are not the index's.
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("ALTER TABLE %1.%2 DROP CONSTRAINT IF EXISTS %3")
                            .arg(schema, QLatin1String(drop.table), QLatin1String(drop.index))) ||
                !q.exec(QStringLiteral("DROP INDEX IF EXISTS %1.%2").arg(schema, QLatin1String(drop.index))))
                why = q.lastError().text().toStdString();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return why;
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
        SCOPED_TRACE(drop.index);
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
