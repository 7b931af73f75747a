// The e-mail of the open list: "EMAIL.TXT" of the list folder gives sender, recipient, subject and
// body; the list's files go along as attachments or in the body, as the options say.
#pragma once

#include <QByteArray>
#include <QString>

class QWidget;

// The text from the cursor up to the next CR LF (a lone CR or LF stays in the line); the cursor moves
// past the pair, or to the end. False once the cursor is at the end.
bool NextTextLine(const QByteArray &text, qsizetype &cursor, QByteArray &line);

// Replaces each "%%" followed by one to five digits n by the value of header field n (counted from
// 1); other references stay as written, and inserted values are not searched again.
QString ReplaceHeaderReferences(const QString &body);

// Sends the open list (after its ".HEA" and ".ASC" files were written); reports its own failures.
void MailShoppingList(QWidget *parent);
