/*
 * Repaints a widget in strips by running its paint handler repeatedly under a narrowed system
 * clip. Both paintEvent overrides look up the redirected device, its offset and the shared
 * painter, then hand PaintInBands a lambda that calls the base class handler. The same event is
 * passed each time; only the engine's clip differs.
 */
#include "util/widgets/banded_paint.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QTransform>

#include <algorithm>

void PaintInBands(const PaintTarget &target, QPaintEvent *event, Qt::Orientation along,
                  const std::function<void(QPaintEvent *)> &paint) {
    QPaintEngine *engine = target.device && !target.shared ? target.device->paintEngine() : nullptr;
    const qreal ratio = target.device ? target.device->devicePixelRatio() : 1;
    // The offset is applied before the scale, so the event's logical rectangle ends in device
    // pixels, the unit of the system clip. At ratio 2, a height of 100 becomes 200.
    const QTransform toDevice = QTransform::fromTranslate(-target.offset.x(), -target.offset.y()) *
                                QTransform::fromScale(ratio, ratio);
    const QRect area = toDevice.mapRect(event->rect());
    const bool vertical = along == Qt::Vertical;
    const int length = vertical ? area.height() : area.width();
    // The system clip is the region Qt repaints, in device pixels; it bounds every painter the
    // widget's paint event opens, whatever clip the style sets on its own painter.
    const QRegion whole = engine ? engine->systemClip() : QRegion();
    if (length <= kPaintBandRows || !engine || engine->isActive() || engine->type() != QPaintEngine::Raster ||
        whole.isEmpty()) {
        paint(event);
        return;
    }
    const int start = vertical ? area.top() : area.left();
    for (int from = start; from < start + length; from += kPaintBandRows) {
        // The last band takes what is left: 200 rows give 95, 95 and 10.
        const int size = std::min(kPaintBandRows, start + length - from);
        const QRect band = vertical ? QRect(area.left(), from, area.width(), size)
                                    : QRect(from, area.top(), size, area.height());
        const QRegion part = whole & band;
        if (part.isEmpty())
            continue;
        engine->setSystemClip(part);
        paint(event);
    }
    // The engine outlives this call, so without restoring the clip later painting would stay
    // confined to the last band.
    engine->setSystemClip(whole);
}

void TGroupBox::paintEvent(QPaintEvent *event) {
    QPoint offset;
    QPaintDevice *device = redirected(&offset);
    PaintInBands({device, offset, sharedPainter()}, event, Qt::Vertical,
                 [this](QPaintEvent *e) { QGroupBox::paintEvent(e); });
}

void TScrollBar::paintEvent(QPaintEvent *event) {
    QPoint offset;
    QPaintDevice *device = redirected(&offset);
    PaintInBands({device, offset, sharedPainter()}, event, orientation(),
                 [this](QPaintEvent *e) { QScrollBar::paintEvent(e); });
}
