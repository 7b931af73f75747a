// Every SQLite connection a test process opens, the program's and the test's own, reads what a query
// leaves unordered backwards (PRAGMA reverse_unordered_selects): an order the file format allows and the
// engine may take on its own, so a query whose order a user sees or a reader counts on fails a test
// unless it says ORDER BY. The test programs' main function turns it on for every test.
#pragma once

namespace support {

// Called once by main before any test runs. PELMORA_TEST_INSERTION_ORDER=1 leaves every connection in
// the engine's own order (to compare run times, or to tell an order fault from another).
void ReverseUnorderedReads();

// Whether connections opened now read unordered rows backwards.
bool UnorderedReadsReversed();

// While it lives, connections opened read unordered rows in the engine's own order: for a test that
// needs the insertion order of a table the program never orders (connections opened before keep theirs).
class InsertionOrderReads {
public:
    InsertionOrderReads();
    ~InsertionOrderReads();
    InsertionOrderReads(const InsertionOrderReads &) = delete;
    InsertionOrderReads &operator=(const InsertionOrderReads &) = delete;
};

} // namespace support
