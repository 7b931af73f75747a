// The search in every catalogue below the databases root.
#include "data/catalogue.h"
#include "data/tables/part_table.h"
#include "dialogs/database_selection_dlg.h"
#include "dialogs/dialog_services.h"
#include "dialogs/find_part_dlg.h"
#include "dialogs/search_dlg.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/running_work.h"
#include "platform/widgets/modal_dialog.h"
#include "util/tab_fields.h"
#include "util/widgets/control_id.h"
#include "util/widgets/pic_edit.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

namespace {

struct Walk {
    QString dataFolder;
    QStringList *out;
    QSet<QString> visited; // canonical paths: a link back up the tree is walked once
    QElapsedTimer painted;
    RunningWork work; // the walk keeps its window painted; a close of the program waits for it
};

// WalkFolder compares paths as strings, so both sides need one form: "/db//cat/" becomes
// "/db/cat", while "/" stays.
QString Clean(const QString &path) {
    QString p = QDir::cleanPath(path);
    while (p.size() > 1 && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    return p;
}

// Walks depth first and tests the subfolders, not `folder` itself. A catalogue folder is searched
// further for others below it. A folder without a canonical path, such as a missing one, is
// skipped.
void WalkFolder(Walk &w, const QString &folder) {
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty() || w.visited.contains(canonical))
        return;
    w.visited.insert(canonical);
    QDir dir(folder);
    const QStringList names = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::NoSort);
    for (const QString &name : names) {
        // The window keeps painting during a long walk; a close of the program ends it.
        if (w.painted.elapsed() > 50) {
            // User input is held back, so a click cannot start something else in the middle of the
            // walk.
            PumpEvents(w.work, QEventLoop::ExcludeUserInputEvents);
            w.painted.restart();
        }
        // The folders found so far stay in the list when the walk is stopped.
        if (WorkStopAsked())
            return;
        const QString path = Clean(dir.filePath(name));
        const QString canonicalChild = QFileInfo(path).canonicalFilePath();
        // Tested before the append as well as on entry, so a folder reached again through a link
        // is not listed twice.
        if (canonicalChild.isEmpty() || w.visited.contains(canonicalChild))
            continue;
        // The current data folder is left out of the result, but its subfolders are still walked.
        if (path != w.dataFolder && QFileInfo::exists(FindFileNoCase(path + QStringLiteral("/PELMORA.MDB"))))
            w.out->append(path);
        WalkFolder(w, path);
    }
}

} // namespace

// Appends to `out` without clearing it; the caller does that.
void FindCatalogueFolders(const QString &folder, const QString &dataFolder, QStringList &out) {
    if (folder.isEmpty())
        return;
    Walk w{Clean(dataFolder), &out, {}, {}, {}};
    w.painted.start();
    WalkFolder(w, Clean(folder));
}

// Returns 1 when no catalogue holds the number, and 2 when there was nothing to choose from or
// nothing was chosen. 0 means the dialog was closed, by reject for an empty number or by accept
// after a choice.
int TSearchDlg::SearchAllCatalogues() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Qt stacks override cursors, so every set needs one restore. The code below restores the
    // cursor around a box or dialog and sets it again, which leaves exactly one for this
    // destructor.
    struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    if (NumberText().trimmed().isEmpty()) {
        reject();
        return 0;
    }
    folders.clear();
    const QString root = DatabasesRoot();
    FindCatalogueFolders(root, DataFolder(), folders);
    if (folders.isEmpty()) {
        QApplication::restoreOverrideCursor();
        ShowMessageBox(QStringLiteral("No catalogue found under the databases root \"%1\"").arg(root),
                       MB_OK | MB_ICONEXCLAMATION);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        return 2;
    }
    // A single catalogue is not searched, as there is nothing to choose between.
    if (folders.size() < 2)
        return 2;
    // The number under the picture that takes any number.
    auto *edit = FindControl<TPicEdit>(this, kNumberId);
    const QString raw = edit->GetRawText();
    edit->SetPicture(AnyPicture());
    edit->SetRawText(raw);
    const QString key = JoinFields2(SelectedManufacturer(), raw.trimmed());
    // The index moves on just when a folder is kept, because removeAt shifts the next one into its
    // place: with A, B, C and no match in B, C is tested at index 1 too. A catalogue that does not
    // open counts as no match.
    for (int i = 0; i < folders.size();) {
        bool found = false;
        if (OpenAuxCatalogue(3, folders[i])) {
            TPartTable part;
            if (part.Open(12, 0, 0)) {
                found = part.dbseek(key, 0, 0) && part.ReadRecord();
                part.Close();
            }
            CloseAuxCatalogue(3);
        }
        if (found)
            ++i;
        else
            folders.removeAt(i);
    }
    if (folders.isEmpty()) {
        setFocus();
        return 1;
    }
    QApplication::restoreOverrideCursor();
    ModalDialog<TDatabaseSelectionDlg> select(&folders, this);
    const bool chosen = select.exec() == QDialog::Accepted && !select->chosenFolder.isEmpty();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    setFocus();
    if (!chosen)
        return 2;
    manufacturer = SelectedManufacturer();
    number = raw.trimmed();
    ReopenCatalogue(select->chosenFolder);
    // Calls the base class directly, so an accept of TSearchDlg itself is not run.
    TScaledFontDlg::accept();
    return 0;
}

TDatabaseSelectionDlg::TDatabaseSelectionDlg(const QStringList *folders, QWidget *parent) : QDialog(parent) {
    SetControlId(this, kTemplateId);
    setWindowTitle(QStringLiteral("Selection of a database"));
    m_list = new QListWidget(this);
    SetControlId(m_list, kListId);
    if (folders)
        m_list->addItems(*folders);
    m_list->setCurrentRow(-1);
    auto *box = new QDialogButtonBox(this);
    m_select = box->addButton(QStringLiteral("Select"), QDialogButtonBox::AcceptRole);
    SetControlId(m_select, 1);
    auto *cancel = box->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    SetControlId(cancel, 2);
    // Select waits for a line: no folder is made the data folder by accident.
    m_select->setEnabled(false);
    connect(m_list, &QListWidget::itemSelectionChanged, this,
            [this] { m_select->setEnabled(!m_list->selectedItems().isEmpty()); });
    connect(box, &QDialogButtonBox::accepted, this, &TDatabaseSelectionDlg::accept);
    connect(box, &QDialogButtonBox::rejected, this, &TDatabaseSelectionDlg::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addWidget(box);
    resize(480, 280);
}

// Repeats the test behind the button's state, so an accept that comes another way without a
// selected line does nothing. The folder is stored before the dialog closes, since the caller
// reads it after exec().
void TDatabaseSelectionDlg::accept() {
    if (m_list->selectedItems().isEmpty())
        return;
    chosenFolder = m_list->selectedItems().first()->text();
    QDialog::accept();
}

// An empty folder tells the caller that nothing was chosen.
void TDatabaseSelectionDlg::reject() {
    chosenFolder.clear();
    QDialog::reject();
}
