// User-data linkages of an element and the fill information built from them.
#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace dgn {

class CElement;
class IEntity;
class IRecord;
class IStg;
struct RawWriter;

enum : quint16 {
    LinkageId_SolidFill = 65,
    LinkageId_Dependency = 0x56D0,
    LinkageId_String = 0x56D2,
    LinkageId_Fill = 0x7D28,
    LinkageId_ElementId = 0x7D2F,
};

// The text of string linkage bytes: a leading FF FE 01 00 marker dropped, FF FD followed by UTF-16 read as
// Latin-1, cut at the first zero byte.
QByteArray DecodeLinkageText(const QByteArray &raw);

// The bytes of a linkage list, kept in the records' pool: every element read has some.
class LinkageBytes {
public:
    LinkageBytes() = default;
    ~LinkageBytes();
    LinkageBytes(const LinkageBytes &) = delete;
    LinkageBytes &operator=(const LinkageBytes &) = delete;

    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    const char *constData() const { return m_data ? m_data : ""; }
    void clear() { m_size = 0; }
    // `bytes` may point into this buffer.
    void assign(const char *bytes, qsizetype n);
    void append(const char *bytes, qsizetype n);
    void append(const QByteArray &bytes) { append(bytes.constData(), bytes.size()); }
    void remove(qsizetype at, qsizetype n);

private:
    // Room for at least n bytes, the content kept.
    void Reserve(qsizetype n);

    char *m_data = nullptr;
    qsizetype m_size = 0;
    qsizetype m_capacity = 0;
};

// An element's linkages, kept as the raw bytes that follow its data in the record.
// Returned addresses point into the list's bytes and are valid until the next change.
class ILinkageList {
public:
    explicit ILinkageList(CElement *owner) : m_owner(owner) {}
    ILinkageList(const ILinkageList &) = delete;
    ILinkageList &operator=(const ILinkageList &) = delete;

    CElement *GetOwner() const { return m_owner; }
    const quint8 *Next(int *cursor) const;
    int Count() const;
    static bool IsShort(const quint8 *linkage) { return linkage[0] < 3; }
    static int GetSize(const quint8 *linkage) { return linkage[0] > 2 ? 2 * linkage[0] + 2 : 8; }
    // Length that the searches step by: the length code scaled by the linkage's scale bits.
    static int SearchSize(const quint8 *linkage);
    bool Add(const quint8 *linkage);
    bool Remove(const quint8 *linkage);
    bool GetString(int key, QByteArray *out) const;
    // The text of a string linkage with its Unicode marker decoded and cut at its first zero byte.
    QByteArray GetText(int key) const;
    bool GetString(int key, int size, char *buffer) const;
    bool GetString(int key, IStg *out) const;
    bool SetString(int key, IStg *text);
    bool SetString(int key, const char *text, int length);
    bool SetString(int key, const QByteArray &text) {
        return SetString(key, text.constData(), int(text.size()));
    }
    bool RemoveString(int key);
    // SetString, or RemoveString for an empty text, unless the stored string already reads as the text:
    // it then stays as it is (its wide or marked form, its place among the linkages).
    bool StoreText(int key, const char *text, int length);
    bool StoreText(int key, const QByteArray &text) {
        return StoreText(key, text.constData(), int(text.size()));
    }
    const quint8 *Find(quint16 id) const;
    const quint8 *FindShort(quint16 id) const;
    bool HasShort(quint32 word0, quint32 word1) const;
    bool AssociationHook(const void *) const { return false; }
    bool AddDependency(quint16 arg1, quint16 arg2, quint32 arg3, quint32 arg4);
    bool AddDependency2(quint16 arg1, quint16 arg2, quint32 arg3, quint32 arg4);
    int GetRawSize() const { return int(m_bytes.size()); }
    const quint8 *GetRaw() const { return reinterpret_cast<const quint8 *>(m_bytes.constData()); }
    quint32 GetElementId() const;
    void SetRaw(const quint8 *bytes, int length);
    // Writes the linkages at the cursor, on an even offset from the record start, in the version 8 form
    // whatever version they were read from (see V8Bytes).
    bool WriteRaw(RawWriter *cursor, const quint8 *recordStart) const;
    // The linkages as a version 8 record holds them. Of the linkages this library reads, only the fill
    // linkage (0x7D28) differs between versions: version 7 stores its values as DGN doubles and its
    // integer and colour in one byte each. The others (solid fill, element id, string, dependency) are
    // the same bytes in both and are copied.
    QByteArray V8Bytes() const;
    // The size WriteRaw writes.
    int WrittenSize() const;
    // Bytes available from a linkage address to the end of the list.
    int Available(const quint8 *linkage) const;

private:
    const quint8 *FindString(int key) const;
    // Read from a version 7 design with a linkage whose layout differs in version 8.
    bool NeedsV8Form() const;

    CElement *m_owner;
    LinkageBytes m_bytes;
};

enum FillKind { FillKind_None = 0, FillKind_Solid = 1, FillKind_Hatch = 2, FillKind_Pattern = 3 };

struct FILLRECORD {
    int kind = FillKind_None;
    int mode = 0;
    quint32 flags = 0;
    IRecord *pattern = nullptr;
    double values[6] = {0, 0, 0, 0, 1.0, 0};
    qint32 integers[2] = {0, 0};
    quint32 color = 0x808080;
};

// How a closed element is filled, read from its solid fill or fill linkage.
class IFillInfo {
public:
    // Builds the fill information from the element's linkages and makes it the element's own.
    static IFillInfo *Make(IEntity *element);
    // The same for an element implementation (used while reading).
    static IFillInfo *MakeFor(CElement *element);
    IFillInfo(const IFillInfo &) = delete;
    IFillInfo &operator=(const IFillInfo &) = delete;

    // Writes a solid fill back as linkage 65; other kinds keep their linkage as read.
    void Store();
    int GetKind() const { return m_record.kind; }
    int GetMode() const { return m_record.mode; }
    int GetHatch() const { return m_record.mode; }
    quint32 GetColor() const { return m_record.color; }
    FILLRECORD *GetRecord() { return &m_record; }

private:
    explicit IFillInfo(CElement *element);
    void Load();

    CElement *m_element;
    FILLRECORD m_record;
};

} // namespace dgn
