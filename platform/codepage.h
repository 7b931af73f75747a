// Windows-1252 ("ANSI") at the boundary of files and columns whose format defines it.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Every byte maps to one character; the five bytes the code page leaves undefined
// (0x81 0x8D 0x8F 0x90 0x9D) become the control characters of the same value.
QString FromAnsi(QByteArrayView bytes);

// One byte per character; a character outside the code page becomes '?'.
QByteArray ToAnsi(QStringView text);
