// The program's own start installs an implementation of every service interface: the shopping lists' and
// the print jobs' ones answer from the program's options and its open list; the close removes them.
#include "tests/support/journey.h"

#include "print/print_layout.h"
#include "shell/options_record.h"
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
        ASSERT_NE(Options, nullptr);
        // The shopping lists' print choices reach the options record.
        ShopSettings().PrintManufacturer = !Options->PFN;
        ShopSettings().PrintInterno = !Options->PI;
        const int manufacturer = Options->PFN ? 0 : 1, interno = Options->PI ? 0 : 1;
        Service<ShopServices>::Get().StoreOptions();
        EXPECT_EQ(Options->PFN, manufacturer);
        EXPECT_EQ(Options->PI, interno);
        // The print layouts' choices too, and they see the list the program has open.
        Service<PrintServices>::Get().StoreOptions(true, false, true);
        EXPECT_EQ(Options->PFN, 1);
        EXPECT_EQ(Options->PI, 0);
        EXPECT_EQ(Options->SS, 1);
        EXPECT_TRUE(Service<PrintServices>::Get().ShopListName().isEmpty());
        program.Request(QStringLiteral("5JOURNEY"));
        EXPECT_EQ(Service<PrintServices>::Get().ShopListName().toUpper().toStdString(), "JOURNEY");
        EXPECT_FALSE(Service<PrintServices>::Get().ShopListAlias().isEmpty());
    }
    EXPECT_EQ(Service<ShopServices>::Find(), nullptr);
    EXPECT_EQ(Service<PrintServices>::Find(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(BothBackEnds, ProgramServices, support::BothBackends, support::BackendName);

} // namespace
