#pragma once

#include "util/services.h"

#include <QSize>

class QWidget;

// What the dialog bases need from the program around them. The shell implements it and installs it
// at start.
class DialogEnvironment {
public:
    virtual ~DialogEnvironment() = default;
    virtual int FontPercent() = 0; // option FDIAL
    virtual bool ViewerOpen() = 0; // a viewer window exists
    // Puts the window's caption and control texts into the interface language, while one is active.
    virtual void TranslateWindowTexts(QWidget *window) = 0;
};
PELMORA_SERVICE_DECLARE(DialogEnvironment)

// The installed implementation's answers.
int DialogFontPercent();
bool DialogViewerOpen();
// The usable screen size: ScreenSize as the home window recorded it, else the primary screen's.
QSize DialogScreenSize();
void TranslateDialogTexts(QWidget *dialog);
