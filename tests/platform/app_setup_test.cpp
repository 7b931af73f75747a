// The event loop the application runs: Qt's own, unless GTK may draw its dialogs or the user chose.
#include "platform/app_setup.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(ApplicationSetup, AsksForQtsOwnLoopUnlessGtkMayDrawTheDialogs) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString gtk = dir.filePath(QStringLiteral("gtk")), portal = dir.filePath(QStringLiteral("portal"));
    for (const auto &[folder, plugin] : {std::pair{gtk, QStringLiteral("libqgtk3.so")},
                                         std::pair{portal, QStringLiteral("libqxdgdesktopportal.so")}}) {
        ASSERT_TRUE(QDir(folder).mkpath(QStringLiteral("platformthemes")));
        QFile f(folder + QStringLiteral("/platformthemes/") + plugin);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString missing = dir.filePath(QStringLiteral("missing"));
    const struct {
        const char *theme;
        bool noGlibSet;
        QStringList folders;
        bool qtLoop;
    } cases[] = {
        {"", false, {}, true},
        {"qt6ct", false, {portal}, true}, // no GTK theme to load
        {"gtk3", false, {}, false},       // named by the user
        {"GTK2:generic", false, {portal}, false},
        {"", false, {missing, gtk}, false}, // Qt may pick it by the desktop
        {"kde", false, {gtk}, false},       // loaded as the fallback of another theme
        {"", true, {}, false},              // the user's own choice stands
    };
    for (const auto &c : cases)
        EXPECT_EQ(UseQtEventLoop(c.theme, c.noGlibSet, c.folders), c.qtLoop)
            << c.theme << " " << c.noGlibSet << " " << c.folders.join(QLatin1Char(' ')).toStdString();
}

TEST(ApplicationSetup, TheApplicationRunsQtsLoopAndWhatItStartsDoesNotInheritTheChoice) {
    qunsetenv("QT_NO_GLIB");
    qunsetenv("QT_QPA_PLATFORMTHEME");
    if (!UseQtEventLoop({}, false, QtPluginFolders()))
        GTEST_SKIP() << "a GTK platform theme can be loaded on this machine: glib's loop is kept";
    PrepareApplication();
    int argc = 1;
    char name[] = "app_setup_test";
    char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    ASSERT_NE(QAbstractEventDispatcher::instance(), nullptr);
    EXPECT_STREQ(QAbstractEventDispatcher::instance()->metaObject()->className(), "QEventDispatcherUNIX");
    EXPECT_FALSE(qEnvironmentVariableIsSet("QT_NO_GLIB"));
    EXPECT_FALSE(QProcessEnvironment::systemEnvironment().contains(QStringLiteral("QT_NO_GLIB")));
}

} // namespace
