// The HTML request form: the list's pages made from the template "REQFORM.HTM" of the list folder,
// each with a script block that fills the template's header cells and request rows.
#pragma once

#include <QByteArray>
#include <QString>

// The value as the contents of a script string literal: nothing in it can end the literal or the
// script element.
QByteArray ScriptStringContent(const QString &value);

// Writes the pages of the open list ("<list>.HTM", or "<list>-A.HTM", "-B", ... when the list has
// more lines than the template has rows). 1 when every page was written; else 0 after a message.
// pages receives the number of pages (1 when the form fails before the first).
int WriteRequestForm(int &pages);

// The page file names of a list of that many pages, in order.
QStringList RequestFormPageNames(const QString &listName, int pages);
