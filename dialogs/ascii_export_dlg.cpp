/*
 * Turns report rows into the bytes of a text file and runs the dialog that picks the target file
 * and the layout. The dialog loads its settings from the profile when built, copies them into the
 * controls when it opens and reads them back on OK. They are saved only once the name has passed
 * the questions about overwriting and missing folders. Nothing here writes the report itself:
 * AsciiReportText returns the bytes. Separator, Delimiter and Spaces turn the stored modes into
 * strings and a count, so that delimited and fixed-length rows go through one loop.
 */
#include "dialogs/ascii_export_dlg.h"

#include "platform/app_globals.h"
#include "platform/codepage.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/widgets/modal_dialog.h"
#include "util/load_text.h"
#include "util/widgets/banded_paint.h"
#include "util/widgets/control_id.h"
#include "util/widgets/dialog_environment.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
const QString kSection = QStringLiteral("F");

// Fills the first "%s" of a loaded text by position, so a "%s" inside the argument, which may be a
// file name, is not replaced in turn. A text without the mark comes back unchanged.
QString Format1(int id, const QString &arg) {
    QString text = LoadText(id);
    const qsizetype at = text.indexOf(QStringLiteral("%s"));
    return at < 0 ? text : text.replace(at, 2, arg);
}
} // namespace

void AsciiExportSettings::Load() {
    fileName = ProfileGetString(kSection, QStringLiteral("FL"));
    fixedLength = ProfileGetInt(kSection, QStringLiteral("FO"), 0);
    separatorMode = ProfileGetInt(kSection, QStringLiteral("SP"), 0);
    delimiterMode = ProfileGetInt(kSection, QStringLiteral("DE"), 0);
    // Cut to one character, the same limit the edit fields and ReadControls keep, however long the
    // profile value is.
    otherSeparator = ProfileGetString(kSection, QStringLiteral("SO")).left(1);
    otherDelimiter = ProfileGetString(kSection, QStringLiteral("DO")).left(1);
    trim = ProfileGetInt(kSection, QStringLiteral("TR"), 0) != 0;
    spacesBetween = ProfileGetString(kSection, QStringLiteral("PF"));
}

void AsciiExportSettings::Save() const {
    ProfileWriteString(kSection, QStringLiteral("FL"), fileName);
    ProfileWriteInt(kSection, QStringLiteral("FO"), fixedLength);
    ProfileWriteInt(kSection, QStringLiteral("SP"), separatorMode);
    ProfileWriteInt(kSection, QStringLiteral("DE"), delimiterMode);
    ProfileWriteString(kSection, QStringLiteral("SO"), otherSeparator);
    ProfileWriteString(kSection, QStringLiteral("DO"), otherDelimiter);
    ProfileWriteInt(kSection, QStringLiteral("TR"), trim ? 1 : 0);
    ProfileWriteString(kSection, QStringLiteral("PF"), spacesBetween);
}

QString AsciiExportSettings::Separator() const {
    // Fixed-length rows take their shape from padding alone. The empty string lets AsciiReportText
    // append the separator without testing the mode.
    if (fixedLength)
        return {};
    return separatorMode == 0   ? QStringLiteral(",")
           : separatorMode == 1 ? QStringLiteral("\t")
                                : otherSeparator;
}

QString AsciiExportSettings::Delimiter() const {
    if (fixedLength)
        return {};
    // Mode 1 gives an empty string, so fields are written bare; a value other than 0 or 1 falls
    // through to the user's own character.
    return delimiterMode == 0 ? QStringLiteral("\"") : delimiterMode == 1 ? QString() : otherDelimiter;
}

// Blanks around the number are ignored: " 3 " gives 3, while "", "abc" and "-2" all give 0.
int AsciiExportSettings::Spaces() const {
    bool ok = false;
    const int n = spacesBetween.trimmed().toInt(&ok);
    return ok && n > 0 ? n : 0;
}

