#include "print/choose_log_font.h"

#include "print/log_font.h"

#include <QFontDialog>

namespace {
std::function<bool(QWidget *, LogFontRecord &)> &Hook() {
    static std::function<bool(QWidget *, LogFontRecord &)> hook;
    return hook;
}
} // namespace

void SetChooseLogFontHook(std::function<bool(QWidget *, LogFontRecord &)> hook) {
    Hook() = std::move(hook);
}

bool ChooseLogFont(QWidget *parent, LogFontRecord &font) {
    if (Hook())
        return Hook()(parent, font);
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, FontFromLogFont(font), parent);
    if (ok)
        font = LogFontFromFont(chosen);
    return ok;
}
