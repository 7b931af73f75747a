// Page-at-a-time browsing of a table in a grid: only the rows of one page are read, paging and
// one-row scrolling move the table, and the grid's stripes stay with their rows. Both browse dialogs
// drive their grids through it.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class TRecTable;
class TDictTable;
class TSpread;

// The rows a browse walks: moves in one order, positions and the grid columns of the current row.
class BrowseSource {
public:
    struct Pos {
        QString key;
        QVariant bookmark;
        qint32 row = 0;
        QString dictKey;
        QVariant dictBookmark;
    };
    virtual ~BrowseSource() = default;
    virtual int First() = 0;
    virtual int Last() = 0;
    virtual int Next() = 0;
    virtual int Prev() = 0;
    virtual Pos Save() = 0;
    virtual void Restore(const Pos &pos) = 0;
    // The grid texts of the current row, column 1 (the key) first.
    virtual QStringList Row() = 0;
};

// A table in its index order; `row` reads the current row's texts.
class TableSource : public BrowseSource {
public:
    TableSource(TRecTable *table, std::function<QStringList()> row) : m_table(table), m_row(std::move(row)) {}
    int First() override;
    int Last() override;
    int Next() override;
    int Prev() override;
    Pos Save() override;
    void Restore(const Pos &pos) override;
    QStringList Row() override { return m_row(); }

protected:
    TRecTable *m_table;
    std::function<QStringList()> m_row;
};

// A parts, assemblies or top-levels table in the order of its dictionary descriptions.
class DictOrderSource : public TableSource {
public:
    DictOrderSource(TRecTable *table, TDictTable *dict, int language, std::function<QStringList()> row)
        : TableSource(table, std::move(row)), m_dict(dict), m_language(language) {}
    int First() override;
    int Last() override;
    int Next() override;
    int Prev() override;
    Pos Save() override;
    void Restore(const Pos &pos) override;

private:
    TDictTable *m_dict;
    int m_language;
};

// Another source with the rows that fail a test left out, in both directions alike.
class FilteredSource : public BrowseSource {
public:
    FilteredSource(std::unique_ptr<BrowseSource> inner, std::function<bool()> passes)
        : m_inner(std::move(inner)), m_passes(std::move(passes)) {}
    int First() override { return m_inner->First() && Skip(true); }
    int Last() override { return m_inner->Last() && Skip(false); }
    int Next() override { return m_inner->Next() && Skip(true); }
    int Prev() override { return m_inner->Prev() && Skip(false); }
    Pos Save() override { return m_inner->Save(); }
    void Restore(const Pos &pos) override { m_inner->Restore(pos); }
    QStringList Row() override { return m_inner->Row(); }
    // After a seek of the inner source: its row when that passes, else the next that does; 0 when none.
    int FromHere() { return Skip(true); }

private:
    bool Skip(bool forward) {
        while (!m_passes())
            if (!(forward ? m_inner->Next() : m_inner->Prev()))
                return false;
        return true;
    }
    std::unique_ptr<BrowseSource> m_inner;
    std::function<bool()> m_passes;
};

class TBrowsePager {
public:
    TBrowsePager(TSpread *grid, int columns);

    void SetSource(BrowseSource *source) { m_source = source; }
    void SetColumns(int columns) { m_columns = columns; }
    BrowseSource *Source() const { return m_source; }
    void SetRowsPerPage(int rows) { m_rowsPerPage = rows > 0 ? rows : 1; }
    int RowsPerPage() const { return m_rowsPerPage; }

    // Fills the page from the source's current row; onRow false: an empty page. rowBefore: whether a
    // row precedes the page when the caller knows it (1 yes, 0 no), -1 to look.
    void LoadPage(bool onRow = true, int rowBefore = -1);
    // The grid's key handler: true when the key was handled here.
    bool Key(int key);
    void Highlight(int row);
    // Returns the table to the first row of the page.
    void BackToPageTop();
    bool PageTopSaved() const { return !m_rowPos.empty(); }
    const BrowseSource::Pos &PageTop() const { return m_rowPos.front(); }

    int RowCount() const;
    int CurrentRow() const { return m_current; }
    bool UpShown() const { return m_up; }
    bool DownShown() const { return m_down; }
    bool StripeFlag() const;
    // Column 1 of a grid row; empty when there is no such row.
    QString KeyOf(int row) const;

    // Both arrows of a pair are shown or hidden together.
    std::function<void(bool up, bool down)> arrowsChanged;
    std::function<void()> enterPressed;
    std::function<void(bool wait)> waitCursor;

private:
    void SetArrows(bool up, bool down);
    void AddRow(int at, const QStringList &texts);
    bool LineUp();
    bool LineDown();
    void StepBack(int rows);

    TSpread *m_grid;
    int m_columns;
    BrowseSource *m_source = nullptr;
    int m_rowsPerPage = 20;
    int m_current = 0;
    bool m_up = false, m_down = false;
    std::vector<BrowseSource::Pos> m_rowPos; // per grid row
};

// Background of the highlighted row (dark blue) and its text (white); the stripes.
extern const unsigned BrowseHighlightBack;
