/*
 * Runs the dialog that picks the working, databases, annotations and list folders. Start fills the
 * controls from the public texts and the profile's recent list, Browse and EditLongName act on
 * single folders, and accept checks the folders, offers to create missing ones and stores the
 * list. The three plain folders travel between fields and controls through the two Transfer
 * methods, while the working folder lives in the combo box's edit text. Relative folders count
 * from ProgramFolder. The free functions handle the name file, the order of the recent list and
 * long captions.
 */
#include "shell/directories_dlg.h"

#include "platform/app_globals.h"
#include "platform/codepage.h"
#include "platform/file_writer.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/widgets/modal_dialog.h"
#include "shell/dialog_hooks.h"
#include "shell/options_record.h"
#include "shell/view_customization.h"
#include "util/load_text.h"
#include "util/widgets/browse_folder.h"
#include "util/widgets/control_id.h"
#include "util/widgets/input_box_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kDirStack = QStringLiteral("Dir Stack");

QString StackKey(int n) {
    return QStringLiteral("File #%1").arg(n);
}

QString DescriptionFile(const QString &folder) {
    return FindFileNoCase(folder + QStringLiteral("/PELMORA.TXT"));
}

// A folder as the user typed it, against ProgramFolder when relative.
QString Resolve(const QString &folder) {
    // An absolute path passes unchanged, and an empty text gives ProgramFolder itself.
    return QDir(ProgramFolder).absoluteFilePath(folder);
}

QString StripTrailingSlash(QString folder) {
    // The size test keeps the root: "/a//" becomes "/a", while "/" stays.
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

QPushButton *AddButton(QWidget *parent, int id, const QString &text) {
    auto *button = new QPushButton(text, parent);
    SetControlId(button, id);
    // Leaves Enter in a field to the dialog's default button; an auto-default button could catch
    // it.
    button->setAutoDefault(false);
    return button;
}

QString Fill(int id, const QString &folder) {
    return LoadText(id).replace(QStringLiteral("%s"), folder);
}

} // namespace

QString ReadDescriptiveName(const QString &folder, bool *exists) {
    QFile file(DescriptionFile(folder));
    const bool open = file.open(QIODevice::ReadOnly);
    // Reports whether the file could be opened, so an unreadable file counts as missing, while an
    // empty file exists with an empty name.
    if (exists)
        *exists = open;
    if (!open)
        return {};
    // The limit counts bytes before the conversion from ANSI. The text ends at the first CR or LF,
    // whichever comes first, so files with either line ending work.
    QByteArray line = file.read(127);
    const int cr = line.indexOf('\r');
    if (cr >= 0)
        line.truncate(cr);
    const int lf = line.indexOf('\n');
    if (lf >= 0)
        line.truncate(lf);
    return FromAnsi(line);
}

bool WriteDescriptiveName(const QString &folder, const QString &name) {
    const QString path = DescriptionFile(folder);
    // No name means no file, and it is also a success when there was nothing to delete.
    if (name.isEmpty())
        return !QFileInfo::exists(path) || QFile::remove(path);
    return WriteFileOrTell(path, ToAnsi(name) + "\r\n");
}

void MoveToTopOfList(QStringList &list, const QString &folder) {
    // Equal entries go before the trim: moving the fifth of nine up leaves eight, so nothing else
    // is dropped. A new folder meets nine, pushes out the last and makes nine again.
    list.removeIf([&](const QString &entry) { return entry.compare(folder, Qt::CaseInsensitive) == 0; });
    while (list.size() >= TDirectoriesDlg::kMaxRecent)
        list.removeLast();
    list.prepend(folder);
}

QString AbbreviateAlias(const QString &alias) {
    if (alias.size() <= 30)
        return alias;
    // With 33 characters the tail is 3, giving 20 + 3 + 3 = 26; from 37 on it is 7, giving 30.
    const int tail = std::min<int>(int(alias.size()) - 30, 7);
    return alias.left(20) + QStringLiteral("...") + alias.right(tail);
}

