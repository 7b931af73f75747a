#include "tools/mkcatalogue/demo_drawings.h"

#include "tools/ppencode/pp_encoder.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

QString DrawingFolder;

constexpr int DemoParts = 6000; // the demo size draws full A3 pages; other sizes keep pages small

// A one-bit page drawn with spans: fast enough for a thousand A3 pages and the same bytes everywhere.
class Canvas {
public:
    Canvas(int w, int h) : image(w, h, QImage::Format_Mono) {
        image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        image.fill(1);
    }

    void Span(int y, int x0, int x1) {
        if (y < 0 || y >= image.height())
            return;
        x0 = std::max(x0, 0);
        x1 = std::min(x1, image.width() - 1);
        if (x0 > x1)
            return;
        uchar *row = image.scanLine(y);
        int x = x0, n = x1 - x0 + 1;
        while (n > 0 && (x & 7)) {
            row[x >> 3] &= uchar(~(0x80 >> (x & 7)));
            ++x;
            --n;
        }
        if (n >= 8) {
            std::memset(row + (x >> 3), 0, std::size_t(n >> 3));
            x += n & ~7;
            n &= 7;
        }
        if (n > 0)
            row[x >> 3] &= uchar(0xFF >> n);
    }

    void Disc(int cx, int cy, int r) {
        for (int dy = -r; dy <= r; ++dy) {
            const int dx = int(std::sqrt(double(r * r - dy * dy)));
            Span(cy + dy, cx - dx, cx + dx);
        }
    }

    void Ring(int cx, int cy, int r, int t) {
        const int ro = r + t / 2, ri = std::max(0, ro - std::max(1, t)); // a band at least a pixel wide
        for (int dy = -ro; dy <= ro; ++dy) {
            const int xo = int(std::sqrt(double(ro * ro - dy * dy)));
            if (std::abs(dy) >= ri) {
                Span(cy + dy, cx - xo, cx + xo);
            } else {
                const int xi = int(std::sqrt(double(ri * ri - dy * dy)));
                Span(cy + dy, cx - xo, cx - xi);
                Span(cy + dy, cx + xi, cx + xo);
            }
        }
    }

    void Line(int x0, int y0, int x1, int y1, int t) {
        const int h = t / 2;
        const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
        const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
        int err = dx + dy;
        const bool flat = dx >= -dy;
        for (;;) {
            // Flat lines stamp a column of rows, steep ones a row span.
            if (flat) {
                for (int k = -h; k <= h; ++k)
                    Span(y0 + k, x0, x0);
            } else {
                Span(y0, x0 - h, x0 + h);
            }
            if (x0 == x1 && y0 == y1)
                break;
            const int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x0 += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y0 += sy;
            }
        }
    }

    void Dashed(int x0, int y0, int x1, int y1, int t, int dash, int gap) {
        const double len = std::hypot(x1 - x0, y1 - y0);
        for (double s = 0; s < len; s += dash + gap) {
            const double e = std::min(len, s + dash);
            Line(x0 + int((x1 - x0) * s / len), y0 + int((y1 - y0) * s / len), x0 + int((x1 - x0) * e / len),
                 y0 + int((y1 - y0) * e / len), t);
        }
    }

    void Rect(int x0, int y0, int x1, int y1, int t) {
        for (int k = 0; k < t; ++k) {
            Span(y0 + k, x0, x1);
            Span(y1 - k, x0, x1);
        }
        for (int y = y0; y <= y1; ++y) {
            Span(y, x0, x0 + t - 1);
            Span(y, x1 - t + 1, x1);
        }
    }

    void FillRect(int x0, int y0, int x1, int y1) {
        for (int y = y0; y <= y1; ++y)
            Span(y, x0, x1);
    }

    void Polygon(const std::vector<QPoint> &p, int t) {
        for (std::size_t i = 0; i < p.size(); ++i) {
            const QPoint a = p[i], b = p[(i + 1) % p.size()];
            Line(a.x(), a.y(), b.x(), b.y(), t);
        }
    }

    // Stroke characters on a 4 x 6 grid: digits and a few capitals.
    void Text(int x, int y, int height, const QString &text, int t) {
        static const char *const glyphs[] = {
            "103041453616050110",   "112026 1636", "01103041420646",
            "0040223243453606",     "36300444",    "4000033344453606",
            "40100105163645443303", "004016",      "10304142331304051636454433 13020110",
            "43130201103041453606"};
        const int u = height / 6;
        for (const QChar ch : text) {
            const char *g = nullptr;
            if (ch.isDigit())
                g = glyphs[ch.digitValue()];
            else if (ch == QLatin1Char('D'))
                g = "00304145360600";
            else if (ch == QLatin1Char('N'))
                g = "06004640";
            else if (ch == QLatin1Char('-'))
                g = "0343";
            if (g) {
                int px = -1, py = -1;
                for (const char *c = g; *c; ++c) {
                    if (*c == ' ') {
                        px = -1;
                        continue;
                    }
                    const int gx = c[0] - '0', gy = c[1] - '0';
                    ++c;
                    const int X = x + gx * u, Y = y + gy * u;
                    if (px >= 0)
                        Line(px, py, X, Y, t);
                    px = X;
                    py = Y;
                }
            }
            x += 6 * u;
        }
    }
    int TextWidth(int height, const QString &text) const {
        return int(text.size()) * 6 * (height / 6) - 2 * (height / 6);
    }

    QImage image;
};

