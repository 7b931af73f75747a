#include "shell/customize_dlg.h"

#include "data/translation.h"
#include "platform/message_box.h"
#include "shell/dialog_hooks.h"
#include "shell/options_record.h"
#include "shell/tree_options_ctrl.h"
#include "util/load_text.h"
#include "util/widgets/banded_paint.h"
#include "util/widgets/control_id.h"
#include "util/widgets/page_tab_ctrl.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Commands the user may not hide.
bool IsFixedCommand(int id) {
    return id >= 16258 && id <= 16261;
}

void DropFirstAmpersand(QString &text) {
    const int at = text.indexOf(QLatin1Char('&'));
    if (at >= 0)
        text.remove(at, 1);
}

struct ToolbarChoice {
    int radioId;
    const char *label;
    int rootText;
    int toolbar[2]; // mode 0, mode 1
};

const ToolbarChoice kToolbars[] = {
    {1226, "Navigation", 45087, {292, 288}}, {1227, "General", 45049, {289, 327}},
    {1222, "Shopping", 45145, {353, 353}},   {1223, "HTML", 45180, {367, 367}},
    {1224, "PDF", 45182, {366, 366}},
};

QRadioButton *AddRadio(QWidget *parent, QLayout *layout, QButtonGroup *group, int id, const QString &text,
                       int value) {
    auto *radio = new QRadioButton(text, parent);
    SetControlId(radio, id);
    group->addButton(radio, value);
    layout->addWidget(radio);
    return radio;
}

int FindItem(const QList<QPair<QTreeWidgetItem *, int>> &items, const QTreeWidgetItem *item) {
    for (int i = 0; i < items.size(); ++i)
        if (items[i].first == item)
            return i;
    return -1;
}

} // namespace

// Menu page.

MenuCustomizationPage::MenuCustomizationPage(QWidget *parent, OptionsRecord *options)
    : QWidget(parent), m_customizer(std::make_unique<TMenuCustomizer>(options)) {
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    auto *group = new QButtonGroup(this);
    AddRadio(this, top, group, 1220, QStringLiteral("Assy - Part"), 0)->setChecked(true);
    AddRadio(this, top, group, 1221, QStringLiteral("Top level"), 1);
    top->addStretch();
    auto *expand = new QPushButton(QStringLiteral("Expand &All"), this);
    SetControlId(expand, 1083);
    expand->setAutoDefault(false);
    top->addWidget(expand);
    layout->addLayout(top);
    m_tree = new CTreeOptionsCtrl(this);
    SetControlId(m_tree, kTreeId);
    layout->addWidget(m_tree);

    connect(group, &QButtonGroup::idToggled, this, [this](int value, bool on) {
        const int menuId = value == 0 ? MenuClassic : MenuTree;
        if (on && menuId != m_menuId)
            FillTree(menuId);
    });
    connect(expand, &QPushButton::clicked, this, [this] {
        for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
            if (m_tree->IsGroup(m_tree->topLevelItem(i)))
                m_tree->topLevelItem(i)->setExpanded(true);
    });
    connect(m_tree, &CTreeOptionsCtrl::CheckToggled, this, &MenuCustomizationPage::CheckToggled);
    FillTree(MenuClassic);
    TranslateWindowTexts(this);
}

void MenuCustomizationPage::FillTree(int menuId) {
    m_tree->clear();
    m_items.clear();
    m_menuId = menuId;
    m_customizer->ReloadMenu(menuId);
    int id = 0;
    QString text;
    bool isPopup = false;
    bool shown = false;
    QTreeWidgetItem *parent = nullptr;
    while (m_items.size() < MaxMenuRecords &&
           m_customizer->GetNextMenuItem(menuId, id, text, isPopup, shown)) {
        if (IsFixedCommand(id))
            continue;
        DropFirstAmpersand(text);
        if (TranslationState.TranslationActive) {
            TranslateText(text);
            DropFirstAmpersand(text);
        }
        QTreeWidgetItem *item = nullptr;
        if (isPopup)
            item = parent = m_tree->InsertGroup(text);
        else
            item = m_tree->InsertCheckBox(text, parent, shown);
        if (!isPopup)
            item->setIcon(0, DialogHost().CommandIcon(id));
        m_items.append({item, id});
    }
}

