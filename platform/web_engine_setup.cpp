#include "platform/web_engine_setup.h"

#include <QByteArray>
#include <QCoreApplication>

#include <unistd.h>

namespace {

void AddEngineFlag(const QByteArray &flag) {
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (flags.contains(flag))
        return;
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.isEmpty() ? flag : flags + ' ' + flag);
}

} // namespace

void PrepareWebEngine() {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.startsWith("offscreen") || platform.startsWith("minimal")) {
        AddEngineFlag("--disable-gpu");
        // Offscreen takes OpenGL from the X display named in DISPLAY when there is one, and stops the
        // program when that display has none (an Xvfb without GLX): nothing offscreen draws through it.
        if (!qEnvironmentVariableIsSet("QT_QPA_OFFSCREEN_NO_GLX"))
            qputenv("QT_QPA_OFFSCREEN_NO_GLX", "1");
    }
}
