/*
 * Shows the options dialog and moves values between its controls and one OptionsRecord owned by
 * the caller. Each page builds its controls with numeric ids in its constructor; SetupWindow then
 * finds them by id and fills them from the record, and CmOk reads them back when the dialog is
 * accepted. Ids are looked up within a page, so the same number may stand for different controls
 * on different pages. Plain checkboxes run through binding tables, the rest is handled by hand.
 * The General page also sets the program-wide flags UseFullAcrobat and BrowserEnabled, so the
 * dialog acts beyond the record.
 */
#include "shell/options_dlg.h"

#include "platform/app_globals.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/widgets/modal_dialog.h"
#include "print/field_list.h"
#include "shell/dialog_hooks.h"
#include "shell/options_record.h"
#include "shell/view_customization.h"
#include "util/load_text.h"
#include "util/viewer_link.h"
#include "util/widgets/banded_paint.h"
#include "util/widgets/control_id.h"
#include "util/widgets/page_tab_ctrl.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Ties one checkbox to one 16-bit field of the record. With inverted set, the box shows the
// opposite of the field: RN = 1 leaves "Numerical order for shopping lists" unchecked, and taking
// the unchecked box back stores 1 again.
struct CheckBinding {
    int id;
    const char *text;
    qint16 OptionsRecord::*field;
    bool inverted;
};

// Display order is table order. The 1124 row also marks the place where the constructor adds
// checks 1125 and 1295, and SetupWindow needs 1125 to exist, so that row cannot be removed alone.
const CheckBinding kGeneralChecks[] = {
    {2110, "Bypass Splash Screen", &OptionsRecord::Z11, false},
    {1093, "Hide Manufacturer Code in Tree", &OptionsRecord::HCT, false},
    {1120, "Option \"User defined fields\" in floating menu", &OptionsRecord::UDFIM, false},
    {1121, "Show Databases Tree button in main window", &OptionsRecord::Z12, false},
    {1122, "Disable service manual pane", &OptionsRecord::Z13, false},
    {1124, "Stay in split view when no drawing", &OptionsRecord::Z24, false},
    {1004, "Hide Service Manuals Codes in Tree Structure", &OptionsRecord::Z29, false},
};

const CheckBinding kShoppingChecks[] = {
    {2103, "Enter quantity when adding a part to shopping list", &OptionsRecord::QR, false},
    {2106, "Unload shopping list after print or interface", &OptionsRecord::UR, false},
    {2107, "Default qty in shopping list equals qty per assembly", &OptionsRecord::QYD, false},
    {1095, "Directly send shopping list without email dialog interface", &OptionsRecord::NUIM, false},
    {1096, "Send Database Shopping List File in email (not ASCII)", &OptionsRecord::RSP, false},
    {1101, "Tab delimited for ASCII files (otherwise fixed length)", &OptionsRecord::RTD, false},
    {1103, "Include ASCII files in body text of Email", &OptionsRecord::IAIE, false},
    {1004, "Email shopping list in HTML format (from REQFORM.HTM template)", &OptionsRecord::RSH, false},
    {1210, "I Use the Desktop's Mail Program for email", &OptionsRecord::UseNetscapeMail, false},
    {1098, "Numerical order for shopping lists", &OptionsRecord::RN, true},
    {1099, "Enable position selection for shopping lists", &OptionsRecord::EWP, false},
    {1100, "Enable Repair/Replace options in shopping lists menu", &OptionsRecord::EWM, false},
    {1102, "Option \"Add To Shopping List\" in floating menu", &OptionsRecord::INOARM, true},
};

struct RangeBinding {
    int id;
    const char *text;
    const char *unit;
    int min;
    int max;
};

// The Touchscreen constructor picks rows by index: 0 to 2 go above the scrollbar checkbox and 3
// goes below it. Each id also needs a case in NumberField.
const RangeBinding kTouchNumbers[] = {
    {1222, "Line height in lists:", "pixels", 1, 100},
    {1224, "Multiplying factor for menus (in % )", "", 50, 600},
    {1223, "Multiplying factor for scrollbars (in % )", "", 50, 600},
    {1225, "Multiplying factor for dialogs (in % )", "", 50, 600},
};

