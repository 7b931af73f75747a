/*
 * Prints the open shopping list, either as a form laid out by the records of REQFORM.TXT or as a
 * plain table, singly or for a whole folder. The layout is loaded first, the user confirms, and
 * PrintOrderForm then paints page after page until the layout's MorePages is false. The cursor of
 * the shared TabShopList carries the place in the list from one page to the next, so nothing
 * between two pages may move it. Beside its records the layout holds the running item number and
 * totals, which have to be zeroed before it serves another list.
 */
#include "shopping/order_form.h"

#include "data/tables/shop_list_table.h"
#include "platform/codepage.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/widgets/modal_dialog.h"
#include "platform/widgets/print_setup.h"
#include "print/field_list.h"
#include "shopping/header_fields.h"
#include "shopping/list_commands.h"
#include "shopping/list_files.h"
#include "shopping/shop_services.h"
#include "util/files.h"
#include "util/load_text.h"
#include "util/text_helpers.h"
#include "util/widgets/status_window.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHash>
#include <QImageReader>
#include <QPainter>
#include <QPrinter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace {

QString Num(const char *format, double v) {
    return QString::asprintf(format, v);
}

// Works on copies of the two column options. They go back into ShopSettings and are stored after a
// yes, so a refused print leaves the options as they were.
bool ConfirmPrint(QWidget *parent, bool hasTemplate) {
    ShopOptions &o = ShopSettings();
    bool manuf = o.PrintManufacturer, interno = o.PrintInterno;
    ShopServices &program = Service<ShopServices>::Get();
    if (!program.ConfirmPrint(parent, hasTemplate ? 3 : 2, manuf, interno))
        return false;
    o.PrintManufacturer = manuf;
    o.PrintInterno = interno;
    program.StoreOptions();
    return true;
}

// One form on the job's printer or into its PDF file.
bool PrintFormJob(OrderFormLayout &layout, const QString &listName) {
    ShopServices &program = Service<ShopServices>::Get();
    const bool printed = PrintOrderForm(program.Printer(), layout, listName);
    // EndPrint stands left of && so that it also runs after a failed print; swapped, a failure
    // would skip it.
    return program.EndPrint(printed) && printed;
}

void AfterPrint() {
    if (!ShopSettings().UnloadAfterPrint)
        return;
    if (ShopViewerLink *view = ShopViewer())
        view->CloseListAfterPrint();
    else
        CloseShoppingList();
}

// One page at a time on the printer's painter, in device pixels.
class FormPainter {
public:
    // The painter must already be active on its device, because both resolutions are read from it
    // here and kept for all pages.
    FormPainter(QPainter &p, OrderFormLayout &layout, const QString &listName)
        : p_(p), l_(layout), listName_(listName), dpiX_(p.device()->logicalDpiX()),
          dpiY_(p.device()->logicalDpiY()) {}

    // Device pixels; values far off the page are held there.
    int X(double mm) const { return int(std::clamp(dpiX_ * mm / 25.4, -1e6, 1e6)); }
    // The result is cut to a whole pixel: 10 mm at 600 dpi is 236.2, so 236. The clamp precedes
    // the cast because a double beyond the range of int has no defined conversion.
    int Y(double mm) const { return int(std::clamp(dpiY_ * mm / 25.4, -1e6, 1e6)); }

    void SelectSize(int points) {
        if (points == size_) // a new font only when the size changes
            return;
        size_ = points;
        QFont f(QStringLiteral("Arial"));
        f.setStyleHint(QFont::SansSerif);
        // Points are 72 to the inch: 10 at 600 dpi give 83 pixels. Size 0, as from a record cut
        // short, is drawn as 1 point.
        f.setPixelSize(std::clamp(points, 1, 500) * dpiY_ / 72);
        p_.setFont(f);
    }
    void SelectPlain(bool bold, int height300) {
        size_ = -1;
        QFont f(QStringLiteral("Arial"));
        f.setStyleHint(QFont::SansSerif);
        f.setBold(bold);
        // The height is in 300ths of an inch: 50 at 600 dpi gives 100 pixels.
        f.setPixelSize(std::max(1, dpiY_ * height300 / 300));
        p_.setFont(f);
    }
    // Measured in the font now selected, so SelectSize or SelectPlain has to come first; Right and
    // BreakComment depend on it too.
    int Width(const QString &text) const { return p_.fontMetrics().horizontalAdvance(text); }

