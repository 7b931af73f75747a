// What the request server answers after the viewer moved by requests: after a maker's top levels the
// assembly record names no part, so no internal number of the assembly shown before may remain in it.
#include "tests/support/journey.h"
#include "tests/support/request_client.h"

#include "shell/dde_server.h"
#include "shell/main_frame.h"
#include "viewer/draw_view_wnd.h"

#include <gtest/gtest.h>

namespace {

class RequestValuesJourney : public ::testing::TestWithParam<support::Backend> {};

TEST_P(RequestValuesJourney, TopLevelsAfterAnAssemblyLeaveNoInternalNumber) {
    SUPPORT_REQUIRE_BACKEND(GetParam());
    journey::Program program(GetParam());
    ASSERT_TRUE(program.Ok()) << program.Why();
    // An assembly of one drawing with an internal number, of a maker that has top levels.
    const CatalogueRows rows = journey::Program::Query(QStringLiteral(
        "SELECT s.FACTNO, s.ASSY_NO, s.INTERNO FROM %SSSE s WHERE s.INTERNO <> '' AND s.ASSY_NO IN "
        "(SELECT d.ASSY_NO FROM %SSSEDRAW d WHERE d.FACTNO = s.FACTNO GROUP BY d.ASSY_NO "
        "HAVING COUNT(*) = 1) ORDER BY s.FACTNO, s.ASSY_NO"));
    ASSERT_TRUE(rows.ok && !rows.rows.empty()) << "no assembly with an internal number";
    const QString fact = rows.rows.front().value(0).toString().trimmed();
    const QString assy = rows.rows.front().value(1).toString().trimmed();
    const QString interno = rows.rows.front().value(2).toString().trimmed();
    ASSERT_TRUE(program.OpenItem(fact + QLatin1Char('\t') + assy));

    ASSERT_NE(program.Home()->DdeServer(), nullptr);
    support::RequestClient erp(program.Home()->DdeServer()->SocketPath());
    ASSERT_EQ(erp.Ask(QStringLiteral("CONNECT PMR_ASSY")), QStringLiteral("OK"));
    // The assembly's own record first: the internal number is there.
    const QString before = erp.Ask(QStringLiteral("REQUEST ALLDATA"));
    ASSERT_TRUE(before.endsWith(interno)) << before.toStdString();

    ASSERT_EQ(erp.Ask(QStringLiteral("EXECUTE TOP,") + fact), QStringLiteral("ACK"));
    journey::Program::Settle(300);
    const QString after = erp.Ask(QStringLiteral("REQUEST ALLDATA"));
    EXPECT_TRUE(after.startsWith(QStringLiteral("DATA ") + fact)) << after.toStdString();
    EXPECT_FALSE(after.contains(interno)) << after.toStdString();
    EXPECT_EQ(erp.Ask(QStringLiteral("REQUEST INTERNO")), QStringLiteral("DATA ")) << "the internal number";
    EXPECT_EQ(erp.Ask(QStringLiteral("REQUEST PARTNO")), QStringLiteral("DATA ")) << "the part number";
}

INSTANTIATE_TEST_SUITE_P(Backends, RequestValuesJourney, support::BothBackends, support::BackendName);

} // namespace
