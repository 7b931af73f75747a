// Element streams and compressed streams of version 8 files: framing, the 2 MB split and the limits.
#include "dgn/internal/dgnfile_v8io.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>
#include <QtCore/QtEndian>

#include <cstring>
#include <memory>
#include <vector>

using namespace dgn;

namespace {

// A version 8 element of the given total size (even, at least 36) whose id is its index.
std::vector<quint8> MakeElement(unsigned size, quint32 id) {
    // The whole element is filled with the low byte of its id, then the head fields are laid over
    // it.
    std::vector<quint8> e(size, quint8(id));
    qToLittleEndian<quint16>(3, e.data() + 4);
    qToLittleEndian<quint16>(0x1000, e.data() + 6);
    // Lengths count 16-bit words and leave out the first 4 bytes: 40 bytes give (40 - 4) / 2 = 18.
    // The attribute offset at byte 12 gets the same value, so the element carries no linkages.
    qToLittleEndian<quint32>((size - 4) / 2, e.data() + 8);
    qToLittleEndian<quint32>((size - 4) / 2, e.data() + 12);
    qToLittleEndian<quint32>(id, e.data() + 20);
    return e;
}

// The first three 32-bit values of a stream's 16-byte head, as RoundTrip reads them back.
struct Written {
    int count;
    quint32 flag;
    quint32 number;
};

// RoundTrip reads the file it wrote twice: stream by stream for the heads, then through
// ReadElementStreams for the elements, so framing and contents are checked apart from each other.
class ElementStreams : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // Writes `elements` into storage "S" of a new file, then reads the heads and elements back.
    void RoundTrip(const std::vector<std::vector<quint8>> &elements, std::vector<Written> *heads,
                   std::vector<quint32> *ids) {
        const QString path = dir.filePath("s.dgn");
        {
            CV8Io io(CDgnStorage::CreateDgnStorage(path));
            ASSERT_TRUE(io.Storage() && io.AllocWriteBuffers());
            ASSERT_TRUE(io.Storage()->CreateSubStorage("S"));
            size_t next = 0;
            // The callback puts one element into dst and returns its length in bytes. Zero stands
            // for a record that adds nothing, -1 for the end and -2 for an element larger than the
            // room given.
            ASSERT_TRUE(io.WriteElementStreams([&](quint8 *dst, unsigned room) -> qint64 {
                if (next == elements.size())
                    return -1;
                const auto &e = elements[next++];
                if (e.empty())
                    return 0; // a record that writes nothing
                if (e.size() > room)
                    return -2;
                std::memcpy(dst, e.data(), e.size());
                return qint64(e.size());
            }));
            io.Storage()->CloseSubStorage();
        }
        CV8Io io(CDgnStorage::OpenDgnStorage(path, false));
        ASSERT_TRUE(io.Storage() && io.AllocReadBuffers());
        ASSERT_TRUE(io.Storage()->OpenSubStorage("S"));
        std::unique_ptr<IByteArray> stream(IByteArray::Make(0u));
        // Streams are named $1, $2 and so on, and the first name that cannot be read ends the
        // loop. The 16 bytes of the head are stored uncompressed, and ReadWithPrefix returns them
        // in front of the inflated rest.
        for (int n = 1; io.ReadWithPrefix(QString("$%1").arg(n), stream.get(), 16); ++n) {
            const quint8 *d = stream->GetData();
            heads->push_back({int(qFromLittleEndian<quint32>(d)), qFromLittleEndian<quint32>(d + 4),
                              qFromLittleEndian<quint32>(d + 8)});
            // The head repeats the element count at byte 12.
            EXPECT_EQ(qFromLittleEndian<quint32>(d + 12), qFromLittleEndian<quint32>(d));
        }
        // The length returned tells the reader where the next element starts.
        io.ReadElementStreams([&](const quint8 *e, unsigned available) {
            ids->push_back(qFromLittleEndian<quint32>(e + 20));
            return V8ElementSize(e, available);
        });
    }

    QTemporaryDir dir;
};

TEST_F(ElementStreams, ThreeMegabytesSplitIntoTwoStreams) {
    std::vector<std::vector<quint8>> elements;
    for (quint32 i = 0; i < 48; ++i)
        elements.push_back(MakeElement(65536, i));                // 3 MB
    elements.insert(elements.begin() + 5, std::vector<quint8>()); // not counted
    std::vector<Written> heads;
    std::vector<quint32> ids;
    RoundTrip(elements, &heads, &ids);
    ASSERT_EQ(heads.size(), 2u);
    // The first stream closes once its content passes 2 MB: after 33 elements of 64 KB.
    EXPECT_EQ(heads[0].count, 33);
    // The flag is 2 on a stream that another one follows and 3 on the last.
    EXPECT_EQ(heads[0].flag, 2u);
    EXPECT_EQ(heads[0].number, 1u);
    // 32 elements make exactly 2,097,152 bytes, which does not pass the limit, so a 33rd still
    // goes in and 48 - 33 = 15 are left.
    EXPECT_EQ(heads[1].count, 15);
    EXPECT_EQ(heads[1].flag, 3u);
    EXPECT_EQ(heads[1].number, 2u);
    ASSERT_EQ(ids.size(), 48u);
    for (quint32 i = 0; i < 48; ++i)
        EXPECT_EQ(ids[i], i);
}