    void TemplatePage();
    void PlainPage(int page);
    // Reads the parts of every line of the open list at once; it stays on its first line.
    void ReadParts();

private:
    // The part of the list's current line: as ReadParts read it, else from the catalogue.
    std::optional<ShopPart> Part(const TShopListTable &list) {
        // A part the catalogue did not have is kept as an empty optional. That counts as an answer
        // here, so it is not searched for again.
        const auto it = parts_.constFind(list.FACTNO.Text() + QLatin1Char('\t') + list.PCS_NO.Text());
        return it != parts_.constEnd() ? *it
                                       : ShopCatalogueNow().FindPart(list.FACTNO.Text(), list.PCS_NO.Text());
    }
    void Right(int right, int baseline, const QString &text) {
        p_.drawText(right - Width(text), baseline, text);
    }
    void Top(int x, int top, const QString &text) { p_.drawText(x, top + p_.fontMetrics().ascent(), text); }
    QStringList BreakComment(const QString &comment, int width) const;

    QPainter &p_;
    OrderFormLayout &l_;
    QString listName_;
    int dpiX_, dpiY_;
    int size_ = -1;
    QHash<QString, std::optional<ShopPart>> parts_;
};

// Collects the numbers of all lines and asks the catalogue once, instead of once per line while
// painting. The pages read on from the current line, so the cursor goes back to the first one at
// the end.
void FormPainter::ReadParts() {
    TShopListTable &list = *TabShopList;
    std::vector<std::pair<QString, QString>> keys;
    for (int ok = list.recfirst(); ok; ok = list.recnext()) {
        list.ReadRecord();
        keys.emplace_back(list.FACTNO.Text(), list.PCS_NO.Text());
    }
    std::vector<std::optional<ShopPart>> found = ShopCatalogueNow().FindParts(keys);
    // Answers belong to keys by index. Should there be fewer answers than keys, the lines left
    // over are looked up singly by Part.
    for (size_t i = 0; i < keys.size() && i < found.size(); ++i)
        parts_.insert(keys[i].first + QLatin1Char('\t') + keys[i].second, std::move(found[i]));
    list.recfirst();
}

// Pieces that fit the width, broken at the last blank inside a piece when there is one.
QStringList FormPainter::BreakComment(const QString &comment, int width) const {
    QStringList pieces;
    qsizetype start = 0;
    while (start < comment.size()) {
        qsizetype end = start;
        while (end < comment.size() && Width(comment.mid(start, end - start + 1)) <= width)
            ++end;
        if (end == start)
            ++end; // one character wider than the column still prints
        if (end < comment.size()) {
            const qsizetype blank = comment.lastIndexOf(QLatin1Char(' '), end - 1);
            // A blank at the very start is no place to break: the piece would be empty and the
            // loop would not advance. The blank itself opens the next piece, so "red bolt" with
            // room for five equal characters gives "red" and " bolt".
            if (blank > start)
                end = blank;
        }
        pieces << comment.mid(start, end - start);
        start = end;
    }
    return pieces;
}

