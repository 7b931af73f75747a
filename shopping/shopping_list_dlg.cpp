/*
 * Shows the open shopping list in a grid, lets the user edit, add and delete lines, and stores,
 * prints or exports the result. Filling copies the list's lines, looks up their parts together and
 * writes one grid row per line, with price totals below. Grid row r belongs to m_parts[r - 1] and
 * m_changes[r - 1], and hidden columns 1 and 2 hold its position code and its key, so these must
 * move together. Edits are noted in m_changes and m_deletedKeys and reach the list when OnSave
 * replays them on the list as stored then. While m_filling is set, cell changes made by the code
 * are not taken for the user's.
 */
#include "shopping/shopping_list_dlg.h"

#include "data/catalogue.h"
#include "data/tables/shop_list_table.h"
#include "data/working_db.h"
#include "platform/file_writer.h"
#include "platform/message_box.h"
#include "platform/widgets/modal_dialog.h"
#include "print/field_list.h"
#include "shopping/header_dlg.h"
#include "shopping/header_fields.h"
#include "shopping/list_commands.h"
#include "shopping/list_export.h"
#include "shopping/list_files.h"
#include "shopping/order_form.h"
#include "shopping/position_dlgs.h"
#include "shopping/positions.h"
#include "util/files.h"
#include "util/load_text.h"
#include "util/text_helpers.h"
#include "util/widgets/banded_paint.h"
#include "util/widgets/control_id.h"
#include "util/widgets/dialog_environment.h"
#include "util/widgets/grid.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringBuilder>
#include <QVBoxLayout>

#include <bit>

namespace {

const QColor Yellow(255, 255, 0);
const QString Rule = QStringLiteral("=========");

// The column's formula letter; empty beyond Z.
QString Letter(int sheetCol) {
    return sheetCol >= 1 && sheetCol <= 26 ? QString(QChar(u'A' + sheetCol - 1)) : QString();
}

// Text that is not a number counts as 0.
double CellValue(const QString &text) {
    bool ok = false;
    const double v = CellTextNumber(text, &ok);
    return ok ? v : 0.0;
}

QPushButton *Button(QWidget *parent, const QString &text, int id) {
    auto *b = new QPushButton(text, parent);
    SetControlId(b, id);
    // In a dialog, push buttons are auto-default and would take the Enter key when focused; this
    // leaves Enter to the Ok button, which is made the default explicitly.
    b->setAutoDefault(false);
    return b;
}

// What the grid shows of one line, kept from the one walk of the list while its parts are looked up,
// then put back into the record buffer the row is written from.
struct ShownLine {
    QByteArray factNo, partNo, wopos, morint, comment;
    double qty = 0, deliv = 0, uprice = 0, sugg = 0, nbacc = 0, ucost = 0;
    QVariant at; // the line's place in the file, for writing its prices back

    // Takes the values from the record buffer, so the table must stand on the line and have read
    // it.
    explicit ShownLine(TShopListTable &l)
        : factNo(l.FACTNO.Utf8()), partNo(l.PCS_NO.Utf8()), wopos(l.WOPOS.Utf8()), morint(l.MORINT.Utf8()),
          comment(l.COMMENT.Utf8()), qty(l.QTY.value), deliv(l.DELIV.value), uprice(l.UPRICE.value),
          sugg(l.SUGG.value), nbacc(l.NBACC.value), ucost(l.UCOST.value) {
        l.GetBookmark(nullptr, &at, nullptr);
    }

    // Restores the copied fields alone and writes nothing to the database. Other fields, such as
    // DESCR and SPEC, keep what the last read left in the buffer.
    void PutBack(TShopListTable &l) const {
        l.FACTNO.SetUtf8(factNo);
        l.PCS_NO.SetUtf8(partNo);
        l.WOPOS.SetUtf8(wopos);
        l.MORINT.SetUtf8(morint);
        l.COMMENT.SetUtf8(comment);
        l.QTY.value = qty;
        l.DELIV.value = deliv;
        l.UPRICE.value = uprice;
        l.SUGG.value = sugg;
        l.NBACC.value = nbacc;
        l.UCOST.value = ucost;
    }
};

} // namespace

