// Column names a catalogue reports for itself, checked before they stand in SQL text.
#pragma once

#include <QRegularExpression>
#include <QString>

// A bare identifier of letters, digits and underscores (at most 63): it cannot change what a statement does.
inline bool PlainColumnName(const QString &name) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
    return plain.match(name).hasMatch();
}

// The catalogue's name when it is plain, else the expected one.
inline QString CatalogueColumnName(const QString &name, const QString &expected) {
    return PlainColumnName(name) ? name : expected;
}
