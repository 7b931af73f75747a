// The parts-list pane beside the drawing: one grid row per line of the current assembly (and the
// members of its sets), in the columns of the parts-list field list, kept in step with the drawing.
#pragma once

#include "platform/messages.h"
#include "util/services.h"
#include "viewer/part_list_link.h"
#include "viewer/part_list_source.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <array>
#include <memory>
#include <vector>

class QMenu;
class QAction;
class TSpread;
class TDrawViewFrame;
class PartListViewLink;

// One row style: font, text colour and the font's (negative) pixel height.
struct PartListStyle {
    QFont Font;
    QColor Colour = Qt::black;
    int Height = -11;
};
constexpr int PartListStyleCount = 6;

// What the parts-list pane needs of the program: its row styles, its popup menus, the cross-reference
// list and the column editor. The shell implements it and installs it at start; tests install a double.
class PartListHost {
public:
    virtual ~PartListHost() = default;
    // The six row styles of "PELMORA.INI" [PARTSLISTFONTS].
    virtual std::array<PartListStyle, PartListStyleCount> Styles() = 0;
    // Shows a popup menu at a screen point until it closes; the chosen action or null.
    virtual QAction *ExecMenu(QMenu &menu, const QPoint &at) = 0;
    // The relation list dialog in `mode` for a part key, modal, with the shopping-list marks.
    virtual void RelationList(QWidget *owner, int mode, const QString &partKey) = 0;
    // The field-list editor for the parts list's columns; 1 on OK.
    virtual int EditColumns(QWidget *owner) = 0;
};
PELMORA_SERVICE_DECLARE(PartListHost)

// Owner-drawn values of the flag cells.
enum PartListMark { MarkInList = 1, MarkNone = 2, MarkSubAssembly = 3, MarkAssemblyRef = 4 };

// Held while Shift or Ctrl is down in the panes; read by the drawing view.
extern bool ShiftKeyDown;
extern bool CtrlKeyDown;

class TViewPartList : public QWidget, public MessageTarget, public PartListLink {
    Q_OBJECT
public:
    explicit TViewPartList(TDrawViewFrame *frame = nullptr, QWidget *parent = nullptr);
    ~TViewPartList() override;

    // The drawing view: by default the frame's drawing pane.
    void SetViewLink(PartListViewLink *view) { view_ = view; }
    PartListViewLink *ViewLink() const;
    void SetSource(std::unique_ptr<PartListSource> source) { source_ = std::move(source); }
    PartListSource &Source() { return *source_; }
    TSpread *GetGrid() const { return grid_; }

    // PartListLink.
    void InitGrid() override;
    void FillPartList() override;
    void SelectItemByKey(const QString &key) override;
    void SendCurrentItemToView() override;
    void RefreshListMarks(bool clear) override;

    qintptr OnAppMessage(const AppMessageEvent &event) override;

    void ClearGrid();
    // on: highlights `row` and its group; off: gives them back their own colours.
    void SetRowHighlight(bool on, int row);
    // ClickedRowKey to its part (TDrawViewWnd::ListPartKey): 0 none, 1 found, 2 used in several places.
    int ResolveRowItem();
    // The right-click menus; the remarks menu answers whether it had items.
    bool ShowRemarksMenu(const QString &key);
    void ShowInternalNumbersMenu(int row);
    void OpenRowText(int row);
    // The Customize Parts List dialog for the pane's columns; the grid is rebuilt on OK.
    void CustomizeColumns();

    // Grid notifications.
    void OnClickCell(int column, int row);
    void OnLeaveCell(int column, int row, int newColumn, int newRow);
    void OnRightClickCell(int column, int row);
    void OnRowMenuRequest(int column, int row);
    void OnKeyState(bool shift, bool ctrl);
    void OnColumnWidth(int first, int last);
    // Menu commands 20000 onward: add the internal number of the menu's row (id - 19999).
    void OnAddInternalNumber(int id);

    // The grid column that shows field code 1, 2, 4, 6, 11, 12, 23 or 29; -1 when none.
    int ColumnOfCode(int code) const;
    // The row whose column 1 is `key`; 0 when none.
    int FindRow(const QString &key) const;
    QColor RowBackground(int row) const;
    QColor RowTextColour(int row) const;
    const QFont &CellFont(int column, int row) const;

    int RowCount = 0;
    int ColumnCount = 0;
    int CurrentRow = 0;
    QString ClickedRowKey;
    bool Initialised = false;
    std::vector<unsigned> RowStyles; // by grid row from 1: style 1 to 6, or 0
    std::array<PartListStyle, PartListStyleCount> Styles;
    std::array<int, PartListStyleCount> StyleMinHeights{};

protected:
    void resizeEvent(QResizeEvent *event) override;
    // The first show sets the grid up (the frame has created its panes by then).
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct RowInfo {
        QString FactNo, PartNo; // the part the row shows
        QString LineFactNo;     // manufacturer of the line's part (remarks)
        QString GlobalRemarks, LocalRemarks;
        bool PartLine = false;
        bool Member = false;
        bool Recommended = false; // bold green
        bool LanguageColours = false;
    };

    int AppendRow();
    void FillCell(int row, int column, int code, int extra, int depth, const TPartListRow &line);
    void FillRecommendedCell(int row, int column, int code, int depth, const PartListRecommended &rec);
    void AddSetMemberRows(int depth, const QString &parentKey, const QString &setKey, const QString &indent);
    void ApplyRowStyle(const QString &styleCode);
    void ApplyLanguageColours(int row);
    void MarkRecommended(int row);
    void SetMark(int column, int row, int value);
    void SetActiveCellQuietly(int column, int row);
    void RestoreLanguageColours(int row);
    void ShowHeaderMenu(int column);
    QString RowKey(int row) const;
    int CodeOfColumn(int column) const;
    QPoint MenuPoint(int dx, int dy) const;

    TDrawViewFrame *frame_;
    PartListViewLink *view_ = nullptr;
    std::unique_ptr<PartListSource> source_;
    TSpread *grid_;
    std::vector<RowInfo> rows_; // by grid row from 1 (index 0 unused)
    std::vector<int> codes_;    // field code of grid column 3 onward
    std::vector<int> extras_;
    std::array<int, 30> columnMap_{};
    QFont listFont_, boldFont_;
    mutable QHash<int, QFont> languageFonts_; // by language slot, made as rows need them
    QString prevItemNo_, prevPosNo_;
    int groupTag_ = 1, groupFirstRow_ = 0;
    bool groupTagged_ = false;
    bool quiet_ = false;
    bool multilingual_ = false;
    int variant_ = 0;
    int internoCount_ = 0;
};

extern QPointer<TViewPartList> PartListPaneWnd;
