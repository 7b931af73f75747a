// CDgnStorage: a stack of open storages of one compound file with at most one open stream.
#pragma once

#include "dgn/storage.h"

#include <QtCore/QString>

namespace dgn {

class CDgnStorage {
public:
    enum EntryType { EndOfEntries = 0, StorageEntry = 1, StreamEntry = 2 };
    static constexpr int MaxDepth = 10;

    // Null when the file cannot be created or is no compound file.
    static CDgnStorage *CreateDgnStorage(const QString &path);
    static CDgnStorage *OpenDgnStorage(const QString &path, bool writable);
    // Takes over the caller's storage: it is deleted with the wrapper.
    static CDgnStorage *WrapDgnStorage(IStorage *storage, bool writable);

    virtual ~CDgnStorage() = default;

    virtual bool IsOk() const = 0;
    virtual bool IsWritable() const = 0;
    virtual int Depth() const = 0;
    virtual bool CreateSubStorage(const QString &name) = 0;
    virtual bool OpenSubStorage(const QString &name) = 0;
    virtual bool CloseSubStorage() = 0;
    // The entry at the position of the top storage, its name out and the position advanced.
    virtual int Enumerate(int *position, QString *name) = 0;
    virtual bool CreateStream(const QString &name) = 0;
    virtual bool OpenStream(const QString &name) = 0;
    virtual void CloseStream() = 0;
    virtual unsigned StreamSize() = 0;
    virtual bool Seek(unsigned position) = 0;
    virtual bool Read(void *buffer, unsigned length, unsigned *read) = 0;
    virtual bool Write(const void *buffer, unsigned length) = 0;
    // Closes every storage, the root included, and for a written file completes it on disk; false when
    // that fails. Nothing can be done with the wrapper afterwards.
    virtual bool Finish() = 0;
};

} // namespace dgn
