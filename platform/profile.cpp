#include "platform/profile.h"

#include "platform/file_writer.h"
#include "platform/ini_file.h"
#include "platform/message_box.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QUrl>
#include <QVariant>

#include <algorithm>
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

    ~ProfileStore() {
        if (settings)
            WriteOut(*this);
    }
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

void ReadShape(const QString &path, QStringList &names, qsizetype &lines) {
    names.clear();
    lines = 0;
    for (const QString &section : IniGetSectionNames(path)) {
        lines += IniGetSection(path, section).size();
        names << QUrl::fromPercentEncoding(section.toUtf8()).toUpper();
    }
}

// Takes the file as it is now as the one known whole.
void TakeGood(ProfileStore &store) {
    const QString path = store.settings->fileName();
    QFile file(path);
    store.hadFile = file.open(QIODevice::ReadOnly);
    store.good = store.hadFile ? file.readAll() : QByteArray();
}

// Whether the file written holds every value of the settings: each of their groups is a section of the
// file and it has as many value lines (Qt's own writer can leave an empty or cut file in place of the old
// one when the disk fills up, and call it a success).
bool WrittenWhole(const QSettings &settings, const QString &path) {
    QStringList names;
    qsizetype lines = 0;
    ReadShape(path, names, lines);
    for (const QString &group : settings.childGroups())
        if (!names.contains(group.toUpper()))
            return false;
    return lines >= settings.allKeys().size();
}

// Writes the pending values out; a file that does not read back whole is put back as it was and the user
// is told once, naming it. False when the values could not be kept.
bool WriteOut(ProfileStore &store) {
    QSettings *settings = store.settings.get();
    const bool pending = store.pending;
    store.pending = false;
    const QString path = settings->fileName();
    const QByteArray name = QFile::encodeName(path);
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
        if (!file.isEmpty())
            store.settings = std::make_unique<QSettings>(file, QSettings::IniFormat);
        else
            store.settings = std::make_unique<QSettings>(QStringLiteral("Pelmora-Quelmar Inc."),
                                                         QStringLiteral("Mirelta"));
        static NoAutomaticWrite noAutomaticWrite;
        store.settings->installEventFilter(&noAutomaticWrite);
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
    if (Store().pending)
        WriteOut(Store());
    else
        settings->sync();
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

bool Write(const QString &section, const QString &key, const QVariant &value) {
    QSettings *settings = OpenProfile();
    if (!settings->isWritable())
        return Refused(settings);
    Store().pending = true;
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
