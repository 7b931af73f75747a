#include "tests/support/sqlite_order.h"

#include <sqlite3.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace support {

namespace {

std::atomic<bool> reversed{false};
std::atomic<int> kept{0};

int ReverseOnOpen(sqlite3 *db, const char **, const sqlite3_api_routines *) {
    if (reversed && kept == 0)
        sqlite3_exec(db, "PRAGMA reverse_unordered_selects = 1", nullptr, nullptr, nullptr);
    return SQLITE_OK;
}

} // namespace

void ReverseUnorderedReads() {
    const char *off = std::getenv("PELMORA_TEST_INSERTION_ORDER");
    if (off && std::strcmp(off, "1") == 0)
        return;
    // SQLite takes every entry point as void(void) and calls it with the connection.
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(&ReverseOnOpen));
    reversed = true;
}

bool UnorderedReadsReversed() {
    return reversed && kept == 0;
}

InsertionOrderReads::InsertionOrderReads() {
    // A count, so objects may overlap: with two alive the first to go leaves 1, and new
    // connections still keep the engine's order.
    ++kept;
}

InsertionOrderReads::~InsertionOrderReads() {
    --kept;
}

} // namespace support
