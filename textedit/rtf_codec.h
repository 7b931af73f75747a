// The memo RTF codec: a tolerant reader of the RTF that rich-edit controls write, into a QTextDocument,
// and a conservative writer of the same subset. Windows-1252 is the code page on both sides.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QStringList>
#include <QTextCharFormat>

class QTextDocument;

struct RtfReadResult {
    QStringList warnings;   // recoverable damage, once per kind
    int placeholders = 0;   // pictures and objects shown as placeholders
    bool flattened = false; // list numbers read as text, table cells as tabs and rows as paragraphs
};

// Replaces the document's contents with the RTF. Runs without a font or size take `base`'s. Never fails:
// broken input gives what could be read, with warnings.
RtfReadResult ReadRtf(QByteArrayView rtf, QTextDocument *document, const QTextCharFormat &base);

struct RtfWriteResult {
    QByteArray bytes;
    int unicodeChars = 0;        // characters outside Windows-1252, written as \uN with a "?" fallback
    int droppedPlaceholders = 0; // pictures and objects left out
};

RtfWriteResult WriteRtf(const QTextDocument &document);

struct PlainWriteResult {
    QByteArray bytes;      // Windows-1252, paragraphs ended by CR LF except the last
    int replacedChars = 0; // characters outside Windows-1252, written as "?"
    int droppedPlaceholders = 0;
};

PlainWriteResult WritePlainText(const QTextDocument &document);
// Windows-1252 text, line ends CR LF, CR or LF, into the document with `base` as its format.
void ReadPlainText(QByteArrayView bytes, QTextDocument *document, const QTextCharFormat &base);

// Pictures and objects still held as placeholders.
int CountPlaceholders(const QTextDocument &document);
