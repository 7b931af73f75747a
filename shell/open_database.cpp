#include "shell/open_database.h"

#include "data/catalogue.h"
#include "data/field_binder.h"
#include "data/lookups.h"
#include "data/overlong_text.h"
#include "data/shared_tables.h"
#include "data/tables/annot_table.h"
#include "data/tables/manuf_table.h"
#include "data/tables/part_table.h"
#include "data/working_db.h"
#include "platform/app_globals.h"
#include "platform/ini_file.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/timers.h"
#include "shell/options_record.h"
#include "shell/shell_log.h"
#include "shopping/shop_services.h"
#include "textedit/text_edit_request.h"
#include "util/load_text.h"
#include "util/widgets/status_window.h"

#include <QDir>
#include <QFileInfo>

bool DatabaseOpen = false;
bool AnnotationsOpen = false;
int OpenMode = 1;
QString PartNumberMask = QString(47, QLatin1Char('X'));
int LockTimerInterval = 60000;

namespace {

QString DataFolder() {
    return Options ? Options->DD : QString();
}

} // namespace

bool DataLockExists(const QString &dataFolder) {
    return !dataFolder.isEmpty() &&
           QFileInfo::exists(FindFileNoCase(dataFolder + QStringLiteral("/DATALOCK.PEL")));
}

bool ProgramLockExists() {
    return QFileInfo::exists(ProgramFilePath(QStringLiteral("PELBLOCK.PEL")));
}

bool OpenDatabase(QObject *home, StatusWindow *status) {
    CatalogueTableFlags.Clear();
    // The price, cost and date columns are this catalogue's: the former one's would name other fields.
    UserColumnRoles.Clear();
    SetDataLanguages({0});
    AnnotationsOpen = true;
    if (!Options)
        return false;

    if (DataLockExists(DataFolder())) {
        ShowMessageBox(LoadText(41041), MB_OK | MB_ICONEXCLAMATION, QStringLiteral(""));
        return false;
    }
    int catalogueMode = OpenMode;
    const OverlongTextsHeld quiet; // told with the first action that meets a cut text
    if (!OpenCatalogue(DataFolder(), catalogueMode))
        return false;
    Options->DD = QFileInfo(FromStoredPath(DataFolder())).absoluteFilePath();
    IniWriteString(IniFileName, QStringLiteral("Location"), QStringLiteral("ServiceDB"), DataFolder());

    SharedTablesRequest request;
    request.openMode = OpenMode;
    request.annotationMode = catalogueMode == 2 ? 1 : 0;
    request.progress = [status](int textId) {
        if (status)
            status->SetLine(1, LoadText(textId));
    };
    // Annotations: the data folder's own table unless they are kept elsewhere. Kept elsewhere, they are
    // written there or nowhere: the catalogue's table is no place for them.
    request.annotationPlace = [] {
        if (!Options->AF) {
            Options->AD = Options->DD;
            return AnnotationPlace{};
        }
        if (Options->AD.compare(Options->DD, Qt::CaseInsensitive) == 0)
            return AnnotationPlace{};
        const QString folder = FromStoredPath(Options->AD);
        const bool exists = !folder.isEmpty() && QFileInfo(folder).isDir();
        // Asked once the core tables are open: the assembly numbers are as wide as the part numbers.
        const int width = TabPcs1 ? TabPcs1->partNoSize - 1 : 0;
        if (AnnotationDbExists(folder) || (exists && width > 0 && CreateAnnotationDb(folder, width)))
            return AnnotationPlace{AnnotationPlace::Folder, folder};
        if (!exists)
            ShowMessageBox(LoadText(49047), MB_OK | MB_ICONEXCLAMATION, Options->AD);
        return AnnotationPlace{AnnotationPlace::Unavailable, {}};
    };
    const SharedTablesResult opened = CatalogueTables().Open(request);
    if (!opened.ok) {
        qCWarning(lcShell).noquote() << opened.failedTable << "did not open:" << opened.reason;
        return false; // the session has closed what it opened
    }
    AnnotationsOpen = opened.annotationsOpen;
    if (Options->UL >= DataLanguages().size())
        Options->UL = 0;
    // Each font slot is named after the catalogue language it shows.
    for (int i = 0; i < LanguageSlotCount; ++i)
        LanguageNumbers[size_t(i)] = i < DataLanguages().size() ? DataLanguages()[i] : 0;
    if (status)
        status->SetLine(1, QString());
    if (TabPcs1)
        PartNumberMask = QString(qMax(0, TabPcs1->partNoSize - 1), QLatin1Char('X'));

    // The current manufacturer, else the first one.
    if (TabFact) {
        if (Options->DN.isEmpty() || TabFact->dbseek(Options->DN, 0, 1) == 0) {
            Options->DN.clear();
            if (TabFact->recfirst() != 0)
                Options->DN = TabFact->FactNo(); // columns count from 1
        }
    }
    // The list commands propose the manufacturer this catalogue made current, not the former one.
    ShopSettings().CurrentManufacturer = Options->DN;

    Options->TextEditRight = TabPcs1 && TabPcs1->IsReadOnly() ? 0 : qint16(HomeTextRight);
    Options->AnnotEditRight =
        AnnotationsOpen && TabAnnot && !TabAnnot->IsReadOnly() ? qint16(HomeAnnotRight) : 0;

    OpenFieldLists(Options->ListColumns);

    if (home)
        SetWindowTimer(home, LockPollTimer, LockTimerInterval);
    return true;
}

void CloseDatabase(QObject *home) {
    // A memo being edited is saved (or not) before its table goes; one the user keeps open stays
    // without it, its Save then saying that the row is no longer there.
    CloseTextEditor();
    if (home) {
        KillWindowTimer(home, LockPollTimer);
        KillWindowTimer(home, LockGraceTimer);
    }
    CloseFieldLists();
    CatalogueTables().Close();
}
