// Implementation classes of the graphic element kinds: lines to reference attachments.
#pragma once

#include "dgn/design_file.h"
#include "dgn/draw_device.h"
#include "dgn/elem_arcs.h"
#include "dgn/elem_cells.h"
#include "dgn/elem_lines.h"
#include "dgn/elem_tags.h"
#include "dgn/elem_text.h"
#include "dgn/elem_xref.h"
#include "dgn/internal/element_impl.h"
#include "dgn/internal/enumerator_impl.h"

#include <QByteArray>
#include <type_traits>

namespace dgn {

class IByteArray;
class IDblArray;
class IStg;

// The class a record becomes, chosen from its type (and level for version 7 types 5 and 66);
// an unknown element when the type has no class of its own. Never null.
CElement *MakeGraphicElementV7(int type, int level, bool is3D);
CElement *MakeGraphicElementV8(int type, bool is3D);

// Points, lists and device calls of the 2D and 3D twins.
template <int D> struct Dim;
template <> struct Dim<2> {
    using Point = GPOINT2;
    using Line = GLINE2;
    using List = INList2;
    using Ellipse = GELIP2;
    using Arc = GELA2;
    using Text = GTEXT2;
    using Rotation = double;
};
template <> struct Dim<3> {
    using Point = GPOINT3;
    using Line = GLINE3;
    using List = INList3;
    using Ellipse = GELIP3;
    using Arc = GELA3;
    using Text = GTEXT3;
    using Rotation = QROT;
};

// Element helpers shared by the classes.
namespace elem {
// Attribute offset as given; size = attribute offset + (linkage bytes + 1) / 2.
void SetSizes(CElement *e, qint32 attributeWords);
// Pads the data to the attribute offset, writes the linkages and pads the record to a word. The padding
// begins with the kept bytes (those a read found there, see TailBytes), zeros after them.
bool WriteTail(CElement *e, RawWriter *cursor, const quint8 *recordStart, const QByteArray &kept = {});
// The bytes a class read left between its data (up to the cursor) and the linkages.
QByteArray TailBytes(const CElement *e, const RawCursor &cursor, const quint8 *recordStart);
// Draws the element into a fresh extents device with a null walker.
GEXTENTS MeasureExtents(CGraphicElement *e);
void SetSymbology(CGraphicElement *e, IGDevice *device);
// The text of a string linkage: a leading FF FE 01 00 marks single-byte text, FF FD UTF-16 text
// (taken to single bytes, '?' where none fits); the text ends at its first zero.
QByteArray LinkageText(const CElement *e, int key);
// The string becomes the n bytes (up to a zero byte among them), read no further.
void AssignBytes(IStg *s, const quint8 *bytes, std::size_t n);
// The element of the file with the id, or null.
CElement *FindInFile(CElement *e, ElementId id);

void ReadV7Point(RawCursor *c, GPOINT2 *p);
void ReadV7Point(RawCursor *c, GPOINT3 *p);
void ReadV8Point(RawCursor *c, GPOINT2 *p);
void ReadV8Point(RawCursor *c, GPOINT3 *p);
bool WritePoint(RawWriter *w, const GPOINT2 &p);
bool WritePoint(RawWriter *w, const GPOINT3 &p);
bool WriteQuat(RawWriter *w, const QROT &q);
void ReadV8Quat(RawCursor *c, QROT *q);
void ReadV7Quat(RawCursor *c, QROT *q);
std::string FormatP(const CElement *e, const GPOINT2 &p, const char *prefix);
std::string FormatP(const CElement *e, const GPOINT3 &p, const char *prefix);
void TForm(const TMAT *m, GPOINT2 *p);
void TForm(const TMAT *m, GPOINT3 *p);
void DrawLineString(IGDevice *d, unsigned n, GPOINT2 *p);
void DrawLineString(IGDevice *d, unsigned n, GPOINT3 *p);
INList2 *MakeList(unsigned n, GPOINT2 *);
INList3 *MakeList(unsigned n, GPOINT3 *);
} // namespace elem

template <typename Face, typename Impl> Face *MakeElement(IDgnFile *file, unsigned list, unsigned model) {
    auto *impl = new Impl;
    CElement::SetUpNew(impl, file, list, model);
    return static_cast<Face *>(impl->Face());
}

// ---- lines

template <int D> class CLine : public CGraphicElement {
public:
    CLine();
    bool ReadV7(RawCursor *cursor) override;
    bool ReadV8(RawCursor *cursor) override;
    void Update() override;
    bool WriteV8(RawWriter *cursor) override;
    void Dump(const DumpCallback &callback) override;
    CElement *Clone(bool markSource) override;
    void Draw(CRecordWalker *walker, IGDevice *device) override;
    bool Transform(TMAT *matrix) override;
    bool QueryPoint(int kind, int argument, GPOINT3 *out) override;
    bool GetAssociationPoint(const void *association, GPOINT3 *out) override;

    typename Dim<D>::Line m_geom{};
};

// Line strings (4), shapes (6), curves (11) and point strings (22).
template <int D> class CPointsBase : public CGraphicElement {
public:
    using List = typename Dim<D>::List;
    using Point = typename Dim<D>::Point;
    CPointsBase();
    ~CPointsBase() override;
    unsigned Count() const { return m_points ? m_points->GetCount() : 0; }
    Point *Points() const { return m_points && m_points->GetCount() ? m_points->GetPoint(0) : nullptr; }
    // Replaces the list with n points read from the cursor; false when the record is short.
    bool ReadPointsV7(RawCursor *c, unsigned n);
    bool ReadPointsV8(RawCursor *c, unsigned n);
    bool WritePoints(RawWriter *w) const;
    void DumpNodes(const DumpCallback &callback) const;
    bool Transform(TMAT *matrix) override;
    void CopyPointsTo(CPointsBase *copy) const;

    quint32 m_pointTag = 0;
    List *m_points;
};

template <int D, int Type> class CVertexElement : public CPointsBase<D> {
public:
    CVertexElement();
    bool ReadV7(RawCursor *cursor) override;
    bool ReadV8(RawCursor *cursor) override;
    void Update() override;
    bool WriteV8(RawWriter *cursor) override;
    void Dump(const DumpCallback &callback) override;
    CElement *Clone(bool markSource) override;
    void Draw(CRecordWalker *walker, IGDevice *device) override;
    bool GetAssociationPoint(const void *association, GPOINT3 *out) override;
};

template <int D> class CPointString : public CPointsBase<D> {
public:
    CPointString();
    ~CPointString() override;
    bool ReadV7(RawCursor *cursor) override;
    bool ReadV8(RawCursor *cursor) override;
    void Update() override;
    bool WriteV8(RawWriter *cursor) override;
    void Dump(const DumpCallback &callback) override;
    CElement *Clone(bool markSource) override;
    void Draw(CRecordWalker *walker, IGDevice *device) override;
    bool IsDisjoint() const { return this->m_properties != 0; }

    IDblArray *m_orientations;
};

class CConic : public CGraphicElement {
public:
    CConic();
    ~CConic() override;
    bool ReadV8(RawCursor *cursor) override;
    void Update() override;
    bool WriteV8(RawWriter *cursor) override;
    void Dump(const DumpCallback &callback) override;
    CElement *Clone(bool markSource) override;
    void Draw(CRecordWalker *walker, IGDevice *device) override { DrawComponents(walker, device); }
    bool Transform(TMAT *matrix) override {
        TransformComponents(matrix);
        return true;
    }

