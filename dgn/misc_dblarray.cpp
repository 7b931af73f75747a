/*
 * Stores doubles in one heap block and counts them separately from the room reserved. Adding
 * values goes through ReserveMore to Reserve, which rounds the request up by the grow step and
 * leaves the reallocation to Alloc; a refused reservation changes neither the values nor the
 * count. The factory reserves room at once, so an array it hands out has a block from the start.
 * Pointers from GetAt go stale once a later call moves that block.
 */
#include "dgn/misc_dblarray.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace dgn {

namespace {

// A larger request can only come from a damaged count; it fails like a failed allocation.
constexpr unsigned MaxValues = 1u << 26;

class CDblArray final : public IDblArray {
public:
    explicit CDblArray(unsigned step) : step_(step ? step : 256) {}
    ~CDblArray() override { std::free(values_); }

    bool Alloc(unsigned capacity) {
        if (capacity > MaxValues)
            return false;
        // Capacity 0 still asks for one value, since realloc with size 0 may free the block. On
        // failure the old block stays valid.
        void *p = std::realloc(values_, sizeof(double) * (capacity ? capacity : 1));
        if (!p)
            return false;
        values_ = static_cast<double *>(p);
        capacity_ = capacity;
        return true;
    }

    IDblArray *Clone() override {
        auto *c = new (std::nothrow) CDblArray(step_);
        if (!c)
            return nullptr;
        if (!c->Alloc(capacity_)) {
            delete c;
            return nullptr;
        }
        if (count_)
            std::memcpy(c->values_, values_, sizeof(double) * count_);
        c->count_ = count_;
        return c;
    }
    // Get, Set and GetAt do not check the index; callers keep it below GetCount.
    double Get(unsigned index) override { return values_[index]; }
    void Set(unsigned index, double value) override { values_[index] = value; }
    double *GetAt(unsigned index) override { return values_ + index; }
    unsigned GetCount() override { return count_; }
    bool Reserve(unsigned n) override {
        if (capacity_ >= n)
            return true;
        if (n > MaxValues)
            return false;
        // The result is larger than n even at an exact multiple: with step 256, 255 gives 256 and
        // 256 gives 512.
        return Alloc((n / step_ + 1) * step_);
    }
    // Testing n first keeps count_ + n from wrapping, as neither part exceeds MaxValues.
    bool ReserveMore(unsigned n) override { return n <= MaxValues && Reserve(count_ + n); }
    void Clear() override { count_ = 0; }
    // The result can be ignored: a failed Alloc leaves the larger block in use.
    void Compact() override { Alloc(count_ ? count_ : 16); }
    // The added values are not initialised; the caller sets them.
    void Grow(unsigned n) override {
        if (ReserveMore(n))
            count_ += n;
    }
    bool Append(const double *values, unsigned n) override {
        if (!ReserveMore(n))
            return false;
        if (n)
            std::memcpy(values_ + count_, values, sizeof(double) * n);
        count_ += n;
        return true;
    }
    bool Insert(const double *values, unsigned n, unsigned index) override {
        if (index > count_ || !ReserveMore(n))
            return false;
        // The tail overlaps its new place, hence memmove; index == count_ moves nothing and
        // appends.
        std::memmove(values_ + index + n, values_ + index, sizeof(double) * (count_ - index));
        if (n)
            std::memcpy(values_ + index, values, sizeof(double) * n);
        count_ += n;
        return true;
    }
    bool Remove(unsigned n, unsigned index) override {
        if (index > count_ || n >= count_ - index)
            return false;
        std::memmove(values_ + index, values_ + index + n, sizeof(double) * (count_ - index - n));
        count_ -= n;
        return true;
    }
    IDblArray &Assign(IDblArray &other) override {
        // Clearing first would lose the values if both were the same array.
        if (&other != this) {
            Clear();
            Append(other.GetAt(0), other.GetCount());
        }
        return *this;
    }
    unsigned GetCapacity() override { return capacity_; }

private:
    double *values_ = nullptr;
    unsigned capacity_ = 0;
    unsigned step_;
    unsigned count_ = 0;
};

} // namespace

IDblArray *IDblArray::Make(unsigned growStep) {
    auto *a = new (std::nothrow) CDblArray(growStep);
    if (a && !a->Reserve(1)) {
        delete a;
        return nullptr;
    }
    return a;
}

IDblArray *IDblArray::Make() {
    return Make(256);
}

} // namespace dgn
