/*
 * Lets the user edit the columns of the print layout, whose positions are kept in 1/300 inch and
 * shown in the chosen unit. The constructor builds a row of controls for each table entry and ties
 * it to its column in PrintLayout; OnInitDialog() then loads the layout into the controls.
 * Numbers, checkboxes, alignments and captions stay in the controls until accept() reads them
 * back, whereas a unit switch, the font choices and the user column dialog work on PrintLayout
 * directly. m_factor must match the unit on show, since parsed numbers are multiplied by it.
 */
#include "print/parts_list_columns_dlg.h"

#include "platform/message_box.h"
#include "platform/widgets/modal_dialog.h"
#include "print/catalogue_fields.h"
#include "print/choose_log_font.h"
#include "print/column_settings_dlg.h"
#include "print/field_list.h"
#include "print/print_layout.h"
#include "util/widgets/banded_paint.h"
#include "util/widgets/control_id.h"
#include "util/widgets/dialog_environment.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

// Dividing a stored value by the factor gives the shown one and multiplying goes back: 300 stored
// units are 300 / (300 / 25.4) = 25.4 mm, or 1 inch. Any other unit gets 1, so the result is never
// zero and can be divided by.
double LayoutUnitFactor(int units) {
    switch (units) {
    case 0:
        return 300.0 / 25.4;
    case 1:
        return 300.0;
    default:
        return 1.0;
    }
}

// Adding 0.5 and flooring sends halves upward, so 12.5 pixels show as 13. In inches a stored 450
// gives "1.500", or "1.5000" after a switch.
QString FormatLayoutValue(double stored, int units, bool afterSwitch) {
    const double shown = stored / LayoutUnitFactor(units);
    if (units != 0 && units != 1)
        return QString::number(qint64(std::floor(shown + 0.5)));
    return QString::asprintf(afterSwitch ? "%4.4f" : "%4.3f", shown);
}

double LeadingNumber(const QString &text) {
    const QString t = text.left(9);
    qsizetype i = 0;
    while (i < t.size() && (t[i] == u' ' || t[i] == u'\t'))
        ++i;
    const qsizetype start = i;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-'))
        ++i;
    const auto digits = [&] {
        const qsizetype from = i;
        while (i < t.size() && t[i] >= u'0' && t[i] <= u'9')
            ++i;
        return i - from;
    };
    // count adds up the digits on both sides of the point, so ".5" is a number while a lone sign
    // or point gives 0.
    qsizetype count = digits();
    if (i < t.size() && t[i] == u'.') {
        ++i;
        count += digits();
    }
    if (count == 0)
        return 0;
    // end moves past the exponent only when digits follow it: "2e" is read as 2 and "2e1" as 20.
    qsizetype end = i;
    if (i < t.size() && (t[i] == u'e' || t[i] == u'E')) {
        ++i;
        if (i < t.size() && (t[i] == u'+' || t[i] == u'-'))
            ++i;
        if (digits() > 0)
            end = i;
    }
    const double value = t.mid(start, end - start).toDouble();
    // An exponent can push the value out of range, as in "1e999", and infinity must not reach the
    // layout.
    return std::isfinite(value) ? value : 0;
}

namespace {

// Control ids of one row, its label, and a pointer to member that picks the row's column out of
// PrintLayoutData.
struct RowIds {
    int check, left, width, font, align, caption;
    const char *label;
    PrintColumn PrintLayoutData::*column;
};

// The order here is the order of the rows on screen. Two entries are followed by an extra line,
// which the constructor inserts by check id.
const RowIds kRowIds[] = {
    {276, 6420, 6440, 280, 6469, 1597, "Reference Number:", &PrintLayoutData::Reference},
    {235, 6421, 6441, 281, 6470, 1608, "Manufacturer Code:", &PrintLayoutData::ManufacturerCode},
    {236, 6422, 6442, 282, 6471, 1609, "Part Number:", &PrintLayoutData::PartNumber},
    {237, 6423, 6443, 283, 6472, 1610, "Internal Number:", &PrintLayoutData::InternalNumber},
    {278, 6425, 6445, 285, 6474, 1611, "Quantity", &PrintLayoutData::Quantity},
    {238, 6426, 6446, 286, 6475, 1612, "Description", &PrintLayoutData::Description},
    {239, 6427, 6447, 287, 6476, 1613, "Specification", &PrintLayoutData::Specification},
    {277, 6424, 6444, 284, 6473, 1614, "Remarks Code", &PrintLayoutData::RemarksCode},
    {1084, 1018, 1086, 1088, 1090, 1618, "User type", &PrintLayoutData::UserType},
    {1085, 1019, 1087, 1089, 1091, 1607, "Manufacturer type", &PrintLayoutData::ManufacturerType},
};

// Returns the widget with its concrete type, so that creation, id and assignment fit in one
// expression.
template <class T> T *Make(QWidget *parent, int id, T *widget) {
    SetControlId(widget, id);
    Q_UNUSED(parent);
    return widget;
}

QLineEdit *NumberEdit(QWidget *parent, int id) {
    auto *edit = Make(parent, id, new QLineEdit(parent));
    edit->setFixedWidth(70);
    return edit;
}

QPushButton *SmallButton(QWidget *parent, int id, const QString &text, int width) {
    auto *button = Make(parent, id, new QPushButton(text, parent));
    // Push buttons in a QDialog are auto-default; left so, Enter could press a Font button instead
    // of Ok.
    button->setAutoDefault(false);
    button->setFixedWidth(width);
    return button;
}

} // namespace

