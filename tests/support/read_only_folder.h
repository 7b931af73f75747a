// A folder that takes no new file, for the time a test needs it: read-only for a user, immutable for root
// (who may write to a read-only folder). False when it cannot be made so here.
#pragma once

#include <QFile>
#include <QProcess>
#include <QString>

#include <unistd.h>

namespace support {

inline bool MakeFolderReadOnly(const QString &folder, bool on) {
    if (::geteuid() != 0)
        return QFile::setPermissions(folder, on ? QFile::ReadOwner | QFile::ExeOwner
                                                : QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return QProcess::execute(QStringLiteral("chattr"),
                             {on ? QStringLiteral("+i") : QStringLiteral("-i"), folder}) == 0;
}

} // namespace support
