/*
 * Keeps a list of folders with their items and shows it as a column of widgets: folder headers,
 * with the open folder's buttons in a scroll area between them. The lists are the real state.
 * Rebuild throws the widgets away and makes them again from the lists, and the methods that change
 * what is visible call it. Callers add folders, fill them, then open one with SetSelFolder. Clicks
 * go out through Notify to the owner window.
 */
#include "viewer/command_bar.h"

#include "platform/messages.h"

#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

CGfxOutBarCtrl::CGfxOutBarCtrl(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("CommandBar"));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(1, 1, 1, 1);
    layout_->setSpacing(1);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(96, 110, 122));
    setPalette(pal);
    setMinimumWidth(0);
}

int CGfxOutBarCtrl::AddFolder(const QString &text, int data) {
    // The selection is left alone, so the first folder added to an empty bar appears as a closed
    // header until SetSelFolder opens it.
    folders_.append(Folder{text, data, {}, {}, {}});
    Rebuild();
    return int(folders_.size()) - 1;
}

QString CGfxOutBarCtrl::GetFolderText(int folder) const {
    return folder >= 0 && folder < folders_.size() ? folders_[folder].Text : QString();
}

void CGfxOutBarCtrl::SetFolderImageList(int folder, const QList<QIcon> &images, ImageKind kind) {
    if (folder < 0 || folder >= folders_.size())
        return;
    // Disabled buttons are drawn from the pictures' own disabled form.
    if (kind == LargeImages)
        folders_[folder].Large = images;
    else if (kind == SmallImages)
        folders_[folder].Small = images;
    // Only the open folder has button widgets, so a change to a closed one needs no redraw and
    // shows when it is opened.
    if (folder == selected_)
        Rebuild();
}

void CGfxOutBarCtrl::InsertItem(int folder, int index, const QString &text, int image, int data) {
    if (folder < 0 || folder >= folders_.size())
        return;
    QList<Item> &items = folders_[folder].Items;
    // With three items, index -1 inserts at 0 and index 99 at 3. The picture number is stored
    // unchecked, because Rebuild tests it against the image list.
    items.insert(std::clamp<qsizetype>(index, 0, items.size()), Item{text, image, data, true});
    if (folder == selected_)
        Rebuild();
}

void CGfxOutBarCtrl::SetItemEnabled(int folder, int data, bool enabled) {
    if (folder < 0 || folder >= folders_.size())
        return;
    QList<Item> &items = folders_[folder].Items;
    for (int i = 0; i < items.size(); ++i) {
        if (items[i].Data != data)
            continue;
        items[i].Enabled = enabled;
        // Rebuild appends one button per item in item order, so the same index finds the widget.
        // Changing it in place avoids recreating the whole column.
        if (folder == selected_ && i < buttons_.size())
            buttons_[i]->setEnabled(enabled);
        return;
    }
}

void CGfxOutBarCtrl::RemoveFolder(int folder) {
    if (folder < 0 || folder >= folders_.size())
        return;
    folders_.removeAt(folder);
    // Removing the last of three folders while it is open moves the selection from 2 to 1;
    // removing the only folder gives -1, meaning none open. No notification is sent.
    if (selected_ >= folders_.size())
        selected_ = int(folders_.size()) - 1;
    Rebuild();
}

void CGfxOutBarCtrl::SetSelFolder(int folder) {
    if (folder < 0 || folder >= folders_.size())
        return;
    selected_ = folder;
    Rebuild();
    // Sent after Rebuild, so a receiver that asks for ItemButton already gets the new folder's
    // buttons.
    Notify(5, folder);
}

int CGfxOutBarCtrl::GetItemCount(int folder) const {
    return folder >= 0 && folder < folders_.size() ? int(folders_[folder].Items.size()) : 0;
}

int CGfxOutBarCtrl::GetItemData(int folder, int index) const {
    if (index < 0 || index >= GetItemCount(folder))
        return 0;
    return folders_[folder].Items[index].Data;
}

QString CGfxOutBarCtrl::GetItemText(int folder, int index) const {
    if (index < 0 || index >= GetItemCount(folder))
        return {};
    return folders_[folder].Items[index].Text;
}

bool CGfxOutBarCtrl::IsItemEnabled(int folder, int index) const {
    return index >= 0 && index < GetItemCount(folder) && folders_[folder].Items[index].Enabled;
}

QToolButton *CGfxOutBarCtrl::ItemButton(int index) const {
    return index >= 0 && index < buttons_.size() ? buttons_[index] : nullptr;
}

void CGfxOutBarCtrl::Notify(quintptr code, qintptr value) {
    if (notify_)
        SendAppMessage(notify_, UM_BARNOTIFY, code, value);
}

void CGfxOutBarCtrl::Rebuild() {
    buttons_.clear();
    while (QLayoutItem *item = layout_->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    const auto header = [this](int f) {
        auto *button = new QPushButton(folders_[f].Text, this);
        button->setObjectName(QStringLiteral("BarFolder%1").arg(f));
        button->setFlat(false);
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QPushButton::clicked, this, [this, f] {
            if (f != selected_)
                SetSelFolder(f);
        });
        layout_->addWidget(button);
    };
    // Headers up to and including the open folder go above the page, the rest below it. With four
    // folders and folder 1 open the order is 0, 1, page, 2, 3; with -1 all headers end up below an
    // empty page.
    for (int f = 0; f <= selected_ && f < folders_.size(); ++f)
        header(f);
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget(scroll);
    content->setAutoFillBackground(true);
    QPalette pal = content->palette();
    pal.setColor(QPalette::Window, QColor(120, 136, 150));
    pal.setColor(QPalette::ButtonText, Qt::white);
    pal.setColor(QPalette::WindowText, Qt::white);
    content->setPalette(pal);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(2, 6, 2, 6);
    column->setSpacing(4);
    if (selected_ >= 0 && selected_ < folders_.size()) {
        const Folder &folder = folders_[selected_];
        for (int i = 0; i < folder.Items.size(); ++i) {
            const Item &item = folder.Items[i];
            auto *button = new QToolButton(content);
            button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            button->setAutoRaise(true);
            button->setIconSize(QSize(40, 40));
            button->setText(item.Text);
            button->setToolTip(item.Text);
            // A picture number outside the list leaves the button with its text alone, so items
            // may be inserted before the images are set.
            if (item.Image >= 0 && item.Image < folder.Large.size())
                button->setIcon(folder.Large[item.Image]);
            button->setEnabled(item.Enabled);
            button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            connect(button, &QToolButton::clicked, this, [this, i] { Notify(1, i); });
            column->addWidget(button);
            buttons_.append(button);
        }
    }
    column->addStretch(1);
    scroll->setWidget(content);
    layout_->addWidget(scroll, 1);
    for (int f = selected_ + 1; f < folders_.size(); ++f)
        header(f);
}
