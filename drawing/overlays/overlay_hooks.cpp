#include "drawing/overlays/overlay_hooks.h"

OverlayHooks &DrawOverlayHooks() {
    static OverlayHooks hooks;
    return hooks;
}
