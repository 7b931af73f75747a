/*
 * Holds one catalogue's table objects and publishes each through a global Tab pointer that the
 * rest of the program reads. Kinds has a row per table saying how to make, publish and open it;
 * Objects owns the instances, and a session's Open and Close drive both. Open starts by closing
 * whatever was there, opens the dictionary first because its languages feed the remarks, then the
 * core tables, then the optional ones. A failure in the dictionary or core tables undoes
 * everything, while a failed optional table just has its flag cleared. Close destroys the tables
 * in an order of its own and resets the state derived from the catalogue.
 */
#include "data/shared_tables.h"

#include "data/applicability.h"
#include "data/catalogue.h"
#include "data/data_log.h"
#include "data/lookups.h"
#include "data/part_list.h"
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
#include "platform/message_box.h"

#include <array>

// These pointers own nothing: the session's Objects does. They are null before Open and after
// Close, and a table the catalogue lacks stays null. A non-null pointer does not prove an open
// table, since objects are published when created, before they are opened.
TDictTable *TabDict1 = nullptr, *TabDict2 = nullptr;
TManufTable *TabFact = nullptr;
TPartTable *TabPcs1 = nullptr, *TabPcs2 = nullptr;
TAssyTable *TabSse1 = nullptr, *TabSse2 = nullptr;
TProductTable *TabProduct1 = nullptr, *TabProduct2 = nullptr;
TDrawingTable *TabDrawing = nullptr;
TXrefTable *TabXref = nullptr;
TPartSetTable *TabSets1 = nullptr, *TabSets2 = nullptr, *TabSets3 = nullptr;
TAssyPartTable *TabPcsSse1 = nullptr, *TabPcsSse2 = nullptr;
TAssyAssyTable *TabSseSse1 = nullptr, *TabSseSse2 = nullptr;
TAssyDrawTable *TabSseDraw = nullptr;
TNoteTable *TabNotes = nullptr;
TAssyNoteTable *TabSseNote = nullptr;
TAnnotTable *TabAnnot = nullptr;
TUserFieldTable *TabUserFields = nullptr;
TServMasterTable *TabServMaster = nullptr;
TServLinkTable *TabServLink = nullptr;
TServDbTable *TabServDb1 = nullptr, *TabServDb2 = nullptr;
TInternoTable *TabInterno1 = nullptr, *TabInterno2 = nullptr;
TSerialSearchTable *TabSearchSn1 = nullptr, *TabSearchSn2 = nullptr;
TClientTable *TabClient = nullptr;
TClientTopTable *TabClientTop = nullptr;
TAssyModifLogTable *TabAssyModifLog = nullptr;
TAssyPartSnTable *TabAssyPartSn = nullptr;
TRecomPartsTable *TabRecomParts = nullptr;
TPelIniTable *TabPelIni = nullptr;
TRemarksTable *TabGlobalRemarks = nullptr, *TabLocalRemarks = nullptr;
TRevisionsTable *TabRevisions = nullptr;

