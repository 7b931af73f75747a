/*
 * Shows the parts found by a PartSelectionScan in a sortable grid and lets the user pick one,
 * export the report as text or as a workbook, mail it or print it. The columns are settled first,
 * then the scan runs behind a progress window, and the grid fetches its cells on demand from the
 * rows the scan holds. The scan and its rows must therefore outlive the grid's row source, and the
 * grid's row count is reset before those rows go. The exports read back through the grid, so they
 * follow its row order and leave out the hidden key column. The picked part reaches the caller
 * through a process-wide key, not through the dialog's result.
 */
#include "dialogs/part_selection_dlg.h"

#include "data/catalogue.h"
#include "data/tables/part_table.h"
#include "data/tables/user_field_table.h"
#include "dialogs/dialog_services.h"
#include "dialogs/part_criteria_dlg.h"
#include "dialogs/report_services.h"
#include "platform/codepage.h"
#include "platform/file_writer.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/widgets/modal_dialog.h"
#include "platform/widgets/print_setup.h"
#include "util/load_text.h"
#include "util/mail/mail.h"
#include "util/text_helpers.h"
#include "util/widgets/browse_folder.h"
#include "util/widgets/control_id.h"
#include "util/widgets/dialog_environment.h"
#include "util/widgets/grid.h"
#include "util/widgets/progress_dlg.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPageLayout>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QVBoxLayout>

#include <xlsxwriter.h>

#include <climits>
#include <map>
#include <optional>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// Column widths are read from this profile section in SetupGrid and written back by SaveWidths;
// both must use the same section or the user's widths are lost.
const QString kSection = QStringLiteral("F");
const QColor kHighlightBack(0, 0, 127);
const QColor kEvenBack(225, 225, 225);
// The progress window is asked about Cancel at most this often; the answer comes well within 100 ms.
constexpr int kCancelPollMs = 20;
// While the run goes on, the rows found join the report on the screen at most this often.
constexpr int kShowRowsMs = 200;

// Fills only the first "%s", so nested calls fill the places from left to right. A text without a
// place comes back unchanged.
QString Arg(QString text, const QString &value) {
    const qsizetype at = text.indexOf(QLatin1String("%s"));
    if (at >= 0)
        text.replace(at, 2, value);
    return text;
}

// A folder a file can be created in (made when missing).
bool FolderWritable(const QString &folder) {
    // An empty folder is refused before mkpath, and a folder that cannot be made counts as not
    // writable.
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return false;
    // Creating a real file is the test, since permission flags do not tell about every read-only
    // medium. QTemporaryFile removes the probe when it goes out of scope.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral("XXXXXX.tmp")));
    return probe.open();
}

// A value written as a number: digits with an optional point and decimals, no leading zero (a code
// such as "00600" stays text), within what a double holds exactly.
bool IsNumberText(const QString &text) {
    // Both ends are anchored, so the whole text must fit: "0.50" and "-12" match, while "12.",
    // ".5" and "1,5" stay text. The expression is static so that it is compiled once, not for each
    // cell.
    static const QRegularExpression number(QStringLiteral("^-?(0|[1-9][0-9]{0,14})(\\.[0-9]{1,6})?$"));
    return number.match(text).hasMatch();
}

// Memory freed by a large report goes back to the system, not only to the allocator's free lists.
void ReleaseFreedMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace

// RunWithProgress clears this key and OnClick sets it. Picking a row and the Cancel button both
// end the dialog with IDOK, so after a run an empty key is what tells that no part was chosen.
// When the language choice is declined no run starts, and the key keeps its earlier value.
QString &ChosenPartKey() {
    static QString key;
    return key;
}

// Lives as long as the process, so the flags carry over from one report to the next.
// PrepareColumns resets them only when Description is included and the catalogue has the CatDict
// table.
DescriptionLanguageChoice &DescriptionLanguages() {
    static DescriptionLanguageChoice choice;
    return choice;
}

