/*
 * Places text and draws it with vector fonts. Both text structures are first reduced to one
 * TextParams, so layout and drawing share a single path for 2D and 3D. Positions come from a table
 * of 21 points around the text box: an offset between two of them is computed in the unrotated
 * text frame, then turned and added to the origin. Drawing puts the same steps on the device's
 * matrix stack and lets each character draw through a FontRun, which picks the device call.
 */
#include "dgn/font_object.h"

#include "dgn/draw_device.h"
#include "dgn/draw_display.h"
#include "dgn/geom_functions.h"
#include "dgn/internal/draw_display_impl.h"
#include "dgn/internal/font_kinds.h"

#include <cmath>

namespace dgn {

namespace {

// Each row leads from its point to point 6, the upper left corner, in fractions of width and
// height. Points 0 to 2 lie on the baseline, 3 to 5 at 0.4 of the height above it, 6 to 8 at the
// top. The later rows add margins beside, below or above the box, which scale with the height
// alone.
const JustRow justTable[21] = {
    {0.0, 1.0, 0.0, 0.0},    {-0.5, 1.0, 0.0, 0.0},  {-1.0, 1.0, 0.0, 0.0},  {0.0, 0.6, 0.0, 0.0},
    {-0.5, 0.6, 0.0, 0.0},   {-1.0, 0.6, 0.0, 0.0},  {0.0, 0.0, 0.0, 0.0},   {-0.5, 0.0, 0.0, 0.0},
    {-1.0, 0.0, 0.0, 0.0},   {0.0, 0.6, 0.2, 0.0},   {-1.0, 0.6, -0.2, 0.0}, {0.0, 1.0, 0.2, 0.25},
    {0.0, 1.0, 0.0, 0.25},   {-0.5, 1.0, 0.0, 0.25}, {-1.0, 1.0, 0.0, 0.25}, {-1.0, 1.0, -0.2, 0.25},
    {0.0, 0.0, 0.2, -0.2},   {0.0, 0.0, 0.0, -0.2},  {-0.5, 0.0, 0.0, -0.2}, {-1.0, 0.0, 0.0, -0.2},
    {-1.0, 0.0, -0.2, -0.2},
};

int ValidIndex(int index) {
    // An index outside the table falls back to 0, the left end of the baseline, so lookups stay in
    // bounds.
    return index >= 0 && index < 21 ? index : 0;
}

// Bit 0x10 of byte 4 of the text's attribute linkage: vertical text.
bool IsVertical(const void *attributes) {
    // A linkage that is not null must hold at least five bytes.
    return attributes && (static_cast<const unsigned char *>(attributes)[4] & 0x10) != 0;
}

void Turn2(double angle, GPOINT2 *v) {
    Rotate2(angle, &v->x, &v->y);
}

void Turn3(const QROT &q, GPOINT3 *v) {
    TMAT m;
    QRot2TM(&q, &m);
    TFormDV3(&m, v);
}

// Box size of a text: vertical text stands as a column of characters.
void BoxSize(const TextParams &t, const char *bytes, double width, double *w, double *h) {
    if (t.vertical) {
        *w = t.size;
        *h = CharCount(bytes) * t.size * 0.6;
    } else {
        *w = width;
        *h = t.size;
    }
}

} // namespace

const JustRow &JustTableRow(int index) {
    return justTable[ValidIndex(index)];
}

int CvtJust(int code) {
    // Maps the text's own justification code to a table point: 7 becomes 4, the centre, and 16, 20
    // and 24 become the points 0.25 of the height below the baseline. Unlisted codes share point 0
    // with code 2.
    switch (code) {
    case 0:
        return 6;
    case 1:
        return 3;
    case 2:
        return 0;
    case 6:
        return 7;
    case 7:
        return 4;
    case 8:
        return 1;
    case 12:
        return 8;
    case 13:
        return 5;
    case 14:
        return 2;
    case 16:
        return 12;
    case 20:
        return 13;
    case 24:
        return 14;
    default:
        return 0;
    }
}

TextParams ReadText(const GTEXT2 *text) {
    TextParams t;
    t.lengthMult = text->lengthMultiplier;
    t.heightMult = text->heightMultiplier;
    t.size = text->height;
    t.angle = text->rotation;
    t.origin = {text->origin.x, text->origin.y, 0};
    // Checked here because the value comes straight from the text structure; justCode stays raw.
    t.layoutJust = ValidIndex(text->justification2);
    t.justCode = text->justification;
    t.vertical = IsVertical(text->textAttributes);
    return t;
}

TextParams ReadText(const GTEXT3 *text) {
    TextParams t;
    t.is3D = true;
    t.lengthMult = text->lengthMultiplier;
    t.heightMult = text->heightMultiplier;
    t.size = text->height;
    t.rot = text->rotation;
    t.origin = text->origin;
    t.layoutJust = ValidIndex(text->justification2);
    t.justCode = text->justification;
    t.vertical = IsVertical(text->textAttributes);
    return t;
}

const unsigned char *TextChars(const char *bytes) {
    static const unsigned char empty[1] = {0};
    auto *p = reinterpret_cast<const unsigned char *>(bytes);
    if (!p)
        return empty;
    // A marker is skipped only when the string really goes on past it.
    auto skip = [&](int n) {
        // A zero inside the marker means the string was cut short, and stepping over it would pass
        // the terminator. The caller then returns the empty string.
        for (int i = 1; i < n; ++i)
            if (p[i] == 0)
                return false;
        p += n;
        return true;
    };
    // The order matters: a 4-byte marker starting with 0xFF may be followed by a 2-byte one
    // starting with 0xFE, and both are skipped before the first character.
    if (p[0] == 0xFF && !skip(4))
        return empty;
    if (p[0] == 0xFE && !skip(2))
        return empty;
    return p;
}

int CharCount(const char *bytes) {
    int n = 0;
    for (const unsigned char *p = TextChars(bytes); *p; ++p)
        ++n;
    return n;
}

int CDgnFont::Release() {
    if (m_refCount > 0)
        --m_refCount;
    // A count that is already 0 also deletes the object, so it must live on the heap and must not
    // be touched once 0 is returned.
    if (m_refCount == 0) {
        delete this;
        return 0;
    }
    return m_refCount;
}

void CDgnFont::GetJustOffset(double w, double h, int from, int to, GPOINT2 *out) {
    const JustRow &f = JustTableRow(from), &t = JustTableRow(to);
    // Both rows lead to the same corner, so their difference leads from one point to the other.
    // With w = 100 and h = 10, going from 0 to 4 gives x = 0 + 50 and y = 10 - 6 = 4.
    out->x = w * f.xw + h * f.xh - w * t.xw - h * t.xh;
    out->y = h * f.yh + h * f.ym - h * t.yh - h * t.ym;
}

void CDgnFont::GetJustPoint2D(GTEXT2 *text, double w, double h, int index, GPOINT2 *out) {
    const TextParams t = ReadText(text);
    GPOINT2 d;
    // Vertical text hangs from its origin, so the start is the upper left point whatever the
    // justification says.
    GetJustOffset(w, h, t.vertical ? 6 : t.layoutJust, index, &d);
    Turn2(t.angle, &d);
    *out = {t.origin.x + d.x, t.origin.y + d.y};
}

void CDgnFont::GetJustPoint3D(GTEXT3 *text, double w, double h, int index, GPOINT3 *out) {
    const TextParams t = ReadText(text);
    GPOINT2 d2;
    GetJustOffset(w, h, t.vertical ? 6 : t.layoutJust, index, &d2);
    GPOINT3 d{d2.x, d2.y, 0};
    Turn3(t.rot, &d);
    *out = {t.origin.x + d.x, t.origin.y + d.y, t.origin.z + d.z};
}

void CDgnFont::GetBaseline2D(IGDevice *device, GTEXT2 *text, const char *bytes, GLINE2 *out) {
    const TextParams t = ReadText(text);
    double w, h;
    // BoxSize ignores the width of vertical text, so it is not measured.
    BoxSize(t, bytes, t.vertical ? 0 : GetWidth2D(device, text, bytes), &w, &h);
    GetJustPoint2D(text, w, h, 0, &out->p1);
    GetJustPoint2D(text, w, h, 2, &out->p2);
}

void CDgnFont::GetBox2D(IGDevice *device, GTEXT2 *text, const char *bytes, GPOINT2 corners[4]) {
    const TextParams t = ReadText(text);
    double w, h;
    BoxSize(t, bytes, t.vertical ? 0 : GetWidth2D(device, text, bytes), &w, &h);
    // Corners run from lower left to lower right, upper right and upper left.
    const int order[4] = {0, 2, 8, 6};
    for (int i = 0; i < 4; ++i)
        GetJustPoint2D(text, w, h, order[i], &corners[i]);
}

void CDgnFont::GetMarginBox2D(IGDevice *device, GTEXT2 *text, const char *bytes, GPOINT2 corners[4]) {
    const TextParams t = ReadText(text);
    double w, h;
    BoxSize(t, bytes, t.vertical ? 0 : GetWidth2D(device, text, bytes), &w, &h);
    // The same round as in GetBox2D, but 0.2 of the height outside the box at the sides and top
    // and 0.25 below: a height of 10 gives margins of 2 and 2.5.
    const int order[4] = {11, 15, 20, 16};
    for (int i = 0; i < 4; ++i)
        GetJustPoint2D(text, w, h, order[i], &corners[i]);
}

void CDgnFont::GetBaseline3D(IGDevice *device, GTEXT3 *text, const char *bytes, GLINE3 *out) {
    const TextParams t = ReadText(text);
    double w, h;
    BoxSize(t, bytes, t.vertical ? 0 : GetWidth3D(device, text, bytes), &w, &h);
    GetJustPoint3D(text, w, h, 0, &out->p1);
    GetJustPoint3D(text, w, h, 2, &out->p2);
}

void CDgnFont::GetBox3D(IGDevice *device, GTEXT3 *text, const char *bytes, GPOINT3 corners[4]) {
    const TextParams t = ReadText(text);
    double w, h;
    BoxSize(t, bytes, t.vertical ? 0 : GetWidth3D(device, text, bytes), &w, &h);
    const int order[4] = {0, 2, 8, 6};
    for (int i = 0; i < 4; ++i)
        GetJustPoint3D(text, w, h, order[i], &corners[i]);
}

void CDgnFont::GetMarginBox3D(IGDevice *device, GTEXT3 *text, const char *bytes, GPOINT3 corners[4]) {
    const TextParams t = ReadText(text);
    double w, h;
    BoxSize(t, bytes, t.vertical ? 0 : GetWidth3D(device, text, bytes), &w, &h);
    const int order[4] = {11, 15, 20, 16};
    for (int i = 0; i < 4; ++i)
        GetJustPoint3D(text, w, h, order[i], &corners[i]);
}

void CDgnFont::GetUserOrigin2D(IGDevice *device, GTEXT2 *text, const char *bytes, GPOINT2 *out) {
    GPOINT2 d;
    // The stored origin is taken as point 0, and the user's origin is the point named by the
    // justification code.
    GetJustOffset(GetWidth2D(device, text, bytes), text->height, 0, CvtJust(text->justification), &d);
    Turn2(text->rotation, &d);
    *out = {text->origin.x + d.x, text->origin.y + d.y};
}

void CDgnFont::SetUserOrigin2D(IGDevice *device, GTEXT2 *text, const char *bytes, const GPOINT2 *origin) {
    GPOINT2 d;
    // The reverse of GetUserOrigin2D, with the two points swapped. Height, multipliers, rotation
    // and justification must be set in the text beforehand, since the offset depends on them.
    GetJustOffset(GetWidth2D(device, text, bytes), text->height, CvtJust(text->justification), 0, &d);
    Turn2(text->rotation, &d);
    text->origin = {origin->x + d.x, origin->y + d.y};
}

void CDgnFont::GetUserOrigin3D(IGDevice *device, GTEXT3 *text, const char *bytes, GPOINT3 *out) {
    GPOINT2 d2;
    GetJustOffset(GetWidth3D(device, text, bytes), text->height, 0, CvtJust(text->justification), &d2);
    GPOINT3 d{d2.x, d2.y, 0};
    Turn3(text->rotation, &d);
    *out = {text->origin.x + d.x, text->origin.y + d.y, text->origin.z + d.z};
}

void CDgnFont::SetUserOrigin3D(IGDevice *device, GTEXT3 *text, const char *bytes, const GPOINT3 *origin) {
    GPOINT2 d2;
    GetJustOffset(GetWidth3D(device, text, bytes), text->height, CvtJust(text->justification), 0, &d2);
    GPOINT3 d{d2.x, d2.y, 0};
    Turn3(text->rotation, &d);
    text->origin = {origin->x + d.x, origin->y + d.y, origin->z + d.z};
}

// ---- drawing runs

void FontRun::Line(GPOINT2 a, GPOINT2 b) {
    GLINE2 l{a, b};
    // Strokes are flat in the text's own frame. 3D text uses the flat calls where the device
    // offers them and otherwise gets z = 0, with the matrix stack placing the result in space.
    if (!is3D) {
        device->DrawLine2D(&l);
    } else if (draw) {
        draw->DrawFlatLine(&l);
    } else {
        GLINE3 l3{{a.x, a.y, 0}, {b.x, b.y, 0}};
        device->DrawLine3D(&l3);
    }
}

void FontRun::Polyline(unsigned count, GPOINT2 *points) {
    if (count < 2)
        return;
    if (!is3D) {
        device->DrawLineString2D(count, points);
    } else if (draw) {
        draw->DrawFlatLineString(count, points);
    } else {
        std::vector<GPOINT3> p3(count);
        for (unsigned i = 0; i < count; ++i)
            p3[i] = {points[i].x, points[i].y, 0};
        device->DrawLineString3D(count, p3.data());
    }
}

void FontRun::Arc(GELA2 *arc) {
    device->DrawArc2D(arc);
}

double CVectorFont::Width(const TextParams &t, const char *bytes) {
    if (t.heightMult == 0 || HeightUnits() == 0)
        return 0;
    const double ys = t.size / HeightUnits();
    // The height fixes the vertical scale, and the ratio of the multipliers stretches it sideways.
    // A size of 10 over 20 height units gives ys = 0.5; multipliers 3 and 2 give xs = 0.75, so 40
    // units of advance are 30 wide.
    const double xs = ys * t.lengthMult / t.heightMult;
    double units = 0;
    for (const unsigned char *p = TextChars(bytes); *p; ++p)
        units += Advance(*p);
    return units * xs;
}

double CVectorFont::GetWidth2D(IGDevice *, GTEXT2 *text, const char *bytes) {
    return Width(ReadText(text), bytes);
}
double CVectorFont::GetWidth3D(IGDevice *, GTEXT3 *text, const char *bytes) {
    return Width(ReadText(text), bytes);
}

void CVectorFont::Draw(IGDevice *device, const TextParams &t, const char *bytes) {
    if (!device || t.heightMult == 0 || HeightUnits() == 0)
        return;
    FontRun run;
    run.device = device;
    // Stays null for other device types or when the cast fails, which sends 3D strokes through the
    // device's 3D calls.
    run.draw = device->GetDeviceType() == 1 ? dynamic_cast<IGDraw *>(device) : nullptr;
    run.stack = device->GetTMStack();
    run.is3D = t.is3D;
    run.vertical = t.vertical;
    run.size = t.size;
    run.ys = t.size / HeightUnits();
    run.xs = run.ys * t.lengthMult / t.heightMult;
    m_device = device;
    m_textSize = t.size;
    m_vertical = t.vertical;
    if (!run.stack)
        return;

    // Everything up to Pop works on this saved level, so a return added in between would leave the
    // stack unbalanced.
    run.stack->Push();
    // Origin first, then rotation, then justification: each step works in the frame left by the
    // ones before, so the last offset runs along the turned text and needs no turning by hand.
    run.stack->PreTranslate(t.origin.x, t.origin.y, t.is3D ? t.origin.z : 0);
    if (t.is3D) {
        TMAT m;
        QRot2TM(&t.rot, &m);
        run.stack->PreMultiply(&m);
    } else {
        run.stack->PreRotateXY(t.angle);
    }
    if (t.vertical) {
        // The origin is the top of the column, so the first character's baseline lies one text
        // size below it.
        run.stack->PreTranslate(0, -t.size, 0);
    } else {
        GPOINT2 d;
        // Moves the frame to the left end of the baseline, where the pen starts. Text centred on
        // the baseline, point 1, with a width of 100 shifts by -50 in x and 0 in y.
        GetJustOffset(Width(t, bytes), t.size, t.layoutJust, 0, &d);
        run.stack->PreTranslate(d.x, d.y, 0);
    }
    // The display device paints the whole text's strokes in one call.
    auto *display = dynamic_cast<CGDraw *>(run.draw);
    if (display)
        display->BeginBatch();
    for (const unsigned char *p = TextChars(bytes); *p; ++p) {
        // For horizontal text the loop moves nothing itself; stepping on to the next character is
        // left to DrawChar.
        DrawChar(run, *p);
        // Vertical text moves down along its own frame, whatever the rotation.
        if (t.vertical)
            run.pen.y -= t.size;
    }
    if (display)
        display->EndBatch();
    run.stack->Pop();
    // The device is only borrowed for the length of the call, so the pointer is not kept.
    m_device = nullptr;
}

void CVectorFont::Draw2D(IGDevice *device, GTEXT2 *text, const char *bytes) {
    Draw(device, ReadText(text), bytes);
}
void CVectorFont::Draw3D(IGDevice *device, GTEXT3 *text, const char *bytes) {
    Draw(device, ReadText(text), bytes);
}

} // namespace dgn
