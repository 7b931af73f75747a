/*
 * Shows one relation of a catalogue item in a modal grid and hands the picked row's key back
 * through a string the caller owns. DoModal reads the rows first and opens the window when there
 * are some; OnInitDialog then sets title, buttons and columns by mode and makes the dialog the
 * grid's row source, so SourceText supplies the cells. Grid column 1 is hidden and holds the row
 * key, and the visible columns start at 2. Choosing and quitting both save the column widths and
 * end with IDOK, so callers look at the string, not at the return code.
 */
#include "dialogs/relation_list_dlg.h"

#include "data/catalogue.h"
#include "data/catalogue_rows.h"
#include "dialogs/dialog_services.h"
#include "dialogs/relation_list_services.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/widgets/modal_dialog.h"
#include "platform/widgets/print_setup.h"
#include "util/widgets/control_id.h"
#include "util/widgets/dialog_environment.h"
#include "util/widgets/grid.h"
#include "util/widgets/status_window.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCursor>
#include <QFrame>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>

#include <optional>

namespace {

const QColor kActiveBack(0, 0, 127);

QPushButton *Button(QWidget *parent, const QString &text, int id) {
    auto *b = new QPushButton(text, parent);
    SetControlId(b, id);
    // Push buttons in a dialog are auto-default and take over Enter when they have the focus;
    // switched off here so that Enter stays with Select, which the constructor makes the default.
    b->setAutoDefault(false);
    return b;
}

// Mode 222 is not listed because OnInitDialog turns it into 2 before it asks for the title. A mode
// without a case gives an empty title.
QString Title(int mode) {
    switch (mode) {
    case 0:
        return QStringLiteral("Parent Assemblies");
    case 1:
        return QStringLiteral("Top Levels");
    case 2:
        return QStringLiteral("Assemblies vs Drawings");
    case 3:
        return QStringLiteral("Notes");
    case 4:
        return QStringLiteral("Child Assemblies");
    case 9:
        return QStringLiteral("Cross references");
    case 11:
        return QStringLiteral("Set members");
    case 12:
    case 16:
        return QStringLiteral("Service Manuals");
    case 17:
        return QStringLiteral("Service Manual Links");
    case 18:
        return QStringLiteral("History of Assemblies Modifications");
    case 19:
        return QStringLiteral("Recommended Parts");
    default:
        return {};
    }
}

// The older manual-link table names its one column by whether it carries descriptions.
QString ServDbHeading() {
    // Run for the number of columns alone; the rows are ignored. FillManualLinks makes the same
    // test for eight columns when it picks the cell to show, so the two must change together.
    const CatalogueRows r = QueryCatalogue(
        QStringLiteral("SELECT * FROM %1SERVDB WHERE FACTNO = ?").arg(CatalogueSession.SchemaPrefix),
        {QString()});
    return r.columns.size() >= 8 ? QStringLiteral("Description") : QStringLiteral("File Name or URL");
}

} // namespace

