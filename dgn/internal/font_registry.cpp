// The font registry, the font resource file and the per-file font cache.
#include "dgn/font_registry.h"

#include "dgn/design_file.h"
#include "dgn/draw_standins.h"
#include "dgn/file_functions.h"
#include "dgn/internal/font_kinds.h"
#include "dgn/internal/font_registry_impl.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace dgn {

namespace {

// Finds and makes the fonts of a design file. One process-wide Registry holds the parsed font
// resource file, the shape font folder and the base folder that relative paths are looked up
// against; the setters fill it, and later lookups read it. A CFontCache asks by number and gets a
// resource, shape or TrueType font, or its stroke font from slot 0 when none can be made. Set the
// base folder before naming a relative resource file, because the path is resolved during that
// call and not again.
constexpr quint32 Tag(const char (&s)[5]) {
    return quint32(quint8(s[0])) << 24 | quint32(quint8(s[1])) << 16 | quint32(quint8(s[2])) << 8 |
           quint8(s[3]);
}

enum Chunk { HD, CH, VO, VC, BR, NM, LB, ChunkCount };
// Tag puts the first letter in the highest byte while Reader::U32 reads the lowest byte first, so
// "ftHD" is 0x66744844 and lies in the file as 44 48 74 66.
constexpr quint32 chunkTags[ChunkCount] = {Tag("ftHD"), Tag("ftCH"), Tag("ftVO"), Tag("ftVC"),
                                           Tag("ftBR"), Tag("ftNM"), Tag("ftLB")};

// Little-endian reads that fail instead of reading past the bytes.
struct Reader {
    const QByteArray &bytes;
    // Comparing with size - n instead of adding at + n avoids overflow. When n exceeds the size
    // the right side is negative and the test fails for every at.
    bool Has(qint64 at, qint64 n) const { return at >= 0 && n >= 0 && at <= bytes.size() - n; }
    bool U32(qint64 at, quint32 *out) const {
        if (!Has(at, 4))
            return false;
        const auto *b = reinterpret_cast<const quint8 *>(bytes.constData()) + at;
        *out = quint32(b[0]) | quint32(b[1]) << 8 | quint32(b[2]) << 16 | quint32(b[3]) << 24;
        return true;
    }
};

// One name record of "ftLB" or "ftNM": 8 bytes, a value, 4 bytes, the name's length and the name.
struct NameRecord {
    quint32 value = 0;
    QByteArray name;
};

// Follows the chunk to its list, then walks records of varying length. On false, out may already
// hold the records read before the bad one, so callers must drop it.
bool ReadNames(const Reader &r, quint32 chunk, bool padded, std::vector<NameRecord> *out) {
    quint32 list = 0, count = 0;
    if (!r.U32(qint64(chunk) + 8, &list) || !r.U32(qint64(list) + 4, &count))
        return false;
    // Each record takes at least 20 bytes: a count beyond that is not believed.
    if (count > quint32(r.bytes.size() / 20))
        return false;
    qint64 at = qint64(list) + 8;
    for (quint32 i = 0; i < count; ++i) {
        NameRecord rec;
        quint32 length = 0;
        if (!r.U32(at + 8, &rec.value) || !r.U32(at + 16, &length) || !r.Has(at + 20, length))
            return false;
        const char *name = r.bytes.constData() + at + 20;
        // Only 64 bytes of a name are kept, but the step to the next record below uses the full
        // stored length; using the kept size would lose the record boundaries.
        const qint64 kept = std::min<qint64>(length, 64);
        rec.name = QByteArray(name, qsizetype(kept));
        if (const qsizetype zero = rec.name.indexOf('\0'); zero >= 0)
            rec.name.truncate(zero);
        at += 20 + qint64(length);
        if (padded)
            at += (4 - qint64(length) % 4) % 4;
        out->push_back(std::move(rec));
    }
    return true;
}

struct Registry {
    std::unique_ptr<CFontRscFile> rsc;
    QString shxFolder;
    QString base;
};

Registry &Reg() {
    // Built at the first call, so it is ready even for code that runs during static
    // initialization.
    static Registry registry;
    return registry;
}

CDgnFont *DeviceFont(IDgnFile *file, int number) {
    return GetFileFont(file, number);
}

// The devices find their fonts through the registry from the library's start.
[[maybe_unused]] const bool deviceAccessInstalled = [] {
    // The current access is read first and only its font entry replaced, so the other entries are
    // kept.
    DeviceFileAccess access = GetDeviceFileAccess();
    access.font = &DeviceFont;
    SetDeviceFileAccess(access);
    return true;
}();

} // namespace

