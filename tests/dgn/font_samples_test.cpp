// The texts of the outside sample design files (as their reference readings list them: string,
// size, angle, origin) drawn with each built-in stroke font, written as font_samples_<sample>_<font>.png in
// the build folder for a person to read.
#include "dgn/draw_device.h"
#include "dgn/draw_display.h"
#include "dgn/geom_functions.h"
#include "dgn/internal/font_kinds.h"

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using namespace dgn;

struct SampleText {
    QByteArray text;
    double size = 0, angle = 0;
    GPOINT2 origin{0, 0};
};

std::vector<SampleText> ReadTexts(const QString &path) {
    std::vector<SampleText> out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    const QList<QByteArray> lines = f.readAll().split('\n');
    static const QRegularExpression label(
        QStringLiteral(R"re(LABEL\(t:"([^"]*)".*?s:([0-9.eE+-]+)g(?:.*?a:([0-9.eE+-]+))?)re"));
    static const QRegularExpression point(
        QStringLiteral(R"re(POINT(?: Z)? \(([0-9.eE+-]+) ([0-9.eE+-]+))re"));
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        const auto m = label.match(QString::fromLatin1(lines[i]));
        const auto p = point.match(QString::fromLatin1(lines[i + 1]));
        if (!m.hasMatch() || !p.hasMatch())
            continue;
        SampleText t;
        t.text = m.captured(1).toLatin1();
        t.size = m.captured(2).toDouble();
        t.angle = m.captured(3).isEmpty() ? 0 : RAD(m.captured(3).toDouble());
        t.origin = {p.captured(1).toDouble(), p.captured(2).toDouble()};
        out.push_back(t);
    }
    return out;
}

TEST(FontSamples, OutsideSampleTextsWithEachBuiltinFont) {
    for (const char *sample : {"samp15", "testDGN7"}) {
        const std::vector<SampleText> texts =
            ReadTexts(QStringLiteral(PELMORA_OUTSIDE_DATA "/dgn7/") + QLatin1String(sample) +
                      QStringLiteral(".dgn.ogrinfo.txt"));
        if (texts.empty())
            GTEST_SKIP() << "outside sample readings not found";
        // The view: the texts' origins with room for their strings.
        double lowX = 1e300, lowY = 1e300, highX = -1e300, highY = -1e300;
        for (const SampleText &t : texts) {
            lowX = std::min(lowX, t.origin.x);
            lowY = std::min(lowY, t.origin.y);
            highX = std::max(highX, t.origin.x + t.size * t.text.size());
            highY = std::max(highY, t.origin.y + t.size);
        }
        const int width = 1400, height = 1000;
        for (const char *name : {"STDTEXT.FNT", "SMOOTH.FNT", "FANCY.FNT"}) {
            QImage img(width, height, QImage::Format_RGB32);
            img.fill(Qt::white);
            QPainter painter(&img);
            RECT client{0, 0, width, height};
            std::unique_ptr<IGDraw> draw(IGDraw::Make(&painter, &client, false));
            ASSERT_NE(draw, nullptr);
            const GEXTENTS box{lowX, lowY, 0, highX, highY, 0, true};
            draw->FitExtents(&box);
            draw->SetColor(1);
            CDgnFont *font = MakeStrokeFont(QLatin1String(name));
            ASSERT_NE(font, nullptr);
            for (const SampleText &t : texts) {
                GTEXT2 g{};
                g.lengthMultiplier = g.heightMultiplier = 1;
                g.height = t.size;
                g.rotation = t.angle;
                g.origin = t.origin;
                font->Draw2D(draw.get(), &g, t.text.constData());
            }
            font->Release();
            draw.reset();
            painter.end();
            int ink = 0;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    ink += img.pixel(x, y) != qRgb(255, 255, 255);
            EXPECT_GT(ink, 500) << sample << " " << name;
            img.save(QStringLiteral(PELMORA_BINARY_DIR "/font_samples_") + QLatin1String(sample) +
                     QLatin1Char('_') + QString::fromLatin1(name).section(QLatin1Char('.'), 0, 0).toLower() +
                     QStringLiteral(".png"));
        }
    }
}

} // namespace