// The time goes down to the minute, so two calls within the same minute give the same name.
QString WorkbookName(const QDateTime &when) {
    // The old workbook format's ".XLS" becomes the format written now.
    return when.toString(QStringLiteral("yyyy-MM-dd-hh-mm ")) + LoadText(41518) + QStringLiteral(".xlsx");
}

// Reads five lines in fixed order, sender name and address, recipient name and address, subject,
// and takes all that follows as the body. Lines end with CR LF; a lone LF does not end one. With
// "A\r\nB", the first field gets "A" and reading goes on at 3, the second gets "B", and the other
// fields and the body stay empty.
MailSetup ReadMailSetup(const QByteArray &bytes) {
    MailSetup s;
    const QByteArray data = bytes.left(65535);
    qsizetype at = 0;
    QString *fields[5] = {&s.senderName, &s.senderAddress, &s.recipientName, &s.recipientAddress, &s.subject};
    for (int i = 0; i < 5; ++i) {
        const qsizetype end = data.indexOf("\r\n", at);
        const QByteArray line = end < 0 ? data.mid(at) : data.mid(at, end - at);
        *fields[i] = FromAnsi(line).left(i == 4 ? 511 : 259);
        // The data ended within the header lines: moving to the end makes the body empty instead
        // of repeating the last line there.
        if (end < 0) {
            at = data.size();
            break;
        }
        at = end + 2;
    }
    s.body = FromAnsi(data.mid(at));
    return s;
}

// The scan made here is a first one, so that m_scan is never null, not even in the destructor of a
// dialog that was never run. PrepareColumns replaces it once the languages are chosen.
TPartSelectionDlg::TPartSelectionDlg(QWidget *parent, PartCriteria &criteria)
    : TResizableDlg(kTemplateId, parent), m_criteria(criteria),
      m_scan(std::make_unique<PartSelectionScan>(criteria, DescriptionLanguages().flags)) {
    setWindowTitle(QStringLiteral("Parts Selection"));
    m_grid = new TSpread(this);
    SetControlId(m_grid, kGridId);
    auto *buttons = new QHBoxLayout;
    auto button = [&](int id, const char *text) {
        auto *b = new QPushButton(QString::fromLatin1(text), this);
        SetControlId(b, id);
        // Without this, QDialog would let Enter press one of these buttons while the focus is in
        // the grid.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    connect(button(kAsciiId, "Send to &ASCII file"), &QPushButton::clicked, this,
            [this] { WriteAsciiFile(nullptr); });
    connect(button(kMailId, "Send &Email"), &QPushButton::clicked, this, &TPartSelectionDlg::OnSendMail);
    connect(button(kXlsId, "Send to XLS"), &QPushButton::clicked, this, &TPartSelectionDlg::OnSendToXls);
    connect(button(kPrintId, "&Print"), &QPushButton::clicked, this, &TPartSelectionDlg::OnPrint);
    buttons->addStretch();
    connect(button(kSelectId, "&Select"), &QPushButton::clicked, this, &TPartSelectionDlg::OnSelect);
    // Leaves with IDOK as a picked row does, but without setting ChosenPartKey(). The widths are
    // saved here too, so that changes to them survive a report closed without a choice.
    connect(button(1, "&Cancel"), &QPushButton::clicked, this, [this] {
        SaveWidths();
        done(IDOK);
    });
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    connect(m_grid, &TSpread::Click, this, &TPartSelectionDlg::OnClick);
    // Moves the highlight along with the active cell. Leaving the header row, or going to a row
    // outside 1 to m_rowCount, changes nothing. The old row is restored before m_currentRow is
    // overwritten, since that is the only record of which row is highlighted.
    connect(m_grid, &TSpread::LeaveCell, this, [this](int, int oldRow, int, int newRow) {
        if (oldRow == 0 || newRow == -1 || newRow < 1 || newRow > m_rowCount)
            return;
        HighlightRow(m_currentRow, false);
        m_currentRow = newRow;
        HighlightRow(newRow, true);
    });
}