std::vector<QPoint> Hexagon(int cx, int cy, int r) {
    std::vector<QPoint> p;
    for (int k = 0; k < 6; ++k)
        p.push_back({cx + int(r * std::cos(k * M_PI / 3)), cy + int(r * std::sin(k * M_PI / 3))});
    return p;
}

void Part(Canvas &c, int shape, int cx, int cy, int s, int t) {
    switch (shape) {
    case 0: // washer
        c.Ring(cx, cy, s, t);
        c.Ring(cx, cy, s * 45 / 100, t);
        break;
    case 1: // bearing
        c.Ring(cx, cy, s, t);
        c.Ring(cx, cy, s * 55 / 100, t);
        for (int k = 0; k < 8; ++k)
            c.Ring(cx + int(s * 0.78 * std::cos(k * M_PI / 4)), cy + int(s * 0.78 * std::sin(k * M_PI / 4)),
                   s * 12 / 100, t / 2 + 1);
        break;
    case 2: // nut
        c.Polygon(Hexagon(cx, cy, s), t);
        c.Ring(cx, cy, s / 2, t);
        break;
    case 3: // housing
        c.Rect(cx - s * 14 / 10, cy - s, cx + s * 14 / 10, cy + s, t);
        c.Ring(cx, cy, s * 6 / 10, t);
        for (int sx : {-1, 1})
            for (int sy : {-1, 1})
                c.Ring(cx + sx * s * 11 / 10, cy + sy * s * 7 / 10, s / 9, t / 2 + 1);
        break;
    case 4: // gear
        c.Ring(cx, cy, s * 85 / 100, t);
        c.Ring(cx, cy, s * 3 / 10, t);
        for (int k = 0; k < 18; ++k) {
            const double a = k * 2 * M_PI / 18;
            c.Line(cx + int(s * 0.85 * std::cos(a)), cy + int(s * 0.85 * std::sin(a)),
                   cx + int(s * std::cos(a)), cy + int(s * std::sin(a)), t * 2);
        }
        break;
    default: { // bolt: head, shaft and thread
        c.Polygon(Hexagon(cx, cy - s * 8 / 10, s * 45 / 100), t);
        c.Rect(cx - s / 5, cy - s * 4 / 10, cx + s / 5, cy + s * 12 / 10, t);
        for (int y = cy + s / 5; y < cy + s * 12 / 10; y += std::max(3, s / 10))
            c.Line(cx - s / 5, y, cx + s / 5, y + s / 20, std::max(1, t / 2));
        break;
    }
    }
}

QByteArray Encode(const QImage &page) {
    return EncodePp(page);
}

bool SmallPages(qint64 parts) {
    return parts != DemoParts;
}

} // namespace

void SetDemoDrawingFolder(const QString &folder) {
    DrawingFolder = folder;
}

