// Growable byte buffer: the image of every stream the library reads or writes.
#pragma once

#include <QtCore/qglobal.h>

namespace dgn {

class IByteArray {
public:
    virtual ~IByteArray() = default;

    // Empty array; capacity and growth step are the given value, 1024 when 0.
    static IByteArray *Make(unsigned initialCapacity = 0);
    // A copy of another array (an empty one for null).
    static IByteArray *Make(const IByteArray *other);

    virtual IByteArray *Clone() const = 0;
    virtual quint8 At(unsigned index) const = 0;
    virtual bool Reserve(unsigned n) = 0;
    virtual bool ReserveMore(unsigned n) = 0;
    virtual unsigned GetSize() const = 0;
    virtual quint8 *GetData() = 0;
    virtual const quint8 *GetData() const = 0;
    virtual unsigned GetCapacity() const = 0;
    virtual void Clear() = 0;
    virtual void Compact() = 0;
    // Makes room for n more bytes and counts them in the size; their content is left as it is.
    virtual bool Extend(unsigned n) = 0;
    virtual bool Append(const void *data, unsigned n) = 0;
    virtual bool Insert(const void *data, unsigned n, unsigned position) = 0;
    // Removes n bytes at position; false when the range reaches past the end.
    virtual bool Remove(unsigned n, unsigned position) = 0;
    // This array takes the source's bytes; then the target is made a copy of this array.
    virtual bool AssignAndCopy(IByteArray *target, const IByteArray *source) = 0;

    IByteArray(const IByteArray &) = delete;
    IByteArray &operator=(const IByteArray &) = delete;

protected:
    IByteArray() = default;
};

} // namespace dgn
