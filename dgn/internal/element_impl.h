// Element base, markers, the design file's services, the graphic element base and the
// element kept as bytes when its type has no class.
#pragma once

#include "dgn/element.h"
#include "dgn/internal/record_impl.h"
#include "dgn/linkage.h"
#include "dgn/raw_fields.h"

#include <QByteArray>
#include <string>

namespace dgn {

class CDgnFileBase;
class CRecordWalker;
class IGDevice;
struct GEXTENTS;
struct TMAT;

// printf into a line of at most 255 characters.
std::string FormatLine(const char *format, ...) __attribute__((format(printf, 1, 2)));

// Passed by classes that install a facade of their own.
struct NoFaceTag {};

class CElement : public CRecord {
public:
    CElement();
    explicit CElement(NoFaceTag);
    ~CElement() override;

    unsigned GetType() const override { return m_type; }
    unsigned AddComponent(CRecord *component) override;

    virtual void SetDeleted();
    virtual void ClearDeleted();
    virtual void SetModified();
    virtual void ClearModified();
    void SetMarked() { m_marked = 1; }
    void ClearMarked() { m_marked = 0; }
    // Copies file, list, model, the header words and the linkages into the target, links the
    // target right before this record and marks this one deleted when asked.
    virtual void CopyTo(CElement *target, bool markDeleted);
    virtual CElement *Clone(bool markSource);
    // Element header of 36 bytes at the cursor (the record's first byte; the cursor's end is
    // the record's end); linkages read from the attribute offset. False when truncated.
    virtual bool ReadV8(RawCursor *cursor);
    // Version 7 header of 4 bytes and the 24-byte range: the cursor moves by 28.
    virtual bool ReadV7(RawCursor *cursor);
    // Counts the components a save writes (see WrittenOnSave).
    virtual void CountComponents();
    // Walker over the components alive now, with the parent's filters: a deleted component, and its
    // own components with it, is passed over. What an element draws, measures or builds itself from
    // is walked so; null without components.
    CRecordWalker *MakeLiveWalker(CRecordWalker *parent);
    virtual void Update();
    virtual bool WriteV8(RawWriter *cursor);
    // False for a record whose WriteV8 writes nothing.
    virtual bool HasV8Form() const { return true; }
    virtual void Dump(const DumpCallback &callback);
    int GetList() const { return m_list; }
    int GetModel() const { return m_model; }
    virtual bool IsDisplayable() const { return false; }
    virtual bool IsHidden() { return true; }
    virtual int GetClass() const { return 0; }
    const quint8 *GetModelInfo() const;
    double GetUorPerStorage() const;
    double GetUorPerMaster() const;
    const CDgnFileBase *UnitFile() const;
    void UorToMaster(double *coords, int n) const;
    std::string FormatDistance(double distance, const char *prefix) const;
    std::string FormatPoint(const double *coords, int n, const char *prefix) const;
    virtual quint16 GetLevelFlags() const { return 0; }
    virtual void SetFlags(quint16 flags);

    // The element lines of every dump: id, level, flags, list, model; counts and flag names.
    void DumpElementLines(const DumpCallback &callback) const;
    // The 36-byte header, unchanged fields as read; the cursor moves by 36.
    bool WriteHeaderV8(RawWriter *cursor) const;

    // The common steps of every element class's Make: list, model and file set, appended as
    // the file's last record, given the file's next element id. Returns the element.
    static CElement *SetUpNew(CElement *element, IRecord *file, unsigned list, unsigned model);
    // Deletes a facade already installed.
    void InstallFace(IRecord *face);
    CDgnFileBase *File() const { return m_file; }
    void SetFile(CDgnFileBase *file) { m_file = file; }
    IDgnFile *GetFileFace() const;
    ILinkageList *Linkages() const { return m_linkages; }

    quint32 m_word0 = 0;
    quint16 m_type = 0;
    quint16 m_flags = ElementFlag_New;
    qint32 m_words = 20;
    qint32 m_attrOffset = 20;
    qint32 m_level = 0;
    ElementId m_id = 0;
    quint32 m_word7 = 0;
    quint32 m_word8 = 0;
    qint32 m_list = 0;
    qint32 m_model = 0;

protected:
    CDgnFileBase *m_file = nullptr;
    ILinkageList m_linkageStore; // held in the element: one allocation less per element read
    ILinkageList *m_linkages;
};

class CMarker : public CElement {
public:
    CMarker(int kind = MarkerKind_None, CRecord *owner = nullptr);
    ~CMarker() override;
    unsigned GetType() const override { return RecordType_Marker; }
    bool WriteV8(RawWriter *) override { return true; }
    bool HasV8Form() const override { return false; }

    int m_kind;
    CRecord *m_owner;
    // The walker a cursor (kind 3) belongs to; told when the cursor goes first.
    CRecordWalker *m_walker = nullptr;
};

// What the element base needs of its design file. The design file class implements it;
// its end marker (kind 1) is made here and closes the file's record range.
class CDgnFileBase : public CElement {
public:
    CDgnFileBase();
    // The records go while this is still a design file base, so that they can leave the index.
    ~CDgnFileBase() override;
    unsigned GetType() const override { return RecordType_DesignFile; }
    // Appends a record as the file's last, before the end marker.
    unsigned AddComponent(CRecord *component) override;