// Builds the controls and their connections; the list itself is not read until Fill().
TShoppingListDlg::TShoppingListDlg(QWidget *parent) : TResizableDlg(kTemplateId, parent) {
    SetControlId(this, kTemplateId);
    setSizeGripEnabled(true);
    auto *top = new QGridLayout;
    m_name = new QLineEdit(this);
    m_name->setReadOnly(true);
    SetControlId(m_name, kNameId);
    top->addWidget(new QLabel(tr("List name"), this), 0, 0);
    top->addWidget(m_name, 0, 1);
    for (int i = 0; i < 3; ++i) {
        m_headerLabels[i] = new QLabel(this);
        SetControlId(m_headerLabels[i], kHeaderLabelIds[i]);
        m_headerValues[i] = new QLineEdit(this);
        m_headerValues[i]->setReadOnly(true);
        SetControlId(m_headerValues[i], kHeaderValueIds[i]);
        top->addWidget(m_headerLabels[i], i + 1, 0);
        top->addWidget(m_headerValues[i], i + 1, 1);
    }
    auto *frame = new TGroupBox(this);
    SetControlId(frame, 1254);
    m_grid = new TSpread(frame);
    SetControlId(m_grid, kGridId);
    auto *frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(2, 2, 2, 2);
    frameLayout->addWidget(m_grid);

    auto *row1 = new QHBoxLayout;
    auto *save = Button(this, tr("Save"), kSaveId);
    auto *print = Button(this, tr("Print"), kPrintId);
    auto *add = Button(this, tr("Add"), kAddId);
    auto *del = Button(this, tr("Delete"), kDeleteId);
    auto *excel = Button(this, tr("Excel ..."), kExcelId);
    auto *xml = Button(this, tr("XML..."), kXmlId);
    for (QPushButton *b : {save, print, add, del, excel, xml})
        row1->addWidget(b);
    row1->addStretch();
    auto *row2 = new QHBoxLayout;
    auto *header = Button(this, tr("&Header"), kHeaderId);
    auto *ascii = Button(this, tr("Save to &ASCII"), kSaveAsciiId);
    auto *email = Button(this, tr("&Email"), kEmailId);
    auto *iface = Button(
        this, ShopSettings().InterfaceAlias.isEmpty() ? tr(" &Interface  ") : ShopSettings().InterfaceAlias,
        kInterfaceId);
    m_otherMail = new QCheckBox(tr("I Use the Desktop's &Mail Program for email"), this);
    SetControlId(m_otherMail, kOtherMailId);
    auto *ok = Button(this, tr("&Ok"), IDOK);
    auto *cancel = Button(this, tr("&Cancel"), IDCANCEL);
    ok->setDefault(true);
    for (QWidget *w : std::initializer_list<QWidget *>{header, ascii, email, iface, m_otherMail})
        row2->addWidget(w);
    row2->addStretch();
    row2->addWidget(ok);
    row2->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(frame, 1);
    layout->addLayout(row1);
    layout->addLayout(row2);
    resize(900, 520);

    connect(save, &QPushButton::clicked, this, &TShoppingListDlg::OnSave);
    connect(print, &QPushButton::clicked, this, &TShoppingListDlg::OnPrint);
    connect(excel, &QPushButton::clicked, this, &TShoppingListDlg::ExportListToExcel);
    connect(xml, &QPushButton::clicked, this, [this] { ExportListToXml(this, XmlLines()); });
    connect(add, &QPushButton::clicked, this, &TShoppingListDlg::OnAdd);
    connect(del, &QPushButton::clicked, this, &TShoppingListDlg::OnDelete);
    connect(header, &QPushButton::clicked, this, &TShoppingListDlg::OnHeader);
    connect(ok, &QPushButton::clicked, this, &TShoppingListDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &TShoppingListDlg::Cancel);
    // Saving comes first so that the view's WriteList finds the edits in the stored list. Without
    // a registered view the edits are still saved, but nothing more is written.
    auto writeList = [this](int how, bool close) {
        OnSave();
        KeepMailChoice(); // the mail follows the box as it stands
        if (ShopViewerLink *view = ShopViewer())
            view->WriteList(how);
        if (close)
            done(IDOK);
    };
    connect(ascii, &QPushButton::clicked, this, [writeList] { writeList(0, false); });
    connect(email, &QPushButton::clicked, this, [writeList] { writeList(2, false); });
    connect(iface, &QPushButton::clicked, this, [writeList] { writeList(1, true); });
    // Runs for user edits: the value is clamped before the formulas are recalculated, so the
    // totals use the corrected number.
    connect(m_grid, &TSpread::DataChange, this, [this](int col, int row) {
        if (m_filling)
            return;
        ClampNumber(col, row);
        m_cellsEdited = true;
        // Rows count from 1 and m_changes from 0. The rule and total rows lie past its end and are
        // not recorded.
        if (row >= 1 && row <= int(m_changes.size()))
            m_changes[size_t(row - 1)].columns.insert(col);
        m_grid->ReCalc();
    });
    connect(m_grid, &TSpread::Click, this, &TShoppingListDlg::OnPositionClick);
    connect(m_grid, &TSpread::ColWidthChange, this, [this](int col1, int col2) {
        // Shown columns start at grid column 3, so column 3 is m_columns[0]; the hidden columns 1
        // and 2 are left out.
        for (int c = std::max(col1, 3); c <= col2 && c - 3 < int(m_columns.size()); ++c) {
            ListColumn &col = m_columns[size_t(c - 3)];
            col.Width = m_grid->GetColWidthInPixels(c);
            // The column set keeps the width for the next run.
            if (TFieldList *list = FieldLists[FieldListShoppingList];
                list && col.Entry >= 0 && col.Entry < list->Count())
                list->Entry(col.Entry).Width = col.Width;
        }
    });
}

TShoppingListDlg::~TShoppingListDlg() = default;

void TShoppingListDlg::OnInitDialog() {
    TResizableDlg::OnInitDialog();
    // A dialog filled before it is shown is not filled again, which would discard edits made in
    // between.
    if (!m_filled)
        Fill();
    setWindowTitle(ShoppingListAlias());
    TranslateDialogTexts(this);
    if (auto *ok = FindControl<QPushButton>(this, IDOK))
        ok->setFocus();
}

// Puts the line count into the sum's pattern: 5 lines with the total in column F give
// "SUM(F1:F005)".
QString TShoppingListDlg::PriceSum() const {
    return m_sum[0].isEmpty() ? QString() : QString::asprintf(m_sum[0].toLatin1().constData(), m_n);
}

