#include "shell/search_services.h"

#include "data/tables/part_table.h"
#include "data/tables/shop_list_table.h"
#include "dialogs/dialog_services.h"
#include "dialogs/relation_list_services.h"
#include "platform/app_globals.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "shell/dde_client.h"
#include "shell/dde_server.h"
#include "shell/list_fonts.h"
#include "shell/open_database.h"
#include "shell/options_record.h"
#include "shopping/shop_services.h"
#include "textedit/pel_text_frame.h"
#include "textedit/text_edit_request.h"
#include "util/viewer_link.h"

#include <QDir>
#include <QObject>
#include <QPointer>

extern QString InternalAlias;
extern QString InterfaceAlias;

namespace {
QString Absolute(const QString &folder) {
    return QDir::cleanPath(QDir(ProgramFolder).absoluteFilePath(FromStoredPath(folder)));
}
} // namespace

void InstallSearchServices(QObject *home) {
    SearchServices &s = DialogServices();
    s.currentManufacturer = [] { return Options ? Options->DN : QString(); };
    s.setCurrentManufacturer = [](const QString &code) {
        if (Options)
            Options->DN = code;
        ShopSettings().CurrentManufacturer = code;
    };
    s.showInternal = [] { return !Options || Options->UIN != 0; };
    s.textLanguage = [] { return Options ? int(Options->UL) : 0; };
    s.rowHeight = [] { return Options ? Options->Z15 : 17; };
    s.largeFonts = [] { return LargeFonts; };
    s.internalAlias = [] { return InternalAlias; };
    s.drawingViewMode = [] { return DrawingViewMode; };
    // Folders of the options may be relative to the program's folder.
    s.databasesRoot = [] { return Options && !Options->BD.isEmpty() ? Absolute(Options->BD) : QString(); };
    s.dataFolder = [] { return Options ? Absolute(Options->DD) : QString(); };
    s.reopenCatalogue = [target = QPointer<QObject>(home)](const QString &folder) {
        if (!Options)
            return;
        Options->DD = folder;
        if (!Options->AF)
            Options->AD = folder;
        if (target)
            SendAppMessage(target, UM_STARTUP, 2);
    };

    // The relation lists, the part screen and the structure tree.
    RelationServices &r = RelationHooks();
    r.option = [](const char *name) {
        if (!Options)
            return false;
        const QByteArrayView n(name);
        const qint16 v = n == "Z16"   ? Options->Z16
                         : n == "Z17" ? Options->Z17
                         : n == "Z18" ? Options->Z18
                         : n == "Z19" ? Options->Z19
                         : n == "Z20" ? Options->Z20
                         : n == "HCT" ? Options->HCT
                                      : 0;
        return v != 0;
    };
    r.shoppingListAlias = [] { return ShoppingListAlias(); };
    r.shoppingListOpen = [] { return TabShopList != nullptr; };
    r.inShoppingList = [](const QString &key) {
        return TabShopList && FindShopListItem(key, Options && Options->RN != 0) == 1;
    };
    r.removeFromShoppingList = [](const QString &key) {
        return TabShopList && FindShopListItem(key, Options && Options->RN != 0) == 1 &&
               TabShopList->recdelete() != 0;
    };
    r.interfaceAlias = [] { return InterfaceAlias; };
    r.publishPart = [target = QPointer<QObject>(home)](const QString &record) {
        if (DdeServerRunning && target)
            PostAppMessage(target, UM_DDEPUBLISH, 2, 0, record);
    };
    // Only the servers "PELMORA.INI" configures are reached.
    r.sendToServer = [](int kind, const QString &record) { SendDdeClientCommand(kind, record); };
    r.textEditorOpen = [] { return TextEditorOpen; };
    r.closeTextEditor = [] {
        if (TextEditorFrame)
            TextEditorFrame->close();
    };
    r.openPartText = [](QWidget *caller, const QString &title) {
        if (auto *pcs = dynamic_cast<TPartTable *>(DialogTable("TabPcs1")))
            OpenPartText(pcs, Options ? int(Options->UL) : 0, false, caller, true, title);
    };
}
