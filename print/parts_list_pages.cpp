/*
 * Turns the parts-list data into a flat sequence of rows and prints it in page-sized portions.
 * Plan walks the lines and their sets once, collecting rows, remark codes and set notes. PrintPage
 * then consumes the rows from m_next on, one list page per call, so Plan must come first. The
 * legend and notes are complete before printing starts, and a page can therefore reserve room for
 * its foot before it places a row. Rows keep pointers into the data, which must stay unchanged
 * between planning and printing. Positions depend on the scale and line height that Begin takes
 * from the canvas.
 */
#include "print/parts_list_pages.h"

#include "print/parts_list_line.h"
#include "print/print_canvas.h"
#include "util/load_text.h"
#include "util/numbers.h"
#include "util/text_helpers.h"

#include <algorithm>

namespace {

bool Set(const QString &s) {
    return !s.trimmed().isEmpty();
}

// Extra lines of the legend for a long remark (it prints on at most three).
int ExtraLines(const QString &text) {
    // Counts in hundreds of characters: 100 characters give 0 extra lines, 101 give 1, and 201 or
    // more give 2.
    return text.size() > 100 ? std::min<int>(2, int((text.size() - 1) / 100)) : 0;
}

} // namespace

PartsListPages::PartsListPages(const PartsListData &data, const PrintLayoutData &layout)
    : m_data(data), m_layout(layout) {}

// Keeps the codes sorted and free of duplicates: lower_bound finds either the code itself, which
// ends the call, or the place where it belongs. The line total grows only for a new code. A code
// without a text still counts one line, because the legend prints it regardless.
void PartsListPages::AddRemark(bool global, const QString &code) {
    QStringList &keys = global ? m_globalKeys : m_localKeys;
    const auto at = std::lower_bound(keys.begin(), keys.end(), code);
    if (at != keys.end() && *at == code)
        return;
    keys.insert(at, code);
    const auto &texts = global ? m_data.globalRemarks : m_data.localRemarks;
    const auto it = texts.find(code);
    (global ? m_globalLines : m_localLines) += 1 + (it == texts.end() ? 0 : ExtraLines(it->second));
}

// Adds the members of one set depth first, so a nested set's members follow the member that names
// it. `line` stays the index of the top line through the whole recursion. The depth limit also
// ends a set that contains itself: a call with depth 4 still adds rows at depth 5, and a call with
// depth 5 returns at once.
void PartsListPages::AddMembers(int line, int depth, const QString &setKey) {
    ++depth;
    if (depth > MaxSetDepth)
        return;
    const auto it = m_data.setMembers.find(setKey);
    if (it == m_data.setMembers.end())
        return;
    for (const PrintSetRow &m : it->second) {
        // The same number serves the part lookup and the key of the nested set below, so both
        // refer to the same part.
        const QString factNo = m_data.setsLayoutLevel == 0 ? m.factNo : m.fchil;
        const PrintPart *part = Set(m.pcsLink) ? m_data.FindPart(factNo, m.pcsLink) : nullptr;
        const auto *recommended = part ? m_data.RecommendedShown(part) : nullptr;
        // The group covers the member and its recommended parts, 3 rows for two such parts. Nested
        // members are left out, so a page may end between a member and the members below it.
        Row row{Row::Member, line, depth, &m, nullptr, 1 + (recommended ? int(recommended->size()) : 0),
                false,       {}};
        m_rows.push_back(row);
        // Each character that is not a space is a code of its own: "A B" adds A and B.
        if (m_data.setsLayoutLevel >= 2)
            for (QChar c : m.grem.trimmed())
                if (!c.isSpace())
                    AddRemark(true, QString(c));
        if (recommended)
            for (const PrintRecommended &r : *recommended)
                m_rows.push_back({Row::Recommended, line, depth, nullptr, &r, 1, false, {}});
        if (part && part->expandSet)
            AddMembers(line, depth, PartsListData::Key(factNo, m.pcsLink));
    }
}