// Sets up the grid from the shown columns, remembers where the special ones landed and writes
// their letters into the formulas. It must run before rows are written, since WriteRow and
// SetTotalsRows use these column numbers.
void TShoppingListDlg::SetupColumns() {
    m_columns = ShownListColumns(1);
    // Two more than the shown columns: column 1 for the position code and column 2 for the
    // tab-joined key, both hidden below.
    const int cols = int(m_columns.size()) + 2;
    // The font first: its change goes to a header without sections yet.
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(ShopSettings().LargeFonts ? 14 : 11);
    if (m_grid->font() != font || m_grid->horizontalHeader()->font() != font)
        m_grid->SetGridFont(font);
    m_grid->SetMaxCols(cols);
    m_grid->SetTextTip(true, 300);
    m_grid->SetRowHeightInPixels(-1, ShopSettings().RowHeight);
    m_grid->ShowCol(1, false);
    m_grid->ShowCol(2, false);
    m_grid->SetColWidth(0, 3);
    // Patterns patched by character position: 0 is the quantity's letter and 5 the price's or
    // cost's; in the sums, 4 and 7 are the total column's. Entry 0 serves prices and entry 1
    // costs. With the quantity in column 3 and the price in column 7, the line formula becomes "C#
    // * G#".
    QString formula[2] = {QStringLiteral("D# * E#"), QStringLiteral("D# * E#")};
    QString sum[2] = {QStringLiteral("SUM(F1:F%.3d)"), QStringLiteral("SUM(F1:F%.3d)")};
    // The list's variant decides which fields may be used: from 1 WOPOS and DELIV, from 3 COMMENT,
    // from 4 UCOST, from 6 DESCR and SPEC. The same limits are tested wherever lines are shown or
    // stored.
    const int level = TabShopList ? TabShopList->SchemaVariant() : 0;
    for (size_t i = 0; i < m_columns.size(); ++i) {
        const int c = int(i) + 3;
        const ListColumn &col = m_columns[i];
        m_grid->SetColWidthInPixels(c, col.Width > 0 ? col.Width : 80);
        m_grid->SetData(c, 0, col.Code == 2 ? ShoppingListAlias() : col.Heading);
        const QString letter = Letter(c);
        switch (col.Code) {
        case 5:
        case 16:
        case 19:
        case 20:
            m_grid->SetCellType(c, -1, GridCellType::Float, -1);
            // A quantity is never negative: a typed "-3" is refused, not stored as something else.
            m_grid->SetNumberRange(c, 0.0, 99999.0);
            if (col.Code == 5) {
                m_colQty = c;
                formula[0].replace(0, 1, letter);
                formula[1].replace(0, 1, letter);
            }
            if (col.Code == 16)
                m_colDeliv = c;
            break;
        case 17:
        case 18:
        case 27:
        case 28:
            m_grid->SetCellType(c, -1, GridCellType::Float, 2);
            if (col.Code == 17) {
                m_colPrice = c;
                formula[0].replace(5, 1, letter);
            } else if (col.Code == 27) {
                m_colCost = c;
                formula[1].replace(5, 1, letter);
            } else {
                const int k = col.Code == 18 ? 0 : 1;
                (col.Code == 18 ? m_colTotal : m_colTotalCost) = c;
                sum[k].replace(4, 1, letter);
                sum[k].replace(7, 1, letter);
            }
            break;
        case 15:
            m_colPos = c;
            break;
        case 24:
            m_colComment = c;
            m_grid->SetCellType(c, -1, GridCellType::Edit);
            // Hidden, not removed: the column keeps its place, so index i in m_columns still means
            // grid column i + 3.
            if (level < 3)
                m_grid->ShowCol(c, false);
            break;
        case 2:
            break;
        default:
            m_grid->SetCellType(c, -1, GridCellType::StaticText);
            break;
        }
    }
    // Locks the cells in general; UnlockEditable later frees the ones the user may type in, row by
    // row.
    m_grid->SetLock(-1, -1, true);
    // A formula needs a letter for every column it names.
    auto usable = [](const QString &f) { return !f.contains(QLatin1String("  ")) && !f.startsWith(u' '); };
    for (int k = 0; k < 2; ++k) {
        m_formula[k] = usable(formula[k]) ? formula[k] : QString();
        m_sum[k] = sum[k].contains(QLatin1String("(:")) ? QString() : sum[k];
    }
    // A total column beyond Z has no letter to sum by, so its sum is emptied and the total cell
    // gets no formula.
    if (m_colTotal > 0 && Letter(m_colTotal).isEmpty())
        m_sum[0].clear();
    if (m_colTotalCost > 0 && Letter(m_colTotalCost).isEmpty())
        m_sum[1].clear();
}

// Shows the first three header fields marked for the list and works out m_secondPrice. TakePrices
// reads that flag, so Fill calls this before it takes prices.
void TShoppingListDlg::HeaderTexts() {
    int shown = 0;
    m_secondPrice = false;
    for (int i = 0; i < 3; ++i) {
        m_headerLabels[i]->clear();
        m_headerValues[i]->clear();
    }
    // An empty array stands in when there are no header fields, so the loop needs no separate null
    // case.
    static const THeaderFieldArray kNone;
    for (const auto &f : HeaderFields ? *HeaderFields : kNone) {
        if (f->ShowInList && shown < 3) {
            m_headerLabels[shown]->setText(f->Label);
            m_headerValues[shown]->setText(f->Value);
            ++shown;
        }
        // Checked for fields that are not shown as well, which is why the loop does not stop after
        // the third shown one.
        if (f->CurrencyIsUs)
            m_secondPrice = true;
    }
    // Rows without a field would be empty boxes without a label.
    for (int i = 0; i < 3; ++i) {
        m_headerLabels[i]->setHidden(i >= shown);
        m_headerValues[i]->setHidden(i >= shown);
    }
}