namespace {

// The objects, in opening order.
enum Obj {
    Dict1,
    Dict2,
    Fact,
    Pcs1,
    Sse1,
    Product1,
    Pcs2,
    Sse2,
    Product2,
    Drawing,
    Xref,
    Sets1,
    Sets2,
    Sets3,
    PcsSse1,
    PcsSse2,
    SseSse1,
    SseSse2,
    SseDraw,
    Notes,
    SseNote,
    Annot,
    UserFields,
    ServMaster,
    ServLink,
    ServDb1,
    ServDb2,
    Interno1,
    Interno2,
    SearchSn1,
    SearchSn2,
    Client,
    ClientTop,
    AssyModifLog,
    AssyPartSn,
    RecomParts,
    PelIni,
    ObjCount
};

constexpr int Core = -1;

// One row of Kinds. Two rows may share a class and differ in index: TabDict1 and TabDict2 are both
// TDictTable, opened on index 0 and index 1.
struct Kind {
    const char *name;
    int index;      // index number passed to Open
    int statusText; // 0: none
    int optional;   // Core, or the CatalogueTable flag
    TDbTable *(*make)();
    // Sets the row's typed global, or clears it when given null. The object must come from the
    // same row's make, because the cast down to the table class is unchecked.
    void (*publish)(TDbTable *);
    const TRecTable *(*read)();
};

template <class T> TDbTable *Make() {
    return new T();
}
// The second where-used objects read every line, item groups included.
template <class T> TDbTable *MakeWhereUsed() {
    auto *t = new T();
    t->SetItemGroupFlag(false);
    return t;
}

// Expands to two initialisers, publish and read, so one use fills the last two fields of a row.
// The lambdas capture nothing, which lets them convert to plain function pointers; read looks at
// the global when it is called, so it gives null once the table is destroyed.
#define PUBLISH(global, T)                                                                                   \
    [](TDbTable *t) { global = static_cast<T *>(t); }, [] { return (const TRecTable *)global; }

// Rows must stand in the order of Obj, as they are looked up by Kinds[o]. Two swapped rows would
// still compile, but Create would then make the wrong class and publish it under the wrong global.
const std::array<Kind, ObjCount> Kinds = {{
    {"TabDict1", 0, 45207, CatDict, Make<TDictTable>, PUBLISH(TabDict1, TDictTable)},
    {"TabDict2", 1, 45207, CatDict, Make<TDictTable>, PUBLISH(TabDict2, TDictTable)},
    {"TabFact", 0, 45208, Core, Make<TManufTable>, PUBLISH(TabFact, TManufTable)},
    {"TabPcs1", 0, 45209, Core, Make<TPartTable>, PUBLISH(TabPcs1, TPartTable)},
    {"TabSse1", 0, 45210, Core, Make<TAssyTable>, PUBLISH(TabSse1, TAssyTable)},
    {"TabProduct1", 0, 45211, Core, Make<TProductTable>, PUBLISH(TabProduct1, TProductTable)},
    {"TabPcs2", 0, 45209, Core, Make<TPartTable>, PUBLISH(TabPcs2, TPartTable)},
    {"TabSse2", 0, 45210, Core, Make<TAssyTable>, PUBLISH(TabSse2, TAssyTable)},
    {"TabProduct2", 0, 45211, Core, Make<TProductTable>, PUBLISH(TabProduct2, TProductTable)},
    {"TabDrawing", 0, 45212, Core, Make<TDrawingTable>, PUBLISH(TabDrawing, TDrawingTable)},
    {"TabXref", 0, 45213, Core, Make<TXrefTable>, PUBLISH(TabXref, TXrefTable)},
    {"TabSets1", 0, 45214, Core, Make<TPartSetTable>, PUBLISH(TabSets1, TPartSetTable)},
    {"TabSets2", 1, 45214, Core, Make<TPartSetTable>, PUBLISH(TabSets2, TPartSetTable)},
    {"TabSets3", 0, 45214, Core, Make<TPartSetTable>, PUBLISH(TabSets3, TPartSetTable)},
    {"TabPcsSse1", 0, 45215, Core, Make<TAssyPartTable>, PUBLISH(TabPcsSse1, TAssyPartTable)},
    {"TabPcsSse2", 1, 45223, Core, MakeWhereUsed<TAssyPartTable>, PUBLISH(TabPcsSse2, TAssyPartTable)},
    {"TabSseSse1", 0, 45216, Core, Make<TAssyAssyTable>, PUBLISH(TabSseSse1, TAssyAssyTable)},
    {"TabSseSse2", 1, 45216, Core, MakeWhereUsed<TAssyAssyTable>, PUBLISH(TabSseSse2, TAssyAssyTable)},
    {"TabSseDraw", 0, 45217, Core, Make<TAssyDrawTable>, PUBLISH(TabSseDraw, TAssyDrawTable)},
    {"TabNotes", 0, 45218, Core, Make<TNoteTable>, PUBLISH(TabNotes, TNoteTable)},
    {"TabSseNote", 0, 45219, Core, Make<TAssyNoteTable>, PUBLISH(TabSseNote, TAssyNoteTable)},
    {"TabAnnot", 0, 45220, Core, Make<TAnnotTable>, PUBLISH(TabAnnot, TAnnotTable)},
    {"TabUserFields", 0, 45221, CatSpecial, Make<TUserFieldTable>, PUBLISH(TabUserFields, TUserFieldTable)},
    {"TabServMaster", 0, 45271, CatServMaster, Make<TServMasterTable>,
     PUBLISH(TabServMaster, TServMasterTable)},
    {"TabServLink", 0, 45271, CatServMaster, Make<TServLinkTable>, PUBLISH(TabServLink, TServLinkTable)},
    {"TabServDb1", 0, 45222, CatServDb, Make<TServDbTable>, PUBLISH(TabServDb1, TServDbTable)},
    {"TabServDb2", 1, 45222, CatServDb, Make<TServDbTable>, PUBLISH(TabServDb2, TServDbTable)},
    {"TabInterno1", 0, 45224, CatInterno, Make<TInternoTable>, PUBLISH(TabInterno1, TInternoTable)},
    {"TabInterno2", 1, 45224, CatInterno, Make<TInternoTable>, PUBLISH(TabInterno2, TInternoTable)},
    {"TabSearchSn1", 0, 45244, CatSearchSn, Make<TSerialSearchTable>,
     PUBLISH(TabSearchSn1, TSerialSearchTable)},
    {"TabSearchSn2", 1, 45244, CatSearchSn, Make<TSerialSearchTable>,
     PUBLISH(TabSearchSn2, TSerialSearchTable)},
    {"TabClient", 0, 45264, CatClient, Make<TClientTable>, PUBLISH(TabClient, TClientTable)},
    {"TabClientTop", 0, 45264, CatClient, Make<TClientTopTable>, PUBLISH(TabClientTop, TClientTopTable)},
    {"TabAssyModifLog", 0, 0, CatAssyModifLog, Make<TAssyModifLogTable>,
     PUBLISH(TabAssyModifLog, TAssyModifLogTable)},
    {"TabAssyPartSn", 0, 0, CatAssyPartSn, Make<TAssyPartSnTable>, PUBLISH(TabAssyPartSn, TAssyPartSnTable)},
    {"TabRecomParts", 0, 0, CatRecomParts, Make<TRecomPartsTable>, PUBLISH(TabRecomParts, TRecomPartsTable)},
    {"TabPelIni", 0, 0, CatPelIni, Make<TPelIniTable>, PUBLISH(TabPelIni, TPelIniTable)},
}};

#undef PUBLISH

// Closing order differs from opening order.
const Obj CloseOrder[] = {Client,     ClientTop,  Fact,     Pcs1,      Sse1,       Product1,     Pcs2,
                          Sse2,       Product2,   Xref,     Sets1,     Sets2,      Sets3,        PcsSse2,
                          PcsSse1,    SseSse2,    SseSse1,  Drawing,   SseDraw,    Notes,        SseNote,
                          Annot,      UserFields, Dict1,    Dict2,     ServMaster, ServLink,     ServDb2,
                          ServDb1,    Interno1,   Interno2, SearchSn1, SearchSn2,  AssyModifLog, AssyPartSn,
                          RecomParts, PelIni};
// Compares the counts alone, so a new Obj without an entry stops the build, while an entry listed
// twice in place of another does not. Each Obj has to appear once: Close destroys just what is
// listed here.
static_assert(std::size(CloseOrder) == ObjCount);

// The last box text shown while alive: why a table did not open.
class ReasonWatch {
public:
    ReasonWatch() : watch() {}
    // constLast() needs a non-empty list, so an open that failed without showing a box gives an
    // empty reason.
    QString Reason() const { return watch.texts().isEmpty() ? QString() : watch.texts().constLast(); }

private:
    MessageBoxWatch watch;
};

} // namespace

