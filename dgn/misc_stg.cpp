/*
 * Implements a byte string that keeps its length beside a zero-ended heap buffer, which is absent
 * until text or room is needed. Adding text ends in Insert, replacing it goes through Assign, and
 * both leave the buffer size to Reserve. The IStg variants unwrap the other string and call the
 * plain-text ones, and the case-blind tests share one comparison. Both Assign and Insert copy
 * their source first, so a string can be given its own text. Pointers into the text go stale when
 * the buffer is moved or cleared.
 */
#include "dgn/misc_stg.h"

#include <QFile>

#include <cstdlib>
#include <cstring>
#include <new>
#include <strings.h>

namespace dgn {

namespace {

// Bounds the sizes so that sums of length, count and terminator stay within unsigned.
constexpr unsigned MaxLength = 1u << 30;

// A missing text sorts before every present one, even an empty one, and two missing texts are
// equal; the C functions themselves must not get null.
int CompareNullable(const char *mine, const char *other, bool noCase) {
    if (!mine)
        return other ? -1 : 0;
    if (!other)
        return 1;
    return noCase ? strcasecmp(mine, other) : std::strcmp(mine, other);
}

class CStg final : public IStg {
public:
    explicit CStg(unsigned step) : step_(step) {}
    ~CStg() override { std::free(text_); }

