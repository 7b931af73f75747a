// The facade every record of the record list is reached through, and the marker record.
#pragma once

#include <QtGlobal>
#include <cstddef>
#include <functional>
#include <string>

namespace dgn {

class CRecord;
class IDgnFile;
class IEnumRecords;
class ILinkageList;
struct GPOINT2;
struct GPOINT3;

using ElementId = quint64;
// Receives a description one line at a time; a null line ends it.
using DumpCallback = std::function<void(const char *line)>;

enum : unsigned { RecordType_Marker = 1000, RecordType_DesignFile = 1001 };

enum ElementFlag : quint16 {
    ElementFlag_Deleted = 0x8000,
    ElementFlag_Complex = 0x4000,
    ElementFlag_ComplexHeader = 0x2000,
    ElementFlag_Graphics = 0x1000,
    ElementFlag_Locked = 0x0800,
    ElementFlag_NonModel = 0x0400,
    ElementFlag_New = 0x0080,
};

enum MarkerKind {
    MarkerKind_None = 0,
    MarkerKind_FileEnd = 1,
    MarkerKind_ComplexEnd = 2,
    MarkerKind_Cursor = 3
};

// Holds only the pointer to its record; deleting either one deletes both, once.
class IRecord {
public:
    explicit IRecord(CRecord *impl) : m_impl(impl) {}
    virtual ~IRecord();
    IRecord(const IRecord &) = delete;
    IRecord &operator=(const IRecord &) = delete;
    // Facades live next to their records in the records' pool.
    static void *operator new(std::size_t size);
    static void operator delete(void *p) noexcept;

    void Detach() { m_impl = nullptr; }
    CRecord *GetImpl() const { return m_impl; }
    IEnumRecords *MakeEnum(IEnumRecords *parent);
    void InsertAfter(IRecord *other);
    void InsertBefore(IRecord *other);
    void LinkAfter(IRecord *other) { InsertAfter(other); }
    void LinkBefore(IRecord *other) { InsertBefore(other); }
    unsigned AddComponent(IRecord *component);
    unsigned GetType() const;
    void SetDeleted();
    void ClearDeleted();
    void SetModified();
    void ClearModified();
    void SetMarked();
    void ClearMarked();
    IRecord *Clone(bool markSource);
    void CountComponents();
    void Update();
    void Dump(const DumpCallback &callback);
    int GetList() const;
    int GetModel() const;
    bool IsGraphic() const;
    int GetLevel() const;
    void SetLevel(int level);
    quint16 GetFlags() const;
    void SetFlags(quint16 flags);
    bool IsHidden();
    void GetElementId(ElementId *out) const;
    ElementId GetElementId() const;
    void SetElementId(ElementId id);
    ILinkageList *GetLinkages() const;
    const quint8 *GetModelInfo() const;
    double GetUorPerStorage() const;
    double GetUorPerMaster() const;
    GPOINT2 *UorToMaster2D(GPOINT2 *point) const;
    GPOINT3 *UorToMaster3D(GPOINT3 *point) const;
    std::string FormatDistance(double distance, const char *prefix) const;
    std::string FormatPoint2D(const GPOINT2 *point, const char *prefix) const;
    std::string FormatPoint3D(const GPOINT3 *point, const char *prefix) const;
    IDgnFile *GetFile() const;
    quint16 GetLevelFlags() const;

    // Names the element classes use for the same unit operations.
    double GetSubUnitScale() const { return GetUorPerStorage(); }
    double GetUnitScale() const { return GetUorPerMaster(); }
    GPOINT2 *ToMasterUnits2(GPOINT2 *point) const { return UorToMaster2D(point); }
    GPOINT3 *ToMasterUnits3(GPOINT3 *point) const { return UorToMaster3D(point); }
    std::string FormatPoint2(const GPOINT2 *point, const char *prefix) const {
        return FormatPoint2D(point, prefix);
    }
    std::string FormatPoint3(const GPOINT3 *point, const char *prefix) const {
        return FormatPoint3D(point, prefix);
    }

protected:
    CRecord *m_impl;
};

// Closes a range of records: a design file's (kind 1), a complex element's (kind 2),
// or marks where an enumerator has got to (kind 3). Never displayed, written or enumerated.
class IMarker : public IRecord {
public:
    using IRecord::IRecord;
    // A marker of kind 0 without owner; `file` is the design file's facade or null.
    static IMarker *Make(IRecord *file, unsigned list, unsigned model);
    bool IsDisplayable() const { return false; }
    int GetKind() const;
    void SetKind(int kind);
    IRecord *GetOwner() const;
    void SetOwner(IRecord *owner);
};

} // namespace dgn
