#include "platform/profile.h"

#include "platform/file_writer.h"
#include "platform/ini_file.h"
#include "platform/message_box.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QVariant>

#include <algorithm>
#include <cstring>
#include <memory>

#include <sys/stat.h>

namespace {

struct ProfileStore;
bool WriteOut(ProfileStore &store);

// One settings object per process, written out by ProfileFlush and at exit; opening and
// rewriting the file for every value made saving the options take seconds.
struct ProfileStore {
    QString file;
    std::unique_ptr<QSettings> settings;
    bool pending = false; // values set since the file was last written
    // The file as it last was known whole: read when opened, then after each write that read back whole.
    bool hadFile = false;
    QByteArray good;
    bool told = false;
    struct stat seen {}; // the file when it was last checked for values Qt must not read
    // The file as it was when Qt last read it for a value: a read that finds it so has nothing new to take.
    bool syncedValid = false;
    bool syncedExisted = false;
    struct stat synced {};
    QByteArray encodedName; // the settings file's name, as the system takes it

    ~ProfileStore() {
        exiting = true;
        if (settings)
            WriteOut(*this);
    }
    // The last write, as the process ends: Qt's settings machinery may be gone already.
    static inline bool exiting = false;
};

// Qt writes a settings object out by itself from the event loop after a change; here only WriteOut
// writes, so that every write is read back.
class NoAutomaticWrite : public QObject {
public:
    bool eventFilter(QObject *, QEvent *event) override { return event->type() == QEvent::UpdateRequest; }
};

ProfileStore &Store() {
    static ProfileStore store;
    return store;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Whether Qt's INI reader takes a value of this line, or an item of its list, as "@Variant(...)": the
// value after the first '=' outside quotes, split at commas outside quotes, each item without its leading
// blanks, quotes and escapes, as Qt reads them (an escape it does not know stands for nothing).
// Where Qt's INI reader finds the '=' of a line: the first one outside quotes; -1 when there is none.
qsizetype EqualsOutsideQuotes(const QByteArray &line) {
    qsizetype i = 0;
    for (bool quoted = false; i < line.size() && (quoted || line[i] != '='); ++i) {
        if (line[i] == '\\')
            ++i;
        else if (line[i] == '"')
            quoted = !quoted;
    }
    return i < line.size() ? i : -1;
}

bool HoldsSerialisedValue(const QByteArray &line) {
    qsizetype i = EqualsOutsideQuotes(line);
    if (i < 0)
        return false;
    static const char codes[] = "abfnrtv\"?'\\";
    static const char meanings[] = "\a\b\f\n\r\t\v\"?'\\";
    QByteArray item;
    bool quoted = false, skipBlanks = true;
    const auto serialised = [&item] { return item.startsWith("@Variant("); };
    for (++i; i < line.size();) {
        const char c = line[i++];
        if (skipBlanks && !quoted && (c == ' ' || c == '\t'))
            continue;
        skipBlanks = false;
        if (c == '"') {
            quoted = !quoted;
            skipBlanks = !quoted;
        } else if (c == ',' && !quoted) {
            if (serialised())
                return true;
            item.clear();
            skipBlanks = true;
        } else if (c != '\\') {
            item += c;
        } else if (i < line.size()) {
            const char e = line[i++];
            const bool hex = e == 'x';
            if (const char *code = e ? std::strchr(codes, e) : nullptr) {
                item += meanings[code - codes];
            } else if (hex || (e >= '0' && e <= '7')) {
                unsigned v = hex ? 0 : unsigned(e - '0');
                for (; i < line.size(); ++i) {
                    const char d = line[i];
                    const int digit = hex ? HexDigit(d) : d >= '0' && d <= '7' ? d - '0' : -1;
                    if (digit < 0)
                        break;
                    v = (v << (hex ? 4 : 3)) + unsigned(digit);
                }
                v &= 0xFFFF;
                item += v < 0x80 ? char(v) : '\x01';
            } else if (e == '\n' || e == '\r') { // a continued line
                if (i < line.size() && (line[i] == '\n' || line[i] == '\r') && line[i] != e)
                    ++i;
            }
        }
    }
    return serialised();
}

// Whether Qt's INI reader takes the line for no line of settings (its file then reads with a format error,
// and Qt keeps it from being written again), or the line holds bytes no text has: a section header without
// its "]", a line that is neither a comment nor "key=value", a control character.
bool IsForeignLine(QByteArray text) {
    if (text.startsWith("\xEF\xBB\xBF")) // Qt reads past a byte-order mark
        text.remove(0, 3);
    for (const char *continued : {"\\\r\n", "\\\n\r", "\\\n", "\\\r"})
        text.replace(continued, "");
    while (text.endsWith('\n') || text.endsWith('\r'))
        text.chop(1);
    for (const char c : text)
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F)
            return true;
    text = text.trimmed();
    if (text.isEmpty() || text.startsWith(';'))
        return false;
    if (text.startsWith('['))
        return !text.contains(']');
    // An '=' inside quotes is no '=' to Qt: a key in an unclosed quote has no value.
    return EqualsOutsideQuotes(text) < 0;
}

// Whether Qt's INI reader takes `text` without a format error, and the keys it reads from it. The text is
// read from a private copy: a settings object of the same file would share what the process has read.
bool QtReads(const QByteArray &text, QStringList *keys = nullptr,
             const QTemporaryDir &folder = QTemporaryDir()) {
    if (ProfileStore::exiting)
        return true; // Qt's settings may be gone: nothing to check with
    if (!folder.isValid())
        return true; // nothing to check with: taken as Qt wrote it
    static int copies = 0;
    const QString path = folder.filePath(QStringLiteral("read%1.ini").arg(++copies));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return true;
    file.close();
    QSettings read(path, QSettings::IniFormat);
    // Qt parses a section's lines, and finds their errors, only when it is asked for its keys.
    const QStringList all = read.allKeys();
    if (keys)
        *keys = all;
    return read.status() == QSettings::NoError;
}

// Qt turns a value written "@Variant(...)" back into whatever type its bytes name, believing the counts
// in them: a region of two thousand million rectangles in forty bytes takes minutes. The program writes no
// such value, nor bytes that are no settings (a file cut and joined to another, a disk's garbage after the
// text): such a file was written by something else. Those lines are left out of the file before Qt reads
// it, the file as it was kept beside it, and the user is told once. True when the file was changed.
bool LeaveOutForeignLines(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    file.close();
    // Lines continued with a backslash are one line to Qt.
    QList<QByteArray> lines;
    QByteArray line;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\\' && i + 1 < bytes.size() && (bytes[i + 1] == '\n' || bytes[i + 1] == '\r')) {
            line += c;
            line += bytes[++i];
            if (i + 1 < bytes.size() && (bytes[i + 1] == '\n' || bytes[i + 1] == '\r') &&
                bytes[i + 1] != bytes[i])
                line += bytes[++i];
            continue;
        }
        line += c;
        if (c == '\n' || c == '\r') {
            lines << line;
            line.clear();
        }
    }
    lines << line;
    QByteArray kept;
    bool left = false;
    for (const QByteArray &l : lines) {
        if (IsForeignLine(l) || HoldsSerialisedValue(l)) {
            left = true;
            continue;
        }
        kept += l;
    }
    // What is left may still read with a format error to Qt, which then keeps the file from being written
    // again: such a file is no settings file of ours, and nothing of it is kept.
    if (left && !QtReads(kept))
        kept.clear();
    if (!left)
        return false;
    const QString aside = path + QStringLiteral(".damaged");
    QFile::remove(aside);
    QString reason;
    if (!QFile::copy(path, aside) || !WriteFileWhole(path, kept, &reason))
        return false;
    ShowMessageBox(
        QStringLiteral("Your settings file %1 held values Pelmora does not write; they are left out.\n\n"
                       "The file as it was is kept as %2.")
            .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(aside)),
        MB_OK | MB_ICONEXCLAMATION, QStringLiteral("Settings"));
    return true;
}

