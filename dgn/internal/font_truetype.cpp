// TrueType fonts by face name, drawn through the display device's painter.
#include "dgn/draw_device.h"
#include "dgn/draw_display.h"
#include "dgn/geom_functions.h"
#include "dgn/geom_matrix.h"
#include "dgn/internal/draw_display_impl.h"
#include "dgn/internal/font_kinds.h"

#include <QtGui/QFont>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

#include <cmath>

namespace dgn {

namespace {

// Text bytes are Windows-1252.
QString Decode(const unsigned char *p) {
    static const char16_t high[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                      0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
    QString s;
    for (; *p; ++p)
        s += QChar(*p >= 0x80 && *p < 0xA0 ? high[*p - 0x80] : char16_t(*p));
    return s;
}

// Cell height in pixels, kept within what a font can be made for.
int CellHeight(double size, double pixel) {
    const double h = size * 1.44 / pixel;
    return h >= 2 ? (h < 16384 ? int(h) : 16384) : 2;
}

// Escapement in tenths of a degree within one turn; a negative angle turns the other way round.
int Escapement(double degrees) {
    if (!std::isfinite(degrees))
        return 0;
    double tenths = std::fmod(degrees * 10, 3600.0);
    if (tenths < 0)
        tenths += 3600;
    return tenths < 3600 ? int(tenths) : 0;
}

int Escapement(const TextParams &t) {
    return t.is3D ? 0 : Escapement(DEG(t.angle));
}

// A vector of the text's plane turned by the text's rotation.
void Turn(const TextParams &t, GPOINT3 *v) {
    if (t.is3D) {
        TMAT m;
        QRot2TM(&t.rot, &m);
        TFormDV3(&m, v);
    } else {
        Rotate2(t.angle, &v->x, &v->y);
    }
}

// A world point through the device's placement onto the device.
POINT ToDevice(IGDraw *draw, const TextParams &t, GPOINT3 at) {
    POINT p;
    ITMStack *stack = draw->GetTMStack();
    if (t.is3D) {
        if (stack)
            stack->TransformPoint3(&at);
        draw->WorldToDevice(&at, &p);
    } else {
        GPOINT2 at2{at.x, at.y};
        if (stack)
            stack->TransformPoint2(&at2);
        draw->WorldToDevice2D(&at2, &p);
    }
    return p;
}

} // namespace

struct CTrueTypeFont::Impl {
    QFont font;
    int height = -1;
    int escapement = -1;
    double cellPerEm = 0;

