// The vector library of this system: DXF drawings through dxflib, DWG through GDAL's CAD driver
// where the build has it (drawing/dxf/dwg_reader.h), with the view (centre and scale) the window
// drives through the library's actions.
#pragma once

#include "drawing/dxf/dxf_drawing.h"
#include "drawing/vector_library.h"

#include <QPointF>
#include <QSize>

#include <algorithm>
#include <optional>

class DxfLibrary : public VectorLibrary {
public:
    explicit DxfLibrary(bool blackBackground) : m_black(blackBackground) {}

    int DwgOpen(const QString &path, QWidget *window, float viewState[8]) override;
    void DwgClose() override { m_drawing.reset(); }
    void Draw(QPainter &painter, QRect *extent, bool blackBackground) override;
    void DwgPrint(QPainter &printer, const QRect &target) override;
    int Action(int code, QRect *rect, QPoint *point, double value) override;
    int Layer(int op, int index, QString *name, int *a, int *b) override;

    // The view, for tests and the side panes.
    double Scale() const { return m_scale; }
    double FitScale() const;
    QPointF Centre() const { return m_centre; }
    QTransform WorldToClient() const;
    const DxfDrawing *Drawing() const { return m_drawing ? &*m_drawing : nullptr; }

private:
    void Fit();
    QRectF Box() const; // the extents, never empty
    // Straight pieces per full circle for the arc accuracy.
    int Segments() const { return 72 * std::clamp(m_accuracy, 1, 16); }

    std::optional<DxfDrawing> m_drawing;
    QSize m_client{640, 480};
    QPointF m_centre;
    double m_scale = 1;
    int m_accuracy = 1;
    QString m_path;
    bool m_black;
};

std::unique_ptr<VectorLibrary> MakeDxfLibrary(bool blackBackground);
