// The long value of a table: chunked reads never run past the value, writes grow it, and an
// empty value copies out as a single NUL.
#include "test_part_table.h"

namespace {

TEST(LongValue, ChunksStayInsideTheValue) {
    TTestPartTable t;
    QByteArray fifty(50, '\0');
    for (int i = 0; i < 50; ++i)
        fifty[i] = char('A' + i % 26);
    t.WriteLongChunk(5, 0, 50, fifty.constData());
    ASSERT_EQ(t.GetLongSize(5), 50);

    struct Case {
        qint64 offset, count, copied;
    };
    const Case cases[] = {{10, 100, 40}, {0, 50, 50}, {49, 5, 1}, {50, 5, 0}, {-1, 5, 0}, {60, 5, 0}};
    for (const Case &c : cases) {
        QByteArray dest(128, '#');
        qint64 copied = -1;
        EXPECT_EQ(t.ReadLongChunk(5, c.offset, c.count, dest.data(), &copied), 1);
        EXPECT_EQ(copied, c.copied) << c.offset << "+" << c.count;
        if (c.copied > 0) {
            EXPECT_EQ(dest.left(c.copied), fifty.mid(c.offset, c.copied));
        }
        EXPECT_EQ(dest[c.copied], '#'); // nothing written past the copied bytes
    }
}

TEST(LongValue, WritesGrowTheValue) {
    TTestPartTable t;
    t.WriteLongChunk(5, 0, 6, "abcdef");
    t.WriteLongChunk(5, 8, 4, "WXYZ");
    EXPECT_EQ(t.LongValue(), QByteArray("abcdef\0\0WXYZ", 12));
    t.WriteLongChunk(5, 1, 2, "..");
    EXPECT_EQ(t.LongValue().left(4), QByteArray("a..d"));
    EXPECT_EQ(t.GetLongSize(5), 12);
}

TEST(LongValue, EmptyValueCopiesOneNul) {
    TTestPartTable t;
    char dest[2] = {'x', 'y'};
    EXPECT_EQ(t.CopyLongData(5, 0, 2, dest), 1);
    EXPECT_EQ(dest[0], '\0');
    EXPECT_EQ(dest[1], 'y');
    EXPECT_EQ(t.WriteLongFromBuffer(5, nullptr), 0); // no buffer and no block
}

} // namespace