// Copies the part's price and cost from its user fields into the record buffer and tells whether
// either differs from what was there. Nothing is written to the database; that is left to the
// caller. A part without a user row keeps the line's own prices.
bool TShoppingListDlg::TakePrices(const std::optional<ShopPart> &part) {
    if (!part || !part->HasUserRow || !TabShopList)
        return false;
    // The field names are searched once per filling, not once per line; Fill resets the result.
    if (!m_priceFields) {
        ShopCatalogue &cat = ShopCatalogueNow();
        m_priceFields = {cat.PriceField(), cat.CostField()};
    }
    bool changed = false;
    const int price = m_priceFields->first;
    if (price >= 0) {
        // The second price is the user field right after the price field: with the price in field
        // 2, field 3 is read. A field past the end of the part's values gives 0.
        const int f = price + (m_secondPrice ? 1 : 0);
        const double v = f < part->UserFields.size() ? CellValue(part->UserFields[f]) : 0.0;
        changed |= v != TabShopList->UPRICE.value;
        TabShopList->UPRICE.value = v;
    }
    const int cost = m_priceFields->second;
    if (cost >= 0 && TabShopList->SchemaVariant() >= 4) {
        const double v = cost < part->UserFields.size() ? CellValue(part->UserFields[cost]) : 0.0;
        changed |= v != TabShopList->UCOST.value;
        TabShopList->UCOST.value = v;
    }
    return changed;
}

// Takes pairs of grid row and bookmark. The rows must already have their key in the grid and their
// part in m_parts, as both are read here. TakePrices fills TabShopList, so l has to be that same
// table.
void TShoppingListDlg::StorePrices(const std::vector<std::pair<int, QVariant>> &rows) {
    if (rows.empty())
        return;
    const bool byNumber = ShopSettings().ByPartNumberOnly;
    ChangeShoppingList(QStringLiteral("The prices of its lines"), [&](TShopListTable &l) {
        std::vector<const TNumBinder *> columns;
        if (m_priceFields && m_priceFields->first >= 0)
            columns.push_back(&l.UPRICE);
        if (m_priceFields && m_priceFields->second >= 0 && l.SchemaVariant() >= 4)
            columns.push_back(&l.UCOST);
        for (const auto &[r, at] : rows) {
            const QString key = m_grid->GetData(2, r);
            const std::optional<ShopPart> &part = m_parts[size_t(r - 1)];
            // Just the price columns of the line the walk read, while it still holds its key. By part
            // number only, the line priced is the first of that number, found as before.
            if (!byNumber && at.isValid()) {
                TakePrices(part);
                // A result of 0 ends the change as failed and 1 means the line is done. With other
                // results the line is looked up by its key below.
                const int written = l.put_numbers(at, key, columns);
                if (written == 0)
                    return false;
                if (written == 1)
                    continue;
            }
            if (!FindShopListItem(key, byNumber))
                continue; // another program removed the line
            // The buffer now holds the line as stored, so TakePrices compares with current prices
            // and an equal price costs no write.
            if (TakePrices(part) && l.put_recupdate() != 1)
                return false;
        }
        return true;
    });
}

// Shows the line held in the record buffer, so Fill and AddKey load the buffer first. Without a
// catalogue part, the line still shows its own number, manufacturer and quantities, while texts
// that come from the part stay empty.
void TShoppingListDlg::WriteRow(int r, const std::optional<ShopPart> &part) {
    const TShopListTable &l = *TabShopList;
    const int level = l.SchemaVariant();
    // Each text built with one allocation, the line's own texts made once.
    const QString factNo = l.FACTNO.Text(), partNo = l.PCS_NO.Text();
    // The key that saving, deleting and exporting later use to find this line again.
    m_grid->SetData(2, r, factNo % QLatin1Char('\t') % partNo);
    if (level >= 1)
        m_grid->SetData(1, r, l.WOPOS.Text());
    for (size_t i = 0; i < m_columns.size(); ++i) {
        const int c = int(i) + 3;
        const ListColumn &col = m_columns[i];
        QString text;
        switch (col.Code) {
        case 5:
            text = NumberText(5, l.QTY.value);
            break;
        case 6:
            text = part ? part->FormattedNumber : partNo;
            break;
        case 7:
            if (part)
                text = part->Description % QLatin1Char(' ') % part->Spec;
            break;
        case 8:
            text = factNo;
            break;
        case 9:
            text = part ? part->Type : QString();
            break;
        case 10:
            text = part ? part->ManufType : QString();
            break;
        case 11:
            text = part ? InternalNumberOfLine(l, *part) : QString();
            break;
        case 13:
            if (part && part->HasUserRow && col.UserField >= 0 && col.UserField < part->UserFields.size())
                text = part->UserFields[col.UserField];
            break;
        case 15:
            if (ShopSettings().AskPosition && level >= 1) {
                const QString code = l.WOPOS.Text();
                // A stored code is shown as its text. A line without one gets a starting code when
                // its part has a position kind from 1 to 35.
                if (!code.isEmpty()) {
                    text = PositionText(code);
                } else if (part && part->PositionKind >= 1 && part->PositionKind <= 35) {
                    // The starting code is the kind's character followed by 0. It goes into the
                    // hidden column because OnPositionClick opens its dialog just for rows with a
                    // code there.
                    m_grid->SetData(1, r, QString(PositionKindChar(part->PositionKind)) + QLatin1Char('0'));
                    text = LoadText(46002);
                }
            }
            break;
        case 16:
            if (level >= 1)
                text = NumberText(16, l.DELIV.value);
            break;
        case 17:
            text = NumberText(17, l.UPRICE.value);
            break;
        case 19:
            text = NumberText(19, l.SUGG.value);
            break;
        case 20:
            text = NumberText(20, l.NBACC.value);
            break;
        case 24:
            if (level >= 3)
                text = l.COMMENT.Text();
            break;
        case 27:
            text = NumberText(27, level >= 4 ? l.UCOST.value : 0.0);
            break;
        // The total columns, codes 18 and 28, end up here with empty text; their values come from
        // the formulas set in SetTotalsRows.
        default:
            break;
        }
        m_grid->SetData(c, r, text);
    }
    UnlockEditable(r);
}

