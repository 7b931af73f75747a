// The source of the library's built-in stroke fonts, made from a folder of Hershey ".jhf" fonts.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

namespace mkstrokefonts {

// The whole source file; empty, with the reason in `error`, when a font cannot be read or converted.
QByteArray GenerateSource(const QString &dir, QByteArray *error);

} // namespace mkstrokefonts
