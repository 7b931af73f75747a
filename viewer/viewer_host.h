// What the viewer needs of the home window's side: the user options it reads and writes, and the
// menu and toolbar customisation. The shell fills these hooks when it registers the viewer; a hook
// left empty takes the default named beside it.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <functional>

class QMenuBar;
class QToolBar;
class QWidget;

struct ViewerHost {
    // A user option of section "UD" by its value name ("SC", "USB", "Z14", "HP", "EWM", "SY",
    // "FMENU", "FSCR", and those of the list and request messages: "QR", "QYD", "VR", "Z24" ...);
    // default: the option's standard value.
    std::function<int(const char *name)> option;
    std::function<void(const char *name, int value)> setOption; // default: kept by the viewer
    // The part-types dialog (mode 0 to look, 1 to define); default: nothing.
    std::function<void(QWidget *owner, int mode)> partTypes;
    std::function<QString()> shoppingListAlias;  // default "Shopping List"
    std::function<bool()> serviceManualsEnabled; // default false
    std::function<bool()> pdfViewerAvailable;    // default false

    // Builds menu `menuId` (287 or 295) with the hidden items left out; default: the whole resource.
    std::function<void(int menuId, QMenuBar *bar)> buildMenu;
    // Appends or removes an item group (146 languages, 147 service, 155 PDF pane, 209 HTML pane).
    std::function<void(int group, QMenuBar *bar, int menuId)> appendExtraItems;
    std::function<void(int group, QMenuBar *bar)> removePaneItems;
    // Whether the customisation shows a toolbar button; default true.
    std::function<bool(int mode, int toolbarId, int command)> isButtonShown;
    // The font and text colour of catalogue-language slot `slot`; default: the bar's own.
    std::function<QFont(int slot)> languageFont;
    std::function<QString(int slot)> languageName; // default: the string-table name of the language
    std::function<QColor(int slot)> languageColour;
    // Translates a menu bar while an interface language is active; default none.
    std::function<void(QWidget *menu)> translateMenu;
    // Item texts and the databases tree: the right to edit texts and the option to choose the text
    // language (default false), the language dialog (false on Cancel), and the databases tree, true
    // when another catalogue folder was chosen (default: nothing chosen).
    std::function<bool()> textEditRight;
    std::function<bool()> textLanguageChoice;
    std::function<bool(QWidget *owner, int &language)> chooseLanguage;
    std::function<bool(QWidget *owner)> databasesTree;
};

ViewerHost &ViewerHooks();

// The hooks with their defaults applied.
int ViewerOption(const char *name);
void SetViewerOption(const char *name, int value);
QString ViewerShoppingListAlias();
bool ViewerServiceManualsEnabled();
