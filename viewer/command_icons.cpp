/*
 * Draws the command icons as vector shapes, so one description serves whatever size is asked for.
 * A table built on first use maps command numbers to functions, and each function draws on a 24 x
 * 24 grid through Pen, which holds the shared shapes and turns colours grey for the disabled form.
 * PaintCommandIcon scales the grid to the target rectangle and runs the function, or draws a plain
 * box for an unknown number. CommandIcon wraps the same path in an icon engine, so QIcon paints on
 * demand. Shapes are painted back to front, which makes the order of calls inside a function part
 * of the picture.
 */
#include "viewer/command_icons.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>
#include <functional>
#include <unordered_map>

namespace {

// Accent colours by group.
const QColor Navigation(31, 95, 191);
const QColor General(46, 125, 50);
const QColor Shop(211, 84, 0);
const QColor Service(106, 27, 154);
const QColor Warn(198, 40, 40);
const QColor Note(251, 192, 45);

// Paints on a 24 x 24 grid.
class Pen {
public:
    // Holds a reference to the painter, so a Pen must not outlive it. The constructor sets neither
    // pen nor brush: a shape drawn directly needs Stroke or Outline first.
    Pen(QPainter &p, bool disabled) : p_(p), disabled_(disabled) {}

    QColor C(const QColor &c) const {
        if (!disabled_)
            return c;
        // Squeezes brightness into the light range 150 to 213, so disabled icons look pale yet
        // keep some contrast. Navigation has a grey value of 88 and becomes 150 + 22 = 172.
        // Mapping a colour twice lightens it again, here to 193, so know which helpers map for
        // you: Stroke and Box do, Outline does not.
        const int g = qGray(c.rgb());
        return QColor(150 + g / 4, 150 + g / 4, 150 + g / 4);
    }
    QColor Ink() const { return C(QColor(45, 52, 60)); }
    QColor Paper() const { return disabled_ ? QColor(235, 235, 235) : QColor(255, 255, 255); }

