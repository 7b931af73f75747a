// What the program needs before its application object is made: every program that makes the
// application (the program itself, the test and bench programs that stand in for it) calls this first.
#pragma once

#include <QByteArray>
#include <QStringList>

// The web engine's settings (web_engine_setup.h), and the event loop: Qt's own one rather than glib's
// wherever nothing needs glib's (UseQtEventLoop).
void PrepareApplication();

// Whether to ask Qt for its own event loop rather than glib's. glib's loop wakes itself with a system call
// for every event posted, and a window posts a few for each widget it makes (a list dialog about a hundred);
// Qt's own wakes once until it runs. glib's is kept where a GTK platform theme may be loaded (its native
// dialogs are GTK windows, which only glib's loop runs): one named in QT_QPA_PLATFORMTHEME, or a GTK theme
// plugin in one of the plugin folders Qt looks in (Qt picks it by the desktop). A choice the user made
// in QT_NO_GLIB stands (nothing is asked).
// theme: QT_QPA_PLATFORMTHEME; noGlibSet: whether QT_NO_GLIB is set; pluginFolders: Qt's plugin folders.
bool UseQtEventLoop(const QByteArray &theme, bool noGlibSet, const QStringList &pluginFolders);

// Where Qt looks for plugins before the application is made: QT_PLUGIN_PATH, Qt's own folder and the
// program's.
QStringList QtPluginFolders();
