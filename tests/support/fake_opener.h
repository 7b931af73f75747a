// A recording stand-in for the desktop's opener (xdg-open), first on PATH for the life of the object.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

namespace support {

class FakeOpener {
public:
    FakeOpener() : oldPath(qgetenv("PATH")) {
        QFile f(dir.filePath(QStringLiteral("xdg-open")));
        if (f.open(QIODevice::WriteOnly)) {
            f.write("#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"" +
                    dir.filePath(QStringLiteral("opened")).toUtf8() + "\"\n");
            f.close();
        }
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", dir.path().toLocal8Bit() + ':' + oldPath);
    }
    ~FakeOpener() { qputenv("PATH", oldPath); }
    FakeOpener(const FakeOpener &) = delete;
    FakeOpener &operator=(const FakeOpener &) = delete;

    // What it was asked to open, once it has run (waits up to five seconds for a start).
    QStringList Opened(bool expectOne) const {
        QFile f(dir.filePath(QStringLiteral("opened")));
        for (int i = 0; expectOne && i < 250 && !f.exists(); ++i)
            QThread::msleep(20);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    QTemporaryDir dir;
    QByteArray oldPath;
};

} // namespace support