// The grid is a child widget and is deleted by the base class, after m_scan is already gone.
// Detaching the row source here keeps the model from asking a half-destroyed dialog for cells.
TPartSelectionDlg::~TPartSelectionDlg() {
    ReleaseRows();
}

// Grid column 1 is the hidden key, which is cell 0 of a stored row, and column 2 is the first
// report column, cell 1. The row is passed on as it comes, so it must be an index into
// SelectionRows, not a grid row number.
QString TPartSelectionDlg::SourceText(int row, int col) const {
    return m_scan->Rows().Cell(size_t(row), col - 1);
}

// The order matters: the grid loses its rows and its source before the stored rows are cleared, so
// it cannot ask for a row that is gone. Trimming comes last, when the blocks have been freed.
void TPartSelectionDlg::ReleaseRows() {
    m_grid->SetMaxRows(0);
    m_grid->Model()->SetRowSource(nullptr);
    m_rowCount = 0;
    m_currentRow = 0;
    m_scan->Rows().Clear();
    ReleaseFreedMemory();
}

// False means that the user declined the language choice; the scan and the grid are then left as
// they were. Otherwise a new scan is made, because the flags are given to its constructor.
bool TPartSelectionDlg::PrepareColumns() {
    DescriptionLanguageChoice &langs = DescriptionLanguages();
    if (m_criteria.partRows[PropDescription].include && CatalogueTableFlags.Has(CatDict)) {
        langs.flags.fill(0);
        langs.count = 1;
        // There are 16 language slots, so a language outside 0 to 15 is brought to the nearest
        // end: -1 gives 0 and 20 gives 15.
        const int slot = qBound(0, m_criteria.textLanguage, 15);
        langs.flags[size_t(slot)] = 1;
        if (!SelectReportLanguages(parentWidget(), langs.flags, &langs.count))
            return false;
    }
    m_scan = std::make_unique<PartSelectionScan>(m_criteria, langs.flags);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // SetupGrid takes its column count, headers and widths from the scan, so the scan's columns
    // must be made first.
    m_scan->SetupColumns();
    SetupGrid();
    QApplication::restoreOverrideCursor();
    return true;
}

// Runs the scan to its end without the report on the screen. A later DoModal finds m_prepared set
// and shows these rows without scanning again.
bool TPartSelectionDlg::Prepare() {
    if (!PrepareColumns())
        return false;
    RunWithProgress();
    ShowRows();
    m_prepared = true;
    return true;
}

// Without an earlier Prepare, only the columns are made here; the scan waits until the dialog is
// shown, and setVisible starts it. The flag is cleared afterwards as well, in case the dialog was
// never shown.
int TPartSelectionDlg::DoModal() {
    if (!m_prepared) {
        if (!PrepareColumns())
            return IDCANCEL;
        m_runWhenShown = true;
    }
    const int result = TResizableDlg::DoModal();
    m_runWhenShown = false;
    return result;
}

// Showing comes first, so that RunWithProgress finds the dialog visible and adds rows as they are
// found. The flag is cleared before the run, so another show while events are handled cannot start
// a second one.
void TPartSelectionDlg::setVisible(bool visible) {
    TResizableDlg::setVisible(visible);
    if (!visible || !m_runWhenShown)
        return;
    // The run goes on while the report is on the screen: its progress window, modal over the report,
    // is shown before anything else is handled, so that the report takes no input until the run ends.
    m_runWhenShown = false;
    RunWithProgress();
    ShowRows();
    m_prepared = true;
}

void TPartSelectionDlg::OnInitDialog() {
    TResizableDlg::OnInitDialog();
    TranslateDialogTexts(this);
    m_grid->setFocus();
}

