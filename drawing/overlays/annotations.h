// The annotations of one drawing as stored in ANNOT.FANNOT: a count, the total length and the
// records (position, text-box size, NUL-terminated text whose first line names the creator).
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QFont>
#include <QString>

#include <vector>

struct AnnotationRecord {
    int x = 0, y = 0;          // top-left corner, 1/1024 of the drawing
    int width = 0, height = 0; // text box in pixels
    QByteArray text;           // without the NUL

    int StoredLength() const { return int(text.size()) + 11; }
    // The first word of the text, at most 16 characters.
    QString Creator() const;
    // The typed text after the header line.
    QString Body() const;
};

enum class AnnotationRead {
    Ok,      // every record read
    Empty,   // no value or a zero count
    Unicode, // the value is Unicode data and refused
    Damaged, // the chain broke: the records before the fault are kept
};

struct AnnotationSet {
    std::vector<AnnotationRecord> records;
    AnnotationRead status = AnnotationRead::Empty;
    int damagedAt = -1; // index of the first bad record when Damaged
};

// Largest value the 16-bit length word can describe.
constexpr int MaxAnnotationBytes = 65535;

// Reads a FANNOT value; never fails on any bytes.
AnnotationSet ParseAnnotations(const QByteArray &value);
// Writes the set: count, total + 4 and the records. Empty when the set does not fit 16 bits.
QByteArray EncodeAnnotations(const std::vector<AnnotationRecord> &records);
// The header line the text dialog writes: creator, blank, "yyyy/mm/dd hh:mm", CR LF.
QByteArray AnnotationHeader(const QString &creator, const QDateTime &when);
// The font notes are drawn in; a note's width is measured in it.
QFont AnnotationFont();
