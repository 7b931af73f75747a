// Compiled shape fonts (".SHX"): shape files and unifonts, and the shape code interpreter.
#include "dgn/draw_device.h"
#include "dgn/file_functions.h"
#include "dgn/geom_functions.h"
#include "dgn/geom_nlist.h"
#include "dgn/internal/font_kinds.h"

#include <cmath>
#include <cstdlib>
#include <memory>

namespace dgn {

namespace {

// Loads compiled shape fonts and draws their characters by interpreting shape codes. Parse accepts
// two file layouts, fills one table with the byte range of each character's codes, then runs
// characters 1 to 255 without drawing to learn their advances. Run serves both measuring and
// drawing: it keeps position, scale, pen state and position stack in a Machine, which a shape
// shares with the sub-shapes it calls. Machine works in font units and converts to the run's
// coordinates when a line or arc is put out. DrawChar relies on the advances that Parse measured.
constexpr double Octant = 3.14159265358979323846 / 4;
constexpr int MaxPositions = 16;   // position stack
constexpr int MaxDepth = 8;        // nested sub-shapes
constexpr int MaxCommands = 65536; // per character, sub-shapes included

// Indexed by the low four bits of a move code. The larger component is 1 in size, so a length
// counts along the main axis: code 0x23 is length 2 in direction 3, a move of (1, 2).
const double directions[16][2] = {{1, 0},  {1, 0.5},  {1, 1},  {0.5, 1},   {0, 1},   {-0.5, 1},
                                  {-1, 1}, {-1, 0.5}, {-1, 0}, {-1, -0.5}, {-1, -1}, {-0.5, -1},
                                  {0, -1}, {0.5, -1}, {1, -1}, {1, -0.5}};

// Moves shape numbers 0x100 to 0x102 into the 256-entry table. Other numbers pass unchanged, and
// the caller drops those still above 255.
int ShapeChar(unsigned number) {
    return number == 0x100 ? 176 : number == 0x101 ? 177 : number == 0x102 ? 248 : int(number);
}

// The state of one character being run through the interpreter, in font units from its start.
struct Machine {
    const unsigned char *b = nullptr;
    FontRun *run = nullptr;
    bool draw = false;
    GPOINT2 pos{0, 0};
    double factor = 1;
    bool down = true;
    GPOINT2 stack[MaxPositions];
    int pushed = 0;
    int depth = 0;
    int commands = 0;

    GPOINT2 Out(GPOINT2 p) const { return {run->pen.x + p.x * run->xs, run->pen.y + p.y * run->ys}; }

    // With execute false the command is being passed over: its operands were read, but the
    // position must stay as it was.
    void MoveTo(GPOINT2 to, bool execute) {
        if (!execute)
            return;
        if (draw && down)
            run->Line(Out(pos), Out(to));
        pos = to;
    }
    void Move(double dx, double dy, bool execute) {
        MoveTo({pos.x + dx * factor, pos.y + dy * factor}, execute);
    }

