/*
 * Keeps the text editor's options in the profile and turns them to and from stored bytes. The
 * constructor gives the option sets their word wrap, Load then replaces what the profile holds in
 * usable form, and Save writes the same keys back. The window rectangle and page margins go
 * through FourInts and ReadFourInts as 16 bytes. BarLayout is converted separately, by Serialise
 * and Parse; Load and Save carry the layout bytes without looking inside them.
 */
#include "textedit/text_settings.h"

#include "platform/profile.h"

#include <QDataStream>
#include <QIODevice>
#include <QLocale>

namespace {

const QString kGeneral = QStringLiteral("OP511-04");

QByteArray FourInts(int a, int b, int c, int d) {
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s.setByteOrder(QDataStream::LittleEndian);
    s << qint32(a) << qint32(b) << qint32(c) << qint32(d);
    return out;
}

// Four numbers, each within [lo, hi]; else none.
bool ReadFourInts(const QByteArray &bytes, int v[4], int lo, int hi) {
    if (bytes.size() != 16)
        return false;
    QDataStream s(bytes);
    s.setByteOrder(QDataStream::LittleEndian);
    for (int i = 0; i < 4; ++i) {
        qint32 x = 0;
        s >> x;
        if (x < lo || x > hi)
            return false;
        // v is filled as the numbers pass, so after a false return it may hold some of them;
        // callers use it only on true.
        v[i] = x;
    }
    return s.status() == QDataStream::Ok;
}

constexpr quint32 kLayoutMagic = 0x50424c32;          // "PBL2": the dock state with its checksum
constexpr quint32 kLayoutMagicUnchecked = 0x50424c31; // "PBL1": the dock state without one
constexpr int kMaxBars = 16;

} // namespace

int BarLayout::Visible(int bar) const {
    // A bar may be listed more than once; the largest value wins, so one visible entry is enough
    // for 1.
    int result = -1;
    for (const auto &[id, visible] : bars)
        if (id == bar)
            result = qMax(result, visible ? 1 : 0);
    return result;
}

void BarLayout::SetVisible(int bar, bool visible) {
    for (auto &entry : bars)
        if (entry.first == bar)
            entry.second = visible;
}

QByteArray BarLayout::Serialise() const {
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    // The stream keeps QDataStream's big-endian default, so the magic is stored as the characters
    // PBL2. Two bars and a 100-byte dock state take 4 + 4 + 16 + 4 + 100 + 2 = 130 bytes.
    s << kLayoutMagic << qint32(bars.size());
    for (const auto &[id, visible] : bars)
        s << qint32(id) << qint32(visible ? 1 : 0);
    s << dockState << qChecksum(dockState);
    return out;
}

BarLayout BarLayout::Parse(const QByteArray &bytes) {
    BarLayout layout;
    if (bytes.size() < 8)
        return layout;
    QDataStream s(bytes);
    quint32 magic = 0;
    qint32 count = 0;
    s >> magic >> count;
    if (s.status() != QDataStream::Ok || (magic != kLayoutMagic && magic != kLayoutMagicUnchecked) ||
        count < 0 || count > kMaxBars)
        return layout;
    for (int i = 0; i < count; ++i) {
        qint32 id = 0, visible = 0;
        s >> id >> visible;
        // Bars already read are dropped too: a list cut short gives an empty layout, not a partial
        // one.
        if (s.status() != QDataStream::Ok)
            return {};
        layout.bars.append({id, visible != 0});
    }
    // The dock state's own length is checked by the stream against what is left.
    s >> layout.dockState;
    quint16 checksum = 0;
    if (magic == kLayoutMagic)
        s >> checksum;
    if (s.status() != QDataStream::Ok)
        return {};
    // Qt restores a dock state believing the counts in it: one damaged or without its checksum takes
    // seconds of loops over nothing, and is left out (the bars keep their visibility).
    if (magic != kLayoutMagic || checksum != qChecksum(layout.dockState))
        layout.dockState.clear();
    return layout;
}

TextEditorSettings::TextEditorSettings() {
    // In the order of SetIndex: plain text starts unwrapped, rich text wraps to the window, the
    // next three to the ruler. Load falls back on defaultWrap.
    const int defaults[SetCount] = {0, 1, 2, 2, 2, 0};
    for (int i = 0; i < SetCount; ++i)
        sets[size_t(i)].wordWrap = sets[size_t(i)].defaultWrap = defaults[i];
}

