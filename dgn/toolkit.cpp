/*
 * Starts and ends the toolkit by a use count, and runs undo for the record list by generation
 * numbers. Undone records stay in the list: Undo and Redo just move the current generation between
 * m_undoFloor and m_redoLimit, and RefreshVisibility hides what is not alive there. Records are
 * destroyed by BeginStep, Purge and the end of the list.
 */
#include "dgn/toolkit.h"

#include "dgn/enumerator.h"
#include "dgn/font_registry.h"
#include "dgn/internal/element_impl.h"
#include "dgn/internal/enumerator_impl.h"
#include "dgn/internal/record_impl.h"

#include <cstring>
#include <mutex>

namespace dgn {

namespace {
int g_useCount = 0;
bool g_threadSafe = false;
std::recursive_mutex *g_lock = nullptr;
CRecdList *g_list = nullptr;
} // namespace

CRecdList *RecordList() {
    return g_list;
}

bool ToolkitThreadSafe() {
    return g_threadSafe;
}

ToolkitLocker::ToolkitLocker() : m_locked(g_threadSafe && g_lock) {
    if (m_locked)
        g_lock->lock();
}

ToolkitLocker::~ToolkitLocker() {
    if (m_locked)
        g_lock->unlock();
}

bool DgnTkInit(int version, bool threadSafe) {
    g_threadSafe = g_threadSafe || threadSafe;
    if (g_useCount++ == 0) {
        g_list = new CRecdList;
        InitFonts();
        g_lock = new std::recursive_mutex;
    }
    return version == 97;
}

void DgnTkEnd() {
    if (g_useCount <= 0)
        return;
    // The list is deleted before the lock and before g_list is cleared, because the record
    // destructors still call RecordList() to unlink themselves and take the lock. That unlinking
    // also lets the loop in ~CRecdList end.
    if (g_useCount-- == 1) {
        EndFonts();
        delete g_list;
        g_list = nullptr;
        delete g_lock;
        g_lock = nullptr;
    }
}

IDgnFile *DgnFind(const char *name) {
    if (!g_list || !name)
        return nullptr;
    CRecordWalker walker(nullptr);
    while (CRecord *r = walker.Next()) {
        if (r->GetType() != RecordType_DesignFile)
            continue;
        auto *file = static_cast<CDgnFileBase *>(r);
        const char *fileName = file->FileName();
        if (fileName && std::strcmp(fileName, name) == 0)
            return file->FileFace();
    }
    return nullptr;
}

const char *DgnLibVersion() {
    return "0.97";
}
unsigned DgnLibVerNo() {
    return 97;
}
IRecdList *GetRecdList() {
    return g_list;
}

// The list

CRecdList::~CRecdList() {
    while (m_first)
        delete m_first;
}

// Goes on from the record before the deleted one, since the old m_next may have been a component
// that went too. Markers are left to their owners.
template <typename Pred> void CRecdList::DestroyWhere(Pred pick) {
    CRecord *r = m_first;
    while (r) {
        if (!r->IsMarker() && pick(r)) {
            CRecord *prev = r->m_prev;
            delete r; // its components and end marker follow it and go with it
            r = prev ? prev->m_next : m_first;
        } else {
            r = r->m_next;
        }
    }
}

// Drops the steps that could still be redone. After an undo from 7 to 5, records created at 6 or 7
// are destroyed, deletions made then are cancelled with 0xFFFFFFFF, and the new step is 6, which
// is also the redo limit.
quint32 CRecdList::BeginStep() {
    const quint32 g = m_generation;
    DestroyWhere([g](CRecord *r) { return r->m_created > g; });
    for (CRecord *r = m_first; r; r = r->m_next) {
        if (r->m_deleted > g) {
            r->m_deleted = 0xFFFFFFFFu;
            r->m_hidden = false;
        }
    }
    m_lastWasUndo = false;
    ++m_generation;
    m_redoLimit = m_generation;
    return m_generation;
}

void CRecdList::Undo() {
    m_lastWasUndo = true;
    if (m_generation > m_undoFloor) {
        --m_generation;
        RefreshVisibility();
    }
}

void CRecdList::Redo() {
    m_lastWasUndo = false;
    if (m_generation < m_redoLimit) {
        ++m_generation;
        RefreshVisibility();
    }
}

void CRecdList::RedoAll() {
    m_lastWasUndo = false;
    if (m_generation < m_redoLimit) {
        m_generation = m_redoLimit;
        RefreshVisibility();
    }
}

void CRecdList::UndoRedo() {
    if (m_lastWasUndo)
        Redo();
    else
        Undo();
}

void CRecdList::Purge() {
    m_lastWasUndo = false;
    m_undoFloor = m_generation;
    const quint32 g = m_generation;
    DestroyWhere([g](CRecord *r) { return !r->IsAliveAt(g); });
}

void CRecdList::RefreshVisibility() {
    for (CRecord *r = m_first; r; r = r->m_next)
        r->m_hidden = !r->IsAliveAt(m_generation);
}

// Raising the floor with the generation puts earlier steps out of reach of Undo, without
// destroying records as Purge does.
quint32 CRecdList::Commit() {
    m_lastWasUndo = false;
    ++m_generation;
    m_undoFloor = m_generation;
    return m_generation;
}

} // namespace dgn