QAbstractButton *Button(QWidget *page, int id) {
    return FindControl<QAbstractButton>(page, id);
}

// A missing control counts as unchecked, so TakeChecks would store 0 for it, or 1 if its binding
// is inverted.
bool IsChecked(QWidget *page, int id) {
    QAbstractButton *b = Button(page, id);
    return b && b->isChecked();
}

// Changing the state emits toggled, so a call for 2108 or 2111 on the General page also runs
// AutoCadToggled.
void SetChecked(QWidget *page, int id, bool on) {
    if (QAbstractButton *b = Button(page, id))
        b->setChecked(on);
}

void FillChecks(QWidget *page, const OptionsRecord &o, const auto &table) {
    for (const CheckBinding &c : table)
        SetChecked(page, c.id, (o.*c.field != 0) != c.inverted);
}

void TakeChecks(QWidget *page, OptionsRecord &o, const auto &table) {
    for (const CheckBinding &c : table)
        o.*c.field = IsChecked(page, c.id) != c.inverted ? 1 : 0;
}

QVBoxLayout *Column(QWidget *page) {
    auto *layout = new QVBoxLayout(page);
    return layout;
}

} // namespace

// The record is borrowed, not copied: it must outlive the page, and CmOk writes straight into it.
TOptionsPage::TOptionsPage(int templateId, QWidget *parent, OptionsRecord *options)
    : QWidget(parent), m_options(options), m_templateId(templateId) {}

QAbstractButton *TOptionsPage::AddCheck(QBoxLayout *layout, int id, const QString &text) {
    auto *check = new QCheckBox(text, this);
    SetControlId(check, id);
    layout->addWidget(check);
    return check;
}

// General page.

TGeneralOptionsPage::TGeneralOptionsPage(QWidget *parent, OptionsRecord *options)
    : TOptionsPage(801, parent, options) {
    QVBoxLayout *column = Column(this);
    auto *split = new TGroupBox(QStringLiteral("Split Screen"), this);
    auto *splitLayout = new QHBoxLayout(split);
    auto *horizontal = new QRadioButton(QStringLiteral("Horizontal"), split);
    auto *vertical = new QRadioButton(QStringLiteral("Vertical"), split);
    SetControlId(horizontal, 2100);
    SetControlId(vertical, 2101);
    splitLayout->addWidget(horizontal);
    splitLayout->addWidget(vertical);
    splitLayout->addStretch();
    column->addWidget(split);

    AddCheck(column, 2102, QStringLiteral("Use Internal Part Number"));
    QAbstractButton *cad14 = AddCheck(column, 2108, QStringLiteral("Support for AutoCAD 14"));
    QAbstractButton *cad2000 = AddCheck(column, 2111, QStringLiteral("Support for AutoCAD 2000"));
    // The two AutoCAD boxes exclude each other but may both be off, a choice that a pair of
    // exclusive radio buttons would not give the user.
    connect(cad14, &QAbstractButton::toggled, this, [this](bool on) { AutoCadToggled(2108, on); });
    connect(cad2000, &QAbstractButton::toggled, this, [this](bool on) { AutoCadToggled(2111, on); });
    for (const CheckBinding &c : kGeneralChecks) {
        AddCheck(column, c.id, QString::fromUtf8(c.text));
        if (c.id == 1124) { // the two checks without a plain binding follow it
            AddCheck(column, 1125, QStringLiteral("Use full Acrobat version for PDF files"));
            AddCheck(column, 1295, QStringLiteral("Display a choice of languages when viewing text"));
        }
    }
    column->addStretch();
}

// Only a box being checked clears the other. Checking 2111 unchecks 2108, whose own toggled signal
// arrives with false and does nothing, so the two handlers cannot call each other endlessly.
void TGeneralOptionsPage::AutoCadToggled(int id, bool checked) {
    if (checked)
        SetChecked(this, id == 2108 ? 2111 : 2108, false);
}