// Builds one line per row by wrapping each field in the delimiter and following it with the
// separator, the last field included. With commas and double quotes the row A, B becomes "A","B",
// and then CR LF. In fixed-length mode both strings are empty and padding takes their place: A, B
// with widths 3 and 2 and one blank between gives A, three blanks, B and one blank.
QByteArray AsciiReportText(const std::vector<QStringList> &rows, const AsciiExportSettings &s,
                           const std::vector<int> &widths) {
    const QString sep = s.Separator(), delim = s.Delimiter();
    const int spaces = s.fixedLength ? s.Spaces() : 0;
    QByteArray out;
    for (const QStringList &row : rows) {
        QString line;
        for (qsizetype c = 0; c < row.size(); ++c) {
            line += delim + row[c];
            if (s.fixedLength) {
                // A column beyond the end of widths counts as width 0, so its value is written
                // without padding.
                const int width = size_t(c) < widths.size() ? widths[size_t(c)] : 0;
                // Padding only ever adds: a value longer than its column is written whole and
                // pushes the rest of the line to the right.
                if (row[c].size() < width)
                    line += QString(width - row[c].size(), QLatin1Char(' '));
                line += QString(spaces, QLatin1Char(' '));
            }
            line += delim + sep;
        }
        // The loop puts the gap after each field, so the one behind the last field is taken off
        // again. The padding of that field stays, which keeps lines equally long when all values
        // fit.
        if (spaces > 0)
            line.chop(spaces);
        out += ToAnsi(line);
        out += "\r\n";
    }
    return out;
}

QString CompleteExportName(const QString &name) {
    QString n = name.trimmed();
    // Backslashes become slashes first, so the test below recognises a folder typed either way.
    // "report.txt" is placed in ProgramFolder, while "out\report.txt" becomes "out/report.txt" and
    // stays relative.
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!n.isEmpty() && !n.contains(QLatin1Char('/')))
        n = ProgramFolder + QLatin1Char('/') + n;
    return n;
}

