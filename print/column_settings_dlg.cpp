/*
 * Lets the user set, for each user-defined field of the catalogue, whether its column shows and
 * its left position, width, font, alignment and header. The constructor builds every row and puts
 * defaults into the value arrays, which the caller may replace before the dialog is shown. The
 * first show copies the arrays into the controls through OnInitDialog, and accept() copies the
 * controls back. Row buttons and check boxes all go through OnRowCommand, which finds the row from
 * the control id. Confirmed captions are also kept in a global array for the next time.
 */
#include "print/column_settings_dlg.h"

#include "platform/message_box.h"
#include "print/catalogue_fields.h"
#include "print/choose_log_font.h"
#include "print/dialog_units.h"
#include "util/load_text.h"
#include "util/widgets/control_id.h"
#include "util/widgets/dialog_environment.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// Indexed by row and shared by all instances of the dialog. accept() fills the first array; both
// are read in OnInitDialog, where the first one wins.
std::array<QString, ColumnSettingsRows> UserFieldCaptions;
std::array<QString, ColumnSettingsRows> UserFieldDefaultCaptions;

namespace {
constexpr int kMaxText = 9;
constexpr int kOkId = IDOK;
constexpr int kCancelId = IDCANCEL;
} // namespace

// Steps left, centre, right and back to left. One character of `text` is compared with each whole
// loaded text, so those must be one character long to match. If they are "L", "C" and "R", "Left"
// gives "C". Text that matches none comes back unchanged.
QString NextAlignment(const QString &text) {
    const QString left = LoadText(41043), centre = LoadText(41044), right = LoadText(41045);
    const QString first = text.left(1);
    if (first == left)
        return centre;
    if (first == centre)
        return right;
    if (first == right)
        return left;
    return text;
}

TColumnSettingsDlg::TColumnSettingsDlg(QWidget *parent) : QDialog(parent) {
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowTitle(QStringLiteral("Columns Settings for User Defined Fields"));
    const DialogUnits du(this);
    setFixedSize(du.X(433), du.Y(234));

    auto *frame = new QFrame(this);
    SetControlId(frame, kFrameId);
    frame->setFrameShape(QFrame::Box);
    frame->setFrameShadow(QFrame::Sunken);
    frame->setGeometry(du.Rect(14, 27, 412, 159));
    frame->lower();
    const auto label = [&](const QString &text, int x, int y, int w) {
        auto *l = new QLabel(text, this);
        l->setGeometry(du.Rect(x, y, w, 8));
    };
    label(QStringLiteral("Left"), 176, 17, 30);
    label(QStringLiteral("Width"), 214, 17, 30);
    label(QStringLiteral("Header's Labelling"), 305, 17, 110);

    for (int i = 0; i < ColumnSettingsRows; ++i) {
        // Rows are 15 dialog units apart: row 0 starts at 31, row 3 at 31 + 45 = 76.
        const int y = 31 + 15 * i;
        const size_t r = size_t(i);
        m_show[r] = new QCheckBox(this);
        m_show[r]->setGeometry(du.Rect(24, y + 1, 140, 10));
        SetControlId(m_show[r], kFirstShowId + i);
        m_left[r] = new QLineEdit(this);
        m_left[r]->setGeometry(du.Rect(174, y, 26, 12));
        SetControlId(m_left[r], kFirstLeftId + i);
        m_width[r] = new QLineEdit(this);
        m_width[r]->setGeometry(du.Rect(212, y, 26, 12));
        SetControlId(m_width[r], kFirstWidthId + i);
        m_font[r] = new QPushButton(QStringLiteral("Font"), this);
        m_font[r]->setGeometry(du.Rect(250, y, 26, 12));
        // Keeps Enter in an edit field on the Ok button; an auto-default row button could take it
        // instead.
        m_font[r]->setAutoDefault(false);
        SetControlId(m_font[r], kFirstFontId + i);
        m_align[r] = new QPushButton(QStringLiteral("L"), this);
        m_align[r]->setGeometry(du.Rect(283, y, 11, 12));
        m_align[r]->setAutoDefault(false);
        SetControlId(m_align[r], kFirstAlignId + i);
        m_header[r] = new QLineEdit(this);
        m_header[r]->setGeometry(du.Rect(303, y, 119, 12));
        SetControlId(m_header[r], kFirstHeaderId + i);

        // The id carries the row: row 2 sends kFirstShowId + 2, and the handler subtracts the base
        // to get 2 again.
        connect(m_show[r], &QCheckBox::clicked, this, [this, i] { OnRowCommand(kFirstShowId + i); });
        connect(m_font[r], &QPushButton::clicked, this, [this, i] { OnRowCommand(kFirstFontId + i); });
        connect(m_align[r], &QPushButton::clicked, this, [this, i] { OnRowCommand(kFirstAlignId + i); });

        // Defaults for a caller that sets nothing. They are written here and not at show time, so
        // they cannot overwrite the caller's values.
        LeftTexts[r] = WidthTexts[r] = QStringLiteral("0");
        InitDefaultLogFont(Fonts[r]);
        Alignments[r] = LoadText(41043);
    }

    auto *line = new QFrame(this);
    SetControlId(line, kLineId);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(du.Rect(0, 196, 433, 2));

    auto *ok = new QPushButton(QStringLiteral("Ok"), this);
    ok->setGeometry(du.Rect(332, 206, 50, 14));
    ok->setDefault(true);
    SetControlId(ok, kOkId);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setGeometry(du.Rect(65, 206, 50, 14));
    cancel->setAutoDefault(false);
    SetControlId(cancel, kCancelId);
    connect(ok, &QPushButton::clicked, this, &TColumnSettingsDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &TColumnSettingsDlg::reject);
}

