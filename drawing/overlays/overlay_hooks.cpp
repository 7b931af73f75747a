/*
 * Defines the service through which the overlays reach their surrounding view.
 */
#include "drawing/overlays/overlay_hooks.h"

PELMORA_SERVICE_DEFINE(OverlayView)
