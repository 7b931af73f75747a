/*
 * Collects top levels and assemblies in a grid, explodes them into one PartPropTable and delivers
 * the resulting rows to the screen, an ASCII file or a mail. OK first leads to Run; with display
 * on, the same grid turns into the result view, and the next OK saves its layout and closes the
 * window. In that view the cell texts come from m_shown through SourceText, so the vector has to
 * stay unchanged and alive while the grid uses it. The temporary database is opened before the
 * explosions and closed once the rows have been taken from it.
 */
#include "dialogs/index_of_parts_dlg.h"

#include "data/catalogue.h"
#include "data/lookups.h"
#include "data/shared_tables.h"
#include "data/tables/assy_table.h"
#include "data/tables/product_table.h"
#include "dialogs/dialog_services.h"
#include "dialogs/explosion.h"
#include "dialogs/index_of_parts.h"
#include "dialogs/search_dlg.h"
#include "dialogs/top_level_select_dlg.h"
#include "platform/file_writer.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/running_work.h"
#include "platform/widgets/modal_dialog.h"
#include "util/load_text.h"
#include "util/widgets/control_id.h"
#include "util/widgets/dialog_environment.h"
#include "util/widgets/grid.h"
#include "util/widgets/status_window.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFile>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Profile section of the three option switches. The section after it holds the widths of the
// result columns under their numbers, 1 to 10.
const QString kOptions = QStringLiteral("TD1");
const QString kWidths = QStringLiteral("TC1");
constexpr int kCellMax = 32;

// Gives the same form, manufacturer tab number, that AddRow builds for the record it wants to
// place, so the two can be compared directly.
QString RowKey(TSpread *grid, int row) {
    return grid->GetData(1, row) + QLatin1Char('\t') + grid->GetData(2, row);
}

// The texts of a column with the most characters (within a few of the longest).
class ColumnTexts {
public:
    // Keeps texts at most kSlack characters shorter than the longest so far, because a slightly
    // shorter text can still be wider in pixels. With a longest of 20, a text of 16 stays and one
    // of 15 is dropped; when one of 25 arrives, those under 21 are removed.
    void Offer(const QString &text) {
        const qsizetype n = text.size();
        if (n + kSlack < m_longest)
            return;
        if (n > m_longest) {
            m_longest = n;
            std::erase_if(m_texts, [&](const QString &t) { return t.size() + kSlack < n; });
        }
        // A duplicate would measure the same, and the cap of kKept texts bounds the work Widest
        // has to do.
        if (m_texts.size() < kKept && std::find(m_texts.begin(), m_texts.end(), text) == m_texts.end())
            m_texts.push_back(text);
    }
    int Widest(const QFontMetrics &metrics) const {
        int w = 0;
        for (const QString &t : m_texts)
            w = qMax(w, metrics.horizontalAdvance(t));
        return w;
    }

private:
    static constexpr qsizetype kSlack = 4;
    static constexpr size_t kKept = 64;
    qsizetype m_longest = 0;
    std::vector<QString> m_texts;
};

QString DescriptionOf(const QString &descr, const QString &spec) {
    return DescriptionAndSpec(descr, spec);
}

} // namespace

