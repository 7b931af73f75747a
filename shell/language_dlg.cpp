/*
 * Offers the catalogue's languages as radio buttons, check boxes or font buttons, and the
 * interface language files as a list. The language dialogs create a control for each of the 16
 * slots and show those the catalogue uses, so a control's id less the first id is the language's
 * index. Results go through the caller's pointers in accept(), which leaves the caller's selection
 * alone on Cancel; the interface dialog leaves its choice in Chosen instead. Fonts are the
 * exception: they are written straight into the shared LanguageFonts table.
 */
#include "shell/language_dlg.h"

#include "data/lookups.h"
#include "platform/app_globals.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/widgets/modal_dialog.h"
#include "shell/list_fonts.h"
#include "shell/options_record.h"
#include "shell/view_customization.h"
#include "util/load_text.h"
#include "util/widgets/control_id.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFontDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

PELMORA_SERVICE_DEFINE(LanguageFontChooser)

namespace {

// Red goes into the lowest byte, the reverse of the usual RGB order: red 255, green 128, blue 0
// gives 0x0080FF, or 33023. ColorFromColorRef is the way back.
int ToColorRef(const QColor &c) {
    return c.red() | (c.green() << 8) | (c.blue() << 16);
}

// Members without a counterpart here, such as CharSet and Quality, keep the values they had in lf.
// The weight is reduced to 700 or 400.
void ToLogFont(const QFont &font, LogFont &lf) {
    lf.FaceName = font.family().left(31);
    // pixelSize() is -1 for a font set in points, which is then converted at 96 dots per inch: 12
    // points become a height of -16.
    if (font.pixelSize() > 0)
        lf.Height = -font.pixelSize();
    else
        lf.Height = -qRound(font.pointSizeF() * 96.0 / 72.0);
    lf.Weight = font.bold() ? 700 : 400;
    lf.Italic = font.italic() ? 1 : 0;
    lf.Underline = font.underline() ? 1 : 0;
    lf.StrikeOut = font.strikeOut() ? 1 : 0;
}

// The font common dialog has no colour: the colour is asked for after the font.
bool ChooseFontAndColour(QWidget *parent, LogFont &font, int &colour) {
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, CreateFontIndirect(font), parent);
    if (!ok)
        return false;
    ModalDialog<QColorDialog> pick(ColorFromColorRef(colour), parent);
    const bool picked = pick.exec() == QDialog::Accepted;
    if (!pick)
        return false; // went with its parent
    // Cancel in the colour dialog keeps the old colour but still takes the font. Nothing is
    // written before this point, so the earlier returns leave both values unchanged.
    const QColor c = picked ? pick->selectedColor() : QColor();
    ToLogFont(chosen, font);
    if (c.isValid())
        colour = ToColorRef(c);
    return true;
}

// accept and reject are virtual, so connecting the QDialog versions still runs the override of the
// dialog passed in.
QDialogButtonBox *AddButtons(QDialog *dlg, QLayout *layout) {
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dlg);
    SetControlId(buttons->button(QDialogButtonBox::Ok), IDOK);
    SetControlId(buttons->button(QDialogButtonBox::Cancel), IDCANCEL);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dlg, &QDialog::reject);
    layout->addWidget(buttons);
    return buttons;
}

// These dialogs are narrower than their titles: the window manager would cut the title short. Room
// for the title and the frame's icon and buttons.
void KeepTitleWhole(QDialog *dlg) {
    const QFont title = QApplication::font("QMdiSubWindowTitleBar");
    dlg->setMinimumWidth(QFontMetrics(title).horizontalAdvance(dlg->windowTitle()) + 120);
}

// One control per language slot; those of the catalogue's languages get their names and show.
template <class Button> void AddLanguageButtons(QWidget *dlg, QGridLayout *grid, int firstId, int column) {
    // Unused slots get hidden, disabled controls, so a lookup by id finds a control for each slot.
    // With three languages and a first id of 2150, 2150 to 2152 show and 2153 to 2165 stay hidden.
    const int count = CatalogueLanguageCount();
    for (int k = 0; k < LanguageSlotCount; ++k) {
        auto *b = new Button(dlg);
        SetControlId(b, firstId + k);
        grid->addWidget(b, k, column);
        const bool used = k < count;
        b->setVisible(used);
        b->setEnabled(used);
        if (used)
            b->setText(CatalogueLanguageName(k));
    }
}

