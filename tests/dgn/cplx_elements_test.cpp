// Dimensions, multilines and B-spline curves of the sample files: how many there are, what
// they draw, and that writing them as version 8 gives back the same records.
#include "dgn/dgn.h"
#include "dgn/internal/cplx_impl.h"
#include "dgnfile_helpers.h"
#include "elem_recording_device.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace dgn;

namespace {

// Opens sample design files, picks out their dimension, multiline and B-spline records, and checks
// how many there are, how they draw and whether they survive a write. ForEachOurs walks a file's
// record chain, IsOurs filters it, and Signature turns an element into text that can be compared
// after its file is gone. Toolkit starts the library before a test and ends it afterwards, so a
// test releases its files before it returns. The last test builds a raster by hand instead and
// checks which pixels its runs paint.
const QString kOutside = QStringLiteral(PELMORA_OUTSIDE_DATA);

// The poles, knots and weights of a curve are records of their own in the chain, so they are
// accepted beside the curve itself. A null pointer matches none of the casts and gives false.
bool IsOurs(CRecord *r) {
    return dynamic_cast<CDim<2> *>(r) || dynamic_cast<CDim<3> *>(r) || dynamic_cast<CMLine *>(r) ||
           dynamic_cast<CBSpline *>(r) || dynamic_cast<CBSplinePoles<2> *>(r) ||
           dynamic_cast<CBSplinePoles<3> *>(r) || dynamic_cast<CBSplineKnots *>(r) ||
           dynamic_cast<CBSplineWeights *>(r);
}

// The walk starts after the head and stops at the head's end marker or at a null link. The next
// link is read after f returns, so f must leave the current record alive and in the chain. The
// static_cast relies on the classes accepted by IsOurs being elements; a class added there must be
// one too.
template <typename F> void ForEachOurs(IDgnFile *file, F f) {
    CRecord *head = file->GetImpl();
    for (CRecord *r = head->NextRecord(); r && r != head->EndMarker(); r = r->NextRecord())
        if (IsOurs(r))
            f(static_cast<CElement *>(r));
}

// What must survive a write: the dump without the flags, and the class's own data.
std::string Signature(CElement *e) {
    std::string text = dgntest::DumpWithoutFlags(e);
    // Raw bytes become hex with a line break after each block, so a difference in one byte shows
    // up as a difference in the text.
    auto bytes = [&text](const void *data, std::size_t n) {
        text += QByteArray(static_cast<const char *>(data), qsizetype(n)).toHex().toStdString() + "\n";
    };
    // Elements that match neither branch, such as 3D dimensions and B-spline records, are compared
    // by their dump alone.
    if (auto *d = dynamic_cast<CDim<2> *>(e)) {
        bytes(&d->m_dim, sizeof d->m_dim);
        // The array holds 48 bytes a point, so 3 points add 144 bytes to the signature. The
        // literal has to follow the size of the stored point if that changes.
        bytes(d->m_points->GetData(), 48 * std::size_t(d->m_points->GetCount()));
        bytes(d->m_extra->GetData(), d->m_extra->GetCount());
    } else if (auto *m = dynamic_cast<CMLine *>(e)) {
        // Nodes are taken at 40 bytes and lines at 32, so 2 nodes and 3 lines give 80 and 96
        // bytes.
        bytes(m->m_nodes->GetData(), 40 * std::size_t(m->m_nodes->GetCount()));
        bytes(m->m_lines->GetData(), 32 * std::size_t(m->m_lines->GetCount()));
    }
    return text;
}

// Signatures come out in chain order, which lets two files be compared index by index; a reordered
// copy would not match.
std::vector<std::string> Signatures(IDgnFile *file) {
    std::vector<std::string> out;
    ForEachOurs(file, [&out](CElement *e) { out.push_back(Signature(e)); });
    return out;
}

class Toolkit : public ::testing::Test {
protected:
    void SetUp() override { DgnTkInit(97, false); }
    void TearDown() override { DgnTkEnd(); }
};

// The maps are compared whole, so a type that is missing from the expected map fails the test just
// as a wrong count does. Sample.dgn, for example, must give 2 + 2 + 2 + 328 = 334 elements over
// four types.
struct CountCase {
    const char *file;
    std::map<int, int> counts; // record type -> elements of our classes
};

class SampleCounts : public Toolkit, public ::testing::WithParamInterface<CountCase> {};

// The dimension count of tag.dgn is GDAL's reading; the others are those of the files' dumps.
TEST_P(SampleCounts, EveryRecordOfOurTypesGetsItsClass) {
    IDgnFile *file = IDgnFile::Make();
    ASSERT_TRUE(file->Open(kOutside + "/" + GetParam().file));
    std::map<int, int> counts;
    ForEachOurs(file, [&counts](CElement *e) { ++counts[int(e->GetType())]; });
    file->Release();
    EXPECT_EQ(counts, GetParam().counts);
}

INSTANTIATE_TEST_SUITE_P(
    Files, SampleCounts,
    ::testing::Values(CountCase{"dgn7/tag.dgn", {{33, 2}}}, CountCase{"dgn7/knot_oob.dgn", {{26, 1}}},
                      CountCase{"dgn8/dim_center.dgn", {{33, 1}}}, CountCase{"dgn8/leader.dgn", {{33, 1}}},
                      CountCase{"dgn8/Sample.dgn", {{21, 2}, {26, 2}, {27, 2}, {33, 328}}},
                      CountCase{"dgn8/test_dgnv8.dgn", {{21, 2}, {27, 2}, {36, 1}}}));

class WriteBack : public Toolkit, public ::testing::WithParamInterface<const char *> {};

// The original is released before the copy is opened, so just the signature strings link the two
// halves and no state in memory can hide a loss in the file.
TEST_P(WriteBack, WrittenAsVersion8ReadsBackTheSameRecords) {
    QTemporaryDir dir;
    const QString copy = dir.filePath("copy.dgn");
    std::vector<std::string> before, after;
    {
        IDgnFile *file = IDgnFile::Make();
        ASSERT_TRUE(file->Open(kOutside + "/" + GetParam()));
        before = Signatures(file);
        ASSERT_TRUE(file->SaveAs(copy));
        file->Release();
    }
    {
        IDgnFile *file = IDgnFile::Make();
        ASSERT_TRUE(file->Open(copy));
        after = Signatures(file);
        file->Release();
    }
    // Without this check a file that yields no records would pass, since two empty lists are
    // equal. The size check that follows keeps after[i] within range in the loop.
    ASSERT_FALSE(before.empty());
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i)
        ASSERT_EQ(after[i], before[i]) << "element " << i;
}