    // Sets the painter up for lines and clears the brush, so closed shapes drawn next stay hollow.
    // The round cap also matters for drawPoint, which then leaves a round dot as wide as the pen.
    void Stroke(const QColor &c, double w = 1.6) {
        QPen pen(C(c), w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p_.setPen(pen);
        p_.setBrush(Qt::NoBrush);
    }
    // Sets an ink border and a fill for the shapes that follow but draws nothing itself. The fill
    // is used as given, so callers pass it through C or take it from Paper.
    void Outline(const QColor &fill) {
        p_.setPen(QPen(Ink(), 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p_.setBrush(fill);
    }

    // A sheet with its top right corner folded over 5 units, so w and h must be larger than that.
    // When lines are drawn the grey line pen stays set afterwards, and the caller must choose its
    // own before drawing more.
    void Page(double x, double y, double w, double h, bool lines = true) {
        QPainterPath path;
        path.moveTo(x, y);
        path.lineTo(x + w - 5, y);
        path.lineTo(x + w, y + 5);
        path.lineTo(x + w, y + h);
        path.lineTo(x, y + h);
        path.closeSubpath();
        Outline(Paper());
        p_.drawPath(path);
        // The two inner edges of the fold; the slanted outer edge already belongs to the path.
        p_.drawLine(QPointF(x + w - 5, y), QPointF(x + w - 5, y + 5));
        p_.drawLine(QPointF(x + w - 5, y + 5), QPointF(x + w, y + 5));
        if (lines) {
            Stroke(QColor(120, 130, 140), 1.2);
            // Text lines start 8 below the top to clear the fold and stop 2 short of the bottom.
            // For y = 2 and h = 19 they fall at 10, 13 and 16.
            for (double ly = y + 8; ly < y + h - 2; ly += 3)
                p_.drawLine(QPointF(x + 3, ly), QPointF(x + w - 3, ly));
        }
    }
    void Arrow(QPointF a, QPointF b, const QColor &c, double w = 2.4) {
        Stroke(c, w);
        p_.drawLine(a, b);
        // The direction of the shaft turns the head, so one routine serves arrows at any angle.
        // The head has a fixed size whatever the line width.
        const double ang = std::atan2(b.y() - a.y(), b.x() - a.x());
        const double head = 4.5;
        QPainterPath tip;
        // The point lies 1.5 beyond b, so leave that much room at the grid's edge. From (3, 12) to
        // (21, 12) the tip is at (22.5, 12) and the barbs are near (17.3, 9.5) and (17.3, 14.5).
        tip.moveTo(b + QPointF(std::cos(ang) * 1.5, std::sin(ang) * 1.5));
        tip.lineTo(b - QPointF(std::cos(ang - 0.6) * head, std::sin(ang - 0.6) * head));
        tip.lineTo(b - QPointF(std::cos(ang + 0.6) * head, std::sin(ang + 0.6) * head));
        tip.closeSubpath();
        p_.setPen(QPen(C(c), 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p_.setBrush(C(c));
        p_.drawPath(tip);
    }
    void Lens(double cx, double cy, double r, const QColor &c) {
        // The handle is drawn first so that the glass covers its inner end. It starts at 0.7 r on
        // both axes, which is about the rim at 45 degrees, and runs to 1.6 r: for a lens at (9, 9)
        // with r = 6, from 13.2 to 18.6.
        Stroke(Ink(), 2.6);
        p_.drawLine(QPointF(cx + r * 0.7, cy + r * 0.7), QPointF(cx + r * 1.6, cy + r * 1.6));
        Outline(C(QColor(225, 240, 255)));
        // Replaces the ink border that Outline set but keeps its fill, giving a coloured ring
        // around pale glass.
        p_.setPen(QPen(C(c), 2.0));
        p_.drawEllipse(QPointF(cx, cy), r, r);
    }
    void Box(double x, double y, double w, double h, const QColor &fill) {
        Outline(C(fill));
        p_.drawRoundedRect(QRectF(x, y, w, h), 1.2, 1.2);
    }
    void Tree(const QColor &c, bool highlightTop) {
        // The connecting lines come first and the boxes sit over their ends. The flag decides
        // whether the upper box or the two lower ones carry the colour; the others stay paper.
        Stroke(Ink(), 1.4);
        p_.drawLine(QPointF(12, 8), QPointF(12, 12));
        p_.drawLine(QPointF(5, 12), QPointF(19, 12));
        p_.drawLine(QPointF(5, 12), QPointF(5, 15));
        p_.drawLine(QPointF(19, 12), QPointF(19, 15));
        Box(8, 2, 8, 6, highlightTop ? c : Paper());
        Box(1, 15, 8, 6, highlightTop ? Paper() : c);
        Box(15, 15, 8, 6, highlightTop ? Paper() : c);
    }
    void Cart(const QColor &c) {
        Stroke(Ink(), 1.6);
        QPainterPath path;
        path.moveTo(1, 4);
        path.lineTo(4, 4);
        path.lineTo(7, 15);
        path.lineTo(19, 15);
        p_.drawPath(path);
        Outline(C(c));
        QPainterPath basket;
        basket.moveTo(5, 6);
        basket.lineTo(21, 6);
        basket.lineTo(19, 13);
        basket.lineTo(7, 13);
        basket.closeSubpath();
        p_.drawPath(basket);
        // Changes the brush alone; the ink pen from Outline is still set and draws the rims of the
        // wheels.
        p_.setBrush(Ink());
        p_.drawEllipse(QPointF(8.5, 19), 1.8, 1.8);
        p_.drawEllipse(QPointF(17.5, 19), 1.8, 1.8);
    }
    void Bubble(const QColor &c) {
        QPainterPath path;
        path.addRoundedRect(QRectF(2, 3, 17, 12), 3, 3);
        QPainterPath tail;
        tail.moveTo(6, 14);
        tail.lineTo(5, 20);
        tail.lineTo(11, 14);
        Outline(C(c).lighter(160));
        // The tail starts at y = 14, inside the body that ends at 15, so the union has one
        // continuous border with no line across the join. Drawing the two paths separately would
        // show that line.
        p_.drawPath(path.united(tail));
    }
    // Draws the disc, sets a white stroke and then calls mark, which therefore needs no pen of its
    // own. The call happens before Badge returns, so callers may capture their Pen by reference.
    // The disc reaches 5.2 from its centre: at (18, 5.5) it spans 12.8 to 23.2 across, just inside
    // the grid.
    void Badge(double cx, double cy, const QColor &c, const std::function<void()> &mark) {
        Outline(C(c));
        p_.drawEllipse(QPointF(cx, cy), 5.2, 5.2);
        Stroke(Qt::white, 1.8);
        if (disabled_)
            Stroke(QColor(250, 250, 250), 1.8);
        mark();
    }
    // Like Minus and Cross, this uses the pen already set, so call Stroke first or draw from
    // inside a Badge.
    void Plus(double cx, double cy) {
        p_.drawLine(QPointF(cx - 2.8, cy), QPointF(cx + 2.8, cy));
        p_.drawLine(QPointF(cx, cy - 2.8), QPointF(cx, cy + 2.8));
    }
    void Minus(double cx, double cy) { p_.drawLine(QPointF(cx - 2.8, cy), QPointF(cx + 2.8, cy)); }
    void Cross(double cx, double cy, double r = 2.5) {
        p_.drawLine(QPointF(cx - r, cy - r), QPointF(cx + r, cy + r));
        p_.drawLine(QPointF(cx - r, cy + r), QPointF(cx + r, cy - r));
    }
    void Pencil(double x, double y, const QColor &c) {
        p_.save();
        p_.translate(x, y);
        // In the turned system the pencil is simply upright, with its shaft from -8 to 3 and its
        // point at 6. Turned by -45 degrees it points down and to the right, so for (18, 6) the
        // point lands near (22.2, 10.2). The save and restore keep the turn, pen and brush away
        // from later shapes.
        p_.rotate(-45);
        Outline(C(c));
        p_.drawRect(QRectF(-1.8, -8, 3.6, 11));
        QPainterPath tip;
        tip.moveTo(-1.8, 3);
        tip.lineTo(0, 6);
        tip.lineTo(1.8, 3);
        tip.closeSubpath();
        Outline(C(QColor(240, 210, 160)));
        p_.drawPath(tip);
        p_.restore();
    }
    void Printer(const QColor &c) {
        // Order makes the picture: the body covers the foot of the upper sheet, and the lower
        // sheet then lies over the body. The last dot takes the group colour, which is what tells
        // the printer icons apart.
        Page(6, 2, 12, 8, false);
        Box(2, 9, 20, 9, QColor(176, 190, 197));
        Page(6, 15, 12, 7, false);
        Stroke(c, 2);
        p_.drawPoint(QPointF(18.5, 12));
    }
    void Folder(const QColor &c) {
        QPainterPath path;
        path.moveTo(2, 6);
        path.lineTo(8, 6);
        path.lineTo(10, 8);
        path.lineTo(21, 8);
        path.lineTo(21, 20);
        path.lineTo(2, 20);
        path.closeSubpath();
        Outline(C(c));
        p_.drawPath(path);
    }
    // Any other fill value draws just the frame and the dividing line.
    void Panes(const QColor &c, int fill) { // 0 left filled, 1 both, 2 right filled, 3 none
        Box(2, 4, 20, 16, Paper());
        Stroke(Ink(), 1.4);
        p_.drawLine(QPointF(12, 4), QPointF(12, 20));
        // Without a pen the block stays inside the frame, from 3 to 11.2 across, and leaves the
        // border and divider visible.
        p_.setPen(Qt::NoPen);
        p_.setBrush(C(c));
        if (fill == 0 || fill == 1)
            p_.drawRect(QRectF(3, 5, 8.2, 14.2));
        if (fill == 2 || fill == 1) {
            Stroke(c, 1.6);
            for (double y = 8; y < 19; y += 3)
                p_.drawLine(QPointF(14, y), QPointF(20, y));
        }
    }
    void Frame(const QColor &c) {
        Box(2, 4, 20, 16, Paper());
        Outline(C(c));
        p_.drawRect(QRectF(2, 4, 20, 3.5));
    }
    void Globe(const QColor &c) {
        // The lightening comes after C, so the disabled form gets a paler grey in the same way.
        // The inner ellipse and the two straight lines are stroked over this fill.
        Outline(C(c).lighter(170));
        p_.drawEllipse(QPointF(12, 12), 9, 9);
        Stroke(C(c), 1.3);
        p_.drawEllipse(QPointF(12, 12), 4, 9);
        p_.drawLine(QPointF(3, 12), QPointF(21, 12));
        p_.drawLine(QPointF(12, 3), QPointF(12, 21));
    }
    void Book(const QColor &c) {
        Outline(C(c));
        p_.drawRoundedRect(QRectF(4, 3, 15, 18), 1.5, 1.5);
        // The paper covers all but the left and bottom of the cover, which remain visible as spine
        // and edge.
        Outline(Paper());
        p_.drawRect(QRectF(7, 3, 12, 15));
        Stroke(QColor(120, 130, 140), 1.1);
        for (double y = 7; y < 16; y += 3)
            p_.drawLine(QPointF(9, y), QPointF(17, y));
    }
    // Gives glyphs direct access for shapes that have no helper. Colours set this way bypass
    // Stroke, so the caller must run them through C or the disabled form keeps them.
    QPainter &Painter() { return p_; }

private:
    QPainter &p_;
    bool disabled_;
};

using Glyph = std::function<void(Pen &)>;

const std::unordered_map<int, Glyph> &Glyphs() {
    // Built once, on the first call, and constant afterwards. The helper lambdas below are locals
    // of this initialiser, so entries that use them must capture them by value; a reference would
    // dangle as soon as the table is finished. Assigning a number twice silently replaces the
    // earlier drawing.
    static const std::unordered_map<int, Glyph> glyphs = [] {
        std::unordered_map<int, Glyph> g;
        // One lens with an arrow beneath it; the flag swaps the arrow's two ends, x = 12 and x =
        // 22, so the pair stays aligned. The returned function keeps its own copy of the flag.
        const auto lensArrow = [](bool forward) {
            return [forward](Pen &p) {
                p.Lens(9, 9, 6, Navigation);
                p.Arrow(forward ? QPointF(12, 20) : QPointF(22, 20),
                        forward ? QPointF(22, 20) : QPointF(12, 20), Navigation, 2);
            };
        };
        // Navigation
        g[16191] = [](Pen &p) { p.Lens(10, 10, 6.5, Navigation); };
        g[16160] = lensArrow(false);
        g[16132] = lensArrow(true);
        g[33100] = [](Pen &p) {
            p.Book(Service);
            p.Lens(15, 15, 4, Navigation);
        };
        // Three overlapping cards, back to front, each moved 2 left and 4 down. The front one has
        // the strongest colour.
        g[16204] = [](Pen &p) {
            p.Box(7, 2, 14, 10, QColor(187, 222, 251));
            p.Box(5, 6, 14, 10, QColor(144, 202, 249));
            p.Box(3, 10, 14, 10, Navigation);
        };
        g[16016] = [](Pen &p) { p.Tree(Navigation, false); };
        g[16150] = [](Pen &p) { p.Tree(Navigation, true); };
        g[16227] = [](Pen &p) {
            p.Tree(Navigation, false);
            p.Arrow(QPointF(21, 1), QPointF(21, 10), General, 2);
        };
        g[16228] = [](Pen &p) {
            p.Tree(Navigation, true);
            p.Arrow(QPointF(21, 10), QPointF(21, 1), General, 2);
        };
        g[16225] = [](Pen &p) {
            p.Box(3, 8, 12, 12, Navigation);
            p.Arrow(QPointF(19, 20), QPointF(19, 4), Navigation);
        };
        g[16224] = [](Pen &p) {
            p.Box(3, 4, 12, 12, Navigation);
            p.Arrow(QPointF(19, 4), QPointF(19, 20), Navigation);
        };
        g[16226] = [](Pen &p) {
            p.Stroke(p.Ink(), 2.4);
            p.Painter().drawLine(QPointF(4, 3), QPointF(20, 3));
            // Two arrows on the same axis give a double head, at y = 12 and y = 6, under the bar
            // at the top.
            p.Arrow(QPointF(12, 21), QPointF(12, 12), Navigation);
            p.Arrow(QPointF(12, 14), QPointF(12, 6), Navigation);
        };
        g[16223] = [](Pen &p) {
            QPainterPath path;
            path.moveTo(12, 2);
            path.lineTo(22, 20);
            path.lineTo(2, 20);
            path.closeSubpath();
            p.Outline(p.C(Navigation));
            p.Painter().drawPath(path);
        };
        // Two curves mirrored about cx run from the point at y = 21 to the top at y = 3 and back.
        // The parameter lets the versions with an arrow shift the pin sideways, to 15 or 9, to
        // make room.
        const auto pin = [](Pen &p, double cx) {
            QPainterPath path;
            path.moveTo(cx, 21);
            path.cubicTo(cx - 8, 11, cx - 6, 3, cx, 3);
            path.cubicTo(cx + 6, 3, cx + 8, 11, cx, 21);
            p.Outline(p.C(Warn));
            p.Painter().drawPath(path);
            p.Outline(p.Paper());
            p.Painter().drawEllipse(QPointF(cx, 9), 2.5, 2.5);
        };
        g[16250] = [pin](Pen &p) { pin(p, 12); };
        g[16252] = [pin](Pen &p) {
            pin(p, 15);
            p.Arrow(QPointF(9, 20), QPointF(1.5, 20), Navigation, 2);
        };
        g[16251] = [pin](Pen &p) {
            pin(p, 9);
            p.Arrow(QPointF(15, 20), QPointF(22.5, 20), Navigation, 2);
        };
        g[16058] = [](Pen &p) {
            p.Page(8, 2, 14, 19);
            p.Arrow(QPointF(12, 15), QPointF(1.5, 15), Navigation);
        };
        g[16055] = [](Pen &p) {
            p.Page(2, 2, 14, 19);
            p.Arrow(QPointF(12, 15), QPointF(22.5, 15), Navigation);
        };
        // Assigned from right to left: 16156 gets the function and 16201 a copy. The second
        // insertion may rehash the map, but references to its elements stay valid.
        g[16201] = g[16156] = [](Pen &p) {
            QPainterPath path;
            path.moveTo(2, 3);
            path.lineTo(22, 3);
            path.lineTo(14, 12);
            path.lineTo(14, 20);
            path.lineTo(10, 22);
            path.lineTo(10, 12);
            path.closeSubpath();
            p.Outline(p.C(Navigation));
            p.Painter().drawPath(path);
        };
        g[16031] = [](Pen &p) {
            p.Box(2, 4, 20, 16, p.Paper());
            p.Box(4, 7, 6, 7, QColor(187, 222, 251));
            p.Stroke(Navigation, 1.5);
            for (double y = 8; y < 19; y += 3.5)
                p.Painter().drawLine(QPointF(12, y), QPointF(20, y));
        };
        g[16013] = [](Pen &p) {
            p.Outline(p.C(QColor(144, 202, 249)));
            QPainterPath body;
            body.addRect(QRectF(4, 5, 16, 14));
            // The body is painted first, then the lower ellipse rounds off its bottom and the
            // upper one forms the lid.
            p.Painter().drawPath(body);
            p.Painter().drawEllipse(QRectF(4, 15, 16, 6));
            p.Painter().drawEllipse(QRectF(4, 2, 16, 6));
            p.Stroke(p.Ink(), 1.2);
            // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock.
            // Starting at 180 and running 180 gives the lower half, a band around the front of the
            // cylinder.
            p.Painter().drawArc(QRectF(4, 8.5, 16, 6), 180 * 16, 180 * 16);
        };
        // General
        g[16253] = [](Pen &p) {
            p.Lens(10, 10, 7, General);
            p.Stroke(General, 2);
            p.Minus(10, 10);
        };
        g[16255] = [](Pen &p) {
            p.Lens(10, 10, 7, General);
            p.Stroke(General, 2);
            p.Plus(10, 10);
        };
        g[16056] = [](Pen &p) {
            p.Arrow(QPointF(12, 12), QPointF(12, 2), General, 2);
            p.Arrow(QPointF(12, 12), QPointF(12, 22), General, 2);
            p.Arrow(QPointF(12, 12), QPointF(2, 12), General, 2);
            p.Arrow(QPointF(12, 12), QPointF(22, 12), General, 2);
        };
        g[16075] = [](Pen &p) { p.Panes(General, 0); };
        g[16203] = [](Pen &p) { p.Panes(General, 1); };
        g[16151] = [](Pen &p) { p.Panes(General, 2); };
        g[16012] = g[16067] = [](Pen &p) {
            p.Page(4, 2, 15, 20);
            p.Stroke(General, 1.8);
            QPainterPath clip;
            clip.moveTo(17, 9);
            clip.lineTo(17, 2);
            clip.arcTo(QRectF(14, -1, 6, 6), 0, 180);
            clip.lineTo(14, 10);
            p.Painter().drawPath(clip);
        };
        g[16126] = [](Pen &p) {
            QPainterPath path;
            path.moveTo(3, 3);
            path.lineTo(21, 3);
            path.lineTo(21, 15);
            path.lineTo(15, 21);
            path.lineTo(3, 21);
            path.closeSubpath();
            p.Outline(p.C(Note));
            p.Painter().drawPath(path);
            p.Stroke(p.Ink(), 1.2);
            for (double y = 8; y < 17; y += 3.5)
                p.Painter().drawLine(QPointF(6, y), QPointF(16, y));
        };
        g[16196] = [](Pen &p) {
            p.Book(Service);
            p.Arrow(QPointF(1.5, 12), QPointF(12, 12), General, 2.2);
        };
        g[16048] = [](Pen &p) {
            p.Box(7, 7, 10, 10, QColor(200, 230, 201));
            p.Stroke(General, 2);
            auto &q = p.Painter();
            q.drawPolyline(QPolygonF({QPointF(2, 7), QPointF(2, 2), QPointF(7, 2)}));
            q.drawPolyline(QPolygonF({QPointF(17, 2), QPointF(22, 2), QPointF(22, 7)}));
            q.drawPolyline(QPolygonF({QPointF(22, 17), QPointF(22, 22), QPointF(17, 22)}));
            q.drawPolyline(QPolygonF({QPointF(7, 22), QPointF(2, 22), QPointF(2, 17)}));
        };
        g[16076] = [](Pen &p) {
            // Stroke makes solid lines, so the dashed pen is built by hand and has to apply C
            // itself.
            QPen dash(p.C(General), 1.4, Qt::DashLine);
            p.Painter().setPen(dash);
            p.Painter().setBrush(Qt::NoBrush);
            p.Painter().drawRect(QRectF(2, 2, 16, 12));
            p.Lens(14, 14, 4.5, General);
        };
        g[16123] = [](Pen &p) {
            // Counts down so that the lowest sheet is painted first and the upper ones overlap it.
            // The centres are y = 16, 11 and 6 with lightness 180, 140 and 100, where 100 leaves
            // the colour unchanged.
            for (int i = 2; i >= 0; --i) {
                QPainterPath d;
                const double y = 6 + i * 5;
                d.moveTo(12, y - 4);
                d.lineTo(22, y);
                d.lineTo(12, y + 4);
                d.lineTo(2, y);
                d.closeSubpath();
                p.Outline(p.C(General).lighter(100 + i * 40));
                p.Painter().drawPath(d);
            }
        };
        g[16111] = [](Pen &p) {
            p.Page(3, 2, 15, 20, false);
            // A pale disc, then a strong one on the same centre; in the other order the small one
            // would be hidden.
            p.Outline(p.C(Warn).lighter(170));
            p.Painter().drawEllipse(QPointF(14, 14), 6, 6);
            p.Outline(p.C(Warn));
            p.Painter().drawEllipse(QPointF(14, 14), 2.5, 2.5);
        };
        g[16059] = [](Pen &p) { p.Printer(General); };
        g[16078] = [](Pen &p) {
            p.Box(3, 2, 11, 20, QColor(215, 204, 200));
            p.Stroke(p.Ink(), 2);
            // The ink stroke of width 2 turns this single point into a round knob.
            p.Painter().drawPoint(QPointF(11, 12));
            p.Arrow(QPointF(12, 12), QPointF(22, 12), Warn, 2.4);
        };
        g[33061] = [](Pen &p) {
            p.Box(2, 4, 20, 16, p.Paper());
            p.Box(12, 12, 9, 7, QColor(200, 230, 201));
        };
        g[33106] = [](Pen &p) {
            p.Outline(p.Paper());
            p.Painter().drawEllipse(QPointF(12, 12), 9.5, 9.5);
            p.Stroke(General, 2);
            p.Painter().drawLine(QPointF(12, 12), QPointF(12, 6));
            p.Painter().drawLine(QPointF(12, 12), QPointF(16, 14));
        };
        // Shopping list and annotations
        g[16180] = [](Pen &p) {
            p.Cart(Shop);
            // The position is given twice: the badge places its disc and the mark draws at its own
            // coordinates. Change both together.
            p.Badge(18, 5.5, General, [&] { p.Plus(18, 5.5); });
        };
        g[16177] = [](Pen &p) {
            p.Cart(Shop);
            p.Pencil(18, 6, QColor(255, 213, 79));
        };
        g[16179] = [](Pen &p) {
            p.Folder(QColor(255, 224, 130));
            p.Arrow(QPointF(12, 2), QPointF(12, 16), Shop, 2.4);
        };
        g[16021] = [](Pen &p) {
            p.Box(1, 6, 8, 12, QColor(255, 204, 128));
            p.Box(15, 6, 8, 12, QColor(176, 190, 197));
            p.Arrow(QPointF(9.5, 9), QPointF(14.5, 9), Shop, 1.8);
            p.Arrow(QPointF(14.5, 15), QPointF(9.5, 15), Shop, 1.8);
        };
        g[16077] = [](Pen &p) {
            p.Box(2, 5, 20, 14, p.Paper());
            p.Stroke(Shop, 1.6);
            p.Painter().drawPolyline(QPolygonF({QPointF(2.5, 6), QPointF(12, 13), QPointF(21.5, 6)}));
        };
        g[16003] = [](Pen &p) {
            p.Bubble(Shop);
            p.Badge(18, 17, General, [&] { p.Plus(18, 17); });
        };
        g[16006] = [](Pen &p) {
            p.Bubble(Shop);
            p.Arrow(QPointF(12, 18), QPointF(22, 18), Shop, 2);
            p.Arrow(QPointF(17, 22.5), QPointF(17, 13), Shop, 2);
        };
        g[16004] = [](Pen &p) {
            p.Bubble(Shop);
            p.Badge(18, 17, Warn, [&] { p.Cross(18, 17); });
        };
        g[16005] = [](Pen &p) {
            p.Bubble(Shop);
            p.Pencil(17, 15, QColor(255, 213, 79));
        };
        g[33056] = [](Pen &p) {
            p.Bubble(Shop);
            p.Stroke(p.Ink(), 1.3);
            for (double y = 6.5; y < 13; y += 3)
                p.Painter().drawLine(QPointF(5, y), QPointF(16, y));
        };
        // Service panes
        g[16137] = [](Pen &p) {
            p.Folder(QColor(255, 224, 130));
            p.Painter().save();
            // Moving before scaling keeps the offset in grid units. The globe normally spans 3 to
            // 21 and here lands at about 10.7 to 20.6, inside the folder. Line widths shrink by
            // the same factor.
            p.Painter().translate(9, 9);
            p.Painter().scale(0.55, 0.55);
            p.Globe(Service);
            p.Painter().restore();
        };
        g[16138] = [](Pen &p) {
            p.Folder(QColor(255, 224, 130));
            p.Painter().save();
            p.Painter().translate(8, 8);
            p.Painter().scale(0.55, 0.55);
            p.Page(3, 2, 18, 20);
            p.Painter().restore();
        };
        g[16091] = [](Pen &p) { p.Globe(Service); };
        g[16093] = [](Pen &p) { p.Arrow(QPointF(21, 12), QPointF(3, 12), Service, 3.2); };
        g[16095] = [](Pen &p) { p.Arrow(QPointF(3, 12), QPointF(21, 12), Service, 3.2); };
        g[16206] = [](Pen &p) {
            QPolygonF oct;
            for (int i = 0; i < 8; ++i) {
                // The half step of 22.5 degrees puts flat sides at the top, bottom, left and right
                // instead of corners. The first corner is at about (21.2, 15.8).
                const double a = (22.5 + 45 * i) * M_PI / 180;
                oct << QPointF(12 + 10 * std::cos(a), 12 + 10 * std::sin(a));
            }
            p.Outline(p.C(Warn));
            p.Painter().drawPolygon(oct);
            p.Stroke(Qt::white, 2.4);
            p.Cross(12, 12, 4);
        };
        g[16174] = [](Pen &p) {
            p.Stroke(Service, 2.6);
            // Runs 280 degrees anticlockwise from 60 to 340, leaving a gap on the right. The arrow
            // head is placed at the upper end of that gap, near (16, 5).
            p.Painter().drawArc(QRectF(4, 4, 16, 16), 60 * 16, 280 * 16);
            p.Arrow(QPointF(13, 4.2), QPointF(17.5, 5.8), Service, 2);
        };
        g[16192] = [](Pen &p) {
            p.Globe(Service);
            p.Lens(15, 15, 4, Navigation);
        };
        g[16163] = g[16164] = [](Pen &p) { p.Printer(Service); };
        g[16181] = [](Pen &p) {
            p.Printer(Shop);
            p.Badge(18, 5.5, Shop, [&] { p.Plus(18, 5.5); });
        };
        // Kept as a named function because two commands share the picture.
        const auto closePane = [](Pen &p) {
            p.Frame(Service);
            p.Badge(16, 15, Warn, [&] { p.Cross(16, 15); });
        };
        g[16019] = g[16020] = closePane;
        // Four arrows point outwards to the corners below the title strip that Frame draws.
        const auto fullScreen = [](Pen &p) {
            p.Frame(Service);
            p.Arrow(QPointF(9, 13), QPointF(4, 9), Service, 1.8);
            p.Arrow(QPointF(15, 13), QPointF(20, 9), Service, 1.8);
            p.Arrow(QPointF(9, 15), QPointF(4, 19), Service, 1.8);
            p.Arrow(QPointF(15, 15), QPointF(20, 19), Service, 1.8);
        };
        g[16242] = g[16246] = fullScreen;
        g[16207] = [](Pen &p) {
            p.Box(1, 3, 9, 13, QColor(225, 190, 231));
            p.Box(14, 8, 9, 13, p.Paper());
            p.Arrow(QPointF(6, 19), QPointF(12, 19), Service, 1.6);
            p.Arrow(QPointF(17, 5), QPointF(11, 5), Service, 1.6);
        };
        g[16233] = [](Pen &p) {
            p.Page(2, 2, 14, 19);
            p.Lens(15, 13, 5, Service);
        };
        // Builds the four paging icons from the arrow's start, its end and an optional stop bar.
        // The inner function copies its parameters, since it runs long after this call has
        // returned.
        const auto pageStep = [](double from, double to, bool bar) {
            return [=](Pen &p) {
                p.Page(5, 2, 14, 20, false);
                p.Arrow(QPointF(from, 12), QPointF(to, 12), Service, 2.4);
                if (bar) {
                    p.Stroke(Service, 2.4);
                    // Places the bar at the arrow's tip, 1.5 beyond its end in the direction of
                    // travel: going from 16 to 8 it stands at x = 6.5, going from 8 to 16 at 17.5.
                    const double x = to < from ? to - 1.5 : to + 1.5;
                    p.Painter().drawLine(QPointF(x, 7), QPointF(x, 17));
                }
            };
        };
        g[16094] = pageStep(16, 8, true);
        g[16099] = pageStep(16, 8, false);
        g[16098] = pageStep(8, 16, false);
        g[16096] = pageStep(8, 16, true);
        g[16149] = [](Pen &p) { p.Page(5, 2, 14, 20); };
        g[16035] = [](Pen &p) {
            p.Page(8, 2, 14, 20);
            QPainterPath ribbon;
            ribbon.moveTo(2, 2);
            ribbon.lineTo(8, 2);
            ribbon.lineTo(8, 16);
            // This point lies 3 above the two lower corners and cuts the notch in the ribbon's
            // end.
            ribbon.lineTo(5, 13);
            ribbon.lineTo(2, 16);
            ribbon.closeSubpath();
            p.Outline(p.C(Service));
            p.Painter().drawPath(ribbon);
        };
        g[16037] = [](Pen &p) {
            p.Page(10, 2, 12, 20);
            // The boxes start at y = 2, 9 and 16; at 5.5 high they leave a gap of 1.5 between
            // them.
            for (int i = 0; i < 3; ++i)
                p.Box(2, 2 + i * 7, 6, 5.5, QColor(225, 190, 231));
        };
        g[16175] = [](Pen &p) {
            p.Box(5, 7, 14, 10, p.Paper());
            p.Arrow(QPointF(8, 12), QPointF(1.5, 12), Service, 1.8);
            p.Arrow(QPointF(16, 12), QPointF(22.5, 12), Service, 1.8);
        };
        // Menu commands.
        g[16053] = [](Pen &p) {
            // Drawn from the back to the front. The rear sheets skip their text lines because the
            // front sheet covers most of them.
            p.Page(8, 1, 13, 16, false);
            p.Page(5, 4, 13, 16, false);
            p.Page(2, 7, 13, 16);
        };
        g[16241] = [](Pen &p) {
            p.Stroke(p.Ink(), 1.6);
            // The tracks lie at y = 6, 12 and 18, and each knob below starts 2 above its track so
            // that it sits centred on it.
            for (int i = 0; i < 3; ++i)
                p.Painter().drawLine(QPointF(3, 6 + i * 6), QPointF(21, 6 + i * 6));
            p.Box(5, 4, 4, 4, General);
            p.Box(14, 10, 4, 4, General);
            p.Box(8, 16, 4, 4, General);
        };
        // Takes the colour as a parameter so that commands of different groups can share the
        // shape. The two paper boxes form the shutter and the label.
        const auto disk = [](Pen &p, const QColor &c) {
            QPainterPath path;
            path.moveTo(3, 3);
            path.lineTo(18, 3);
            path.lineTo(21, 6);
            path.lineTo(21, 21);
            path.lineTo(3, 21);
            path.closeSubpath();
            p.Outline(p.C(c));
            p.Painter().drawPath(path);
            p.Box(7, 3, 9, 6, p.Paper());
            p.Box(6, 13, 12, 8, p.Paper());
        };
        g[16062] = [disk](Pen &p) {
            disk(p, General);
            p.Pencil(18, 15, QColor(255, 213, 79));
        };
        g[16162] = [](Pen &p) {
            p.Box(2, 2, 20, 13, QColor(187, 222, 251));
            p.Stroke(p.Ink(), 1.6);
            p.Painter().drawLine(QPointF(12, 15), QPointF(12, 18));
            p.Painter().drawLine(QPointF(7, 19), QPointF(17, 19));
            p.Stroke(General, 2);
            p.Painter().drawPoint(QPointF(18, 12));
        };
        g[16260] = [](Pen &p) {
            p.Page(4, 2, 15, 20, false);
            p.Arrow(QPointF(11.5, 5), QPointF(11.5, 18), Navigation);
        };
        g[16258] = [](Pen &p) {
            p.Page(2, 2, 13, 18);
            p.Arrow(QPointF(12, 16), QPointF(22.5, 16), Navigation, 2);
        };
        g[16259] = [](Pen &p) {
            p.Page(9, 2, 13, 18);
            p.Arrow(QPointF(1.5, 16), QPointF(12, 16), Navigation, 2);
        };
        g[16261] = [](Pen &p) {
            p.Page(2, 2, 13, 18);
            p.Arrow(QPointF(8, 21), QPointF(20, 21), Navigation, 1.6);
            p.Arrow(QPointF(20, 15), QPointF(8, 15), Navigation, 1.6);
        };
        g[16194] = [](Pen &p) {
            p.Page(2, 2, 14, 19);
            // The filled dial hides the corner of the page beneath it, which keeps the two hands
            // readable.
            p.Outline(p.Paper());
            p.Painter().drawEllipse(QPointF(16.5, 16.5), 5.5, 5.5);
            p.Stroke(Navigation, 1.6);
            p.Painter().drawLine(QPointF(16.5, 16.5), QPointF(16.5, 13));
            p.Painter().drawLine(QPointF(16.5, 16.5), QPointF(19, 17.5));
        };
        const auto star = [](Pen &p, const QColor &c) {
            QPolygonF poly;
            for (int i = 0; i < 10; ++i) {
                // Ten corners, 36 degrees apart, alternate between the outer radius 10 and the
                // inner 4.2. Starting at -90 degrees puts the first point at the top, (12, 2.5),
                // because y grows downwards; the next corner is near (14.5, 9.1).
                const double r = i % 2 ? 4.2 : 10;
                const double a = (-90 + 36 * i) * M_PI / 180;
                poly << QPointF(12 + r * std::cos(a), 12.5 + r * std::sin(a));
            }
            p.Outline(p.C(c));
            p.Painter().drawPolygon(poly);
        };
        g[16198] = [star](Pen &p) { star(p, Note); };
        g[16186] = [star](Pen &p) {
            star(p, QColor(207, 216, 220));
            p.Badge(18, 18, Warn, [&] { p.Cross(18, 18); });
        };
        // The hole is an ordinary disc in the paper colour, not a real opening, so it does not
        // show the background.
        const auto tag = [](Pen &p, const QColor &c) {
            QPainterPath path;
            path.moveTo(3, 3);
            path.lineTo(12, 3);
            path.lineTo(21, 12);
            path.lineTo(12, 21);
            path.lineTo(3, 12);
            path.closeSubpath();
            p.Outline(p.C(c));
            p.Painter().drawPath(path);
            p.Outline(p.Paper());
            p.Painter().drawEllipse(QPointF(7.5, 7.5), 1.8, 1.8);
        };
        g[16249] = [tag](Pen &p) { tag(p, General); };
        g[16243] = [tag](Pen &p) {
            tag(p, Navigation);
            p.Stroke(Qt::white, 1.6);
            p.Painter().drawPolyline(QPolygonF(
                {QPointF(9, 16), QPointF(10, 10), QPointF(12.5, 14), QPointF(15, 10), QPointF(16, 16)}));
        };
        g[16032] = [tag](Pen &p) {
            p.Painter().save();
            // The rear tag is drawn first, 3 to the right and 2 up. The restore brings the origin
            // back before the front tag is drawn, otherwise both would coincide.
            p.Painter().translate(3, -2);
            tag(p, QColor(200, 230, 201));
            p.Painter().restore();
            tag(p, General);
        };
        g[16247] = [](Pen &p) {
            p.Cart(Shop);
            p.Badge(18, 5.5, General, [&] {
                // The tick needs no colour of its own, as Badge has set the white stroke already.
                p.Painter().drawPolyline(
                    QPolygonF({QPointF(15.5, 5.5), QPointF(17.5, 7.5), QPointF(20.5, 3.5)}));
            });
        };
        g[16007] = [](Pen &p) {
            p.Bubble(Shop);
            p.Stroke(p.Ink(), 1.8);
            p.Painter().drawLine(QPointF(7, 6), QPointF(14, 6));
            p.Painter().drawLine(QPointF(10.5, 6), QPointF(10.5, 12.5));
        };
        g[33070] = [](Pen &p) {
            p.Stroke(p.Ink(), 1.8);
            p.Painter().drawLine(QPointF(5, 2), QPointF(5, 22));
            QPainterPath flag;
            flag.moveTo(5, 3);
            flag.lineTo(20, 7);
            flag.lineTo(5, 12);
            flag.closeSubpath();
            p.Outline(p.C(Shop));
            p.Painter().drawPath(flag);
        };
        g[16008] = [disk](Pen &p) { disk(p, Shop); };
        g[16170] = [](Pen &p) {
            p.Page(3, 2, 15, 20, false);
            p.Stroke(Warn, 2);
            p.Painter().drawEllipse(QRectF(6, 8, 9, 7));
            p.Pencil(18, 17, Warn);
        };
        g[16173] = [](Pen &p) {
            QPainterPath eye;
            eye.moveTo(2, 12);
            // A quadratic curve reaches half way to its control point, so with y = 2 and y = 22
            // the lids peak at 7 and 17. That leaves room for the iris, which spans 8 to 16.
            eye.quadTo(12, 2, 22, 12);
            eye.quadTo(12, 22, 2, 12);
            p.Outline(p.Paper());
            p.Painter().drawPath(eye);
            p.Outline(p.C(Warn));
            p.Painter().drawEllipse(QPointF(12, 12), 4, 4);
        };
        g[16193] = [](Pen &p) {
            QPen dash(p.C(Shop), 1.6, Qt::DashLine);
            p.Painter().setPen(dash);
            p.Painter().setBrush(Qt::NoBrush);
            p.Painter().drawRect(QRectF(2, 2, 20, 20));
            p.Box(7, 7, 10, 10, QColor(255, 204, 128));
        };
        g[33091] = [](Pen &p) {
            p.Cart(Shop);
            p.Badge(18, 5.5, Navigation, [&] { p.Plus(18, 5.5); });
        };
        g[33094] = [](Pen &p) {
            p.Outline(p.C(Note));
            p.Painter().drawEllipse(QPointF(12, 12), 9.5, 9.5);
            p.Stroke(p.Ink(), 1.8);
            QPainterPath s;
            // Three joined curves form the S; each begins where the last one ended, so moving an
            // end point changes two of them.
            s.moveTo(15, 8);
            s.cubicTo(13, 6, 8.5, 7, 9.5, 10);
            s.cubicTo(10.5, 13, 15, 11.5, 14.5, 14.5);
            s.cubicTo(14, 17, 10, 17, 8.5, 15.5);
            p.Painter().drawPath(s);
            p.Painter().drawLine(QPointF(12, 5), QPointF(12, 19));
        };
        g[16178] = [](Pen &p) {
            p.Page(7, 2, 15, 20);
            p.Arrow(QPointF(1.5, 12), QPointF(13, 12), Shop, 2.2);
        };
        g[16182] = [](Pen &p) {
            p.Stroke(p.Ink(), 3.2);
            p.Painter().drawLine(QPointF(5, 19), QPointF(14, 10));
            p.Stroke(Shop, 2.6);
            // Runs 270 degrees from 200, which leaves the jaw open between 110 and 200 degrees, at
            // the upper left.
            p.Painter().drawArc(QRectF(12, 3, 9, 9), 200 * 16, 270 * 16);
        };
        g[16183] = g[16157] = [](Pen &p) {
            p.Arrow(QPointF(3, 8), QPointF(21, 8), Shop, 2.2);
            p.Arrow(QPointF(21, 16), QPointF(3, 16), Navigation, 2.2);
        };
        g[16210] = [](Pen &p) {
            p.Box(2, 5, 8, 14, p.Paper());
            p.Box(14, 5, 8, 14, QColor(187, 222, 251));
            p.Arrow(QPointF(9, 9), QPointF(15, 9), General, 1.6);
            p.Arrow(QPointF(15, 15), QPointF(9, 15), General, 1.6);
        };
        g[16200] = [](Pen &p) {
            p.Box(2, 3, 20, 18, p.Paper());
            p.Painter().save();
            p.Painter().translate(5, 5.5);
            // Shrinks the tree, which is 1 to 23 wide, to about 5.6 to 18.8, so that it fits
            // inside the frame drawn before it.
            p.Painter().scale(0.6, 0.6);
            p.Tree(Navigation, false);
            p.Painter().restore();
        };
        // Returns a function holding its own copy of the colour, a sheet with lines and a pencil.
        const auto customise = [](const QColor &c) {
            return [c](Pen &p) {
                p.Box(2, 3, 16, 18, p.Paper());
                p.Stroke(c, 1.6);
                for (double y = 7; y < 19; y += 3.5)
                    p.Painter().drawLine(QPointF(5, y), QPointF(15, y));
                p.Pencil(19, 15, QColor(255, 213, 79));
            };
        };
        g[16143] = customise(Navigation);
        g[16144] = [](Pen &p) {
            p.Frame(Navigation);
            p.Pencil(18, 15, QColor(255, 213, 79));
        };
        g[16145] = [](Pen &p) {
            p.Printer(Navigation);
            p.Pencil(19, 8, QColor(255, 213, 79));
        };
        const auto barToggle = [](const QColor &c) {
            return [c](Pen &p) {
                p.Box(1, 7, 22, 10, QColor(207, 216, 220));
                for (int i = 0; i < 3; ++i)
                    p.Box(3 + i * 6.5, 9, 5, 6, c);
            };
        };
        g[16216] = barToggle(Navigation);
        g[16214] = barToggle(General);
        g[16219] = barToggle(Shop);
        g[16221] = g[16220] = barToggle(Service);
        g[16120] = [](Pen &p) {
            p.Box(1, 7, 22, 10, p.Paper());
            p.Stroke(Navigation, 1.6);
            p.Painter().drawLine(QPointF(8, 7), QPointF(8, 17));
            p.Painter().drawLine(QPointF(15, 7), QPointF(15, 17));
        };
        g[16122] = [](Pen &p) {
            p.Globe(Navigation);
            p.Badge(18, 18, General, [&] { p.Plus(18, 18); });
        };
        g[16197] = [](Pen &p) {
            p.Book(Service);
            p.Badge(17, 17, General, [&] { p.Painter().drawPoint(QPointF(17, 17)); });
        };
        g[16100] = [](Pen &p) {
            p.Outline(p.C(Navigation));
            p.Painter().drawEllipse(QPointF(12, 12), 10, 10);
            p.Stroke(Qt::white, 2.4);
            QPainterPath q;
            q.moveTo(8.5, 9);
            q.cubicTo(8.5, 4.5, 15.5, 4.5, 15.5, 9);
            q.cubicTo(15.5, 12, 12, 11.5, 12, 14.5);
            p.Painter().drawPath(q);
            // The dot under the question mark again relies on the round cap of the stroke set
            // above.
            p.Painter().drawPoint(QPointF(12, 18));
        };
        g[ToolbarRootIcon] = [](Pen &p) {
            p.Box(1, 7, 22, 10, QColor(207, 216, 220));
            // Same strip as the bar icons above, but with one button in each of three group
            // colours rather than a single one.
            for (int i = 0; i < 3; ++i)
                p.Box(3 + i * 6.5, 9, 5, 6, i == 0 ? Navigation : i == 1 ? General : Shop);
        };
        return g;
    }();
    return glyphs;
}

// Lets QIcon call the painting code at whatever size it needs instead of storing bitmaps. It keeps
// just the command number, so cloning it is cheap.
class CommandIconEngine : public QIconEngine {
public:
    explicit CommandIconEngine(int command) : command_(command) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override {
        // Disabled is the one mode with its own look; active and selected are painted like normal,
        // and the on/off state makes no difference.
        PaintCommandIcon(*painter, rect, command_, mode == QIcon::Disabled);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap pm(size);
        // A new pixmap has undefined contents, so it must be cleared before painting or stray
        // pixels would show around the shapes.
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        paint(&p, QRect(QPoint(0, 0), size), mode, state);
        return pm;
    }
    QIconEngine *clone() const override { return new CommandIconEngine(command_); }
    QString key() const override { return QStringLiteral("PelmoraCommandIcon"); }

private:
    int command_;
};

} // namespace

// Lets callers tell a real drawing from the plain box that PaintCommandIcon would use for this
// number.
bool HasCommandIcon(int command) {
    return Glyphs().count(command) != 0;
}

void PaintCommandIcon(QPainter &painter, const QRectF &rect, int command, bool disabled) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double side = std::min(rect.width(), rect.height());
    // Centres the largest square that fits, so icons are never stretched. In a rectangle 40 wide
    // and 24 high the side is 24 and the drawing starts 8 in from the left. The move must precede
    // the scaling, as it is measured in the caller's units.
    painter.translate(rect.center() - QPointF(side / 2, side / 2));
    painter.scale(side / 24.0, side / 24.0);
    Pen pen(painter, disabled);
    const auto it = Glyphs().find(command);
    if (it != Glyphs().end()) {
        it->second(pen);
    } else {
        pen.Box(3, 3, 18, 18, QColor(207, 216, 220));
    }
    // Undoes the transform, antialiasing, pen and brush together, so callers can go on painting
    // with their own settings.
    painter.restore();
}

QIcon CommandIcon(int command) {
    // The QIcon takes ownership of the engine. Nothing is drawn here, and unknown numbers are
    // accepted too.
    return QIcon(new CommandIconEngine(command));
}
