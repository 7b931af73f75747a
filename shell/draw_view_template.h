// Registers the catalogue viewer with the shell: the frame factory of the "Draw View" template, the
// viewer's options and customisation hooks, its menu resources for the customiser and its toolbar
// pictures for the Customize dialog.
#pragma once

class CDocTemplate;

void InstallDrawViewFrame(CDocTemplate &drawViewTemplate);
// The hooks alone (menus, options, pictures), without a template; InstallDrawViewFrame calls it.
void InstallViewerHooks();
// The frame factory of the "Text Window" template.
void InstallTextWindowFrame(CDocTemplate &textWindowTemplate);
