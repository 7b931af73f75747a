/*
 * Forwards plain function calls to the installed RelationView and RelationProgram, fetching the
 * service anew on each call, so both must be installed before the first one. The two ByMessage
 * functions use neither service and message the draw window themselves.
 */
#include "dialogs/relation_list_services.h"

#include "platform/ini_file.h"
#include "platform/messages.h"
#include "util/viewer_link.h"

PELMORA_SERVICE_DEFINE(RelationView)
PELMORA_SERVICE_DEFINE(RelationProgram)

void NavigateByMessage(const QString &key) {
    // Does not go through Relations(), so a Navigate implementation can call this without looping
    // back into itself.
    SendAppMessage(PrimaryDrawWindow, UM_NAVIGATE, 100, 0, key);
}

void AddToListByMessage() {
    SendAppMessage(PrimaryDrawWindow, UM_ADDTOLIST, 0);
}

void RelationNavigate(const QString &key) {
    Relations().Navigate(key);
}

void RelationSetSelectedPart(const QString &key) {
    Relations().SetSelectedPartKey(key);
}

// Takes no key: to add a particular part, call RelationSetSelectedPart first.
void RelationAddToList() {
    Relations().AddToList();
}

bool RelationOption(const char *name) {
    return RelationHost().Option(name);
}

bool RelationTreeMode() {
    return Relations().TreeMode();
}

int RelationWalkAssemblyTree(const QString &key) {
    return Relations().WalkAssemblyTree(key);
}

ApplicabilityFilter RelationApplicability() {
    return Relations().Applicability();
}

QString ShoppingListAliasText() {
    return RelationHost().ShoppingListAlias();
}

QString InterfaceAliasText() {
    return RelationHost().InterfaceAlias();
}

void RelationPublishPart(const QString &record) {
    RelationHost().PublishPart(record);
}

void RelationSendToServer(int kind, const QString &record) {
    RelationHost().SendToServer(kind, record);
}
