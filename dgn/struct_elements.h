// File-structure elements: views, level masks, model headers, application data, the design file header,
// table entries and headers, group data, store elements and tag sets.
#pragma once

#include "dgn/draw_device.h"

#include "dgn/record.h"

#include <QtCore/QByteArray>

namespace dgn {

class IByteArray;
class IDgnFile;

// The view parameters a display device takes from a view: centre, extent, two zeros, rotation rows.

class IViewGroup : public IRecord {
public:
    using IRecord::IRecord;
    static IViewGroup *Make(IDgnFile *file, unsigned list, unsigned model);
    // The class fields from record offset 36, in file order.
    const quint8 *GetData() const;
};

// Like the other facades here, it adds no fields to IRecord, just typed access to the record
// behind m_impl. A static_cast from IRecord checks nothing, so make sure of the record's kind
// before using one.
class ILevelMask : public IRecord {
public:
    using IRecord::IRecord;
    static ILevelMask *Make(IDgnFile *file, unsigned list, unsigned model);
    // `maskBytes` comes without a length of its own, so the buffer must be long enough for
    // `levelCount` levels.
    static ILevelMask *Make(IDgnFile *file, unsigned list, unsigned model, int view, int levelCount,
                            const char *maskBytes);
    const quint8 *GetData() const;
    int GetViewNumber() const;
    int GetLevelCount() const;
    bool IsLevelOn(unsigned level) const;
    // Hides IRecord::SetLevel(int), which sets the level the element itself lies on. On an
    // ILevelMask that one has to be called as IRecord::SetLevel.
    void SetLevel(unsigned level, bool on);
};

class IView : public IRecord {
public:
    using IRecord::IRecord;
    static IView *Make(IDgnFile *file, unsigned list, unsigned model);
    bool IsValid() const;
    int GetViewNumber() const;
    void GetViewParams(GVIEW *out) const;
    const quint8 *GetData() const;
    ILevelMask *GetLevelMask() const;
    quint32 GetViewExtra() const;
};

class IModelHdr : public IRecord {
public:
    using IRecord::IRecord;
    static IModelHdr *Make(IDgnFile *file, unsigned list, unsigned model);
    const quint8 *GetData() const;
};

class IMSApp : public IRecord {
public:
    using IRecord::IRecord;
    static IMSApp *Make(IDgnFile *file, unsigned list, unsigned model);
    // Returns a reference, not a copy. Copy the array if it has to outlive the record.
    const QByteArray &GetData() const;
};

class IHeader : public IRecord {
public:
    using IRecord::IRecord;
    static IHeader *Make(IDgnFile *file, unsigned list, unsigned model);
    bool Is3D() const;
    // The version 8 class data block (10312 bytes).
    const quint8 *GetData() const;
    int GetActiveModel() const;
};

class ILevel : public IRecord {
public:
    using IRecord::IRecord;
    static ILevel *Make(IDgnFile *file, unsigned list, unsigned model);
    // Hides IRecord::GetFlags, and neither is virtual, so the pointer's type decides which one
    // runs: through an IRecord pointer the result is the element flags such as
    // ElementFlag_Deleted, through an ILevel pointer this method's own. The same holds for
    // SetFlags.
    quint16 GetFlags() const;
    void SetFlags(quint16 flags);
    // Returned by value, so a constData() pointer taken straight from the call dies with the
    // statement. Keep the array in a variable first.
    QByteArray GetName() const;
    QByteArray GetName2() const;
    const quint8 *GetData() const;
    int GetLevelNumber() const;
    int GetColor() const;
    int GetWeight() const;
    int GetStyle() const;
};

class IFontTbl : public IRecord {
public:
    using IRecord::IRecord;
    static IFontTbl *Make(IDgnFile *file, unsigned list, unsigned model);
    int GetFontNumber() const;
    // The parameter is a short although GetFontNumber returns an int. A larger int is narrowed in
    // the call: 40000 arrives as -25536.
    void SetFontNumber(short number);
    QByteArray GetName() const;
    void SetName(const QByteArray &name);
};

class ILSName : public IRecord {
public:
    using IRecord::IRecord;
    static ILSName *Make(IDgnFile *file, unsigned list, unsigned model);
    const quint8 *GetData() const;
    QByteArray GetName() const;
    void SetName(const QByteArray &name);
    int GetStyleNumber() const;
};

class ILSDef : public IRecord {
public:
    using IRecord::IRecord;
    static ILSDef *Make(IDgnFile *file, unsigned list, unsigned model);
    const quint8 *GetData() const;
    QByteArray GetName() const;
    const QByteArray &GetFirstBlock() const;
    const QByteArray &GetItems() const;
};

class ITableEntry : public IRecord {
public:
    using IRecord::IRecord;
    static ITableEntry *Make(IDgnFile *file, unsigned list, unsigned model);
    const QByteArray &GetData() const;
};

class ITableHeader : public IRecord {
public:
    using IRecord::IRecord;
    static ITableHeader *Make(IDgnFile *file, unsigned list, unsigned model);
    const QByteArray &GetData() const;
};

class IGroupData : public IRecord {
public:
    using IRecord::IRecord;
    static IGroupData *Make(IDgnFile *file, unsigned list, unsigned model);
    const QByteArray &GetData() const;
};

class IDgnStore : public IRecord {
public:
    using IRecord::IRecord;
    static IDgnStore *Make(IDgnFile *file, unsigned list, unsigned model);
    // The raw bytes are under GetBytes in this class, because GetData returns numbers here and not
    // a QByteArray as in the table classes.
    const QByteArray &GetBytes() const;
    // The two values and, when the second is 0, the five further ones.
    const quint32 *GetData() const;
};

class IDgnStoreHdr : public IRecord {
public:
    using IRecord::IRecord;
    static IDgnStoreHdr *Make(IDgnFile *file, unsigned list, unsigned model);
    const QByteArray &GetBytes() const;
};

// One attribute definition of a tag set.
struct TagDefinition {
    QByteArray name;
    QByteArray prompt;
    // Numbers are kept as raw bytes too, so a reader needs `type` to tell them from text.
    QByteArray value; // text without its zero, or the 2, 4 or 8 value bytes
    // Signed 16 bits, as in FindDefinition. AddDefinition takes an int, so ids have to stay within
    // -32768 to 32767.
    qint16 id = 0;
    quint16 type = 0;
    quint16 length = 0;
};

class ITagSet : public IRecord {
public:
    using IRecord::IRecord;
    enum ValueType { Text = 1, Short = 2, Long = 3, Double = 4, None = 5 };
    static ITagSet *Make(IDgnFile *file, unsigned list, unsigned model);
    // The fixed fields from record offset 40.
    const quint8 *GetData() const;
    QByteArray GetName() const;
    void SetName(const QByteArray &name);
    int GetDefinitionCount() const;
    // The place in the walk is kept in the caller's int, so two walks over one set need a cursor
    // each.
    const TagDefinition *NextDefinition(int *cursor) const;
    const TagDefinition *FindDefinition(short id) const;
    // `value` has neither a type nor a length, so `type` must describe what it really points to.
    const TagDefinition *AddDefinition(unsigned type, int id, const char *name, const char *prompt,
                                       const void *value);
    // Takes the definition itself, not its id; FindDefinition gets one from the other. Do not use
    // the pointer after the removal.
    int RemoveDefinition(const TagDefinition *definition);
};

} // namespace dgn
