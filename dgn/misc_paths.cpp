/*
 * Converts texts between Windows-1252 and 16-bit units, takes paths apart in place, and builds
 * full file names through Qt. The path helpers rest on FindNameInPath, which decides where the
 * directory ends, and return pointers into the caller's own buffer. Buffer sizes are not passed
 * in, so the caller must provide enough room, MaxPathLength bytes for the two functions that fetch
 * a full name.
 */
#include "dgn/misc_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstring>

namespace dgn {

namespace {

// Windows-1252 0x80..0x9F; the five unassigned places map to themselves.
constexpr unsigned short Cp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                           0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                           0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                           0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

unsigned short FromCp1252(unsigned char c) {
    return c >= 0x80 && c < 0xA0 ? Cp1252High[c - 0x80] : c;
}

// Reverses FromCp1252 by searching the table: 0x20AC is entry 0 and gives 0x80. A character
// without a Windows-1252 code becomes '?'.
char ToCp1252(unsigned short u) {
    if (u < 0x80 || (u >= 0xA0 && u < 0x100))
        return char(u);
    for (int i = 0; i < 32; ++i)
        if (Cp1252High[i] == u)
            return char(0x80 + i);
    return '?';
}

bool IsSeparator(char c) {
    return c == '\\' || c == '/' || c == ':';
}

// Copies a path into a caller's buffer of MaxPathLength bytes; null when it does not fit.
char *CopyPathOut(char *out, const QString &path) {
    const QByteArray bytes = QFile::encodeName(path);
    // The terminator needs a byte too, so the longest path that fits has 259 bytes.
    if (bytes.size() >= MaxPathLength) {
        out[0] = 0;
        return nullptr;
    }
    std::memcpy(out, bytes.constData(), size_t(bytes.size()) + 1);
    return out;
}

} // namespace

void ToUnicode(unsigned short *out, const char *text, int count) {
    // A count of 0 or less means up to the terminator. The output needs room for count + 1 units.
    if (count <= 0)
        count = int(std::strlen(text));
    for (int i = 0; i < count; ++i)
        out[i] = FromCp1252(static_cast<unsigned char>(text[i]));
    out[count] = 0;
}

void FromUnicode(char *out, const unsigned short *text, int count) {
    if (count <= 0) {
        count = 0;
        while (text[count])
            ++count;
    }
    for (int i = 0; i < count; ++i)
        out[i] = ToCp1252(text[i]);
    out[count] = 0;
}

// Returns the place after the last separator: "C:\a\b.dgn" gives "b.dgn". A path ending in a
// separator gives an empty name, one without separators the whole text.
char *FindNameInPath(char *path) {
    char *name = path;
    for (char *p = path; *p; ++p)
        if (IsSeparator(*p))
            name = p + 1;
    return name;
}

// Cuts the name off but keeps the separator before it.
char *TruncateToPath(char *path) {
    *FindNameInPath(path) = 0;
    return path;
}

char *FindFileType(char *path) {
    char *name = FindNameInPath(path);
    // Searching the name alone ignores dots in directories: "/a.b/c" has no type and gives the
    // terminator, "x.tar.gz" gives ".gz".
    char *dot = std::strrchr(name, '.');
    return dot ? dot : name + std::strlen(name);
}

char *FindEndOfString(char *text) {
    return text + std::strlen(text);
}

bool IsStringEmpty(const char *text) {
    return !text || !*text;
}

// Returns the new terminator, so that a following copy can continue there; memmove allows
// overlapping texts.
char *CopyString(char *out, const char *text) {
    const size_t n = std::strlen(text);
    std::memmove(out, text, n + 1);
    return out + n;
}

// Returns where the added text begins, not the new end as CopyString does.
char *AppendString(char *out, const char *text) {
    char *end = out + std::strlen(out);
    std::memmove(end, text, std::strlen(text) + 1);
    return end;
}

char *ReplaceNameInPath(char *path, const char *name) {
    char *at = FindNameInPath(path);
    std::memmove(at, name, std::strlen(name) + 1);
    return at;
}

char *GetProgramFileName(char *out) {
    // Qt knows the program path only while an application object exists; otherwise the Linux link
    // to the running executable is resolved.
    QString path = QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
    if (path.isEmpty())
        path = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (!CopyPathOut(out, path))
        out[0] = 0;
    return out;
}

char *GetFullFileName(char *out, const char *name) {
    if (!name || !*name) {
        out[0] = 0;
        return nullptr;
    }
    const QString full = QDir::cleanPath(QFileInfo(QFile::decodeName(name)).absoluteFilePath());
    if (!CopyPathOut(out, full))
        return nullptr;
    // The result points at the name inside out; null means an empty name or a path too long.
    return FindNameInPath(out);
}

// Compares the whole name, ignoring the case of ASCII letters; '?' takes exactly one character and
// '*' any run, even an empty one.
bool Match(const char *pattern, const char *name) {
    auto upper = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; };
    // Iterative wildcard match with one back-tracking point for the last '*'.
    const char *star = nullptr, *resume = nullptr;
    while (*name) {
        if (*pattern == '*') {
            star = pattern++;
            resume = name;
        } else if (*pattern == '?' || (*pattern && upper(*pattern) == upper(*name))) {
            ++pattern;
            ++name;
        } else if (star) {
            // Lets the last '*' take one more character and tries again: for "*.dgn" and "a.b.dgn"
            // the first dot fails at 'b', and the second one leads to the match.
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    // Stars left over match the empty rest of the name.
    while (*pattern == '*')
        ++pattern;
    return *pattern == 0;
}

} // namespace dgn
