/*
 * Stores a table's search key, keeping its first 79 characters.
 */
#include "data/rec_table.h"

void TRecTable::StoreSearchKey(const QString &key) {
    searchKey = key.left(SearchKeyMax);
}
