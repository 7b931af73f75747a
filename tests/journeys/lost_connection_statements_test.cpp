// After the server ends the catalogue's session, no statement prepared on the old session is run or freed
// on the new one: the server would answer each with "prepared statement ... does not exist" (one box per
// table, or another item's rows when a name is taken anew). The driver's own warnings show every such
// attempt, also when the jumps happen to work.
#include "tests/support/journey.h"

#include "viewer/draw_view_wnd.h"

#include <QMutex>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

using journey::Key;
using journey::Number;
using journey::Program;

QMutex seenLock;
QStringList seen;
QtMessageHandler previous = nullptr;

void Record(QtMsgType type, const QMessageLogContext &context, const QString &text) {
    {
        QMutexLocker lock(&seenLock);
        seen << text;
    }
    if (previous)
        previous(type, context, text);
}

TEST(LostConnectionStatements, NoneOfTheOldSessionReachesTheNewOne) {
    Program p(support::Backend::Postgres);
    if (!p.Ok() && support::PgConnInfo().isEmpty())
        GTEST_SKIP() << "PostgreSQL tests skipped: PELMORA_TEST_PG is not set";
    ASSERT_TRUE(p.Ok()) << p.Why();
    const CatalogueRows assemblies = journey::OneDrawingAssemblies();
    ASSERT_GE(assemblies.rows.size(), 5u);
    ASSERT_TRUE(p.OpenItem(Key(assemblies, 0)));
    ASSERT_TRUE(p.OpenItem(Key(assemblies, 1)));

    previous = qInstallMessageHandler(Record);
    journey::EndServerSession();
    for (int i = 2; i < 5; ++i)
        p.OpenItem(Key(assemblies, i));
    Program::Settle(200);
    qInstallMessageHandler(previous);

    EXPECT_EQ(p.View() ? Number(p.View()->CurrentItemKey) : QString(), Number(Key(assemblies, 4)));
    QMutexLocker lock(&seenLock);
    for (const QString &text : std::as_const(seen))
        EXPECT_FALSE(text.contains(QStringLiteral("does not exist"))) << text.toStdString();
}

} // namespace
