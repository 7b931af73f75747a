// Shared by the drawing tests: a small test page, a store of catalogue rows of our own, a profile and
// drawing options of the test's own, a file opened in a drawing window, the measures of painted pictures
// and their comparison with reference images.
#pragma once

#include "drawing/draw_options.h"
#include "drawing/drawing_source.h"
#include "drawing/pel_draw_doc.h"
#include "drawing/pel_draw_window.h"
#include "drawing/vector_library.h"
#include "platform/message_box.h"
#include "tools/ppencode/pp_encoder.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace drawtest {

// A line drawing on white: frame, circles, leader lines and blocks, thin and thick strokes.
inline QImage TestPage(int width, int height) {
    QImage page(width, height, QImage::Format_Grayscale8);
    page.fill(255);
    QPainter p(&page);
    p.setPen(QPen(Qt::black, std::max(1, width / 200)));
    p.drawRect(width / 40, height / 40, width - width / 20, height - height / 20);
    for (int i = 0; i < 5; ++i) {
        const int r = height / 12 + i * height / 40;
        p.drawEllipse(QPoint(width / 3, height / 2), r, r);
    }
    p.setPen(QPen(Qt::black, 1));
    for (int i = 0; i < 12; ++i)
        p.drawLine(width / 2, height / 6 + i * height / 20, width - width / 8, height / 5 + i * height / 18);
    p.fillRect(QRect(width * 3 / 4, height * 2 / 3, width / 10, height / 8), Qt::black);
    p.end();
    return page;
}

inline QByteArray TestPagePp(int width, int height, int resolution = 300) {
    PpEncodeOptions o;
    o.resolution = resolution;
    return EncodePp(TestPage(width, height), o);
}

// Rows of our own in place of the catalogue tables.
class FakeStore : public DrawingStore {
public:
    bool Stores = true;
    DrawingRow Row;
    QByteArray Blob;
    QList<QByteArray> NoteItems;
    QString Code;

    bool StoresDrawings() const override { return Stores; }
    DrawingRow CurrentDrawingRow() override { return Row; }
    QByteArray DrawingBlob() override { return Blob; }
    QByteArray NoteItem(int index) override {
        return index >= 1 && index <= NoteItems.size() ? NoteItems[index - 1] : QByteArray();
    }
    QString NoteCode() override { return Code; }
};

// A profile in a folder of the test's own and the drawing options installed, for as long as it lives;
// a fixture derives from it so that both outlive the windows it makes.
class DrawProfile {
public:
    DrawProfile() {
        qputenv("PELMORA_PROFILE", dir.filePath(QStringLiteral("profile.ini")).toLocal8Bit());
        InstallDrawOptions(&options);
    }
    ~DrawProfile() {
        InstallDrawOptions(nullptr);
        qunsetenv("PELMORA_PROFILE");
    }
    DrawProfile(const DrawProfile &) = delete;
    DrawProfile &operator=(const DrawProfile &) = delete;

    QTemporaryDir dir;
    DrawOptionValues options;
};

// A drawing window of `size` showing what `store` holds.
inline std::unique_ptr<TPelDrawWindow> StoreWindow(FakeStore &store, QSize size,
                                                   TPelDrawWindow::Role role = {true, true, true, false}) {
    auto w = std::make_unique<TPelDrawWindow>(role);
    w->resize(size);
    w->SetDrawingStore(&store);
    return w;
}

// A file of the disk (no stored drawing) in a 640 x 480 drawing window with its document, as the
// viewer opens one; the boxes it shows are recorded.
class FileInDrawingWindow : public DrawProfile {
public:
    explicit FileInDrawingWindow(const QString &path) {
        store.Stores = false;
        window.resize(640, 480);
        window.SetDrawingStore(&store);
        doc.SetWindow(&window);
        window.SetDocument(&doc);
        window.SetDrawingPath(path);
    }

    FakeStore store;
    TPelDrawDoc doc;
    MessageBoxRecorder boxes;
    TPelDrawWindow window{TPelDrawWindow::Role{true, true, true, false}};
};

// A picture of `size` on white with what `paint` draws.
template <typename Paint> QImage OnWhite(QSize size, Paint &&paint) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    paint(p);
    return image;
}

// The whole window as it paints itself, on white.
inline QImage Rendered(TPelDrawWindow &w) {
    return OnWhite(w.size(), [&](QPainter &p) { w.render(p, w.rect()); });
}

// A vector drawing as its library paints it, on white.
inline QImage DrawnOnWhite(VectorLibrary &lib, QSize size) {
    return OnWhite(size, [&](QPainter &p) {
        QRect extent;
        lib.Draw(p, &extent, false);
    });
}

// How many pixels are darker than `below`.
inline int InkCount(const QImage &image, int below) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qGray(image.pixel(x, y)) < below;
    return n;
}

inline QString OutputDir() {
    const QString dir = QStringLiteral(PELMORA_BINARY_DIR) + "/test-output/drawing";
    QDir().mkpath(dir);
    return dir;
}

// Mean of the absolute grey differences of two pictures of the same size, 0 to 255.
inline double MeanDifference(const QImage &a, const QImage &b) {
    const QImage x = a.convertToFormat(QImage::Format_Grayscale8);
    const QImage y = b.convertToFormat(QImage::Format_Grayscale8);
    if (x.size() != y.size() || x.isNull())
        return 255;
    double sum = 0;
    for (int r = 0; r < x.height(); ++r) {
        const uchar *p = x.constScanLine(r), *q = y.constScanLine(r);
        for (int c = 0; c < x.width(); ++c)
            sum += std::abs(int(p[c]) - int(q[c]));
    }
    return sum / (double(x.width()) * x.height());
}

// Compares with the reference in tests/data/drawing (PELMORA_UPDATE_GOLDEN rewrites it); on failure
// the actual picture and a diff go to the output folder.
inline void ExpectMatchesGolden(const QImage &actual, const QString &name, double tolerance = 2.0) {
    const QString goldenPath = QStringLiteral(PELMORA_TEST_DATA) + "/drawing/" + name + ".png";
    if (qEnvironmentVariableIsSet("PELMORA_UPDATE_GOLDEN")) {
        ASSERT_TRUE(actual.convertToFormat(QImage::Format_Grayscale8).save(goldenPath));
        return;
    }
    const QImage golden(goldenPath);
    ASSERT_FALSE(golden.isNull()) << "missing reference " << goldenPath.toStdString();
    ASSERT_EQ(golden.size(), actual.size());
    const double mean = MeanDifference(actual, golden);
    if (mean > tolerance) {
        actual.save(OutputDir() + "/" + name + ".actual.png");
        QImage diff(actual.size(), QImage::Format_Grayscale8);
        const QImage a = actual.convertToFormat(QImage::Format_Grayscale8);
        const QImage g = golden.convertToFormat(QImage::Format_Grayscale8);
        for (int y = 0; y < diff.height(); ++y)
            for (int x = 0; x < diff.width(); ++x)
                diff.scanLine(y)[x] = uchar(255 - std::abs(a.constScanLine(y)[x] - g.constScanLine(y)[x]));
        diff.save(OutputDir() + "/" + name + ".diff.png");
    }
    EXPECT_LE(mean, tolerance) << name.toStdString() << " differs; see " << OutputDir().toStdString();
}

} // namespace drawtest
