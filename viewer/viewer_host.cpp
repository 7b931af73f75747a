#include "viewer/viewer_host.h"

#include <QHash>

namespace {

// The options' standard values, and the viewer's own copy when no host keeps them.
QHash<QByteArray, int> &LocalOptions() {
    static QHash<QByteArray, int> options = {{"SC", 0}, {"USB", 0},     {"Z14", 0},    {"HP", 0}, {"EWM", 0},
                                             {"SY", 1}, {"FMENU", 100}, {"FSCR", 100}, {"Z24", 1}};
    return options;
}

} // namespace

ViewerHost &ViewerHooks() {
    static ViewerHost hooks;
    return hooks;
}

int ViewerOption(const char *name) {
    if (ViewerHooks().option)
        return ViewerHooks().option(name);
    return LocalOptions().value(QByteArray(name), 0);
}

void SetViewerOption(const char *name, int value) {
    if (ViewerHooks().setOption)
        ViewerHooks().setOption(name, value);
    else
        LocalOptions()[QByteArray(name)] = value;
}

QString ViewerShoppingListAlias() {
    return ViewerHooks().shoppingListAlias ? ViewerHooks().shoppingListAlias()
                                           : QStringLiteral("Shopping List");
}

bool ViewerServiceManualsEnabled() {
    return ViewerHooks().serviceManualsEnabled && ViewerHooks().serviceManualsEnabled();
}
