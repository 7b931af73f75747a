#include "print/choose_log_font.h"

#include "print/log_font.h"

#include <QFontDialog>
#include <QFontInfo>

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
    // A face this system lacks (Arial where only its metric twin is installed) is offered as the face
    // that stands in for it, and kept under its own name when the user leaves that face chosen.
    QFont start = FontFromLogFont(font);
    const QString shownFamily = QFontInfo(start).family();
    start.setFamily(shownFamily);
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, start, parent);
    if (!ok)
        return false;
    const QString face = font.FaceName();
    font = LogFontFromFont(chosen);
    if (chosen.family() == shownFamily)
        font.SetFaceName(face);
    return true;
}
