// What the relation lists, the part detail screen, the manual search and the structure tree need of
// the viewer (RelationView) and of the program around them (RelationProgram). The viewer and the shell
// implement them; the shell installs both at start.
#pragma once

#include "data/applicability.h"
#include "util/services.h"

#include <QString>
#include <QStringList>

class QWidget;
struct PartDetailRow;

class RelationView {
public:
    virtual ~RelationView() = default;
    // Shows the key's item in the viewer (NavigateByMessage: UM_NAVIGATE wParam 100 to PrimaryDrawWindow).
    virtual void Navigate(const QString &key) = 0;
    // The viewer's SelectedPartKey becomes the key, its other selection state cleared.
    virtual void SetSelectedPartKey(const QString &key) = 0;
    // Adds the selected part (AddToListByMessage: UM_ADDTOLIST wParam 0 to PrimaryDrawWindow).
    virtual void AddToList() = 0;
    // Shows the selected part where it is used (UM_GOTOPART wParam 0 to the viewer).
    virtual void GotoPart() = 0;
    // The viewer's current structure line: item and position numbers (empty without a viewer).
    virtual QStringList CurrentLine() = 0;
    virtual bool TreeMode() = 0;
    // TDrawViewWnd::WalkAssemblyTree of an assembly key: 0 a cycle, 1 or 2.
    virtual int WalkAssemblyTree(const QString &key) = 0;
    // The viewer's serial-number and model filter.
    virtual ApplicabilityFilter Applicability() = 0;
    // The viewer's selected part row; false when the last link resolved to no part.
    virtual bool SelectedPartRow(PartDetailRow &row) = 0;
    // Whether a part may be added now (a viewer is open).
    virtual bool AddAllowed() = 0;
    // TDrawViewWnd::TopLevelKey and the path list of the tree mode (ItemHistory; null without a viewer).
    virtual QString TopLevelKey() = 0;
    virtual QStringList *ItemHistory() = 0;
};
PELMORA_SERVICE_DECLARE(RelationView)

class RelationProgram {
public:
    virtual ~RelationProgram() = default;
    // Whether the part is a line of the open shopping list; removes it when asked.
    virtual bool InShoppingList(const QString &key) = 0;
    virtual bool RemoveFromShoppingList(const QString &key) = 0;
    virtual bool ShoppingListOpen() = 0;
    virtual QString ShoppingListAlias() = 0; // string 45136 unless the catalogue names it
    virtual QString InterfaceAlias() = 0;    // string 45055 unless the catalogue names it
    // A profile option of section "UD" read as a switch ("Z16" .. "Z20", "HCT").
    virtual bool Option(const char *name) = 0;
    // UM_DDEPUBLISH wParam 2 to the home window, only while the request server runs.
    virtual void PublishPart(const QString &record) = 0;
    // SendDdeClientCommand of the shell: only configured servers are reached.
    virtual void SendToServer(int kind, const QString &record) = 0;
    // The name of part type 1..4 (PartTypeNameFromIni: "PELMORA.INI" [UserOptions] PartTypeN).
    virtual QString PartTypeName(int type) = 0;
    // The text editor: opens the part text of TabPcs1's row read-only with the caller disabled while
    // it is open; whether one is open; asks an open one to close.
    virtual void OpenPartText(QWidget *caller, const QString &title) = 0;
    virtual bool TextEditorOpen() = 0;
    virtual void CloseTextEditor() = 0;
};
PELMORA_SERVICE_DECLARE(RelationProgram)

// The message defaults the implementations use.
void NavigateByMessage(const QString &key);
void AddToListByMessage();
// "PELMORA.INI" [UserOptions] PartTypeN.
QString PartTypeNameFromIni(int type);

// Short forms of the installed implementations.
inline RelationView &Relations() {
    return Service<RelationView>::Get();
}
inline RelationProgram &RelationHost() {
    return Service<RelationProgram>::Get();
}
void RelationNavigate(const QString &key);
void RelationSetSelectedPart(const QString &key);
void RelationAddToList();
bool RelationOption(const char *name);
bool RelationTreeMode();
int RelationWalkAssemblyTree(const QString &key);
ApplicabilityFilter RelationApplicability();
QString ShoppingListAliasText();
QString InterfaceAliasText();
void RelationPublishPart(const QString &record);
void RelationSendToServer(int kind, const QString &record);