void FormPainter::TemplatePage() {
    for (const TOrderFormLogo &logo : l_.Logos) {
        const QString path = FindFileNoCase(logo.File);
        QImageReader reader(path);
        const QImage image = QFileInfo(path).isFile() ? reader.read() : QImage();
        if (!image.isNull())
            p_.drawImage(QRect(X(logo.X), Y(logo.Y), X(logo.Width), Y(logo.Height)), image);
    }
    for (const TOrderFormText &t : l_.Texts) {
        SelectSize(t.Size);
        p_.drawText(X(t.X), Y(t.Y), t.Text);
    }
    if (HeaderFields) {
        for (const auto &f : *HeaderFields) {
            if (f->FontSize <= 0)
                continue;
            SelectSize(f->FontSize);
            p_.drawText(X(f->X), Y(f->Y), f->Value);
        }
        // The first field labelled with string 45144 gets string 45141, the pair by which
        // BatchPrintLists skips a list. This follows the drawing loop, so the first page shows the
        // earlier value. PlainPage leaves the header alone.
        for (const auto &f : *HeaderFields) {
            if (f->Label.compare(LoadText(45144), Qt::CaseInsensitive) == 0) {
                f->SetValue(LoadText(45141));
                break;
            }
        }
        WriteHeaderFile();
    }

    TShopListTable &list = *TabShopList;
    const auto &c = l_.Columns;
    const int interline = Y(l_.Interline);
    // At least one line per page, or a MaxLines of 0 would print nothing, leave more set and page
    // without end.
    const int maxLines = std::max(1, l_.MaxLines);
    // The schema variant decides which fields are read. A lower variant gets an empty comment
    // (below 3), a delivered quantity of 0 (below 1) and no cost (below 4) or VARIOUS (below 5)
    // column.
    const bool hasCost = list.SchemaVariant() >= 4;
    int baseline = Y(l_.StartLine);
    int rows = 0;
    bool more = true;
    while (more && rows < maxLines) {
        list.ReadRecord();
        const std::optional<ShopPart> part = Part(list);
        QString desc;
        if (part) {
            if (l_.PartNoAndDesc)
                desc = part->FormattedNumber + QStringLiteral("   ");
            desc += part->Description + QLatin1Char(' ') + part->Spec;
        }
        SelectSize(int(c[SlotDesc].Size));
        QString desc2;
        const int descWidth = X(c[SlotDesc].Width);
        if (c[SlotDesc].Width > 0 && Width(desc) > descWidth) {
            // Tries the blanks from the right until the text before one fits; the rest goes to
            // desc2 and is not split again. Without a fitting blank the text stays whole. Stopping
            // at blank 0 matters, as lastIndexOf takes a start of -1 for the last character and
            // would begin anew.
            for (qsizetype blank = desc.lastIndexOf(QLatin1Char(' ')); blank > 0;
                 blank = desc.lastIndexOf(QLatin1Char(' '), blank - 1)) {
                if (Width(desc.left(blank)) <= descWidth) {
                    desc2 = desc.mid(blank + 1);
                    desc = desc.left(blank);
                    break;
                }
            }
        }
        // A line that cannot fit an empty page prints there anyway, so that every page moves on.
        const int rowsBefore = rows;
        ++rows;
        if (!desc2.isEmpty()) {
            // No room for the second row. Leaving before the item number and recnext keeps the
            // cursor on this line, so the next page starts with it: with MaxLines 10 and nine rows
            // used, a two-row line moves on.
            if (rows >= maxLines && rowsBefore > 0)
                break;
            ++rows;
        }
        const QString comment = list.SchemaVariant() >= 3 ? list.COMMENT.Text() : QString();
        const int commentWidth = std::max(1, X(c[SlotComment].Width));
        if (c[SlotComment].Width > 0 && Width(comment) > commentWidth) {
            // Estimates the further rows from the widths: a comment of 250 pixels in a column of
            // 100 gives 3 - 1 = 2. With 9 rows counted and MaxLines 10, the line waits for the
            // next page.
            const int extra = int(std::ceil(double(Width(comment)) / commentWidth)) - 1;
            if (rows + extra > maxLines && rowsBefore > 0)
                break;
        }
        // Counted after the last break, so a line put off to the next page is numbered once. The
        // count runs on across pages.
        ++l_.ItemNumber;
        const double qty = list.QTY.value;
        auto column = [&](int slot, const QString &text, bool right) {
            if (c[size_t(slot)].Width <= 0)
                return;
            SelectSize(int(c[size_t(slot)].Size));
            if (right)
                Right(X(c[size_t(slot)].X + c[size_t(slot)].Width), baseline, text);
            else
                p_.drawText(X(c[size_t(slot)].X), baseline, text);
        };
        column(SlotItem, QString::asprintf("%3d", l_.ItemNumber), true);
        column(SlotManuf, list.FACTNO.Text(), false);
        column(SlotPartNo, part ? part->FormattedNumber : list.PCS_NO.Text(), false);
        column(SlotInterno, part ? InternalNumberOfLine(list, *part) : QString(), false);
        if (c[SlotDesc].Width > 0) {
            column(SlotDesc, desc, false);
            if (!desc2.isEmpty())
                p_.drawText(X(c[SlotDesc].X), baseline + interline, QStringLiteral("    ") + desc2);
        }
        column(SlotQty, QuantityText(qty, 4), true);
        column(SlotPrice, Num("%8.2lf", list.UPRICE.value), true);
        column(SlotTotal, Num("%8.2lf", LineAmount(qty, list.UPRICE.value)), true);
        l_.PriceTotal += LineAmount(qty, list.UPRICE.value);
        if (hasCost) {
            column(SlotCost, Num("%8.2lf", list.UCOST.value), true);
            column(SlotTotalCost, Num("%8.2lf", LineAmount(qty, list.UCOST.value)), true);
            l_.CostTotal += LineAmount(qty, list.UCOST.value);
        }
        if (list.SchemaVariant() >= 5)
            column(SlotVarious, list.VARIOUS.Text(), false);
        column(SlotDelivered, QuantityText(list.SchemaVariant() >= 1 ? list.DELIV.value : 0.0, 4), true);
        // Slot SlotFirstUser + j takes user field j, the order in which ParseOrderFormLayout
        // matched the names. A part without a user row prints empty text.
        for (int j = 0; j < OrderFormUserSlots; ++j) {
            QString value;
            if (part && part->HasUserRow && j < part->UserFields.size())
                value = part->UserFields[j];
            column(SlotFirstUser + j, value, true);
        }
        bool broke = false;
        if (c[SlotComment].Width > 0 && !comment.isEmpty()) {
            SelectSize(int(c[SlotComment].Size));
            const QStringList pieces = BreakComment(comment, commentWidth);
            p_.drawText(X(c[SlotComment].X), baseline, pieces.value(0));
            for (qsizetype i = 1; i < pieces.size(); ++i) {
                broke = true;
                baseline += interline;
                // The first continuation shares the row of desc2, which is counted already. A
                // two-row description with a comment of three pieces thus takes 3 rows, not 4.
                if (!(i == 1 && !desc2.isEmpty()))
                    ++rows;
                p_.drawText(X(c[SlotComment].X), baseline, pieces[i]);
            }
        }
        more = list.recnext() != 0;
        baseline += interline;
        // Steps over the row of desc2, unless the comment's pieces have moved the baseline past
        // it.
        if (!desc2.isEmpty() && !broke)
            baseline += interline;
    }
    for (const TOrderFormLine &line : l_.Lines) {
        p_.setPen(QPen(Qt::black, std::clamp(line.PenWidth, 1, 1000), Qt::SolidLine, Qt::FlatCap));
        p_.drawLine(X(line.X1), Y(line.Y1), X(line.X2), Y(line.Y2));
    }
    // Totals go on the last page, one row below the last line. That row is not counted, so a
    // template needs room for it under its MaxLines rows.
    if (!more) {
        if (c[SlotTotal].Width > 0)
            Right(X(c[SlotTotal].X + c[SlotTotal].Width), baseline, Num("%8.2lf", l_.PriceTotal));
        if (hasCost && c[SlotTotalCost].Width > 0)
            Right(X(c[SlotTotalCost].X + c[SlotTotalCost].Width), baseline, Num("%8.2lf", l_.CostTotal));
    }
    l_.MorePages = more;
}

