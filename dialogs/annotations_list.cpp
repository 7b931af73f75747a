/*
 * Turns stored annotation values into the lines of a list and prints such lines, without touching
 * a window. BuildAnnotationList walks the rows, asks the lookup for each header's text and lets
 * ReadAnnotationRecords decode the binary value into indented lines. That indent is the contract
 * between the functions: AnnotationHeaderAbove takes a line that does not begin with a blank for a
 * header, and finds its fields by their tabs.
 */
#include "dialogs/annotations_list.h"

#include "platform/codepage.h"
#include "util/load_text.h"

#include <QFont>
#include <QPagedPaintDevice>
#include <QPainter>

namespace {

// Reads a little-endian 16-bit value: bytes 34 12 (hex) give 0x1234. The quint8 casts stop a byte
// above 0x7F from being sign-extended over the other half. The caller must have checked that at +
// 1 lies inside the value.
quint16 Word(const QByteArray &v, qsizetype at) {
    return quint16(quint8(v[at]) | (quint8(v[at + 1]) << 8));
}

constexpr int kTextOffset = 10;
constexpr int kFirstPageLines = 59;
constexpr int kPageLines = 60;

} // namespace

QString AnnotationLine(const QString &text, bool corrupted) {
    // The cut comes first, but each replacement is one character for one, so the order does not
    // change the length; a CR LF pair shows as two blanks.
    QString t = text.left(120);
    t.replace(QLatin1Char('\r'), QLatin1Char(' '));
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return QStringLiteral("    ") + (corrupted ? LoadText(49027) : QString()) + t;
}

AnnotationRecords ReadAnnotationRecords(const QByteArray &value) {
    AnnotationRecords out;
    if (value.size() >= 2 && Word(value, 0) == 0xFEFF) {
        out.unicode = true;
        return out;
    }
    // Too short for the count and the total: this counts as no annotations, not as corruption.
    if (value.size() < 4)
        return out;
    const int count = Word(value, 0);
    const int total = Word(value, 2);
    qsizetype at = 4;
    for (int i = 0; i < count; ++i) {
        if (at + 2 > value.size()) {
            // The count promises a record that is not there.
            out.lines << AnnotationLine(QString(), true);
            out.corrupted = true;
            break;
        }
        const int length = Word(value, at);
        // Each length is checked by itself against the total and the bytes left. Zero must be
        // refused because it would leave the position standing still, repeating the same record.
        const bool bad = length == 0 || length > total || at + length > value.size();
        QString text;
        // A record of length 16 at position 4 has its text from 14 up to 20: "Hello" and its NUL.
        // A bad length cannot say where the record ends, so the text may then run to the end of
        // the value. Lengths 1 to 10 leave no text bytes and give an empty line.
        const qsizetype from = at + kTextOffset, end = bad ? value.size() : at + length;
        if (from < end) {
            const QByteArray bytes = value.mid(from, end - from);
            const qsizetype nul = bytes.indexOf('\0');
            // Text without a NUL is taken up to the record's end.
            text = FromAnsi(nul < 0 ? bytes : bytes.left(nul));
        }
        out.lines << AnnotationLine(text, bad);
        if (bad) {
            out.corrupted = true;
            break;
        }
        // Reached only with a checked length, so the next position is at most the value's size.
        at += length;
    }
    return out;
}