// Only builds and wires the controls; their values come in with OnInitDialog(). The handlers
// listen to clicked signals, which setChecked() does not emit, so loading the layout does not
// trigger them.
TPartsListColumnsDlg::TPartsListColumnsDlg(QWidget *parent) : TScaledFontDlg(kTemplateId, parent) {
    setWindowTitle(QStringLiteral("Parts List Columns Settings"));
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->addWidget(new QLabel(QStringLiteral("Left"), this), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Width"), this), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Header's Labelling"), this), 0, 5);

    int line = 1;
    const auto addRow = [&](const RowIds &ids) {
        // The row keeps the address of its column inside PrintLayout, so loading and saving need
        // no lookup by id.
        Row row{ids.check, &(PrintLayout.*ids.column)};
        row.box = Make(this, ids.check, new QCheckBox(QString::fromLatin1(ids.label), this));
        row.left = NumberEdit(this, ids.left);
        row.width = NumberEdit(this, ids.width);
        row.font = SmallButton(this, ids.font, QStringLiteral("Font"), 50);
        row.align = SmallButton(this, ids.align, QStringLiteral("L"), 26);
        row.caption = Make(this, ids.caption, new QLineEdit(this));
        row.caption->setMinimumWidth(180);
        grid->addWidget(row.box, line, 0);
        grid->addWidget(row.left, line, 1);
        grid->addWidget(row.width, line, 2);
        grid->addWidget(row.font, line, 3);
        grid->addWidget(row.align, line, 4);
        grid->addWidget(row.caption, line, 5);
        ++line;
        m_rows.push_back(row);
        // The handlers capture the index, not a reference, because push_back may move the rows
        // while later ones are added.
        const size_t index = m_rows.size() - 1;
        connect(row.box, &QCheckBox::clicked, this, [this, index] {
            const Row &r = m_rows[index];
            // Specification also depends on the append checkbox, so its state goes through
            // UpdateSpecification().
            if (r.check == kSpecificationId)
                UpdateSpecification();
            else
                EnableRow(r, r.box->isChecked());
        });
        connect(row.font, &QPushButton::clicked, this, [this, index] { Choose(m_rows[index].column->Font); });
        connect(row.align, &QPushButton::clicked, this, [this, index] {
            // The button's text is itself the pending alignment; accept() reads it from there.
            QPushButton *b = m_rows[index].align;
            b->setText(NextAlignment(b->text()));
        });
    };
    for (const RowIds &ids : kRowIds) {
        addRow(ids);
        if (ids.check == kSpecificationId) {
            // Sits directly beneath the Specification row and spans all six grid columns.
            m_append = Make(this, kAppendSpecificationId,
                            new QCheckBox(QStringLiteral("Append Specification to Description"), this));
            grid->addWidget(m_append, line++, 0, 1, 6);
            connect(m_append, &QCheckBox::clicked, this, &TPartsListColumnsDlg::UpdateSpecification);
        }
        if (ids.check == 277) {
            // Remarks Description has a position and a font but no width, alignment or caption, so
            // it is kept outside m_rows and must be handled separately wherever the rows are
            // loaded or saved.
            m_remarks =
                Make(this, kRemarksDescriptionId, new QCheckBox(QStringLiteral("Remarks Description"), this));
            m_remarksLeft = NumberEdit(this, 6428);
            m_remarksFont = SmallButton(this, 288, QStringLiteral("Font"), 50);
            grid->addWidget(m_remarks, line, 0);
            grid->addWidget(m_remarksLeft, line, 1);
            grid->addWidget(m_remarksFont, line++, 3);
            connect(m_remarks, &QCheckBox::clicked, this, [this](bool on) {
                m_remarksLeft->setEnabled(on);
                m_remarksFont->setEnabled(on);
            });
            connect(m_remarksFont, &QPushButton::clicked, this,
                    [this] { Choose(PrintLayout.RemarksDescription.Font); });
        }
    }

    auto *unitsBox = new TGroupBox(QStringLiteral("Units"), this);
    auto *unitsLayout = new QHBoxLayout(unitsBox);
    auto *group = new QButtonGroup(this);
    const std::pair<int, const char *> units[] = {
        {kMillimetresId, "Millimeters"}, {kInchesId, "Inches"}, {kPixelsId, "Pixels ( 300 to an inch )"}};
    for (int u = 0; u < 3; ++u) {
        m_units[size_t(u)] =
            Make(this, units[u].first, new QRadioButton(QString::fromLatin1(units[u].second), unitsBox));
        unitsLayout->addWidget(m_units[size_t(u)]);
        // The button id is the unit number itself, so idClicked can feed OnUnit() directly.
        group->addButton(m_units[size_t(u)], u);
    }
    connect(group, &QButtonGroup::idClicked, this, &TPartsListColumnsDlg::OnUnit);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("Interline Height: "), this));
    m_lineHeight = NumberEdit(this, kLineHeightId);
    bottom->addWidget(m_lineHeight);
    bottom->addStretch();
    m_userColumns =
        SmallButton(this, kUserColumnsId, QStringLiteral("Columns settings for user defined fields"), 280);
    bottom->addWidget(m_userColumns);
    connect(m_userColumns, &QPushButton::clicked, this, &TPartsListColumnsDlg::OnUserColumns);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("Ok"), QDialogButtonBox::AcceptRole);
    SetControlId(ok, IDOK);
    ok->setDefault(true);
    QPushButton *cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    SetControlId(cancel, IDCANCEL);
    connect(buttons, &QDialogButtonBox::accepted, this, &TPartsListColumnsDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TPartsListColumnsDlg::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(unitsBox);
    layout->addLayout(bottom);
    layout->addWidget(buttons);
}