    IByteArray *m_raw;
};

// Complex chain (12) and complex shape (14).
template <int Type> class CComplex : public CGraphicElement {
public:
    CComplex();
    bool ReadV7(RawCursor *cursor) override;
    bool ReadV8(RawCursor *cursor) override;
    void Update() override;
    bool WriteV8(RawWriter *cursor) override;
    void Dump(const DumpCallback &callback) override;
    CElement *Clone(bool markSource) override;
    void Draw(CRecordWalker *walker, IGDevice *device) override;
    bool Transform(TMAT *matrix) override {
        TransformComponents(matrix);
        return true;
    }

    quint32 m_headerValue = 0;
};

class CCone3 : public CGraphicElement {
public:
    CCone3();
    bool ReadV7(RawCursor *cursor) override;
    bool ReadV8(RawCursor *cursor) override;
    void Update() override;
    bool WriteV8(RawWriter *cursor) override;
    void Dump(const DumpCallback &callback) override;
    CElement *Clone(bool markSource) override;
    void Draw(CRecordWalker *walker, IGDevice *device) override;
    bool Transform(TMAT *matrix) override;

    ConeData m_cone{};
};

// ---- arcs

// Ellipses (Arc false) and elliptical arcs (Arc true).
template <int D, bool IsArc> class CConicArc : public CGraphicElement {
public:
    using Geometry = std::conditional_t<IsArc, typename Dim<D>::Arc, typename Dim<D>::Ellipse>;
    CConicArc();
    bool ReadV7(RawCursor *cursor) override;
    bool ReadV8(RawCursor *cursor) override;
    void Update() override;
    bool WriteV8(RawWriter *cursor) override;
    void Dump(const DumpCallback &callback) override;
    CElement *Clone(bool markSource) override;
    void Draw(CRecordWalker *walker, IGDevice *device) override;
    bool Transform(TMAT *matrix) override;
    bool GetAssociationPoint(const void *association, GPOINT3 *out) override;

    Geometry m_geom{};
};

// ---- text

template <int D> class CText : public CGraphicElement {
public:
    CText();
    ~CText() override;
    bool ReadV7(RawCursor *cursor) override;
    bool ReadV8(RawCursor *cursor) override;
    void Update() override;
    bool WriteV8(RawWriter *cursor) override;
    void Dump(const DumpCallback &callback) override;
    CElement *Clone(bool markSource) override;
    void Draw(CRecordWalker *walker, IGDevice *device) override;
    bool Transform(TMAT *matrix) override;
    bool IsBlank();
    double MeasureLength();
    void GetUserOrigin(IGDevice *context, typename Dim<D>::Point *out);
    void SetUserOrigin(IGDevice *context, const typename Dim<D>::Point *point);
    void FindTextAttributes() { m_geom.textAttributes = m_linkages->Find(0x80D4); }

    typename Dim<D>::Text m_geom{};
    IStg *m_text;
    int m_markerCount = 0;
    quint16 m_marker[2] = {0, 0};
    QByteArray m_enterData;
    // As a version 8 read found them: the stored length and height, written back while the text and its
    // geometry are as read (a font of ours measures otherwise), and the bytes up to the linkages.
    struct AsRead {
        bool held = false;
        double length = 0, height = 0;
        typename Dim<D>::Text geom{};
        QByteArray text, tail;
    } m_read;
};

template <int D> class CTextNode : public CGraphicElement {
public:
    using Data = std::conditional_t<D == 2, TextNodeData2, TextNodeData3>;
    CTextNode();
    bool ReadV8(RawCursor *cursor) override;
    void Update() override;
    bool WriteV8(RawWriter *cursor) override;
    void Dump(const DumpCallback &callback) override;
    CElement *Clone(bool markSource) override;
    void Draw(CRecordWalker *walker, IGDevice *device) override { DrawComponents(walker, device); }
    bool Transform(TMAT *matrix) override;

    Data m_node;
};

// ---- cells

template <int D> class CCellHdr : public CGraphicElement {
public:
    using Data = std::conditional_t<D == 2, CellData2, CellData3>;
    CCellHdr();
    ~CCellHdr() override;
    bool ReadV7(RawCursor *cursor) override;
    bool ReadV8(RawCursor *cursor) override;
    void Update() override;
    bool WriteV8(RawWriter *cursor) override;
    void Dump(const DumpCallback &callback) override;
    CElement *Clone(bool markSource) override;
    void Draw(CRecordWalker *walker, IGDevice *device) override;
    bool Transform(TMAT *matrix) override {
        TransformComponents(matrix);
        return true;
    }
    bool QueryPoint(int kind, int argument, GPOINT3 *out) override;
    void ComputeBox();

    Data m_cell;
    IStg *m_name;
};

// Fields shared by shared cell definitions and instances.
struct SharedCellData {
    quint16 cellClass = 0;
    quint16 cellWord = 0xFFFF;
    GEXTENTS box{0, 0, 0, 0, 0, 0, false};
    TMAT placement{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
};

class CSharedCell : public CGraphicElement {
public:
    CSharedCell();
    ~CSharedCell() override;
    bool ReadSharedV7(RawCursor *cursor);
    bool ReadSharedV8(RawCursor *cursor);
    bool WriteShared(RawWriter *cursor);
    bool QueryPoint(int kind, int argument, GPOINT3 *out) override;
    void GetOrigin(GPOINT3 *out) const;
    void CopySharedTo(CSharedCell *copy) const;

