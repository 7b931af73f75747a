/*
 * Carries elements whose inner layout is not decoded, keeping their bytes so that they can be
 * copied and written again. The V8 reader parses the header, and the graphic part when the flags
 * ask for it, then keeps what lies before the linkages in m_bytes. The V8 writer puts these pieces
 * out in the same order and works out the size fields anew. The V7 reader keeps the whole element
 * instead, header included.
 */
#include "dgn/internal/element_impl.h"

namespace dgn {

CUnknownElement::CUnknownElement() : CGraphicElement(NoFaceTag{}) {
    InstallFace(new IUnknownElement(this));
}

bool CUnknownElement::ReadV8(RawCursor *cursor) {
    RawCursor c = *cursor; // the caller's cursor stays where it was
    const quint8 *start = c.pos;
    const qint64 available = c.Remaining();
    if (available < 8)
        return false;
    // The flags are peeked from the raw bytes because they decide which base reader parses the
    // header.
    const quint16 rawFlags = quint16(start[6] | (start[7] << 8));
    const bool ok = (rawFlags & ElementFlag_Graphics) ? CGraphicElement::ReadV8(&c) : CElement::ReadV8(&c);
    if (!ok)
        return false;
    if (m_flags & ElementFlag_ComplexHeader) {
        m_componentCount = qint32(ReadLE32(&c));
        if (c.overrun || m_componentCount < 0)
            m_componentCount = 0;
    }
    const qint64 body = c.pos - start;
    // Linkages start 4 + 2 * m_attrOffset bytes in: an offset of 55 gives 114, so when parsing
    // stopped at byte 108, 6 bytes are kept. The cap stops a cut-off element from being read past
    // its end.
    const qint64 linkages = qMin<qint64>(4 + 2 * qint64(m_attrOffset), available);
    m_bytes = body < linkages ? QByteArray(reinterpret_cast<const char *>(c.pos), qsizetype(linkages - body))
                              : QByteArray();
    return true;
}

bool CUnknownElement::ReadV7(RawCursor *cursor) {
    m_fromV7 = true;
    const quint8 *start = cursor->pos;
    const qint64 available = cursor->Remaining();
    if (available < 4)
        return false;
    const qint64 length = qMin<qint64>(4 + 2 * qint64(start[2] | (start[3] << 8)), available);
    m_bytes = QByteArray(reinterpret_cast<const char *>(start), qsizetype(length));
    if (length >= 36)
        return CGraphicElement::ReadV7(cursor);
    return CElement::ReadV7(cursor);
}

// Written whole: header, graphic part when graphic, component count of a complex header,
// the kept body and the linkages; words and attribute offset describe what was written.
bool CUnknownElement::HasV8Form() const {
    return !m_file || m_file->IsV8();
}

bool CUnknownElement::WriteV8(RawWriter *cursor) {
    if (!HasV8Form())
        return true;
    const bool graphic = m_flags & ElementFlag_Graphics;
    const bool complex = m_flags & ElementFlag_ComplexHeader;
    qint64 data = 36 + (graphic ? 72 : 0) + (complex ? 4 : 0) + m_bytes.size();
    data += data & 1;
    const qint64 links = m_linkages->GetRawSize();
    if ((data + links - 4) / 2 > 0x7FFFFFFF)
        return false;
    // Both fields are set before the header is written. A graphic element with 5 kept bytes has 36
    // + 72 + 5 = 113, padded to 114, so the offset is 55; 8 bytes of linkages then make 59 words.
    m_attrOffset = qint32((data - 4) / 2);
    m_words = qint32((data + links + (links & 1) - 4) / 2);
    quint8 *start = cursor->pos;
    bool ok = WriteHeaderV8(cursor) && (!graphic || WriteV8Graphic(cursor)) &&
              (!complex || cursor->PutLE32(quint32(m_componentCount))) &&
              cursor->Put(m_bytes.constData(), std::size_t(m_bytes.size()));
    if (ok && ((cursor->pos - start) & 1))
        ok = cursor->PutZeros(1);
    ok = ok && m_linkages->WriteRaw(cursor, start);
    if (ok && ((cursor->pos - start) & 1))
        ok = cursor->PutZeros(1);
    return ok;
}

void CUnknownElement::Dump(const DumpCallback &callback) {
    callback(FormatLine("Unknown element type %i", int(m_type)).c_str());
    if (m_flags & ElementFlag_Graphics)
        DumpGraphicLines(callback);
    else
        DumpElementLines(callback);
    callback(nullptr);
}

CElement *CUnknownElement::Clone(bool markSource) {
    auto *copy = new CUnknownElement;
    FinishClone(copy, markSource);
    copy->m_bytes = m_bytes;
    copy->m_fromV7 = m_fromV7;
    // The count is not carried over, so a complex copy is written with 0 until something sets it.
    copy->m_componentCount = 0;
    return copy;
}

const QByteArray &IUnknownElement::GetBytes() const {
    return static_cast<CUnknownElement *>(m_impl)->m_bytes;
}

} // namespace dgn