    // Copies through Assign, so the clone ends at the first zero byte; it keeps the grow step but
    // not the spare room.
    IStg *Clone() override {
        auto *c = new (std::nothrow) CStg(step_);
        if (c && text_)
            c->Assign(text_);
        return c;
    }
    // Here n counts bytes including the terminator; the length is not changed.
    bool Reserve(unsigned n) override {
        if (capacity_ >= n && text_)
            return true;
        if (n > MaxLength)
            return false;
        unsigned cap = capacity_;
        // With a step the buffer grows in whole steps: from 0 with step 16, a request for 40 gives
        // 48. Step 0 takes exactly n.
        if (step_) {
            while (cap < n)
                cap += step_;
        } else {
            cap = n;
        }
        // Reserve(0) on a string without a buffer still needs a byte for the terminator written
        // below.
        if (cap == 0)
            cap = 1;
        void *p = std::realloc(text_, cap);
        if (!p)
            return false;
        // Only a new buffer needs this; realloc keeps the old text with its terminator.
        if (!text_)
            static_cast<char *>(p)[0] = 0;
        text_ = static_cast<char *>(p);
        capacity_ = cap;
        return true;
    }
    void AssignStg(IStg *other) override { Assign(other ? other->GetText() : nullptr); }
    unsigned Assign(const char *text) override {
        if (!text || !*text) {
            Clear();
            return 0;
        }
        // Copied before the old buffer goes: the text may lie inside it.
        const size_t n = std::strlen(text);
        // A text that is too long or cannot be copied leaves the old one in place, and its length
        // is returned.
        if (n >= MaxLength)
            return length_;
        char *copy = static_cast<char *>(std::malloc(n + 1));
        if (!copy)
            return length_;
        std::memcpy(copy, text, n + 1);
        // Dropping the buffer makes the capacity start again from 0, so a short text does not keep
        // the room of a long one.
        Clear();
        if (Reserve(static_cast<unsigned>(n) + 1)) {
            std::memcpy(text_, copy, n + 1);
            length_ = static_cast<unsigned>(n);
        }
        std::free(copy);
        return length_;
    }
    // May allocate one byte to return an empty text of its own; if that fails, a constant empty
    // text serves.
    const char *GetText() override {
        if (!text_)
            Reserve(1);
        return text_ ? text_ : "";
    }
    // The buffer must hold GetLength() + 1 bytes.
    unsigned CopyTo(char *buffer) override {
        if (!text_) {
            buffer[0] = 0;
            return 0;
        }
        std::memcpy(buffer, text_, length_ + 1);
        return length_;
    }
    IStg *SetStg(IStg *other) override {
        AssignStg(other);
        return this;
    }
    // Builds a third string that the caller owns; neither source changes.
    IStg *Concat(IStg *other) override {
        auto *c = new (std::nothrow) CStg(0);
        if (!c)
            return nullptr;
        c->Assign(text_);
        c->AppendStg(other);
        return c;
    }
    IStg *AddStg(IStg *other) override {
        AppendStg(other);
        return this;
    }
    bool EqualsNoCase(IStg *o) override { return CompareNoCaseStg(o) == 0; }
    bool NotEqualsNoCase(IStg *o) override { return CompareNoCaseStg(o) != 0; }
    bool LessNoCase(IStg *o) override { return CompareNoCaseStg(o) < 0; }
    bool GreaterNoCase(IStg *o) override { return CompareNoCaseStg(o) > 0; }
    bool LessEqualNoCase(IStg *o) override { return CompareNoCaseStg(o) <= 0; }
    bool GreaterEqualNoCase(IStg *o) override { return CompareNoCaseStg(o) >= 0; }
    // An index past the end gives the address of the terminator.
    char *PtrAt(unsigned index) override {
        if (!text_)
            return nullptr;
        return text_ + (index < length_ ? index : length_);
    }
    int Compare(const char *text) override { return CompareNullable(text_, text, false); }
    int CompareStg(IStg *other) override { return Compare(other ? other->GetText() : nullptr); }
    int CompareNoCase(const char *text) override { return CompareNullable(text_, text, true); }
    int CompareNoCaseStg(IStg *other) override { return CompareNoCase(other ? other->GetText() : nullptr); }
    // Looks at the first byte and not at the length, so loaded data that starts with a zero byte
    // counts as empty.
    bool IsEmpty() override { return !text_ || !text_[0]; }
    void Clear() override {
        std::free(text_);
        text_ = nullptr;
        capacity_ = 0;
        length_ = 0;
    }
    unsigned GetLength() override { return length_; }
    char GetAt(unsigned index) override { return text_ && index < length_ ? text_[index] : 0; }
    IStg *Mid(unsigned start, unsigned count) override {
        auto *c = new (std::nothrow) CStg(0);
        if (!c)
            return nullptr;
        // Limits the count by subtraction, as start + count could wrap: from "abcdef", start 4 and
        // count 10 give 2, the text "ef".
        if (start < length_ && count > length_ - start)
            count = length_ - start;
        // In all other cases the result is an empty string, not null.
        if (!IsEmpty() && count != 0 && start < length_) {
            if (c->Reserve(count + 1)) {
                std::memcpy(c->text_, text_ + start, count);
                c->text_[count] = 0;
                c->length_ = count;
            }
        }
        return c;
    }
    void Insert(const char *text, int position, unsigned count) override {
        if (!text)
            return;
        // Without a count the text runs to its terminator; with one, exactly that many bytes are
        // taken, terminated or not.
        if (count == 0) {
            const size_t whole = std::strlen(text);
            if (whole >= MaxLength)
                return;
            count = static_cast<unsigned>(whole);
        }
        if (count == 0)
            return;
        // A negative position, or one past the end, means the end; Append relies on this with -1.
        unsigned pos =
            position < 0 || static_cast<unsigned>(position) > length_ ? length_ : unsigned(position);
        if (count >= MaxLength - length_)
            return;
        // The text may lie inside this string's own buffer, which Reserve can move.
        char *copy = static_cast<char *>(std::malloc(count));
        if (!copy)
            return;
        std::memcpy(copy, text, count);
        if (Reserve(length_ + count + 1)) {
            // Moves the tail with its terminator: putting "cd" at 2 into "abef" shifts the 3 bytes
            // of "ef" and its zero, then fills the gap. The inserted bytes therefore need no
            // terminator.
            std::memmove(text_ + pos + count, text_ + pos, length_ - pos + 1);
            std::memcpy(text_ + pos, copy, count);
            length_ += count;
        }
        std::free(copy);
    }
    void InsertStg(IStg *other, int position, unsigned count) override {
        if (!other)
            return;
        // Never more than the other string holds.
        const unsigned length = other->GetLength();
        if (length == 0)
            return;
        Insert(other->GetText(), position, count == 0 || count > length ? length : count);
    }
    void Append(const char *text, unsigned count) override { Insert(text, -1, count); }
    void AppendStg(IStg *other) override {
        if (other)
            InsertStg(other, -1, other->GetLength());
    }
    unsigned Delete(unsigned position, unsigned count) override {
        if (position >= length_)
            return length_;
        // Cuts the count down to what follows position, so a huge count deletes the rest.
        if (count > length_ - position)
            count = length_ - position;
        if (count == 0)
            return length_;
        // The + 1 brings the terminator along: deleting 2 at 1 from "abcdef" moves 4 bytes and
        // leaves "adef".
        std::memmove(text_ + position, text_ + position + count, length_ - position - count + 1);
        length_ -= count;
        return length_;
    }
    bool LoadStg(IStg *path) override { return path && Load(path->GetText()); }
    bool Load(const char *path) override {
        if (!path)
            return false;
        QFile f(QString::fromLocal8Bit(path));
        if (!f.open(QIODevice::ReadOnly))
            return false;
        const qint64 size = f.size();
        if (size < 0 || size >= qint64(MaxLength))
            return false;
        const QByteArray bytes = f.readAll();
        // The old text is still whole up to here, so each failure leaves it unchanged.
        if (!Reserve(static_cast<unsigned>(bytes.size()) + 1))
            return false;
        std::memcpy(text_, bytes.constData(), size_t(bytes.size()));
        text_[bytes.size()] = 0;
        // The length comes from the bytes read, zero bytes included; text functions that stop at a
        // zero see only the part before it.
        length_ = static_cast<unsigned>(bytes.size());
        return true;
    }
    bool SaveStg(IStg *path) override { return path && Save(path->GetText()); }
    bool Save(const char *path) override {
        if (!path)
            return false;
        QFile f(QString::fromLocal8Bit(path));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        // Writes the text without its terminator and succeeds only if all bytes were accepted.
        return f.write(text_ ? text_ : "", length_) == qint64(length_);
    }
    // Returns an index from the start of the string, not from start, or -1. A negative count
    // searches to the end.
    int FindNoCase(unsigned start, int count, const char *text) override {
        if (IsEmpty() || !text || start > length_)
            return -1;
        const unsigned m = static_cast<unsigned>(std::strlen(text));
        unsigned span = length_ - start;
        if (count >= 0 && unsigned(count) < span)
            span = unsigned(count);
        if (m > span)
            return -1;
        // A match must lie wholly inside the span: in "abcabc" with start 2 and count 3, "bc" is
        // tried at 2 and 3 only and gives -1. The test of m above keeps the bound from wrapping.
        for (unsigned pos = start; pos <= start + span - m; ++pos)
            if (strncasecmp(text_ + pos, text, m) == 0)
                return int(pos);
        return -1;
    }
    unsigned GetCapacity() override { return capacity_; }

private:
    // Null or zero-ended; owned here and released with free, as realloc requires.
    char *text_ = nullptr;
    // Bytes allocated, terminator included, while length_ leaves it out.
    unsigned capacity_ = 0;
    unsigned length_ = 0;
    unsigned step_;
};

} // namespace

IStg *IStg::Make() {
    return new (std::nothrow) CStg(0);
}
IStg *IStg::Make(unsigned growStep) {
    return new (std::nothrow) CStg(growStep);
}
IStg *IStg::Make(const char *text) {
    auto *s = new (std::nothrow) CStg(0);
    if (s)
        s->Assign(text);
    return s;
}

} // namespace dgn
