/*
 * Shows the lines of the current assembly in a grid and keeps the selected row in step with the
 * drawing view. InitGrid turns the field list into columns, then FillPartList reads the lines from
 * source_ and writes them cell by cell, with the members of sets below their line. Grid events
 * come back through the On... handlers, which reach the view through ViewLink. Grid row r,
 * rows_[r] and RowStyles[r] describe the same row, counted from 1. Field i stands in grid column i
 * + 3, because hidden columns 1 and 2 hold the line key and the group tag. While quiet_ is set,
 * cell and width notifications are ignored.
 */
#include "viewer/part_list.h"

#include "dialogs/dialog_services.h"
#include "platform/message_box.h"
#include "platform/widgets/modal_dialog.h"
#include "print/field_list.h"
#include "util/load_text.h"
#include "util/widgets/grid.h"
#include "viewer/draw_view_frame.h"
#include "viewer/draw_view_wnd.h"
#include "viewer/part_list_view_link.h"
#include "viewer/viewer_host.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QShowEvent>
#include <QStyle>

bool ShiftKeyDown = false;
bool CtrlKeyDown = false;
// Points at the pane constructed last and turns null by itself when that pane is destroyed.
QPointer<TViewPartList> PartListPaneWnd;

namespace {

// Field codes as the field list gives them. FillCell leaves the cell blank for a code that it has
// no case for.
constexpr int CodeAssemblyFlag = 1, CodeListFlag = 2, CodeItem = 3, CodeRemarks = 4, CodeQty = 5,
              CodePartNo = 6, CodeDescription = 7, CodeManuf = 8, CodeType = 9, CodeManufType = 10,
              CodeInternal = 11, CodeXref = 12, CodeUserField = 13, CodeLanguage = 22, CodeTextFlag = 23,
              CodeNoteFlag = 29;
constexpr int FirstInternalCommand = 20000;
constexpr int SearchCommand = 16191;

const QColor OddBack(0xff, 0xff, 0xff), EvenBack(0xe1, 0xe1, 0xe1);
const QColor Green(0x00, 0x80, 0x00), SelectedBack(0x00, 0x00, 0x7f), SelectedGreenBack(0x00, 0x66, 0x00);
const QColor GroupBack(0x00, 0xff, 0xff);

// The codes whose column FillCell records in columnMap_, so that ColumnOfCode can find it later.
bool MappedCode(int code) {
    switch (code) {
    case CodeAssemblyFlag:
    case CodeListFlag:
    case CodeRemarks:
    case CodePartNo:
    case CodeInternal:
    case CodeXref:
    case CodeTextFlag:
    case CodeNoteFlag:
        return true;
    default:
        return false;
    }
}

QString Repeat(const QString &unit, int times) {
    return times > 0 ? unit.repeated(times) : QString();
}

// Item number and position of a line as the parts list shows it.
QString ItemText(const TPartListRow &r, int depth, int variant, bool firstLanguage) {
    if (r.HideRef)
        return variant == 6 ? QStringLiteral("NS") : QString();
    const QString item = r.ItemNo.trimmed();
    // A line of the assembly itself joins item and position: item 3 with position 1 reads "3-1",
    // and item 3 without a position reads "3".
    if (depth == 0) {
        QString t = item;
        if (!r.PosNo.isEmpty())
            t += QLatin1Char('-') + r.PosNo;
        // An item 0 without a position shows nothing. With a position it is "0-1" by now and
        // passes on to the variant 5 case.
        if (t == QLatin1String("0"))
            t.clear();
        // Variant 5 turns item 0 with a position from 1 to 9 into a letter form, so "0-3" becomes
        // "A3".
        if (variant == 5 && t.size() >= 3 && t.startsWith(QLatin1String("0-")) && t[2] >= QLatin1Char('1') &&
            t[2] <= QLatin1Char('9'))
            t = QStringLiteral("A") + t[2];
        // Variant 6 shows no number on a line that has neither second position, part number nor
        // quantity, and shows "NS" for items that begin with Z.
        if (variant == 6) {
            if (r.Pos2.isEmpty() && r.PartNo.isEmpty() && r.Qty.isEmpty())
                t.clear();
            else if (t.startsWith(QLatin1Char('Z')))
                t = QStringLiteral("NS");
        }
        return t;
    }
    QString t;
    // Set members show their depth before the item: item 7 at depth 2 reads ". . 7" in variant 6
    // and "__7" otherwise. Here the blank-line test of variant 6 looks at the text, not at the
    // quantity as it does at depth 0.
    if (variant == 6) {
        if (r.Pos2.isEmpty() && r.PartNo.isEmpty() && r.Text.isEmpty())
            return {};
        t = Repeat(QStringLiteral(". "), depth) +
            (item.startsWith(QLatin1Char('Z')) ? QStringLiteral("NS") : item);
    } else if (variant == 5) {
        const QString ref = firstLanguage ? QStringLiteral("REF") : QStringLiteral("R\u00c9F");
        t = Repeat(QStringLiteral("_"), depth) + (item.startsWith(QLatin1Char('Z')) ? ref : item);
    } else {
        t = Repeat(QStringLiteral("_"), depth) + item;
    }
    return t.trimmed();
}

// The availability remark of the first global remark code.
QString AvailabilityText(const QString &globalRemarks) {
    if (globalRemarks.isEmpty())
        return {};
    // Only the first code counts, so remarks "3P" give the text for 3. An unknown first code gives
    // no text, even when a known one follows.
    switch (globalRemarks[0].unicode()) {
    case 'P':
        return QStringLiteral("Call Order Desk");
    case 'V':
        return QStringLiteral("Refer to Orsek");
    case '1':
        return QStringLiteral("N.S.S.");
    case '2':
        return QStringLiteral("N.S.P.");
    case '3':
        return QStringLiteral("N.S.A.");
    case '4':
        return QStringLiteral("N.P.N.");
    default:
        return {};
    }
}

QString IndentText(const TPartListRow &r, int depth, int variant) {
    // Depth and the line's own indent use different signs outside variants 5 and 6: depth 1 with
    // indent 2 gives "_..", against "___" in variant 5 and ". . . " in variant 6. An indent that
    // is not a number counts as 0.
    const QString unit = variant == 6   ? QStringLiteral(". ")
                         : variant == 5 ? QStringLiteral("_")
                                        : QStringLiteral(".");
    QString t;
    if (depth > 0)
        t = Repeat(variant == 6 ? QStringLiteral(". ") : QStringLiteral("_"), depth);
    return t + Repeat(unit, r.Indent.trimmed().toInt());
}

// The shopping-list flag, the sub-assembly and the assembly-reference pictures (our own artwork).
void PaintMark(QPainter *p, const QRect &cell, int value) {
    if (value != MarkInList && value != MarkSubAssembly && value != MarkAssemblyRef)
        return;
    // The picture is at most 12 pixels wide: a cell of 30 by 20 is limited to 16, less a margin of
    // 4. Cells of 6 pixels or less leave no room and stay without a picture.
    const int s = std::min({cell.width(), cell.height(), 16}) - 4;
    if (s <= 2)
        return;
    const QRect r(cell.center().x() - s / 2, cell.center().y() - s / 2, s, s);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    if (value == MarkInList) {
        QPainterPath tick;
        tick.moveTo(r.left() + s * 0.1, r.top() + s * 0.55);
        tick.lineTo(r.left() + s * 0.4, r.bottom() - s * 0.1);
        tick.lineTo(r.right() - s * 0.05, r.top() + s * 0.1);
        p->setPen(
            QPen(QColor(0, 128, 0), std::max(2.0, s / 6.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p->drawPath(tick);
    } else {
        // Three stacked boxes: an assembly; an arrow beside them for a reference to another one.
        p->setPen(QPen(Qt::black, 1));
        p->setBrush(QColor(255, 220, 120));
        // Each box is half the picture wide. With s at 12 the two lower boxes start at 0 and 6,
        // and the upper one at 3, centred over them.
        const int b = s / 2;
        p->drawRect(r.left(), r.top() + b, b, b - 1);
        p->drawRect(r.left() + b, r.top() + b, b - 1, b - 1);
        p->drawRect(r.left() + b / 2, r.top(), b, b);
        if (value == MarkAssemblyRef) {
            p->setPen(QPen(QColor(0, 0, 160), 2));
            p->drawLine(r.right() - b / 2, r.top(), r.right(), r.top());
            p->drawLine(r.right(), r.top(), r.right(), r.top() + b / 2);
        }
    }
    p->restore();
}

// The grid's delegate with the pane's fonts: row styles, bold recommended parts, language fonts.
// Text cells are painted here as the style paints a plain item (background, then the text cut at the cell,
// one margin in from its sides), without the style's measuring of every cell first.
class PartListDelegate : public TGridDelegate {
public:
    PartListDelegate(TSpread *grid, TViewPartList *pane) : TGridDelegate(grid), grid_(grid), pane_(pane) {}
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override {
        // The model counts from 0, while the grid's methods and the pane's CellFont count from 1.
        const int col = index.column() + 1, row = index.row() + 1;
        if (grid_->GetCellType(col, row) == GridCellType::OwnerDraw) {
            TGridDelegate::paint(painter, option, index);
            return;
        }
        const TGridModel *model = grid_->Model();
        // The background is painted before the test for empty text, so that empty cells carry the
        // row's colour too.
        painter->fillRect(option.rect, model->data(index, Qt::BackgroundRole).value<QColor>());
        const QString text = model->data(index, Qt::DisplayRole).toString();
        if (text.isEmpty())
            return;
        // Read from the style at the first text cell painted and then kept, with -1 standing for
        // not yet read. The extra pixel matches the text margin of Qt's own item views.
        if (margin_ < 0) {
            const QWidget *widget = option.widget;
            const QStyle *style = widget ? widget->style() : QApplication::style();
            margin_ = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        }
        const QVariant align = model->data(index, Qt::TextAlignmentRole);
        const int flags = align.isValid() ? align.toInt() : int(Qt::AlignLeft | Qt::AlignVCenter);
        painter->save();
        painter->setClipRect(option.rect);
        // The font comes from the pane, not from the model, because it can differ by row and, in
        // multilingual lists, by column.
        painter->setFont(pane_->CellFont(col, row));
        painter->setPen(model->data(index, Qt::ForegroundRole).value<QColor>());
        QString shown = text;
        shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
        painter->drawText(option.rect.adjusted(margin_, 0, -margin_, 0), flags, shown);
        painter->restore();
    }

private:
    TSpread *grid_;
    TViewPartList *pane_;
    mutable int margin_ = -1;
};

// Parts 0 and 1 hold 100 characters each and part 2 takes all the rest: a text of 350 characters
// splits into 100, 100 and 150.
QString SplitRemark(const QString &text, int part) {
    return text.mid(part * 100, part == 2 ? -1 : 100);
}

} // namespace

PELMORA_SERVICE_DEFINE(PartListHost)

TViewPartList::TViewPartList(TDrawViewFrame *frame, QWidget *parent)
    : QWidget(parent), frame_(frame), source_(MakeCataloguePartListSource()), grid_(new TSpread(this)) {
    setObjectName(QStringLiteral("TViewPartList"));
    grid_->setObjectName(QStringLiteral("PartListGrid"));
    grid_->setItemDelegate(new PartListDelegate(grid_, this));
    grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The cell's value is the mark's number written as text by SetMark.
    grid_->ownerDraw = [](QPainter *p, const QRect &r, int, int, const QString &value) {
        PaintMark(p, r, value.toInt());
    };
    connect(grid_, &TSpread::Click, this, &TViewPartList::OnClickCell);
    connect(grid_, &TSpread::LeaveCell, this, &TViewPartList::OnLeaveCell);
    connect(grid_, &TSpread::RightClick, this, &TViewPartList::OnRightClickCell);
    connect(grid_, &TSpread::DblClick, this, &TViewPartList::OnRowMenuRequest);
    connect(grid_, &TSpread::ColWidthChange, this, &TViewPartList::OnColumnWidth);
    grid_->viewport()->installEventFilter(this);
    grid_->horizontalHeader()->viewport()->installEventFilter(this); // the heading's mouse events
    grid_->installEventFilter(this);
    // -1 means that no column is known for the code.
    columnMap_.fill(-1);
    // Entry 0 is a filler, so that a grid row number can index rows_ directly.
    rows_.resize(1);
    PartListPaneWnd = this;
}

TViewPartList::~TViewPartList() = default;

PartListViewLink *TViewPartList::ViewLink() const {
    // A view set in view_ wins. Otherwise the frame's drawing pane is looked up on each call, so a
    // changed pane is noticed. The result is null without a frame or when the pane does not
    // implement the link, and callers have to test for it.
    if (view_)
        return view_;
    return frame_ ? dynamic_cast<PartListViewLink *>(frame_->GetDrawingPane()) : nullptr;
}

void TViewPartList::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // Before the set-up the size does not matter, as InitGrid fits the grid to the pane itself.
    if (Initialised)
        grid_->setGeometry(rect());
}

void TViewPartList::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // The set-up waits for the first show. Later shows keep the columns and rows as they are.
    if (!Initialised)
        InitGrid();
}

bool TViewPartList::eventFilter(QObject *watched, QEvent *event) {
    const auto type = event->type();
    if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
        // Asks for the keyboard's present state instead of the event's, so that pressing or
        // releasing Shift or Ctrl itself is already counted.
        const auto mods = QGuiApplication::queryKeyboardModifiers();
        OnKeyState(mods & Qt::ShiftModifier, mods & Qt::ControlModifier);
    } else if (type == QEvent::MouseButtonPress) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // A click brings the flags up to date as well, since the keys may have changed while
        // another widget had the focus.
        if (watched == grid_->viewport())
            OnKeyState(mouse->modifiers() & Qt::ShiftModifier, mouse->modifiers() & Qt::ControlModifier);
        // A right press on the heading opens the column's menu as row 0 and is consumed here, so
        // the header does not handle it as well. To the right of the last section logicalIndexAt
        // gives -1 and no menu opens.
        if (watched == grid_->horizontalHeader()->viewport() && mouse->button() == Qt::RightButton) {
            const int logical = grid_->horizontalHeader()->logicalIndexAt(mouse->position().toPoint());
            if (logical >= 0)
                OnRightClickCell(logical + 1, 0);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

qintptr TViewPartList::OnAppMessage(const AppMessageEvent &event) {
    if (event.msg() == UM_SYNCITEM)
        SelectItemByKey(event.text());
    return 0;
}

// ---- set-up and filling

void TViewPartList::InitGrid() {
    grid_->setGeometry(rect());
    listFont_ = QFont(QStringLiteral("Arial"));
    listFont_.setPixelSize(ListLargeFonts() ? 14 : 11);
    grid_->SetGridFont(listFont_);
    grid_->SetTextTip(true, 300);

    // codes_ and extras_ run in parallel, one entry for each visible field. They are rebuilt from
    // nothing because CustomizeColumns calls InitGrid again.
    codes_.clear();
    extras_.clear();
    const TFieldList *list = FieldLists[FieldListPartsList];
    if (list)
        for (int i = 0; i < list->VisibleCount(); ++i) {
            const FieldListEntry &e = list->Entry(i);
            codes_.push_back(e.FieldCode);
            // The extra number is the user field's number, accepted from 2 upwards, or the slot of
            // a language column. FillCell leaves user field and language cells blank at -1.
            extras_.push_back(e.FieldCode == CodeUserField  ? (e.UserField >= 2 ? e.UserField : -1)
                              : e.FieldCode == CodeLanguage ? e.UserField
                                                            : -1);
        }
    ColumnCount = int(codes_.size());
    // Keeps OnColumnWidth from writing widths back into the field list while they are being set
    // from it.
    quiet_ = true;
    ClearGrid();
    // Two columns more than there are fields, for the hidden line key and group tag.
    grid_->SetMaxCols(ColumnCount + 2);
    grid_->SetOddEvenRowColor(OddBack, Qt::black, EvenBack, Qt::black);
    grid_->SetRowHeightInPixels(-1, ListRowHeight());
    grid_->ShowCol(1, false);
    grid_->ShowCol(2, false);
    // Without a field list ColumnCount is 0, so the null pointer is not touched here.
    for (int i = 0; i < ColumnCount; ++i) {
        const FieldListEntry &e = list->Entry(i);
        grid_->SetColWidthInPixels(i + 3, e.Width);
        grid_->SetData(i + 3, 0,
                       codes_[size_t(i)] == CodeListFlag ? ViewerShoppingListAlias() : e.GetHeading());
    }
    quiet_ = false;
    // The column order may have changed, so the old positions are dropped. FillCell enters the new
    // ones as it fills rows.
    columnMap_.fill(-1);
    Initialised = true;

    Styles = ::Service<PartListHost>::Get().Styles();
    // The row height a style needs follows from its font height: a Height of -14 gives 20 pixels.
    for (int s = 0; s < PartListStyleCount; ++s)
        StyleMinHeights[size_t(s)] = 6 - Styles[size_t(s)].Height;
    boldFont_ = listFont_;
    boldFont_.setWeight(QFont::ExtraBold);

    // Starts the search by a posted command, so that it does not run inside this set-up, and only
    // while the view reports that its automatic search is still to be done.
    if (PartListViewLink *view = ViewLink(); view && !view->AutoSearchDone())
        view->PostViewCommand(SearchCommand);
}

void TViewPartList::ClearGrid() {
    // The earlier state is put back at the end, not simply cleared, because InitGrid and
    // FillPartList call this in the middle of their own quiet stretch.
    const bool keep = quiet_;
    quiet_ = true;
    if (RowCount > 0)
        grid_->DelRowRange(1, RowCount);
    RowCount = 0;
    CurrentRow = 0;
    grid_->SetMaxRows(0);
    rows_.assign(1, RowInfo());
    quiet_ = keep;
}

int TViewPartList::AppendRow() {
    ++RowCount;
    // The grid grows in steps while filling; FillPartList trims it to RowCount at the end.
    if (grid_->GetMaxRows() < RowCount)
        grid_->SetMaxRows(RowCount + 63);
    // Index 0 is unused, so 2000 entries serve rows 1 to 1999, and row 2000 brings the next 2000.
    if (RowStyles.size() <= size_t(RowCount))
        RowStyles.resize(RowStyles.size() + 2000, 0);
    RowStyles[size_t(RowCount)] = 0;
    // Adding an entry can move the others in memory, so a RowInfo reference taken before this call
    // must not be used after it.
    rows_.emplace_back();
    return RowCount;
}

QColor TViewPartList::RowBackground(int row) const {
    return row % 2 ? OddBack : EvenBack;
}

QColor TViewPartList::RowTextColour(int row) const {
    if (row < 1 || row > RowCount)
        return Qt::black;
    // A style from 1 to PartListStyleCount decides the text colour before the recommended green
    // does. Style 0 means that the row has none.
    const unsigned style = RowStyles[size_t(row)];
    if (style >= 1 && style <= PartListStyleCount)
        return Styles[style - 1].Colour;
    return rows_[size_t(row)].Recommended ? Green : QColor(Qt::black);
}

const QFont &TViewPartList::CellFont(int column, int row) const {
    if (row < 1 || row > RowCount)
        return listFont_;
    const RowInfo &info = rows_[size_t(row)];
    // For the font the recommended mark comes first, then the row's style, then the language, and
    // the list font is what remains.
    if (info.Recommended)
        return boldFont_;
    const unsigned style = RowStyles[size_t(row)];
    if (style >= 1 && style <= PartListStyleCount)
        return Styles[style - 1].Font;
    if (info.LanguageColours) {
        const int code = CodeOfColumn(column);
        // Only the description and the language columns have a language of their own. The
        // description uses the slot of the catalogue's data language, a language column the slot
        // kept in extras_.
        const int slot = code == CodeDescription ? source_->DataLanguage()
                         : code == CodeLanguage  ? extras_[size_t(column - 3)]
                                                 : -1;
        if (slot >= 0) {
            // Fonts are fetched once for each slot, as this runs for every text cell painted.
            // FillPartList empties the store, so a changed language font shows after the next
            // fill. The returned reference points into the store and is meant for use at once.
            auto it = languageFonts_.find(slot);
            if (it == languageFonts_.end())
                it = languageFonts_.insert(slot, ::Service<ViewerHost>::Get().LanguageFont(slot));
            return *it;
        }
    }
    return listFont_;
}

void TViewPartList::FillPartList() {
    // Repainting stays off until every row is in place, and is switched on again as the last step.
    grid_->SetRedraw(false);
    quiet_ = true;
    ClearGrid();
    RowStyles.assign(2000, 0);
    prevItemNo_.clear();
    prevPosNo_.clear();
    groupTag_ = 1;
    groupFirstRow_ = 0;
    groupTagged_ = false;
    variant_ = source_->SerialVariant();
    multilingual_ = source_->Multilingual();
    PartListViewLink *view = ViewLink();
    // Recommended parts are looked up for the assembly's own lines in variants 5 and 6 only, which
    // spares the other variants a lookup per line.
    const bool recommended = (variant_ == 5 || variant_ == 6) && source_->RecommendedOpen();
    languageFonts_.clear();
    // For a current item that is not an assembly the list is simply left empty.
    if (view && view->CurrentIsAssembly()) {
        source_->ForEachLine(view->CurrentItemKey(), [&](const TPartListRow &line) {
            const int row = AppendRow();
            RowInfo &info = rows_[size_t(row)];
            info.FactNo = line.FactNo;
            info.PartNo = line.PartNo;
            info.LineFactNo = line.FactNo;
            info.GlobalRemarks = line.GlobalRemark;
            info.LocalRemarks = line.LocalRemark;
            info.PartLine = line.ShowsPart;
            // A line with a style code does not take part in the language colours, even in a
            // multilingual list.
            if (!line.Dammy.isEmpty()) {
                ApplyRowStyle(line.Dammy);
            } else if (multilingual_) {
                info.LanguageColours = true;
                ApplyLanguageColours(row);
            }
            if (recommended && !source_->Recommended(line.FactNo, line.PartNo).empty())
                MarkRecommended(row);
            grid_->SetData(1, row, line.LineKey);
            // Lines that follow each other with the same item and position form a group, and
            // SetRowHighlight later colours the group together. The test on groupFirstRow_ keeps a
            // first line with empty item and position from matching the cleared start values.
            if (line.ItemNo == prevItemNo_ && line.PosNo == prevPosNo_ && groupFirstRow_ > 0) {
                if (!groupTagged_) {
                    // The tag is written only when a second line turns up, and then also into the
                    // group's first row. With lines A, A, B, C, C, the A rows get tag 2, B gets
                    // none and the C rows get tag 3. After 255 the count goes on at 1, so the
                    // character 0 is not used.
                    groupTag_ = groupTag_ >= 255 ? 1 : groupTag_ + 1;
                    groupTagged_ = true;
                    grid_->SetData(2, groupFirstRow_, QString(QChar(char16_t(groupTag_))));
                }
                grid_->SetData(2, row, QString(QChar(char16_t(groupTag_))));
            } else {
                prevItemNo_ = line.ItemNo;
                prevPosNo_ = line.PosNo;
                groupFirstRow_ = row;
                groupTagged_ = false;
            }
            for (int i = 0; i < ColumnCount; ++i)
                FillCell(row, i + 3, codes_[size_t(i)], extras_[size_t(i)], 0, line);
            // Members go directly below their line. This has to stay the last step for the line,
            // because the rows it adds can invalidate info.
            if (line.ExpandSetMembers)
                AddSetMemberRows(0, line.LineKey, line.FactNo + QLatin1Char('\t') + line.PartNo, line.Indent);
            return true;
        });
    }
    grid_->SetMaxRows(RowCount);
    SetActiveCellQuietly(3, 1);
    if (RowCount > 0 && view) {
        // With several pages the page shown was chosen by the user: row 1 must not move the view to
        // its own page.
        view->SetForceItemSync(view->DrawingCount() <= 1);
        // The quiet move above does not reach the code in OnLeaveCell that sets CurrentRow, so the
        // row is set and highlighted by hand.
        CurrentRow = 1;
        SetRowHighlight(true, 1);
        if (ViewerOption("SY"))
            SendCurrentItemToView();
    }
    quiet_ = false;
    grid_->SetRedraw(true);
}

void TViewPartList::ApplyRowStyle(const QString &styleCode) {
    // Works on the row appended last, so it has to be called before the next AppendRow.
    const int row = RowCount;
    // The code is a single digit from 1: "3" picks Styles[2]. Longer texts and other characters
    // leave the row without a style.
    const int s = styleCode.size() == 1 ? styleCode[0].digitValue() : 0;
    if (s < 1 || s > PartListStyleCount)
        return;
    RowStyles[size_t(row)] = unsigned(s);
    grid_->SetColor(-1, row, RowBackground(row), Styles[size_t(s - 1)].Colour);
    // The style can only make the row higher, never lower than the list's normal height.
    if (StyleMinHeights[size_t(s - 1)] > ListRowHeight())
        grid_->SetRowHeightInPixels(row, StyleMinHeights[size_t(s - 1)]);
}

void TViewPartList::ApplyLanguageColours(int row) {
    ViewerHost &host = ::Service<ViewerHost>::Get();
    // Goes by column, since one row can show several languages side by side. The other columns
    // keep the row's colours.
    for (int i = 0; i < ColumnCount; ++i) {
        const int code = codes_[size_t(i)];
        if (code == CodeDescription)
            grid_->SetColor(i + 3, row, RowBackground(row), host.LanguageColour(source_->DataLanguage()));
        else if (code == CodeLanguage && extras_[size_t(i)] >= 0)
            grid_->SetColor(i + 3, row, RowBackground(row), host.LanguageColour(extras_[size_t(i)]));
    }
}

void TViewPartList::RestoreLanguageColours(int row) {
    // Taking a highlight away paints the whole row in one colour, which wipes out the colours by
    // column. Styled and recommended rows have one colour throughout and need nothing put back.
    if (!multilingual_ || row < 1 || row > RowCount || RowStyles[size_t(row)] != 0 ||
        rows_[size_t(row)].Recommended)
        return;
    ApplyLanguageColours(row);
}

void TViewPartList::MarkRecommended(int row) {
    // The flag matters beyond this call: it gives the row its bold font and the darker green while
    // it is selected.
    rows_[size_t(row)].Recommended = true;
    grid_->SetColor(-1, row, RowBackground(row), Green);
}

void TViewPartList::SetMark(int column, int row, int value) {
    // The mark's number serves both as what the owner-draw callback paints and as what OnClickCell
    // reads to tell a sub-assembly from a reference.
    grid_->SetCellType(column, row, GridCellType::OwnerDraw);
    grid_->SetData(column, row, QString::number(value));
}

void TViewPartList::FillCell(int row, int column, int code, int extra, int depth, const TPartListRow &r) {
    // Positions are learnt only here and in FillRecommendedCell, so ColumnOfCode gives -1 until a
    // row has been filled.
    if (code >= 0 && code < int(columnMap_.size()) && MappedCode(code))
        columnMap_[size_t(code)] = column;
    QString text;
    switch (code) {
    case CodeAssemblyFlag: {
        // On the assembly's own lines a sub-assembly wins over a reference to another assembly.
        // Members at depth 1 can only be sub-assemblies, and deeper ones get no mark.
        int value = MarkNone;
        if (depth == 0)
            value = r.ShowsPart && r.IsAssembly                         ? MarkSubAssembly
                    : r.HasRefColumns && !r.AssyRef.trimmed().isEmpty() ? MarkAssemblyRef
                                                                        : MarkNone;
        else if (depth == 1)
            value = r.IsAssembly ? MarkSubAssembly : MarkNone;
        SetMark(column, row, value);
        return;
    }
    case CodeListFlag:
        SetMark(column, row,
                r.ShowsPart && source_->ShoppingListOpen() && source_->InShoppingList(r.FactNo, r.PartNo)
                    ? MarkInList
                    : MarkNone);
        return;
    case CodeItem:
        text = ItemText(r, depth, variant_, source_->DataLanguage() == 0);
        break;
    case CodeRemarks:
        // With both kinds of remark the global codes come first: global "P" and local "1,2" read
        // "P 1,2". Set members show remarks only when the source has columns for them.
        if (depth == 0 || source_->SetRemarkColumns())
            text = r.LocalRemark.isEmpty()    ? r.GlobalRemark
                   : r.GlobalRemark.isEmpty() ? r.LocalRemark
                                              : r.GlobalRemark + QLatin1Char(' ') + r.LocalRemark;
        break;
    case CodeQty:
        text = r.Qty.trimmed();
        break;
    case CodePartNo: {
        // For a resolved part, hiding the number wins over everything, and an availability text
        // then takes the number's place. A part that is not resolved can show only the
        // availability text.
        const QString available = AvailabilityText(r.GlobalRemark);
        if (r.PartResolved)
            text = r.HidePartNo           ? QString()
                   : !available.isEmpty() ? available
                                          : source_->FormatPartNo(r.PartNo, r.FactNo);
        else
            text = available;
        break;
    }
    case CodeDescription:
        text = IndentText(r, depth, variant_) + r.Text;
        break;
    case CodeManuf:
        text = r.FactNo;
        break;
    case CodeType:
        text = r.Type;
        break;
    case CodeManufType:
        text = r.MType;
        break;
    case CodeInternal:
        if (r.ShowsPart) {
            text = r.InterNo;
            // OnRightClickCell looks for this very suffix before it offers the menu of further
            // numbers, so the two texts must change together. The "X", "T" and "N" below are
            // tested in the same way.
            if (source_->HasInterno(r.FactNo, r.PartNo))
                text += QStringLiteral(" (+)");
        }
        break;
    case CodeXref:
        if (r.ShowsPart && source_->HasXref(r.FactNo, r.PartNo))
            text = QStringLiteral("X");
        break;
    case CodeUserField:
        if (r.ShowsPart && extra >= 0)
            text = source_->SpecialField(r.FactNo, r.PartNo, extra);
        break;
    case CodeLanguage:
        // Outside multilingual lists the language columns stay blank. Depth and indent both use ".
        // " here, whatever the variant.
        if (multilingual_ && extra >= 0)
            text = Repeat(QStringLiteral(". "), depth) +
                   Repeat(QStringLiteral(". "), r.Indent.trimmed().toInt()) +
                   source_->DictText(r.DescCode, extra) + QLatin1Char(' ') +
                   source_->DictText(r.SpecCode, extra);
        break;
    case CodeTextFlag:
        if (r.ShowsPart && r.HasText)
            text = QStringLiteral("T");
        break;
    case CodeNoteFlag:
        if (r.ShowsPart && source_->HasNote(r.FactNo, r.PartNo))
            text = QStringLiteral("N");
        break;
    default:
        return;
    }
    // The row is new when it is filled, so an empty text needs no write.
    if (!text.isEmpty())
        grid_->SetData(column, row, text);
}

void TViewPartList::FillRecommendedCell(int row, int column, int code, int depth,
                                        const PartListRecommended &rec) {
    // Recommended parts stand one level below the member they belong to: at depth 1 in variant 5,
    // sequence number 2 reads "__2". Fields without a case here stay blank on these rows.
    const QString unit = variant_ == 6 ? QStringLiteral(". ") : QStringLiteral("_");
    switch (code) {
    case CodeListFlag:
        columnMap_[size_t(code)] = column;
        SetMark(column, row,
                source_->ShoppingListOpen() && source_->InShoppingList(rec.FactNo, rec.PartNo) ? MarkInList
                                                                                               : MarkNone);
        break;
    case CodeItem:
        grid_->SetData(column, row, (Repeat(unit, depth + 1) + rec.SeqNo).trimmed());
        break;
    case CodeQty:
        grid_->SetData(column, row, rec.Qty);
        break;
    case CodePartNo:
        columnMap_[size_t(code)] = column;
        grid_->SetData(column, row, source_->FormatPartNo(rec.PartNo, rec.FactNo));
        break;
    case CodeDescription:
        grid_->SetData(column, row,
                       Repeat(unit, depth + 1) + rec.Description +
                           (rec.Spec.isEmpty() ? QString() : QLatin1Char(' ') + rec.Spec));
        break;
    case CodeManuf:
        grid_->SetData(column, row, rec.FactNo);
        break;
    default:
        break;
    }
}

void TViewPartList::AddSetMemberRows(int depth, const QString &parentKey, const QString &setKey,
                                     const QString &indent) {
    // The depth is raised first, so a call with 0 adds members at depth 1. The limit of 5 also
    // ends the recursion when a set contains itself. As depth is passed by value, all members of
    // one call share the same depth.
    if (++depth > 5)
        return;
    const std::vector<PartListMember> members = source_->SetMembers(parentKey, setKey);
    const bool recommended = source_->RecommendedOpen();
    for (const PartListMember &member : members) {
        TPartListRow r = member.Row;
        // Members take over the indent of the structure line, not one of their own, and pass it on
        // to deeper sets.
        r.Indent = indent;
        const int row = AppendRow();
        RowInfo &info = rows_[size_t(row)];
        info.FactNo = r.FactNo;
        info.PartNo = r.PartNo;
        info.LineFactNo = rows_[size_t(row - 1)].LineFactNo;
        info.GlobalRemarks = r.GlobalRemark;
        info.PartLine = r.ShowsPart;
        info.Member = true;
        grid_->SetData(1, row, r.LineKey);
        const unsigned style = RowStyles[size_t(row - 1)];
        if (style != 0) {
            ApplyRowStyle(QString::number(style));
        } else if (multilingual_) {
            info.LanguageColours = true;
            ApplyLanguageColours(row);
        }
        // This mark applies in every variant. The rows that list the recommended parts are added
        // only in variants 5 and 6.
        if (recommended && member.HasRecommended)
            MarkRecommended(row);
        for (int i = 0; i < ColumnCount; ++i)
            FillCell(row, i + 3, codes_[size_t(i)], extras_[size_t(i)], depth, r);
        if ((variant_ == 5 || variant_ == 6) && recommended) {
            const std::vector<PartListRecommended> recs = source_->Recommended(r.FactNo, r.PartNo);
            if (!recs.empty())
                MarkRecommended(row);
            for (const PartListRecommended &rec : recs) {
                const int recRow = AppendRow();
                rows_[size_t(recRow)].FactNo = rec.FactNo;
                rows_[size_t(recRow)].PartNo = rec.PartNo;
                rows_[size_t(recRow)].PartLine = true;
                // The row carries the key of the member above it, so clicking it acts on that
                // member's line. FindRow takes the first match and therefore does not stop on this
                // row.
                grid_->SetData(1, recRow, r.LineKey);
                rows_[size_t(recRow)].Recommended = true;
                grid_->SetColor(-1, recRow, RowBackground(recRow), Green);
                // When the recommended part is not found, its green row stays but its cells are
                // left empty.
                if (rec.PartFound)
                    for (int i = 0; i < ColumnCount; ++i)
                        FillRecommendedCell(recRow, i + 3, codes_[size_t(i)], depth, rec);
            }
        }
        // The member becomes the parent of the next level, with its own line key and its
        // manufacturer and number as the set's key.
        if (member.IsSet)
            AddSetMemberRows(depth, r.LineKey, r.FactNo + QLatin1Char('\t') + r.PartNo, indent);
    }
}

// ---- highlight and synchronisation

void TViewPartList::SetRowHighlight(bool on, int row) {
    // Row 0 is accepted and does nothing, so callers may pass a CurrentRow that has not been set.
    if (row < 1 || row > RowCount)
        return;
    const bool green = rows_[size_t(row)].Recommended;
    if (on)
        grid_->SetColor(-1, row, green ? SelectedGreenBack : SelectedBack, Qt::white);
    else
        grid_->SetColor(-1, row, RowBackground(row), RowTextColour(row));
    // Has to follow SetColor, which has just given the whole row a single text colour.
    if (!on)
        RestoreLanguageColours(row);
    // Rows outside a group have no tag and end here, without the pass over all rows.
    const QString tag = grid_->GetData(2, row);
    if (tag.size() != 1)
        return;
    for (int r = 1; r <= RowCount; ++r) {
        if (r == row || !grid_->GetData(2, r).startsWith(tag))
            continue;
        // The rest of the group gets the cyan background but keeps its own text colours, so that
        // the selected row still stands out.
        grid_->SetColor(-1, r, on ? GroupBack : RowBackground(r), RowTextColour(r));
        if (!on)
            RestoreLanguageColours(r);
    }
}

QString TViewPartList::RowKey(int row) const {
    return row >= 1 && row <= RowCount ? grid_->GetData(1, row) : QString();
}

int TViewPartList::FindRow(const QString &key) const {
    // Several rows can share a key, and the topmost one is returned. 0 means not found, as rows
    // count from 1.
    for (int r = 1; r <= RowCount; ++r)
        if (grid_->GetData(1, r) == key)
            return r;
    return 0;
}

void TViewPartList::SendCurrentItemToView() {
    PartListViewLink *view = ViewLink();
    if (RowCount <= 0 || CurrentRow <= 0 || !view)
        return;
    // The view is sent the item and position only: "10|2||1" goes out as "10|2", and "10|||1" as
    // "10".
    const QStringList parts = RowKey(CurrentRow).split(QLatin1Char('|'));
    const QString key =
        parts.size() >= 2 && !parts[1].isEmpty() ? parts[0] + QLatin1Char('|') + parts[1] : parts[0];
    view->SendViewMessage(UM_SYNCITEM, 0, key);
}

void TViewPartList::SelectItemByKey(const QString &key) {
    const int row = FindRow(key);
    // Stopping at the current row also ends the exchange with the view, which is sent a
    // UM_SYNCITEM below and may answer with one for the same row.
    if (row == 0 || row == CurrentRow)
        return;
    SetActiveCellQuietly(3, row);
    SetRowHighlight(false, CurrentRow);
    CurrentRow = row;
    SetRowHighlight(true, row);
    SendCurrentItemToView();
}

void TViewPartList::SetActiveCellQuietly(int column, int row) {
    // Saves and restores the flag, so that a call from inside FillPartList does not end its quiet
    // stretch early.
    const bool keep = quiet_;
    quiet_ = true;
    grid_->SetActiveCell(column, row);
    quiet_ = keep;
}

void TViewPartList::RefreshListMarks(bool clear) {
    // The recorded column is preferred. Before any row has been filled it is not known, and the
    // column is then searched for in codes_. Without a shopping-list column there is nothing to
    // refresh.
    const int column = ColumnOfCode(CodeListFlag) > 0 ? ColumnOfCode(CodeListFlag) : [this] {
        for (int i = 0; i < ColumnCount; ++i)
            if (codes_[size_t(i)] == CodeListFlag)
                return i + 3;
        return -1;
    }();
    if (column < 0)
        return;
    // With clear set, or with no list open, all marks are removed without asking the source about
    // each part.
    const bool open = !clear && source_->ShoppingListOpen();
    for (int r = 1; r <= RowCount; ++r) {
        const RowInfo &info = rows_[size_t(r)];
        const bool in = open && info.PartLine && source_->InShoppingList(info.FactNo, info.PartNo);
        SetMark(column, r, in ? MarkInList : MarkNone);
    }
}

int TViewPartList::ColumnOfCode(int code) const {
    return code >= 0 && code < int(columnMap_.size()) ? columnMap_[size_t(code)] : -1;
}

int TViewPartList::CodeOfColumn(int column) const {
    // The hidden columns and those beyond the last field give 0, which is not a field code, so
    // switches on the result fall through to their default.
    const int i = column - 3;
    return i >= 0 && i < ColumnCount ? codes_[size_t(i)] : 0;
}

// ClickedRowKey has to be set before the call. Results 1 and 2 store the part found in the view,
// where callers read it back with ListPartKey, so they test the result first. 0 also stands for
// having no view.
int TViewPartList::ResolveRowItem() {
    PartListViewLink *view = ViewLink();
    if (!view)
        return 0;
    QString partKey;
    const int result = source_->ResolveRowPart(view->CurrentItemKey(), ClickedRowKey, partKey);
    if (result == 1 || result == 2)
        view->SetListPartKey(partKey, ClickedRowKey);
    return result;
}

// ---- notifications

void TViewPartList::OnLeaveCell(int, int row, int, int newRow) {
    // Leaves the highlight alone for programmed moves, for moves from the heading and for moves
    // without a valid new row.
    if (quiet_ || row == 0 || newRow == -1 || newRow > RowCount)
        return;
    SetRowHighlight(false, row);
    // Set before the view is told, because SendCurrentItemToView takes its key from CurrentRow.
    CurrentRow = newRow;
    SetRowHighlight(true, newRow);
    PartListViewLink *view = ViewLink();
    if (!view)
        return;
    if (ViewerOption("SY")) {
        view->SetForceItemSync(true);
        SendCurrentItemToView();
    }
    // Last: the view's answer to the sync may resolve a hotspot of the item, the row says which line.
    if (newRow != row)
        view->CurrentRowChanged(RowKey(newRow));
}

void TViewPartList::OnClickCell(int column, int row) {
    if (row < 1 || row > RowCount)
        return;
    PartListViewLink *view = ViewLink();
    if (!view)
        return;
    const QString key = RowKey(row);
    const int code = CodeOfColumn(column);
    if (code == CodeAssemblyFlag) {
        // A sub-assembly and a reference to another assembly open with different modes, 4 and 5. A
        // cell without a mark does nothing, not even the ordinary click at the end.
        const int value = grid_->GetData(column, row).toInt();
        if (value == MarkSubAssembly)
            view->SendViewMessage(UM_SHOWPART, 4, key);
        else if (value == MarkAssemblyRef)
            view->SendViewMessage(UM_SHOWPART, 5, key);
        return;
    }
    if (code == CodeListFlag) {
        // Resolving the row makes its part available through SelectedPartKey, which is read next
        // as manufacturer, tab, number.
        if (!view->ResolveRowKey(key))
            return;
        const QString part = view->SelectedPartKey();
        const QString fact = part.section(QLatin1Char('\t'), 0, 0),
                      number = part.section(QLatin1Char('\t'), 1, 1);
        // A click toggles: a listed part is deleted after a question, unless the list is locked. A
        // part not listed, or a list not open, is left to the view through mode 3, and the marks
        // are then read again to show the outcome.
        if (source_->ShoppingListOpen() && source_->InShoppingList(fact, number)) {
            if (view->ShopListLocked())
                return;
            if (ShowMessageBox(QStringLiteral("Delete part from the list ?"), MB_YESNO | MB_ICONWARNING,
                               QStringLiteral("Warning")) == IDYES) {
                source_->DeleteFromShoppingList(fact, number);
                RefreshListMarks(false);
            }
        } else {
            view->SendViewMessage(UM_SYNCITEM, 3, key);
            RefreshListMarks(false);
        }
        return;
    }
    view->SendViewMessage(UM_SHOWPART, 3, key);
}

QPoint TViewPartList::MenuPoint(int dx, int dy) const {
    return QCursor::pos() + QPoint(dx, dy);
}

void TViewPartList::ShowHeaderMenu(int column) {
    const int i = column - 3;
    const TFieldList *list = FieldLists[FieldListPartsList];
    if (!list || i < 0 || i >= ColumnCount)
        return;
    // The shopping-list column is named after the list's alias. The others use the description
    // from the field list, without its leading asterisk if it has one.
    QString text = codes_[size_t(i)] == CodeListFlag
                       ? LoadText(46121).replace(QLatin1String("%s"), ViewerShoppingListAlias())
                       : list->Entry(i).GetDescription();
    if (text.startsWith(QLatin1Char('*')))
        text.remove(0, 1);
    ModalDialog<QMenu> menu(this);
    // The one entry has no action connected here: the menu serves to show the column's full
    // description.
    menu->addAction(text);
    ::Service<PartListHost>::Get().ExecMenu(*menu, MenuPoint(2, 10));
}

void TViewPartList::OnRightClickCell(int column, int row) {
    // Row 0 is the heading, also when eventFilter passes the click on.
    if (row == 0) {
        ShowHeaderMenu(column);
        return;
    }
    if (row < 1 || row > RowCount)
        return;
    PartListViewLink *view = ViewLink();
    const QString key = RowKey(row);
    const QString cell = grid_->GetData(column, row);
    switch (CodeOfColumn(column)) {
    case CodeRemarks:
        // When the menu was shown the method ends here and the view is not moved. When there was
        // nothing to show, the click goes on to the sync at the end.
        if (ShowRemarksMenu(key))
            return;
        break;
    case CodeAssemblyFlag:
        OnClickCell(column, row);
        break;
    case CodePartNo:
        OnRowMenuRequest(column, row);
        break;
    case CodeInternal:
        if (cell.contains(QLatin1String("(+)")))
            ShowInternalNumbersMenu(row);
        break;
    case CodeTextFlag:
        if (cell == QLatin1String("T"))
            OpenRowText(row);
        break;
    case CodeXref:
        if (cell == QLatin1String("X") && view) {
            ClickedRowKey = key;
            if (ResolveRowItem() > 0) {
                const QString part = view->ListPartKey();
                // The question is put again for the resolved part, which may not be the one whose
                // cell was marked. The marks are refreshed afterwards in case the dialog changed
                // the shopping list.
                if (source_->HasXref(part.section(QLatin1Char('\t'), 0, 0),
                                     part.section(QLatin1Char('\t'), 1, 1))) {
                    ::Service<PartListHost>::Get().RelationList(this, 9, part);
                    RefreshListMarks(false);
                }
            }
        }
        break;
    case CodeNoteFlag:
        if (cell == QLatin1String("N") && view) {
            ClickedRowKey = key;
            if (ResolveRowItem() > 0) {
                // RunNotes takes no argument and works on the view's current part, so the row's
                // part is put in its place for the call and the former one is restored afterwards.
                const QString keep = view->CurrentPartKey();
                view->SetCurrentPartKey(view->ListPartKey());
                view->RunNotes();
                view->SetCurrentPartKey(keep);
            }
        }
        break;
    default:
        break;
    }
    // With several drawings a right click also brings the view to the row's item, whether or not
    // "SY" is on.
    if (view && view->DrawingCount() > 1) {
        view->SetForceItemSync(true);
        SendCurrentItemToView();
    }
}

void TViewPartList::OnRowMenuRequest(int, int row) {
    if (row < 1 || row > RowCount)
        return;
    PartListViewLink *view = ViewLink();
    if (!view)
        return;
    // Does by hand what OnLeaveCell does for a user's move, because the cell is moved quietly. The
    // item is sent to the view even without "SY".
    if (row != CurrentRow) {
        SetActiveCellQuietly(3, row);
        if (CurrentRow > 0)
            SetRowHighlight(false, CurrentRow);
        CurrentRow = row;
        SetRowHighlight(true, row);
        SendCurrentItemToView();
    }
    ClickedRowKey = RowKey(row);
    // Resolved before the menu opens, because the menu needs the kind of part found. If the view
    // cannot resolve the row's key, no menu appears.
    const int kind = ResolveRowItem();
    if (view->ResolveRowKey(ClickedRowKey))
        view->ShowHotspotMenu(QCursor::pos(), 1, kind);
}

void TViewPartList::OnKeyState(bool shift, bool ctrl) {
    ShiftKeyDown = shift;
    CtrlKeyDown = ctrl;
    if (PartListViewLink *view = ViewLink())
        view->SetForceItemSync(true);
}

void TViewPartList::OnColumnWidth(int first, int last) {
    TFieldList *list = FieldLists[FieldListPartsList];
    // Widths set by the program are skipped, so the field list takes over only those changed
    // afterwards. The hidden columns give a negative index and are left out.
    if (quiet_ || !list)
        return;
    for (int c = first; c <= last; ++c) {
        const int i = c - 3;
        if (i >= 0 && i < list->Count() && i < ColumnCount)
            list->Entry(i).Width = grid_->GetColWidthInPixels(c);
    }
}

// ---- menus

bool TViewPartList::ShowRemarksMenu(const QString &key) {
    const int row = FindRow(key);
    if (row == 0)
        return false;
    const RowInfo &info = rows_[size_t(row)];
    const int language = source_->Multilingual() ? source_->DataLanguage() : 0;
    QStringList items;
    bool globalListed = false;
    // The same condition under which FillCell shows remarks for a member, so the menu does not
    // explain codes that the row does not show.
    if (!info.Member || source_->SetRemarkColumns()) {
        // Each character is a code of its own: "P3" is looked up as "P" and then as "3". Codes
        // without a text are left out.
        for (const QChar code : info.GlobalRemarks) {
            const QString text = source_->GlobalRemarkText(info.LineFactNo, QString(code), language);
            if (!text.isEmpty()) {
                items << QStringLiteral("%1) %2 ").arg(QString(code).left(2), text);
                globalListed = true;
            }
        }
    }
    if (!info.Member) {
        const int keyLength = source_->LocalRemarkKeyLength();
        bool first = true;
        const QString assembly = ViewLink() ? ViewLink()->CurrentItemKey() : QString();
        // Local codes are separated by commas, so "1, 12" gives 1 and 12 after trimming. Their
        // texts belong to the assembly on view, not to a manufacturer.
        for (const QString &code : info.LocalRemarks.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QString text = source_->LocalRemarkText(assembly, code.trimmed(), language);
            if (text.isEmpty())
                continue;
            // An empty entry becomes a separator below. It is added once, before the first local
            // remark, and only when global ones stand above it.
            if (first && globalListed)
                items << QString();
            first = false;
            // A long text goes over up to three entries, the later ones indented under the first:
            // 250 characters give 100, 100 and 50.
            items << QStringLiteral("%1) %2 ").arg(code.trimmed().left(keyLength), SplitRemark(text, 0));
            if (text.size() > 100)
                items << QStringLiteral("    ") + SplitRemark(text, 1);
            if (text.size() > 200)
                items << QStringLiteral("    ") + SplitRemark(text, 2);
        }
    }
    // False tells the caller that no menu was shown.
    if (items.isEmpty())
        return false;
    ModalDialog<QMenu> menu(this);
    menu->setObjectName(QStringLiteral("RemarksMenu"));
    for (const QString &item : items)
        if (item.isEmpty())
            menu->addSeparator();
        else
            menu->addAction(item);
    ::Service<PartListHost>::Get().ExecMenu(*menu, MenuPoint(2, 2));
    return true;
}

void TViewPartList::ShowInternalNumbersMenu(int row) {
    PartListViewLink *view = ViewLink();
    ClickedRowKey = RowKey(row);
    if (!view || !source_->HasInternoTable() || ResolveRowItem() == 0)
        return;
    const QString part = view->ListPartKey();
    const std::vector<PartListInterno> numbers = source_->InternalNumbers(
        part.section(QLatin1Char('\t'), 0, 0), part.section(QLatin1Char('\t'), 1, 1));
    const QStringList names = view->MoreInternalNames();
    QString add = LoadText(45000);
    if (add.isEmpty())
        add = QStringLiteral("Add to %s");
    add.replace(QLatin1String("%s"), ViewerShoppingListAlias());
    ModalDialog<QMenu> menu(this);
    menu->setObjectName(QStringLiteral("InternalNumbersMenu"));
    // Kept for OnAddInternalNumber, which accepts only ids within this count.
    internoCount_ = int(numbers.size());
    for (int i = 0; i < internoCount_; ++i) {
        const PartListInterno &n = numbers[size_t(i)];
        QString text = n.Number;
        // A name's first character is the type code it belongs to and the rest is the text to
        // show: with type code "A", the name "AStore" adds " Store" to the number.
        for (const QString &name : names)
            if (!name.isEmpty() && !n.TypeCode.isEmpty() && name[0] == n.TypeCode[0])
                text += QLatin1Char(' ') + name.mid(1);
        QMenu *sub = menu->addMenu(text);
        QAction *action = sub->addAction(add);
        const int id = FirstInternalCommand + i;
        action->setData(id);
        connect(action, &QAction::triggered, this, [this, id] { OnAddInternalNumber(id); });
    }
    ::Service<PartListHost>::Get().ExecMenu(*menu, MenuPoint(2, 2));
}

void TViewPartList::OnAddInternalNumber(int id) {
    PartListViewLink *view = ViewLink();
    // Every row of the menu adds its own number, however many the part has.
    if (!view || id < FirstInternalCommand || id >= FirstInternalCommand + internoCount_)
        return;
    // The view gets the number's place counted from 1: id 20000 becomes 1 and 20002 becomes 3.
    // ClickedRowKey still holds the row that ShowInternalNumbersMenu stored.
    view->AddRowWithInternalNo(ClickedRowKey, id - (FirstInternalCommand - 1));
    RefreshListMarks(false);
}

void TViewPartList::OpenRowText(int row) {
    PartListViewLink *view = ViewLink();
    ClickedRowKey = RowKey(row);
    if (!view || ResolveRowItem() <= 0)
        return;
    const QString part = view->ListPartKey();
    // Asked for the part that the row resolves to, as the "T" in the cell was set from the line's
    // own data.
    if (source_->PartHasText(part))
        view->OpenPartText(part);
}

void TViewPartList::CustomizeColumns() {
    if (!::Service<PartListHost>::Get().EditColumns(this))
        return;
    // InitGrid empties the grid while it rebuilds the columns, so the rows must be filled again
    // afterwards. When the dialog reports no change, neither step runs.
    InitGrid();
    FillPartList();
}