struct CatalogueTableSession::Objects {
    std::array<std::unique_ptr<TDbTable>, ObjCount> tables;
    std::unique_ptr<TRemarksTable> globalRemarks, localRemarks;
    std::unique_ptr<TRevisionsTable> revisions;

    // Makes and publishes the object without opening it. A second call keeps the existing object,
    // which lets Open create tables in bulk and OpenOne call this again for each.
    void Create(Obj o) {
        if (!tables[o]) {
            tables[o].reset(Kinds[o].make());
            Kinds[o].publish(tables[o].get());
        }
    }
    // Closes the table, clears its global, then frees it, so the global never points at a freed
    // object. Close also runs on a table that was created but not opened, as happens when an
    // earlier table fails.
    void Destroy(Obj o) {
        if (!tables[o])
            return;
        tables[o]->Close();
        Kinds[o].publish(nullptr);
        tables[o].reset();
    }
    // Opens one object with its status text; the reason is the table layer's message.
    bool OpenOne(Obj o, int lockMode, const SharedTablesRequest &r, SharedTablesResult &result) {
        Create(o);
        if (r.progress && Kinds[o].statusText)
            r.progress(Kinds[o].statusText);
        // Has to exist before the table's Open runs, since it gathers the boxes shown during its
        // own lifetime.
        ReasonWatch why;
        if (tables[o]->Open(0, lockMode, Kinds[o].index) != 0)
            return true;
        // The failed object stays created and published; the caller decides whether to destroy it,
        // as Open's handling of optional pairs shows.
        result.failedTable = QString::fromLatin1(Kinds[o].name);
        result.reason = why.Reason();
        qCWarning(lcData).noquote() << result.failedTable << "did not open:" << result.reason;
        return false;
    }
};