// Clears the rows, codes, notes and resume point first, so a second call starts the list again
// instead of doubling it.
void PartsListPages::Plan(PrintCanvas *canvas, PrintFontCache *fonts) {
    m_rows.clear();
    m_next = 0;
    m_globalKeys.clear();
    m_localKeys.clear();
    m_globalLines = m_localLines = 0;
    m_setNotes.clear();
    for (int i = 0; i < int(m_data.lines.size()); ++i) {
        const PrintLink &l = m_data.lines[size_t(i)];
        const PrintPart *part = Set(l.pcsNo) ? m_data.FindPart(l.factNoChil, l.pcsNo) : nullptr;
        const auto *recommended = m_data.RecommendedShown(part);
        m_rows.push_back(
            {Row::Line, i, 0, nullptr, nullptr, 1 + (recommended ? int(recommended->size()) : 0), false, {}});
        if (recommended)
            for (const PrintRecommended &r : *recommended)
                m_rows.push_back({Row::Recommended, i, 0, nullptr, &r, 1, false, {}});

        // General codes are single characters, while local ones are separated by commas and may be
        // longer: "12, 7,," adds 12 and 7, the empty parts being dropped.
        for (QChar c : l.grem)
            if (!c.isSpace())
                AddRemark(true, QString(c));
        for (const QString &code : l.lrem.split(QLatin1Char(','), Qt::SkipEmptyParts))
            if (Set(code))
                AddRemark(false, code.trimmed());

        if (Set(l.itemSet)) {
            // Notes are matched by part number, so a set that occurs on several lines gets one
            // note with its items joined. Once the limit is reached a new set is passed over, but
            // the sets already noted go on collecting items.
            auto note = std::find_if(m_setNotes.begin(), m_setNotes.end(),
                                     [&](const SetNote &n) { return n.partNo == l.pcsNo; });
            if (note == m_setNotes.end() && m_setNotes.size() < size_t(MaxSetNotes)) {
                m_setNotes.push_back({l.pcsNo, {}});
                // push_back may move the notes in memory, so the iterator has to be taken again.
                note = m_setNotes.end() - 1;
            }
            if (note != m_setNotes.end()) {
                if (!note->items.isEmpty())
                    note->items += QLatin1Char(',');
                note->items += l.itemNo.trimmed();
                if (Set(l.posNo))
                    note->items += QLatin1Char('-') + l.posNo.trimmed();
            }
        }
        if (part && part->expandSet)
            AddMembers(i, 0, PartsListData::Key(l.factNoChil, l.pcsNo));
    }
    // Wrapping has to measure text. Without a canvas and fonts a description keeps its single row,
    // and PrintInColumn shortens it if it is left-aligned and too wide.
    if (canvas && fonts)
        WrapDescriptions(*canvas, *fonts);
}

// Texts are formatted on request and not stored in the row. A continuation row must not be passed:
// it has no recommended part, and the last return would dereference a null pointer.
LineTexts PartsListPages::Texts(const Row &row) const {
    const PrintLink &link = m_data.lines[size_t(row.line)];
    if (row.kind == Row::Line)
        return FormatTopLine(m_data, m_layout, link);
    if (row.kind == Row::Member)
        return FormatMemberLine(m_data, m_layout, link, *row.member, row.depth);
    return FormatRecommendedLine(m_data, m_layout, *row.recommended, row.depth);
}

int PartsListPages::RightOf(const PrintColumn &column, const PrintCanvas &canvas) const {
    // The room of a column: up to the next shown column on its right, else the page's printable edge.
    const PrintLayoutData &L = m_layout;
    const int left = int(column.Left * m_scale);
    int right = canvas.PageSize().width();
    // A column is told from itself by address, and one that starts at the same place sets no
    // limit. For a column at 300 with shown columns at 300, 700 and 900, the room ends at 700.
    const auto bound = [&](const PrintColumn &other) {
        const int x = int(other.Left * m_scale);
        if (&other != &column && other.Shown && x > left)
            right = std::min(right, x);
    };
    for (const PrintColumn *c :
         {&L.Reference, &L.ManufacturerCode, &L.PartNumber, &L.RemarksCode, &L.UserType, &L.ManufacturerType,
          &L.Quantity, &L.InternalNumber, &L.Description})
        bound(*c);
    // An appended specification has no column of its own, so its position must not narrow its
    // neighbours.
    if (L.AppendSpecification == 0)
        bound(L.Specification);
    if (m_data.hasUserFields)
        for (int i = 0; i < std::min<int>(UserColumnSlots, int(m_data.userFieldNames.size())); ++i)
            bound(L.UserColumns[size_t(i)]);
    return right;
}

