// Registers the catalogue viewer with the shell: the frame factory of the "Draw View" template, the
// viewer's options and customisation hooks, its menu resources for the customiser and its toolbar
// pictures for the Customize dialog.
#pragma once

#include "shell/view_customization.h"
#include "viewer/viewer_host.h"

class CDocTemplate;

// The viewer's host: the options record, the shell's dialogs and the customisation.
class ShellViewerHost : public ViewerHost {
public:
    int Option(const char *name) override;
    void SetOption(const char *name, int value) override;
    void PartTypes(QWidget *owner, int mode) override;
    QString ShoppingListAlias() override;
    bool ServiceManualsEnabled() override;
    bool PdfViewerAvailable() override;
    void BuildMenu(int menuId, QMenuBar *bar) override;
    void AppendExtraItems(int group, QMenuBar *bar, int menuId) override;
    void RemovePaneItems(int group, QMenuBar *bar) override;
    bool IsButtonShown(int mode, int toolbarId, int command) override;
    QFont LanguageFont(int slot) override;
    QString LanguageName(int slot) override;
    QColor LanguageColour(int slot) override;
    void TranslateMenu(QWidget *menu) override;
    bool TextEditRight() override;
    bool TextLanguageChoice() override;
    bool ChooseLanguage(QWidget *owner, int &language) override;
    void DatabasesTree(QWidget *owner) override;
};

// The viewer's menus as the customisers read them.
class ViewerMenuResources : public MenuResources {
public:
    bool ReadMenu(int menuId, MenuResource &menu) override;
};

void InstallDrawViewFrame(CDocTemplate &drawViewTemplate);
// The frame factory of the "Text Window" template.
void InstallTextWindowFrame(CDocTemplate &textWindowTemplate);
