// Text elements and text nodes.
#include "dgn/internal/elem_impl.h"

#include "dgn/design_file.h"
#include "dgn/draw_display.h"
#include "dgn/font_registry.h"
#include "dgn/geom_functions.h"
#include "dgn/geom_matrix.h"
#include "dgn/misc_stg.h"

#include <QtCore/QtEndian>

#include <cmath>
#include <type_traits>

namespace dgn {

using namespace elem;

namespace {

// Reads, measures, transforms, draws and writes text elements and text nodes, with one template
// body serving 2D and 3D. The readers fill m_geom or m_node, the other methods work from those
// records, and the faces at the end hand out pointers straight into them. For a text, Update
// measures the length and recounts bytes and sizes, so WriteV8 runs it before putting out a byte.
// A version 8 read also leaves a snapshot in m_read, which decides whether the stored or the newly
// derived length and height are written.
constexpr double QuarterTurn = 1.570796327;
constexpr double MultiplierToUor = 0.006;

// Justification columns: the point of index j of a text of length L and height h lies at
// (L p[j] + h r[j], h q[j] + h s[j]) in the text's own frame.
const double kP[21] = {0, -0.5, -1, 0, -0.5, -1, 0, -0.5, -1, 0, -1, 0, 0, -0.5, -1, -1, 0, 0, -0.5, -1, -1};
// With a length of 100 and a height of 10, index 7 gives x = 100 * (-0.5 - 0) = -50 and y = 10 *
// (0 - 1) = -10 in JustVector.
const double kQ[21] = {1, 1, 1, 0.6, 0.6, 0.6, 0, 0, 0, 0.6, 0.6, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0};
const double kR[21] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0.2, -0.2, 0.2, 0, 0, 0, -0.2, 0.2, 0, 0, 0, -0.2};
const double kS[21] = {0,    0,    0,    0,    0,    0,    0,    0,    0,    0,   0,
                       0.25, 0.25, 0.25, 0.25, 0.25, -0.2, -0.2, -0.2, -0.2, -0.2};

// The vector from the point of index 0 to the point of index j.
void JustVector(int j, double length, double height, double *x, double *y) {
    *x = length * (kP[j] - kP[0]) + height * (kR[j] - kR[0]);
    *y = height * (kQ[j] - kQ[0]) + height * (kS[j] - kS[0]);
}

void Turn(const GTEXT2 &t, GPOINT3 *v) {
    Rotate2(t.rotation, &v->x, &v->y);
}
void Turn(const GTEXT3 &t, GPOINT3 *v) {
    QRot(&t.rotation, v);
}

} // namespace

// Takes no scale or angle out of the matrix. Instead it sets two probe points one text height from
// the origin, one along the baseline and one a quarter turn up, transforms them with the origin
// and measures again: a height of 10 under a uniform scale of 2 becomes 20. The probes must be
// placed before the origin moves.
void TFormGText2(const TMAT *m, GTEXT2 *t) {
    GPOINT2 up{}, base{};
    PConv2(t->origin.x, t->origin.y, t->rotation + QuarterTurn, t->height, &up);
    PConv2(t->origin.x, t->origin.y, t->rotation, t->height, &base);
    TFormP2(m, &t->origin);
    TFormP2(m, &up);
    TFormP2(m, &base);
    t->height = Dist2Pts(&t->origin, &up);
    t->rotation = Ang2Pts(&t->origin, &base);
}

void TFormGText3(const TMAT *m, GTEXT3 *t) {
    GPOINT3 up = t->origin;
    // Going into the text's own frame, adding the height to y and turning back gives origin + R(0,
    // height, 0). This needs the old rotation, so the quaternion is transformed last.
    QRotI(&t->rotation, &up);
    up.y += t->height;
    QRot(&t->rotation, &up);
    TFormP3(m, &t->origin);
    TFormP3(m, &up);
    t->height = Dist2Pts3(&t->origin, &up);
    QTForm(m, &t->rotation);
}

// ---- CText

