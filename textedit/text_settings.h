// The editor's settings in the profile: the general options ("OP511-04") and one option set per group of
// document types, each with its bar layout and word wrap.
#pragma once

#include <QByteArray>
#include <QList>
#include <QMargins>
#include <QPair>
#include <QRect>
#include <QString>

#include <array>

// Bar identifiers, as the layout lists them.
constexpr int BarToolbar = 59392;
constexpr int BarStatus = 59393;
constexpr int BarFormat = 48110;
constexpr int BarRuler = 48111;

// The widest page margin read from the profile: 22 inches, in twips.
constexpr int MaxPageMargin = 22 * 1440;

// A stored bar layout: which bars it lists, each visible or not, and the frame's own dock state.
struct BarLayout {
    QList<QPair<int, bool>> bars;
    QByteArray dockState;

    bool IsEmpty() const { return bars.isEmpty(); }
    // -1 when the layout does not list the bar.
    int Visible(int bar) const;
    void SetVisible(int bar, bool visible); // only bars it lists
    QByteArray Serialise() const;
    // Bounded reading of stored bytes; broken bytes give an empty layout.
    static BarLayout Parse(const QByteArray &bytes);
};

struct TextDocOptions {
    QByteArray layout;    // "Layout2"
    QByteArray layoutAux; // "LayoutAux2", carried
    int wordWrap = 0;     // 0 none, 1 to the window, 2 to the ruler
    int defaultWrap = 0;
};

class TextEditorSettings {
public:
    static constexpr int SetCount = 6; // the last one is never stored

    TextEditorSettings();

    // The option set of a document type: 5 and 6 plain, 4 rich text, 1 and 2 formatted, 3 write, 9 embedded.
    static int SetIndex(int type);
    static QString SetSection(int index); // empty for the set that is not stored
    TextDocOptions &Options(int type) { return sets[size_t(SetIndex(type))]; }

    void Load(const QRect &screen);
    void Save() const;

    int wordSelection = 1;                        // "WS"
    int units = 0;                                // "UT": 0 inches, 1 centimetres, 2 points, 3 picas
    int maximized = 0;                            // "MX"
    QRect frameRect;                              // "FrameRect", screen coordinates; empty when unknown
    QMargins pageMargins{1800, 1440, 1800, 1440}; // "PageMargin", twips
    std::array<TextDocOptions, SetCount> sets;
};
