#include "shell/dialog_hooks.h"

ShellDialogHooks &DialogHooks() {
    static ShellDialogHooks hooks;
    return hooks;
}
