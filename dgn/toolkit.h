// Toolkit start and end, version queries and the process-wide record list.
#pragma once

#include <QtGlobal>

namespace dgn {

class IDgnFile;

// The record list's editing steps: records carry the generation they were created and
// deleted in; undo and redo move the current generation and recompute what is alive.
class IRecdList {
public:
    virtual ~IRecdList() = default;
    virtual quint32 GetGeneration() const = 0;
    virtual quint32 BeginStep() = 0;
    virtual void Undo() = 0;
    virtual void Redo() = 0;
    virtual void RedoAll() = 0;
    virtual void UndoRedo() = 0;
    virtual void Purge() = 0;
    virtual void RefreshVisibility() = 0;
    virtual quint32 Commit() = 0;
};

// Counted start and end; only the first start creates the list, the last end deletes it
// together with every record still in it. Returns version == 97.
bool DgnTkInit(int version, bool threadSafe);
void DgnTkEnd();
// The open design file whose file name equals `name` exactly, or null.
IDgnFile *DgnFind(const char *name);
const char *DgnLibVersion();
unsigned DgnLibVerNo();
// The record list, or null outside a start/end pair.
IRecdList *GetRecdList();

} // namespace dgn
