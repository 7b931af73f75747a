/*
 * Turns the open shopping list into HTML pages by inserting generated script into the Init
 * function of a template. The template is scanned first, because the field names found in it
 * decide the rows per page and which optional columns are written. The list table is then walked
 * several times in the same order: for the catalogue keys, for the display texts and for the
 * numeric amounts. These results are matched by position alone, so the passes must see the same
 * rows. Values pass through ScriptStringContent before they enter a script literal.
 */
#include "shopping/request_form.h"

#include "data/tables/shop_list_table.h"
#include "platform/codepage.h"
#include "platform/file_writer.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "shopping/header_fields.h"
#include "shopping/shop_services.h"
#include "util/files.h"
#include "util/load_text.h"
#include "util/text_helpers.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <optional>

namespace {

constexpr qsizetype MaxTemplateLine = 399;

void Error(const QString &text) {
    ShowMessageBox(text, MB_OK | MB_ICONSTOP | MB_TASKMODAL);
}

// Template lines without their line ends; long lines are cut into pieces of at most 399 bytes.
std::optional<QList<QByteArray>> ReadTemplate(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    QList<QByteArray> lines;
    while (!f.atEnd()) {
        QByteArray line = f.readLine();
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        // The body runs at least once, so an empty line stays as an empty entry and the page keeps
        // its line structure. A line of 1000 bytes becomes pieces of 399, 399 and 202.
        do {
            lines << line.left(MaxTemplateLine);
            line.remove(0, MaxTemplateLine);
        } while (!line.isEmpty());
    }
    return lines;
}

QString Trimmed(const char *format, double v) {
    return QString::asprintf(format, v).trimmed();
}

// The contents of header values and totals go into innerHTML: their markup characters are text.
QString HtmlText(const QString &value) {
    return value.toHtmlEscaped();
}

bool IsIdentifier(const QString &name) {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(name).hasMatch();
}

struct FormLine {
    QString lineNo, manuf, partNo, partNoAndDesc, qty, price, interno, comment, cost, desc;
    QStringList user;
};

// The member pointer picks the column. Quantities 1 and 2 under the name "qtyorder" give var
// qtyorder = new Array("1","2"). The quotes matter for a single numeric value: new Array(5) would
// make five empty slots, while new Array("5") holds one element.
QByteArray ArrayLine(const char *name, const QList<FormLine> &lines, QString FormLine::*member) {
    QByteArray out = QByteArray("  var ") + name + " = new Array(";
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i)
            out += ',';
        out += '"' + ScriptStringContent(lines[i].*member) + '"';
    }
    return out + ");\r\n";
}

// The block runs inside the generated loops over rows i and cells j. The id is compared as a
// string, but the array name is written bare, so it must equal a variable that ArrayLine has
// declared.
QByteArray CellBlock(const QByteArray &id, const QByteArray &array) {
    return "      if ( cell.id == '" + id + "' )\r\n      {\r\n        cell.innerText=" + array +
           "[i];\r\n      }\r\n";
}

} // namespace

QByteArray ScriptStringContent(const QString &value) {
    QByteArray out;
    for (const char c : ToAnsi(value)) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\'':
            out += "\\'";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '<': // "</script>" and "<!--" stay inside the literal
            out += "\\x3C";
            break;
        default:
            // Adding 0x100 and dropping the first hex digit keeps the leading zero: a tab, 9,
            // becomes 0x109, then "109", then "\x09".
            if (static_cast<unsigned char>(c) < 0x20)
                out +=
                    QByteArray("\\x") + QByteArray::number(static_cast<unsigned char>(c) + 0x100, 16).mid(1);
            else
                out += c;
        }
    }
    return out;
}

