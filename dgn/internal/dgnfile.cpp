/*
 * Holds a design file as a chain of records from the file object to m_end, and finds, measures,
 * opens and saves what is in it. Open picks a reader by the first bytes of the file. During a
 * read, new ids are only owed and lookups go through a growing map; RaiseNextIdAboveRead settles
 * the debt. Saving places the table entries, then sets the complex flags, then writes. The side
 * tables for levels, models, ids and colours hold bare pointers, so records must be taken out of
 * them before they go. The IDgnFile methods forward to CDgnFile.
 */
#include "dgn/elem_cells.h"
#include "dgn/internal/dgnfile_impl.h"

#include "dgn/dgn_log.h"
#include "dgn/draw_extents.h"
#include "dgn/draw_standins.h"
#include "dgn/font_registry.h"
#include "dgn/geom_records.h"
#include "dgn/internal/dgnfile_v8io.h"
#include "dgn/internal/font_registry_impl.h"
#include "dgn/internal/struct_impl.h"
#include "dgn/storage.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QtEndian>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace dgn {

namespace {

// Gives null for a null file, for an implementation of another class and for a file without a live
// colour table, so a device has one case to handle.
std::shared_ptr<FileColorTable> ColorTableOf(IDgnFile *file) {
    auto *f = file ? dynamic_cast<CDgnFile *>(file->GetImpl()) : nullptr;
    return f ? f->LiveColorTable() : nullptr;
}

// The devices read a file's colour table through the access the design file installs.
[[maybe_unused]] const bool deviceAccessInstalled = [] {
    // Reads the installed access, changes one member and puts it back, so that members installed
    // elsewhere are kept.
    DeviceFileAccess access = GetDeviceFileAccess();
    access.colorTable = ColorTableOf;
    SetDeviceFileAccess(access);
    return true;
}();

} // namespace

// Keeps two forms: the bare pointer, which is good only as long as the owner keeps its bytes, and
// a shared copy that a device can hold on to. The table must be at least as long as the rgb array.
// A later call replaces the earlier owner.
void CDgnFile::SetColorTable(const quint8 *table, const CRecord *owner) {
    m_colorTable = table;
    m_colorOwner = owner;
    // A new object each time, not an overwrite, so whoever still holds the previous table sees it
    // unchanged.
    m_colorShared = std::make_shared<FileColorTable>();
    std::memcpy(m_colorShared->rgb, table, sizeof m_colorShared->rgb);
}

void CDgnFile::ClearColorTable(const CRecord *owner) {
    // A record that has been replaced as owner must not wipe the table of its successor.
    if (m_colorOwner != owner)
        return;
    m_colorTable = nullptr;
    m_colorOwner = nullptr;
    m_colorShared.reset();
}

std::shared_ptr<FileColorTable> CDgnFile::LiveColorTable() const {
    // Being deleted only hides the table: the copy stays, and is handed out again if the owner
    // comes back to life.
    return m_colorOwner && m_colorOwner->IsLive() ? m_colorShared : nullptr;
}

namespace {

// Coordinates beyond this are no drawing's: damaged or absurd geometry (arcs with axes of 1e63).
constexpr double kAbsurdCoordinate = 1e13;
// An element whose box is this many times larger than all the others together is left out of a fit,
// when at least kFewestOthers elements make up the rest.
constexpr double kGiantFactor = 50;
constexpr std::size_t kFewestOthers = 10;

double Diagonal(const GEXTENTS &b) {
    return std::hypot(b.highX - b.lowX, b.highY - b.lowY, b.highZ - b.lowZ);
}

// Grows a box to hold b as well. An invalid box has no usable limits, so it takes over b whole; b
// itself is expected to be valid.
void Join(GEXTENTS *into, const GEXTENTS &b) {
    if (!into->valid) {
        *into = b;
        return;
    }
    into->lowX = std::min(into->lowX, b.lowX), into->lowY = std::min(into->lowY, b.lowY);
    into->lowZ = std::min(into->lowZ, b.lowZ), into->highX = std::max(into->highX, b.highX);
    into->highY = std::max(into->highY, b.highY), into->highZ = std::max(into->highZ, b.highZ);
}

} // namespace

