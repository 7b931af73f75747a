/*
 * Both public functions scale one gear outline, built tooth by tooth, to the size asked for. The
 * logo is drawn on a fixed 100 x 40 grid that is fitted into the given area, with the title set
 * below it in the painter's own coordinates; the icon repeats a single gear in pixmaps of several
 * sizes.
 */
#include "shell/home_artwork.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>

namespace {
const QColor kInk(45, 52, 60);
const QColor kSteel(144, 202, 249);
const QColor kBrass(255, 183, 77);

// Each tooth has four points within its step: root at 0, tip from 0.15 to 0.45, root again at 0.6,
// then the gap to the next tooth. With 12 teeth a step is 30 degrees and the tip runs from 4.5 to
// 13.5.
QPainterPath Gear(QPointF c, double outer, double inner, int teeth) {
    QPainterPath path;
    const double step = 2 * M_PI / teeth;
    for (int i = 0; i < teeth; ++i) {
        const double a = i * step;
        const QPointF p[4] = {
            c + QPointF(inner * std::cos(a), inner * std::sin(a)),
            c + QPointF(outer * std::cos(a + step * 0.15), outer * std::sin(a + step * 0.15)),
            c + QPointF(outer * std::cos(a + step * 0.45), outer * std::sin(a + step * 0.45)),
            c + QPointF(inner * std::cos(a + step * 0.6), inner * std::sin(a + step * 0.6)),
        };
        if (i == 0)
            path.moveTo(p[0]);
        else
            path.lineTo(p[0]);
        for (int k = 1; k < 4; ++k)
            path.lineTo(p[k]);
    }
    path.closeSubpath();
    // Inside the outline, QPainterPath's default odd-even fill makes this a hole, not a disc.
    path.addEllipse(c, inner * 0.35, inner * 0.35);
    return path;
}

// On a 100 x 40 grid.
void PaintMark(QPainter &p) {
    // Drawn first, so that the parts cover the centre line where they lie on it.
    p.setPen(QPen(QColor(120, 130, 140), 0.6, Qt::DashDotLine));
    p.drawLine(QPointF(2, 20), QPointF(98, 20));
    p.setPen(QPen(kInk, 0.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(kSteel);
    p.drawPath(Gear(QPointF(22, 20), 17, 13.5, 14));
    p.setBrush(QColor(220, 225, 230));
    p.drawRect(QRectF(44, 16, 24, 8));
    p.setBrush(kBrass);
    p.drawPolygon(QPolygonF({QPointF(76, 12), QPointF(84, 12), QPointF(86, 16), QPointF(86, 24),
                             QPointF(84, 28), QPointF(76, 28), QPointF(74, 24), QPointF(74, 16)}));
    p.drawRect(QRectF(86, 17, 11, 6));
}
} // namespace

void PaintHomeLogo(QPainter &painter, const QRect &area, const QString &title) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double w = qMin(area.width() * 0.5, 640.0);
    // The height is 0.4 of the width, which keeps the grid's scale equal both ways, and the mark
    // sits 0.1 w above the middle to leave room for the title. An area 1000 wide gives w = 500, a
    // mark 200 high and a scale of 5.
    const QRectF mark(area.center().x() - w / 2, area.center().y() - w * 0.4 / 2 - w * 0.1, w, w * 0.4);
    painter.translate(mark.topLeft());
    painter.scale(mark.width() / 100, mark.height() / 40);
    PaintMark(painter);
    painter.restore();
    painter.save();
    QFont f = painter.font();
    f.setPixelSize(qMax(12, int(w / 10)));
    f.setBold(true);
    painter.setFont(f);
    painter.setPen(kInk);
    const QRectF text(area.left(), mark.bottom() + w * 0.04, area.width(), w * 0.2);
    painter.drawText(text, Qt::AlignHCenter | Qt::AlignTop, title);
    painter.restore();
}

QIcon ApplicationIcon() {
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128, 256}) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        // Radius 19 plus half the 1.6 pen is 19.8, just inside the 20 from centre to edge.
        p.scale(size / 40.0, size / 40.0);
        p.setPen(QPen(kInk, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(kSteel);
        p.drawPath(Gear(QPointF(20, 20), 19, 15, 12));
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}
