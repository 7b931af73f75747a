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
}
