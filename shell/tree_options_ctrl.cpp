/*
 * Builds a one-column tree of bold headings and check boxes and turns Qt's item signals into its
 * own. Each item carries its kind in a private data role, which decides whether a change counts as
 * a toggle. During an insert m_filling mutes the toggles, so filling the tree reports none.
 */
#include "shell/tree_options_ctrl.h"

#include <QHeaderView>

namespace {
constexpr int kKindRole = Qt::UserRole + 1;
enum { KindGroup = 1, KindCheck = 2 };
} // namespace

CTreeOptionsCtrl::CTreeOptionsCtrl(QWidget *parent) : QTreeWidget(parent) {
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(true);
    // itemChanged reports changes of text and font as well as of the check state.
    connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int) {
        if (!m_filling && !IsGroup(item))
            emit CheckToggled(item);
    });
    connect(this, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current, QTreeWidgetItem *) {
                // There is no current item once the tree has been emptied.
                if (current)
                    emit SelectionChanged(current);
            });
}

QTreeWidgetItem *CTreeOptionsCtrl::InsertGroup(const QString &text, QTreeWidgetItem *parent) {
    // Until the kind is stored IsGroup answers no, so without the flag setText would report the
    // new heading as a toggle.
    m_filling = true;
    auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
    item->setText(0, text);
    item->setData(0, kKindRole, KindGroup);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    QFont bold = font();
    bold.setBold(true);
    item->setFont(0, bold);
    m_filling = false;
    return item;
}

QTreeWidgetItem *CTreeOptionsCtrl::InsertCheckBox(const QString &text, QTreeWidgetItem *parent,
                                                  bool checked) {
    m_filling = true;
    auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
    item->setText(0, text);
    item->setData(0, kKindRole, KindCheck);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    m_filling = false;
    return item;
}

bool CTreeOptionsCtrl::IsGroup(const QTreeWidgetItem *item) const {
    return item && item->data(0, kKindRole).toInt() == KindGroup;
}

bool CTreeOptionsCtrl::GetCheckBox(const QTreeWidgetItem *item) const {
    return item && !IsGroup(item) && item->checkState(0) == Qt::Checked;
}

// Not muted: a real change of state emits CheckToggled just as a click does.
void CTreeOptionsCtrl::SetCheckBox(QTreeWidgetItem *item, bool checked) {
    if (item && !IsGroup(item))
        item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}
