// Reference attachments.
#include "dgn/internal/elem_impl.h"

#include "dgn/design_file.h"
#include "dgn/file_functions.h"
#include "dgn/geom_matrix.h"
#include "dgn/misc_paths.h"
#include "dgn/misc_stg.h"
#include "dgn/struct_elements.h"
#include "dgn/toolkit.h"

#include <QtCore/QFileInfo>
#include <QtCore/QtEndian>

#include <cstring>

namespace dgn {

using namespace elem;

namespace {

// Attaches another design file to this one and draws its elements in place. Both readers fill
// m_data, a block laid out like the version 8 record, along with the names and clip points; ReadV7
// gets there by moving its fields to version 8 offsets. Resolve looks for the file when it is
// first asked for and keeps the outcome in m_state until SetFileName resets it. Draw walks the
// attached file between BeginDraw and EndDraw, which set up and undo the clip, matrix and current
// file on the device.
char g_altXRefPath[MaxPathLength] = {};
// Above zero while an attachment is being drawn. BeginDraw then refuses, so attachments inside an
// attached file are not drawn, and files that attach each other cannot recurse without end.
int g_xrefNesting = 0;

// Offsets in this code count from the start of the record, while m_data begins at byte 36, hence
// the subtraction of DataStart.
constexpr int DataStart = 36;
constexpr int DataSize = 336; // record bytes 36 to 372

// Stored paths may use backslashes.
void CopyPath(char *out, const char *text) {
    std::size_t i = 0;
    for (; text && text[i] && i + 1 < std::size_t(MaxPathLength); ++i)
        out[i] = text[i] == '\\' ? '/' : text[i];
    out[i] = 0;
}

} // namespace

// A null or empty path turns off the last lookup in Resolve. What follows the last slash is
// dropped there, so a folder has to end with one: "lib/" leads to "lib/a.dgn", "lib" to plain
// "a.dgn".
void SetAltXRefPath(const char *path) {
    std::size_t i = 0;
    for (; path && path[i] && i + 1 < sizeof g_altXRefPath; ++i)
        g_altXRefPath[i] = path[i];
    g_altXRefPath[i] = 0;
}

CXRef::CXRef()
    : CGraphicElement(NoFaceTag{}), m_fileName(IStg::Make()), m_modelName(IStg::Make()),
      m_clip(INList2::Make()) {
    InstallFace(new IXRef(this));
    m_type = 100;
    m_flags = 0;
    std::memset(m_data, 0, sizeof m_data);
    auto put32 = [this](int offset, quint32 v) { qToLittleEndian(v, m_data + offset - DataStart); };
    auto putDbl = [this](int offset, double v) { std::memcpy(m_data + offset - DataStart, &v, 8); };
    put32(40, 1);
    put32(48, 1);
    put32(60, 15);
    put32(64, 0x00012082);
    // 220, 252 and 284 are entries 0, 4 and 8 of the 3 by 3 matrix of doubles at 220, so a new
    // attachment starts unrotated.
    putDbl(220, 1.0);
    putDbl(252, 1.0);
    putDbl(284, 1.0);
}

CXRef::~CXRef() {
    ReleaseAttached();
    delete m_fileName;
    delete m_modelName;
    delete m_clip;
}

// The own file is held without a reference, so none is given back for it. m_state is left alone; a
// caller that wants a new lookup resets it afterwards.
void CXRef::ReleaseAttached() {
    if (m_state == Attached && m_attached && !m_ownFile)
        m_attached->Release();
    m_attached = nullptr;
    m_ownFile = false;
}

bool CXRef::ReadV8(RawCursor *cursor) {
    if (!CElement::ReadV8(cursor))
        return false;
    const quint8 *data = cursor->Take(DataSize);
    if (!data)
        return false;
    std::memcpy(m_data, data, DataSize);
    m_componentCount = qint32(qMin<quint32>(qFromLittleEndian<quint32>(m_data), 0x7FFFFFFFu));
    unsigned n = qFromLittleEndian<quint16>(m_data + 370 - DataStart);
    // A clip point takes 16 bytes: with 40 bytes left and a count of 5, two points are read and
    // the result is false.
    const bool whole = n <= cursor->Remaining() / 16;
    n = qMin<unsigned>(n, unsigned(cursor->Remaining() / 16));
    delete m_clip;
    m_clip = INList2::Make(n);
    for (unsigned i = 0; i < n; ++i)
        ReadV8Point(cursor, m_clip->GetPoint(i));
    QByteArray name = LinkageText(this, 31);
    m_nameIsSpec = !name.isEmpty();
    if (!m_nameIsSpec)
        name = LinkageText(this, 3);
    m_fileName->Assign(name.constData());
    const QByteArray model = LinkageText(this, 21);
    m_modelName->Assign(model.constData());
    return whole;
}

bool CXRef::ReadV7(RawCursor *cursor) {
    const quint8 *r = cursor->pos;
    const std::size_t size = cursor->Remaining();
    if (!CElement::ReadV7(cursor) || size < 494)
        return false;
    // A second cursor over the whole record lets fields be read by absolute offset, whatever the
    // base read consumed.
    RawCursor c(r, r + size);
    auto at = [&](int offset) {
        c.pos = r + offset;
        return &c;
    };
    auto put16 = [this](int offset, quint16 v) { qToLittleEndian(v, m_data + offset - DataStart); };
    auto put32 = [this](int offset, quint32 v) { qToLittleEndian(v, m_data + offset - DataStart); };
    auto putDbl = [this](int offset, double v) { std::memcpy(m_data + offset - DataStart, &v, 8); };
    std::memset(m_data, 0, sizeof m_data);

    // The cap is the room before the next field: 38 + 65 = 103. The later caps follow the same
    // way, 294 + 22 = 316 and 318 + 174 = 492.
    const unsigned specLength = qMin<unsigned>(ReadDgnWord(at(36)), 65);
    m_linkages->SetString(31, reinterpret_cast<const char *>(r + 38), int(specLength));
    put32(48, r[103]);
    put32(60, ReadDgnWord(at(104)));
    put32(64, ReadDgnWord(at(106)));
    for (int g = 0; g < 8; ++g)
        put32(72 + 12 * g, ReadDgnWord(at(108 + 2 * g)));
    const char *masks = reinterpret_cast<const char *>(r + 124);
    at(188);
    for (int i = 0; i < 3; ++i)
        putDbl(172 + 8 * i, ReadDgnInt32(&c));
    double rot[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    at(200);
    if (m_file && m_file->Is3D()) {
        for (double &v : rot)
            v = ReadDgnDouble(&c);
    } else {
        // In 2D four values are stored, which go to entries 0, 1, 3 and 4; the rest stays
        // identity.
        rot[0] = ReadDgnDouble(&c);
        rot[1] = ReadDgnDouble(&c);
        rot[3] = ReadDgnDouble(&c);
        rot[4] = ReadDgnDouble(&c);
    }
    for (int i = 0; i < 9; ++i)
        putDbl(220 + 8 * i, rot[i]);
    const double scale = ReadDgnDouble(at(272));
    putDbl(292, scale);
    putDbl(300, scale);
    putDbl(308, scale);
    putDbl(356, 1.0);
    at(280);
    for (int i = 0; i < 3; ++i)
        putDbl(196 + 8 * i, ReadDgnInt32(&c));
    const unsigned logical = qMin<unsigned>(ReadDgnWord(at(292)), 22);
    m_linkages->SetString(3, reinterpret_cast<const char *>(r + 294), int(logical));
    const unsigned description = qMin<unsigned>(ReadDgnWord(at(316)), 174);
    if (description)
        m_linkages->SetString(2, reinterpret_cast<const char *>(r + 318), int(description));
    put16(364, 1);
    // Leaves the cursor at 494, where the points begin at 8 bytes apiece, so a record of 510 bytes
    // has room for 2.
    unsigned n = ReadDgnWord(at(492));
    n = qMin<unsigned>(n, unsigned((size - 494) / 8));
    delete m_clip;
    m_clip = INList2::Make(n);
    for (unsigned i = 0; i < n; ++i)
        ReadV7Point(&c, m_clip->GetPoint(i));

    m_type = 100;
    m_fileName->Assign(LinkageText(this, 31).constData());
    m_nameIsSpec = true;
    Update();
    // Eight mask bytes per view cover 64 levels. They become level mask components, which is where
    // ViewLevelMask looks for them.
    for (int view = 0; view < 8; ++view) {
        ILevelMask *mask = ILevelMask::Make(GetFileFace(), 1, 0, view, 64, masks + 8 * view);
        if (mask)
            AddComponent(mask->GetImpl());
    }
    return true;
}

void CXRef::Update() {
    if (!m_fileName->IsEmpty()) {
        if (!std::strchr(m_fileName->GetText(), '.'))
            m_fileName->Append(".dgn", 0);
        // Names that read as they are stored keep their form and place.
        if (m_nameIsSpec) {
            // The full path goes to linkage 31 and its last part to 3. A name that came from
            // linkage 3 is stored back there alone.
            m_linkages->StoreText(31, m_fileName->GetText(), int(m_fileName->GetLength()));
            char buffer[MaxPathLength];
            std::strncpy(buffer, m_fileName->GetText(), sizeof buffer - 1);
            buffer[sizeof buffer - 1] = 0;
            const char *name = FindNameInPath(buffer);
            m_linkages->StoreText(3, name, int(std::strlen(name)));
        } else {
            m_linkages->StoreText(3, m_fileName->GetText(), int(m_fileName->GetLength()));
        }
    }
    m_linkages->StoreText(21, m_modelName->GetText(), int(m_modelName->GetLength()));
    // The fixed part ends at byte 372, and (372 - 4) / 2 = 184 words. A point adds 16 bytes, or 8
    // words, so 4 points give 216.
    SetSizes(this, qint32(184 + 8 * m_clip->GetCount()));
    CountComponents();
}

bool CXRef::WriteV8(RawWriter *cursor) {
    Update();
    const quint8 *start = cursor->pos;
    // Both counts lie inside the raw block and may be out of date there, so they are set after
    // Update and before the block is written.
    qToLittleEndian(quint32(m_componentCount), m_data);
    qToLittleEndian(quint16(m_clip->GetCount()), m_data + 370 - DataStart);
    bool ok = WriteHeaderV8(cursor) && cursor->Put(m_data, DataSize);
    for (unsigned i = 0; ok && i < m_clip->GetCount(); ++i)
        ok = WritePoint(cursor, *m_clip->GetPoint(i));
    return ok && WriteTail(this, cursor, start);
}

void CXRef::Dump(const DumpCallback &callback) {
    callback("Reference Attachment (XRef)");
    DumpElementLines(callback);
    callback(FormatLine("File Name: %s", m_fileName->GetText()).c_str());
    callback(FormatLine("Model name: %s", m_modelName->GetText()).c_str());
    callback(FormatLine("Nr. elements: %i", m_componentCount).c_str());
    callback(nullptr);
}

CElement *CXRef::Clone(bool markSource) {
    auto *copy = new CXRef;
    FinishClone(copy, markSource);
    std::memcpy(copy->m_data, m_data, sizeof m_data);
    copy->m_fileName->AssignStg(m_fileName);
    copy->m_nameIsSpec = m_nameIsSpec;
    copy->m_modelName->AssignStg(m_modelName);
    delete copy->m_clip;
    copy->m_clip = m_clip->Clone();
    copy->m_componentCount = 0;
    return copy;
}

void CXRef::Resolve() {
    // Runs once per name. A failure sticks too, so a missing file is not searched for at each
    // draw.
    if (m_state != NotTried || !m_fileName)
        return;
    // Each place is looked up whatever the letter case of the stored name, which Windows writers do
    // not keep; a relative stored path is taken from the parent file's folder.
    const QString stored =
        QString::fromLocal8Bit(m_fileName->GetText()).replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString parent = m_file ? QString::fromLocal8Bit(m_file->FileName()) : QString();
    const QString parentFolder = parent.isEmpty() ? QString() : QFileInfo(parent).path();
    const QString name = stored.mid(stored.lastIndexOf(QLatin1Char('/')) + 1);
    QString candidate = FindPathNoCase(stored, parentFolder);
    if (!QFileInfo::exists(candidate) && !parent.isEmpty())
        candidate = FindPathNoCase(name.isEmpty() ? parent : parentFolder + QLatin1Char('/') + name);
    if (!QFileInfo::exists(candidate) && *g_altXRefPath) {
        QString alt = QString::fromLocal8Bit(g_altXRefPath).replace(QLatin1Char('\\'), QLatin1Char('/'));
        const QString altName = alt.mid(alt.lastIndexOf(QLatin1Char('/')) + 1);
        alt.chop(altName.size());
        candidate = FindPathNoCase(alt + (name.isEmpty() ? altName : name));
    }
    const QByteArray local = candidate.toLocal8Bit();
    CopyPath(m_resolved, local.constData());
    IDgnFile *loaded = DgnFind(local.constData());
    if (!loaded && !parent.isEmpty() && QFileInfo(candidate) == QFileInfo(parent))
        loaded = GetFileFace();
    if (loaded) {
        // A file that is already loaded is shared with a reference of its own. The parent file
        // gets none, since a reference held by its own element would keep it alive.
        m_ownFile = loaded == GetFileFace();
        if (!m_ownFile)
            loaded->AddRef();
        m_attached = loaded;
        m_state = Attached;
        return;
    }
    if (QFileInfo(candidate).isFile()) {
        IDgnFile *file = IDgnFile::Make();
        if (file && file->Open(candidate) && file->IsLoaded()) {
            m_attached = file;
            m_state = Attached;
            return;
        }
        if (file)
            file->Release();
    }
    m_state = Failed;
}

IDgnFile *CXRef::GetAttachedFile() {
    Resolve();
    return m_state == Attached ? m_attached : nullptr;
}

int CXRef::SetFileName(const char *name) {
    // Has to come before m_state is reset, because ReleaseAttached gives the reference back only
    // in the Attached state.
    ReleaseAttached();
    m_state = NotTried;
    m_nameIsSpec = true;
    m_fileName->Assign(name);
    Update();
    return m_words;
}

// EndDraw must follow a true result and must not follow a false one, which leaves the device and
// the nesting count untouched.
bool CXRef::BeginDraw(IGDevice *device) {
    if (g_xrefNesting != 0)
        return false;
    if (!GetAttachedFile())
        return false;
    ++g_xrefNesting;
    auto dbl = [this](int offset) {
        double v;
        std::memcpy(&v, m_data + offset - DataStart, 8);
        return v;
    };
    const GPOINT3 master{dbl(196), dbl(204), dbl(212)};
    const GPOINT3 reference{dbl(172), dbl(180), dbl(188)};
    // Set up before the matrix is pushed, so the polygon lies in this file's coordinates, offset
    // by the master origin.
    if (const unsigned n = m_clip->GetCount()) {
        device->ResetPolygons();
        device->AddPolygonPoint(nullptr);
        for (unsigned i = 0; i < n; ++i) {
            GPOINT3 p{m_clip->GetPoint(i)->x + master.x, m_clip->GetPoint(i)->y + master.y, master.z};
            device->AddPolygonPoint(&p);
        }
        device->ClipToPolygons();
    }
    ITMStack *stack = device->GetTMStack();
    stack->Push();
    // Points pass through these steps from last to first: less the reference origin, rotated,
    // scaled, then moved to the master origin. With reference (10, 0), scale 2, no rotation, equal
    // units and master (100, 50), the point (15, 0) becomes (110, 50).
    stack->PreTranslate(master.x, master.y, master.z);
    const double s = dbl(292);
    stack->PreScale(s, s, s);
    if (qFromLittleEndian<quint32>(m_data + 64 - DataStart) & 0x2000) {
        const double mine = GetFileFace() ? GetFileFace()->GetUorPerStorage(m_model) : 1.0;
        const double theirs = m_attached->GetUorPerStorage(0);
        if (theirs != 0.0) {
            // 1000 units here against 100 in the attached file scale it by 10.
            const double d = mine / theirs;
            stack->PreScale(d, d, d);
        }
    }
    TMAT rotation;
    TMIdentity(&rotation);
    // The block holds the matrix by rows, and TMAT takes the indices the other way round: row 1,
    // column 0 is at 220 + 8 * 3 = 244 and goes to m[0][1].
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            rotation.m[c][r] = dbl(220 + 8 * (3 * r + c));
    stack->PreMultiply(&rotation);
    stack->PreTranslate(-reference.x, -reference.y, -reference.z);
    device->SetColor(0);
    device->AttachFile(m_attached);
    return true;
}

// The clip list must not change between BeginDraw and this call, since the count decides here
// whether there is a clip to clear.
int CXRef::EndDraw(IGDevice *device) {
    if (m_clip->GetCount())
        device->ClearClip();
    device->GetTMStack()->Pop();
    device->AttachFile(GetFileFace());
    return --g_xrefNesting;
}

CElement *CXRef::ViewLevelMask(int view) const {
    CRecordWalker *walker = const_cast<CXRef *>(this)->MakeLiveWalker(nullptr);
    if (!walker)
        return nullptr;
    CElement *found = nullptr;
    while (CRecord *r = walker->Next())
        if (r->GetType() == 99 && static_cast<ILevelMask *>(r->Face())->GetViewNumber() == view) {
            found = static_cast<CElement *>(r);
            break;
        }
    delete walker;
    return found;
}

void CXRef::Draw(CRecordWalker *walker, IGDevice *device) {
    if (!BeginDraw(device))
        return;
    CDgnFileBase *attached = CDgnFileBase::FromRecord(m_attached);
    if (CRecordWalker *records = attached ? attached->MakeWalker(walker) : nullptr) {
        records->m_graphicsOnly = true;
        records->m_skipList0 = true;
        records->m_liveOnly = true; // the attached file's deleted elements are not shown

        // Cleared so that no mask of the outer walker carries over. If this view has no mask
        // component, it stays null.
        records->m_levelMask = nullptr;
        if (walker)
            records->m_levelMask = dynamic_cast<const CLevelTest *>(ViewLevelMask(walker->m_view));
        // A version 8 attachment names the model it shows; a model number of this file means nothing there.
        if (!m_modelName->IsEmpty())
            for (int model = 0; model < 1024; ++model)
                if (m_attached->GetModelHeader(model) &&
                    qstricmp(m_attached->GetModelName(model).constData(), m_modelName->GetText()) == 0) {
                    // The first model with that name wins, ignoring case; if none matches, the
                    // walker keeps the model it came with.
                    records->m_model = model;
                    break;
                }
        while (CRecord *r = records->Next())
            if (auto *g = dynamic_cast<CGraphicElement *>(r))
                g->Draw(records, device);
        delete records;
    }
    // Reached even if no walker could be made, since BeginDraw has succeeded by now and must be
    // undone.
    EndDraw(device);
}

namespace {
CXRef *X(CRecord *r) {
    return static_cast<CXRef *>(r);
}
} // namespace

IXRef *IXRef::Make(IDgnFile *f, unsigned l, unsigned m) {
    return MakeElement<IXRef, CXRef>(f, l, m);
}
const quint8 *IXRef::GetData() {
    return X(m_impl)->m_data;
}
IStg *IXRef::GetFileName() {
    return X(m_impl)->m_fileName;
}
int IXRef::SetFileName(const char *name) {
    return X(m_impl)->SetFileName(name);
}
IStg *IXRef::GetModelName() {
    return X(m_impl)->m_modelName;
}
IDgnFile *IXRef::GetAttachedFile() {
    return X(m_impl)->GetAttachedFile();
}
bool IXRef::BeginDraw(IGDevice *device) {
    return X(m_impl)->BeginDraw(device);
}
int IXRef::EndDraw(IGDevice *device) {
    return X(m_impl)->EndDraw(device);
}
ILevelMask *IXRef::GetViewLevelMask(int view) {
    CElement *mask = X(m_impl)->ViewLevelMask(view);
    return mask ? static_cast<ILevelMask *>(mask->Face()) : nullptr;
}
INList2 *IXRef::GetClip() {
    return X(m_impl)->m_clip;
}

} // namespace dgn
