// The compiled string table: every text of res/strings/*.txt, sorted by number.
#pragma once

#include <span>

struct StringTableEntry {
    int id;
    const char *text; // UTF-8, zero-terminated
};

// Sorted by id, no id twice (the build refuses duplicates).
std::span<const StringTableEntry> StringTableEntries();