// Rebuilds m_rows with the continuation rows put in. Other alignments are left alone, since the
// pieces are made to fit a room that starts at the column's left edge.
void PartsListPages::WrapDescriptions(PrintCanvas &canvas, PrintFontCache &fonts) {
    const PrintLayoutData &L = m_layout;
    if (!L.Description.Shown || L.Description.Align != QLatin1String("L"))
        return;
    // Planning happens before a page is printed, so the scale has to be taken from the canvas
    // here.
    Begin(canvas);
    const int left = int(L.Description.Left * m_scale);
    // PrintInColumn subtracts half of this gap, which leaves a wrapped piece some slack when its
    // left edge is rounded up there.
    const int room = RightOf(L.Description, canvas) - left - ScaleToPrinterDpi(10, canvas.DpiX());
    if (room <= 0)
        return;
    // TextWidth measures in the current font, so the description's font must be chosen before the
    // loop.
    fonts.Select(L.Description.Font);

    std::vector<Row> rows;
    rows.reserve(m_rows.size());
    for (Row &row : m_rows) {
        if (row.kind != Row::Line && row.kind != Row::Member) {
            rows.push_back(row);
            continue;
        }
        const QString text = Texts(row).description;
        if (canvas.TextWidth(text) <= room) {
            rows.push_back(row);
            continue;
        }
        // Broken between words; a word wider than the room keeps its row to itself.
        QStringList pieces;
        QString piece;
        // With a room of 100 units and 10 per character, "BRACKET FRONT LEFT" gives "BRACKET" and
        // "FRONT LEFT": adding FRONT to the first would need 130, while the second takes exactly
        // 100 and fits.
        for (const QString &word : text.split(QLatin1Char(' '))) {
            const QString longer = piece.isEmpty() ? word : piece + QLatin1Char(' ') + word;
            // The blank test keeps an empty piece from taking a row when the first real word is
            // already too wide.
            if (!piece.trimmed().isEmpty() && canvas.TextWidth(longer) > room) {
                pieces << piece;
                piece = word;
            } else {
                piece = longer;
            }
        }
        pieces << piece;
        row.cut = pieces.size() > 1;
        row.text = pieces.front();
        // Continuations join the group: a line with two recommended parts and a description in
        // three pieces counts 1 + 2 + 2 = 5 rows.
        row.group += int(pieces.size()) - 1;
        rows.push_back(row);
        // They go in right after their own row. The recommended parts are copied by later turns of
        // the loop and so come below the whole description.
        for (qsizetype i = 1; i < pieces.size(); ++i)
            rows.push_back({Row::Continuation, row.line, row.depth, nullptr, nullptr, 1, false, pieces[i]});
    }
    m_rows = std::move(rows);
}

// Set notes are printed even when the remarks legend is hidden, so they are counted in both cases.
int PartsListPages::FootLines() const {
    const int notes = int(m_setNotes.size());
    return m_layout.RemarksDescription.Shown ? m_globalLines + m_localLines + notes : notes;
}

// For a column at 100 that is 80 wide, a text of 30 starts at 100, 125 or 150. A right-aligned
// text wider than the column sticks out to the left. The ascent is subtracted because DrawText
// takes the top of the text, not its base line.
void PartsListPages::PrintColumnText(PrintCanvas &canvas, int ascent, const QString &align,
                                     const QString &text, int left, int width, int baseline) {
    const int w = canvas.TextWidth(text);
    int x;
    if (align == QLatin1String("L"))
        x = left;
    else if (align == QLatin1String("C"))
        x = left + width / 2 - w / 2;
    else
        x = left + width - w;
    canvas.DrawText(x, baseline - ascent, text);
}

// roundedLeft decides how a fractional position becomes a device unit: 100.6 gives 101 when
// rounded and 100 when cut off. shift moves the text to the left of the column.
void PartsListPages::PrintInColumn(PrintCanvas &canvas, PrintFontCache &fonts, const PrintColumn &column,
                                   const QString &text, int baseline, bool roundedLeft, int shift) {
    if (!column.Shown || text.isEmpty())
        return;
    const float left = column.Left * m_scale;
    const int x = (roundedLeft ? int(RoundHalfUp(left)) : int(left)) - shift;
    const int width = int(RoundHalfUp(column.Width * m_scale));
    const int ascent = fonts.Select(column.Font);
    // A left-aligned text never runs into the next column or past the page's edge: what does not fit
    // is cut (descriptions were broken between words before, but a word can be wider than its room).
    QString shown = text;
    if (column.Align == QLatin1String("L")) {
        const int room = RightOf(column, canvas) - x - ScaleToPrinterDpi(10, canvas.DpiX()) / 2;
        // Characters are dropped from the end one at a time. With no room at all the text becomes
        // empty, which ends the loop.
        while (!shown.isEmpty() && canvas.TextWidth(shown) > room)
            shown.chop(1);
    }
    PrintColumnText(canvas, ascent, column.Align, shown, x, width, baseline);
}