TEST_F(ElementStreams, NothingWrittenWritesNoStream) {
    std::vector<Written> heads;
    std::vector<quint32> ids;
    // Both records return 0 from the callback, and not even a stream with an empty head may be
    // written.
    RoundTrip({{}, {}}, &heads, &ids);
    EXPECT_TRUE(heads.empty());
    EXPECT_TRUE(ids.empty());
}

TEST(ElementStreamParse, StopsAtTruncatedOrEmptyElements) {
    struct Case {
        const char *what;
        // The count claimed by the head. ParseElementStream returns this number even when it
        // delivers fewer elements.
        unsigned headCount;
        std::vector<unsigned> sizes; // element sizes; 0 writes a words field of -1
        unsigned cut;                // bytes cut from the end
        size_t delivered;
    } cases[] = {
        {"all", 3, {40, 40, 40}, 0, 3},
        {"count below the elements", 2, {40, 40, 40}, 0, 2},
        {"count above the elements", 9, {40, 40}, 0, 2},
        {"last element truncated", 3, {40, 40, 40}, 2, 2},
        {"negative words", 3, {40, 0, 40}, 0, 1},
        {"huge count", 0xFFFFFFF0u, {40}, 0, 1},
    };
    for (const auto &c : cases) {
        std::vector<quint8> s(16, 0);
        qToLittleEndian<quint32>(c.headCount, s.data());
        // Size 0 still builds an element of 40 bytes, so that only its length field is bad and not
        // the space it takes.
        for (unsigned size : c.sizes) {
            auto e = MakeElement(size ? size : 40, 1);
            if (!size)
                qToLittleEndian<quint32>(0xFFFFFFFFu, e.data() + 8);
            s.insert(s.end(), e.begin(), e.end());
        }
        // With three elements of 40 bytes the stream has 16 + 120 = 136 bytes. Cutting 2 leaves 38
        // for the last element, which must then not be delivered.
        s.erase(s.end() - c.cut, s.end());
        size_t delivered = 0;
        // Delivery ends at the head's count or at the first element that is not whole, whichever
        // comes first. A count of 0xFFFFFFF0 over one element therefore gives one call.
        const unsigned count =
            CV8Io::ParseElementStream(s.data(), unsigned(s.size()), [&](const quint8 *e, unsigned a) {
                ++delivered;
                // The size given back must never pass the bytes available, or the parser would
                // step beyond the buffer.
                EXPECT_LE(V8ElementSize(e, a), a);
                return V8ElementSize(e, a);
            });
        EXPECT_EQ(count, c.headCount) << c.what;
        EXPECT_EQ(delivered, c.delivered) << c.what;
    }
    // The callback is empty in both calls below, so the parser has to finish without using it.
    EXPECT_EQ(CV8Io::ParseElementStream(nullptr, 0, {}), 0u);
    std::vector<quint8> head(16, 0xFF);
    // The head claims 0xFFFFFFFF elements, but with no data behind it the result is 0 and not the
    // claimed count.
    EXPECT_EQ(CV8Io::ParseElementStream(head.data(), 16, {}), 0u) << "a stream of only its head";
}

TEST_F(ElementStreams, MissingStreamEndsTheStorage) {
    const QString path = dir.filePath("gap.dgn");
    {
        CV8Io io(CDgnStorage::CreateDgnStorage(path));
        ASSERT_TRUE(io.AllocWriteBuffers());
        // $2 is left out. Reading stops at the gap without reaching $3, and that still counts as
        // success.
        for (int n : {1, 3}) {
            auto e = MakeElement(40, quint32(n));
            std::vector<quint8> s(16, 0);
            qToLittleEndian<quint32>(1, s.data());
            s.insert(s.end(), e.begin(), e.end());
            ASSERT_TRUE(io.WriteCompressed(QString("$%1").arg(n), s.data(), unsigned(s.size()), 16));
        }
    }
    CV8Io io(CDgnStorage::OpenDgnStorage(path, false));
    ASSERT_TRUE(io.AllocReadBuffers());
    std::vector<quint32> ids;
    EXPECT_TRUE(io.ReadElementStreams([&](const quint8 *e, unsigned a) {
        ids.push_back(qFromLittleEndian<quint32>(e + 20));
        return V8ElementSize(e, a);
    }));
    EXPECT_EQ(ids, std::vector<quint32>{1});
}

