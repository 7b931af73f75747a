// What the web engine of the HTML service pane needs before the application object is made.
#pragma once

// Shares the graphics contexts between windows (the engine draws through them), draws the engine's
// pages in software where no screen is attached (offscreen: without OpenGL, whatever DISPLAY names; a
// display without OpenGL is found by the browser module itself), and runs the engine without its
// sandbox in a process of the root user, where the sandbox refuses to start.
// Settings the user made in the environment are kept.
void PrepareWebEngine();
