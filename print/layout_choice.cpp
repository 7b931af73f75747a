/*
 * Lets the user pick a layout file, and reads, edits or saves the print layout with it. The
 * functions share globals: LayoutFolder and LayoutFileName say which file is meant, and
 * PrintLayout holds the layout. CustomizePrintLayout runs a whole editor round from opening to
 * saving, while the functions taking a LayoutChoiceHost serve the confirmation dialog and leave
 * their results in its values. Both ways put the defaults in place before a chosen file is read,
 * and both reach the file dialog through the installed service.
 */
#include "print/layout_choice.h"

#include "platform/message_box.h"
#include "platform/widgets/modal_dialog.h"
#include "print/parts_list_columns_dlg.h"
#include "print/print_layout.h"
#include "util/load_text.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {

const QString kFilter = QStringLiteral("Viewer Layout Files (*.vly);;All Files (*.*)");

// LayoutFileName may hold a full path, so the folder is taken off; the default-values name is no
// file and is not offered.
QString ProposedName() {
    if (LayoutFileName.isEmpty() || IsDefaultLayoutName(LayoutFileName))
        return {};
    return QFileInfo(LayoutFileName).fileName();
}

// The layout folder when it exists, else the data folder.
QString StartFolder() {
    if (!LayoutFolder.isEmpty() && QDir(LayoutFolder).exists())
        return LayoutFolder;
    return CurrentPrintLayoutOptions().DataFolder;
}

void SplitPath(const QString &path) {
    const QFileInfo info(path);
    LayoutFolder = info.absolutePath();
    LayoutFileName = info.fileName();
}

} // namespace

PELMORA_SERVICE_DEFINE(PrintLayoutDialogs)

LayoutFileAnswer ShowLayoutFileDialog(const LayoutFileRequest &request) {
    return Service<PrintLayoutDialogs>::Get().ChooseLayoutFile(request);
}

// Shows the dialog again until a usable path is chosen or the user cancels; the path may name a
// file that does not exist yet.
LayoutFileAnswer ModalPrintLayoutDialogs::ChooseLayoutFile(const LayoutFileRequest &request) {
    ModalDialog<QFileDialog> dialog(request.parent, request.title, request.folder, kFilter);
    dialog->setDefaultSuffix(QStringLiteral("vly"));
    dialog->setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setFileMode(request.save || !request.mustExist ? QFileDialog::AnyFile
                                                           : QFileDialog::ExistingFile);
    if (!request.proposed.isEmpty())
        dialog->selectFile(request.proposed);
    while (dialog.exec() == QDialog::Accepted) {
        const QString path = dialog->selectedFiles().value(0);
        if (path.isEmpty())
            continue;
        // Opening a name that does not exist creates it once the user agrees.
        if (!request.save && !QFileInfo::exists(path) &&
            ShowMessageBox(QStringLiteral("%1\nThis file does not exist.\nCreate the file?").arg(path),
                           MB_YESNO | MB_ICONQUESTION) != IDYES)
            continue;
        return {LayoutFileAnswer::Chosen, path};
    }
    return {};
}

