// What is painted over a drawing (hotspots, link states, annotations, position marks, redline
// objects): loaded after the image and painted in a fixed order by the window. Each hook does
// nothing here; the overlay readers fill them.
#pragma once

class QPainter;
class TPelDrawWindow;

class DrawOverlays {
public:
    virtual ~DrawOverlays() = default;

    // After a successful image load, each when its option allows; they set the window's counts.
    virtual void LoadHotspots(TPelDrawWindow &) {}
    virtual void LoadAnnotations(TPelDrawWindow &) {}
    virtual void ComputeLinkStates(TPelDrawWindow &, int /*showInList*/, int /*noTypes*/) {}
    virtual void LoadRedline(TPelDrawWindow &) {}
    // Frees everything of the drawing closed.
    virtual void Clear(TPelDrawWindow &) {}

    virtual void PaintHotspots(QPainter &, TPelDrawWindow &) {}
    virtual void PaintLinkStates(QPainter &, TPelDrawWindow &) {}
    virtual void PaintAnnotations(QPainter &, TPelDrawWindow &) {}
    virtual void PaintPositionMarks(QPainter &, TPelDrawWindow &) {}
    virtual void PaintRedline(QPainter &, TPelDrawWindow &) {}
};
