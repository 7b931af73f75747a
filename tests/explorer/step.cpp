/*
 * Turns steps and whole replays into text and reads them back. A step becomes one line of
 * tab-separated fields, and ToText puts such lines behind the word "step", among other lines that
 * each open with a word of their own; FromText goes by that word and hands the rest of a step line
 * to FromLine. Free text goes through Escape on the way out and Unescape on the way in, so a tab
 * or a line end inside it cannot break the layout. The readers check what they get and refuse a
 * bad step as a whole. A change to the field order has to be made in ToLine and FromLine together.
 */
#include "tests/explorer/step.h"

#include <array>

namespace explorer {

namespace {

// Read in both directions: VerbName looks up the word, FromLine the verb. A verb left out here
// would be written as an empty word, which FromLine then refuses. The array's size is spelled out,
// so a new verb needs the 13 raised too.
constexpr std::array<std::pair<Verb, const char *>, 13> kVerbs = {{
    {Verb::Click, "click"},
    {Verb::DoubleClick, "dclick"},
    {Verb::RightClick, "rclick"},
    {Verb::Drag, "drag"},
    {Verb::Wheel, "wheel"},
    {Verb::Key, "key"},
    {Verb::Type, "type"},
    {Verb::Resize, "resize"},
    {Verb::Close, "close"},
    {Verb::Request, "request"},
    {Verb::Wait, "wait"},
    {Verb::Maximize, "maximize"},
    {Verb::Command, "command"},
}};

// Tabs, line ends and backslashes inside a field.
QString Escape(const QString &text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // The backslash itself has to be doubled, or a text holding a backslash followed by "t"
        // would come back as a tab: C:\temp is written C:\\temp.
        if (c == QLatin1Char('\\'))
            out += QLatin1String("\\\\");
        else if (c == QLatin1Char('\t'))
            out += QLatin1String("\\t");
        else if (c == QLatin1Char('\n'))
            out += QLatin1String("\\n");
        else if (c == QLatin1Char('\r'))
            out += QLatin1String("\\r");
        else
            out += c;
    }
    return out;
}

// Undoes Escape in a single pass from the left, so a doubled backslash is used up before the
// letter after it is looked at: \\t gives a backslash and a "t", not a tab.
QString Unescape(const QString &text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A lone backslash at the very end has nothing to combine with and is kept as it is.
        if (text[i] != QLatin1Char('\\') || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const QChar next = text[++i];
        // Any other character after a backslash stands for itself, which also covers the doubled
        // backslash.
        out += next == QLatin1Char('t')   ? QChar(QLatin1Char('\t'))
               : next == QLatin1Char('n') ? QChar(QLatin1Char('\n'))
               : next == QLatin1Char('r') ? QChar(QLatin1Char('\r'))
                                          : next;
    }
    return out;
}

// QString::number writes a decimal point whatever the locale, so the comma is free to part the two
// numbers: (0.5, 0.25) becomes "0.5000,0.2500".
QString Point(QPointF p) {
    return QString::number(p.x(), 'f', 4) + QLatin1Char(',') + QString::number(p.y(), 'f', 4);
}

// Takes two numbers from 0 to 1, both ends included. With more or fewer than two parts both flags
// stay false and *p is left alone; a point out of range is refused after *p was already set, so
// the caller must drop it on false. "nan" fails the comparisons and is refused too.
bool ReadPoint(const QString &text, QPointF *p) {
    const QStringList xy = text.split(QLatin1Char(','));
    bool okX = false, okY = false;
    if (xy.size() == 2)
        *p = QPointF(xy[0].toDouble(&okX), xy[1].toDouble(&okY));
    return okX && okY && p->x() >= 0 && p->x() <= 1 && p->y() >= 0 && p->y() <= 1;
}

// Has to begin with "#", since FromText passes over such lines and would take anything else here
// for an unknown word.
constexpr char kHeader[] = "# Pelmora explorer replay: `explorer --replay FILE` gives these steps again.";

} // namespace

QString VerbName(Verb verb) {
    for (const auto &[v, name] : kVerbs)
        if (v == verb)
            return QString::fromLatin1(name);
    return {};
}

// Nine fields are written for every step, empty ones included, because FromLine finds them by
// position. A note adds a tenth.
QString ToLine(const Step &step) {
    QStringList fields = {QString::number(step.delay),
                          VerbName(step.verb),
                          Escape(step.window),
                          Escape(step.widget),
                          Point(step.at),
                          Point(step.to),
                          Escape(step.text),
                          QString::number(step.amount),
                          QString::number(step.amount2)};
    if (!step.note.isEmpty())
        fields << QStringLiteral("# ") + Escape(step.note.left(80));
    return fields.join(QLatin1Char('\t'));
}

