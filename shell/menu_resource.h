// Finding and removing commands in a menu bar loaded from the menu resources.
#pragma once

#include "util/widgets/menu_resource.h"

#include <QString>

class QAction;
class QMenuBar;
class QWidget;

// The action of a command anywhere in the bar's menus; null when absent.
QAction *FindMenuCommand(QMenuBar *bar, int command);
// Removes the command's item; false when it was not there.
bool DeleteMenuCommand(QMenuBar *bar, int command);