    virtual IDgnFile *FileFace() const = 0;
    virtual const char *FileName() const = 0;
    virtual bool IsV8() const = 0;
    virtual bool Is3D() const = 0;
    virtual quint32 NextElementId() = 0;
    virtual void IndexElement(quint32 id, CElement *element) = 0;
    // A record made in this file takes the next id (and the index's entry when asked). While a file is
    // read, the ids of the records still to come are not known: the record then has none until the read
    // ends.
    virtual void GiveNewId(CElement *element, bool indexed) {
        element->m_id = NextElementId();
        if (indexed)
            IndexElement(quint32(element->m_id), element);
    }
    // An element going away leaves the index when it is the one indexed under its id.
    virtual void UnindexElement(quint32 id, CElement *element) {
        Q_UNUSED(id)
        Q_UNUSED(element)
    }
    // The level's table entry: its attribute word and symbology; null without entry.
    virtual const DgnSymbology *LevelEntry(int level, quint16 *attributes) const = 0;
    virtual const quint8 *ModelInfo(int model) const = 0;
    virtual double UorPerStorage(int model) const = 0;
    virtual double UorPerMaster(int model) const = 0;
    virtual void ModelOrigin(int model, double origin[3]) const = 0;

    static CDgnFileBase *FromRecord(IRecord *file);
    // False once the file is gone: a record may outlive the file it names.
    static bool IsLive(const CDgnFileBase *file);
};

// Links each complex header whose components follow it as a bare count: a kind 2 marker
// goes after its last component; a count that runs past the range becomes 0.
void CloseComplexRanges(CDgnFileBase *file);

// What a save writes: the elements alive at the generation that have a version 8 form. A record not
// alive then is left out with its whole range, so a complex header counts only what is written.
bool WrittenOnSave(const CRecord *r, quint32 generation);
// The record after r in a walk of what a save writes: past the range of a record not alive then.
CRecord *NextOnSave(const CRecord *r, quint32 generation);
// The list's current generation, 0 without a list.
quint32 CurrentGeneration();

class CGraphicElement : public CElement {
public:
    CGraphicElement();
    explicit CGraphicElement(NoFaceTag);
    ~CGraphicElement() override;

    // Element header and the 72-byte graphic part; the cursor ends at 108.
    bool ReadV8(RawCursor *cursor) override;
    // Linkages, then the graphic part of a version 7 record; the cursor ends at 36.
    bool ReadV7(RawCursor *cursor) override;
    bool WriteV8(RawWriter *cursor) override;
    void Dump(const DumpCallback &callback) override;
    bool IsDisplayable() const override { return true; }
    bool IsHidden() override;
    int GetClass() const override { return m_properties & 0x000F; }
    quint16 GetLevelFlags() const override;

    virtual void Draw(CRecordWalker *walker, IGDevice *device);
    virtual bool Transform(TMAT *matrix);
    virtual bool QueryPoint(int kind, int argument, GPOINT3 *out);
    virtual bool GetAssociationPoint(const void *association, GPOINT3 *out);
    const DgnSymbology *GetLevelSymbology() const;
    // Measured by drawing into a fresh extents device; false when nothing was drawn.
    bool GetExtents(GEXTENTS *out);
    // The stored range from the measured extents; left as it was when nothing was drawn.
    void ComputeRange();
    void Update() override;
    void SetClass(int elementClass) {
        m_properties = quint16((m_properties & ~0x000F) | (elementClass & 0x000F));
    }
    void Clear3D() { m_properties &= quint16(~Prop_3D); }
    void Set3D() { m_properties |= Prop_3D; }
    bool Is3D() const { return m_properties & Prop_3D; }

    // Version 7 linkages: when the stored properties say attributes are present, the bytes
    // from the attribute index to the record's end replace the linkages and give the id.
    void ReadV7Linkages(const RawCursor &record);
    bool ReadV7Graphic(RawCursor *cursor);
    bool ReadV8Graphic(RawCursor *cursor);
    bool WriteV8Graphic(RawWriter *cursor) const;
    void DumpGraphicLines(const DumpCallback &callback) const;
    void LoadFillInfo();
    void DrawComponents(CRecordWalker *walker, IGDevice *device);
    void TransformComponents(TMAT *matrix);
    void CopyGraphicTo(CGraphicElement *target) const;
    // The common part of every Clone: header, linkages and graphic fields copied, the copy
    // linked right after this element, the source marked modified when asked.
    void FinishClone(CGraphicElement *copy, bool markSource);

    IFillInfo *FillInfo() const { return m_fill; }
    // Takes ownership; the previous fill information is deleted.
    void SetFillInfo(IFillInfo *fill);

    quint32 m_graphicGroup = 0;
    quint32 m_graphicAttr = 0x8000;
    quint16 m_properties = 0;
    quint16 m_propExtra = 0;
    qint32 m_style = 0;
    qint32 m_weight = 0;
    qint32 m_color = qint32(Color_BYLEVEL);
    DgnRange m_range;

protected:
    IFillInfo *m_fill = nullptr;
};

class CUnknownElement : public CGraphicElement {
public:
    CUnknownElement();
    bool ReadV8(RawCursor *cursor) override;
    bool ReadV7(RawCursor *cursor) override;
    bool WriteV8(RawWriter *cursor) override;
    bool HasV8Form() const override;
    void Dump(const DumpCallback &callback) override;
    CElement *Clone(bool markSource) override;

    QByteArray m_bytes;
    bool m_fromV7 = false;
};

} // namespace dgn
