// The relation list (dialog 1356): one modal grid for every relation of an item that is not its own
// parts list. The mode decides the title, the columns and what a choice returns.
#pragma once

#include "dialogs/relation_list_rows.h"
#include "util/widgets/grid.h"
#include "util/widgets/resizable_dlg.h"

#include <QString>

class QPushButton;

class TRelationListDlg : public TResizableDlg, private GridRowSource {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1356;
    static constexpr int kGridId = 2024, kSelectId = 2006, kViewSelectedId = 1481, kPrintId = 1083,
                         kQuitId = 2000, kFrameId = 1205, kSeparatorId = 2100;
    static constexpr int kAddToListCommand = 16002, kInterfaceCommand = 16118;

    // result: the caller's buffer; it receives the chosen row's key and stays as it was when nothing
    // is chosen. key: the item the list is about (see FillRelationList).
    TRelationListDlg(QWidget *parent, int mode, QString *result, int option = 0);
    ~TRelationListDlg() override;

    void SetItemKey(const QString &key) { m_key = key; }
    // The shopping-list variant of the cross-reference list (mode 9 only).
    void SetMarks(bool on);
    void SetManualSearch(const ManualSearchInput *input) { m_manuals = input; }
    // The parents list's lines as the caller read them (mode 0).
    void SetParentLines(const ParentLines *lines) { m_parentLines = lines; }

    // Fills the rows first: an empty list ends at once with IDOK and the result untouched.
    int DoModal() override;

    int Mode() const { return m_mode; }
    TSpread *Grid() const { return m_grid; }
    int ActiveRow() const { return m_activeRow; }
    // The profile section of the widths: "B" and the two-digit mode, "R" appended with marks.
    QString WidthSection() const;
    void OnSelect();
    void OnQuit();
    void OnViewSelected();
    // The marks variant's click in the flag column, and its interface command.
    void OnFlagClick(int row);
    void OnInterface();
    void RefreshMarks();

protected:
    void OnInitDialog() override;

private:
    struct Column {
        QString heading;
        int width;
        bool internal;
    };
    QList<Column> Columns() const;
    void SetUpColumns();
    void FillGrid();
    // The grid's rows are the fill's, made into texts only when painted or read.
    QString SourceText(int row, int col) const override;
    void MoveActive(int row);
    void PaintRow(int row, bool active);
    void Choose(const QString &text);
    void SaveWidths();
    void OnRightClick(int col, int row);
    void Print();

    int m_mode;
    QString *m_result;
    int m_option;
    bool m_hideQuit = false;
    bool m_marks = false;
    int m_shift = 0;
    int m_columnCount = 0;
    int m_rowsAdded = 0;
    int m_activeRow = 1;
    QString m_key;
    const ManualSearchInput *m_manuals = nullptr;
    const ParentLines *m_parentLines = nullptr;
    RelationFill m_fill;
    bool m_filled = false;
    TSpread *m_grid;
    QPushButton *m_select, *m_viewSelected, *m_print, *m_quit;
};

// Runs the list for an item and returns the chosen key (empty when nothing was chosen). The viewer's
// panes call this: mode 0 parents, 1 top levels, 2/222 drawing pages, 3 notes, 4 children, 9 cross
// references (marks: the parts-list pane's variant), 12 manual links, 18 history.
QString OpenRelationList(QWidget *parent, int mode, const QString &itemKey, bool marks = false);
// The parents list (mode 0) of lines already read.
QString OpenParentList(QWidget *parent, const QString &itemKey, const ParentLines &lines);
