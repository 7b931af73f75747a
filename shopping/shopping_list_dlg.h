// Dialog 960 "Shopping List": the open list's lines in a grid with prices, totals and the editable
// quantities, positions and comments; Add, Delete and Save, and the ways out to the list's files.
#pragma once

#include "shopping/list_files.h"
#include "shopping/shop_services.h"
#include "util/widgets/resizable_dlg.h"

#include <QHash>
#include <QStringList>

#include <optional>
#include <set>
#include <utility>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class TSpread;

struct XmlListLine;

class TShoppingListDlg : public TResizableDlg {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 960;
    static constexpr int kGridId = 2024;
    static constexpr int kNameId = 2100;
    static constexpr int kSaveId = 180;
    static constexpr int kPrintId = 1027;
    static constexpr int kAddId = 181;
    static constexpr int kDeleteId = 182;
    static constexpr int kExcelId = 1083;
    static constexpr int kXmlId = 1483;
    static constexpr int kHeaderId = 1032;
    static constexpr int kSaveAsciiId = 1033;
    static constexpr int kEmailId = 1034;
    static constexpr int kInterfaceId = 185;
    static constexpr int kOtherMailId = 1210;
    static constexpr int kHeaderLabelIds[3] = {2101, 2102, 2105};
    static constexpr int kHeaderValueIds[3] = {2103, 2104, 2106};

    explicit TShoppingListDlg(QWidget *parent);
    ~TShoppingListDlg() override;

    TSpread *Grid() const { return m_grid; }
    int LineCount() const { return m_n; }
    bool LinesChanged() const { return m_linesChanged; }
    bool CellsEdited() const { return m_cellsEdited; }
    // Sheet columns of the fields; -1 when the column set has none.
    int QuantityColumn() const { return m_colQty; }
    int TotalColumn() const { return m_colTotal; }
    int CommentColumn() const { return m_colComment; }
    int PositionColumn() const { return m_colPos; }
    const QString &PriceFormula() const { return m_formula[0]; }
    // The price total's sum for the present row count.
    QString PriceSum() const;

    // Fills the grid from the open list (what showing the dialog does); tests call it unshown.
    void Fill();
    void OnAdd();
    // Adds the part with that key as the Add button does after the search; false when it is there.
    bool AddKey(const QString &key);
    void OnDelete();
    void OnSave();
    // Save, then the order form (or the plain list).
    void OnPrint();
    // The grid, headings first, as "<list>.xlsx" in the list folder.
    void ExportListToExcel();
    // The lines as the XML export writes them: quantity and comment as the grid shows them (typed and
    // not yet saved included), the internal number the line shows.
    QList<XmlListLine> XmlLines() const;
    void OnHeader();
    void OnPositionClick(int col, int row);

    void accept() override; // OK
    void reject() override; // Escape and the close box: ask when edits are unsaved

protected:
    void OnInitDialog() override;
    void closeEvent(QCloseEvent *event) override;

private:
    void SetupColumns();
    void WriteRow(int row, const std::optional<ShopPart> &part);
    // The text of a number in a column of sheet code `code`, as its cell shows it.
    const QString &NumberText(int code, double value);
    // The part's price and cost into the list's record buffer; true when they differ from what it held.
    bool TakePrices(const std::optional<ShopPart> &part);
    // The prices taken from the catalogue by Fill, written to the lines that held others: grid row and
    // where the walk read the line.
    void StorePrices(const std::vector<std::pair<int, QVariant>> &rows);
    // Writes the grid's cell of column index i (of m_columns) of row r into the list's record buffer.
    void PutCell(size_t i, int r);
    void SetTotalsRows();
    void HeaderTexts();
    void UnlockEditable(int row);
    void ClampNumber(int col, int row);
    void Cancel();
    void KeepMailChoice();
    bool HasTotals() const { return m_colTotal > 0 || m_colTotalCost > 0; }

    TSpread *m_grid;
    QLineEdit *m_name;
    QLabel *m_headerLabels[3];
    QLineEdit *m_headerValues[3];
    QCheckBox *m_otherMail;
    std::vector<ListColumn> m_columns;
    std::vector<std::optional<ShopPart>> m_parts; // per grid row 1..n
    // What the user changed, per grid row 1..n: Save stores only that, so that what other programs
    // stored in the list meanwhile stays.
    struct RowChanges {
        bool added = false;    // added here: not stored yet
        bool position = false; // the position chosen here
        std::set<int> columns; // sheet columns edited here
    };
    std::vector<RowChanges> m_changes;
    QStringList m_deletedKeys; // stored lines deleted here
    int m_n = 0;
    int m_colQty = -1, m_colPrice = -1, m_colTotal = -1, m_colCost = -1, m_colTotalCost = -1;
    int m_colDeliv = -1, m_colPos = -1, m_colComment = -1;
    QString m_formula[2], m_sum[2];
    // The user fields holding the price and the cost, looked up once per fill.
    std::optional<std::pair<int, int>> m_priceFields;
    // NumberText's texts by code and the number's bits (a quantity of -0 is written so): a list's
    // quantities and prices repeat from line to line.
    QHash<std::pair<int, quint64>, QString> m_numberTexts;
    bool m_linesChanged = false, m_cellsEdited = false, m_secondPrice = false;
    bool m_filled = false, m_filling = false;
};

// Shopping List/Edit and Price: the open-list rule, then the dialog.
void ShoppingListEdit(QWidget *parent);
