// Growable table from a number to a pointer: the element-id index of a design file.
#pragma once

namespace dgn {

class IIndex {
public:
    virtual ~IIndex() = default;

    // All entries null; a growth step of 0 counts as 1.
    static IIndex *Make(unsigned capacity, unsigned growthStep);

    virtual IIndex *Clone() const = 0;
    // The entry, or null for an index not below the capacity.
    virtual void *Get(unsigned index) const = 0;
    // Grows to include the index, then stores; false when the index is beyond the index's limit.
    virtual bool Set(unsigned index, void *value) = 0;
    virtual bool Grow(unsigned index) = 0;
    virtual unsigned GetCapacity() const = 0;

    // Indexes from here on are refused: ids read from files must not ask for gigabytes.
    static constexpr unsigned MaxCapacity = 1u << 21;

    IIndex(const IIndex &) = delete;
    IIndex &operator=(const IIndex &) = delete;

protected:
    IIndex() = default;
};

} // namespace dgn
