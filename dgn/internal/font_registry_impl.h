// The font resource file, the process-wide font registry and the per-file font cache.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <memory>
#include <vector>

namespace dgn {

class CDgnFont;
class IDgnFile;

struct FontRscEntry {
    int number = 0;
    int index = -1;
    int nameLength = 0;
    char name[65] = {};
    unsigned char header[96] = {};
    // File offsets of the font's character table, vector offsets and vectors.
    qint64 chars = 0, offsets = 0, vectors = 0;
};

// A parsed font resource file. Every offset in it was checked against the file's size.
class CFontRscFile {
public:
    // Null when the bytes are not a valid resource file.
    static std::unique_ptr<CFontRscFile> Parse(QByteArray bytes);
    virtual ~CFontRscFile() = default;
    virtual const FontRscEntry *Entry(int number) const;
    const QByteArray &Bytes() const { return m_bytes; }
    int Version() const { return m_version; }
    int Count() const { return int(m_entries.size()); }

private:
    CFontRscFile() = default;
    QByteArray m_bytes;
    int m_version = 0;
    int m_fontCount = 0;
    std::vector<FontRscEntry> m_entries;
};

// The name the loaded resource file gives a font number; empty without one.
QByteArray FontRscName(int number);
// A new font of the loaded resource file, or null.
CDgnFont *MakeFontFromRsc(int number);
// The SHX folder; the path of an SHX font of that name in it, found whatever its case.
QString ShxFontsPath();
QString ShxFontFile(const QByteArray &name);

// Up to 20 fonts of one design file; slot 0 holds the default stroke font.
class CFontCache {
public:
    static constexpr int Slots = 20;
    explicit CFontCache(IDgnFile *file);
    ~CFontCache();
    CFontCache(const CFontCache &) = delete;
    CFontCache &operator=(const CFontCache &) = delete;

    // A font with one more reference for the caller, or null.
    CDgnFont *GetFont(int number);
    int Used() const;

private:
    IDgnFile *m_file;
    CDgnFont *m_slots[Slots] = {};
};

} // namespace dgn
