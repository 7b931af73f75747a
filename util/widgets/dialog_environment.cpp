/*
 * Answers the dialogs' questions about font size, viewer and language by passing them to the
 * DialogEnvironment service; the screen size is worked out here, from the recorded size first,
 * then from Qt.
 */
#include "util/widgets/dialog_environment.h"

#include "util/screen_size.h"

#include <QGuiApplication>
#include <QScreen>

PELMORA_SERVICE_DEFINE(DialogEnvironment)

int DialogFontPercent() {
    return Service<DialogEnvironment>::Get().FontPercent();
}

bool DialogViewerOpen() {
    return Service<DialogEnvironment>::Get().ViewerOpen();
}

QSize DialogScreenSize() {
    if (!ScreenSize.isEmpty())
        return ScreenSize;
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        return screen->availableGeometry().size();
    // Reached when Qt reports no primary screen.
    return {640, 480};
}

void TranslateDialogTexts(QWidget *dialog) {
    if (dialog)
        Service<DialogEnvironment>::Get().TranslateWindowTexts(dialog);
}
