// CDgnFile: the design file object, its readers and its writer.
#pragma once

#include "dgn/byte_array.h"
#include "dgn/design_file.h"
#include "dgn/draw_budget.h"
#include "dgn/draw_palette.h"
#include "dgn/id_index.h"
#include "dgn/internal/element_impl.h"

#include <QtGui/QImage>

#include <array>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace dgn {

class CDgnStorage;
class CFontCache;
class CHeader;
class CLevel;
class CModelHdr;
class CV8Io;

class CDgnFile final : public CDgnFileBase {
public:
    static constexpr int MaxModels = 1024;
    static constexpr int MaxLevels = 1024;

    CDgnFile();
    ~CDgnFile() override;

    // CDgnFileBase
    IDgnFile *FileFace() const override;
    const char *FileName() const override { return m_fileNameLocal.constData(); }
    bool IsV8() const override { return m_v8; }
    bool Is3D() const override { return m_3d; }
    quint32 NextElementId() override { return m_nextId++; }
    void IndexElement(quint32 id, CElement *element) override;
    void GiveNewId(CElement *element, bool indexed) override;
    void UnindexElement(quint32 id, CElement *element) override;
    const DgnSymbology *LevelEntry(int level, quint16 *attributes) const override;
    const quint8 *ModelInfo(int model) const override;
    double UorPerStorage(int model) const override;
    double UorPerMaster(int model) const override;
    void ModelOrigin(int model, double origin[3]) const override;
    void Dump(const DumpCallback &callback) override;

    bool Open(const QString &path);
    bool OpenStorage(CDgnStorage *storage);
    bool Save(CDgnStorage *storage);
    bool SaveAs(const QString &path);
    bool New(const QString &name, bool is3D);
    int AddModel(bool is3D);

    CModelHdr *ModelHeader(int model) const;
    bool IsModel3D(int model) const;
    CElement *FindElementRecord(ElementId id) const;
    CElement *FindWhileReading(ElementId id) const;
    void ForgetReadIds();
    CElement *FindTableHeaderRecord(int level) const;
    CElement *FindViewRecord(int model, int viewNumber) const;
    QByteArray FontName(int number) const;
    void SetFileName(const QString &name);
    // The colour table the owner record holds; it colours the drawing while the owner is live.
    void SetColorTable(const quint8 *table, const CRecord *owner);
    void ClearColorTable(const CRecord *owner);
    std::shared_ptr<FileColorTable> LiveColorTable() const;
    bool GetExtents(int model, GEXTENTS *out);
    // The model index entry of the key, or null; entries that do not fit the buffer end the search.
    const quint8 *FindModelIndexEntry(quint32 key) const;
    unsigned SetLevelEntry(unsigned level, CLevel *entry);
    // The level's entry when it is live.
    CLevel *LiveLevel(int level) const;
    void ClearLevelEntry(CLevel *entry);
    void SetHeaderRecord(CHeader *header);
    void ClearHeaderRecord(CHeader *header);
    void ForgetModelHeader(CModelHdr *header);
    void SetV7Header(const qint32 units[3], const char names[2][3], const double origin[3], bool is3D);
    void PrepareComplexFlags();
    // New table entries join their tables before the records are written.
    void PlaceTableEntries();

    // Readers and writer.
    bool ReadV7(const QString &path);
    bool ReadV8();
    // Records why the open failed and returns false.
    bool OpenFailed(DgnOpenStatus status);
    bool WriteV8();
    unsigned ElementFactoryV8(const quint8 *e, unsigned available, bool is3D, CElement **out);
    bool ReadElementStreams(bool is3D);
    bool WriteElementStreams(int list, int model);
    void SetUpV8Buffers(bool is3D);
    // After a read: new elements take ids above every id read, whatever the header's next id says; the
    // records the reader made itself take theirs then.
    void RaiseNextIdAboveRead();
    bool LoadSeedElements(const unsigned char *data, unsigned length, bool is3D);
    void EndStorageAccess();
    void BuildThumbnail();
    CModelHdr *MakeModelHeader(int model, bool is3D);
    // Units of the model header: storage, master and sub-units 1.0, the given UORs per master unit and
    // origin.
    static void SetModelUnits(CModelHdr *header, double uorPerMaster, const double origin[3]);
    // For a model read without a model header: one from the seed that answers as the model did without
    // it (units, origin, dimension, no names), so that a save keeps the model's elements.
    void GiveModelAHeader(int model);

    QString m_fileName;
    QByteArray m_fileNameLocal;
    bool m_notLoaded = true;
    DgnOpenStatus m_openStatus = DgnOpenStatus::NotTried;
    // The memory the elements read take (their bytes and records), and whether the reading ended at
    // the budget (drawbudget::kMemoryBytes) with elements left unread.
    std::int64_t m_readBytes = 0;
    bool m_readInPart = false;
    // What a record and its index entries take beside its element's bytes; the room kept for the
    // reader's own buffers and a paint.
    static constexpr std::int64_t RecordBytes = 1024;
    static constexpr std::int64_t ReaderBytes = drawbudget::kMemoryBytes / 2;
    // Set by the readers for the length of a read.
    bool m_reading = false;
    mutable std::unordered_map<ElementId, CElement *> m_readIds;
    mutable CRecord *m_readIdsEnd = nullptr;
    // Records the reader made, waiting for their ids until every id of the file is known.
    std::vector<std::pair<CElement *, bool>> m_owedIds;
    std::unique_ptr<IByteArray> m_header, m_settings, m_mf, m_summary, m_docSummary, m_modelIndex;
    std::array<std::unique_ptr<IByteArray>, MaxModels> m_modelBuffers;
    std::array<CModelHdr *, MaxModels> m_modelHeaders{};
    CHeader *m_fileHeader = nullptr;
    bool m_3d = false;
    bool m_v8 = true;
    quint32 m_nextId = 100;
    qint32 m_value312 = 0;
    std::unique_ptr<CV8Io> m_io;
    int m_currentList = 0;
    int m_currentModel = 0;
    QImage m_thumbnail;
    std::array<CLevel *, MaxLevels> m_levels{};
    int m_refCount = 1;
    std::unique_ptr<IIndex> m_index;
    // The fonts of this file; made with the file, deleted with it.
    std::unique_ptr<CFontCache> m_fonts;
    qint32 m_units[3] = {10000, 10000, 1};
    char m_unitNames[2][3] = {{0, 0, 0}, {0, 0, 0}};
    double m_globalOrigin[3] = {0, 0, 0};
    const quint8 *m_colorTable = nullptr;
    const CRecord *m_colorOwner = nullptr;
    // The same table as the palette binds it; dropped with the table's element.
    std::shared_ptr<FileColorTable> m_colorShared;
};

// Marks a file as being read for the length of one read.
struct ReadingScope {
    explicit ReadingScope(CDgnFile *f) : file(f) { file->m_reading = true; }
    ~ReadingScope() {
        file->m_reading = false;
        file->ForgetReadIds();
        if (!file->m_owedIds.empty()) // a read that stopped early
            file->RaiseNextIdAboveRead();
    }
    CDgnFile *file;
};

// Null also for a file that is gone.
inline CDgnFile *AsDgnFile(CDgnFileBase *file) {
    return CDgnFileBase::IsLive(file) ? dynamic_cast<CDgnFile *>(file) : nullptr;
}

} // namespace dgn
