// The list's header file (".HEA") and line file (".ASC") in the list folder, and the column texts
// both are made of.
#pragma once

#include "shopping/shop_services.h"

#include <QByteArray>
#include <QString>

#include <vector>

class TShopListTable;

// One shown column of a configurable list: field code and, for code 13, the user field (-1 none).
struct ListColumn {
    int Code = 0;
    int UserField = -1;
    int Width = 0; // pixels, for grids
    QString Heading;
    int Entry = -1; // index in the field list, -1 for a default column
};
// The shown columns of field list `kind` in display order; the default set of the kind when no
// catalogue has its field lists open.
std::vector<ListColumn> ShownListColumns(int kind);

// The text of one column of the list's current line, finished for a file: trimmed and followed by a
// TAB when delimited, else padded to the column's width and followed by a blank. part is the line's
// catalogue part (null when it is not in the catalogue); line null leaves the line's own columns
// empty (the assembly lines of the header file).
QString FormatColumnValue(int code, const TShopListTable *line, const ShopPart *part, int userField,
                          bool delimited);
// The line's internal number: the n-th further internal number when MORINT holds n > 0 and the part
// has that many, else the part's own.
QString InternalNumberOfLine(const TShopListTable &list, const ShopPart &part);

// Writes <list>.HEA of the open list; 1 on success, 0 after text 49030 was shown. The file is
// replaced only once it is complete.
int WriteHeaderFile();
// Fills the header values of the open list from <list>.HEA; always 1.
int ReadHeaderFile();
// The columns of field list kind 2 for the part with that key, CR LF ended; empty when not found.
QByteArray AsciiPartLine(const QString &key, bool delimited);
// Writes <list>.ASC: one line per list line in table order (an empty line for a part not found).
// 1 on success; 0 after text 49024 or 49025 was shown.
int WriteAsciiFile(bool delimited);
