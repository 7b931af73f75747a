// A drawing reads the same every time: every drawing file the tests keep (the outside files and our
// own) is opened and painted twice in this process and once more in a child process, and the three
// pictures are equal. A reader that reads memory it never set (a library's struct built with members
// unset) draws differently from run to run.
#include "drawing_test_support.h"

#include "drawing/drawing_reader.h"
#include "drawing/dxf/dxf_library.h"
#include "platform/message_box.h"
#include "tests/support/budget_child.h"
#include "tests/support/crafted_dxfs.h"
#include "tests/support/outside_files.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>

namespace {

const QSize kRepeatSize(320, 240);

// The drawing files under the test data, outside files first, in a fixed order; the notes beside them
// (readings of other programs, provenance, scripts) left out.
QStringList RepeatFiles() {
    QStringList files;
    for (const QString &root : {testfiles::OutsideDir(), testfiles::DataDir() + QStringLiteral("/drawing")}) {
        QStringList here;
        QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString suffix = QFileInfo(path).suffix().toLower();
            if (path.contains(QLatin1String("/LICENSES/")) ||
                QStringList{"txt", "md", "png", "csv", "py", "json"}.contains(suffix))
                continue;
            here << path;
        }
        here.sort();
        files += here;
    }
    return files;
}

// The file as the window opens it at fit, painted into a picture; a file refused is a picture of one
// pixel whose colour is its load result.
QImage RenderOnce(const QString &path) {
    MessageBoxRecorder boxes;
    QImage out(kRepeatSize, QImage::Format_RGB32);
    out.fill(Qt::white);
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("dxf") || suffix == QLatin1String("dwg")) {
        DxfLibrary library(false);
        QRect client(QPoint(0, 0), kRepeatSize);
        library.Action(0, &client, nullptr, 0);
        if (library.DwgOpen(path, nullptr, nullptr) == 0) {
            out = QImage(1, 1, QImage::Format_RGB32);
            out.fill(Qt::black);
            return out;
        }
        QPainter painter(&out);
        QRect extent;
        library.Draw(painter, &extent, false);
        return out;
    }
    const QByteArray bytes = testfiles::Read(path);
    const DrawingKind *kind = RecogniseDrawing(bytes.left(16));
    std::unique_ptr<DrawingReader> reader = kind ? kind->make() : nullptr;
    const int rc = reader ? reader->Open({bytes, path}) : LoadMissing;
    if (rc != LoadOk) {
        out = QImage(1, 1, QImage::Format_RGB32);
        out.fill(qRgb(rc, 0, 0));
        return out;
    }
    QPainter painter(&out);
    reader->Render(painter, QRectF(QPointF(0, 0), reader->Extents()),
                   QRectF(QPointF(0, 0), QSizeF(kRepeatSize)));
    return out;
}

QString PictureName(const QString &dir, int index) {
    return dir + QStringLiteral("/%1.png").arg(index);
}

// Run by the parent only: paints every file into the folder it is given.
TEST(ReaderRepeatChild, PaintsEveryFile) {
    const char *dir = std::getenv("PELMORA_REPEAT_DIR");
    if (!dir)
        GTEST_SKIP() << "run by ReaderRepeat in a child process";
    const QStringList files = RepeatFiles();
    for (int i = 0; i < files.size(); ++i)
        ASSERT_TRUE(RenderOnce(files[i]).save(PictureName(QString::fromLocal8Bit(dir), i)));
}

TEST(ReaderRepeat, EveryFilePaintsTheSameTwiceAndInAnotherProcess) {
    const QStringList files = RepeatFiles();
    ASSERT_GT(files.size(), 60) << "the outside files are missing";
    QTemporaryDir dir;
    // The child's new memory holds other bytes (glibc's and the sanitizer's allocators alike): a picture
    // that takes pixels a damaged file never writes from whatever memory held paints differently there.
    const char *asan = std::getenv("ASAN_OPTIONS");
    const testfiles::BudgetChild child = testfiles::RunBudgetChild(
        "ReaderRepeatChild.PaintsEveryFile",
        {"PELMORA_REPEAT_DIR=" + dir.path().toStdString(), "MALLOC_PERTURB_=165",
         std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : std::string()) +
             "malloc_fill_byte=165:max_malloc_fill_size=1073741824"},
        600, 600);
    ASSERT_TRUE(child.started);
    ASSERT_FALSE(child.hung);
    ASSERT_TRUE(WIFEXITED(child.status) && WEXITSTATUS(child.status) == 0) << "the child's paints failed";
    for (int i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i].toStdString());
        const QImage first = RenderOnce(files[i]), second = RenderOnce(files[i]);
        EXPECT_TRUE(first == second) << "painted differently the second time";
        QImage other(PictureName(dir.path(), i));
        EXPECT_TRUE(first == other.convertToFormat(first.format()))
            << "painted differently in another process";
        if (first != second || first != other.convertToFormat(first.format())) {
            first.save(PictureName(drawtest::OutputDir(), i));
            other.save(PictureName(drawtest::OutputDir(), -i - 1));
        }
    }
}

// An MTEXT at 45 degrees (group 50), read ten times: the same picture each time, the text rising at
// 45 degrees and within the drawing's extents.
TEST(ReaderRepeat, RotatedMTextIsTheSameTenTimesAt45Degrees) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mtext45.dxf"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(testfiles::DxfRotatedMText(45));
    f.close();
    const QImage first = RenderOnce(path);
    ASSERT_EQ(first.size(), kRepeatSize);
    for (int i = 1; i < 10; ++i)
        EXPECT_TRUE(RenderOnce(path) == first) << "reading " << i;
    // The ink's main axis, from the moments of its pixels (device y points down).
    double n = 0, sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    int edge = 0;
    for (int y = 0; y < first.height(); ++y)
        for (int x = 0; x < first.width(); ++x)
            if (qGray(first.pixel(x, y)) < 128) {
                n += 1;
                sx += x;
                sy += y;
                sxx += double(x) * x;
                syy += double(y) * y;
                sxy += double(x) * y;
                edge += x == 0 || y == 0 || x == first.width() - 1 || y == first.height() - 1;
            }
    ASSERT_GT(n, 100);
    const double cxx = sxx / n - sx / n * sx / n, cyy = syy / n - sy / n * sy / n,
                 cxy = sxy / n - sx / n * sy / n;
    const double degrees = -0.5 * std::atan2(2 * cxy, cxx - cyy) * 180 / M_PI;
    EXPECT_NEAR(degrees, 45, 5);
    // Measured as drawn: the text fits the view, none of it cut at its edges.
    EXPECT_EQ(edge, 0);
}

} // namespace
