// One installed implementation per service interface. A lower layer declares an abstract interface for
// what it needs of a higher one and reaches it through Service<I>::Get(); the higher layer implements it
// and the shell installs it at start and removes it at close. Every interface is declared in a registry,
// so that a test can check that the program's own set-up left none uninstalled.
#pragma once

#include <QStringList>

namespace services {
// Records an interface; used by PELMORA_SERVICE_DEFINE.
bool Declare(const char *name, bool (*installed)());
// Every declared interface, and those without an implementation now.
QStringList Declared();
QStringList Missing();
// Ends the program with the interface's name: Get() before its implementation was installed.
[[noreturn]] void Unavailable(const char *name);
} // namespace services

template <class I> I *&ServiceSlot();
template <class I> const char *ServiceName();

template <class I> struct Service {
    static void Install(I *impl) { ServiceSlot<I>() = impl; }
    // Removes impl when it is the installed one (a later install is kept).
    static void Remove(I *impl) {
        if (ServiceSlot<I>() == impl)
            ServiceSlot<I>() = nullptr;
    }
    static I *Find() { return ServiceSlot<I>(); }
    static I &Get() {
        I *impl = ServiceSlot<I>();
        if (!impl)
            services::Unavailable(ServiceName<I>());
        return *impl;
    }
};

// Installs an implementation for the length of a scope (tests, and the shell's own set-up).
template <class I> class ScopedService {
public:
    explicit ScopedService(I *impl) : impl(impl), previous(Service<I>::Find()) { Service<I>::Install(impl); }
    ~ScopedService() {
        if (Service<I>::Find() == impl)
            Service<I>::Install(previous);
    }
    ScopedService(const ScopedService &) = delete;
    ScopedService &operator=(const ScopedService &) = delete;

private:
    I *impl;
    I *previous;
};

// In the interface's header, after the class.
#define PELMORA_SERVICE_DECLARE(I)                                                                           \
    template <> I *&ServiceSlot<I>();                                                                        \
    template <> const char *ServiceName<I>();

// In one .cpp of the layer that declares the interface.
#define PELMORA_SERVICE_DEFINE(I)                                                                            \
    template <> I *&ServiceSlot<I>() {                                                                       \
        static I *slot = nullptr;                                                                            \
        return slot;                                                                                         \
    }                                                                                                        \
    template <> const char *ServiceName<I>() {                                                               \
        return #I;                                                                                           \
    }                                                                                                        \
    namespace {                                                                                              \
    [[maybe_unused]] const bool service_declared_##I =                                                       \
        services::Declare(#I, [] { return ServiceSlot<I>() != nullptr; });                                   \
    }
