// A compound file (structured storage) that callers hand to a design file to read from or write into.
#pragma once

#include <QtCore/QString>

namespace dgn {

class IStorage {
public:
    virtual ~IStorage() = default;

    // True when the file is a compound file that can be opened.
    static bool IsStorageFile(const QString &path);
    // Opens a compound file for reading; null for any other file.
    static IStorage *Open(const QString &path);
    // Creates a compound file for writing, replacing a file of that name; null on failure. The file is
    // complete once the storage is deleted.
    static IStorage *Create(const QString &path);

    virtual bool IsWritable() const = 0;

    IStorage(const IStorage &) = delete;
    IStorage &operator=(const IStorage &) = delete;

protected:
    IStorage() = default;
};

} // namespace dgn
