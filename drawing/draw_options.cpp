/*
 * Keeps option values in an array indexed by the enum and hands out the installed store, or one
 * shared default when none is installed.
 */
#include "drawing/draw_options.h"

namespace {

DrawOptionStore *Installed = nullptr;

} // namespace

int DrawOptionValues::Get(DrawOption option) const {
    return Values[int(option)];
}

void DrawOptionValues::Set(DrawOption option, int value) {
    Values[int(option)] = value;
}

DrawOptionStore &DrawOptions() {
    static DrawOptionValues defaults;
    return Installed ? *Installed : defaults;
}

void InstallDrawOptions(DrawOptionStore *store) {
    Installed = store;
}
