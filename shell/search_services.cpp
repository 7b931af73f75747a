#include "shell/search_services.h"

#include "dialogs/dialog_services.h"
#include "platform/messages.h"
#include "shell/list_fonts.h"
#include "shell/open_database.h"
#include "shell/options_record.h"
#include "util/viewer_link.h"

#include <QObject>
#include <QPointer>

extern QString InternalAlias;

void InstallSearchServices(QObject *home) {
    SearchServices &s = DialogServices();
    s.currentManufacturer = [] { return Options ? Options->DN : QString(); };
    s.setCurrentManufacturer = [](const QString &code) {
        if (Options)
            Options->DN = code;
    };
    s.showInternal = [] { return !Options || Options->UIN != 0; };
    s.textLanguage = [] { return Options ? int(Options->UL) : 0; };
    s.rowHeight = [] { return Options ? Options->Z15 : 17; };
    s.largeFonts = [] { return LargeFonts; };
    s.internalAlias = [] { return InternalAlias; };
    s.drawingViewMode = [] { return DrawingViewMode; };
    s.databasesRoot = [] { return Options ? Options->BD : QString(); };
    s.dataFolder = [] { return Options ? Options->DD : QString(); };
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