template <int D> CText<D>::CText() : CGraphicElement(NoFaceTag{}), m_text(IStg::Make()) {
    // The base was built without a face, so the one matching the dimension is installed here; the
    // faces' casts back to CText<D> rest on this pairing.
    if constexpr (D == 2)
        InstallFace(new IText2(this));
    else
        InstallFace(new IText3(this));
    m_type = 17;
    m_properties = D == 2 ? 0x1000 : 0x1800;
    m_geom.justification = 2;
    m_geom.lengthMultiplier = m_geom.heightMultiplier = 833333.3333333333;
    m_geom.height = 5000.0;
    if constexpr (D == 3)
        m_geom.rotation = {1, 0, 0, 0};
}

template <int D> CText<D>::~CText() {
    delete m_text;
}

// Fills the geometry even from a short record and reports the shortfall in the result: false when
// the cursor overran or fewer text bytes were there than the count claims.
template <int D> bool CText<D>::ReadV7(RawCursor *cursor) {
    if (!CGraphicElement::ReadV7(cursor))
        return false;
    const quint8 *f = cursor->Take(2);
    m_geom.font = f ? f[0] : 0;
    m_geom.justification = f ? f[1] : 0;
    m_geom.lengthMultiplier = ReadDgnInt32(cursor);
    m_geom.heightMultiplier = ReadDgnInt32(cursor);
    if constexpr (D == 2)
        m_geom.rotation = ReadDgnAngle(cursor);
    else
        ReadV7Quat(cursor, &m_geom.rotation);
    ReadV7Point(cursor, &m_geom.origin);
    const quint8 *counts = cursor->Take(2);
    const unsigned count = counts ? counts[0] : 0;
    m_geom.enterDataCount = counts ? counts[1] : 0;
    // A count reaching past the record takes what is there.
    const unsigned n = qMin<unsigned>(count, unsigned(cursor->Remaining()));
    const quint8 *bytes = cursor->Take(n);
    AssignBytes(m_text, bytes, n);
    // No height or length is read here, so both are derived: a multiplier of 1000000 gives a
    // height of 6000, and a count of 4 at that multiplier a length of 24000.
    m_geom.height = m_geom.heightMultiplier * MultiplierToUor;
    m_geom.length = count * m_geom.lengthMultiplier * MultiplierToUor;
    m_geom.byteCount = quint16(count);
    m_markerCount = 0;
    m_marker[0] = m_marker[1] = 0;
    m_geom.justification2 = 0;
    m_enterData.clear();
    FindTextAttributes();
    return !cursor->overrun && n == count;
}

