// The built-in seeds: the compiled bytes are what the generator writes, and they inflate to the
// structure new files rely on.
#include "tools/dgnseeds/seed_builder.cpp"

#include "dgn/internal/dgnfile_v8io.h"
#include "dgn/internal/seed_data.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QtEndian>

#include <memory>

namespace {

// The library's own compress2 level 4.
QByteArray Compress(const QByteArray &bytes) {
    // The output starts empty, so what Deflate puts there is the whole result. A refusal gives
    // back an empty array, which cannot match a compiled seed and so fails the comparison.
    std::unique_ptr<dgn::IByteArray> out(dgn::IByteArray::Make(0u));
    if (!dgn::CV8Io::Deflate(reinterpret_cast<const quint8 *>(bytes.constData()), unsigned(bytes.size()),
                             out.get()))
        return {};
    return QByteArray(reinterpret_cast<const char *>(out->GetData()), int(out->GetSize()));
}

// The two sources are compared inside EXPECT_TRUE on purpose: EXPECT_EQ would print both byte
// arrays in full on a mismatch, where the one-line hint is enough.
TEST(Seeds, CompiledSourceIsTheGeneratorsOutput) {
    QFile f(PELMORA_TEST_DATA "/../../dgn/internal/seed_data.cpp");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll() == dgnseeds::GenerateSource(dgnseeds::BuildSeeds(), Compress))
        << "run tools/dgnseeds to regenerate dgn/internal/seed_data.cpp";
}

TEST(Seeds, HeaderAndElementStreamsHaveTheirStructure) {
    struct Case {
        const unsigned char *data;
        unsigned size;
        unsigned plain;
        unsigned inflated;
    } cases[] = {
        {dgn::seeds::Header2D, dgn::seeds::Header2DSize, 20, 1596},
        {dgn::seeds::Header3D, dgn::seeds::Header3DSize, 20, 1596},
        {dgn::seeds::Mf, dgn::seeds::MfSize, 0, 276},
        {dgn::seeds::ModelHeader2D, dgn::seeds::ModelHeader2DSize, 0, 4676},
        {dgn::seeds::ModelHeader3D, dgn::seeds::ModelHeader3DSize, 0, 4676},
    };
    // The first `plain` bytes of a seed are stored uncompressed and the rest is one deflated
    // block. Copying the plain part in front first makes the offsets below count from the start of
    // the whole stream.
    for (const auto &c : cases) {
        std::unique_ptr<dgn::IByteArray> out(dgn::IByteArray::Make(0u));
        out->Append(c.data, c.plain);
        ASSERT_TRUE(dgn::CV8Io::Inflate(c.data + c.plain, c.size - c.plain, out.get(), 1 << 20));
        EXPECT_EQ(out->GetSize(), c.inflated);
        // The inflated size picks the checks: 1596 is reached by the two file headers, 4676 by the
        // two model headers, and Mf with 276 gets the size check alone.
        if (c.inflated == 1596) {
            EXPECT_EQ(out->GetData()[0], 1);
            EXPECT_EQ(out->GetData()[2], 4);
            // The next free element id, at offset 316. It must agree with the first ids that the
            // NewFile cases of the version 8 tests expect: 95 in two dimensions, 152 in three.
            const quint32 next = qFromLittleEndian<quint32>(out->GetData() + 316);
            EXPECT_EQ(next, c.data == dgn::seeds::Header2D ? 95u : 152u);
        }
        if (c.inflated == 4676) {
            // The model header's element starts behind the first 4096 bytes, which leaves it 4676
            // - 4096 = 580 bytes.
            const quint8 *e = out->GetData() + 4096;
            EXPECT_EQ(qFromLittleEndian<quint16>(e + 4), 66);
            EXPECT_EQ(qFromLittleEndian<quint32>(e + 8), 288u);
            EXPECT_EQ(qFromLittleEndian<quint32>(e + 12), 248u);
            EXPECT_EQ(qFromLittleEndian<quint32>(e + 16), 32u);
            // Bit 0 of the word at offset 72 is the dimension flag: 1 in the 3D model header, 0 in
            // the 2D one.
            EXPECT_EQ(qFromLittleEndian<quint32>(e + 72) & 1, c.data == dgn::seeds::ModelHeader3D ? 1u : 0u);
        }
    }
}

} // namespace