void FormPainter::PlainPage(int page) {
    const ShopOptions &o = ShopSettings();
    // Across the page, positions are 300ths of an inch times a whole factor: 600 dpi gives 2,
    // anything less gives 1. Row heights follow the resolution itself, 76 pixels at 600 dpi.
    const int k = std::max(1, dpiX_ / 300);
    const int row = dpiY_ * 38 / 300;
    const int gap = dpiX_ * 50 / 300;
    const QRect paper = p_.viewport();
    // Rows must begin above this mark. It keeps a quarter inch and one row free at the foot, where
    // the page number stands.
    const int bottom = paper.height() - dpiX_ * 75 / 300 - row;
    const int itemRight = 150 * k + 60;
    const int manufX = 250 * k;
    // Columns close up when an option is off. With k = 1 and both on, the part number is at 400,
    // the internal number at 725 and the description at 1050; with both off, 250 and 575 remain.
    const int partX = (o.PrintManufacturer ? 400 : 250) * k;
    const int internoX = partX + 325 * k;
    const int descX = partX + 325 * k + (o.PrintInterno ? 325 * k : 0);
    const int qtyRight = 1800 * k + 80;
    const int ruleLeft = 150 * k, ruleRight = (150 + 2000) * k;

    SelectPlain(true, 50);
    Top(0, 0, LoadText(45140) + listName_);
    SelectPlain(false, 33);
    const QString pageText = QString::asprintf("%3d", page);
    Top((paper.width() - Width(pageText)) / 2, paper.height() - row, pageText);
    p_.setPen(QPen(Qt::black, 1));
    int y = gap + row / 2;
    p_.drawLine(ruleLeft, y, ruleRight, y);
    y += row / 2;
    Top(itemRight - Width(LoadText(47017)), y, LoadText(47017));
    if (o.PrintManufacturer)
        Top(manufX, y, LoadText(45076));
    Top(partX, y, LoadText(45117));
    if (o.PrintInterno)
        Top(internoX, y, FieldListInternalAlias());
    Top(descX, y, LoadText(45023));
    Top(1800 * k + 50 - Width(LoadText(45127)), y, LoadText(45127));
    y += row + row / 2;
    p_.drawLine(ruleLeft, y, ruleRight, y);
    y += row / 2;

    TShopListTable &list = *TabShopList;
    const int commentWidth = std::max(1, 1800 * k - descX);
    bool more = true;
    bool first = true;
    while (more && y < bottom) {
        list.ReadRecord();
        const QString comment = list.SchemaVariant() >= 3 ? list.COMMENT.Text() : QString();
        const QStringList pieces = comment.isEmpty() ? QStringList() : BreakComment(comment, commentWidth);
        // A line with several comment pieces moves whole to the next page: with y 2800, rows of 76
        // and bottom 3000, three pieces reach 3028. The first line is exempt, or a comment longer
        // than a page would keep the paging from ending.
        if (!first && pieces.size() > 1 && y + row * int(pieces.size()) > bottom)
            break;
        first = false;
        const std::optional<ShopPart> part = Part(list);
        ++l_.ItemNumber;
        const QString item = QString::asprintf("%3d", l_.ItemNumber);
        Top(itemRight - Width(item), y, item);
        if (o.PrintManufacturer)
            Top(manufX, y, list.FACTNO.Text());
        Top(partX, y, part ? part->FormattedNumber : list.PCS_NO.Text());
        if (part) {
            if (o.PrintInterno)
                Top(internoX, y, InternalNumberOfLine(list, *part));
            Top(descX, y, part->Description + QLatin1Char(' ') + part->Spec);
        }
        const QString qty = QuantityText(list.QTY.value, 4);
        Top(qtyRight - Width(qty), y, qty);
        for (const QString &piece : pieces) {
            y += row;
            Top(descX, y, piece);
        }
        y += row;
        more = list.recnext() != 0;
    }
    p_.drawLine(ruleLeft, y + row / 2, ruleRight, y + row / 2);
    l_.MorePages = more;
}

} // namespace