INSTANTIATE_TEST_SUITE_P(Files, WriteBack,
                         ::testing::Values("dgn7/tag.dgn", "dgn8/dim_center.dgn", "dgn8/leader.dgn",
                                           "dgn8/Sample.dgn", "dgn8/test_dgnv8.dgn"));

// A version 8 record read and written keeps the sizes it was stored with.
TEST_F(Toolkit, Version8RecordsKeepTheirStoredSizes) {
    for (const char *name : {"dgn8/Sample.dgn", "dgn8/test_dgnv8.dgn", "dgn8/dim_center.dgn"}) {
        IDgnFile *file = IDgnFile::Make();
        ASSERT_TRUE(file->Open(kOutside + "/" + name));
        int checked = 0;
        ForEachOurs(file, [&](CElement *e) {
            // Both values are saved before the write, because they are compared with what the
            // element holds after WriteV8.
            const qint32 words = e->m_words, attr = e->m_attrOffset;
            // A negative word count is taken as 0, and 4096 spare bytes leave room for a record
            // that grows, so growth shows as a failed comparison. For 100 words the buffer is 8 +
            // 200 + 4096 = 4304 bytes.
            std::vector<quint8> out(8 + 2 * std::size_t(words > 0 ? words : 0) + 4096);
            RawWriter w(out.data(), out.size());
            // A failed ASSERT leaves just the lambda, so the walk goes on with the next element
            // and this one is not counted in checked.
            ASSERT_TRUE(e->WriteV8(&w)) << name;
            EXPECT_EQ(e->m_attrOffset, attr) << name << " type " << e->GetType();
            EXPECT_EQ(e->m_words, words) << name << " type " << e->GetType();
            // The word count leaves out the first 4 bytes of the record: 100 words mean 204 bytes
            // written.
            EXPECT_EQ(w.pos - out.data(), 4 + 2 * qint64(e->m_words));
            ++checked;
        });
        file->Release();
        EXPECT_GT(checked, 0) << name;
    }
}