// Each element is measured alone, so that the fit can leave out what no drawing holds: boxes with
// absurd coordinates, and a few giants each many times larger than everything else together.
bool CDgnFile::GetExtents(int model, GEXTENTS *out) {
    std::unique_ptr<IGExtents> device(IGExtents::Make());
    if (!device || !out)
        return false;
    device->AttachFile(FileFace());
    drawbudget::WorkMeter meter;
    device->SetMeter(&meter);
    std::vector<GEXTENTS> boxes;
    // The walk goes from the first record after the file object to m_end.
    CRecordWalker walker(nullptr, NextRecord(), m_end);
    walker.m_liveOnly = true; // a deleted element is not shown
    while (CRecord *r = walker.Next()) {
        auto *graphic = dynamic_cast<CGraphicElement *>(r);
        if (!graphic)
            continue;
        // Every graphic element costs some of the work allowance, which its drawing shares. When
        // it is used up the walk stops, and the fit covers just the boxes measured so far.
        if (!meter.Take(ElementWork))
            break;
        // Without this the box would go on growing from one element to the next, and no single
        // giant could be told apart.
        device->Reset();
        // Elements of type 100 are drawn without a walker and skip the tests for hidden, list and
        // model. The others get the walker, which headers such as CSurfaceHdr hand on to their
        // components.
        if (r->GetType() == 100)
            graphic->Draw(nullptr, device.get());
        else if (!graphic->IsHidden() && graphic->m_list != 0 && graphic->m_model == model)
            graphic->Draw(&walker, device.get());
        else
            continue;
        const GEXTENTS &box = *device->GetExtents();
        if (!box.valid)
            continue;
        if (SaneExtents(box))
            boxes.push_back(box);
        else
            qCDebug(lcDgn) << "extents: element of type" << r->GetType() << "left out, absurd coordinates";
    }
    *out = FitOfBoxes(std::move(boxes));
    // True also when nothing was measured; the caller has to look at the valid flag of the box.
    return true;
}

// The test for finite values is needed beside the limit, because a NaN compares false with
// everything and would pass it. A coordinate of exactly 1e13 is still accepted.
bool SaneExtents(const GEXTENTS &b) {
    for (double v : {b.lowX, b.lowY, b.lowZ, b.highX, b.highY, b.highZ})
        if (!std::isfinite(v) || std::fabs(v) > kAbsurdCoordinate)
            return false;
    return true;
}

// Sorts the boxes from largest to smallest and drops them from the front while each is over 50
// times as large as the union of the rest. With a box 1000 across and ten others spanning 10
// together, 1000 exceeds 500 and the giant goes. With nine others it stays, as too few are left to
// judge by.
GEXTENTS FitOfBoxes(std::vector<GEXTENTS> boxes) {
    std::sort(boxes.begin(), boxes.end(),
              [](const GEXTENTS &a, const GEXTENTS &b) { return Diagonal(a) > Diagonal(b); });
    // Suffix unions: rest[i] joins boxes i to the end.
    std::vector<GEXTENTS> rest(boxes.size() + 1);
    // The union of no boxes. It ends the backward loop below and is also the result for an empty
    // list.
    rest.back().valid = false;
    for (std::size_t i = boxes.size(); i-- > 0;) {
        rest[i] = rest[i + 1];
        Join(&rest[i], boxes[i]);
    }
    std::size_t first = 0;
    while (first + 1 + kFewestOthers <= boxes.size() &&
           Diagonal(boxes[first]) > kGiantFactor * Diagonal(rest[first + 1])) {
        qCDebug(lcDgn) << "extents: a box" << Diagonal(boxes[first]) << "across left out of the fit";
        ++first;
    }
    return rest[first];
}

// The font cache is made last, as it takes the facade that InstallFace has just put in place.
CDgnFile::CDgnFile() : m_index(IIndex::Make(4096, 4096)) {
    InstallFace(new IDgnFile(this));
    m_fonts = std::make_unique<CFontCache>(FileFace());
}

CDgnFile::~CDgnFile() {
    // The records go while this is still a design file, so that they can unregister themselves.
    DeleteComponents();
    m_io.reset();
}

IDgnFile *CDgnFile::FileFace() const {
    return static_cast<IDgnFile *>(m_face);
}

void CDgnFile::SetFileName(const QString &name) {
    // Cuts the name at 259 characters, then derives the encoded form from the cut name so that
    // both always agree.
    m_fileName = name.left(259);
    m_fileNameLocal = QFile::encodeName(m_fileName);
}

// The index refuses ids from IIndex::MaxCapacity on, and the result is not looked at: such an
// element is found by the walk in FindElementRecord instead.
void CDgnFile::IndexElement(quint32 id, CElement *element) {
    m_index->Set(id, element);
}

// During a read the ids still to come are unknown, so a number given now could collide with one of
// them. The element gets id 0 for the time being and is noted in m_owedIds.
void CDgnFile::GiveNewId(CElement *element, bool indexed) {
    if (m_reading && m_notLoaded) {
        element->m_id = 0;
        m_owedIds.emplace_back(element, indexed);
        return;
    }
    CDgnFileBase::GiveNewId(element, indexed);
}

