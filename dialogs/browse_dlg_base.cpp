/*
 * Builds the window of a browse dialog and connects its grid, buttons and pager. Keys from the
 * grid and clicks on the paging buttons both end in the pager's Key, which loads rows and reports
 * back through callbacks for the arrows, Enter and the wait cursor. A derived class supplies Open,
 * which Start runs once, to set up columns and load the first page. Column 1 of the grid is hidden
 * and holds the row's key; Select copies that key to the caller's buffer and Quit clears the
 * buffer, and both then leave through Finish.
 */
#include "dialogs/browse_dlg_base.h"

#include "dialogs/dialog_services.h"
#include "platform/profile.h"
#include "platform/widgets/print_setup.h"
#include "util/widgets/control_id.h"
#include "util/widgets/dialog_environment.h"
#include "util/widgets/grid.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

// Pads with a zero to two digits, so 7 gives "07" and 12 gives "12"; a longer number is not cut.
QString TwoDigitName(int n) {
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

namespace {
QPushButton *Button(QWidget *parent, const QString &text, int id) {
    auto *b = new QPushButton(text, parent);
    SetControlId(b, id);
    // Without this a focused button would act as the dialog's default and take Enter, which the
    // pager uses to select the highlighted row.
    b->setAutoDefault(false);
    return b;
}
} // namespace

// The pager is built from m_grid, which works because m_grid is declared before m_pager in the
// class; swapping the two would hand it an uninitialised pointer.
TBrowseDlgBase::TBrowseDlgBase(int templateId, QWidget *parent, int columns)
    : TResizableDlg(templateId, parent), m_grid(new TSpread(this)), m_pager(m_grid, columns) {
    SetControlId(m_grid, kGridId);
    m_grid->SetMaxCols(columns);
    m_grid->SetCellTypeRange(1, -1, columns, -1, GridCellType::StaticText);
    // The highlight is painted by the pager through row colours, so Qt's own selection is turned
    // off.
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    // The grid holds one page only, so a scroll bar would show the place in the page and not in
    // the table. The arrows tell whether more rows follow.
    m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->horizontalHeader()->setStretchLastSection(true);

    auto *select = Button(this, QStringLiteral("&Select"), kSelectId);
    auto *quit = Button(this, QStringLiteral("&Quit"), kQuitId);
    auto *find = Button(this, QStringLiteral("&Find"), kFindId);
    auto *print = Button(this, QStringLiteral("&Print"), kPrintId);
    auto *pgUp = Button(this, QStringLiteral("Pg&Up"), kPgUpId);
    auto *pgDn = Button(this, QStringLiteral("Pg&Dn"), kPgDnId);
    auto *top = Button(this, QStringLiteral("&Top"), kTopId);
    auto *bottom = Button(this, QStringLiteral("&Bottom"), kBottomId);
    for (int i = 0; i < 2; ++i) {
        m_upArrows << Button(this, QStringLiteral("^"), kUpArrowIds[i]);
        m_downArrows << Button(this, QStringLiteral("v"), kDownArrowIds[i]);
        m_upArrows[i]->setFixedWidth(28);
        m_downArrows[i]->setFixedWidth(28);
    }
    m_static = new QLabel(this);
    SetControlId(m_static, kStaticId);

    // Arrows 191 and 192 beside the grid's top and bottom on the left, 193 and 194 on the right.
    auto *left = new QVBoxLayout;
    left->addWidget(m_upArrows[0]);
    left->addStretch();
    left->addWidget(m_downArrows[0]);
    auto *right = new QVBoxLayout;
    right->addWidget(m_upArrows[1]);
    right->addStretch();
    right->addWidget(m_downArrows[1]);
    auto *gridRow = new QHBoxLayout;
    gridRow->addLayout(left);
    gridRow->addWidget(m_grid, 1);
    gridRow->addLayout(right);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {select, quit, find, print, pgUp, pgDn, top, bottom})
        buttons->addWidget(b);
    buttons->addStretch();
    m_extraButtons = new QHBoxLayout;
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(gridRow, 1);
    layout->addWidget(m_static);
    layout->addLayout(m_extraButtons);
    layout->addLayout(buttons);
    resize(645, 420);

    const int rowHeight = ListRowHeight();
    m_grid->SetRowHeightInPixels(-1, rowHeight);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(ListLargeFonts() ? 14 : 11);
    m_grid->SetGridFont(font);
    m_grid->SetTextTip(true, 300);
    m_grid->SetOddEvenRowColor(Qt::white, Qt::black, QColor(225, 225, 225), Qt::black);

    m_pager.arrowsChanged = [this](bool up, bool down) {
        for (QPushButton *b : m_upArrows)
            b->setVisible(up);
        for (QPushButton *b : m_downArrows)
            b->setVisible(down);
    };
    m_pager.enterPressed = [this] { OnSelect(m_pager.CurrentRow()); };
    // Qt keeps override cursors on a stack, so each call with true needs exactly one with false.
    m_pager.waitCursor = [](bool wait) {
        if (wait)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    };
    m_grid->keyHandler = [this](int key) { return m_pager.Key(key); };
    // Follows the active cell when the grid moves it itself. Highlight sets the current row before
    // it moves the active cell, so the change it causes is already equal here and does not call it
    // again.
    connect(m_grid, &TSpread::LeaveCell, this, [this](int, int oldRow, int, int newRow) {
        if (oldRow != 0 && newRow != -1 && newRow != m_pager.CurrentRow())
            m_pager.Highlight(newRow);
    });
    // The range test leaves out the heading row, which is row 0. A single click on a data row is
    // enough to select it.
    connect(m_grid, &TSpread::Click, this, [this](int, int row) {
        if (row >= 1 && row <= m_grid->GetMaxRows())
            OnSelect(row);
    });

    connect(select, &QPushButton::clicked, this, [this] { OnSelect(m_pager.CurrentRow()); });
    connect(quit, &QPushButton::clicked, this, [this] { OnQuit(); });
    connect(find, &QPushButton::clicked, this, [this] { OnFind(); });
    connect(print, &QPushButton::clicked, this, [this] { OnPrint(); });
    connect(pgUp, &QPushButton::clicked, this, [this] { SendKey(Qt::Key_PageUp); });
    connect(pgDn, &QPushButton::clicked, this, [this] { SendKey(Qt::Key_PageDown); });
    connect(top, &QPushButton::clicked, this, [this] { SendKey(Qt::Key_Home); });
    connect(bottom, &QPushButton::clicked, this, [this] { SendKey(Qt::Key_End); });
    for (QPushButton *b : m_upArrows)
        connect(b, &QPushButton::clicked, this, [this] { SendKey(Qt::Key_PageUp); });
    for (QPushButton *b : m_downArrows)
        connect(b, &QPushButton::clicked, this, [this] { SendKey(Qt::Key_PageDown); });
}

