// Raster headers and their runs of colour-index pixels, drawn as one bitmap; raster references.
#include "dgn/internal/cplx_impl.h"

#include "dgn/draw_palette.h"
#include "dgn/misc_bitmap.h"

#include <QtCore/QtEndian>

#include <algorithm>
#include <cstring>
#include <memory>

namespace dgn {

using namespace elem;

// Reads, writes, copies and draws raster images held as a header element with pixel runs beneath
// it, and handles raster references with their data components. Both the version 7 and version 8
// layouts can be read, while writing produces version 8, with Update setting the sizes before the
// first byte goes out. For drawing, the header walks its runs, builds one bitmap from their colour
// indexes and keeps it until a stamp over its inputs changes. A reference instead looks through
// its components for the one whose leading number matches. The facade classes at the end create
// the elements and give access to their fields.
CRasterHdr::CRasterHdr() : CGraphicElement(NoFaceTag{}) {
    InstallFace(new IRasterHdr(this));
    m_type = 87;
    m_properties = Prop_SCREEN;
    // Starts as a 2D element; IRasterHdr::Make and the readers switch to the 3D list where needed.
    m_boundary2 = INList2::Make();
}

CRasterHdr::~CRasterHdr() {
    delete m_boundary2;
    delete m_boundary3;
    delete m_bitmap;
}

namespace {

// Reads up to m points, limited to those the remaining bytes can hold, so a damaged count cannot
// cause a huge allocation. Coordinates take 4 bytes in version 7 and 8 in version 8: a count of 10
// with 40 bytes left gives 5 points for version 7 in 2D.
template <typename List, typename Point> List *ReadBoundary(RawCursor *c, quint32 m, bool v7) {
    // Relies on the point type being made of doubles alone.
    constexpr unsigned dims = sizeof(Point) / sizeof(double);
    const unsigned fit = unsigned(c->Remaining() / ((v7 ? 4 : 8) * dims));
    const unsigned n = unsigned(std::min<quint64>(m, fit));
    List *list = List::Make(n);
    for (unsigned i = 0; list && i < n; ++i) {
        if (v7)
            ReadV7Point(c, list->GetPoint(i));
        else
            ReadV8Point(c, list->GetPoint(i));
    }
    return list;
}

} // namespace

// Replaces the boundary by the list that fits the element's dimension and leaves the other null.
// The base read must come first, because Is3D decides the point size. Points that could be read
// are kept even when the result is false.
static bool CRasterHdr_ReadBoundary(CRasterHdr *h, RawCursor *c, bool v7) {
    delete h->m_boundary2;
    delete h->m_boundary3;
    // Cleared at once, because only one of the two is assigned again below and the destructor
    // deletes both.
    h->m_boundary2 = nullptr;
    h->m_boundary3 = nullptr;
    if (h->Is3D())
        h->m_boundary3 = ReadBoundary<INList3, GPOINT3>(c, h->m_raster.boundaryCount, v7);
    else
        h->m_boundary2 = ReadBoundary<INList2, GPOINT2>(c, h->m_raster.boundaryCount, v7);
    const unsigned got = h->m_boundary3   ? h->m_boundary3->GetCount()
                         : h->m_boundary2 ? h->m_boundary2->GetCount()
                                          : 0;
    // False when the record ended before the announced number of points, or when no list could be
    // made for them.
    return got == h->m_raster.boundaryCount;
}

bool CRasterHdr::ReadV7(RawCursor *cursor) {
    // Taken before the base class moves the cursor, since the component count is worked out from
    // the start of the element.
    const quint8 *start = cursor->pos;
    if (!CGraphicElement::ReadV7(cursor))
        return false;
    RasterHdrFields &r = m_raster;
    m_componentCount = CountDgnComponents32(cursor, start);
    r.flags = ReadDgnWord(cursor);
    // Only the position is remembered here; the bytes are copied after the overrun check, when b
    // is known to be valid.
    const quint8 *b = cursor->Take(2);
    r.width = ReadDgnWord(cursor);
    r.height = ReadDgnWord(cursor);
    // The order of reads is the record layout. Version 7 has value3 before value2, while version 8
    // keeps it at the very end.
    r.value1 = ReadDgnWord(cursor);
    r.value3 = ReadDgnWord(cursor);
    r.value2 = ReadDgnDouble(cursor);
    r.pixelSize = ReadDgnDouble(cursor);
    ReadV7Point(cursor, &r.origin);
    r.boundaryCount = ReadDgnWord(cursor);
    if (cursor->overrun || !b)
        return false;
    std::memcpy(r.bytes, b, 2);
    return CRasterHdr_ReadBoundary(this, cursor, true);
}

bool CRasterHdr::ReadV8(RawCursor *cursor) {
    if (!CGraphicElement::ReadV8(cursor))
        return false;
    RasterHdrFields &r = m_raster;
    const quint32 n = ReadLE32(cursor);
    r.flags = ReadLE32(cursor);
    const quint8 *b = cursor->Take(2);
    r.width = ReadLE16(cursor);
    r.height = ReadLE16(cursor);
    r.value1 = ReadLE16(cursor);
    r.value2 = ReadLEDouble(cursor);
    r.pixelSize = ReadLEDouble(cursor);
    ReadV8Point(cursor, &r.origin);
    r.boundaryCount = ReadLE32(cursor);
    r.value3 = ReadLE32(cursor);
    // A count above 0x7FFFFFFF would turn negative as qint32, so it becomes 0, as it does after an
    // overrun.
    m_componentCount = cursor->overrun || n > 0x7FFFFFFFu ? 0 : qint32(n);
    if (cursor->overrun || !b)
        return false;
    std::memcpy(r.bytes, b, 2);
    return CRasterHdr_ReadBoundary(this, cursor, false);
}

// Makes the stored count follow the boundary list, so editing the list is enough.
void CRasterHdr::Update() {
    const unsigned m = m_boundary3 ? m_boundary3->GetCount() : m_boundary2 ? m_boundary2->GetCount() : 0;
    m_raster.boundaryCount = m;
    // Sizes are in units of two bytes. A 2D point has two doubles, 16 bytes or 8 units, and a 3D
    // point has 12; five 2D points give 84 + 40 = 124.
    SetSizes(this, qint32(84 + (m_boundary3 ? 12 : 8) * qint64(m)));
    CGraphicElement::Update();
}

bool CRasterHdr::WriteV8(RawWriter *cursor) {
    // The sizes describe the version 8 record, whatever the element was read from.
    Update();
    const quint8 *start = cursor->pos;
    const RasterHdrFields &r = m_raster;
    // The sequence must mirror ReadV8. The chain stops at the first write that fails, and ok
    // carries the failure through the loops to the end.
    bool ok = WriteHeaderV8(cursor) && WriteV8Graphic(cursor) && cursor->PutLE32(quint32(m_componentCount)) &&
              cursor->PutLE32(r.flags) && cursor->Put(r.bytes, 2) && cursor->PutLE16(r.width) &&
              cursor->PutLE16(r.height) && cursor->PutLE16(r.value1) && cursor->PutDouble(r.value2) &&
              cursor->PutDouble(r.pixelSize) && WritePoint(cursor, r.origin) &&
              cursor->PutLE32(r.boundaryCount) && cursor->PutLE32(r.value3);
    // The element normally has one boundary list, so just one of these two loops writes points.
    for (unsigned i = 0; ok && m_boundary3 && i < m_boundary3->GetCount(); ++i)
        ok = WritePoint(cursor, *m_boundary3->GetPoint(i));
    for (unsigned i = 0; ok && m_boundary2 && i < m_boundary2->GetCount(); ++i)
        ok = WritePoint(cursor, *m_boundary2->GetPoint(i));
    return ok && WriteTail(this, cursor, start);
}

void CRasterHdr::Dump(const DumpCallback &callback) {
    const RasterHdrFields &r = m_raster;
    callback("Raster Header");
    DumpGraphicLines(callback);
    callback(FormatP(this, r.origin, "at: ").c_str());
    // Extents are pixels times pixelSize, the same product Draw uses.
    callback(FormatDistance(r.width * r.pixelSize, "width: ").c_str());
    callback(FormatDistance(r.height * r.pixelSize, "height: ").c_str());
    // The format sits in bits 3 to 7 of the flags: 0x10 gives 2, the one format GetBitmap draws.
    callback(FormatLine("x pixels: %i, y pixels: %i, format: %i", int(r.width), int(r.height),
                        int((r.flags >> 3) & 0x1F))
                 .c_str());
    callback(nullptr);
}

// The bitmap is not copied; the clone builds its own on the first GetBitmap.
CElement *CRasterHdr::Clone(bool markSource) {
    auto *copy = new CRasterHdr;
    FinishClone(copy, markSource);
    copy->m_raster = m_raster;
    // The constructor has already made an empty 2D list, which would leak if it were simply
    // overwritten.
    delete copy->m_boundary2;
    copy->m_boundary2 = m_boundary2 ? m_boundary2->Clone() : nullptr;
    copy->m_boundary3 = m_boundary3 ? m_boundary3->Clone() : nullptr;
    return copy;
}

// The bitmap again when its runs changed since it was made.
IBitmap *CRasterHdr::GetBitmap() {
    // The stamp covers what the pixels depend on: size, flags, and the identity, position and
    // bytes of each run. The origin and pixelSize are left out because they affect placement and
    // not the bitmap.
    SourceStamp stamp;
    stamp.AddValue(m_raster.width);
    stamp.AddValue(m_raster.height);
    stamp.AddValue(m_raster.flags);
    std::vector<CRasterData *> runs;
    CRecordWalker *walker = MakeLiveWalker(nullptr);
    while (CRecord *r = walker ? walker->Next() : nullptr) {
        // Children of other types are passed over.
        auto *run = dynamic_cast<CRasterData *>(r);
        if (!run)
            continue;
        runs.push_back(run);
        stamp.AddValue(run);
        stamp.AddValue(run->m_raster.x);
        stamp.AddValue(run->m_raster.y);
        // A run without data adds its address and position only.
        if (run->m_pixels->GetData())
            stamp.Add(run->m_pixels->GetData(),
                      std::size_t(run->m_pixels->GetCount()) * run->m_pixels->GetStride());
    }
    delete walker;
    // A failed build is remembered too, so null comes back without another attempt until the stamp
    // changes.
    if ((m_bitmap || m_bitmapFailed) && stamp.Value() == m_bitmapStamp)
        return m_bitmap;
    // A pointer returned earlier dies here, so callers should fetch the bitmap again after
    // changing a run.
    delete m_bitmap;
    m_bitmap = nullptr;
    m_bitmapFailed = false;
    m_bitmapStamp = stamp.Value();
    const int width = m_raster.width, height = m_raster.height;
    // A format other than 2 or an empty image is recorded as failed.
    if (((m_raster.flags >> 3) & 0x1F) != 2 || width == 0 || height == 0) {
        m_bitmapFailed = true;
        return nullptr;
    }
    std::unique_ptr<IBitmap> bitmap(IBitmap::Make(width, height, BMTYPE_RGB24));
    if (!bitmap || !bitmap->GetBits()) {
        m_bitmapFailed = true;
        return nullptr;
    }
    // Runs are placed in walking order, so where two overlap the later one wins.
    for (CRasterData *run : runs) {
        // Pixels are placed only inside the bitmap; a run starting or running outside it stops there.
        int x = run->m_raster.x, y = run->m_raster.y;
        const auto *bytes = static_cast<const quint8 *>(run->m_pixels->GetData());
        // The length is that of the pixel array and not the count field. A run passing the right
        // edge goes on in the next row: with width 100, five pixels from x = 98 in row 0 fill 98
        // and 99, then 0 to 2 in row 1.
        for (unsigned i = 0; i < run->m_pixels->GetCount() && y < height && x < width; ++i) {
            // Shifts the stored index down by one with wrap-around: 1 looks up colour 0, 255 looks
            // up 254, and 0 looks up 255.
            bitmap->SetPixel(x, y, LookupColor((bytes[i] + 255u) % 256u));
            if (++x == width) {
                x = 0;
                ++y;
            }
        }
    }
    m_bitmap = bitmap.release();
    return m_bitmap;
}

// Draws nothing when there is no bitmap. The bitmap stays the property of the header.
void CRasterHdr::Draw(CRecordWalker *, IGDevice *device) {
    IBitmap *bitmap = GetBitmap();
    if (!bitmap)
        return;
    const double w = m_raster.width * m_raster.pixelSize, h = m_raster.height * m_raster.pixelSize;
    if (Is3D()) {
        // The device receives a local copy, so the stored origin cannot be changed through the
        // pointer.
        GPOINT3 origin = m_raster.origin;
        device->DrawBitmap3D(bitmap, &origin, w, h);
    } else {
        GPOINT2 origin{m_raster.origin.x, m_raster.origin.y};
        device->DrawBitmap2D(bitmap, &origin, w, h);
    }
}

// ---- raster data

CRasterData::CRasterData() : CGraphicElement(NoFaceTag{}), m_pixels(IArray::Make(1, 256, 1)) {
    InstallFace(new IRasterData(this));
    m_type = 88;
    m_properties = Prop_SCREEN;
}

CRasterData::~CRasterData() {
    delete m_pixels;
}

namespace {
// Replaces the pixels with at most count bytes. With 20 wanted and 12 left it stores 12 and
// returns false; a negative count stores none and also returns false.
bool ReadPixels(RawCursor *c, IArray *pixels, qint64 count) {
    pixels->Clear();
    const qint64 n = std::min<qint64>(std::max<qint64>(count, 0), qint64(c->Remaining()));
    if (n > 0)
        pixels->Append(c->Take(std::size_t(n)), unsigned(n));
    return n == count;
}
} // namespace

bool CRasterData::ReadV7(RawCursor *cursor) {
    if (!CGraphicElement::ReadV7(cursor))
        return false;
    m_raster.value = ReadDgnWord(cursor);
    const quint8 *b = cursor->Take(2);
    m_raster.x = ReadDgnWord(cursor);
    m_raster.y = ReadDgnWord(cursor);
    m_raster.count = ReadDgnWord(cursor);
    if (cursor->overrun || !b)
        return false;
    std::memcpy(m_raster.bytes, b, 2);
    // Version 7 takes whatever is left in the cursor as pixels, so the request cannot fall short
    // and the result needs no check.
    ReadPixels(cursor, m_pixels, qint64(cursor->Remaining()));
    return true;
}

bool CRasterData::ReadV8(RawCursor *cursor) {
    const quint8 *start = cursor->pos;
    if (!CGraphicElement::ReadV8(cursor))
        return false;
    m_raster.value = ReadLE32(cursor);
    const quint8 *b = cursor->Take(2);
    m_raster.x = ReadLE16(cursor);
    m_raster.y = ReadLE16(cursor);
    m_raster.count = ReadLE16(cursor);
    if (cursor->overrun || !b)
        return false;
    std::memcpy(m_raster.bytes, b, 2);
    // Pixels reach from the cursor to the attribute data, which begins 4 + 2 * m_attrOffset bytes
    // after the start. With an offset of 108 and 120 bytes already read, 100 pixels remain.
    return ReadPixels(cursor, m_pixels, 4 + 2 * qint64(m_attrOffset) - (cursor->pos - start));
}

void CRasterData::Update() {
    // Bytes to two-byte units, with the added 1 rounding an odd length up: 100 pixels give 108 and
    // 101 give 109.
    SetSizes(this, qint32((116 + qint64(m_pixels->GetCount()) + 1) / 2));
    CGraphicElement::Update();
}

// The sizes follow the pixel array, but the count field is written as it stands in m_raster, so
// whoever changes the pixels must set it as well.
bool CRasterData::WriteV8(RawWriter *cursor) {
    Update();
    const quint8 *start = cursor->pos;
    bool ok = WriteHeaderV8(cursor) && WriteV8Graphic(cursor) && cursor->PutLE32(m_raster.value) &&
              cursor->Put(m_raster.bytes, 2) && cursor->PutLE16(m_raster.x) && cursor->PutLE16(m_raster.y) &&
              cursor->PutLE16(m_raster.count);
    if (ok && m_pixels->GetCount())
        ok = cursor->Put(m_pixels->GetData(), m_pixels->GetCount());
    return ok && WriteTail(this, cursor, start);
}

void CRasterData::Dump(const DumpCallback &callback) {
    callback(FormatLine("Raster Data: xofst=%i, yofst=%i, nx=%i", int(m_raster.x), int(m_raster.y),
                        int(m_raster.count))
                 .c_str());
    callback(nullptr);
}

CElement *CRasterData::Clone(bool markSource) {
    auto *copy = new CRasterData;
    FinishClone(copy, markSource);
    copy->m_raster = m_raster;
    // Frees the empty array made by the constructor before the copy takes its place.
    delete copy->m_pixels;
    copy->m_pixels = m_pixels->Clone();
    return copy;
}

// ---- raster reference

CRasterRef::CRasterRef() : CElement(NoFaceTag{}) {
    InstallFace(new IRasterRef(this));
    m_type = 90;
    m_fields.values32[0] = 1;
    m_fields.scale[0] = m_fields.scale[1] = 1.0;
    m_fields.value124 = 0xFFF00000u;
}

// Picks fields from fixed offsets in the raw record. A field whose bytes are not all there keeps
// its earlier value, so a short record still fills what it can although the result is false.
bool CRasterRef::ReadV7(RawCursor *cursor) {
    const quint8 *r = cursor->pos;
    const std::size_t size = cursor->Remaining();
    if (!CElement::ReadV7(cursor))
        return false;
    m_componentCount = CountDgnComponents16(cursor, r);
    if (cursor->overrun)
        return false;
    // Set again after the base read, so the element carries the version 8 type number from here
    // on.
    m_type = 90;
    const auto have = [size](std::size_t offset, std::size_t n) { return offset + n <= size; };
    RawCursor c(r, r + size);
    // Moves the one shared cursor c and returns its address; each call undoes the position left by
    // the last.
    const auto at = [&](std::size_t offset) {
        c.pos = r + offset;
        return &c;
    };
    RasterRefFields &f = m_fields;
    if (size > 42) {
        const auto *name = reinterpret_cast<const char *>(r + 42);
        // The length is bounded by the record, so a name without a terminating zero cannot be read
        // past the end.
        const std::size_t length = qstrnlen(name, uint(size - 42));
        if (length) {
            m_linkages->SetString(31, name, int(length));
            m_linkages->SetString(3, name, int(length));
        }
    }
    if (have(108, 2))
        f.values32[0] = ReadDgnWord(at(108));
    // Sets the cursor once; the reads in the loop then advance it by 8 bytes each, in step with
    // the offsets that have() checks.
    at(114);
    for (int i = 0; i < 5 && have(114 + 8 * std::size_t(i), 8); ++i)
        f.values[i] = ReadDgnDouble(&c);
    if (have(220, 2)) {
        // Swaps the two halves of byte 220, then puts it below byte 221 in the upper 16 bits.
        // Bytes 0x0F and 0xFF give 0xFFF00000, the same value the constructor sets.
        const quint8 low = quint8((r[220] << 4) | (r[220] >> 4));
        f.value124 = (quint32(r[221]) << 8 | low) << 16;
    }
    // Copied bytewise as stored, without the conversion ReadDgnDouble applies to the values above;
    // memcpy also copes with an offset that is not aligned for a double.
    for (int i = 0; i < 2 && have(230 + 8 * std::size_t(i), 8); ++i)
        std::memcpy(&f.scale[i], r + 230 + 8 * i, 8);
    f.values32[4] = f.values32[5] = 300;

    // A deep copy of the raw bytes from offset 30 on, so it outlives the load buffer.
    m_v7Own =
        size > 30 ? QByteArray(reinterpret_cast<const char *>(r + 30), qsizetype(size - 30)) : QByteArray();
    // Cleared first, so a second read cannot keep bytes from the earlier neighbour.
    m_v7Next.clear();
    // The element after this one, when the whole of this one is there and the next header is loaded.
    const quint8 *loadEnd = GetV7LoadEnd();
    // Full length of this element in bytes: the 4 leading bytes plus m_words units of two.
    const std::size_t whole = 4 + 2 * std::size_t(quint16(m_words));
    // The next element is looked at only if this one is complete and 4 more bytes are loaded,
    // since its length word lies at offset 2.
    if (loadEnd && size == whole && loadEnd - (r + size) >= 4) {
        const quint8 *next = r + size;
        // Cut at the end of the loaded data. A length word of 100 means 204 bytes, of which the
        // 176 from offset 28 are kept.
        const std::size_t nextSize = std::min<std::size_t>(
            4 + 2 * std::size_t(qFromLittleEndian<quint16>(next + 2)), std::size_t(loadEnd - next));
        if (nextSize > 28)
            m_v7Next = QByteArray(reinterpret_cast<const char *>(next + 28), qsizetype(nextSize - 28));
    }
    // Replaces the version 7 sizes by those of the version 8 record.
    Update();
    // 246 is the end of the last field read, the second scale at 238 with its 8 bytes.
    return size >= 246;
}

bool CRasterRef::ReadV8(RawCursor *cursor) {
    if (!CElement::ReadV8(cursor))
        return false;
    // Read into a local, so a truncated record leaves m_fields untouched.
    RasterRefFields f{};
    const quint32 n = ReadLE32(cursor);
    for (quint16 &v : f.values16)
        v = ReadLE16(cursor);
    for (quint32 &v : f.values32)
        v = ReadLE32(cursor);
    for (double &v : f.values)
        v = ReadLEDouble(cursor);
    for (double &v : f.scale)
        v = ReadLEDouble(cursor);
    f.value124 = ReadLE32(cursor);
    f.value128 = ReadLE32(cursor);
    if (cursor->overrun)
        return false;
    m_componentCount = n > 0x7FFFFFFFu ? 0 : qint32(n);
    m_fields = f;
    return true;
}

// The record has a fixed length: 64 units of two bytes plus the 4 leading bytes make 132. The
// component count is renewed as well, which is why WriteV8 calls this before writing it.
void CRasterRef::Update() {
    SetSizes(this, 64);
    CountComponents();
}

bool CRasterRef::WriteV8(RawWriter *cursor) {
    Update();
    const quint8 *start = cursor->pos;
    const RasterRefFields &f = m_fields;
    bool ok = WriteHeaderV8(cursor) && cursor->PutLE32(quint32(m_componentCount));
    // Once a write fails, the remaining loops still run but write nothing more.
    for (quint16 v : f.values16)
        ok = ok && cursor->PutLE16(v);
    for (quint32 v : f.values32)
        ok = ok && cursor->PutLE32(v);
    for (double v : f.values)
        ok = ok && cursor->PutDouble(v);
    for (double v : f.scale)
        ok = ok && cursor->PutDouble(v);
    ok = ok && cursor->PutLE32(f.value124) && cursor->PutLE32(f.value128);
    return ok && WriteTail(this, cursor, start);
}

void CRasterRef::Dump(const DumpCallback &callback) {
    callback("Raster Reference Header");
    DumpElementLines(callback);
    callback(nullptr);
}

CElement *CRasterRef::Clone(bool markSource) {
    auto *copy = new CRasterRef;
    CopyTo(copy, false);
    // The copy is placed directly behind its source and takes over the raw version 7 bytes too.
    copy->InsertAfter(this);
    if (markSource)
        SetModified();
    copy->m_fields = m_fields;
    copy->m_v7Own = m_v7Own;
    copy->m_v7Next = m_v7Next;
    return copy;
}

// Returns the data of the first component of this kind, or null if there is none. The pointer
// leads into that component and holds only as long as the component does.
const QByteArray *CRasterRef::FindKind(int kind) {
    const QByteArray *found = nullptr;
    CRecordWalker *walker = MakeLiveWalker(nullptr);
    // Ends at the first match, at the end of the walk, or at once when no walker was made.
    while (CRecord *r = walker && !found ? walker->Next() : nullptr) {
        auto *component = dynamic_cast<CRasterRefData *>(r);
        if (component && component->Kind() == kind)
            found = &component->m_data;
    }
    delete walker;
    return found;
}

// ---- raster reference component

CRasterRefData::CRasterRefData() : CElement(NoFaceTag{}) {
    InstallFace(new IRasterRefData(this));
    m_type = 91;
}

// The first two data bytes, low byte first: 07 00 is kind 7. Data shorter than that counts as kind
// 0.
int CRasterRefData::Kind() const {
    return m_data.size() >= 2 ? qFromLittleEndian<quint16>(m_data.constData()) : 0;
}

// Everything after the base fields becomes the data, and Update then sets version 8 sizes for it.
bool CRasterRefData::ReadV7(RawCursor *cursor) {
    if (!CElement::ReadV7(cursor))
        return false;
    m_data = QByteArray(reinterpret_cast<const char *>(cursor->pos), qsizetype(cursor->Remaining()));
    Update();
    return true;
}

bool CRasterRefData::ReadV8(RawCursor *cursor) {
    const quint8 *start = cursor->pos;
    if (!CElement::ReadV8(cursor))
        return false;
    // Data runs from byte 36 to the attribute data; an offset of 40 means 84 - 36 = 48 bytes.
    const qint64 wanted = 4 + 2 * qint64(m_attrOffset) - 36;
    // Limited to what the record holds. A shortened component keeps its bytes, but the read
    // returns false.
    const qint64 n = std::min<qint64>(std::max<qint64>(wanted, 0), qint64(cursor->end - start) - 36);
    m_data = QByteArray(reinterpret_cast<const char *>(cursor->Take(std::size_t(n))), qsizetype(n));
    return n == wanted;
}

void CRasterRefData::Update() {
    // The reverse of the length taken in ReadV8: 48 bytes give 81 / 2 = 40. An odd length is
    // rounded up.
    SetSizes(this, qint32((qint64(m_data.size()) + 33) / 2));
}

bool CRasterRefData::WriteV8(RawWriter *cursor) {
    Update();
    const quint8 *start = cursor->pos;
    bool ok = WriteHeaderV8(cursor);
    if (ok && !m_data.isEmpty())
        ok = cursor->Put(m_data.constData(), std::size_t(m_data.size()));
    return ok && WriteTail(this, cursor, start);
}

void CRasterRefData::Dump(const DumpCallback &callback) {
    callback(FormatLine("Raster Reference Component Data type %i", Kind()).c_str());
    DumpElementLines(callback);
    callback(nullptr);
}

CElement *CRasterRefData::Clone(bool markSource) {
    auto *copy = new CRasterRefData;
    CopyTo(copy, false);
    copy->InsertAfter(this);
    if (markSource)
        SetModified();
    copy->m_data = m_data;
    return copy;
}

// ---- facades

IRasterHdr *IRasterHdr::Make(IDgnFile *f, unsigned l, unsigned m) {
    IRasterHdr *face = MakeElement<IRasterHdr, CRasterHdr>(f, l, m);
    auto *impl = static_cast<CRasterHdr *>(face->m_impl);
    impl->m_flags |= ElementFlag_Graphics;
    // An element made for a 3D file swaps the constructor's 2D list for a 3D one, keeping one list
    // per element. Without a file it stays 2D.
    if (impl->File() && impl->File()->Is3D()) {
        impl->Set3D();
        delete impl->m_boundary2;
        impl->m_boundary2 = nullptr;
        impl->m_boundary3 = INList3::Make();
    }
    return face;
}
// Gives direct access to the live fields. A new size or new flags take effect at the next
// GetBitmap, while boundaryCount is overwritten by Update from the list.
RasterHdrFields *IRasterHdr::GetRasterFields() {
    return &static_cast<CRasterHdr *>(m_impl)->m_raster;
}
IBitmap *IRasterHdr::GetBitmap() {
    return static_cast<CRasterHdr *>(m_impl)->GetBitmap();
}
// Null for a 3D element, whose boundary is in GetBoundary3.
INList2 *IRasterHdr::GetBoundary2() {
    return static_cast<CRasterHdr *>(m_impl)->m_boundary2;
}
INList3 *IRasterHdr::GetBoundary3() {
    return static_cast<CRasterHdr *>(m_impl)->m_boundary3;
}

IRasterData *IRasterData::Make(IDgnFile *f, unsigned l, unsigned m) {
    IRasterData *face = MakeElement<IRasterData, CRasterData>(f, l, m);
    auto *impl = static_cast<CRasterData *>(face->m_impl);
    impl->m_flags |= ElementFlag_Graphics;
    if (impl->File() && impl->File()->Is3D())
        impl->Set3D();
    return face;
}
RasterDataFields *IRasterData::GetRasterFields() {
    return &static_cast<CRasterData *>(m_impl)->m_raster;
}
// The array stays owned by the run. Pixels changed through it alter the stamp, so the header
// redraws its bitmap.
IArray *IRasterData::GetPixels() {
    return static_cast<CRasterData *>(m_impl)->m_pixels;
}

IRasterRef *IRasterRef::Make(IDgnFile *f, unsigned l, unsigned m) {
    return MakeElement<IRasterRef, CRasterRef>(f, l, m);
}
RasterRefFields *IRasterRef::GetData() {
    return &static_cast<CRasterRef *>(m_impl)->m_fields;
}
const QByteArray *IRasterRef::GetKind7() {
    return static_cast<CRasterRef *>(m_impl)->FindKind(7);
}
const QByteArray *IRasterRef::GetKind8() {
    return static_cast<CRasterRef *>(m_impl)->FindKind(8);
}
const QByteArray *IRasterRef::GetKind10() {
    return static_cast<CRasterRef *>(m_impl)->FindKind(10);
}

IRasterRefData *IRasterRefData::Make(IDgnFile *f, unsigned l, unsigned m) {
    return MakeElement<IRasterRefData, CRasterRefData>(f, l, m);
}
// The live data, editable in place: its first two bytes decide the kind, and the sizes are worked
// out again on writing.
QByteArray *IRasterRefData::GetData() {
    return &static_cast<CRasterRefData *>(m_impl)->m_data;
}

} // namespace dgn
