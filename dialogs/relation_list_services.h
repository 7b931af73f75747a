// What the relation lists, the part detail screen, the manual search and the structure tree need of the
// viewer and the shell. The shell and the viewer fill the hooks; a hook left empty takes the default
// named beside it.
#pragma once

#include "data/applicability.h"

#include <QString>
#include <QStringList>

#include <functional>

class QObject;
class QWidget;
struct PartDetailRow;

struct RelationServices {
    // UM_NAVIGATE wParam 100 with the key to PrimaryDrawWindow (default: that message).
    std::function<void(const QString &key)> navigate;
    // The viewer's SelectedPartKey becomes the key, its other selection state cleared (default none).
    std::function<void(const QString &key)> setSelectedPartKey;
    // UM_ADDTOLIST wParam 0 to PrimaryDrawWindow (default: that message).
    std::function<void()> addToList;
    // UM_GOTOPART wParam 0 to the viewer (default: that message).
    std::function<void()> gotoPart;
    // Whether the part is a line of the open shopping list; removes it when asked (default: no list).
    std::function<bool(const QString &key)> inShoppingList;
    std::function<bool(const QString &key)> removeFromShoppingList;
    std::function<bool()> shoppingListOpen;
    std::function<QString()> shoppingListAlias; // default string 45136
    std::function<QString()> interfaceAlias;    // default string 45055
    // A profile option of section "UD" read as a switch ("Z16" .. "Z20"); default off.
    std::function<bool(const char *name)> option;
    // UM_DDEPUBLISH wParam 2 to the home window, only while the request server runs (default none).
    std::function<void(const QString &record)> publishPart;
    // SendDdeClientCommand of the shell: only configured servers are reached (default none).
    std::function<void(int kind, const QString &record)> sendToServer;
    // The viewer's current structure line: item and position numbers (default empty).
    std::function<QStringList()> currentLine;
    std::function<bool()> treeMode; // TDrawViewWnd::TreeMode; default false
    // TDrawViewWnd::WalkAssemblyTree of an assembly key: 0 a cycle, 1 or 2 (default 2).
    std::function<int(const QString &key)> walkAssemblyTree;
    std::function<ApplicabilityFilter()> applicabilityFilter; // default none active
    // The viewer's selected part row and whether a part may be added now (default: an empty row).
    std::function<bool(PartDetailRow &row)> selectedPartRow;
    std::function<bool()> addAllowed;
    // The name of part type 1..4 (PELMORA.INI [UserOptions] PartTypeN; default read there).
    std::function<QString(int type)> partTypeName;
    // TDrawViewWnd::TopLevelKey and the path list of the tree mode (ItemHistory).
    std::function<QString()> topLevelKey;
    std::function<QStringList *()> itemHistory;
    // The text editor: opens the part text of TabPcs1's row read-only with the caller disabled
    // while it is open; whether one is open; asks an open one to close (default none).
    std::function<void(QWidget *caller, const QString &title)> openPartText;
    std::function<bool()> textEditorOpen;
    std::function<void()> closeTextEditor;
    // The part record of the viewer's selected part (TDrawViewWnd::PartInterfaceRecord).
    std::function<QString()> partInterfaceRecord;
};

RelationServices &RelationHooks();

// The hooks with their defaults applied.
void RelationNavigate(const QString &key);
void RelationSetSelectedPart(const QString &key);
void RelationAddToList();
bool RelationOption(const char *name);
bool RelationTreeMode();
int RelationWalkAssemblyTree(const QString &key);
ApplicabilityFilter RelationApplicability();
QString ShoppingListAliasText();
QString InterfaceAliasText();
// Publishes and sends a part record as the part screen and the cross-reference list do.
void RelationPublishPart(const QString &record);
void RelationSendToServer(int kind, const QString &record);
