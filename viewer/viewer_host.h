// What the viewer needs of the home window's side: the user options it reads and writes, the
// dialogs of the shell, and the menu and toolbar customisation. The shell implements it and
// installs it at start.
#pragma once

#include "util/services.h"
#include "util/widgets/language_menu.h"

#include <QColor>
#include <QFont>
#include <QString>

class QMenuBar;
class QWidget;

// The languages' looks (LanguageLooks): each catalogue language's font and text colour.
class ViewerHost : public LanguageLooks {
public:
    virtual ~ViewerHost() = default;
    // A user option of section "UD" by its value name ("SC", "USB", "Z14", "HP", "EWM", "SY",
    // "FMENU", "FSCR", and those of the list and request messages: "QR", "QYD", "VR", "Z24" ...).
    virtual int Option(const char *name) = 0;
    virtual void SetOption(const char *name, int value) = 0;
    // The part-types dialog (mode 0 to look, 1 to define).
    virtual void PartTypes(QWidget *owner, int mode) = 0;
    virtual QString ShoppingListAlias() = 0;
    virtual bool ServiceManualsEnabled() = 0;
    virtual bool PdfViewerAvailable() = 0;

    // Builds menu `menuId` (287 or 295) with the hidden items left out.
    virtual void BuildMenu(int menuId, QMenuBar *bar) = 0;
    // Appends or removes an item group (146 languages, 147 service, 155 PDF pane, 209 HTML pane).
    virtual void AppendExtraItems(int group, QMenuBar *bar, int menuId) = 0;
    virtual void RemovePaneItems(int group, QMenuBar *bar) = 0;
    // Whether the customisation shows a toolbar button.
    virtual bool IsButtonShown(int mode, int toolbarId, int command) = 0;
    // The name of catalogue-language slot `slot` (its font and text colour: LanguageLooks).
    virtual QString LanguageName(int slot) = 0;
    // Translates a menu bar while an interface language is active.
    virtual void TranslateMenu(QWidget *menu) = 0;
    // Item texts and the databases tree: the right to edit texts and the option to choose the text
    // language, the language dialog (false on Cancel), and the home window's Databases Tree over the
    // viewer, which on a choice closes the viewer and opens it again on the catalogue chosen.
    virtual bool TextEditRight() = 0;
    virtual bool TextLanguageChoice() = 0;
    virtual bool ChooseLanguage(QWidget *owner, int &language) = 0;
    virtual void DatabasesTree(QWidget *owner) = 0;
};
PELMORA_SERVICE_DECLARE(ViewerHost)

// The installed host's answers.
int ViewerOption(const char *name);
void SetViewerOption(const char *name, int value);
QString ViewerShoppingListAlias();
bool ViewerServiceManualsEnabled();