void TGeneralOptionsPage::SetupWindow() {
    OptionsRecord &o = *m_options;
    // Without ADINIT20.DAT in the program folder the AutoCAD 2000 box is disabled, and a stored 2
    // falls back to 1 in the record at once, so Cancel does not bring it back.
    if (!QFileInfo::exists(FindFileNoCase(ProgramFolder + QStringLiteral("/ADINIT20.DAT")))) {
        if (o.AV == 2)
            o.AV = 1;
        if (QAbstractButton *b = Button(this, 2111))
            b->setEnabled(false);
    }
    // Bit 0 of SC is the split direction, 1 for horizontal: SC 0 and 2 check Vertical, 1 and 3
    // check Horizontal.
    SetChecked(this, (o.SC & 1) ? 2100 : 2101, true);
    ShellDialogHost &host = DialogHost();
    const QString alias = host.InternalAlias();
    if (QAbstractButton *b = Button(this, 2102))
        b->setText(LoadText(45226) + QLatin1Char(' ') + alias);
    SetChecked(this, 2102, o.UIN != 0);
    SetChecked(this, 2108, o.AV == 1);
    SetChecked(this, 2111, o.AV == 2);
    FillChecks(this, o, kGeneralChecks);
    SetChecked(this, 1295, o.ChooseTextLanguage != 0);

    QAbstractButton *acrobat = Button(this, 1125);
    // Full Acrobat can be chosen only where AcrobatFound is set. The global flag follows the box
    // as soon as the page is filled, before OK or Cancel.
    acrobat->setEnabled(AcrobatFound);
    acrobat->setChecked(AcrobatFound && o.Z25 != 0);
    UseFullAcrobat = acrobat->isChecked();
}

void TGeneralOptionsPage::CmOk() {
    OptionsRecord &o = *m_options;
    const int horizontal = IsChecked(this, 2100) ? 1 : 0;
    // Keeps whether SC was above 1 while replacing the direction: SC 2 with Horizontal checked
    // becomes 3, SC 1 with Vertical checked becomes 0.
    o.SC = qint16(o.SC > 1 ? 2 + horizontal : horizontal);
    o.UIN = IsChecked(this, 2102) ? 1 : 0;
    o.AV = IsChecked(this, 2108) ? 1 : IsChecked(this, 2111) ? 2 : 0;
    // Remembered before TakeChecks overwrites Z12, since the host is told only when the setting
    // really changed.
    const qint16 oldZ12 = o.Z12;
    TakeChecks(this, o, kGeneralChecks);
    o.ChooseTextLanguage = IsChecked(this, 1295) ? 1 : 0;
    o.Z25 = IsChecked(this, 1125) ? 1 : 0;
    UseFullAcrobat = o.Z25 != 0;
    if (o.Z12 != oldZ12)
        DialogHost().DatabasesTreeButtonMoved();
    // A set Z13 switches BrowserEnabled off. Clearing it switches the flag on only if
    // BrowserInstalled is set; otherwise the flag keeps its value.
    if (o.Z13)
        BrowserEnabled = false;
    else if (BrowserInstalled)
        BrowserEnabled = true;
}

// Shopping List page.

TShoppingListOptionsPage::TShoppingListOptionsPage(QWidget *parent, OptionsRecord *options)
    : TOptionsPage(967, parent, options) {
    QVBoxLayout *column = Column(this);
    for (const CheckBinding &c : kShoppingChecks)
        AddCheck(column, c.id, QString::fromUtf8(c.text));
    const struct {
        int id;
        const char *text;
        int kind;
    } buttons[] = {{1085, "Columns for Shopping List Dialog", FieldListShoppingList},
                   {1083, "Columns for header ASCII file", FieldListHeaderFile},
                   {1084, "Columns for detail lines ASCII file", FieldListDetailFile}};
    auto *row = new QHBoxLayout;
    for (const auto &b : buttons) {
        auto *button = new QPushButton(QString::fromUtf8(b.text), this);
        SetControlId(button, b.id);
        // Copied to a local so that the lambda holds the number itself; the buttons array is gone
        // when the click comes.
        const int kind = b.kind;
        connect(button, &QPushButton::clicked, this, [this, kind] { TFieldList::Edit(this, kind); });
        row->addWidget(button);
    }
    column->addLayout(row);
    column->addStretch();
}

void TShoppingListOptionsPage::SetupWindow() {
    FillChecks(this, *m_options, kShoppingChecks);
}

