/*
 * Turns the stored bytes of view, table, header, group data, store and tag set records into fields
 * and back. CStructElement keeps the bytes after the 36-byte header in m_data: ReadV8 fills it and
 * calls Decode, and WriteV8 calls Update and Encode before it writes, so subclasses override the
 * steps their layout needs. Version 7 group data, level masks and tag sets are brought to the
 * version 8 layout, at the latest in Encode. Levels, colour tables and headers make themselves
 * known to their file and withdraw in their destructors.
 */
#include "dgn/internal/struct_impl.h"

#include "dgn/design_file.h"
#include "dgn/internal/dgnfile_impl.h"

#include <QtCore/QtEndian>

#include <cstring>

namespace dgn {

const char *TableName(int level) {
    static const char *const names[] = {"?",
                                        "Level",
                                        "Font",
                                        "Text Style",
                                        "Level Display Filter",
                                        "Dimension Style",
                                        "Multiline Style",
                                        "Line Style",
                                        "Line Style Definition",
                                        "Dictionary",
                                        "Registered Application"};
    return level >= 1 && level <= 10 ? names[level] : names[0];
}

// CStructElement

CStructElement::CStructElement(quint16 type, int fixedSize) : CElement(NoFaceTag{}), m_fixedSize(fixedSize) {
    m_type = type;
    // A size of 0 leaves m_data empty: such a class sizes it itself, and ReadV8 then pads nothing
    // onto a short record.
    if (fixedSize > 0)
        m_data = QByteArray(fixedSize, 0);
}

CStructElement::~CStructElement() {
    if (auto *file = AsDgnFile(m_file))
        file->UnindexElement(quint32(m_id), this);
}

// The data runs from byte 36 to the linkages, whose start m_attrOffset gives in 16-bit words
// counted from byte 4. With 66 they start at 4 + 2 * 66 = 136, so m_data gets 100 bytes, or fewer
// if the record ends earlier.
bool CStructElement::ReadV8(RawCursor *cursor) {
    const quint8 *start = cursor->pos;
    const qint64 available = cursor->end - start;
    if (!CElement::ReadV8(cursor))
        return false;
    const qint64 dataEnd = qMin<qint64>(4 + 2 * qint64(m_attrOffset), available);
    m_data = dataEnd > 36 ? QByteArray(reinterpret_cast<const char *>(start + 36), int(dataEnd - 36))
                          : QByteArray();
    // Only a short record is padded; extra bytes of a longer one stay in m_data for Decode and for
    // writing.
    if (m_data.size() < m_fixedSize)
        m_data.resize(m_fixedSize, '\0');
    cursor->pos = start + qMax<qint64>(36, dataEnd);
    Decode();
    return true;
}

bool CStructElement::WriteV8(RawWriter *cursor) {
    // Both calls can change m_data and the linkages, so they must run before any size is taken.
    Update();
    Encode();
    m_attrOffset = AttributeWords();
    // The reverse of ReadV8: 66 words mean 2 * 66 - 32 = 100 bytes of data. If m_data is shorter,
    // zeros fill the rest.
    const int dataBytes = qMax(0, 2 * m_attrOffset - 32);
    m_words = m_attrOffset + (m_linkages->WrittenSize() + 1) / 2;
    quint8 *start = cursor->pos;
    bool ok = WriteHeaderV8(cursor);
    const int have = qMin(dataBytes, int(m_data.size()));
    ok = ok && cursor->Put(m_data.constData(), size_t(have)) && cursor->PutZeros(size_t(dataBytes - have));
    ok = ok && m_linkages->WriteRaw(cursor, start);
    if (!ok || cursor->overrun)
        return false;
    // The header went out with a length worked out beforehand; the true one is patched in at byte
    // 8. It counts words after the first four bytes, so 136 bytes written give (136 - 4) / 2 = 66.
    m_words = qint32((cursor->pos - start - 4) / 2);
    qToLittleEndian<quint32>(quint32(m_words), start + 8);
    return true;
}

void CStructElement::Dump(const DumpCallback &callback) {
    if (const char *title = Title())
        callback(title);
    DumpElementLines(callback);
    callback(nullptr);
}

void CStructElement::Update() {
    CElement::Update();
}

// The file is set before the record is added and numbered. Without a file the record only gets its
// list, model and flag, and no new id.
void CStructElement::MakeInFile(IDgnFile *file, unsigned list, unsigned model, bool nonModel) {
    CDgnFileBase *f = CDgnFileBase::FromRecord(file);
    m_list = qint32(list);
    m_model = qint32(model);
    if (nonModel)
        m_flags |= ElementFlag_NonModel;
    SetFile(f);
    if (f) {
        f->AddComponent(this);
        f->GiveNewId(this, true);
    }
}

// The getters and setters take offsets in the whole record, so 36 is the first byte of m_data and
// U16(48) reads its bytes 12 and 13. A field outside the data reads as 0, which lets callers read
// short records without testing.
quint16 CStructElement::U16(int offset) const {
    const int i = offset - 36;
    return i >= 0 && i + 2 <= m_data.size() ? qFromLittleEndian<quint16>(m_data.constData() + i) : 0;
}

quint32 CStructElement::U32(int offset) const {
    const int i = offset - 36;
    return i >= 0 && i + 4 <= m_data.size() ? qFromLittleEndian<quint32>(m_data.constData() + i) : 0;
}

double CStructElement::Dbl(int offset) const {
    const int i = offset - 36;
    if (i < 0 || i + 8 > m_data.size())
        return 0.0;
    const quint64 bits = qFromLittleEndian<quint64>(m_data.constData() + i);
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
}

// Writing past the end grows m_data and zeroes the gap; an offset inside the 36-byte header is
// ignored.
void CStructElement::SetU16(int offset, quint16 v) {
    const int i = offset - 36;
    if (i < 0)
        return;
    if (i + 2 > m_data.size())
        m_data.resize(i + 2, '\0');
    qToLittleEndian(v, m_data.data() + i);
}

void CStructElement::SetU32(int offset, quint32 v) {
    const int i = offset - 36;
    if (i < 0)
        return;
    if (i + 4 > m_data.size())
        m_data.resize(i + 4, '\0');
    qToLittleEndian(v, m_data.data() + i);
}

void CStructElement::SetDbl(int offset, double v) {
    const int i = offset - 36;
    if (i < 0)
        return;
    if (i + 8 > m_data.size())
        m_data.resize(i + 8, '\0');
    quint64 bits;
    std::memcpy(&bits, &v, 8);
    qToLittleEndian(bits, m_data.data() + i);
}

// Views, view groups and level masks

CViewGroup::CViewGroup() : CStructElement(97, 136) {
    InstallFace(new IViewGroup(this));
    SetU32(40, 65536);
    SetU32(44, 64);
    SetU32(56, 2);
}

CLevelMask::CLevelMask() : CStructElement(99, 0) {
    InstallFace(new ILevelMask(this));
    m_data = QByteArray(20, 0);
}

void CLevelMask::Decode() {
    // A record shorter than its level count gives the levels it holds bits for; bytes past the count
    // are carried.
    const int bytes = (LevelCount() + 7) / 8;
    // A count of 64 needs 8 mask bytes; if only 6 follow the 20 bytes of fields, 48 levels are
    // kept. With fewer than 20 bytes the product is negative, which SetMask turns into 0 levels.
    if (m_data.size() < 20 + bytes)
        SetMask(ViewNumber(), int(qMin<qint64>(LevelCount(), qint64(m_data.size() - 20) * 8)),
                m_data.constData() + 20);
}

// Replaces the mask and its count together, since IsLevelOn and SetLevel index m_data by the count
// alone. Without bytes the mask is all zeros, so its levels are off.
void CLevelMask::SetMask(int view, int levels, const char *bytes) {
    levels = qMax(0, levels);
    const int n = (levels + 7) / 8;
    // Copied before m_data is cut, because Decode passes a pointer into m_data itself.
    QByteArray mask(n, '\0');
    if (bytes && n)
        std::memcpy(mask.data(), bytes, size_t(n));
    m_data.resize(20, '\0');
    SetU16(42, quint16(view));
    SetU32(52, quint32(levels));
    m_data += mask;
}

bool CLevelMask::ReadV7(RawCursor *cursor) {
    const quint8 *start = cursor->pos;
    if (!CElement::ReadV7(cursor))
        return false;
    quint16 words[4];
    for (auto &w : words)
        w = ReadLE16(cursor);
    quint32 values[3];
    for (auto &v : values)
        v = quint32(ReadDgnInt32(cursor));
    m_data = QByteArray(20, '\0');
    SetU16(36, words[0]);
    SetU16(38, words[1]);
    SetU16(40, words[2]);
    SetU16(42, words[3]);
    SetU32(44, values[0]);
    SetU32(48, values[1]);
    // The mask starts at byte 48 of the version 7 record. The stored count is limited to the bits
    // present: 8 remaining bytes allow at most 64 levels.
    const qint64 maskBytes = qMax<qint64>(0, cursor->end - (start + 48));
    const qint64 levels = qMin<qint64>(values[2], maskBytes * 8);
    SetMask(words[3], int(levels), reinterpret_cast<const char *>(start + 48));
    return true;
}

bool CLevelMask::IsLevelOn(int level) const {
    const int n = LevelCount();
    if (level <= 0 || n == 0 || level > n)
        return true; // a level the mask holds no bit for is shown
    // Levels count from 1: level 10 is bit 9, found in byte 20 + 1 at shift 1.
    const int bit = level - 1;
    return (quint8(m_data.at(20 + bit / 8)) >> (bit % 8)) & 1;
}

void CLevelMask::SetLevel(unsigned level, bool on) {
    const unsigned n = unsigned(LevelCount());
    // The mask does not grow for a level outside it, so IsLevelOn goes on reporting that level as
    // shown.
    if (level == 0 || n == 0 || level > n)
        return;
    const unsigned bit = level - 1;
    char &b = m_data[int(20 + bit / 8)];
    b = on ? char(b | (1 << (bit % 8))) : char(b & ~(1 << (bit % 8)));
}

void CLevelMask::Dump(const DumpCallback &callback) {
    callback(FormatLine("Level Mask Data for view %i", ViewNumber()).c_str());
    DumpElementLines(callback);
    std::string line;
    const int bytes = (LevelCount() + 7) / 8;
    for (int i = 0; i < bytes && 20 + i < m_data.size(); ++i) {
        line += FormatLine("%02x ", unsigned(quint8(m_data.at(20 + i))));
        if (i % 8 == 7) {
            callback(line.c_str());
            line.clear();
        }
    }
    if (!line.empty())
        callback(line.c_str());
    callback(nullptr);
}

CView::CView() : CStructElement(98, 272) {
    InstallFace(new IView(this));
    SetDbl(132, 1.0);
    SetDbl(140, 1.0);
    SetDbl(172, 100000.0);
    SetDbl(180, 100000.0);
    // The matrix is stored by rows of three doubles from 44, so its diagonal lies at 44, 76 and
    // 108.
    for (int i = 0; i < 3; ++i)
        SetDbl(44 + 32 * i, 1.0); // identity rotation
    SetU32(252, 0x0381B8DCu);
    SetU32(256, 600);
    SetU16(266, 1);
}

void CView::GetViewParams(GVIEW *out) const {
    if (!out)
        return;
    double r[9];
    for (int i = 0; i < 9; ++i)
        r[i] = Dbl(44 + 8 * i);
    const double dx = Dbl(172), dy = Dbl(180), dz = Dbl(188);
    // Offsets 148 to 164 hold the view's minimum corner and 172 to 188 its extents along its own
    // axes. The rows of the rotation turn the extents into model directions, and half of the
    // result added to the corner gives the centre: with the identity, a corner at 0 and extents of
    // 100000 it is 50000, 50000, 0. The depth dz takes no part, so the centre lies in the plane of
    // the corner.
    const double v[3] = {dx * r[0] + dy * r[3], dx * r[1] + dy * r[4], dx * r[2] + dy * r[5]};
    out->centerX = Dbl(148) + v[0] / 2;
    out->centerY = Dbl(156) + v[1] / 2;
    out->centerZ = Dbl(164) + v[2] / 2;
    out->deltaX = dx;
    out->deltaY = dy;
    out->deltaZ = dz;
    out->spareZ1 = out->spareZ2 = 0;
    std::memcpy(out->rot, r, sizeof r);
}

// The mask is a component following the view, so the walk runs up to the view's end marker and
// passes over records that are not live. Callers must expect null for a view without one.
CLevelMask *CView::LevelMask() const {
    if (!EndMarker())
        return nullptr;
    for (CRecord *r = NextRecord(); r && r != EndMarker(); r = r->NextRecord())
        if (r->GetType() == 99 && r->IsLive())
            return dynamic_cast<CLevelMask *>(r);
    return nullptr;
}

void CView::Dump(const DumpCallback &callback) {
    callback("View specification");
    DumpElementLines(callback);
    if (!IsValid()) {
        callback("View flaged as invalid.");
    } else {
        const quint32 flags = U32(252);
        callback(
            FormatLine((flags & 0x80) ? "view %i, flags %hx - Visible" : "view %i, flags %hx - Not visible",
                       ViewNumber(), (unsigned short)flags)
                .c_str());
        callback(FormatLine("Screen org:%f,%f", Dbl(116), Dbl(124)).c_str());
        callback(FormatLine("width: %f,height: %f", Dbl(132), Dbl(140)).c_str());
        callback(FormatLine("View minimum x=%f, y=%f, z=%f", Dbl(148), Dbl(156), Dbl(164)).c_str());
        callback(FormatLine("View delta x=%f, y=%f, z=%f", Dbl(172), Dbl(180), Dbl(188)).c_str());
        callback(FormatLine("rotation [ %f,%f,%f", Dbl(44), Dbl(52), Dbl(60)).c_str());
        callback(FormatLine("           %f,%f,%f", Dbl(68), Dbl(76), Dbl(84)).c_str());
        callback(FormatLine("           %f,%f,%f ]", Dbl(92), Dbl(100), Dbl(108)).c_str());
    }
    callback(nullptr);
}

// Model header and application data

CModelHdr::CModelHdr() : CStructElement(66, 464) {
    InstallFace(new IModelHdr(this));
    // Type 66 is shared with CMSApp; level 32 is what marks a model header.
    m_level = 32;
}

CModelHdr::~CModelHdr() {
    if (auto *file = AsDgnFile(m_file))
        file->ForgetModelHeader(this);
}

// Offset 228 is the scale, 236 and 244 the numerator and divisor of the storage unit: scale 10
// with 1000/1 gives 10000. A zero divisor gives 0.0, so callers must test the result before
// dividing by it.
double CModelHdr::UorPerStorage() const {
    const double s = Dbl(228), sn = Dbl(236), sd = Dbl(244);
    return sd != 0.0 ? s * sn / sd : 0.0;
}

// Goes through the storage unit to the master unit, whose numerator and divisor are at 84 and 92.
// Scale 10, storage 1000/1 and master 1/2 give 10 * 1000 * 2 / 1 / 1 = 20000.
double CModelHdr::UorPerMaster() const {
    const double s = Dbl(228), sn = Dbl(236), sd = Dbl(244), mn = Dbl(84), md = Dbl(92);
    return sd != 0.0 && mn != 0.0 ? s * sn * md / sd / mn : 0.0;
}

QByteArray CModelHdr::String(int key, int max) const {
    return m_linkages->GetText(key).left(max);
}

void CModelHdr::Dump(const DumpCallback &callback) {
    // A unit word packs the base into bits 0 to 2 and the system into bits 3 to 5: the value 10
    // gives base 2 and system 1.
    auto unit = [this](int offset) {
        return std::make_pair(int(U32(offset) & 7), int((U32(offset) >> 3) & 7));
    };
    callback(FormatLine("MicroStation Application Data - type %i Model %i Header", m_level, m_model).c_str());
    callback(FormatLine("  Name: %s", String(1, 256).constData()).c_str());
    callback(FormatLine("  Description: %s", String(2, 256).constData()).c_str());
    callback(FormatLine("  UOR Scale - %g", Dbl(228)).c_str());
    const auto s = unit(68), m = unit(76), u = unit(80);
    callback(FormatLine("  Storage units - mbase: %i, msys:%i, num: %g, div: %g", s.first, s.second, Dbl(236),
                        Dbl(244))
                 .c_str());
    callback(FormatLine("  Master units: %s - mbase: %i, msys:%i, num: %g, div: %g",
                        String(20, 4).constData(), m.first, m.second, Dbl(84), Dbl(92))
                 .c_str());
    callback(FormatLine("  Sub units: %s - mbase: %i, msys:%i, num: %g, div: %g", String(19, 4).constData(),
                        u.first, u.second, Dbl(100), Dbl(108))
                 .c_str());
    callback(FormatLine("  mtype: %i, flags1: %08x, flags2: %08x, bkcolor: %i", int(U16(38)), U32(60),
                        U32(72), int(U32(452)))
                 .c_str());
    callback(FormatLine("  Model origin (unscaled): %g,%g,%g", Dbl(116), Dbl(124), Dbl(132)).c_str());
    callback(nullptr);
}

CMSApp::CMSApp() : CStructElement(66, 0) {
    InstallFace(new IMSApp(this));
}

void CMSApp::Dump(const DumpCallback &callback) {
    const char *name = "?";
    switch (m_level) {
    case 10:
        name = "Start Application";
        break;
    case 20:
        name = "Application Information";
        break;
    case 21:
        name = "Start MDL";
        break;
    case 24:
        name = "Attribute Data";
        break;
    case 25:
        name = "Extended TCB";
        break;
    case 26:
        name = "Element Map";
        break;
    case 28:
        name = "BREP Data";
        break;
    case 29:
        name = "Project Bank";
        break;
    case 32:
        name = "Model Header";
        break;
    case 33:
        name = "Update Sequence";
        break;
    default:
        break;
    }
    callback(FormatLine("MicroStation Application Data - level %i %s", m_level, name).c_str());
    DumpElementLines(callback);
    callback(nullptr);
}

// Design file header

CHeader::CHeader() : CStructElement(9, DataSize) {
    InstallFace(new IHeader(this));
    m_flags |= ElementFlag_NonModel;
}

CHeader::~CHeader() {
    if (auto *file = AsDgnFile(m_file))
        file->ClearHeaderRecord(this);
}

bool CHeader::ReadV8(RawCursor *cursor) {
    const quint8 *start = cursor->pos;
    const qint64 available = cursor->end - start;
    if (!CStructElement::ReadV8(cursor))
        return false;
    // Counts the data bytes the record really held, which the padding in the base ReadV8 hides.
    // The size available was taken before that call because it moves the cursor. WriteV8 uses a
    // count above 0 as the sign of a version 8 header.
    m_v8Length =
        int(qBound<qint64>(0, qMin<qint64>(2 * qint64(m_attrOffset) - 32, available - 36), qint64(DataSize)));
    if (auto *f = AsDgnFile(m_file))
        f->SetHeaderRecord(this);
    return true;
}

// Reports success with nothing written for a version 7 header, for which ReadV7 leaves m_v8Length
// at 0.
bool CHeader::WriteV8(RawWriter *cursor) {
    // Only a header read from a version 8 file is written.
    return m_v8Length > 0 ? CStructElement::WriteV8(cursor) : true;
}

bool CHeader::ReadV7(RawCursor *cursor) {
    const quint8 *start = cursor->pos;
    const quint8 *end = cursor->end;
    m_data.fill('\0');
    m_v8Length = 0;
    if (!CElement::ReadV7(cursor))
        return false;
    // The low six bits of the first byte must hold 8. A header with another value is accepted, but
    // no views, units or origin are taken from it.
    if ((start[0] & 0x3F) != 8)
        return true;
    auto *file = AsDgnFile(m_file);
    // An offset past the end is moved to the end, so the cursor starts inside the record's bounds
    // and the reads run into its own end check.
    auto at = [&](qint64 offset) { return RawCursor(start + qMin<qint64>(offset, end - start), end); };

    // The nine views, each a view group component with its 64-level mask.
    auto *group = new CViewGroup;
    group->SetFile(m_file);
    if (m_file)
        m_file->AddComponent(group);
    else
        group->InsertAfter(this);
    for (int i = 0; i < 9; ++i) {
        // A view takes 2 + 8 + 12 + 12 + 72 + 8 + 4 = 118 bytes, so the ninth starts at 990 and
        // ends at 1108, where the units follow. The reads share one cursor and must keep this
        // order.
        const qint64 base = 46 + 118 * i;
        auto *view = new CView;
        view->SetFile(m_file);
        group->AddComponent(view);
        RawCursor c = at(base);
        view->SetU32(252, ReadLE16(&c));
        const quint8 *maskBytes = c.Take(8);
        for (int k = 0; k < 3; ++k)
            view->SetDbl(148 + 8 * k, ReadDgnInt32(&c));
        for (int k = 0; k < 3; ++k)
            view->SetDbl(172 + 8 * k, ReadDgnInt32(&c));
        for (int k = 0; k < 9; ++k)
            view->SetDbl(44 + 8 * k, ReadDgnDouble(&c));
        view->SetDbl(284, ReadDgnDouble(&c));
        view->SetU32(280, quint32(ReadDgnInt32(&c)));
        view->SetU16(266, 1);
        view->SetU16(268, quint16(i));
        view->SetU32(256, 0);
        view->SetU32(260, 0);
        view->SetU32(272, 0);
        auto *mask = new CLevelMask;
        mask->SetFile(m_file);
        // If the record ends before the mask, the count of 0 makes IsLevelOn show every level.
        mask->SetMask(i, maskBytes ? 64 : 0, reinterpret_cast<const char *>(maskBytes));
        view->AddComponent(mask);
    }

    RawCursor c = at(1108);
    qint32 units[3];
    for (auto &u : units)
        u = ReadDgnInt32(&c);
    // Two characters and a closing zero for each name; one the record does not reach stays empty.
    char names[2][3] = {{0, 0, 0}, {0, 0, 0}};
    for (auto &n : names)
        if (const quint8 *p = c.Take(2))
            std::memcpy(n, p, 2);
    c = at(1240);
    double origin[3];
    for (auto &o : origin)
        o = ReadDgnDouble(&c);
    m_3d = start[0] == 0xC8;
    if (file) {
        // Testing the last cursor is enough: the units and names end at 1124, before the origin at
        // 1240, so an origin that fits shows that they fit too.
        if (c.overrun)
            file->SetV7Header(nullptr, names, nullptr, m_3d);
        else
            file->SetV7Header(units, names, origin, m_3d);
        file->SetHeaderRecord(this);
    }
    return true;
}

// Table entries and headers

CTableElement::CTableElement(int level, int fixedSize) : CStructElement(95, fixedSize) {
    m_level = level;
}

bool CTableElement::ReadV8(RawCursor *cursor) {
    // An entry read from a file already stands in its table; without this, the Update before
    // writing would add it to the header again.
    m_placed = true;
    return CStructElement::ReadV8(cursor);
}

// Adds a new entry to the table header of the same level. Without a file or such a header the
// entry stays unplaced, and the next Update tries again.
void CTableElement::PlaceInTable() {
    if (m_placed)
        return;
    auto *file = AsDgnFile(m_file);
    CElement *header = file ? file->FindTableHeaderRecord(m_level) : nullptr;
    if (!header)
        return;
    header->AddComponent(this);
    m_placed = true;
}

CLevel::CLevel() : CTableElement(1, 72) {
    InstallFace(new ILevel(this));
    SetU32(40, 0xFFFFFFFFu);
    SetU16(44, 2);
    SetU16(46, 0x026F);
    SetU32(48, 0xFFFFFFFFu);
    SetU32(76, 1);
    m_symbology.color = 1;
}

CLevel::~CLevel() {
    if (auto *file = AsDgnFile(m_file))
        file->ClearLevelEntry(this);
}

void CLevel::Decode() {
    m_placed = true;
    m_fromFile = true;
    // Cleared first so that no name from an earlier decoding remains.
    m_name.clear();
    m_name2.clear();
    m_linkages->GetString(1, &m_name);
    m_linkages->GetString(2, &m_name2);
    m_symbology.style = qint32(U32(68));
    m_symbology.weight = qint32(U32(72));
    m_symbology.color = qint32(U32(76));
    Register();
}

void CLevel::Register() {
    if (auto *file = AsDgnFile(m_file))
        file->SetLevelEntry(unsigned(Number()), this);
}

// Registers again each time, so an entry whose number has changed is known under the new one. A
// new level 64 is stored as 0 at offset 96, other new levels as their own number.
void CLevel::Update() {
    CElement::Update();
    Register();
    // Files hold other values than the number there: one read is kept.
    if (!m_fromFile)
        SetU32(96, Number() == 64 ? 0 : quint32(Number()));
    SetU32(68, quint32(m_symbology.style));
    SetU32(72, quint32(m_symbology.weight));
    SetU32(76, quint32(m_symbology.color));
    m_linkages->StoreText(1, m_name);
    m_linkages->StoreText(2, m_name2);
    PlaceInTable();
}

void CLevel::Dump(const DumpCallback &callback) {
    callback(FormatLine("Level %i table entry", Number()).c_str());
    DumpElementLines(callback);
    // The names keep their stored bytes for writing; the dump shows their text.
    if (m_name.size() < 256)
        callback(FormatLine("name: %s", DecodeLinkageText(m_name).constData()).c_str());
    if (!m_name2.isEmpty())
        callback(FormatLine("name2: %s", DecodeLinkageText(m_name2).constData()).c_str());
    callback(nullptr);
}

CFontTbl::CFontTbl() : CStructElement(95, 0) {
    InstallFace(new IFontTbl(this));
    m_level = 2;
    m_data = QByteArray(14, 0);
    SetU32(44, 0xFFFFFFFFu);
}

// The name is stored as 16-bit characters from offset 50, with its length in bytes at 48: a length
// of 10 gives 5 characters. The data present also limits the count, and only the low byte of each
// character is kept.
void CFontTbl::Decode() {
    const int chars = qMin(int(U16(48) / 2), int((m_data.size() - 14) / 2));
    m_name.clear();
    for (int i = 0; i < chars; ++i)
        m_name.append(char(U16(50 + 2 * i) & 0xFF));
}

void CFontTbl::Encode() {
    // Sized first, so no tail of a longer earlier name is written. "Arial" gives 14 + 10 = 24
    // bytes.
    m_data.resize(14 + 2 * m_name.size());
    SetU16(48, quint16(2 * m_name.size()));
    for (int i = 0; i < m_name.size(); ++i)
        SetU16(50 + 2 * i, quint8(m_name.at(i)));
}

CLSName::CLSName() : CTableElement(7, 192) {
    InstallFace(new ILSName(this));
}

// The field holds up to 64 characters and needs no closing zero when full. Characters above 255 do
// not fit into a byte and become "?".
QByteArray CLSName::Name() const {
    QByteArray name;
    for (int i = 0; i < 64; ++i) {
        const quint16 c = U16(100 + 2 * i);
        if (!c)
            break;
        name.append(c < 256 ? char(c) : '?');
    }
    return name;
}

void CLSName::SetName(const QByteArray &name) {
    // All 64 places are written, so a shorter name leaves nothing of the old one; a longer name is
    // cut.
    for (int i = 0; i < 64; ++i)
        SetU16(100 + 2 * i, i < name.size() ? quint8(name.at(i)) : 0);
}

void CLSName::Update() {
    CElement::Update();
    PlaceInTable();
}

void CLSName::Dump(const DumpCallback &callback) {
    callback(FormatLine("LSName %i table entry", int(U32(96))).c_str());
    DumpElementLines(callback);
    callback(FormatLine("name: %s", Name().constData()).c_str());
    callback(nullptr);
}

CLSDef::CLSDef() : CTableElement(8, 110) {
    InstallFace(new ILSDef(this));
}

QByteArray CLSDef::Name() const {
    const QByteArray field = m_data.mid(72 - 36, 64);
    const qsizetype zero = field.indexOf('\0');
    return zero < 0 ? field : field.left(zero);
}

// Splits what follows the 110 fixed bytes into a first block of U16(142) bytes, U16(136) items of
// 8 bytes, and the rest. With 12 and 3 the items take bytes 122 to 145 of m_data and the rest
// starts at 146.
void CLSDef::Decode() {
    const int n = U16(142);
    const int c = U16(136);
    const int from = 146 - 36;
    m_first = m_data.mid(from, n);
    m_items = m_data.mid(from + m_first.size(), 8 * c);
    // In a short record the last item may be broken. It then falls into m_rest: of 20 bytes, 16
    // are items and 4 are carried.
    m_items.truncate(m_items.size() / 8 * 8);
    // What follows the blocks (entries of other layouts hold their data there) is carried.
    m_rest = m_data.mid(from + m_first.size() + m_items.size());
    m_data.resize(110);
}

void CLSDef::Encode() {
    // Drops the blocks that an earlier Encode appended, so writing twice gives the same bytes.
    m_data.resize(110);
    m_data += m_first;
    m_data += m_items;
    m_data += m_rest;
}

void CLSDef::Update() {
    CElement::Update();
    // The sizes are taken from the blocks themselves, so code that changes m_first or m_items need
    // not keep them in step.
    SetU16(142, quint16(m_first.size()));
    SetU16(136, quint16(m_items.size() / 8));
    SetU32(138, quint32(m_items.size()));
    PlaceInTable();
}

void CLSDef::Dump(const DumpCallback &callback) {
    callback("Line Style Definition table entry");
    DumpElementLines(callback);
    callback(FormatLine("name: %s", Name().constData()).c_str());
    callback(nullptr);
}

CTableEntry::CTableEntry() : CStructElement(95, 0) {
    InstallFace(new ITableEntry(this));
}

void CTableEntry::Dump(const DumpCallback &callback) {
    callback(FormatLine("Table Entry - level %i %s", m_level, TableName(m_level)).c_str());
    DumpElementLines(callback);
    callback(nullptr);
}

CTableHeader::CTableHeader() : CStructElement(96, 0) {
    InstallFace(new ITableHeader(this));
}

// The component count takes the first four bytes and is written afresh by Encode; the body is
// carried as it is.
void CTableHeader::Decode() {
    m_componentCount = qint32(U32(36));
    m_body = m_data.mid(4);
}

void CTableHeader::Encode() {
    m_data = QByteArray(4, '\0') + m_body;
    SetU32(36, quint32(m_componentCount));
}

void CTableHeader::Dump(const DumpCallback &callback) {
    callback(FormatLine("Table Header - level %i %s", m_level, TableName(m_level)).c_str());
    DumpElementLines(callback);
    callback(nullptr);
}

// Group data and store elements

CGroupData::CGroupData() : CStructElement(5, 0) {
    InstallFace(new IGroupData(this));
}

CGroupData::~CGroupData() {
    if (auto *file = AsDgnFile(m_file))
        file->ClearColorTable(this);
}

bool CGroupData::ReadV7(RawCursor *cursor) {
    const quint8 *start = cursor->pos;
    const quint8 *end = cursor->end;
    if (!CElement::ReadV7(cursor))
        return false;
    m_fromV7 = true;
    // The data keeps its version 7 layout until Encode, and m_fromV7 tells which layout m_data
    // has.
    m_data = end - start > 28 ? QByteArray(reinterpret_cast<const char *>(start + 28), int(end - start - 28))
                              : QByteArray();
    Update();
    return true;
}

void CGroupData::Update() {
    CElement::Update();
    // The colours start at byte 10 in the version 7 layout and at byte 2 in the version 8 one. The
    // file gets a table only from level 1 data that holds all 768 bytes.
    const int from = m_fromV7 ? 10 : 2;
    auto *file = AsDgnFile(m_file);
    if (file && m_level == 1 && m_data.size() >= from + 768)
        file->SetColorTable(reinterpret_cast<const quint8 *>(m_data.constData()) + from, this);
}

// Removing the first 8 bytes moves the colours from 10 to 2, which is the version 8 layout. The
// flag makes this happen once, however often the record is written.
void CGroupData::Encode() {
    if (!m_fromV7)
        return;
    // The file was given an address inside m_data, so the table is withdrawn before the bytes
    // move. m_fromV7 must be cleared before Update, which then registers the table at its new
    // place.
    if (auto *file = AsDgnFile(m_file))
        file->ClearColorTable(this);
    m_data.remove(0, qMin<qsizetype>(8, m_data.size()));
    m_fromV7 = false;
    Update();
}

void CGroupData::Dump(const DumpCallback &callback) {
    callback(FormatLine("Group Data Block - level: %i", m_level).c_str());
    callback(nullptr);
}

CDgnStore::CDgnStore() : CStructElement(38, 0) {
    InstallFace(new IDgnStore(this));
    m_data = QByteArray(8, 0);
    SetU32(40, 1);
}

// A zero at offset 40 marks the longer form with 7 values in 28 bytes; otherwise 2 values take 8
// bytes.
void CDgnStore::Decode() {
    const bool extended = U32(40) == 0;
    for (int i = 0; i < (extended ? 7 : 2); ++i)
        m_values[i] = U32(36 + 4 * i);
    m_bytes = m_data.mid(extended ? 28 : 8);
}

void CDgnStore::Encode() {
    // m_values[1] is the value stored at offset 40, so a later Decode picks the same form.
    const bool extended = m_values[1] == 0;
    m_data.clear();
    for (int i = 0; i < (extended ? 7 : 2); ++i)
        SetU32(36 + 4 * i, m_values[i]);
    m_data += m_bytes;
}

CDgnStoreHdr::CDgnStoreHdr() : CStructElement(39, 0) {
    InstallFace(new IDgnStoreHdr(this));
    m_data = QByteArray(28, 0);
}

void CDgnStoreHdr::Decode() {
    m_componentCount = qint32(U32(36));
    // Taken before the resize cuts them off; m_data then holds just the fields, and Encode puts
    // the two together again.
    m_bytes = m_data.mid(28);
    m_data.resize(28, '\0');
}

void CDgnStoreHdr::Encode() {
    m_data.resize(28, '\0');
    SetU32(36, quint32(m_componentCount));
    m_data += m_bytes;
}

void CDgnStoreHdr::Dump(const DumpCallback &callback) {
    const QByteArray signature = m_data.mid(44 - 36, 4);
    callback(FormatLine("DgnStore Header - signature: %.4s", signature.constData()).c_str());
    DumpElementLines(callback);
    callback(nullptr);
}

// Tag sets

CTagSet::CTagSet() : CStructElement(39, 28) {
    InstallFace(new ITagSet(this));
    std::memcpy(m_data.data() + 44 - 36, "teSt", 4);
    SetU32(48, 3969);
}

CTagSet::~CTagSet() {
    qDeleteAll(m_definitions);
}

// Copies the value and keeps ownership: Decode and the destructor delete the definitions, so the
// returned pointer must not be kept beyond them. An id of -1 asks for the next number, which is 1
// in an empty set.
const TagDefinition *CTagSet::Add(unsigned type, int id, const QByteArray &name, const QByteArray &prompt,
                                  const void *value, int valueBytes) {
    auto *d = new TagDefinition;
    d->type = quint16(type);
    d->id = qint16(id) == -1 ? qint16(m_definitions.size() + 1) : qint16(id);
    d->name = name;
    d->prompt = prompt;
    if (value && valueBytes > 0)
        d->value = QByteArray(static_cast<const char *>(value), valueBytes);
    d->length = quint16(d->value.size());
    m_definitions.append(d);
    return d;
}

// Rebuilds the definitions from the bytes after the fields. An entry is the name and a zero, the
// id, the prompt and a zero, three 16-bit values starting with the type, a single byte, then the
// value. Name "A" with no prompt and a Short value takes 14 bytes.
void CTagSet::Decode() {
    m_componentCount = qint32(U32(36));
    qDeleteAll(m_definitions);
    m_definitions.clear();
    m_block = m_data.mid(28);
    m_data.resize(28, '\0');
    const QByteArray &b = m_block;
    int pos = 0;
    // Both helpers move pos only on success, and a failure ends the loop, so an entry cut short is
    // dropped while those before it stay.
    auto text = [&](QByteArray *out) {
        const qsizetype zero = b.indexOf('\0', pos);
        if (zero < 0)
            return false;
        *out = b.mid(pos, zero - pos);
        pos = int(zero) + 1;
        return true;
    };
    auto u16 = [&](quint16 *out) {
        if (pos + 2 > b.size())
            return false;
        *out = qFromLittleEndian<quint16>(b.constData() + pos);
        pos += 2;
        return true;
    };
    while (pos < b.size()) {
        QByteArray name, prompt, value;
        quint16 id = 0, type = 0, length = 0, carried = 0;
        if (!text(&name) || !u16(&id) || !text(&prompt) || !u16(&type) || !u16(&length) || !u16(&carried) ||
            pos + 1 > b.size())
            break;
        ++pos;
        int bytes = 0;
        if (type == ITagSet::Text) {
            if (!text(&value))
                break;
        } else {
            // The size comes from the type, not from the stored length; a type not listed here has
            // no value bytes.
            bytes = type == ITagSet::Short ? 2 : type == ITagSet::Long ? 4 : type == ITagSet::Double ? 8 : 0;
            if (pos + bytes > b.size())
                break;
            value = b.mid(pos, bytes);
            pos += bytes;
        }
        if (name.isEmpty() && id == 0 && type == 0)
            break; // padding
        Add(type, qint16(id), name, prompt, value.constData(), int(value.size()));
    }
    m_name.clear();
    m_linkages->GetString(1, &m_name);
}

bool CTagSet::ReadV7(RawCursor *cursor) {
    const quint8 *start = cursor->pos;
    const quint8 *end = cursor->end;
    if (!CElement::ReadV7(cursor))
        return false;
    m_type = 39; // a tag set definition, whatever the version 7 type that carried it
    const qint64 size = end - start;
    if (size >= 36) {
        const quint16 properties = qFromLittleEndian<quint16>(start + 32);
        const quint16 index = qFromLittleEndian<quint16>(start + 30);
        // The linkages start `index` words after byte 32: an index of 20 gives 72. They are read
        // only if the property bit is set, and an element id found in them replaces the record's
        // id and is indexed at once.
        const qint64 from = 32 + 2 * qint64(index);
        if ((properties & 0x0800) && from < size) {
            m_linkages->SetRaw(start + from, int(size - from));
            if (const quint32 id = m_linkages->GetElementId()) {
                m_id = id;
                if (m_file)
                    m_file->IndexElement(id, this);
            }
        }
    }
    RawCursor c(start + qMin<qint64>(38, size), end);
    SetU32(48, ReadLE32(&c));
    c = RawCursor(start + qMin<qint64>(44, size), end);
    const quint32 count = ReadLE32(&c);
    auto text = [&](QByteArray *out) {
        const quint8 *p = c.pos;
        while (c.pos < c.end && *c.pos)
            ++c.pos;
        if (c.pos >= c.end)
            return false;
        *out = QByteArray(reinterpret_cast<const char *>(p), int(c.pos - p));
        ++c.pos;
        return true;
    };
    c = RawCursor(start + qMin<qint64>(48, size), end);
    QByteArray name;
    if (text(&name) && c.Skip(1)) {
        m_name = name;
        // The count comes from the record, so the loop also ends with the data. A definition cut
        // short is left out and the earlier ones are kept.
        for (quint32 i = 0; i < count && c.Remaining() > 0; ++i) {
            QByteArray defName, prompt, value;
            if (!text(&defName) || c.Remaining() < 2)
                break;
            const quint16 id = ReadLE16(&c);
            if (!text(&prompt) || c.Remaining() < 7)
                break;
            const quint16 type = ReadLE16(&c);
            c.Skip(5);
            if (type == ITagSet::Text) {
                if (!text(&value))
                    break;
            } else if (type == ITagSet::Double) {
                if (c.Remaining() < 8)
                    break;
                const double d = ReadDgnDouble(&c);
                // Converted from the version 7 format here, since Serialise copies value bytes as
                // they are.
                value = QByteArray(reinterpret_cast<const char *>(&d), 8);
            } else {
                const int bytes = type == ITagSet::Short ? 2 : type == ITagSet::Long ? 4 : 0;
                const quint8 *p = c.Take(size_t(bytes));
                if (bytes && !p)
                    break;
                value = QByteArray(reinterpret_cast<const char *>(p), bytes);
            }
            Add(type, qint16(id), defName, prompt, value.constData(), int(value.size()));
        }
    }
    Update();
    return true;
}

// Writes the layout that Decode reads. The closing zero of a text is not counted in its length:
// "abc" has length 3 and takes 4 bytes.
void CTagSet::Serialise() {
    m_block.clear();
    auto put16 = [this](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        m_block.append(b, 2);
    };
    for (TagDefinition *d : std::as_const(m_definitions)) {
        m_block += d->name;
        m_block.append('\0');
        put16(quint16(d->id));
        m_block += d->prompt;
        m_block.append('\0');
        put16(d->type);
        d->length = quint16(d->value.size());
        put16(d->length);
        put16(0);
        m_block.append('\0');
        m_block += d->value;
        if (d->type == ITagSet::Text)
            m_block.append('\0');
    }
}

void CTagSet::Update() {
    CElement::Update();
    m_linkages->StoreText(1, m_name);
    // The block must be rebuilt before the check value is taken from it.
    Serialise();
    // The check is the XOR of the block's 32-bit words. The added zeros let a tail of 1 to 3 bytes
    // count as a word: 14 bytes become 18, and the word at 12 holds the last two.
    QByteArray padded = m_block + QByteArray(4, '\0');
    quint32 check = 0;
    for (int i = 0; i + 4 <= padded.size(); i += 4)
        check ^= qFromLittleEndian<quint32>(padded.constData() + i);
    SetU32(52, check);
}

void CTagSet::Encode() {
    const quint32 length = quint32(m_block.size());
    SetU32(60, length);
    // Offset 60 holds the present length, while 56 only grows: at 100, a block of 80 leaves it and
    // one of 120 raises it to 120.
    if (length > U32(56))
        SetU32(56, length);
    m_data.resize(28, '\0');
    SetU32(36, quint32(m_componentCount));
    m_data += m_block;
}

void CTagSet::Dump(const DumpCallback &callback) {
    callback("TagSet Definition");
    DumpElementLines(callback);
    for (int id = 1; id < m_definitions.size(); ++id) {
        for (const TagDefinition *d : std::as_const(m_definitions)) {
            if (d->id != id)
                continue;
            callback(FormatLine("id: %i, type: %i, Name: %s, Prompt: %s", int(d->id), int(d->type),
                                d->name.constData(), d->prompt.constData())
                         .c_str());
            break;
        }
    }
    callback(nullptr);
}

// Version 7 level symbology

void BuildV7LevelTable(CDgnFileBase *file, const quint8 *record, unsigned size, CRecord *before) {
    // All 64 levels are made even from a short record, whose missing words count as 0.
    for (int i = 0; i < 64; ++i) {
        const unsigned at = 28 + 2 * unsigned(i);
        const quint16 w = at + 2 <= size ? qFromLittleEndian<quint16>(record + at) : 0;
        auto *level = new CLevel;
        // Set before Update, which registers the level with its file.
        level->SetFile(file);
        level->m_list = 0;
        level->m_model = 0;
        level->SetU32(36, quint32(i));
        level->SetU16(46, 0x60);
        // The word holds the style in bits 0 to 2, the weight in bits 3 to 7 and the colour in the
        // high byte: 0x051A gives style 2, weight 3 and colour 5.
        level->m_symbology.style = w & 7;
        level->m_symbology.weight = (w >> 3) & 31;
        level->m_symbology.color = w >> 8;
        level->m_name = QByteArray::number(i);
        level->Update();
        level->InsertBefore(before);
    }
}

} // namespace dgn
