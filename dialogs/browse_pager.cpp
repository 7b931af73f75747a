/*
 * Shows a table one page at a time in a grid, reading rows through a BrowseSource that knows how
 * to step, save and restore a position. Key is the entry point: paging keys move the source to the
 * new top row and let LoadPage refill the grid, while Up and Down at the page's edge shift it by
 * one row. m_rowPos holds a saved position for each grid row and must change in step with the
 * grid. After a load or a shift the source is put back on the page's first row.
 */
#include "dialogs/browse_pager.h"

#include "data/rec_table.h"
#include "data/tables/dict_table.h"
#include "util/widgets/grid.h"

#include <QColor>

const unsigned BrowseHighlightBack = 0x00007F;

int TableSource::First() {
    return m_table->recfirst();
}
int TableSource::Last() {
    return m_table->reclast();
}
int TableSource::Next() {
    return m_table->recnext();
}
int TableSource::Prev() {
    return m_table->recprev();
}

BrowseSource::Pos TableSource::Save() {
    Pos p;
    m_table->GetBookmark(&p.key, &p.bookmark, &p.row);
    return p;
}

void TableSource::Restore(const Pos &pos) {
    // Moving is not enough: the record is read again so that Row gives the texts of the restored
    // row.
    m_table->gotorec(&pos.key, &pos.bookmark, &pos.row);
    m_table->ReadRecord();
}

int DictOrderSource::First() {
    return m_table->FirstInDictOrder(m_dict, m_language);
}
int DictOrderSource::Last() {
    return m_table->LastInDictOrder(m_dict);
}
int DictOrderSource::Next() {
    return m_table->NextInDictOrder(m_dict, m_language);
}
int DictOrderSource::Prev() {
    return m_table->PrevInDictOrder(m_dict, m_language);
}

// In this order a place is a pair, the row of the table and the entry of the dictionary, and the
// next step uses both. Pos has one row number, the table's, so the dictionary's is dropped.
BrowseSource::Pos DictOrderSource::Save() {
    Pos p = TableSource::Save();
    qint32 unused = 0;
    m_dict->GetBookmark(&p.dictKey, &p.dictBookmark, &unused);
    return p;
}

void DictOrderSource::Restore(const Pos &pos) {
    TableSource::Restore(pos);
    qint32 unused = 0;
    m_dict->gotorec(&pos.dictKey, &pos.dictBookmark, &unused);
    m_dict->ReadRecord();
}

TBrowsePager::TBrowsePager(TSpread *grid, int columns) : m_grid(grid), m_columns(columns) {}

int TBrowsePager::RowCount() const {
    return m_grid->GetMaxRows();
}

bool TBrowsePager::StripeFlag() const {
    return m_grid->StripePhase();
}

QString TBrowsePager::KeyOf(int row) const {
    return row >= 1 && row <= RowCount() ? m_grid->GetData(1, row) : QString();
}

void TBrowsePager::SetArrows(bool up, bool down) {
    m_up = up;
    m_down = down;
    if (arrowsChanged)
        arrowsChanged(up, down);
}

// Text c goes to column c + 1, the key first; texts beyond the column count are ignored.
void TBrowsePager::AddRow(int at, const QStringList &texts) {
    m_grid->InsRow(at);
    for (int c = 0; c < m_columns && c < texts.size(); ++c)
        m_grid->SetData(c + 1, at, texts[c]);
}

void TBrowsePager::BackToPageTop() {
    if (m_source && !m_rowPos.empty())
        m_source->Restore(m_rowPos.front());
}

// Clears the colours of all rows, then paints one. A row outside the page just removes the
// highlight and leaves the current row at 0.
void TBrowsePager::Highlight(int row) {
    m_grid->SetColor(-1, -1, QColor(), QColor());
    m_current = 0;
    if (row < 1 || row > RowCount())
        return;
    m_grid->SetColor(-1, row, QColor(0, 0, 127), QColor(Qt::white));
    // Must come before SetActiveCell: the dialog's LeaveCell handler compares against it and would
    // otherwise highlight again.
    m_current = row;
    int col = 0, active = 0;
    m_grid->GetActiveCell(&col, &active);
    // Column 1 is hidden, so the active cell is kept at column 2 or beyond.
    if (active != row)
        m_grid->SetActiveCell(col > 1 ? col : 2, row);
}

// Fills the page downwards from the source's current row, saving each position beside its grid
// row, and highlights the first.
void TBrowsePager::LoadPage(bool onRow, int rowBefore) {
    m_grid->SetRedraw(false);
    m_grid->SetMaxRows(0);
    m_grid->SetStripePhase(false);
    m_rowPos.clear();
    m_current = 0;
    bool up = false, down = false;
    if (m_source && onRow) {
        const BrowseSource::Pos top = m_source->Save();
        // A known answer saves the step back and the return that looking for a previous row costs.
        if (rowBefore >= 0) {
            up = rowBefore == 1;
        } else {
            up = m_source->Prev() != 0;
            m_source->Restore(top);
        }
        for (;;) {
            m_rowPos.push_back(m_source->Save());
            AddRow(RowCount() + 1, m_source->Row());
            // With a page of 15, the step after the 15th row only asks whether a 16th exists,
            // which decides the down arrow. A table that ends earlier leaves the loop below with
            // the arrow off.
            if (RowCount() >= m_rowsPerPage) {
                down = m_source->Next() != 0;
                break;
            }
            if (!m_source->Next())
                break;
        }
        m_source->Restore(top);
    }
    SetArrows(up, down);
    if (RowCount() > 0)
        Highlight(1);
    m_grid->SetRedraw(true);
    m_grid->setFocus();
}