void TShoppingListOptionsPage::CmOk() {
    TakeChecks(this, *m_options, kShoppingChecks);
}

// Touchscreen page.

TTouchscreenOptionsPage::TTouchscreenOptionsPage(QWidget *parent, OptionsRecord *options)
    : TOptionsPage(1375, parent, options) {
    QVBoxLayout *column = Column(this);
    AddCheck(column, 1123, QStringLiteral("Use big buttons toolbars"));
    // One grid, so that the four numbers line up.
    auto *grid = new QGridLayout;
    for (int i = 0; i < 3; ++i)
        AddNumber(grid, i, kTouchNumbers[i].id, QString::fromUtf8(kTouchNumbers[i].text),
                  QString::fromUtf8(kTouchNumbers[i].unit));
    // Built by hand because AddCheck needs a box layout; here the checkbox takes row 3 of the grid
    // across the label, number and unit columns.
    auto *scrollbars = new QCheckBox(QStringLiteral("Add scrollbars to Drawing View Window"), this);
    SetControlId(scrollbars, 1124);
    grid->addWidget(scrollbars, 3, 0, 1, 3);
    AddNumber(grid, 4, kTouchNumbers[3].id, QString::fromUtf8(kTouchNumbers[3].text), {});
    column->addLayout(grid);
    column->addStretch();
}

QLineEdit *TTouchscreenOptionsPage::AddNumber(QGridLayout *grid, int row, int id, const QString &text,
                                              const QString &unit) {
    auto *label = new QLabel(text, this);
    auto *edit = new QLineEdit(this);
    edit->setMaxLength(6);
    edit->setValidator(new QIntValidator(0, 999999, edit));
    edit->setMaximumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 12);
    SetControlId(edit, id);
    label->setBuddy(edit);
    grid->addWidget(label, row, 0);
    grid->addWidget(edit, row, 1);
    if (!unit.isEmpty())
        grid->addWidget(new QLabel(unit, this), row, 2);
    grid->setColumnStretch(3, 1);
    return edit;
}

namespace {
// Z15 is an int and the three factors are 16-bit, so one pointer type cannot serve both. For ids
// 1222 to 1225 exactly one of the return value and small is non-null. For another id both are
// null, and the callers dereference small without a test, so a new number needs a case here.
int *NumberField(OptionsRecord &o, int id, qint16 *&small) {
    small = nullptr;
    switch (id) {
    case 1222:
        return &o.Z15;
    case 1224:
        small = &o.FMENU;
        break;
    case 1223:
        small = &o.FSCR;
        break;
    case 1225:
        small = &o.FDIAL;
        break;
    }
    return nullptr;
}
} // namespace

void TTouchscreenOptionsPage::SetupWindow() {
    OptionsRecord &o = *m_options;
    SetChecked(this, 1123, o.Z14 != 0);
    SetChecked(this, 1124, o.USB != 0);
    for (const RangeBinding &r : kTouchNumbers) {
        qint16 *small = nullptr;
        int *wide = NumberField(o, r.id, small);
        if (QLineEdit *edit = FindControl<QLineEdit>(this, r.id))
            edit->setText(QString::number(wide ? *wide : *small));
    }
}

void TTouchscreenOptionsPage::CmOk() {
    OptionsRecord &o = *m_options;
    o.Z14 = IsChecked(this, 1123) ? 1 : 0;
    o.USB = IsChecked(this, 1124) ? 1 : 0;
    // Fields are judged one by one: a rejected one keeps its old value in the record and the rest
    // are still taken. Typing 30 for the menu factor (50 to 600) shows the message and leaves
    // FMENU alone. An empty or missing field fails in the same way.
    for (const RangeBinding &r : kTouchNumbers) {
        QLineEdit *edit = FindControl<QLineEdit>(this, r.id);
        bool ok = false;
        const int value = edit ? edit->text().trimmed().toInt(&ok) : 0;
        if (!ok || value < r.min || value > r.max) {
            ShowMessageBox(QStringLiteral("Please enter an integer between %1 and %2.").arg(r.min).arg(r.max),
                           MB_OK | MB_ICONEXCLAMATION);
            continue;
        }
        // The largest limit in the table is 600, so the narrowing to 16 bits below loses nothing.
        qint16 *small = nullptr;
        if (int *wide = NumberField(o, r.id, small))
            *wide = value;
        else
            *small = qint16(value);
    }
}

