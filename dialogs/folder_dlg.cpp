/*
 * Asks for a folder and hands back its completed path, creating the folder first if the user
 * agrees. Text from typing or browsing stays as it is in the edit field until OK, when
 * CompleteFolderPath turns it into a full path and CreateFolderChain makes what is missing. The
 * two functions use "/" throughout; native separators appear only in the question shown to the
 * user.
 */
#include "dialogs/folder_dlg.h"

#include "dialogs/dialog_services.h"
#include "platform/message_box.h"
#include "util/files.h"
#include "util/load_text.h"
#include "util/widgets/browse_folder.h"
#include "util/widgets/control_id.h"
#include "util/widgets/dialog_environment.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

QString CompleteFolderPath(const QString &typed, const QString &dataFolder) {
    QString p = typed;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (p.isEmpty())
        return {};
    // The size test keeps a lone "/" whole. The separator is dropped before the test for a bare
    // name, so "new\" becomes "new" and lies in the data folder, while "a\new\" becomes "a/new"
    // and is returned as it is.
    if (p.size() > 1 && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    if (p.contains(QLatin1Char('/')))
        return p;
    QString folder = dataFolder;
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Avoids a doubled separator when the data folder already ends in one.
    if (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder + QLatin1Char('/') + p;
}

bool CreateFolderChain(const QString &path, const std::function<bool(const QString &)> &makeDir) {
    auto make = [&](const QString &p) { return makeDir ? makeDir(p) : QDir().mkdir(p); };
    QString head = path;
    QStringList cut;
    // With only "/a" there, "/a/b/c" fails and "/c" is cut, then "/a/b" is created and the loop
    // ends. mkdir also fails for a folder that exists, so a complete path is cut back to its first
    // part.
    while (!make(head)) {
        const qsizetype at = head.lastIndexOf(QLatin1Char('/'));
        // Stops at -1, with no separator left, and at 0, where cutting would leave an empty path.
        if (at <= 0)
            break;
        cut.prepend(head.mid(at));
        head.truncate(at);
    }
    // The parts were prepended, so the topmost comes first. Results are ignored because a folder
    // that already exists fails too; the check at the end decides.
    for (const QString &part : cut) {
        head += part;
        make(head);
    }
    return QFileInfo(path).isDir();
}

TDirectoryPathDlg::TDirectoryPathDlg(QWidget *parent, const QString &caption)
    : TScaledFontDlg(kTemplateId, parent), m_caption(caption.left(255)) {
    SetControlId(this, kTemplateId);
    auto *label = new QLabel(LoadText(41448), this);
    SetControlId(label, kLabelId);
    m_edit = new QLineEdit(this);
    SetControlId(m_edit, kPathId);
    m_edit->setMaxLength(kPathMax);
    m_edit->setMinimumWidth(380);
    auto *browse = new QPushButton(QStringLiteral("&Browse..."), this);
    SetControlId(browse, kBrowseId);
    browse->setAutoDefault(false);
    auto *box = new QDialogButtonBox(this);
    SetControlId(box->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole), IDOK);
    SetControlId(box->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole), IDCANCEL);
    connect(box, &QDialogButtonBox::accepted, this, &TDirectoryPathDlg::accept);
    connect(box, &QDialogButtonBox::rejected, this, &TDirectoryPathDlg::reject);
    connect(browse, &QPushButton::clicked, this, &TDirectoryPathDlg::OnBrowse);
    auto *layout = new QGridLayout(this);
    layout->addWidget(label, 0, 0, 1, 2);
    layout->addWidget(m_edit, 1, 0);
    layout->addWidget(browse, 1, 1);
    layout->addWidget(box, 2, 0, 1, 2);
}

void TDirectoryPathDlg::OnInitDialog() {
    setWindowTitle(m_caption);
    m_edit->setText(path.left(kPathMax));
    TranslateDialogTexts(this);
}

void TDirectoryPathDlg::OnBrowse() {
    QString folder = m_edit->text().left(255);
    // The variable is both the starting folder and the result; the field changes only when
    // BrowseForFolder returns true.
    if (BrowseForFolder(folder, this))
        m_edit->setText(folder.left(kPathMax));
}

void TDirectoryPathDlg::accept() {
    const QString full = CompleteFolderPath(m_edit->text(), DataFolder());
    // An empty entry is accepted without a question. Any answer but Yes returns before `path` is
    // set and leaves the dialog open with the text as typed.
    if (!full.isEmpty() && !FileExists(full)) {
        QString question = LoadText(45030);
        question.replace(QStringLiteral("%s"), QDir::toNativeSeparators(full));
        if (ShowMessageBox(question, MB_YESNO | MB_ICONQUESTION | MB_TASKMODAL, QStringLiteral(" ")) != IDYES)
            return;
        // A failure shows later, when the caller writes into the folder.
        CreateFolderChain(full);
    }
    path = full;
    TScaledFontDlg::accept();
}
