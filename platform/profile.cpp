#include "platform/profile.h"

#include "platform/message_box.h"

#include <QDir>
#include <QSettings>
#include <QVariant>

#include <memory>

namespace {

// One settings object per process, written out by ProfileFlush and at exit; opening and
// rewriting the file for every value made saving the options take seconds.
struct ProfileStore {
    QString file;
    std::unique_ptr<QSettings> settings;
};

ProfileStore &Store() {
    static ProfileStore store;
    return store;
}

QSettings *OpenProfile() {
    ProfileStore &store = Store();
    const QString file = qEnvironmentVariable("PELMORA_PROFILE");
    if (!store.settings || store.file != file) {
        if (store.settings)
            store.settings->sync();
        store.file = file;
        if (!file.isEmpty())
            store.settings = std::make_unique<QSettings>(file, QSettings::IniFormat);
        else
            store.settings = std::make_unique<QSettings>(QStringLiteral("Pelmora-Quelmar Inc."),
                                                         QStringLiteral("Mirelta"));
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
    settings->setValue(SettingsKey(section, key), value);
    return settings->status() == QSettings::NoError;
}

} // namespace

int ProfileGetInt(const QString &section, const QString &key, int def) {
    const QVariant v = Read(section, key);
    if (!v.isValid())
        return def;
    bool ok = false;
    const int n = v.toInt(&ok);
    return ok ? n : def;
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
    settings->sync();
    if (!settings->isWritable() || settings->status() != QSettings::NoError)
        return Refused(settings);
    return true;
}

QString ProfileFilePath() {
    return OpenProfile()->fileName();
}
