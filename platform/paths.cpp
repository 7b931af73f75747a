#include "platform/paths.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

QString FromStoredPath(const QString &stored) {
    QString out = stored;
    out.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return out;
}

QString FindFileNoCase(const QString &path) {
    if (path.isEmpty() || QFileInfo::exists(path))
        return path;

    const bool absolute = path.startsWith(QLatin1Char('/'));
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString found = absolute ? QStringLiteral("/") : QString();
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString &part = parts[i];
        const QString dir = found.isEmpty() ? QStringLiteral(".") : found;
        const QString exact = found.isEmpty()                    ? part
                              : found.endsWith(QLatin1Char('/')) ? found + part
                                                                 : found + QLatin1Char('/') + part;
        if (part == QLatin1String(".") || part == QLatin1String("..") || QFileInfo::exists(exact)) {
            found = exact;
            continue;
        }
        // Among several case variants the least by code point wins, whatever order the file
        // system lists them in.
        const QStringList entries = QDir(dir).entryList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
        QString match;
        for (const QString &entry : entries) {
            if (entry.compare(part, Qt::CaseInsensitive) == 0 && (match.isEmpty() || entry < match))
                match = entry;
        }
        if (match.isEmpty())
            return path;
        found = found.isEmpty()                    ? match
                : found.endsWith(QLatin1Char('/')) ? found + match
                                                   : found + QLatin1Char('/') + match;
    }
    if (path.endsWith(QLatin1Char('/')) && !found.endsWith(QLatin1Char('/')))
        found += QLatin1Char('/');
    return found;
}