    // Arc from the current position; its end becomes the position.
    void Arc(GELA2 arc, bool execute) {
        if (!execute)
            return;
        const double endAngle = arc.start + arc.sweep;
        const GPOINT2 end{arc.center.x + arc.a * std::cos(endAngle),
                          arc.center.y + arc.a * std::sin(endAngle)};
        if (draw && down)
            Stroke(&arc);
        pos = end;
    }
    // The arc is turned into points in font units and each point is scaled afterwards, so unequal
    // xs and ys stretch the curve correctly. Without a point list nothing is drawn, yet the
    // callers still advance the position.
    void Stroke(GELA2 *arc) {
        std::unique_ptr<INList2> list(INList2::Make(arc, 32));
        if (!list)
            return;
        for (unsigned i = 0; i < list->GetCount(); ++i)
            *list->GetPoint(i) = Out(*list->GetPoint(i));
        run->Polyline(list->GetCount(), list->GetPoint(0));
    }
    // Finds the centre by going back from the position along the start angle: at (10, 0) with
    // radius 10 and start 0 the centre is (0, 0), and a sweep of two octants ends at (0, 10).
    void OctantArc(double radius, double start, double sweep, bool execute) {
        radius *= factor;
        GELA2 arc{start,  sweep, radius,
                  radius, 0,     {pos.x - radius * std::cos(start), pos.y - radius * std::sin(start)}};
        Arc(arc, execute);
    }
    void Bulge(double dx, double dy, int bulge, bool execute) {
        if (!execute)
            return;
        const GPOINT2 to{pos.x + dx * factor, pos.y + dy * factor};
        GELA2 arc;
        // A bulge of 0 is a straight segment; 127 a half circle. The arc geometry runs counter-clockwise
        // from its first point, so a clockwise (negative) bulge is made from the other end.
        const bool made = bulge > 0 ? CalcBulgeArc2(&pos, &to, bulge / 127.0, &arc)
                                    : bulge < 0 && CalcBulgeArc2(&to, &pos, -bulge / 127.0, &arc);
        if (!made) {
            MoveTo(to, true);
            return;
        }
        if (draw && down)
            Stroke(&arc);
        // Set directly, because an arc made from the other end finishes at the old position.
        pos = to;
    }
};

} // namespace

CShxFont *CShxFont::Load(const QString &path) {
    void *data = nullptr;
    unsigned size = 0;
    if (path.isEmpty() || !LoadFile(path, &data, &size))
        return nullptr;
    QByteArray bytes(static_cast<const char *>(data), qsizetype(size));
    std::free(data);
    return FromBytes(std::move(bytes));
}

// The caller gets a fully parsed font or null; a font that fails to parse is deleted here.
CShxFont *CShxFont::FromBytes(QByteArray bytes) {
    auto *font = new CShxFont;
    font->m_bytes = std::move(bytes);
    if (!font->Parse()) {
        delete font;
        return nullptr;
    }
    return font;
}

bool CShxFont::Parse() {
    const auto *b = reinterpret_cast<const unsigned char *>(m_bytes.constData());
    const qint64 size = m_bytes.size();
    if (size < 12)
        return false;
    // Setting bit 0x20 makes the test ignore letter case. The size check above is what allows byte
    // 11 to be read.
    const char kind = char(b[11] | 0x20);
    if (kind != 's' && kind != 'u')
        return false;
    const qint64 eof = m_bytes.indexOf('\x1A');
    if (eof < 0)
        return false;
    // Has no bounds check of its own; each use below first tests that its bytes lie inside the
    // file.
    auto u16 = [&](qint64 at) { return unsigned(b[at] | (b[at + 1] << 8)); };
    // Codes of a definition: after its zero-terminated name.
    auto define = [&](unsigned number, qint64 at, qint64 end) {
        const int c = ShapeChar(number);
        if (c > 255)
            return;
        qint64 p = at;
        while (p < end && b[p] != 0)
            ++p;
        // A name without a terminator leaves an empty range instead of one past the end. A
        // repeated number replaces the earlier definition.
        m_shapes[c] = {std::min(p + 1, end), end};
    };

    if (kind == 'u') {
        qint64 p = eof + 7;
        while (p < size && b[p] != 0)
            ++p;
        // The zero that ends the text and the six bytes after it must all be present.
        if (p + 7 > size)
            return false;
        m_above = b[p + 1];
        m_below = b[p + 2];
        m_modes = b[p + 3];
        p += 7;
        while (p + 4 <= size) {
            const unsigned number = u16(p), count = u16(p + 2);
            p += 4;
            // A definition cut off by the end of the file stops the loading; those already stored
            // stay usable.
            if (p + count > size)
                break;
            define(number, p, p + count);
            p += count;
        }
    } else {
        const qint64 head = eof + 1;
        if (head + 6 > size)
            return false;
        const unsigned count = u16(head + 4);
        // Two cursors move together: index through the 4-byte table entries, p through the
        // definitions that follow the table. With a count of 3, p starts at head + 18.
        qint64 index = head + 6, p = index + 4 * qint64(count);
        for (unsigned i = 0; i < count && index + 4 <= size; ++i, index += 4) {
            const unsigned number = u16(index), length = u16(index + 2);
            if (p + length > size)
                break;
            define(number, p, p + length);
            p += length;
        }
        // This layout keeps the font's metrics in shape 0, so they can be read once the loop has
        // stored it.
        const Shape &info = m_shapes[0];
        if (info.at < 0 || info.end - info.at < 3)
            return false;
        m_above = b[info.at];
        m_below = b[info.at + 1];
        m_modes = b[info.at + 2];
    }
    if (m_above <= 0)
        return false;
    // Must come after the whole table is filled, since a character may call others as sub-shapes.
    for (int c = 1; c < 256; ++c)
        m_advance[c] = Run(nullptr, static_cast<unsigned char>(c), false);
    return true;
}

// Returns the x at which the character's codes end, in font units; Parse stores it as the advance.
// Without a run, a local one takes its place and nothing is drawn.
double CShxFont::Run(FontRun *run, unsigned char c, bool draw) const {
    FontRun measure;
    Machine m;
    m.b = reinterpret_cast<const unsigned char *>(m_bytes.constData());
    m.run = run ? run : &measure;
    m.draw = draw && run;
    if (!run)
        m.run->xs = m.run->ys = 1;

    // Runs one shape's codes; false when the command budget is spent.
    auto exec = [&](auto &self, int shape) -> bool {
        const Shape &s = m_shapes[shape];
        if (s.at < 0 || ++m.depth > MaxDepth) {
            --m.depth;
            return true;
        }
        const unsigned char *b = m.b;
        qint64 p = s.at;
        const qint64 end = s.end;
        auto byte = [&](unsigned char *out) {
            if (p >= end)
                return false;
            *out = b[p++];
            return true;
        };
        auto sbyte = [&](int *out) {
            unsigned char v;
            if (!byte(&v))
                return false;
            *out = static_cast<signed char>(v);
            return true;
        };
        // One command; false at the shape's end (code 0 executed, or no bytes left).
        auto step = [&](auto &stepSelf, bool execute) -> bool {
            if (++m.commands > MaxCommands)
                return false;
            unsigned char code;
            if (!byte(&code))
                return false;
            switch (code) {
            case 0:
                return !execute;
            case 1:
                if (execute)
                    m.down = true;
                return true;
            case 2:
                if (execute)
                    m.down = false;
                return true;
            case 3:
            case 4: {
                unsigned char f;
                if (!byte(&f))
                    return false;
                // A zero operand is ignored, as it would divide by zero or flatten the shape.
                // Factors accumulate: dividing by 2 and then multiplying by 6 gives 3. The result
                // stays in force when a sub-shape returns.
                if (execute && f != 0)
                    m.factor = code == 3 ? m.factor / f : m.factor * f;
                return true;
            }
            case 5:
                // A full stack drops the push; an empty one ignores the pop.
                if (execute && m.pushed < MaxPositions)
                    m.stack[m.pushed++] = m.pos;
                return true;
            case 6:
                // Sets the position without MoveTo, so no line is drawn back to it even with the
                // pen down.
                if (execute && m.pushed > 0)
                    m.pos = m.stack[--m.pushed];
                return true;
            case 7: {
                unsigned char sub;
                if (!byte(&sub))
                    return false;
                // When passed over, the sub-shape's number is consumed but the shape is not run.
                return !execute || self(self, sub);
            }
            case 8: {
                int dx, dy;
                if (!sbyte(&dx) || !sbyte(&dy))
                    return false;
                m.Move(dx, dy, execute);
                return true;
            }
            case 9:
                for (;;) {
                    int dx, dy;
                    if (!sbyte(&dx) || !sbyte(&dy))
                        return false;
                    if (dx == 0 && dy == 0)
                        return true;
                    m.Move(dx, dy, execute);
                }
            case 10: {
                unsigned char r, o;
                if (!byte(&r) || !byte(&o))
                    return false;
                // The low three bits count octants, with 0 meaning all eight; bits 4 to 6 give the
                // start and the top bit reverses the direction. So 0x12 starts at 45 degrees and
                // sweeps 90 degrees counter-clockwise.
                const int n = (o & 7) ? (o & 7) : 8;
                const double dir = (o & 0x80) ? -1 : 1;
                m.OctantArc(r, ((o >> 4) & 7) * Octant, dir * n * Octant, execute);
                return true;
            }
            case 11: {
                unsigned char so, eo, hi, lo, o;
                if (!byte(&so) || !byte(&eo) || !byte(&hi) || !byte(&lo) || !byte(&o))
                    return false;
                const int n = (o & 7) ? (o & 7) : 8;
                const double dir = (o & 0x80) ? -1 : 1;
                const int s = (o >> 4) & 7;
                // Offsets are 256ths of an octant. With o = 0x12, so = 128 and eo = 64, the arc
                // starts at 45 + 22.5 = 67.5 degrees and ends at 90 + 11.25 = 101.25. An eo of 0
                // means the end of the last octant.
                const double a0 = s * Octant + dir * so * Octant / 256;
                const double a1 =
                    eo == 0 ? (s + dir * n) * Octant : (s + dir * (n - 1)) * Octant + dir * eo * Octant / 256;
                double sweep = a1 - a0;
                // Within a single octant the end can fall before the start: offsets 128 and 64
                // give -11.25 degrees, which a full turn makes 348.75.
                if (dir > 0 && sweep <= 0)
                    sweep += 8 * Octant;
                if (dir < 0 && sweep >= 0)
                    sweep -= 8 * Octant;
                m.OctantArc(hi * 256.0 + lo, a0, sweep, execute);
                return true;
            }
            case 12: {
                int dx, dy, bulge;
                if (!sbyte(&dx) || !sbyte(&dy) || !sbyte(&bulge))
                    return false;
                m.Bulge(dx, dy, bulge, execute);
                return true;
            }
            case 13:
                for (;;) {
                    int dx, dy, bulge;
                    if (!sbyte(&dx) || !sbyte(&dy))
                        return false;
                    if (dx == 0 && dy == 0)
                        return true;
                    if (!sbyte(&bulge))
                        return false;
                    m.Bulge(dx, dy, bulge, execute);
                }
            // The next command is parsed with execute false, so its operands are consumed and the
            // following code is read from the right byte. A passed-over code 0 does not end the
            // shape.
            case 14:
                // Text is always horizontal: the vertical-only command is passed over.
                return stepSelf(stepSelf, false) || !execute;
            case 15:
                return true;
            default: {
                const double length = code >> 4;
                const double *d = directions[code & 15];
                m.Move(length * d[0], length * d[1], execute);
                return true;
            }
            }
        };
        bool going = true;
        while (going)
            going = step(step, true);
        --m.depth;
        // A spent budget comes back as false through code 7 and stops the calling shapes too,
        // while a sub-shape that simply ended lets its caller go on.
        return m.commands <= MaxCommands;
    };
    // Character 216 is drawn with shape 248, the entry that ShapeChar also gives to number 0x102.
    exec(exec, c == 216 ? 248 : c);
    return m.pos.x;
}

void CShxFont::DrawChar(FontRun &run, unsigned char c) {
    const unsigned char shape = c == 216 ? 248 : c;
    if (run.vertical) {
        // Centres the character on the width of an X: advances of 10 and 4 at xs 1 shift it by 3.
        // The pen itself is moved because Machine::Out reads it, and is moved back afterwards.
        const double shift = (m_advance['X'] - m_advance[shape]) / 2 * run.xs;
        run.pen.x += shift;
        Run(&run, c, true);
        run.pen.x -= shift;
        return;
    }
    Run(&run, c, true);
    run.pen.x += m_advance[shape] * run.xs;
}

CDgnFont *MakeShxFont(const QString &path) {
    return CShxFont::Load(path);
}

} // namespace dgn
