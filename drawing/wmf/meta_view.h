// The view of a metafile drawing: which logical rectangle of the box is shown in which client
// rectangle, at one scale for both axes (client pixels per logical unit).
#pragma once

#include <QPoint>
#include <QSize>

struct MetaView {
    int box[4] = {};      // left, top, right, bottom
    int window[4] = {};   // the logical rectangle shown
    int viewport[4] = {}; // the client rectangle it is shown in
    double scale = 1;

    // The whole box, centred.
    void Fit(QSize client);
    // Scale times `factor` keeping the logical point under `point`; the view stays on the box and
    // centres it along an axis where the whole box fits. Returns the client point of that logical point.
    QPoint ZoomAbout(QPoint point, double factor, QSize client);
    QPoint ClientToLogical(int x, int y) const;
    QPoint LogicalToClient(int x, int y) const;
    int BoxWidth() const { return box[2] - box[0]; }
    int BoxHeight() const { return box[3] - box[1]; }
};
