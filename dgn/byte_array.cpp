/*
 * Keeps the bytes in one heap block that grows through realloc. Append, Insert and Extend first
 * ask ReserveMore for room, which goes through Reserve to Resize, and they count the new bytes
 * only once that has succeeded, so a refused growth leaves size and content as they were. Growth
 * may move the block, so a pointer from GetData holds only until the next growing or compacting
 * call.
 */
#include "dgn/byte_array.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace dgn {
namespace {

class CByteArray final : public IByteArray {
public:
    explicit CByteArray(unsigned step) : m_step(step ? step : 1024) {}
    ~CByteArray() override { std::free(m_data); }

    IByteArray *Clone() const override {
        auto *copy = new CByteArray(m_step);
        if (!copy->Resize(m_capacity) || !copy->Append(m_data, m_size)) {
            delete copy;
            return nullptr;
        }
        return copy;
    }

    quint8 At(unsigned index) const override { return m_data[index]; }

    bool Reserve(unsigned n) override {
        if (m_capacity >= n)
            return true;
        // Rounds up to whole steps with room to spare: at step 64, 100 gives 128, and 64 gives 128
        // too. The product is taken in 64 bits so that the test below can see it exceed an
        // unsigned.
        const quint64 wanted = quint64(m_step) * ((quint64(n) + m_step) / m_step);
        if (wanted > std::numeric_limits<unsigned>::max())
            return false;
        return Resize(unsigned(wanted));
    }

    bool ReserveMore(unsigned n) override {
        if (quint64(m_size) + n > std::numeric_limits<unsigned>::max())
            return false;
        return Reserve(m_size + n);
    }

    unsigned GetSize() const override { return m_size; }
    quint8 *GetData() override { return m_data; }
    const quint8 *GetData() const override { return m_data; }
    unsigned GetCapacity() const override { return m_capacity; }
    void Clear() override { m_size = 0; }

    void Compact() override { Resize(m_size ? m_size : 16); }

    bool Extend(unsigned n) override {
        if (!ReserveMore(n))
            return false;
        m_size += n;
        return true;
    }

    bool Append(const void *data, unsigned n) override {
        if (!ReserveMore(n))
            return false;
        if (n)
            std::memmove(m_data + m_size, data, n);
        m_size += n;
        return true;
    }

    bool Insert(const void *data, unsigned n, unsigned position) override {
        if (position > m_size || !ReserveMore(n))
            return false;
        if (n) {
            std::memmove(m_data + position + n, m_data + position, m_size - position);
            std::memcpy(m_data + position, data, n);
        }
        m_size += n;
        return true;
    }

    bool Remove(unsigned n, unsigned position) override {
        // With 10 bytes stored, Remove(5, 8) ends at 13, so the size is cut to 8 and the result is
        // false.
        const quint64 end = quint64(position) + n;
        if (end > m_size) {
            // The bytes from the position on are no longer wanted.
            if (position < m_size)
                m_size = position;
            return false;
        }
        std::memmove(m_data + position, m_data + end, m_size - end);
        m_size -= n;
        return true;
    }

    bool AssignAndCopy(IByteArray *target, const IByteArray *source) override {
        // Clearing would lose the bytes if the array were its own source. A null source leaves
        // this array empty.
        if (source != this) {
            Clear();
            if (source && !Append(source->GetData(), source->GetSize()))
                return false;
        }
        if (target && target != this) {
            target->Clear();
            return target->Append(m_data, m_size);
        }
        return true;
    }

    bool Resize(unsigned capacity) {
        // Capacity 0 still asks for one byte, since realloc with size 0 may free the block and
        // return null. On failure the old block stays in use.
        void *p = std::realloc(m_data, capacity ? capacity : 1);
        if (!p)
            return false;
        m_data = static_cast<quint8 *>(p);
        m_capacity = capacity;
        return true;
    }

private:
    quint8 *m_data = nullptr;
    unsigned m_capacity = 0;
    unsigned m_step;
    unsigned m_size = 0;
};

} // namespace

IByteArray *IByteArray::Make(unsigned initialCapacity) {
    auto *a = new CByteArray(initialCapacity);
    if (!a->Resize(initialCapacity ? initialCapacity : 1024)) {
        delete a;
        return nullptr;
    }
    return a;
}

IByteArray *IByteArray::Make(const IByteArray *other) {
    return other ? other->Clone() : Make(0u);
}

} // namespace dgn