TEST_F(Toolkit, DimensionSizeCountsItsPointsAndExtraBytes) {
    IDgnFile *file = IDgnFile::Make();
    ASSERT_TRUE(file->Open(kOutside + "/dgn8/dim_center.dgn"));
    IDim2 *dim = IDim2::Make(file, 1, 0);
    auto *impl = static_cast<CDim<2> *>(dim->GetImpl());
    const DimPoint zero{};
    dim->GetPointArray()->Append(&zero, 1);
    dim->GetPointArray()->Append(&zero, 1);
    impl->Update();
    EXPECT_EQ(impl->m_attrOffset, 200);
    EXPECT_EQ(impl->m_dim.pointCount, 2);
    const quint8 extra[3] = {1, 2, 3};
    dim->GetExtraBytes()->Append(extra, 3);
    // Three extra bytes take two 16-bit words, the last half filled, so the offset moves from 200
    // to 202. Update runs after each change and before the sizes are read.
    impl->Update();
    EXPECT_EQ(impl->m_attrOffset, 202);
    file->Release();
}

// The B-spline curves of the version 8 sample are drawn as 16 segments a pole span.
TEST_F(Toolkit, BSplineCurvesStrokeSixteenSegmentsAPoleSpan) {
    IDgnFile *file = IDgnFile::Make();
    ASSERT_TRUE(file->Open(kOutside + "/dgn8/test_dgnv8.dgn"));
    int curves = 0;
    ForEachOurs(file, [&](CElement *e) {
        auto *curve = dynamic_cast<CBSpline *>(e);
        if (!curve)
            return;
        ElemRecordingDevice device;
        curve->Draw(nullptr, &device);
        ASSERT_EQ(device.calls.size(), 1u);
        // Searching with rfind from position 0 tests for a prefix. A curve of 5 poles must start
        // with "LineString 65@", from 16 * 4 + 1 points, and the "@" keeps 65 from matching a
        // longer number such as 650.
        EXPECT_EQ(
            device.calls[0].rfind("LineString " + std::to_string(16 * (curve->m_poleCount - 1) + 1) + "@", 0),
            0u)
            << device.calls[0];
        // Both sample curves are closed: the stroke ends where it starts.
        ASSERT_TRUE(curve->m_params & 0x100u);
        // A curve carries its evaluator in m_nurb3 or, failing that, in m_nurb2. Parameters 0 and
        // 1 are the two ends of the curve, and the comparison covers x and y.
        if (curve->m_nurb3) {
            GPOINT3 a, b;
            curve->m_nurb3->Evaluate(0, &a);
            curve->m_nurb3->Evaluate(1, &b);
            EXPECT_NEAR(a.x, b.x, 1e-6);
            EXPECT_NEAR(a.y, b.y, 1e-6);
        } else {
            ASSERT_TRUE(curve->m_nurb2);
            GPOINT2 a, b;
            curve->m_nurb2->Evaluate(0, &a);
            curve->m_nurb2->Evaluate(1, &b);
            EXPECT_NEAR(a.x, b.x, 1e-6);
            EXPECT_NEAR(a.y, b.y, 1e-6);
        }
        // Reached when the assertions above have passed, so a curve that fails one is also missing
        // from the final count of 2.
        ++curves;
    });
    file->Release();
    EXPECT_EQ(curves, 2);
}

