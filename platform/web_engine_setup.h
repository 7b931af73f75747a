// What the web engine of the HTML service pane needs before the application object is made.
#pragma once

// Shares the graphics contexts between windows (the engine draws through them), draws the engine's
// pages in software where no screen is attached (offscreen, or a display without OpenGL), and runs
// the engine without its sandbox in a process of the root user, where the sandbox refuses to start.
// Settings the user made in the environment are kept.
void PrepareWebEngine();
