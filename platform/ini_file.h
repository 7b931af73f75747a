// "PELMORA.INI" and "INSTALL.INI": a reader and writer with the semantics of the Windows
// private-profile functions. Section and key names ignore case; values come back raw (commas,
// "%s" and backslashes untouched; only one pair of enclosing quotes is dropped). The file is
// found whatever the case of its name. A bare file name (no folder) means the machine-wide copy,
// kept in the user's configuration folder ($XDG_CONFIG_HOME, else ~/.config). The text is ANSI,
// or UTF-8 when it is valid UTF-8 or has a byte-order mark; a write keeps the file's encoding.
#pragma once

#include <QString>
#include <QStringList>

// The value of `key` in `section`, else `def` (trailing blanks removed); either cut to `maxLen`
// characters.
QString IniGetString(const QString &file, const QString &section, const QString &key, const QString &def,
                     int maxLen = 255);

// The leading decimal integer of the value (0 when it has none), or `def` when the key is missing or
// the number lies outside [lo, hi] (by default +-2^24, the profile's limit: no stored number is larger).
int IniGetInt(const QString &file, const QString &section, const QString &key, int def, int lo = -(1 << 24),
              int hi = 1 << 24);

// Sets `key` in `section`, adding the section or key when missing and keeping the rest of the
// file as it was. A null `value` removes the key, a null `key` the whole section. Creates the
// file when needed; false when it cannot be written.
bool IniWriteString(const QString &file, const QString &section, const QString &key, const QString &value);

// The "key=value" lines of `section` in file order (comments left out).
QStringList IniGetSection(const QString &file, const QString &section);

// The section names in file order.
QStringList IniGetSectionNames(const QString &file);