// Returns a complete file or null: one font with a missing index or an offset outside the bytes
// rejects the whole file.
std::unique_ptr<CFontRscFile> CFontRscFile::Parse(QByteArray bytes) {
    std::unique_ptr<CFontRscFile> file(new CFontRscFile);
    file->m_bytes = std::move(bytes);
    const Reader r{file->m_bytes};
    quint32 table = 0, chunks = 0, version = 0;
    if (!r.U32(76, &table) || !r.U32(80, &chunks) || !r.U32(84, &version))
        return nullptr;
    if (version != 1 && version != 10)
        return nullptr;
    file->m_version = int(version);

    qint64 offsets[ChunkCount];
    // -1 marks a chunk not found yet; 0 could not, since it can be read as an offset.
    std::fill(std::begin(offsets), std::end(offsets), -1);
    // A directory entry takes 24 bytes, so a larger count cannot fit. This bounds the loop before
    // it starts.
    if (chunks > quint32(file->m_bytes.size() / 24))
        return nullptr;
    for (quint32 i = 0; i < chunks; ++i) {
        const qint64 at = qint64(table) + 24 * qint64(i);
        quint32 tag = 0, count = 0, offset = 0;
        if (!r.U32(at + 4, &tag) || !r.U32(at + 8, &count) || !r.U32(at + 12, &offset))
            return nullptr;
        for (int c = 0; c < ChunkCount; ++c) {
            if (tag != chunkTags[c])
                continue;
            // When a tag occurs twice, the later entry wins.
            offsets[c] = offset;
            if (c == HD)
                file->m_fontCount = int(std::min<quint32>(count, 0x7FFFFFFF));
        }
    }
    // "ftBR" is recognized but not required.
    for (int c : {HD, CH, VO, VC, NM, LB})
        if (offsets[c] < 0)
            return nullptr;

    const bool padded = version == 10;
    std::vector<NameRecord> labels, names;
    if (!ReadNames(r, quint32(offsets[LB]), padded, &labels) ||
        !ReadNames(r, quint32(offsets[NM]), padded, &names))
        return nullptr;
    for (const NameRecord &label : labels) {
        FontRscEntry e;
        e.number = int(label.value);
        e.nameLength = int(label.name.size());
        std::memcpy(e.name, label.name.constData(), size_t(label.name.size()));
        // Labels give the font number and names give the index; the two are joined by name without
        // regard to case, and the first match is used.
        for (const NameRecord &n : names) {
            if (n.name.compare(label.name, Qt::CaseInsensitive) == 0) {
                // The cap keeps a large stored value from turning negative, which the check below
                // takes as no match.
                e.index = int(std::min<quint32>(n.value, 0x7FFFFFF));
                break;
            }
        }
        // Every font of "ftLB" needs its index from "ftNM".
        if (e.index < 0)
            return nullptr;
        quint32 data[ChunkCount] = {};
        // Each of these chunks has 32-byte records after 8 leading bytes: index 3 reads its data
        // offset 8 + 96 = 104 bytes past the chunk's start. The offset itself must lie within the
        // bytes.
        for (int c : {HD, CH, VO, VC})
            if (!r.U32(offsets[c] + 8 + 32 * qint64(e.index), &data[c]) || !r.Has(data[c], 0))
                return nullptr;
        // The other three offsets are only kept, but 96 header bytes are copied at once and must
        // all be there.
        if (!r.Has(data[HD], 96))
            return nullptr;
        std::memcpy(e.header, file->m_bytes.constData() + data[HD], 96);
        e.chars = data[CH];
        e.offsets = data[VO];
        e.vectors = data[VC];
        file->m_entries.push_back(e);
    }
    return file;
}

const FontRscEntry *CFontRscFile::Entry(int number) const {
    for (const FontRscEntry &e : m_entries)
        if (e.number == number)
            return &e;
    return nullptr;
}

QByteArray FontRscName(int number) {
    const CFontRscFile *rsc = Reg().rsc.get();
    const FontRscEntry *e = rsc ? rsc->Entry(number) : nullptr;
    return e ? QByteArray(e->name) : QByteArray();
}

CDgnFont *MakeFontFromRsc(int number) {
    const CFontRscFile *rsc = Reg().rsc.get();
    const FontRscEntry *e = rsc ? rsc->Entry(number) : nullptr;
    // The font holds the file's bytes itself, sharing them, so it can still draw after the
    // registry drops or replaces the resource file.
    return e ? MakeRscFont(rsc->Bytes(), *e) : nullptr;
}

QString ShxFontsPath() {
    return Reg().shxFolder;
}

