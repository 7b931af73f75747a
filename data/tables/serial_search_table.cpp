/*
 * Walks the serial-number ranges of assemblies and, while SerialSearchOn is set, stops just at
 * rows that match the search. The four record moves call the base move and hand its result to
 * Filtered, which reads the row, asks MatchesSerialSearch and moves on in the same direction until
 * a row passes or the table ends. The search fields must be set before a move. Binding derives
 * catalogue-wide flags from the column count, and one of them decides whether column 5 is tested
 * as a road number.
 */
#include "data/tables/serial_search_table.h"

#include "data/applicability.h"
#include "data/catalogue.h"

#include <algorithm>
#include <cstring>

bool SearchSnRoadNumberFlag() {
    return CatalogueTableFlags.searchSnFiveColumns;
}

namespace {

// Byte comparison of at most n bytes of each text (a shorter text that is a prefix is smaller).
int CompareN(const QByteArray &a, const QByteArray &b, qsizetype n) {
    const QByteArray x = a.left(n), y = b.left(n);
    const int c = std::memcmp(x.constData(), y.constData(), size_t(std::min(x.size(), y.size())));
    if (c)
        return c;
    return x.size() < y.size() ? -1 : x.size() > y.size() ? 1 : 0;
}

QByteArray Reversed(QByteArray s) {
    std::reverse(s.begin(), s.end());
    return s;
}

bool AllDigits(const QByteArray &s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Numeric serials of one length: 1 when some number from f to t ends with s, 0 when none does,
// -1 when the texts are not of that form.
int NumericSuffixInRange(const QByteArray &s, QByteArray f, QByteArray t) {
    // Accepts ends of one common length; an empty end is filled with zeros or nines below. The
    // limit of 18 digits keeps step and candidate within qint64.
    const qsizetype len = !f.isEmpty() ? f.size() : t.size();
    if (s.isEmpty() || len == 0 || len > 18 || s.size() > len || !AllDigits(s) || !AllDigits(f) ||
        !AllDigits(t))
        return -1;
    if ((!f.isEmpty() && f.size() != len) || (!t.isEmpty() && t.size() != len))
        return -1;
    if (f.isEmpty())
        f = QByteArray(len, '0');
    if (t.isEmpty())
        t = QByteArray(len, '9');
    qint64 step = 1;
    for (qsizetype i = 0; i < s.size(); ++i)
        step *= 10;
    const qint64 from = f.toLongLong(), to = t.toLongLong(), tail = s.toLongLong();
    // Takes the number ending in s from the block of step that holds from, then moves one block up
    // if it lies below from. For s 45 and the range 1250 to 1400, step is 100, 1245 becomes 1345,
    // and the result is 1.
    qint64 candidate = from / step * step + tail;
    if (candidate < from)
        candidate += step;
    return candidate <= to ? 1 : 0;
}

} // namespace

TSerialSearchTable::TSerialSearchTable() {
    tableName = QStringLiteral("SEARCHSN");
    tableTitle = tableName;
    typeId = 72;
    keyColumnCount = 4;
    wholeRangeKeyParts = 1;
    columnList = QStringLiteral("* FROM ");
    sqlFlag = CatalogueSession.IsSql ? 1 : 0;
}

std::vector<TKeyedTable::Column> TSerialSearchTable::ColumnsToBind() const {
    std::vector<Column> c = {{"FACTNO", 1}, {"ASSY_NO", 2}, {"FROMSN", 3}, {"TOSN", 4}};
    if (columnCount == 5 || columnCount == 6)
        c.push_back({"COL5", 5});
    if (columnCount == 6)
        c.push_back({"COL6", 6});
    return c;
}

QStringList TSerialSearchTable::OrderColumns() const {
    if (indexNumber == 1)
        return {QStringLiteral("FROMSN"), QStringLiteral("TOSN"), QStringLiteral("FACTNO"),
                QStringLiteral("ASSY_NO")};
    return {QStringLiteral("FACTNO"), QStringLiteral("ASSY_NO"), QStringLiteral("FROMSN"),
            QStringLiteral("TOSN")};
}

// The column count of the table sets the catalogue's road-number and serial-recoding flags.
int TSerialSearchTable::BindColumns() {
    // All three flags are assigned at each bind, so none keeps a value from a table bound earlier.
    CatalogueTableFlags.searchSnFiveColumns = columnCount == 5;
    CatalogueTableFlags.searchSnSixColumns = columnCount == 6;
    SerialRecodeFlag = columnCount == 6;
    return TKeyedTable::BindColumns();
}

int TSerialSearchTable::MatchesSerialSearch() const {
    const QByteArray s = SearchSerial.toUtf8(), r = SearchRoadNumber.toUtf8();
    const QByteArray f = Value(3).toUtf8(), t = Value(4).toUtf8();
    const QByteArray m = SearchSnRoadNumberFlag() ? Value(5).toUtf8() : QByteArray();
    if (!RoadNumberSearch && s.isEmpty())
        return 1;
    // A mode 2 search with an empty road number falls through to the serial test.
    const bool road = SearchSnRoadNumberFlag() && RoadNumberSearch && (SearchMode != 2 || !r.isEmpty());
    if (road) {
        if (m.isEmpty())
            return 0;
        switch (SearchMode) {
        case 0:
            return m.startsWith(r) ? 1 : 0;
        case 1:
            return m == r ? 1 : 0;
        case 2:
            return m.contains(r) ? 1 : 0;
        default:
            return m.endsWith(r) ? 1 : 0;
        }
    }
    switch (SearchMode) {
    case 0:
        // Compares both ends over the length of s. For s 12, the range 1000 to 1199 fails because
        // 11 is below 12, while 1000 to 1250 passes. An empty end sets no limit.
        if (!f.isEmpty() && CompareN(f, s, s.size()) > 0)
            return 0;
        if (!t.isEmpty() && CompareN(t, s, s.size()) < 0)
            return 0;
        return 1;
    case 1: {
        const qsizetype whole = std::max({s.size(), f.size(), t.size()});
        return (f.isEmpty() || CompareN(s, f, whole) >= 0) && (t.isEmpty() || CompareN(s, t, whole) <= 0) ? 1
                                                                                                          : 0;
    }
    case 2:
        // Looks at the texts of the two ends; an empty end counts as a match.
        return f.isEmpty() || f.contains(s) || t.isEmpty() || t.contains(s) ? 1 : 0;
    default: {
        // A result of -1 leaves the decision to the reversed comparison below.
        if (const int exact = NumericSuffixInRange(s, f, t); exact >= 0)
            return exact;
        // The end of the serial number: the range's ends compared backwards over the length of S,
        // as mode 0 compares their beginnings.
        const QByteArray rs = Reversed(s), rf = Reversed(f), rt = Reversed(t);
        if (!f.isEmpty() && CompareN(rf, rs, rs.size()) > 0)
            return 0;
        if (!t.isEmpty() && CompareN(rt, rs, rs.size()) < 0)
            return 0;
        return 1;
    }
    }
}

// moved is the result of the base move already made. With the search off it is passed through, and
// a zero sets endFlag.
int TSerialSearchTable::Filtered(int moved, bool forward) {
    while (moved && SerialSearchOn) {
        ReadRecord();
        if (MatchesSerialSearch())
            return endFlag = 0, 1;
        // Calls the base move by its qualified name, since the overrides would enter this method
        // again.
        moved = forward ? TDbTable::recnext() : TDbTable::recprev();
    }
    if (!moved)
        endFlag = 1;
    return moved;
}

int TSerialSearchTable::recfirst() {
    return Filtered(TDbTable::recfirst(), true);
}

int TSerialSearchTable::reclast() {
    return Filtered(TDbTable::reclast(), false);
}

int TSerialSearchTable::recnext() {
    return Filtered(TDbTable::recnext(), true);
}

int TSerialSearchTable::recprev() {
    return Filtered(TDbTable::recprev(), false);
}