template <int D> bool CText<D>::ReadV8(RawCursor *cursor) {
    // Kept from before the header is read, because the stored length and height are fetched below
    // by their offset from the start of the record.
    const quint8 *record = cursor->pos;
    // Cleared first, so that a read failing part-way leaves no older snapshot for WriteV8 to
    // match.
    m_read.held = false;
    if (!CGraphicElement::ReadV8(cursor))
        return false;
    m_geom.font = qint32(ReadLE32(cursor));
    m_geom.justification = qint16(ReadLE16(cursor));
    const unsigned n = ReadLE16(cursor);
    m_geom.byteCount = quint16(n);
    m_geom.lengthMultiplier = ReadLEDouble(cursor);
    m_geom.heightMultiplier = ReadLEDouble(cursor);
    // Steps over the stored length and height. The geometry takes derived values instead, and the
    // stored pair is picked up further down for writing back.
    ReadLEDouble(cursor);
    ReadLEDouble(cursor);
    if constexpr (D == 2)
        m_geom.rotation = ReadLEDouble(cursor);
    else
        ReadV8Quat(cursor, &m_geom.rotation);
    ReadV8Point(cursor, &m_geom.origin);
    const unsigned k = ReadLE16(cursor);
    m_geom.enterDataCount = quint16(k);
    // Past this point the fixed fields are known to be present, which the direct reads at 132 and
    // 140 depend on.
    if (cursor->overrun)
        return false;
    const unsigned area = qMin<unsigned>(n, unsigned(cursor->Remaining()));
    const quint8 *text = cursor->Take(area);
    m_markerCount = 0;
    m_marker[0] = m_marker[1] = 0;
    // A leading 0xFF byte announces a four-byte marker, which is kept apart from the text but
    // stays part of byteCount: a count of 10 leaves 6 bytes in m_text.
    if (text && area >= 4 && text[0] == 0xFF) {
        m_markerCount = 4;
        m_marker[0] = quint16(text[0] | (text[1] << 8));
        m_marker[1] = quint16(text[2] | (text[3] << 8));
    }
    AssignBytes(m_text, text ? text + m_markerCount : nullptr,
                area > unsigned(m_markerCount) ? area - unsigned(m_markerCount) : 0);
    const unsigned fieldBytes = qMin<unsigned>(3 * k, unsigned(cursor->Remaining()));
    const quint8 *fields = cursor->Take(fieldBytes);
    m_enterData =
        fields ? QByteArray(reinterpret_cast<const char *>(fields), qsizetype(fieldBytes)) : QByteArray();
    m_geom.height = m_geom.heightMultiplier * MultiplierToUor;
    m_geom.length = n * m_geom.lengthMultiplier * MultiplierToUor;
    m_geom.justification2 = 0;
    FindTextAttributes();
    // The snapshot is taken once the geometry is complete, so that SameButLength later compares
    // like with like. The tail is kept to be handed to WriteTail.
    m_read.held = true;
    m_read.length = qFromLittleEndian<double>(record + 132);
    m_read.height = qFromLittleEndian<double>(record + 140);
    m_read.geom = m_geom;
    m_read.text = QByteArray(m_text->GetText(), qsizetype(m_text->GetLength()));
    m_read.tail = TailBytes(this, *cursor, record);
    return area == n && fieldBytes == 3 * k;
}

// Size in words of a text without tail bytes: the data start less 4 (170 or 202 bytes), the text
// and three bytes per field, rounded up. In 2D, 5 text bytes and no fields give (171 + 5) / 2 =
// 88.
template <int D> qint32 TextAttributeWords(unsigned n, unsigned k) {
    return qint32(((D == 2 ? 171 : 203) + n + 3 * k) / 2);
}

// Every field but the length, which is measured.
template <class T> bool SameButLength(const T &a, const T &b) {
    // Numbers are compared exactly, so the smallest edit counts as a change. byteCount is left out
    // because Update recomputes it, and WriteV8 compares the text bytes themselves.
    bool same = a.font == b.font && a.justification == b.justification &&
                a.lengthMultiplier == b.lengthMultiplier && a.heightMultiplier == b.heightMultiplier &&
                a.height == b.height && a.origin.x == b.origin.x && a.origin.y == b.origin.y &&
                a.enterDataCount == b.enterDataCount && a.justification2 == b.justification2;
    if constexpr (std::is_same_v<T, GTEXT2>)
        return same && a.rotation == b.rotation;
    else
        return same && a.origin.z == b.origin.z && a.rotation.w == b.rotation.w &&
               a.rotation.x == b.rotation.x && a.rotation.y == b.rotation.y && a.rotation.z == b.rotation.z;
}

template <int D> void CText<D>::Update() {
    m_geom.length = MeasureLength();
    // The marker is not in m_text but is written in front of it, so its bytes are added.
    m_geom.byteCount = quint16(m_text->GetLength() + unsigned(m_markerCount));
    // Offset of the text in the record. In 2D, 5 text bytes, no fields and a 2-byte tail need (170
    // + 5 + 2 + 1) / 2 = 89 words; with no tail both formulas agree.
    const int dataStart = D == 2 ? 174 : 206;
    SetSizes(this, qMax(TextAttributeWords<D>(m_geom.byteCount, m_geom.enterDataCount),
                        qint32((dataStart - 4 + m_geom.byteCount + 3 * m_geom.enterDataCount +
                                m_read.tail.size() + 1) /
                               2)));
    CGraphicElement::Update();
    // Looked up again so that textAttributes matches the linkages as the base update leaves them.
    FindTextAttributes();
}

