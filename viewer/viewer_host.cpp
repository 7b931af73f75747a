/*
 * Forwards plain function calls to the installed ViewerHost, looking it up on each call, so the
 * shell must install its host before any use.
 */
#include "viewer/viewer_host.h"

PELMORA_SERVICE_DEFINE(ViewerHost)

int ViewerOption(const char *name) {
    return ::Service<ViewerHost>::Get().Option(name);
}

void SetViewerOption(const char *name, int value) {
    ::Service<ViewerHost>::Get().SetOption(name, value);
}

QString ViewerShoppingListAlias() {
    return ::Service<ViewerHost>::Get().ShoppingListAlias();
}

bool ViewerServiceManualsEnabled() {
    return ::Service<ViewerHost>::Get().ServiceManualsEnabled();
}