void OrderFormLayout::Reset() {
    *this = OrderFormLayout{};
    DocumentName = LoadText(45136);
}

// A known word starts a record and takes its values in the order of the calls below, so those
// statements cannot be reordered. An unknown word is skipped by itself, and whatever follows is
// tried as the next word.
void ParseOrderFormLayout(const QByteArray &text, const QStringList &userColumns, OrderFormLayout &layout) {
    // The index is the slot, so the order has to be that of OrderFormSlot, from SlotItem to
    // SlotVarious.
    static const char *const columns[] = {"ITEM", "MANUF",     "PARTNO", "INTERNO", "DESC",
                                          "QTY",  "PRICE",     "TOTAL",  "COMMENT", "DELIVERED",
                                          "COST", "TOTALCOST", "VARIOUS"};
    ReqFormTokens tokens(text);
    double dx = 0, dy = 0;
    QByteArray t;
    // A record cut short by the end of the text reads its missing numbers as 0.
    auto next = [&tokens] {
        QByteArray a;
        tokens.Next(a);
        return a;
    };
    auto real = [&] { return ReqFormReal(next()); };
    auto integer = [&] { return ReqFormInt(next()); };
    auto is = [&t](const char *word) { return t.compare(word, Qt::CaseInsensitive) == 0; };
    auto fillColumn = [&](int slot) {
        OrderFormColumn &c = layout.Columns[size_t(slot)];
        c.X = real() + dx;
        c.Width = real();
        c.Size = integer();
    };
    while (tokens.Next(t)) {
        if (is("OFFSET")) {
            // Replaces the offset for the records that follow; earlier ones keep theirs. After
            // OFFSET 10 5, a TEXT at 20 30 lands on 30, 35.
            dx = real();
            dy = real();
        } else if (is("LINEHOR") || is("LINEVER")) {
            const bool hor = is("LINEHOR");
            TOrderFormLine l;
            l.X1 = real() + dx;
            l.Y1 = real() + dy;
            const double length = real();
            l.PenWidth = integer();
            // The record gives a start and a length: LINEHOR 10 20 100 2 without an offset runs
            // from 10, 20 to 110, 20 with a pen of 2.
            l.X2 = hor ? l.X1 + length : l.X1;
            l.Y2 = hor ? l.Y1 : l.Y1 + length;
            layout.Lines.push_back(l);
        } else if (is("TEXT")) {
            TOrderFormText x;
            x.X = real() + dx;
            x.Y = real() + dy;
            x.Size = integer();
            QByteArray quoted;
            // Without a readable quoted text the parsing ends here; the records added so far stay
            // in the layout.
            if (!tokens.Quoted(quoted))
                break;
            x.Text = FromAnsi(quoted).left(255);
            layout.Texts.push_back(x);
        } else if (is("LOGO")) {
            TOrderFormLogo logo;
            logo.X = real() + dx;
            logo.Y = real() + dy;
            logo.Width = real();
            logo.Height = integer();
            QByteArray name = next();
            if (!name.isEmpty())
                name.remove(0, 1);
            if (name.endsWith('"'))
                name.chop(1);
            logo.File = FromAnsi(name).left(255);
            layout.Logos.push_back(logo);
        } else if (is("INTERLINE")) {
            layout.Interline = real();
        } else if (is("STARTLINE")) {
            layout.StartLine = real() + dy;
        } else if (is("MAXLINES")) {
            layout.MaxLines = integer();
        } else if (is("PARTNOANDDESC")) {
            // Shares the slot of DESC, so whichever of the two comes last sets the geometry. The
            // flag stays set either way and puts the part number before the description.
            layout.PartNoAndDesc = true;
            fillColumn(SlotDesc);
        } else {
            bool done = false;
            for (int slot = 0; slot < int(std::size(columns)) && !done; ++slot) {
                if (is(columns[slot])) {
                    fillColumn(slot);
                    done = true;
                }
            }
            // User columns beyond the slots there are are skipped.
            for (int j = 0; j < userColumns.size() && j < OrderFormUserSlots && !done; ++j) {
                if (FromAnsi(t).compare(userColumns[j], Qt::CaseInsensitive) == 0) {
                    fillColumn(SlotFirstUser + j);
                    done = true;
                }
            }
        }
    }
}

