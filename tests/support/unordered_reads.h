// Reads of the open catalogue that leave their order to the back end get another order than the key's.
#pragma once

namespace support {

// While it lives, the open catalogue's connection reads a query without ORDER BY in another order than
// the key's: the server reads tables as they lie (no index scans: a row updated since stands last), SQLite
// reads backwards (every SQLite connection of a test already does, unless a test turned that off). Both
// are orders the back ends may take on their own.
class UnorderedReadsStandOut {
public:
    UnorderedReadsStandOut();
    ~UnorderedReadsStandOut();
    UnorderedReadsStandOut(const UnorderedReadsStandOut &) = delete;
    UnorderedReadsStandOut &operator=(const UnorderedReadsStandOut &) = delete;

private:
    void Set(bool on);
    bool server;
};

} // namespace support
