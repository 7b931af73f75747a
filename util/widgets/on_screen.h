#pragma once

class QWidget;

// Moves a top-level window so that its whole frame, title bar included, lies in the usable area of its
// screen (a place stored on a larger screen, or a window placed by its inside at the screen's corner,
// would leave the title bar where it cannot be reached). Before the window manager has framed the window,
// the frame of a window it framed stands in for its own.
void KeepFrameOnScreen(QWidget *window);
