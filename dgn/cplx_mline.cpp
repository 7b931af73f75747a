// Multiline elements: parallel lines along a node chain with mitred joints, caps and breaks.
#include "dgn/internal/cplx_impl.h"

#include "dgn/geom_functions.h"
#include "dgn/geom_matrix.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace dgn {

using namespace elem;

namespace {

// Reads multilines from version 7 and version 8 records into one set of line, node and break
// arrays, writes them as version 8, and draws them. Nodes form a chain, each line runs beside it
// at its own offset, and a node names the run of breaks that cut the segment starting there.
// Drawing shifts every segment sideways, joins neighbours where they meet, cuts out the breaks,
// then adds caps and joint lines. The arrays are the master data: the counts in the record are
// taken from them again before writing.
constexpr double kPi = 3.141592654;
constexpr double kFraction = 4.656612875245797e-10;

MLineSymbology ReadV7Symbology(const quint8 *b) {
    // Gives the place each version 7 flag bit takes in the version 8 word. Source bits 0, 1 and 2
    // go to 16, 17 and 18, which Draw tests for an own style, weight and colour; source bits 5 and
    // 6 go to 21 and 20, the straight and the round cap.
    static const int bits[8] = {16, 17, 18, 24, 22, 21, 20, 19};
    MLineSymbology s{};
    // One byte holds both values: 0x2B gives style 3 from the low three bits and weight 5 from the
    // rest.
    s.style = b[0] & 7u;
    s.weight = b[0] >> 3;
    s.color = b[1];
    for (int i = 0; i < 8; ++i)
        if (b[2] & (1u << i))
            s.flags |= 1u << bits[i];
    s.value = b[3] & 0x7Fu;
    if (b[3] & 0x80u)
        s.flags |= 1u << 22;
    return s;
}

quint32 Le32(const quint8 *p) {
    // The top byte is made unsigned before it is shifted, because shifting a value of 0x80 or more
    // by 24 would not fit a signed int. Callers cast the result to get negative coordinates.
    return quint32(p[0] | (p[1] << 8) | (p[2] << 16)) | (quint32(p[3]) << 24);
}
quint16 Le16(const quint8 *p) {
    return quint16(p[0] | (p[1] << 8));
}

GPOINT3 Add(const GPOINT3 &a, const GPOINT3 &b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
GPOINT3 Sub(const GPOINT3 &a, const GPOINT3 &b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
GPOINT3 Mul(const GPOINT3 &a, double f) {
    return {a.x * f, a.y * f, a.z * f};
}
// The vector is taken by value, so normalising it in place leaves the caller's one alone.
GPOINT3 Unit(GPOINT3 v) {
    NormV3(&v);
    return v;
}

// Appends as many whole items as the record still holds and returns false when that is fewer than
// n. Copying through a local avoids any demand on the alignment of the record bytes.
template <typename T> bool ReadItems(RawCursor *c, IArray *array, unsigned n) {
    array->Clear();
    const unsigned fit = unsigned(c->Remaining() / sizeof(T));
    for (unsigned i = 0; i < std::min(n, fit); ++i) {
        T item;
        std::memcpy(&item, c->Take(sizeof(T)), sizeof(T));
        array->Append(&item, 1);
    }
    return n <= fit;
}

} // namespace

CMLine::CMLine()
    : CGraphicElement(NoFaceTag{}), m_nodes(IArray::Make(40, 8, 8)), m_lines(IArray::Make(32, 8, 8)),
      m_breaks(IArray::Make(32, 8, 8)) {
    InstallFace(new IMLine(this));
    m_type = 36;
    m_properties = Prop_SCREEN;
}

CMLine::~CMLine() {
    delete m_nodes;
    delete m_lines;
    delete m_breaks;
}

bool CMLine::ReadV7(RawCursor *cursor) {
    // The linkages are read through a copy of the cursor taken at the record start, so the main
    // cursor stays there for the fixed fields.
    const RawCursor record = *cursor;
    ReadV7Linkages(record);
    // Tested right after the linkages are read, because it decides below whether the record
    // carries an id of its own.
    const bool hadId = m_id != 0;
    if (!ReadV7Graphic(cursor))
        return false;
    m_word1 = 0;
    m_startAngle = ReadDgnDouble(cursor);
    m_endAngle = ReadDgnDouble(cursor);
    m_word2 = qint16(ReadLE16(cursor));
    const quint8 *head = cursor->Take(6);
    m_mlFlags = ReadLE16(cursor);
    m_word3 = qint16(ReadLE16(cursor));
    cursor->Skip(8);
    const quint8 *symbology = cursor->Take(12);
    cursor->Skip(8);
    double normal[3];
    // The components are signed 32-bit fractions: 2147483647 times kFraction gives 1.0.
    for (double &v : normal)
        v = qint32(ReadLE32(cursor)) * kFraction;
    // Must come before the byte blocks are used, as they are null when the record is too short.
    if (cursor->overrun || !head || !symbology)
        return false;
    m_byte1 = head[0];
    m_lineCount = head[1];
    m_nodeCount = Le16(head + 2);
    m_breakCount = head[4];
    m_bytes[0] = head[5];
    m_startCap = ReadV7Symbology(symbology);
    m_endCap = ReadV7Symbology(symbology + 4);
    m_joint = ReadV7Symbology(symbology + 8);
    m_normal = {normal[0], normal[1], normal[2]};
    // With no id known so far, four more bytes precede the lines and hold it. Reading them when
    // they are absent, or missing them when present, would shift all the arrays that follow.
    if (!hadId) {
        m_id = ReadLE32(cursor);
        if (cursor->overrun)
            return false;
    }
    m_lines->Clear();
    m_nodes->Clear();
    m_breaks->Clear();
    bool whole = true;
    for (unsigned i = 0; i < m_lineCount; ++i) {
        const quint8 *b = cursor->Take(8);
        if (!b) {
            whole = false;
            break;
        }
        MLineLine line{};
        // Offsets and coordinates are whole numbers in version 7 and widen to doubles here, so
        // both versions share the same structures.
        line.offset = qint32(Le32(b));
        line.style = b[4] & 7u;
        line.weight = b[4] >> 3;
        line.color = b[5];
        // The flag byte moves to bits 16 to 23 as it stands, which puts its low three bits where
        // Draw looks for an own style, weight and colour.
        line.flags = quint32(b[6]) << 16;
        line.value = b[7];
        m_lines->Append(&line, 1);
    }
    for (unsigned i = 0; whole && i < m_nodeCount; ++i) {
        const quint8 *b = cursor->Take(16);
        if (!b) {
            whole = false;
            break;
        }
        MLineNode node{};
        node.x = qint32(Le32(b));
        node.y = qint32(Le32(b + 4));
        node.z = qint32(Le32(b + 8));
        node.word = Le16(b + 12);
        // Both bytes are sign-extended, so 0xFF becomes 0xFFFF. Draw checks the break index
        // against the array size, which keeps such values from reading past its end.
        node.breakCount = quint16(qint16(qint8(b[14])));
        node.firstBreak = quint16(qint16(qint8(b[15])));
        m_nodes->Append(&node, 1);
    }
    for (unsigned i = 0; whole && i < m_breakCount; ++i) {
        const quint8 *b = cursor->Take(12);
        if (!b) {
            whole = false;
            break;
        }
        MLineBreak brk{};
        brk.lineMask = Le16(b);
        brk.flags = Le16(b + 2);
        brk.offset = qint32(Le32(b + 4));
        brk.length = qint32(Le32(b + 8));
        m_breaks->Append(&brk, 1);
    }
    // On a short record the items read so far stay in the arrays, and the result is false.
    return whole;
}

bool CMLine::ReadV8(RawCursor *cursor) {
    if (!CGraphicElement::ReadV8(cursor))
        return false;
    m_startAngle = ReadLEDouble(cursor);
    m_endAngle = ReadLEDouble(cursor);
    m_word1 = ReadLE32(cursor);
    m_nodeCount = ReadLE16(cursor);
    const quint8 *counts = cursor->Take(4);
    m_mlFlags = ReadLE16(cursor);
    const quint8 *bytes = cursor->Take(4);
    const quint8 *block = cursor->Take(24);
    const quint8 *symbology = cursor->Take(60);
    m_word2 = qint32(ReadLE32(cursor));
    m_word3 = qint32(ReadLE32(cursor));
    m_word4 = ReadLE32(cursor);
    ReadV8Point(cursor, &m_normal);
    if (cursor->overrun || !counts || !bytes || !block || !symbology)
        return false;
    m_byte1 = counts[0];
    m_lineCount = counts[1];
    m_byte2 = counts[2];
    m_breakCount = counts[3];
    std::memcpy(m_bytes, bytes, 4);
    std::memcpy(m_block, block, 24);
    // Each symbology is five 32-bit values, 20 bytes, copied straight into its structure.
    std::memcpy(&m_startCap, symbology, 20);
    std::memcpy(&m_endCap, symbology + 20, 20);
    std::memcpy(&m_joint, symbology + 40, 20);
    // The arrays follow each other without markers, so each is read only if the one before it was
    // complete.
    const bool lines = ReadItems<MLineLine>(cursor, m_lines, m_lineCount);
    const bool nodes = lines && ReadItems<MLineNode>(cursor, m_nodes, m_nodeCount);
    const bool breaks = nodes && ReadItems<MLineBreak>(cursor, m_breaks, m_breakCount);
    return breaks;
}

void CMLine::Update() {
    // Callers can change the arrays through the facade, so the stored counts are refreshed here.
    // The record has one byte each for lines and breaks and two for nodes, which limits them to
    // 255, 255 and 65535.
    m_nodeCount = quint16(m_nodes->GetCount());
    m_lineCount = quint8(m_lines->GetCount());
    m_breakCount = quint8(m_breaks->GetCount());
    // Counted in 16-bit words after 256 fixed bytes. Two lines, three nodes and no breaks take 256
    // + 64 + 120 = 440 bytes, so 220 words.
    SetSizes(this, qint32((256 + 32 * qint64(m_lines->GetCount()) + 40 * qint64(m_nodes->GetCount()) +
                           32 * qint64(m_breaks->GetCount()) + 1) /
                          2));
    CGraphicElement::Update();
}

bool CMLine::WriteV8(RawWriter *cursor) {
    Update();
    const quint8 *start = cursor->pos;
    const quint8 counts[4] = {m_byte1, m_lineCount, m_byte2, m_breakCount};
    bool ok = WriteHeaderV8(cursor) && WriteV8Graphic(cursor) && cursor->PutDouble(m_startAngle) &&
              cursor->PutDouble(m_endAngle) && cursor->PutLE32(m_word1) && cursor->PutLE16(m_nodeCount) &&
              cursor->Put(counts, 4) && cursor->PutLE16(m_mlFlags) && cursor->Put(m_bytes, 4) &&
              cursor->Put(m_block, 24) && cursor->Put(&m_startCap, 20) && cursor->Put(&m_endCap, 20) &&
              cursor->Put(&m_joint, 20) && cursor->PutLE32(quint32(m_word2)) &&
              cursor->PutLE32(quint32(m_word3)) && cursor->PutLE32(m_word4) && WritePoint(cursor, m_normal);
    // The order must match ReadV8, which finds each array by where the previous one ended.
    for (IArray *a : {m_lines, m_nodes, m_breaks})
        if (ok && a->GetCount())
            ok = cursor->Put(a->GetData(), std::size_t(a->GetCount()) * a->GetItemSize());
    return ok && WriteTail(this, cursor, start);
}

void CMLine::Dump(const DumpCallback &callback) {
    callback("MultiLine element");
    DumpGraphicLines(callback);
    callback(FormatLine("Nr. lines: %i, Nr nodes: %i, Nr. breaks: %i", int(m_lines->GetCount()),
                        int(m_nodes->GetCount()), int(m_breaks->GetCount()))
                 .c_str());
    callback(nullptr);
}

CElement *CMLine::Clone(bool markSource) {
    auto *copy = new CMLine;
    FinishClone(copy, markSource);
    copy->m_startAngle = m_startAngle;
    copy->m_endAngle = m_endAngle;
    copy->m_word1 = m_word1;
    copy->m_nodeCount = m_nodeCount;
    copy->m_byte1 = m_byte1;
    copy->m_lineCount = m_lineCount;
    copy->m_byte2 = m_byte2;
    copy->m_breakCount = m_breakCount;
    copy->m_mlFlags = m_mlFlags;
    std::memcpy(copy->m_bytes, m_bytes, 4);
    std::memcpy(copy->m_block, m_block, 24);
    copy->m_startCap = m_startCap;
    copy->m_endCap = m_endCap;
    copy->m_joint = m_joint;
    copy->m_word2 = m_word2;
    copy->m_word3 = m_word3;
    copy->m_word4 = m_word4;
    copy->m_normal = m_normal;
    // The arrays made by the constructor are dropped for clones, so that the two elements never
    // share or delete the same array.
    delete copy->m_nodes;
    delete copy->m_lines;
    delete copy->m_breaks;
    copy->m_nodes = m_nodes->Clone();
    copy->m_lines = m_lines->Clone();
    copy->m_breaks = m_breaks->Clone();
    return copy;
}

bool CMLine::QueryPoint(int kind, int, GPOINT3 *out) {
    // Only kind 0 is answered, with the first node. The output pointer may be null when just the
    // answer matters.
    if (kind != 0 || m_nodes->GetCount() == 0)
        return false;
    const auto *n = static_cast<const MLineNode *>(m_nodes->GetAt(0));
    if (out)
        *out = {n->x, n->y, n->z};
    return true;
}

namespace {

// One line's stretch between two nodes, already moved sideways by the line's offset.
struct Segment {
    GPOINT3 a, b;
};

// Joins two offset segments at their meeting point; parallel ones keep their ends.
void Join(Segment *previous, Segment *current) {
    GLINE3 l1{previous->a, previous->b}, l2{current->a, current->b};
    GPOINT3 meet;
    // Both segments change: the end of the earlier and the start of the later move to the same
    // point, which forms the mitre.
    if (IntL3(&l1, &l2, &meet) > 0) {
        previous->b = meet;
        current->a = meet;
    }
}

} // namespace

void CMLine::Draw(CRecordWalker *, IGDevice *device) {
    SetSymbology(this, device);
    const unsigned n = m_nodes->GetCount();
    // A segment needs two nodes; this also keeps n - 2 below from wrapping.
    if (n < 2)
        return;
    const auto *nodes = static_cast<const MLineNode *>(m_nodes->GetData());
    const auto *breaks = static_cast<const MLineBreak *>(m_breaks->GetData());
    const unsigned breakTotal = m_breaks->GetCount();
    const bool closed = m_mlFlags & 1u;
    auto node = [&](unsigned j) { return GPOINT3{nodes[j].x, nodes[j].y, nodes[j].z}; };
    auto direction = [&](unsigned j) { return Unit(Sub(node(j + 1), node(j))); };
    // The direction offsets are measured in: at right angles to both the segment and the
    // multiline's normal, with length 1.
    auto side = [&](unsigned j) {
        const GPOINT3 d = direction(j);
        GPOINT3 s;
        CrossP3(&m_normal, &d, &s);
        return Unit(s);
    };
    auto offsetSegment = [&](unsigned j, double o) {
        const GPOINT3 s = Mul(side(j), o);
        return Segment{Add(node(j), s), Add(node(j + 1), s)};
    };
    // Bits 16, 17 and 18 choose the part's own style, weight and colour; a clear bit falls back to
    // the value of the whole element.
    auto symbology = [&](quint32 flags, quint32 style, quint32 weight, quint32 color) {
        device->SetStyle((flags & (1u << 16)) ? style : quint32(m_style));
        device->SetWeight((flags & (1u << 17)) ? weight : quint32(m_weight));
        device->SetColor((flags & (1u << 18)) ? color : quint32(m_color));
    };
    auto line = [&](const GPOINT3 &a, const GPOINT3 &b) {
        GLINE3 l{a, b};
        device->DrawLine3D(&l);
    };

    const unsigned lineCount = m_lines->GetCount();
    for (unsigned i = 0; i < lineCount; ++i) {
        const auto *ml = static_cast<const MLineLine *>(m_lines->GetAt(i));
        symbology(ml->flags, ml->style, ml->weight, ml->color);
        // A break mask has 32 bits. Later lines get 0, so no break cuts them, and the shift stays
        // in range.
        const quint32 bit = i < 32 ? 1u << i : 0;
        const double o = ml->offset;
        // Draws one segment minus its breaks. Distances count from the start before any mitre or
        // end angle was applied, so moving the joint does not move the gaps. Breaks are taken in
        // stored order and so need rising distances.
        auto drawSegment = [&](const Segment &s, unsigned j, const GPOINT3 &unjoinedStart) {
            const MLineNode &nd = nodes[j];
            if (nd.breakCount == 0) {
                line(s.a, s.b);
                return;
            }
            const GPOINT3 e = Unit(Sub(s.b, unjoinedStart));
            GPOINT3 current = s.a;
            for (unsigned k = 0; k < nd.breakCount && unsigned(nd.firstBreak) + k < breakTotal; ++k) {
                const MLineBreak &b = breaks[nd.firstBreak + k];
                if (!(b.lineMask & bit))
                    continue;
                // This break begins at the segment's start: nothing is drawn before it, and the
                // line resumes at its length.
                if (b.flags & 0x8000u) {
                    current = Add(unjoinedStart, Mul(e, b.length));
                    continue;
                }
                // A break at offset 4 with length 2 on a segment of length 10 leaves the pieces 0
                // to 4 and 6 to 10.
                line(current, Add(unjoinedStart, Mul(e, b.offset)));
                // This break runs to the segment's end, so what follows it is not drawn.
                if (b.flags & 0x4000u)
                    return;
                current = Add(unjoinedStart, Mul(e, b.offset + b.length));
            }
            line(current, s.b);
        };
        Segment first{}, previous{};
        GPOINT3 firstStart{}, previousStart{};
        for (unsigned j = 0; j + 1 < n; ++j) {
            Segment s = offsetSegment(j, o);
            const GPOINT3 unjoined = s.a;
            // The start angle slides each line's end along the segment in proportion to its
            // offset. A right angle gives no shift; at 60 degrees a line at offset 10 moves by 5.
            if (j == 0 && !closed)
                s.a = Add(s.a, Mul(direction(0), std::cos(m_startAngle) * o));
            // A segment is drawn one step late, once joining it to its successor has fixed its
            // end. In a closed multiline the first one waits longer, because its start is still to
            // be joined to the last.
            if (j >= 1) {
                Join(&previous, &s);
                if (!(j == 1 && closed))
                    drawSegment(previous, j - 1, previousStart);
                else
                    first = previous;
            }
            if (j == 0) {
                firstStart = unjoined;
            }
            previous = s;
            previousStart = unjoined;
        }
        if (closed) {
            // With a single segment the loop has never set first, so the segment stands in for its
            // own neighbour.
            if (n == 2)
                first = previous;
            // Closing adds no segment; it joins the last one to the first. With four nodes the
            // drawing order is segment 1, then 2, then 0.
            Join(&previous, &first);
            drawSegment(previous, n - 2, previousStart);
            if (n > 2)
                drawSegment(first, 0, firstStart);
        } else {
            previous.b = Add(previous.b, Mul(direction(n - 2), std::cos(m_endAngle) * o));
            drawSegment(previous, n - 2, previousStart);
        }
    }

    double minOffset = 0, maxOffset = 0;
    for (unsigned i = 0; i < lineCount; ++i) {
        const double o = static_cast<const MLineLine *>(m_lines->GetAt(i))->offset;
        // Seeded from the first line rather than 0, since all lines may lie on one side: offsets 5
        // and 10 must give 5 as the minimum.
        minOffset = i == 0 ? o : std::min(minOffset, o);
        maxOffset = i == 0 ? o : std::max(maxOffset, o);
    }
    // Draws a cap at node N, with M as the neighbour that gives the direction. It spans the
    // outermost offsets, shifted by the angle in the same way as the line ends.
    auto cap = [&](const MLineSymbology &sym, const GPOINT3 &N, const GPOINT3 &M, double a) {
        symbology(sym.flags, sym.style, sym.weight, sym.color);
        const GPOINT3 d = Unit(Sub(M, N));
        GPOINT3 q;
        CrossP3(&m_normal, &d, &q);
        q = Unit(q);
        const GPOINT3 pMin = Add(Add(N, Mul(q, minOffset)), Mul(d, minOffset * std::cos(a)));
        const GPOINT3 pMax = Add(Add(N, Mul(q, maxOffset)), Mul(d, maxOffset * std::cos(a)));
        if (sym.flags & (1u << 21))
            line(pMin, pMax);
        // The round cap is a half circle centred midway between the outer points, starting at
        // pMax. Points 10 apart give a radius of 5. Its start angle uses x and y alone, and the
        // rotation is reset to identity.
        if (sym.flags & (1u << 20)) {
            const GPOINT3 c = Mul(Add(pMin, pMax), 0.5);
            const double r = Dist2Pts3(&c, &pMax);
            GELA3 arc{Angle(c.x, c.y, pMax.x, pMax.y), kPi, r, r, {1, 0, 0, 0}, c};
            QIdentity(&arc.rot);
            device->DrawArc3D(&arc);
        }
    };
    if (!closed && lineCount) {
        cap(m_startCap, node(0), node(1), m_startAngle);
        cap(m_endCap, node(n - 1), node(n - 2), m_endAngle);
    }
    // Joint lines connect the mitred points of the outermost offsets at the inner nodes. With four
    // nodes they appear at nodes 1 and 2.
    if (lineCount && (m_joint.flags & (1u << 21))) {
        symbology(m_joint.flags, m_joint.style, m_joint.weight, m_joint.color);
        Segment prevMin{}, prevMax{};
        for (unsigned j = 0; j + 1 < n; ++j) {
            Segment sMin = offsetSegment(j, minOffset), sMax = offsetSegment(j, maxOffset);
            if (j >= 1) {
                Join(&prevMin, &sMin);
                Join(&prevMax, &sMax);
                line(prevMin.b, prevMax.b);
            }
            prevMin = sMin;
            prevMax = sMax;
        }
    }
}

// ---- facade

IMLine *IMLine::Make(IDgnFile *f, unsigned l, unsigned m) {
    IMLine *face = MakeElement<IMLine, CMLine>(f, l, m);
    // The new element becomes three-dimensional when its file is.
    auto *impl = static_cast<CMLine *>(face->m_impl);
    if (impl->File() && impl->File()->Is3D())
        impl->Set3D();
    return face;
}
MLineLine *IMLine::GetLine(int i) {
    // Points into the element's own array, so writing through it changes the multiline directly.
    return static_cast<MLineLine *>(static_cast<CMLine *>(m_impl)->m_lines->GetAt(unsigned(i)));
}
MLineNode *IMLine::GetNode(int i) {
    return static_cast<MLineNode *>(static_cast<CMLine *>(m_impl)->m_nodes->GetAt(unsigned(i)));
}
MLineBreak *IMLine::GetBreak(int i) {
    return static_cast<MLineBreak *>(static_cast<CMLine *>(m_impl)->m_breaks->GetAt(unsigned(i)));
}
IArray *IMLine::GetNodeArray() {
    // The live array: items added or removed here reach the stored counts at the next Update.
    return static_cast<CMLine *>(m_impl)->m_nodes;
}
IArray *IMLine::GetLineArray() {
    return static_cast<CMLine *>(m_impl)->m_lines;
}
IArray *IMLine::GetBreakArray() {
    return static_cast<CMLine *>(m_impl)->m_breaks;
}

} // namespace dgn