// The three quantity and assembly options are read from the profile here. They and the caller's
// presets reach the check boxes in OnInitDialog, so values set between construction and opening
// still count.
TPartsIndexDlg::TPartsIndexDlg(QWidget *parent) : TScaledFontDlg(kTemplateId, parent) {
    setWindowTitle(QStringLiteral("Index of parts"));
    SetControlId(this, kTemplateId);
    noAssemblies = ProfileGetInt(kOptions, QStringLiteral("N"), 0) != 0;
    cumulative = ProfileGetInt(kOptions, QStringLiteral("Q"), 0) != 0;
    cumulativeByTopLevel = ProfileGetInt(kOptions, QStringLiteral("QT"), 0) != 0;

    m_grid = new TSpread(this);
    SetControlId(m_grid, kGridId);
    m_grid->setMinimumSize(640, 220);
    auto button = [this](int id, const char *text) {
        auto *b = new QPushButton(QString::fromLatin1(text), this);
        SetControlId(b, id);
        // Otherwise a button that gets the focus would become the default one and take Enter away
        // from OK.
        b->setAutoDefault(false);
        return b;
    };
    auto check = [this](int id, const char *text) {
        auto *c = new QCheckBox(QString::fromLatin1(text), this);
        SetControlId(c, id);
        return c;
    };
    m_topLevel = button(kTopLevelId, "Select &Top Level");
    m_assembly = button(kAssemblyId, "Select an &Assembly");
    const char *selTexts[3] = {"All &Parts", "Parts with Type", "Parts with Manufacturer Type"};
    auto *group = new QButtonGroup(this);
    // The index i is also the value that ReadControls stores in selection.
    for (int i = 0; i < 3; ++i) {
        m_selection[i] = new QRadioButton(QString::fromLatin1(selTexts[i]), this);
        SetControlId(m_selection[i], kSelectionIds[i]);
        group->addButton(m_selection[i], i);
    }
    m_noAssemblies = check(kNoAssembliesId, "Do &not include assemblies");
    m_cumulative = check(kCumulativeId, "&Cumulative Quantity");
    m_byTopLevel = check(kByTopLevelId, "&Cumulative by Top Level");
    m_display = check(kDisplayId, "&Display on screen");
    m_ascii = check(kAsciiId, "&Send to ASCII file");
    m_mail = check(kMailId, "Send &Email");
    m_ok = button(IDOK, "&OK");
    m_ok->setDefault(true);
    m_cancel = button(IDCANCEL, "&Cancel");

    auto *side = new QVBoxLayout;
    side->addWidget(m_topLevel);
    side->addWidget(m_assembly);
    side->addSpacing(8);
    for (QRadioButton *r : m_selection)
        side->addWidget(r);
    side->addSpacing(8);
    for (QCheckBox *c : {m_noAssemblies, m_cumulative, m_byTopLevel})
        side->addWidget(c);
    side->addSpacing(8);
    for (QCheckBox *c : {m_display, m_ascii, m_mail})
        side->addWidget(c);
    side->addStretch();
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(m_ok);
    bottom->addWidget(m_cancel);
    auto *top = new QHBoxLayout;
    top->addWidget(m_grid, 1);
    top->addLayout(side);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(bottom);

    connect(m_topLevel, &QPushButton::clicked, this, &TPartsIndexDlg::OnSelectTopLevel);
    connect(m_assembly, &QPushButton::clicked, this, &TPartsIndexDlg::OnSelectAssembly);
    // Uses clicked, which setChecked does not emit, so WriteControls can set the boxes without
    // moving the focus.
    for (QCheckBox *c : {m_display, m_ascii, m_mail})
        connect(c, &QCheckBox::clicked, this, [this] { m_grid->setFocus(); });
    connect(m_ok, &QPushButton::clicked, this, &TPartsIndexDlg::accept);
    connect(m_cancel, &QPushButton::clicked, this, &TPartsIndexDlg::reject);

    m_grid->SetMaxCols(5);
    m_grid->SetMaxRows(0);
    m_grid->ShowRowHeaders(false);
    // Text numbers of the headings. They go into grid row 0; the data rows count from 1.
    const int headers[5] = {45077, 46125, 46126, 45160, 46219};
    for (int c = 0; c < 5; ++c)
        m_grid->SetData(c + 1, 0, LoadText(headers[c]));
}

// The grid is a child widget and is destroyed after this class's own members. Its row source is
// therefore taken away here, or a late read would reach SourceText when m_shown is already gone.
TPartsIndexDlg::~TPartsIndexDlg() {
    m_grid->SetMaxRows(0);
    m_grid->Model()->SetRowSource(nullptr);
}

// The row counts from 0 but the column from 1: row 0, column 2 is the second cell of the first
// result row. Outside the stored rows the text is null.
QString TPartsIndexDlg::SourceText(int row, int col) const {
    return row >= 0 && size_t(row) < m_shown.size() ? m_shown[size_t(row)].value(col - 1) : QString();
}

void TPartsIndexDlg::OnInitDialog() {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(ListLargeFonts() ? 14 : 11);
    m_grid->SetGridFont(font);
    m_grid->SetTextTip(true, 300);
    // Covers rows that AddRow put in before the dialog was opened.
    for (int r = 1; r <= m_grid->GetMaxRows(); ++r)
        m_grid->SetRowHeightInPixels(r, ListRowHeight());
    const int w = qMax(m_grid->viewport()->width(), 600);
    // The fifth column takes what rounding leaves over. For w = 600 the widths are 50, three times
    // 137, and 139.
    const int first = w / 12, middle = (w - w / 12) / 4;
    m_grid->SetColWidthInPixels(1, first);
    for (int c = 2; c <= 4; ++c)
        m_grid->SetColWidthInPixels(c, middle);
    m_grid->SetColWidthInPixels(5, qMax(20, w - first - 3 * middle));
    WriteControls();
    m_grid->setFocus();
    TranslateDialogTexts(this);
}

