/*
 * Shows an assembly tree that can be unfolded to a given depth and delivers the chosen key, either
 * into the caller's buffer or as a message to the parent. OnInitDialog fills the tree and applies
 * the starting level; the level buttons go through OnLevel, which also saves the level. m_level
 * links these steps: ShowLevel sets it, ApplyExpandLevel compares depths with it and OnSelect
 * writes it to the profile. A root key has to be set before the tree is filled.
 */
#include "dialogs/tree_structure_dlg.h"

#include "data/catalogue.h"
#include "dialogs/dialog_services.h"
#include "dialogs/structure_tree.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/profile.h"
#include "platform/widgets/modal_dialog.h"
#include "util/load_text.h"
#include "util/widgets/control_id.h"
#include "util/widgets/dialog_environment.h"

#include <QApplication>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace {
QPushButton *Button(QWidget *parent, const QString &text, int id) {
    auto *b = new QPushButton(text, parent);
    SetControlId(b, id);
    // A QPushButton in a dialog is auto-default, so a focused level or paging button would
    // otherwise take Enter away from Select, the default button.
    b->setAutoDefault(false);
    return b;
}
const QString kSection = QStringLiteral("TB"), kValue = QStringLiteral("MI");
} // namespace

TTreeStructureDlg::TTreeStructureDlg(QWidget *parent, int mode, QString *output)
    : TScaledFontDlg(kTemplateId, parent), m_mode(mode), m_output(output) {
    SetControlId(this, kTemplateId);
    m_tree = new AssemblyTreeCtrl(mode, this);
    SetControlId(m_tree, kTreeId);
    m_header = new QLabel(this);
    SetControlId(m_header, kHeaderId);
    m_levelLabel = new QLabel(QStringLiteral("Expand to level:"), this);
    SetControlId(m_levelLabel, kLevelLabelId);
    auto *levels = new QHBoxLayout;
    levels->addWidget(m_levelLabel);
    // Buttons 0 to 3 stand for levels 1 to 4; the fifth, All, uses level 100, which OnInitDialog
    // also accepts from the profile.
    for (int i = 0; i < 5; ++i) {
        m_levelButtons[i] = Button(this, i < 4 ? QString::number(i + 1) : QStringLiteral("All"),
                                   i < 4 ? kLevelIds[i] : kAllId);
        levels->addWidget(m_levelButtons[i]);
        const int level = i < 4 ? i + 1 : 100;
        connect(m_levelButtons[i], &QPushButton::clicked, this, [this, level] { OnLevel(level); });
    }
    levels->addStretch();
    auto *paging = new QHBoxLayout;
    const struct {
        const char *text;
        int id, key;
    } pages[] = {{"Page Up", kPageUpId, Qt::Key_PageUp},
                 {"Page Down", kPageDownId, Qt::Key_PageDown},
                 {"Top", kTopId, Qt::Key_Home},
                 {"Bottom", kBottomId, Qt::Key_End}};
    for (const auto &p : pages) {
        QPushButton *b = Button(this, QString::fromLatin1(p.text), p.id);
        paging->addWidget(b);
        // The key is copied because the lambda outlives the local pages array.
        const int key = p.key;
        connect(b, &QPushButton::clicked, this, [this, key] { OnPage(key); });
    }
    paging->addStretch();
    QPushButton *select = Button(this, QStringLiteral("Select"), 1);
    QPushButton *quit = Button(this, QStringLiteral("Quit"), 2);
    select->setDefault(true);
    paging->addWidget(select);
    paging->addWidget(quit);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_header);
    layout->addWidget(m_tree, 1);
    layout->addLayout(levels);
    layout->addLayout(paging);
    resize(620, 460);
    QFont mono = m_tree->font();
    mono.setFamily(QStringLiteral("Liberation Mono"));
    m_tree->setFont(mono);
    m_header->setFont(mono);
    connect(select, &QPushButton::clicked, this, [this] { OnSelect(); });
    connect(quit, &QPushButton::clicked, this, [this] { done(2); });
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this] { OnSelect(); });
}

TTreeStructureDlg::~TTreeStructureDlg() = default;

