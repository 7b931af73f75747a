#include "platform/ini_file.h"

#include "platform/codepage.h"
#include "platform/file_writer.h"
#include "platform/message_box.h"
#include "platform/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>

namespace {

enum class Encoding { Ansi, Utf8, Utf8Bom, Utf16Bom };

struct IniText {
    QStringList lines;
    Encoding encoding = Encoding::Ansi;
    QString eol = QStringLiteral("\r\n");
    bool exists = false;
    bool whole = true; // false: only the first MaxIniBytes were read
};

// Settings files are a few kilobytes; a larger one is read up to here (every lookup reads the file
// again) and never written, so that what lies beyond is kept.
constexpr qint64 MaxIniBytes = 1 << 20;

// Holds bytes above 0x7F and decodes as UTF-8 without error.
bool IsUtf8Text(const QByteArray &bytes) {
    bool high = false;
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            high = true;
            break;
        }
    }
    if (!high)
        return false;
    auto decode = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    [[maybe_unused]] const QString text = decode(bytes);
    return !decode.hasError();
}

// A bare file name is the machine-wide copy, which on Windows lives in the Windows folder:
// here the user's configuration folder.
QString Locate(const QString &file) {
    if (file.contains(QLatin1Char('/')))
        return FindFileNoCase(file);
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return FindFileNoCase(QDir(dir).filePath(file));
}

IniText Load(const QString &path) {
    IniText ini;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return ini;
    ini.exists = true;
    // Sized by the file: a read of the limit would allocate it for every lookup.
    QByteArray bytes = f.read(std::min<qint64>(f.size() + 1, MaxIniBytes));
    ini.whole = f.atEnd();
    QString text;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        ini.encoding = Encoding::Utf8Bom;
        text = QString::fromUtf8(bytes.mid(3));
    } else if (bytes.startsWith("\xFF\xFE")) {
        ini.encoding = Encoding::Utf16Bom;
        auto decode = QStringDecoder(QStringDecoder::Utf16LE);
        text = decode(bytes.mid(2));
    } else if (IsUtf8Text(bytes)) {
        // Saved by a Linux editor; ANSI text with accents is practically never valid UTF-8.
        ini.encoding = Encoding::Utf8;
        text = QString::fromUtf8(bytes);
    } else {
        text = FromAnsi(bytes);
    }
    if (!text.contains(QLatin1String("\r\n")) && text.contains(QLatin1Char('\n')))
        ini.eol = QStringLiteral("\n");
    ini.lines = text.split(QLatin1Char('\n'));
    for (QString &line : ini.lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    if (!ini.lines.isEmpty() && ini.lines.last().isEmpty())
        ini.lines.removeLast();
    return ini;
}

bool Save(const QString &path, const IniText &ini) {
    QString text;
    for (const QString &line : ini.lines)
        text += line + ini.eol;
    QByteArray bytes;
    switch (ini.encoding) {
    case Encoding::Ansi:
        bytes = ToAnsi(text);
        break;
    case Encoding::Utf8:
        bytes = text.toUtf8();
        break;
    case Encoding::Utf8Bom:
        bytes = "\xEF\xBB\xBF" + text.toUtf8();
        break;
    case Encoding::Utf16Bom: {
        auto encode = QStringEncoder(QStringEncoder::Utf16LE);
        bytes = QByteArray("\xFF\xFE", 2) + QByteArray(encode(text));
        break;
    }
    }
    // A file that cannot be written whole keeps its sections, and the user hears which file and why.
    return WriteFileOrTell(path, bytes);
}

// The name of a "[name]" line, else a null string.
QString SectionOf(const QString &line) {
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return {};
    const qsizetype close = t.indexOf(QLatin1Char(']'));
    const QString name = close < 0 ? t.mid(1) : t.mid(1, close - 1);
    return name.trimmed().isNull() ? QStringLiteral("") : name.trimmed();
}

bool IsComment(const QString &trimmed) {
    return trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';'));
}

struct Entry {
    QString key;
    QString value;
};

// Splits "key = value"; a line without "=" is a key with an empty value.
Entry EntryOf(const QString &line) {
    const QString t = line.trimmed();
    const qsizetype eq = t.indexOf(QLatin1Char('='));
    if (eq < 0)
        return {t, QString()};
    return {t.left(eq).trimmed(), t.mid(eq + 1).trimmed()};
}

// Index of the first header of `section`, or -1; `end` receives the index past its body.
qsizetype FindSection(const QStringList &lines, const QString &section, qsizetype *end) {
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString name = SectionOf(lines[i]);
        if (name.isNull() || name.compare(section.trimmed(), Qt::CaseInsensitive) != 0)
            continue;
        qsizetype j = i + 1;
        while (j < lines.size() && SectionOf(lines[j]).isNull())
            ++j;
        *end = j;
        return i;
    }
    *end = -1;
    return -1;
}

