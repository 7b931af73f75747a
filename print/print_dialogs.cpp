/*
 * Builds the two print question dialogs in code and carries their answers. The caller sets public
 * members, OnInitDialog copies them into the widgets, and accept copies the widgets back before
 * the base class closes the dialog; Cancel goes to reject, which copies nothing. Both dialogs
 * share the file box and the button row made by the helpers here. In the confirm dialog the layout
 * choice runs through the LayoutChoiceHost side, whose handlers get the dialog itself and change
 * it through ShowCodeBoxes and RefreshControls.
 */
#include "print/print_dialogs.h"

#include "platform/message_box.h"
#include "platform/widgets/print_setup.h"
#include "print/field_list.h"
#include "print/print_layout.h"
#include "util/load_text.h"
#include "util/widgets/banded_paint.h"
#include "util/widgets/control_id.h"
#include "util/widgets/dialog_environment.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

constexpr int kPrintToFileId = TConfirmPrintDlg::kPrintToFileId;

// Returns the widget with its own type, so creating, numbering and storing a control fit in one
// expression.
template <class T> T *Id(int id, T *widget) {
    SetControlId(widget, id);
    return widget;
}

// "Print to File (PDF)", checked when the application's printer writes a file (no printer installed,
// or chosen in Printer Setup).
QCheckBox *PrintToFileBox(QDialog *dialog) {
    auto *box = Id(kPrintToFileId, new QCheckBox(QStringLiteral("Print to File (PDF)"), dialog));
    box->setChecked(AppPrinterPrintsToFile());
    return box;
}

// "Printer &Setup", "&Ok" and "&Cancel" under the dialog's controls.
QHBoxLayout *Buttons(QDialog *dialog, QCheckBox *toFile) {
    auto *row = new QHBoxLayout;
    auto *setup = Id(101, new QPushButton(QStringLiteral("Printer &Setup"), dialog));
    // The box is read again only when the setup reports true; otherwise a tick set by hand stays.
    // toFile is captured by value, so the box must exist before this row is built.
    QObject::connect(setup, &QPushButton::clicked, dialog, [dialog, toFile] {
        if (ShowPrintSetup(dialog))
            toFile->setChecked(AppPrinterPrintsToFile());
        dialog->activateWindow();
    });
    auto *ok = Id(IDOK, new QPushButton(QStringLiteral("&Ok"), dialog));
    ok->setDefault(true);
    auto *cancel = Id(IDCANCEL, new QPushButton(QStringLiteral("&Cancel"), dialog));
    // QDialog::accept is virtual, so Ok reaches the dialog's own accept() and its values are
    // stored before closing.
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    row->addWidget(setup);
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

} // namespace

// "forms" and "a.ldi" give "forms/a.ldi". An empty folder gives "/a.ldi", which ApplyLayoutChoice
// splits back into an empty folder and the name.
QString LayoutPathText(const QString &folder, const QString &name) {
    return folder + QLatin1Char('/') + name;
}

TPrintNotesDlg::TPrintNotesDlg(QWidget *parent) : TScaledFontDlg(kTemplateId, parent) {
    setWindowTitle(QStringLiteral("Print Notes"));
    m_current = Id(kCurrentPageId, new QRadioButton(QStringLiteral("Current Page"), this));
    m_all = Id(kAllPagesId, new QRadioButton(QStringLiteral("All pages"), this));
    // The button ids 0 and 1 agree with Choice, though accept reads the buttons directly.
    auto *group = new QButtonGroup(this);
    group->addButton(m_current, 0);
    group->addButton(m_all, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_current);
    layout->addWidget(m_all);
    m_toFile = PrintToFileBox(this);
    layout->addWidget(m_toFile);
    layout->addLayout(Buttons(this, m_toFile));
}

// Any Choice other than 1 selects the current page.
void TPrintNotesDlg::OnInitDialog() {
    TranslateDialogTexts(this);
    (Choice == 1 ? m_all : m_current)->setChecked(true);
}

void TPrintNotesDlg::accept() {
    Choice = m_all->isChecked() ? 1 : 0;
    PrintToFile = m_toFile->isChecked();
    TScaledFontDlg::accept();
}

