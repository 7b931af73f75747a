// Byte array and element index: growth rules, bounds and copies.
#include "dgn/byte_array.h"
#include "dgn/id_index.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

using namespace dgn;

namespace {

// Checks a growable byte array and a pointer index that grows on demand. The growth cases make an
// array with a given first capacity, append once and compare size and capacity. The later array
// tests edit short arrays of counting bytes, so a moved or lost byte shows by its value. The index
// tests set ids on both sides of the capacity edge and read them back, through a clone as well.
// Each array and index is held in a unique_ptr, as the caller has to delete what Make and Clone
// return.
std::vector<quint8> Bytes(const IByteArray &a) {
    return {a.GetData(), a.GetData() + a.GetSize()};
}

std::unique_ptr<IByteArray> Filled(unsigned n) {
    std::unique_ptr<IByteArray> a(IByteArray::Make(0u));
    for (unsigned i = 0; i < n; ++i) {
        const quint8 b = quint8(i);
        a->Append(&b, 1);
    }
    return a;
}

struct GrowthCase {
    unsigned initial;
    unsigned appended;
    unsigned capacity;
};

std::ostream &operator<<(std::ostream &os, const GrowthCase &c) {
    return os << "make " << c.initial << " append " << c.appended;
}

class ByteArrayGrowth : public ::testing::TestWithParam<GrowthCase> {};

TEST_P(ByteArrayGrowth, CapacityFollowsTheStep) {
    const auto c = GetParam();
    std::unique_ptr<IByteArray> a(IByteArray::Make(c.initial));
    // With nothing appended the vector is empty and its data() may be null, so Append has to
    // accept a zero length with such a pointer.
    std::vector<quint8> data(c.appended, 0x5A);
    ASSERT_TRUE(a->Append(data.data(), c.appended));
    EXPECT_EQ(a->GetSize(), c.appended);
    EXPECT_EQ(a->GetCapacity(), c.capacity);
}

// Capacity grows in whole steps of the first capacity, and 0 stands for a step of 1024. Made with
// 100, 250 bytes need three steps, 300; made with 64, the 65th byte opens a second step, 128.
INSTANTIATE_TEST_SUITE_P(Cases, ByteArrayGrowth,
                         ::testing::Values(GrowthCase{0, 0, 1024}, GrowthCase{0, 1024, 1024},
                                           GrowthCase{0, 1025, 2048}, GrowthCase{64, 65, 128},
                                           GrowthCase{64, 64, 64}, GrowthCase{100, 250, 300}));

TEST(ByteArray, InsertRemoveAndCompact) {
    auto a = Filled(10);
    const quint8 ins[3] = {0xA0, 0xA1, 0xA2};
    ASSERT_TRUE(a->Insert(ins, 3, 2));
    EXPECT_EQ(Bytes(*a), (std::vector<quint8>{0, 1, 0xA0, 0xA1, 0xA2, 2, 3, 4, 5, 6, 7, 8, 9}));
    // The size is 13 here, so 13 would still append and 14 is the first position refused.
    EXPECT_FALSE(a->Insert(ins, 1, 14)) << "a position past the end";

    // The count comes first, then the position: three bytes from position 2.
    ASSERT_TRUE(a->Remove(3, 2));
    EXPECT_EQ(Bytes(*a), (std::vector<quint8>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_TRUE(a->Remove(2, 8)) << "a range ending exactly at the end";
    EXPECT_EQ(a->GetSize(), 8u);
    // The size is 8. The call returns false, yet it still drops the bytes from position 6 on,
    // which leaves 6.
    EXPECT_FALSE(a->Remove(5, 6)) << "a range passing the end";
    EXPECT_EQ(a->GetSize(), 6u);
    // In 32 bits 0xFFFFFFFF + 1 wraps to 0, so a bounds check on the plain sum would let this
    // through.
    EXPECT_FALSE(a->Remove(0xFFFFFFFFu, 1)) << "count and position overflowing together";

    a->Compact();
    EXPECT_EQ(a->GetCapacity(), a->GetSize());
    a->Clear();
    // An empty array compacts to a capacity of 16, not 0.
    a->Compact();
    EXPECT_EQ(a->GetCapacity(), 16u);
}

TEST(ByteArray, ExtendCloneAndAssign) {
    auto a = Filled(5);
    ASSERT_TRUE(a->Extend(3));
    EXPECT_EQ(a->GetSize(), 8u);

    std::unique_ptr<IByteArray> clone(a->Clone());
    EXPECT_EQ(clone->GetCapacity(), a->GetCapacity());
    EXPECT_EQ(Bytes(*clone), Bytes(*a));
    clone->GetData()[0] = 99;
    EXPECT_EQ(a->At(0), 0) << "a clone owns its bytes";

    std::unique_ptr<IByteArray> copy(IByteArray::Make(a.get()));
    EXPECT_EQ(Bytes(*copy), Bytes(*a));

    auto source = Filled(3);
    std::unique_ptr<IByteArray> target(IByteArray::Make(4u));
    ASSERT_TRUE(a->AssignAndCopy(target.get(), source.get()));
    EXPECT_EQ(Bytes(*a), Bytes(*source));
    EXPECT_EQ(Bytes(*target), Bytes(*source));

    EXPECT_FALSE(a->Reserve(0xFFFFFFFFu)) << "a reservation that overflows the capacity";
    EXPECT_EQ(Bytes(*a), Bytes(*source));
}

TEST(ElementIndex, GrowsByItsStep) {
    std::unique_ptr<IIndex> index(IIndex::Make(65536, 4096));
    int a = 0, b = 0;
    EXPECT_EQ(index->GetCapacity(), 65536u);
    ASSERT_TRUE(index->Set(65535, &a));
    EXPECT_EQ(index->GetCapacity(), 65536u);
    // One id past the end adds one step: 65536 + 4096 = 69632.
    ASSERT_TRUE(index->Set(65536, &b));
    EXPECT_EQ(index->GetCapacity(), 69632u);
    EXPECT_EQ(index->Get(65535), &a);
    EXPECT_EQ(index->Get(65536), &b);
    EXPECT_EQ(index->Get(65537), nullptr);
    EXPECT_EQ(index->Get(1u << 30), nullptr);

    std::unique_ptr<IIndex> clone(index->Clone());
    index->Set(65536, nullptr);
    EXPECT_EQ(clone->Get(65536), &b);
    EXPECT_EQ(clone->GetCapacity(), 69632u);
}

TEST(ElementIndex, RefusesIdsThatWouldAskForGigabytes) {
    std::unique_ptr<IIndex> index(IIndex::Make(16, 4096));
    int a = 0;
    for (unsigned id : {0xFFFFFFF0u, 0x7FFFFFFFu, IIndex::MaxCapacity}) {
        EXPECT_FALSE(index->Set(id, &a)) << id;
        EXPECT_EQ(index->Get(id), nullptr);
    }
    EXPECT_LE(index->GetCapacity(), IIndex::MaxCapacity);
    EXPECT_TRUE(index->Set(IIndex::MaxCapacity - 1, &a));
    EXPECT_EQ(index->Get(IIndex::MaxCapacity - 1), &a);
}

} // namespace
