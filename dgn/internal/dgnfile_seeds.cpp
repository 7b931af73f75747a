// New files and models from the built-in seeds.
#include "dgn/internal/dgnfile_impl.h"

#include "dgn/dgn_log.h"
#include "dgn/internal/dgnfile_v8io.h"
#include "dgn/internal/seed_data.h"
#include "dgn/internal/struct_impl.h"

#include <QtCore/QtEndian>

#include <cstring>
#include <memory>

namespace dgn {
namespace {

// The first `plain` bytes of a seed are stored as they are and copied; what follows them is
// inflated and appended behind. With `plain` 0 the whole seed is inflated, and a seed no longer
// than `plain` is copied and nothing is inflated. `out` is emptied first, so earlier contents are
// lost.
bool InflateSeed(const unsigned char *data, unsigned length, IByteArray *out, unsigned plain) {
    out->Clear();
    if (!out->Append(data, qMin(plain, length)))
        return false;
    if (length <= plain)
        return true;
    // The limit is reduced by `plain` so that the copied head and the inflated rest together stay
    // within ElementBuffer.
    if (!CV8Io::Inflate(data + plain, length - plain, out, v8limits::ElementBuffer - plain)) {
        out->Compact();
        return false;
    }
    out->Compact();
    return true;
}

// The template holds its head and tail back to back, without the zeros that lie between them in
// the full-size block. The caller owns the result.
IByteArray *SummaryFromTemplate() {
    IByteArray *b = IByteArray::Make(seeds::SummarySize);
    b->Extend(seeds::SummarySize);
    std::memset(b->GetData(), 0, seeds::SummarySize);
    std::memcpy(b->GetData(), seeds::SummaryInformation, seeds::SummaryHead);
    // The tail is placed to end exactly at SummarySize; the gap before it keeps the zeros set
    // above.
    std::memcpy(b->GetData() + seeds::SummarySize - seeds::SummaryTail,
                seeds::SummaryInformation + seeds::SummaryHead, seeds::SummaryTail);
    return b;
}

} // namespace

void CDgnFile::SetUpV8Buffers(bool is3D) {
    m_header.reset(IByteArray::Make(0u));
    InflateSeed(is3D ? seeds::Header3D : seeds::Header2D, is3D ? seeds::Header3DSize : seeds::Header2DSize,
                m_header.get(), seeds::HeaderPlain);
    m_settings.reset(IByteArray::Make(208u));
    m_settings->Extend(208);
    std::memset(m_settings->GetData(), 0xFF, 208);
    m_mf.reset(IByteArray::Make(0u));
    InflateSeed(seeds::Mf, seeds::MfSize, m_mf.get(), 0);
    m_summary.reset(SummaryFromTemplate());
}

// The caller sets m_currentList and m_currentModel beforehand, as New does for each seed. The
// result is false when the seed does not inflate or the parser returns 0.
bool CDgnFile::LoadSeedElements(const unsigned char *data, unsigned length, bool is3D) {
    std::unique_ptr<IByteArray> stream(IByteArray::Make(0u));
    if (!InflateSeed(data, length, stream.get(), seeds::ElementStreamPlain))
        return false;
    return CV8Io::ParseElementStream(stream->GetData(), stream->GetSize(),
                                     [&](const quint8 *e, unsigned available) {
                                         return ElementFactoryV8(e, available, is3D, nullptr);
                                     }) != 0;
}

// Replaces the model's buffer and leaves m_currentList at 3 and m_currentModel at `model`, so a
// caller in the middle of other work must put them back. Returns null when no header is found for
// the model afterwards.
CModelHdr *CDgnFile::MakeModelHeader(int model, bool is3D) {
    auto &buffer = m_modelBuffers[size_t(model)];
    buffer.reset(IByteArray::Make(0u));
    InflateSeed(is3D ? seeds::ModelHeader3D : seeds::ModelHeader2D,
                is3D ? seeds::ModelHeader3DSize : seeds::ModelHeader2DSize, buffer.get(), 0);
    m_currentList = 3;
    m_currentModel = model;
    // The header element starts after the first 4096 bytes; a buffer that ends there or earlier
    // holds no element to build.
    if (buffer->GetSize() > 4096)
        ElementFactoryV8(buffer->GetData() + 4096, buffer->GetSize() - 4096, false, nullptr);
    CModelHdr *header = ModelHeader(model);
    if (header)
        header->m_model = model;
    return header;
}

void CDgnFile::SetModelUnits(CModelHdr *header, double uorPerMaster, const double origin[3]) {
    for (int offset : {84, 92, 100, 108, 236, 244})
        header->SetDbl(offset, 1.0);
    header->SetDbl(228, uorPerMaster);
    // The three origin values land at 116, 124 and 132, directly behind the double at 108.
    for (int i = 0; i < 3; ++i)
        header->SetDbl(116 + 8 * i, origin[i]);
}

void CDgnFile::GiveModelAHeader(int model) {
    // Units, origin and dimension are asked for before MakeModelHeader, because afterwards the
    // seed's header would be there to answer instead.
    const double uor = UorPerMaster(model);
    double origin[3];
    ModelOrigin(model, origin);
    const bool is3D = IsModel3D(model);
    // The stream's own first bytes, when it had them, are carried as with any model.
    std::unique_ptr<IByteArray> read = std::move(m_modelBuffers[size_t(model)]);
    const int list = m_currentList;
    CModelHdr *header = MakeModelHeader(model, is3D);
    // MakeModelHeader switched the list to 3; the caller's list must be current again, also when
    // no header was made.
    m_currentList = list;
    if (!header)
        return;
    auto &buffer = m_modelBuffers[size_t(model)];
    // Both buffers must hold the full 4096 bytes; a shorter piece from the stream is not carried
    // over.
    if (read && read->GetSize() >= 4096 && buffer && buffer->GetSize() >= 4096)
        std::memcpy(buffer->GetData(), read->GetData(), 4096);
    SetModelUnits(header, uor, origin);
    // These strings came with the seed and would give the model names it did not have when read.
    for (int key : {1, 2, 19, 20})
        header->Linkages()->RemoveString(key);
    qCInfo(lcDgn) << "model" << model << "of" << m_fileName << "has no model header; it gets one";
}

// Takes the lowest free slot: with models 0, 1 and 3 present the new one is 2. Returns -1 when all
// MaxModels slots are taken.
int CDgnFile::AddModel(bool is3D) {
    for (int model = 0; model < MaxModels; ++model) {
        if (m_modelHeaders[size_t(model)])
            continue;
        MakeModelHeader(model, is3D);
        EndStorageAccess();
        return model;
    }
    return -1;
}

bool CDgnFile::New(const QString &name, bool is3D) {
    SetFileName(name.isEmpty() ? QStringLiteral("(work).dgn") : name);
    m_notLoaded = false;
    m_openStatus = DgnOpenStatus::Loaded;
    m_v8 = true;
    m_3d = is3D;
    m_currentList = 0;
    m_currentModel = 0;
    SetUpV8Buffers(is3D);
    // The id is four bytes long, so the header must reach past its end; otherwise counting starts
    // at 100.
    m_nextId = quint32(m_header->GetSize() >= v8header::NextElementId + 4
                           ? qFromLittleEndian<quint32>(m_header->GetData() + v8header::NextElementId)
                           : 100);
    MakeModelHeader(0, is3D);
    // MakeModelHeader left the list at 3, so it goes back to 0 before the non-model elements are
    // loaded.
    m_currentList = 0;
    m_currentModel = 0;
    LoadSeedElements(is3D ? seeds::NonModel3D : seeds::NonModel2D,
                     is3D ? seeds::NonModel3DSize : seeds::NonModel2DSize, is3D);
    m_currentList = 2;
    LoadSeedElements(is3D ? seeds::Control3D : seeds::Control2D,
                     is3D ? seeds::Control3DSize : seeds::Control2DSize, is3D);
    m_currentList = 1;
    EndStorageAccess();
    // The seed's complex headers get their ranges, so that views have their level masks and tables
    // their entries, and a new entry joins its table's range.
    CloseComplexRanges(this);
    return true;
}

} // namespace dgn
