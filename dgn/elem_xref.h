// Reference attachments (type 100): another design file drawn into a model.
#pragma once

#include "dgn/element.h"
#include "dgn/geom_nlist.h"

namespace dgn {

class IDgnFile;
class IGDevice;
class ILevelMask;
class IStg;

// The folder searched last for attached files, process-wide. Its last component is replaced by
// the attached file's name.
void SetAltXRefPath(const char *path);

class IXRef : public IEntity {
public:
    using IEntity::IEntity;
    static IXRef *Make(IDgnFile *file, unsigned list, unsigned model);
    // Record bytes from offset 36 to the clip points, as written.
    const quint8 *GetData();
    IStg *GetFileName();
    // Forgets the attached file and names another; returns the new record size in words.
    int SetFileName(const char *name);
    IStg *GetModelName();
    IDgnFile *GetAttachedFile();
    bool BeginDraw(IGDevice *device);
    int EndDraw(IGDevice *device);
    ILevelMask *GetViewLevelMask(int view);
    INList2 *GetClip();
};

} // namespace dgn
