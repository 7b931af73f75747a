/*
 * Keeps one process-wide list of service names, each with a function that tells whether an
 * implementation is installed at the moment of asking.
 */
#include "util/services.h"

#include <QtGlobal>

#include <utility>
#include <vector>

namespace services {
namespace {
std::vector<std::pair<const char *, bool (*)()>> &Registry() {
    // Created on first use, because Declare is called from initialisers in several source files,
    // whose relative order is not fixed.
    static std::vector<std::pair<const char *, bool (*)()>> registry;
    return registry;
}
} // namespace

bool Declare(const char *name, bool (*installed)()) {
    Registry().emplace_back(name, installed);
    return true;
}

QStringList Declared() {
    QStringList names;
    for (const auto &[name, installed] : Registry())
        names << QString::fromLatin1(name);
    // Sorting makes the result independent of that order.
    names.sort();
    return names;
}

QStringList Missing() {
    QStringList names;
    for (const auto &[name, installed] : Registry())
        if (!installed())
            names << QString::fromLatin1(name);
    names.sort();
    return names;
}

void Unavailable(const char *name) {
    qFatal("service %s used with no implementation installed", name);
}

} // namespace services
