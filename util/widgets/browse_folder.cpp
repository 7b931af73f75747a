/*
 * Runs a modal file dialog limited to directories and writes `folder` only after an accepted,
 * non-empty choice; on cancel it keeps its old value.
 */
#include "util/widgets/browse_folder.h"

#include "platform/widgets/modal_dialog.h"
#include "util/load_text.h"

#include <QFileDialog>

bool BrowseForFolder(QString &folder, QWidget *owner) {
    ModalDialog<QFileDialog> dlg(owner, LoadText(45156), folder);
    dlg->setFileMode(QFileDialog::Directory);
    dlg->setOption(QFileDialog::ShowDirsOnly);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    const QString chosen = dlg->selectedFiles().value(0);
    if (chosen.isEmpty())
        return false;
    folder = chosen;
    return true;
}
