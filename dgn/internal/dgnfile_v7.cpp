// Version 7 design files: a flat stream of elements read whole into memory.
#include "dgn/internal/dgnfile_impl.h"

#include "dgn/file_functions.h"
#include "dgn/internal/elem_impl.h"
#include "dgn/internal/struct_impl.h"

#include <QtCore/QFileInfo>
#include <QtCore/QtEndian>

#include <cstdlib>

namespace dgn {
namespace {

// Frees the loaded data and forgets the load end whatever way the read leaves.
struct V7Load {
    void *data = nullptr;
    ~V7Load() {
        // The load end points into the block, so it is cleared before the block is freed.
        SetV7LoadEnd(nullptr);
        std::free(data);
    }
};

} // namespace

// Checks the first record, then walks the buffer once, turning elements into records. The passes
// after the loop need the whole record chain. Each early return goes through OpenFailed, and the
// local V7Load frees the bytes.
bool CDgnFile::ReadV7(const QString &path) {
    m_v8 = false;
    ReadingScope reading(this);
    V7Load load;
    unsigned size = 0;
    if (QFileInfo(path).size() == 0)
        return OpenFailed(DgnOpenStatus::NotDesignFile);
    if (!LoadFile(path, &load.data, &size))
        return OpenFailed(DgnOpenStatus::StorageUnreadable);
    const auto *data = static_cast<const quint8 *>(load.data);
    // The first record must be the design file header.
    if (size < 2 || data[1] != 9)
        return OpenFailed(DgnOpenStatus::NotDesignFile);
    // The length word counts 16-bit words after the first four bytes: a value of 10 gives 4 + 2 *
    // 10 = 24 bytes. A header cut short fails the open, while a later element cut short is still
    // read from what is there.
    if (size < 4 || 4 + 2 * unsigned(qFromLittleEndian<quint16>(data + 2)) > size)
        return OpenFailed(DgnOpenStatus::Truncated);
    SetV7LoadEnd(data + size);

    bool firstHeader = true;
    bool skipNext = false;
    int nonModel = 0;
    bool is3D = m_3d;
    for (unsigned pos = 0; pos + 4 <= size;) {
        const quint8 *e = data + pos;
        const int type = e[1] & 0x7F;
        // The high bit is masked off before this test, so types 127 and 0 end the walk even when
        // that bit is set.
        if (type == 127 || type == 0)
            break;
        const unsigned elementSize = 4 + 2 * unsigned(qFromLittleEndian<quint16>(e + 2));
        // An element running past the buffer gets only the bytes left, while next still uses its
        // full size and so ends the loop.
        const unsigned available = qMin(elementSize, size - pos);
        const unsigned next = pos + elementSize;
        // The high bit of the type byte makes an element passed over. Clearing skipNext here means
        // a type 90 element drops exactly one follower.
        if (skipNext || (e[1] & 0x80)) {
            skipNext = false;
            pos = next;
            continue;
        }
        const int level = e[0] & 0x3F;

        CElement *record = nullptr;
        switch (type) {
        case 5:
            // Types 5 and 66 are shared by different kinds of element, and the level tells them
            // apart: type 5 is graphic only on level 9, and type 66 is a tag set only on level 24.
            record = level == 9 ? MakeGraphicElementV7(type, level, is3D) : new CGroupData;
            break;
        case 9:
            record = new CHeader;
            break;
        case 10:
            record = new CUnknownElement;
            // The level table is built from the raw element bytes, in addition to the plain record
            // kept for the element.
            BuildV7LevelTable(this, e, available, m_end);
            break;
        case 66:
            record =
                level == 24 ? static_cast<CElement *>(new CTagSet) : MakeGraphicElementV7(type, level, is3D);
            break;
        case 99:
            record = new CLevelMask;
            break;
        default:
            record = MakeGraphicElementV7(type, level, is3D);
            break;
        }

        // The file, list and model are set before the record joins the chain and parses its bytes.
        record->SetFile(this);
        record->m_list = 1;
        record->m_model = 0;
        AddComponent(record);
        RawCursor cursor(e, available);
        record->ReadV7(&cursor);
        if (auto *graphic = dynamic_cast<CGraphicElement *>(record);
            graphic && is3D && (record->m_flags & ElementFlag_Graphics))
            graphic->Set3D();
        // A shared cell definition and the components it counts are non-model.
        if (type == 34 && nonModel == 0)
            nonModel = record->ComponentCount() + 1;
        if (nonModel != 0) {
            record->m_list = 0;
            --nonModel;
        }

        if (type == 9 && firstHeader) {
            firstHeader = false;
            // The 3D flag is taken again once the header record has been read, and governs the
            // elements after it.
            is3D = m_3d;
            // The version 8 streams are made when the file is first written as version 8.
            const int model = AddModel(m_3d);
            if (CModelHdr *h = ModelHeader(model)) {
                // The factors are multiplied as 64-bit integers: 100000 * 100000 would not fit in
                // 32 bits.
                SetModelUnits(h, double(qint64(m_units[1]) * m_units[2]), m_globalOrigin);
                ILinkageList *links = h->Linkages();
                links->SetString(1, QByteArray("Default"));
                links->SetString(2, QByteArray("Default"));
                links->SetString(20, QByteArray(m_unitNames[0]));
                links->SetString(19, QByteArray(m_unitNames[1]));
            }
            m_currentList = 1;
            m_currentModel = 0;
        }
        if (type == 90)
            skipNext = true;
        pos = next;
    }

    m_notLoaded = false;
    m_openStatus = DgnOpenStatus::Loaded;
    CloseComplexRanges(this);
    RaiseNextIdAboveRead();
    // Every element is read: the associative tags read before their elements find them now.
    for (CRecord *r = NextRecord(); r && r != m_end; r = r->NextRecord()) {
        if (auto *tag2 = dynamic_cast<CTag<2> *>(r))
            tag2->PlaceOnTarget();
        else if (auto *tag3 = dynamic_cast<CTag<3> *>(r))
            tag3->PlaceOnTarget();
    }
    return true;
}

} // namespace dgn