// The result pointer is kept, not copied, so the string must outlive the dialog; null is allowed
// and tested before each write. Whatever depends on marks or on the rows waits for OnInitDialog,
// since the setters are called after construction.
TRelationListDlg::TRelationListDlg(QWidget *parent, int mode, QString *result, int option)
    : TResizableDlg(kTemplateId, parent), m_mode(mode), m_result(result), m_option(option) {
    SetControlId(this, kTemplateId);
    auto *frame = new QFrame(this);
    SetControlId(frame, kFrameId);
    frame->setFrameShape(QFrame::StyledPanel);
    m_grid = new TSpread(frame);
    SetControlId(m_grid, kGridId);
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto *inFrame = new QVBoxLayout(frame);
    inFrame->setContentsMargins(2, 2, 2, 2);
    inFrame->addWidget(m_grid);
    auto *line = new QFrame(this);
    SetControlId(line, kSeparatorId);
    line->setFrameShape(QFrame::HLine);
    m_select = Button(this, QStringLiteral("Select"), kSelectId);
    m_select->setDefault(true);
    m_viewSelected = Button(this, QStringLiteral("View Selected"), kViewSelectedId);
    m_print = Button(this, QStringLiteral("Print"), kPrintId);
    m_quit = Button(this, QStringLiteral("Quit"), kQuitId);
    m_viewSelected->hide();
    m_viewSelected->setEnabled(false);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {m_select, m_viewSelected, m_print, m_quit})
        buttons->addWidget(b);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(frame, 1);
    layout->addWidget(line);
    layout->addLayout(buttons);
    resize(645, 350);

    connect(m_select, &QPushButton::clicked, this, [this] { OnSelect(); });
    connect(m_quit, &QPushButton::clicked, this, [this] { OnQuit(); });
    connect(m_print, &QPushButton::clicked, this, [this] { Print(); });
    connect(m_viewSelected, &QPushButton::clicked, this, [this] { OnViewSelected(); });
    // Keeps the highlighted row in step with the grid's own cell movement. Header rows, rows past
    // the end and moves within the same row are ignored.
    connect(m_grid, &TSpread::LeaveCell, this, [this](int, int, int, int newRow) {
        if (newRow >= 1 && newRow <= m_grid->GetMaxRows() && newRow != m_activeRow)
            MoveActive(newRow);
    });
    connect(m_grid, &TSpread::Click, this, [this](int col, int row) {
        if (row < 1 || row > m_grid->GetMaxRows())
            return;
        // With marks a click must not end the dialog: just the flag column reacts, by changing the
        // shopping list.
        if (m_marks) {
            if (col == 2)
                OnFlagClick(row);
            return;
        }
        // Column 1 is the hidden key. Recommended parts (mode 19) have an empty key, so a click
        // there does nothing and the choice is made with Select.
        Choose(m_grid->GetData(1, row));
    });
    connect(m_grid, &TSpread::RightClick, this, [this](int col, int row) { OnRightClick(col, row); });
}

TRelationListDlg::~TRelationListDlg() {
    // The grid is a child widget and is deleted by the base class destructor, when m_fill and the
    // row source base of this object are already gone. The model therefore has to drop its rows
    // and let go of the source here.
    m_grid->SetMaxRows(0);
    m_grid->Model()->SetRowSource(nullptr);
}

// Call before DoModal: m_shift goes into the fill, where it puts an empty cell in front of each
// cross-reference row. That cell lies under the flag heading that Columns() adds for marks; one
// without the other would move the texts by a column.
void TRelationListDlg::SetMarks(bool on) {
    m_marks = on && m_mode == 9;
    m_shift = m_marks ? 1 : 0;
}

QString TRelationListDlg::WidthSection() const {
    // OnInitDialog rewrites mode 222 to 2 after construction. Mapping it here as well gives the
    // same section, B02, before and after that step. The marks variant has one column more and so
    // keeps its widths apart, in B09R.
    const int mode = m_mode == 222 ? 2 : m_mode;
    return QStringLiteral("B%1").arg(mode, 2, 10, QLatin1Char('0')) +
           (m_marks ? QStringLiteral("R") : QString());
}