TDirectoriesDlg::TDirectoriesDlg(QWidget *parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Directories"));
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    int row = 0;
    // Adds one grid row and returns its label for the callers that hide or number it. `row` is
    // shared by reference with the lines between the calls, so rows must be added in display
    // order.
    auto addRow = [&](const QString &label, QWidget *field, int browseId) {
        auto *text = new QLabel(label, this);
        text->setBuddy(field);
        grid->addWidget(text, row, 0);
        grid->addWidget(field, row, 1);
        QPushButton *browse = AddButton(this, browseId, QStringLiteral("Browse..."));
        connect(browse, &QPushButton::clicked, this, [this, browseId] { Browse(browseId); });
        grid->addWidget(browse, row, 2);
        ++row;
        return text;
    };
    m_working = new QComboBox(this);
    m_working->setEditable(true);
    // Typed text must not enter the list by itself; Start and PutWorkingFirst decide what it
    // holds.
    m_working->setInsertPolicy(QComboBox::NoInsert);
    m_working->setMinimumContentsLength(40);
    SetControlId(m_working, 1233);
    addRow(QStringLiteral("&Working Directory:"), m_working, 2110);
    QPushButton *longName = AddButton(this, 2114, QStringLiteral("Long Name for Working Directory"));
    connect(longName, &QPushButton::clicked, this, &TDirectoriesDlg::EditLongName);
    grid->addWidget(longName, row++, 1, Qt::AlignLeft);

    m_root = new QLineEdit(this);
    SetControlId(m_root, 2101);
    addRow(QStringLiteral("&Databases Root:"), m_root, 2111);

    m_annotEquals = new QCheckBox(QStringLiteral("Annotations Directory Equals Working Directory"), this);
    SetControlId(m_annotEquals, 420);
    // The slot uses m_annot and m_annotLabel, which are made just below, so the box must not be
    // toggled before they exist.
    connect(m_annotEquals, &QCheckBox::toggled, this, &TDirectoriesDlg::UpdateAnnotControls);
    grid->addWidget(m_annotEquals, row++, 1);
    m_annot = new QLineEdit(this);
    SetControlId(m_annot, 2102);
    m_annotLabel = addRow(QStringLiteral("&Annotations:"), m_annot, 2112);

    m_list = new QLineEdit(this);
    SetControlId(m_list, 2103);
    QLabel *listLabel =
        addRow(AbbreviateAlias(DialogHost().ShoppingListAlias()) + QLatin1Char(':'), m_list, 2113);
    SetControlId(listLabel, 1288);
    layout->addLayout(grid);

    // Kept from the template, never offered.
    for (const auto &[id, text] : {std::pair{1109, "ODBC"}, std::pair{1083, "Alias"}}) {
        QPushButton *hidden = AddButton(this, id, QString::fromUtf8(text));
        hidden->setEnabled(false);
        hidden->hide();
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    SetControlId(buttons->button(QDialogButtonBox::Ok), IDOK);
    SetControlId(buttons->button(QDialogButtonBox::Cancel), IDCANCEL);
    // Accept is virtual, so OK runs this class's checks although the base method is named here.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void TDirectoriesDlg::Start() {
    // The caller must have set the public texts and AnnotEqualsWorking by now, as they are copied
    // into the controls here.
    TransferToControls();
    QStringList recent;
    // Empty slots are skipped, so gaps in the stored numbering close up.
    for (int n = 0; n <= kMaxRecent; ++n) {
        const QString entry = ProfileGetString(kDirStack, StackKey(n), {});
        if (!entry.isEmpty())
            recent.append(entry);
    }
    const QString dd = Options ? Options->DD : QString();
    // Puts the current folder on top. The test heeds case, so a first entry that differs from DD
    // only in case takes DD's spelling. An empty list gains an entry here, which makes first()
    // below valid.
    if (recent.isEmpty() || recent.first() != dd)
        MoveToTopOfList(recent, dd);
    m_working->clear();
    m_working->addItems(recent);
    m_working->setCurrentIndex(0);
    m_working->setEditText(recent.first());
    TranslateWindowTexts(this);
}

int TDirectoriesDlg::exec() {
    Start();
    return QDialog::exec();
}

QStringList TDirectoriesDlg::RecentList() const {
    QStringList list;
    for (int i = 0; i < m_working->count(); ++i)
        list.append(m_working->itemText(i));
    return list;
}

void TDirectoriesDlg::UpdateAnnotControls() {
    const bool own = !m_annotEquals->isChecked();
    m_annot->setVisible(own);
    m_annot->setEnabled(own);
    m_annotLabel->setVisible(own); // no label left standing without its field
    if (QWidget *browse = FindControl(this, 2112)) {
        browse->setVisible(own);
        browse->setEnabled(own);
    }
}

void TDirectoriesDlg::TransferToControls() {
    m_root->setText(RootText);
    m_annot->setText(AnnotText);
    m_list->setText(ListText);
    m_annotEquals->setChecked(AnnotEqualsWorking);
    // setChecked signals only a change of state, so the fields are updated directly for the case
    // where the box keeps its state.
    UpdateAnnotControls();
}

void TDirectoriesDlg::TransferFromControls() {
    RootText = m_root->text();
    AnnotText = m_annot->text();
    ListText = m_list->text();
    AnnotEqualsWorking = m_annotEquals->isChecked();
}

void TDirectoriesDlg::PutWorkingFirst(const QString &folder) {
    // Must be read before clear() empties the box it comes from.
    QStringList list = RecentList();
    MoveToTopOfList(list, folder);
    m_working->clear();
    m_working->addItems(list);
    m_working->setCurrentIndex(0);
    m_working->setEditText(folder);
}

void TDirectoriesDlg::Browse(int buttonId) {
    // Saves typed edits first, because TransferToControls at the end overwrites the three fields
    // from the texts.
    TransferFromControls();
    m_lastBrowse = buttonId - 2110;
    // Buttons 2110 to 2113 become 0 to 3. Slot 0 is null because the working folder has no text
    // here: index 0 must go through m_working and PutWorkingFirst.
    QString *texts[] = {nullptr, &RootText, &AnnotText, &ListText};
    if (m_lastBrowse < 0 || m_lastBrowse > 3)
        return;
    const QString start = m_lastBrowse == 0 ? m_working->currentText() : *texts[m_lastBrowse];
    const QString chosen = DialogHost().BrowseForFolder(this, Resolve(start));
    if (chosen.isEmpty())
        return;
    if (m_lastBrowse == 0)
        PutWorkingFirst(chosen);
    else
        *texts[m_lastBrowse] = chosen;
    const QString working = m_working->currentText();
    TransferToControls();
    m_working->setEditText(working);
}

void TDirectoriesDlg::EditLongName() {
    const QString folder = Resolve(FromStoredPath(m_working->currentText()));
    if (!QFileInfo(folder).isDir()) {
        if (ShowMessageBox(Fill(45030, folder), MB_YESNO | MB_ICONQUESTION, LoadText(45041)) != IDYES)
            return;
        // mkdir makes only the last level, so a missing parent ends in the error box, whereas
        // accept uses mkpath. The new folder stays even if the name box is then cancelled.
        if (!QDir().mkdir(folder)) {
            ShowMessageBox(Fill(49054, folder), MB_OK | MB_ICONSTOP, LoadText(45041));
            return;
        }
    }
    QString name = ReadDescriptiveName(folder);
    ModalDialog<TInputBoxDlg> box(this, LoadText(41059), &name, 256);
    if (box.DoModal() != IDOK)
        return;
    WriteDescriptiveName(folder, name); // a file that cannot be written is skipped silently
}

// Normalises and checks the four folders in order and closes only if none was refused. After a
// refusal the dialog stays open with the normalised texts, and the recent list is left alone.
void TDirectoriesDlg::accept() {
    TransferFromControls();
    QString working = FromStoredPath(m_working->currentText());
    if (AnnotEqualsWorking)
        AnnotText = working;

    bool refused = false;
    // The working folder must come first, since an empty databases root takes over its already
    // normalised value.
    QString *folders[] = {&working, &RootText, &AnnotText, &ListText};
    for (int i = 0; i < 4; ++i) {
        QString &folder = *folders[i];
        folder = FromStoredPath(folder);
        if (i == 1 && folder.isEmpty())
            folder = working;
        folder = StripTrailingSlash(folder);
        // Turns a relative folder that exists into a clean absolute one: with ProgramFolder
        // /opt/p, "./lists" becomes "/opt/p/lists". The empty test is needed because an empty text
        // would resolve to ProgramFolder and pass as a real folder.
        if (!folder.isEmpty() && QFileInfo(Resolve(folder)).isDir() && QDir::isRelativePath(folder))
            folder = QDir::cleanPath(Resolve(folder));
        // An empty text passes unchecked, and annotations that mirror the working folder were
        // covered by the first round. What goes on from here is a folder that does not exist.
        if (folder.isEmpty() || (i == 2 && AnnotEqualsWorking) || QFileInfo(Resolve(folder)).isDir())
            continue;
        if (i == 0) {
            ShowMessageBox(LoadText(49125), MB_OK | MB_ICONSTOP, LoadText(45041));
            refused = true;
            // A missing working folder is not offered for creation and ends the loop. A refusal
            // further down only marks the run, so the remaining folders are still asked about.
            break;
        }
        const QString full = QDir::cleanPath(Resolve(folder));
        if (ShowMessageBox(Fill(45030, folder), MB_YESNO | MB_ICONQUESTION) != IDYES) {
            refused = true;
            continue;
        }
        if (!QDir().mkpath(full)) {
            ShowMessageBox(Fill(49054, folder), MB_OK | MB_ICONSTOP, LoadText(45041));
            refused = true;
            continue;
        }
        folder = full;
    }
    // The loop may have stripped or completed the working folder, so the copy taken before it is
    // renewed.
    if (AnnotEqualsWorking)
        AnnotText = working;
    m_working->setEditText(working);
    TransferToControls();
    m_working->setEditText(working);

    ProfileWriteString(kDirStack, QStringLiteral("VALID_DIR"), working);
    WorkingResult = working;
    if (refused)
        return;
    // Moves the folder to the top before saving, so it is written as File #1; with nine entries
    // the keys run to File #9.
    PutWorkingFirst(working);
    const QStringList list = RecentList();
    for (int n = 1; n <= list.size(); ++n)
        ProfileWriteString(kDirStack, StackKey(n), list[n - 1]);
    QDialog::accept();
}
