#include "shell/open_database.h"

#include "data/catalogue.h"
#include "data/lookups.h"
#include "data/tables/annot_table.h"
#include "data/tables/assy_assy_table.h"
#include "data/tables/assy_draw_table.h"
#include "data/tables/assy_modif_log_table.h"
#include "data/tables/assy_note_table.h"
#include "data/tables/assy_part_sn_table.h"
#include "data/tables/assy_part_table.h"
#include "data/tables/assy_table.h"
#include "data/tables/client_table.h"
#include "data/tables/client_top_table.h"
#include "data/tables/dict_table.h"
#include "data/tables/drawing_table.h"
#include "data/tables/interno_table.h"
#include "data/tables/manuf_table.h"
#include "data/tables/note_table.h"
#include "data/tables/part_set_table.h"
#include "data/tables/part_table.h"
#include "data/tables/pel_ini_table.h"
#include "data/tables/product_table.h"
#include "data/tables/recom_parts_table.h"
#include "data/tables/remarks_table.h"
#include "data/tables/revisions_table.h"
#include "data/tables/serial_search_table.h"
#include "data/tables/serv_db_table.h"
#include "data/tables/serv_link_table.h"
#include "data/tables/serv_master_table.h"
#include "data/tables/user_field_table.h"
#include "data/tables/xref_table.h"
#include "data/working_db.h"
#include "platform/app_globals.h"
#include "platform/ini_file.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/timers.h"
#include "shell/options_record.h"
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

template <class T> std::function<TDbTable *()> Make() {
    return [] { return new T(); };
}
template <class T> std::function<void(TDbTable *)> Store(T *&global) {
    return [&global](TDbTable *t) { global = static_cast<T *>(t); };
}
// The second where-used objects read every line, item groups included.
template <class T> std::function<TDbTable *()> MakeWhereUsed() {
    return [] {
        auto *t = new T();
        t->SetItemGroupFlag(false);
        return t;
    };
}
std::function<void(TDbTable *)> NoGlobal() {
    return [](TDbTable *) {};
}

constexpr int Core = -1;