void TPartSelectionDlg::SetupGrid() {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(ListLargeFonts() ? 14 : 11);
    m_grid->SetGridFont(font);
    m_grid->SetTextTip(true, 300);
    m_columnCount = m_scan->ColumnCount();
    m_grid->SetMaxCols(m_columnCount);
    m_grid->SetMaxRows(0);
    m_grid->SetRowHeightInPixels(-1, ListRowHeight());
    const auto &cols = m_scan->Columns();
    for (size_t i = 0; i < cols.size(); ++i) {
        // Grid columns count from 1 and the first is the hidden key, so report column 0 is grid
        // column 2.
        const int c = int(i) + 2;
        m_grid->SetData(c, 0, cols[i].header);
        m_grid->SetColWidthInPixels(c, ProfileGetInt(kSection, cols[i].widthKey, cols[i].defaultWidth));
    }
    m_grid->SetCellTypeRange(-1, -1, -1, -1, GridCellType::StaticText);
    m_grid->SetOddEvenRowColor(Qt::white, Qt::black, kEvenBack, Qt::black);
    m_grid->ShowCol(1, false);
    // Per-language Description columns in their languages' looks: font and text colour.
    for (size_t i = 0; i < cols.size(); ++i) {
        if (cols[i].languageSlot < 0)
            continue;
        m_grid->SetColFont(int(i) + 2, ReportLanguageFont(cols[i].languageSlot));
        m_grid->SetColFore(int(i) + 2, ReportLanguageColor(cols[i].languageSlot));
    }
    // Attached while the grid still has no rows, so nothing is fetched until the run adds some.
    m_grid->Model()->SetRowSource(this);
}

// Runs the scan with a step function that shows new rows, keeps the progress window alive and
// answers true to stop. Rows found before a stop stay in the report. For a dialog not on the
// screen, redraw is turned off here and back on in ShowRows, so the two must be called as a pair.
void TPartSelectionDlg::RunWithProgress() {
    ChosenPartKey().clear();
    m_grid->SetMaxRows(0);
    m_rowCount = 0;
    m_currentRow = 0;
    // A report on the screen shows its rows as they are found: the first screenful at once, then the
    // others a few times a second.
    const bool shown = isVisible();
    if (!shown)
        m_grid->SetRedraw(false);
    QElapsedTimer sinceShown;
    sinceShown.start();
    const int screenful = m_grid->VisibleRows();
    // A dialog that is not visible cannot carry the progress window, so its parent does, if it has
    // one.
    QWidget *owner = shown ? this : (parentWidget() ? parentWidget() : this);
    // The run owns its progress window; it may go with its owner while the run pumps events, and the
    // run then stops.
    std::optional<ModalDialog<TProgressDlg>> progress;
    QElapsedTimer poll;
    poll.start();
    bool created = false;
    bool stopped = false;
    auto step = [&](qint64 done) {
        // The window is made at the first step, so a scan that never calls step shows none.
        // Without a QApplication there is no window either, and the run then cannot be cancelled.
        if (!created) {
            created = true;
            if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
                progress.emplace();
                (*progress)->Create(owner);
                (*progress)->setWindowTitle(LoadText(41518));
                (*progress)->SetStatusText(LoadText(33128));
                (*progress)->SetTotal(int(std::min<qint64>(m_scan->PartCount(), INT_MAX)));
            }
        }
        (void)done;
        if (progress && *progress)
            (*progress)->SetCounterText(QString::number(m_scan->Rows().Size()));
        // A scan that starts over (another way of reading) starts the rows shown over too.
        if (shown && m_scan->Rows().Size() < size_t(m_rowCount)) {
            m_grid->SetMaxRows(0);
            m_rowCount = 0;
        }
        // Until the first screenful is there, each step with new rows shows them; after that they
        // wait for kShowRowsMs. With room for 30 rows and 12 shown, a 13th appears at once, while
        // a 31st waits until 200 ms have passed since the last update.
        if (shown && m_scan->Rows().Size() > size_t(m_rowCount) &&
            (m_rowCount < screenful || sinceShown.elapsed() >= kShowRowsMs)) {
            ShowFoundRows();
            sinceShown.restart();
        }
        if (!progress)
            return false;
        // The optional is set but the window it held is gone, so there is nothing left to cancel
        // with and the run ends. The test is repeated after Tick, because handling events can
        // close the window.
        if (!*progress)
            return stopped = true;
        (*progress)->Tick(); // may handle events, which may close the window with its owner
        if (!*progress)
            return stopped = true;
        // Tick runs at every step, but the Cancel check is held back to once per kCancelPollMs.
        if (poll.elapsed() < kCancelPollMs)
            return false;
        poll.restart();
        return stopped = (*progress)->CheckCancel();
    };
    m_scan->Run(step);
    // A list cut short says so: its title names the parts found before the run was stopped.
    if (m_title.isEmpty())
        m_title = windowTitle();
    // The title is always built from the one kept in m_title, so a second run does not add its
    // note to an earlier note.
    setWindowTitle(
        stopped ? m_title +
                      QStringLiteral(" - cut short: %1 parts found before Cancel").arg(m_scan->Rows().Size())
                : m_title);
    QApplication::beep();
}

