/*
 * Imports part numbers and quantities from a comma-separated file into the open shopping list,
 * under one manufacturer code. The menu command asks for file and code, then ImportCsvFile reads
 * the bytes, has them parsed and passes the lines on to be checked against the catalogue and
 * added. Parts the catalogue lacks are skipped and listed in a log beside the file.
 */
#include "shopping/csv_import.h"

#include "data/tables/shop_list_table.h"
#include "platform/codepage.h"
#include "platform/file_writer.h"
#include "platform/message_box.h"
#include "platform/widgets/modal_dialog.h"
#include "shopping/list_commands.h"
#include "shopping/position_dlgs.h"
#include "shopping/shop_services.h"
#include "util/load_text.h"
#include "util/widgets/input_box_dlg.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

namespace {

QString ImportFolder; // the folder of the last import, for this run only

} // namespace

std::vector<CsvImportLine> ParseCsvImport(const QByteArray &bytes, int partNumberWidth) {
    std::vector<CsvImportLine> out;
    int number = 0;
    qsizetype pos = 0;
    const qsizetype n = bytes.size();
    while (pos < n) {
        while (pos < n && (bytes[pos] == '\r' || bytes[pos] == '\n'))
            ++pos;
        if (pos >= n)
            break;
        qsizetype end = pos;
        while (end < n && bytes[end] != '\r' && bytes[end] != '\n')
            ++end;
        // Only non-empty lines are counted, because a run of line ends is skipped as one. In
        // "A1,2", a blank line, "B2,1", the part B2 gets number 2. A line such as ",5" takes a
        // number but yields no entry.
        ++number;
        const QList<QByteArray> fields = bytes.mid(pos, end - pos).split(',');
        pos = end;
        // The first trim keeps leading blanks from using up the width; the second removes a blank
        // left at the cut.
        QString part = FromAnsi(fields[0]).trimmed().left(partNumberWidth).trimmed();
        if (part.isEmpty())
            continue;
        const QString qtyText = fields.size() > 1 ? FromAnsi(fields[1]).left(12).trimmed() : QString();
        // Text that gives no quantity becomes 0.0, and the line is kept.
        out.push_back({number, part, ParseQuantity(qtyText).value_or(0.0)});
    }
    return out;
}

QString ImportLogPath(const QString &importPath) {
    const qsizetype slash = importPath.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = importPath.lastIndexOf(QLatin1Char('.'));
    // A dot counts only after the last slash: "/a.b/list" gives "/a.b/list.LOG", while
    // "/a/list.csv" gives "/a/list.LOG".
    return (dot > slash ? importPath.left(dot) : importPath) + QStringLiteral(".LOG");
}

int ImportCsvLines(const std::vector<CsvImportLine> &lines, const QString &factNo, QByteArray &log) {
    if (!TabShopList)
        return 0;
    ShopCatalogue &cat = ShopCatalogueNow();
    int rejected = 0;
    const bool stored =
        ChangeShoppingList(QStringLiteral("The lines read from the file"), [&](TShopListTable &) {
            // Resetting inside the change means that a repeated run would not log or count a line
            // twice.
            log.clear();
            rejected = 0;
            for (const CsvImportLine &line : lines) {
                if (!cat.FindPart(factNo, line.Part)) {
                    log +=
                        ToAnsi(FillPlaces(LoadText(45204), {QString::number(line.LineNumber), line.Part})) +
                        "\r\n";
                    ++rejected;
                    continue;
                }
                // Unlike an unknown part, a failed add ends the whole change.
                if (!AddPartToList(factNo, line.Part, line.Quantity))
                    return false;
            }
            return true;
        });
    // -1 keeps a change that was not stored apart from 0, where no part was rejected.
    return stored ? rejected : -1;
}

bool ImportCsvFile(const QString &path, const QString &factNo) {
    const QString logPath = ImportLogPath(path);
    // The log is written first, empty, so that a folder that takes no file is told before the import.
    if (QString why; !WriteFileWhole(logPath, {}, &why)) {
        ShowMessageBox(LoadText(49056) + QStringLiteral("\n\n") + FileNotWrittenText(logPath, why),
                       MB_OK | MB_ICONWARNING);
        return false;
    }
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) {
        ShowMessageBox(path, MB_OK | MB_ICONWARNING, LoadText(49124));
        return false;
    }
    const QByteArray bytes = in.readAll();
    // The wait cursor needs a GUI application, so it is left out under a plain QCoreApplication.
    const bool cursor = qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
    if (cursor)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    QByteArray log;
    const int rejected =
        ImportCsvLines(ParseCsvImport(bytes, ShopCatalogueNow().PartNumberWidth()), factNo, log);
    if (cursor)
        QApplication::restoreOverrideCursor();
    // The log stays empty in this case, as written above.
    if (rejected < 0)
        return false; // nothing imported; the list's message was shown
    WriteFileOrTell(logPath, log);
    if (rejected)
        ShowMessageBox(LoadText(45206).replace(QLatin1String("%s"), logPath), MB_OK | MB_ICONWARNING);
    else
        ShowMessageBox(LoadText(45205), MB_OK);
    return true;
}

void ShoppingListImportAscii(QWidget *parent) {
    if (!RequireOpenList(parent))
        return;
    ModalDialog<QFileDialog> open(parent, LoadText(45203), ImportFolder,
                                  QStringLiteral("CSV Files (*.CSV *.csv)"));
    open->setFileMode(QFileDialog::ExistingFile);
    if (open.exec() != QDialog::Accepted)
        return;
    const QString path = open->selectedFiles().value(0);
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    // This is a copy, so the code typed here applies to this import and leaves the setting alone.
    QString code = ShopSettings().CurrentManufacturer;
    ModalDialog<TInputBoxDlg> ask(parent, LoadText(41058), &code, 5);
    if (ask.DoModal() != IDOK)
        return;
    if (code.size() != 4) {
        ShowMessageBox(LoadText(49055), MB_OK | MB_ICONSTOP);
        return;
    }
    // Upper case comes before the lookup, so "ab12" is checked and imported as "AB12".
    code = code.toUpper();
    if (!ShopCatalogueNow().ManufacturerExists(code)) {
        ShowMessageBox(LoadText(49058), MB_OK | MB_ICONSTOP);
        return;
    }
    // Remembered once file and code are accepted, even if the import then fails.
    ImportFolder = QFileInfo(path).absolutePath();
    ImportCsvFile(path, code);
}