template <int D> bool CText<D>::WriteV8(RawWriter *cursor) {
    Update();
    // An unchanged text gets its stored length and height back. The length worked out here depends
    // on the font that was found, and the height on the multiplier, so either may differ from what
    // the record held.
    const bool asRead =
        m_read.held && SameButLength(m_geom, m_read.geom) &&
        m_read.text == QByteArray::fromRawData(m_text->GetText(), qsizetype(m_text->GetLength()));
    const quint8 *start = cursor->pos;
    bool ok = WriteHeaderV8(cursor) && WriteV8Graphic(cursor) && cursor->PutLE32(quint32(m_geom.font)) &&
              cursor->PutLE16(quint16(m_geom.justification)) && cursor->PutLE16(m_geom.byteCount) &&
              cursor->PutDouble(m_geom.lengthMultiplier) && cursor->PutDouble(m_geom.heightMultiplier) &&
              cursor->PutDouble(asRead ? m_read.length : m_geom.length) &&
              cursor->PutDouble(asRead ? m_read.height : m_geom.height);
    if constexpr (D == 2)
        ok = ok && cursor->PutDouble(m_geom.rotation);
    else
        ok = ok && WriteQuat(cursor, m_geom.rotation);
    ok = ok && WritePoint(cursor, m_geom.origin) && cursor->PutLE16(m_geom.enterDataCount);
    if (m_markerCount == 4)
        ok = ok && cursor->PutLE16(m_marker[0]) && cursor->PutLE16(m_marker[1]);
    ok = ok && cursor->Put(m_text->GetText(), m_text->GetLength());
    // Field bytes not held (a version 7 text keeps only their count) are written as zeros.
    const qsizetype fields = 3 * qsizetype(m_geom.enterDataCount);
    // If the count was raised since the read, the missing bytes become zeros; if it was lowered,
    // the surplus is dropped. A count of 3 needs 9 bytes, so with 6 held, 3 zeros follow.
    const qsizetype held = qMin(fields, m_enterData.size());
    ok = ok && cursor->Put(m_enterData.constData(), std::size_t(held)) &&
         cursor->PutZeros(std::size_t(fields - held));
    return ok && WriteTail(this, cursor, start, m_read.tail);
}

template <int D> void CText<D>::Dump(const DumpCallback &callback) {
    callback(D == 2 ? "2d Text" : "3d Text");
    DumpGraphicLines(callback);
    callback(std::string(m_text->GetText()).substr(0, 255).c_str());
    callback(FormatP(this, m_geom.origin, "at: ").c_str());
    callback(FormatDistance(m_geom.height, "height: ").c_str());
    callback(FormatDistance(m_geom.length, "length: ").c_str());
    if constexpr (D == 2) {
        callback(FormatLine("angle: %g", DEG(m_geom.rotation)).c_str());
    } else {
        const QROT &q = m_geom.rotation;
        callback(FormatLine("rotation: %g, %g, %g, %g", q.w, q.x, q.y, q.z).c_str());
    }
    IDgnFile *file = GetFileFace();
    const QByteArray name = file ? file->GetFontName(m_geom.font) : QByteArray();
    callback(FormatLine("font %i: %s, justification: %i", int(m_geom.font),
                        name.isEmpty() ? "*unknown*" : name.constData(), int(m_geom.justification))
                 .c_str());
    callback(nullptr);
}

template <int D> CElement *CText<D>::Clone(bool markSource) {
    auto *copy = new CText<D>;
    FinishClone(copy, markSource);
    copy->m_geom = m_geom;
    copy->m_text->AssignStg(m_text);
    copy->m_markerCount = m_markerCount;
    copy->m_marker[0] = m_marker[0];
    copy->m_marker[1] = m_marker[1];
    copy->m_enterData = m_enterData;
    // With the snapshot copied too, an unedited copy also writes the stored length and height.
    copy->m_read = m_read;
    // Copying m_geom brought along the source's textAttributes pointer. It has to be found anew
    // among the copy's own linkages, or it would refer to those of the source.
    copy->FindTextAttributes();
    return copy;
}

