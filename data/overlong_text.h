// Texts a catalogue stores longer than the program reads them. Every reader takes at most a column's
// declared width (or kUndeclaredTextWidth where none is declared); a longer stored text is cut, and each
// field of the catalogue that holds one is told once: a message names the fields met until it shows, and
// a field met later is named by the next action that meets it.
#pragma once

#include <QString>
#include <QStringList>

// The most characters read of a text whose column declares no width, as the table layer's binders keep.
inline constexpr int kUndeclaredTextWidth = 254;

// Notes that a text of table.column was cut; safe on any thread. The message follows from the event
// loop (or only the log without an application).
void NoteOverlongText(const QString &table, const QString &column);
// How many over-long texts this thread has cut so far.
quint64 OverlongTextsCut();
// The fields noted so far for the open catalogue ("TABLE.COLUMN"), in the order met.
QStringList OverlongTextFields();
// Forgets them: the next catalogue tells its own.
void ForgetOverlongTexts();
QString OverlongTextMessage(const QStringList &fields);

// While one lives (a catalogue opening reads the first row of each table, which no one asked to see), the
// cuts met are kept for the message of the next action that meets a cut.
class OverlongTextsHeld {
public:
    OverlongTextsHeld();
    ~OverlongTextsHeld();
    OverlongTextsHeld(const OverlongTextsHeld &) = delete;
    OverlongTextsHeld &operator=(const OverlongTextsHeld &) = delete;
};
