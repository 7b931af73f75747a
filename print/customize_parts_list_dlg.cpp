/*
 * Lets the user split the fields of a TFieldList into shown and available ones and put the shown
 * ones in order. OnInitDialog fills both list widgets from the entries; Add, Remove and Move then
 * work on the widgets alone and set m_changed. The result goes back in accept(), which finds the
 * entries by their text, gives them new positions and sorts the list. A cancelled dialog therefore
 * leaves the TFieldList as it was, and after OK the caller still has to store it, as
 * TFieldList::Edit does.
 */
#include "print/customize_parts_list_dlg.h"

#include "platform/app_globals.h"
#include "platform/message_box.h"
#include "print/field_list.h"
#include "util/load_text.h"
#include "util/widgets/banded_paint.h"
#include "util/widgets/control_id.h"
#include "util/widgets/dialog_environment.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QPushButton *MakeButton(QWidget *parent, const QString &text, int id) {
    auto *button = new QPushButton(text, parent);
    SetControlId(button, id);
    // An auto-default button takes over the Enter key while it has the focus; without this, Enter
    // after a click on Up would press Up again instead of OK.
    button->setAutoDefault(false);
    return button;
}

QListWidget *MakeList(QWidget *parent, int id) {
    auto *list = new QListWidget(parent);
    SetControlId(list, id);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setMinimumSize(200, 260);
    return list;
}

// Keeps a selection at the same row, or on the last row when the list became shorter.
void SelectNear(QListWidget *list, int row) {
    if (list->count() == 0)
        return;
    // After the last row was taken there is no item at `row`: with row 4 and 4 items left, row 3
    // is selected.
    list->setCurrentRow(std::min(row, list->count() - 1));
}

// The row selected in `list`, -1 when none. Add, Remove, Up and Down act on the selection alone: the
// current row stays on an item the user deselected with Ctrl+click.
int SelectedRow(const QListWidget *list) {
    const QList<QListWidgetItem *> selected = list->selectedItems();
    return selected.isEmpty() ? -1 : list->row(selected.constFirst());
}

} // namespace

TCustomizePartsListDlg::TCustomizePartsListDlg(TFieldList &list, QWidget *parent)
    : TScaledFontDlg(kTemplateId, parent), m_list(list) {
    setWindowTitle(QStringLiteral("Customize Parts List"));

    auto *shownGroup = new TGroupBox(QStringLiteral("Fields in parts list"), this);
    m_shown = MakeList(shownGroup, kShownId);
    (new QVBoxLayout(shownGroup))->addWidget(m_shown);
    auto *availableGroup = new TGroupBox(QStringLiteral("Available fields"), this);
    m_available = MakeList(availableGroup, kAvailableId);
    (new QVBoxLayout(availableGroup))->addWidget(m_available);

    QPushButton *add = MakeButton(this, QStringLiteral("<-- &Add"), kAddId);
    QPushButton *remove = MakeButton(this, QStringLiteral("&Remove -->"), kRemoveId);
    QPushButton *up = MakeButton(this, QStringLiteral("&Up"), kUpId);
    QPushButton *down = MakeButton(this, QStringLiteral("&Down"), kDownId);

    auto *middle = new QVBoxLayout;
    middle->addStretch();
    middle->addWidget(up);
    middle->addWidget(down);
    middle->addStretch();

    auto *grid = new QGridLayout;
    grid->addWidget(shownGroup, 0, 0);
    grid->addLayout(middle, 0, 1);
    grid->addWidget(availableGroup, 0, 2);
    grid->addWidget(add, 1, 0, Qt::AlignHCenter);
    grid->addWidget(remove, 1, 2, Qt::AlignHCenter);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    SetControlId(ok, IDOK);
    ok->setDefault(true);
    QPushButton *cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    SetControlId(cancel, IDCANCEL);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);

    connect(add, &QPushButton::clicked, this, &TCustomizePartsListDlg::Add);
    connect(remove, &QPushButton::clicked, this, &TCustomizePartsListDlg::Remove);
    connect(up, &QPushButton::clicked, this, &TCustomizePartsListDlg::MoveUp);
    connect(down, &QPushButton::clicked, this, &TCustomizePartsListDlg::MoveDown);
    // Qt drops the item that the signal carries, so a double click runs the same selection-based
    // code as the buttons, including the '*' test in Remove.
    connect(m_available, &QListWidget::itemDoubleClicked, this, &TCustomizePartsListDlg::Add);
    connect(m_shown, &QListWidget::itemDoubleClicked, this, &TCustomizePartsListDlg::Remove);
    connect(buttons, &QDialogButtonBox::accepted, this, &TCustomizePartsListDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TCustomizePartsListDlg::reject);
}

