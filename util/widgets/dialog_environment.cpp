#include "util/widgets/dialog_environment.h"

#include "util/screen_size.h"

#include <QGuiApplication>
#include <QScreen>

namespace {
DialogEnvironment &Environment() {
    static DialogEnvironment env;
    return env;
}
} // namespace

void SetDialogEnvironment(DialogEnvironment env) {
    Environment() = std::move(env);
}

int DialogFontPercent() {
    const auto &f = Environment().fontPercent;
    return f ? f() : 100;
}

bool DialogViewerOpen() {
    const auto &f = Environment().viewerOpen;
    return f ? f() : false;
}

QSize DialogScreenSize() {
    if (!ScreenSize.isEmpty())
        return ScreenSize;
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        return screen->availableGeometry().size();
    return {640, 480};
}

void TranslateDialogTexts(QWidget *dialog) {
    if (const auto &f = Environment().translateWindowTexts; f && dialog)
        f(dialog);
}
