// The annotations list without its window: the stored annotation records read with every length checked
// against the value's real size, the list's lines (one header per annotated assembly, its texts
// indented below), the assembly chosen from a line, and the printed pages.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

class QPagedPaintDevice;

struct AnnotationRecords {
    bool unicode = false;   // the value begins with 0xFEFF: refused, nothing read
    bool corrupted = false; // a record was marked
    QStringList lines;      // one list line per record (indent, mark, text)
};

// FANNOT: a 16-bit record count, a 16-bit total length, then the records, each beginning with its
// 16-bit length (text length + 11) and holding its NUL-terminated text from byte 10 on. A record whose
// length is 0, beyond the total, or beyond the bytes there are is marked "CORRUPTED " and ends the walk.
AnnotationRecords ReadAnnotationRecords(const QByteArray &value);

// An annotation line: four blanks, the mark, the first 120 characters with CR and LF as blanks.
QString AnnotationLine(const QString &text, bool corrupted);

// One ANNOT row as the list needs it.
struct AnnotationRow {
    QString factNo, assyNo, serial;
    QByteArray fannot;
};

// What the list asks of the catalogue for a header line; the dialog fills it from the shared tables.
struct AnnotationAssemblyLookup {
    // The assembly's "DESCR SPEC" text (with " : revision text" when its revision equals the serial);
    // false when the assembly is not in the catalogue.
    std::function<bool(const QString &factNo, const QString &assyNo, const QString &serial, QString *text)>
        find;
    std::function<QString(const QString &number, const QString &factNo)> format; // default: unchanged
    bool listMissing = true; // the annotations folder follows the data folder (option AF 0)
};

struct AnnotationList {
    QStringList lines;
    bool corrupted = false;
    bool unicode = false; // filling stopped at a Unicode value
};

// Fills from the rows in key order; a row with the key of the row before it is skipped.
AnnotationList BuildAnnotationList(const std::vector<AnnotationRow> &rows,
                                   const AnnotationAssemblyLookup &lookup);

// The line to select for a key (manufacturer tab formatted number): the first header beginning with it,
// else 0.
int AnnotationLineForKey(const QStringList &lines, const QString &factNo, const QString &formattedNumber);

// The header at or above the line: manufacturer and number as shown (still formatted); false when none.
bool AnnotationHeaderAbove(const QStringList &lines, int row, QString *factNo, QString *shownNumber);

// Pages of the printout: [first, count) per page; 59 lines on the first, 60 on each further one.
std::vector<std::pair<int, int>> AnnotationPages(int lineCount);

// Prints the lines in Arial 33/300 inch, half an inch from the printable area's left and top, 40/300
// inch apart, "Page %d" centred at 4 inches across and 10.75 inches down on each full page. False when a
// page could not be started.
bool PrintAnnotationLines(QPagedPaintDevice *device, const QStringList &lines);
