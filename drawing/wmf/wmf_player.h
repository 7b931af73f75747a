// Plays a 16-bit Windows metafile onto a QPainter whose transform already maps the metafile's
// logical units to the device. Records that would change that mapping are skipped, so a
// metafile carrying its own mapping still shows where the view puts it. Every record is
// bounds-checked; a record that does not fit ends the play.
#pragma once

#include <QByteArrayView>

class QPainter;

namespace WmfPlayer {

// The record functions the mapping filter skips.
bool IsMappingRecord(unsigned function);

// True when the bytes begin with a metafile header (memory or disk type, 9-word header).
bool IsMetafile(QByteArrayView data);

// Plays every record; returns the number of records played. A play is held to the budget of work
// of a paint: past it the play stops, and `cut` says so.
int Play(QPainter &painter, QByteArrayView data, bool *cut = nullptr);

} // namespace WmfPlayer