CatalogueTableSession::CatalogueTableSession() : objects(std::make_unique<Objects>()) {}

// Freeing the members alone would leave the Tab globals dangling and the catalogue's lookups
// filled.
CatalogueTableSession::~CatalogueTableSession() {
    Close();
}

CatalogueTableSession &CatalogueTables() {
    // Never destroyed: the shell closes it before the databases go.
    static auto *session = new CatalogueTableSession;
    return *session;
}

// The caller sets CatalogueTableFlags beforehand. They are set anew for each catalogue, because an
// earlier Open has overwritten them with what it managed to open.
SharedTablesResult CatalogueTableSession::Open(const SharedTablesRequest &r) {
    Close();
    SharedTablesResult result;
    Objects &o = *objects;
    // Which optional tables the catalogue has; opening overwrites their flags.
    const CatalogueTableFlagsState present = CatalogueTableFlags;

    // A dictionary that is present is as binding as a core table: if either object fails, nothing
    // stays open.
    if (present.Has(CatDict)) {
        o.Create(Dict1);
        o.Create(Dict2);
        if (!o.OpenOne(Dict1, r.openMode, r, result)) {
            Close();
            return result;
        }
        const QList<int> &langs = TabDict1->Languages();
        // A dictionary without languages falls back to the single language 0, the same value
        // ForgetCatalogueState leaves for a catalogue with no dictionary.
        SetDataLanguages(langs.isEmpty() ? QList<int>{0} : langs);
        if (!o.OpenOne(Dict2, r.openMode, r, result)) {
            Close();
            return result;
        }
    }

    // Creates the whole run from Fact to Annot before any of it opens, so no core global is null
    // while the others are opening. The loops rely on Obj keeping the core tables contiguous.
    for (int i = Fact; i <= Annot; ++i)
        o.Create(Obj(i));
    if (present.Has(CatSpecial))
        o.Create(UserFields);
    // The remarks take the data languages at construction, so they must come after the dictionary
    // block.
    o.globalRemarks = std::make_unique<TRemarksTable>(TRemarksTable::Global, DataLanguages());
    o.localRemarks = std::make_unique<TRemarksTable>(TRemarksTable::Local, DataLanguages());
    o.revisions = std::make_unique<TRevisionsTable>();
    TabGlobalRemarks = o.globalRemarks.get();
    TabLocalRemarks = o.localRemarks.get();
    TabRevisions = o.revisions.get();
    // Set ahead of the core opens; a failure below goes through Close, which clears it again.
    open = true;

    for (int i = Fact; i <= Annot; ++i) {
        const Obj t = Obj(i);
        if (!o.OpenOne(t, t == Annot ? r.annotationMode : r.openMode, r, result)) {
            Close();
            return result;
        }
        // The local remarks' key length derives from the LREM field of TabPcsSse1, one less than
        // its Size(), so it is set as soon as that table has opened.
        if (t == PcsSse1)
            TabLocalRemarks->SetKeyLength(TRemarksTable::LocalKeyLength(TabPcsSse1->LREM.Size() - 1));
    }

    // The annotations may come from a folder of their own; when its file cannot be had, the table stays
    // closed, as one whose file did not open.
    if (const AnnotationPlace place = r.annotationPlace ? r.annotationPlace() : AnnotationPlace{};
        place.kind != AnnotationPlace::Catalogue) {
        if (r.progress)
            r.progress(Kinds[Annot].statusText);
        // The catalogue's own annotation table has already opened in the loop above and is
        // replaced here.
        o.Destroy(Annot);
        auto table = std::make_unique<TAnnotTable>();
        // A failure here does not fail Open: annotationsOpen turns false and TabAnnot still points
        // at an object, only a closed one.
        result.annotationsOpen = place.kind == AnnotationPlace::Folder && table->Open(place.folder) != 0;
        TabAnnot = table.get();
        // Ownership passes to the array, so Close later treats this table like the others.
        o.tables[Annot] = std::move(table);
    }

    // Optional tables: a failure leaves the table out.
    SharedTablesResult ignored;
    auto openPair = [&](Obj a, Obj b, CatalogueTable flag, bool dropBothOnFailure) {
        // The single & runs both opens even when one fails; with && the second object might never
        // be created. Should TabServDb1 open and TabServDb2 fail, the flag becomes false yet both
        // globals stay non-null, so users must test the flag, not the pointer.
        const bool ok = o.OpenOne(a, r.openMode, r, ignored) & o.OpenOne(b, r.openMode, r, ignored);
        CatalogueTableFlags.present[size_t(flag)] = ok;
        if (!ok && dropBothOnFailure) {
            o.Destroy(a);
            o.Destroy(b);
        }
    };
    auto openOne = [&](Obj a, CatalogueTable flag) {
        const bool ok = o.OpenOne(a, r.openMode, r, ignored);
        CatalogueTableFlags.present[size_t(flag)] = ok;
        if (!ok)
            o.Destroy(a);
    };
    if (present.Has(CatSpecial))
        openOne(UserFields, CatSpecial);
    // The master tables take precedence over the ServDb pair. If the master pair fails, ServDb is
    // not tried instead.
    if (present.Has(CatServMaster))
        openPair(ServMaster, ServLink, CatServMaster, false);
    else if (present.Has(CatServDb))
        openPair(ServDb1, ServDb2, CatServDb, false);
    if (present.Has(CatServMaster))
        CatalogueTableFlags.present[CatServDb] = false; // not opened beside the master table
    if (present.Has(CatInterno))
        openPair(Interno1, Interno2, CatInterno, false);
    if (present.Has(CatSearchSn))
        openPair(SearchSn1, SearchSn2, CatSearchSn, false);
    // The one pair dropped together: if either fails, both TabClient and TabClientTop become null.
    if (present.Has(CatClient))
        openPair(Client, ClientTop, CatClient, true);
    for (auto [t, flag] : {std::pair{AssyModifLog, CatAssyModifLog}, std::pair{AssyPartSn, CatAssyPartSn},
                           std::pair{RecomParts, CatRecomParts}, std::pair{PelIni, CatPelIni}})
        if (present.Has(flag))
            openOne(t, flag);

    // Reached even when optional tables or a folder's annotations failed; earlier returns leave ok
    // unset.
    result.ok = true;
    return result;
}