// Walks entries of varying length behind a header of 16 bytes that has their count at offset 8. In
// each entry the key is at offset 4 and the length at 16. The result points into m_modelIndex and
// lives no longer than that array.
const quint8 *CDgnFile::FindModelIndexEntry(quint32 key) const {
    if (!m_modelIndex || m_modelIndex->GetSize() < 16)
        return nullptr;
    const quint8 *p = m_modelIndex->GetData();
    const quint32 size = m_modelIndex->GetSize();
    const quint32 count = qFromLittleEndian<quint32>(p + 8);
    quint32 at = 16;
    for (quint32 i = 0; i < count && at + 18 <= size; ++i) {
        const qint16 entrySize = qFromLittleEndian<qint16>(p + at + 16);
        if (qFromLittleEndian<quint32>(p + at + 4) == key)
            return p + at;
        // The length is signed and comes from the file. Below 18 it could not cover its own
        // fields, and 0 would keep the walk on the same entry, so the search ends there.
        if (entrySize < 18 || at + quint32(entrySize) > size)
            break;
        at += quint32(entrySize);
    }
    return nullptr;
}

void CDgnFile::UnindexElement(quint32 id, CElement *element) {
    // The slot is cleared only when it holds this very element, since another one with the same id
    // may have taken it over.
    if (m_index && m_index->Get(id) == element)
        m_index->Set(id, nullptr);
    // An element that goes before its id was given must also leave this list, or
    // RaiseNextIdAboveRead would write to freed memory.
    if (!m_owedIds.empty())
        std::erase_if(m_owedIds, [element](const auto &owed) { return owed.first == element; });
    ForgetReadIds();
}

// While a file is read, records are only appended: the ids of all but the record being read (whose
// id may still change) are kept in a map as they come, the first of each id winning as in a walk.
CElement *CDgnFile::FindWhileReading(ElementId id) const {
    // The record now being read. When the chain holds nothing else, this is the file object itself
    // and there is nothing to find.
    CRecord *last = m_end ? m_end->Prev() : nullptr;
    if (!last || last == this)
        return nullptr;
    // Goes on from where the last call stopped, so each record is entered once however many
    // lookups a read makes.
    for (CRecord *r = m_readIdsEnd ? m_readIdsEnd->NextRecord() : NextRecord(); r && r != last;
         r = r->NextRecord()) {
        if (!r->IsMarker())
            m_readIds.try_emplace(static_cast<CElement *>(r)->m_id, static_cast<CElement *>(r));
        m_readIdsEnd = r;
    }
    if (auto it = m_readIds.find(id); it != m_readIds.end())
        return it->second;
    // The last record is not in the map yet, as its id may still change, so it is compared
    // directly.
    return !last->IsMarker() && static_cast<CElement *>(last)->m_id == id ? static_cast<CElement *>(last)
                                                                          : nullptr;
}

// Moves the next id past the ids that were read: with m_nextId at 100 and ids 5 and 250 it becomes
// 251. Only then are the owed ids given out, in the order they were asked for.
void CDgnFile::RaiseNextIdAboveRead() {
    for (CRecord *r = NextRecord(); r && r != m_end; r = r->NextRecord()) {
        if (r->IsMarker())
            continue;
        const ElementId id = static_cast<CElement *>(r)->m_id;
        // New ids have no high half; the last one of 32 bits cannot be passed.
        if (id >= m_nextId && id < 0xFFFFFFFFu)
            m_nextId = quint32(id) + 1;
    }
    std::vector<std::pair<CElement *, bool>> owed;
    // Empties the member before the ids are given, so that the loop runs over a list no other
    // method can change.
    owed.swap(m_owedIds);
    for (auto [element, indexed] : owed)
        CDgnFileBase::GiveNewId(element, indexed);
}

void CDgnFile::ForgetReadIds() {
    // clear() wipes every bucket even of an empty map; a file closing calls this once per record.
    if (!m_readIds.empty())
        m_readIds.clear();
    // The next lookup starts again from the first record. The mark must go with the map, because
    // it may point at the record that is being removed.
    m_readIdsEnd = nullptr;
}

CLevel *CDgnFile::LiveLevel(int level) const {
    if (level < 0 || level >= MaxLevels)
        return nullptr;
    CLevel *entry = m_levels[size_t(level)];
    // A deleted level keeps its slot, so that it can return, but is reported as missing.
    return entry && entry->IsLive() ? entry : nullptr;
}

// The attributes are optional and are left untouched when there is no live level, so callers must
// test the result first.
const DgnSymbology *CDgnFile::LevelEntry(int level, quint16 *attributes) const {
    const CLevel *entry = LiveLevel(level);
    if (!entry)
        return nullptr;
    if (attributes)
        *attributes = entry->Flags();
    return &entry->m_symbology;
}

CModelHdr *CDgnFile::ModelHeader(int model) const {
    return model >= 0 && model < MaxModels ? m_modelHeaders[size_t(model)] : nullptr;
}