// Returns -1 when nothing is checked; SelectionResult turns that into language 0.
int CheckedIndex(QWidget *dlg, int firstId) {
    for (int k = 0; k < LanguageSlotCount; ++k)
        if (auto *b = FindControl<QAbstractButton>(dlg, firstId + k); b && b->isChecked())
            return k;
    return -1;
}

void CheckIndex(QWidget *dlg, int firstId, int k) {
    if (auto *b = FindControl<QAbstractButton>(dlg, firstId + k))
        b->setChecked(true);
}

// An index beyond the catalogue's languages, as left by a selection made for another catalogue,
// also falls back to the first language.
int SelectionResult(int chosen) {
    return chosen >= 0 && chosen < CatalogueLanguageCount() ? chosen : 0;
}

} // namespace

int CatalogueLanguageCount() {
    return std::min<int>(int(DataLanguages().size()), LanguageSlotCount);
}

// k is a position in the catalogue's language list, not the language's own number: the number
// found there selects the text, so number 3 reads text 1603.
QString CatalogueLanguageName(int k) {
    const QList<int> &languages = DataLanguages();
    if (k < 0 || k >= languages.size())
        return {};
    const QString name = LoadText(1600 + languages[k]);
    return name.isEmpty() ? QString::number(languages[k]) : name; // a language the table does not name
}

bool CommonFontDialogs::ChooseFont(QWidget *parent, LogFont &font, int &colour) {
    return ChooseFontAndColour(parent, font, colour);
}

// TLanguageDlg

TLanguageDlg::TLanguageDlg(QWidget *parent, int *selection) : QDialog(parent), m_selection(selection) {
    setWindowTitle(QStringLiteral("Language"));
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    AddLanguageButtons<QRadioButton>(this, grid, kFirstRadioId, 0);
    layout->addLayout(grid);
    AddButtons(this, layout);
    // The width is measured after the texts are translated, since the title may have changed by
    // then.
    TranslateWindowTexts(this);
    KeepTitleWhole(this);
    // A stored index past the catalogue's languages checks a hidden button; unless the user picks
    // another, accept() then returns 0.
    if (m_selection)
        CheckIndex(this, kFirstRadioId, *m_selection);
}

int TLanguageDlg::exec() {
    // Caption is set after construction, so the title and the width that depends on it are settled
    // here, just before the dialog runs.
    if (!Caption.isEmpty()) {
        setWindowTitle(Caption.left(127));
        KeepTitleWhole(this);
    }
    return QDialog::exec();
}

void TLanguageDlg::accept() {
    if (m_selection)
        *m_selection = SelectionResult(CheckedIndex(this, kFirstRadioId));
    QDialog::accept();
}

// TLanguageFontDlg

TLanguageFontDlg::TLanguageFontDlg(QWidget *parent, int *selection)
    : QDialog(parent), m_selection(selection) {
    setWindowTitle(QStringLiteral("Language and font selection"));
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    AddLanguageButtons<QRadioButton>(this, grid, kFirstRadioId, 0);
    AddLanguageButtons<QPushButton>(this, grid, kFirstFontButtonId, 1);
    for (int k = 0; k < LanguageSlotCount; ++k) {
        auto *b = FindControl<QPushButton>(this, kFirstFontButtonId + k);
        // Replaces the language name that AddLanguageButtons put on the button; the radio button
        // beside it already shows that name.
        b->setText(QStringLiteral("Font"));
        // With auto-default on, Enter would press a focused Font button instead of OK.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, k] { ChooseFont(k); });
    }
    layout->addLayout(grid);
    AddButtons(this, layout);
    TranslateWindowTexts(this);
    KeepTitleWhole(this);
    if (m_selection)
        CheckIndex(this, kFirstRadioId, *m_selection);
}

