#include "shell/dialog_hooks.h"

#include "dialogs/table_browse_dlg.h"

ShellDialogHooks &DialogHooks() {
    static ShellDialogHooks hooks;
    return hooks;
}

QString BrowseManufacturer(QWidget *parent) {
    const auto &hooks = DialogHooks();
    if (hooks.browseManufacturer)
        return hooks.browseManufacturer(parent);
    QString code;
    TTableBrowseDlg dlg(parent, TTableBrowseDlg::kManufacturers, &code, 0);
    dlg.DoModal();
    return code;
}
