// A shopping list written for other programs: the list dialog's grid as a workbook, and the list
// through the site's "SHOPLIST.XML" template.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class QWidget;
class TSpread;

// The grid's shown columns, row 0 (the headings) first, on one sheet "Exported-from-Pelmora";
// number cells stay numbers. False when the file cannot be written.
bool WriteGridWorkbook(const TSpread &grid, const QString &path, QString *why = nullptr);

// The values of one list line in the XML rows.
struct XmlListLine {
    QString PartNo, Description, InternoChoice, ManufCode, ManufAlias, Comment;
    double Quantity = 0;
};

// The template's text filled in; every value is escaped for XML. rowLineFound false: the template
// has no "%%SHOPLINE" line (then only its header lines are written).
QByteArray FillShopListXml(const QByteArray &templateText, const QString &user, const QString &listName,
                           const QList<XmlListLine> &lines, bool &rowLineFound);

// A quantity as the XML export writes it: at least one decimal, and every decimal it has.
QString XmlQuantity(double quantity);

// The XML button: "SHOPLIST.XML" of the list folder filled with `lines` (the list as its dialog shows
// it) into <list>.XML in a folder the user picks (remembered under UD/XML).
void ExportListToXml(QWidget *parent, const QList<XmlListLine> &lines);
