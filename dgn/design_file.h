// The design file: a record of the record list that owns a file's elements, models and tables.
#pragma once

#include "dgn/record.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

class QImage;
class QPainter;

namespace dgn {

class CDgnFont;
class IHeader;
class ISymDef;
class IIndex;
class ILevel;
class IModelHdr;
class IStorage;
class ITableHeader;
class IView;
struct GEXTENTS;
struct GPOINT2;
struct GPOINT3;

// Why the last open of a file failed (Loaded when it did not).
enum class DgnOpenStatus {
    Loaded,
    NotTried,          // never opened, or created empty
    NotFound,          // no file at the path
    NotDesignFile,     // neither a version 7 element file nor a compound file with a design header
    StorageUnreadable, // the file or its compound storage cannot be read, or a stream is damaged
    Truncated,         // the data ends inside the design header
    OverLimit,         // a stream or the file is larger than the reader takes
};

class IDgnFile : public IRecord {
public:
    using IRecord::IRecord;
    // The record's unit operations stay callable beside the per-model ones below; on the file they
    // give the units of model 0.
    using IRecord::GetUorPerMaster;
    using IRecord::GetUorPerStorage;
    using IRecord::UorToMaster2D;
    using IRecord::UorToMaster3D;

    // A new, empty design file linked at the end of the record list.
    static IDgnFile *Make();

    // Reads a version 8 file from the caller's storage, which the file takes over.
    bool OpenStorage(IStorage *storage);
    // A compound file is read as version 8, any other file as version 7.
    bool Open(const QString &path);
    // Writes the loaded file as version 8 into the caller's (writable) storage, which the file takes over.
    bool Save(IStorage *storage);
    bool SaveAs(const QString &path);
    // A loaded file from the built-in seeds, named "(work).dgn" when the name is empty.
    bool New(const QString &name, bool is3D);

    bool IsLoaded() const;
    // Why the last Open or OpenStorage failed; Loaded after a successful one.
    DgnOpenStatus GetOpenStatus() const;
    // The last read ended at the memory budget with elements left unread (such a file is not saved).
    bool ReadInPart() const;
    bool Is3D() const;
    quint32 NextElementId();
    bool IsV8() const;
    int GetModelCount() const;
    IModelHdr *NextModel(int *position) const;
    int GetHeaderValue312() const;
    bool IsModel3D(int model) const;
    QByteArray GetModelName(int model) const;
    QByteArray GetModelDescription(int model) const;
    QByteArray GetMasterUnitName(int model) const;
    int GetCurrentModel() const;
    void SetCurrentModel(int model);
    IModelHdr *GetModelHeader(int model) const;
    int GetBkColor(int model) const;
    void GetModelOrigin(int model, double origin[3]) const;
    // In place: (point - model origin) / UORs per master unit; n coordinates (2 or 3).
    void UorToMaster(int model, double *coords, int n) const;
    GPOINT2 *UorToMaster2D(int model, GPOINT2 *point) const;
    GPOINT3 *UorToMaster3D(int model, GPOINT3 *point) const;
    // The extents of the model's displayed elements and reference attachments, measured by an extents
    // device; its empty extents (valid false) when nothing is drawn.
    void GetExtents(int model, GEXTENTS *out) const;
    unsigned SetLevelEntry(unsigned level, ILevel *entry);
    int FindFreeLevel() const;
    ILevel *GetLevelEntry(unsigned level) const;
    ILevel *NextLevelEntry(int *position) const;
    IRecord *FindElement(const ElementId *id) const;
    ITableHeader *FindTableHeader(int level) const;
    // The first shared cell definition of the file, components included, whose name matches
    // ignoring case; null when there is none.
    ISymDef *FindSharedCellDef(const char *name);
    IView *GetView(int model, int viewNumber) const;
    // The name of the file's font table entry of that number; empty when there is none.
    QByteArray GetFontName(int fontNumber) const;
    // The font of that number from the file's font cache, with a reference for the caller to release.
    CDgnFont *GetFont(int fontNumber);
    const QImage *GetThumbnail() const;
    bool DrawThumbnail(QPainter *painter, int x, int y) const;
    QString GetFileName() const;
    double GetUorPerStorage(int model) const;
    double GetUorPerMaster(int model) const;
    int AddRef();
    int Release();
    int AddModel(bool is3D);
    int GetActiveModel() const;
    IHeader *GetHeader() const;
    IIndex *GetElementIndex() const;
    // The 256 red, green, blue triples of the colour table (the first for colour 255), or null.
    const quint8 *GetColorTable() const;
};

} // namespace dgn