// The bytes belong to the model header, so the pointer must not outlive it or a change of its
// data.
const quint8 *CDgnFile::ModelInfo(int model) const {
    const CModelHdr *h = ModelHeader(model);
    return h ? reinterpret_cast<const quint8 *>(h->m_data.constData()) : nullptr;
}

double CDgnFile::UorPerStorage(int model) const {
    const CModelHdr *h = ModelHeader(model);
    const double v = h ? h->UorPerStorage() : 0.0;
    // Used when there is no header or its value is not above zero. The product is formed in
    // double, as two factors of 100000 would already exceed 32 bits. A NaN also fails the
    // comparison and ends up here.
    return v > 0.0 ? v : double(m_units[1]) * m_units[2];
}

double CDgnFile::UorPerMaster(int model) const {
    const CModelHdr *h = ModelHeader(model);
    const double v = h ? h->UorPerMaster() : 0.0;
    // The same fallback as in UorPerStorage, so without a usable header both scales are equal.
    return v > 0.0 ? v : double(m_units[1]) * m_units[2];
}

void CDgnFile::ModelOrigin(int model, double origin[3]) const {
    const CModelHdr *h = ModelHeader(model);
    // With a header the origin is three doubles at offsets 116, 124 and 132 of its data; otherwise
    // it is the origin of the whole file.
    for (int i = 0; i < 3; ++i)
        origin[i] = h ? h->Dbl(116 + 8 * i) : m_globalOrigin[i];
}

bool CDgnFile::IsModel3D(int model) const {
    const CModelHdr *h = ModelHeader(model);
    return h ? h->Is3D() : m_3d;
}

void CDgnFile::Dump(const DumpCallback &callback) {
    callback(FormatLine("Design file: %s", m_fileNameLocal.constData()).c_str());
    // After the text the callback is called once more with null, so it must be able to take that.
    callback(nullptr);
}

// A null entry empties the slot. A number out of range stores nothing and is returned like any
// other.
unsigned CDgnFile::SetLevelEntry(unsigned level, CLevel *entry) {
    if (level < unsigned(MaxLevels))
        m_levels[level] = entry;
    return level;
}

void CDgnFile::ClearLevelEntry(CLevel *entry) {
    // Goes through all slots, since the same entry may have been set for more than one level.
    for (auto &slot : m_levels)
        if (slot == entry)
            slot = nullptr;
}

void CDgnFile::SetHeaderRecord(CHeader *header) {
    // The first header wins; later ones are ignored until ClearHeaderRecord has taken it out.
    if (!m_fileHeader)
        m_fileHeader = header;
}

void CDgnFile::ClearHeaderRecord(CHeader *header) {
    if (m_fileHeader == header)
        m_fileHeader = nullptr;
}

void CDgnFile::ForgetModelHeader(CModelHdr *header) {
    for (auto &slot : m_modelHeaders)
        if (slot == header)
            slot = nullptr;
}

// Null units or a null origin leave the present values alone. Each unit name is two characters,
// and a zero is put behind them so that the name can be used as a C string.
void CDgnFile::SetV7Header(const qint32 units[3], const char names[2][3], const double origin[3], bool is3D) {
    if (units)
        for (int i = 0; i < 3; ++i)
            m_units[i] = units[i];
    for (int i = 0; i < 2; ++i) {
        m_unitNames[i][0] = names[i][0];
        m_unitNames[i][1] = names[i][1];
        m_unitNames[i][2] = 0;
    }
    if (origin)
        for (int i = 0; i < 3; ++i)
            m_globalOrigin[i] = origin[i];
    m_3d = is3D;
}

// The live record of the id: a deleted or undone one (a copy's source keeps its id) is passed over, and
// the index learns the record the walk finds.
CElement *CDgnFile::FindElementRecord(ElementId id) const {
    // The index is keyed by 32 bits, so ids with a high half skip it. A hit counts only when it is
    // live, as a deleted element can still sit in its slot.
    if ((id >> 32) == 0)
        if (auto *hit = static_cast<CElement *>(m_index->Get(quint32(id))); hit && hit->IsLive())
            return hit;
    // A miss during a read would otherwise walk the whole chain each time, and lookups are
    // frequent then.
    if (m_notLoaded && m_reading)
        return FindWhileReading(id);
    for (CRecord *r = NextRecord(); r && r != m_end; r = r->NextRecord())
        if (!r->IsMarker() && static_cast<CElement *>(r)->m_id == id && r->IsLive()) {
            auto *e = static_cast<CElement *>(r);
            // Stored so that the next search for this id ends at the index.
            if ((id >> 32) == 0)
                m_index->Set(quint32(id), e);
            return e;
        }
    return nullptr;
}