// The mode is just stored here. Which controls show is settled in OnInitDialog, after the caller
// has had a chance to fill in Checks and DrawingCount.
TConfirmPrintDlg::TConfirmPrintDlg(QWidget *parent, int mode)
    : TScaledFontDlg(kTemplateId, parent), m_mode(mode) {
    setWindowTitle(QStringLiteral("Confirm To Print"));
    ShownLayoutName = LoadText(45067);
    UseDefaults = false;
    // The order must follow Check, because one index picks the label, the m_checks slot and the
    // control id: 2 gives "Print Manufacturer Code", ManufacturerCode and 2112.
    static const char *const labels[] = {"Print Parts List",
                                         "Print Drawing",
                                         "Print Manufacturer Code",
                                         "Print Internal No",
                                         "Specification in a separate column",
                                         "Maximize Drawing"};
    auto *options = new TGroupBox(QStringLiteral("Options"), this);
    auto *box = new QVBoxLayout(options);
    for (int i = 0; i < 6; ++i) {
        m_checks[size_t(i)] = Id(kFirstCheckId + i, new QCheckBox(QString::fromLatin1(labels[i]), options));
        box->addWidget(m_checks[size_t(i)]);
    }
    m_allDrawings = Id(kAllDrawingsId, new QCheckBox(QStringLiteral("Print All Drawings"), options));
    box->addWidget(m_allDrawings);
    // clicked comes from the user and not from setChecked, so RefreshControls can set the box
    // without running this again. The box is read once more after OnPrintDrawing so that
    // PrintDrawing matches what it shows by then.
    connect(m_checks[Drawing], &QCheckBox::clicked, this, [this] {
        PrintDrawing = m_checks[Drawing]->isChecked();
        OnPrintDrawing(*this);
        PrintDrawing = m_checks[Drawing]->isChecked();
    });

    m_useDefaults = Id(kUseDefaultsId, new QCheckBox(QStringLiteral("Use Default Values"), this));
    m_useDefaults->setVisible(false);
    m_useDefaults->setEnabled(false);
    // UseDefaults still holds its value from before the click when the handler is called.
    connect(m_useDefaults, &QCheckBox::clicked, this, [this] { OnUseDefaultValues(*this); });
    m_layoutText = Id(kLayoutTextId, new QLabel(this));
    m_layoutText->setAlignment(Qt::AlignCenter);
    m_layoutText->setWordWrap(true);
    m_selectLayout = Id(kSelectLayoutId, new QPushButton(QStringLiteral("Select a layout file"), this));
    m_selectLayout->setVisible(false);
    m_selectLayout->setEnabled(false);
    connect(m_selectLayout, &QPushButton::clicked, this, [this] { OnSelectLayoutFile(*this); });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(options);
    layout->addWidget(m_useDefaults);
    layout->addWidget(m_layoutText);
    layout->addWidget(m_selectLayout);
    m_toFile = PrintToFileBox(this);
    layout->addWidget(m_toFile);
    layout->addLayout(Buttons(this, m_toFile));
}

// Visibility and enabling change together, while the checked state is left alone; accept relies on
// this for hidden boxes.
void TConfirmPrintDlg::Show(QWidget *control, bool shown) {
    control->setVisible(shown);
    control->setEnabled(shown);
}

void TConfirmPrintDlg::ShowCodeBoxes(bool shown) {
    Show(m_checks[ManufacturerCode], shown);
    Show(m_checks[InternalNumber], shown);
}

// Checks[Drawing] is kept in step with PrintDrawing. The other option boxes are not touched, so
// ticks already made there survive a layout change.
void TConfirmPrintDlg::RefreshControls() {
    m_useDefaults->setChecked(UseDefaults);
    m_layoutText->setText(ShownLayoutName);
    m_checks[Drawing]->setChecked(PrintDrawing);
    Checks[Drawing] = PrintDrawing ? 1 : 0;
}

void TConfirmPrintDlg::OnInitDialog() {
    Show(m_allDrawings, false);
    if (m_mode == 0) {
        for (Check c : {PartsList, Drawing, Maximize})
            Show(m_checks[c], true);
        Show(m_checks[SeparateSpecification], false);
        m_checks[InternalNumber]->setText(FieldListInternalAlias());
        ShownLayoutName = LayoutPathText(LayoutFolder, LayoutFileName);
        // An empty name or either fixed text stands for the default layout. The French text goes
        // through fromUtf8 because its accented letter takes more than one byte in UTF-8.
        if (LayoutFileName.isEmpty() || LayoutFileName == QLatin1String("Layout File: [Default Values]") ||
            LayoutFileName == QString::fromUtf8("Mise en page: [Valeurs par défaut]")) {
            UseDefaults = true;
            ShownLayoutName = LayoutFileName;
            // The two code columns can be chosen with the default layout and are hidden when a
            // layout file is named.
            ShowCodeBoxes(true);
        } else {
            UseDefaults = false;
            ShowCodeBoxes(false);
        }
        if (DrawingCount > 1)
            Show(m_allDrawings, true);
        Show(m_useDefaults, true);
        Show(m_selectLayout, true);
    } else if (m_mode == 2) {
        // The two code boxes are left out of this list and so stay visible in mode 2.
        for (Check c : {PartsList, Drawing, SeparateSpecification, Maximize})
            Show(m_checks[c], false);
        m_checks[InternalNumber]->setText(FieldListInternalAlias());
    } else if (m_mode == 3) {
        for (QCheckBox *check : m_checks)
            Show(check, false);
    }
    // Translation comes before the values: the layout label gets its text afterwards, so accept
    // reads back the string that was set.
    TranslateDialogTexts(this);
    for (int i = 0; i < 6; ++i)
        m_checks[size_t(i)]->setChecked(Checks[size_t(i)] != 0);
    m_allDrawings->setChecked(AllDrawings != 0);
    // Checks is the caller's input, so PrintDrawing is derived from it and not the other way
    // round.
    PrintDrawing = Checks[Drawing] != 0;
    m_useDefaults->setChecked(UseDefaults);
    m_layoutText->setText(ShownLayoutName);
}

void TConfirmPrintDlg::accept() {
    // Every value is exchanged, hidden boxes included, so a hidden option comes back unchanged.
    for (int i = 0; i < 6; ++i)
        Checks[size_t(i)] = m_checks[size_t(i)]->isChecked() ? 1 : 0;
    AllDrawings = m_allDrawings->isChecked() ? 1 : 0;
    UseDefaults = m_useDefaults->isChecked();
    ShownLayoutName = m_layoutText->text();
    PrintToFile = m_toFile->isChecked();
    TScaledFontDlg::accept();
}