// Falls back to pixels, whose factor is 1, when no button is checked.
int TPartsListColumnsDlg::SelectedUnit() const {
    for (int u = 0; u < 3; ++u)
        if (m_units[size_t(u)]->isChecked())
            return u;
    return 2;
}

void TPartsListColumnsDlg::OnInitDialog() {
    PrintLayoutData &l = PrintLayout;
    // Units indexes m_units below, so a value outside 0 to 2 has to be replaced first.
    if (l.Units < 0 || l.Units > 2)
        l.Units = 2;
    for (Row &row : m_rows)
        if (row.check == kInternalNumberId)
            row.box->setText(FieldListInternalAlias());
    m_factor = LayoutUnitFactor(l.Units);
    // Has to be reset before FillEdits(), which uses it to choose between three and four decimals.
    m_afterSwitch = false;
    m_units[size_t(l.Units)]->setChecked(true);
    FillEdits();
    for (Row &row : m_rows) {
        row.box->setChecked(row.column->Shown == 1);
        row.caption->setText(row.column->Caption);
        // Specification is left out because its state needs m_append, which is loaded after the
        // loop.
        if (row.check != kSpecificationId)
            EnableRow(row, row.column->Shown == 1);
    }
    m_append->setChecked(l.AppendSpecification == 1);
    UpdateSpecification();
    m_remarks->setChecked(l.RemarksDescription.Shown == 1);
    m_remarksLeft->setEnabled(m_remarks->isChecked());
    m_remarksFont->setEnabled(m_remarks->isChecked());
    m_userColumns->setEnabled(CurrentCatalogueFields().HasUserFields);
    TranslateDialogTexts(this);
}

// Writes numbers and alignments from PrintLayout, not from what the edits hold, so repeated unit
// switches add no rounding error.
void TPartsListColumnsDlg::FillEdits() {
    const PrintLayoutData &l = PrintLayout;
    m_lineHeight->setText(FormatLayoutValue(l.LineHeight, l.Units, m_afterSwitch));
    for (Row &row : m_rows) {
        row.left->setText(FormatLayoutValue(row.column->Left, l.Units, m_afterSwitch));
        row.width->setText(FormatLayoutValue(row.column->Width, l.Units, m_afterSwitch));
        row.align->setText(row.column->Align);
    }
    m_remarksLeft->setText(FormatLayoutValue(l.RemarksDescription.Left, l.Units, m_afterSwitch));
}

