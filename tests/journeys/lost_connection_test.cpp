// A catalogue server connection that is cut: the next jump tells it once and connects again, and the
// statements prepared on the old session are not run on the new one (each would fail with its own box,
// "prepared statement ... does not exist", and answer nothing or another item's rows).
#include "tests/support/journey.h"

#include "viewer/draw_view_wnd.h"

#include <gtest/gtest.h>

namespace {

using journey::Key;
using journey::Number;
using journey::Program;

QString Shown(Program &p) {
    return p.View() ? Number(p.View()->CurrentItemKey) : QString();
}

TEST(LostConnection, OneMessageAndTheNextJumpsWork) {
    Program p(support::Backend::Postgres);
    if (!p.Ok() && support::PgConnInfo().isEmpty())
        GTEST_SKIP() << "PostgreSQL tests skipped: PELMORA_TEST_PG is not set";
    ASSERT_TRUE(p.Ok()) << p.Why();
    const CatalogueRows assemblies = journey::OneDrawingAssemblies();
    ASSERT_GE(assemblies.rows.size(), 4u);
    ASSERT_TRUE(p.OpenItem(Key(assemblies, 0)));
    ASSERT_TRUE(p.OpenItem(Key(assemblies, 1)));
    ASSERT_TRUE(p.Boxes().isEmpty()) << p.Boxes().join(QStringLiteral(" | ")).toStdString();

    // The server ends the session, as after a cut line or a restart.
    journey::EndServerSession();

    // The jump that meets the ended session says so; the one after it works as before.
    p.OpenItem(Key(assemblies, 2));
    p.OpenItem(Key(assemblies, 3));
    EXPECT_EQ(Shown(p), Number(Key(assemblies, 3)));
    ASSERT_EQ(p.Boxes().size(), 1) << p.Boxes().join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(
        p.Boxes().front().startsWith(QStringLiteral("The connection to the catalogue server was lost")))
        << p.Boxes().front().toStdString();
}

} // namespace