void TCustomizePartsListDlg::OnInitDialog() {
    if (m_list.Kind() != FieldListSixth)
        setWindowTitle(FieldListTitle(m_list.Kind()));
    m_shown->clear();
    m_available->clear();
    // Shown fields are appended in entry order, which TFieldList::Sort has already made the order
    // of their positions.
    for (int i = 0; i < m_list.Count(); ++i) {
        const FieldListEntry &e = m_list.Entry(i);
        // Fields 1 and 2 appear in neither list, so the user can't move or hide them; accept()
        // skips them too.
        if (e.FieldCode == 1 || e.FieldCode == 2)
            continue;
        if (e.Position == -1)
            InsertAvailable(e.GetDescription());
        else
            m_shown->addItem(e.GetDescription());
    }
    SelectNear(m_shown, 0);
    SelectNear(m_available, 0);
    m_changed = false;
    TranslateDialogTexts(this);
}

// Walks past the texts that compare less or equal, ignoring case, so an equal text goes in after
// the existing one. With "Cost" and "Price" present, "name" lands at row 1. This needs a list that
// is already sorted, which holds because rows enter it only here.
int TCustomizePartsListDlg::InsertAvailable(const QString &text) {
    int row = 0;
    while (row < m_available->count() &&
           QString::compare(m_available->item(row)->text(), text, Qt::CaseInsensitive) <= 0)
        ++row;
    m_available->insertItem(row, text);
    return row;
}

void TCustomizePartsListDlg::Add() {
    const int from = SelectedRow(m_available);
    if (from < 0)
        return;
    QListWidgetItem *item = m_available->takeItem(from);
    const int to = SelectedRow(m_shown) + 1; // 0 at the top when nothing is selected
    m_shown->insertItem(to, item);
    m_shown->setCurrentRow(to);
    SelectNear(m_available, from);
    m_changed = true;
}

void TCustomizePartsListDlg::Remove() {
    const int from = SelectedRow(m_shown);
    if (from < 0)
        return;
    const QString text = m_shown->item(from)->text();
    // A leading '*' in the description marks a field that has to stay shown: the user gets a
    // message and nothing moves.
    if (text.startsWith(u'*')) {
        ShowMessageBox(LoadText(45013), MB_OK | MB_ICONWARNING, AppTitle);
        return;
    }
    // takeItem gives up ownership, so the item must be deleted here; its text was copied first for
    // the insertion below.
    delete m_shown->takeItem(from);
    m_available->setCurrentRow(InsertAvailable(text));
    SelectNear(m_shown, from);
    m_changed = true;
}

void TCustomizePartsListDlg::MoveUp() {
    Move(-1);
}

void TCustomizePartsListDlg::MoveDown() {
    Move(1);
}

void TCustomizePartsListDlg::Move(int step) {
    const int row = SelectedRow(m_shown);
    const int to = row + step;
    // With nothing selected, row is -1 and a step of 1 would give 0, a valid row, so testing `to`
    // alone is not enough.
    if (row < 0 || to < 0 || to >= m_shown->count())
        return;
    QListWidgetItem *item = m_shown->takeItem(row);
    // `to` needs no correction for the removed row: moving B down in A, B, C leaves A, C, and
    // inserting at row 2 gives A, C, B.
    m_shown->insertItem(to, item);
    m_shown->setCurrentRow(to);
    m_changed = true;
}

void TCustomizePartsListDlg::accept() {
    if (m_changed) {
        const auto place = [&](const QString &text, int column) {
            FieldListEntry *e = m_list.FindByDescription(text);
            if (e && e->FieldCode != 1 && e->FieldCode != 2)
                e->Position = column;
        };
        // Numbering starts at 2, so the third shown row gets position 4; -1 below marks a field as
        // hidden.
        for (int i = 0; i < m_shown->count(); ++i)
            place(m_shown->item(i)->text(), i + 2);
        for (int i = 0; i < m_available->count(); ++i)
            place(m_available->item(i)->text(), -1);
        // Has to follow both loops: it restores the order that the new positions ask for and
        // recounts the visible entries.
        m_list.Sort();
    }
    TScaledFontDlg::accept();
}
