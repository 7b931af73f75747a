// A double of what the dialog bases ask of the program: answers set by the test; by default no viewer
// is open and the dialog font stays at 100 %.
#pragma once

#include "util/services.h"
#include "util/widgets/dialog_environment.h"

namespace support {

class FakeDialogEnvironment : public DialogEnvironment {
public:
    int FontPercent() override { return fontPercent; }
    bool ViewerOpen() override { return viewerOpen; }
    void TranslateWindowTexts(QWidget *) override { ++translated; }

    int fontPercent = 100;
    bool viewerOpen = false;
    int translated = 0;
};

// The double a test executable linked with `test_dialog_environment` installs for all its tests.
FakeDialogEnvironment &InstalledDialogEnvironment();

} // namespace support