void TPartsIndexDlg::WriteControls() {
    // A preset outside 0 to 2 checks the nearest button, and ReadControls then brings a valid
    // number back.
    m_selection[qBound(0, selection, 2)]->setChecked(true);
    m_noAssemblies->setChecked(noAssemblies);
    m_cumulative->setChecked(cumulative);
    m_byTopLevel->setChecked(cumulativeByTopLevel);
    m_display->setChecked(display);
    m_ascii->setChecked(asciiFile);
    m_mail->setChecked(eMail);
}

void TPartsIndexDlg::ReadControls() {
    for (int i = 0; i < 3; ++i)
        if (m_selection[i]->isChecked())
            selection = i;
    noAssemblies = m_noAssemblies->isChecked();
    cumulative = m_cumulative->isChecked();
    cumulativeByTopLevel = m_byTopLevel->isChecked();
    display = m_display->isChecked();
    asciiFile = m_ascii->isChecked();
    eMail = m_mail->isChecked();
}

// The flag makes AddRow look in SSE instead of PRODUCT and is cleared at once, so that a following
// AddRow reads PRODUCT again.
void TPartsIndexDlg::AddAssemblyRow(const QString &key) {
    m_addingAssembly = true;
    AddRow(key);
    m_addingAssembly = false;
}

void TPartsIndexDlg::AddRow(const QString &key) {
    QString factNo, number, descr, spec;
    // Cuts the key after its second field, so a key with a further tab and field still finds the
    // record by manufacturer and number.
    const QString k = key.section(QLatin1Char('\t'), 0, 1);
    if (m_addingAssembly) {
        if (!TabSse1 || !TabSse1->dbseek(k, 0, 0) || !TabSse1->ReadRecord())
            return;
        factNo = TabSse1->FactNo();
        number = TabSse1->AssyNo();
        descr = TabSse1->Text(3);
        spec = TabSse1->Text(4);
    } else {
        if (!TabProduct1 || !TabProduct1->dbseek(k, 0, 0) || !TabProduct1->ReadRecord())
            return;
        factNo = TabProduct1->Text(1);
        number = TabProduct1->Text(2);
        descr = TabProduct1->Text(3);
        spec = TabProduct1->Text(4);
    }
    // The rows stay in ascending order of the UTF-8 bytes of their keys, built from the fields of
    // the record found. With A 10 and A 30 listed, A 20 gets at = 2; a key greater than the last
    // one keeps at = m_rowCount + 1.
    const QByteArray wanted = (factNo + QLatin1Char('\t') + number).toUtf8();
    int at = m_rowCount + 1;
    for (int r = 1; r <= m_rowCount; ++r) {
        const QByteArray have = RowKey(m_grid, r).toUtf8();
        if (have == wanted)
            return;
        if (have > wanted) {
            at = r;
            break;
        }
    }
    // The grid gets its additional row first; InsRow is needed only when the new place lies before
    // the present end.
    m_grid->SetMaxRows(m_rowCount + 1);
    if (at <= m_rowCount)
        m_grid->InsRow(at);
    ++m_rowCount;
    m_grid->SetData(1, at, factNo);
    m_grid->SetData(2, at, number);
    m_grid->SetData(3, at, DescriptionOf(descr, spec));
    // Manufacturer and number are locked because Run explodes by them. Serial and model, the next
    // two columns, are the user's entry.
    for (int c = 1; c <= 3; ++c) {
        m_grid->SetCellType(c, at, GridCellType::StaticText);
        m_grid->SetLock(c, at, true);
    }
    for (int c = 4; c <= 5; ++c) {
        m_grid->SetData(c, at, QString());
        m_grid->SetCellType(c, at, GridCellType::Edit);
        m_grid->SetLock(c, at, false);
    }
    m_grid->SetRowHeightInPixels(at, ListRowHeight());
}

void TPartsIndexDlg::OnSelectTopLevel() {
    // Without a single PRODUCT record there is nothing to choose from, so the whole dialog ends
    // after the message.
    if (!TabProduct1 || !TabProduct1->recfirst()) {
        ShowMessageBox(LoadText(45189), MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL, QStringLiteral(" "));
        done(IDCANCEL);
        return;
    }
    ModalDialog<TSelectTopLevelsDlg> dlg(this);
    dlg.DoModal();
    if (!dlg)
        return; // went with its parent
    m_grid->setFocus();
}

