// The outside sample design files drawn with every text in each built-in stroke font, the view fitted
// to their texts; written as dgn_fonts/<sample>_<font>.png in the build folder for a person to read.
#include "dgn/dgn.h"
#include "dgn/internal/font_kinds.h"
#include "draw_support.h"

#include <QtCore/QDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace dgn;

// ChosenFont receives only a file and a number, so the font under test reaches it through this
// global, set anew for each sample and font pair.
CDgnFont *g_font = nullptr;

// Ignores the file and font number, so each text asked for through the hook gets the same font.
// The added reference is the caller's; the test keeps its own.
CDgnFont *ChosenFont(IDgnFile *, int) {
    g_font->AddRef();
    return g_font;
}

TEST(FontSamples, SampleFileTextsInEachBuiltinFont) {
    const QString dir = QStringLiteral(PELMORA_BINARY_DIR "/dgn_fonts");
    QDir().mkpath(dir);
    const DeviceFileAccess saved = GetDeviceFileAccess();
    for (const char *sample : {"dgn7/samp15.dgn", "dgn7/testDGN7.dgn", "dgn7/smalltest.dgn"}) {
        for (const char *name : {"STDTEXT.FNT", "SMOOTH.FNT", "FANCY.FNT"}) {
            ASSERT_TRUE(DgnTkInit(97, false));
            g_font = MakeStrokeFont(QLatin1String(name));
            ASSERT_NE(g_font, nullptr);
            // Starts from the saved hooks so that only the font lookup changes.
            DeviceFileAccess access = saved;
            access.font = &ChosenFont;
            SetDeviceFileAccess(access);

            IDgnFile *file = IDgnFile::Make();
            ASSERT_TRUE(file->Open(QStringLiteral(PELMORA_OUTSIDE_DATA "/") + QLatin1String(sample)))
                << sample;
            std::unique_ptr<IGExtents> extents(IGExtents::Make());
            // The first drawing only measures; the second fills the image from that box. Both use
            // the chosen font, so the fit matches its glyphs.
            test::DrawModel(file, extents.get(), -1, true);
            const GEXTENTS box = *extents->GetExtents();
            ASSERT_TRUE(box.valid) << sample;

            const QImage image =
                test::FittedOnBlack(QSize(1400, 1000), box, [&](IGDevice *d) { test::DrawModel(file, d); });
            // The hook is restored before the font is released, so ChosenFont cannot hand out a
            // dead pointer.
            file->Release();
            SetDeviceFileAccess(saved);
            g_font->Release();
            DgnTkEnd();

            ASSERT_FALSE(image.isNull());
            // Out of 1,400,000 pixels, this rejects a blank or nearly blank picture.
            EXPECT_GT(test::InkOnBlack(image).pixels, 1000) << sample << " " << name;
            // "dgn7/samp15.dgn" with "STDTEXT.FNT" becomes samp15.dgn_stdtext.png.
            image.save(dir + QLatin1Char('/') + QString::fromLatin1(sample).section(QLatin1Char('/'), -1) +
                       QLatin1Char('_') +
                       QString::fromLatin1(name).section(QLatin1Char('.'), 0, 0).toLower() +
                       QStringLiteral(".png"));
        }
    }
}

} // namespace