void PartsListPages::PrintHeader(PrintCanvas &canvas, PrintFontCache &fonts) {
    fonts.Select(JobTitleFont());
    if (!m_data.headerText.isEmpty())
        canvas.DrawText(int(m_layout.Reference.Left * m_scale), m_lh, m_data.headerText);
}

// y is the base line shared by the columns, whatever their fonts. Continuation rows have to leave
// before Texts is called.
void PartsListPages::PrintRow(PrintCanvas &canvas, PrintFontCache &fonts, const Row &row, int y) {
    const PrintLayoutData &L = m_layout;
    if (row.kind == Row::Continuation) {
        PrintInColumn(canvas, fonts, L.Description, row.text, y, false);
        return;
    }
    const bool member = row.kind == Row::Member;
    LineTexts t = Texts(row);
    // Texts returns the full description again, so the first piece has to replace it, or the words
    // on the continuation rows would be printed twice.
    if (row.cut)
        t.description = row.text;
    PrintInColumn(canvas, fonts, L.Reference, t.reference, y, member);
    PrintInColumn(canvas, fonts, L.ManufacturerCode, t.manufacturer, y, member);
    PrintInColumn(canvas, fonts, L.PartNumber, t.partNumber, y, member);
    // The mark uses the reference column's font and position but is shifted left, so that it
    // stands before the reference.
    if (t.shopMark)
        PrintInColumn(canvas, fonts, L.Reference, QStringLiteral("#"), y, member,
                      ScaleToPrinterDpi(75, canvas.DpiX()));
    PrintInColumn(canvas, fonts, L.RemarksCode, t.remarks, y, member);
    PrintInColumn(canvas, fonts, L.UserType, t.userType, y, member);
    PrintInColumn(canvas, fonts, L.ManufacturerType, t.manufacturerType, y, member);
    PrintInColumn(canvas, fonts, L.Quantity, t.quantity, y, member);
    PrintInColumn(canvas, fonts, L.InternalNumber, t.internalNumber, y, member);
    PrintInColumn(canvas, fonts, L.Description, t.description, y, member);
    if (L.AppendSpecification == 0)
        PrintInColumn(canvas, fonts, L.Specification, t.specification, y, member);
    for (const auto &[slot, text] : t.userFields)
        PrintInColumn(canvas, fonts, L.UserColumns[size_t(slot)], text, y, false);
}

// Moves y down by one line height for each line drawn, so the notes follow directly below the
// legend.
void PartsListPages::PrintFoot(PrintCanvas &canvas, PrintFontCache &fonts, int &y) {
    const int left = int(RoundHalfUp(m_layout.RemarksDescription.Left * m_scale));
    if (m_layout.RemarksDescription.Shown) {
        fonts.Select(m_layout.RemarksDescription.Font);
        const auto legend = [&](const QStringList &keys, const std::map<QString, QString> &texts) {
            for (const QString &code : keys) {
                const auto it = texts.find(code);
                const QString remark = it == texts.end() ? QString() : it->second;
                const QString text = code + QStringLiteral(") ") + remark;
                canvas.DrawText(left, y, text.left(100));
                y += m_lh;
                // A text of 250 characters prints as 100, 100 and 50, the later pieces indented.
                // Anything past 300 is left out.
                for (int from = 100; from < std::min<int>(300, int(text.size())); from += 100) {
                    canvas.DrawText(left, y, QStringLiteral("       ") + text.mid(from, 100));
                    y += m_lh;
                }
            }
        };
        legend(m_globalKeys, m_data.globalRemarks);
        legend(m_localKeys, m_data.localRemarks);
    }
    if (!m_setNotes.empty()) {
        // The font is selected again because the selection above is skipped when the legend is
        // hidden.
        fonts.Select(m_layout.RemarksDescription.Font);
        for (const SetNote &note : m_setNotes) {
            const QString number = m_data.Template(note.partNo, m_data.assemblyFactNo);
            canvas.DrawText(left, y, FillPlaces(LoadText(45061), {note.items, number}));
            y += m_lh;
        }
    }
}

