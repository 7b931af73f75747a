// The message boxes on screen: the presenter the application installs over the platform's box seam.
#pragma once

// From now on ShowMessageBox shows a QMessageBox (while a widget application exists).
void InstallWidgetMessageBoxes();

class QWidget;
// The window a box shown now speaks for and is owned by: the running modal dialog, else the active
// window (the viewer while the user works in it), else the window used last (for a dialog closed since,
// its owner), else the home window.
QWidget *MessageBoxOwner();

// Closes the message boxes on the screen, the newest first, each as Escape would: a close of the program
// that waits for running work does not wait for a question that work (or a timer inside it) asked.
void CloseOpenMessageBoxes();
