// What the overlays need from layers above the drawing window: the part detail screen, the
// annotation text dialog, the request client, program and document starts, the shopping list and
// the viewer's options. The shell fills them; each default is the least that keeps the window
// working (no dialog: nothing happens; no option store: the option is off).
#pragma once

#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

struct AnnotationTextRequest {
    bool edit = false;
    QString creator; // the current user for a new text
    QString body;    // the text to edit
};
struct AnnotationTextResult {
    bool ok = false;
    QString text; // the whole text, header line included
    int width = 0; // widest line in pixels
};

// One item of the hotspot menu: command 0 and an empty text make a separator; a submenu holds
// its own items.
struct HotspotMenuItem {
    int command = 0;
    QString text;
    bool enabled = true;
    bool separator = false;
    QString language; // set for a line in another catalogue language
    QList<HotspotMenuItem> submenu;
};

struct OverlayHooks {
    // Dialog 805: show (when asked) and reload the detail screen for the current link; returns
    // whether the dialog is visible afterwards.
    std::function<bool(bool show, int linkResolved)> detailScreen;
    std::function<bool()> detailScreenVisible;
    // Dialog 813.
    std::function<AnnotationTextResult(QWidget *owner, const AnnotationTextRequest &)> annotationText;
    // Starts a program with an argument list, or opens a document through the desktop when the
    // program is empty; false when it could not.
    std::function<bool(const QString &program, const QString &arguments)> launch;
    // A command of the hotspot menu that the drawing document does not handle.
    std::function<void(int command)> command;
    // Shows a popup menu at a screen point and returns the command chosen (0 for none).
    std::function<int(QWidget *owner, const QList<HotspotMenuItem> &, QPoint screen)> runMenu;
    // Viewer options by their profile name ("SY", "UIN", ...).
    std::function<int(const QString &name)> option;
    // The data language ("UL").
    std::function<QString()> dataLanguage;
    // The parts-list pane: select the row of this item position.
    std::function<void(const QString &positionKey)> syncItem;
    // Closes the text window a display request opened from the drawing view.
    std::function<void()> closeAttachedTextWindow;
    // The open shopping list: whether one is open, whether it holds a part key (manufacturer,
    // tab, number) and its name for "Add to %s".
    std::function<bool()> shoppingListOpen;
    std::function<bool(const QString &partKey)> inShoppingList;
    std::function<QString()> shoppingListName;
    std::function<QString()> interfaceName;
    // The "MoreInternal" labels: a letter followed by a label.
    std::function<QStringList()> moreInternalNames;
    // The drawing view is in its top-levels mode (assembly links then do nothing).
    std::function<bool()> treeMode;
};

// The installed hooks (one set for the process).
OverlayHooks &DrawOverlayHooks();
