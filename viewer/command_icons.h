// The pictures of the viewer's commands: drawn at any size from simple shapes, in one style (a dark
// outline, white paper, one accent colour per group of commands).
#pragma once

#include <QIcon>

class QPainter;
class QRectF;

// The picture of a command; a plain grey tile for a command without a picture of its own.
QIcon CommandIcon(int command);
// Paints it into `rect`; `disabled` draws it in greys.
void PaintCommandIcon(QPainter &painter, const QRectF &rect, int command, bool disabled);
// Whether the command has a picture of its own.
bool HasCommandIcon(int command);

// The picture that stands for a whole toolbar (the customisation dialog's root item).
constexpr int ToolbarRootIcon = 417;