// Formats a number once per column code and value, as long lists repeat the same few. The result
// refers into the cache, which a later call may change, so take a copy at once as WriteRow does.
const QString &TShoppingListDlg::NumberText(int code, double value) {
    // The value is keyed by its bits, so equality is exact even for NaN, which does not equal
    // itself. The code is part of the key because prices and costs are formatted differently: 1 as
    // a price and 1 as a quantity are two entries.
    const std::pair<int, quint64> key(code, std::bit_cast<quint64>(value));
    auto it = m_numberTexts.constFind(key);
    if (it == m_numberTexts.constEnd())
        it = m_numberTexts.insert(key,
                                  code == 17 || code == 27 ? FixedText(value, 2, 7) : QuantityText(value, 5));
    return *it;
}

void TShoppingListDlg::UnlockEditable(int r) {
    for (int c : {m_colQty, m_colDeliv, m_colComment}) {
        // A column that is not among the shown ones has no number and is passed over.
        if (c <= 0)
            continue;
        m_grid->SetColor(c, r, Yellow, QColor());
        m_grid->SetLock(c, r, false);
    }
}

// Lays out what follows the lines: with 5 lines, row 6 holds the rule and row 7 the sum of rows 1
// to 5. It has to run after each change of m_n, since the sum's last row and the places of both
// extra rows depend on it.
void TShoppingListDlg::SetTotalsRows() {
    m_grid->SetMaxRows(HasTotals() ? m_n + 2 : m_n);
    for (int k = 0; k < 2; ++k) {
        const int c = k == 0 ? m_colTotal : m_colTotalCost;
        if (c <= 0)
            continue;
        // Set for all lines again, so that an inserted line gets its formula too.
        for (int r = 1; r <= m_n; ++r)
            m_grid->SetFormula(c, r, m_formula[k]);
        m_grid->SetCellType(c, m_n + 1, GridCellType::StaticText);
        // The formula is cleared before the rule text goes in, because this row can have held a
        // line's formula or a sum before.
        m_grid->SetFormula(c, m_n + 1, QString());
        m_grid->SetData(c, m_n + 1, Rule);
        m_grid->SetCellType(c, m_n + 2, GridCellType::Float, 2);
        m_grid->SetFormula(c, m_n + 2,
                           m_sum[k].isEmpty() ? QString()
                                              : QString::asprintf(m_sum[k].toLatin1().constData(), m_n));
    }
    m_grid->ReCalc();
}

// Reads the whole list into the grid and drops any record of earlier edits. Columns come first,
// then the header, then the lines: writing a row needs the column numbers, and taking its price
// needs the header's currency flag.
void TShoppingListDlg::Fill() {
    m_filled = true;
    // Keeps the DataChange handler from noting the cells written here as edits, which would make
    // an untouched list look changed.
    m_filling = true;
    const GridChangeBatch batch(m_grid->Model());
    SetupColumns();
    HeaderTexts();
    m_parts.clear();
    m_changes.clear();
    m_deletedKeys.clear();
    // The catalogue's user fields may differ from those at the last filling, so the price and cost
    // fields are looked up anew.
    m_priceFields.reset();
    m_n = 0;
    if (TabShopList) {
        // The list is walked once; its lines' parts are read from the catalogue at once.
        std::vector<ShownLine> lines;
        std::vector<std::pair<QString, QString>> keys;
        for (int ok = TabShopList->recfirst(); ok; ok = TabShopList->recnext()) {
            TabShopList->ReadRecord();
            lines.emplace_back(*TabShopList);
            keys.emplace_back(TabShopList->FACTNO.Text(), TabShopList->PCS_NO.Text());
        }
        std::vector<std::optional<ShopPart>> found = ShopCatalogueNow().FindParts(keys);
        std::vector<std::pair<int, QVariant>> priced;
        m_parts.reserve(lines.size());
        m_changes.reserve(lines.size());
        // The lines' rows and the totals' at once.
        const int rows = int(std::min(lines.size(), found.size()));
        m_grid->SetMaxRows(HasTotals() ? rows + 2 : rows);
        for (size_t i = 0; i < lines.size() && i < found.size(); ++i) {
            // The walk has ended, so the buffer no longer holds this line. Its values are put back
            // for TakePrices to compare with and WriteRow to show.
            lines[i].PutBack(*TabShopList);
            std::optional<ShopPart> part = std::move(found[i]);
            ++m_n;
            // Prices are taken before the row is written, so the grid shows the new ones; just the
            // lines whose price differs are noted for storing.
            if (TakePrices(part))
                priced.emplace_back(m_n, lines[i].at);
            if (m_n > m_grid->GetMaxRows())
                m_grid->SetMaxRows(m_n * 2);
            WriteRow(m_n, part);
            m_parts.push_back(std::move(part));
            m_changes.emplace_back();
        }
        // The prices taken from the user fields are written back in one go.
        StorePrices(priced);
        m_name->setText(TabShopList->TableName());
    }
    SetTotalsRows();
    m_otherMail->setChecked(ShopSettings().OtherMailClient);
    if (m_colQty > 0 && m_n > 0)
        m_grid->SetActiveCell(m_colQty, 1);
    m_filling = false;
}