// The defaults go in first, so a newly named file starts the editor with them.
void CustomizePrintLayout(QWidget *parent) {
    LoadLayoutFileNames();
    SetDefaultPrintLayout();
    for (;;) {
        LayoutFileRequest open{parent, LoadText(45071), StartFolder(), ProposedName(), false, false};
        const LayoutFileAnswer chosen = ShowLayoutFileDialog(open);
        if (chosen.status != LayoutFileAnswer::Chosen)
            return;
        if (!QFileInfo::exists(chosen.path)) {
            // A new name is just remembered here; the file is written after the editor and the
            // save dialog.
            LayoutFileName = chosen.path;
            break;
        }
        // The names are set before the read, so after a failed one the dialog opens again in the
        // same folder with the same name.
        SplitPath(chosen.path);
        SaveLayoutFileNames();
        LayoutReadResult result;
        if (ReadLayoutFile(chosen.path, &result))
            break;
        // A corrupted file still opens in the editor, marked as version 2.0; other failures lead
        // back to the file dialog.
        if (result.status == LayoutReadResult::Corrupted) {
            PrintLayout.Version = QStringLiteral("2.0");
            break;
        }
        // An unreadable file: choose again, with what was read so far kept.
    }

    ModalDialog<TPartsListColumnsDlg> dlg(parent);
    if (dlg.DoModal() != IDOK)
        return;
    LayoutFileRequest save{parent, LoadText(45148), StartFolder(), ProposedName(), true, false};
    const LayoutFileAnswer target = ShowLayoutFileDialog(save);
    if (target.status != LayoutFileAnswer::Chosen) {
        ShowMessageBox(LoadText(45015), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    SplitPath(target.path);
    SaveLayoutFileNames();
    WriteLayoutFile(target.path);
}

bool ReadPrintLayout(LayoutChoiceHost &host) {
    if (LayoutFileName.isEmpty() || IsDefaultLayoutName(LayoutFileName)) {
        SetDefaultPrintLayout();
        host.ShownLayoutName = LoadText(45067);
        return true;
    }
    QString path = LayoutFileName;
    // With folder C:/L the name a.vly becomes C:/L/a.vly; a full path is used as it is.
    if (QFileInfo(path).isRelative() && !LayoutFolder.isEmpty())
        path = QDir(LayoutFolder).filePath(path);
    if (ReadLayoutFile(path)) {
        host.ShownLayoutName = LayoutFileName;
        return true;
    }
    // The emptied shown name is what OnSelectLayoutFile tests, as it ignores the returned value.
    LayoutFileName.clear();
    host.ShownLayoutName.clear();
    return false;
}

void OnSelectLayoutFile(LayoutChoiceHost &host) {
    SetDefaultPrintLayout();
    LoadLayoutFileNames();
    if (LayoutFolder.isEmpty() || !QDir(LayoutFolder).exists())
        LayoutFolder = CurrentPrintLayoutOptions().DataFolder;

    LayoutFileAnswer answer;
    // Another try follows just when the dialog failed to appear; choosing or cancelling ends the
    // loop.
    for (int attempt = 0; attempt < LayoutDialogTries; ++attempt) {
        answer =
            ShowLayoutFileDialog({host.Window(), LoadText(45071), LayoutFolder, ProposedName(), false, true});
        if (answer.status != LayoutFileAnswer::Failed)
            break;
    }
    if (answer.status == LayoutFileAnswer::Failed)
        ShowMessageBox(QStringLiteral("The file dialog cannot be shown: the default values are used."),
                       MB_OK | MB_ICONEXCLAMATION);

    if (answer.status == LayoutFileAnswer::Chosen) {
        host.UseDefaults = false;
        // The full path goes in so that ReadPrintLayout does not join it to LayoutFolder; after a
        // good read it is split into folder and name.
        LayoutFileName = answer.path;
        ReadPrintLayout(host);
        if (!host.ShownLayoutName.isEmpty()) {
            const QFileInfo info(host.ShownLayoutName);
            LayoutFolder = info.absolutePath();
            LayoutFileName = info.fileName();
        } else {
            host.ShownLayoutName = LoadText(45067);
            LayoutFileName = host.ShownLayoutName;
        }
        SaveLayoutFileNames();
        host.ShowCodeBoxes(false);
    } else {
        host.UseDefaults = true;
        host.ShownLayoutName = LoadText(45067);
        host.ShowCodeBoxes(true);
    }
    host.RefreshControls();
}

// Works as a switch: leaving the defaults needs a file, so OnSelectLayoutFile takes over, and
// UseDefaults stays true if none is chosen.
void OnUseDefaultValues(LayoutChoiceHost &host) {
    if (host.UseDefaults) {
        OnSelectLayoutFile(host);
        return;
    }
    host.UseDefaults = true;
    SetDefaultPrintLayout();
    host.ShownLayoutName = LayoutFileName;
    host.ShowCodeBoxes(true);
    host.RefreshControls();
}

void OnPrintDrawing(LayoutChoiceHost &host) {
    host.PrintDrawing = !host.PrintDrawing;
}