// The order must match the cells that the fill for the same mode pushes: entry i is the heading of
// cell i, in grid column i + 2. The saved widths go by position too, so an inserted column takes
// over the stored width of its neighbour. The last field marks the internal number, whose width
// SetUpColumns treats differently.
QList<TRelationListDlg::Column> TRelationListDlg::Columns() const {
    const QString manuf = QStringLiteral("Manuf."), part = QStringLiteral("Part No"),
                  item = QStringLiteral("Item No"), descr = QStringLiteral("Description");
    const Column internal{InternalAliasText(), 100, true};
    switch (m_mode) {
    case 0:
        return {{manuf, 40, false},
                {part, 120, false},
                internal,
                {item, 40, false},
                {QStringLiteral("Qty"), 40, false},
                {descr, 300, false}};
    case 1:
        return {{manuf, 40, false},
                {part, 120, false},
                internal,
                {QStringLiteral("Quantity"), 20, false},
                {descr, 300, false}};
    case 2:
    case 222:
        return {{QStringLiteral("Seq."), 40, false},
                {manuf, 40, false},
                {QStringLiteral("Drawing No"), 120, false},
                {descr, 300, false}};
    case 3:
        return {
            {QStringLiteral("Seq."), 40, false}, {QStringLiteral("Code"), 120, false}, {descr, 300, false}};
    case 4:
        return {{manuf, 40, false},
                {QStringLiteral("Assembly No"), 120, false},
                internal,
                {item, 40, false},
                {descr, 300, false}};
    case 9: {
        QList<Column> c;
        if (m_marks)
            c << Column{QStringLiteral("*%1 Flag").arg(ShoppingListAliasText()), 20, false};
        c << Column{QStringLiteral("Type"), m_marks ? 50 : 40, false} << Column{manuf, 40, false}
          << Column{part, 100, false} << internal << Column{descr, 300, false}
          << Column{QStringLiteral("Comment"), 300, false};
        return c;
    }
    case 11:
        return {{QStringLiteral("Seq."), 40, false}, {QStringLiteral("Qty"), 40, false}, {descr, 400, false}};
    case 12:
        // The same test decides in FillManualLinks whether a row gets two cells or one.
        if (CatalogueTableFlags.Has(CatServMaster))
            return {{QStringLiteral("Code"), 100, false}, {descr, 300, false}};
        return {{ServDbHeading(), 300, false}};
    case 16:
        return {{manuf, 40, false}, {QStringLiteral("Code"), 100, false}, {descr, 300, false}};
    case 17:
        return {{manuf, 40, false}, {QStringLiteral("Assembly"), 100, false}, {descr, 300, false}};
    case 18:
        return {{QStringLiteral("YYYY/MM/DD"), 80, false},
                {QStringLiteral("REMARK"), 300, false},
                {QStringLiteral("MADE BY"), 90, false},
                {QStringLiteral("Status"), 120, false}};
    case 19:
        return {{item, 60, false},
                {manuf, 80, false},
                {part, 120, false},
                {descr, 300, false},
                {QStringLiteral("Qty"), 64, false}};
    default:
        return {};
    }
}

int TRelationListDlg::DoModal() {
    // Filled once; a second DoModal shows the rows already read.
    if (!m_filled) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        std::optional<ModalDialog<StatusWindow>> status;
        // This mode runs a link query for each manual that passes the text filter, and in tree
        // mode walks assemblies as well, hence the status window during the fill.
        if (m_mode == 16) {
            status.emplace(parentWidget(), false);
            (*status)->SetLine(0, QStringLiteral("Building the list..."));
            (*status)->show();
        }
        m_fill = FillRelationList(m_mode, m_key, m_shift, m_manuals, m_parentLines, RowsMade::WhenRead);
        status.reset();
        QApplication::restoreOverrideCursor();
        m_filled = true;
    }
    if (m_fill.Size() == 0)
        return IDOK;
    return TResizableDlg::DoModal();
}

void TRelationListDlg::OnInitDialog() {
    TResizableDlg::OnInitDialog();
    m_print->hide();
    m_print->setEnabled(false);
    // 222 is the drawing list without a Quit button. The fill has already run under the number
    // 222, and from here on the dialog, Mode() included, goes by 2.
    if (m_mode == 222) {
        m_hideQuit = true;
        m_mode = 2;
    }
    setWindowTitle(Title(m_mode));
    if (m_marks) {
        m_select->hide();
        m_select->setEnabled(false);
    } else {
        m_print->show();
        m_print->setEnabled(true);
    }
    if (m_mode == 0) {
        m_viewSelected->show();
        m_viewSelected->setEnabled(true);
    }
    SetUpColumns();
    FillGrid();
    if (m_hideQuit)
        m_quit->hide();
    // Has to follow FillGrid, because it walks the rows of the grid.
    if (m_marks)
        RefreshMarks();
    TranslateDialogTexts(this);
}