AnnotationList BuildAnnotationList(const std::vector<AnnotationRow> &rows,
                                   const AnnotationAssemblyLookup &lookup) {
    AnnotationList out;
    QString previous;
    bool first = true;
    for (const AnnotationRow &row : rows) {
        const QString key = row.factNo + QLatin1Char('\t') + row.assyNo + QLatin1Char('\t') + row.serial;
        // Only neighbours are compared, so equal keys must arrive next to each other. The key is
        // remembered before the lookup, so repeats of an assembly that was not found are skipped
        // too.
        if (!first && key == previous)
            continue;
        first = false;
        previous = key;
        const QString number = lookup.format ? lookup.format(row.assyNo, row.factNo) : row.assyNo;
        const QString head =
            row.factNo + QLatin1Char('\t') + number + QLatin1Char('\t') + row.serial + QLatin1Char('\t');
        QString text;
        // An assembly that is not found gets at most a header with the substitute text; its
        // annotation records are not read.
        if (!lookup.find || !lookup.find(row.factNo, row.assyNo, row.serial, &text)) {
            if (lookup.listMissing)
                out.lines << head + LoadText(41000);
            continue;
        }
        out.lines << head + text;
        // The header is already in the list here, so a Unicode value leaves its header as the last
        // line and drops the remaining rows. A corrupted value only sets the flag and the walk
        // goes on.
        const AnnotationRecords records = ReadAnnotationRecords(row.fannot);
        if (records.unicode) {
            out.unicode = true;
            break;
        }
        out.lines << records.lines;
        out.corrupted = out.corrupted || records.corrupted;
    }
    return out;
}

int AnnotationLineForKey(const QStringList &lines, const QString &factNo, const QString &formattedNumber) {
    // The closing tab makes the number match whole: "12" does not find "123". The serial is left
    // out, so the first of several serials wins.
    const QString prefix = factNo + QLatin1Char('\t') + formattedNumber + QLatin1Char('\t');
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].startsWith(prefix))
            return i;
    return 0;
}

bool AnnotationHeaderAbove(const QStringList &lines, int row, QString *factNo, QString *shownNumber) {
    // A row past the end starts at the last line; a row of -1, or an empty list, returns false and
    // leaves both outputs untouched.
    for (int i = qMin(row, int(lines.size()) - 1); i >= 0; --i) {
        if (lines[i].startsWith(QLatin1Char(' ')))
            continue;
        // Fields by their tabs: a code shorter than four characters keeps the number in its place.
        *factNo = lines[i].section(QLatin1Char('\t'), 0, 0);
        *shownNumber = lines[i].section(QLatin1Char('\t'), 1, 1);
        return true;
    }
    return false;
}

std::vector<std::pair<int, int>> AnnotationPages(int lineCount) {
    std::vector<std::pair<int, int>> pages;
    int at = 0;
    while (at < lineCount) {
        // 130 lines give (0, 59), (59, 60) and (119, 11); no lines give no pages.
        const int n = qMin(pages.empty() ? kFirstPageLines : kPageLines, lineCount - at);
        pages.emplace_back(at, n);
        at += n;
    }
    return pages;
}

bool PrintAnnotationLines(QPagedPaintDevice *device, const QStringList &lines) {
    QPainter p;
    if (!device || !p.begin(device))
        return false;
    const double dpiY = device->logicalDpiY(), dpiX = device->logicalDpiX();
    QFont font(QStringLiteral("Arial"));
    // Sizes follow the device's resolution: at 600 dpi the font is 66 pixels high and the lines
    // are 80 apart. A pixel size must be above 0, hence the floor of 1.
    font.setPixelSize(qMax(1, int(33.0 / 300.0 * dpiY)));
    p.setFont(font);
    p.setPen(Qt::black);
    const int left = int(0.5 * dpiX), top = int(0.5 * dpiY), step = int(40.0 / 300.0 * dpiY);
    const auto pages = AnnotationPages(int(lines.size()));
    for (size_t n = 0; n < pages.size(); ++n) {
        // begin() has already opened the first page, so only the later ones are requested.
        if (n > 0 && !device->newPage())
            return false;
        const auto [first, count] = pages[n];
        for (int i = 0; i < count; ++i) {
            const QString text = QString(lines[first + i]).replace(QLatin1Char('\t'), QStringLiteral("    "));
            // drawText takes the baseline, so the ascent is added to put the top of the first line
            // at the margin.
            p.drawText(left, top + i * step + p.fontMetrics().ascent(), text);
        }
        // Every page but the last is full and numbered.
        if (n + 1 < pages.size()) {
            const QString number = QStringLiteral("Page %1").arg(n + 1);
            const int width = p.fontMetrics().horizontalAdvance(number);
            p.drawText(int(4.0 * dpiX) - width / 2, int(10.75 * dpiY), number);
        }
    }
    return p.end();
}
