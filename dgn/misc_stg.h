// Growable zero-ended single-byte string of the DGN library.
#pragma once

namespace dgn {

// Offers one growable string through an abstract class, so callers get objects from Make and
// release them with delete. Clone, Concat and Mid also hand over new objects, or null when memory
// runs out, while SetStg and AddStg return the object they were called on.
class IStg {
public:
    static IStg *Make();
    static IStg *Make(unsigned growStep);
    // A null or empty text gives an empty string, not null.
    static IStg *Make(const char *text);
    virtual ~IStg() = default;
    virtual IStg *Clone() = 0;
    // Counts the terminator, as GetCapacity does; GetLength does not.
    virtual bool Reserve(unsigned n) = 0;
    virtual void AssignStg(IStg *other) = 0;
    virtual unsigned Assign(const char *text) = 0;
    // The pointer belongs to the string and must not be kept across a change.
    virtual const char *GetText() = 0;
    virtual unsigned CopyTo(char *buffer) = 0;
    virtual IStg *SetStg(IStg *other) = 0;
    virtual IStg *Concat(IStg *other) = 0;
    virtual IStg *AddStg(IStg *other) = 0;
    virtual bool EqualsNoCase(IStg *other) = 0;
    virtual bool NotEqualsNoCase(IStg *other) = 0;
    virtual bool LessNoCase(IStg *other) = 0;
    virtual bool GreaterNoCase(IStg *other) = 0;
    virtual bool LessEqualNoCase(IStg *other) = 0;
    virtual bool GreaterEqualNoCase(IStg *other) = 0;
    virtual char *PtrAt(unsigned index) = 0;
    virtual int Compare(const char *text) = 0;
    virtual int CompareStg(IStg *other) = 0;
    virtual int CompareNoCase(const char *text) = 0;
    virtual int CompareNoCaseStg(IStg *other) = 0;
    virtual bool IsEmpty() = 0;
    virtual void Clear() = 0;
    virtual unsigned GetLength() = 0;
    virtual char GetAt(unsigned index) = 0;
    virtual IStg *Mid(unsigned start, unsigned count) = 0;
    // A count of 0 means the whole text, not nothing.
    virtual void Insert(const char *text, int position, unsigned count) = 0;
    virtual void InsertStg(IStg *other, int position, unsigned count) = 0;
    virtual void Append(const char *text, unsigned count) = 0;
    virtual void AppendStg(IStg *other) = 0;
    // Returns the length left after the deletion.
    virtual unsigned Delete(unsigned position, unsigned count) = 0;
    virtual bool LoadStg(IStg *path) = 0;
    virtual bool Load(const char *path) = 0;
    virtual bool SaveStg(IStg *path) = 0;
    virtual bool Save(const char *path) = 0;
    virtual int FindNoCase(unsigned start, int count, const char *text) = 0;
    virtual unsigned GetCapacity() = 0;
};

} // namespace dgn
