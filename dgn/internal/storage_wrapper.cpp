/*
 * Reads and writes compound files through libgsf. Opening or creating a file gives a CGsfStorage
 * that owns the root, and WrapDgnStorage puts a CDgnStorageImpl around it, which owns it from then
 * on. The wrapper keeps the open storages as a stack with the root at the bottom; names are looked
 * up or created in the top one. A written file is whole only after the stream, the nested
 * storages, the root and the sink were closed in that order: Finish does this and reports the
 * result, the destructors do it silently.
 */
#include "dgn/internal/storage_wrapper.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>

#include <QtCore/QFile>
#include <QtCore/QSet>

#include <algorithm>
#include <mutex>
#include <vector>

namespace dgn {
namespace {

// Both OpenInfile and Create come through here before they use libgsf; call_once lets several
// threads do so at the same time.
void InitGsf() {
    static std::once_flag once;
    std::call_once(once, [] { gsf_init(); });
}

// Nulls the caller's pointer, so cleaning up again, as the destructor does after Finish, does
// nothing.
template <typename T> void Unref(T *&object) {
    if (object) {
        g_object_unref(object);
        object = nullptr;
    }
}

// The root of one compound file, opened for reading or created for writing.
class CGsfStorage final : public IStorage {
public:
    ~CGsfStorage() override {
        // The root goes before the sink, because closing it writes the directory and allocation
        // tables into the sink.
        if (outRoot) {
            if (!gsf_output_is_closed(GSF_OUTPUT(outRoot)))
                gsf_output_close(GSF_OUTPUT(outRoot));
            Unref(outRoot);
        }
        if (sink) {
            if (!gsf_output_is_closed(sink))
                gsf_output_close(sink);
            Unref(sink);
        }
        Unref(inRoot);
    }

    bool IsWritable() const override { return outRoot != nullptr; }

    GsfInfile *inRoot = nullptr;
    GsfOutfile *outRoot = nullptr;
    GsfOutput *sink = nullptr;
};

// 64 MiB, or 67108864 bytes; OpenInfile reads a larger file through stdio instead.
constexpr qint64 kWholeFileLimit = 64 << 20;

// The whole file in memory: the compound file is then read sector by sector without a system call
// each. Null for a larger file or one that cannot be read whole.
GsfInput *ReadWhole(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return nullptr;
    const qint64 size = f.size();
    if (size <= 0 || size > kWholeFileLimit)
        return nullptr;
    // g_try_malloc returns null where g_malloc would end the process, so a lack of memory just
    // leads to the stdio path. The buffer must come from GLib, as the input made below takes it
    // over and frees it with g_free.
    auto *data = static_cast<guint8 *>(g_try_malloc(gsize(size)));
    if (!data)
        return nullptr;
    if (f.read(reinterpret_cast<char *>(data), size) != size) {
        g_free(data);
        return nullptr;
    }
    return gsf_input_memory_new(data, size, TRUE);
}

// The caller owns the reference returned. When the whole file was not asked for or could not be
// loaded, the input reads from disk.
GsfInfile *OpenInfile(const QString &path, bool whole = false) {
    InitGsf();
    GError *err = nullptr;
    GsfInput *input = whole ? ReadWhole(path) : nullptr;
    if (!input) {
        const QByteArray local = QFile::encodeName(path);
        input = gsf_input_stdio_new(local.constData(), &err);
        if (err)
            g_error_free(err);
    }
    if (!input)
        return nullptr;
    err = nullptr;
    GsfInfile *infile = gsf_infile_msole_new(input, &err);
    if (err)
        g_error_free(err);
    // Dropped whether or not the infile was made: a successful one keeps what it needs of the
    // input itself.
    g_object_unref(input);
    return infile;
}

// A cheap test made before libgsf parses anything; a file shorter than eight bytes compares
// unequal and is refused.
bool HasSignature(const QString &path) {
    static const char signature[8] = {'\xD0', '\xCF', '\x11', '\xE0', '\xA1', '\xB1', '\x1A', '\xE1'};
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && f.read(8) == QByteArray(signature, 8);
}

// One open storage, with its own reference to either `in` or `out` while the other stays null.
struct Level {
    GsfInfile *in = nullptr;
    GsfOutfile *out = nullptr;
    QSet<QString> names; // created entries, to refuse a second of the same name
};

class CDgnStorageImpl final : public CDgnStorage {
public:
    // The level takes a reference of its own, so popping it leaves the root's pointers valid for
    // Finish and the destructor. With neither root the stack stays empty and IsOk is false.
    CDgnStorageImpl(CGsfStorage *root, bool writable) : m_root(root), m_writable(writable && root->outRoot) {
        Level level;
        if (root->inRoot)
            level.in = GSF_INFILE(g_object_ref(root->inRoot));
        else if (root->outRoot)
            level.out = GSF_OUTFILE(g_object_ref(root->outRoot));
        if (level.in || level.out)
            m_stack.push_back(level);
    }

