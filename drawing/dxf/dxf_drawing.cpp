#include "drawing/dxf/dxf_drawing.h"

#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>

#include <QFile>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <numbers>
#include <optional>
#include <sstream>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr std::size_t kMaxEntities = 4'000'000;
constexpr std::size_t kMaxPoints = 1'000'000;
constexpr std::int64_t kMaxInsertCopies = 10'000;
constexpr double kLineSpacing = 5.0 / 3; // MTEXT lines, in text heights
constexpr std::size_t kMaxLoops = 10'000;
constexpr int kFaceRecord = 1 << 14;            // a vertex flag of ours: a polyface mesh's face record
constexpr std::size_t kMaxDimensions = 100'000; // drawn from their points when their block is not there
// Kept free of the memory budget for what dxflib and the copies of the text take beside the entities.
constexpr std::int64_t kReaderBytes = drawbudget::kMemoryBytes / 2;

bool Finite(double v) {
    return std::isfinite(v) && std::abs(v) < 1e15;
}

// The arbitrary axis algorithm: the entity's own coordinate system for extrusion `n` to the world.
DxfAffine OcsAffine(const double *n) {
    if (!n || !Finite(n[0]) || !Finite(n[1]) || !Finite(n[2]))
        return {};
    const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (len < 1e-12)
        return {};
    const double az[3] = {n[0] / len, n[1] / len, n[2] / len};
    if (std::abs(az[0]) < 1e-12 && std::abs(az[1]) < 1e-12 && az[2] > 0)
        return {}; // the world's own frame
    double ax[3];
    if (std::abs(az[0]) < 1.0 / 64 && std::abs(az[1]) < 1.0 / 64) {
        ax[0] = az[2]; // (0, 1, 0) x az
        ax[1] = 0;
        ax[2] = -az[0];
    } else {
        ax[0] = -az[1]; // (0, 0, 1) x az
        ax[1] = az[0];
        ax[2] = 0;
    }
    const double al = std::sqrt(ax[0] * ax[0] + ax[1] * ax[1] + ax[2] * ax[2]);
    for (double &v : ax)
        v /= al;
    const double ay[3] = {az[1] * ax[2] - az[2] * ax[1], az[2] * ax[0] - az[0] * ax[2],
                          az[0] * ax[1] - az[1] * ax[0]};
    DxfAffine a;
    for (int r = 0; r < 3; ++r) {
        a.m[r][0] = ax[r];
        a.m[r][1] = ay[r];
        a.m[r][2] = az[r];
    }
    return a;
}

// The same as a 2D map of (x, y) at elevation `z` to world x and y.
QTransform OcsTransform(const double *n, double z) {
    const DxfAffine a = OcsAffine(n);
    const double dz = Finite(z) ? z : 0;
    return a.Flat() * QTransform::fromTranslate(dz * a.m[0][2], dz * a.m[1][2]);
}

