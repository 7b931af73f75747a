// Version 8 compound files: the reader, the writer and the element factory.
#include "dgn/internal/dgnfile_impl.h"

#include "dgn/internal/dgnfile_v8io.h"
#include "dgn/internal/elem_impl.h"
#include "dgn/internal/struct_impl.h"

#include <QtCore/QStringList>
#include <QtCore/QtEndian>

#include <algorithm>
#include <vector>

#include <cstring>

namespace dgn {
namespace {

const QString kHeader = "Dgn~H";
const QString kSettings = "Dgn~S";
const QString kMf = "Dgn~Mf";
// Names of property set streams in compound files start with the character of code 5.
const QString kSummary = QString(QChar(5)) + "SummaryInformation";
const QString kDocSummary = QString(QChar(5)) + "DocumentSummaryInformation";

// A null buffer or a field past its end reads as 0, so short headers give default values instead
// of failing.
quint32 ReadU32(const IByteArray *b, unsigned offset) {
    return b && offset + 4 <= b->GetSize() ? qFromLittleEndian<quint32>(b->GetData() + offset) : 0;
}

// A field that does not fit is silently left unwritten, so the caller has to grow the buffer
// first.
void WriteU32(IByteArray *b, unsigned offset, quint32 v) {
    if (offset + 4 <= b->GetSize())
        qToLittleEndian(v, b->GetData() + offset);
}

// Model storage names: "#" and the number. Read one after another in decimal until a name does not
// parse so, then in hexadecimal for good; -1 for a name that is no number.
std::vector<int> ModelNumbersDecimalFirst(const QStringList &names) {
    std::vector<int> out;
    bool hex = false;
    for (const QString &name : names) {
        const QString digits = name.mid(1);
        bool ok = false;
        // Once hex is set, ok stays false here and each later name goes through the branch below.
        // The names "#000009", "#00000A", "#000010" in this order give 9, 10 and 16, so the result
        // depends on the order of the list.
        int model = hex ? 0 : digits.toInt(&ok, 10);
        if (!ok) {
            hex = true;
            model = digits.toInt(&ok, 16);
        }
        out.push_back(ok && name.startsWith(QLatin1Char('#')) ? model : -1);
    }
    return out;
}

// The result has one entry per name in the same order, with -1 holding the place of a name that
// does not parse, so callers can index both lists together.
std::vector<int> ModelNumbersHex(const QStringList &names) {
    std::vector<int> out;
    for (const QString &name : names) {
        bool ok = false;
        const int model = name.mid(1).toInt(&ok, 16);
        out.push_back(ok && name.startsWith(QLatin1Char('#')) ? model : -1);
    }
    return out;
}

// Writers name model storages in hexadecimal ("#000012" is model 18). The decimal-first reading is kept
// only where it alone gives the header's active model a storage.
std::vector<int> ModelNumbers(const QStringList &names, int activeModel) {
    std::vector<int> hex = ModelNumbersHex(names), decimalFirst = ModelNumbersDecimalFirst(names);
    auto has = [activeModel](const std::vector<int> &v) {
        return std::find(v.begin(), v.end(), activeModel) != v.end();
    };
    // With "#000010" and "#000012" the hexadecimal reading is 16, 18 and the decimal one 10, 12.
    // Active model 12 selects decimal, and 18 selects hexadecimal. If both readings or neither
    // contain the active model, hexadecimal wins.
    return has(decimalFirst) && !has(hex) ? decimalFirst : hex;
}

} // namespace

// Builds a record from one raw element and adds it to the file under the current list and model.
// The return value is the element's size, even when no record is made, so that a stream walk can
// go on; 0 means the size could not be read, and a result above available means the element is cut
// short. out, if given, is null unless a record was made.
unsigned CDgnFile::ElementFactoryV8(const quint8 *e, unsigned available, bool is3D, CElement **out) {
    if (out)
        *out = nullptr;
    const unsigned size = V8ElementSize(e, available);
    // The fixed fields read below reach up to byte 19, so this length check has to come before
    // them.
    if (size == 0 || size > available || size < 36)
        return size;
    const quint16 flags = qFromLittleEndian<quint16>(e + 6);
    // Deleted elements get no record, yet their size is returned so that the walk steps over them.
    if (flags & ElementFlag_Deleted)
        return size;
    // A graphic element carries its own 3D bit in the word at offset 44, which replaces the
    // caller's value. One shorter than 46 bytes has no such word and counts as 2D. Other elements
    // keep what the caller passed.
    if (flags & ElementFlag_Graphics)
        is3D = size >= 46 && (qFromLittleEndian<quint16>(e + 44) & 0x0800);
    const quint16 type = qFromLittleEndian<quint16>(e + 4);
    const quint32 level = qFromLittleEndian<quint32>(e + 16);

    CElement *record = nullptr;
    switch (type) {
    case 5:
        record = new CGroupData;
        break;
    case 9:
        record = new CHeader;
        break;
    case 38:
        record = new CDgnStore;
        break;
    case 39:
        // Type 39 covers two kinds of record, told apart by the four bytes at offset 44. The size
        // test comes first so that the comparison stays inside the element.
        if (size >= 48 && std::memcmp(e + 44, "teSt", 4) == 0)
            record = new CTagSet;
        else
            record = new CDgnStoreHdr;
        break;
    case 66:
        if (level == 32)
            record = new CModelHdr;
        else
            record = new CMSApp;
        break;
    case 95:
        // Entries of all tables share type 95; the level says which table an entry belongs to, and
        // levels without a class of their own become a general entry.
        switch (level) {
        case 1:
            record = new CLevel;
            break;
        case 2:
            record = new CFontTbl;
            break;
        case 7:
            record = new CLSName;
            break;
        case 8:
            record = new CLSDef;
            break;
        default:
            record = new CTableEntry;
            break;
        }
        break;
    case 96:
        record = new CTableHeader;
        break;
    case 97:
        record = new CViewGroup;
        break;
    case 98:
        record = new CView;
        break;
    case 99:
        record = new CLevelMask;
        break;
    default:
        record = MakeGraphicElementV8(type, is3D);
        break;
    }

    record->SetFile(this);
    // The list and model are not in the element's bytes: they come from the storage being read, so
    // ReadV8 has to set both before it hands elements over.
    record->m_list = m_currentList;
    record->m_model = m_currentModel;
    AddComponent(record);
    // The cursor is limited to the element's own size and not to available, which also covers the
    // elements after it in the stream.
    RawCursor cursor(e, size);
    record->ReadV8(&cursor);
    // Only a type 66 record on level 32 is a model header; the cast is left to those.
    if (type == 66 && level == 32 && m_currentList == 3 && m_currentModel >= 0 && m_currentModel < MaxModels)
        if (auto *header = dynamic_cast<CModelHdr *>(record))
            m_modelHeaders[size_t(m_currentModel)] = header;
    if (out)
        *out = record;
    return size;
}

// Reads the element streams of the open substorage into records. The result tells whether a stream
// announced elements, not whether the reading was complete; m_readInPart tells that.
bool CDgnFile::ReadElementStreams(bool is3D) {
    const bool any = m_io->ReadElementStreams([this, is3D](const quint8 *e, unsigned available) -> unsigned {
        // Each element becomes a record: its bytes and the record count against the memory a
        // drawing may take, and the reading ends where that is spent.
        m_readBytes += std::int64_t(V8ElementSize(e, available)) + RecordBytes;
        // m_readBytes adds up over all lists and models of one read, deleted elements included.
        // Returning 0 marks the reader as stopped, and it stays so: later calls for other models
        // then read no streams.
        if (!drawbudget::Fits(m_readBytes + ReaderBytes))
            return 0;
        return ElementFactoryV8(e, available, is3D, nullptr);
    });
    m_readInPart = m_readInPart || m_io->Stopped();
    return any;
}

// Reads the header first, then the plain streams, the non-model elements, the model index and the
// models. Only missing buffers or an unreadable header fail the open; what is absent after that is
// left empty or passed over.
bool CDgnFile::ReadV8() {
    m_v8 = true;
    m_readBytes = 0;
    m_readInPart = false;
    ReadingScope reading(this);
    if (!m_io || !m_io->AllocReadBuffers()) {
        EndStorageAccess();
        return OpenFailed(DgnOpenStatus::StorageUnreadable);
    }
    CDgnStorage *s = m_io->Storage();
    m_header.reset(IByteArray::Make(0u));
    DgnOpenStatus why = DgnOpenStatus::StorageUnreadable;
    // The first HeaderPlain bytes are stored uncompressed and the rest is inflated behind them, so
    // header offsets count from the start of the joined buffer. Passing why gives the caller the
    // exact reason for a failure.
    if (!m_io->ReadWithPrefix(kHeader, m_header.get(), v8limits::HeaderPlain, &why)) {
        m_header.reset();
        EndStorageAccess();
        return OpenFailed(why);
    }
    // This is the stored value; RaiseNextIdAboveRead runs at the end, when the records are there
    // to compare with.
    m_nextId = ReadU32(m_header.get(), v8header::NextElementId);
    // The ids read lie below the next id: the index takes their room at once.
    if (m_nextId > 0 && m_nextId < IIndex::MaxCapacity)
        m_index->Grow(m_nextId);
    m_value312 = qint32(ReadU32(m_header.get(), v8header::Value312));
    m_3d = ReadU32(m_header.get(), v8header::Is3D) != 0;

    // A stream that cannot be read leaves a null buffer, which WriteV8 takes as a stream to leave
    // out.
    auto readPlain = [this](const QString &name, std::unique_ptr<IByteArray> &buffer) {
        buffer.reset(IByteArray::Make(0u));
        if (!m_io->ReadPlain(name, buffer.get()))
            buffer.reset();
    };
    readPlain(kSettings, m_settings);
    readPlain(kMf, m_mf);
    readPlain(kSummary, m_summary);
    readPlain(kDocSummary, m_docSummary);

    if (s->OpenSubStorage("Dgn^Nm")) {
        // List 0 holds the elements outside models, and WriteV8 writes the same list and model
        // number back to this storage.
        m_currentList = 0;
        m_currentModel = 0;
        ReadElementStreams(m_3d);
        s->CloseSubStorage();
    }

    m_modelIndex.reset(IByteArray::Make(0u));
    if (s->OpenSubStorage("Dgn^Ix")) {
        // The model index is kept as raw bytes and written back unchanged. After a failed read it
        // is empty, and WriteV8 then creates no storage for it.
        if (!m_io->ReadWithPrefix("Dgn~Mix", m_modelIndex.get(), 0))
            m_modelIndex->Clear();
        s->CloseSubStorage();
    }
    m_modelIndex->Compact();

    if (s->OpenSubStorage("Dgn-Md")) {
        QStringList names;
        int position = 0;
        QString name;
        // The names are gathered before a model is opened, because choosing between decimal and
        // hexadecimal needs the whole list.
        while (int kind = s->Enumerate(&position, &name))
            if (kind == CDgnStorage::StorageEntry)
                names << name;
        const int active = m_fileHeader ? m_fileHeader->ActiveModel() : 0;
        const std::vector<int> numbers = ModelNumbers(names, active);
        for (qsizetype n = 0; n < names.size(); ++n) {
            const int model = numbers[size_t(n)];
            // Model numbers beyond the per-model tables are left out.
            if (model < 0 || model >= MaxModels || !s->OpenSubStorage(names[n]))
                continue;
            // Set before the header and the element streams are read, since the factory stamps
            // this number on each record.
            m_currentModel = model;
            auto &buffer = m_modelBuffers[size_t(model)];
            buffer.reset(IByteArray::Make(0u));
            if (!m_io->ReadWithPrefix("Dgn~Mh", buffer.get(), 0))
                buffer->Clear();
            buffer->Compact();
            // Only a model header is read from the stream: any other element there would be a record
            // of no list that a save leaves out.
            if (buffer->GetSize() > 4096 + 20 &&
                qFromLittleEndian<quint16>(buffer->GetData() + 4096 + 4) == 66 &&
                qFromLittleEndian<quint32>(buffer->GetData() + 4096 + 16) == 32) {
                // List 3 is what makes the factory enter the record in m_modelHeaders. The lists
                // for the element streams are set after it.
                m_currentList = 3;
                ElementFactoryV8(buffer->GetData() + 4096, buffer->GetSize() - 4096, false, nullptr);
            }
            // WriteV8 saves only models that have an entry in m_modelHeaders, so a model whose
            // header could not be read is given one before its elements are loaded.
            if (!m_modelHeaders[size_t(model)])
                GiveModelAHeader(model);
            const bool model3D = IsModel3D(model);
            // "Dgn^G" holds list 1 and "Dgn^C" list 2, the same pairing WriteV8 uses. Each
            // substorage is closed again so that the next name is looked up in the model's
            // storage.
            if (s->OpenSubStorage("Dgn^G")) {
                m_currentList = 1;
                ReadElementStreams(model3D);
                s->CloseSubStorage();
            }
            if (s->OpenSubStorage("Dgn^C")) {
                m_currentList = 2;
                ReadElementStreams(model3D);
                s->CloseSubStorage();
            }
            s->CloseSubStorage();
        }
        s->CloseSubStorage();
    }
    m_currentList = 0;
    m_currentModel = 0;

    BuildThumbnail();
    EndStorageAccess();
    m_notLoaded = false;
    m_openStatus = DgnOpenStatus::Loaded;
    CloseComplexRanges(this);
    RaiseNextIdAboveRead();
    return true;
}

// Walks the whole record chain for one list and model, and hands one encoded element to the stream
// writer per call. The position is kept between calls, so the walk carries on when the writer
// closes one stream and starts the next.
bool CDgnFile::WriteElementStreams(int list, int model) {
    const quint32 generation = CurrentGeneration();
    CRecord *next = NextRecord();
    return m_io->WriteElementStreams([&](quint8 *dst, unsigned room) -> qint64 {
        while (next && next != m_end) {
            CRecord *r = next;
            // The walk moves on before the record is looked at, so each way out of the loop body
            // leaves next at the record to try next. The generation is taken once, so the whole
            // walk judges records by the same state.
            next = NextOnSave(r, generation);
            // Only what is alive now is written, and as not deleted: an undone deletion keeps its element.
            // A deleted complex header goes with its components, which the counts written leave out.
            if (!WrittenOnSave(r, generation))
                continue;
            auto *e = static_cast<CElement *>(r);
            if (e->m_list != list || e->m_model != model)
                continue;
            RawWriter writer(dst, room);
            // -2 makes the stream writer give up and the save fail, where -1 below only means that
            // no elements are left.
            if (!e->WriteV8(&writer) || writer.overrun)
                return -2;
            const qint64 written = writer.pos - dst;
            // The flags are at bytes 6 and 7, so at least 8 bytes must have been written before
            // they can be changed. The bit is cleared in the output only, and the record keeps its
            // own flags.
            if (written >= 8) {
                quint16 flags = qFromLittleEndian<quint16>(dst + 6);
                qToLittleEndian<quint16>(quint16(flags & ~ElementFlag_Deleted), dst + 6);
            }
            return written;
        }
        return -1;
    });
}

// Writes the streams and storages in the layout ReadV8 expects. Each step runs only while ok
// holds, so the first failure skips the rest, including Finish, and the result is false.
bool CDgnFile::WriteV8() {
    // A file read as version 7 gets its version 8 header, settings and summary streams now.
    if (!m_header)
        SetUpV8Buffers(m_3d);
    bool ok = m_io && m_io->AllocWriteBuffers() && m_header && m_header->GetSize() > v8limits::HeaderPlain;
    CDgnStorage *s = ok ? m_io->Storage() : nullptr;
    if (ok) {
        // WriteU32 passes over a field beyond the end, so a short header is first filled with
        // zeros up to the end of the next id field.
        if (m_header->GetSize() < v8header::NextElementId + 4)
            m_header->Append(
                QByteArray(int(v8header::NextElementId + 4 - m_header->GetSize()), '\0').constData(),
                v8header::NextElementId + 4 - m_header->GetSize());
        // The highest model number in use, not a count: headers at 0 and 5 give 5. It is 0 when
        // there are none.
        int highest = 0;
        for (int i = 0; i < MaxModels; ++i)
            if (m_modelHeaders[size_t(i)])
                highest = i;
        WriteU32(m_header.get(), v8header::HighestModel, quint32(highest));
        WriteU32(m_header.get(), v8header::NextElementId, m_nextId);
        WriteU32(m_header.get(), v8header::Is3D, m_3d ? 1 : 0);
        ok = m_io->WriteCompressed(kHeader, m_header->GetData(), m_header->GetSize(), v8limits::HeaderPlain);
    }
    // Does nothing once a step has failed, and leaves out streams whose buffer is null or empty.
    auto plain = [&](const QString &name, const std::unique_ptr<IByteArray> &buffer) {
        if (ok && buffer && buffer->GetSize())
            ok = m_io->WritePlain(name, buffer->GetData(), buffer->GetSize());
    };
    plain(kSettings, m_settings);
    plain(kMf, m_mf);
    plain(kSummary, m_summary);
    plain(kDocSummary, m_docSummary);
    if (ok) {
        char tk[64];
        // Two halves of 32 bytes, each with 31 fill characters and a closing zero.
        std::memset(tk, '~', 31);
        tk[31] = 0;
        std::memset(tk + 32, '.', 31);
        tk[63] = 0;
        ok = m_io->WritePlain("DgnTk", tk, 64);
    }
    if (ok && m_modelIndex && m_modelIndex->GetSize()) {
        ok = s->CreateSubStorage("Dgn^Ix") &&
             m_io->WriteCompressed("Dgn~Mix", m_modelIndex->GetData(), m_modelIndex->GetSize(), 0) &&
             s->CloseSubStorage();
    }
    // Elements outside models go out as list 0 of model 0, the pair ReadV8 gives them.
    if (ok)
        ok = s->CreateSubStorage("Dgn^Nm") && WriteElementStreams(0, 0) && s->CloseSubStorage();
    if (ok)
        ok = s->CreateSubStorage("Dgn-Md");
    for (int model = 0; ok && model < MaxModels; ++model) {
        CModelHdr *header = m_modelHeaders[size_t(model)];
        if (!header)
            continue;
        // Six hexadecimal digits in upper case: model 18 becomes "#000012" and model 171
        // "#0000AB". ModelNumbersHex turns these names back into the same numbers.
        ok = s->CreateSubStorage(QStringLiteral("#%1").arg(model, 6, 16, QChar(u'0')).toUpper());
        // If a step in the chain fails, the ones after it do not run.
        ok = ok && s->CreateSubStorage("Dgn^G") && WriteElementStreams(1, model) && s->CloseSubStorage();
        ok = ok && s->CreateSubStorage("Dgn^C") && WriteElementStreams(2, model) && s->CloseSubStorage();
        auto &buffer = m_modelBuffers[size_t(model)];
        if (ok && buffer) {
            // The buffer holds 4096 carried bytes and the header as it is now, nothing stale after it.
            if (buffer->GetSize() < 4096)
                buffer->Extend(4096 - buffer->GetSize());
            // The header is encoded into a scratch buffer of 65536 bytes; one that does not fit
            // sets overrun and fails the save.
            std::unique_ptr<IByteArray> element(IByteArray::Make(65536u));
            element->Extend(65536);
            RawWriter writer(element->GetData(), element->GetSize());
            ok = header->WriteV8(&writer) && !writer.overrun;
            if (ok) {
                // Cuts the buffer back to its first 4096 bytes before the new header is appended:
                // at 5000 bytes, 904 are removed. This waits until the encoding has succeeded, so
                // a failed one leaves the old bytes in place.
                buffer->Remove(buffer->GetSize() - 4096, 4096);
                ok = buffer->Append(element->GetData(), unsigned(writer.pos - element->GetData()));
            }
            ok = ok && m_io->WriteCompressed("Dgn~Mh", buffer->GetData(), buffer->GetSize(), 0);
        }
        ok = ok && s->CloseSubStorage();
    }
    // Closes "Dgn-Md", which stayed open around all the model storages.
    if (ok)
        ok = s->CloseSubStorage();
    if (ok)
        ok = s->Finish();
    // Runs on success and failure alike, so storage access ends with the save either way.
    EndStorageAccess();
    return ok;
}

} // namespace dgn
