#include "util/external_command.h"

#include "platform/message_box.h"
#include "platform/paths.h"
#include "util/text_helpers.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>
#include <QStandardPaths>

namespace {

Q_LOGGING_CATEGORY(lcUtil, "pelmora.util", QtWarningMsg)

constexpr QChar kSlash = QLatin1Char('/');
constexpr int kMaxCommand = 511;

QString DataJoin(const QString &folder, const QString &rest) {
    return folder.endsWith(kSlash) ? folder + rest : folder + kSlash + rest;
}

// Resolves one path of a command against the data folder, as text.
QString ResolveText(QString path, QString folder, bool isProgram) {
    path = FromStoredPath(path);
    folder = FromStoredPath(folder);
    while (folder.size() > 1 && folder.endsWith(kSlash))
        folder.chop(1);
    if (path.startsWith(QLatin1StringView("//")))
        return path;
    if (folder.isEmpty() || path.startsWith(kSlash) || (path.size() > 1 && path[1] == QLatin1Char(':')))
        return path;
    if (!path.contains(kSlash))
        return isProgram ? path : DataJoin(folder, path);
    if (path.startsWith(QLatin1StringView(".."))) {
        const qsizetype slash = folder.lastIndexOf(kSlash);
        if (slash < 0)
            return path;
        return folder.left(slash) + kSlash + path.mid(3);
    }
    if (path.startsWith(QLatin1Char('.')))
        return DataJoin(folder, path.mid(2));
    return DataJoin(folder, path);
}

// Resolves one path of a command against the data folder: a file that exists under another case of its
// name (catalogues name their files in any case) is that file. ok turns false for a missing network
// document.
QString Resolve(const QString &path, const QString &folder, bool isProgram, bool &ok) {
    QString resolved = ResolveText(path, folder, isProgram);
    if (resolved.contains(kSlash))
        resolved = FindFileNoCase(resolved);
    ok = isProgram || !resolved.startsWith(QLatin1StringView("//")) || QFileInfo::exists(resolved);
    return resolved;
}

QString Unquoted(QString text) {
    if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
        return text.mid(1, text.size() - 2);
    return text;
}

// The first word of a command (a quoted word keeps its blanks) and the rest, leading blanks skipped.
void FirstWord(const QString &command, QString &word, QString &rest) {
    qsizetype i = 0;
    while (i < command.size() && command[i] == QLatin1Char(' '))
        ++i;
    qsizetype end;
    if (i < command.size() && command[i] == QLatin1Char('"')) {
        end = command.indexOf(QLatin1Char('"'), i + 1);
        end = end < 0 ? command.size() : end + 1;
    } else {
        end = command.indexOf(QLatin1Char(' '), i);
        if (end < 0)
            end = command.size();
    }
    word = Unquoted(command.mid(i, end - i));
    rest = command.mid(end);
    TrimLeft(rest);
}

bool IsProgram(const QString &resolved) {
    if (resolved.isEmpty())
        return false;
    if (!resolved.contains(kSlash))
        return !QStandardPaths::findExecutable(resolved).isEmpty();
    const QFileInfo info(resolved);
    return info.isFile() && info.isExecutable();
}

} // namespace

QStringList SplitCommandArguments(const QString &arguments) {
    QStringList out;
    QString current;
    bool inWord = false;
    QChar quote;
    for (const QChar ch : arguments) {
        if (!quote.isNull()) {
            if (ch == quote)
                quote = QChar();
            else
                current += ch;
        } else if (ch == QLatin1Char('\'') || ch == QLatin1Char('"')) {
            quote = ch;
            inWord = true;
        } else if (ch == QLatin1Char(' ') || ch == QLatin1Char('\t')) {
            if (inWord)
                out.append(current);
            current.clear();
            inWord = false;
        } else {
            current += ch;
            inWord = true;
        }
    }
    if (inWord)
        out.append(current);
    return out;
}

int SplitProgramCommand(const QString &command, const QString &dataFolder, QString &program,
                        QString &arguments) {
    program.clear();
    arguments.clear();
    const QString text = command.left(kMaxCommand);
    bool ok = true;

    qsizetype ext = text.indexOf(QLatin1StringView(".EXE"));
    if (ext < 0)
        ext = text.indexOf(QLatin1StringView(".exe"));
    if (ext >= 0) {
        const qsizetype argsStart = std::min(ext + 5, text.size());
        arguments = text.mid(argsStart);
        TrimLeft(arguments);
        QString head = text.left(argsStart);
        TrimBoth(head);
        program = Resolve(Unquoted(head), dataFolder, true, ok);
        return 1;
    }

    QString word, rest;
    FirstWord(text, word, rest);
    if (!word.isEmpty()) {
        const QString resolved = Resolve(word, dataFolder, true, ok);
        if (IsProgram(resolved)) {
            program = resolved;
            arguments = rest;
            return 1;
        }
    }

    QString document = text;
    TrimBoth(document);
    if (document.isEmpty())
        return 1;
    arguments = Resolve(Unquoted(document), dataFolder, false, ok);
    return ok ? 1 : 0;
}