// Appends a line for a tab-joined key with quantity 1, in the grid alone; OnSave stores it.
// Returns false when no list is open or the key is already in the grid.
bool TShoppingListDlg::AddKey(const QString &key) {
    if (!TabShopList)
        return false;
    // Compares the whole key, manufacturer and number, also when lists are searched by part number
    // only.
    for (int r = 1; r <= m_n; ++r)
        if (m_grid->GetData(2, r) == key) {
            ShowMessageBox(LoadText(49023), MB_OK | MB_ICONWARNING);
            return false;
        }
    const int tab = key.indexOf(QLatin1Char('\t'));
    std::optional<ShopPart> part = ShopCatalogueNow().FindPart(key.left(tab), key.mid(tab + 1));
    m_filling = true;
    ++m_n;
    m_linesChanged = true;
    // The grid is made long enough before the insertion. With totals, going from 5 to 6 lines
    // needs 8 rows, and inserting at row 6 moves the rule and the total down. The count is set
    // again afterwards in case the insertion altered it.
    m_grid->SetMaxRows(HasTotals() ? m_n + 2 : m_n);
    m_grid->InsRow(m_n);
    m_grid->SetMaxRows(HasTotals() ? m_n + 2 : m_n);
    // The record buffer carries the new line; the database is not changed here.
    TabShopList->ClearRecord();
    TabShopList->FACTNO.SetText(key.left(tab));
    TabShopList->PCS_NO.SetText(key.mid(tab + 1));
    TabShopList->QTY.value = 1;
    TakePrices(part);
    WriteRow(m_n, part);
    m_parts.push_back(std::move(part));
    // Marked as added, so OnSave looks at the line even if none of its cells is edited, and
    // OnDelete knows it is not stored yet.
    m_changes.push_back({true, false, {}});
    SetTotalsRows();
    m_filling = false;
    m_grid->setFocus();
    if (m_colQty > 0)
        m_grid->SetActiveCell(m_colQty, m_n);
    return true;
}

void TShoppingListDlg::OnAdd() {
    QString key;
    if (!Service<ShopServices>::Get().ChoosePart(this, key) || key.isEmpty())
        return;
    AddKey(key);
}

void TShoppingListDlg::OnDelete() {
    int col = 0, r = 0;
    m_grid->GetActiveCell(&col, &r);
    // Also refuses the rule and total rows, which lie beyond m_n and have no line behind them.
    if (m_n == 0 || r < 1 || r > m_n)
        return;
    if (ShowMessageBox(LoadText(45022), MB_YESNO | MB_ICONWARNING) != IDYES)
        return;
    m_filling = true;
    m_linesChanged = true;
    // A line added in this dialog is not in the stored list, so there is nothing to delete there.
    // Others leave their key, read before the grid row goes.
    if (!m_changes[size_t(r - 1)].added)
        m_deletedKeys << m_grid->GetData(2, r);
    m_grid->DelRow(r);
    // Both vectors lose the same entry as the grid; otherwise the lines below would be paired with
    // the wrong part and the wrong changes.
    m_parts.erase(m_parts.begin() + (r - 1));
    m_changes.erase(m_changes.begin() + (r - 1));
    --m_n;
    SetTotalsRows();
    m_filling = false;
    m_grid->setFocus();
    // The cursor stays at the same row or moves up to the new last one: deleting row 5 of 5
    // selects row 4.
    if (m_colQty > 0 && m_n > 0)
        m_grid->SetActiveCell(m_colQty, std::min(r, m_n));
}

void TShoppingListDlg::OnPrint() {
    OnSave();
    // Read before printing, so a change to the option during the print does not decide whether
    // this dialog closes.
    const bool unload = ShopSettings().UnloadAfterPrint;
    PrintOpenList(this);
    if (unload)
        QDialog::done(IDOK);
}

