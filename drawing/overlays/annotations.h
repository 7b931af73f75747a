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

// Whether two records are the same note as stored (the fields as the stored value holds them).
bool SameAnnotation(const AnnotationRecord &a, const AnnotationRecord &b);

// One user's change of a drawing's notes, applied to the notes as they are stored when it is written, so that
// the notes other programs stored meanwhile stay. A note is known by its stored fields (creator, time, text,
// place and size): no two programs make the same one.
struct AnnotationChange {
    enum class Kind {
        Add,    // `after` appended
        Edit,   // `before` taken out, `after` appended (an edited note is painted and hit last)
        Move,   // `before` becomes `after` where it stands
        Delete, // `before` taken out
    };
    Kind kind = Kind::Add;
    AnnotationRecord before, after;
};

enum class AnnotationChangeResult {
    Applied,
    NoteGone, // the note it changes is not in the set: another program deleted or changed it
    TooLarge, // the set would not fit the stored value's 16-bit length
};

// Applies the change to the records; on any result but Applied they are left as they were.
AnnotationChangeResult ApplyAnnotationChange(std::vector<AnnotationRecord> &records,
                                             const AnnotationChange &change);

// Reads a FANNOT value; never fails on any bytes.
AnnotationSet ParseAnnotations(const QByteArray &value);
// Writes the set: count, total + 4 and the records. Empty when the set does not fit 16 bits.
QByteArray EncodeAnnotations(const std::vector<AnnotationRecord> &records);
// The header line the text dialog writes: creator, blank, "yyyy/mm/dd hh:mm", CR LF.
QByteArray AnnotationHeader(const QString &creator, const QDateTime &when);
// The font notes are drawn in; a note's width is measured in it.
QFont AnnotationFont();
