// The vector-drawing library (DWG and DXF) as the drawing windows use it: one context started by
// the viewer's drawing pane and shared by the other windows, at most one open drawing. The option
// AV chooses the library; every choice starts the DXF library of this system (drawing/dxf), any
// other value none, so vector drawings then load with result 5. All calls on the UI thread.
#pragma once

#include <QPoint>
#include <QRect>
#include <QString>

#include <memory>

class QPainter;
class QWidget;

class VectorLibrary {
public:
    virtual ~VectorLibrary() = default;

    // The eight calls. Open returns a handle, 0 on failure; Draw fills `extent` with the
    // drawing's rectangle in client coordinates.
    virtual int DwgOpen(const QString &path, QWidget *window, float viewState[8]) = 0;
    virtual void DwgClose() = 0;
    virtual void Draw(QPainter &painter, QRect *extent, bool blackBackground) = 0;
    virtual void DwgPrint(QPainter &printer, const QRect &target) = 0;
    // Codes: 0 window size before an open, 1 resized or (null rect) full extents, 2 zoom by
    // `value` about `point`, 3 zoom to `rect`, 4 may a pan start, 5 fractions to client, 6 client
    // to fractions (5 and 6 convert `point` in place), 10 arc accuracy. Nonzero on success.
    virtual int Action(int code, QRect *rect, QPoint *point, double value) = 0;
    // Op 0 reads layer `index` (name, two flags: on when both nonzero), op 1 writes both flags;
    // nonzero while `index` names a layer.
    virtual int Layer(int op, int index, QString *name, int *a, int *b) = 0;
};

// Starts the library chosen by `choice` (the option AV: 0, 1 or 2); null when it cannot start or the
// choice names none. The context closes when the returned object is destroyed.
std::unique_ptr<VectorLibrary> StartVectorLibrary(int choice, bool blackBackground);

// A maker for each choice; a later reader registers its own (null restores the refusal).
using VectorLibraryMaker = std::unique_ptr<VectorLibrary> (*)(bool blackBackground);
void RegisterVectorLibrary(int choice, VectorLibraryMaker maker);