void TRelationListDlg::SetUpColumns() {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(ListLargeFonts() ? 14 : 11);
    m_grid->SetGridFont(font);
    m_grid->SetTextTip(true, 300);
    const QList<Column> columns = Columns();
    // One more than the visible columns, for the hidden key. Mode 3 has three headings, so the
    // grid gets four columns and "Seq." is column 2, with its width stored as C01.
    m_columnCount = int(columns.size()) + 1;
    m_grid->SetMaxCols(m_columnCount);
    m_grid->SetMaxRows(0);
    m_grid->SetCellTypeRange(1, -1, m_columnCount, -1, GridCellType::StaticText);
    m_grid->SetData(1, 0, QString());
    const QString section = WidthSection();
    for (int i = 0; i < columns.size(); ++i) {
        const int col = i + 2;
        m_grid->SetData(col, 0, columns[i].heading);
        int width = ProfileGetInt(section, QStringLiteral("C%1").arg(i + 1, 2, 10, QLatin1Char('0')),
                                  columns[i].width);
        // While internal numbers are switched off the column has width 0, and SaveWidths may store
        // that 0. Once they are switched on again, a stored 0 is therefore read as 100, or the
        // column would stay invisible.
        if (columns[i].internal)
            width = ShowInternalNumbers() ? (width == 0 ? 100 : width) : 0;
        m_grid->SetColWidthInPixels(col, width);
    }
    m_grid->SetOddEvenRowColor(Qt::white, Qt::black, QColor(225, 225, 225), Qt::black);
    m_grid->ShowCol(1, false);
    m_grid->ShowRowHeaders(false);
    if (m_marks) {
        m_grid->SetCellTypeRange(2, -1, 2, -1, GridCellType::OwnerDraw);
        // RefreshMarks writes "1" for a part in the list and "2" for any other; just the "1" is
        // drawn.
        m_grid->ownerDraw = [](QPainter *p, const QRect &r, int, int, const QString &value) {
            if (value != QLatin1String("1"))
                return;
            // The list mark: a check inverted onto the cell.
            p->fillRect(r.adjusted(1, 1, -1, -1), Qt::black);
            p->setPen(QPen(Qt::white, 2));
            // Three points of the check as fractions of the cell. For a cell 20 pixels wide
            // starting at 0, the x values are 4, 8 and 19 - 3 = 16.
            const QPoint a(r.left() + r.width() / 5, r.center().y()),
                b(r.left() + r.width() * 2 / 5, r.bottom() - r.height() / 4),
                c(r.right() - r.width() / 6, r.top() + r.height() / 4);
            p->drawPolyline(QPolygon({a, b, c}));
        };
    }
}

void TRelationListDlg::FillGrid() {
    m_grid->SetRedraw(false);
    const int rows = int(m_fill.Size());
    m_grid->SetMaxRows(0);
    // The source is set before the rows are counted in, so that a row the grid asks about already
    // has texts behind it.
    m_grid->Model()->SetRowSource(this);
    m_grid->Model()->AddSourceRows(rows);
    m_rowsAdded = rows;
    m_grid->SetRowHeightInPixels(-1, ListRowHeight());
    // Clamping needs an upper bound of at least 1, hence the test. The fill may propose a row, as
    // the manual search does. m_activeRow is set before the grid's active cell, so a LeaveCell for
    // that row finds nothing to move.
    if (rows > 0) {
        m_activeRow = std::clamp(m_fill.activeRow, 1, rows);
        m_grid->SetActiveCell(2, m_activeRow);
        PaintRow(m_activeRow, true);
    }
    m_grid->SetRedraw(true);
    m_grid->setFocus();
}

