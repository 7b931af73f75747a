// Growable array of doubles that grows in whole steps.
#pragma once

namespace dgn {

class IDblArray {
public:
    static IDblArray *Make(unsigned growStep); // 0 means 256
    static IDblArray *Make();
    virtual ~IDblArray() = default;
    virtual IDblArray *Clone() = 0;
    virtual double Get(unsigned index) = 0;
    virtual void Set(unsigned index, double value) = 0;
    virtual double *GetAt(unsigned index) = 0;
    virtual unsigned GetCount() = 0;
    virtual bool Reserve(unsigned n) = 0;
    virtual bool ReserveMore(unsigned n) = 0;
    virtual void Clear() = 0;
    virtual void Compact() = 0;
    virtual void Grow(unsigned n) = 0;
    virtual bool Append(const double *values, unsigned n) = 0;
    virtual bool Insert(const double *values, unsigned n, unsigned index) = 0;
    virtual bool Remove(unsigned n, unsigned index) = 0;
    virtual IDblArray &Assign(IDblArray &other) = 0; // clears, then appends the other's values
    virtual unsigned GetCapacity() = 0;
};

} // namespace dgn