void TLanguageFontDlg::ChooseFont(int k) {
    if (k < 0 || k >= LanguageSlotCount)
        return;
    // The reference points into the shared table, so a font accepted here stays even if the
    // language dialog is then cancelled.
    LanguageFont &slot = LanguageFonts[k];
    Service<LanguageFontChooser>::Get().ChooseFont(this, slot.Font, slot.Colour);
}

void TLanguageFontDlg::accept() {
    if (m_selection)
        *m_selection = SelectionResult(CheckedIndex(this, kFirstRadioId));
    QDialog::accept();
}

// TUiLanguageDlg

TUiLanguageDlg::TUiLanguageDlg(QWidget *parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Languages"));
    auto *layout = new QVBoxLayout(this);
    m_list = new QListWidget(this);
    SetControlId(m_list, kListId);
    layout->addWidget(m_list);
    AddButtons(this, layout);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);

    // Row 0 is a text and no file; the rows after it are file names cut at the first dot, so
    // GERMAN.MDB is listed as GERMAN.
    m_list->addItem(LoadText(1600));
    const QDir lang(FindFileNoCase(ProgramFolder + QStringLiteral("/LANG")));
    // The file search's own order, the extension matched whatever its case.
    const QStringList files = lang.entryList({QStringLiteral("*.MDB")}, QDir::Files, QDir::NoSort);
    for (const QString &file : files)
        m_list->addItem(file.section(QLatin1Char('.'), 0, 0));

    const QString stored = ProfileGetString(QStringLiteral("Location"), QStringLiteral("UI_Lang"), {})
                               .section(QLatin1Char('.'), 0, 0);
    // An empty entry is skipped because any row's text starts with an empty string, which would
    // select row 0.
    if (!stored.isEmpty()) {
        for (int i = 0; i < m_list->count(); ++i) {
            if (m_list->item(i)->text().startsWith(stored, Qt::CaseInsensitive)) {
                m_list->setCurrentRow(i);
                break;
            }
        }
    }
    TranslateWindowTexts(this);
}

void TUiLanguageDlg::accept() {
    QListWidgetItem *item = m_list->currentItem();
    // Chosen stays empty when no row is selected, and the caller takes that as no change.
    Chosen = item && item->isSelected() ? item->text() : QString();
    QDialog::accept();
}

// TSelectLanguagesDlg

TSelectLanguagesDlg::TSelectLanguagesDlg(QWidget *parent, int *flags, int *count, int mode)
    : QDialog(parent), m_flags(flags), m_count(count) {
    // Mode 0 ticks the current language alone. In other modes the current language is unticked and
    // disabled, and the other languages start from the caller's flags.
    setWindowTitle(QStringLiteral("Select languages"));
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    AddLanguageButtons<QCheckBox>(this, grid, kFirstCheckId, 0);
    layout->addLayout(grid);
    AddButtons(this, layout);
    TranslateWindowTexts(this);

    // Cleared here because accept() only adds to it; Cancel therefore leaves 0.
    if (m_count)
        *m_count = 0;
    const int current = Options ? Options->UL : 0;
    const int n = CatalogueLanguageCount();
    for (int k = 0; k < n; ++k) {
        auto *b = FindControl<QCheckBox>(this, kFirstCheckId + k);
        if (mode == 0) {
            b->setChecked(k == current);
        } else if (k == current) {
            b->setChecked(false);
            b->setEnabled(false);
        } else {
            b->setChecked(m_flags && m_flags[k] != 0);
        }
    }
}

// All 16 flags are written, those of hidden slots as 0. Ticking languages 1 and 3 gives flags 0,
// 1, 0, 1, 0 and so on, and a count of 2.
void TSelectLanguagesDlg::accept() {
    for (int k = 0; k < LanguageSlotCount; ++k) {
        auto *b = FindControl<QCheckBox>(this, kFirstCheckId + k);
        const bool ticked = b && b->isChecked();
        if (m_flags)
            m_flags[k] = ticked ? 1 : 0;
        if (ticked && m_count)
            ++*m_count;
    }
    QDialog::accept();
}
