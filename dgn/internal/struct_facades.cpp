/*
 * Connects the public record interfaces to the implementation objects that hold the data. A Make
 * factory allocates the implementation object, places it in the file with MakeInFile and returns
 * the interface pointer obtained from Face(). Later calls go the other way: m_impl, a CRecord
 * pointer, is cast back to the concrete class and the call is forwarded or a field is read.
 * Getters that return pointers or references expose the record's own storage, while those
 * returning QByteArray by value give the caller an independent value. Headers and tag sets need an
 * extra step after creation, and tag sets also manage a list of definitions here.
 */
#include "dgn/internal/dgnfile_impl.h"
#include "dgn/internal/struct_impl.h"

#include <cstring>

namespace dgn {
namespace {

// The cast is unchecked, so C must be the class that the interface's own Make created. Naming a
// different class compiles as long as it derives from CRecord, but using the result is undefined
// behaviour.
template <typename C> C *Impl(CRecord *r) {
    return static_cast<C *>(r);
}

template <typename C, typename I> I *MakeIn(IDgnFile *file, unsigned list, unsigned model) {
    auto *e = new C;
    e->MakeInFile(file, list, model);
    return static_cast<I *>(e->Face());
}

// Reinterprets the array's buffer without copying it. The pointer carries no length and stops
// being valid once the array is resized, reassigned or destroyed, so callers must not keep it
// across changes to the record.
const quint8 *Bytes(const QByteArray &b) {
    return reinterpret_cast<const quint8 *>(b.constData());
}

} // namespace

IViewGroup *IViewGroup::Make(IDgnFile *file, unsigned list, unsigned model) {
    return MakeIn<CViewGroup, IViewGroup>(file, list, model);
}
const quint8 *IViewGroup::GetData() const {
    return Bytes(Impl<CViewGroup>(m_impl)->m_data);
}

ILevelMask *ILevelMask::Make(IDgnFile *file, unsigned list, unsigned model) {
    return MakeIn<CLevelMask, ILevelMask>(file, list, model);
}
ILevelMask *ILevelMask::Make(IDgnFile *file, unsigned list, unsigned model, int view, int levelCount,
                             const char *maskBytes) {
    ILevelMask *mask = Make(file, list, model);
    // The mask is filled only after Make has placed the record in the file, so MakeInFile runs
    // before any view number or level bits have been set.
    Impl<CLevelMask>(mask->m_impl)->SetMask(view, levelCount, maskBytes);
    return mask;
}
const quint8 *ILevelMask::GetData() const {
    return Bytes(Impl<CLevelMask>(m_impl)->m_data);
}
int ILevelMask::GetViewNumber() const {
    return Impl<CLevelMask>(m_impl)->ViewNumber();
}
int ILevelMask::GetLevelCount() const {
    return Impl<CLevelMask>(m_impl)->LevelCount();
}
bool ILevelMask::IsLevelOn(unsigned level) const {
    // Clamping comes before the conversion to int so that a huge level cannot turn negative:
    // 0xFFFFFFFF is looked up as 2147483647, not as -1.
    return Impl<CLevelMask>(m_impl)->IsLevelOn(int(qMin(level, 0x7FFFFFFFu)));
}
void ILevelMask::SetLevel(unsigned level, bool on) {
    Impl<CLevelMask>(m_impl)->SetLevel(level, on);
}

IView *IView::Make(IDgnFile *file, unsigned list, unsigned model) {
    return MakeIn<CView, IView>(file, list, model);
}
bool IView::IsValid() const {
    return Impl<CView>(m_impl)->IsValid();
}
int IView::GetViewNumber() const {
    return Impl<CView>(m_impl)->ViewNumber();
}
void IView::GetViewParams(GVIEW *out) const {
    Impl<CView>(m_impl)->GetViewParams(out);
}
const quint8 *IView::GetData() const {
    return Bytes(Impl<CView>(m_impl)->m_data);
}
ILevelMask *IView::GetLevelMask() const {
    CLevelMask *mask = Impl<CView>(m_impl)->LevelMask();
    // A view may have no level mask. The test keeps Face() from being called through a null
    // pointer and passes the absence on to the caller as null.
    return mask ? static_cast<ILevelMask *>(mask->Face()) : nullptr;
}
quint32 IView::GetViewExtra() const {
    return Impl<CView>(m_impl)->U32(272);
}

IModelHdr *IModelHdr::Make(IDgnFile *file, unsigned list, unsigned model) {
    auto *e = new CModelHdr;
    // MakeIn does not fit here because it calls MakeInFile with three arguments, and this record
    // passes an explicit false as the fourth.
    e->MakeInFile(file, list, model, false);
    return static_cast<IModelHdr *>(e->Face());
}
const quint8 *IModelHdr::GetData() const {
    return Bytes(Impl<CModelHdr>(m_impl)->m_data);
}

IMSApp *IMSApp::Make(IDgnFile *file, unsigned list, unsigned model) {
    auto *e = new CMSApp;
    // Passes the same explicit false as IModelHdr::Make, so this factory is also written out
    // instead of using MakeIn.
    e->MakeInFile(file, list, model, false);
    return static_cast<IMSApp *>(e->Face());
}
const QByteArray &IMSApp::GetData() const {
    return Impl<CMSApp>(m_impl)->m_data;
}

IHeader *IHeader::Make(IDgnFile *file, unsigned list, unsigned model) {
    auto *h = MakeIn<CHeader, IHeader>(file, list, model);
    // A new header must also be registered with its file object. The file is taken from the record
    // itself, after MakeIn has placed it, and registration is skipped when AsDgnFile yields null;
    // the header is returned either way.
    if (auto *f = AsDgnFile(Impl<CHeader>(h->m_impl)->File()))
        f->SetHeaderRecord(Impl<CHeader>(h->m_impl));
    return h;
}
bool IHeader::Is3D() const {
    return Impl<CHeader>(m_impl)->m_3d;
}
const quint8 *IHeader::GetData() const {
    return Bytes(Impl<CHeader>(m_impl)->m_data);
}
int IHeader::GetActiveModel() const {
    return Impl<CHeader>(m_impl)->ActiveModel();
}

ILevel *ILevel::Make(IDgnFile *file, unsigned list, unsigned model) {
    return MakeIn<CLevel, ILevel>(file, list, model);
}
quint16 ILevel::GetFlags() const {
    return Impl<CLevel>(m_impl)->Flags();
}
void ILevel::SetFlags(quint16 flags) {
    Impl<CLevel>(m_impl)->SetU16(46, flags);
}
QByteArray ILevel::GetName() const {
    return Impl<CLevel>(m_impl)->m_name;
}
QByteArray ILevel::GetName2() const {
    return Impl<CLevel>(m_impl)->m_name2;
}
const quint8 *ILevel::GetData() const {
    return Bytes(Impl<CLevel>(m_impl)->m_data);
}
int ILevel::GetLevelNumber() const {
    return Impl<CLevel>(m_impl)->Number();
}
int ILevel::GetColor() const {
    return Impl<CLevel>(m_impl)->m_symbology.color;
}
int ILevel::GetWeight() const {
    return Impl<CLevel>(m_impl)->m_symbology.weight;
}
int ILevel::GetStyle() const {
    return Impl<CLevel>(m_impl)->m_symbology.style;
}

IFontTbl *IFontTbl::Make(IDgnFile *file, unsigned list, unsigned model) {
    return MakeIn<CFontTbl, IFontTbl>(file, list, model);
}
int IFontTbl::GetFontNumber() const {
    return Impl<CFontTbl>(m_impl)->U16(44);
}
void IFontTbl::SetFontNumber(short number) {
    // Going through qint32 first extends the sign over the full 32 bits: 5 is passed as 0x00000005
    // and -1 as 0xFFFFFFFF.
    Impl<CFontTbl>(m_impl)->SetU32(44, quint32(qint32(number)));
}
QByteArray IFontTbl::GetName() const {
    return Impl<CFontTbl>(m_impl)->m_name;
}
void IFontTbl::SetName(const QByteArray &name) {
    Impl<CFontTbl>(m_impl)->m_name = name;
}

ILSName *ILSName::Make(IDgnFile *file, unsigned list, unsigned model) {
    return MakeIn<CLSName, ILSName>(file, list, model);
}
const quint8 *ILSName::GetData() const {
    return Bytes(Impl<CLSName>(m_impl)->m_data);
}
QByteArray ILSName::GetName() const {
    return Impl<CLSName>(m_impl)->Name();
}
void ILSName::SetName(const QByteArray &name) {
    Impl<CLSName>(m_impl)->SetName(name);
}
int ILSName::GetStyleNumber() const {
    // The stored value is unsigned, so numbers above 0x7FFFFFFF come out negative; 0xFFFFFFFF is
    // returned as -1.
    return int(Impl<CLSName>(m_impl)->U32(96));
}

ILSDef *ILSDef::Make(IDgnFile *file, unsigned list, unsigned model) {
    return MakeIn<CLSDef, ILSDef>(file, list, model);
}
const quint8 *ILSDef::GetData() const {
    return Bytes(Impl<CLSDef>(m_impl)->m_data);
}
QByteArray ILSDef::GetName() const {
    return Impl<CLSDef>(m_impl)->Name();
}
// Returns a reference to the record's member, so it must not outlive the record; copy the array to
// keep it longer.
const QByteArray &ILSDef::GetFirstBlock() const {
    return Impl<CLSDef>(m_impl)->m_first;
}
const QByteArray &ILSDef::GetItems() const {
    return Impl<CLSDef>(m_impl)->m_items;
}

ITableEntry *ITableEntry::Make(IDgnFile *file, unsigned list, unsigned model) {
    return MakeIn<CTableEntry, ITableEntry>(file, list, model);
}
const QByteArray &ITableEntry::GetData() const {
    return Impl<CTableEntry>(m_impl)->m_data;
}

ITableHeader *ITableHeader::Make(IDgnFile *file, unsigned list, unsigned model) {
    return MakeIn<CTableHeader, ITableHeader>(file, list, model);
}
const QByteArray &ITableHeader::GetData() const {
    return Impl<CTableHeader>(m_impl)->m_body;
}

IGroupData *IGroupData::Make(IDgnFile *file, unsigned list, unsigned model) {
    return MakeIn<CGroupData, IGroupData>(file, list, model);
}
const QByteArray &IGroupData::GetData() const {
    return Impl<CGroupData>(m_impl)->m_data;
}

IDgnStore *IDgnStore::Make(IDgnFile *file, unsigned list, unsigned model) {
    return MakeIn<CDgnStore, IDgnStore>(file, list, model);
}
const QByteArray &IDgnStore::GetBytes() const {
    return Impl<CDgnStore>(m_impl)->m_bytes;
}
const quint32 *IDgnStore::GetData() const {
    return Impl<CDgnStore>(m_impl)->m_values;
}

IDgnStoreHdr *IDgnStoreHdr::Make(IDgnFile *file, unsigned list, unsigned model) {
    return MakeIn<CDgnStoreHdr, IDgnStoreHdr>(file, list, model);
}
const QByteArray &IDgnStoreHdr::GetBytes() const {
    return Impl<CDgnStoreHdr>(m_impl)->m_bytes;
}

ITagSet *ITagSet::Make(IDgnFile *file, unsigned list, unsigned model) {
    auto *t = MakeIn<CTagSet, ITagSet>(file, list, model);
    // The flag is OR-ed in after MakeIn so that flags already set during creation are kept.
    Impl<CTagSet>(t->m_impl)->m_flags |= ElementFlag_ComplexHeader;
    return t;
}
const quint8 *ITagSet::GetData() const {
    // Skips the first four bytes of m_data, so offsets differ by four between the two views: byte
    // 10 of m_data is byte 6 for the caller.
    return Bytes(Impl<CTagSet>(m_impl)->m_data) + 4;
}
QByteArray ITagSet::GetName() const {
    return Impl<CTagSet>(m_impl)->m_name;
}
void ITagSet::SetName(const QByteArray &name) {
    // Replaces m_name alone; the bytes exposed by GetData are not touched by this call.
    Impl<CTagSet>(m_impl)->m_name = name;
}
int ITagSet::GetDefinitionCount() const {
    return int(Impl<CTagSet>(m_impl)->m_definitions.size());
}
// The caller owns the position and starts it at 0. With two definitions, successive calls return
// entries 0 and 1, then null with the cursor left at 2. A null or out-of-range cursor also gives
// null. The cursor is a plain index, so removing an entry already visited shifts the rest down and
// the next call skips one.
const TagDefinition *ITagSet::NextDefinition(int *cursor) const {
    const auto &defs = Impl<CTagSet>(m_impl)->m_definitions;
    if (!cursor || *cursor < 0 || *cursor >= defs.size())
        return nullptr;
    return defs.at((*cursor)++);
}
// Searches in list order, so if ids repeat the earliest definition wins; null means no match.
const TagDefinition *ITagSet::FindDefinition(short id) const {
    for (const TagDefinition *d : Impl<CTagSet>(m_impl)->m_definitions)
        if (d->id == id)
            return d;
    return nullptr;
}
// Works out the byte length of the default value from its type, then leaves the creation of the
// definition to CTagSet::Add. The value must point to data of the stated type, since its size is
// inferred rather than passed in.
const TagDefinition *ITagSet::AddDefinition(unsigned type, int id, const char *name, const char *prompt,
                                            const void *value) {
    int bytes = 0;
    switch (type) {
    case Text:
        // Text must be null-terminated, and the terminator is not counted: "ABC" gives 3. The null
        // test is needed here because strlen cannot take a null pointer.
        bytes = value ? int(std::strlen(static_cast<const char *>(value))) : 0;
        break;
    case Short:
        bytes = 2;
        break;
    case Long:
        bytes = 4;
        break;
    case Double:
        bytes = 8;
        break;
    default:
        break;
    }
    // A missing value forces the length to 0 even for fixed-size types, so a Double without a
    // default is passed as 0 bytes, not 8. Types outside the switch also get length 0.
    return Impl<CTagSet>(m_impl)->Add(type, id, name, prompt, value, value ? bytes : 0);
}
// Matches by address, not by id or content, so the pointer must be one taken from this set.
// Returns 1 if an entry was removed and 0 if none matched.
int ITagSet::RemoveDefinition(const TagDefinition *definition) {
    auto &defs = Impl<CTagSet>(m_impl)->m_definitions;
    for (int i = 0; i < defs.size(); ++i) {
        if (defs.at(i) == definition) {
            // The set owns its definitions: takeAt unlinks the entry and delete frees it, leaving
            // every pointer to it dangling, including the caller's argument. Returning at once
            // avoids continuing with indexes that have just shifted.
            delete defs.takeAt(i);
            return 1;
        }
    }
    return 0;
}

} // namespace dgn
