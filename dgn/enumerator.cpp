/*
 * Walks the record list with a cursor that is itself a marker linked into the list, so the
 * position is held by the list and not by a pointer to the last record returned. Next moves the
 * cursor past a record first and tests the filters afterwards, passing over marker records. The
 * public enumerator owns one walker, sets its filters and hands out the faces of the records
 * found. A filter changed between two calls counts from the following Next.
 */
#include "dgn/enumerator.h"

#include "dgn/internal/element_impl.h"
#include "dgn/internal/enumerator_impl.h"

namespace dgn {

CRecordWalker::CRecordWalker(CRecordWalker *parent, CRecord *first, CRecord *last) : m_parent(parent) {
    {
        ToolkitLocker lock;
        CRecdList *list = RecordList();
        m_first = first;
        // Without an explicit end the walk stops at the record that is last now; records appended
        // later lie beyond it.
        m_last = last ? last : (list ? list->Last() : nullptr);
    }
    CopyFilters(parent);
    Position();
}

CRecordWalker::CRecordWalker(CRecordWalker *parent, ComponentsOf range)
    : m_parent(parent), m_owner(range.owner) {
    CopyFilters(parent);
    Position();
}

// Only the filters are inherited; range, position and depth remain the new walker's own.
void CRecordWalker::CopyFilters(const CRecordWalker *parent) {
    if (!parent)
        return;
    m_includeComponents = parent->m_includeComponents;
    m_graphicsOnly = parent->m_graphicsOnly;
    m_skipList0 = parent->m_skipList0;
    m_skipList1 = parent->m_skipList1;
    m_skipList2 = parent->m_skipList2;
    m_skipHidden = parent->m_skipHidden;
    m_primaryClassOnly = parent->m_primaryClassOnly;
    m_liveOnly = parent->m_liveOnly;
    m_model = parent->m_model;
    m_view = parent->m_view;
    m_levelMask = parent->m_levelMask;
}

CRecordWalker::~CRecordWalker() {
    if (m_cursor) {
        m_cursor->m_walker = nullptr;
        delete m_cursor;
    }
}

CRecord *CRecordWalker::Last() const {
    // The end marker is asked for on each call, so components inserted before it are still
    // reached, and null tells Next that the range is gone.
    return m_owner ? m_owner->EndMarker() : m_last;
}

// Cursor before the first record: right after the range's owner, before an explicit first
// record, or at the head of the list.
void CRecordWalker::Position() {
    if (!m_cursor) {
        if (!RecordList())
            return;
        m_cursor = new CMarker(MarkerKind_Cursor, nullptr);
        m_cursor->m_walker = this;
    }
    if (m_owner)
        m_cursor->InsertAfter(m_owner);
    else
        m_cursor->InsertBefore(m_first);
}

void CRecordWalker::Reset() {
    if (m_cursor)
        Position();
    m_done = false;
    m_current = nullptr;
    m_depth = 0;
}

// Next raises m_depth as it enters a complex header, so the header itself reports one less: a
// header at the top gives 0, its components give 1.
int CRecordWalker::Depth() const {
    if (m_current && m_current->EndMarker())
        return m_depth - 1;
    return m_depth;
}

CRecord *CRecordWalker::Next() {
    m_current = nullptr;
    for (;;) {
        if (m_done || !m_cursor)
            return nullptr;
        CRecord *last = Last();
        if (m_owner && !last) { // the range's components are gone
            m_done = true;
            return nullptr;
        }
        CRecord *record = m_cursor->NextRecord();
        if (!record)
            return nullptr;
        CRecord *end = record->EndMarker();
        bool passedLast = record == last;
        const bool gone = m_liveOnly && !record->IsLive();
        // A complex header is jumped whole, to just behind its end marker, when components are not
        // wanted or the header is no longer live. One that merely fails Passes is not jumped, so
        // its components are still visited.
        const bool overRange = end && (!m_includeComponents || gone);
        if (overRange) {
            m_cursor->InsertAfter(end);
            passedLast = passedLast || end == last;
        } else {
            m_cursor->InsertAfter(record);
        }
        // The end of the range is inclusive: the flag stops the next round, while this record can
        // still be returned.
        if (passedLast)
            m_done = true;
        if (end && !overRange)
            ++m_depth;
        const unsigned type = record->GetType();
        if (type == RecordType_Marker) {
            // Leaving a complex undoes the step made at its header. In a component range the owner
            // was never entered, so its end marker arrives at depth 0 and the test keeps the depth
            // from going negative.
            if (m_includeComponents && static_cast<CMarker *>(record)->m_kind == MarkerKind_ComplexEnd &&
                m_depth > 0)
                --m_depth;
            continue;
        }
        if (gone || !Passes(record, type))
            continue;
        m_current = record;
        return record;
    }
}

bool CRecordWalker::Passes(CRecord *record, unsigned type) const {
    auto *element = static_cast<CElement *>(record);
    // Type 100 is exempt from the display, hidden and level tests, but not from those on class,
    // list and model.
    if (type != 100) {
        if (m_graphicsOnly && !element->IsDisplayable())
            return false;
        if (m_skipHidden && element->IsHidden())
            return false;
        if (m_levelMask && !m_levelMask->IsLevelOn(element->m_level))
            return false;
    }
    if (m_primaryClassOnly && element->IsDisplayable() && element->GetClass() != 0)
        return false;
    if ((m_skipList0 && element->m_list == 0) || (m_skipList1 && element->m_list == 1) ||
        (m_skipList2 && element->m_list == 2))
        return false;
    if (m_model != 0x7FFFFFFF && element->m_model != m_model)
        return false;
    return true;
}

// IEnumRecords

IEnumRecords *IEnumRecords::Make(IEnumRecords *parent) {
    return new IEnumRecords(new CRecordWalker(parent ? parent->m_walker : nullptr));
}

IEnumRecords *IEnumRecords::Make(IEnumRecords *parent, IRecord *first, IRecord *last) {
    return new IEnumRecords(new CRecordWalker(parent ? parent->m_walker : nullptr,
                                              first ? first->GetImpl() : nullptr,
                                              last ? last->GetImpl() : nullptr));
}

IEnumRecords::~IEnumRecords() {
    delete m_walker;
}

void IEnumRecords::IncludeComponents() {
    m_walker->m_includeComponents = true;
}
void IEnumRecords::GraphicsOnly() {
    m_walker->m_graphicsOnly = true;
}
bool IEnumRecords::DisplayedGraphicsOnly() {
    m_walker->m_graphicsOnly = true;
    m_walker->m_skipHidden = true;
    return true;
}
void IEnumRecords::SetModel(int model) {
    m_walker->m_model = model;
}
void IEnumRecords::SetView(int view) {
    m_walker->m_view = view;
}
void IEnumRecords::SkipNonModel() {
    m_walker->m_skipList0 = true;
}
void IEnumRecords::SkipGraphic() {
    m_walker->m_skipList1 = true;
}
void IEnumRecords::SkipControl() {
    m_walker->m_skipList2 = true;
}
void IEnumRecords::PrimaryClassOnly() {
    m_walker->m_primaryClassOnly = true;
}
void IEnumRecords::SetLevelMask(IRecord *mask) {
    // The walker borrows the mask and passes the pointer on to walkers made from it, so the mask
    // record must outlive them all.
    m_walker->m_levelMask = mask ? dynamic_cast<const CLevelTest *>(mask->GetImpl()) : nullptr;
}

IRecord *IEnumRecords::Next() {
    CRecord *r = m_walker->Next();
    return r ? r->Face() : nullptr;
}

void IEnumRecords::Reset() {
    m_walker->Reset();
}
int IEnumRecords::GetDepth() const {
    return m_walker->Depth();
}

} // namespace dgn
