/*
 * Gives the shopping list to other programs in two ways. A grid goes cell by cell into an xlsx
 * workbook through libxlsxwriter, with hidden columns left out. For XML, the template is read as
 * bytes and cut into lines, its header lines are filled, its one row line is repeated for the list
 * lines and the rest is copied. Values are converted to ANSI and escaped before they are put in,
 * so they join template bytes that are never converted. The template is read before the user is
 * asked for a folder, and the target is written only when the whole text is ready.
 */
#include "shopping/list_export.h"

#include "data/tables/shop_list_table.h"
#include "platform/app_globals.h"
#include "platform/codepage.h"
#include "platform/file_writer.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "shopping/shop_services.h"
#include "util/files.h"
#include "util/load_text.h"
#include "util/text_helpers.h"
#include "util/widgets/grid.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <xlsxwriter.h>

namespace {

// The limit counts the line end too: a 5000-byte line comes out as pieces of 4095 and 905 bytes.
constexpr qsizetype MaxXmlLine = 4095;

// Escapes byte by byte after the conversion to ANSI, so an entity just added is not escaped again:
// "R&D" grows from 3 to 7 bytes.
QByteArray XmlEscaped(const QString &value) {
    QByteArray out;
    for (const char c : ToAnsi(value)) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            // Control characters other than TAB, CR and LF are not allowed in XML 1.0.
            if (static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n' || c == '\r')
                out += c;
        }
    }
    return out;
}

// Lines with their line ends; a line longer than 4095 bytes is read as several.
QList<QByteArray> SplitLines(const QByteArray &text) {
    QList<QByteArray> lines;
    qsizetype pos = 0;
    while (pos < text.size()) {
        qsizetype end = text.indexOf('\n', pos);
        end = end < 0 ? text.size() : end + 1;
        // The piece holds at least one byte even after the cap, so pos moves on each round and the
        // loop ends.
        end = std::min(end, pos + MaxXmlLine);
        lines << text.mid(pos, end - pos);
        pos = end;
    }
    return lines;
}

// From the first "<" on, each "%" and the `skip` characters after it become the value.
QByteArray HeaderLine(const QByteArray &line, qsizetype skip, const QByteArray &value) {
    // What stands before the first "<" is dropped, and a line without one gives an empty result,
    // its line end included.
    const qsizetype lt = line.indexOf('<');
    const QByteArray from = lt < 0 ? QByteArray() : line.mid(lt);
    QByteArray out;
    for (qsizetype i = 0; i < from.size(); ++i) {
        if (from[i] == '%') {
            out += value;
            // The loop's own ++i passes the "%" itself, so skip is the placeholder's length less
            // one: 7 for the 8 characters of "%%USERID", 9 for the 10 of "%%SHOPNAME".
            i += skip;
        } else {
            out += from[i];
        }
    }
    return out;
}

QByteArray LineEnd(const QByteArray &line) {
    // CR LF must be tested first, because such a line also ends with LF and would keep its CR in
    // the row text.
    if (line.endsWith("\r\n"))
        return "\r\n";
    if (line.endsWith('\n'))
        return "\n";
    return {};
}

} // namespace

namespace {

bool WriteGridWorkbookFile(const TSpread &grid, const QString &path) {
    lxw_workbook *wb = workbook_new(QFile::encodeName(path).constData());
    if (!wb)
        return false;
    lxw_worksheet *ws = workbook_add_worksheet(wb, "Exported-from-Pelmora");
    bool ok = ws != nullptr;
    // Counted apart from the grid column so that hidden columns leave no gap: with column 2
    // hidden, grid columns 1 and 3 become sheet columns 0 and 1.
    int sheetCol = 0;
    for (int c = 1; ok && c <= grid.GetMaxCols(); ++c) {
        if (grid.IsColHidden(c))
            continue;
        for (int r = 0; r <= grid.GetMaxRows(); ++r) {
            const QString text = grid.GetData(c, r);
            if (text.isEmpty())
                continue;
            bool number = false;
            const double v = text.trimmed().toDouble(&number);
            // The heading row is text, also above the number columns.
            if (r > 0 && number && grid.GetCellType(c, r) == GridCellType::Float)
                worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(sheetCol), v, nullptr);
            else
                worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(sheetCol), text.toUtf8().constData(),
                                       nullptr);
        }
        ++sheetCol;
    }
    // Closing is what writes the file and frees the workbook, so it stands first in the condition
    // and runs even when no sheet could be added.
    return workbook_close(wb) == LXW_NO_ERROR && ok;
}

} // namespace

// The library opens its file by path, so the work is handed over as a callback that gets the path
// to fill. An xlsx file is a ZIP package, hence the form.
bool WriteGridWorkbook(const TSpread &grid, const QString &path, QString *why) {
    return WriteFileThrough(
        path, [&](const QString &temporary) { return WriteGridWorkbookFile(grid, temporary); }, why,
        FileForm::Zip);
}

