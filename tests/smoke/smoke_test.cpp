#include <gtest/gtest.h>

// Keeps CTest honest while the tree is young: the test runner itself must run.
TEST(Smoke, Runs) {
    EXPECT_EQ(1 + 1, 2);
}
