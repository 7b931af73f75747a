// A shopping list made without an index opens and moves in entry order: the same part may stand on
// several lines, and moves, bookmarks and deletes must neither skip nor repeat them.
#include "data/tables/shop_list_table.h"
#include "data/working_db.h"
#include "data/write_transaction.h"
#include "platform/message_box.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <vector>

namespace {

class UnindexedList : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        ASSERT_EQ(CreateShoppingListDb("FREE", tmp.path(), 20, false), 1);
        list = std::make_unique<TShopListTable>(tmp.path());
        list->SetListName("FREE");
        ASSERT_NE(list->Open(0), 0) << boxes.texts().join('|').toStdString();
        // Entry order is not key order; the same part comes twice.
        WriteTransaction lines(*list);
        for (const auto &[factno, pcsno, qty] : std::vector<std::tuple<const char *, const char *, double>>{
                 {"F1", "100", 1}, {"F1", "100", 2}, {"", "", 3}, {"F0", "900", 4}}) {
            list->ClearRecord();
            list->FACTNO.SetText(factno);
            list->PCS_NO.SetText(pcsno);
            list->QTY.value = qty;
            ASSERT_TRUE(list->put_recappend()) << factno;
        }
        ASSERT_TRUE(lines.Commit()) << lines.Why().toStdString();
    }
    void TearDown() override {
        if (list)
            list->Close(0);
        list.reset();
    }

    // The quantities met from the first line forward, or from the last backward.
    std::vector<double> Walk(bool forward) {
        std::vector<double> seen;
        for (int ok = forward ? list->recfirst() : list->reclast(); ok;
             ok = forward ? list->recnext() : list->recprev()) {
            list->ReadRecord();
            seen.push_back(list->QTY.value);
            if (seen.size() > 10)
                break;
        }
        return seen;
    }

    QTemporaryDir tmp;
    MessageBoxRecorder boxes;
    std::unique_ptr<TShopListTable> list;
};

TEST_F(UnindexedList, WalksInEntryOrderBothWays) {
    EXPECT_EQ(Walk(true), (std::vector<double>{1, 2, 3, 4}));
    EXPECT_EQ(Walk(false), (std::vector<double>{4, 3, 2, 1}));
    // A turn in the middle continues from the current line.
    ASSERT_EQ(list->recfirst(), 1);
    ASSERT_EQ(list->recnext(), 1);
    ASSERT_EQ(list->recnext(), 1);
    ASSERT_EQ(list->recprev(), 1);
    list->ReadRecord();
    EXPECT_EQ(list->QTY.value, 2);
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
}

TEST_F(UnindexedList, BookmarksDeletesAndReopening) {
    ASSERT_EQ(list->recfirst(), 1);
    ASSERT_EQ(list->recnext(), 1);
    QVariant second;
    ASSERT_EQ(list->GetBookmark(nullptr, &second, nullptr), 1);
    ASSERT_EQ(list->reclast(), 1);
    ASSERT_EQ(list->gotorec(nullptr, &second, nullptr), 1);
    list->ReadRecord();
    EXPECT_EQ(list->QTY.value, 2) << "the bookmark names the second of the two equal lines";

    // Deleting it leaves the next line current.
    WriteTransaction deletion(*list);
    ASSERT_EQ(list->recdelete(), 1);
    ASSERT_TRUE(deletion.Commit()) << deletion.Why().toStdString();
    list->ReadRecord();
    EXPECT_EQ(list->QTY.value, 3);
    EXPECT_EQ(Walk(true), (std::vector<double>{1, 3, 4}));

    // In entry order a part number is found without an index.
    TabShopList = list.get();
    EXPECT_EQ(FindShopListItem("F9\t900", true), 1);
    EXPECT_EQ(list->FACTNO.Text(), "F0");
    EXPECT_EQ(FindShopListItem("F1\t100", false), 0) << "a keyed find has no index to seek";
    TabShopList = nullptr;

    list->Close(0);
    ASSERT_NE(list->Open(0), 0);
    EXPECT_EQ(Walk(true), (std::vector<double>{1, 3, 4}));
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
}

} // namespace
