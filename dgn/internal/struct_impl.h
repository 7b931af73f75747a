// Implementation classes of the file-structure elements.
#pragma once

#include "dgn/internal/element_impl.h"
#include "dgn/internal/enumerator_impl.h"
#include "dgn/struct_elements.h"

#include <QtCore/QList>

namespace dgn {

// A non-graphic element whose class data (record offset 36 up to the attribute offset) is kept as bytes
// in its file layout, padded to the class's fixed part; it writes as many bytes as its attribute offset
// gives.
class CStructElement : public CElement {
public:
    CStructElement(quint16 type, int fixedSize);
    ~CStructElement() override;

    bool ReadV8(RawCursor *cursor) override;
    bool WriteV8(RawWriter *cursor) override;
    void Dump(const DumpCallback &callback) override;
    // Sets the attribute offset from the class data; the words follow from it and the linkages.
    void Update() override;

    // Appends the new element to the file with the next element id and the NONMODEL flag.
    void MakeInFile(IDgnFile *file, unsigned list, unsigned model, bool nonModel = true);

    // Field access by record offset (36 is the first class byte); out-of-range reads give 0.
    quint16 U16(int offset) const;
    quint32 U32(int offset) const;
    double Dbl(int offset) const;
    void SetU16(int offset, quint16 v);
    void SetU32(int offset, quint32 v);
    void SetDbl(int offset, double v);

    virtual const char *Title() const { return nullptr; }
    // Called after the class data was read, and before it is written.
    virtual void Decode() {}
    virtual void Encode() {}
    // The attribute offset in words for the current class data. A class of fixed layout writes at least
    // the data it read: what a record holds beyond the layout is carried.
    virtual qint32 AttributeWords() const { return qint32((m_data.size() + 33) / 2); }

    QByteArray m_data;
    int m_fixedSize;
};

class CViewGroup final : public CStructElement {
public:
    CViewGroup();
    const char *Title() const override { return "View Group Header"; }
    void Decode() override { m_componentCount = qint32(U32(36)); }
    void Encode() override { SetU32(36, quint32(m_componentCount)); }
    qint32 AttributeWords() const override { return qMax(84, CStructElement::AttributeWords()); }
};

class CLevelMask final : public CStructElement, public CLevelTest {
public:
    CLevelMask();
    void Dump(const DumpCallback &callback) override;
    qint32 AttributeWords() const override {
        return qMax(qint32(((LevelCount() + 7) / 8 + 53) / 2), CStructElement::AttributeWords());
    }
    bool ReadV7(RawCursor *cursor) override;
    void Decode() override;
    bool IsLevelOn(int level) const override;
    void SetLevel(unsigned level, bool on);
    int LevelCount() const { return int(qMin<quint32>(U32(52), 0x7FFFFFF0u)); }
    int ViewNumber() const { return U16(42); }
    // Replaces the mask: the view, the number of levels and (levels + 7) / 8 bytes.
    void SetMask(int view, int levels, const char *bytes);
};

class CView final : public CStructElement {
public:
    CView();
    void Dump(const DumpCallback &callback) override;
    void Decode() override { m_componentCount = qint32(U32(36)); }
    void Encode() override { SetU32(36, quint32(m_componentCount)); }
    qint32 AttributeWords() const override { return qMax(152, CStructElement::AttributeWords()); }
    bool IsValid() const { return U16(266) != 0; }
    int ViewNumber() const { return U16(268); }
    void GetViewParams(GVIEW *out) const;
    CLevelMask *LevelMask() const;
};

class CModelHdr final : public CStructElement {
public:
    CModelHdr();
    ~CModelHdr() override;
    void Dump(const DumpCallback &callback) override;
    qint32 AttributeWords() const override { return qMax(248, CStructElement::AttributeWords()); }
    bool Is3D() const { return U32(72) & 1; }
    double UorPerStorage() const;
    double UorPerMaster() const;
    QByteArray String(int key, int max) const;
};

class CMSApp final : public CStructElement {
public:
    CMSApp();
    void Dump(const DumpCallback &callback) override;
};

class CHeader final : public CStructElement {
public:
    static constexpr int DataSize = 10312;
    CHeader();
    ~CHeader() override;
    bool ReadV8(RawCursor *cursor) override;
    bool ReadV7(RawCursor *cursor) override;
    bool WriteV8(RawWriter *cursor) override;
    bool HasV8Form() const override { return m_v8Length > 0; }
    const char *Title() const override { return "DGN File Header (TCB)"; }
    qint32 AttributeWords() const override { return qint32((m_v8Length + 33) / 2); }
    int ActiveModel() const { return m_v8Length ? int(U32(596)) : 0; }