QImage DemoPageImage(int width, int height, int sequence, const QList<int> &items) {
    Canvas c(width, height);
    const double u = width / 4960.0;
    const auto U = [u](double v) { return std::max(1, int(v * u)); };
    const int t = U(6);
    // Frame and title block.
    c.Rect(U(60), U(60), width - 1 - U(60), height - 1 - U(60), U(10));
    const int tbx = width - U(60) - U(1300), tby = height - U(60) - U(260);
    c.Rect(tbx, tby, width - 1 - U(60), height - 1 - U(60), U(8));
    c.Line(tbx, tby + U(130), width - U(60), tby + U(130), U(5));
    c.Text(tbx + U(60), tby + U(30), U(72), QStringLiteral("D%1").arg(sequence, 7, 10, QLatin1Char('0')),
           U(7));
    c.Text(tbx + U(60), tby + U(160), U(72), QStringLiteral("%1").arg(items.size()), U(7));

    // The parts along a slanted centre line, each with a leader to its balloon.
    const int ax0 = int(width * 0.12), ay0 = int(height * 0.72), ax1 = int(width * 0.84),
              ay1 = int(height * 0.28);
    c.Dashed(ax0, ay0, ax1, ay1, U(3), U(90), U(40));
    const int n = std::max<int>(1, int(items.size()));
    const double len = std::hypot(ax1 - ax0, ay1 - ay0);
    const double nx = (ay0 - ay1) / len, ny = (ax1 - ax0) / len; // normal, pointing up-left
    for (int i = 0; i < items.size(); ++i) {
        const double f = (i + 0.5) / n;
        const int cx = ax0 + int((ax1 - ax0) * f), cy = ay0 + int((ay1 - ay0) * f);
        const int shape = (sequence * 7 + items[i] * 5) % 6;
        const int s = U(150 + (sequence * 13 + items[i] * 29) % 110) * std::min(12, 30 / n + 6) / 12;
        Part(c, shape, cx, cy, s, t);
        const int side = i % 2 ? 1 : -1;
        const int reach = s + U(380);
        const int bx = cx + int(side * nx * reach), by = cy + int(side * ny * reach);
        const int r = U(72);
        const double edge = shape == 5 ? 0.3 : 0.9; // the leader ends on the part's outline
        const int ex = cx + int(side * nx * s * edge), ey = cy + int(side * ny * s * edge);
        c.Line(ex, ey, bx - int(side * nx * r), by - int(side * ny * r), U(4));
        c.Disc(ex, ey, U(12));
        c.Ring(bx, by, r, U(6));
        const QString label = QString::number(items[i]);
        const int th = label.size() == 1 ? U(66) : label.size() == 2 ? U(54) : U(40);
        c.Text(bx - c.TextWidth(th, label) / 2, by - th / 2, th, label, U(6));
    }
    return c.image;
}

DemoDrawingColumns DemoDrawing(const QString &drawNo, int sequence, const QList<int> &items, qint64 parts) {
    const bool small = SmallPages(parts);
    const QImage page =
        small ? DemoPageImage(620, 438, sequence, items) : DemoPageImage(4960, 3508, sequence, items);
    const QByteArray pp = Encode(page);
    DemoDrawingColumns out;
    out.isDir = QStringLiteral("F");
    out.drawFile = drawNo + QStringLiteral(".PP");
    // Every third drawing is a file under the data folder, named through the path rule's "}" form.
    if (!DrawingFolder.isEmpty() && sequence % 3 == 0) {
        const QString name = drawNo.toLower() + QStringLiteral(".pp");
        QDir().mkpath(DrawingFolder + QStringLiteral("/Drawings"));
        QFile f(DrawingFolder + QStringLiteral("/Drawings/") + name);
        if (f.open(QIODevice::WriteOnly) && f.write(pp) == pp.size()) {
            out.isDir = QStringLiteral("T");
            out.drawFile = QStringLiteral("}");
            out.longDir = QByteArray("DRAWINGS\\" + drawNo.toLatin1() + ".PP");
            return out;
        }
    }
    out.drawBlob = pp;
    return out;
}

QByteArray DemoNotePages(int note, qint64 parts) {
    const bool small = SmallPages(parts);
    const int w = small ? 438 : 2480, h = small ? 620 : 3508;
    const int pages = 1 + note % 2;
    QByteArray out(4, '\0');
    qToLittleEndian<quint32>(quint32(pages), out.data());
    for (int p = 0; p < pages; ++p) {
        Canvas c(w, h);
        const double u = w / 2480.0;
        const auto U = [u](double v) { return std::max(1, int(v * u)); };
        c.Rect(U(60), U(60), w - 1 - U(60), h - 1 - U(60), U(10));
        c.Text(U(160), U(160), U(90), QStringLiteral("N%1-%2").arg(note, 4, 10, QLatin1Char('0')).arg(p + 1),
               U(8));
        // A table of values: rows of item numbers and figures.
        const int top = U(420), rowH = U(120), rows = (h - top - U(200)) / rowH;
        for (int r = 0; r <= rows; ++r)
            c.Line(U(160), top + r * rowH, w - U(160), top + r * rowH, U(4));
        for (int x : {U(160), U(700), U(1500), w - U(160)})
            c.Line(x, top, x, top + rows * rowH, U(4));
        for (int r = 0; r < rows; ++r) {
            c.Text(U(220), top + r * rowH + U(25), U(66), QString::number(r + 1), U(6));
            c.Text(U(760), top + r * rowH + U(25), U(66), QString::number(10 + (note * 37 + r * 13) % 290),
                   U(6));
            c.Text(U(1560), top + r * rowH + U(25), U(66), QString::number(1 + (note + r) % 9), U(6));
        }
        const QByteArray pp = Encode(c.image);
        QByteArray size(4, '\0');
        qToLittleEndian<quint32>(quint32(pp.size()), size.data());
        out += size + pp;
    }
    return out;
}
