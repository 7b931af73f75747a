#include "shell/command_line.h"

#include "platform/paths.h"
#include "util/files.h"

namespace {

QString TrimBlanks(const QString &s) {
    qsizetype b = 0, e = s.size();
    while (b < e && s[b] == QLatin1Char(' '))
        ++b;
    while (e > b && s[e - 1] == QLatin1Char(' '))
        --e;
    return s.mid(b, e - b);
}

void Apply(StartupArgs &out, QChar letter, const QString &value) {
    switch (letter.toUpper().unicode()) {
    case 'U':
        out.currentUser = value.left(MaxUserNameLength).toUpper();
        break;
    case 'B':
        out.bypassWelcome = true;
        break;
    case 'D':
        out.startDataFolder = value; // a folder cut short would be another folder
        break;
    case 'G':
        for (QString &slot : out.startRequests) {
            if (slot.isEmpty()) {
                slot = value.left(MaxRequestLength);
                // The keys of an item request (1) and an internal-number request (3) are stored in
                // capitals; a list's path (5) keeps its case.
                if (slot.startsWith(QLatin1Char('1')) || slot.startsWith(QLatin1Char('3')))
                    slot = slot.toUpper();
                break;
            }
        }
        break;
    case 'M':
    case 'V':
        out.startGeometry = letter.toUpper() + value;
        break;
    default:
        break; // other letters are ignored with their value
    }
}

} // namespace

namespace {

// Reads switches and a user name from rest.
void ParseSwitches(StartupArgs &out, QString rest) {
    rest = TrimBlanks(rest);
    while (!rest.isEmpty()) {
        if (rest[0] != QLatin1Char('-')) {
            out.currentUser = rest.left(MaxUserNameLength).toUpper();
            break;
        }
        if (rest.size() < 2)
            break;
        const QChar letter = rest[1];
        const QString after = rest.mid(2);
        QString value;
        QString next;
        if (letter.toUpper() == QLatin1Char('D') && after.startsWith(QLatin1Char('"'))) {
            const qsizetype close = after.indexOf(QLatin1Char('"'), 1);
            if (close < 0) {
                value = after.mid(1);
            } else {
                value = after.mid(1, close - 1);
                const qsizetype blank = after.indexOf(QLatin1Char(' '), close + 1);
                if (blank >= 0)
                    next = after.mid(blank + 1);
            }
            value = TrimBlanks(value);
        } else {
            const qsizetype blank = after.indexOf(QLatin1Char(' '));
            value = blank < 0 ? after : after.left(blank);
            if (blank >= 0)
                next = after.mid(blank + 1);
        }
        Apply(out, letter, value);
        rest = TrimBlanks(next);
    }
}

} // namespace

StartupArgs ParseCommandLine(const QString &argumentText) {
    StartupArgs out;
    // Past the program name: to the first quote or blank, then over it and the blanks after it.
    qsizetype i = 0;
    while (i < argumentText.size() && argumentText[i] != QLatin1Char('"') &&
           argumentText[i] != QLatin1Char(' '))
        ++i;
    if (i < argumentText.size())
        ParseSwitches(out, argumentText.mid(i + 1));
    return out;
}

StartupArgs ParseArguments(const QStringList &args) {
    StartupArgs out;
    for (qsizetype n = 0; n < args.size(); ++n) {
        const QString arg = TrimBlanks(args[n]);
        if (arg.isEmpty())
            continue;
        if (arg[0] != QLatin1Char('-')) {
            out.currentUser =
                TrimBlanks(args.mid(n).join(QLatin1Char(' '))).left(MaxUserNameLength).toUpper();
            break;
        }
        if (arg.size() < 2)
            break;
        // A switch's value is the rest of its argument as the system handed it over, blanks and quotes
        // included; only quotes around all of a folder are taken off.
        QString value = arg.mid(2);
        if (arg[1].toUpper() == QLatin1Char('D') && value.size() >= 2 && value.startsWith(QLatin1Char('"')) &&
            value.endsWith(QLatin1Char('"')))
            value = TrimBlanks(value.mid(1, value.size() - 2));
        Apply(out, arg[1], value);
    }
    return out;
}

QString ArgumentTextFromArgs(const QStringList &args) {
    QString text;
    for (const QString &arg : args) {
        text += QLatin1Char(' ');
        const bool folderSwitch =
            arg.size() > 2 && arg[0] == QLatin1Char('-') && arg[1].toUpper() == QLatin1Char('D');
        if (folderSwitch && arg.contains(QLatin1Char(' ')) && arg[2] != QLatin1Char('"'))
            text += arg.left(2) + QLatin1Char('"') + arg.mid(2) + QLatin1Char('"');
        else
            text += arg;
    }
    return text;
}

QString ResolveStartFolder(const QString &typed, const QString &workingFolder) {
    if (typed.isEmpty())
        return typed;
    QString folder = FromStoredPath(typed);
    MakeAbsolutePath(folder, workingFolder);
    return folder;
}

QString CommandLineHelp() {
    return QStringLiteral(
        "Usage: pelmora [USER] [-U<user>] [-B] [-D<folder>] [-G<request>] [-M<geometry>] [-V<geometry>]\n"
        "\n"
        "  USER          the user name (at most 15 characters); ends the switches\n"
        "  -U<user>      the user name\n"
        "  -B            start without the welcome window\n"
        "  -D<folder>    the catalogue folder (holding PELMORA.MDB or PELMORA.CNK); a relative folder\n"
        "                is taken from the folder the program is started in; quote it when it holds\n"
        "                blanks: -D\"my catalogue\"\n"
        "  -G<request>   a start-up request: its code digit, then its text (at most two)\n"
        "  -M<x,y,w,h>   place the home window\n"
        "  -V<x,y,w,h>   place the viewer window\n"
        "  --help        print this text and exit\n"
        "\n"
        "A switch's value follows its letter without a blank. Settings are kept in the profile\n"
        "(PELMORA_PROFILE names an INI file to use instead).\n");
}

bool WantsHelp(const QStringList &args) {
    return args.contains(QStringLiteral("--help"));
}
