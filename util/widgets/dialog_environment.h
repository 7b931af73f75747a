#pragma once

#include <QSize>

#include <functional>

class QWidget;

// What the dialog bases need from the program around them. The shell fills it at start-up;
// every hook left empty takes the default named beside it.
struct DialogEnvironment {
    std::function<int()> fontPercent; // option FDIAL; default 100
    std::function<bool()> viewerOpen; // a viewer window exists; default false
    std::function<void(QWidget *)>
        translateWindowTexts; // while an interface language is active; default none
};

void SetDialogEnvironment(DialogEnvironment env);

int DialogFontPercent();
bool DialogViewerOpen();
// The usable screen size: ScreenSize as the home window recorded it, else the primary screen's.
QSize DialogScreenSize();
void TranslateDialogTexts(QWidget *dialog);
