/*
 * Registers, during static initialisation, a GoogleTest environment that installs the shared
 * doubles before the first test and removes them after the last.
 */
#include "tests/support/dialog_doubles.h"

#include <gtest/gtest.h>

#include <memory>

namespace support {

namespace {

std::unique_ptr<DialogProgramDoubles> g_doubles;

class DialogDoublesEnvironment : public ::testing::Environment {
public:
    void SetUp() override { g_doubles = std::make_unique<DialogProgramDoubles>(); }
    void TearDown() override { g_doubles.reset(); }
};

// GoogleTest takes ownership and deletes it.
[[maybe_unused]] ::testing::Environment *const kDialogDoubles =
    ::testing::AddGlobalTestEnvironment(new DialogDoublesEnvironment);

} // namespace

// Valid only between SetUp and TearDown.
DialogProgramDoubles &InstalledDialogDoubles() {
    return *g_doubles;
}

} // namespace support
