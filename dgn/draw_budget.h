// The budget of opening and painting one drawing, whatever its file says: the memory a reader
// may take from the sizes and counts in a file, and the work one open or one paint may do. Every
// reader checks a size a file decides against the memory before it allocates, and counts the work
// of every loop a file's numbers drive on a meter; a meter that runs out stops the loop, and the
// drawing shows in part and says so. Checked in the reader's own process: a worker process would
// cost more to start than a page may take to show. Kept with the DGN library, the lowest reader
// that draws, so that its element streams and shared cells count on the same meter.
#pragma once

#include <atomic>
#include <cstdint>

namespace drawbudget {

// What a reader may hold of what a file decides (pictures, point lists, tables); the peak of a
// drawing's open and paint stays within twice this.
constexpr std::int64_t kMemoryBytes = 256LL * 1024 * 1024;

// The work of one open or one paint, in units of about 25 ns of a release build's time: a point
// mapped is one, a point of an antialiased line drawn 40, a pixel of such a line 4, a pixel filled
// or of a glyph 1. About a second of work.
constexpr std::int64_t kWorkUnits = 40'000'000;

// The work of a stroke of `points` points covering `pixels` pixels of the device (its length there).
constexpr std::int64_t StrokeWork(std::int64_t points, std::int64_t pixels) {
    return 40 * points + 4 * pixels;
}

// Whether `bytes`, decided by a file, fit the budget (negative sizes never do).
constexpr bool Fits(std::int64_t bytes) {
    return bytes >= 0 && bytes <= kMemoryBytes;
}

// Every unit the meters of this process let through: what a budget's test weighs, beside the
// processor time that a slower or busier machine stretches.
inline std::atomic<std::int64_t> TakenInProcess{0};

// A meter of work: each loop a file's numbers drive takes its units before the work; once the
// budget is spent the loop stops.
class WorkMeter {
public:
    explicit constexpr WorkMeter(std::int64_t units = kWorkUnits) : m_left(units) {}
    // False when `units` more are over the budget: that work is not done.
    bool Take(std::int64_t units) {
        if (units < 0 || units > m_left) {
            m_left = 0;
            m_cut = true;
            return false;
        }
        m_left -= units;
        TakenInProcess.fetch_add(units, std::memory_order_relaxed);
        return true;
    }
    // The work was cut: what was drawn or read is a part.
    constexpr bool Cut() const { return m_cut; }
    constexpr std::int64_t Left() const { return m_left; }

private:
    std::int64_t m_left;
    bool m_cut = false;
};

} // namespace drawbudget
