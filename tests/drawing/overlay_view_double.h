// A double of what the drawing window's overlays ask of the view: options, menu answers, the text
// dialog's answer and the data folder as the test sets them; syncs, detail screens, commands and
// program starts recorded.
#pragma once

#include "drawing/draw_options.h"
#include "drawing/overlays/overlay_hooks.h"

#include <QList>
#include <QMap>
#include <QStringList>

#include <functional>

// Answers the overlay code from public fields that a test sets beforehand, and appends what that
// code requests to lists the test reads afterwards. No menu or dialog opens and no program starts,
// so a click can be followed to its effect without a user. The lists keep the order of the calls
// and are not emptied here, so counts run from the object's construction.
class RecordingOverlayView : public OverlayView {
public:
    bool DetailScreen(bool show, int) override {
        details.append(show);
        return true;
    }
    bool DetailScreenVisible() override { return detailVisible; }
    AnnotationTextResult AnnotationText(QWidget *, const AnnotationTextRequest &request) override {
        return annotationAnswer ? annotationAnswer(request) : AnnotationTextResult{};
    }
    bool Launch(const QString &program, const QString &arguments) override {
        // An empty program leaves the bar in front, so a document opened by itself reads "|path".
        launched.append(program + QLatin1Char('|') + arguments);
        return launchResult;
    }
    void Command(int command) override { commands.append(command); }
    int RunMenu(QWidget *, const QList<HotspotMenuItem> &items, QPoint) override {
        menus.append(items);
        return menuAnswer;
    }
    // An option the test did not set reads as 0, and asking does not add it to the map.
    int Option(const QString &name) override { return options.value(name); }
    QString DataLanguage() override { return dataLanguage; }
    void SyncItem(const QString &positionKey) override { synced.append(positionKey); }
    void CloseAttachedTextWindow() override { ++textWindowsClosed; }
    bool ShoppingListOpen() override { return listOpen; }
    bool InShoppingList(const QString &partKey) override { return inList.contains(partKey); }
    QString ShoppingListName() override { return listName; }
    QString InterfaceName() override { return interfaceName; }
    QStringList MoreInternalNames() override { return moreInternalNames; }
    QString DataFolder() override {
        return dataFolder.isEmpty() ? DrawOptions().DrawingFolder() : dataFolder;
    }
    bool TreeMode() override { return treeMode; }

    QMap<QString, int> options;
    int menuAnswer = 0;
    bool launchResult = true, detailVisible = false, listOpen = false, treeMode = false;
    std::function<AnnotationTextResult(const AnnotationTextRequest &)> annotationAnswer;
    QString dataLanguage, listName, interfaceName, dataFolder;
    QStringList inList, moreInternalNames;

    QList<QList<HotspotMenuItem>> menus;
    QStringList synced, launched;
    QList<bool> details;
    QList<int> commands;
    int textWindowsClosed = 0;
};

// Installed for the life of the object.
struct OverlayViewDouble {
    RecordingOverlayView view;
    // Declared after view, so it is destroyed first and the service never outlasts the object it
    // points to.
    ScopedService<OverlayView> installed{&view};
};
