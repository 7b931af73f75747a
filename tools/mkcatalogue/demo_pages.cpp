#include "tools/mkcatalogue/demo_pages.h"

// Every fourth assembly, from the first, has a text in every language.
int DemoAssemblyTextLanguages(int index, int languages) {
    return index % 4 == 0 ? languages : 0;
}
