// Memory tables: key order, the neighbour rules of deletion, seeks that compare the NUL padding,
// and the table's own bookmark slot.
#include "data/mem_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Exercises TMemTableSet through a small subclass that owns one key buffer and one data buffer and
// hands them over with SetLayout. Append fills the buffers and stores them as a row; Data reads
// the current row back into them, so it overwrites what a test has placed there. All walks forward
// through the rows and leaves the last one current.
class Remarks : public TMemTableSet {
public:
    explicit Remarks(int keyLen = 3) { SetLayout(keyLen, 8, key, data); }
    void Append(const char *k, const char *d) {
        std::memset(key, 0, sizeof key);
        std::memset(data, 0, sizeof data);
        // strncpy pads its range with NULs but leaves the last byte alone; the memset covers that
        // byte, so the buffers stay terminated. Data keeps at most 7 characters.
        std::strncpy(key, k, sizeof key - 1);
        std::strncpy(data, d, sizeof data - 1);
        put_recappend();
    }
    std::string Data() { return ReadRecord() ? std::string(data, strnlen(data, 8)) : std::string("<none>"); }
    std::vector<std::string> All() {
        std::vector<std::string> out;
        for (int ok = recfirst(); ok; ok = recnext())
            out.push_back(Data());
        return out;
    }
    char key[64] = {};
    char data[8] = {};
};

TEST(MemTable, RowsStayInKeyOrderAndEqualKeysKeepArrivalOrder) {
    Remarks t;
    t.Append("B", "b1");
    t.Append("A", "a1");
    t.Append("\xE9", "high"); // unsigned comparison puts it last
    t.Append("B", "b2");
    // Rows count from 1: A, B, B, then the high byte. The append just made stored the second B,
    // yet the first B at row 2 is current.
    EXPECT_EQ(t.CurrentRow(), 2); // the first row keyed B
    EXPECT_EQ(t.Data(), "b1");
    EXPECT_EQ(t.All(), (std::vector<std::string>{"a1", "b1", "b2", "high"}));
}

TEST(MemTable, MovesStopAtTheEndsAndKeepTheRow) {
    Remarks t;
    EXPECT_EQ(t.recfirst(), 0);
    EXPECT_TRUE(t.AtEnd());
    t.Append("A", "a");
    t.Append("B", "b");
    ASSERT_EQ(t.reclast(), 1);
    // A refused move returns 0 and sets the end flag, but the row stays current and readable.
    EXPECT_EQ(t.recnext(), 0);
    EXPECT_TRUE(t.AtEnd());
    EXPECT_EQ(t.Data(), "b");
    ASSERT_EQ(t.recfirst(), 1);
    EXPECT_EQ(t.recprev(), 0);
    EXPECT_EQ(t.Data(), "a");
}

// Rows to append, the row to delete counted from 1, the row current afterwards (0 for none) and
// the text it then reads.
struct DeleteCase {
    int rows;
    int deleteAt;
    int currentAfter;
    const char *readAfter;
};

class MemTableDelete : public ::testing::TestWithParam<DeleteCase> {};

TEST_P(MemTableDelete, CurrentMovesByTheNeighbourRule) {
    const DeleteCase c = GetParam();
    Remarks t;
    const char *keys[] = {"A", "B", "C"};
    for (int i = 0; i < c.rows; ++i)
        t.Append(keys[i], keys[i]);
    int dummy = c.deleteAt;
    ASSERT_EQ(t.gotorec(nullptr, nullptr, &dummy), 1);
    EXPECT_EQ(t.recdelete(), 1);
    EXPECT_EQ(t.RowCount(), c.rows - 1);
    EXPECT_EQ(t.CurrentRow(), c.currentAfter);
    EXPECT_EQ(t.Data(), c.readAfter);
}

// Deleting row 3 of 3 leaves no successor, so row 2 becomes current. Deleting row 1 or 2 keeps the
// number and the following row moves up into it: B for 1, C for 2.
INSTANTIATE_TEST_SUITE_P(Cases, MemTableDelete,
                         ::testing::Values(DeleteCase{3, 3, 2, "B"}, DeleteCase{3, 1, 1, "B"},
                                           DeleteCase{1, 1, 0, "<none>"}, DeleteCase{3, 2, 2, "C"}),
                         [](const auto &info) {
                             return "Rows" + std::to_string(info.param.rows) + "Delete" +
                                    std::to_string(info.param.deleteAt);
                         });

TEST(MemTable, SeekComparesTheWholePaddedKey) {
    Remarks t(3);
    t.Append("ABC", "abc");
    t.Append("AB", "ab");
    // With a key length of 3, AB is sought as A, B, NUL and so finds its own row rather than ABC.
    EXPECT_EQ(t.dbseek(QStringLiteral("AB"), 0, 0), 1);
    EXPECT_EQ(t.Data(), "ab");
    EXPECT_EQ(t.dbseek(QStringLiteral("ABC"), 0, 0), 1);
    EXPECT_EQ(t.Data(), "abc");
    // Too long: refused without moving.
    EXPECT_EQ(t.dbseek(QStringLiteral("ABCD"), 0, 0), 0);
    EXPECT_EQ(t.Data(), "abc");
    EXPECT_EQ(t.dbseek(QStringLiteral("X"), 0, 0), 0);
    EXPECT_EQ(t.Data(), "abc");
}

TEST(MemTable, SeekOfTwoLettersDoesNotMatchALongerKey) {
    Remarks t(3);
    t.Append("ABC", "abc");
    EXPECT_EQ(t.dbseek(QStringLiteral("AB"), 0, 0), 0);
}

TEST(MemTable, FailedSeekPreparesANewRowFromItsKey) {
    Remarks t(3);
    t.Append("A", "a");
    // The junk shows that preparing a new row clears the data as well as setting the key.
    std::strcpy(t.data, "junk");
    ASSERT_EQ(t.dbseek(QStringLiteral("Z"), 0, 0), 0);
    t.CopySearchBuffer();
    EXPECT_STREQ(t.key, "Z");
    EXPECT_EQ(std::string(t.data, 8), std::string(8, '\0'));
    std::strcpy(t.data, "z");
    t.recappend();
    EXPECT_EQ(t.All(), (std::vector<std::string>{"a", "z"}));
}

TEST(MemTable, BookmarksUseTheCallersHolderOrTheOwnSlot) {
    Remarks t;
    t.Append("A", "a");
    t.Append("B", "b");
    t.Append("C", "c");
    t.recfirst();
    t.recnext();
    ASSERT_EQ(t.GetBookmark(nullptr, nullptr, nullptr), 1);
    qint32 mine = 0;
    t.reclast();
    // A caller's holder leaves the table's own slot alone, so the slot still names B after C is
    // marked here.
    t.GetBookmark(nullptr, nullptr, &mine);
    t.recfirst();
    t.gotorec(nullptr, nullptr, nullptr);
    EXPECT_EQ(t.Data(), "b");
    t.gotorec(nullptr, nullptr, &mine);
    EXPECT_EQ(t.Data(), "c");
}

TEST(MemTable, UpdateWritesTheCurrentRowOnly) {
    Remarks t;
    // An empty table has no current row to write to, so the update returns 0.
    EXPECT_EQ(t.put_recupdate(), 0);
    t.Append("A", "a");
    std::strcpy(t.data, "new");
    EXPECT_EQ(t.put_recupdate(), 1);
    EXPECT_EQ(t.All(), (std::vector<std::string>{"new"}));
    EXPECT_EQ(t.Clone(0), nullptr);
}

} // namespace