void TPartsIndexDlg::OnSelectAssembly() {
    if (!TabSse1 || !TabSse1->recfirst()) {
        ShowMessageBox(LoadText(45005), MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL, QStringLiteral(" "));
        done(IDCANCEL);
        return;
    }
    SearchRequest request;
    request.manufacturer = CurrentManufacturer().left(5);
    request.target = 1;
    QString key, revision;
    if (TRunSearchDlg(this, &key, &revision, &request, nullptr, nullptr) == 1)
        AddAssemblyRow(key);
    m_grid->setFocus();
}

// OK has two meanings. Until results are on screen it starts a run, which normally leaves the
// window open; after that it saves the layout and closes. A run without display leaves
// m_resultsShown false, so the next OK runs the same list again.
void TPartsIndexDlg::accept() {
    if (m_resultsShown) {
        SaveResultLayout();
        TScaledFontDlg::accept();
        return;
    }
    Run();
}

void TPartsIndexDlg::Run() {
    ReadControls();
    if (m_rowCount == 0) {
        ShowMessageBox(LoadText(45088), MB_OK | MB_ICONEXCLAMATION, LoadText(45054));
        return;
    }
    AsciiExportSettings settings;
    // A mail needs a file to attach, so Send Email alone also asks for the export options and
    // writes the file.
    const bool toFile = asciiFile || eMail;
    if (toFile) {
        // When exportOptions is set it takes the place of the dialog. A cancel in either ends the
        // run before the grid or a table has been touched.
        const bool ok = exportOptions ? exportOptions(this, settings) : [&] {
            ModalDialog<TAsciiExportDlg> dlg(this);
            const bool accepted = dlg.DoModal() == IDOK;
            if (!dlg)
                return false; // went with its parent
            settings = dlg->settings;
            return accepted;
        }();
        if (!ok)
            return;
        m_fileName = settings.fileName;
    }

    // The report's work: the status window stays painted while it runs, and a close of the program waits
    // for its end.
    RunningWork work;
    ModalDialog<StatusWindow> status(this, true);
    status->Create();
    status->setWindowTitle(LoadText(45054));
    status->SetLine(1, LoadText(45125));
    status->PumpWithin(work);

    PartPropTable table;
    // A failure here closes the dialog with IDOK instead of going back to the list.
    if (!table.CreateTempDatabase()) {
        status.reset();
        done(IDOK);
        return;
    }
    table.selection = selection;
    table.noAssemblies = noAssemblies;
    table.cumulativeByTopLevel = cumulativeByTopLevel;
    // By top level implies cumulative: with only that box checked, both flags of the table are
    // set.
    table.cumulative = cumulative || cumulativeByTopLevel;
    for (int r = 1; r <= m_rowCount; ++r) {
        const QString factNo = m_grid->GetData(1, r), number = m_grid->GetData(2, r);
        // Serial and model are cut to 32 characters before they enter the explosion.
        const QString serial = m_grid->GetData(4, r).left(kCellMax),
                      model = m_grid->GetData(5, r).left(kCellMax);
        status->SetLine(4, QStringLiteral("%1   %2").arg(factNo, number));
        status->SetLine(6, m_grid->GetData(3, r));
        // Unlike RowKey, this key ends in a tab: manufacturer A and number 10 give A, tab, 10,
        // tab.
        table.ExplodeAssembly(factNo + QLatin1Char('\t') + number + QLatin1Char('\t'), factNo, number, serial,
                              model, 1, 1);
    }
    // Taken after the loop, so it holds what the explosions of the whole list added to the one
    // table.
    const std::vector<PartPropRow> rows = table.Rows();
    // Tested before ShowResultScreen empties the grid, so the user keeps the list and can change
    // it and run again.
    if (rows.empty()) {
        status.reset();
        ShowMessageBox(LoadText(45100), MB_OK | MB_ICONEXCLAMATION, QStringLiteral(" "));
        table.CloseTempDatabase();
        return;
    }

    if (display)
        ShowResultScreen();
    // The file is made whole in memory and written at the end: a failed write keeps the old file.
    QByteArray file;
    // Selection 0 writes no type field to the file.
    const bool typed = selection != 0;
    // Trim has an effect only together with fixed length; a delimited file ignores it.
    const bool fixed = settings.fixedLength != 0, trimmed = fixed && settings.trim;
    IndexDescriptions descriptions;
    // Know comes first so that ReadAll queries only the keys still missing. The result of ReadAll
    // needs no check, because Of reads a missing text by itself.
    descriptions.Know(table.PartTexts());
    descriptions.ReadAll(rows);
    std::vector<QStringList> cells;
    cells.reserve(rows.size());
    if (display) {
        m_grid->SetRedraw(false);
        m_shown.clear();
        m_shown.reserve(rows.size());
    }
    // The longest texts of each result column, measured afterwards for the widths the profile does not
    // hold: the widest text is among the longest, and measuring every cell would cost more than the rest.
    std::vector<ColumnTexts> longest(display ? kIndexColumns : 0);
    // The headings compete for the width like any cell, which is why ShowResultScreen has to set
    // them first. Without display the vector is empty and nothing is offered.
    for (int c = 0; c < int(longest.size()); ++c)
        longest[size_t(c)].Offer(m_grid->GetData(c + 1, 0));
    // The parents and top levels repeat from row to row: each column keeps its last number shown.
    auto lastShown = [] {
        return [number = QString(), factNo = QString(), shown = QString()](const QString &no,
                                                                           const QString &fact) mutable {
            // The null test covers the first call, when an empty number and manufacturer would
            // equal the initial ones. Parents P1, P1, P2 of one manufacturer are formatted twice,
            // not three times.
            if (shown.isNull() || no != number || fact != factNo) {
                number = no;
                factNo = fact;
                shown = FormatByTemplate(no, fact);
            }
            return shown;
        };
    };
    // Two calls make two separate memories; with a shared one, parent and top level would displace
    // each other on each row.
    auto parentNumber = lastShown(), topNumber = lastShown();
    int n = 0;
    for (const PartPropRow &row : rows) {
        ++n;
        // True for rows 64, 128 and so on: the status window is served without slowing down each
        // row.
        if ((n & 63) == 0)
            status->Pump();
        QStringList c = IndexResultCells(row, descriptions);
        if (display) {
            // On screen the numbers read as the makers write them; the file keeps them as stored.
            QStringList shown = trimmed ? c : std::move(c);
            // The cells could be moved out of c unless a trimmed file is wanted, because the other
            // two file forms are built from row. Indexes 1, 4 and 6 are the part, parent and top
            // level numbers.
            shown[1] = FormatByTemplate(row.partNo, row.factNo);
            shown[4] = parentNumber(row.parentNo, row.parentFactNo);
            shown[6] = topNumber(row.topNo, row.topFactNo);
            for (int col = 0; col < kIndexColumns; ++col)
                longest[size_t(col)].Offer(shown[col]);
            m_shown.push_back(std::move(shown));
        }
        // These two forms can be written row by row. The trimmed one has to wait for the widths of
        // whole columns, so its cells are collected below.
        if (toFile && !trimmed)
            file += (fixed ? IndexFixedLine(row, descriptions, typed, PartPropTable::PartNumberWidth())
                           : IndexDelimitedLine(row, descriptions, typed, settings.Separator(),
                                                settings.Delimiter()));
        if (trimmed)
            cells.push_back(std::move(c));
    }
    if (display) {
        const QFontMetrics metrics(m_grid->font());
        std::vector<int> widest(kIndexColumns, 0);
        for (int c = 0; c < kIndexColumns; ++c)
            widest[size_t(c)] = longest[size_t(c)].Widest(metrics);
        FitResultColumns(widest);
        // Row -1 is passed instead of looping over the rows. Column 4, the quantity, is the one
        // left unlocked.
        for (int col = 1; col <= kIndexColumns; ++col)
            m_grid->SetLock(col, -1, col != 4);
        // The source is attached when m_shown is complete, since the number of rows announced next
        // is its size.
        m_grid->Model()->SetRowSource(this);
        m_grid->Model()->AddSourceRows(int(m_shown.size()));
        m_grid->SetRedraw(true);
        // From here on the count means result rows, no longer the list of items to explode.
        m_rowCount = n;
    }
    if (trimmed) {
        status->SetLine(2, LoadText(45149));
        status->SetLine(4, m_fileName);
        status->SetLine(6, LoadText(45002));
        QApplication::setOverrideCursor(Qt::WaitCursor);
        file += IndexTrimmedText(cells, settings.Spaces());
        QApplication::restoreOverrideCursor();
    }
    status.reset();
    // The rows are shown from memory: the result screen is painted before PARTPROP is written.
    if (display)
        m_grid->viewport()->repaint();
    // PARTPROP is written before the ASCII file, so a file that cannot be written does not lose
    // the table.
    table.WriteTable();
    table.CloseTempDatabase();
    // Returning on failure also skips the mail, which could otherwise carry a file left from an
    // earlier run.
    if (QString why; toFile && !WriteFileWhole(m_fileName, file, &why)) {
        ShowMessageBox(LoadText(49060).replace(QStringLiteral("%s"), m_fileName) + QStringLiteral("\n\n") +
                           FileNotWrittenText(m_fileName, why),
                       MB_OK | MB_ICONEXCLAMATION, QStringLiteral(" "));
        return;
    }
    if (eMail)
        SendMailWithAttachment(this, m_fileName);
}

