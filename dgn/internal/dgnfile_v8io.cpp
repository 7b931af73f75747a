#include "dgn/internal/dgnfile_v8io.h"

#include <QtCore/QHash>
#include <QtCore/QThread>
#include <QtCore/QThreadPool>
#include <QtCore/QtEndian>

#include <zlib.h>

#include <algorithm>
#include <array>
#include <future>
#include <mutex>

namespace dgn {
namespace {

quint32 Le32(const quint8 *p) {
    return qFromLittleEndian<quint32>(p);
}

// The read buffers of the file closed last, taken over by the next file read: their pages are mapped
// already, where fresh buffers fault in megabytes on every open. Never destroyed.
struct SpareBuffers {
    std::mutex lock;
    std::unique_ptr<IByteArray> compressed;
    std::vector<std::unique_ptr<IByteArray>> window; // stored and inflated element streams, in pairs
};
constexpr unsigned kSpareLimit = 0x800000; // larger buffers go back to the heap
constexpr int kWindow = 8;                 // element streams read before they are inflated side by side

SpareBuffers &Spare() {
    static auto *spare = new SpareBuffers;
    return *spare;
}

IByteArray *TakeSpare(std::unique_ptr<IByteArray> SpareBuffers::*slot, unsigned fallback) {
    SpareBuffers &spare = Spare();
    {
        std::lock_guard<std::mutex> lock(spare.lock);
        if (IByteArray *b = (spare.*slot).release()) {
            b->Clear();
            return b;
        }
    }
    return IByteArray::Make(fallback);
}

void GiveSpare(std::unique_ptr<IByteArray> SpareBuffers::*slot, std::unique_ptr<IByteArray> &buffer) {
    if (!buffer || buffer->GetCapacity() > kSpareLimit)
        return;
    SpareBuffers &spare = Spare();
    std::lock_guard<std::mutex> lock(spare.lock);
    if (!(spare.*slot))
        spare.*slot = std::move(buffer);
}

// Threads that inflate element streams, kept between files (starting a thread per stream costs more
// than inflating it). Its own pool: a reader running on a shared pool's thread never waits for that pool.
QThreadPool &InflatePool() {
    static auto *pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(std::clamp(QThread::idealThreadCount(), 1, kWindow));
        return p;
    }();
    return *pool;
}

// Inflations started on the pool; waited for before the buffers and counts they use go.
class Inflations {
public:
    ~Inflations() {
        for (auto &f : m_pending)
            if (f.valid())
                f.wait();
    }
    template <class F> void Start(int i, F inflate) {
        auto task = std::make_shared<std::packaged_task<bool()>>(std::move(inflate));
        m_pending[size_t(i)] = task->get_future();
        InflatePool().start([task] { (*task)(); });
    }
    bool Result(int i) { return m_pending[size_t(i)].get(); }

private:
    std::array<std::future<bool>, kWindow> m_pending;
};

} // namespace

unsigned V8ElementSize(const quint8 *e, unsigned available) {
    if (!e || available < 12)
        return 0;
    const qint32 words = qint32(Le32(e + 8));
    if (words < 0)
        return 0;
    const quint64 size = 4 + 2 * quint64(words);
    return size > 0xFFFFFFFFull ? 0 : unsigned(size);
}

CV8Io::CV8Io(CDgnStorage *storage) : m_storage(storage) {}

CV8Io::~CV8Io() {
    if (m_reading) {
        GiveSpare(&SpareBuffers::compressed, m_compressed);
        bool small = !m_window.empty();
        for (const auto &b : m_window)
            small = small && b->GetCapacity() <= kSpareLimit;
        SpareBuffers &spare = Spare();
        std::lock_guard<std::mutex> lock(spare.lock);
        if (small && spare.window.empty())
            spare.window = std::move(m_window);
    }
}

bool CV8Io::AllocReadBuffers() {
    // Grown to each stream's size as it is read, up to MaxStreamRead.
    m_compressed.reset(TakeSpare(&SpareBuffers::compressed, 1u << 16));
    m_reading = true;
    return m_compressed != nullptr;
}

bool CV8Io::AllocWriteBuffers() {
    m_reading = false;
    m_compressed.reset(IByteArray::Make(v8limits::ElementBuffer));
    m_elements.reset(IByteArray::Make(v8limits::ElementBuffer));
    return m_compressed && m_elements;
}

bool CV8Io::ReadStream(const QString &name, unsigned *read, DgnOpenStatus *why) {
    return ReadStream(name, m_compressed.get(), read, why);
}