    ~CDgnStorageImpl() override {
        CloseStream();
        while (!m_stack.empty())
            Pop();
        delete m_root;
    }

    bool IsOk() const override { return !m_stack.empty(); }
    bool IsWritable() const override { return m_writable; }
    int Depth() const override { return int(m_stack.size()); }

    // Claim stands last in the test because it records the name: a call refused for another reason
    // must not use it up. The root counts towards MaxDepth, so nine storages can be nested below
    // it.
    bool CreateSubStorage(const QString &name) override {
        if (!m_writable || m_stack.empty() || int(m_stack.size()) >= MaxDepth || !Claim(name))
            return false;
        CloseStream();
        GsfOutput *child = gsf_outfile_new_child(Top().out, Utf8(name).constData(), TRUE);
        if (!child)
            return false;
        Level level;
        level.out = GSF_OUTFILE(child);
        m_stack.push_back(level);
        return true;
    }

    bool OpenSubStorage(const QString &name) override {
        if (m_stack.empty() || !Top().in || int(m_stack.size()) >= MaxDepth)
            return false;
        CloseStream();
        GsfInput *child = gsf_infile_child_by_name(Top().in, Utf8(name).constData());
        if (!child)
            return false;
        // libgsf also hands out streams of a compound file as GsfInfile objects, with a child
        // count of -1, so the type test alone would accept a stream as a storage.
        if (!GSF_IS_INFILE(child) || gsf_infile_num_children(GSF_INFILE(child)) < 0) {
            g_object_unref(child);
            return false;
        }
        Level level;
        level.in = GSF_INFILE(child);
        m_stack.push_back(level);
        return true;
    }

    bool CloseSubStorage() override {
        // The root cannot be closed here; only Finish and the destructor take it off.
        if (m_stack.size() <= 1)
            return false;
        CloseStream();
        Pop();
        return true;
    }

    // The caller starts at 0 and calls until EndOfEntries. The position moves only when an entry
    // is returned, and the child is opened just to learn its kind.
    int Enumerate(int *position, QString *name) override {
        if (!position || *position < 0 || m_stack.empty() || !Top().in)
            return EndOfEntries;
        GsfInfile *top = Top().in;
        if (*position >= gsf_infile_num_children(top))
            return EndOfEntries;
        GsfInput *child = gsf_infile_child_by_index(top, *position);
        if (!child)
            return EndOfEntries;
        const bool isStorage = GSF_IS_INFILE(child) && gsf_infile_num_children(GSF_INFILE(child)) >= 0;
        if (name) {
            const char *n = gsf_infile_name_by_index(top, *position);
            *name = n ? QString::fromUtf8(n) : QString();
        }
        g_object_unref(child);
        ++*position;
        return isStorage ? StorageEntry : StreamEntry;
    }

    bool CreateStream(const QString &name) override {
        if (!m_writable || m_stack.empty())
            return false;
        // Closed before the name is checked, so even a refused name leaves no stream open.
        CloseStream();
        if (!Claim(name))
            return false;
        m_outStream = gsf_outfile_new_child(Top().out, Utf8(name).constData(), FALSE);
        return m_outStream != nullptr;
    }

    bool OpenStream(const QString &name) override {
        CloseStream();
        if (m_stack.empty() || !Top().in)
            return false;
        GsfInput *child = gsf_infile_child_by_name(Top().in, Utf8(name).constData());
        if (!child)
            return false;
        if (GSF_IS_INFILE(child) && gsf_infile_num_children(GSF_INFILE(child)) >= 0) {
            g_object_unref(child);
            return false;
        }
        // Takes over the reference, which CloseStream gives back.
        m_inStream = child;
        return true;
    }

    void CloseStream() override {
        if (m_outStream) {
            gsf_output_close(m_outStream);
            Unref(m_outStream);
        }
        Unref(m_inStream);
    }

    // Gives 0 without a stream, and also for a size that does not fit into 32 bits.
    unsigned StreamSize() override {
        gsf_off_t size = 0;
        if (m_inStream)
            size = gsf_input_size(m_inStream);
        else if (m_outStream)
            size = gsf_output_size(m_outStream);
        return size > 0 && size <= gsf_off_t(0xFFFFFFFFu) ? unsigned(size) : 0;
    }

    bool Seek(unsigned position) override {
        // The two libgsf calls report in opposite ways: gsf_input_seek returns TRUE on failure,
        // gsf_output_seek on success.
        if (m_inStream)
            return !gsf_input_seek(m_inStream, gsf_off_t(position), G_SEEK_SET);
        if (m_outStream)
            return gsf_output_seek(m_outStream, gsf_off_t(position), G_SEEK_SET);
        return false;
    }

