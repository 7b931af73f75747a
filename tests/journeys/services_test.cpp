// After the program's own start every declared service interface has its implementation installed: a
// lower layer never meets an interface nobody filled.
#include "tests/support/journey.h"

#include "util/services.h"

#include <gtest/gtest.h>

namespace {

class ProgramServicesJourney : public ::testing::TestWithParam<support::Backend> {};

TEST_P(ProgramServicesJourney, NoneIsMissingAfterTheStart) {
    SUPPORT_REQUIRE_BACKEND(GetParam());
    journey::Program program(GetParam());
    ASSERT_TRUE(program.Ok()) << program.Why();
    EXPECT_FALSE(services::Declared().isEmpty());
    EXPECT_EQ(services::Missing(), QStringList{}) << services::Missing().join(' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Backends, ProgramServicesJourney, support::BothBackends, support::BackendName);

} // namespace