CElement *CDgnFile::FindTableHeaderRecord(int level) const {
    // The type is tested before the cast, because the chain also holds markers, which are no
    // elements.
    for (CRecord *r = NextRecord(); r && r != m_end; r = r->NextRecord())
        if (r->GetType() == 96 && static_cast<CElement *>(r)->m_level == level && r->IsLive())
            return static_cast<CElement *>(r);
    return nullptr;
}

CElement *CDgnFile::FindViewRecord(int model, int viewNumber) const {
    for (CRecord *r = NextRecord(); r && r != m_end; r = r->NextRecord()) {
        if (r->GetType() != 98 || !r->IsLive())
            continue;
        auto *view = dynamic_cast<CView *>(r);
        if (view && view->IsValid() && view->m_model == model && view->ViewNumber() == viewNumber)
            return view;
    }
    return nullptr;
}

// The number is compared as 16 bits, so 65537 finds the same font as 1. An empty result means no
// live entry, and GetFontName then turns to FontRscName.
QByteArray CDgnFile::FontName(int number) const {
    for (CRecord *r = NextRecord(); r && r != m_end; r = r->NextRecord()) {
        if (r->GetType() != 95 || !r->IsLive())
            continue;
        auto *font = dynamic_cast<CFontTbl *>(r);
        if (font && font->U16(44) == quint16(number))
            return font->m_name;
    }
    return {};
}

void CDgnFile::PrepareComplexFlags() {
    // Over what the save writes: one counter per open complex element, a header counting itself in its
    // own counter; a record left out counts nowhere, and one that writes nothing opens no level.
    const quint32 generation = CurrentGeneration();
    std::vector<std::pair<CRecord *, int>> open(1, {nullptr, 0});
    for (CRecord *r = NextRecord(); r && r != m_end; r = NextOnSave(r, generation)) {
        if (r->IsMarker()) {
            auto *marker = static_cast<CMarker *>(r);
            // The end marker counts only when its header is the innermost open one. The end of a
            // header that was left out of the save finds no level of its own and changes nothing.
            if (marker->m_kind == MarkerKind_ComplexEnd && open.size() > 1 &&
                marker->m_owner == open.back().first) {
                const int top = open.back().second;
                open.pop_back();
                // For a header with two lines the counter stands at 3, so 2 is stored and 3 is
                // added to the enclosing level. A header nested in another thus counts itself and
                // everything in it.
                marker->m_owner->SetComponentCount(top - 1);
                open.back().second += top;
            }
            continue;
        }
        if (!WrittenOnSave(r, generation))
            continue;
        auto *e = static_cast<CElement *>(r);
        // Cleared first, as the element may have belonged to a complex element before.
        e->m_flags &= quint16(~ElementFlag_Complex);
        if (open.size() > 1)
            e->m_flags |= ElementFlag_Complex;
        if (r->EndMarker()) {
            e->m_flags |= ElementFlag_ComplexHeader;
            open.emplace_back(r, 0);
        }
        // Comes after the new level was opened, so a header is counted in its own level and
        // reaches the outer one when that level closes.
        ++open.back().second;
    }
}

void CDgnFile::PlaceTableEntries() {
    std::vector<CTableElement *> entries;
    for (CRecord *r = NextRecord(); r && r != m_end; r = r->NextRecord())
        if (auto *entry = dynamic_cast<CTableElement *>(r); entry && !entry->m_placed)
            entries.push_back(entry);
    // Placing an entry can change the chain, so the entries are collected before the first one is
    // moved.
    for (CTableElement *entry : entries)
        entry->PlaceInTable();
}

void CDgnFile::EndStorageAccess() {
    m_io.reset();
}

// Open, save and new

bool CDgnFile::OpenFailed(DgnOpenStatus status) {
    m_openStatus = status;
    // Indexed by the status, so the texts must stay in the order of DgnOpenStatus and a new status
    // needs its text here.
    static const char *const reasons[] = {
        "loaded",    "not tried",   "not found", "not a design file", "storage unreadable",
        "truncated", "over a limit"};
    qCInfo(lcDgn) << "cannot open" << m_fileName << "-" << reasons[int(status)];
    return false;
}

bool CDgnFile::Open(const QString &path) {
    // Stays set when opening fails early, and Save and SaveAs refuse a file in this state.
    m_notLoaded = true;
    m_openStatus = DgnOpenStatus::NotTried;
    m_readInPart = false;
    SetFileName(path);
    const QFileInfo info(path);
    if (!info.exists())
        return OpenFailed(DgnOpenStatus::NotFound);
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly))
        return OpenFailed(DgnOpenStatus::StorageUnreadable);
    static const char signature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    // A file shorter than eight bytes cannot match and goes to the version 7 reader.
    const bool compound = file.read(8) == QByteArray(signature, 8);
    file.close();
    bool ok;
    if (compound) {
        CDgnStorage *storage = CDgnStorage::OpenDgnStorage(path, false);
        if (!storage)
            return OpenFailed(DgnOpenStatus::StorageUnreadable);
        m_io = std::make_unique<CV8Io>(storage);
        ok = ReadV8();
    } else {
        ok = ReadV7(path);
    }
    if (ok)
        qCDebug(lcDgn) << "opened" << path << (m_v8 ? "version 8" : "version 7");
    return ok;
}