int TextEditorSettings::SetIndex(int type) {
    switch (type) {
    case 5:
    case 6:
        return 0;
    case 4:
        return 1;
    case 1:
    case 2:
        return 2;
    case 3:
        return 3;
    case 9:
        return 4;
    // Unknown types share set 5, so the result is always a valid index into sets.
    default:
        return 5;
    }
}

QString TextEditorSettings::SetSection(int index) {
    static const char *const names[] = {"TX511-04", "RTF511-04", "W6511-04", "WR511-04", "IP511-04"};
    return index >= 0 && index < 5 ? QString::fromLatin1(names[index]) : QString();
}

void TextEditorSettings::Load(const QRect &screen) {
    wordSelection = ProfileGetInt(kGeneral, QStringLiteral("WS"), 1, 0, 1);
    const bool metric = QLocale::system().measurementSystem() == QLocale::MetricSystem;
    units = ProfileGetInt(kGeneral, QStringLiteral("UT"), metric ? 1 : 0, 0, 3);
    maximized = ProfileGetInt(kGeneral, QStringLiteral("MX"), 0, 0, 1);
    int v[4];
    frameRect = QRect();
    // Corners beyond any screen are a damaged value: the window then takes its own place.
    if (ReadFourInts(ProfileGetBinary(kGeneral, QStringLiteral("FrameRect")), v, -ProfileNumberLimit,
                     ProfileNumberLimit)) {
        // The stored right and bottom lie one past the rectangle, while QRect's corners are inside
        // it: 0, 0, 640, 480 becomes (0, 0) and (639, 479), 640 wide. Four zeros give a width of 0
        // and so no frameRect.
        const QRect r(QPoint(v[0], v[1]), QPoint(v[2] - 1, v[3] - 1));
        const QRect meet = r.intersected(screen);
        // At least 10 by 10 must lie on the screen, yet the whole rectangle is kept, not just the
        // part that meets it.
        if (meet.width() >= 10 && meet.height() >= 10)
            frameRect = r;
    }
    // Margins wider than any paper, or negative, would make the text's width overflow.
    if (ReadFourInts(ProfileGetBinary(kGeneral, QStringLiteral("PageMargin")), v, 0, MaxPageMargin))
        pageMargins = QMargins(v[0], v[1], v[2], v[3]);
    // Set 5 has no section and is passed over. An empty stored layout leaves the current one in
    // place.
    for (int i = 0; i < 5; ++i) {
        TextDocOptions &o = sets[size_t(i)];
        const QString section = SetSection(i);
        if (const QByteArray b = ProfileGetBinary(section, QStringLiteral("Layout2")); !b.isEmpty())
            o.layout = b;
        if (const QByteArray b = ProfileGetBinary(section, QStringLiteral("LayoutAux2")); !b.isEmpty())
            o.layoutAux = b;
        o.wordWrap = ProfileGetInt(section, QStringLiteral("WP"), o.defaultWrap, 0, 2);
    }
}

void TextEditorSettings::Save() const {
    ProfileWriteInt(kGeneral, QStringLiteral("WS"), wordSelection);
    ProfileWriteInt(kGeneral, QStringLiteral("UT"), units);
    ProfileWriteInt(kGeneral, QStringLiteral("MX"), maximized);
    const QRect r = frameRect;
    // Adds back the 1 that Load takes off. An invalid rectangle is written as four zeros, which
    // Load reads as unknown.
    ProfileWriteBinary(kGeneral, QStringLiteral("FrameRect"),
                       r.isValid() ? FourInts(r.left(), r.top(), r.right() + 1, r.bottom() + 1)
                                   : FourInts(0, 0, 0, 0));
    ProfileWriteBinary(
        kGeneral, QStringLiteral("PageMargin"),
        FourInts(pageMargins.left(), pageMargins.top(), pageMargins.right(), pageMargins.bottom()));
    for (int i = 0; i < 5; ++i) {
        const TextDocOptions &o = sets[size_t(i)];
        const QString section = SetSection(i);
        ProfileWriteBinary(section, QStringLiteral("Layout2"), o.layout);
        ProfileWriteBinary(section, QStringLiteral("LayoutAux2"), o.layoutAux);
        ProfileWriteInt(section, QStringLiteral("WP"), o.wordWrap);
    }
    ProfileFlush();
}