qsizetype FindKey(const QStringList &lines, qsizetype begin, qsizetype end, const QString &key) {
    for (qsizetype i = begin; i < end; ++i) {
        if (IsComment(lines[i].trimmed()))
            continue;
        if (EntryOf(lines[i]).key.compare(key.trimmed(), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// The raw value, or a null string when the key is missing.
QString Lookup(const QString &file, const QString &section, const QString &key) {
    const IniText ini = Load(Locate(file));
    qsizetype end = 0;
    const qsizetype s = FindSection(ini.lines, section, &end);
    if (s < 0)
        return {};
    const qsizetype k = FindKey(ini.lines, s + 1, end, key);
    if (k < 0)
        return {};
    QString value = EntryOf(ini.lines[k]).value;
    if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')) &&
        value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return value.isNull() ? QStringLiteral("") : value;
}

} // namespace

QString IniGetString(const QString &file, const QString &section, const QString &key, const QString &def,
                     int maxLen) {
    QString value = Lookup(file, section, key);
    if (value.isNull()) {
        value = def;
        while (value.endsWith(QLatin1Char(' ')))
            value.chop(1);
    }
    if (maxLen < 0)
        maxLen = 0;
    return value.size() > maxLen ? value.left(maxLen) : value;
}

int IniGetInt(const QString &file, const QString &section, const QString &key, int def, int lo, int hi) {
    const QString value = Lookup(file, section, key);
    if (value.isNull())
        return def;
    qsizetype i = 0;
    bool negative = false;
    if (i < value.size() && (value[i] == QLatin1Char('-') || value[i] == QLatin1Char('+')))
        negative = value[i++] == QLatin1Char('-');
    // Digits past any int's size stop counting: the number is then out of range whatever follows.
    qint64 n = 0;
    for (; i < value.size() && value[i].unicode() >= '0' && value[i].unicode() <= '9'; ++i)
        n = std::min<qint64>(n * 10 + (value[i].unicode() - '0'), qint64(1) << 40);
    if (negative)
        n = -n;
    return n >= lo && n <= hi ? int(n) : def;
}

bool IniWriteString(const QString &file, const QString &section, const QString &key, const QString &value) {
    const QString path = Locate(file);
    if (!file.contains(QLatin1Char('/')))
        QDir().mkpath(QFileInfo(path).absolutePath());
    IniText ini = Load(path);
    if (!ini.whole) {
        // Every write refuses the file; the user hears of it once a run.
        static QSet<QString> told;
        if (!told.contains(path)) {
            told.insert(path);
            ShowMessageBox(
                FileNotWrittenText(path, QStringLiteral("it is larger than %1 KB, more than any settings "
                                                        "file holds, and only its beginning was read")
                                             .arg(MaxIniBytes / 1024)),
                MB_OK | MB_ICONSTOP);
        }
        return false;
    }
    qsizetype end = 0;
    const qsizetype s = FindSection(ini.lines, section, &end);
    if (key.isNull()) {
        if (s < 0)
            return true;
        ini.lines.remove(s, end - s);
        return Save(path, ini);
    }
    if (s < 0) {
        if (value.isNull())
            return true;
        ini.lines.append(QLatin1Char('[') + section + QLatin1Char(']'));
        ini.lines.append(key + QLatin1Char('=') + value);
        return Save(path, ini);
    }
    const qsizetype k = FindKey(ini.lines, s + 1, end, key);
    if (value.isNull()) {
        if (k < 0)
            return true;
        ini.lines.removeAt(k);
        return Save(path, ini);
    }
    if (k >= 0) {
        const QString line = EntryOf(ini.lines[k]).key + QLatin1Char('=') + value;
        if (line == ini.lines[k])
            return true; // the file already says so: not written again
        ini.lines[k] = line;
    } else {
        // After the section's last non-blank line, so that blank separators stay in place.
        qsizetype at = end;
        while (at > s + 1 && ini.lines[at - 1].trimmed().isEmpty())
            --at;
        ini.lines.insert(at, key + QLatin1Char('=') + value);
    }
    return Save(path, ini);
}

QStringList IniGetSection(const QString &file, const QString &section) {
    const IniText ini = Load(Locate(file));
    qsizetype end = 0;
    const qsizetype s = FindSection(ini.lines, section, &end);
    QStringList out;
    for (qsizetype i = s + 1; s >= 0 && i < end; ++i) {
        if (IsComment(ini.lines[i].trimmed()))
            continue;
        const Entry e = EntryOf(ini.lines[i]);
        out.append(ini.lines[i].contains(QLatin1Char('=')) ? e.key + QLatin1Char('=') + e.value : e.key);
    }
    return out;
}

QStringList IniGetSectionNames(const QString &file) {
    const IniText ini = Load(Locate(file));
    QStringList out;
    for (const QString &line : ini.lines) {
        const QString name = SectionOf(line);
        if (!name.isNull())
            out.append(name);
    }
    return out;
}