template <int D> bool CText<D>::IsBlank() {
    if (m_text->IsEmpty() || DNZero(m_geom.heightMultiplier))
        return true;
    for (const char *p = m_text->GetText(); *p; ++p)
        if (*p != ' ')
            return false;
    return true;
}

template <int D> void CText<D>::Draw(CRecordWalker *, IGDevice *device) {
    if (IsBlank())
        return;
    // Stays null in 2D and for devices of another type, so the flat view is not touched for them.
    auto *display = D == 3 && device->GetDeviceType() == 1 ? dynamic_cast<IGDraw *>(device) : nullptr;
    if (display && (m_properties & Prop_SCREEN))
        display->SetFlatView(true);
    device->SetFillColor(quint32(m_color));
    device->SetColor(quint32(m_color));
    device->SetTextColor(quint32(m_color));
    device->AttachFile(GetFileFace());
    device->SetWeight(quint32(m_weight));
    device->SetStyle(0);
    if constexpr (D == 2)
        device->DrawText2D(&m_geom, m_text->GetText(), 0);
    else
        device->DrawText3D(&m_geom, m_text->GetText(), 0);
    // Switched off whether or not it was switched on, so that the flat view does not reach later
    // elements.
    if (display)
        display->SetFlatView(false);
}

template <int D> bool CText<D>::Transform(TMAT *matrix) {
    if constexpr (D == 2)
        TFormGText2(matrix, &m_geom);
    else
        TFormGText3(matrix, &m_geom);
    return true;
}

// The font's length of the text; without a font, characters times the length multiplier.
template <int D> double CText<D>::MeasureLength() {
    if (DNZero(m_geom.heightMultiplier))
        return 0.0;
    if (CDgnFont *font = GetFileFont(GetFileFace(), m_geom.font)) {
        double length;
        if constexpr (D == 2)
            length = font->GetWidth2D(nullptr, &m_geom, m_text->GetText());
        else
            length = font->GetWidth3D(nullptr, &m_geom, m_text->GetText());
        // The font comes with a reference to give back, here and in both user origin methods.
        font->Release();
        return length;
    }
    return double(m_text->GetLength() + unsigned(m_markerCount)) * m_geom.lengthMultiplier * MultiplierToUor;
}

// The inverse of SetUserOrigin. A font, if found, does the work itself; without one, the
// justification vector is turned by the text's rotation and subtracted from the origin.
template <int D> void CText<D>::GetUserOrigin(IGDevice *context, typename Dim<D>::Point *out) {
    if (!out)
        return;
    if (CDgnFont *font = GetFileFont(GetFileFace(), m_geom.font)) {
        IGDevice *device = context;
        if constexpr (D == 2)
            font->GetUserOrigin2D(device, &m_geom, m_text->GetText(), out);
        else
            font->GetUserOrigin3D(device, &m_geom, m_text->GetText(), out);
        font->Release();
        return;
    }
    double x, y;
    JustVector(CvtJust(m_geom.justification), MeasureLength(), m_geom.height, &x, &y);
    // For index 2, a length of 100 and no rotation the vector is (-100, 0), so an origin at x = 0
    // gives a user origin at x = 100.
    GPOINT3 v{-x, -y, 0.0};
    Turn(m_geom, &v);
    out->x = m_geom.origin.x + v.x;
    out->y = m_geom.origin.y + v.y;
    if constexpr (D == 3)
        out->z = m_geom.origin.z + v.z;
}

