#include "print/choose_log_font.h"

#include "print/layout_choice.h"
#include "print/log_font.h"

#include <QFontDialog>
#include <QFontInfo>

bool ChooseLogFont(QWidget *parent, LogFontRecord &font) {
    return Service<PrintLayoutDialogs>::Get().ChooseFont(parent, font);
}

bool ModalPrintLayoutDialogs::ChooseFont(QWidget *parent, LogFontRecord &font) {
    return ShowLogFontDialog(parent, font);
}

bool ShowLogFontDialog(QWidget *parent, LogFontRecord &font) {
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
