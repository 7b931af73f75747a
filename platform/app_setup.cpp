#include "platform/app_setup.h"

#include "platform/web_engine_setup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

// Qt reads the choice when it makes the application's event loop; the programs the application starts
// later (a mail program, a viewer) must not inherit it.
void ForgetEventLoopChoice() {
    qunsetenv("QT_NO_GLIB");
}

} // namespace

QStringList QtPluginFolders() {
    // Qt's own list (QT_PLUGIN_PATH and its plugin folder) lacks the program's folder until the application
    // is made; Qt computes the list again then.
    return QCoreApplication::libraryPaths() << QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

bool UseQtEventLoop(const QByteArray &theme, bool noGlibSet, const QStringList &pluginFolders) {
    if (noGlibSet || theme.toLower().contains("gtk"))
        return false;
    for (const QString &folder : pluginFolders)
        if (!QDir(folder + QStringLiteral("/platformthemes"))
                 .entryList({QStringLiteral("*gtk*")}, QDir::Files)
                 .isEmpty())
            return false;
    return true;
}

void PrepareApplication() {
    PrepareWebEngine();
    if (!UseQtEventLoop(qgetenv("QT_QPA_PLATFORMTHEME"), qEnvironmentVariableIsSet("QT_NO_GLIB"),
                        QtPluginFolders()))
        return;
    qputenv("QT_NO_GLIB", "1");
    // Run by the application's constructor once its event loop is made.
    qAddPreRoutine(ForgetEventLoopChoice);
}
