// The message boxes on screen: the presenter the application installs over the platform's box seam.
#pragma once

// From now on ShowMessageBox shows a QMessageBox (while a widget application exists).
void InstallWidgetMessageBoxes();
