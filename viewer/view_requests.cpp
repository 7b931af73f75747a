/*
 * Takes apart and builds the view's texts without a window or a table. Item keys are cut at their
 * tabs, and request texts are cut to their size limit and parsed into plain structs, where a field
 * that does not fit is left out or the request is marked invalid. Two small classes hold the
 * recent items and the region's vertices; the functions keep nothing between calls except compiled
 * patterns.
 */
#include "viewer/view_requests.h"

#include "platform/codepage.h"

#include <QRegularExpression>

#include <cstdio>

namespace {

constexpr int PositionFieldLimit = 40; // a position field of 40 characters or more is refused
constexpr int InternalNoSize = 47;

// Counts from 1: in "F\tN\tR" the second tab is at index 3. Fewer than n tabs give -1.
int NthTab(const QString &text, int n) {
    int at = -1;
    for (int i = 0; i < n; ++i) {
        at = text.indexOf(QLatin1Char('\t'), at + 1);
        if (at < 0)
            return -1;
    }
    return at;
}

QByteArray Padded(const QString &value, int width) {
    QByteArray bytes = ToAnsi(value);
    // The width is counted in bytes after conversion, since a character can take more than one
    // byte in some code pages.
    if (bytes.size() < width)
        bytes.append(QByteArray(width - bytes.size(), ' '));
    return bytes;
}

} // namespace

QString AssemblyKeyOf(const QString &itemKey) {
    const int second = NthTab(itemKey, 2);
    return second < 0 ? itemKey : itemKey.left(second);
}

QString RevisionOf(const QString &itemKey) {
    const int second = NthTab(itemKey, 2);
    if (second < 0)
        return {};
    const int third = itemKey.indexOf(QLatin1Char('\t'), second + 1);
    // A fourth field is left out: "F\tN\tR\tX" gives "R". With no third tab, the length of -1
    // takes all the rest.
    return itemKey.mid(second + 1, third < 0 ? -1 : third - second - 1);
}

QString KeyForMessage(const QString &key) {
    QString shown = key;
    // Shorter keys have no fifth character to overwrite. With a code of four characters it is the
    // tab: "ABCD\t12" is shown as "ABCD 12".
    if (shown.size() > 4)
        shown[4] = QLatin1Char(' ');
    return shown;
}

void ItemStack::Push(const QString &key) {
    // When full, the oldest key falls out and the others move down one slot, so the count stays at
    // six. Equal keys are not merged.
    if (count_ == Slots) {
        for (int i = 0; i < Slots - 1; ++i)
            keys_[size_t(i)] = keys_[size_t(i) + 1];
        keys_[Slots - 1] = key;
        return;
    }
    keys_[size_t(count_++)] = key;
}

bool ItemStack::Pop(QString &shown) {
    // The last item is never popped, so slot count_ - 1 below always exists. With two items the
    // count drops to 1 and slot 0 is shown.
    if (count_ <= 1)
        return false;
    --count_;
    shown = keys_[size_t(count_) - 1];
    return true;
}

ViewRequest ParseViewRequest(int kind, const QString &text) {
    ViewRequest r;
    QString work = text.left(RequestTextSize);
    // The list request is split off first because it contains tabs of its own, which would
    // otherwise be read as item fields.
    const int brace = work.indexOf(QLatin1Char('{'));
    if (brace >= 0) {
        r.HasListRequest = true;
        r.ListRequest = work.mid(brace + 1);
        work.truncate(brace);
    }
    // The item's own fields end at the tab after the first field (100, 102) or at the first (101).
    const int start = kind == 101 ? 0 : work.indexOf(QLatin1Char('\t')) + 1;
    // For kind 100 and "F\tN\t12\t3", start is 2 and end is 3, so the key is "F\tN" and the
    // position becomes "12|3". Without any tab start is 0, and the whole text is the key.
    const int end = kind == 101 || start > 0 ? work.indexOf(QLatin1Char('\t'), start) : -1;
    r.Key = end < 0 ? work : work.left(end);
    r.Nothing =
        r.Key.section(QLatin1Char('\t'), 0, 0).compare(QLatin1String("NOTHING"), Qt::CaseInsensitive) == 0;
    if (end < 0)
        return r;
    const QStringList rest = work.mid(end + 1).split(QLatin1Char('\t'));
    const QString &field = rest.at(0);
    if (field.startsWith(QLatin1Char(';'))) {
        r.InternalNo = field.mid(1, InternalNoSize).trimmed();
        return r;
    }
    // Positions that would not fit the position buffer are refused rather than cut.
    if (field.isEmpty() || field.size() >= PositionFieldLimit || field.size() > FoundPositionSize)
        return r;
    r.FoundPosition = field;
    // The 2 stands for the bar and one character. An item number of 21 characters still takes its
    // position, while one of 22 is kept without it. An empty second field gives "12|".
    if (rest.size() > 1 && rest.at(1).size() <= 1 && field.size() + 2 <= FoundPositionSize)
        r.FoundPosition += QLatin1Char('|') + rest.at(1);
    return r;
}

