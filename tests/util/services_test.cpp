// The service registry: an interface is declared once, Get() reaches what was installed, a scoped
// install gives back the previous implementation, and Missing() names what is not installed.
#include "util/services.h"

#include <gtest/gtest.h>

namespace {
class Greeter {
public:
    virtual ~Greeter() = default;
    virtual int Answer() = 0;
};
} // namespace
PELMORA_SERVICE_DECLARE(Greeter)
PELMORA_SERVICE_DEFINE(Greeter)

namespace {
struct Fixed : Greeter {
    explicit Fixed(int value) : value(value) {}
    int Answer() override { return value; }
    int value;
};

TEST(Services, InstallScopeAndMissing) {
    EXPECT_TRUE(services::Declared().contains("Greeter"));
    EXPECT_TRUE(services::Missing().contains("Greeter"));
    Fixed one(1), two(2);
    {
        ScopedService<Greeter> outer(&one);
        EXPECT_EQ(Service<Greeter>::Get().Answer(), 1);
        {
            ScopedService<Greeter> inner(&two);
            EXPECT_EQ(Service<Greeter>::Get().Answer(), 2);
        }
        EXPECT_EQ(Service<Greeter>::Get().Answer(), 1);
        EXPECT_FALSE(services::Missing().contains("Greeter"));
        Service<Greeter>::Remove(&two); // not the installed one: kept
        EXPECT_EQ(Service<Greeter>::Find(), &one);
    }
    EXPECT_EQ(Service<Greeter>::Find(), nullptr);
}

TEST(ServicesDeathTest, GetWithoutImplementationNamesTheInterface) {
    EXPECT_DEATH(Service<Greeter>::Get(), "Greeter");
}
} // namespace
