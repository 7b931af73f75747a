/*
 * Keeps a vector of pointers addressed by number, which Set and Grow lengthen to a multiple of the
 * growth step and Get reads without growing. Clone copies the pointers, not what they point to.
 */
#include "dgn/id_index.h"

#include <algorithm>
#include <vector>

namespace dgn {
namespace {

class CIndex final : public IIndex {
public:
    CIndex(unsigned capacity, unsigned step) : m_step(step ? step : 1) {
        m_data.resize(std::min(capacity, MaxCapacity), nullptr);
    }

    IIndex *Clone() const override {
        auto *copy = new CIndex(0, m_step);
        copy->m_data = m_data;
        return copy;
    }

    void *Get(unsigned index) const override { return index < m_data.size() ? m_data[index] : nullptr; }

    bool Set(unsigned index, void *value) override {
        if (!Grow(index))
            return false;
        m_data[index] = value;
        return true;
    }

    bool Grow(unsigned index) override {
        if (index < m_data.size())
            return true;
        // Rounds up past the index, in 64 bits so that the sum cannot wrap: with a step of 4096,
        // index 5000 gives 8192, and so does 4095, which gets a whole step to spare.
        const quint64 wanted = quint64(m_step) * ((quint64(m_step) + index + 1) / m_step);
        if (index >= MaxCapacity || wanted > MaxCapacity + quint64(m_step))
            return false;
        m_data.resize(size_t(wanted), nullptr);
        return true;
    }

    unsigned GetCapacity() const override { return unsigned(m_data.size()); }

private:
    using quint64 = unsigned long long;
    std::vector<void *> m_data;
    unsigned m_step;
};

} // namespace

IIndex *IIndex::Make(unsigned capacity, unsigned growthStep) {
    return new CIndex(capacity, growthStep);
}

} // namespace dgn