// Acts only from the first row; elsewhere it returns false and the grid moves the highlight
// itself. A full page loses its last row to make room, so there is then a row below, while a page
// that was not full already reached the end.
bool TBrowsePager::LineUp() {
    if (m_current != 1)
        return false;
    const bool full = RowCount() >= m_rowsPerPage;
    m_source->Restore(m_rowPos.front());
    if (!m_source->Prev()) {
        m_source->Restore(m_rowPos.front());
        return true; // the table's first row: nothing to do
    }
    const BrowseSource::Pos pos = m_source->Save();
    const QStringList texts = m_source->Row();
    if (full) {
        m_grid->DelRow(RowCount());
        m_rowPos.pop_back();
    }
    AddRow(1, texts);
    m_rowPos.insert(m_rowPos.begin(), pos);
    // Every row has moved down by one, so the stripes are switched over and each row keeps its
    // colour.
    m_grid->SetStripePhase(!m_grid->StripePhase());
    const bool more = m_source->Prev() != 0;
    m_source->Restore(pos);
    SetArrows(more, full);
    Highlight(1);
    return true;
}

// Acts only from the last row of a full page, as a shorter page already shows the end of the
// table.
bool TBrowsePager::LineDown() {
    if (m_current != RowCount() || RowCount() < m_rowsPerPage)
        return false;
    m_source->Restore(m_rowPos.back());
    if (!m_source->Next()) {
        SetArrows(m_up, false);
        m_source->Restore(m_rowPos.front());
        return true;
    }
    const BrowseSource::Pos pos = m_source->Save();
    const QStringList texts = m_source->Row();
    // The texts and position were taken before this step, which moves the source off the new row
    // just to see whether another follows.
    const bool more = m_source->Next() != 0;
    m_grid->DelRow(1);
    m_rowPos.erase(m_rowPos.begin());
    AddRow(RowCount() + 1, texts);
    m_rowPos.push_back(pos);
    m_grid->SetStripePhase(!m_grid->StripePhase());
    m_source->Restore(m_rowPos.front());
    SetArrows(true, more);
    Highlight(RowCount());
    return true;
}

// A step that fails leaves the table before its start: it goes to the first row then.
void TBrowsePager::StepBack(int rows) {
    for (int n = 0; n < rows; ++n)
        if (!m_source->Prev()) {
            m_source->First();
            return;
        }
}

// Returns false for a key it leaves to the grid. LineUp and LineDown rely on the test here that a
// source and at least one row exist.
bool TBrowsePager::Key(int key) {
    if (!m_source || RowCount() == 0)
        return false;
    // Handled before the wait cursor is switched on, so whatever the selection starts does not run
    // under it.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (enterPressed)
            enterPressed();
        return true;
    }
    if (waitCursor)
        waitCursor(true);
    bool handled = false;
    int rowBefore = -1;
    switch (key) {
    case Qt::Key_PageUp: {
        m_source->Restore(m_rowPos.front());
        if (!m_source->Prev()) {
            m_source->Restore(m_rowPos.front());
            break;
        }
        // With pages of 15 and row 40 on top, the source is now on 39 and goes back 14 more to 25,
        // giving rows 25 to 39. From row 5 the steps run out and the page starts at row 1.
        StepBack(m_rowsPerPage - 1);
        handled = true;
        break;
    }
    case Qt::Key_PageDown:
        m_source->Restore(m_rowPos.back());
        if (RowCount() < m_rowsPerPage || !m_source->Next()) {
            m_source->Restore(m_rowPos.front());
            break;
        }
        rowBefore = 1; // the page shown until now
        handled = true;
        break;
    case Qt::Key_End:
        if (m_source->Last()) {
            // Counts back so that the last row closes a full page: of 100 rows with 15 to a page,
            // 86 to 100 are shown.
            StepBack(m_rowsPerPage - 1);
            handled = true;
        }
        break;
    case Qt::Key_Home:
        handled = m_source->First() != 0;
        rowBefore = 0;
        break;
    // Up and Down have already edited the grid, so they return here without LoadPage and must
    // switch the wait cursor off themselves.
    case Qt::Key_Up:
        handled = LineUp();
        if (waitCursor)
            waitCursor(false);
        return handled;
    case Qt::Key_Down:
        handled = LineDown();
        if (waitCursor)
            waitCursor(false);
        return handled;
    default:
        break;
    }
    if (handled)
        LoadPage(true, rowBefore);
    if (waitCursor)
        waitCursor(false);
    return handled;
}
