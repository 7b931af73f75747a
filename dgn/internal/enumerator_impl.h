// The filtered record walker behind IEnumRecords.
#pragma once

#include <QtGlobal>

namespace dgn {

class CRecord;
class CMarker;

// Implemented by level mask records: whether a level is on.
class CLevelTest {
public:
    virtual ~CLevelTest() = default;
    virtual bool IsLevelOn(int level) const = 0;
};

// The range of a record: its components up to its end marker.
struct ComponentsOf {
    CRecord *owner;
};

// Moves a cursor marker through the list, so records may be added or removed around it.
class CRecordWalker {
public:
    // From `first` to `last` inclusive; from the head of the list and up to the list's last
    // record at creation when null.
    explicit CRecordWalker(CRecordWalker *parent, CRecord *first = nullptr, CRecord *last = nullptr);
    // Over a record's range, found again at each reset, so its components may change.
    CRecordWalker(CRecordWalker *parent, ComponentsOf range);
    virtual ~CRecordWalker();
    CRecordWalker(const CRecordWalker &) = delete;
    CRecordWalker &operator=(const CRecordWalker &) = delete;

    virtual CRecord *Next();
    virtual void Reset();
    virtual int Depth() const;

    CRecord *Current() const { return m_current; }
    CRecord *Last() const;

    CRecord *m_last = nullptr;
    CMarker *m_cursor = nullptr;
    CRecord *m_current = nullptr;
    CRecord *m_first = nullptr;
    int m_depth = 0;
    bool m_done = false;
    bool m_includeComponents = false;
    bool m_graphicsOnly = false;
    bool m_skipList0 = false;
    bool m_skipList1 = false;
    bool m_skipList2 = false;
    bool m_skipHidden = false;
    bool m_primaryClassOnly = false;
    // Records not alive at the current generation (deleted, or undone) are passed over with their ranges.
    bool m_liveOnly = false;
    int m_model = 0x7FFFFFFF;
    int m_view = -1;
    CRecordWalker *m_parent = nullptr;
    const CLevelTest *m_levelMask = nullptr;
    CRecord *m_owner = nullptr;

private:
    void CopyFilters(const CRecordWalker *parent);
    void Position();
    bool Passes(CRecord *record, unsigned type) const;
};

} // namespace dgn