bool CDgnFile::OpenStorage(CDgnStorage *storage) {
    SetFileName(QString());
    if (!storage)
        return OpenFailed(DgnOpenStatus::StorageUnreadable);
    m_notLoaded = true;
    m_io = std::make_unique<CV8Io>(storage);
    return ReadV8();
}

// Takes over the storage in every case: it is deleted when the save is refused and otherwise
// handed to the writer.
bool CDgnFile::Save(CDgnStorage *storage) {
    // A file read in part would lose its unread elements.
    if (m_notLoaded || m_readInPart || !storage) {
        delete storage;
        return false;
    }
    SetFileName(QString());
    // Must come before the flags, since placing entries can change the order of records that
    // PrepareComplexFlags counts over.
    PlaceTableEntries();
    PrepareComplexFlags();
    m_io = std::make_unique<CV8Io>(storage);
    return WriteV8();
}

bool CDgnFile::SaveAs(const QString &path) {
    if (m_notLoaded || m_readInPart)
        return false;
    SetFileName(path);
    PlaceTableEntries();
    PrepareComplexFlags();
    // The storage is created only after the refusal above, so a file that may not be saved leaves
    // the path untouched.
    CDgnStorage *storage = CDgnStorage::CreateDgnStorage(path);
    if (!storage)
        return false;
    m_io = std::make_unique<CV8Io>(storage);
    return WriteV8();
}

// Thumbnail from the summary information: property 17 holds a bitmap whose header starts 16 bytes into
// the value, followed by its colour table and bits.
void CDgnFile::BuildThumbnail() {
    m_thumbnail = QImage();
    if (!m_summary || m_summary->GetSize() < 48)
        return;
    const quint8 *p = m_summary->GetData();
    const quint32 size = m_summary->GetSize();
    auto u32 = [&](quint32 at) { return at + 4 <= size ? qFromLittleEndian<quint32>(p + at) : 0u; };
    const quint32 section = u32(44);
    const quint32 count = u32(section + 4);
    // Each table item takes 8 bytes. Dividing the room that is left avoids the overflow that 8 *
    // count could have.
    if (section == 0 || section >= size || count > (size - section) / 8)
        return;
    for (quint32 i = 0; i < count; ++i) {
        if (u32(section + 8 + 8 * i) != 17)
            continue;
        // Added up in 64 bits, because the offset comes from the file and the sum could wrap
        // around in 32.
        const quint64 value = quint64(section) + u32(section + 12 + 8 * i);
        const quint64 dib = value + 16;
        if (dib + 40 > size)
            return;
        const quint32 headerSize = u32(quint32(dib));
        const qint32 width = qint32(u32(quint32(dib) + 4));
        const qint32 height = qint32(u32(quint32(dib) + 8));
        const quint32 colours = u32(quint32(dib) + 32);
        // Bounds the picture before anything is decoded. A negative height is allowed, as a bitmap
        // stores its rows from the top in that form.
        if (headerSize < 40 || headerSize > 124 || width <= 0 || width > 4096 || height == 0 ||
            height > 4096 || height < -4096 || colours > 256)
            return;
        // Wrapped as a bitmap file, the colour table counted by its colours-used field.
        const quint32 bitsOffset = 14 + headerSize + 4 * colours;
        QByteArray bmp(14, '\0');
        bmp[0] = 'B';
        bmp[1] = 'M';
        qToLittleEndian<quint32>(quint32(14 + size - dib), bmp.data() + 2);
        // The distance from the start of the file to the pixels: a header of 40 bytes and 256
        // colours give 14 + 40 + 1024 = 1078.
        qToLittleEndian<quint32>(bitsOffset, bmp.data() + 10);
        bmp.append(reinterpret_cast<const char *>(p + dib), int(size - dib));
        m_thumbnail = QImage::fromData(bmp, "BMP");
        return;
    }
}

// Facade

IDgnFile *IDgnFile::Make() {
    return static_cast<IDgnFile *>((new CDgnFile)->Face());
}

namespace {
// An unchecked cast. It holds because the facade is made in the CDgnFile constructor with that
// very object as its implementation.
CDgnFile *F(CRecord *r) {
    return static_cast<CDgnFile *>(r);
}
} // namespace

