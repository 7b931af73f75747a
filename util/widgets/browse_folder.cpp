#include "util/widgets/browse_folder.h"

#include "util/load_text.h"

#include <QFileDialog>

bool BrowseForFolder(QString &folder, QWidget *owner) {
    const QString chosen =
        QFileDialog::getExistingDirectory(owner, LoadText(45156), folder, QFileDialog::ShowDirsOnly);
    if (chosen.isEmpty())
        return false;
    folder = chosen;
    return true;
}
