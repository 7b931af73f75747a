// Storage for records, their facades and other small per-element buffers: carved one after another
// out of shared blocks, so that reading a file makes few heap calls and its records lie close together.
#pragma once

#include <cstddef>

namespace dgn::pool {

// Room for `size` bytes aligned for any type; never null (throws std::bad_alloc like operator new).
void *Allocate(std::size_t size);
// Gives back what Allocate returned; null is ignored. A block goes back to the heap with its last piece.
void Free(void *p) noexcept;

// Blocks taken from the heap and not yet given back; for tests.
std::size_t LiveBlocks();

} // namespace dgn::pool
