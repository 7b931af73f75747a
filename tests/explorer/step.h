// One step of a walk through the program, as a run's log and a replay file hold it: what the user did and
// where, the window and the widget named by their classes and places so that another run finds them again.
#pragma once

#include <QPointF>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace explorer {

enum class Verb {
    Click,
    DoubleClick,
    RightClick,
    Drag,
    Wheel,
    Key,
    Type,
    Resize,
    Close,
    Request,
    Wait,
    Maximize,
    Command
};

struct Step {
    int delay = 0; // milliseconds after the previous step was given
    Verb verb = Verb::Wait;
    // "Class#n": the n-th shown window of that class, counted in the order they first showed.
    QString window;
    // Below the window: "Class#i/Class#j/..." (the i-th shown child of that class), and at the end
    // "@Text#k" for the k-th entry of that text of a menu, menu bar or tool bar. Empty: the window itself.
    QString widget;
    // Points as fractions of the widget's (or the entry's) rectangle; `to` ends a drag.
    QPointF at, to;
    // Key: the key sequence ("Ctrl+P", "Esc"); Type: the text; Request: the lines sent, one per line.
    QString text;
    // Wheel: the angle; Resize: width and height; Maximize: 1, or 0 to restore; Command: the command's
    // number, as its menu entry gives it
    int amount = 0, amount2 = 0;
    QString note; // what the target showed, for a reader of the file
};

QString VerbName(Verb verb);
QString ToLine(const Step &step);
// Null for a line that is no step (blank, a comment, a word it does not know).
std::optional<Step> FromLine(const QString &line);

// A replay file: the back end, how the program was started, the steps, and the failure they led to.
struct Replay {
    QString backend;      // "sqlite" or "postgres"
    quint64 seed = 0;     // the seed the steps came from (for a reader: a replay takes the steps as written)
    QStringList requests; // the start's requests, as the command line gives them ("1FACT,ASSY")
    QStringList rights;   // what the user may do besides looking: "text" (edit part texts)
    QString failure;      // the failure seen when the file was written; empty for none
    std::vector<Step> steps;
};

QString ToText(const Replay &replay);
// False with *why when the text is no replay.
bool FromText(const QString &text, Replay *replay, QString *why);

} // namespace explorer
