// Overlays of the sample catalogue's drawing pages: hotspots on the item balloons the pages draw,
// redline objects of both stored versions with each link kind, and a few annotations.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// SSEDRAW.HOT of a page drawn by DemoDrawing: an ellipse on every item's balloon (keyed by the
// item text of its structure line) and a rectangle on every third item's part.
QByteArray DemoHotspots(int sequence, const QList<int> &items, const QList<QString> &itemKeys, qint64 parts);

// SSEDRAW.RED of a page; empty for most pages. `assemblyKey` (manufacturer, tab, number) is the
// target of the assembly link.
QByteArray DemoRedline(int sequence, const QString &firstItemKey, const QString &assemblyKey,
                       const QString &documentPath);

// ANNOT.FANNOT of a page; empty for most pages.
QByteArray DemoAnnotations(int sequence);