// Adds only the difference: with 40 rows shown and 65 found, 25 are added. It never takes rows
// away, so a caller that starts over must first set the grid and m_rowCount to zero.
void TPartSelectionDlg::ShowFoundRows() {
    const int found = int(std::min<size_t>(m_scan->Rows().Size(), size_t(INT_MAX)));
    if (found > m_rowCount) {
        m_grid->Model()->AddSourceRows(found - m_rowCount);
        m_rowCount = found;
    }
}

// Starts again from zero rows, so the result is the same whether or not rows were already shown
// during the run. Column 2 is made active because column 1 is hidden.
void TPartSelectionDlg::ShowRows() {
    m_grid->SetMaxRows(0);
    m_rowCount = 0;
    m_currentRow = 0;
    ShowFoundRows();
    if (m_rowCount > 0) {
        m_grid->SetActiveCell(2, 1);
        m_currentRow = 1;
        HighlightRow(1, true);
    }
    m_grid->SetRedraw(true);
}

// Rows outside 1 to m_rowCount are ignored, so callers may pass m_currentRow while it is 0, as in
// an empty report.
void TPartSelectionDlg::HighlightRow(int row, bool on) {
    if (row < 1 || row > m_rowCount)
        return;
    // Off, the row takes its stripe and its columns' text colours again.
    if (on)
        m_grid->SetColorRange(1, row, m_columnCount, row, kHighlightBack, Qt::white);
    else
        m_grid->SetColorRange(1, row, m_columnCount, row, QColor(), QColor());
}

// A click on the header sorts the report; a click on a part row chooses that part and closes the
// dialog.
void TPartSelectionDlg::OnClick(int col, int row) {
    if (row == 0) {
        if (col < 1)
            return;
        HighlightRow(m_currentRow, false);
        // The clicked column becomes the first key and the two before it break ties; -1 marks an
        // unused place. From {-1, -1, -1}, a click on column 3 gives {3, -1, -1}, and then one on
        // column 5 gives {5, 3, -1}: sorted by 5, then by 3.
        m_sortKeys = {col, m_sortKeys[0], m_sortKeys[1]};
        GridSortKey keys[3];
        int n = 0;
        for (int k : m_sortKeys)
            if (k != -1)
                keys[n++] = {k, 1};
        if (m_rowCount > 1)
            m_grid->Sort(1, m_rowCount, keys, n);
        return;
    }
    if (row >= 1 && row <= m_rowCount) {
        // The key is read from the hidden column of the grid row, so it belongs to the part seen
        // there after sorting too. It must be taken before done() ends the dialog.
        ChosenPartKey() = m_grid->GetData(1, row);
        SaveWidths();
        done(IDOK);
    }
}

// Does the same as a click on the highlighted row; with no current row the button does nothing.
void TPartSelectionDlg::OnSelect() {
    if (m_currentRow < 1 || m_currentRow > m_rowCount)
        return;
    OnClick(1, m_currentRow);
}