bool CV8Io::ReadStream(const QString &name, IByteArray *into, unsigned *read, DgnOpenStatus *why) {
    *read = 0;
    auto fail = [why](DgnOpenStatus status) {
        if (why)
            *why = status;
        return false;
    };
    if (!m_storage || !into)
        return fail(DgnOpenStatus::StorageUnreadable);
    if (!m_storage->OpenStream(name))
        return fail(DgnOpenStatus::NotDesignFile);
    if (why && m_storage->StreamSize() > v8limits::MaxStreamRead) {
        m_storage->CloseStream();
        return fail(DgnOpenStatus::OverLimit);
    }
    const unsigned want = std::min(m_storage->StreamSize(), v8limits::MaxStreamRead);
    into->Clear();
    bool ok = into->Extend(want) && m_storage->Read(into->GetData(), want, read);
    m_storage->CloseStream();
    into->Clear();
    if (ok)
        ok = into->Extend(*read);
    return ok || fail(DgnOpenStatus::StorageUnreadable);
}

bool CV8Io::ReadPlain(const QString &name, IByteArray *out) {
    out->Clear();
    unsigned read = 0;
    if (!ReadStream(name, &read))
        return false;
    return out->Append(m_compressed->GetData(), read);
}

bool CV8Io::ReadWithPrefix(const QString &name, IByteArray *out, unsigned plain, DgnOpenStatus *why) {
    out->Clear();
    unsigned read = 0;
    if (!ReadStream(name, &read, why))
        return false;
    return Unpack(m_compressed->GetData(), read, out, plain, why);
}

bool CV8Io::Unpack(const quint8 *stored, unsigned read, IByteArray *out, unsigned plain, DgnOpenStatus *why) {
    out->Clear();
    if (read < plain) {
        if (why)
            *why = DgnOpenStatus::Truncated;
        return false;
    }
    if (!out->Append(stored, plain))
        return false;
    if (read == plain)
        return true;
    if (!Inflate(stored + plain, read - plain, out, v8limits::MaxInflated, why)) {
        out->Compact();
        return false;
    }
    return true;
}

bool CV8Io::Inflate(const quint8 *data, unsigned size, IByteArray *out, unsigned limit, DgnOpenStatus *why) {
    // The room grows from a guess to the limit as the output needs it: asking for the limit at once
    // maps and unmaps tens of megabytes per stream.
    auto fail = [why](DgnOpenStatus status) {
        if (why)
            *why = status;
        return false;
    };
    const unsigned start = out->GetSize();
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return fail(DgnOpenStatus::StorageUnreadable);
    z.next_in = const_cast<Bytef *>(data);
    z.avail_in = size;
    quint64 room = std::min<quint64>(limit, std::max<quint64>(quint64(size) * 4, 1u << 16));
    unsigned produced = 0;
    int rc = Z_OK;
    for (;;) {
        if (quint64(start) + room > 0xFFFFFFFFull || !out->Reserve(unsigned(start + room))) {
            inflateEnd(&z);
            return fail(DgnOpenStatus::OverLimit);
        }
        z.next_out = out->GetData() + start + produced;
        z.avail_out = unsigned(room) - produced;
        rc = inflate(&z, Z_NO_FLUSH);
        produced = unsigned(room) - z.avail_out;
        if (rc == Z_STREAM_END || (rc != Z_OK && rc != Z_BUF_ERROR))
            break;
        if (z.avail_out > 0)
            break; // the input ended before the stream did
        if (room >= limit) {
            rc = Z_BUF_ERROR; // the output reached the limit
            break;
        }
        room = std::min<quint64>(limit, room * 2);
    }
    const uLong consumed = z.total_in;
    inflateEnd(&z);
    if (rc != Z_STREAM_END) {
        // All the input taken without reaching the stream's end: it was cut short.
        if (rc == Z_BUF_ERROR && z.avail_out == 0)
            return fail(DgnOpenStatus::OverLimit);
        return fail(consumed == size ? DgnOpenStatus::Truncated : DgnOpenStatus::StorageUnreadable);
    }
    out->Extend(produced);
    return true;
}

bool CV8Io::Deflate(const quint8 *data, unsigned size, IByteArray *out) {
    out->Clear();
    uLongf length = compressBound(size);
    if (!out->Reserve(unsigned(length)))
        return false;
    if (compress2(out->GetData(), &length, data, size, v8limits::CompressionLevel) != Z_OK)
        return false;
    return out->Extend(unsigned(length));
}

unsigned CV8Io::ParseElementStream(const quint8 *data, unsigned size, const ElementSink &sink,
                                   bool *stopped) {
    if (!data || size <= v8limits::ElementStreamHead)
        return 0;
    const unsigned count = Le32(data);
    unsigned pos = v8limits::ElementStreamHead;
    for (unsigned i = 0; i < count && pos < size; ++i) {
        const unsigned available = size - pos;
        const unsigned elementSize = V8ElementSize(data + pos, available);
        if (elementSize == 0 || elementSize > available)
            break;
        if (sink(data + pos, available) == 0) {
            if (stopped)
                *stopped = true;
            break;
        }
        pos += elementSize;
    }
    return count;
}

