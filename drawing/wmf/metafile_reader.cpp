/*
 * Opens a wrapped metafile, keeps its bytes and a view of its box, and draws it in two ways:
 * Render maps a given source rectangle onto a target, while Paint follows the window, viewport and
 * scale of m_view. Both replay the records on each call. An empty m_metafile means that nothing is
 * open, and both then draw nothing.
 */
#include "drawing/wmf/metafile_reader.h"

#include "drawing/wmf/wmf_player.h"

#include <QPainter>

#include <algorithm>

Recognition MetafileReader::Recognise(QByteArrayView head) {
    return IsMetafileHead(head) ? Recognition::Ours : Recognition::NotOurs;
}

int MetafileReader::Open(const DrawingData &data) {
    m_data = data.bytes;
    // The bytes are stored first because m_metafile points into m_data. A failed parse leaves
    // m_metafile empty, so clearing m_data leaves no view behind. A non-empty path is what allows
    // the short header.
    const int rc = ParseMetafile(m_data, !data.path.isEmpty(), &m_header, &m_metafile);
    if (rc != LoadOk) {
        m_data.clear();
        return rc;
    }
    for (int i = 0; i < 4; ++i)
        m_view.box[i] = m_header.box[i];
    // Until a window fits the view, it shows the whole box as in a client of this size.
    m_view.Fit(QSize(640, 480));
    return LoadOk;
}

QSizeF MetafileReader::Extents() const {
    if (m_metafile.isEmpty())
        return {};
    return QSizeF(m_view.BoxWidth(), m_view.BoxHeight());
}

void MetafileReader::Render(QPainter &painter, const QRectF &source, const QRectF &target) {
    if (m_metafile.isEmpty() || source.isEmpty())
        return;
    painter.save();
    painter.setClipRect(target, Qt::IntersectClip);
    painter.translate(target.topLeft());
    painter.scale(target.width() / source.width(), target.height() / source.height());
    // The transform set last acts first: with the box's left at 100 and a source x of 50, logical
    // 150 moves to 0, is scaled, and lands on the target's left edge.
    painter.translate(-source.x() - m_view.box[0], -source.y() - m_view.box[1]);
    painter.setRenderHint(QPainter::Antialiasing);
    WmfPlayer::Play(painter, m_metafile);
    painter.restore();
}

void MetafileReader::Paint(QPainter &painter, QSize, QRect *extent) {
    if (m_metafile.isEmpty())
        return;
    const MetaView &v = m_view;
    if (extent)
        *extent = QRect(QPoint(v.viewport[0], v.viewport[1]), QPoint(v.viewport[2], v.viewport[3]));
    painter.save();
    painter.translate(v.viewport[0], v.viewport[1]);
    painter.scale(v.scale, v.scale);
    painter.translate(-v.window[0], -v.window[1]);
    painter.setRenderHint(QPainter::Antialiasing);
    bool cut = false;
    WmfPlayer::Play(painter, m_metafile, &cut);
    painter.restore();
    // A play cut at its budget says so in the window's corner.
    if (cut) {
        painter.save();
        painter.setPen(Qt::black);
        painter.drawText(QPointF(4, 4 + painter.fontMetrics().ascent()), QStringLiteral("Drawn in part"));
        painter.restore();
    }
}

QPoint MetafileReader::ZoomToRect(QRect rect, QSize client) {
    const QRect r = rect.normalized();
    const QPoint centre = r.center();
    const QPoint a = m_view.ClientToLogical(r.left(), r.top()),
                 b = m_view.ClientToLogical(r.right(), r.bottom());
    // A tiny rectangle can truncate to the same logical point at both corners; a side of at least
    // 1 avoids dividing by zero.
    const double dx = std::max(1, b.x() - a.x()), dy = std::max(1, b.y() - a.y());
    const double m = std::min(client.width() / dx, client.height() / dy);
    // ZoomAbout expects a factor on the current scale, so a wanted scale of 6 at a present scale
    // of 2 is passed as 3.
    return m_view.ZoomAbout(centre, m / m_view.scale, client);
}

QPointF MetafileReader::ClientToFraction(QPointF c) const {
    const QPoint l = m_view.ClientToLogical(int(c.x()), int(c.y()));
    // Fractions are 1024ths of the box: in a box from 100 to 2148, logical 612 gives 512 * 1024 /
    // 2048 = 256.
    return {double(l.x() - m_view.box[0]) * 1024 / m_view.BoxWidth(),
            double(l.y() - m_view.box[1]) * 1024 / m_view.BoxHeight()};
}

QPointF MetafileReader::FractionToClient(QPointF f) const {
    const MetaView &v = m_view;
    // Worked in doubles throughout, so the result keeps parts of a pixel, unlike MetaView's
    // conversions.
    const double lx = v.box[0] + f.x() * v.BoxWidth() / 1024, ly = v.box[1] + f.y() * v.BoxHeight() / 1024;
    return {(lx - v.window[0]) * v.scale + v.viewport[0], (ly - v.window[1]) * v.scale + v.viewport[1]};
}
