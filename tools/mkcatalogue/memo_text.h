// The long text (memo) of a part: plain ANSI text, or for every third text part formatted text in the RTF
// that rich-edit controls write.
#pragma once

#include <QByteArray>
#include <QString>

QByteArray PartMemo(const QString &text, qint64 partIndex);
