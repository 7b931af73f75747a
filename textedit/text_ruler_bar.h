// The editor's ruler: the page width in the chosen unit, the selection's indents and tab stops, dragged with
// the mouse. RulerModel holds the markers and the drag rules; TextRulerBar draws them over the view.
#pragma once

#include "textedit/measurement.h"
#include "textedit/text_format.h"

#include <QToolBar>

#include <array>
#include <optional>

class CPelTextView;
class TextEditorSettings;

struct RulerMarkers {
    int firstLine = 0;
    int leftIndent = 0;
    int rightIndent = 0;
    std::array<int, textfmt::MaxTabStops> tabs{}; // 0: unused
};

class RulerModel {
public:
    enum Item { NoItem = -1, FirstLine = 100, LeftTriangle, LeftBox, RightIndent }; // tabs are 0..31
    static constexpr int BandHeight = 17;                                           // pixels

    void SetPara(const textfmt::ParaSelection &para, int textWidth, int limit);
    void SetUnit(const TextUnit &unit) { m_unit = unit; }
    const RulerMarkers &Markers() const { return m; }
    int TextWidth() const { return m_textWidth; }
    int Limit() const { return m_limit; }
    const TextUnit &Unit() const { return m_unit; }

    // A press at x twips and y pixels (from the band's top); the item grabbed, or NoItem.
    int Press(int x, int y, double twipsPerPixel);
    void Move(int x, int y);
    // The paragraph format the markers give; the drag ends.
    textfmt::ParaSelection Release();
    int Dragging() const { return m_drag; }
    // Where the item being dragged stands (twips); none without a drag or for a tab stop pulled off.
    std::optional<int> DraggedPosition() const;
    int Snap(int x) const;

private:
    RulerMarkers m;
    TextUnit m_unit = TextUnits()[0];
    int m_textWidth = 8640;
    int m_limit = 10440;
    int m_drag = NoItem;
    int m_low = 0, m_high = 0;
    int m_boxGap = 0;
};

class TextRulerBar : public QToolBar {
    Q_OBJECT
public:
    TextRulerBar(CPelTextView *view, TextEditorSettings *settings, QWidget *parent);
    // Takes margins, paper, unit and the selection's paragraph from the view.
    void UpdateFromView();
    RulerModel &Model() { return m_model; }
    // The dotted line across the text that follows a dragged marker; hidden without a drag.
    QWidget *Guide() const;

private:
    class Band;
    class GuideLine;
    // Puts the guide at the dragged marker, or hides it.
    void MoveGuide();
    Band *m_band;
    GuideLine *m_guide;
    CPelTextView *m_view;
    TextEditorSettings *m_settings;
    RulerModel m_model;
};
