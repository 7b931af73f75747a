// Position codes of list lines: a kind character ("1".."9", "A".."Z") and a choice digit, with their
// texts (strings 46002 to 46007).
#pragma once

#include <QString>
#include <QStringList>

// 1 to 35, or 0 for a character that is no kind.
int PositionKindOf(QChar c);
// The kind's character; a null character for 0 or a kind beyond 35.
QChar PositionKindChar(int kind);
// The choices of the kind, trimmed; empty for a kind without a text.
QStringList PositionChoices(int kind);
// The display text of a code: empty without a kind, "None" without a choice, else the choice
// (empty when the kind's text has fewer choices).
QString PositionText(const QString &code);
// The code after choosing entry `index` of the list "None", choices...: the kind character and the
// digit, or the kind character alone for "None" (index 0) or no selection (-1).
QString PositionCodeAfterChoice(const QString &code, int index);