    // Reading past the end is no failure: with 10 bytes left and 16 asked for, it returns true
    // with 10 in *read. Callers must therefore check the count.
    bool Read(void *buffer, unsigned length, unsigned *read) override {
        if (read)
            *read = 0;
        if (!m_inStream || (!buffer && length))
            return false;
        const gsf_off_t remaining = gsf_input_remaining(m_inStream);
        const size_t n = size_t(std::min<gsf_off_t>(std::max<gsf_off_t>(remaining, 0), length));
        if (n && !gsf_input_read(m_inStream, n, static_cast<guint8 *>(buffer)))
            return false;
        if (read)
            *read = unsigned(n);
        return true;
    }

    bool Finish() override {
        CloseStream();
        bool ok = true;
        // Nested storages are closed innermost first. The last Pop only gives up the level's
        // reference to the root, which is closed below so that its result is seen.
        while (m_stack.size() > 1)
            Pop();
        if (!m_stack.empty())
            Pop();
        if (m_root->outRoot) {
            ok = gsf_output_close(GSF_OUTPUT(m_root->outRoot)) && ok;
            Unref(m_root->outRoot);
        }
        if (m_root->sink) {
            // The close stands to the left of `&& ok`, so it runs even when closing the root
            // failed.
            if (!gsf_output_is_closed(m_root->sink))
                ok = gsf_output_close(m_root->sink) && ok;
            Unref(m_root->sink);
        }
        m_writable = false;
        return ok;
    }

    bool Write(const void *buffer, unsigned length) override {
        if (!m_writable || !m_outStream || (!buffer && length))
            return false;
        return length == 0 || gsf_output_write(m_outStream, length, static_cast<const guint8 *>(buffer));
    }

private:
    static QByteArray Utf8(const QString &name) { return name.toUtf8(); }
    Level &Top() { return m_stack.back(); }

    // Compound-file names are unique within a storage, whatever their case.
    bool Claim(const QString &name) {
        // A compound file directory entry has room for 32 UTF-16 units, one of them the closing
        // zero.
        if (name.isEmpty() || name.size() > 31)
            return false;
        // The upper-case form is the key, so "Model" and "MODEL" collide.
        const QString key = name.toUpper();
        if (Top().names.contains(key))
            return false;
        Top().names.insert(key);
        return true;
    }

    void Pop() {
        Level &level = Top();
        // The root is closed by its owner, which sees whether the file was completed.
        if (level.out && m_stack.size() > 1 && !gsf_output_is_closed(GSF_OUTPUT(level.out)))
            gsf_output_close(GSF_OUTPUT(level.out));
        Unref(level.out);
        Unref(level.in);
        m_stack.pop_back();
    }

    CGsfStorage *m_root;
    bool m_writable;
    std::vector<Level> m_stack;
    GsfInput *m_inStream = nullptr;
    GsfOutput *m_outStream = nullptr;
};

} // namespace

bool IStorage::IsStorageFile(const QString &path) {
    if (!HasSignature(path))
        return false;
    GsfInfile *infile = OpenInfile(path);
    if (!infile)
        return false;
    g_object_unref(infile);
    return true;
}

IStorage *IStorage::Open(const QString &path) {
    if (!HasSignature(path))
        return nullptr;
    GsfInfile *infile = OpenInfile(path, true);
    if (!infile)
        return nullptr;
    auto *s = new CGsfStorage;
    s->inRoot = infile;
    return s;
}

IStorage *IStorage::Create(const QString &path) {
    InitGsf();
    GError *err = nullptr;
    const QByteArray local = QFile::encodeName(path);
    GsfOutput *sink = gsf_output_stdio_new(local.constData(), &err);
    if (err)
        g_error_free(err);
    if (!sink)
        return nullptr;
    GsfOutfile *root = gsf_outfile_msole_new(sink);
    if (!root) {
        gsf_output_close(sink);
        g_object_unref(sink);
        return nullptr;
    }
    auto *s = new CGsfStorage;
    s->sink = sink;
    s->outRoot = root;
    return s;
}

CDgnStorage *CDgnStorage::CreateDgnStorage(const QString &path) {
    return WrapDgnStorage(IStorage::Create(path), true);
}

CDgnStorage *CDgnStorage::OpenDgnStorage(const QString &path, bool writable) {
    // Compound files are opened for reading only; writing always creates a new file.
    if (writable)
        return nullptr;
    return WrapDgnStorage(IStorage::Open(path), false);
}

// Takes ownership at once: the storage is also deleted when wrapping fails, so the caller must not
// use it after a null result. A null storage ends in the first branch, where deleting null does
// nothing.
CDgnStorage *CDgnStorage::WrapDgnStorage(IStorage *storage, bool writable) {
    auto *root = dynamic_cast<CGsfStorage *>(storage);
    if (!root) {
        delete storage;
        return nullptr;
    }
    // The access asked for must match how the file was opened, in both directions.
    if (writable != root->IsWritable()) {
        delete storage;
        return nullptr;
    }
    auto *wrapper = new CDgnStorageImpl(root, writable);
    if (!wrapper->IsOk()) {
        delete wrapper;
        return nullptr;
    }
    return wrapper;
}

} // namespace dgn