bool IDgnFile::OpenStorage(IStorage *storage) {
    return F(m_impl)->OpenStorage(CDgnStorage::WrapDgnStorage(storage, false));
}
bool IDgnFile::Open(const QString &path) {
    return F(m_impl)->Open(path);
}
bool IDgnFile::Save(IStorage *storage) {
    return F(m_impl)->Save(storage ? CDgnStorage::WrapDgnStorage(storage, true) : nullptr);
}
bool IDgnFile::SaveAs(const QString &path) {
    return F(m_impl)->SaveAs(path);
}
bool IDgnFile::New(const QString &name, bool is3D) {
    return F(m_impl)->New(name, is3D);
}
DgnOpenStatus IDgnFile::GetOpenStatus() const {
    return F(m_impl)->m_openStatus;
}
bool IDgnFile::IsLoaded() const {
    return !F(m_impl)->m_notLoaded;
}
bool IDgnFile::ReadInPart() const {
    return F(m_impl)->m_readInPart;
}
bool IDgnFile::Is3D() const {
    return F(m_impl)->m_3d;
}
quint32 IDgnFile::NextElementId() {
    return F(m_impl)->NextElementId();
}
bool IDgnFile::IsV8() const {
    return F(m_impl)->m_v8;
}
int IDgnFile::GetModelCount() const {
    int n = 0;
    for (CModelHdr *h : F(m_impl)->m_modelHeaders)
        n += h != nullptr;
    return n;
}
// Steps through the models: start with a position of 0 and pass it back unchanged. It is left one
// past the model returned, or at MaxModels when there are no more, so further calls keep giving
// null.
IModelHdr *IDgnFile::NextModel(int *position) const {
    if (!position)
        return nullptr;
    for (int i = qMax(0, *position); i < CDgnFile::MaxModels; ++i) {
        if (CModelHdr *h = F(m_impl)->m_modelHeaders[size_t(i)]) {
            *position = i + 1;
            return static_cast<IModelHdr *>(h->Face());
        }
    }
    *position = CDgnFile::MaxModels;
    return nullptr;
}
int IDgnFile::GetHeaderValue312() const {
    return F(m_impl)->m_value312;
}
bool IDgnFile::IsModel3D(int model) const {
    return F(m_impl)->IsModel3D(model);
}
QByteArray IDgnFile::GetModelName(int model) const {
    const CModelHdr *h = F(m_impl)->ModelHeader(model);
    return h ? h->String(1, 256) : QByteArray();
}
QByteArray IDgnFile::GetModelDescription(int model) const {
    const CModelHdr *h = F(m_impl)->ModelHeader(model);
    return h ? h->String(2, 256) : QByteArray();
}
QByteArray IDgnFile::GetMasterUnitName(int model) const {
    const CDgnFile *f = F(m_impl);
    if (const CModelHdr *h = f->ModelHeader(model))
        return h->String(20, 3);
    return f->m_v8 ? QByteArray() : QByteArray(f->m_unitNames[0]);
}
int IDgnFile::GetCurrentModel() const {
    return F(m_impl)->m_currentModel;
}
void IDgnFile::SetCurrentModel(int model) {
    F(m_impl)->m_currentModel = model;
}
IModelHdr *IDgnFile::GetModelHeader(int model) const {
    CModelHdr *h = F(m_impl)->ModelHeader(model);
    return h ? static_cast<IModelHdr *>(h->Face()) : nullptr;
}
int IDgnFile::GetBkColor(int model) const {
    const CModelHdr *h = F(m_impl)->ModelHeader(model);
    return h ? int(h->U32(452)) : 0;
}
void IDgnFile::GetModelOrigin(int model, double origin[3]) const {
    F(m_impl)->ModelOrigin(model, origin);
}
// Takes the origin away first and then divides: 5000 with an origin of 1000 and 2000 units to the
// master unit becomes 2. Only the first three values are converted, since the origin has no more.
void IDgnFile::UorToMaster(int model, double *coords, int n) const {
    double origin[3];
    F(m_impl)->ModelOrigin(model, origin);
    const double uor = F(m_impl)->UorPerMaster(model);
    for (int i = 0; i < qMin(n, 3); ++i)
        coords[i] = (coords[i] - origin[i]) / uor;
}
GPOINT2 *IDgnFile::UorToMaster2D(int model, GPOINT2 *point) const {
    if (point) {
        double c[2] = {point->x, point->y};
        UorToMaster(model, c, 2);
        point->x = c[0];
        point->y = c[1];
    }
    return point;
}
GPOINT3 *IDgnFile::UorToMaster3D(int model, GPOINT3 *point) const {
    if (point) {
        double c[3] = {point->x, point->y, point->z};
        UorToMaster(model, c, 3);
        *point = {c[0], c[1], c[2]};
    }
    return point;
}
unsigned IDgnFile::SetLevelEntry(unsigned level, ILevel *entry) {
    return F(m_impl)->SetLevelEntry(level, entry ? static_cast<CLevel *>(entry->GetImpl()) : nullptr);
}
// A slot whose level was deleted counts as free. The search starts at 1, so a result of 0 can mean
// that no level is left.
int IDgnFile::FindFreeLevel() const {
    for (int i = 1; i < CDgnFile::MaxLevels; ++i)
        if (!F(m_impl)->LiveLevel(i))
            return i;
    return 0;
}
ILevel *IDgnFile::GetLevelEntry(unsigned level) const {
    CLevel *entry = level < unsigned(CDgnFile::MaxLevels) ? F(m_impl)->LiveLevel(int(level)) : nullptr;
    return entry ? static_cast<ILevel *>(entry->Face()) : nullptr;
}
// Works like NextModel, except that a negative position is refused instead of being taken as 0.
ILevel *IDgnFile::NextLevelEntry(int *position) const {
    if (!position || *position < 0 || *position >= CDgnFile::MaxLevels)
        return nullptr;
    for (int i = *position; i < CDgnFile::MaxLevels; ++i) {
        if (CLevel *l = F(m_impl)->LiveLevel(i)) {
            *position = i + 1;
            return static_cast<ILevel *>(l->Face());
        }
    }
    *position = CDgnFile::MaxLevels;
    return nullptr;
}
IRecord *IDgnFile::FindElement(const ElementId *id) const {
    CElement *e = id ? F(m_impl)->FindElementRecord(*id) : nullptr;
    return e ? e->Face() : nullptr;
}
ITableHeader *IDgnFile::FindTableHeader(int level) const {
    CElement *e = F(m_impl)->FindTableHeaderRecord(level);
    return e ? static_cast<ITableHeader *>(e->Face()) : nullptr;
}
IView *IDgnFile::GetView(int model, int viewNumber) const {
    CElement *e = F(m_impl)->FindViewRecord(model, viewNumber);
    return e ? static_cast<IView *>(e->Face()) : nullptr;
}
ISymDef *IDgnFile::FindSharedCellDef(const char *name) {
    return dgn::FindSharedCellDef(this, name);
}