    bool m_3d = false;
    int m_v8Length = 0;
};

class CTableElement : public CStructElement {
public:
    CTableElement(int level, int fixedSize);
    // An entry read from a file is already in its table.
    bool ReadV8(RawCursor *cursor) override;
    // Joins the live table header of its level once, when the file has one. A deleted header is not
    // joined: its range is not written. Without a live header the entry stays on its own, as a version 7
    // design's level entries are, and is written so.
    void PlaceInTable();
    bool m_placed = false;
};

class CLevel final : public CTableElement {
public:
    CLevel();
    ~CLevel() override;
    void Dump(const DumpCallback &callback) override;
    void Decode() override;
    void Update() override;
    qint32 AttributeWords() const override { return qMax(52, CStructElement::AttributeWords()); }
    int Number() const { return int(U32(36)); }
    quint16 Flags() const { return U16(46); }
    void Register();

    QByteArray m_name, m_name2;
    DgnSymbology m_symbology;
    bool m_fromFile = false; // read: its value at 96 is the file's
};

class CFontTbl final : public CStructElement {
public:
    CFontTbl();
    void Decode() override;
    void Encode() override;
    const char *Title() const override { return "Font table entry"; }
    qint32 AttributeWords() const override { return qint32(m_name.size() + 23); }
    QByteArray m_name;
};

class CLSName final : public CTableElement {
public:
    CLSName();
    void Dump(const DumpCallback &callback) override;
    void Update() override;
    qint32 AttributeWords() const override { return qMax(112, CStructElement::AttributeWords()); }
    QByteArray Name() const;
    void SetName(const QByteArray &name);
};

class CLSDef final : public CTableElement {
public:
    CLSDef();
    void Dump(const DumpCallback &callback) override;
    void Decode() override;
    void Encode() override;
    void Update() override;
    qint32 AttributeWords() const override {
        return qint32((142 + m_first.size() + m_items.size() + m_rest.size() + 1) / 2);
    }
    QByteArray Name() const;
    QByteArray m_first, m_items, m_rest;
};

class CTableEntry final : public CStructElement {
public:
    CTableEntry();
    void Dump(const DumpCallback &callback) override;
};

class CTableHeader final : public CStructElement {
public:
    CTableHeader();
    void Dump(const DumpCallback &callback) override;
    void Decode() override;
    void Encode() override;
    qint32 AttributeWords() const override { return qint32((m_body.size() + 37) / 2); }
    QByteArray m_body; // the class data after the component count
};

class CGroupData final : public CStructElement {
public:
    CGroupData();
    bool ReadV7(RawCursor *cursor) override;
    void Dump(const DumpCallback &callback) override;
    void Decode() override { Update(); }
    void Update() override;
    // Data read from a version 7 record starts with its 8 graphic bytes, which version 8 leaves out.
    void Encode() override;
    ~CGroupData() override;
    bool m_fromV7 = false;
};

class CDgnStore final : public CStructElement {
public:
    CDgnStore();
    void Decode() override;
    void Encode() override;
    const char *Title() const override { return "DgnStore Component (Smart Geometry)"; }
    qint32 AttributeWords() const override { return U32(40) ? 40 : 60; }
    quint32 m_values[7] = {};
    QByteArray m_bytes;
};

class CDgnStoreHdr final : public CStructElement {
public:
    CDgnStoreHdr();
    void Dump(const DumpCallback &callback) override;
    void Decode() override;
    void Encode() override;
    qint32 AttributeWords() const override { return qint32((m_bytes.size() + 61) / 2); }
    QByteArray m_bytes; // data from record offset 64
};

class CTagSet final : public CStructElement {
public:
    CTagSet();
    bool ReadV7(RawCursor *cursor) override;
    void Dump(const DumpCallback &callback) override;
    void Decode() override;
    void Update() override;
    void Encode() override;
    qint32 AttributeWords() const override { return qint32((m_block.size() + 61) / 2); }
    const TagDefinition *Add(unsigned type, int id, const QByteArray &name, const QByteArray &prompt,
                             const void *value, int valueBytes);
    void Serialise();

    QList<TagDefinition *> m_definitions;
    QByteArray m_name;
    QByteArray m_block;
    ~CTagSet() override;
};

// Table names by level, for the dumps.
const char *TableName(int level);

// The 64 level entries of a version 7 level symbology element (type 10), linked before `before`.
void BuildV7LevelTable(CDgnFileBase *file, const quint8 *record, unsigned size, CRecord *before);

} // namespace dgn
