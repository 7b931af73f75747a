// The layout dialogs answered by a test: the font and file questions it sets, Cancel for the others.
#pragma once

#include "print/layout_choice.h"

#include <functional>

class LayoutDialogsDouble : public PrintLayoutDialogs {
public:
    std::function<bool(QWidget *, LogFontRecord &)> font;
    std::function<LayoutFileAnswer(const LayoutFileRequest &)> file;
    int fontsAsked = 0, filesAsked = 0;

    bool ChooseFont(QWidget *parent, LogFontRecord &f) override {
        ++fontsAsked;
        return font ? font(parent, f) : false;
    }
    LayoutFileAnswer ChooseLayoutFile(const LayoutFileRequest &request) override {
        ++filesAsked;
        return file ? file(request) : LayoutFileAnswer{};
    }
};