// Works from the text, font, justification and size as they stand, so set those first; changing
// them later does not move the origin.
template <int D> void CText<D>::SetUserOrigin(IGDevice *context, const typename Dim<D>::Point *point) {
    if (!point)
        return;
    if (CDgnFont *font = GetFileFont(GetFileFace(), m_geom.font)) {
        IGDevice *device = context;
        if constexpr (D == 2)
            font->SetUserOrigin2D(device, &m_geom, m_text->GetText(), point);
        else
            font->SetUserOrigin3D(device, &m_geom, m_text->GetText(), point);
        font->Release();
        return;
    }
    double x, y;
    JustVector(CvtJust(m_geom.justification), MeasureLength(), m_geom.height, &x, &y);
    GPOINT3 v{x, y, 0.0};
    Turn(m_geom, &v);
    // Adds the vector that GetUserOrigin takes away: a point at x = 100 with the vector (-100, 0)
    // puts the origin at x = 0.
    m_geom.origin.x = point->x + v.x;
    m_geom.origin.y = point->y + v.y;
    if constexpr (D == 3)
        m_geom.origin.z = point->z + v.z;
}

// ---- CTextNode

template <int D> CTextNode<D>::CTextNode() : CGraphicElement(NoFaceTag{}) {
    if constexpr (D == 2)
        InstallFace(new ITextNode2(this));
    else
        InstallFace(new ITextNode3(this));
    m_type = 7;
    m_properties = D == 2 ? 0x1000 : 0x1800;
}

template <int D> bool CTextNode<D>::ReadV8(RawCursor *cursor) {
    if (!CGraphicElement::ReadV8(cursor))
        return false;
    const quint32 n = ReadLE32(cursor);
    m_node.nodeNumber = qint32(ReadLE32(cursor));
    m_node.font = qint32(ReadLE32(cursor));
    m_node.maxLength = ReadLE16(cursor);
    m_node.justification = qint16(ReadLE16(cursor));
    m_node.lineSpacing = ReadLEDouble(cursor);
    m_node.lengthMultiplier = ReadLEDouble(cursor);
    m_node.heightMultiplier = ReadLEDouble(cursor);
    if constexpr (D == 2)
        m_node.rotation = ReadLEDouble(cursor);
    else
        ReadV8Quat(cursor, &m_node.rotation);
    ReadV8Point(cursor, &m_node.origin);
    // A count above the signed range, or one from a truncated record, is taken as zero instead of
    // turning negative.
    m_componentCount = cursor->overrun || n > 0x7FFFFFFFu ? 0 : qint32(n);
    return !cursor->overrun;
}

template <int D> void CTextNode<D>::Update() {
    // The fields end at byte 172 in 2D and 204 in 3D; less 4 and halved, as for texts, that is 84
    // and 100 words.
    SetSizes(this, D == 2 ? 84 : 100);
    CGraphicElement::Update();
}

template <int D> bool CTextNode<D>::WriteV8(RawWriter *cursor) {
    Update();
    const quint8 *start = cursor->pos;
    bool ok = WriteHeaderV8(cursor) && WriteV8Graphic(cursor) && cursor->PutLE32(quint32(m_componentCount)) &&
              cursor->PutLE32(quint32(m_node.nodeNumber)) && cursor->PutLE32(quint32(m_node.font)) &&
              cursor->PutLE16(m_node.maxLength) && cursor->PutLE16(quint16(m_node.justification)) &&
              cursor->PutDouble(m_node.lineSpacing) && cursor->PutDouble(m_node.lengthMultiplier) &&
              cursor->PutDouble(m_node.heightMultiplier);
    if constexpr (D == 2)
        ok = ok && cursor->PutDouble(m_node.rotation);
    else
        ok = ok && WriteQuat(cursor, m_node.rotation);
    return ok && WritePoint(cursor, m_node.origin) && WriteTail(this, cursor, start);
}