std::vector<SharedTableEntry> BuildEntries() {
    // Opening order. Entries without a factory wait for their table class.
    return {
        {"TabDict1", 0, 45207, CatDict, Make<TDictTable>(), Store(TabDict1)},
        {"TabDict2", 1, 45207, CatDict, Make<TDictTable>(), NoGlobal()},
        {"TabFact", 0, 45208, Core, Make<TManufTable>(), Store(TabFact)},
        {"TabPcs1", 0, 45209, Core, Make<TPartTable>(), Store(TabPcs1)},
        {"TabSse1", 0, 45210, Core, Make<TAssyTable>(), Store(TabSse1)},
        {"TabProduct1", 0, 45211, Core, Make<TProductTable>(), NoGlobal()},
        {"TabPcs2", 0, 45209, Core, Make<TPartTable>(), NoGlobal()},
        {"TabSse2", 0, 45210, Core, Make<TAssyTable>(), NoGlobal()},
        {"TabProduct2", 0, 45211, Core, Make<TProductTable>(), NoGlobal()},
        {"TabDrawing", 0, 45212, Core, Make<TDrawingTable>(), NoGlobal()},
        {"TabXref", 0, 45213, Core, Make<TXrefTable>(), NoGlobal()},
        {"TabSets1", 0, 45214, Core, Make<TPartSetTable>(), NoGlobal()},
        {"TabSets2", 1, 45214, Core, Make<TPartSetTable>(), NoGlobal()},
        {"TabSets3", 0, 45214, Core, Make<TPartSetTable>(), NoGlobal()},
        {"TabPcsSse1", 0, 45215, Core, Make<TAssyPartTable>(), NoGlobal()},
        {"TabPcsSse2", 1, 45223, Core, MakeWhereUsed<TAssyPartTable>(), NoGlobal()},
        {"TabSseSse1", 0, 45216, Core, Make<TAssyAssyTable>(), NoGlobal()},
        {"TabSseSse2", 1, 45216, Core, MakeWhereUsed<TAssyAssyTable>(), NoGlobal()},
        {"TabSseDraw", 0, 45217, Core, Make<TAssyDrawTable>(), NoGlobal()},
        {"TabNotes", 0, 45218, Core, Make<TNoteTable>(), NoGlobal()},
        {"TabSseNote", 0, 45219, Core, Make<TAssyNoteTable>(), NoGlobal()},
        {"TabAnnot", 0, 45220, Core, Make<TAnnotTable>(), Store(TabAnnot)},
        {"TabUserFields", 0, 45221, CatSpecial, Make<TUserFieldTable>(), Store(TabUserFields)},
        {"TabServMaster", 0, 45271, CatServMaster, Make<TServMasterTable>(), NoGlobal()},
        {"TabServLink", 0, 45271, CatServMaster, Make<TServLinkTable>(), NoGlobal()},
        {"TabServDb1", 0, 45222, CatServDb, Make<TServDbTable>(), NoGlobal()},
        {"TabServDb2", 1, 45222, CatServDb, Make<TServDbTable>(), NoGlobal()},
        {"TabInterno1", 0, 45224, CatInterno, Make<TInternoTable>(), Store(TabInterno1)},
        {"TabInterno2", 1, 45224, CatInterno, Make<TInternoTable>(), NoGlobal()},
        {"TabSearchSn1", 0, 45244, CatSearchSn, Make<TSerialSearchTable>(), NoGlobal()},
        {"TabSearchSn2", 1, 45244, CatSearchSn, Make<TSerialSearchTable>(), NoGlobal()},
        {"TabClient", 0, 45264, CatClient, Make<TClientTable>(), NoGlobal()},
        {"TabClientTop", 0, 45264, CatClient, Make<TClientTopTable>(), NoGlobal()},
        {"TabAssyModifLog", 0, 0, CatAssyModifLog, Make<TAssyModifLogTable>(), NoGlobal()},
        {"TabAssyPartSn", 0, 0, CatAssyPartSn, Make<TAssyPartSnTable>(), NoGlobal()},
        {"TabRecomParts", 0, 0, CatRecomParts, Make<TRecomPartsTable>(), NoGlobal()},
        {"TabPelIni", 0, 0, CatPelIni, Make<TPelIniTable>(), NoGlobal()},
    };
}

// Closing order differs from opening order.
const char *const CloseOrder[] = {
    "TabClient",   "TabClientTop",  "TabFact",      "TabPcs1",         "TabSse1",       "TabProduct1",
    "TabPcs2",     "TabSse2",       "TabProduct2",  "TabXref",         "TabSets1",      "TabSets2",
    "TabSets3",    "TabPcsSse2",    "TabPcsSse1",   "TabSseSse2",      "TabSseSse1",    "TabDrawing",
    "TabSseDraw",  "TabNotes",      "TabSseNote",   "TabAnnot",        "TabUserFields", "TabDict1",
    "TabDict2",    "TabServMaster", "TabServLink",  "TabServDb2",      "TabServDb1",    "TabInterno1",
    "TabInterno2", "TabSearchSn1",  "TabSearchSn2", "TabAssyModifLog", "TabAssyPartSn", "TabRecomParts",
    "TabPelIni"};

SharedTableEntry *Find(const char *name) {
    for (auto &e : SharedTables())
        if (qstrcmp(e.name, name) == 0)
            return &e;
    return nullptr;
}

void Status(StatusWindow *status, int id) {
    if (status && id)
        status->SetLine(1, LoadText(id));
}

bool Create(SharedTableEntry &e) {
    if (!e.make)
        return false;
    e.object = e.make();
    e.store(e.object);
    return true;
}

void Destroy(SharedTableEntry &e) {
    if (!e.object)
        return;
    e.object->Close();
    delete e.object;
    e.object = nullptr;
    e.store(nullptr);
}

