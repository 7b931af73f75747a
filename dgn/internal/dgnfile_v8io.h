// Stream level of version 8 design files: plain and compressed streams and element streams of the
// storage at the top of a CDgnStorage, with the reader's and writer's size limits.
#pragma once

#include "dgn/byte_array.h"
#include "dgn/design_file.h"
#include "dgn/internal/storage_wrapper.h"

#include <QtCore/QString>

#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

namespace dgn {

namespace v8limits {
constexpr unsigned MaxStreamRead = 0x1000000; // bytes of a stream that are read
constexpr unsigned MaxInflated = 0x2000000;   // bytes a stream's compressed part inflates to
constexpr unsigned ElementBuffer = 0x1000000; // element bytes collected for one stream
constexpr unsigned StreamClose = 0x200000;    // an element stream is closed once its content passes this
constexpr unsigned ElementStreamHead = 16;
constexpr unsigned HeaderPlain = 20;
constexpr int CompressionLevel = 4;
} // namespace v8limits

// Offsets of the header stream's fields, counted in the inflated header with its plain bytes.
namespace v8header {
constexpr unsigned Is3D = 292, HighestModel = 308, Value312 = 312, NextElementId = 316;
}

// The size of the element at e (4 + 2 x words), or 0 when fewer than 12 bytes are there or the words
// field is negative.
unsigned V8ElementSize(const quint8 *e, unsigned available);

// Receives one element (its bytes and the bytes that really follow it) and returns its size.
using ElementSink = std::function<unsigned(const quint8 *element, unsigned available)>;
// Writes the next record's element at dst and returns its size, 0 for a record that writes nothing, -1
// when the records are exhausted, -2 on failure (the element does not fit, the record cannot write).
using ElementSource = std::function<qint64(quint8 *dst, unsigned room)>;

class CV8Io {
public:
    // Takes over the storage.
    explicit CV8Io(CDgnStorage *storage);
    ~CV8Io();

    CDgnStorage *Storage() const { return m_storage.get(); }

    bool AllocReadBuffers();
    bool AllocWriteBuffers();

    // Empties the array, then appends up to MaxStreamRead bytes of the stream.
    bool ReadPlain(const QString &name, IByteArray *out);
    // The first `plain` bytes as they are, the rest inflated; a stream shorter than `plain` is unreadable.
    bool ReadWithPrefix(const QString &name, IByteArray *out, unsigned plain, DgnOpenStatus *why = nullptr);
    // Element streams "$1", "$2", ... of the top storage until one is missing or unreadable, their
    // elements handed on in order (a few streams are inflated at a time on other threads); true when any
    // stream counted elements. A stream whose stored bytes were read before in this file is left out. A
    // sink that returns 0 stops the reading, of these streams and of all later ones.
    bool ReadElementStreams(const ElementSink &sink);
    // Whether a sink stopped the reading.
    bool Stopped() const { return m_stopped; }
    // Up to the stream's count of elements from byte 16 on, until the sink returns 0 (then *stopped is
    // set); the number of elements the head counts.
    static unsigned ParseElementStream(const quint8 *data, unsigned size, const ElementSink &sink,
                                       bool *stopped = nullptr);

    bool WritePlain(const QString &name, const void *data, unsigned size);
    // The first `plain` bytes as they are, the rest compress2 level 4.
    bool WriteCompressed(const QString &name, const void *data, unsigned size, unsigned plain);
    bool WriteElementStreams(const ElementSource &next);

    // A stream's stored bytes into out: the first `plain` as they are, the rest inflated.
    static bool Unpack(const quint8 *stored, unsigned read, IByteArray *out, unsigned plain,
                       DgnOpenStatus *why = nullptr);
    static bool Inflate(const quint8 *data, unsigned size, IByteArray *out, unsigned limit,
                        DgnOpenStatus *why = nullptr);
    static bool Deflate(const quint8 *data, unsigned size, IByteArray *out);

private:
    bool ReadStream(const QString &name, unsigned *read, DgnOpenStatus *why = nullptr);
    bool ReadStream(const QString &name, IByteArray *into, unsigned *read, DgnOpenStatus *why = nullptr);

    std::unique_ptr<CDgnStorage> m_storage;
    std::unique_ptr<IByteArray> m_compressed;
    std::unique_ptr<IByteArray> m_elements;
    std::vector<std::unique_ptr<IByteArray>> m_window; // element streams stored and inflated, in pairs
    bool m_reading = false;                            // the buffers are the reader's, kept for the next file
    bool m_stopped = false;                            // a sink stopped the reading
    std::unordered_set<size_t> m_streamsRead;          // the stored bytes of element streams read, hashed
};

} // namespace dgn