// A single page has the plain list name; three pages of list X are X-A.HTM, X-B.HTM and X-C.HTM.
QStringList RequestFormPageNames(const QString &listName, int pages) {
    QStringList names;
    if (pages <= 1)
        return {listName + QStringLiteral(".HTM")};
    for (int k = 0; k < pages; ++k)
        names << listName + QLatin1Char('-') + QChar(char16_t(u'A' + k)) + QStringLiteral(".HTM");
    return names;
}

int WriteRequestForm(int &pages) {
    pages = 1;
    if (!TabShopList)
        return 0;
    TShopListTable &list = *TabShopList;
    const QString folder = list.ListFolder();
    const QString listName = list.TableName();
    ShopCatalogue &cat = ShopCatalogueNow();

    const std::optional<QList<QByteArray>> tmpl =
        ReadTemplate(FindFileNoCase(JoinPath(QStringLiteral("REQFORM.HTM"), folder)));
    if (!tmpl) {
        Error(LoadText(45254).replace(QLatin1String("%s"), folder));
        return 0;
    }
    int rows = 0;
    bool partNoAndDesc = false, totalCost = false, totalPrice = false;
    QByteArray whole;
    for (const QByteArray &line : *tmpl) {
        // "PMR_PARTNO" is also the start of "PMR_PARTNOANDDESC", so templates of either style are
        // counted. A template line counts as one row however often the name occurs in it.
        if (line.contains("PMR_PARTNO"))
            ++rows;
        partNoAndDesc |= line.contains("PMR_PARTNOANDDESC");
        totalCost |= line.contains("PMR_TOTALCOST");
        totalPrice |= line.contains("PMR_TOTALPRICE");
        whole += line + '\n';
    }
    // The search stops one line before the end, so the line after the one found, which must hold
    // the opening brace, can be read without a range check.
    qsizetype init = -1;
    for (qsizetype i = 0; i + 1 < tmpl->size() && init < 0; ++i)
        if ((*tmpl)[i] == "function Init()")
            init = i;

    // The lines, with their values, in table order.
    QList<FormLine> all;
    const QStringList userNames = cat.UserFieldNames();
    QList<int> userColumns;
    // The field name becomes a script variable, so a name with a space, for example, would break
    // the whole script and is left out. The column number is kept because the catalogue's values
    // are looked up by it.
    for (int j = 0; j < userNames.size(); ++j)
        if (IsIdentifier(userNames[j]) && whole.contains(ToAnsi(userNames[j])))
            userColumns << j;
    // The lines' parts are read from the catalogue at once.
    std::vector<std::pair<QString, QString>> keys;
    for (int ok = list.recfirst(); ok; ok = list.recnext()) {
        list.ReadRecord();
        keys.emplace_back(list.FACTNO.Text(), list.PCS_NO.Text());
    }
    const std::vector<std::optional<ShopPart>> parts = cat.FindParts(keys);
    // The number of lines collected so far is also the index into parts, which ties each row to
    // its catalogue entry. The size check ends the pass if the table yields more rows than were
    // asked for.
    for (int ok = list.recfirst(); ok && size_t(all.size()) < parts.size(); ok = list.recnext()) {
        list.ReadRecord();
        const std::optional<ShopPart> &part = parts[size_t(all.size())];
        FormLine l;
        l.lineNo = QString::number(all.size() + 1);
        l.manuf = list.FACTNO.Text();
        l.partNo = list.PCS_NO.Text();
        // A part the catalogue does not know keeps an empty description; the line itself still
        // goes onto the form.
        if (part)
            l.desc =
                part->Spec.isEmpty() ? part->Description : part->Description + QLatin1Char(' ') + part->Spec;
        l.partNoAndDesc = l.partNo + QLatin1Char(' ') + l.desc;
        l.qty = QuantityText(list.QTY.value, 0);
        l.price = Trimmed("%7.2lf", list.UPRICE.value);
        // The extra columns are read only from the schema variant that brings them: 2 for MORINT,
        // 3 for COMMENT, 4 for UCOST. Lower variants show an empty text or a cost of 0.00.
        l.interno = list.SchemaVariant() >= 2 ? list.MORINT.Text() : QString();
        l.comment = list.SchemaVariant() >= 3 ? list.COMMENT.Text() : QString();
        l.cost = Trimmed("%7.2lf", list.SchemaVariant() >= 4 ? list.UCOST.value : 0.0);
        // One entry is added per user column even without a catalogue row, so that l.user stays
        // parallel to userColumns.
        for (int j : userColumns)
            l.user << (part && part->HasUserRow ? part->UserFields.value(j) : QString());
        all << l;
    }
    // The amounts are kept as numbers beside the formatted texts, in the order of the lines, so
    // the page loop can add them by line index.
    QList<double> prices, costs;
    for (int ok = list.recfirst(); ok; ok = list.recnext()) {
        list.ReadRecord();
        prices << LineAmount(list.QTY.value, list.UPRICE.value);
        costs << LineAmount(list.QTY.value, list.SchemaVariant() >= 4 ? list.UCOST.value : 0.0);
    }
    const int L = int(all.size());
    if (L == 0) {
        Error(LoadText(45255).replace(QLatin1String("%s"),
                                      JoinPath(listName + QStringLiteral(".HTM"), folder)));
        return 0;
    }
    // A template without request rows puts the whole list on one page.
    const int R = rows > 0 ? std::min(rows, L) : L;
    // The division rounds up: 23 lines on a template with 10 rows give (23 + 9) / 10 = 3 pages. R
    // is at least 1 here because an empty list has already returned.
    const int pageCount = (L + R - 1) / R;
    pages = pageCount;
    const QStringList names = RequestFormPageNames(listName, pageCount);

    int result = 1;
    // The totals live outside the page loop and run on: pages worth 100 and 50 show 100.00 and
    // 150.00, so the last page carries the sum of the list.
    double priceTotal = 0, costTotal = 0;
    for (int k = 0; k < pageCount; ++k) {
        const QString path = JoinPath(names[k], folder);
        QByteArray out;
        // The head ends just after the opening brace, so the generated statements become the first
        // ones in Init. Without that function, head covers the entire template.
        const bool hasInit = init >= 0 && (*tmpl)[init + 1].startsWith('{');
        const qsizetype head = hasInit ? init + 2 : tmpl->size();
        for (qsizetype i = 0; i < head; ++i)
            out += (*tmpl)[i] + "\r\n";
        // With no place for the script, the template is written unfilled under the first page's
        // name, a message follows and the form counts as failed. The remaining pages are not
        // attempted.
        if (!hasInit) {
            if (QString why; !WriteFileWhole(path, out, &why)) {
                Error(LoadText(45255).replace(QLatin1String("%s"), path) + QStringLiteral("\n\n") +
                      FileNotWrittenText(path, why));
                return 0;
            }
            ShowMessageBox(LoadText(45252), MB_OK);
            return 0;
        }
        const QList<FormLine> lines = all.mid(qsizetype(k) * R, R);
        if (HeaderFields) {
            for (size_t n = 0; n < HeaderFields->size() && n < 15; ++n) {
                const QByteArray cell =
                    QByteArray("pmrhead") + QString::asprintf("%02d", int(n + 1)).toLatin1();
                // Cells run from pmrhead01 to pmrhead15. One the template does not mention is
                // skipped, since a script that uses an unknown name stops with an error. The value
                // is escaped for HTML first and for the string literal second, the reverse of the
                // order in which the browser undoes it.
                if (whole.contains(cell))
                    out += "  " + cell + ".innerHTML=\"" +
                           ScriptStringContent(HtmlText((*HeaderFields)[n]->Value)) + "\"\r\n";
            }
        }
        out += "  var cell;\r\n  var nbRows;\r\n  var nbCells;\r\n";
        out += ArrayLine("reqlineno", lines, &FormLine::lineNo);
        out += ArrayLine("manuf", lines, &FormLine::manuf);
        // The same flag chooses the cell blocks further down, so an array and the block that reads
        // it are present or absent together.
        if (partNoAndDesc)
            out += ArrayLine("partnosanddesc", lines, &FormLine::partNoAndDesc);
        else
            out += ArrayLine("partnos", lines, &FormLine::partNo);
        out += ArrayLine("qtyorder", lines, &FormLine::qty);
        out += ArrayLine("unitprice", lines, &FormLine::price);
        out += ArrayLine("interno", lines, &FormLine::interno);
        out += ArrayLine("comment", lines, &FormLine::comment);
        out += ArrayLine("unitcost", lines, &FormLine::cost);
        if (!partNoAndDesc)
            out += ArrayLine("descspec", lines, &FormLine::desc);
        for (qsizetype u = 0; u < userColumns.size(); ++u) {
            // ArrayLine reads a plain string member, while user values sit in a list. Each value
            // is therefore carried in the desc member of a temporary line.
            QList<FormLine> values;
            for (const FormLine &l : lines) {
                FormLine v;
                v.desc = l.user.value(u);
                values << v;
            }
            out += ArrayLine(ToAnsi(userNames[userColumns[u]]).constData(), values, &FormLine::desc);
        }
        for (qsizetype i = qsizetype(k) * R; i < qsizetype(k) * R + lines.size(); ++i) {
            priceTotal += prices.value(i);
            costTotal += costs.value(i);
        }
        out += "  var ReqTable =document.getElementById('REQTABLE');\r\n\r\n";
        out += "  nbRows=" + QByteArray::number(lines.size()) + ";\r\n";
        // Row 0 of the table is passed over, so line i fills row i + 1. The count is that of this
        // page's lines, which leaves surplus rows on the last page untouched.
        out += "  for(var i=0;i<nbRows; i++)\r\n  {\r\n    nbCells=reqtable.rows[i+1].cells.length;\r\n"
               "    for(var j=0; j < nbCells; j++)\r\n    {\r\n      cell=reqtable.rows[i+1].cells[j];\r\n";
        out += CellBlock("PMR_LINENO", "reqlineno");
        out += CellBlock("PMR_MANUF", "manuf");
        out += partNoAndDesc ? CellBlock("PMR_PARTNOANDDESC", "partnosanddesc")
                             : CellBlock("PMR_PARTNO", "partnos");
        out += CellBlock("PMR_QTYORDER", "qtyorder");
        out += CellBlock("PMR_UNITPRICE", "unitprice");
        out += CellBlock("PMR_INTERNO", "interno");
        out += CellBlock("PMR_COMMENT", "comment");
        out += CellBlock("PMR_UNITCOST", "unitcost");
        if (!partNoAndDesc)
            out += CellBlock("PMR_DESC", "descspec");
        for (int j : userColumns)
            out += CellBlock("PMR_" + ToAnsi(userNames[j]), ToAnsi(userNames[j]));
        out += "     }\r\n   }\r\n";
        if (totalCost)
            out +=
                "  pmrtotalcost.innerHTML=\"" + QString::asprintf("%8.2lf", costTotal).toLatin1() + "\"\r\n";
        if (totalPrice)
            out += "  pmrtotalprice.innerHTML=\"" + QString::asprintf("%8.2lf", priceTotal).toLatin1() +
                   "\"\r\n";
        // The rest of the template supplies the remainder of Init, including its closing brace.
        for (qsizetype i = head; i < tmpl->size(); ++i)
            out += (*tmpl)[i] + "\r\n";
        // A page that fails sets the result to 0, but the loop goes on and still writes the
        // others.
        if (QString why; !WriteFileWhole(path, out, &why)) {
            Error(LoadText(45253) + QStringLiteral("\n\n") + FileNotWrittenText(path, why));
            result = 0;
        }
    }
    return result;
}
