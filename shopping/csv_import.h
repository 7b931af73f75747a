// Shopping List/Import from ASCII: "part,quantity" lines of one manufacturer added to the open list,
// the lines whose part is not in the catalogue written to a ".LOG" file beside the import file.
#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

class QWidget;

struct CsvImportLine {
    int LineNumber = 0; // counts lines that begin after a run of line breaks
    QString Part;       // trimmed, cut to the part-number width
    double Quantity = 0;
};

// The useful lines of an import file (lines with an empty part are left out). A quantity that is not
// a plain decimal number counts as 0.
std::vector<CsvImportLine> ParseCsvImport(const QByteArray &bytes, int partNumberWidth);
// The import file's path with everything from its last "." removed and ".LOG" appended.
QString ImportLogPath(const QString &importPath);
// Adds the lines to the open list in one transaction, all of them or none; the log lines of the parts not
// found go to `log`. Returns the number of rejected lines, or -1 when the lines could not be stored (the
// user was told, naming the list).
int ImportCsvLines(const std::vector<CsvImportLine> &lines, const QString &factNo, QByteArray &log);

// The command, with its file dialog and manufacturer question.
void ShoppingListImportAscii(QWidget *parent);
// The command after its questions; false when it stopped at a failure (the message was shown).
bool ImportCsvFile(const QString &path, const QString &factNo);
