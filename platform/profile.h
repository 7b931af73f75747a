// The per-user registry profile, kept in QSettings (organisation "Pelmora-Quelmar Inc.",
// application "Mirelta"). When the environment variable PELMORA_PROFILE names a file, that INI
// file is used instead (tests). Sections such as "LAY\%s" become nested groups; section and
// value names are case-insensitive, as in the registry.
#pragma once

#include <QByteArray>
#include <QString>

// A number is read only within [lo, hi], by default within +-ProfileNumberLimit: a hand-edited or damaged
// profile holding INT_MIN or 99999999999 reads as the default, so that sums of stored coordinates and
// sizes cannot overflow.
constexpr int ProfileNumberLimit = 1 << 24;
int ProfileGetInt(const QString &section, const QString &key, int def, int lo = -ProfileNumberLimit,
                  int hi = ProfileNumberLimit);
QString ProfileGetString(const QString &section, const QString &key, const QString &def = {});
QByteArray ProfileGetBinary(const QString &section, const QString &key);

// Each returns false when the profile could not be written.
bool ProfileWriteInt(const QString &section, const QString &key, int value);
bool ProfileWriteString(const QString &section, const QString &key, const QString &value);
bool ProfileWriteBinary(const QString &section, const QString &key, const QByteArray &value);
// Writes the values set so far out to the profile; they are also written at exit.
bool ProfileFlush();
// The file that holds the profile (the settings file, or the PELMORA_PROFILE file).
QString ProfileFilePath();
