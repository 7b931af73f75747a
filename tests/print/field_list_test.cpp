// Field lists load their column set and write it back only when bound to the global options.
#include "print/field_list.h"

#include <gtest/gtest.h>

namespace {

TEST(FieldList, WritesBackOnlyWhenBoundToTheGlobalSet) {
    for (bool global : {true, false}) {
        ListColumnSet set;
        set.Count = 1;
        set.Entries[0] = FieldListEntry{6, 4, 100, 46105, 46125, 0};
        {
            TFieldList list(FieldListShoppingList, &set, global);
            ASSERT_EQ(list.Columns().Count, 1);
            EXPECT_EQ(list.Columns().Entries[0].Width, 100);
            list.Columns().Entries[0].Width = 55;
        }
        EXPECT_EQ(set.Entries[0].Width, global ? 55 : 100) << global;
    }
}

TEST(FieldList, DamagedCountIsBoundedAndEditNeedsOpenLists) {
    ListColumnSet set;
    set.Count = 1000;
    TFieldList list(FieldListPartsList, &set, false);
    EXPECT_EQ(list.Columns().Count, MaxListColumns);
    EXPECT_EQ(TFieldList::Edit(nullptr, FieldListPartsList), 0) << "no catalogue open";
    EXPECT_EQ(TFieldList::Edit(nullptr, 99), 0);
}

} // namespace