void LoadOrderFormLayout(const QString &listFolder, OrderFormLayout &layout) {
    layout.Reset();
    const QString path = FindFileNoCase(JoinPath(QStringLiteral("REQFORM.TXT"), listFolder));
    QByteArray text;
    if (!QFileInfo(path).isFile() || !ReadTextFile(path, text))
        return;
    layout.HasTemplate = true;
    // Logo names are relative to the list folder.
    ParseOrderFormLayout(text, ShopCatalogueNow().UserFieldNames(), layout);
    for (TOrderFormLogo &logo : layout.Logos)
        if (QFileInfo(logo.File).isRelative())
            logo.File = JoinPath(logo.File, listFolder);
}

bool PrintOrderForm(QPrinter &printer, OrderFormLayout &layout, const QString &listName) {
    // The page methods read a line before they test for more, so an empty list must not reach
    // them. Item number and totals are not reset here; the caller has to pass them at 0.
    if (!TabShopList || !TabShopList->recfirst())
        return false;
    // Has to come before painting begins, as Qt does not rename an active printer.
    printer.setDocName(layout.DocumentName);
    QPainter painter;
    if (!BeginPrinting(painter, printer))
        return false;
    FormPainter form(painter, layout, listName);
    // Once per job, not per page, because it sets the cursor back to the first line.
    form.ReadParts();
    for (int page = 1;; ++page) {
        if (layout.HasTemplate)
            form.TemplatePage();
        else
            form.PlainPage(page);
        if (!layout.MorePages)
            break;
        printer.newPage();
    }
    return FinishPrinting(painter, printer);
}