void TPartsIndexDlg::ShowResultScreen() {
    // Switches OK from running to saving and closing.
    m_resultsShown = true;
    for (QWidget *w : std::initializer_list<QWidget *>{m_topLevel, m_display, m_ascii, m_mail, m_assembly,
                                                       m_noAssemblies, m_cumulative, m_byTopLevel})
        w->hide();
    // Disabled but not hidden, so the window still shows which selection the result belongs to.
    for (QRadioButton *r : m_selection)
        r->setEnabled(false);
    // Leaves OK as the button to close with, and OK stores the widths and options.
    m_cancel->setEnabled(false);
    setWindowTitle(LoadText(45054));
    // The input rows go before the columns get their new meaning. Run has read them by now.
    m_grid->SetMaxRows(0);
    m_grid->SetMaxCols(kIndexColumns);
    const int headers[kIndexColumns] = {45194, 45119, 45026, 46236, 45110, 45025, 45074, 45024, 45160, 46219};
    for (int c = 0; c < kIndexColumns; ++c)
        m_grid->SetData(c + 1, 0, LoadText(headers[c]));
    const int w = qMax(m_grid->viewport()->width(), 600);
    // Eight columns get u, and t and r share the rest, so the defaults add up to w. For w = 1000,
    // u is 117 and t and r are 32 each.
    const int u = int(w * 0.11764705882352941), t = (w - 8 * u) / 2, r = w - 8 * u - t;
    const int defaults[kIndexColumns] = {t, u, u, r, u, u, u, u, u, u};
    for (int c = 0; c < kIndexColumns; ++c)
        m_grid->SetColWidthInPixels(c + 1, ProfileGetInt(kWidths, QString::number(c + 1), defaults[c]));
    // Without a type selection the first column is both narrowed to 0 and hidden.
    if (selection == 0)
        m_grid->SetColWidthInPixels(1, 0);
    m_grid->ShowCol(1, selection != 0);
}

