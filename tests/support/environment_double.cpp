/*
 * Holds one fake dialog environment for the whole process and has GoogleTest install it as the
 * DialogEnvironment service before the first test and withdraw it after the last.
 */
#include "tests/support/environment_double.h"

#include <gtest/gtest.h>

#include <memory>

namespace support {

namespace {

// Shared by all tests, so an answer one test sets stays for the next unless it is set back.
FakeDialogEnvironment g_environment;

class EnvironmentDouble : public ::testing::Environment {
public:
    void SetUp() override { installed = std::make_unique<ScopedService<DialogEnvironment>>(&g_environment); }
    void TearDown() override { installed.reset(); }

private:
    std::unique_ptr<ScopedService<DialogEnvironment>> installed;
};

[[maybe_unused]] ::testing::Environment *const kEnvironmentDouble =
    ::testing::AddGlobalTestEnvironment(new EnvironmentDouble);

} // namespace

FakeDialogEnvironment &InstalledDialogEnvironment() {
    return g_environment;
}

} // namespace support
