// DGN design files as drawings, through the dgn library: opened by path, painted in three passes
// (reference attachments, cells, the rest) into a display device over the painter, fitted to the
// window until a zoom sets a view of its own.
#pragma once

#include "drawing/drawing_reader.h"

#include "dgn/draw_device.h"

#include <QString>

namespace dgn {
class IDgnFile;
class IGDevice;
} // namespace dgn

// True once the toolkit is started (the first DGN open starts it for the process).
bool StartDgnToolkit();

class DgnPageReader : public DrawingReader, public FreeView {
public:
    DgnPageReader() = default;
    ~DgnPageReader() override;
    DgnPageReader(const DgnPageReader &) = delete;
    DgnPageReader &operator=(const DgnPageReader &) = delete;

    static Recognition Recognise(QByteArrayView head);

    int DrawingType() const override { return DrawingDgn; }
    // Opens data.path when there is one, else the bytes through a file of their own.
    int Open(const DrawingData &data) override;
    QSizeF Extents() const override;
    void Render(QPainter &painter, const QRectF &source, const QRectF &target) override;
    unsigned Abilities() const override { return ContinuousZoom; }

    void Fit(QSize client) override;
    QPoint ZoomAbout(QPoint point, double factor, QSize client) override;
    QPoint ZoomToRect(QRect rect, QSize client) override;
    void Resized(QSize client) override;
    void Paint(QPainter &painter, QSize client, QRect *extent) override;
    QPointF ClientToFraction(QPointF client) const override;
    QPointF FractionToClient(QPointF fraction) const override;

    // The world box the overlay fractions refer to: the fitted view for the drawing's own
    // proportions, the same whatever the window's shape.
    const dgn::GEXTENTS &FractionBase() const { return m_base; }
    const dgn::GVIEW &View() const { return m_view; }
    bool ViewSet() const { return m_viewSet; }
    int Model() const { return m_model; }
    // The window's Black Background choice: the view is painted on the model's background colour.
    // Render (printing) keeps the paper white.
    void SetBlackBackground(bool black) { m_black = black; }

    // Client to world and back for the current view (the display device's mapping).
    QPointF WorldToClient(double x, double y) const;
    QPointF ClientToWorld(QPointF p) const;

private:
    // Draws the three passes into a device; returns the number of elements drawn.
    int DrawPasses(dgn::IGDevice *device);
    // False when the measure stopped at its budget.
    bool Measure(dgn::GEXTENTS *out);
    void FitView(QSize client);
    double Scale() const;

    dgn::IDgnFile *m_file = nullptr;
    int m_model = 0;
    bool m_loaded = false;
    bool m_viewSet = false;
    bool m_black = false;
    QSize m_client{640, 480};
    dgn::GEXTENTS m_extents{};
    dgn::GEXTENTS m_base{};
    dgn::GVIEW m_view{};
    QString m_tempPath;
};
