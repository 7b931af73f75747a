#include "shell/databases_tree_dlg.h"

#include "data/catalogue.h"
#include "platform/message_box.h"
#include "platform/running_work.h"
#include "shell/directories_dlg.h"
#include "shell/options_record.h"
#include "shell/view_customization.h"
#include "util/load_text.h"
#include "util/widgets/control_id.h"
#include "util/widgets/status_window.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
constexpr int kPathRole = Qt::UserRole;
// Keeps the window painting during a long search.
constexpr int kFoldersPerBreath = 64;

QString Canonical(const QString &folder) {
    const QString c = QFileInfo(folder).canonicalFilePath();
    return c.isEmpty() ? QDir::cleanPath(folder) : c;
}
} // namespace

TDatabasesTreeDlg::TDatabasesTreeDlg(QWidget *parent) : TScaledFontDlg(kTemplateId, parent) {
    setWindowTitle(QStringLiteral("Databases Tree"));
    auto *layout = new QVBoxLayout(this);
    m_tree = new QTreeWidget(this);
    SetControlId(m_tree, kTreeId);
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(true);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setExpandsOnDoubleClick(false);
    m_tree->setMinimumSize(360, 300);
    layout->addWidget(m_tree);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Working Directory"), this));
    m_working = new QLabel(this);
    SetControlId(m_working, kWorkingId);
    m_working->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(m_working, 1);
    layout->addLayout(row);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *select = buttons->addButton(QStringLiteral("&Select"), QDialogButtonBox::AcceptRole);
    SetControlId(select, IDOK);
    QPushButton *cancel = buttons->addButton(QDialogButtonBox::Cancel);
    SetControlId(cancel, IDCANCEL);
    connect(buttons, &QDialogButtonBox::accepted, this, &TDatabasesTreeDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TDatabasesTreeDlg::reject);
    layout->addWidget(buttons);

    connect(m_tree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *item) {
        if (!m_busy && !Expand(item)) {
            m_busy = true;
            item->setExpanded(false);
            m_busy = false;
        }
    });
    connect(m_tree, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem *item) {
        if (!m_busy)
            Collapse(item);
    });
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, &TDatabasesTreeDlg::DoubleClicked);
}

void TDatabasesTreeDlg::ReadFolderCaption(const QString &folder, QString &caption,
                                          bool &holdsCatalogue) const {
    bool exists = false;
    const QString name = ReadDescriptiveName(folder, &exists);
    if (exists)
        caption = name;
    holdsCatalogue = CatalogueExists(folder);
}