// The row's checkbox is left out so that a hidden column can be switched on again.
void TPartsListColumnsDlg::EnableRow(const Row &row, bool enabled) {
    for (QWidget *w : std::initializer_list<QWidget *>{row.left, row.width, row.font, row.align, row.caption})
        w->setEnabled(enabled);
}

// An appended specification has no column of its own, so its row is editable only when it is shown
// and not appended. Hiding it disables the append checkbox too, which keeps its tick.
void TPartsListColumnsDlg::UpdateSpecification() {
    for (Row &row : m_rows) {
        if (row.check != kSpecificationId)
            continue;
        const bool shown = row.box->isChecked();
        m_append->setEnabled(shown);
        EnableRow(row, shown && !m_append->isChecked());
    }
}

// Passes on the layout's own font record, which is why accept() has no font to copy.
void TPartsListColumnsDlg::Choose(LogFontRecord &font) {
    ChooseLogFont(this, font);
}

// Units must be set before FillEdits(), which formats by it, and m_factor has to change along with
// it for later parsing.
void TPartsListColumnsDlg::OnUnit(int units) {
    PrintLayout.Units = units;
    m_factor = LayoutUnitFactor(units);
    m_afterSwitch = true;
    FillEdits();
}

// Copies the user column slots into the nested dialog and, only after Ok, reads them back. In
// millimetres a Left of 300 goes out as "25.400" and returns as 25.4 * 300 / 25.4 = 300.
void TPartsListColumnsDlg::OnUserColumns() {
    const CatalogueFields cat = CurrentCatalogueFields();
    if (!cat.HasUserFields)
        return;
    // Bounded by both the catalogue's fields and the fixed slots; slots beyond the last field stay
    // as they are.
    const int count = std::min<int>(int(cat.UserFieldNames.size()), UserColumnSlots);
    ModalDialog<TColumnSettingsDlg> dlg(this);
    for (int k = 0; k < count; ++k) {
        const UserPrintColumn &slot = PrintLayout.UserColumns[size_t(k)];
        dlg->ShowFlags[size_t(k)] = slot.Shown;
        dlg->LeftTexts[size_t(k)] = QString::asprintf("%4.3f", slot.Left / m_factor);
        dlg->WidthTexts[size_t(k)] = QString::asprintf("%4.3f", slot.Width / m_factor);
        dlg->Alignments[size_t(k)] = slot.Align;
        dlg->HeaderTexts[size_t(k)] = slot.Caption;
        dlg->Fonts[size_t(k)] = slot.Font;
    }
    if (dlg.DoModal() != IDOK)
        return;
    for (int k = 0; k < count; ++k) {
        UserPrintColumn &slot = PrintLayout.UserColumns[size_t(k)];
        slot.Shown = dlg->ShowFlags[size_t(k)];
        slot.Left = float(LeadingNumber(dlg->LeftTexts[size_t(k)]) * m_factor);
        slot.Width = float(LeadingNumber(dlg->WidthTexts[size_t(k)]) * m_factor);
        slot.Font = dlg->Fonts[size_t(k)];
        slot.Align = dlg->Alignments[size_t(k)];
        // Slots and fields are paired by position, and the name is renewed from the current
        // catalogue.
        slot.FieldName = cat.UserFieldNames[k];
        slot.Caption = dlg->HeaderTexts[size_t(k)];
    }
}

// Saves unchecked rows too, so their positions and captions are kept for when the column is shown
// again. An edit without a number stores 0.
void TPartsListColumnsDlg::accept() {
    PrintLayoutData &l = PrintLayout;
    l.Units = SelectedUnit();
    // The factor must follow the unit before value() runs, as the lambda multiplies by the
    // m_factor it finds then. In inches "1.5" becomes 1.5 * 300 = 450.
    m_factor = LayoutUnitFactor(l.Units);
    const auto value = [&](const QLineEdit *edit) { return float(LeadingNumber(edit->text()) * m_factor); };
    l.LineHeight = value(m_lineHeight);
    for (Row &row : m_rows) {
        row.column->Left = value(row.left);
        row.column->Width = value(row.width);
        row.column->Shown = row.box->isChecked() ? 1 : 0;
        row.column->Align = row.align->text().left(1);
        row.column->Caption = row.caption->text();
    }
    l.RemarksDescription.Left = value(m_remarksLeft);
    l.RemarksDescription.Shown = m_remarks->isChecked() ? 1 : 0;
    l.AppendSpecification = m_append->isChecked() ? 1 : 0;
    // Comes last, so that the layout is complete when the dialog ends.
    TScaledFontDlg::accept();
}