std::optional<Step> FromLine(const QString &line) {
    const QStringList f = line.split(QLatin1Char('\t'));
    // The note may be missing, the nine fields before it may not.
    if (f.size() < 9)
        return std::nullopt;
    Step s;
    bool ok = false;
    s.delay = f[0].toInt(&ok);
    // A delay may be at most ten minutes (600000 ms); 600001 makes the whole line no step.
    if (!ok || s.delay < 0 || s.delay > 600000)
        return std::nullopt;
    bool known = false;
    for (const auto &[v, name] : kVerbs)
        if (f[1] == QLatin1String(name)) {
            s.verb = v;
            known = true;
        }
    if (!known)
        return std::nullopt;
    s.window = Unescape(f[2]);
    s.widget = Unescape(f[3]);
    if (!ReadPoint(f[4], &s.at) || !ReadPoint(f[5], &s.to))
        return std::nullopt;
    s.text = Unescape(f[6]);
    bool okA = false, okB = false;
    s.amount = f[7].toInt(&okA);
    s.amount2 = f[8].toInt(&okB);
    if (!okA || !okB)
        return std::nullopt;
    // A tenth field without the leading "# " is passed over, and the step still counts.
    if (f.size() > 9 && f[9].startsWith(QLatin1String("# ")))
        s.note = Unescape(f[9].mid(2));
    return s;
}

// The word at the start of each line is what FromText chooses by. Requests and the failure are
// escaped because they are free text; rights share one line, parted by commas.
QString ToText(const Replay &replay) {
    QString out = QString::fromLatin1(kHeader) + QLatin1Char('\n');
    out += QStringLiteral("backend\t") + replay.backend + QLatin1Char('\n');
    out += QStringLiteral("seed\t") + QString::number(replay.seed) + QLatin1Char('\n');
    for (const QString &r : replay.requests)
        out += QStringLiteral("request\t") + Escape(r) + QLatin1Char('\n');
    if (!replay.rights.isEmpty())
        out += QStringLiteral("rights\t") + replay.rights.join(QLatin1Char(',')) + QLatin1Char('\n');
    if (!replay.failure.isEmpty())
        out += QStringLiteral("failure\t") + Escape(replay.failure) + QLatin1Char('\n');
    for (const Step &s : replay.steps)
        out += QStringLiteral("step\t") + ToLine(s) + QLatin1Char('\n');
    return out;
}

// Starts from an empty replay, so nothing of the caller's old one is left. On false, *replay may
// hold what was read up to the bad line; *why is set only then.
bool FromText(const QString &text, Replay *replay, QString *why) {
    *replay = {};
    int number = 0;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        // Counted before blank lines and comments are passed over, so the number in *why is the
        // line's place in the text.
        ++number;
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QString word = line.section(QLatin1Char('\t'), 0, 0);
        // Everything after the first tab, further tabs included: a step's own fields are still
        // parted when FromLine gets them.
        const QString rest = line.section(QLatin1Char('\t'), 1);
        if (word == QLatin1String("backend")) {
            replay->backend = rest.trimmed();
        } else if (word == QLatin1String("seed")) {
            // Text that is no number gives seed 0 without an error.
            replay->seed = rest.trimmed().toULongLong();
        } else if (word == QLatin1String("request")) {
            // Each request line adds one entry, whereas a second backend, seed, rights or failure
            // line replaces the first.
            replay->requests << Unescape(rest);
        } else if (word == QLatin1String("rights")) {
            replay->rights = rest.trimmed().split(QLatin1Char(','), Qt::SkipEmptyParts);
        } else if (word == QLatin1String("failure")) {
            replay->failure = Unescape(rest);
        } else if (word == QLatin1String("step")) {
            const std::optional<Step> s = FromLine(rest);
            if (!s) {
                *why = QStringLiteral("line %1 is no step").arg(number);
                return false;
            }
            replay->steps.push_back(*s);
        } else {
            *why = QStringLiteral("line %1: unknown word \"%2\"").arg(number).arg(word.left(20));
            return false;
        }
    }
    // Checked after the last line, as the words may come in any order. A text without a backend
    // line ends here too, its name being empty.
    if (replay->backend != QLatin1String("sqlite") && replay->backend != QLatin1String("postgres")) {
        *why = QStringLiteral("no back end (sqlite or postgres)");
        return false;
    }
    return true;
}

} // namespace explorer
