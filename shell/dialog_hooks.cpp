/*
 * Gives the shell's dialogs access to the one installed host service.
 */
#include "shell/dialog_hooks.h"

PELMORA_SERVICE_DEFINE(ShellDialogHost)

ShellDialogHost &DialogHost() {
    return Service<ShellDialogHost>::Get();
}
