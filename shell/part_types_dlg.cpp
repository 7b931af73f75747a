/*
 * Shows four fixed colours beside four names read from the program's INI file, and swaps the names
 * when the user picks a manufacturer. Start loads the global set; the button leads through
 * ChooseManufacturer and ShowManufacturer to ReadNames and ShowNames. m_names holds the set on
 * screen and m_factNo the code it belongs to, empty for the global set.
 */
#include "shell/part_types_dlg.h"

#include "data/lookups.h"
#include "data/tables/manuf_table.h"
#include "platform/app_globals.h"
#include "platform/ini_file.h"
#include "platform/message_box.h"
#include "shell/dialog_hooks.h"
#include "shell/view_customization.h"
#include "util/load_text.h"
#include "util/widgets/control_id.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// In characters. It caps both the edit fields and the value read, so the two limits must stay
// equal.
constexpr int kMaxName = 80;
const QString kSection = QStringLiteral("UserOptions");
} // namespace

TPartTypesDlg::TPartTypesDlg(QWidget *parent) : TScaledFontDlg(kTemplateId, parent) {
    setWindowTitle(QStringLiteral("Definition of parts types"));
    auto *layout = new QVBoxLayout(this);
    m_header = new QLabel(this);
    SetControlId(m_header, kHeaderId);
    QFont bold = m_header->font();
    bold.setBold(true);
    m_header->setFont(bold);
    layout->addWidget(m_header);
    auto *grid = new QGridLayout;
    for (int i = 0; i < 4; ++i) {
        auto *colour = new QFrame(this);
        SetControlId(colour, kFirstColourId + i);
        colour->setFixedSize(24, 16);
        colour->setFrameShape(QFrame::Box);
        // Without this the Window colour set below would not be painted and only the box outline
        // would show.
        colour->setAutoFillBackground(true);
        QPalette palette = colour->palette();
        palette.setColor(QPalette::Window, TypeColour(i));
        colour->setPalette(palette);
        grid->addWidget(colour, i, 0);
        m_edits[size_t(i)] = new QLineEdit(this);
        m_edits[size_t(i)]->setMaxLength(kMaxName);
        m_edits[size_t(i)]->setMinimumWidth(280);
        SetControlId(m_edits[size_t(i)], kFirstEditId + i);
        grid->addWidget(m_edits[size_t(i)], i, 1);
    }
    layout->addLayout(grid);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *manufacturer =
        buttons->addButton(QStringLiteral("&Manufacturer"), QDialogButtonBox::ActionRole);
    SetControlId(manufacturer, 2110);
    // A push button in a dialog is auto-default unless told otherwise, so Enter with the focus
    // here would open the browse.
    manufacturer->setAutoDefault(false);
    connect(manufacturer, &QPushButton::clicked, this, &TPartTypesDlg::ChooseManufacturer);
    QPushButton *ok = buttons->addButton(QStringLiteral("&Ok"), QDialogButtonBox::AcceptRole);
    SetControlId(ok, IDOK);
    QPushButton *cancel = buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    SetControlId(cancel, IDCANCEL);
    connect(buttons, &QDialogButtonBox::accepted, this, &TPartTypesDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TPartTypesDlg::reject);
    layout->addWidget(buttons);
}

// An index outside 0 to 3 gives an invalid QColor instead of a read past the array.
QColor TPartTypesDlg::TypeColour(int i) {
    static const QColor colours[] = {QColor(0, 0, 128), QColor(255, 0, 0), QColor(255, 0, 255),
                                     QColor(128, 0, 0)};
    return i >= 0 && i < 4 ? colours[i] : QColor();
}

std::array<QString, 4> TPartTypesDlg::ReadNames(const QString &factNo) {
    std::array<QString, 4> names;
    for (int i = 0; i < 4; ++i) {
        // Global keys count from 1, manufacturer keys from the letter A: for i = 2 the key is
        // "PartType3", or "X1PartTypeC" for the code "X1".
        const QString key = factNo.isEmpty() ? QStringLiteral("PartType%1").arg(i + 1)
                                             : factNo + QStringLiteral("PartType") + QChar(u'A' + i);
        names[size_t(i)] =
            IniGetString(ProgramFilePath(IniFileName), kSection, key, {}, kMaxName + 1).left(kMaxName);
    }
    return names;
}

void TPartTypesDlg::Start() {
    m_factNo.clear();
    for (QLineEdit *edit : m_edits)
        edit->setReadOnly(true);
    m_names = ReadNames({});
    m_header->setText(LoadText(45050));
    ShowNames();
    TranslateWindowTexts(this);
}

void TPartTypesDlg::ShowNames() {
    for (int i = 0; i < 4; ++i)
        m_edits[size_t(i)]->setText(m_names[size_t(i)]);
}

void TPartTypesDlg::ChooseManufacturer() {
    ShowManufacturer(DialogHost().BrowseManufacturer(this));
}

// The tests come before the first change, so an empty code, a closed table or a failed seek or
// read leaves the header, the names and m_factNo as they were.
void TPartTypesDlg::ShowManufacturer(const QString &code) {
    if (code.isEmpty() || !TabFact)
        return;
    if (!TabFact->dbseek(code, 0, 99) || !TabFact->ReadRecord())
        return;
    // Name() belongs to the record just read, so this must follow the seek and ReadRecord.
    m_header->setText(TabFact->Name());
    m_factNo = code;
    m_names = ReadNames(code);
    ShowNames();
}