// Streams are inflated several at a time: their elements still come in stream order, and a stream that
// cannot be inflated ends them there, whether it is first in its batch or not.
TEST_F(ElementStreams, ManyStreamsInOrderUpToAnUnreadableOne) {
    // Streams are numbered from 1, so 0 breaks none of them and all 20 must arrive.
    for (int broken : {12, 17, 0}) {
        const QString path = dir.filePath(QString("many%1.dgn").arg(broken));
        {
            CV8Io io(CDgnStorage::CreateDgnStorage(path));
            ASSERT_TRUE(io.AllocWriteBuffers());
            for (int n = 1; n <= 20; ++n) {
                std::vector<quint8> s(16, 0);
                qToLittleEndian<quint32>(2, s.data());
                for (quint32 k = 0; k < 2; ++k) {
                    // Ids tell stream and place: stream 12 holds 120 and 121, so a wrong order
                    // shows in the list.
                    auto e = MakeElement(40, quint32(10 * n) + k);
                    s.insert(s.end(), e.begin(), e.end());
                }
                const QString name = QString("$%1").arg(n);
                // The unreadable stream is long enough for its 16 plain bytes, but the 16 behind
                // them are not compressed data.
                ASSERT_TRUE(n == broken ? io.WritePlain(name, "0123456789abcdefghijklmnopqrstuv", 32)
                                        : io.WriteCompressed(name, s.data(), unsigned(s.size()), 16));
            }
        }
        CV8Io io(CDgnStorage::OpenDgnStorage(path, false));
        ASSERT_TRUE(io.AllocReadBuffers());
        std::vector<quint32> ids, expected;
        io.ReadElementStreams([&](const quint8 *e, unsigned a) {
            ids.push_back(qFromLittleEndian<quint32>(e + 20));
            return V8ElementSize(e, a);
        });
        // The expected list ends before the broken stream: for 12 it holds streams 1 to 11, 22
        // ids.
        for (int n = 1; n <= 20 && n != broken; ++n)
            expected.insert(expected.end(), {quint32(10 * n), quint32(10 * n) + 1});
        EXPECT_EQ(ids, expected) << "stream " << broken << " unreadable";
    }
}

TEST_F(ElementStreams, CompressedStreamsAndTheirFailures) {
    const QString path = dir.filePath("z.dgn");
    std::vector<quint8> data(5000);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = quint8(i % 251);
    {
        CV8Io io(CDgnStorage::CreateDgnStorage(path));
        ASSERT_TRUE(io.AllocWriteBuffers());
        // The first 20 bytes are stored as they are and the other 4980 compressed. The length of
        // the plain part has to be given again, with the same value, when reading.
        ASSERT_TRUE(io.WriteCompressed("H", data.data(), unsigned(data.size()), 20));
        ASSERT_TRUE(io.WritePlain("Bad", "0123456789abcdefghijklmnopqrstuv", 32));
        ASSERT_TRUE(io.WritePlain("Short", "0123", 4));
        // With 10 bytes of data and 20 plain ones the compressed length, 10 - 20, would wrap
        // around in unsigned arithmetic.
        EXPECT_FALSE(io.WriteCompressed("X", data.data(), 10, 20)) << "more plain bytes than data";
    }
    CV8Io io(CDgnStorage::OpenDgnStorage(path, false));
    ASSERT_TRUE(io.AllocReadBuffers());
    std::unique_ptr<IByteArray> out(IByteArray::Make(0u));
    ASSERT_TRUE(io.ReadWithPrefix("H", out.get(), 20));
    ASSERT_EQ(out->GetSize(), data.size());
    EXPECT_EQ(std::memcmp(out->GetData(), data.data(), data.size()), 0);
    EXPECT_FALSE(io.ReadWithPrefix("Bad", out.get(), 20)) << "not zlib data";
    EXPECT_FALSE(io.ReadWithPrefix("Short", out.get(), 20)) << "shorter than its plain bytes";
    EXPECT_FALSE(io.ReadWithPrefix("Missing", out.get(), 20));
    // The same stream can be read whole when no plain part or compression is expected.
    ASSERT_TRUE(io.ReadPlain("Short", out.get()));
    EXPECT_EQ(out->GetSize(), 4u);
}

TEST(Inflate, RefusesDataBeyondItsLimit) {
    std::vector<quint8> big(100000, 7);
    std::unique_ptr<IByteArray> z(IByteArray::Make(0u));
    ASSERT_TRUE(CV8Io::Deflate(big.data(), unsigned(big.size()), z.get()));
    std::unique_ptr<IByteArray> out(IByteArray::Make(0u));
    // The limit is inclusive: 100000 bytes are refused at 99999 and accepted at 100000.
    EXPECT_FALSE(CV8Io::Inflate(z->GetData(), z->GetSize(), out.get(), 99999));
    // Drops whatever the refused call left behind, so the size below counts the second call alone.
    out->Clear();
    EXPECT_TRUE(CV8Io::Inflate(z->GetData(), z->GetSize(), out.get(), 100000));
    EXPECT_EQ(out->GetSize(), 100000u);
}

} // namespace