// Rows count from 0 here but from 1 in the grid. Row 0, column 3 is the second cell of the first
// row. A row with fewer cells than columns, such as the heading above the kits, reads as empty
// there.
QString TRelationListDlg::SourceText(int row, int col) const {
    if (row < 0 || size_t(row) >= m_fill.Size())
        return {};
    const RelationRow &r = m_fill.Row(size_t(row));
    return col == 1 ? r.key : r.cells.value(col - 2);
}

void TRelationListDlg::PaintRow(int row, bool active) {
    if (row < 1 || row > m_grid->GetMaxRows())
        return;
    if (active)
        m_grid->SetColorRange(1, row, m_columnCount, row, kActiveBack, Qt::white);
    else
        m_grid->SetColorRange(1, row, m_columnCount, row, QColor(), QColor());
}

void TRelationListDlg::MoveActive(int row) {
    PaintRow(m_activeRow, false);
    m_activeRow = row;
    PaintRow(m_activeRow, true);
}

// An empty key keeps the dialog open; the heading row above the kits in the parents list has one.
// The returned text is cut to 127 characters.
void TRelationListDlg::Choose(const QString &text) {
    if (text.isEmpty())
        return;
    if (m_result)
        *m_result = text.left(127);
    SaveWidths();
    done(IDOK);
}

void TRelationListDlg::OnSelect() {
    const bool beyond = m_activeRow < 1 || m_activeRow > m_grid->GetMaxRows();
    if (beyond && m_mode != 18 && m_mode != 19)
        return;
    // Rows of mode 19 carry no key, so the text is put together from the manufacturer in grid
    // column 3 and the part number in column 4. Its tab keeps it from being empty, and Choose cuts
    // the whole to 127 characters again.
    if (m_mode == 19)
        Choose(m_grid->GetData(3, m_activeRow).left(127) + QLatin1Char('\t') +
               m_grid->GetData(4, m_activeRow).left(127));
    else
        Choose(m_grid->GetData(1, m_activeRow));
}

// Clears the caller's string, whereas an empty list leaves it untouched.
void TRelationListDlg::OnQuit() {
    if (m_result)
        m_result->clear();
    SaveWidths();
    done(IDOK);
}

// Goes to the assembly while the list stays open, and leaves the result alone.
void TRelationListDlg::OnViewSelected() {
    const QString key = m_grid->GetData(1, m_activeRow);
    if (!key.isEmpty())
        RelationNavigate(key);
    m_grid->setFocus();
}

void TRelationListDlg::SaveWidths() {
    const QString section = WidthSection();
    // Column 2 is written as C01, the counterpart of the reading in SetUpColumns.
    for (int col = 2; col <= m_columnCount; ++col)
        ProfileWriteInt(section, QStringLiteral("C%1").arg(col - 1, 2, 10, QLatin1Char('0')),
                        m_grid->GetColWidthInPixels(col));
}

void TRelationListDlg::RefreshMarks() {
    if (!m_marks)
        return;
    // All rows are asked again, not just the clicked one, so rows that share a key stay alike.
    for (int row = 1; row <= m_grid->GetMaxRows(); ++row) {
        const QString key = m_grid->GetData(1, row);
        const bool in = RelationHost().InShoppingList(key);
        m_grid->SetData(2, row, in ? QStringLiteral("1") : QStringLiteral("2"));
    }
    m_grid->viewport()->update();
}

void TRelationListDlg::OnFlagClick(int row) {
    const QString key = m_grid->GetData(1, row);
    const bool open = RelationHost().ShoppingListOpen();
    // Membership counts just while the list is open; with the list closed a click goes on to add
    // the part.
    if (open && RelationHost().InShoppingList(key)) {
        if (ShowMessageBox(QStringLiteral("Delete part from the list ?"), MB_YESNO | MB_ICONEXCLAMATION,
                           QStringLiteral("Warning")) == IDYES)
            RelationHost().RemoveFromShoppingList(key);
    } else {
        // RelationAddToList takes no argument, so the part has to be selected first. The context
        // menu keeps the same order.
        RelationSetSelectedPart(key);
        RelationAddToList();
    }
    RefreshMarks();
}