// A profile holds some kilobytes, as the other settings files do; Qt reads a file whole into memory, several
// times over, and parses it again whenever it changed. One larger than a megabyte is no profile of ours
// (thousands of keys no version writes): it is set aside whole, and the user told, naming both files.
constexpr qint64 MaxProfileBytes = 1 << 20;

bool SetAside(const QString &path) {
    const QString aside = path + QStringLiteral(".damaged");
    QFile::remove(aside);
    if (!QFile::rename(path, aside))
        return false;
    ShowMessageBox(
        QStringLiteral("Your settings file %1 is larger than any settings file (%2 MB) and is not read; "
                       "Pelmora starts with new settings.\n\nThe file is kept as %3.")
            .arg(QDir::toNativeSeparators(path))
            .arg(MaxProfileBytes >> 20)
            .arg(QDir::toNativeSeparators(aside)),
        MB_OK | MB_ICONEXCLAMATION, QStringLiteral("Settings"));
    return true;
}

bool SameFile(const struct stat &a, const struct stat &b) {
    return a.st_ino == b.st_ino && a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
           a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// Before Qt reads the file again: the file is checked when it changed since it was last seen. True when
// the check changed it.
bool GuardPath(const QString &path, struct stat &seen) {
    struct stat now {};
    if (::stat(QFile::encodeName(path).constData(), &now) != 0)
        return false;
    if (SameFile(now, seen))
        return false;
    const bool changed = now.st_size > MaxProfileBytes ? SetAside(path) : LeaveOutForeignLines(path);
    ::stat(QFile::encodeName(path).constData(), &seen);
    return changed;
}

bool GuardFile(ProfileStore &store) {
    return GuardPath(store.settings->fileName(), store.seen);
}

// Takes the file as it is now as the one known whole.
void TakeGood(ProfileStore &store) {
    const QString path = store.settings->fileName();
    QFile file(path);
    store.hadFile = file.open(QIODevice::ReadOnly);
    store.good = store.hadFile ? file.readAll() : QByteArray();
}

// Whether the file written holds every value of the settings, as Qt reads it again (Qt's own writer can
// leave an empty or cut file in place of the old one when the disk fills up, and call it a success).
bool WrittenWhole(const QSettings &settings, const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = file.readAll();
    // At the last write, as the process ends, Qt may not read settings any more: the file must at least
    // end its last line, as Qt's writer ends every line.
    if (ProfileStore::exiting)
        return text.isEmpty() ? settings.allKeys().isEmpty() : text.endsWith('\n');
    QStringList keys;
    if (!QtReads(text, &keys))
        return false;
    return keys.size() >= settings.allKeys().size();
}

// Writes the pending values out; a file that does not read back whole is put back as it was and the user
// is told once, naming it. False when the values could not be kept.
bool WriteOut(ProfileStore &store) {
    QSettings *settings = store.settings.get();
    const bool pending = store.pending;
    store.pending = false;
    const QString path = settings->fileName();
    const QByteArray name = QFile::encodeName(path);
    store.syncedValid = false;
    GuardFile(store);
    struct stat before {};
    const bool existed = ::stat(name.constData(), &before) == 0;
    settings->sync();
    struct stat after {};
    const bool exists = ::stat(name.constData(), &after) == 0;
    // Only a file Qt wrote anew is checked (another program may have changed or removed it meanwhile).
    const bool written =
        exists &&
        (!existed || before.st_ino != after.st_ino || before.st_size != after.st_size ||
         before.st_mtim.tv_sec != after.st_mtim.tv_sec || before.st_mtim.tv_nsec != after.st_mtim.tv_nsec);
    if (!pending || (settings->status() == QSettings::NoError && !written))
        return settings->status() == QSettings::NoError;
    if (settings->status() == QSettings::NoError && WrittenWhole(*settings, path)) {
        TakeGood(store);
        return true;
    }
    // A file Qt could not write at all is as it was (and told by Refused); a folder gone meanwhile keeps
    // nothing.
    if (settings->status() != QSettings::NoError || !QFileInfo(path).dir().exists())
        return false;
    QString reason;
    const bool restored = store.hadFile ? WriteFileWhole(path, store.good, &reason) : QFile::remove(path);
    if (!store.told) {
        const QString why = QStringLiteral("the file written was incomplete, as on a full disk");
        store.told = true;
        const QString after = restored
                                  ? QStringLiteral("The file as it was before is kept.")
                                  : QStringLiteral("It could not be put back as it was: %1.").arg(reason);
        ShowMessageBox(QStringLiteral("Your settings could not be saved in %1: %2.\n\n%3")
                           .arg(QDir::toNativeSeparators(path), why, after),
                       MB_OK | MB_ICONEXCLAMATION, QStringLiteral("Settings"));
    }
    return false;
}

QSettings *OpenProfile() {
    ProfileStore &store = Store();
    const QString file = qEnvironmentVariable("PELMORA_PROFILE");
    if (!store.settings || store.file != file) {
        if (store.settings)
            WriteOut(store);
        store.pending = false;
        store.told = false;
        store.file = file;
        const auto make = [&store, &file] {
            if (!file.isEmpty())
                store.settings = std::make_unique<QSettings>(file, QSettings::IniFormat);
            else
                store.settings = std::make_unique<QSettings>(QStringLiteral("Pelmora-Quelmar Inc."),
                                                             QStringLiteral("Mirelta"));
        };
        // Checked before Qt reads the file's text (the user's settings file is where Qt keeps it); and when
        // Qt keeps it elsewhere, after it has read the text but not yet the values, then read anew.
        const QString expected =
            !file.isEmpty() ? file
                            : QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                                  QStringLiteral("/Pelmora-Quelmar Inc./Mirelta.conf");
        store.seen = {};
        GuardPath(expected, store.seen);
        make();
        if (store.settings->fileName() != expected) {
            store.seen = {};
            if (GuardFile(store))
                make();
        }
        static NoAutomaticWrite noAutomaticWrite;
        store.settings->installEventFilter(&noAutomaticWrite);
        store.syncedValid = false;
        store.encodedName = QFile::encodeName(store.settings->fileName());
        TakeGood(store);
    }
    return store.settings.get();
}

// Registry names ignore case and nest with backslashes; QSettings keys are case-sensitive
// and nest with "/".
QString SettingsKey(const QString &section, const QString &key) {
    QString out = section.toUpper() + QLatin1Char('/') + key.toUpper();
    out.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return out;
}

QVariant Read(const QString &section, const QString &key) {
    // Picks up changes another process made to the file; cheap while nothing is pending.
    QSettings *settings = OpenProfile();
    ProfileStore &store = Store();
    if (store.pending) {
        WriteOut(store);
    } else {
        // A file as it was when Qt last read it needs neither the check nor Qt's look at it (a second
        // stat and its times made dates). Its state is taken before Qt reads: a change made while Qt
        // reads is seen by the next read.
        struct stat now {};
        const bool exists = ::stat(store.encodedName.constData(), &now) == 0;
        if (!store.syncedValid || exists != store.syncedExisted || (exists && !SameFile(now, store.synced))) {
            if (exists && GuardFile(store))
                store.syncedExisted = ::stat(store.encodedName.constData(), &now) == 0;
            else
                store.syncedExisted = exists;
            store.synced = now;
            store.syncedValid = true;
            settings->sync();
        }
    }
    return settings->value(SettingsKey(section, key));
}

// Settings that cannot be kept are told once, naming the file, rather than lost without a word.
bool Refused(QSettings *settings) {
    static bool told = false;
    if (!told) {
        told = true;
        ShowMessageBox(
            QStringLiteral("Your settings cannot be saved: %1 cannot be written.\n\nWhat you change "
                           "now is lost when Pelmora ends.")
                .arg(QDir::toNativeSeparators(settings->fileName())),
            MB_OK | MB_ICONEXCLAMATION, QStringLiteral("Settings"));
    }
    return false;
}

// Values set are written out once the work at hand is over (the event loop's next turn), so that the next
// dialog's first read does not wait for them to reach the disk.
void WriteOutSoon() {
    static bool scheduled = false;
    QCoreApplication *app = QCoreApplication::instance();
    if (scheduled || ProfileStore::exiting || !app || QThread::currentThread() != app->thread())
        return;
    scheduled = true;
    QTimer::singleShot(0, app, [] {
        scheduled = false;
        ProfileStore &store = Store();
        if (store.pending && store.settings)
            WriteOut(store);
    });
}

bool Write(const QString &section, const QString &key, const QVariant &value) {
    QSettings *settings = OpenProfile();
    if (!settings->isWritable())
        return Refused(settings);
    Store().pending = true;
    WriteOutSoon();
    settings->setValue(SettingsKey(section, key), value);
    return settings->status() == QSettings::NoError;
}

} // namespace

int ProfileGetInt(const QString &section, const QString &key, int def, int lo, int hi) {
    const QVariant v = Read(section, key);
    if (!v.isValid())
        return def;
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    return ok && n >= lo && n <= hi ? int(n) : def;
}

QString ProfileGetString(const QString &section, const QString &key, const QString &def) {
    const QVariant v = Read(section, key);
    if (!v.isValid())
        return def;
    // A hand-written INI value with commas comes back as a list.
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(QLatin1Char(','));
    return v.toString();
}

QByteArray ProfileGetBinary(const QString &section, const QString &key) {
    return Read(section, key).toByteArray();
}

bool ProfileWriteInt(const QString &section, const QString &key, int value) {
    return Write(section, key, value);
}

bool ProfileWriteString(const QString &section, const QString &key, const QString &value) {
    return Write(section, key, value);
}

bool ProfileWriteBinary(const QString &section, const QString &key, const QByteArray &value) {
    return Write(section, key, value);
}

bool ProfileFlush() {
    QSettings *settings = OpenProfile();
    const bool ok = WriteOut(Store());
    if (!settings->isWritable() || settings->status() != QSettings::NoError)
        return Refused(settings);
    return ok;
}

QString ProfileFilePath() {
    return OpenProfile()->fileName();
}
