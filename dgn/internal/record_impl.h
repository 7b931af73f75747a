// Record base, the record list and the toolkit lock.
#pragma once

#include "dgn/record.h"
#include "dgn/toolkit.h"

namespace dgn {

class CRecordWalker;
class IEnumRecords;

// Whether the toolkit was ever started thread-safe: records are then made and freed in several threads.
bool ToolkitThreadSafe();

// Held while a record is linked or unlinked, only when the toolkit was started thread-safe.
class ToolkitLocker {
public:
    ToolkitLocker();
    ~ToolkitLocker();
    ToolkitLocker(const ToolkitLocker &) = delete;
    ToolkitLocker &operator=(const ToolkitLocker &) = delete;

private:
    bool m_locked;
};

// A record of the process-wide list. A new record is linked at the list's end at once.
class CRecord {
public:
    CRecord();
    // Deletes the components and end marker, then the facade, then unlinks.
    virtual ~CRecord();
    CRecord(const CRecord &) = delete;
    CRecord &operator=(const CRecord &) = delete;
    // Records come from a pool: a file's records are made and freed by the ten thousand.
    static void *operator new(std::size_t size);
    static void operator delete(void *p) noexcept;

    // A record with components moves with its whole range; false when `other` lies inside
    // that range (nothing moves then).
    virtual bool InsertAfter(CRecord *other);  // null: at the tail
    virtual bool InsertBefore(CRecord *other); // null: at the head
    virtual void Unlink();
    // Walker over the component range, filters copied from the parent; null without range.
    virtual CRecordWalker *MakeWalker(CRecordWalker *parent);
    virtual IEnumRecords *MakeEnum(IEnumRecords *parent);
    virtual void DeleteComponents();
    virtual unsigned AddComponent(CRecord *component);
    virtual unsigned GetType() const = 0;

    IRecord *Face() const { return m_face; }
    void SetFace(IRecord *face) { m_face = face; }
    void DetachFace() { m_face = nullptr; }
    CRecord *Prev() const { return m_prev; }
    CRecord *NextRecord() const { return m_next; }
    CRecord *EndMarker() const { return m_end; }
    void SetEndMarker(CRecord *marker) { m_end = marker; }
    qint32 ComponentCount() const { return m_componentCount; }
    void SetComponentCount(qint32 count) { m_componentCount = count; }
    bool IsMarker() const { return GetType() == RecordType_Marker; }
    bool IsAliveAt(quint32 generation) const { return m_created <= generation && generation < m_deleted; }
    // The one test of whether a record counts now: made, not deleted and not undone at the list's step.
    // A purged record is freed, so nothing may hold it: find it again by id (or name) through the file.
    bool IsLive() const;

    quint32 m_created = 0;
    quint32 m_deleted = 0xFFFFFFFFu;
    bool m_hidden = false;
    bool m_modified = true;
    quint32 m_modifiedGeneration = 0xFFFFFFFFu;
    quint8 m_marked = 1;

protected:
    // Links the component last in this record's range and counts it.
    bool LinkComponent(CRecord *component);

    IRecord *m_face = nullptr;
    CRecord *m_prev = nullptr;
    CRecord *m_next = nullptr;
    CRecord *m_end = nullptr;
    qint32 m_componentCount = 0;

private:
    friend class CRecdList;
    bool Move(CRecord *anchor, bool after);
    bool m_linked = false;
};

class CRecdList : public IRecdList {
public:
    CRecdList() = default;
    ~CRecdList() override;

    quint32 GetGeneration() const override { return m_generation; }
    quint32 BeginStep() override;
    void Undo() override;
    void Redo() override;
    void RedoAll() override;
    void UndoRedo() override;
    void Purge() override;
    void RefreshVisibility() override;
    quint32 Commit() override;

    CRecord *First() const { return m_first; }
    CRecord *Last() const { return m_last; }
    void Link(CRecord *record, CRecord *prev, CRecord *next);
    void Unlink(CRecord *record);
    bool UndoFlag() const { return m_lastWasUndo; }
    quint32 UndoFloor() const { return m_undoFloor; }
    quint32 RedoLimit() const { return m_redoLimit; }

private:
    // Frees every record the predicate picks; markers go only with their owners.
    template <typename Pred> void DestroyWhere(Pred pick);

    CRecord *m_first = nullptr;
    CRecord *m_last = nullptr;
    quint32 m_generation = 0;
    quint32 m_undoFloor = 0;
    quint32 m_redoLimit = 0;
    bool m_lastWasUndo = false;
};

// Inline: every record read, walked past and freed goes through these.
inline void CRecdList::Link(CRecord *record, CRecord *prev, CRecord *next) {
    record->m_prev = prev;
    record->m_next = next;
    if (prev)
        prev->m_next = record;
    else
        m_first = record;
    if (next)
        next->m_prev = record;
    else
        m_last = record;
    record->m_linked = true;
}

inline void CRecdList::Unlink(CRecord *record) {
    if (!record->m_linked)
        return;
    if (record->m_prev)
        record->m_prev->m_next = record->m_next;
    else if (m_first == record)
        m_first = record->m_next;
    if (record->m_next)
        record->m_next->m_prev = record->m_prev;
    else if (m_last == record)
        m_last = record->m_prev;
    record->m_prev = record->m_next = nullptr;
    record->m_linked = false;
}

// The list in force, or null outside a start/end pair.
CRecdList *RecordList();

inline bool CRecord::IsLive() const {
    const CRecdList *list = RecordList();
    return IsAliveAt(list ? list->GetGeneration() : 0);
}

} // namespace dgn