    SharedCellData m_shared;
    IStg *m_name;
    quint32 m_v7Value = 0;
};

class CSymDef : public CSharedCell {
public:
    CSymDef();
    ~CSymDef() override;
    bool ReadV7(RawCursor *cursor) override;
    bool ReadV8(RawCursor *cursor) override;
    void Update() override;
    bool WriteV8(RawWriter *cursor) override;
    void Dump(const DumpCallback &callback) override;
    CElement *Clone(bool markSource) override;
    void Draw(CRecordWalker *walker, IGDevice *device) override;
    bool Transform(TMAT *matrix) override {
        TransformComponents(matrix);
        return true;
    }
    GEXTENTS *ComputeBox();

    IStg *m_description;
};

class CSymRef : public CSharedCell {
public:
    CSymRef();
    bool ReadV7(RawCursor *cursor) override;
    bool ReadV8(RawCursor *cursor) override;
    void Update() override;
    bool WriteV8(RawWriter *cursor) override;
    void Dump(const DumpCallback &callback) override;
    CElement *Clone(bool markSource) override;
    void Draw(CRecordWalker *walker, IGDevice *device) override;
    bool Transform(TMAT *matrix) override;
    GEXTENTS *ComputeBox();
    CSymDef *Resolve();

    // The definition is found again at each use (by id, else by name): a deleted one is not drawn and
    // a purged one never touched.
    ElementId m_definitionId = 0;
};

// ---- tags

template <int D> class CTag : public CGraphicElement {
public:
    CTag();
    ~CTag() override;
    bool ReadV7(RawCursor *cursor) override;
    bool ReadV8(RawCursor *cursor) override;
    void Update() override;
    bool WriteV8(RawWriter *cursor) override;
    void Dump(const DumpCallback &callback) override;
    CElement *Clone(bool markSource) override;
    void Draw(CRecordWalker *walker, IGDevice *device) override;
    bool Transform(TMAT *matrix) override;
    const char *GetValueText();
    // The ids of the set and the element from the linkages (a version 7 record's when it has none).
    void ResolveLinks();
    // Found by id at each use: null once deleted, undone or purged.
    CElement *TagSet();
    CElement *Target();
    // An associative tag read before its element stands on the element's point once the whole file is
    // read; one whose element is not there stays undrawn and is made invisible.
    void PlaceOnTarget();
    void SetLinks(ElementId setId, ElementId targetId);
    void MakeText(typename Dim<D>::Text *out, const char *value);

    TagData m_tag;
    ElementId m_setId = 0;
    ElementId m_targetId = 0;
    bool m_displayable = true;
    qint16 m_short = 0;
    qint32 m_long = 0;
    double m_double = 0;
    IStg *m_text;
    IByteArray *m_binary = nullptr;
    // The bytes a version 8 record holds after the value, up to its linkages, written back after it.
    QByteArray m_tail;
};

// ---- reference attachments

class CXRef : public CGraphicElement {
public:
    CXRef();
    ~CXRef() override;
    bool ReadV7(RawCursor *cursor) override;
    bool ReadV8(RawCursor *cursor) override;
    void Update() override;
    bool WriteV8(RawWriter *cursor) override;
    void Dump(const DumpCallback &callback) override;
    CElement *Clone(bool markSource) override;
    void Draw(CRecordWalker *walker, IGDevice *device) override;
    bool IsHidden() override { return false; }
    void Resolve();
    IDgnFile *GetAttachedFile();
    bool BeginDraw(IGDevice *device);
    int EndDraw(IGDevice *device);
    int SetFileName(const char *name);
    CElement *ViewLevelMask(int view) const;
    void ReleaseAttached();

    enum { NotTried, Attached, Failed };
    // Bytes 36 to 372 of the version 8 record, fields decoded from it on demand.
    quint8 m_data[336];
    IStg *m_fileName;
    bool m_nameIsSpec = false;
    IStg *m_modelName;
    INList2 *m_clip;
    int m_state = NotTried;
    IDgnFile *m_attached = nullptr;
    bool m_ownFile = false;
    char m_resolved[260] = {};
};

} // namespace dgn
