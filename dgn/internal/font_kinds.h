// The kinds of fonts (stroke, resource, shape and TrueType) and what they share.
#pragma once

#include "dgn/font_object.h"
#include "dgn/geom_matrix.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <vector>

namespace dgn {

class IGDraw;
struct FontRscEntry;

// What the fonts read of a 2D or 3D text record.
struct TextParams {
    bool is3D = false;
    double lengthMult = 0, heightMult = 0, size = 0;
    double angle = 0;
    QROT rot{1, 0, 0, 0};
    GPOINT3 origin{0, 0, 0};
    int layoutJust = 0; // table index where the glyphs' layout starts
    int justCode = 0;   // the element's justification code
    bool vertical = false;
};

TextParams ReadText(const GTEXT2 *text);
TextParams ReadText(const GTEXT3 *text);

// The characters of a text: past the wide-text markers, up to the terminating zero.
const unsigned char *TextChars(const char *bytes);
int CharCount(const char *bytes);

// One string being drawn: the device, its stack, the scales and the pen.
struct FontRun {
    IGDevice *device = nullptr;
    IGDraw *draw = nullptr; // the display device, or null
    ITMStack *stack = nullptr;
    bool is3D = false;
    bool vertical = false;
    double size = 0;
    double xs = 1, ys = 1;
    GPOINT2 pen{0, 0};

    void Line(GPOINT2 a, GPOINT2 b);
    void Polyline(unsigned count, GPOINT2 *points);
    void Arc(GELA2 *arc);
};

// Stroke, resource and shape fonts: strings made of per-character vectors.
class CVectorFont : public CDgnFont {
public:
    void Draw3D(IGDevice *device, GTEXT3 *text, const char *bytes) override;
    void Draw2D(IGDevice *device, GTEXT2 *text, const char *bytes) override;
    double GetWidth3D(IGDevice *device, GTEXT3 *text, const char *bytes) override;
    double GetWidth2D(IGDevice *device, GTEXT2 *text, const char *bytes) override;

    // Advance of a character in font units.
    virtual double Advance(unsigned char c) const = 0;
    // The font units that make one text height.
    virtual double HeightUnits() const = 0;

protected:
    double Width(const TextParams &t, const char *bytes);
    void Draw(IGDevice *device, const TextParams &t, const char *bytes);
};

// ".FNT" stroke font: 256 advances, 256 stroke offsets, a 14-byte header at character 0's offset.
class CFntFont final : public CVectorFont {
public:
    explicit CFntFont(QByteArray bytes);
    double Advance(unsigned char c) const override;
    double HeightUnits() const override { return m_height; }
    // Valid when the tables and the header lie inside the bytes.
    bool IsValid() const { return m_valid; }

protected:
    void DrawChar(FontRun &run, unsigned char c) override;

private:
    void Strokes(FontRun &run, unsigned char glyph) const;

    QByteArray m_bytes;
    bool m_valid = false;
    double m_height = 1;
    int m_baseline = 0;
    int m_spacing = 0;
};

// A font of the loaded font resource file.
class CRscFont final : public CVectorFont {
public:
    CRscFont(QByteArray file, const FontRscEntry &entry);
    double Advance(unsigned char c) const override;
    double HeightUnits() const override { return m_height; }

protected:
    void DrawChar(FontRun &run, unsigned char c) override;

private:
    // Index of the character's record, or -1.
    int Find(unsigned char c) const;
    quint16 U16(qint64 at) const;
    quint32 U32(qint64 at) const;

    QByteArray m_file; // the resource file's bytes, shared
    int m_index[256];  // first character record of each code, or -1
    qint64 m_chars = 0, m_offsets = 0, m_vectors = 0;
    int m_count = 0;
    double m_height = 1;
    double m_defaultAdvance = 0;
    std::vector<GPOINT2> m_points;
    std::vector<GPOINT3> m_points3;
};

// A compiled shape font (".SHX", shape file or unifont).
class CShxFont final : public CVectorFont {
public:
    static CShxFont *Load(const QString &path);
    static CShxFont *FromBytes(QByteArray bytes);
    double Advance(unsigned char c) const override { return m_advance[c]; }
    double HeightUnits() const override { return m_above > 0 ? m_above : 1; }
    int Above() const { return m_above; }
    int Below() const { return m_below; }

    // Runs shape `c` from the run's pen, drawing when `draw` is set; the x distance it moved.
    double Run(FontRun *run, unsigned char c, bool draw) const;

protected:
    void DrawChar(FontRun &run, unsigned char c) override;

private:
    CShxFont() = default;
    bool Parse();
    struct Shape {
        qint64 at = -1; // first code byte
        qint64 end = 0;
    };

    QByteArray m_bytes;
    Shape m_shapes[256];
    double m_advance[256] = {};
    int m_above = 0, m_below = 0, m_modes = 0;
};

// A TrueType face drawn through the display device's painter.
class CTrueTypeFont final : public CDgnFont {
public:
    explicit CTrueTypeFont(const QByteArray &face);
    ~CTrueTypeFont() override;
    void Draw3D(IGDevice *device, GTEXT3 *text, const char *bytes) override;
    void Draw2D(IGDevice *device, GTEXT2 *text, const char *bytes) override;
    double GetWidth3D(IGDevice *device, GTEXT3 *text, const char *bytes) override;
    double GetWidth2D(IGDevice *device, GTEXT2 *text, const char *bytes) override;
    QString Face() const { return m_face; }

protected:
    void DrawChar(FontRun &run, unsigned char c) override;

private:
    struct Impl;
    double Width(IGDevice *device, const TextParams &t, const char *bytes);
    void Draw(IGDevice *device, const TextParams &t, const char *bytes);

    QString m_face;
    Impl *m_impl;
};

// Factories used by the cache; a new font has one reference.
CDgnFont *MakeStrokeFont(const QString &name);
CDgnFont *MakeRscFont(const QByteArray &file, const FontRscEntry &entry);
CDgnFont *MakeShxFont(const QString &path);
CDgnFont *MakeTrueTypeFont(const QByteArray &face);

// The justification table row of an index (out-of-range indexes read row 0).
struct JustRow {
    double xw, yh, xh, ym;
};
const JustRow &JustTableRow(int index);

} // namespace dgn