void TTreeStructureDlg::OnInitDialog() {
    setWindowTitle(LoadText(m_mode == 50 ? 45192 : m_mode == 51 ? 45193 : 45073));
    // An SQL catalogue gets no level buttons and opens at level 1, whatever the profile holds.
    const bool sql = CatalogueSession.IsSql;
    if (sql) {
        for (QPushButton *b : m_levelButtons) {
            b->setEnabled(false);
            b->hide();
        }
        m_levelLabel->setEnabled(false);
        m_levelLabel->hide();
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_level = 0;
    const int height = ListRowHeight();
    // A row height of 0 or 17 needs no style sheet; any other height is forced on the items.
    if (height != 17 && height != 0)
        m_tree->setStyleSheet(QStringLiteral("QTreeView::item { height: %1px; }").arg(height));
    m_tree->Fill();
    m_header->setText(LoadText(45011));
    // Without a stored value the tree opens at level 2. A stored value outside 1 to 4 and 100,
    // such as 7, is ignored: the tree stays as Fill left it and m_level stays 0.
    const int level = sql ? 1 : ProfileGetInt(kSection, kValue, 2);
    if (level == 1 || level == 2 || level == 3 || level == 4 || level == 100)
        ShowLevel(level);
    QApplication::restoreOverrideCursor();
    TranslateDialogTexts(this);
}

// Handles `first` and the siblings after it, then goes down into their children. Nodes above depth
// m_level are expanded and those at that depth are collapsed: with m_level 2, depths 0 and 1 open
// and depth 2 closes. Nodes further down are not visited and keep their state.
void TTreeStructureDlg::ApplyExpandLevel(QTreeWidgetItem *first, int depth) {
    QTreeWidgetItem *parent = first ? first->parent() : nullptr;
    const int count = parent ? parent->childCount() : m_tree->topLevelItemCount();
    // A null `first` gives index -1 here, so the loop does not run on an empty tree.
    const int start = parent ? parent->indexOfChild(first) : m_tree->indexOfTopLevelItem(first);
    for (int i = start; i >= 0 && i < count; ++i) {
        QTreeWidgetItem *node = parent ? parent->child(i) : m_tree->topLevelItem(i);
        if (node->childCount() == 0)
            continue;
        node->setExpanded(depth != m_level);
        if (depth + 1 <= m_level && node->childCount() > 0)
            ApplyExpandLevel(node->child(0), depth + 1);
    }
}

// The level chosen with a button is kept; the one the dialog opens at is only shown (an Escape then
// leaves the profile as it was).
void TTreeStructureDlg::OnLevel(int level) {
    ShowLevel(level);
    ProfileWriteInt(kSection, kValue, m_level);
}

void TTreeStructureDlg::ShowLevel(int level) {
    // Has to be set before ApplyExpandLevel, which reads the wanted depth from m_level.
    m_level = level;
    // The current item is noted before branches fold and made current again afterwards; if there
    // was none, the root takes its place.
    QTreeWidgetItem *selected = m_tree->currentItem();
    ApplyExpandLevel(m_tree->RootItem(), 0);
    QTreeWidgetItem *again = selected ? selected : m_tree->RootItem();
    m_tree->setCurrentItem(again);
    // scrollToItem also opens the collapsed parents of the item, so a selected item deeper than
    // the chosen level comes back into view. Level 1 skips this call.
    if (level != 1 && again)
        m_tree->scrollToItem(again);
    m_tree->setFocus();
}

void TTreeStructureDlg::OnPage(int key) {
    // The button acts as the matching key press, so the tree's own key handling does the moving.
    // postEvent takes ownership of the event, which therefore has to be on the heap.
    QApplication::postEvent(m_tree, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
    m_tree->setFocus();
}

void TTreeStructureDlg::OnSelect() {
    // Saves the level in force even if no level button was pressed.
    ProfileWriteInt(kSection, kValue, m_level);
    // The key is cut to 99 characters for both ways of delivery. A caller's buffer takes
    // precedence, and the parent is then not notified.
    const QString key = m_tree->GetChosenKey().left(99);
    if (m_output)
        *m_output = key;
    else if (parent())
        SendAppMessage(parent(), UM_NAVIGATE, quintptr(m_mode), 0, key);
    done(1);
}

int OpenTreeStructure(QWidget *drawingView, int mode, const QString &rootKey) {
    ModalDialog<TTreeStructureDlg> dlg(drawingView, mode, nullptr);
    if (!rootKey.isEmpty())
        dlg->Tree()->SetRootKey(rootKey);
    return dlg.DoModal();
}