void TColumnSettingsDlg::setVisible(bool visible) {
    // Loading waits for the show so that values set after construction are seen. A repeated show
    // of a visible dialog does not load again, which would discard what the user typed; hiding
    // clears the flag, so the next show starts afresh from the arrays.
    if (visible && !m_initialised && !isVisible()) {
        m_initialised = true;
        OnInitDialog();
    } else if (!visible) {
        m_initialised = false;
    }
    QDialog::setVisible(visible);
}

void TColumnSettingsDlg::OnInitDialog() {
    const CatalogueFields cat = CurrentCatalogueFields();
    if (!cat.HasUserFields)
        return;
    // Fields beyond the last row are not offered. With fewer fields than rows, the spare rows are
    // hidden here and accept() leaves their values untouched.
    m_rows = std::min<int>(int(cat.UserFieldNames.size()), ColumnSettingsRows);
    for (int i = 0; i < ColumnSettingsRows; ++i) {
        const size_t r = size_t(i);
        const bool row = i < m_rows;
        for (QWidget *w : std::initializer_list<QWidget *>{m_show[r], m_left[r], m_width[r], m_font[r],
                                                           m_align[r], m_header[r]})
            w->setVisible(row);
        if (!row)
            continue;
        m_show[r]->setText(cat.UserFieldNames[i]);
        m_show[r]->setChecked(ShowFlags[r] == 1);
        // Called directly because setChecked() does not emit clicked(), the signal that otherwise
        // leads to EnableRow. Any flag other than 1 counts as not shown.
        EnableRow(i, ShowFlags[r] == 1);
        m_align[r]->setText(Alignments[r]);
        m_left[r]->setText(LeftTexts[r]);
        m_width[r]->setText(WidthTexts[r]);
        // The captions confirmed last win; a row with neither keeps what the caller gave it, else the
        // field's name.
        if (!UserFieldCaptions[r].isEmpty())
            HeaderTexts[r] = UserFieldCaptions[r];
        else if (!UserFieldDefaultCaptions[r].isEmpty())
            HeaderTexts[r] = UserFieldDefaultCaptions[r];
        else if (HeaderTexts[r].isEmpty())
            HeaderTexts[r] = cat.UserFieldNames[i];
        m_header[r]->setText(HeaderTexts[r]);
    }
    TranslateDialogTexts(this);
}

void TColumnSettingsDlg::EnableRow(int row, bool enabled) {
    // The check box is left out of the list on purpose of use: it must stay enabled, or a row
    // switched off could not be switched on again.
    const size_t r = size_t(row);
    for (QWidget *w :
         std::initializer_list<QWidget *>{m_left[r], m_width[r], m_font[r], m_align[r], m_header[r]})
        w->setEnabled(enabled);
}

void TColumnSettingsDlg::OnRowCommand(int id) {
    // The three id ranges must not overlap, since the first match wins. An id outside them is
    // ignored.
    if (id >= kFirstShowId && id < kFirstShowId + ColumnSettingsRows)
        OnShowCheck(id);
    else if (id >= kFirstFontId && id < kFirstFontId + ColumnSettingsRows)
        OnFont(id);
    else if (id >= kFirstAlignId && id < kFirstAlignId + ColumnSettingsRows)
        CycleAlignment(id);
}

void TColumnSettingsDlg::OnShowCheck(int id) {
    const int row = id - kFirstShowId;
    EnableRow(row, m_show[size_t(row)]->isChecked());
}

void TColumnSettingsDlg::OnFont(int id) {
    // The chosen font goes straight into Fonts, unlike the other settings, which wait in their
    // controls until accept(). Cancelling the font dialog leaves the entry as it was.
    ChooseLogFont(this, Fonts[size_t(id - kFirstFontId)]);
}

void TColumnSettingsDlg::CycleAlignment(int id) {
    QPushButton *button = m_align[size_t(id - kFirstAlignId)];
    // Only the button's text changes; it holds the state until accept() stores its first character
    // in Alignments.
    button->setText(NextAlignment(button->text()));
}

void TColumnSettingsDlg::accept() {
    for (int i = 0; i < m_rows; ++i) {
        const size_t r = size_t(i);
        ShowFlags[r] = m_show[r]->isChecked() ? 1 : 0;
        Alignments[r] = m_align[r]->text().left(1);
        // Texts are cut to nine characters without a message, and this includes a header prefilled
        // from a field name: "Description" is stored as "Descripti". Left and width are kept as
        // typed, with no check that they are numbers.
        LeftTexts[r] = m_left[r]->text().left(kMaxText);
        WidthTexts[r] = m_width[r]->text().left(kMaxText);
        HeaderTexts[r] = m_header[r]->text().left(kMaxText);
        // Kept for the next dialog, where it goes before the caller's header. A header the user
        // emptied is stored empty, so the next time the default caption or the field name is used.
        UserFieldCaptions[r] = HeaderTexts[r];
    }
    done(IDOK);
}

void TColumnSettingsDlg::reject() {
    // Escape arrives here as well as the Cancel button. The result is IDCANCEL and not
    // QDialog::Rejected, so callers should compare with the message box codes. The value arrays
    // are not written.
    done(IDCANCEL);
}
