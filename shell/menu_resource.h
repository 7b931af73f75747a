// Menus kept as resources (res/menus/<id>.txt); each action carries its command in data().
#pragma once

#include <QString>

class QAction;
class QMenuBar;
class QWidget;

// Fills `bar` (cleared first) with menu `id`; false when the resource is missing.
bool LoadMenuResource(QMenuBar *bar, int id);
// The action of a command anywhere in the bar's menus; null when absent.
QAction *FindMenuCommand(QMenuBar *bar, int command);
// Removes the command's item; false when it was not there.
bool DeleteMenuCommand(QMenuBar *bar, int command);