void TPartSelectionDlg::SaveWidths() {
    const auto &cols = m_scan->Columns();
    for (size_t i = 0; i < cols.size(); ++i)
        ProfileWriteInt(kSection, cols[i].widthKey, m_grid->GetColWidthInPixels(int(i) + 2));
}

// Takes the texts from the grid rather than from the scan, so that the export has the rows in the
// order the user sorted them. Starting at column 2 leaves out the key.
std::vector<QStringList> TPartSelectionDlg::ExportRows() const {
    std::vector<QStringList> rows;
    rows.reserve(size_t(m_rowCount));
    for (int r = 1; r <= m_rowCount; ++r) {
        QStringList row;
        for (int c = 2; c <= m_columnCount; ++c)
            row << m_grid->GetData(c, r);
        rows.push_back(row);
    }
    return rows;
}

// Gives one width per report column for fixed-length text. With trim, it is the longest text found
// in the column, 0 for an empty report; without it, the width comes from the field sizes and does
// not depend on the rows.
std::vector<int> TPartSelectionDlg::ExportWidths(bool trim) const {
    const auto &cols = m_scan->Columns();
    std::vector<int> widths(cols.size(), 0);
    if (trim) {
        int language = 0;
        for (size_t i = 0; i < cols.size(); ++i) {
            for (int r = 1; r <= m_rowCount; ++r)
                widths[i] = std::max(widths[i], int(m_grid->GetData(int(i) + 2, r).size()));
            if (cols[i].languageSlot >= 0)
                language = std::max(language, widths[i]);
        }
        // The per-language Description columns share the widest of their widths: 12 and 20 both
        // become 20.
        for (size_t i = 0; i < cols.size(); ++i)
            if (cols[i].languageSlot >= 0)
                widths[i] = language;
        return widths;
    }
    auto *pcs = DialogTable<TPartTable>("TabPcs1");
    // The field sizes are taken less one, so a size of 16 gives 15 characters. Without the parts
    // table, 15 is used.
    const int partNo = pcs ? pcs->partNoSize - 1 : 15, descr = TPartCriteriaDlg::RowLimit(PropDescription),
              interno = pcs ? pcs->internoSize - 1 : 15;
    auto *user = DialogTable<TUserFieldTable>("TabUserFields");
    for (size_t i = 0; i < cols.size(); ++i) {
        switch (cols[i].property) {
        case PropManuf:
        case PropTopManuf:
            widths[i] = 4;
            break;
        case PropPartNo:
        case PropTopPartNo:
            widths[i] = partNo;
            break;
        case PropDescription:
        case PropTopDescription:
            widths[i] = descr;
            break;
        case PropSpecification:
            widths[i] = 30;
            break;
        case PropInternal:
            widths[i] = interno;
            break;
        // A user field takes its size from its own column. When the table or the column is
        // missing, the width stays 0, and the max keeps a size of 0 from giving -1.
        case -1:
            if (TTextBinder *b =
                    user ? user->Column(TUserFieldTable::FirstFieldColumn + cols[i].userField) : nullptr)
                widths[i] = std::max(0, b->Size() - 1);
            break;
        default:
            widths[i] = 1;
        }
    }
    return widths;
}

// False when the settings dialog is cancelled or the file cannot be written; only the second shows
// a message. outPath may be null and is set only after a successful write.
bool TPartSelectionDlg::WriteAsciiFile(QString *outPath) {
    ModalDialog<TAsciiExportDlg> dlg(this);
    if (dlg.DoModal() != IDOK)
        return false;
    // Refers into the dialog, so dlg has to stay alive until the file is written and its name
    // handed out.
    const AsciiExportSettings &s = dlg->settings;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const std::vector<int> widths = s.fixedLength ? ExportWidths(s.trim) : std::vector<int>();
    QApplication::restoreOverrideCursor();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QByteArray text = AsciiReportText(ExportRows(), s, widths);
    QApplication::restoreOverrideCursor();
    if (QString why; !WriteFileWhole(s.fileName, text, &why)) {
        ShowMessageBox(LoadText(49059) + QStringLiteral("\n\n") + FileNotWrittenText(s.fileName, why),
                       MB_OK | MB_ICONERROR);
        return false;
    }
    if (outPath)
        *outPath = s.fileName;
    return true;
}

