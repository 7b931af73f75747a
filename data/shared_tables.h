// The open catalogue's shared table objects: owned here, opened and closed in their fixed orders, and
// published through the process-wide names that every subsystem reads.
#pragma once

#include <QString>

#include <functional>
#include <memory>

class TRecTable;
class TDbTable;
class TDictTable;
class TManufTable;
class TPartTable;
class TAssyTable;
class TProductTable;
class TDrawingTable;
class TXrefTable;
class TPartSetTable;
class TAssyPartTable;
class TAssyAssyTable;
class TAssyDrawTable;
class TNoteTable;
class TAssyNoteTable;
class TAnnotTable;
class TUserFieldTable;
class TServMasterTable;
class TServLinkTable;
class TServDbTable;
class TInternoTable;
class TSerialSearchTable;
class TClientTable;
class TClientTopTable;
class TAssyModifLogTable;
class TAssyPartSnTable;
class TRecomPartsTable;
class TPelIniTable;
class TRemarksTable;
class TRevisionsTable;

// The process-wide names: null while their object does not exist. Only the session sets them in the
// program; a test may point one at a table of its own.
extern TDictTable *TabDict1, *TabDict2;
extern TManufTable *TabFact;
extern TPartTable *TabPcs1, *TabPcs2;
extern TAssyTable *TabSse1, *TabSse2;
extern TProductTable *TabProduct1, *TabProduct2;
extern TDrawingTable *TabDrawing;
extern TXrefTable *TabXref;
extern TPartSetTable *TabSets1, *TabSets2, *TabSets3;
extern TAssyPartTable *TabPcsSse1, *TabPcsSse2;
extern TAssyAssyTable *TabSseSse1, *TabSseSse2;
extern TAssyDrawTable *TabSseDraw;
extern TNoteTable *TabNotes;
extern TAssyNoteTable *TabSseNote;
extern TAnnotTable *TabAnnot;
extern TUserFieldTable *TabUserFields;
extern TServMasterTable *TabServMaster;
extern TServLinkTable *TabServLink;
extern TServDbTable *TabServDb1, *TabServDb2;
extern TInternoTable *TabInterno1, *TabInterno2;
extern TSerialSearchTable *TabSearchSn1, *TabSearchSn2;
extern TClientTable *TabClient;
extern TClientTopTable *TabClientTop;
extern TAssyModifLogTable *TabAssyModifLog;
extern TAssyPartSnTable *TabAssyPartSn;
extern TRecomPartsTable *TabRecomParts;
extern TPelIniTable *TabPelIni;
extern TRemarksTable *TabGlobalRemarks, *TabLocalRemarks;
extern TRevisionsTable *TabRevisions;

// Where the annotations are kept: the catalogue's own ANNOT table, or "ANNOT.MDB" of a folder of their own.
// Unavailable: they are kept in a folder of their own whose "ANNOT.MDB" cannot be had (the caller has said
// why); no annotation is read or written then, least of all into the catalogue's table, which the users of
// that folder never see and a catalogue update replaces.
struct AnnotationPlace {
    enum Kind { Catalogue, Folder, Unavailable } kind = Catalogue;
    QString folder; // with Folder
};

// What opening the shared tables needs from its caller.
struct SharedTablesRequest {
    int openMode = 1;       // lock mode of every catalogue table
    int annotationMode = 0; // lock mode of the annotation table
    // Receives the status text number before each table with one.
    std::function<void(int textId)> progress;
    // Asked once the core tables are open: where the annotations are kept (the catalogue's own table when
    // unset).
    std::function<AnnotationPlace()> annotationPlace;
};

struct SharedTablesResult {
    bool ok = false;
    QString failedTable; // the object that did not open, by its process-wide name
    QString reason;      // the table layer's message, or what else stopped the open
    bool annotationsOpen = true;
};

class CatalogueTableSession {
public:
    CatalogueTableSession();
    ~CatalogueTableSession();
    CatalogueTableSession(const CatalogueTableSession &) = delete;
    CatalogueTableSession &operator=(const CatalogueTableSession &) = delete;

    // Creates and opens every shared table object of the open catalogue (OpenCatalogue first). A
    // dictionary failure returns at once; any later core failure closes what was opened; optional
    // tables that fail are left out and their flags cleared.
    SharedTablesResult Open(const SharedTablesRequest &request);
    // Closes and deletes every object in closing order, clears every name and forgets what the
    // catalogue left behind in the lookups and the parts list.
    void Close();
    bool IsOpen() const { return open; }

    // Every process-wide name with its current object (null when absent), in opening order; the
    // memory tables last.
    static void ForEachName(const std::function<void(const char *name, const TRecTable *object)> &visit);

private:
    struct Objects;
    std::unique_ptr<Objects> objects;
    bool open = false;
};

// The one session of the process.
CatalogueTableSession &CatalogueTables();

// Forgets every per-catalogue value outside the table objects: the dictionary lookups and data
// languages, the serial recode flag and the five/six-column serial-search flags, the cached text
// columns of the parts list. Called on closing the tables and on opening or closing a catalogue.
void ForgetCatalogueState();
