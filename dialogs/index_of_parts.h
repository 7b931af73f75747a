// The index of parts without its window: the ten result columns of each PARTPROP row, the ASCII file
// in its three forms (delimited, fixed length, fixed length trimmed), and the mail of that file.
#pragma once

#include "dialogs/explosion.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

class QWidget;
struct AsciiExportSettings;

// A description text: the item's DESCR and SPEC as the displays show them (DescriptionAndSpec), read
// from TabPcs1; empty when the part is not there. Kept per key for the run.
class IndexDescriptions {
public:
    QString Of(const QString &factNo, const QString &number);
    // Reads the descriptions of every part, parent and top level of the rows at once; false when the
    // query failed (Of then reads them one by one).
    bool ReadAll(const std::vector<PartPropRow> &rows);
    // Takes the DESCR and SPEC already read (PartPropTable::PartTexts) for the keys not known yet.
    void Know(const QHash<QString, std::pair<QString, QString>> &texts);

private:
    // The key (manufacturer tab number) in one buffer kept for the run: most keys looked up are known
    // already, and a key's own text is made only to be kept.
    const QString &Key(const QString &factNo, const QString &number);
    QHash<QString, QString> m_known;
    QString m_key;
};

// Result columns: type, part number, part description, quantity, parent, its description, top level,
// its description, serial, model.
constexpr int kIndexColumns = 10;
QStringList IndexResultCells(const PartPropRow &row, IndexDescriptions &descriptions);

// One delimited line: every field between qualifiers, fields joined by the separator; the type field
// only when typed (selection not 0). Ends with CR LF.
QByteArray IndexDelimitedLine(const PartPropRow &row, IndexDescriptions &descriptions, bool typed,
                              const QString &separator, const QString &qualifier);
// One fixed-length line with w the part-number width. Ends with CR LF.
QByteArray IndexFixedLine(const PartPropRow &row, IndexDescriptions &descriptions, bool typed, int w);
// The trimmed fixed-length file from the result cells: every column as wide as its longest text, then
// `spaces` blanks (after the last column too); CR LF after each line.
QByteArray IndexTrimmedText(const std::vector<QStringList> &cells, int spaces);

// Sends the file as the one attachment of a mail built from "EMAIL3.TXT" of the shopping-list folder,
// through the mail program's own dialog. Nothing happens for an empty path or without "EMAIL3.TXT";
// failures are reported in boxes owned by `parent`.
void SendMailWithAttachment(QWidget *parent, const QString &path);
