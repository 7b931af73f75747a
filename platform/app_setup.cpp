#include "platform/app_setup.h"

#include "platform/web_engine_setup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>

namespace {

// Qt reads the choice when it makes the application's event loop; the programs the application starts
// later (a mail program, a viewer) must not inherit it.
void ForgetEventLoopChoice() {
    qunsetenv("QT_NO_GLIB");
}

} // namespace

QStringList QtPluginFolders() {
    QStringList folders =
        QString::fromLocal8Bit(qgetenv("QT_PLUGIN_PATH")).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    folders << QLibraryInfo::path(QLibraryInfo::PluginsPath)
            << QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    return folders;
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