void MenuCustomizationPage::CheckToggled(QTreeWidgetItem *item) {
    const int i = FindItem(m_items, item);
    if (i >= 0)
        m_customizer->SetItemShown(m_menuId, m_items[i].second, m_tree->GetCheckBox(item));
}

// Toolbar page.

ToolbarCustomizationPage::ToolbarCustomizationPage(QWidget *parent, OptionsRecord *options)
    : QWidget(parent), m_customizer(options ? std::make_unique<TToolbarCustomizer>(*options)
                                            : std::make_unique<TToolbarCustomizer>()) {
    auto *layout = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    auto *toolbarBox = new TGroupBox(this);
    auto *toolbarLayout = new QVBoxLayout(toolbarBox);
    auto *toolbars = new QButtonGroup(this);
    for (int i = 0; i < int(std::size(kToolbars)); ++i)
        AddRadio(toolbarBox, toolbarLayout, toolbars, kToolbars[i].radioId,
                 QString::fromUtf8(kToolbars[i].label), i);
    toolbars->button(0)->setChecked(true);
    left->addWidget(toolbarBox);
    auto *modeBox = new TGroupBox(this);
    auto *modeLayout = new QVBoxLayout(modeBox);
    auto *modes = new QButtonGroup(this);
    AddRadio(modeBox, modeLayout, modes, 1228, QStringLiteral("Assy - Parts"), 0)->setChecked(true);
    AddRadio(modeBox, modeLayout, modes, 1229, QStringLiteral("Top levels"), 1);
    left->addWidget(modeBox);
    m_icon = new QLabel(this);
    SetControlId(m_icon, kIconId);
    m_icon->setFixedSize(40, 40);
    m_icon->setAlignment(Qt::AlignCenter);
    m_icon->setFrameShape(QFrame::StyledPanel);
    left->addWidget(m_icon);
    left->addStretch();
    layout->addLayout(left);
    m_tree = new CTreeOptionsCtrl(this);
    SetControlId(m_tree, kTreeId);
    layout->addWidget(m_tree, 1);

    auto refill = [this](int, bool on) {
        if (on)
            Refill();
    };
    connect(toolbars, &QButtonGroup::idToggled, this, refill);
    connect(modes, &QButtonGroup::idToggled, this, refill);
    connect(m_tree, &CTreeOptionsCtrl::CheckToggled, this, &ToolbarCustomizationPage::CheckToggled);
    connect(m_tree, &CTreeOptionsCtrl::SelectionChanged, this, &ToolbarCustomizationPage::SelectionChanged);
    FillTree(45087);
    TranslateWindowTexts(this);
}

void ToolbarCustomizationPage::Refill() {
    for (const ToolbarChoice &c : kToolbars) {
        auto *radio = FindControl<QRadioButton>(this, c.radioId);
        if (radio && radio->isChecked()) {
            FillTree(c.rootText);
            return;
        }
    }
}

