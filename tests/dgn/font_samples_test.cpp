// The outside sample design files drawn with every text in each built-in stroke font, the view fitted
// to their texts; written as dgn_fonts/<sample>_<font>.png in the build folder for a person to read.
#include "dgn/dgn.h"
#include "dgn/internal/font_kinds.h"

#include <QtCore/QDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace dgn;

CDgnFont *g_font = nullptr;

CDgnFont *ChosenFont(IDgnFile *, int) {
    g_font->AddRef();
    return g_font;
}

// Draws the active model's displayed graphics; with `textOnly`, only the texts.
void DrawModel(IDgnFile *file, IGDevice *device, bool textOnly) {
    device->AttachFile(file);
    std::unique_ptr<IEnumRecords> records(file->MakeEnum(nullptr));
    if (!records)
        return;
    records->DisplayedGraphicsOnly();
    records->SkipNonModel();
    records->SetModel(file->GetActiveModel());
    while (IRecord *r = records->Next())
        if (auto *e = dynamic_cast<IEntity *>(r); e && (!textOnly || r->GetType() == 17))
            e->Draw(records->GetWalker(), device);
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
            DeviceFileAccess access = saved;
            access.font = &ChosenFont;
            SetDeviceFileAccess(access);

            IDgnFile *file = IDgnFile::Make();
            ASSERT_TRUE(file->Open(QStringLiteral(PELMORA_OUTSIDE_DATA "/") + QLatin1String(sample)))
                << sample;
            std::unique_ptr<IGExtents> extents(IGExtents::Make());
            DrawModel(file, extents.get(), true);
            const GEXTENTS box = *extents->GetExtents();
            ASSERT_TRUE(box.valid) << sample;

            const int width = 1400, height = 1000;
            QImage image(width, height, QImage::Format_RGB32);
            image.fill(Qt::black);
            {
                QPainter painter(&image);
                const RECT client{0, 0, width, height};
                std::unique_ptr<IGDraw> device(IGDraw::Make(&painter, &client, false));
                ASSERT_TRUE(device);
                device->FitExtents(&box);
                DrawModel(file, device.get(), false);
            }
            file->Release();
            SetDeviceFileAccess(saved);
            g_font->Release();
            DgnTkEnd();

            long ink = 0;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    ink += image.pixel(x, y) != qRgb(0, 0, 0);
            EXPECT_GT(ink, 1000) << sample << " " << name;
            image.save(dir + QLatin1Char('/') + QString::fromLatin1(sample).section(QLatin1Char('/'), -1) +
                       QLatin1Char('_') +
                       QString::fromLatin1(name).section(QLatin1Char('.'), 0, 0).toLower() +
                       QStringLiteral(".png"));
        }
    }
}

} // namespace