QString FromDxf(const std::string &s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// A group's value as text and as a number (0 where it is not a finite one).
struct GroupValue {
    QByteArray text;
    bool isNumber = false;
    double number = 0;

    static GroupValue Of(QByteArrayView value) {
        GroupValue g{value.trimmed().toByteArray()};
        const double number = g.text.toDouble(&g.isNumber);
        g.number = g.isNumber && Finite(number) ? number : 0;
        return g;
    }
};

// A MULTILEADER, which dxflib does not read, as the entities that draw it: per leader line a
// polyline from its arrow through the landing point along the dogleg, a filled arrowhead, and the
// text at its place. Its groups are nested in CONTEXT_DATA{ (300/301), LEADER{ (302/303) and
// LEADER_LINE{ (304/305).
class MLeader {
public:
    void Group(int code, QByteArrayView value) {
        const auto [v, ok, n] = GroupValue::Of(value);
        if (code == 300 || code == 302 || (code == 304 && v == "LEADER_LINE{")) {
            ++m_level;
            if (m_level == 2) {
                m_lines.clear();
                m_landing = m_dogleg = QPointF();
                m_doglegLength = 0;
            } else if (m_level == 3 && m_lines.size() < 1000) {
                m_lines.emplace_back();
            }
            return;
        }
        if (code == 305 || code == 303 || code == 301) {
            if (m_level == 2)
                Leader();
            m_level = std::max(0, m_level - 1);
            return;
        }
        switch (m_level) {
        case 0:
            if (code == 343 && m_style.isEmpty())
                m_style = v;
            else if (code == 8)
                m_layer = v;
            else if (code == 62 && ok)
                m_colour = v;
            break;
        case 1:
            if (code == 340)
                m_style = v;
            else if (code == 304)
                m_text = v;
            else if (code == 12)
                m_textAt.setX(n);
            else if (code == 22)
                m_textAt.setY(n);
            else if (code == 41 && n > 0)
                m_textHeight = n;
            else if (code == 140 && n > 0)
                m_arrow = n;
            break;
        case 2:
            if (code == 10)
                m_landing.setX(n);
            else if (code == 20)
                m_landing.setY(n);
            else if (code == 11)
                m_dogleg.setX(n);
            else if (code == 21)
                m_dogleg.setY(n);
            else if (code == 40)
                m_doglegLength = n;
            break;
        case 3:
            if (m_lines.empty() || m_lines.back().size() >= 10'000)
                break;
            if (code == 10)
                m_lines.back() << QPointF(n, 0);
            else if (code == 20 && !m_lines.back().isEmpty())
                m_lines.back().back().setY(n);
            break;
        }
    }
    // The entities so far and the text, in the text style of that handle (`styles`: handle to name).
    QByteArray Entities(const std::map<QByteArray, QByteArray> &styles) {
        if (!m_text.isEmpty()) {
            const auto style = styles.find(m_style);
            Entity("MTEXT", {{10, m_textAt.x()}, {20, m_textAt.y()}, {40, m_textHeight}},
                   (style == styles.end() ? QByteArray() : "7\n" + style->second + "\n") + "1\n" + m_text +
                       "\n");
        }
        return m_out;
    }

private:
    void Leader() {
        const double len = std::hypot(m_dogleg.x(), m_dogleg.y());
        const QPointF end = len > 1e-12 ? m_landing + m_dogleg / len * m_doglegLength : m_landing;
        for (QPolygonF line : m_lines) {
            line << m_landing << end;
            QByteArray points = "90\n" + QByteArray::number(line.size()) + "\n70\n0\n";
            for (const QPointF &p : line)
                points += "10\n" + Number(p.x()) + "\n20\n" + Number(p.y()) + "\n";
            Entity("LWPOLYLINE", {}, points);
            // The arrowhead: its tip at the first point, its back towards the next one apart.
            const QPointF tip = line[0];
            qsizetype next = 1;
            while (next < line.size() && line[next] == tip)
                ++next;
            if (next == line.size())
                continue;
            const QPointF d = line[next] - tip;
            const QPointF along = d / std::hypot(d.x(), d.y()), across(-along.y(), along.x());
            const QPointF b1 = tip + along * m_arrow + across * m_arrow / 6,
                          b2 = tip + along * m_arrow - across * m_arrow / 6;
            Entity("SOLID",
                   {{10, tip.x()},
                    {20, tip.y()},
                    {11, b1.x()},
                    {21, b1.y()},
                    {12, b2.x()},
                    {22, b2.y()},
                    {13, b2.x()},
                    {23, b2.y()}},
                   {});
        }
        m_lines.clear();
    }
    static QByteArray Number(double v) { return QByteArray::number(v, 'g', 17); }
    void Entity(const char *kind, std::initializer_list<std::pair<int, double>> groups,
                const QByteArray &more) {
        if (m_out.size() > 4'000'000)
            return;
        m_out += QByteArray("0\n") + kind + "\n8\n" + m_layer + "\n";
        if (!m_colour.isEmpty())
            m_out += "62\n" + m_colour + "\n";
        for (const auto &[code, value] : groups)
            m_out += QByteArray::number(code) + "\n" + Number(value) + "\n";
        m_out += more;
    }

    int m_level = 0;
    QByteArray m_layer = "0", m_colour, m_text, m_out, m_style;
    QPointF m_textAt, m_landing, m_dogleg;
    double m_textHeight = 0.18, m_arrow = 0.18, m_doglegLength = 0;
    std::vector<QPolygonF> m_lines;
};

// An MLINE, which dxflib does not read, as the lines that draw it. Each vertex (group 11) has its
// direction to the next one (12), its miter (13) and, for each element of the style, a run of
// parameters (74 of them, group 41): the element's distance from the vertex along the miter, then
// where along the direction its dashes start and end, a last start running to the next vertex
// (none: the whole segment). A closed MLINE (flag 2) runs from its last vertex back to the first.
class MLine {
public:
    void Group(int code, QByteArrayView value) {
        const auto [v, ok, n] = GroupValue::Of(value);
        if (code == 8) {
            m_layer = v;
        } else if (code == 62 && ok) {
            m_colour = v;
        } else if (code == 71) {
            m_closed = (int(n) & 2) != 0;
        } else if (code == 11 && m_vertices.size() < kMost) {
            m_vertices.push_back({});
            m_vertices.back().at[0] = n;
        } else if (!m_vertices.empty()) {
            Vertex &at = m_vertices.back();
            if (code >= 11 && code <= 33 && code % 10 >= 1 && code % 10 <= 3) {
                const int axis = code / 10 - 1;  // 1x, 2x, 3x: x, y, z
                const int which = code % 10 - 1; // 11 at, 12 direction, 13 miter
                (which == 0 ? at.at : which == 1 ? at.direction : at.miter)[axis] = n;
            } else if (code == 74 && at.elements.size() < kMost) {
                at.elements.emplace_back();
            } else if (code == 41 && !at.elements.empty() && at.elements.back().size() < kMost) {
                at.elements.back().push_back(n);
            }
        }
    }
    QByteArray Entities() const {
        QByteArray out;
        const std::size_t n = m_vertices.size();
        if (n < 2)
            return out;
        std::size_t elements = 0;
        for (const Vertex &v : m_vertices)
            elements = std::max(elements, v.elements.size());
        for (std::size_t e = 0; e < elements; ++e)
            for (std::size_t i = 0; i + 1 < n || (m_closed && i < n && n > 2); ++i) {
                const Vertex &a = m_vertices[i], &b = m_vertices[(i + 1) % n];
                const std::vector<double> none{0};
                const std::vector<double> &pa =
                    e < a.elements.size() && !a.elements[e].empty() ? a.elements[e] : none;
                const std::vector<double> &pb =
                    e < b.elements.size() && !b.elements[e].empty() ? b.elements[e] : none;
                std::array<double, 3> from{}, to{};
                for (int k = 0; k < 3; ++k) {
                    from[std::size_t(k)] = a.at[k] + a.miter[k] * pa[0];
                    to[std::size_t(k)] = b.at[k] + b.miter[k] * pb[0];
                }
                const auto along = [&](double d) {
                    return std::array<double, 3>{from[0] + a.direction[0] * d, from[1] + a.direction[1] * d,
                                                 from[2] + a.direction[2] * d};
                };
                if (pa.size() < 3) {
                    Line(&out, pa.size() == 2 ? along(pa[1]) : from, to);
                    continue;
                }
                std::size_t k = 1;
                for (; k + 1 < pa.size(); k += 2)
                    Line(&out, along(pa[k]), along(pa[k + 1]));
                if (k < pa.size())
                    Line(&out, along(pa[k]), to);
            }
        return out;
    }

private:
    static constexpr std::size_t kMost = 10'000;
    struct Vertex {
        double at[3] = {0, 0, 0}, direction[3] = {1, 0, 0}, miter[3] = {0, 1, 0};
        std::vector<std::vector<double>> elements;
    };
    void Line(QByteArray *out, const std::array<double, 3> &a, const std::array<double, 3> &b) const {
        if (out->size() > 4'000'000)
            return;
        *out += "0\nLINE\n8\n" + m_layer + "\n";
        if (!m_colour.isEmpty())
            *out += "62\n" + m_colour + "\n";
        for (int k = 0; k < 3; ++k)
            *out += QByteArray::number(10 + 10 * k) + "\n" + QByteArray::number(a[std::size_t(k)], 'g', 17) +
                    "\n";
        for (int k = 0; k < 3; ++k)
            *out += QByteArray::number(11 + 10 * k) + "\n" + QByteArray::number(b[std::size_t(k)], 'g', 17) +
                    "\n";
    }

    QByteArray m_layer = "0", m_colour;
    bool m_closed = false;
    std::vector<Vertex> m_vertices;
};

// What a dimension style gives a dimension drawn without its block (the defaults are the
// standard style's).
struct DimStyle {
    double arrow = 0.18, text = 0.18, scale = 1, beyond = 0.18; // beyond: extension lines past the line
    int decimals = 4;
};
using DimStyles = std::map<std::string, DimStyle>;

// The counts an entity states for the arrays dxflib makes of their size (LWPOLYLINE 90 and LEADER
// 76 vertices, SPLINE 72 knots, 73 control points and 74 fit points) beside the groups that
// follow. dxflib believes a count: it makes its array of that size, zeroes it and hands on every
// item, held or not. So a count is lowered to the items the entity holds before dxflib reads it
// (a SPLINE that states knots and holds none gets none, and its uniform ones), and an entity is
// refused only when what it holds passes the room dxflib has in the budget: the entities round it
// are kept.
class StatedCounts {
public:
    void Start(QByteArrayView kind) {
        *this = StatedCounts();
        m_kind = kind == "LWPOLYLINE" ? 1 : kind == "LEADER" ? 2 : kind == "SPLINE" ? 3 : 0;
    }
    void Group(int code, QByteArrayView value) {
        m_pending = -1;
        if (!m_kind)
            return;
        if (const int i = Slot(code, true); i >= 0) {
            bool ok = false;
            const qlonglong n = value.trimmed().toLongLong(&ok);
            if (ok) {
                m_pending = i;
                m_pendingValue = n;
            }
        } else if (const int j = Slot(code, false); j >= 0) {
            ++m_held[j];
        }
    }
    // Where the value of the group just passed to Group went in the output: a count's value is
    // lowered there when the entity holds fewer items.
    void Written(qsizetype at, qsizetype length) {
        if (m_pending >= 0)
            m_stated.push_back({m_pending, m_pendingValue, at, length});
        m_pending = -1;
    }
    // At the entity's end, `out` holding it from `entityAt`: its counts lowered to what it holds.
    // False when the arrays dxflib would make pass its room: the entity is to be left out.
    bool Settle(QByteArray *out, qsizetype entityAt) const {
        // Each count makes its arrays anew (items of up to four doubles), zeroed.
        std::int64_t bytes = 0;
        for (const Stated &s : m_stated)
            bytes += 32 * std::clamp<std::int64_t>(s.value, 0, m_held[s.slot]);
        if (bytes > kReaderBytes)
            return false;
        for (auto s = m_stated.rbegin(); s != m_stated.rend(); ++s)
            if (s->value > m_held[s->slot] && s->at >= entityAt && s->at + s->length <= out->size())
                out->replace(s->at, s->length, QByteArray::number(m_held[s->slot]));
        return true;
    }

private:
    // Which count a group states (its index), or which one it is an item of.
    int Slot(int c, bool stating) const {
        if (m_kind == 1)
            return stating ? (c == 90 ? 0 : -1) : (c == 10 ? 0 : -1);
        if (m_kind == 2)
            return stating ? (c == 76 ? 0 : -1) : (c == 10 ? 0 : -1);
        if (stating)
            return c == 73 ? 0 : c == 72 ? 1 : c == 74 ? 2 : -1;
        return c == 10 ? 0 : c == 40 ? 1 : c == 11 ? 2 : -1;
    }
    struct Stated {
        int slot;
        std::int64_t value;
        qsizetype at, length;
    };
    int m_kind = 0;
    int m_pending = -1;
    std::int64_t m_pendingValue = 0;
    std::vector<Stated> m_stated;
    std::int64_t m_held[3] = {0, 0, 0};
};

// dxflib loops for ever on a line of 1,024 characters or more, and R2018 writers add to an MTEXT,
// after group 101, an embedded object whose points dxflib takes for the text's own. Lines are cut
// and those groups dropped before dxflib reads the text. dxflib drops a polyface mesh's face records
// (vertex flag 128 without 64): their flag 128 is swapped for kFaceRecord so that they reach the reader. A
// MULTILEADER is followed by the entities that draw it. The DIMSTYLE table, which dxflib does not
// pass on, is read into `styles`. Entities whose items pass the budget are left out, counted in `refused`.
QByteArray ForDxflib(const QByteArray &text, DimStyles *styles, int *refused) {
    constexpr qsizetype kLongest = 1000;
    QByteArray out;
    out.reserve(text.size());
    qsizetype at = 0;
    bool isCode = true, inMText = false, inVertex = false, dropping = false;
    int code = -1;
    std::optional<MLeader> leader;
    std::optional<MLine> mline;
    // Text styles by handle, for the MULTILEADERs that name theirs so.
    std::map<QByteArray, QByteArray> styleNames;
    QByteArray styleHandle;
    bool inStyle = false;
    std::optional<std::pair<std::string, DimStyle>> style;
    StatedCounts counts;
    qsizetype entityAt = 0; // where the entity being copied begins in `out`
    const auto endStyle = [&] {
        if (style && styles->size() < 10'000)
            (*styles)[style->first] = style->second;
        style.reset();
    };
    while (at < text.size()) {
        qsizetype end = text.indexOf('\n', at);
        if (end < 0)
            end = text.size();
        QByteArrayView line(text.constData() + at, end - at);
        at = end + 1;
        if (line.endsWith('\r'))
            line.chop(1);
        if (isCode) {
            bool ok = false;
            code = line.trimmed().toInt(&ok);
            if (!ok)
                code = -1;
            if (code == 0) {
                if (!counts.Settle(&out, entityAt)) {
                    out.truncate(entityAt);
                    ++*refused;
                }
                counts.Start({});
                dropping = false;
                endStyle();
                if (leader) {
                    out += leader->Entities(styleNames);
                    leader.reset();
                }
                if (mline) {
                    out += mline->Entities();
                    mline.reset();
                }
                entityAt = out.size();
            } else if (inMText && code == 101) {
                dropping = true;
            }
        } else if (code == 0) {
            counts.Start(line.trimmed());
            inMText = line.trimmed() == "MTEXT";
            inVertex = line.trimmed() == "VERTEX";
            if (line.trimmed() == "MULTILEADER")
                leader.emplace();
            if (line.trimmed() == "MLINE")
                mline.emplace();
            inStyle = line.trimmed() == "STYLE";
            styleHandle.clear();
            if (line.trimmed() == "DIMSTYLE")
                style.emplace();
        } else if (inStyle && (code == 5 || code == 2)) {
            if (code == 5)
                styleHandle = line.trimmed().toByteArray();
            else if (!styleHandle.isEmpty() && styleNames.size() < 10'000 && line.size() <= kLongest)
                styleNames[styleHandle] = line.trimmed().toByteArray();
        } else if (style) {
            bool ok = false;
            const double v = line.trimmed().toDouble(&ok);
            const bool good = ok && Finite(v) && v > 0 && v < 1e9;
            if (code == 2)
                style->first = line.trimmed()
                                   .first(std::min<qsizetype>(line.trimmed().size(), kLongest))
                                   .toByteArray()
                                   .toStdString();
            else if (code == 41 && good)
                style->second.arrow = v;
            else if (code == 140 && good)
                style->second.text = v;
            else if (code == 40 && good)
                style->second.scale = v;
            else if (code == 44 && ok && Finite(v) && std::abs(v) < 1e9)
                style->second.beyond = v;
            else if (code == 271 && ok)
                style->second.decimals = std::clamp(int(v), 0, 8);
        } else if (leader) {
            leader->Group(code, line.first(std::min<qsizetype>(line.size(), kLongest)));
        } else if (mline) {
            mline->Group(code, line.first(std::min<qsizetype>(line.size(), kLongest)));
        } else if (code == 70 && inVertex) {
            bool ok = false;
            const int flags = line.trimmed().toInt(&ok);
            if (ok && (flags & 128) && !(flags & 64)) {
                out += QByteArray::number((flags & ~128) | kFaceRecord);
                out += '\n';
                isCode = true;
                continue;
            }
        }
        const bool value = !isCode;
        if (value && code != 0)
            counts.Group(code, line);
        isCode = !isCode;
        if (dropping)
            continue;
        if (line.size() > kLongest) {
            qsizetype cut = kLongest;
            while (cut > 0 && (std::uint8_t(line[cut]) & 0xC0) == 0x80)
                --cut; // not inside a UTF-8 character
            line = line.first(cut);
        }
        if (value && code != 0)
            counts.Written(out.size(), line.size());
        out += line;
        out += '\n';
    }
    if (!counts.Settle(&out, entityAt)) {
        out.truncate(entityAt);
        ++*refused;
    }
    return out;
}

// The symbol of a "%%" code of a text (diameter, degree, plus-minus), or none.
QChar PercentSymbol(QChar c) {
    switch (c.toLower().unicode()) {
    case 'c':
        return QChar(0x2300);
    case 'd':
        return QChar(0x00B0);
    case 'p':
        return QChar(0x00B1);
    default:
        return {};
    }
}

// A caret code's character: "^ " is a caret, "^I" a tab, "^J" a line feed and so on.
QChar CaretCharacter(QChar k) {
    return k == QLatin1Char(' ') ? QChar(u'^') : QChar(char16_t(k.toUpper().unicode() ^ 0x40));
}

// The two parts of an MTEXT stack ("\S...;") apart by "/". The first "/", "#" or "^" not escaped
// parts them ("^" spelt "^ " with its space too); inside the parts "\/", "\#", "\^" ("\^ ") and "\~"
// are those characters, and "%%" and caret codes what they stand for.
QString StackText(QStringView s) {
    QString out;
    bool parted = false;
    const qsizetype n = s.size();
    const auto caretSpace = [&](qsizetype at) {
        return s[at] == QLatin1Char('^') && at + 1 < n && s[at + 1] == QLatin1Char(' ');
    };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = s[i];
        if (c == QLatin1Char('\\') && i + 1 < n && QStringLiteral("/#^~").contains(s[i + 1])) {
            out += s[++i];
            if (caretSpace(i))
                ++i;
            continue;
        }
        if (!parted && QStringLiteral("/#^").contains(c)) {
            out += QLatin1Char('/');
            parted = true;
            if (caretSpace(i))
                ++i;
            continue;
        }
        if (c == QLatin1Char('%') && i + 2 < n && s[i + 1] == QLatin1Char('%')) {
            if (const QChar symbol = PercentSymbol(s[i + 2]); !symbol.isNull()) {
                out += symbol;
                i += 2;
                continue;
            }
        }
        if (c == QLatin1Char('^') && i + 1 < n) {
            out += CaretCharacter(s[++i]);
            continue;
        }
        out += c;
    }
    return out;
}

// The text a TEXT or an MTEXT stands for, as a reader of the format gives it: caret codes are the
// control characters they name ("^ " a caret), "%%c", "%%d" and "%%p" their symbols; a TEXT drops
// its "%%u", "%%o" and "%%k" switches. An MTEXT's formatting codes go: "\P" and "\N" break the
// line, "\~" is a space, "\U+hhhh" a character, "\\", "\{" and "\}" themselves, "\L" "\l" "\O"
// "\o" "\K" "\k" switches without a value, "\S" a stack (StackText), and
// every other code runs to its ";" (a code without one ends the text). One pass over the text,
// whatever its codes.
QString TextOfCodes(QStringView t, bool mtext, QByteArray *marks = nullptr) {
    QString out;
    out.reserve(t.size());
    const qsizetype n = t.size();
    // The lines the characters are drawn with: the switches' state, kept per group ("{...}").
    char state = 0;
    std::vector<char> groups;
    QByteArray lines;
    const auto mark = [&] {
        if (marks && lines.size() < out.size())
            lines.append(out.size() - lines.size(), state);
    };
    const auto toggle = [&](char line, bool on) {
        mark();
        state = on ? char(state | line) : char(state & ~line);
    };
    for (qsizetype i = 0; i < n; ++i) {
        mark();
        const QChar c = t[i];
        if (c == QLatin1Char('^') && i + 1 < n) {
            const QChar k = t[++i];
            out += CaretCharacter(k);
            continue;
        }
        if (c == QLatin1Char('%') && i + 2 < n && t[i + 1] == QLatin1Char('%')) {
            if (const QChar symbol = PercentSymbol(t[i + 2]); !symbol.isNull()) {
                out += symbol;
                i += 2;
                continue;
            }
            if (!mtext && QStringLiteral("uUoOkK").contains(t[i + 2])) {
                const char16_t k = t[i + 2].toLower().unicode();
                const char line = k == 'u'   ? DxfEntity::Underline
                                  : k == 'o' ? DxfEntity::Overline
                                             : DxfEntity::StrikeThrough;
                toggle(line, !(state & line));
                i += 2;
                continue;
            }
        }
        if (!mtext) {
            out += c;
            continue;
        }
        if (c == QLatin1Char('{')) {
            if (groups.size() < 1000)
                groups.push_back(state);
            continue;
        }
        if (c == QLatin1Char('}')) {
            if (!groups.empty()) {
                toggle(groups.back(), true);
                state = groups.back();
                groups.pop_back();
            }
            continue;
        }
        if (c != QLatin1Char('\\') || i + 1 >= n) {
            out += c;
            continue;
        }
        const QChar k = t[++i];
        switch (k.unicode()) {
        case 'P':
        case 'N':
            out += QLatin1Char('\n');
            continue;
        case '~':
            out += QLatin1Char(' ');
            continue;
        case '\\':
        case '{':
        case '}':
            out += k;
            continue;
        case 'L':
        case 'l':
            toggle(DxfEntity::Underline, k == QLatin1Char('L'));
            continue;
        case 'O':
        case 'o':
            toggle(DxfEntity::Overline, k == QLatin1Char('O'));
            continue;
        case 'K':
        case 'k':
            toggle(DxfEntity::StrikeThrough, k == QLatin1Char('K'));
            continue;
        case 'U':
            if (i + 5 < n && t[i + 1] == QLatin1Char('+')) {
                bool ok = false;
                const uint code = t.sliced(i + 2, 4).toUInt(&ok, 16);
                if (ok) {
                    out += QChar(char16_t(code));
                    i += 5;
                    continue;
                }
            }
            break;
        default:
            break;
        }
        const qsizetype end = t.indexOf(QLatin1Char(';'), i);
        if (end < 0)
            break; // a code without its end: nothing after it is text
        if (k == QLatin1Char('S'))
            out += StackText(t.sliced(i + 1, end - i - 1));
        i = end;
    }
    mark();
    if (marks)
        *marks = lines.count(char(0)) == lines.size() ? QByteArray() : lines;
    return out;
}

QString PlainText(const QString &t, QByteArray *marks = nullptr) {
    return TextOfCodes(t, true, marks);
}

// The advance of a character in the drawing's sans-serif face (metrics of the common Helvetica
// cut, in thousandths of the text height), and of a line of them in text heights.
double CharWidth(QChar c) {
    static constexpr short kAscii[95] = {
        278,  278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333, 278, 278, // ' '../
        556,  556, 556, 556, 556, 556, 556, 556, 556, 556, 278, 278, 584, 584, 584, 556, // 0..?
        1015, 667, 667, 722, 722, 667, 611, 778, 722, 278, 500, 667, 556, 833, 722, 778, // @..O
        667,  778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 278, 278, 278, 469, 556, // P.._
        333,  556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500, 222, 833, 556, 556, // `..o
        556,  556, 333, 500, 278, 556, 500, 722, 500, 500, 500, 334, 260, 334, 584};     // p..~
    const char16_t u = c.unicode();
    return (u >= 32 && u < 127 ? kAscii[u - 32] : 556) / 1000.0;
}

double TextWidth(QStringView line) {
    double w = 0;
    for (QChar c : line)
        w += CharWidth(c);
    return w;
}

// The paragraphs of `text` broken at spaces into lines no wider than `width` text heights; a word
// wider than that stands alone on its line. Sets `broken` when a line was broken.
QString Wrap(const QString &text, double width, bool *broken, QByteArray *marks = nullptr) {
    // The characters' marks go with them: cut where the text is cut, a break marked as nothing.
    const bool marked = marks && marks->size() == text.size();
    QString out;
    QByteArray outMarks;
    int lines = 0;
    const auto push = [&](QStringView line, QByteArrayView lineMarks) {
        while (line.endsWith(QLatin1Char(' ')))
            line.chop(1);
        if (lines++ > 0) {
            out += QLatin1Char('\n');
            outMarks += char(0);
        }
        out += line;
        if (marked)
            outMarks += lineMarks.first(line.size());
    };
    qsizetype from = 0;
    while (from <= text.size()) {
        qsizetype to = text.indexOf(QLatin1Char('\n'), from);
        if (to < 0)
            to = text.size();
        const QStringView paragraph = QStringView(text).sliced(from, to - from);
        const QByteArrayView paragraphMarks =
            marked ? QByteArrayView(*marks).sliced(from, to - from) : QByteArrayView();
        qsizetype start = 0; // of the line in the paragraph
        double used = 0;
        qsizetype lastSpace = -1; // in the paragraph, after a word
        bool word = false;        // the line holds a word
        for (qsizetype i = 0; i < paragraph.size(); ++i) {
            const QChar c = paragraph[i];
            const double w = CharWidth(c);
            if (used + w > width && lastSpace > start && c != QLatin1Char(' ') && lines < 10'000) {
                push(paragraph.sliced(start, lastSpace - start),
                     marked ? paragraphMarks.sliced(start, lastSpace - start) : QByteArrayView());
                start = lastSpace + 1;
                used = TextWidth(paragraph.sliced(start, i - start));
                lastSpace = -1;
                word = !paragraph.sliced(start, i - start).trimmed().isEmpty();
                *broken = true;
            }
            if (c == QLatin1Char(' ') && word)
                lastSpace = i;
            word = word || c != QLatin1Char(' ');
            used += w;
        }
        push(paragraph.sliced(start), marked ? paragraphMarks.sliced(start) : QByteArrayView());
        from = to + 1;
    }
    if (marked)
        *marks = outMarks;
    return out;
}

class Reader : public DL_CreationAdapter {
public:
    Reader(DxfDrawing &d, DL_Dxf &dxf, int segments, const DimStyles &styles)
        : m_d(d), m_dxf(dxf), m_segments(std::clamp(segments, 8, 4096)), m_styles(styles) {}

    void addTextStyle(const DL_StyleData &data) override {
        if (Finite(data.widthFactor) && data.widthFactor > 0.01 && data.widthFactor < 100 &&
            m_stretch.size() < 10'000)
            m_stretch[data.name] = data.widthFactor;
    }
    // The header's point style.
    void setVariableInt(const std::string &key, int value, int) override {
        if (key == "$PDMODE")
            m_d.m_pointMode = value;
    }
    void setVariableDouble(const std::string &key, double value, int) override {
        if (key == "$PDSIZE" && Finite(value))
            m_d.m_pointSize = value;
    }

    void addLayer(const DL_LayerData &data) override {
        const int i = m_d.LayerIndex(data.name);
        DxfLayer &l = m_d.m_layers[std::size_t(i)];
        const int colour = attributes.getColor();
        l.colour = std::abs(colour) % 257;
        l.on = colour >= 0 && !data.off && !(data.flags & 1);
    }
    void addBlock(const DL_BlockData &data) override {
        Flush();
        m_block = &m_d.m_blocks[data.name];
        if (Finite(data.bpx) && Finite(data.bpy))
            m_d.m_blockBase[data.name] = {data.bpx, data.bpy, Finite(data.bpz) ? data.bpz : 0};
    }
    void endBlock() override {
        Flush();
        m_block = nullptr;
    }

    void addLine(const DL_LineData &d) override {
        Flush();
        DxfEntity e = Poly({QPointF(d.x1, d.y1), QPointF(d.x2, d.y2)}, false);
        if (d.z1 != 0 || d.z2 != 0)
            e.z = {d.z1, d.z2};
        AddThick(std::move(e));
    }
    void addArc(const DL_ArcData &d) override {
        Flush();
        double a1 = d.angle1, a2 = d.angle2;
        if (!Finite(a1) || !Finite(a2) || std::abs(a1) > 1e6 || std::abs(a2) > 1e6)
            return;
        while (a2 <= a1)
            a2 += 360;
        AddThick(Placed(Ellipse(d.cx, d.cy, d.radius, 0, 1, a1 * kPi / 180, a2 * kPi / 180), d.cz, false));
    }
    void addCircle(const DL_CircleData &d) override {
        Flush();
        AddThick(Placed(Ellipse(d.cx, d.cy, d.radius, 0, 1, 0, 2 * kPi), d.cz, true));
    }
    void addEllipse(const DL_EllipseData &d) override {
        Flush();
        double a1 = d.angle1, a2 = d.angle2;
        if (!Finite(a1) || !Finite(a2) || std::abs(a1) > 1e6 || std::abs(a2) > 1e6)
            return;
        while (a2 <= a1)
            a2 += 2 * kPi;
        // World points; the minor axis is the extrusion crossed with the major one.
        const double *n = getExtrusion() ? getExtrusion()->getDirection() : nullptr;
        double nx = 0, ny = 0, nz = 1;
        if (n && Finite(n[0]) && Finite(n[1]) && Finite(n[2]) && std::hypot(n[0], n[1], n[2]) > 1e-12) {
            const double l = std::hypot(n[0], n[1], n[2]);
            nx = n[0] / l;
            ny = n[1] / l;
            nz = n[2] / l;
        }
        const double mz = Finite(d.mz) ? d.mz : 0, ratio = Finite(d.ratio) ? d.ratio : 1;
        const QPointF major(d.mx, d.my), minor(ratio * (ny * mz - nz * d.my), ratio * (nz * d.mx - nx * mz));
        const QPolygonF unit = Ellipse(0, 0, 1, 0, 1, a1, a2);
        QPolygonF p;
        for (const QPointF &u : unit)
            p << QPointF(d.cx, d.cy) + major * u.x() + minor * u.y();
        Add(Poly(p, false));
    }
    void addPolyline(const DL_PolylineData &d) override {
        Flush();
        m_poly = Poly({}, d.flags & 1);
        // 3D polylines and meshes are in world units, 2D ones in their own frame.
        m_polyOcs = d.flags & (8 | 16 | 64) ? QTransform() : Ocs(d.elevation);
        m_inPoly = true;
        m_bulge = 0;
        m_polyface = d.flags & 64;
        m_faces.clear();
    }
    void addVertex(const DL_VertexData &d) override {
        if (!m_inPoly || m_poly.points.size() >= qsizetype(kMaxPoints))
            return;
        // A polyface mesh's face record names up to four of its vertices (from 1; negative before an
        // edge not shown); elsewhere it is no point.
        if (m_dxf.getIntValue(70, 0) & kFaceRecord) {
            if (m_polyface && m_faces.size() < kMaxPoints)
                m_faces.push_back({m_dxf.getIntValue(71, 0), m_dxf.getIntValue(72, 0),
                                   m_dxf.getIntValue(73, 0), m_dxf.getIntValue(74, 0)});
            return;
        }
        const QPointF p = m_polyOcs.map(QPointF(d.x, d.y));
        if (!m_poly.points.isEmpty() && m_bulge != 0)
            AppendBulge(m_poly.points, m_poly.points.back(), p, m_bulge);
        m_poly.points << p;
        m_bulge = Finite(d.bulge) ? d.bulge : 0;
        if (m_polyOcs.determinant() < 0)
            m_bulge = -m_bulge;
    }
    void addTrace(const DL_TraceData &d) override { Quad(d, true); }
    void addSolid(const DL_SolidData &d) override { Quad(d, true); }
    void add3dFace(const DL_3dFaceData &d) override { Quad(d, false); }
    void addPoint(const DL_PointData &d) override {
        Flush();
        Add(Placed(QPolygonF({QPointF(d.x, d.y)}), d.z, false));
    }
    // A leader's vertices are world points.
    void addLeader(const DL_LeaderData &) override {
        Flush();
        m_poly = Poly({}, false);
        m_polyOcs = QTransform();
        m_inPoly = true;
        m_bulge = 0;
    }
    void addLeaderVertex(const DL_LeaderVertexData &d) override {
        if (m_inPoly && m_poly.points.size() < qsizetype(kMaxPoints))
            m_poly.points << QPointF(d.x, d.y);
    }
    // Dimensions are drawn from the block that holds their geometry; without it, from their points.
    void addDimAlign(const DL_DimensionData &d, const DL_DimAlignedData &a) override {
        const QPointF t1(a.epx1, a.epy1), t2(a.epx2, a.epy2);
        Dimension(d, Measure(d, t1, t2, t2 - t1));
    }
    void addDimLinear(const DL_DimensionData &d, const DL_DimLinearData &l) override {
        const double r = Finite(l.angle) ? l.angle * kPi / 180 : 0;
        Dimension(d, Measure(d, QPointF(l.dpx1, l.dpy1), QPointF(l.dpx2, l.dpy2),
                             QPointF(std::cos(r), std::sin(r))));
    }
    void addDimRadial(const DL_DimensionData &d, const DL_DimRadialData &r) override {
        Dimension(d, Lines(d, {{QPointF(d.dpx, d.dpy), QPointF(r.dpx, r.dpy)}}));
    }
    void addDimDiametric(const DL_DimensionData &d, const DL_DimDiametricData &r) override {
        Dimension(d, Lines(d, {{QPointF(d.dpx, d.dpy), QPointF(r.dpx, r.dpy)}}));
    }
    void addDimAngular(const DL_DimensionData &d, const DL_DimAngular2LData &a) override {
        Dimension(d, Lines(d, {{QPointF(a.dpx1, a.dpy1), QPointF(a.dpx2, a.dpy2)},
                               {QPointF(d.dpx, d.dpy), QPointF(a.dpx3, a.dpy3)}}));
    }
    void addDimAngular3P(const DL_DimensionData &d, const DL_DimAngular3PData &a) override {
        const QPointF vertex(a.dpx3, a.dpy3);
        Dimension(d, Lines(d, {{vertex, QPointF(a.dpx1, a.dpy1)}, {vertex, QPointF(a.dpx2, a.dpy2)}}));
    }
    void addDimOrdinate(const DL_DimensionData &d, const DL_DimOrdinateData &o) override {
        Dimension(d, Lines(d, {{QPointF(o.dpx1, o.dpy1), QPointF(o.dpx2, o.dpy2)}}));
    }
    // The dimensions whose block is not there are drawn from their points.
    void FinishDimensions() {
        for (PendingDimension &p : m_dimensions) {
            const auto it = m_d.m_blocks.find(p.block);
            if (!p.block.empty() && it != m_d.m_blocks.end() && !it->second.empty())
                continue;
            m_block = p.list == &m_d.m_entities ? nullptr : p.list;
            for (DxfEntity &e : p.drawn)
                Add(std::move(e));
        }
        m_block = nullptr;
        m_dimensions.clear();
    }
    void addHatch(const DL_HatchData &d) override {
        Flush();
        m_hatch = Base(DxfEntity::Hatch);
        m_hatch.filled = d.solid;
        m_hatchOcs = Ocs(m_dxf.getRealValue(30, 0.0));
        m_inHatch = true;
        m_hatchPoints = 0;
    }
    void addHatchLoop(const DL_HatchLoopData &) override {
        if (m_inHatch && m_hatch.loops.size() < kMaxLoops)
            m_hatch.loops.emplace_back();
    }
    void addHatchEdge(const DL_HatchEdgeData &e) override {
        if (!m_inHatch || m_hatch.loops.empty() || !e.defined)
            return;
        QPolygonF piece;
        switch (e.type) {
        case 0: { // a polyline path: x, y and bulge per vertex
            for (const std::vector<double> &v : e.vertices) {
                if (v.size() < 2 || piece.size() >= qsizetype(kMaxPoints))
                    continue;
                const QPointF p(v[0], v[1]);
                if (!piece.isEmpty() && m_bulge != 0)
                    AppendBulge(piece, piece.back(), p, m_bulge);
                piece << p;
                m_bulge = v.size() > 2 && Finite(v[2]) ? v[2] : 0;
            }
            if (piece.size() > 1 && m_bulge != 0)
                AppendBulge(piece, piece.back(), piece.front(), m_bulge);
            m_bulge = 0;
            break;
        }
        case 1:
            piece << QPointF(e.x1, e.y1) << QPointF(e.x2, e.y2);
            break;
        case 2:
        case 3: {
            // Clockwise edges store their angles mirrored.
            double a1 = e.angle1, a2 = e.angle2;
            if (!Finite(a1) || !Finite(a2) || std::abs(a1) > 1e6 || std::abs(a2) > 1e6)
                return;
            if (!e.ccw) {
                a1 = -a1;
                a2 = -a2;
                while (a2 >= a1)
                    a2 -= 2 * kPi;
            } else {
                while (a2 <= a1)
                    a2 += 2 * kPi;
            }
            const bool full = std::abs(a2 - a1) > 2 * kPi - 1e-9;
            const double lo = std::min(a1, a2), hi = std::max(a1, a2);
            if (e.type == 2) {
                piece = Ellipse(e.cx, e.cy, e.radius, 0, 1, full ? 0 : lo, full ? 2 * kPi : hi);
            } else {
                piece = Ellipse(e.cx, e.cy, std::hypot(e.mx, e.my), std::atan2(e.my, e.mx), e.ratio,
                                full ? 0 : lo, full ? 2 * kPi : hi);
            }
            if (a2 < a1)
                std::reverse(piece.begin(), piece.end());
            break;
        }
        case 4: {
            QPolygonF c, fit;
            std::vector<double> w;
            for (const std::vector<double> &v : e.controlPoints)
                if (v.size() >= 2 && c.size() < qsizetype(kMaxPoints)) {
                    c << QPointF(v[0], v[1]);
                    w.push_back(v.size() > 2 ? v[2] : 1);
                }
            if (!e.weights.empty())
                w = e.weights;
            for (const std::vector<double> &v : e.fitPoints)
                if (v.size() >= 2 && fit.size() < qsizetype(kMaxPoints))
                    fit << QPointF(v[0], v[1]);
            const int degree = int(std::min(e.degree, 32u));
            piece = c.size() > degree || fit.size() < 2 ? Nurbs(c, degree, e.knots, w) : fit;
            break;
        }
        default:
            return;
        }
        QPolygonF &loop = m_hatch.loops.back();
        for (const QPointF &p : piece) {
            if (m_hatchPoints >= kMaxPoints || !Finite(p.x()) || !Finite(p.y()))
                break;
            if (!loop.isEmpty() && loop.back() == p)
                continue;
            loop << m_hatchOcs.map(p);
            ++m_hatchPoints;
        }
    }
    void endEntity() override { FinishHatch(); }
    void FinishHatch() {
        if (!m_inHatch)
            return;
        m_inHatch = false;
        std::erase_if(m_hatch.loops, [](const QPolygonF &l) { return l.size() < 2; });
        if (!m_hatch.loops.empty())
            Add(m_hatch);
        m_hatch = DxfEntity();
    }
    void addSpline(const DL_SplineData &d) override {
        Flush();
        m_poly = Poly({}, d.flags & 1);
        m_inSpline = true;
        m_fit.clear();
        m_knots.clear();
        m_weights.clear();
        m_degree = int(std::min(d.degree, 32u));
    }
    void addControlPoint(const DL_ControlPointData &d) override {
        if (m_inSpline && m_poly.points.size() < qsizetype(kMaxPoints)) {
            m_poly.points << QPointF(d.x, d.y);
            m_weights.push_back(d.w);
        }
    }
    void addKnot(const DL_KnotData &d) override {
        if (m_inSpline && m_knots.size() < kMaxPoints)
            m_knots.push_back(d.k);
    }
    void addFitPoint(const DL_FitPointData &d) override {
        if (m_inSpline && m_fit.size() < qsizetype(kMaxPoints))
            m_fit << QPointF(d.x, d.y);
    }
    void addText(const DL_TextData &d) override {
        Flush();
        Add(TextOf(d));
    }
    // An attribute's text is drawn where it stands (its place is already the insert's), once for
    // each copy of a MINSERT, moved as that copy is; hidden attributes are not drawn.
    void addAttribute(const DL_AttributeData &d) override {
        Flush();
        if (m_dxf.getIntValue(70, 0) & 1)
            return;
        const DxfEntity e = TextOf(d);
        if (m_copies.empty()) {
            Add(e);
            return;
        }
        // The copies are counted on the reading's work before any is made; past it, or once the
        // memory refuses one, the rest are left out unmade.
        const std::int64_t each = 1 + e.text.size();
        const qsizetype affordable =
            qsizetype(std::min<std::int64_t>(m_copies.size(), m_copyWork.Left() / each));
        m_copyWork.Take(each * affordable);
        for (qsizetype i = 0; i < affordable; ++i) {
            DxfEntity copy = e;
            copy.points[0] += m_copies[i];
            if (!Add(std::move(copy))) {
                m_d.m_refused += int(affordable - i - 1);
                break;
            }
        }
        m_d.m_refused += int(m_copies.size() - affordable);
    }
    DxfEntity TextOf(const DL_TextData &d) {
        DxfEntity e = Base(DxfEntity::Text);
        const bool aligned = d.hJustification != 0 || d.vJustification != 0;
        const QTransform ocs = Ocs(aligned ? d.apz : d.ipz);
        e.points << ocs.map(aligned ? QPointF(d.apx, d.apy) : QPointF(d.ipx, d.ipy));
        e.text = TextOfCodes(FromDxf(d.text), false, &e.marks);
        e.height = d.height;
        e.angle = OcsAngle(ocs, d.angle * 180 / kPi);
        e.align = d.hJustification == 1 || d.hJustification == 4 ? 1 : d.hJustification == 2 ? 2 : 0;
        if (Finite(d.xScaleFactor) && d.xScaleFactor > 0.01 && d.xScaleFactor < 100)
            e.stretch = d.xScaleFactor;
        return e;
    }
    // A long MTEXT comes in chunks of 250 characters (group 3) before its last (group 1).
    void addMTextChunk(const std::string &text) override {
        if (m_chunks.size() < 1'000'000)
            m_chunks += text;
    }
    void addMText(const DL_MTextData &d) override {
        Flush();
        DxfEntity e = Base(DxfEntity::Text);
        e.points << QPointF(d.ipx, d.ipy);
        e.text = PlainText(FromDxf(std::exchange(m_chunks, std::string()) + d.text), &e.marks);
        e.height = d.height;
        // Group 50 in degrees, as every writer stores it: dxflib reads it as radians or degrees by a
        // version it takes from a comment in the file. Without it, the direction dxflib turned to an
        // angle (radians).
        e.angle = m_dxf.hasValue(50) ? m_dxf.getRealValue(50, 0.0) : d.angle * 180 / kPi;
        if (const auto style = m_stretch.find(d.style); style != m_stretch.end())
            e.stretch = style->second;
        // Broken to the reference width: the lines then stand by the attachment point (1 to 9: top,
        // middle, bottom rows of left, centre, right), as the text's box.
        bool broken = false;
        if (Finite(d.width) && d.width > 0 && Finite(d.height) && d.height > 0)
            e.text = Wrap(e.text, d.width / (d.height * e.stretch), &broken, &e.marks);
        if (broken && Finite(e.angle)) {
            const int at = std::clamp(d.attachmentPoint, 1, 9) - 1;
            e.wrapped = true;
            e.align = at % 3;
            const double lines = double(e.text.count(QLatin1Char('\n'))), h = d.height;
            const double below = lines * h * kLineSpacing; // from the first baseline to the last
            const double up = at / 3 == 0 ? -h : at / 3 == 1 ? (below - h) / 2 : below;
            const double r = e.angle * kPi / 180;
            e.points[0] += QPointF(-std::sin(r), std::cos(r)) * up;
        }
        Add(e);
    }
    void addInsert(const DL_InsertData &d) override {
        Flush();
        DxfEntity e = Base(DxfEntity::Insert);
        e.points << QPointF(d.ipx, d.ipy);
        if (d.ipz != 0)
            e.z = {d.ipz};
        e.block = d.name;
        e.sx = d.sx == 0 ? 1 : d.sx;
        e.sy = d.sy == 0 ? 1 : d.sy;
        e.sz = d.sz == 0 || !Finite(d.sz) ? 1 : d.sz;
        e.angle = d.angle;
        e.ocs = Ocs3();
        // MINSERT: rows and columns of copies, spaced along the insert's turned axes. The shifts of
        // the copies in world units are kept for the attributes that follow.
        m_copies.clear();
        const int cols = std::max(1, d.cols), rows = std::max(1, d.rows);
        if (std::int64_t(cols) * rows > kMaxInsertCopies || !Finite(d.colSp) || !Finite(d.rowSp)) {
            Add(e);
            return;
        }
        const double r = d.angle * kPi / 180, c = std::cos(r), s = std::sin(r);
        const QTransform frame = e.ocs.Flat();
        for (int row = 0; row < rows; ++row)
            for (int col = 0; col < cols; ++col) {
                DxfEntity copy = e;
                const double dx = col * d.colSp, dy = row * d.rowSp;
                const QPointF shift(dx * c - dy * s, dx * s + dy * c);
                copy.points[0] = QPointF(d.ipx, d.ipy) + shift;
                if (!Add(std::move(copy)))
                    return; // the rest over the budget too
                if (cols * rows > 1)
                    m_copies << frame.map(shift) - frame.map(QPointF());
            }
    }
    // A polyline's vertices and a spline's points come as entities of their own after it (dxflib
    // may end the sequence before they come): the shape ends when another entity, block or
    // section begins.

    void Flush() {
        FinishHatch();
        if (m_inSpline) {
            m_inSpline = false;
            if (m_poly.points.size() > m_degree || m_fit.size() < 2)
                m_poly.points = Nurbs(m_poly.points, m_degree, m_knots, m_weights);
            else
                m_poly.points = m_fit;
            Add(m_poly);
        } else if (m_inPoly) {
            m_inPoly = false;
            if (m_poly.closed && m_bulge != 0 && m_poly.points.size() > 1)
                AppendBulge(m_poly.points, m_poly.points.back(), m_poly.points.front(), m_bulge);
            m_bulge = 0;
            if (m_polyface)
                AddFaces();
            else
                Add(m_poly);
        }
    }

private:
    // The faces of a polyface mesh: a face with every edge shown is one outline, else its shown edges.
    void AddFaces() {
        const QPolygonF &v = m_poly.points;
        for (const std::array<int, 4> &f : m_faces) {
            std::vector<int> at;
            for (int i : f)
                if (i != 0)
                    at.push_back(i);
            if (at.size() < 2 ||
                std::any_of(at.begin(), at.end(), [&](int i) { return std::abs(i) > v.size(); }))
                continue;
            QPolygonF outline;
            for (int i : at)
                outline << v[std::abs(i) - 1];
            if (std::all_of(at.begin(), at.end(), [](int i) { return i > 0; })) {
                Add(Poly(outline, true));
                continue;
            }
            for (std::size_t k = 0; k < at.size(); ++k)
                if (at[k] > 0)
                    Add(Poly({outline[qsizetype(k)], outline[qsizetype((k + 1) % at.size())]}, false));
        }
    }
    // A line, arc or circle with a thickness is drawn again moved along its extrusion by that much,
    // joined to the first at its ends (a closed one at its quarters).
    void AddThick(DxfEntity e) {
        const double thickness = m_dxf.getRealValue(39, 0.0);
        const double *n = getExtrusion() ? getExtrusion()->getDirection() : nullptr;
        QPointF shift;
        if (n && Finite(thickness) && Finite(n[0]) && Finite(n[1]) && Finite(n[2])) {
            const double len = std::hypot(n[0], n[1], n[2]);
            if (len > 1e-12)
                shift = QPointF(n[0], n[1]) * (thickness / len);
        }
        const QPolygonF points = e.points;
        const std::vector<double> z = e.z;
        Add(e);
        if (points.size() < 2 || std::hypot(shift.x(), shift.y()) < 1e-12)
            return;
        e.points.translate(shift);
        Add(e);
        const qsizetype last = points.size() - 1;
        std::vector<qsizetype> joins{0, last};
        if (e.closed)
            joins = {0, last / 4, last / 2, 3 * last / 4};
        for (qsizetype i : joins) {
            DxfEntity join = Poly({points[i], points[i] + shift}, false);
            if (!z.empty())
                join.z = {z[std::size_t(i)], z[std::size_t(i)]};
            Add(std::move(join));
        }
    }
    QTransform Ocs(double z) {
        return OcsTransform(getExtrusion() ? getExtrusion()->getDirection() : nullptr, z);
    }
    DxfAffine Ocs3() { return OcsAffine(getExtrusion() ? getExtrusion()->getDirection() : nullptr); }
    // Points of the entity's own frame at `elevation` as world points with their z.
    DxfEntity Placed(const QPolygonF &local, double elevation, bool closed) {
        const DxfAffine ocs = Ocs3();
        const double z = Finite(elevation) ? elevation : 0;
        DxfEntity e = Poly({}, closed);
        std::vector<double> zs;
        bool lifted = false;
        for (const QPointF &p : local) {
            e.points << ocs.Map(p, z);
            zs.push_back(ocs.MapZ(p, z));
            lifted = lifted || zs.back() != 0;
        }
        if (lifted)
            e.z = std::move(zs);
        return e;
    }
    // A direction of `degrees` in the entity's frame, as degrees in the world.
    static double OcsAngle(const QTransform &ocs, double degrees) {
        if (ocs.isIdentity() || !Finite(degrees))
            return degrees;
        const double r = degrees * kPi / 180;
        const QPointF d = ocs.map(QPointF(std::cos(r), std::sin(r))) - ocs.map(QPointF(0, 0));
        return std::atan2(d.y(), d.x()) * 180 / kPi;
    }
    // The arc from `a` to `b` whose bulge (tangent of a quarter of its signed angle) is `bulge`,
    // without its end points.
    void AppendBulge(QPolygonF &out, QPointF a, QPointF b, double bulge) const {
        const double chord = std::hypot(b.x() - a.x(), b.y() - a.y());
        if (chord <= 0 || !Finite(bulge) || std::abs(bulge) > 1e6)
            return;
        // The centre lies left of a to b by this much (right when negative).
        const double d = chord / 2 * (1 - bulge * bulge) / (2 * bulge);
        const QPointF left(-(b.y() - a.y()) / chord, (b.x() - a.x()) / chord);
        const QPointF c = (a + b) / 2 + left * d;
        const double r = std::hypot(a.x() - c.x(), a.y() - c.y());
        const double s = std::atan2(a.y() - c.y(), a.x() - c.x()), theta = 4 * std::atan(bulge);
        const int n = std::clamp(int(std::ceil(m_segments * std::abs(theta) / (2 * kPi))), 2, 4096);
        for (int i = 1; i < n && out.size() < qsizetype(kMaxPoints); ++i) {
            const double t = s + theta * i / n;
            out << QPointF(c.x() + r * std::cos(t), c.y() + r * std::sin(t));
        }
    }
    void Quad(const DL_TraceData &d, bool filled) {
        Flush();
        // Corners 1, 2, 4, 3 go round the quadrilateral.
        const QTransform ocs = Ocs(d.z[0]);
        DxfEntity e = Poly(ocs.map(QPolygonF({QPointF(d.x[0], d.y[0]), QPointF(d.x[1], d.y[1]),
                                              QPointF(d.x[3], d.y[3]), QPointF(d.x[2], d.y[2])})),
                           true);
        e.filled = filled;
        Add(e);
    }
    void Dimension(const DL_DimensionData &, std::vector<DxfEntity> drawn) {
        Flush();
        const std::string block = m_dxf.getStringValue(2, "");
        if (!block.empty()) {
            DxfEntity e = Base(DxfEntity::Insert);
            e.points << QPointF(0, 0);
            e.block = block;
            e.ocs = Ocs3();
            Add(e);
        }
        // Blocks mostly come before the entities: a block already read needs no points kept.
        const auto it = m_d.m_blocks.find(block);
        const bool have =
            !block.empty() && it != m_d.m_blocks.end() && !it->second.empty() && m_block != &it->second;
        if (!have && m_dimensions.size() < kMaxDimensions)
            m_dimensions.push_back({m_block ? m_block : &m_d.m_entities, block, std::move(drawn)});
    }
    // The dimension's own text, or its measure for "<>" (or none); a single space shows none.
    QString DimensionText(const DL_DimensionData &d, double measure) const {
        QString text = PlainText(FromDxf(d.text));
        if (text == QLatin1String(" "))
            return {};
        const double factor = Finite(d.linearFactor) && d.linearFactor > 0 ? d.linearFactor : 1;
        const QString value = QString::number(measure * factor, 'f', Style(d).decimals);
        if (text.isEmpty())
            return value;
        return text.replace(QLatin1String("<>"), value);
    }
    // The dimension's style, or the standard one.
    DimStyle Style(const DL_DimensionData &d) const {
        const auto it = m_styles.find(d.style);
        return it == m_styles.end() ? DimStyle() : it->second;
    }
    double Scale(const DL_DimensionData &d) const {
        return Style(d).scale * (Finite(d.dimScale) && d.dimScale > 0 ? d.dimScale : 1);
    }
    double ArrowSize(const DL_DimensionData &d) const { return Style(d).arrow * Scale(d); }
    double TextSize(const DL_DimensionData &d) const { return Style(d).text * Scale(d); }
    double Beyond(const DL_DimensionData &d) const { return Style(d).beyond * Scale(d); }
    std::vector<DxfEntity> Lines(const DL_DimensionData &d,
                                 const std::vector<std::array<QPointF, 2>> &lines) {
        std::vector<DxfEntity> out;
        for (const auto &l : lines)
            out.push_back(Poly({l[0], l[1]}, false));
        QString text = PlainText(FromDxf(d.text));
        if (!text.trimmed().isEmpty() && !text.contains(QLatin1String("<>"))) {
            DxfEntity t = Base(DxfEntity::Text);
            t.points << QPointF(d.mpx, d.mpy);
            t.text = text;
            t.height = TextSize(d);
            t.align = 1;
            out.push_back(std::move(t));
        }
        return out;
    }
    // A linear or aligned dimension: the dimension line through point 10 along `dir` between the
    // measured points' feet, extension lines from the measured points a little past it, filled
    // arrowheads at its ends and the measure at point 11.
    std::vector<DxfEntity> Measure(const DL_DimensionData &d, QPointF t1, QPointF t2, QPointF dir) {
        const double len = std::hypot(dir.x(), dir.y());
        if (!(len > 1e-12) || !Finite(len))
            return {};
        dir /= len;
        const QPointF at(d.dpx, d.dpy);
        const auto foot = [&](QPointF t) { return at + dir * QPointF::dotProduct(t - at, dir); };
        const QPointF a1 = foot(t1), a2 = foot(t2);
        const double size = ArrowSize(d), span = std::hypot(a2.x() - a1.x(), a2.y() - a1.y());
        std::vector<DxfEntity> out;
        out.push_back(Poly({a1, a2}, false));
        for (const auto &[t, a] : {std::pair(t1, a1), std::pair(t2, a2)}) {
            const double l = std::hypot(a.x() - t.x(), a.y() - t.y());
            if (l > 1e-12)
                out.push_back(Poly({t, a + (a - t) / l * Beyond(d)}, false));
        }
        if (span > 1e-12) {
            const QPointF along = (a2 - a1) / span, across(-along.y(), along.x());
            const double head = std::min(size, span / 3);
            for (const auto &[tip, back] : {std::pair(a1, along), std::pair(a2, -along)}) {
                DxfEntity arrow =
                    Poly({tip, tip + back * head + across * head / 6, tip + back * head - across * head / 6},
                         true);
                arrow.filled = true;
                out.push_back(std::move(arrow));
            }
        }
        const QString text = DimensionText(d, span);
        if (!text.isEmpty()) {
            DxfEntity t = Base(DxfEntity::Text);
            t.points << QPointF(d.mpx, d.mpy);
            t.text = text;
            t.height = TextSize(d);
            t.align = 1;
            // Along the line, never upside down.
            double angle = std::atan2(dir.y(), dir.x()) * 180 / kPi;
            if (angle > 90)
                angle -= 180;
            else if (angle <= -90)
                angle += 180;
            t.angle = angle;
            out.push_back(std::move(t));
        }
        return out;
    }
    DxfEntity Base(DxfEntity::Kind kind) {
        DxfEntity e;
        e.kind = kind;
        e.layer = m_d.LayerIndex(attributes.getLayer());
        e.colour = attributes.getColor();
        return e;
    }
    DxfEntity Poly(QPolygonF points, bool closed) {
        DxfEntity e = Base(DxfEntity::Polyline);
        e.points = std::move(points);
        e.closed = closed;
        return e;
    }
    QPolygonF Ellipse(double cx, double cy, double r, double rot, double ratio, double a1, double a2) const {
        QPolygonF p;
        if (!Finite(cx) || !Finite(cy) || !Finite(r) || !Finite(a1) || !Finite(a2) || !Finite(ratio) ||
            a2 - a1 > 4 * kPi)
            return p;
        const int n = std::max(2, int(std::ceil(m_segments * (a2 - a1) / (2 * kPi))));
        const double c = std::cos(rot), s = std::sin(rot);
        for (int i = 0; i <= n; ++i) {
            const double t = a1 + (a2 - a1) * i / n;
            const double x = r * std::cos(t), y = r * ratio * std::sin(t);
            p << QPointF(cx + x * c - y * s, cy + x * s + y * c);
        }
        return p;
    }
    // The rational B-spline of `degree` on control points `c` with their weights and knots, over
    // the knots' own span (from knot `degree` to knot `n`: a periodic spline's knots close it).
    // Missing or wrong knots are the clamped uniform ones; missing or bad weights are 1.
    QPolygonF Nurbs(const QPolygonF &c, int degree, std::vector<double> knots,
                    std::vector<double> weights) const {
        const int n = int(c.size());
        degree = std::clamp(degree, 1, std::max(1, n - 1));
        if (n < 2 || n <= degree)
            return c;
        bool knotsGood = int(knots.size()) == n + degree + 1;
        for (std::size_t i = 0; knotsGood && i < knots.size(); ++i)
            knotsGood = Finite(knots[i]) && (i == 0 || knots[i] >= knots[i - 1]);
        if (!knotsGood || knots[std::size_t(n)] <= knots[std::size_t(degree)]) {
            knots.assign(std::size_t(n + degree + 1), 0);
            for (int i = 0; i <= n + degree; ++i)
                knots[std::size_t(i)] = std::clamp(i - degree, 0, n - degree);
        }
        weights.resize(std::size_t(n), 1);
        for (double &w : weights)
            if (!Finite(w) || w <= 0)
                w = 1;
        const double t0 = knots[std::size_t(degree)], t1 = knots[std::size_t(n)];
        // Pieces per knot span as for a quarter circle; the work is bounded for hostile sizes.
        const std::int64_t most =
            std::min<std::int64_t>(kMaxPoints, 40'000'000 / ((degree + 1) * (degree + 1)));
        const int steps =
            int(std::clamp<std::int64_t>(std::int64_t(n - degree) * std::max(8, m_segments / 4), 2, most));
        // The splines of one reading share one budget of work: past it a spline is its control polygon.
        if (!m_splineWork.Take(std::int64_t(steps) * (degree + 1) * (degree + 1))) {
            ++m_d.m_refused;
            return c;
        }
        QPolygonF out;
        std::vector<double> x(std::size_t(degree + 1)), y(x), w(x);
        int k = degree;
        for (int s = 0; s <= steps; ++s) {
            const double t = s == steps ? t1 : t0 + (t1 - t0) * s / steps;
            // The span holding t, then de Boor's steps on the weighted points.
            while (k < n - 1 && t >= knots[std::size_t(k + 1)])
                ++k;
            for (int j = 0; j <= degree; ++j) {
                const std::size_t i = std::size_t(k - degree + j);
                w[std::size_t(j)] = weights[i];
                x[std::size_t(j)] = c[qsizetype(i)].x() * weights[i];
                y[std::size_t(j)] = c[qsizetype(i)].y() * weights[i];
            }
            for (int r = 1; r <= degree; ++r)
                for (int j = degree; j >= r; --j) {
                    const double lo = knots[std::size_t(k - degree + j)],
                                 hi = knots[std::size_t(k + 1 + j - r)];
                    const double a = hi > lo ? (t - lo) / (hi - lo) : 0;
                    const std::size_t J = std::size_t(j);
                    x[J] = (1 - a) * x[J - 1] + a * x[J];
                    y[J] = (1 - a) * y[J - 1] + a * y[J];
                    w[J] = (1 - a) * w[J - 1] + a * w[J];
                }
            const std::size_t D = std::size_t(degree);
            if (w[D] != 0)
                out << QPointF(x[D] / w[D], y[D] / w[D]);
        }
        return out;
    }
    // False when the entity was left out for the budget.
    bool Add(DxfEntity e) {
        for (const QPointF &p : e.points)
            if (!Finite(p.x()) || !Finite(p.y()))
                return true;
        if (!e.z.empty() && e.z.size() != std::size_t(e.points.size()))
            e.z.clear();
        for (double z : e.z)
            if (!Finite(z))
                return true;
        for (const QPolygonF &loop : e.loops)
            for (const QPointF &p : loop)
                if (!Finite(p.x()) || !Finite(p.y()))
                    return true;
        if (!Finite(e.height) || !Finite(e.angle) || !Finite(e.sx) || !Finite(e.sy))
            return true;
        std::vector<DxfEntity> &list = m_block ? *m_block : m_d.m_entities;
        // What the entity takes, counted before it is kept: over the budget it is left out.
        // (The list's growth keeps up to three entities' room for each one while it moves.)
        std::int64_t bytes = 3 * std::int64_t(sizeof(DxfEntity)) + 64 + 16 * e.points.size() +
                             8 * std::int64_t(e.z.size()) + 2 * e.text.size() + e.marks.size() +
                             std::int64_t(e.block.size());
        for (const QPolygonF &loop : e.loops)
            bytes += 48 + 16 * loop.size();
        if (list.size() >= kMaxEntities || !drawbudget::Fits(m_d.m_bytes + bytes + kReaderBytes)) {
            ++m_d.m_refused;
            return false;
        }
        m_d.m_bytes += bytes;
        list.push_back(std::move(e));
        return true;
    }

    DxfDrawing &m_d;
    DL_Dxf &m_dxf;
    int m_segments;
    mutable drawbudget::WorkMeter m_splineWork;
    drawbudget::WorkMeter m_copyWork; // attribute texts copied for a MINSERT's copies
    const DimStyles &m_styles;
    QTransform m_polyOcs;
    double m_bulge = 0;
    DxfEntity m_hatch;
    QTransform m_hatchOcs;
    bool m_inHatch = false;
    std::size_t m_hatchPoints = 0;
    std::vector<DxfEntity> *m_block = nullptr;
    DxfEntity m_poly;
    QPolygonF m_fit;
    std::vector<double> m_knots, m_weights;
    int m_degree = 3;
    bool m_inPoly = false;
    bool m_inSpline = false;
    bool m_polyface = false;
    struct PendingDimension {
        std::vector<DxfEntity> *list;
        std::string block;
        std::vector<DxfEntity> drawn;
    };
    std::vector<PendingDimension> m_dimensions;
    std::vector<std::array<int, 4>> m_faces;
    QPolygonF m_copies;                      // the last MINSERT's copies, as shifts in world units
    std::map<std::string, double> m_stretch; // text styles' width factors
    std::string m_chunks;                    // the MTEXT being read, so far
};

} // namespace

DxfAffine DxfDrawing::InsertTransform(const DxfEntity &e) const {
    // The insertion point, turned, scaled, less the block's base point, in the insert's own frame.
    const double r = e.angle * kPi / 180, c = std::cos(r), s = std::sin(r);
    DxfAffine a;
    a.m[0][0] = c * e.sx;
    a.m[0][1] = -s * e.sy;
    a.m[1][0] = s * e.sx;
    a.m[1][1] = c * e.sy;
    a.m[2][2] = e.sz;
    std::array<double, 3> base{0, 0, 0};
    const auto it = m_blockBase.find(e.block);
    if (it != m_blockBase.end())
        base = it->second;
    const double at[3] = {e.points[0].x(), e.points[0].y(), e.z.empty() ? 0 : e.z[0]};
    for (int row = 0; row < 3; ++row)
        a.m[row][3] = at[row] - (a.m[row][0] * base[0] + a.m[row][1] * base[1] + a.m[row][2] * base[2]);
    return e.ocs * a;
}

int DxfDrawing::LayerIndex(const std::string &name) {
    const QString n = FromDxf(name);
    for (std::size_t i = 0; i < m_layers.size(); ++i)
        if (m_layers[i].name == n)
            return int(i);
    m_layers.push_back(DxfLayer{n, 7, true});
    return int(m_layers.size() - 1);
}

bool DxfDrawing::Read(const QString &path, int segments) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    return ReadText(f.readAll(), segments);
}

bool DxfDrawing::ReadText(const QByteArray &text, int segments) {
    *this = DxfDrawing();
    // Binary DXF and DWG are not text; dxflib reads text only.
    if (text.startsWith("AutoCAD Binary DXF") || text.startsWith("AC10"))
        return false;
    DimStyles styles;
    int refused = 0;
    const QByteArray safe = ForDxflib(text, &styles, &refused);
    std::istringstream stream(std::string(safe.constData(), std::size_t(safe.size())));
    // dxflib's reader leaves some of its members unset: it is made on zeroed memory, so that a file
    // reads the same every time.
    struct FreeDxf {
        void operator()(DL_Dxf *d) const {
            d->~DL_Dxf();
            std::free(d);
        }
    };
    void *zeroed = std::calloc(1, sizeof(DL_Dxf));
    if (!zeroed)
        return false;
    const std::unique_ptr<DL_Dxf, FreeDxf> owned(new (zeroed) DL_Dxf);
    DL_Dxf &dxf = *owned;
    Reader reader(*this, dxf, segments, styles);
    try {
        if (!dxf.in(stream, &reader))
            return false;
    } catch (...) {
        return false;
    }
    reader.Flush();
    reader.FinishDimensions();
    m_refused += refused;
    Measure();
    return !m_extents.isNull() || !m_entities.empty();
}

bool DxfDrawing::Measured() {
    Measure();
    return !m_extents.isNull() || !m_entities.empty();
}

void DxfDrawing::Measure() {
    // Each insert's map, made once for every measure and paint.
    const auto place = [this](std::vector<DxfEntity> &list) {
        for (DxfEntity &e : list)
            if (e.kind == DxfEntity::Insert && !e.points.isEmpty())
                e.placed = InsertTransform(e);
    };
    place(m_entities);
    for (auto &[name, list] : m_blocks)
        place(list);
    // Counted before anything is made: a drawing over the budget is measured and drawn as far as
    // the budget goes.
    std::map<std::pair<const std::string *, int>, Made> counted;
    std::vector<const std::string *> open;
    const Made made = Expansion(m_entities, 0, Made{MaxDrawn + 1, MaxWork + 1}, counted, open);
    m_expanded = made.entities;
    m_work = made.work;
    Bounds box;
    std::int64_t left = MaxDrawn;
    drawbudget::WorkMeter meter(MaxWork);
    MeasureList(m_entities, DxfAffine(), 0, open, &box, left, meter);
    m_extents = box.any ? QRectF(QPointF(box.x0, box.y0), QPointF(box.x1, box.y1)) : QRectF();
}

namespace {

// The work an entity is to a measure or a paint: its points, its boundary's points, its characters.
std::int64_t Work(const DxfEntity &e) {
    std::int64_t n = e.points.size() + e.text.size();
    for (const QPolygonF &loop : e.loops)
        n += loop.size();
    return std::max<std::int64_t>(1, n);
}

// A filled boundary's edges, each set up by the fill before it walks them on its scan lines (that
// counted once they are mapped, by the fill's height on the device).
constexpr std::int64_t kEdgeWork = 10;
constexpr int kMostSmoothEdges = 64;

// The work of an entity to a paint, before its points are mapped.
std::int64_t PaintWork(const DxfEntity &e) {
    std::int64_t n = Work(e);
    if (e.kind == DxfEntity::Hatch && e.filled)
        for (const QPolygonF &loop : e.loops)
            n += kEdgeWork * loop.size();
    return n;
}

} // namespace

DxfDrawing::Made DxfDrawing::Expansion(const std::vector<DxfEntity> &list, int depth, const Made &cap,
                                       std::map<std::pair<const std::string *, int>, Made> &counted,
                                       std::vector<const std::string *> &open) const {
    Made n;
    const auto over = [&] { return n.entities >= cap.entities || n.work >= cap.work; };
    for (const DxfEntity &e : list) {
        ++n.entities;
        n.work += PaintWork(e);
        if (over())
            return cap;
        if (e.kind != DxfEntity::Insert || depth >= MaxNesting)
            continue;
        const auto it = m_blocks.find(e.block);
        if (it == m_blocks.end() || std::find(open.begin(), open.end(), &it->first) != open.end())
            continue;
        const auto key = std::pair(&it->first, depth + 1);
        auto known = counted.find(key);
        if (known == counted.end()) {
            open.push_back(&it->first);
            const Made inner = Expansion(it->second, depth + 1, cap, counted, open);
            open.pop_back();
            known = counted.emplace(key, inner).first;
        }
        n.entities = std::min(cap.entities, n.entities + known->second.entities);
        n.work = std::min(cap.work, n.work + known->second.work);
        if (over())
            return cap;
    }
    return n;
}

void DxfDrawing::MeasureList(const std::vector<DxfEntity> &list, const DxfAffine &a, int depth,
                             std::vector<const std::string *> &open, Bounds *box, std::int64_t &left,
                             drawbudget::WorkMeter &meter) const {
    const QTransform t = a.Flat();
    const auto grow = [&](QPointF q) {
        if (!box->any) {
            *box = Bounds{true, q.x(), q.y(), q.x(), q.y()};
            return;
        }
        box->x0 = std::min(box->x0, q.x());
        box->y0 = std::min(box->y0, q.y());
        box->x1 = std::max(box->x1, q.x());
        box->y1 = std::max(box->y1, q.y());
    };
    for (const DxfEntity &e : list) {
        if (left-- <= 0 || !meter.Take(Work(e)))
            return;
        if (e.kind == DxfEntity::Insert) {
            if (depth >= MaxNesting)
                continue;
            const auto it = m_blocks.find(e.block);
            if (it == m_blocks.end() || std::find(open.begin(), open.end(), &it->first) != open.end())
                continue;
            open.push_back(&it->first);
            MeasureList(it->second, a * e.placed, depth + 1, open, box, left, meter);
            open.pop_back();
        } else if (e.kind == DxfEntity::Text) {
            const QStringList lines = e.text.split(QLatin1Char('\n'));
            double longest = 0;
            for (const QString &l : lines)
                longest = std::max(longest, e.wrapped ? TextWidth(l) : 0.6 * double(l.size()));
            // A wrapped text stands by its alignment; others are measured from their point on. The
            // box's corners are turned with the text about its point.
            const double w = e.height * e.stretch * longest;
            const double x0 = e.wrapped && e.align ? -w / (3 - e.align) : 0,
                         y0 = -e.height * kLineSpacing * double(lines.size() - 1);
            const QTransform turn =
                QTransform::fromTranslate(e.points[0].x(), e.points[0].y()).rotate(e.angle);
            for (const QPointF corner :
                 {QPointF(x0, y0), QPointF(x0 + w, y0), QPointF(x0, e.height), QPointF(x0 + w, e.height)})
                grow(t.map(turn.map(corner)));
        } else if (e.kind == DxfEntity::Hatch) {
            for (const QPolygonF &loop : e.loops)
                for (const QPointF &p : loop)
                    grow(t.map(p));
        } else {
            for (qsizetype i = 0; i < e.points.size(); ++i)
                grow(a.Map(e.points[i], e.z.empty() ? 0 : e.z[std::size_t(i)]));
        }
    }
}

QColor DxfDrawing::IndexColour(int index, bool black) {
    static const QRgb basic[] = {0x000000, 0xff0000, 0xffff00, 0x00ff00, 0x00ffff,
                                 0x0000ff, 0xff00ff, 0xffffff, 0x808080, 0xc0c0c0};
    index = std::abs(index);
    if (index == 7 || index == 0 || index >= 256)
        return black ? Qt::white : Qt::black;
    if (index < 10)
        return QColor::fromRgb(basic[index]);
    if (index >= 250)
        return QColor::fromHsv(0, 0, 51 + (index - 250) * 40);
    // 10 to 249: 24 hues of ten shades each.
    const int hue = ((index - 10) / 10) * 15, shade = (index - 10) % 10;
    const int value = 255 - (shade / 2) * 40;
    return QColor::fromHsv(hue % 360, shade % 2 ? 128 : 255, std::max(value, 60));
}

bool DxfDrawing::Paint(QPainter &painter, const QTransform &world, bool black,
                       drawbudget::WorkMeter *meter) const {
    std::vector<const std::string *> open;
    std::int64_t left = MaxDrawn;
    drawbudget::WorkMeter own(MaxWork);
    drawbudget::WorkMeter &used = meter ? *meter : own;
    painter.save();
    PaintList(painter, m_entities, DxfAffine(), world, 7, black, 0, open, left, used);
    painter.restore();
    return !used.Cut();
}

namespace {

// The pixels a paint touches, as work (drawbudget::kWorkUnits): a line's points and length (a
// piece at most the device's diagonal), a filled area within the device.
std::int64_t LineWork(const QPolygonF &device, double diagonal) {
    double length = 0;
    for (qsizetype i = 1; i < device.size(); ++i) {
        const QPointF d = device[i] - device[i - 1];
        length += std::min(diagonal, std::abs(d.x()) + std::abs(d.y()));
    }
    return std::int64_t(std::min(40 * double(device.size()) + 4 * length, 1e15));
}

// The underline, overline and strike-through of a line of text drawn at `base`: each run of
// characters marked alike gets its lines, as long as the run's advance.
void PaintTextLines(QPainter &painter, const QFontMetricsF &metrics, QPointF base, QStringView line,
                    QByteArrayView marks) {
    const double width = std::max(1.0, metrics.lineWidth());
    painter.save();
    painter.setPen(QPen(painter.pen().color(), width));
    qsizetype i = 0;
    while (i < line.size()) {
        qsizetype j = i;
        while (j < line.size() && marks[j] == marks[i])
            ++j;
        const char m = marks[i];
        if (m != 0) {
            const double x0 = base.x() + metrics.horizontalAdvance(line.first(i).toString()),
                         x1 = base.x() + metrics.horizontalAdvance(line.first(j).toString());
            const auto rule = [&](double y) {
                painter.drawLine(QPointF(x0, base.y() + y), QPointF(x1, base.y() + y));
            };
            if (m & DxfEntity::Underline)
                rule(metrics.underlinePos());
            if (m & DxfEntity::Overline)
                rule(-metrics.ascent());
            if (m & DxfEntity::StrikeThrough)
                rule(-metrics.strikeOutPos());
        }
        i = j;
    }
    painter.restore();
}

std::int64_t FillWork(const QRectF &box, const QRectF &deviceRect) {
    const QRectF r = box.intersected(deviceRect);
    return r.isValid() ? std::int64_t(r.width() * r.height()) : 0;
}

} // namespace

// A POINT as the header says; `unit` is the device's size of a drawing unit.
void DxfDrawing::PaintPoint(QPainter &painter, QPointF at, const QColor &colour, double unit) const {
    const int shape = m_pointMode & 7;
    const double view = painter.device() ? painter.device()->height() : 480;
    double size = m_pointSize > 0 ? m_pointSize * unit : (m_pointSize < 0 ? -m_pointSize : 5) * view / 100;
    size = std::clamp(std::isfinite(size) ? size : 0, 3.0, 4000.0);
    const double r = size / 2;
    painter.setPen(QPen(colour, 0));
    if (shape == 0 || shape > 4) {
        // A dot a few pixels across, seen at any scale.
        painter.setBrush(colour);
        painter.drawEllipse(at, 2.0, 2.0);
        painter.setBrush(Qt::NoBrush);
    } else if (shape == 2) {
        painter.drawLine(at - QPointF(r, 0), at + QPointF(r, 0));
        painter.drawLine(at - QPointF(0, r), at + QPointF(0, r));
    } else if (shape == 3) {
        painter.drawLine(at - QPointF(r, r), at + QPointF(r, r));
        painter.drawLine(at - QPointF(r, -r), at + QPointF(r, -r));
    } else if (shape == 4) {
        painter.drawLine(at, at - QPointF(0, r));
    }
    if (m_pointMode & 32)
        painter.drawEllipse(at, r, r);
    if (m_pointMode & 64)
        painter.drawRect(QRectF(at - QPointF(r, r), QSizeF(size, size)));
}

void DxfDrawing::PaintList(QPainter &painter, const std::vector<DxfEntity> &list, const DxfAffine &a,
                           const QTransform &world, int byBlock, bool black, int depth,
                           std::vector<const std::string *> &open, std::int64_t &left,
                           drawbudget::WorkMeter &meter) const {
    const QTransform t = a.Flat() * world;
    const QRectF device = painter.device()
                              ? QRectF(0, 0, painter.device()->width(), painter.device()->height())
                              : QRectF(0, 0, 4096, 4096);
    const double diagonal = device.width() + device.height();
    for (const DxfEntity &e : list) {
        if (left-- <= 0 || !meter.Take(PaintWork(e)))
            return;
        const DxfLayer &layer = m_layers[std::size_t(e.layer)];
        if (!layer.on)
            continue;
        const int index = e.colour == 256 ? layer.colour : e.colour == 0 ? byBlock : e.colour;
        const QColor colour = IndexColour(index, black);
        switch (e.kind) {
        case DxfEntity::Polyline: {
            // A drawing of many small entities: the pen is set only when it changes, and the
            // device points go to one buffer.
            const QPen &pen = painter.pen();
            if (pen.color() != colour || pen.widthF() != 0 || pen.style() != Qt::SolidLine)
                painter.setPen(QPen(colour, 0));
            thread_local QPolygonF mapped;
            mapped.resize(e.points.size());
            for (qsizetype i = 0; i < e.points.size(); ++i)
                mapped[i] = world.map(a.Map(e.points[i], e.z.empty() ? 0 : e.z[std::size_t(i)]));
            if (!meter.Take(LineWork(mapped, diagonal) +
                            (e.filled ? FillWork(mapped.boundingRect(), device) : 0)))
                return;
            if (e.filled) {
                painter.setBrush(colour);
                painter.drawPolygon(mapped);
                painter.setBrush(Qt::NoBrush);
            } else if (e.closed) {
                painter.drawPolygon(mapped);
            } else if (mapped.size() == 1) {
                PaintPoint(painter, mapped.front(), colour, std::hypot(world.m11(), world.m12()));
            } else {
                painter.drawPolyline(mapped);
            }
            break;
        }
        case DxfEntity::Hatch: {
            // Solid fills are filled (holes left open); patterns show their boundary.
            // A fill costs every edge on every scan line of it within the device (about 50 ns for two),
            // and its area; an outline its lines.
            QPainterPath path;
            path.setFillRule(Qt::OddEvenFill);
            std::int64_t work = 0, edges = 0;
            for (const QPolygonF &loop : e.loops) {
                const QPolygonF mapped = t.map(loop);
                if (e.filled)
                    path.addPolygon(mapped);
                else
                    work += LineWork(mapped, diagonal);
                edges += mapped.size();
            }
            if (e.filled) {
                const QRectF seen = path.boundingRect().intersected(device);
                const double rows = seen.isValid() ? seen.height() : 0;
                work += std::int64_t(std::min(double(edges) * rows / 2, 1e15)) + FillWork(seen, device);
            }
            if (!meter.Take(work))
                return;
            if (e.filled) {
                // A fill of many edges without antialiasing: antialiased, edges that lie closer than
                // a pixel cost many times their scan lines.
                path.closeSubpath();
                const bool smooth = painter.testRenderHint(QPainter::Antialiasing);
                if (smooth && path.elementCount() > kMostSmoothEdges)
                    painter.setRenderHint(QPainter::Antialiasing, false);
                painter.fillPath(path, colour);
                painter.setRenderHint(QPainter::Antialiasing, smooth);
            } else {
                painter.setPen(QPen(colour, 0));
                for (const QPolygonF &loop : e.loops)
                    painter.drawPolygon(t.map(loop));
            }
            break;
        }
        case DxfEntity::Text: {
            const QPointF at = t.map(e.points[0]);
            const double h = std::hypot(t.m21(), t.m22()) * e.height;
            if (h < 2 || h > 4000 || e.text.isEmpty())
                break;
            const double cell = std::min(h, device.height());
            if (!meter.Take(std::int64_t(double(e.text.size()) * cell * cell)))
                return;
            QFont font(QStringLiteral("Liberation Sans"));
            font.setPixelSize(std::max(1, int(h)));
            painter.save();
            painter.setFont(font);
            painter.setPen(colour);
            painter.translate(at);
            // The device's y axis points down when the world's points up.
            const double flip = t.m22() < 0 ? -1 : 1;
            painter.rotate(flip * e.angle); // counterclockwise on the page
            painter.scale(e.stretch, 1);
            const QStringList lines = e.text.split(QLatin1Char('\n'));
            const QFontMetricsF metrics(font);
            qsizetype first = 0; // of the line in the text
            for (qsizetype i = 0; i < lines.size(); ++i) {
                const double w = metrics.horizontalAdvance(lines[i]);
                const QPointF base(e.align == 1   ? -w / 2
                                   : e.align == 2 ? -w
                                                  : 0,
                                   -flip * double(i) * h * kLineSpacing);
                painter.drawText(base, lines[i]);
                if (!e.marks.isEmpty())
                    PaintTextLines(painter, metrics, base, lines[i],
                                   QByteArrayView(e.marks).sliced(first, lines[i].size()));
                first += lines[i].size() + 1;
            }
            painter.restore();
            break;
        }
        case DxfEntity::Insert: {
            if (depth >= MaxNesting)
                break;
            const auto it = m_blocks.find(e.block);
            if (it == m_blocks.end() || std::find(open.begin(), open.end(), &it->first) != open.end())
                break;
            open.push_back(&it->first);
            PaintList(painter, it->second, a * e.placed, world, index, black, depth + 1, open, left, meter);
            open.pop_back();
            break;
        }
        }
    }
}