void ToolbarCustomizationPage::FillTree(int rootTextId) {
    m_tree->clear();
    m_items.clear();
    QString rootText = LoadText(rootTextId);
    if (TranslationState.TranslationActive)
        TranslateText(rootText);
    QTreeWidgetItem *root = m_tree->InsertGroup(rootText);
    m_items.append({root, 0});

    auto *topLevels = FindControl<QRadioButton>(this, 1229);
    m_mode = topLevels && topLevels->isChecked() ? 1 : 0;
    for (const ToolbarChoice &c : kToolbars)
        if (c.rootText == rootTextId)
            m_toolbarId = c.toolbar[m_mode];
    m_customizer->ResetCursor(m_toolbarId, m_mode);
    // A stored list may name a command that no button of the toolbar carries (the General bars' 16015):
    // its box would be blank and change nothing, so only the toolbar's own buttons are offered.
    QList<int> onToolbar;
    QList<QIcon> pictures;
    const bool known = DialogHost().LoadToolbarImages(m_toolbarId, onToolbar, pictures);
    int id = 0;
    QString label;
    bool shown = false;
    while (m_items.size() <= MaxToolbarButtons &&
           m_customizer->GetNextButton(m_toolbarId, m_mode, id, label, shown)) {
        if (known && !onToolbar.contains(id))
            continue;
        if (TranslationState.TranslationActive)
            TranslateText(label);
        QTreeWidgetItem *item = m_tree->InsertCheckBox(label, root, shown);
        item->setIcon(0, DialogHost().CommandIcon(id));
        m_items.append({item, id});
    }
    root->setExpanded(true);
}

void ToolbarCustomizationPage::CheckToggled(QTreeWidgetItem *item) {
    const int i = FindItem(m_items, item);
    if (i > 0)
        m_customizer->SetButtonShown(m_toolbarId, m_mode, m_items[i].second, m_tree->GetCheckBox(item));
}

void ToolbarCustomizationPage::SelectionChanged(QTreeWidgetItem *item) {
    const int i = FindItem(m_items, item);
    if (i < 0)
        return;
    ShellDialogHost &host = DialogHost();
    QList<int> commands;
    QList<QIcon> icons;
    if (!host.LoadToolbarImages(m_toolbarId, commands, icons))
        ShowMessageBox(QStringLiteral("Failed to create toolbar"), MB_OK);
    QIcon icon;
    if (i == 0) {
        icon = host.LoadIcon(417);
    } else {
        const int at = commands.indexOf(m_items[i].second);
        if (at >= 0 && at < icons.size())
            icon = icons[at];
    }
    m_preview = icon;
    m_icon->setPixmap(icon.isNull() ? QPixmap() : icon.pixmap(32, 32));
}

// The dialog.

TViewCustomizationDlg::TViewCustomizationDlg(QWidget *parent, OptionsRecord *options)
    : QDialog(parent), m_options(options) {
    setWindowTitle(QStringLiteral("Options"));
    auto *layout = new QVBoxLayout(this);
    m_tabs = new PageTabCtrl(this);
    SetControlId(m_tabs, kTabId);
    layout->addWidget(m_tabs);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    SetControlId(buttons->button(QDialogButtonBox::Ok), IDOK);
    SetControlId(buttons->button(QDialogButtonBox::Cancel), IDCANCEL);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    m_menuPage = new MenuCustomizationPage(m_tabs, options);
    m_tabs->AddPage(m_menuPage, LoadText(45080));
    m_toolbarPage = new ToolbarCustomizationPage(m_tabs, options);
    m_tabs->AddPage(m_toolbarPage, LoadText(45177));
    m_tabs->SetSelectedColour(QColor(0, 0, 255));
    m_tabs->SetHoverColour(QColor(255, 255, 255));
    TranslateWindowTexts(this);
    resize(520, 460);
}

void TViewCustomizationDlg::accept() {
    if (m_options) {
        TMenuCustomizer &menus = m_menuPage->Customizer();
        menus.StoreToOptions(MenuClassic);
        menus.StoreToOptions(MenuTree);
        const TToolbarCustomizer &toolbars = m_toolbarPage->Customizer();
        toolbars.StoreToolbar(292, 0, *m_options);
        toolbars.StoreToolbar(289, 0, *m_options);
        toolbars.StoreToolbar(288, 1, *m_options);
        toolbars.StoreToolbar(327, 1, *m_options);
        for (int mode : {0, 1})
            for (int id : {353, 367, 366})
                toolbars.StoreToolbar(id, mode, *m_options);
    }
    QDialog::accept();
}