QString XmlQuantity(double quantity) {
    // At least one decimal (2 is "2.0"), and every decimal the list shows (1.25 stays 1.25).
    QString text = QuantityText(quantity, 0);
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

QByteArray FillShopListXml(const QByteArray &templateText, const QString &user, const QString &listName,
                           const QList<XmlListLine> &lines, bool &rowLineFound) {
    const QList<QByteArray> tmpl = SplitLines(templateText);
    // Escaped once ahead of the loop, where the name user is taken by a flag that hides the
    // parameter.
    const QByteArray userValue = XmlEscaped(user), nameValue = XmlEscaped(listName);
    QByteArray out;
    qsizetype i = 0;
    rowLineFound = false;
    for (; i < tmpl.size(); ++i) {
        const QByteArray &line = tmpl[i];
        if (line.contains("%%SHOPLINE")) {
            rowLineFound = true;
            break;
        }
        const bool user = line.contains("%%USERID"), name = line.contains("%%SHOPNAME");
        if (user)
            out += HeaderLine(line, 7, userValue);
        if (name)
            out += HeaderLine(line, 9, nameValue);
        if (!user && !name)
            out += line;
    }
    // Here i equals tmpl.size(), so reading tmpl[i] below would run past the end.
    if (!rowLineFound)
        return out;
    // The line end is set aside before trimming and put back after each built row; without this
    // the rows would run together.
    const QByteArray end = LineEnd(tmpl[i]);
    QByteArray row = tmpl[i].left(tmpl[i].size() - end.size()).trimmed();
    // A marker standing before the first "<" is cut off here. Without any "<" the index is -1, max
    // makes it 0, and the next test empties the row, so each list line adds only the line end.
    row = row.mid(std::max<qsizetype>(0, row.indexOf('<')));
    if (!row.startsWith('<'))
        row.clear();
    for (const XmlListLine &l : lines) {
        const std::pair<const char *, QByteArray> values[] = {
            {"%%PARTNO", XmlEscaped(l.PartNo)},
            {"%%DESCRIPTION", XmlEscaped(l.Description)},
            {"%%QUANTITY", XmlQuantity(l.Quantity).toLatin1()},
            {"%%INTERNO", XmlEscaped(l.InternoChoice)},
            {"%%MANUFCODE", XmlEscaped(l.ManufCode)},
            {"%%MANUFALIAS", XmlEscaped(l.ManufAlias)},
            {"%%COMMENT", XmlEscaped(l.Comment)},
        };
        QByteArray built;
        // The template row is scanned, not the built text, so a "%%" inside a part's description
        // is not taken for a placeholder.
        for (qsizetype k = 0; k < row.size(); ++k) {
            if (row[k] != '%') {
                built += row[k];
                continue;
            }
            for (const auto &[placeholder, value] : values) {
                const qsizetype n = qsizetype(qstrlen(placeholder));
                if (row.mid(k, n) == placeholder) {
                    built += value;
                    // Together with the loop's ++k this passes the whole placeholder: 7 + 1 for
                    // "%%PARTNO".
                    k += n - 1;
                    break;
                }
            }
            // A "%" that starts no placeholder is dropped.
        }
        out += built + end;
    }
    // i still stands on the row line, so ++i leaves the template's own row out; with an empty list
    // no row remains at all.
    for (++i; i < tmpl.size(); ++i)
        out += tmpl[i];
    return out;
}

void ExportListToXml(QWidget *parent, const QList<XmlListLine> &lines) {
    if (!TabShopList)
        return;
    TShopListTable &list = *TabShopList;
    const QString listFolder = list.ListFolder();
    QFile tmpl(FindFileNoCase(JoinPath(QStringLiteral("SHOPLIST.XML"), listFolder)));
    if (!tmpl.open(QIODevice::ReadOnly)) {
        // The button says why it writes nothing: the site's template is not in the list folder.
        ShowMessageBox(
            QStringLiteral("No XML file was written: the template SHOPLIST.XML cannot be read in the "
                           "list folder\n\n%1")
                .arg(QDir::toNativeSeparators(listFolder)),
            MB_OK | MB_ICONEXCLAMATION, QStringLiteral(" "));
        return;
    }
    const QByteArray text = tmpl.readAll();
    tmpl.close();

    const QString start = ProfileGetString(QStringLiteral("UD"), QStringLiteral("XML"), listFolder);
    const QString folder = Service<ShopServices>::Get().ChooseFolder(parent, LoadText(41442), start);
    if (folder.isEmpty())
        return;
    // Stored before the file is written, so the choice is remembered even if writing fails; a
    // cancelled choice has already returned and changes nothing.
    ProfileWriteString(QStringLiteral("UD"), QStringLiteral("XML"), folder);
    const QString target = JoinPath(list.TableName() + QStringLiteral(".XML"), folder);

    bool rowLine = false;
    const QByteArray out = FillShopListXml(text, CurrentUser, list.TableName(), lines, rowLine);
    // Without a row line the header lines are kept and the user told why the rows are missing.
    if (!rowLine)
        ShowMessageBox(LoadText(45286), MB_OK, QStringLiteral(" "));
    if (QString why; !WriteFileWhole(target, out, &why)) {
        ShowMessageBox(LoadText(45287) + QStringLiteral("\n\n") + FileNotWrittenText(target, why), MB_OK,
                       QStringLiteral(" "));
        return;
    }
    ShowMessageBox(FillPlaces(LoadText(46279), {ShoppingListAlias(), target}), MB_OK, QStringLiteral(" "));
}
