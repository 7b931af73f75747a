#include "dialogs/relation_list_services.h"

#include "platform/messages.h"
#include "util/load_text.h"
#include "util/viewer_link.h"

RelationServices &RelationHooks() {
    static RelationServices hooks;
    return hooks;
}

void RelationNavigate(const QString &key) {
    if (RelationHooks().navigate)
        RelationHooks().navigate(key);
    else
        SendAppMessage(PrimaryDrawWindow, UM_NAVIGATE, 100, 0, key);
}

void RelationSetSelectedPart(const QString &key) {
    if (RelationHooks().setSelectedPartKey)
        RelationHooks().setSelectedPartKey(key);
}

void RelationAddToList() {
    if (RelationHooks().addToList)
        RelationHooks().addToList();
    else
        SendAppMessage(PrimaryDrawWindow, UM_ADDTOLIST, 0);
}

bool RelationOption(const char *name) {
    return RelationHooks().option && RelationHooks().option(name);
}

bool RelationTreeMode() {
    return RelationHooks().treeMode && RelationHooks().treeMode();
}

int RelationWalkAssemblyTree(const QString &key) {
    return RelationHooks().walkAssemblyTree ? RelationHooks().walkAssemblyTree(key) : 2;
}

ApplicabilityFilter RelationApplicability() {
    return RelationHooks().applicabilityFilter ? RelationHooks().applicabilityFilter()
                                               : ApplicabilityFilter{};
}

QString ShoppingListAliasText() {
    return RelationHooks().shoppingListAlias ? RelationHooks().shoppingListAlias() : LoadText(45136);
}

QString InterfaceAliasText() {
    return RelationHooks().interfaceAlias ? RelationHooks().interfaceAlias() : LoadText(45055);
}

void RelationPublishPart(const QString &record) {
    if (RelationHooks().publishPart)
        RelationHooks().publishPart(record);
}

void RelationSendToServer(int kind, const QString &record) {
    if (RelationHooks().sendToServer)
        RelationHooks().sendToServer(kind, record);
}
