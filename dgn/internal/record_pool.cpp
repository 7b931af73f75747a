#include "dgn/internal/record_pool.h"

#include "dgn/internal/record_impl.h"

#include <atomic>
#include <cstdint>
#include <new>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define PELMORA_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define PELMORA_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define PELMORA_POISON(p, n) ((void)(p), (void)(n))
#define PELMORA_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace dgn::pool {
namespace {

constexpr std::size_t kAlign = alignof(std::max_align_t);
constexpr std::size_t kBlockSize = 64 * 1024 - 64; // stays below the heap's mapping threshold
constexpr std::size_t kLargest = 4096;             // bigger pieces go to the heap on their own
constexpr std::size_t kSpareBlocks = 256;          // empty blocks kept for reuse (16 MB)

// While pieces are carved from a block, `live` holds kCarving less the pieces freed and `carved` counts
// the pieces made (under the arena's lock, so without an atomic step per piece). Taken off the arena,
// the block drops kCarving less `carved`: `live` is then the pieces still in use.
constexpr std::size_t kCarving = std::size_t(1) << 48;

struct alignas(kAlign) Block {
    std::atomic<std::size_t> live{kCarving};
    std::size_t carved = 0;
    Block *nextSpare = nullptr;
};

// Every piece is preceded by its block, or null when it came from the heap alone.
struct alignas(kAlign) Prefix {
    Block *block;
    std::size_t size;
};

constexpr std::size_t RoundUp(std::size_t n) {
    return (n + kAlign - 1) & ~(kAlign - 1);
}

// The block being carved; plain data so that it is usable until the very end of the process.
struct Arena {
    std::atomic_flag busy = ATOMIC_FLAG_INIT;
    Block *block = nullptr;
    char *next = nullptr;
    char *end = nullptr;
    Block *spare = nullptr;
    std::size_t spareCount = 0;
};

constinit Arena g_arena;
constinit std::atomic<std::size_t> g_blocks{0};

void Lock() noexcept {
    while (g_arena.busy.test_and_set(std::memory_order_acquire))
        std::this_thread::yield();
}

void Unlock() noexcept {
    g_arena.busy.clear(std::memory_order_release);
}

// Taken only when the toolkit is thread-safe; otherwise records are made and freed by one thread.
class SpinLock {
public:
    SpinLock() : m_locked(ToolkitThreadSafe()) {
        if (m_locked)
            Lock();
    }
    ~SpinLock() {
        if (m_locked)
            Unlock();
    }
    SpinLock(const SpinLock &) = delete;
    SpinLock &operator=(const SpinLock &) = delete;

private:
    bool m_locked;
};

// Takes `count` off the block's live pieces. An empty block is kept for reuse while few are kept,
// so that a file read again soon does not fault its pages in anew.
void Release(Block *block, std::size_t count, bool locked) noexcept {
    const bool shared = ToolkitThreadSafe();
    std::size_t left;
    if (shared) {
        left = block->live.fetch_sub(count, std::memory_order_acq_rel) - count;
    } else {
        // One thread only, as for the record list: no locked instruction.
        left = block->live.load(std::memory_order_relaxed) - count;
        block->live.store(left, std::memory_order_relaxed);
    }
    if (left != 0)
        return;
    locked = locked || !shared;
    PELMORA_POISON(block + 1, kBlockSize - sizeof(Block));
    if (!locked)
        Lock();
    const bool kept = g_arena.spareCount < kSpareBlocks;
    if (kept) {
        block->nextSpare = g_arena.spare;
        g_arena.spare = block;
        ++g_arena.spareCount;
    }
    if (!locked)
        Unlock();
    if (kept)
        return;
    block->~Block();
    ::operator delete(static_cast<void *>(block));
    g_blocks.fetch_sub(1, std::memory_order_relaxed);
}

// A spare block or a new one, with the arena's count on it; the arena is locked.
Block *TakeBlock() {
    if (Block *block = g_arena.spare) {
        g_arena.spare = block->nextSpare;
        --g_arena.spareCount;
        block->nextSpare = nullptr;
        block->carved = 0;
        block->live.store(kCarving, std::memory_order_relaxed);
        return block;
    }
    Block *block = new (::operator new(kBlockSize)) Block;
    g_blocks.fetch_add(1, std::memory_order_relaxed);
    PELMORA_POISON(block + 1, kBlockSize - sizeof(Block));
    return block;
}

} // namespace

void *Allocate(std::size_t size) {
    const std::size_t need = sizeof(Prefix) + RoundUp(size == 0 ? 1 : size);
    if (need > kLargest) {
        auto *prefix = static_cast<Prefix *>(::operator new(need));
        prefix->block = nullptr;
        prefix->size = need;
        return prefix + 1;
    }
    Prefix *prefix;
    {
        SpinLock lock;
        if (!g_arena.block || std::size_t(g_arena.end - g_arena.next) < need) {
            Block *old = g_arena.block;
            g_arena.block = TakeBlock();
            g_arena.next = reinterpret_cast<char *>(g_arena.block + 1);
            g_arena.end = reinterpret_cast<char *>(g_arena.block) + kBlockSize;
            if (old)
                Release(old, kCarving - old->carved, true);
        }
        prefix = reinterpret_cast<Prefix *>(g_arena.next);
        g_arena.next += need;
        ++g_arena.block->carved;
        PELMORA_UNPOISON(prefix, need);
        prefix->block = g_arena.block;
        prefix->size = need;
    }
    return prefix + 1;
}

void Free(void *p) noexcept {
    if (!p)
        return;
    Prefix *prefix = static_cast<Prefix *>(p) - 1;
    Block *block = prefix->block;
    if (!block) {
        ::operator delete(static_cast<void *>(prefix));
        return;
    }
    PELMORA_POISON(prefix, prefix->size);
    Release(block, 1, false);
}

std::size_t LiveBlocks() {
    return g_blocks.load(std::memory_order_relaxed);
}

} // namespace dgn::pool