    // The font for a cell height in pixels and an escapement in tenths of a degree; remade on change.
    void Select(const QString &face, int cellHeight, int tenths) {
        cellHeight = std::max(cellHeight, 2);
        if (tenths < 0 || tenths > 3599)
            tenths = 0;
        if (cellHeight == height && tenths == escapement)
            return;
        if (cellPerEm <= 0) {
            QFont probe(face);
            probe.setPixelSize(1000);
            const QFontMetricsF m(probe);
            cellPerEm = m.height() > 0 ? m.height() / 1000.0 : 1.0;
        }
        font = QFont(face);
        font.setStyleHint(QFont::SansSerif);
        font.setPixelSize(std::max(1, int(std::lround(cellHeight / cellPerEm))));
        height = cellHeight;
        escapement = tenths;
    }
};

CTrueTypeFont::CTrueTypeFont(const QByteArray &face)
    : m_face(QString::fromLatin1(face.left(128))), m_impl(new Impl) {}

CTrueTypeFont::~CTrueTypeFont() {
    delete m_impl;
}

double CTrueTypeFont::Width(IGDevice *device, const TextParams &t, const char *bytes) {
    const unsigned char *chars = TextChars(bytes);
    auto *draw = device && device->GetDeviceType() == 1 ? dynamic_cast<IGDraw *>(device) : nullptr;
    if (!draw)
        return CharCount(bytes) * t.size * 0.2;
    const double pixel = draw->GetPixelSize();
    if (pixel <= 0)
        return 0;
    m_impl->Select(m_face, CellHeight(t.size, pixel), Escapement(t));
    return QFontMetricsF(m_impl->font).horizontalAdvance(Decode(chars)) * pixel;
}

double CTrueTypeFont::GetWidth2D(IGDevice *device, GTEXT2 *text, const char *bytes) {
    return Width(device, ReadText(text), bytes);
}

double CTrueTypeFont::GetWidth3D(IGDevice *device, GTEXT3 *text, const char *bytes) {
    return Width(device, ReadText(text), bytes);
}

void CTrueTypeFont::Draw(IGDevice *device, const TextParams &given, const char *bytes) {
    // A rotation that is not a number draws the text level.
    TextParams t = given;
    if (!std::isfinite(t.angle))
        t.angle = 0;
    if (!std::isfinite(t.rot.w) || !std::isfinite(t.rot.x) || !std::isfinite(t.rot.y) ||
        !std::isfinite(t.rot.z))
        t.rot = {1, 0, 0, 0};
    auto *draw = device && device->GetDeviceType() == 1 ? dynamic_cast<IGDraw *>(device) : nullptr;
    if (!draw)
        return;
    QPainter *painter = draw->GetDC();
    const double pixel = draw->GetPixelSize();
    if (!painter || pixel <= 0)
        return;
    const QString text = Decode(TextChars(bytes));
    if (text.isEmpty())
        return;
    GPOINT3 at = t.origin;
    if (!t.vertical) {
        GPOINT2 d2;
        GetJustOffset(Width(device, t, bytes), t.size * 1.165, t.layoutJust, 6, &d2);
        GPOINT3 d{d2.x, d2.y, 0};
        Turn(t, &d);
        at = {at.x + d.x, at.y + d.y, at.z + d.z};
    }
    // The origin and the baseline's direction go through the device's placement (a text inside a
    // cell, a rotated view), as the stroke fonts' lines do; the direction is taken a thousand pixels
    // long so that whole device units keep it exact.
    GPOINT3 along{1000 * pixel, 0, 0};
    Turn(t, &along);
    const POINT p = ToDevice(draw, t, at);
    const POINT q = ToDevice(draw, t, {at.x + along.x, at.y + along.y, at.z + along.z});
    const double dx = double(q.x) - double(p.x), dy = double(p.y) - double(q.y);
    const int tenths = dx == 0 && dy == 0 ? 0 : Escapement(DEG(std::atan2(dy, dx)));
    m_impl->Select(m_face, CellHeight(t.size, pixel), tenths);
    const QFontMetricsF metrics(m_impl->font);

    painter->save();
    painter->setFont(m_impl->font);
    painter->setBrush(Qt::NoBrush);
    // The glyphs take the text colour, not the line pen's.
    if (const auto *cg = dynamic_cast<const CGDraw *>(draw)) {
        const COLORREF c = cg->TextColor();
        painter->setPen(QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)));
    }
    painter->translate(p.x, p.y);
    painter->rotate(-m_impl->escapement / 10.0);
    // The point is the cell's top left corner.
    if (!t.vertical) {
        painter->drawText(QPointF(0, metrics.ascent()), text);
    } else {
        const double wx = metrics.horizontalAdvance(QLatin1Char('X'));
        const double step = t.size / pixel;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const double x = (wx - metrics.horizontalAdvance(text.at(i))) / 2;
            painter->drawText(QPointF(x, metrics.ascent() + step * double(i)), QString(text.at(i)));
        }
    }
    painter->restore();
}

void CTrueTypeFont::Draw2D(IGDevice *device, GTEXT2 *text, const char *bytes) {
    Draw(device, ReadText(text), bytes);
}
void CTrueTypeFont::Draw3D(IGDevice *device, GTEXT3 *text, const char *bytes) {
    Draw(device, ReadText(text), bytes);
}

void CTrueTypeFont::DrawChar(FontRun &, unsigned char) {}

CDgnFont *MakeTrueTypeFont(const QByteArray &face) {
    return new CTrueTypeFont(face);
}

} // namespace dgn