TAsciiExportDlg::TAsciiExportDlg(QWidget *parent) : TScaledFontDlg(kTemplateId, parent) {
    setWindowTitle(QStringLiteral("Export to ASCII File"));
    settings.Load();
    auto id = [](QWidget *w, int n) {
        SetControlId(w, n);
        return w;
    };
    m_file = new QLineEdit(this);
    id(m_file, kFileId);
    auto *browse = new QPushButton(QStringLiteral("&Browse..."), this);
    id(browse, kBrowseId);
    // Keeps Browse from taking over the Enter key from OK when it has the focus.
    browse->setAutoDefault(false);
    // These two need no button group: radio buttons exclude each other among siblings, and the
    // layout below makes both children of the File Type box.
    m_delimited = new QRadioButton(QStringLiteral("Delimited Text"), this);
    m_fixed = new QRadioButton(QStringLiteral("Fixed Length Text"), this);
    id(m_delimited, kDelimitedId);
    id(m_fixed, kFixedId);
    const char *sepTexts[3] = {"Commas", "Tabs", "Other"};
    const char *delimTexts[3] = {"Dbl Quotes", "Nothing", "Other"};
    auto *sepGroup = new QButtonGroup(this), *delimGroup = new QButtonGroup(this);
    // Relies on each set of three ids being consecutive, Commas, Tabs, Other and Quotes, Nothing,
    // Other. The index i is also the mode number stored in the settings, so the order of the texts
    // must not change.
    for (int i = 0; i < 3; ++i) {
        m_sep[i] = new QRadioButton(QString::fromLatin1(sepTexts[i]), this);
        m_delim[i] = new QRadioButton(QString::fromLatin1(delimTexts[i]), this);
        id(m_sep[i], kCommasId + i);
        id(m_delim[i], kQuotesId + i);
        sepGroup->addButton(m_sep[i], i);
        delimGroup->addButton(m_delim[i], i);
    }
    m_otherSep = new QLineEdit(this);
    m_otherDelim = new QLineEdit(this);
    m_otherSep->setMaxLength(1);
    m_otherDelim->setMaxLength(1);
    id(m_otherSep, kOtherSepEditId);
    id(m_otherDelim, kOtherDelimEditId);
    m_trim = new QCheckBox(QStringLiteral("Trim Field"), this);
    id(m_trim, kTrimId);
    m_spaces = new QLineEdit(this);
    id(m_spaces, kSpacesId);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Target File:"), this), 0, 0);
    grid->addWidget(m_file, 0, 1, 1, 3);
    grid->addWidget(browse, 0, 4);
    auto *type = new TGroupBox(QStringLiteral("File Type"), this);
    auto *typeLayout = new QVBoxLayout(type);
    typeLayout->addWidget(m_delimited);
    typeLayout->addWidget(m_fixed);
    auto *sepBox = new TGroupBox(QStringLiteral("Separator"), this);
    auto *sepLayout = new QGridLayout(sepBox);
    auto *delimBox = new TGroupBox(QStringLiteral("Delimiter"), this);
    auto *delimLayout = new QGridLayout(delimBox);
    for (int i = 0; i < 3; ++i) {
        sepLayout->addWidget(m_sep[i], i, 0);
        delimLayout->addWidget(m_delim[i], i, 0);
    }
    sepLayout->addWidget(m_otherSep, 2, 1);
    delimLayout->addWidget(m_otherDelim, 2, 1);
    auto *fixedBox = new TGroupBox(QStringLiteral("Fixed Length"), this);
    auto *fixedLayout = new QGridLayout(fixedBox);
    fixedLayout->addWidget(m_trim, 0, 0, 1, 2);
    fixedLayout->addWidget(new QLabel(QStringLiteral("Space between"), this), 1, 0);
    fixedLayout->addWidget(m_spaces, 1, 1);
    grid->addWidget(type, 1, 0, 1, 2);
    grid->addWidget(fixedBox, 1, 2, 1, 3);
    grid->addWidget(sepBox, 2, 0, 1, 2);
    grid->addWidget(delimBox, 2, 2, 1, 3);
    auto *box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    SetControlId(box->button(QDialogButtonBox::Ok), 1);
    SetControlId(box->button(QDialogButtonBox::Cancel), 2);
    connect(box, &QDialogButtonBox::accepted, this, &TAsciiExportDlg::accept);
    connect(box, &QDialogButtonBox::rejected, this, &TAsciiExportDlg::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(box);

    connect(browse, &QPushButton::clicked, this, &TAsciiExportDlg::OnBrowse);
    // Uses clicked, not toggled, so only the user's choice runs this and not the setChecked call
    // in OnInitDialog.
    connect(m_delimited, &QRadioButton::clicked, this, [this] {
        settings.fixedLength = 0;
        EnableForMode();
    });
    connect(m_fixed, &QRadioButton::clicked, this, [this] {
        settings.fixedLength = 1;
        EnableForMode();
    });
    // toggled also fires when OnInitDialog sets the box, but then it just writes back the value
    // that came from the settings.
    connect(m_trim, &QCheckBox::toggled, this, [this](bool on) {
        settings.trim = on;
        EnableForMode();
    });
}

// Copies the settings into the controls. As they were loaded in the constructor and are public, a
// caller can still change them before the dialog opens.
void TAsciiExportDlg::OnInitDialog() {
    m_file->setText(settings.fileName);
    (settings.fixedLength ? m_fixed : m_delimited)->setChecked(true);
    // Profile values can be any number, and the bound keeps the index inside the three buttons: a
    // stored 7 selects Other.
    m_sep[qBound(0, settings.separatorMode, 2)]->setChecked(true);
    m_delim[qBound(0, settings.delimiterMode, 2)]->setChecked(true);
    m_otherSep->setText(settings.otherSeparator);
    m_otherDelim->setText(settings.otherDelimiter);
    m_trim->setChecked(settings.trim);
    m_spaces->setText(settings.spacesBetween);
    EnableForMode();
    TranslateDialogTexts(this);
}

// Works from settings.fixedLength rather than the radio buttons, so the click handlers set that
// field before calling it.
void TAsciiExportDlg::EnableForMode() {
    const bool fixed = settings.fixedLength != 0;
    for (int i = 0; i < 3; ++i) {
        m_sep[i]->setEnabled(!fixed);
        m_delim[i]->setEnabled(!fixed);
    }
    m_otherSep->setEnabled(!fixed);
    m_otherDelim->setEnabled(!fixed);
    m_trim->setEnabled(fixed);
    // The gap goes between fixed-length fields trimmed or not, so its edit is open in that mode.
    m_spaces->setEnabled(fixed);
}

// The counterpart of OnInitDialog. It changes the settings in memory only; the profile is left
// alone until accept calls Save, so Cancel stores nothing.
void TAsciiExportDlg::ReadControls() {
    settings.fileName = m_file->text();
    settings.fixedLength = m_fixed->isChecked() ? 1 : 0;
    for (int i = 0; i < 3; ++i) {
        if (m_sep[i]->isChecked())
            settings.separatorMode = i;
        if (m_delim[i]->isChecked())
            settings.delimiterMode = i;
    }
    settings.otherSeparator = m_otherSep->text().left(1);
    settings.otherDelimiter = m_otherDelim->text().left(1);
    settings.trim = m_trim->isChecked();
    settings.spacesBetween = m_spaces->text();
}

void TAsciiExportDlg::OnBrowse() {
    QString filter = LoadText(45170);
    // "Text Files (*.txt)|*.txt|All Files (*.*)|*.*||" as Qt filters.
    const QStringList parts = filter.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    QStringList filters;
    for (qsizetype i = 0; i < parts.size(); i += 2)
        filters << parts[i];
    ModalDialog<QFileDialog> dlg(this, QString(), m_file->text());
    dlg->setAcceptMode(QFileDialog::AcceptSave);
    dlg->setDefaultSuffix(QStringLiteral("txt"));
    dlg->setNameFilters(filters);
    if (dlg.exec() == QDialog::Accepted && !dlg->selectedFiles().isEmpty())
        m_file->setText(dlg->selectedFiles().first());
}

// Closes the dialog only when the name can be used. Each early return leaves it open with the
// profile untouched, so the user can correct the name or press Cancel.
void TAsciiExportDlg::accept() {
    ReadControls();
    const QString name = CompleteExportName(settings.fileName);
    if (name.isEmpty()) {
        m_file->setFocus();
        return;
    }
    const QFileInfo info(name);
    if (info.exists()) {
        if (ShowMessageBox(Format1(45045, QDir::toNativeSeparators(name)),
                           MB_YESNO | MB_ICONQUESTION | MB_TASKMODAL) != IDYES)
            return;
    } else if (!info.dir().exists()) {
        // Absolute even when the name is relative, so that the walk up through its parents ends at
        // an existing folder or at the root.
        const QString folder = info.absolutePath();
        if (ShowMessageBox(Format1(45030, folder), MB_YESNO | MB_ICONQUESTION, LoadText(45041)) != IDYES)
            return;
        // From the outermost missing folder inwards; the message names the one that could not be made.
        QStringList missing;
        // With C:/a present and C:/a/b/c wanted, f goes from C:/a/b/c to C:/a/b and stops at C:/a,
        // which leaves b before c in the list. The inner break ends the walk at a root, which is
        // its own parent and would otherwise loop forever.
        for (QString f = folder; !f.isEmpty() && !QFileInfo::exists(f); f = QFileInfo(f).path()) {
            missing.prepend(f);
            if (QFileInfo(f).path() == f)
                break;
        }
        for (const QString &f : missing) {
            // mkdir makes a single level and needs the parent to exist, hence the order of the
            // list. When one fails, the folders already made stay.
            if (!QDir().mkdir(f)) {
                ShowMessageBox(Format1(49054, f), MB_OK | MB_ICONERROR, LoadText(45041));
                return;
            }
        }
    }
    // The completed name replaces the typed one, so the caller and the next Load both get the
    // folder as well.
    settings.fileName = name;
    settings.Save();
    TScaledFontDlg::accept();
}