// A column whose width the user did not keep is as wide as its widest text (headings included), within
// bounds that keep a long description from pushing the others out of sight.
void TPartsIndexDlg::FitResultColumns(const std::vector<int> &widest) {
    // A widest text of 100 pixels gives a column of 112, one of 10 gives 40 and one of 500 gives
    // 360.
    constexpr int kPadding = 12, kNarrowest = 40, kWidest = 360;
    for (int c = 0; c < kIndexColumns; ++c) {
        if (c == 0 && selection == 0)
            continue;
        // The default of -1 tells a width that is not stored from a stored 0.
        if (ProfileGetInt(kWidths, QString::number(c + 1), -1) >= 0)
            continue;
        m_grid->SetColWidthInPixels(c + 1, std::clamp(widest[size_t(c)] + kPadding, kNarrowest, kWidest));
    }
}

void TPartsIndexDlg::SaveResultLayout() {
    // With selection 0 the first column has width 0. Saving that would hide the type column in a
    // later run that needs it. A width stored here also keeps FitResultColumns from changing that
    // column next time.
    for (int c = selection == 0 ? 2 : 1; c <= kIndexColumns; ++c)
        ProfileWriteInt(kWidths, QString::number(c), m_grid->GetColWidthInPixels(c));
    ProfileWriteInt(kOptions, QStringLiteral("N"), noAssemblies ? 1 : 0);
    ProfileWriteInt(kOptions, QStringLiteral("Q"), cumulative ? 1 : 0);
    ProfileWriteInt(kOptions, QStringLiteral("QT"), cumulativeByTopLevel ? 1 : 0);
}
