// Byte layouts of the catalogue's packed long columns (little-endian, 16-bit counts, texts without
// terminator).
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Texts of packed columns are ANSI (Windows-1252); the generator writes only characters that map directly.
QByteArray PackedAnsi(const QString &text);

// DSPEC of an assembly-part line: a line-specific description and its extra text.
QByteArray PackLinkDescription(const QString &description, const QString &extraText);

// OPT of an assembly-part line: from-serial, to-serial, model list.
QByteArray PackApplicability(const QString &fromSerial, const QString &toSerial, const QString &models);

struct PackedRemark {
    QByteArray key;       // padded with NUL bytes to the key length
    QList<QString> texts; // one per data language, each at most 300 bytes
};
// REM of FACT (key length 1) and of SSE (key length 5).
QByteArray PackRemarks(const QList<PackedRemark> &remarks, int keyLength);

struct PackedRevision {
    QByteArray key; // the serial variant, padded with NUL bytes to 4 bytes
    QString text;
};
// SER of SSE.
QByteArray PackRevisions(const QList<PackedRevision> &revisions);