// Collects the lines for the XML export from two sources: quantity and comment as the grid shows
// them, so unsaved edits count, and the rest from the stored record or, for added lines, from the
// part. Finding a stored line moves TabShopList and loads its buffer, which l then reads.
QList<XmlListLine> TShoppingListDlg::XmlLines() const {
    QList<XmlListLine> lines;
    if (!TabShopList)
        return lines;
    const TShopListTable &l = *TabShopList;
    ShopCatalogue &cat = ShopCatalogueNow();
    const bool byNumber = ShopSettings().ByPartNumberOnly;
    for (int r = 1; r <= m_n; ++r) {
        const QString key = m_grid->GetData(2, r);
        // A line added here and not saved yet is exported as shown, from the part it names.
        const bool added = m_changes[size_t(r - 1)].added;
        if (!added && !FindShopListItem(key, byNumber))
            continue; // another program removed the line
        const std::optional<ShopPart> &part = m_parts[size_t(r - 1)];
        // Empty when there is no quantity column or its text cannot be read as a quantity. The
        // stored quantity is used then, or 1 for an added line.
        const std::optional<double> shown =
            m_colQty > 0 ? ParseQuantity(m_grid->GetData(m_colQty, r)) : std::optional<double>();
        const bool hasComment = l.SchemaVariant() >= 3;
        XmlListLine x;
        if (added) {
            const qsizetype tab = key.indexOf(QLatin1Char('\t'));
            x.ManufCode = key.left(tab);
            x.PartNo = key.mid(tab + 1);
            x.Description = l.SchemaVariant() >= 6 && part ? part->Description : QString();
            x.Quantity = shown.value_or(1);
            x.InternoChoice = part ? part->Interno : QString();
        } else {
            x.ManufCode = l.FACTNO.Text();
            x.PartNo = l.PCS_NO.Text();
            x.Description = l.SchemaVariant() >= 6 ? l.DESCR.Text() : QString();
            x.Quantity = shown.value_or(l.QTY.value);
            x.InternoChoice = part ? InternalNumberOfLine(l, *part) : QString();
        }
        x.ManufAlias = cat.ManufacturerAlias(x.ManufCode);
        // With a comment column, the grid's text wins; without one, a stored line gives its own
        // comment and an added line has none.
        if (hasComment)
            x.Comment =
                m_colComment > 0 ? m_grid->GetData(m_colComment, r) : (added ? QString() : l.COMMENT.Text());
        lines << x;
    }
    return lines;
}

// Writes the grid as it stands, unsaved edits included, to a workbook named after the list in the
// list's folder.
void TShoppingListDlg::ExportListToExcel() {
    if (!TabShopList)
        return;
    // A workbook of today's format: ".xlsx" in place of the old ".XLS".
    const QString target =
        JoinPath(TabShopList->TableName() + QStringLiteral(".xlsx"), TabShopList->ListFolder());
    if (QString why; WriteGridWorkbook(*m_grid, target, &why))
        ShowMessageBox(FillPlaces(LoadText(46277), {target}), MB_OK, QStringLiteral(" "));
    else
        ShowMessageBox(LoadText(46278) + QStringLiteral("\n\n") + FileNotWrittenText(target, why), MB_OK,
                       QStringLiteral(" "));
}

// Moves one grid cell into the record buffer; the caller writes the record. Columns taken from the
// catalogue or calculated, such as the description and the totals, fall to the default and are not
// stored.
void TShoppingListDlg::PutCell(size_t i, int r) {
    TShopListTable &l = *TabShopList;
    const int level = l.SchemaVariant();
    const QString text = m_grid->GetData(int(i) + 3, r);
    switch (m_columns[i].Code) {
    case 5:
        l.QTY.value = CellValue(text);
        break;
    // The stored value is the code in hidden column 1, not the position text the user sees.
    case 15:
        if (level >= 1)
            l.WOPOS.SetText(m_grid->GetData(1, r));
        break;
    case 16:
        if (level >= 1)
            l.DELIV.value = CellValue(text);
        break;
    case 17:
        l.UPRICE.value = CellValue(text);
        break;
    case 19:
        l.SUGG.value = CellValue(text);
        break;
    case 20:
        l.NBACC.value = CellValue(text);
        break;
    case 24:
        if (level >= 3)
            l.COMMENT.SetText(text);
        break;
    case 27:
        if (level >= 4)
            l.UCOST.value = CellValue(text);
        break;
    default:
        break;
    }
}

// Writes the header file on every call, then the list if lines or cells changed. Deleted and
// changed lines are looked up by key inside one ChangeShoppingList, and a failed step returns
// false from it.
void TShoppingListDlg::OnSave() {
    WriteHeaderFile();
    if (!TabShopList || (!m_linesChanged && !m_cellsEdited))
        return;
    const bool byNumber = ShopSettings().ByPartNumberOnly;
    // Only what was changed here is written, each change to the list as it is stored now: the lines and
    // quantities other programs stored since the dialog was filled stay.
    const bool stored =
        ChangeShoppingList(QStringLiteral("Your changes to the list"), [&](TShopListTable &l) {
            const int level = l.SchemaVariant();
            // Deletions go first. A line deleted and then added again has the same key in both
            // places, and the other order would delete the new line. A key that is no longer found
            // is passed over.
            for (const QString &key : m_deletedKeys)
                if (FindShopListItem(key, byNumber) && l.recdelete() != 1)
                    return false;
            for (int r = 1; r <= m_n; ++r) {
                // Rows without a change are skipped, so values stored elsewhere in the meantime
                // are not overwritten by what the grid still shows.
                const RowChanges &changed = m_changes[size_t(r - 1)];
                if (!changed.added && !changed.position && changed.columns.empty())
                    continue;
                const QString key = m_grid->GetData(2, r);
                // A line added here, or changed here while another program removed it: stored whole.
                const bool whole = !FindShopListItem(key, byNumber);
                // Not found means a new record: the buffer is cleared so that nothing of the line
                // read before ends up in it.
                if (whole) {
                    const int tab = key.indexOf(QLatin1Char('\t'));
                    l.ClearRecord();
                    l.FACTNO.SetText(key.left(tab));
                    l.PCS_NO.SetText(key.mid(tab + 1));
                    l.TODEL.SetText(QStringLiteral("F"));
                    if (level >= 6 && m_parts[size_t(r - 1)]) {
                        l.DESCR.SetText(m_parts[size_t(r - 1)]->Description);
                        l.SPEC.SetText(m_parts[size_t(r - 1)]->Spec);
                    }
                    // A line added here is priced as it is stored, whether or not the grid shows the price.
                    TakePrices(m_parts[size_t(r - 1)]);
                    // The appended line is looked up again so that the table stands on it for the
                    // update below.
                    if (l.put_recappend() != 1 || !FindShopListItem(key, byNumber))
                        return false;
                }
                for (size_t i = 0; i < m_columns.size(); ++i) {
                    const bool position = m_columns[i].Code == 15;
                    // A new record takes all columns, an existing one just the edited ones. Edits
                    // are noted by grid column, hence the 3 added. The position has its own flag
                    // because it is set by a dialog while change notices are held back.
                    if (whole || (position ? changed.position : changed.columns.count(int(i) + 3) > 0))
                        PutCell(i, r);
                }
                if (l.put_recupdate() != 1)
                    return false;
            }
            return true;
        });
    if (!stored)
        return; // the user was told; the edits stay in the grid
    // Cleared after a successful store. Added lines now count as stored ones, so deleting one
    // later leaves its key for the next save.
    m_deletedKeys.clear();
    for (RowChanges &c : m_changes)
        c = {};
    m_linesChanged = m_cellsEdited = false;
}

