// PrintTo for Qt texts in the editor's tests. Their widget application is the test kit's
// (tests/support/test_app.h), on the offscreen platform that CTest chooses.
#pragma once

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <ostream>

QT_BEGIN_NAMESPACE
#ifndef PELMORA_QSTRING_PRINTTO
#define PELMORA_QSTRING_PRINTTO
inline void PrintTo(const QString &s, std::ostream *os) {
    *os << '"' << s.toStdString() << '"';
}
#endif
inline void PrintTo(const QByteArray &b, std::ostream *os) {
    *os << '"' << b.toStdString() << '"';
}
QT_END_NAMESPACE