// Interface page.

namespace {
const CheckBinding kInterfaceChecks[] = {
    {2111, "Automatic interface in detailed data screen", &OptionsRecord::Z16, false},
    {2112, "Client interface active for parts", &OptionsRecord::Z17, false},
    {2113, "Automatic interface in detailed data screen", &OptionsRecord::Z18, false},
    {2114, "Client interface active for Shopping List", &OptionsRecord::Z19, false},
    {2115, "Add Interface to Floating Menu", &OptionsRecord::Z20, false},
    {1218, "Double click triggers interface", &OptionsRecord::Z21, false},
};
}

TInterfaceOptionsPage::TInterfaceOptionsPage(QWidget *parent, OptionsRecord *options)
    : TOptionsPage(966, parent, options) {
    QVBoxLayout *column = Column(this);
    // Each group is a start index and a count into kInterfaceChecks: row 0, then 1 to 3, then 4
    // and 5. A row outside these ranges would get no checkbox, and CmOk would then store 0 in its
    // field.
    const struct {
        const char *title;
        int first;
        int count;
    } groups[] = {
        {"Request Server Options", 0, 1}, {"Request Client Options", 1, 3}, {"Requests General", 4, 2}};
    for (const auto &g : groups) {
        auto *box = new TGroupBox(QString::fromUtf8(g.title), this);
        auto *layout = new QVBoxLayout(box);
        for (int i = g.first; i < g.first + g.count; ++i) {
            auto *check = new QCheckBox(QString::fromUtf8(kInterfaceChecks[i].text), box);
            SetControlId(check, kInterfaceChecks[i].id);
            layout->addWidget(check);
        }
        column->addWidget(box);
    }
    column->addStretch();
}

void TInterfaceOptionsPage::SetupWindow() {
    FillChecks(this, *m_options, kInterfaceChecks);
}

void TInterfaceOptionsPage::CmOk() {
    TakeChecks(this, *m_options, kInterfaceChecks);
}

// The dialog.

TOptionsDlg::TOptionsDlg(QWidget *parent, OptionsRecord *options) : QDialog(parent), m_options(options) {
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

    m_pages[0] = new TGeneralOptionsPage(m_tabs, options);
    m_pages[1] = new TShoppingListOptionsPage(m_tabs, options);
    m_pages[2] = new TTouchscreenOptionsPage(m_tabs, options);
    m_pages[3] = new TInterfaceOptionsPage(m_tabs, options);
    const int titles[] = {45179, 45136, 45178, 45055};
    for (int i = 0; i < 4; ++i) {
        m_tabs->AddPage(m_pages[i], LoadText(titles[i]));
        // Called from here because a page's constructor has to finish first: only then do all its
        // controls exist.
        m_pages[i]->SetupWindow();
    }
    m_tabs->SetSelectedColour(QColor(0, 0, 255));
    m_tabs->SetHoverColour(QColor(0, 255, 0));
    // Comes last so that the controls of all four pages exist when the texts are translated.
    TranslateWindowTexts(this);
}

TOptionsPage *TOptionsDlg::Page(int index) const {
    return index >= 0 && index < 4 ? m_pages[index] : nullptr;
}

void TOptionsDlg::accept() {
    // Touchscreen goes last, so its range messages appear when the other three pages are already
    // in the record. No page can stop the dialog from closing, since CmOk returns nothing.
    for (int i : {0, 3, 1, 2})
        m_pages[i]->CmOk();
    QDialog::accept();
}

// A refused command returns IDCANCEL just like a cancelled dialog, so the caller cannot tell the
// two apart by the result. On IDOK the caller's record already holds the new values.
int RunOptionsCommand(QWidget *parent, OptionsRecord &options) {
    if (DialogHost().ViewerOpen()) {
        ShowMessageBox(LoadText(41012), MB_OK | MB_ICONSTOP);
        return IDCANCEL;
    }
    ModalDialog<TOptionsDlg> dlg(parent, &options);
    return dlg.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}