// Every dimension of the samples draws: lines, and a value text or note but for centre marks.
TEST_F(Toolkit, SampleDimensionsDrawLinesAndTexts) {
    for (const char *name : {"dgn7/tag.dgn", "dgn8/Sample.dgn", "dgn8/dim_center.dgn", "dgn8/leader.dgn"}) {
        IDgnFile *file = IDgnFile::Make();
        ASSERT_TRUE(file->Open(kOutside + "/" + name));
        ForEachOurs(file, [&](CElement *e) {
            auto *dim = dynamic_cast<CDim<2> *>(e);
            if (!dim)
                return;
            ElemRecordingDevice device;
            dim->Draw(nullptr, &device);
            // The space added to the name makes the match exact: "Line" does not accept a
            // "LineString" call.
            const auto has = [&device](const std::string &call) {
                return std::any_of(device.calls.begin(), device.calls.end(),
                                   [&call](const std::string &c) { return c.rfind(call + " ", 0) == 0; });
            };
            EXPECT_TRUE(has("Line")) << name << " kind " << int(dim->m_dim.kind);
            // A note's text lies after a fixed prefix of its extra bytes; most notes keep none there.
            const bool noteText = dim->m_dim.kind == 53 && dim->m_extra->GetCount() > 21 &&
                                  static_cast<const char *>(dim->m_extra->GetData())[20] != 0;
            // Kind 19 needs no text, and kind 53 needs one just when its extra bytes hold it. The
            // count test in noteText comes before byte 20 is read, so short extra data is not
            // overrun.
            if (dim->m_dim.kind != 19 && (dim->m_dim.kind != 53 || noteText)) {
                EXPECT_TRUE(has("Text")) << name << " kind " << int(dim->m_dim.kind);
            }
        });
        file->Release();
    }
}

} // namespace

namespace {

// A run longer than a row wraps to the next; runs reaching outside the bitmap stop at its edge.
TEST_F(Toolkit, RasterRunsFillTheirRowsAndStayInsideTheBitmap) {
    IDgnFile *file = IDgnFile::Make();
    ASSERT_TRUE(file->Open(kOutside + "/dgn7/tag.dgn"));
    IRasterHdr *header = IRasterHdr::Make(file, 1, 0);
    *header->GetRasterFields() = RasterHdrFields{2u << 3, {0, 0}, 400, 3, 0, 0, 1.0, {0, 0, 0}, 0, 0};
    auto *impl = static_cast<CRasterHdr *>(header->GetImpl());
    struct Run {
        quint16 x, y;
        unsigned count;
    };
    // The bitmap is 400 by 3. The first run fills row 0 and, with its remaining 200 pixels,
    // columns 0 to 199 of row 1. The second has room for one pixel at (399, 2) and loses the other
    // 49. The last two start beyond the right edge and below the last row.
    for (const Run &r : {Run{0, 0, 600}, Run{399, 2, 50}, Run{1000, 1, 10}, Run{0, 9, 10}}) {
        auto *run = new CRasterData;
        run->SetFile(impl->File());
        run->m_raster.x = r.x;
        run->m_raster.y = r.y;
        std::vector<quint8> ones(r.count, 1);
        run->m_pixels->Append(ones.data(), r.count);
        impl->AddComponent(run);
    }
    IBitmap *bitmap = header->GetBitmap();
    ASSERT_TRUE(bitmap);
    // A one-pixel bitmap of the same format holds the expected colour, so the three bytes can be
    // compared without knowing their channel order.
    std::unique_ptr<IBitmap> reference(IBitmap::Make(1, 1, BMTYPE_RGB24));
    reference->SetPixel(0, 0, LookupColor(0)); // pixel byte 1 is colour index 0
    const auto painted = [&](int x, int y) {
        return std::memcmp(bitmap->PixelAddress(x, y), reference->PixelAddress(0, 0), 3) == 0;
    };
    EXPECT_TRUE(painted(399, 0));
    EXPECT_TRUE(painted(199, 1));
    EXPECT_FALSE(painted(200, 1));
    EXPECT_TRUE(painted(399, 2));

    header->GetRasterFields()->flags = 1u << 3;
    // The bitmap built earlier is cached in the header. Deleting it, clearing the pointer and
    // resetting the failure mark makes the next GetBitmap decide again from the changed flags.
    impl->m_bitmapFailed = false;
    delete impl->m_bitmap;
    impl->m_bitmap = nullptr;
    EXPECT_FALSE(header->GetBitmap()) << "only one colour index a pixel is drawn";
    impl->Update();
    EXPECT_EQ(impl->m_attrOffset, 84);
    file->Release();
}

} // namespace