void SplitInternalAlternatives(const QString &text, QString &first, QString &alternative) {
    // The backslash takes precedence: "A|B\C" splits into "A|B" and "C".
    int at = text.indexOf(QLatin1Char('\\'));
    if (at < 0)
        at = text.indexOf(QLatin1Char('|'));
    first = (at < 0 ? text : text.left(at)).trimmed();
    alternative = at < 0 ? QString() : text.mid(at + 1).trimmed();
}

ListRequest ParseListRequest(const QString &text) {
    ListRequest r;
    const QStringList fields = text.left(RequestTextSize).split(QLatin1Char('\t'));
    r.Name = fields.at(0);
    if (fields.size() > 1) {
        if (fields.at(1).startsWith(QLatin1Char('L')))
            r.How = ListRequest::Open;
        else if (fields.at(1).startsWith(QLatin1Char('A')))
            r.How = ListRequest::Append;
    }
    r.Confirm = fields.size() > 2 && fields.at(2).startsWith(QLatin1Char('M'));
    // The name becomes a file in the list folder: a bare name only.
    static const QRegularExpression bad(QStringLiteral("[/\\\\:*?\"<>|\\x00-\\x1f]"));
    // "." and ".." contain no forbidden character but name folders, so they are refused
    // separately.
    r.Valid = !r.Name.isEmpty() && r.Name.size() <= ListNameSize && !r.Name.contains(bad) &&
              r.Name != QLatin1String(".") && r.Name != QLatin1String("..");
    return r;
}

QByteArray TempRequestRecord(const TempRequestFields &f) {
    QByteArray record;
    record += Padded(f.Alias, 15);
    record += Padded(f.PartNo, f.PartNoWidth);
    record += Padded(f.Description, f.DescriptionWidth);
    record += Padded(f.Spec, 30);
    record += Padded(f.Interno, f.InternoWidth);
    char quantity[400];
    // The largest double prints as 309 digits, which the buffer holds. The 5 is a minimum width: 1
    // becomes four blanks and "1", and longer numbers push the record out.
    std::snprintf(quantity, sizeof quantity, "%5.0f", f.Quantity);
    record += quantity;
    record += "\r\n";
    return record;
}

double NumberIn(const QString &text) {
    // Only a point counts as the decimal sign, so "1,5" gives 1.
    static const QRegularExpression number(QStringLiteral("[-+]?(\\d+\\.?\\d*|\\.\\d+)"));
    const QRegularExpressionMatch m = number.match(text);
    return m.hasMatch() ? m.captured(0).toDouble() : 0.0;
}

QStringList ApplicabilityGroups(const QString &number) {
    // With "18" as the fourth and fifth characters, the number must be longer than 9. "ABC1812345"
    // gives "ABC18-INT" and "ABC18-EXT", "ABC1812" gives nothing, and "ABC2034" gives "ABC20".
    const bool wide = number.mid(3, 2) == QLatin1String("18");
    const int width = wide ? 9 : 5;
    if (number.size() <= width)
        return {};
    const QString group = number.left(5);
    if (!wide)
        return {group};
    return {group + QLatin1String("-INT"), group + QLatin1String("-EXT")};
}

RegionPolygon::Result RegionPolygon::Click(QPoint point, int tolerance) {
    if (vertices_.size() > 2) {
        const QPoint first = vertices_.first();
        // The tolerance applies to each axis separately, so the target is a square. The closing
        // click is not added as a vertex, and the vertices stay until Clear is called.
        if (qAbs(point.x() - first.x()) <= tolerance && qAbs(point.y() - first.y()) <= tolerance)
            return Closed;
    }
    vertices_.append(point);
    return vertices_.size() >= MaxVertices ? Closed : Added;
}