void TRelationListDlg::OnRightClick(int col, int row) {
    if (!m_marks || col != 4 || row < 1 || row > m_grid->GetMaxRows())
        return;
    const QString key = m_grid->GetData(1, row);
    RelationSetSelectedPart(key);
    ModalDialog<QMenu> menu(this);
    QString shown = key;
    if (shown.size() > 4 && shown[4] == QLatin1Char('\t'))
        shown[4] = QLatin1Char(' ');
    // Qt reads a tab in a menu text as the start of the shortcut column, so tabs become blanks.
    // This entry has no command number, and choosing it does nothing.
    menu->addAction(shown.replace(QLatin1Char('\t'), QLatin1Char(' ')));
    QAction *add = menu->addAction(QStringLiteral("Add to %1").arg(ShoppingListAliasText()));
    add->setData(kAddToListCommand);
    if (RelationOption("Z20"))
        menu->addAction(InterfaceAliasText())->setData(kInterfaceCommand);
    QAction *chosen = menu->exec(QCursor::pos() + QPoint(2, 10));
    if (!chosen)
        return;
    if (chosen->data().toInt() == kAddToListCommand) {
        RelationAddToList();
        RefreshMarks();
    } else if (chosen->data().toInt() == kInterfaceCommand) {
        OnInterface();
    }
}

void TRelationListDlg::OnInterface() {
    const QString key = m_grid->GetData(1, m_activeRow);
    const QString fact = key.section(QLatin1Char('\t'), 0, 0), number = key.section(QLatin1Char('\t'), 1, 1);
    const QString prefix = CatalogueSession.SchemaPrefix;
    const CatalogueRows part = QueryCatalogue(
        QStringLiteral(
            "SELECT p.INTERNO, f.ALIAS FROM %1PCS p LEFT JOIN %1FACT f ON f.FACTNO = p.FACTNO WHERE "
            "p.FACTNO = ? AND p.PCS_NO = ?")
            .arg(prefix),
        {fact, number});
    // A part that is not in the parts table publishes nothing.
    if (part.rows.empty())
        return;
    const QString interno = part.rows[0].value(0).toString().trimmed();
    const QString alias = part.rows[0].value(1).toString().trimmed();
    const QStringList line = Relations().CurrentLine();
    // Nine fields by position: manufacturer, alias, number and internal number, the first three
    // once more, then two values of the current line. An empty internal number is sent as "|".
    const QStringList record{fact,         alias, number, interno.isEmpty() ? QStringLiteral("|") : interno,
                             fact,         alias, number, line.value(0),
                             line.value(1)};
    const QString text = record.join(QLatin1Char('\t'));
    RelationPublishPart(text);
    if (RelationOption("Z19"))
        RelationSendToServer(1, text);
}

void TRelationListDlg::Print() {
    PrintOnAppPrinter(this, windowTitle(), [this](QPrinter &printer) {
        return m_grid->Print(&printer, windowTitle(), QMarginsF(0.25, 0.25, 0.25, 0.25));
    });
}

QString OpenRelationList(QWidget *parent, int mode, const QString &itemKey, bool marks) {
    QString result;
    ModalDialog<TRelationListDlg> dlg(parent, mode, &result, 0);
    // The setters come before DoModal, which reads the rows with them. The string starts empty, so
    // an empty list and a cancelled one look the same to the caller.
    dlg->SetItemKey(itemKey);
    dlg->SetMarks(marks);
    dlg.DoModal();
    return result;
}

QString OpenParentList(QWidget *parent, const QString &itemKey, const ParentLines &lines) {
    QString result;
    ModalDialog<TRelationListDlg> dlg(parent, 0, &result, 0);
    dlg->SetItemKey(itemKey);
    // Only the address is kept; the caller's lines must live until DoModal returns.
    dlg->SetParentLines(&lines);
    dlg.DoModal();
    return result;
}
