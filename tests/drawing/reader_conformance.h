// The suite every drawing reader passes: it recognises its own data and no other, opens it, has
// extents, renders like its reference, and survives damaged data (flipped bytes, truncations and
// the reader's own hostile cases) without a fault. A reader's test file names a SampleSource whose
// `make` fills the ReaderSample inside each test (files are never read while cases are listed) and
// instantiates the suite.
#pragma once

#include "drawing/drawing_reader.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace conformance {

struct ReaderSample {
    std::string name;
    int drawingType = 0;
    QByteArray data;
    QSizeF extents;
    // What the whole drawing should look like at this size (another road to the same picture).
    QImage reference;
    double tolerance = 12;            // mean grey difference allowed (null reference: none read)
    bool blank = false;               // the reference is white: nothing of the drawing shows
    std::vector<QByteArray> hostile;  // the reader's own damaged cases
    std::vector<QByteArray> ownHeads; // first bytes of other formats the same kind reads
};

inline QImage RenderWhole(DrawingReader &reader, QSize size) {
    QImage out(size, QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter p(&out);
    reader.Render(p, QRectF(QPointF(0, 0), reader.Extents()), QRectF(QPointF(0, 0), QSizeF(size)));
    return out;
}

inline double Mean(const QImage &a, const QImage &b) {
    const QImage x = a.convertToFormat(QImage::Format_Grayscale8),
                 y = b.convertToFormat(QImage::Format_Grayscale8);
    if (x.size() != y.size())
        return 255;
    double sum = 0;
    for (int r = 0; r < x.height(); ++r)
        for (int c = 0; c < x.width(); ++c)
            sum += std::abs(int(x.constScanLine(r)[c]) - int(y.constScanLine(r)[c]));
    return sum / (double(x.width()) * x.height());
}

// Every load result a reader may give.
inline bool KnownResult(int rc) {
    return rc == LoadOk || rc == LoadMissing || rc == LoadIncomplete || rc == LoadDamaged ||
           rc == LoadNoMemory || rc == LoadNoLibrary || rc == LoadCannotOpen;
}

// A case of the suite: its name when listed, and the reading of its files when run.
struct SampleSource {
    std::string name;
    std::function<ReaderSample()> make;
};

inline void PrintTo(const SampleSource &s, std::ostream *os) {
    *os << s.name;
}

inline std::string SampleName(const testing::TestParamInfo<SampleSource> &info) {
    std::string n = info.param.name;
    for (char &c : n)
        if (!isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return n;
}

class ReaderConformance : public testing::TestWithParam<SampleSource> {
protected:
    void SetUp() override {
        sample = GetParam().make();
        // A missing data file has failed the test, naming the file; nothing empty is decoded.
        ASSERT_FALSE(HasFailure()) << "the sample's data files are missing";
        ASSERT_FALSE(sample.data.isEmpty()) << "sample " << sample.name << " has no data";
    }
    std::unique_ptr<DrawingReader> Make() {
        const DrawingKind *kind = DrawingKindOfType(sample.drawingType);
        return kind ? kind->make() : nullptr;
    }
    const ReaderSample &Sample() const { return sample; }
    ReaderSample sample;
};

TEST_P(ReaderConformance, RecognisesItsOwnDataOnly) {
    Recognition how;
    const DrawingKind *kind = RecogniseDrawing(Sample().data.left(16), &how);
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(kind->drawingType, Sample().drawingType);
    EXPECT_EQ(how, Recognition::Ours);
    for (const char *other : {"\x00\x00\x00\x00", "%PDF", "\x0a\x05\x01\x08", "QQ\x01\x00"}) {
        const QByteArrayView head(other, 2);
        if (Sample().data.startsWith(head) ||
            std::any_of(Sample().ownHeads.begin(), Sample().ownHeads.end(),
                        [&](const QByteArray &own) { return head.startsWith(own); }))
            continue; // the kind's own magic
        const DrawingKind *k = RecogniseDrawing(QByteArrayView(other, 4));
        EXPECT_TRUE(k == nullptr || k->drawingType != Sample().drawingType) << "claims " << other;
    }
}

TEST_P(ReaderConformance, OpensWithItsExtents) {
    auto reader = Make();
    ASSERT_NE(reader, nullptr);
    ASSERT_EQ(reader->Open({Sample().data, {}}), LoadOk);
    EXPECT_EQ(reader->DrawingType(), Sample().drawingType);
    EXPECT_EQ(reader->Extents(), Sample().extents);
}

TEST_P(ReaderConformance, RendersLikeItsReference) {
    if (Sample().reference.isNull())
        GTEST_SKIP() << "no reference reading of " << Sample().name;
    auto reader = Make();
    ASSERT_NE(reader, nullptr);
    ASSERT_EQ(reader->Open({Sample().data, {}}), LoadOk);
    const QImage actual = RenderWhole(*reader, Sample().reference.size());
    const double mean = Mean(actual, Sample().reference);
    RecordProperty("mean_grey_difference", std::to_string(mean));
    if (mean > Sample().tolerance)
        actual.save(QString::fromStdString("/tmp/" + Sample().name + ".conformance.png"));
    EXPECT_LE(mean, Sample().tolerance);
    // A blank picture would pass a loose tolerance on a sparse drawing: some ink must be there.
    QImage white(actual.size(), QImage::Format_RGB32);
    white.fill(Qt::white);
    if (Sample().blank)
        EXPECT_EQ(Mean(actual, white), 0.0);
    else
        EXPECT_GT(Mean(actual, white), 0.5);
}

TEST_P(ReaderConformance, SurvivesDamagedData) {
    const QByteArray &good = Sample().data;
    std::vector<QByteArray> cases = Sample().hostile;
    std::mt19937 rng(1234);
    for (int i = 0; i < 200; ++i) {
        QByteArray bad = good;
        const int flips = 1 + int(rng() % 8);
        for (int f = 0; f < flips; ++f)
            bad[int(rng() % std::uint32_t(bad.size()))] ^= char(1 << (rng() % 8));
        cases.push_back(bad);
    }
    for (int cut : {0, 1, 2, 3, 10, 81, 82, 83, 100})
        cases.push_back(good.left(cut));
    for (int i = 1; i <= 40; ++i)
        cases.push_back(good.left(good.size() * i / 41));
    for (const QByteArray &bad : cases) {
        auto reader = Make();
        ASSERT_NE(reader, nullptr);
        const int rc = reader->Open({bad, {}});
        EXPECT_TRUE(KnownResult(rc)) << rc;
        if (rc == LoadOk)
            RenderWhole(*reader, QSize(64, 48)); // must not read outside the data
    }
}

} // namespace conformance
