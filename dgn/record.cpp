/*
 * Creates, orders and nests the records of the process-wide list, and forwards the facade calls to
 * them. Nesting has no tree of its own: a complex element is a flat run of header, components and
 * an end marker that the header's m_end points to. Move shifts such a run as one block, and
 * LinkComponent builds it by moving a component in front of the marker. A record and its facade
 * delete each other, whichever goes first, by cutting the link back before the second delete.
 */
#include "dgn/record.h"

#include "dgn/enumerator.h"
#include "dgn/geom_records.h"
#include "dgn/internal/element_impl.h"
#include "dgn/internal/enumerator_impl.h"
#include "dgn/internal/record_impl.h"
#include "dgn/internal/record_pool.h"

#include <vector>

namespace dgn {

// CRecord

void *CRecord::operator new(std::size_t size) {
    return pool::Allocate(size);
}

void CRecord::operator delete(void *p) noexcept {
    pool::Free(p);
}

// A new record takes the list's current generation, which undo compares later, and goes to the end
// of the list until it is moved. Without a list it stays unlinked.
CRecord::CRecord() {
    if (CRecdList *list = RecordList()) {
        m_created = list->GetGeneration();
        ToolkitLocker lock;
        list->Link(this, list->Last(), nullptr);
    }
}

// The components go first, while this record is still linked, because the walk over them starts
// here. The facade is detached before it is deleted, so its destructor finds no record and does
// not come back to this one.
CRecord::~CRecord() {
    DeleteComponents();
    if (IRecord *face = m_face) {
        m_face = nullptr;
        face->Detach();
        delete face;
    }
    Unlink();
}

// A null anchor means the end of the list for `after` and the front otherwise. False means nothing
// was moved, since the range is checked before the first Unlink. With A H c E B in the list, where
// E is H's end marker, moving H after B gives A B H c E.
bool CRecord::Move(CRecord *anchor, bool after) {
    CRecdList *list = RecordList();
    if (!list || anchor == this)
        return false;
    ToolkitLocker lock;
    if (!m_end) {
        // A record without a range (cursors, elements being read) moves alone.
        list->Unlink(this);
        CRecord *prev = after ? (anchor ? anchor : list->Last()) : (anchor ? anchor->m_prev : nullptr);
        CRecord *next = after ? (anchor ? anchor->m_next : nullptr) : (anchor ? anchor : list->First());
        list->Link(this, prev, next);
        return true;
    }
    // The record and its range up to the end marker.
    std::vector<CRecord *> block{this};
    for (CRecord *r = m_next; r; r = r->m_next) {
        if (r == anchor)
            return false;
        block.push_back(r);
        if (r == m_end)
            break;
    }
    // The list ran out before the end marker was met, so the block is not a whole range.
    if (block.back() != m_end)
        return false;
    for (CRecord *r : block)
        list->Unlink(r);
    // The neighbours are looked up after unlinking, so they cannot belong to the block. If H c E
    // already ends the list A H c E, Last() now gives A and not the block's own marker.
    CRecord *prev = after ? (anchor ? anchor : list->Last()) : (anchor ? anchor->m_prev : nullptr);
    CRecord *next = after ? (anchor ? anchor->m_next : nullptr) : (anchor ? anchor : list->First());
    for (CRecord *r : block) {
        list->Link(r, prev, next);
        prev = r;
    }
    return true;
}

bool CRecord::InsertAfter(CRecord *other) {
    return Move(other, true);
}
bool CRecord::InsertBefore(CRecord *other) {
    return Move(other, false);
}

void CRecord::Unlink() {
    if (CRecdList *list = RecordList()) {
        ToolkitLocker lock;
        list->Unlink(this);
    }
}

CRecordWalker *CRecord::MakeWalker(CRecordWalker *parent) {
    if (!m_end || !RecordList())
        return nullptr;
    return new CRecordWalker(parent, ComponentsOf{this});
}

IEnumRecords *CRecord::MakeEnum(IEnumRecords *parent) {
    CRecordWalker *walker = MakeWalker(parent ? parent->GetWalker() : nullptr);
    return walker ? new IEnumRecords(walker) : nullptr;
}

void CRecord::DeleteComponents() {
    if (!m_end)
        return;
    // A component is deleted right after the walker returns it, so Next must not depend on the
    // record it handed out last.
    if (CRecordWalker *walker = MakeWalker(nullptr)) {
        while (CRecord *r = walker->Next())
            delete r;
        delete walker;
    }
    CRecord *end = m_end;
    m_end = nullptr;
    delete end;
}

// The first component creates the end marker, which starts at the end of the list like other new
// records and is then moved right behind this one. Components go in front of it, so two calls
// leave H c1 c2 E. The count rises after a successful move, not before.
bool CRecord::LinkComponent(CRecord *component) {
    if (!component || component == this)
        return false;
    if (!m_end) {
        auto *marker = new CMarker(MarkerKind_ComplexEnd, this);
        marker->InsertAfter(this);
        m_end = marker;
    }
    // Refused when the component's range holds this record: no element inside itself.
    if (!component->InsertBefore(m_end))
        return false;
    ++m_componentCount;
    return true;
}

unsigned CRecord::AddComponent(CRecord *component) {
    return LinkComponent(component) ? component->GetType() : 0;
}

// IRecord forwarders

namespace {
// The cast is not checked: the forwarders that use it need a CElement behind the facade. They do
// not test m_impl either, so call none of them on a detached facade.
CElement *Elem(CRecord *impl) {
    return static_cast<CElement *>(impl);
}
} // namespace

void *IRecord::operator new(std::size_t size) {
    return pool::Allocate(size);
}

void IRecord::operator delete(void *p) noexcept {
    pool::Free(p);
}

// The mirror of ~CRecord: DetachFace comes before the delete so that the record's destructor does
// not delete this facade again.
IRecord::~IRecord() {
    if (CRecord *impl = m_impl) {
        m_impl = nullptr;
        impl->DetachFace();
        delete impl;
    }
}

IEnumRecords *IRecord::MakeEnum(IEnumRecords *parent) {
    return m_impl->MakeEnum(parent);
}
// A null `other` moves the record to the end of the list, or to the front in InsertBefore. A
// refused move is not reported here.
void IRecord::InsertAfter(IRecord *other) {
    m_impl->InsertAfter(other ? other->m_impl : nullptr);
}
void IRecord::InsertBefore(IRecord *other) {
    m_impl->InsertBefore(other ? other->m_impl : nullptr);
}
unsigned IRecord::AddComponent(IRecord *component) {
    return component ? m_impl->AddComponent(component->m_impl) : 0;
}
unsigned IRecord::GetType() const {
    return m_impl->GetType();
}
void IRecord::SetDeleted() {
    Elem(m_impl)->SetDeleted();
}
void IRecord::ClearDeleted() {
    Elem(m_impl)->ClearDeleted();
}
void IRecord::SetModified() {
    Elem(m_impl)->SetModified();
}
void IRecord::ClearModified() {
    Elem(m_impl)->ClearModified();
}
void IRecord::SetMarked() {
    Elem(m_impl)->SetMarked();
}
void IRecord::ClearMarked() {
    Elem(m_impl)->ClearMarked();
}
IRecord *IRecord::Clone(bool markSource) {
    CElement *copy = Elem(m_impl)->Clone(markSource);
    return copy ? copy->Face() : nullptr;
}
void IRecord::CountComponents() {
    Elem(m_impl)->CountComponents();
}
void IRecord::Update() {
    Elem(m_impl)->Update();
}
void IRecord::Dump(const DumpCallback &callback) {
    Elem(m_impl)->Dump(callback);
}
int IRecord::GetList() const {
    return Elem(m_impl)->m_list;
}
int IRecord::GetModel() const {
    return Elem(m_impl)->m_model;
}
bool IRecord::IsGraphic() const {
    return Elem(m_impl)->m_flags & ElementFlag_Graphics;
}
int IRecord::GetLevel() const {
    return Elem(m_impl)->m_level;
}
void IRecord::SetLevel(int level) {
    Elem(m_impl)->m_level = level;
}
quint16 IRecord::GetFlags() const {
    return Elem(m_impl)->m_flags;
}
void IRecord::SetFlags(quint16 flags) {
    Elem(m_impl)->SetFlags(flags);
}
bool IRecord::IsHidden() {
    return Elem(m_impl)->IsHidden();
}
void IRecord::GetElementId(ElementId *out) const {
    if (out)
        *out = Elem(m_impl)->m_id;
}
ElementId IRecord::GetElementId() const {
    return Elem(m_impl)->m_id;
}
void IRecord::SetElementId(ElementId id) {
    Elem(m_impl)->m_id = id;
}
ILinkageList *IRecord::GetLinkages() const {
    return Elem(m_impl)->Linkages();
}
const quint8 *IRecord::GetModelInfo() const {
    return Elem(m_impl)->GetModelInfo();
}
double IRecord::GetUorPerStorage() const {
    return Elem(m_impl)->GetUorPerStorage();
}
double IRecord::GetUorPerMaster() const {
    return Elem(m_impl)->GetUorPerMaster();
}

// Converts the caller's point in place through a plain array and returns the same pointer; null
// comes back as null.
GPOINT2 *IRecord::UorToMaster2D(GPOINT2 *point) const {
    if (point) {
        double p[2] = {point->x, point->y};
        Elem(m_impl)->UorToMaster(p, 2);
        *point = GPOINT2{p[0], p[1]};
    }
    return point;
}

GPOINT3 *IRecord::UorToMaster3D(GPOINT3 *point) const {
    if (point) {
        double p[3] = {point->x, point->y, point->z};
        Elem(m_impl)->UorToMaster(p, 3);
        *point = GPOINT3{p[0], p[1], p[2]};
    }
    return point;
}

std::string IRecord::FormatDistance(double distance, const char *prefix) const {
    return Elem(m_impl)->FormatDistance(distance, prefix);
}

std::string IRecord::FormatPoint2D(const GPOINT2 *point, const char *prefix) const {
    if (!point)
        return std::string();
    const double p[2] = {point->x, point->y};
    return Elem(m_impl)->FormatPoint(p, 2, prefix);
}

std::string IRecord::FormatPoint3D(const GPOINT3 *point, const char *prefix) const {
    if (!point)
        return std::string();
    const double p[3] = {point->x, point->y, point->z};
    return Elem(m_impl)->FormatPoint(p, 3, prefix);
}

IDgnFile *IRecord::GetFile() const {
    return Elem(m_impl)->GetFileFace();
}
quint16 IRecord::GetLevelFlags() const {
    return Elem(m_impl)->GetLevelFlags();
}

// IMarker

IMarker *IMarker::Make(IRecord *file, unsigned list, unsigned model) {
    auto *marker = new CMarker(MarkerKind_None, nullptr);
    marker->SetFile(CDgnFileBase::FromRecord(file));
    marker->m_list = qint32(list);
    marker->m_model = qint32(model);
    return static_cast<IMarker *>(marker->Face());
}

int IMarker::GetKind() const {
    return static_cast<CMarker *>(m_impl)->m_kind;
}
void IMarker::SetKind(int kind) {
    static_cast<CMarker *>(m_impl)->m_kind = kind;
}
IRecord *IMarker::GetOwner() const {
    CRecord *owner = static_cast<CMarker *>(m_impl)->m_owner;
    return owner ? owner->Face() : nullptr;
}
void IMarker::SetOwner(IRecord *owner) {
    static_cast<CMarker *>(m_impl)->m_owner = owner ? owner->GetImpl() : nullptr;
}

} // namespace dgn
