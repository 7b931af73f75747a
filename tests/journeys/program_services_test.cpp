// The program's own start installs an implementation of every service interface, and its close removes
// the shopping lists' and the print jobs' ones.
#include "tests/support/journey.h"

#include "print/print_layout.h"
#include "shopping/shop_services.h"
#include "util/services.h"

#include <gtest/gtest.h>

namespace {

class ProgramServices : public ::testing::TestWithParam<support::Backend> {};

TEST_P(ProgramServices, EveryInterfaceIsInstalledAfterStart) {
    SUPPORT_REQUIRE_BACKEND(GetParam());
    {
        journey::Program program(GetParam());
        ASSERT_TRUE(program.Ok()) << program.Why();
        EXPECT_EQ(services::Missing(), QStringList());
        EXPECT_TRUE(services::Declared().contains(QStringLiteral("ShopServices")));
        EXPECT_TRUE(services::Declared().contains(QStringLiteral("PrintServices")));
    }
    EXPECT_EQ(Service<ShopServices>::Find(), nullptr);
    EXPECT_EQ(Service<PrintServices>::Find(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(BothBackEnds, ProgramServices, support::BothBackends, support::BackendName);

} // namespace
