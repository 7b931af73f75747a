/*
 * Asks for the quantity and position of a part in one dialog, and for the position alone in a
 * smaller one. Both work on the caller's position code through a pointer that may be null and
 * otherwise must outlive the dialog. The first character of the code picks the list of choices and
 * the second is the digit of the choice; accept turns the selected entry back into the code.
 */
#include "shopping/position_dlgs.h"

#include "platform/message_box.h"
#include "shopping/positions.h"
#include "shopping/shop_services.h"
#include "util/load_text.h"
#include "util/widgets/control_id.h"
#include "util/widgets/dialog_environment.h"
#include "util/widgets/grid.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

namespace {

// "None" then the kind's choices; the entry of the code's choice digit selected.
void FillPositions(QComboBox *box, const QString &code) {
    box->clear();
    box->addItem(LoadText(46002));
    if (!code.isEmpty())
        box->addItems(PositionChoices(PositionKindOf(code[0])));
    int index = -1;
    // Entry 0 is "None", so digit 3 selects entry 3, the third choice. Any other second character,
    // or a digit beyond the entries, such as 7 with five of them, selects nothing.
    if (code.size() > 1 && code[1] >= QLatin1Char('1') && code[1] <= QLatin1Char('9'))
        index = code[1].unicode() - '0';
    box->setCurrentIndex(index < box->count() ? index : -1);
}

QDialogButtonBox *OkCancel(QDialog *dlg) {
    auto *buttons = new QDialogButtonBox(dlg);
    SetControlId(buttons->addButton(QObject::tr("&Ok"), QDialogButtonBox::AcceptRole), IDOK);
    SetControlId(buttons->addButton(QObject::tr("&Cancel"), QDialogButtonBox::RejectRole), IDCANCEL);
    // accept is virtual, so the button reaches the dialogs' own accept, which writes the input
    // back.
    QObject::connect(buttons, &QDialogButtonBox::accepted, dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dlg, &QDialog::reject);
    return buttons;
}

} // namespace

std::optional<double> ParseQuantity(const QString &text) {
    // Read as the list's grid reads a typed number (a decimal comma is the point); never negative.
    const std::optional<double> v = ReadTypedNumber(text);
    return v && *v >= 0 ? v : std::nullopt;
}

TShoppingListItemDlg::TShoppingListItemDlg(QWidget *parent, bool skipAllowed, const QString &key,
                                           double currentQty, QString *position)
    : TScaledFontDlg(kTemplateId, parent), AskPosition(ShopSettings().AskPosition), m_key(key),
      m_current(currentQty), m_position(position) {
    SetControlId(this, kTemplateId);
    auto *grid = new QGridLayout(this);
    m_part = new QLabel(this);
    SetControlId(m_part, kPartId);
    m_currentText = new QLabel(this);
    SetControlId(m_currentText, kCurrentId);
    m_quantity = new QLineEdit(this);
    SetControlId(m_quantity, kQuantityId);
    m_positionLabel = new QLabel(tr("Position"), this);
    SetControlId(m_positionLabel, kPositionLabelId);
    m_positions = new QComboBox(this);
    SetControlId(m_positions, kPositionId);
    // The position row stays hidden and disabled unless OnInitDialog finds a part with a position
    // kind.
    m_positionLabel->hide();
    m_positions->hide();
    m_positions->setEnabled(false);
    grid->addWidget(m_part, 0, 0, 1, 2);
    grid->addWidget(m_currentText, 1, 0, 1, 2);
    grid->addWidget(new QLabel(tr("Quantity"), this), 2, 0);
    grid->addWidget(m_quantity, 2, 1);
    grid->addWidget(m_positionLabel, 3, 0);
    grid->addWidget(m_positions, 3, 1);
    auto *buttons = OkCancel(this);
    m_skip = buttons->addButton(tr("&Skip"), QDialogButtonBox::ActionRole);
    SetControlId(m_skip, kSkipId);
    m_skip->setEnabled(skipAllowed);
    // Leaves without accept, so neither Quantity nor the chosen position is written.
    connect(m_skip, &QPushButton::clicked, this, [this] { EndDialog(kSkipId); });
    grid->addWidget(buttons, 4, 0, 1, 2);
}

void TShoppingListItemDlg::OnInitDialog() {
    setWindowTitle(ShoppingListAlias());
    // The key holds the two arguments of FindPart with a tab between them.
    const int tab = m_key.indexOf(QLatin1Char('\t'));
    const std::optional<ShopPart> part = ShopCatalogueNow().FindPart(m_key.left(tab), m_key.mid(tab + 1));
    m_positionAsked = false;
    if (part) {
        m_part->setText(part->FactNo + QLatin1Char(' ') + part->FormattedNumber + QStringLiteral("  ") +
                        part->Description + QLatin1Char(' ') + part->Spec);
        if (AskPosition && part->PositionKind >= 1 && m_position) {
            // The part's kind replaces the first character and the caller's choice digit is kept;
            // an empty code becomes the kind alone. This has to precede FillPositions, which picks
            // the choices by that character, and it changes the caller's code even if the dialog
            // is then cancelled.
            const QString kind = PositionKindChar(part->PositionKind);
            *m_position = kind + m_position->mid(1, 1);
            FillPositions(m_positions, *m_position);
            m_positions->show();
            m_positions->setEnabled(true);
            m_positionLabel->show();
            m_positionAsked = true;
        }
    }
    m_currentText->setText(FillPlaces(LoadText(45020), {QString::number(m_current, 'g', 17)}));
    // Read here and not in the constructor, so the caller can set Quantity in between.
    m_quantity->setText(QString::number(Quantity));
    TranslateDialogTexts(this);
}

void TShoppingListItemDlg::accept() {
    const std::optional<double> qty = ParseQuantity(m_quantity->text());
    // Bad input keeps the dialog open with the text selected. The check comes first so that the
    // chosen position and Quantity are written together or not at all.
    if (!qty) {
        ShowMessageBox(tr("Please enter a number."), MB_OK | MB_ICONEXCLAMATION);
        m_quantity->setFocus();
        m_quantity->selectAll();
        return;
    }
    if (m_positionAsked && m_position)
        *m_position = PositionCodeAfterChoice(*m_position, m_positions->currentIndex());
    Quantity = *qty;
    TScaledFontDlg::accept();
}

TSelectPositionDlg::TSelectPositionDlg(QWidget *parent, QString *position)
    : TScaledFontDlg(kTemplateId, parent), m_position(position) {
    SetControlId(this, kTemplateId);
    setWindowTitle(tr("Select Position"));
    auto *layout = new QVBoxLayout(this);
    m_positions = new QComboBox(this);
    SetControlId(m_positions, kPositionId);
    // The choices are fixed here by the code's first character, so the code must be set before
    // construction; a null pointer leaves just "None".
    FillPositions(m_positions, position ? *position : QString());
    layout->addWidget(m_positions);
    layout->addWidget(OkCancel(this));
    TranslateDialogTexts(this);
}

void TSelectPositionDlg::accept() {
    if (m_position)
        *m_position = PositionCodeAfterChoice(*m_position, m_positions->currentIndex());
    TScaledFontDlg::accept();
}