bool CV8Io::ReadElementStreams(const ElementSink &sink) {
    // The streams are read a window at a time, inflated side by side on other threads, and their elements
    // handed on in order; a stream missing or unreadable ends them. One set of buffers serves the element
    // streams of every list and model.
    if (m_window.empty()) {
        SpareBuffers &spare = Spare();
        std::lock_guard<std::mutex> lock(spare.lock);
        m_window = std::move(spare.window);
        spare.window.clear();
    }
    while (m_window.size() < 2 * size_t(kWindow))
        m_window.emplace_back(IByteArray::Make(0u));
    constexpr unsigned head = v8limits::ElementStreamHead;
    bool any = false;
    for (int first = 1; !m_stopped; first += kWindow) {
        unsigned read[kWindow] = {};
        bool again[kWindow] = {};
        int streams = 0;
        while (streams < kWindow && ReadStream(QString("$%1").arg(first + streams),
                                               m_window[2 * size_t(streams)].get(), &read[streams]))
            ++streams;
        // Stream entries that point at bytes read already (two streams of one file never hold the
        // same bytes: each head numbers its stream) are read once.
        for (int i = 0; i < streams; ++i) {
            const auto *stored = reinterpret_cast<const char *>(m_window[2 * size_t(i)]->GetData());
            const size_t key = qHash(QByteArrayView(stored, read[i]), size_t(read[i]));
            again[i] = !m_streamsRead.insert(key).second;
        }
        auto unpack = [this, &read](int i) {
            return Unpack(m_window[2 * size_t(i)]->GetData(), read[i], m_window[2 * size_t(i) + 1].get(),
                          head);
        };
        Inflations inflations;
        for (int i = 1; i < streams; ++i)
            if (!again[i])
                inflations.Start(i, [unpack, i] { return unpack(i); });
        for (int i = 0; i < streams && !m_stopped; ++i) {
            if (again[i])
                continue;
            if (!(i == 0 ? unpack(0) : inflations.Result(i)))
                return any;
            const IByteArray &elements = *m_window[2 * size_t(i) + 1];
            if (ParseElementStream(elements.GetData(), elements.GetSize(), sink, &m_stopped) != 0)
                any = true;
        }
        if (streams < kWindow)
            return any;
    }
    return any;
}

bool CV8Io::WritePlain(const QString &name, const void *data, unsigned size) {
    if (!m_storage->CreateStream(name))
        return false;
    const bool ok = m_storage->Write(data, size);
    m_storage->CloseStream();
    return ok;
}

bool CV8Io::WriteCompressed(const QString &name, const void *data, unsigned size, unsigned plain) {
    if (plain > size || !m_compressed)
        return false;
    const auto *bytes = static_cast<const quint8 *>(data);
    if (!Deflate(bytes + plain, size - plain, m_compressed.get()))
        return false;
    if (!m_storage->CreateStream(name))
        return false;
    const bool ok =
        m_storage->Write(bytes, plain) && m_storage->Write(m_compressed->GetData(), m_compressed->GetSize());
    m_storage->CloseStream();
    return ok;
}

bool CV8Io::WriteElementStreams(const ElementSource &next) {
    if (!m_elements || !m_compressed)
        return false;
    for (int n = 1;; ++n) {
        m_elements->Clear();
        m_elements->Extend(v8limits::ElementStreamHead);
        unsigned collected = 0;
        quint32 count = 0;
        bool exhausted = false;
        while (collected <= v8limits::StreamClose) {
            const unsigned used = v8limits::ElementStreamHead + collected;
            const qint64 written = next(m_elements->GetData() + used, m_elements->GetCapacity() - used);
            if (written == -1) {
                exhausted = true;
                break;
            }
            if (written < 0)
                return false;
            if (written > 0) {
                ++count;
                collected += unsigned(written);
                m_elements->Extend(unsigned(written));
            }
        }
        if (collected == 0)
            return true;
        quint8 *head = m_elements->GetData();
        qToLittleEndian<quint32>(count, head);
        qToLittleEndian<quint32>(exhausted ? 3 : 2, head + 4);
        qToLittleEndian<quint32>(quint32(n), head + 8);
        qToLittleEndian<quint32>(count, head + 12);
        if (!WriteCompressed(QString("$%1").arg(n), head, m_elements->GetSize(), v8limits::ElementStreamHead))
            return false;
        if (exhausted)
            return true;
    }
}

} // namespace dgn