QByteArray IDgnFile::GetFontName(int fontNumber) const {
    const QByteArray name = F(m_impl)->FontName(fontNumber);
    return name.isEmpty() ? FontRscName(fontNumber) : name;
}
CDgnFont *IDgnFile::GetFont(int fontNumber) {
    return F(m_impl)->m_fonts ? F(m_impl)->m_fonts->GetFont(fontNumber) : nullptr;
}
// Points at the image inside the file object, so it must not be used after the file has been
// released.
const QImage *IDgnFile::GetThumbnail() const {
    return F(m_impl)->m_thumbnail.isNull() ? nullptr : &F(m_impl)->m_thumbnail;
}
bool IDgnFile::DrawThumbnail(QPainter *painter, int x, int y) const {
    if (!painter || F(m_impl)->m_thumbnail.isNull())
        return false;
    painter->drawImage(x, y, F(m_impl)->m_thumbnail);
    return true;
}
QString IDgnFile::GetFileName() const {
    return F(m_impl)->m_fileName;
}
double IDgnFile::GetUorPerStorage(int model) const {
    return F(m_impl)->UorPerStorage(model);
}
double IDgnFile::GetUorPerMaster(int model) const {
    return F(m_impl)->UorPerMaster(model);
}
int IDgnFile::AddRef() {
    return ++F(m_impl)->m_refCount;
}
// The count is kept in a local variable because the delete also destroys the record that holds it.
// After a result of 0 the pointer must not be used again.
int IDgnFile::Release() {
    const int count = --F(m_impl)->m_refCount;
    if (count == 0)
        delete this; // deletes the record, its records and this facade
    return count;
}
int IDgnFile::AddModel(bool is3D) {
    return F(m_impl)->AddModel(is3D);
}
int IDgnFile::GetActiveModel() const {
    const CHeader *h = F(m_impl)->m_fileHeader;
    return h ? h->ActiveModel() : 0;
}
IHeader *IDgnFile::GetHeader() const {
    CHeader *h = F(m_impl)->m_fileHeader;
    return h ? static_cast<IHeader *>(h->Face()) : nullptr;
}
void IDgnFile::GetExtents(int model, GEXTENTS *out) const {
    F(m_impl)->GetExtents(model, out);
}
IIndex *IDgnFile::GetElementIndex() const {
    return F(m_impl)->m_index.get();
}
// Hands out the bytes of the owning record itself, not the shared copy, and only while that record
// is live.
const quint8 *IDgnFile::GetColorTable() const {
    return F(m_impl)->LiveColorTable() ? F(m_impl)->m_colorTable : nullptr;
}

} // namespace dgn