template <int D> void CTextNode<D>::Dump(const DumpCallback &callback) {
    callback(D == 2 ? "2d Text Node" : "3d Text Node");
    DumpGraphicLines(callback);
    callback(FormatLine("Number of entities: %i", m_componentCount).c_str());
    callback(FormatP(this, m_node.origin, "at: ").c_str());
    callback(FormatDistance(m_node.lineSpacing, "line spacing: ").c_str());
    if constexpr (D == 2) {
        callback(FormatLine("angle: %g", DEG(m_node.rotation)).c_str());
    } else {
        const QROT &q = m_node.rotation;
        callback(FormatLine("rotation: %g, %g, %g, %g", q.w, q.x, q.y, q.z).c_str());
    }
    callback(FormatLine("font: %i, justification: %i, node id: %i", int(m_node.font),
                        int(m_node.justification), int(m_node.nodeNumber))
                 .c_str());
    callback(nullptr);
}

template <int D> CElement *CTextNode<D>::Clone(bool markSource) {
    auto *copy = new CTextNode<D>;
    FinishClone(copy, markSource);
    copy->m_node = m_node;
    // The copy starts without components, so the source's count must not carry over.
    copy->m_componentCount = 0;
    return copy;
}

template <int D> bool CTextNode<D>::Transform(TMAT *matrix) {
    TForm(matrix, &m_node.origin);
    TransformComponents(matrix);
    return true;
}

// The template bodies are in this source file, so these instantiations provide the code that other
// sources link against.
template class CText<2>;
template class CText<3>;
template class CTextNode<2>;
template class CTextNode<3>;

namespace {
// An unchecked cast: T has to be the class whose constructor installed the calling face.
template <typename T> T *Impl(CRecord *r) {
    return static_cast<T *>(r);
}
} // namespace

IText2 *IText2::Make(IDgnFile *f, unsigned l, unsigned m) {
    return MakeElement<IText2, CText<2>>(f, l, m);
}
IText3 *IText3::Make(IDgnFile *f, unsigned l, unsigned m) {
    return MakeElement<IText3, CText<3>>(f, l, m);
}
// Gives the live record, not a copy. Edits to it are picked up by the next Update or WriteV8,
// which overwrite length and byteCount with their own results.
GTEXT2 *IText2::GetGeometry() {
    return &Impl<CText<2>>(m_impl)->m_geom;
}
GTEXT3 *IText3::GetGeometry() {
    return &Impl<CText<3>>(m_impl)->m_geom;
}
IStg *IText2::GetText() {
    return Impl<CText<2>>(m_impl)->m_text;
}
IStg *IText3::GetText() {
    return Impl<CText<3>>(m_impl)->m_text;
}
double IText2::MeasureLength() {
    return Impl<CText<2>>(m_impl)->MeasureLength();
}
double IText3::MeasureLength() {
    return Impl<CText<3>>(m_impl)->MeasureLength();
}
void IText2::GetUserOrigin(IGDevice *c, GPOINT2 *out) {
    Impl<CText<2>>(m_impl)->GetUserOrigin(c, out);
}
void IText3::GetUserOrigin(IGDevice *c, GPOINT3 *out) {
    Impl<CText<3>>(m_impl)->GetUserOrigin(c, out);
}
void IText2::SetUserOrigin(IGDevice *c, const GPOINT2 *p) {
    Impl<CText<2>>(m_impl)->SetUserOrigin(c, p);
}
void IText3::SetUserOrigin(IGDevice *c, const GPOINT3 *p) {
    Impl<CText<3>>(m_impl)->SetUserOrigin(c, p);
}

ITextNode2 *ITextNode2::Make(IDgnFile *f, unsigned l, unsigned m) {
    return MakeElement<ITextNode2, CTextNode<2>>(f, l, m);
}
ITextNode3 *ITextNode3::Make(IDgnFile *f, unsigned l, unsigned m) {
    return MakeElement<ITextNode3, CTextNode<3>>(f, l, m);
}
TextNodeData2 *ITextNode2::GetGeometry() {
    return &Impl<CTextNode<2>>(m_impl)->m_node;
}
TextNodeData3 *ITextNode3::GetGeometry() {
    return &Impl<CTextNode<3>>(m_impl)->m_node;
}

} // namespace dgn