// A column is numeric only if every filled cell is a number and at least one cell is filled. Empty
// cells do not count against it, but a single "A12" or "00600" makes the whole column text, so
// that one column never mixes both kinds.
bool TPartSelectionDlg::NumberColumn(int col) const {
    // Prices and other amounts live in the user fields; the catalogue's own columns are codes and words.
    const auto &columns = m_scan->Columns();
    if (col < 2 || size_t(col - 2) >= columns.size() || columns[size_t(col - 2)].userField < 0)
        return false;
    bool any = false;
    for (int r = 1; r <= m_rowCount; ++r) {
        const QString text = m_grid->GetData(col, r);
        if (text.isEmpty())
            continue;
        if (!IsNumberText(text))
            return false;
        any = true;
    }
    return any;
}

void TPartSelectionDlg::OnSendToXls() {
    const QString name = WorkbookName(QDateTime::currentDateTime());
    if (m_rowCount > kMaxWorkbookRows) {
        ShowMessageBox(LoadText(33132).replace(QLatin1String("%d"), QString::number(m_rowCount)),
                       MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // A data folder that cannot be written (a read-only catalogue) is told, and another one offered.
    QString folder = DataFolder();
    // The new choice is tested in the same way, so the loop ends only with a folder that took a
    // file, or with the user giving up.
    while (!FolderWritable(folder)) {
        const QString text = QStringLiteral("The data folder %1 cannot be written, so the report cannot be "
                                            "saved there.\n\nChoose another folder for it.")
                                 .arg(QDir::toNativeSeparators(folder));
        if (ShowMessageBox(text, MB_OKCANCEL | MB_ICONEXCLAMATION, QStringLiteral(" ")) != IDOK ||
            !BrowseForFolder(folder, this))
            return;
    }
    // The highlight is taken off only after the last early return, so each path from here reaches
    // the line that puts it back.
    HighlightRow(m_currentRow, false);
    ShowMessageBox(LoadText(33129), MB_OK | MB_ICONEXCLAMATION);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString path = QDir(folder).filePath(name);
    QString why;
    // The workbook is written under the temporary name handed to the function, which answers
    // whether it is complete; the reason for a failure comes back in why.
    const bool ok = WriteFileThrough(
        path,
        [&](const QString &temporary) {
            bool ok = false;
            if (lxw_workbook *wb = workbook_new(QFile::encodeName(temporary).constData())) {
                lxw_worksheet *ws = workbook_add_worksheet(wb, "Exported-from-Pelmora");
                ok = ws != nullptr;
                // Numbers keep the decimals they are shown with: one cell format per count of decimals.
                std::map<int, lxw_format *> numberFormats;
                // One format is made per count of decimals and shared by the cells that need it: 2
                // gives "0.00", 0 gives "0". The formats belong to the workbook and are released
                // with it.
                auto numberFormat = [&](int decimals) {
                    lxw_format *&f = numberFormats[decimals];
                    if (!f) {
                        f = workbook_add_format(wb);
                        const QByteArray pattern =
                            decimals > 0 ? "0." + QByteArray(decimals, '0') : QByteArray("0");
                        format_set_num_format(f, pattern.constData());
                    }
                    return f;
                };
                // Counts only the columns written, so a hidden one leaves no gap: with the key
                // hidden, grid column 2 becomes the sheet's first column.
                int sheetCol = 0;
                for (int c = 1; ok && c <= m_columnCount; ++c) {
                    if (m_grid->IsColHidden(c))
                        continue;
                    const bool numbers = NumberColumn(c);
                    for (int r = 0; r <= m_rowCount; ++r) {
                        const QString text = m_grid->GetData(c, r);
                        if (text.isEmpty())
                            continue;
                        // Row 0 is the header and is written as text even above numbers.
                        if (r > 0 && numbers) {
                            // The decimals are counted from the text: "12.50" has 5 characters
                            // with the point at 2, so 5 - 2 - 1 = 2 and the cell shows 12.50, not
                            // 12.5.
                            const qsizetype point = text.indexOf(QLatin1Char('.'));
                            worksheet_write_number(
                                ws, lxw_row_t(r), lxw_col_t(sheetCol), text.toDouble(),
                                numberFormat(point < 0 ? 0 : int(text.size() - point - 1)));
                        } else {
                            worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(sheetCol),
                                                   text.toUtf8().constData(), nullptr);
                        }
                    }
                    ++sheetCol;
                }
                // The close stands before the && so that it runs even after a failure: it writes
                // the file and also frees the workbook.
                ok = workbook_close(wb) == LXW_NO_ERROR && ok;
            }
            return ok;
        },
        &why, FileForm::Zip);
    QApplication::restoreOverrideCursor();
    if (ok) {
        QString text = LoadText(41517);
        // The inner call fills the first place with the file name, the outer one the second with
        // the folder.
        text = Arg(Arg(text, name), QDir::toNativeSeparators(folder));
        ShowMessageBox(text, MB_OK | MB_ICONINFORMATION | MB_TASKMODAL, QStringLiteral(" "));
    } else {
        ShowMessageBox(LoadText(41519) + QStringLiteral("\n\n") + FileNotWrittenText(path, why),
                       MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL, QStringLiteral(" "));
    }
    HighlightRow(m_currentRow, true);
}

void TPartSelectionDlg::OnSendMail() {
    ShowMessageBox(LoadText(49137), MB_OK | MB_ICONEXCLAMATION);
    QString path;
    if (!WriteAsciiFile(&path) || path.isEmpty())
        return;
    MailReportFile(FindFileNoCase(QDir(ShoppingListFolder()).filePath(QStringLiteral("EMAIL2.TXT"))), path);
}

// The title is taken from the window, so a list cut short says so on paper too, within the first
// 127 characters.
void TPartSelectionDlg::OnPrint() {
    const QString title = windowTitle().left(127);
    // The application's printer, or a PDF file when it writes one or none is installed.
    PrintOnAppPrinter(this, title, [this, &title](QPrinter &printer) {
        return m_grid->Print(&printer, title, QMarginsF(0.25, 0.25, 0.25, 0.25));
    });
}

// Sends the file as an attachment with the texts of the setup file. If that cannot be opened, the
// fields are empty and the message goes to SendMail without recipient, sender or subject.
void MailReportFile(const QString &setupFile, const QString &path) {
    MailSetup setup;
    QFile f(setupFile);
    if (f.open(QIODevice::ReadOnly))
        setup = ReadMailSetup(f.read(65535));
    MailMessage m;
    m.subject = setup.subject;
    m.body = setup.body;
    m.attachments = {path};
    if (!setup.recipientAddress.isEmpty())
        m.to = {{setup.recipientName, setup.recipientAddress}};
    if (!setup.senderAddress.isEmpty())
        m.from = {setup.senderName, setup.senderAddress};
    const int result = SendMail(m, true);
    // Success needs no message, and neither do a user's own abort or a failed logon. A missing
    // mail program has its own text; other results are looked up at 13000 plus the result.
    if (result == MailSuccess || result == MailUserAbort || result == MailLogonFailure)
        return;
    if (result == MailProgramMissing) {
        ShowMessageBox(FillPlaces(LoadText(49074), {MailProgram(true)}), MB_OK | MB_ICONERROR,
                       QStringLiteral(" "));
        return;
    }
    ShowMessageBox(LoadText(13000 + result) + QLatin1Char('\n') + path + QLatin1Char('\n'),
                   MB_OK | MB_ICONERROR, QStringLiteral(" "));
}
