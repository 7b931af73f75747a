// What the drawing window's overlays ask of the view around them.
#pragma once

#include "util/services.h"

#include <QFont>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <optional>

class LanguageLooks;
class QWidget;

struct AnnotationTextRequest {
    bool edit = false;
    QString creator; // the current user for a new text
    QString body;    // the text to edit
    QFont font;      // the font the note is drawn in, in which its width is measured
};
struct AnnotationTextResult {
    bool ok = false;
    QString text;  // the whole text, header line included
    int width = 0; // widest line in pixels
};

// One item of the hotspot menu: command 0 and an empty text make a separator; a submenu holds
// its own items.
struct HotspotMenuItem {
    int command = 0;
    QString text;
    bool enabled = true;
    bool separator = false;
    QString language; // set for a line in another catalogue language: that language's slot
    QList<HotspotMenuItem> submenu;
};

// What the drawing window's overlays need of the view around it: the part detail screen, the
// annotation text dialog, program and document starts, the hotspot menu, the viewer's options and
// parts list, and the open shopping list. The viewer implements it; the shell installs it at start.
class OverlayView {
public:
    virtual ~OverlayView() = default;
    // Dialog 805: shows (when asked) and reloads the detail screen for the current link; whether the
    // dialog is visible afterwards.
    virtual bool DetailScreen(bool show, int linkResolved) = 0;
    virtual bool DetailScreenVisible() = 0;
    // Dialog 813.
    virtual AnnotationTextResult AnnotationText(QWidget *owner, const AnnotationTextRequest &request) = 0;
    // Starts a program with an argument list, or opens a document through the desktop when the
    // program is empty (RunProgramCommand); false when it could not.
    virtual bool Launch(const QString &program, const QString &arguments) = 0;
    // A command of the hotspot menu that the drawing document does not handle.
    virtual void Command(int command) = 0;
    // Shows a popup menu at a screen point (RunQtMenu) and returns the command chosen (0 for none).
    virtual int RunMenu(QWidget *owner, const QList<HotspotMenuItem> &items, QPoint screen) = 0;
    // Viewer options by their profile name ("SY", "UIN", ...).
    virtual int Option(const QString &name) = 0;
    // The data language ("UL").
    virtual QString DataLanguage() = 0;
    // The parts-list pane: select the row of this item position.
    virtual void SyncItem(const QString &positionKey) = 0;
    // Closes the text window a display request opened from the drawing view.
    virtual void CloseAttachedTextWindow() = 0;
    // The open shopping list: whether one is open, whether it holds a part key (manufacturer, tab,
    // number) and its name for "Add to %s".
    virtual bool ShoppingListOpen() = 0;
    virtual bool InShoppingList(const QString &partKey) = 0;
    virtual QString ShoppingListName() = 0;
    // The interface name of the hotspot menu (InterfaceAlias).
    virtual QString InterfaceName() = 0;
    // The "MoreInternal" labels: a letter followed by a label.
    virtual QStringList MoreInternalNames() = 0;
    // The catalogue's data folder, against which document and program links resolve.
    virtual QString DataFolder() = 0;
    // The drawing view is in its top-levels mode (assembly links then do nothing).
    virtual bool TreeMode() = 0;
};
PELMORA_SERVICE_DECLARE(OverlayView)

// The hotspot menu as a Qt popup menu at a screen point; the command chosen, 0 for none. With `looks`,
// the lines in other languages are a LanguageMenu's, in their languages' fonts and colours.
int RunQtMenu(QWidget *owner, const QList<HotspotMenuItem> &items, QPoint screen,
              LanguageLooks *looks = nullptr);