// May be called repeatedly or with nothing open, since Destroy skips empty slots. Open relies on
// this, calling it first and again on each failure.
void CatalogueTableSession::Close() {
    Objects &o = *objects;
    for (Obj t : CloseOrder)
        o.Destroy(t);
    open = false;
    TabLocalRemarks = nullptr;
    TabGlobalRemarks = nullptr;
    TabRevisions = nullptr;
    o.localRemarks.reset();
    o.globalRemarks.reset();
    o.revisions.reset();
    ForgetCatalogueState();
}

// Visits every name, open or not, so the visitor must accept a null object for a table that is
// absent.
void CatalogueTableSession::ForEachName(
    const std::function<void(const char *name, const TRecTable *object)> &visit) {
    for (const Kind &k : Kinds)
        visit(k.name, k.read());
    visit("TabGlobalRemarks", TabGlobalRemarks);
    visit("TabLocalRemarks", TabLocalRemarks);
    visit("TabRevisions", TabRevisions);
}

// Leaves the flags of the optional tables alone: Open calls Close, and so this, before it reads
// them, and clearing them here would make every optional table look absent.
void ForgetCatalogueState() {
    ClearCatalogueLookups();
    SetDataLanguages({0});
    SerialRecodeFlag = false;
    CatalogueTableFlags.searchSnFiveColumns = false;
    CatalogueTableFlags.searchSnSixColumns = false;
    ForgetPartTextColumns();
}