QStringList TDatabasesTreeDlg::Subfolders(const QString &folder, bool *listed) const {
    const QDir dir(folder);
    if (listed)
        *listed = dir.exists() && dir.isReadable();
    return dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

bool TDatabasesTreeDlg::FolderHoldsCatalogue(const QString &folder) {
    QSet<QString> visiting;
    const RunningWork work;
    return Search(folder, visiting, work);
}

// Depth first, stopping at the first hit; a folder met again through a link is not searched twice. A
// "no" that depended on such a cut is not remembered, since another way in may see more.
bool TDatabasesTreeDlg::Search(const QString &folder, QSet<QString> &visiting, const RunningWork &work) {
    const QString key = Canonical(folder);
    if (auto known = m_holds.constFind(key); known != m_holds.cend())
        return *known;
    if (++m_searched % kFoldersPerBreath == 0)
        PumpEvents(work, QEventLoop::ExcludeUserInputEvents);
    // The program is closing: the search ends, and its "no" is not remembered.
    if (visiting.contains(key) || WorkStopAsked()) {
        m_loopCut = true;
        return false;
    }
    visiting.insert(key);
    const bool outerCut = m_loopCut;
    m_loopCut = false;
    bool holds = CatalogueExists(folder);
    if (!holds) {
        const QStringList subs = Subfolders(folder, nullptr);
        for (const QString &sub : subs) {
            if (Search(folder + QLatin1Char('/') + sub, visiting, work)) {
                holds = true;
                break;
            }
        }
    }
    visiting.remove(key);
    if (holds || !m_loopCut)
        m_holds.insert(key, holds);
    m_loopCut = outerCut || m_loopCut;
    return holds;
}

QString TDatabasesTreeDlg::ItemPath(const QTreeWidgetItem *item) const {
    if (!item)
        return {};
    const int index = item->data(0, kPathRole).toInt();
    return index > 0 && index < m_paths.size() ? m_paths[index] : QString();
}

QTreeWidgetItem *TDatabasesTreeDlg::AddItem(QTreeWidgetItem *parent, const QString &path, bool placeholder) {
    QString caption = QFileInfo(path).fileName();
    bool holds = false;
    ReadFolderCaption(path, caption, holds);
    auto *item = new QTreeWidgetItem(parent);
    item->setText(0, caption);
    item->setIcon(0, style()->standardIcon(holds ? QStyle::SP_DriveHDIcon : QStyle::SP_DirIcon));
    item->setData(0, Qt::UserRole + 1, holds);
    if (!placeholder) {
        m_paths.append(path);
        item->setData(0, kPathRole, int(m_paths.size() - 1));
        if (m_status)
            m_status->SetLine(7, path);
    }
    return item;
}

void TDatabasesTreeDlg::AddFirstChild(QTreeWidgetItem *item) {
    const QString folder = ItemPath(item);
    bool listed = false;
    const QStringList subs = Subfolders(folder, &listed);
    for (const QString &sub : subs) {
        const QString path = folder + QLatin1Char('/') + sub;
        if (FolderHoldsCatalogue(path)) {
            AddItem(item, path, true);
            return;
        }
    }
    if (item->parent() == nullptr && !listed)
        new QTreeWidgetItem(item); // an unreadable root still shows that it is there
}

bool TDatabasesTreeDlg::Expand(QTreeWidgetItem *item) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString folder = ItemPath(item);
    bool listed = false;
    const QStringList subs = Subfolders(folder, &listed);
    QStringList found;
    for (const QString &sub : subs)
        if (FolderHoldsCatalogue(folder + QLatin1Char('/') + sub))
            found.append(folder + QLatin1Char('/') + sub);
    bool expanded = false;
    if (!found.isEmpty()) {
        m_busy = true;
        qDeleteAll(item->takeChildren());
        for (const QString &path : found)
            AddFirstChild(AddItem(item, path, false));
        item->sortChildren(0, Qt::AscendingOrder);
        m_busy = false;
        expanded = true;
    } else if (item->parent() == nullptr && !listed) {
        m_busy = true;
        qDeleteAll(item->takeChildren());
        new QTreeWidgetItem(item);
        m_busy = false;
    }
    QApplication::restoreOverrideCursor();
    return expanded;
}

void TDatabasesTreeDlg::Collapse(QTreeWidgetItem *item) {
    m_busy = true;
    qDeleteAll(item->takeChildren());
    if (item->parent() == nullptr && !QDir(ItemPath(item)).isReadable())
        new QTreeWidgetItem(item);
    else
        AddFirstChild(item);
    item->sortChildren(0, Qt::AscendingOrder);
    m_busy = false;
}

void TDatabasesTreeDlg::Start() {
    m_tree->clear();
    m_paths = {QString()};
    m_holds.clear();
    const QString root = Options ? Options->BD : QString();
    m_status = new StatusWindow(this, false);
    m_status->Create();
    m_status->SetLine(5, LoadText(45150) + root);

    m_paths.append(root);
    QString caption = root;
    bool holds = false;
    ReadFolderCaption(root, caption, holds);
    auto *rootItem = new QTreeWidgetItem(m_tree);
    rootItem->setText(0, caption);
    rootItem->setIcon(0, style()->standardIcon(holds ? QStyle::SP_DriveHDIcon : QStyle::SP_DirIcon));
    rootItem->setData(0, kPathRole, 1);
    rootItem->setData(0, Qt::UserRole + 1, holds);
    AddFirstChild(rootItem);
    m_tree->setCurrentItem(rootItem);
    rootItem->setExpanded(true);
    m_working->setText(Options ? Options->DD : QString());
    rootItem->sortChildren(0, Qt::AscendingOrder);
    m_tree->setFocus();
    delete m_status;
    m_status = nullptr;
    TranslateWindowTexts(this);
}

void TDatabasesTreeDlg::accept() {
    const QString path = ItemPath(m_tree->currentItem());
    if (Options && !path.isEmpty() && path.compare(Options->DD, Qt::CaseInsensitive) != 0) {
        Options->DD = path;
        TScaledFontDlg::accept();
        return;
    }
    TScaledFontDlg::reject();
}

void TDatabasesTreeDlg::DoubleClicked(QTreeWidgetItem *item) {
    if (item && item->data(0, Qt::UserRole + 1).toBool()) {
        m_tree->setCurrentItem(item);
        accept();
        return;
    }
    if (item)
        item->setExpanded(!item->isExpanded());
}