bool OpenEntry(SharedTableEntry &e, StatusWindow *status) {
    if (!e.object && !Create(e))
        return true; // class not available yet: left out
    Status(status, e.statusText);
    return e.object->Open(0, OpenMode, e.index) != 0;
}

QString DataFolder() {
    return Options ? Options->DD : QString();
}

} // namespace

std::vector<SharedTableEntry> &SharedTables() {
    static std::vector<SharedTableEntry> entries = BuildEntries();
    return entries;
}

QStringList MissingSharedTables() {
    QStringList names;
    for (const auto &e : SharedTables())
        if (!e.make)
            names << QString::fromLatin1(e.name);
    return names;
}

TDbTable *SharedTable(const char *name) {
    const SharedTableEntry *e = Find(name);
    return e ? e->object : nullptr;
}

bool DataLockExists(const QString &dataFolder) {
    return !dataFolder.isEmpty() &&
           QFileInfo::exists(FindFileNoCase(dataFolder + QStringLiteral("/DATALOCK.PEL")));
}

bool ProgramLockExists() {
    return QFileInfo::exists(ProgramFilePath(QStringLiteral("PELBLOCK.PEL")));
}

bool OpenDatabase(QObject *home, StatusWindow *status) {
    CatalogueTableFlags.Clear();
    SetDataLanguages({0});
    AnnotationsOpen = true;
    if (!Options)
        return false;

    if (DataLockExists(DataFolder())) {
        ShowMessageBox(LoadText(41041), MB_OK | MB_ICONEXCLAMATION, QStringLiteral(""));
        return false;
    }
    int catalogueMode = OpenMode;
    if (!OpenCatalogue(DataFolder(), catalogueMode))
        return false;
    ClearCatalogueLookups();
    Options->DD = QFileInfo(FromStoredPath(DataFolder())).absoluteFilePath();

    // Which optional tables the catalogue has; opening overwrites these.
    const CatalogueTableFlagsState present = CatalogueTableFlags;

    if (present.Has(CatDict)) {
        for (const char *name : {"TabDict1", "TabDict2"})
            Create(*Find(name));
        if (!OpenEntry(*Find("TabDict1"), status))
            return false;
        const QList<int> &langs = TabDict1->Languages();
        SetDataLanguages(langs.isEmpty() ? QList<int>{0} : langs);
        if (Options->UL >= DataLanguages().size())
            Options->UL = 0;
        if (!OpenEntry(*Find("TabDict2"), status))
            return false;
    } else {
        Options->UL = 0;
    }

    for (auto &e : SharedTables())
        if (e.optional == Core)
            Create(e);
    TabGlobalRemarks = new TRemarksTable(TRemarksTable::Global, DataLanguages());
    TabLocalRemarks = new TRemarksTable(TRemarksTable::Local, DataLanguages());
    TabRevisions = new TRevisionsTable();

    IniWriteString(IniFileName, QStringLiteral("Location"), QStringLiteral("ServiceDB"), DataFolder());

    for (auto &e : SharedTables()) {
        if (e.optional != Core)
            continue;
        const bool annot = qstrcmp(e.name, "TabAnnot") == 0;
        const bool ok =
            e.object ? (Status(status, e.statusText),
                        e.object->Open(0, annot ? (catalogueMode == 2 ? 1 : 0) : OpenMode, e.index) != 0)
                     : true;
        if (!ok) {
            CloseDatabase(home);
            return false;
        }
        if (qstrcmp(e.name, "TabPcsSse1") == 0)
            TabLocalRemarks->SetKeyLength(
                TRemarksTable::LocalKeyLength(static_cast<TAssyPartTable *>(e.object)->LREM.Size() - 1));
    }
    if (status)
        status->SetLine(1, QString());
    if (TabPcs1)
        PartNumberMask = QString(qMax(0, TabPcs1->partNoSize - 1), QLatin1Char('X'));

    // Annotations: the data folder's own table unless they are kept elsewhere.
    if (!Options->AF) {
        Options->AD = Options->DD;
    } else if (Options->AD.compare(Options->DD, Qt::CaseInsensitive) != 0) {
        const QString folder = FromStoredPath(Options->AD);
        const bool exists = !folder.isEmpty() && QFileInfo(folder).isDir();
        if (AnnotationDbExists(folder) || (exists && CreateAnnotationDb(folder, 0))) {
            Status(status, 45220);
            SharedTableEntry &annot = *Find("TabAnnot");
            Destroy(annot);
            auto *table = new TAnnotTable();
            annot.object = table;
            annot.store(table);
            AnnotationsOpen = table->Open(folder) != 0;
        } else if (!exists) {
            ShowMessageBox(LoadText(49047), MB_OK | MB_ICONEXCLAMATION, Options->AD);
        }
    }

    // Optional tables: a failure leaves the table out.
    auto openPair = [&](const char *a, const char *b, CatalogueTable flag, bool dropBothOnFailure) {
        SharedTableEntry &ea = *Find(a);
        SharedTableEntry &eb = *Find(b);
        const bool ok = OpenEntry(ea, status) & OpenEntry(eb, status);
        CatalogueTableFlags.present[size_t(flag)] = ok && ea.object && eb.object;
        if (!ok && dropBothOnFailure) {
            Destroy(ea);
            Destroy(eb);
        }
    };
    auto openOne = [&](const char *a, CatalogueTable flag) {
        SharedTableEntry &e = *Find(a);
        const bool ok = OpenEntry(e, status) && e.object;
        CatalogueTableFlags.present[size_t(flag)] = ok;
        if (!ok)
            Destroy(e);
    };
    if (present.Has(CatSpecial))
        openOne("TabUserFields", CatSpecial);
    if (present.Has(CatServMaster))
        openPair("TabServMaster", "TabServLink", CatServMaster, false);
    else if (present.Has(CatServDb))
        openPair("TabServDb1", "TabServDb2", CatServDb, false);
    if (present.Has(CatInterno))
        openPair("TabInterno1", "TabInterno2", CatInterno, false);
    if (present.Has(CatSearchSn))
        openPair("TabSearchSn1", "TabSearchSn2", CatSearchSn, false);
    if (present.Has(CatClient))
        openPair("TabClient", "TabClientTop", CatClient, true);
    for (auto [name, flag] :
         {std::pair{"TabAssyModifLog", CatAssyModifLog}, std::pair{"TabAssyPartSn", CatAssyPartSn},
          std::pair{"TabRecomParts", CatRecomParts}, std::pair{"TabPelIni", CatPelIni}})
        if (present.Has(flag))
            openOne(name, flag);

    // The current manufacturer, else the first one.
    if (TabFact) {
        if (Options->DN.isEmpty() || TabFact->dbseek(Options->DN, 0, 1) == 0) {
            Options->DN.clear();
            if (TabFact->recfirst() != 0)
                Options->DN = TabFact->Text(0);
        }
    }

    Options->TextEditRight = TabPcs1 && TabPcs1->IsReadOnly() ? 0 : qint16(HomeTextRight);
    Options->AnnotEditRight =
        AnnotationsOpen && TabAnnot && !TabAnnot->IsReadOnly() ? qint16(HomeAnnotRight) : 0;

    OpenFieldLists(Options->ListColumns);

    if (home)
        SetWindowTimer(home, LockPollTimer, LockTimerInterval);
    return true;
}

void CloseDatabase(QObject *home) {
    if (home) {
        KillWindowTimer(home, LockPollTimer);
        KillWindowTimer(home, LockGraceTimer);
    }
    CloseFieldLists();
    for (const char *name : CloseOrder)
        if (SharedTableEntry *e = Find(name))
            Destroy(*e);
    for (TRemarksTable **t : {&TabLocalRemarks, &TabGlobalRemarks}) {
        delete *t;
        *t = nullptr;
    }
    delete TabRevisions;
    TabRevisions = nullptr;
    ClearCatalogueLookups();
}
