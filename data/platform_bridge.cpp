/*
 * Supplies small portable versions of platform services, each group compiled only when the
 * matching platform or util header is not found. Message boxes show nothing: the text goes to the
 * live recorder, which supplies the button pressed. The other functions convert text and paths,
 * read settings and look up message texts without shared state.
 */
#include "data/platform_bridge.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStringDecoder>
#include <QStringEncoder>

#ifdef PELMORA_DATA_OWN_MESSAGE_BOX
namespace {
// Points at the recorder constructed last and is not owned; destroying a recorder clears it, so
// recorders must not overlap.
MessageBoxRecorder *g_recorder = nullptr;
}

MessageBoxRecorder::MessageBoxRecorder() { g_recorder = this; }
MessageBoxRecorder::~MessageBoxRecorder() { g_recorder = nullptr; }

int MessageBoxRecorder::record(const QString &text)
{
    m_texts << text;
    // Answers are used up in order: with {IDYES, IDNO} the third box returns IDOK.
    return m_answers.isEmpty() ? IDOK : m_answers.takeFirst();
}

int ShowMessageBox(const QString &text, unsigned, const QString &)
{
    if (g_recorder)
        return g_recorder->record(text);
    return IDOK;
}
#endif

#if !__has_include("platform/codepage.h")
QString FromAnsi(QByteArrayView bytes)
{
    QStringDecoder dec("windows-1252");
    return dec.isValid() ? dec(bytes) : QString::fromLatin1(bytes);
}

QByteArray ToAnsi(QStringView text)
{
    QByteArray out;
    out.reserve(text.size());
    for (QChar c : text)
        out.append(c.unicode() < 256 ? char(c.unicode()) : '?');
    return out;
}
#endif

#if !__has_include("platform/paths.h")
QString FromStoredPath(const QString &stored)
{
    QString s = stored;
    return s.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

QString FindFileNoCase(const QString &path)
{
    if (QFileInfo::exists(path))
        return path;
    const QFileInfo fi(path);
    // Repairs the directory first, so wrong case in a parent is solved too: /data/Cat/pcs.db
    // resolves /data/Cat to /data/cat, then matches PCS.DB inside it.
    const QDir dir(FindFileNoCase(fi.absolutePath()));
    if (!dir.exists())
        return path;
    const auto names = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &n : names)
        if (n.compare(fi.fileName(), Qt::CaseInsensitive) == 0)
            return dir.filePath(n);
    return path;
}
#endif

#if !__has_include("platform/ini_file.h")
QString IniGetString(const QString &file, const QString &section, const QString &key, const QString &def, int maxLen)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return def.left(maxLen);
    bool inSection = false;
    while (!f.atEnd()) {
        const QString line = QString::fromLatin1(f.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inSection = line.mid(1, line.indexOf(QLatin1Char(']')) - 1).trimmed().compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        // The first match wins, and only the first equals sign splits: A=b=c yields b=c. A key
        // with nothing after the sign returns empty text, not def.
        if (inSection && eq > 0 && line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1).trimmed().left(maxLen);
    }
    return def.left(maxLen);
}
#endif

#if !__has_include("util/load_text.h")
QString LoadText(int id)
{
    switch (id) {
    case 45021: return QStringLiteral("Data directory does not contain %s databases.");
    case 49017: return QStringLiteral("Unable to open : %s");
    case 49022: return QStringLiteral("Memory problem to open blob field");
    case 49032: return QStringLiteral("Cannot open DAO database");
    case 49115: return QStringLiteral("Get Error : Table %s    Field %s");
    case 49116: return QStringLiteral("Put Error : Table %s    Field %s");
    case 49121: return QStringLiteral("Cannot initialize database driver");
    default: return {};
    }
}
#endif