void TShoppingListDlg::OnHeader() {
    if (!HeaderFields || HeaderFields->empty())
        return;
    ModalDialog<TShoppingListHeaderDlg> dlg(this, 0);
    // The header rows are rebuilt after OK, since the dialog may have changed the fields they
    // show.
    if (dlg.DoModal() == IDOK)
        HeaderTexts();
}

// Lets the user pick another position for a line. The dialog works on a copy of the code, so
// leaving it without OK changes nothing.
void TShoppingListDlg::OnPositionClick(int col, int row) {
    if (row < 1 || row > m_n || m_colPos <= 0 || col != m_colPos)
        return;
    QString code = m_grid->GetData(1, row);
    // A line without a code has no position to choose from.
    if (code.isEmpty())
        return;
    ModalDialog<TSelectPositionDlg> dlg(this, &code);
    if (dlg.DoModal() != IDOK)
        return;
    // The cells are set with notices held back, so the change is recorded by hand below. The
    // visible text and the hidden code must change together, as saving reads the code.
    m_filling = true;
    m_grid->SetData(m_colPos, row, PositionText(code));
    m_grid->SetData(1, row, code);
    m_filling = false;
    m_linesChanged = true;
    m_changes[size_t(row - 1)].position = true;
}

// Brings a typed quantity or delivery into 0 to 99999 and writes it back in the usual format:
// 120000 becomes 99999, and text that cannot be read becomes 0.
void TShoppingListDlg::ClampNumber(int col, int row) {
    if (row < 1 || row > m_n || (col != m_colQty && col != m_colDeliv))
        return;
    const std::optional<double> v = ParseQuantity(m_grid->GetData(col, row));
    const double clamped = std::clamp(v.value_or(0.0), 0.0, 99999.0);
    // Setting the cell from within the DataChange handler would call the handler again; the flag
    // makes that second call return at once.
    m_filling = true;
    m_grid->SetData(col, row, QuantityText(clamped, 5));
    m_filling = false;
}

// The box is the options' own: written to them, so that the next application of the options keeps it.
void TShoppingListDlg::KeepMailChoice() {
    // An unchanged box returns here, so the options are not stored needlessly.
    if (ShopSettings().OtherMailClient == m_otherMail->isChecked())
        return;
    ShopSettings().OtherMailClient = m_otherMail->isChecked();
    Service<ShopServices>::Get().StoreOptions();
}

void TShoppingListDlg::accept() {
    KeepMailChoice();
    OnSave();
    done(IDOK);
}

// The Cancel button closes without a question and drops unsaved edits; Escape and the window's
// close button go through reject(), which asks.
void TShoppingListDlg::Cancel() {
    done(IDCANCEL);
}

// With unsaved changes, Yes saves and closes through accept(), No closes without saving, and
// Cancel keeps the dialog open.
void TShoppingListDlg::reject() {
    if (m_linesChanged || m_cellsEdited) {
        const int answer =
            ShowMessageBox(LoadText(45996), MB_YESNOCANCEL | MB_ICONQUESTION, ShoppingListAlias());
        if (answer == IDCANCEL)
            return;
        if (answer == IDYES) {
            accept();
            return;
        }
    }
    done(IDCANCEL);
}

void TShoppingListDlg::closeEvent(QCloseEvent *event) {
    // The event is refused so that the window does not close by itself; reject() closes it unless
    // the user chooses Cancel.
    event->ignore();
    reject();
}

void ShoppingListEdit(QWidget *parent) {
    if (!RequireOpenList(parent))
        return;
    ModalDialog<TShoppingListDlg> dlg(parent);
    dlg.DoModal();
    // Runs however the dialog was closed, since buttons such as Save can have changed the list
    // before a Cancel. With false, the marks are set from the list instead of cleared.
    if (ShopViewerLink *view = ShopViewer())
        view->RefreshListState(false);
}
