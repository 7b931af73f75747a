/*
 * Holds what elements have in common: the header, linkages, deleted and modified stamps, unit
 * conversion and record dumps. Records form one linear list, where a file or complex header starts
 * a range that an end marker closes, so nesting is a matter of position. A set of live files lets
 * a dying element find out whether its file still exists before touching that file's id index. On
 * reading, CloseComplexRanges turns stored component counts into end markers; on saving,
 * CountComponents goes the other way, from marker to count.
 */
#include "dgn/internal/element_impl.h"

#include "dgn/internal/enumerator_impl.h"

#include <cstdarg>
#include <cstdio>
#include <unordered_set>

namespace dgn {

std::string FormatLine(const char *format, ...) {
    char line[256];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    return n < 0 ? std::string() : std::string(line);
}

namespace {

// The design files alive now: an element may outlive the file it names (a loose record freed
// with the list), and then has no index to leave. Never destroyed, so that records freed late
// still find it.
std::unordered_set<const CDgnFileBase *> &LiveFiles() {
    static auto *files = new std::unordered_set<const CDgnFileBase *>;
    return *files;
}

// The file last found alive: a file closing asks about itself once per record.
const CDgnFileBase *g_lastLive = nullptr;

} // namespace

// CElement

CElement::CElement() : CElement(NoFaceTag{}) {
    InstallFace(new IRecord(this));
}

// m_linkages points at a member of this same object, so the destructor clears it without a delete.
// The tag leaves the face unset for a constructor that installs its own kind.
CElement::CElement(NoFaceTag) : m_linkageStore(this), m_linkages(&m_linkageStore) {}

CElement::~CElement() {
    // A freed element is never found by its id again.
    if (m_file && m_file != this && CDgnFileBase::IsLive(m_file))
        m_file->UnindexElement(quint32(m_id), this);
    // While the element is still whole: a component may look at its owner as it goes.
    DeleteComponents();
    m_linkages = nullptr;
}

// Takes ownership of the face. m_face is null while the old one is detached and deleted, so it
// cannot be reached half destroyed.
void CElement::InstallFace(IRecord *face) {
    if (IRecord *old = m_face) {
        m_face = nullptr;
        old->Detach();
        delete old;
    }
    m_face = face;
}

// When the record given is not a design file, FromRecord yields null and the element stays loose,
// with no file and no new id.
CElement *CElement::SetUpNew(CElement *element, IRecord *file, unsigned list, unsigned model) {
    if (!element)
        return nullptr;
    element->m_list = qint32(list);
    element->m_model = qint32(model);
    element->m_file = CDgnFileBase::FromRecord(file);
    if (element->m_file) {
        element->m_file->AddComponent(element);
        element->m_file->GiveNewId(element, false);
    }
    return element;
}

IDgnFile *CElement::GetFileFace() const {
    return m_file ? m_file->FileFace() : nullptr;
}

// A marker is linked like any component but does not get the complex flag. Returns the component's
// type, or 0 when linking failed.
unsigned CElement::AddComponent(CRecord *component) {
    if (!LinkComponent(component))
        return 0;
    m_flags |= ElementFlag_ComplexHeader;
    if (!component->IsMarker())
        static_cast<CElement *>(component)->m_flags |= ElementFlag_Complex;
    return component->GetType();
}

void CElement::SetDeleted() {
    m_flags |= ElementFlag_Deleted;
    m_hidden = true;
    const CRecdList *list = RecordList();
    m_deleted = list ? list->GetGeneration() : 0;
}

void CElement::ClearDeleted() {
    m_flags &= quint16(~ElementFlag_Deleted);
    m_hidden = false;
    m_deleted = 0xFFFFFFFFu;
}

void CElement::SetModified() {
    m_modified = true;
    const CRecdList *list = RecordList();
    m_modifiedGeneration = list ? list->GetGeneration() : 0;
}

void CElement::ClearModified() {
    m_modified = false;
    m_modifiedGeneration = 0xFFFFFFFFu;
}

// Replaces the whole flag word, then brings m_hidden and the deletion stamp in line with its
// deleted bit. Writing m_flags directly, as CopyTo does, skips that second half.
void CElement::SetFlags(quint16 flags) {
    m_flags = flags;
    if (flags & ElementFlag_Deleted)
        SetDeleted();
    else
        ClearDeleted();
}

void CElement::CopyTo(CElement *target, bool markDeleted) {
    target->m_file = m_file;
    target->m_list = m_list;
    target->m_model = m_model;
    target->m_word0 = m_word0;
    target->m_type = m_type;
    target->m_flags = m_flags;
    target->m_words = m_words;
    target->m_attrOffset = m_attrOffset;
    target->m_level = m_level;
    target->m_id = m_id;
    target->m_word7 = m_word7;
    target->m_word8 = m_word8;
    target->m_linkages->SetRaw(m_linkages->GetRaw(), m_linkages->GetRawSize());
    // After the flags are copied, so the deleted mark falls on the source and not on the copy.
    if (markDeleted)
        SetDeleted();
    target->InsertBefore(this);
}

CElement *CElement::Clone(bool) {
    return nullptr;
}

bool CElement::ReadV8(RawCursor *cursor) {
    const quint8 *start = cursor->pos;
    if (cursor->Remaining() < 36) {
        cursor->Take(36);
        return false;
    }
    m_word0 = ReadLE32(cursor);
    m_type = ReadLE16(cursor);
    m_flags = ReadLE16(cursor);
    m_words = qint32(ReadLE32(cursor));
    m_attrOffset = qint32(ReadLE32(cursor));
    m_level = qint32(ReadLE32(cursor));
    const quint32 idLow = ReadLE32(cursor);
    const quint32 idHigh = ReadLE32(cursor);
    m_id = ElementId(idLow) | (ElementId(idHigh) << 32);
    m_word7 = ReadLE32(cursor);
    m_word8 = ReadLE32(cursor);
    if (m_file)
        m_file->IndexElement(idLow, this);
    // A zero offset means no linkages: set to the size, it makes the range below empty.
    if (m_attrOffset == 0)
        m_attrOffset = m_words;
    // Linkages from the attribute offset to the element's end, within the bytes there are.
    const qint64 available = cursor->end - start;
    // Both lengths are in 16-bit words counted from byte 4. With an attribute offset of 60 and a
    // size of 70, the linkages run from byte 124 to byte 144; if the input ends at byte 130, 6
    // bytes are kept.
    const qint64 from = 4 + 2 * qint64(m_attrOffset);
    const qint64 to = qMin<qint64>(4 + 2 * qint64(m_words), available);
    if (from >= 0 && from < to)
        m_linkages->SetRaw(start + from, int(to - from));
    else
        m_linkages->SetRaw(nullptr, 0);
    return true;
}

bool CElement::ReadV7(RawCursor *cursor) {
    const quint8 *h = cursor->Take(4);
    if (!h)
        return false;
    // Hex bytes 85 03 1A 00 give level 5, the complex flag, type 3 and 26 words. With the skip
    // below, the cursor ends 28 bytes into the record.
    m_level = h[0] & 0x3F;
    if (h[0] & 0x80)
        m_flags |= ElementFlag_Complex;
    m_type = h[1] & 0x7F;
    m_words = h[2] | (h[3] << 8);
    return cursor->Skip(24);
}

// The same 36 bytes in the order ReadV8 takes them. The chain stops at the first failed put, so a
// header may be left partly written.
bool CElement::WriteHeaderV8(RawWriter *cursor) const {
    bool ok = cursor->PutLE32(m_word0) && cursor->PutLE16(m_type) && cursor->PutLE16(m_flags) &&
              cursor->PutLE32(quint32(m_words)) && cursor->PutLE32(quint32(m_attrOffset)) &&
              cursor->PutLE32(quint32(m_level)) && cursor->PutLE64(m_id) && cursor->PutLE32(m_word7) &&
              cursor->PutLE32(m_word8);
    return ok;
}

bool CElement::WriteV8(RawWriter *cursor) {
    return WriteHeaderV8(cursor);
}

void CElement::CountComponents() {
    if (!m_end)
        return;
    // The count is written with the header: it takes only the components written with it.
    const quint32 generation = CurrentGeneration();
    // Nested components count too. A header holding a live cell with two lines and a deleted cell
    // with three gives 3: the live cell and its lines, while NextOnSave steps over the deleted
    // cell's whole range.
    qint32 n = 0;
    for (CRecord *r = NextRecord(); r && r != m_end; r = NextOnSave(r, generation))
        if (WrittenOnSave(r, generation))
            ++n;
    m_componentCount = n;
}

void CElement::Update() {
    CountComponents();
}

CRecordWalker *CElement::MakeLiveWalker(CRecordWalker *parent) {
    CRecordWalker *walker = MakeWalker(parent);
    if (walker)
        walker->m_liveOnly = true;
    return walker;
}

void CElement::DumpElementLines(const DumpCallback &callback) const {
    callback(FormatLine("Element id: %i, level: %i, flags: 0x%04x, list: %i model: %i", int(quint32(m_id)),
                        m_level, unsigned(m_flags), m_list, m_model)
                 .c_str());
    std::string line = FormatLine("nelems=%i, nattribs=%i  ", m_componentCount, m_linkages->Count());
    static const struct {
        quint16 bit;
        const char *name;
    } names[] = {{ElementFlag_Complex, "COMPLEX "},
                 {ElementFlag_ComplexHeader, "CPLXHDR "},
                 {ElementFlag_Graphics, "GRAPHICS "},
                 {ElementFlag_Locked, "LOCKED "},
                 {ElementFlag_NonModel, "NONMODEL "}};
    for (const auto &n : names)
        if (m_flags & n.bit)
            line += n.name;
    callback(line.substr(0, 255).c_str());
}

void CElement::Dump(const DumpCallback &callback) {
    DumpElementLines(callback);
    callback(nullptr);
}

// The file whose units apply: the element's, or the design file itself for the file's own record.
const CDgnFileBase *CElement::UnitFile() const {
    if (m_file)
        return m_file;
    return GetType() == RecordType_DesignFile ? static_cast<const CDgnFileBase *>(this) : nullptr;
}

const quint8 *CElement::GetModelInfo() const {
    const CDgnFileBase *file = UnitFile();
    return file ? file->ModelInfo(m_model) : nullptr;
}

double CElement::GetUorPerStorage() const {
    const CDgnFileBase *file = UnitFile();
    const double v = file ? file->UorPerStorage(m_model) : 1.0;
    return v != 0.0 ? v : 1.0;
}

double CElement::GetUorPerMaster() const {
    const CDgnFileBase *file = UnitFile();
    const double v = file ? file->UorPerMaster(m_model) : 1.0;
    return v != 0.0 ? v : 1.0;
}

// Converts in place, at most three coordinates. With an origin of 1000 and 10000 units per master
// unit, 21000 becomes 2.
void CElement::UorToMaster(double *coords, int n) const {
    double origin[3] = {0, 0, 0};
    if (const CDgnFileBase *file = UnitFile())
        file->ModelOrigin(m_model, origin);
    const double uor = GetUorPerMaster();
    for (int i = 0; i < n && i < 3; ++i)
        coords[i] = (coords[i] - origin[i]) / uor;
}

std::string CElement::FormatDistance(double distance, const char *prefix) const {
    return FormatLine("%s%g", prefix ? prefix : "", distance / GetUorPerMaster());
}

std::string CElement::FormatPoint(const double *coords, int n, const char *prefix) const {
    double p[3] = {coords[0], coords[1], n > 2 ? coords[2] : 0.0};
    UorToMaster(p, n);
    if (n > 2)
        return FormatLine("%s%g,%g,%g", prefix ? prefix : "", p[0], p[1], p[2]);
    return FormatLine("%s%g,%g", prefix ? prefix : "", p[0], p[1]);
}

// CMarker

CMarker::CMarker(int kind, CRecord *owner) : CElement(NoFaceTag{}), m_kind(kind), m_owner(owner) {
    m_type = RecordType_Marker;
    InstallFace(new IMarker(this));
}

// A range and a walker may still point at this marker; both are cleared so that neither follows a
// freed record.
CMarker::~CMarker() {
    if (m_owner && m_owner->EndMarker() == this)
        m_owner->SetEndMarker(nullptr);
    if (m_walker)
        m_walker->m_cursor = nullptr;
}

// CDgnFileBase

CDgnFileBase::CDgnFileBase() : CElement(NoFaceTag{}) {
    m_type = 0;
    // The file is itself a range: its records lie between it and this marker, and AddComponent
    // inserts just before the marker, which keeps them in the order added.
    auto *end = new CMarker(MarkerKind_FileEnd, this);
    end->SetFile(this);
    end->InsertAfter(this);
    m_end = end;
    LiveFiles().insert(this);
}

CDgnFileBase::~CDgnFileBase() {
    // While the file is still in the live set, so that its elements can leave the id index as they
    // are freed.
    DeleteComponents();
    // Otherwise the cached pointer would go on reporting this address as alive.
    if (g_lastLive == this)
        g_lastLive = nullptr;
    LiveFiles().erase(this);
}

// Compares addresses without reading through the pointer, so it may be asked about a file already
// freed.
bool CDgnFileBase::IsLive(const CDgnFileBase *file) {
    if (file && file == g_lastLive)
        return true;
    if (!file || !LiveFiles().count(file))
        return false;
    g_lastLive = file;
    return true;
}

unsigned CDgnFileBase::AddComponent(CRecord *component) {
    if (!component || component == this || !component->InsertBefore(m_end))
        return 0;
    return component->GetType();
}

CDgnFileBase *CDgnFileBase::FromRecord(IRecord *file) {
    return file ? dynamic_cast<CDgnFileBase *>(file->GetImpl()) : nullptr;
}

quint32 CurrentGeneration() {
    const CRecdList *list = RecordList();
    return list ? list->GetGeneration() : 0;
}

bool WrittenOnSave(const CRecord *r, quint32 generation) {
    return !r->IsMarker() && r->IsAliveAt(generation) && static_cast<const CElement *>(r)->HasV8Form();
}

// A dead header takes its components with it: the walk resumes behind its end marker. A dead
// record without a range is left to the caller's WrittenOnSave test.
CRecord *NextOnSave(const CRecord *r, quint32 generation) {
    if (!r->IsMarker() && !r->IsAliveAt(generation) && r->EndMarker())
        return r->EndMarker()->NextRecord();
    return r->NextRecord();
}

// Walks forward, so an outer header is closed before those inside it. An inner marker placed later
// goes directly after its last component, ahead of an outer marker at the same spot, and the
// ranges nest. Headers that already have a marker are passed over.
void CloseComplexRanges(CDgnFileBase *file) {
    if (!file)
        return;
    CRecord *fileEnd = file->EndMarker();
    for (CRecord *r = file->NextRecord(); r && r != fileEnd; r = r->NextRecord()) {
        // The count first: it spares the type's virtual call for almost every record.
        if (r->ComponentCount() == 0 || r->EndMarker() || r->IsMarker())
            continue;
        // Nested elements use up the count as well: a header with count 3, over a cell with count
        // 2 and its two lines, ends after the second line.
        qint32 left = r->ComponentCount();
        CRecord *last = nullptr;
        for (CRecord *s = r->NextRecord(); s && left > 0 && s != fileEnd; s = s->NextRecord()) {
            if (s->IsMarker()) {
                // The end of an enclosing range: the count runs past it.
                if (static_cast<CMarker *>(s)->m_kind == MarkerKind_ComplexEnd)
                    break;
                continue;
            }
            if (--left == 0)
                last = s;
        }
        if (!last) {
            // The count ran past the file or an enclosing range, so the header is left without
            // components rather than with a misplaced marker.
            r->SetComponentCount(0);
            continue;
        }
        auto *owner = static_cast<CElement *>(r);
        auto *marker = new CMarker(MarkerKind_ComplexEnd, r);
        marker->SetFile(owner->File());
        marker->m_list = owner->m_list;
        marker->m_model = owner->m_model;
        marker->InsertAfter(last);
        r->SetEndMarker(marker);
    }
}

} // namespace dgn