int TBrowseDlgBase::DoModal() {
    return TResizableDlg::DoModal();
}

// The flag is set before Open runs, so when a caller has started the dialog unshown, the later
// OnInitDialog does not load everything again.
void TBrowseDlgBase::Start() {
    if (m_started)
        return;
    m_started = true;
    Open();
    TranslateDialogTexts(this);
}

void TBrowseDlgBase::OnInitDialog() {
    TResizableDlg::OnInitDialog();
    Start();
}

// The layout is activated first because before the dialog is shown the grid may not have its final
// height. A grid 340 pixels high with rows of 20 gives 17 - 2 = 15 rows; the pager raises a result
// below 1 to 1.
void TBrowseDlgBase::ComputeRowsPerPage() {
    if (m_fixedRows > 0) {
        m_pager.SetRowsPerPage(m_fixedRows);
        return;
    }
    if (layout())
        layout()->activate();
    m_pager.SetRowsPerPage(m_grid->height() / ListRowHeight() - 2);
}

// Heading i goes to column i + 2, as column 1 is the hidden key, and its width is stored under i +
// 1: the first heading is column 2 with value "01". A width missing from both profile and list
// becomes 100.
void TBrowseDlgBase::SetupColumns(const QStringList &headings, const QList<int> &widths,
                                  const QString &section) {
    m_widthSection = section;
    m_grid->SetMaxRows(0);
    for (int i = 0; i < headings.size(); ++i) {
        m_grid->SetData(i + 2, 0, headings[i]);
        m_grid->SetColWidthInPixels(i + 2, ProfileGetInt(section, TwoDigitName(i + 1), widths.value(i, 100)));
    }
    m_grid->ShowCol(1, false);
}

// Uses the same numbering as SetupColumns, column 2 under "01", and the two must change together.
// The section is empty until SetupColumns has run, and then there is nothing to save.
void TBrowseDlgBase::SaveWidths() {
    if (m_widthSection.isEmpty())
        return;
    for (int c = 2; c <= m_grid->GetMaxCols(); ++c)
        ProfileWriteInt(m_widthSection, TwoDigitName(c - 1), m_grid->GetColWidthInPixels(c));
}

// Gives a button the effect of its key. The pager declines when there is no further page, and the
// highlight then goes to the last or first row of the page shown.
void TBrowseDlgBase::SendKey(int key) {
    if (!m_pager.Key(key)) {
        // Left to the grid: the current cell moves within the page.
        int col = 0, row = 0;
        m_grid->GetActiveCell(&col, &row);
        if (key == Qt::Key_PageDown || key == Qt::Key_End)
            m_pager.Highlight(m_grid->GetMaxRows());
        else if (key == Qt::Key_PageUp || key == Qt::Key_Home)
            m_pager.Highlight(std::min(1, m_grid->GetMaxRows()));
    }
    // The click moved the focus to the button; returning it lets the keyboard go on working in the
    // grid.
    m_grid->setFocus();
}

// Select and Quit both end with result 1, so the caller tells them apart by the key buffer, which
// is empty after Quit.
void TBrowseDlgBase::Finish() {
    OnClosing();
    SaveWidths();
    EndDialog(1);
}

// A row outside the page has no key, and without a buffer there is nowhere to put one; in both
// cases the dialog stays open.
void TBrowseDlgBase::OnSelect(int row) {
    const QString key = m_pager.KeyOf(row);
    if (key.isEmpty() || !m_keyBuffer)
        return;
    *m_keyBuffer = key.left(127);
    Finish();
}

void TBrowseDlgBase::OnQuit() {
    if (m_keyBuffer)
        m_keyBuffer->clear();
    Finish();
}

void TBrowseDlgBase::OnPrint() {
    // The program's printer as Print Setup left it, "Print to File (PDF)" offered beside the printers;
    // the job then goes where every job goes, and one that does not print is told.
    if (!ShowPrintSetup(this))
        return;
    const QString title = windowTitle().left(127);
    PrintOnAppPrinter(this, title, [this, &title](QPrinter &printer) {
        return m_grid->Print(&printer, title, QMarginsF(0.25, 0.25, 0.25, 0.25));
    });
}