QString ShxFontFile(const QByteArray &name) {
    // A name from a design file is a plain file name, never a path.
    if (name.isEmpty() || name.contains('/') || name.contains('\\') || name.startsWith(".."))
        return {};
    const Registry &reg = Reg();
    const QString file = QString::fromLatin1(name) + QStringLiteral(".SHX");
    // Without a shape font folder the bare file name is looked up with the base. A result that is
    // still relative becomes an empty string, so the current folder is not used.
    const QString path =
        FindPathNoCase(reg.shxFolder.isEmpty() ? file : reg.shxFolder + QLatin1Char('/') + file, reg.base);
    return QFileInfo(path).isAbsolute() ? path : QString();
}

bool InitFonts() {
    // Nothing to prepare: the registry is built at first use and the device access is installed at
    // static initialization.
    return true;
}

void EndFonts() {
    // Only the resource file goes; the shape font folder and the base stay set.
    Reg().rsc.reset();
}

void SetDgnFontsBase(const QString &folder) {
    Reg().base = folder;
}

namespace {

std::unique_ptr<CFontRscFile> LoadRscFile(const QString &path) {
    void *data = nullptr;
    unsigned size = 0;
    if (!LoadFile(path, &data, &size))
        return nullptr;
    QByteArray bytes(static_cast<const char *>(data), qsizetype(size));
    // QByteArray made its own copy above, so the loader's buffer ends here.
    std::free(data);
    return CFontRscFile::Parse(std::move(bytes));
}

} // namespace

bool SetDGNFontRscFile(const QString &path) {
    Registry &reg = Reg();
    // The old file goes before the new one is looked up, so after a failure no resource font can
    // be made.
    reg.rsc.reset();
    const QString found = FindPathNoCase(path, reg.base);
    // A path left relative (no base set) is never taken from the current folder.
    if (QFileInfo(found).isRelative())
        return false;
    if (!QFileInfo(found).isDir()) {
        reg.rsc = LoadRscFile(found);
        return reg.rsc != nullptr;
    }
    QStringList candidates =
        QDir(found).entryList({QStringLiteral("*.rsc")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    // font.rsc is tried first whatever its case; the rest keep their name order, and the first
    // file that parses is taken.
    std::stable_partition(candidates.begin(), candidates.end(), [](const QString &n) {
        return n.compare(QLatin1String("font.rsc"), Qt::CaseInsensitive) == 0;
    });
    for (const QString &name : candidates)
        if ((reg.rsc = LoadRscFile(QDir(found).filePath(name))))
            return true;
    return false;
}

void SetSHXFontsPath(const QString &path) {
    Reg().shxFolder = path.left(260);
}

CDgnFont *GetFileFont(IDgnFile *file, int number) {
    return file ? file->GetFont(number) : nullptr;
}

// ---- the cache

CFontCache::CFontCache(IDgnFile *file) : m_file(file) {
    if (CDgnFont *font = MakeStrokeFont(QStringLiteral("smooth.fnt"))) {
        // Slot 0 answers number 0 and also stands in for fonts that cannot be made.
        font->SetNumber(0);
        m_slots[0] = font;
    }
}

CFontCache::~CFontCache() {
    // The cache's fonts go with it, whatever references are still out.
    for (CDgnFont *&font : m_slots) {
        // Deleted whatever its count, so a pointer got from GetFont must not be used after the
        // cache is gone.
        delete font;
        font = nullptr;
    }
}

int CFontCache::Used() const {
    int n = 0;
    for (CDgnFont *font : m_slots)
        n += font != nullptr;
    return n;
}

// The font returned carries a reference for the caller, who must release it. Slots are not reused
// while the cache lives: once all are taken, a new number gets the font of slot 0.
CDgnFont *CFontCache::GetFont(int number) {
    for (CDgnFont *font : m_slots) {
        if (font && font->Number() == number) {
            font->AddRef();
            return font;
        }
    }
    int free = -1;
    for (int i = 0; i < Slots && free < 0; ++i)
        if (!m_slots[i])
            free = i;

    CDgnFont *made = nullptr;
    if (free >= 0) {
        if (number >= 512) {
            const QByteArray name = m_file ? m_file->GetFontName(number) : QByteArray();
            // The number picks the kind: 700 is a shape font, 1500 a TrueType face, and anything
            // below 512 comes from the resource file. The upper two need a name from the design
            // file.
            if (!name.isEmpty())
                made = number < 1024 ? MakeShxFont(ShxFontFile(name)) : MakeTrueTypeFont(name);
        } else {
            made = MakeFontFromRsc(number);
        }
    }
    if (made) {
        made->SetNumber(number);
        // The reference from making the font belongs to the slot; this second one is the caller's.
        made->AddRef();
        m_slots[free] = made;
        return made;
    }
    // The failed number is not remembered, so the next request for it tries to make the font
    // again. The result is null when slot 0 is empty.
    if (m_slots[0])
        m_slots[0]->AddRef();
    return m_slots[0];
}

} // namespace dgn
