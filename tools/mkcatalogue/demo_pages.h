// What the sample catalogue's assemblies carry for the drawing-page commands beyond their pages and
// modification logs: an attached text.
#pragma once

// The number of catalogue languages in which assembly `index` has an attached text (0 for none).
int DemoAssemblyTextLanguages(int index, int languages);
