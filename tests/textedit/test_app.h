// PrintTo for Qt texts and main() of the editor's tests: a widget application on the offscreen platform
// unless one is chosen.
#pragma once

#include <QApplication>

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

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