bool IsShellProgram(const QString &program) {
    static const QStringList shells = {QStringLiteral("sh"),
                                       QStringLiteral("bash"),
                                       QStringLiteral("dash"),
                                       QStringLiteral("zsh"),
                                       QStringLiteral("ksh"),
                                       QStringLiteral("mksh"),
                                       QStringLiteral("csh"),
                                       QStringLiteral("tcsh"),
                                       QStringLiteral("fish"),
                                       QStringLiteral("rbash"),
                                       QStringLiteral("busybox"),
                                       QStringLiteral("env"),
                                       QStringLiteral("xargs"),
                                       QStringLiteral("nohup"),
                                       QStringLiteral("setsid"),
                                       QStringLiteral("sudo"),
                                       QStringLiteral("pkexec"),
                                       QStringLiteral("su"),
                                       QStringLiteral("script"),
                                       QStringLiteral("nice"),
                                       QStringLiteral("timeout"),
                                       QStringLiteral("xterm"),
                                       QStringLiteral("x-terminal-emulator")};
    if (program.isEmpty())
        return false;
    const auto named = [&](const QString &path) {
        QString name = QFileInfo(path).fileName().toLower();
        if (name.endsWith(QLatin1StringView(".exe")))
            name.chop(4);
        return shells.contains(name);
    };
    if (named(program))
        return true;
    const QString found =
        program.contains(kSlash) ? program : QStandardPaths::findExecutable(QFileInfo(program).fileName());
    const QString real = found.isEmpty() ? QString() : QFileInfo(found).canonicalFilePath();
    return !real.isEmpty() && named(real);
}

bool LiesInsideFolders(const QString &path, const QStringList &folders) {
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
    const QString real = info.canonicalFilePath();
    for (const QString &folder : folders) {
        const QString root = folder.isEmpty() ? QString() : QFileInfo(folder).canonicalFilePath();
        if (root.isEmpty())
            continue;
        if (real.startsWith(root == QLatin1StringView("/") ? root : root + kSlash))
            return true;
    }
    return false;
}

QString RunsWhenOpened(const QString &path) {
    const QFileInfo info(path);
    const QString suffix = info.suffix().toLower();
    if (suffix == QLatin1StringView("desktop"))
        return QStringLiteral("a desktop launcher");
    if (info.isExecutable())
        return QStringLiteral("an executable file");
    static const QStringList scripts = {
        QStringLiteral("sh"),  QStringLiteral("bash"),     QStringLiteral("py"),  QStringLiteral("pl"),
        QStringLiteral("jar"), QStringLiteral("exe"),      QStringLiteral("bat"), QStringLiteral("cmd"),
        QStringLiteral("com"), QStringLiteral("appimage"), QStringLiteral("run")};
    if (scripts.contains(suffix))
        return QStringLiteral("a program or script");
    return {};
}

CatalogueCommand CheckCatalogueCommand(const QString &program, const QString &arguments,
                                       const QStringList &folders, QString *refusal) {
    const auto refuse = [&](const QString &why) {
        if (refusal)
            *refusal = why;
        qCWarning(lcUtil) << "refused to start" << (program.isEmpty() ? arguments : program);
        return CatalogueCommand::Refused;
    };
    if (program.isEmpty()) {
        if (!LiesInsideFolders(arguments, folders))
            return refuse(QFileInfo(arguments).isFile()
                              ? QStringLiteral("The document lies outside the catalogue's folders")
                              : QStringLiteral("File was not found"));
        // The desktop's opener runs an executable file or a launcher instead of showing it: as a program.
        const QString kind = RunsWhenOpened(arguments);
        if (kind.isEmpty())
            return CatalogueCommand::Allowed;
        const QString text =
            QStringLiteral("The catalogue asks to open the file\n\n%1\n\nwhich is %2: opening "
                           "it runs it as a program.\n\nOpen it?")
                .arg(QDir::toNativeSeparators(QFileInfo(arguments).absoluteFilePath()), kind);
        return ShowMessageBox(text, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, QStringLiteral(" ")) == IDYES
                   ? CatalogueCommand::Allowed
                   : CatalogueCommand::Declined;
    }
    if (IsShellProgram(program))
        return refuse(QStringLiteral("The catalogue names a command interpreter; it is not started"));
    QString text = QStringLiteral("The catalogue asks to start the program\n\n%1").arg(program);
    if (!arguments.isEmpty())
        text += QStringLiteral("\n\nwith the arguments\n\n%1").arg(arguments);
    text += QStringLiteral("\n\nStart it?");
    // A catalogue's program is run only by the user's own choice: Enter answers No.
    if (ShowMessageBox(text, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, QStringLiteral(" ")) != IDYES)
        return CatalogueCommand::Declined;
    return CatalogueCommand::Allowed;
}

bool RunProgramCommand(const QString &program, const QString &arguments, const QString &workingFolder) {
    if (IsShellProgram(program)) {
        qCWarning(lcUtil) << "not starting the command interpreter" << program;
        return false;
    }
    bool started;
    if (program.isEmpty()) {
        if (arguments.isEmpty())
            return false;
        // An absolute path: a document name never reads as an option of the opener.
        const QString document =
            arguments.startsWith(kSlash) ? arguments : QFileInfo(arguments).absoluteFilePath();
        started = QProcess::startDetached(QStringLiteral("xdg-open"), {document}, workingFolder);
    } else {
        started = QProcess::startDetached(program, SplitCommandArguments(arguments), workingFolder);
    }
    if (!started)
        qCWarning(lcUtil) << "cannot start" << (program.isEmpty() ? QStringLiteral("xdg-open") : program);
    return started;
}