// Must run before anything is placed. The line height is at least 1 because PrintPage divides by
// it.
void PartsListPages::Begin(const PrintCanvas &canvas) {
    m_scale = PrintScale(canvas.DpiX());
    m_lh = std::max(1, int(m_layout.LineHeight * m_scale));
}

void PartsListPages::PrintHeaderAndNumber(PrintCanvas &canvas, PrintFontCache &fonts, int pageNumber) {
    Begin(canvas);
    PrintHeader(canvas, fonts);
    fonts.Select(JobTextFont());
    canvas.DrawText(canvas.PageSize().width() / 2, canvas.PageSize().height() - m_lh,
                    QString::asprintf("%3d", pageNumber));
}

// Both places that can fail come before the row loop, so a false result has consumed no rows. With
// no rows left it draws just the header and page number and returns true.
bool PartsListPages::PrintPage(PrintCanvas &canvas, PrintFontCache &fonts, int &pageNumber, int y,
                               bool drawingTakesPage) {
    Begin(canvas);
    const int T = 2 * m_lh;
    const int W = canvas.PageSize().width(), H = canvas.PageSize().height();
    if (y < 0)
        y = T;
    const auto newPage = [&] {
        if (!canvas.NewPage())
            return false;
        // Raised only after the device has accepted the page, so a refusal leaves the number as it
        // was.
        ++pageNumber;
        y = m_lh + T;
        PrintHeader(canvas, fonts);
        fonts.Select(JobTextFont());
        return true;
    };

    PrintHeaderAndNumber(canvas, fonts, pageNumber);
    if (drawingTakesPage && ContinuePrinting() && !newPage())
        return false;
    if (!ContinuePrinting())
        return true;

    y += m_lh + T;
    const int n = FootLines();
    // Caption, rules and foot need n + 3 lines. If they do not fit below the drawing, the list
    // moves to a fresh page.
    if (y + (n + 3) * m_lh > H && !newPage())
        return false;
    canvas.DrawLine(0, y - m_lh / 2, W, y - m_lh / 2);
    y += m_lh;

    const PrintLayoutData &L = m_layout;
    const std::pair<const PrintColumn *, bool> captions[] = {
        {&L.Reference, false},      {&L.ManufacturerCode, false}, {&L.PartNumber, false},
        {&L.InternalNumber, false}, {&L.Quantity, false},         {&L.Description, false},
        {&L.Specification, false},  {&L.RemarksCode, true}};
    // The column is recognised by its address. The specification caption is dropped when the
    // specification is appended, as its text is in PrintRow.
    for (const auto &[column, rounded] : captions)
        if (column != &L.Specification || L.AppendSpecification == 0)
            PrintInColumn(canvas, fonts, *column, column->Caption, y, rounded);
    if (m_data.hasUserFields)
        for (int i = 0; i < std::min<int>(UserColumnSlots, int(m_data.userFieldNames.size())); ++i)
            PrintInColumn(canvas, fonts, L.UserColumns[size_t(i)], L.UserColumns[size_t(i)].Caption, y,
                          false);
    y += m_lh;
    canvas.DrawLine(0, y - m_lh / 2, W, y - m_lh / 2);

    const int limit = n > 0 ? H - (n + 3) * m_lh : H;
    // A page always takes at least one row, so a page too small for its foot cannot repeat forever.
    m_linesPerPage = std::clamp((limit - m_lh - T - y) / m_lh, 1, LinesToPrint());
    int onPage = 0;
    // With 57 rows to a page and 55 printed, a group of 4 ends the page, since 59 is more than 57.
    // m_next stays on that row for the next call.
    while (m_next < m_rows.size() && onPage < m_linesPerPage) {
        const Row &row = m_rows[m_next];
        // A line and its recommended parts move to the next page together, unless the page is empty:
        // then the group is broken here.
        if (onPage > 0 && onPage + row.group > m_linesPerPage)
            break;
        y += m_lh;
        PrintRow(canvas, fonts, row, y);
        ++onPage;
        ++m_next;
    }

    // The closing rule and the foot follow the last row directly and are not moved to the bottom
    // of the page.
    y += m_lh;
    canvas.DrawLine(0, y - m_lh / 2, W, y - m_lh / 2);
    y += m_lh;
    PrintFoot(canvas, fonts, y);
    return true;
}