void PrintOpenList(QWidget *parent) {
    if (!TabShopList)
        return;
    if (!TabShopList->recfirst()) {
        ShowMessageBox(LoadText(47031), MB_OK | MB_ICONWARNING | MB_TASKMODAL);
        return;
    }
    OrderFormLayout layout;
    LoadOrderFormLayout(TabShopList->ListFolder(), layout);
    if (ConfirmPrint(parent, layout.HasTemplate))
        PrintFormJob(layout, TabShopList->TableName());
    AfterPrint();
}

void BatchPrintLists(QWidget *parent) {
    const QString folder = ShopSettings().ListFolder;
    QStringList files = QDir(folder).entryList({QStringLiteral("*.MDB")}, QDir::Files, QDir::Name);
    if (files.isEmpty()) {
        ShowMessageBox(LoadText(45102), MB_OK | MB_ICONWARNING);
        return;
    }
    OrderFormLayout layout;
    LoadOrderFormLayout(folder, layout);
    // One answer covers all lists. It is asked before the open list is closed, so a refusal leaves
    // that list open.
    if (!ConfirmPrint(parent, layout.HasTemplate))
        return;
    CloseShoppingList();
    ModalDialog<StatusWindow> status(parent, true);
    status->Create();
    status->setWindowTitle(QString());
    const QString statusField = LoadText(45144), closed = LoadText(45141);
    for (const QString &file : files) {
        // Only the final extension goes, so names with dots print.
        const QString name = file.left(file.size() - 4);
        if (!OpenShoppingList(name, folder)) {
            ShowMessageBox(LoadText(45143).replace(QLatin1String("%s"), name), MB_OK | MB_ICONSTOP,
                           ShoppingListAlias());
            continue;
        }
        if (TabShopList->recfirst()) {
            // Has to precede the status check and the print, as both use HeaderFields. A list
            // without header fields is printed.
            ReadHeaderFile();
            bool skip = false;
            if (HeaderFields)
                for (const auto &f : *HeaderFields)
                    if (f->Label.compare(statusField, Qt::CaseInsensitive) == 0) {
                        skip = f->Value.trimmed().compare(closed, Qt::CaseInsensitive) == 0;
                        break;
                    }
            if (!skip) {
                layout.DocumentName = LoadText(45124).replace(QLatin1String("%s"), name);
                status->SetLine(0, layout.DocumentName);
                // The layout's records serve all lists, but its counters would run on from one
                // list into the next.
                layout.ItemNumber = 0;
                layout.PriceTotal = layout.CostTotal = 0;
                PrintFormJob(layout, name);
            }
        }
        CloseShoppingList();
    }
    AfterPrint();
}
