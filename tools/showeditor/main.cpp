// showeditor --data DIR [--part FACTNO/PCS_NO | --first-rtf | --first-plain] [--lang N] [--readonly]
// showeditor --text-window FILE
// Opens the memo editor on a part's long text of the catalogue in DIR (writable), or the text window.
#include "data/catalogue.h"
#include "data/lookups.h"
#include "data/tables/dict_table.h"
#include "data/tables/part_table.h"
#include "textedit/pel_text_frame.h"
#include "textedit/text_edit_request.h"
#include "textedit/text_window.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QSqlQuery>

#include <cstdio>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QCommandLineParser args;
    args.addOptions({{"data", "catalogue folder", "DIR"},
                     {"part", "FACTNO/PCS_NO of the part", "KEY"},
                     {"first-rtf", "the first part whose text is formatted"},
                     {"first-plain", "the first part whose text is plain"},
                     {"lang", "data language index", "N", "0"},
                     {"readonly", "open without the right to edit"},
                     {"text-window", "show a text file in the text window", "FILE"}});
    args.process(app);

    if (args.isSet("text-window")) {
        TextWindowRequest.FileName = args.value("text-window");
        TextWindowRequest.Title = QStringLiteral("Interface Data File ");
        CreateTextWindowFrame();
        return app.exec();
    }

    int mode = 0;
    if (OpenCatalogue(args.value("data"), mode) != 1) {
        std::fprintf(stderr, "cannot open the catalogue\n");
        return 1;
    }
    if (CatalogueTableFlags.Has(CatDict)) {
        TDictTable dict;
        if (dict.Open(0, 1, 0))
            SetDataLanguages(dict.Languages());
    }
    TPartTable parts;
    if (!parts.Open(0, 0, 0)) {
        std::fprintf(stderr, "cannot open PCS\n");
        return 1;
    }
    const int lang = args.value("lang").toInt();
    QString key = args.value("part");
    if (args.isSet("first-rtf") || args.isSet("first-plain")) {
        const QString column = CatalogueTableFlags.Has(CatDict)
                                   ? QStringLiteral("BTEXT%1").arg(parts.LanguageNumber(lang))
                                   : QStringLiteral("BTEXT");
        QSqlDatabase db = CatalogueSession.Database();
        if (!CatalogueSession.IsSql) {
            db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("showeditor"));
            db.setDatabaseName(args.value("data") + QStringLiteral("/PELMORA.MDB"));
            db.open();
        }
        QSqlQuery q(db);
        q.exec(QStringLiteral(
                   "SELECT FACTNO, PCS_NO, %1 FROM %2PCS WHERE %1 IS NOT NULL ORDER BY FACTNO, PCS_NO")
                   .arg(column, CatalogueSession.SchemaPrefix));
        const bool rtf = args.isSet("first-rtf");
        while (q.next())
            if (q.value(2).toByteArray().startsWith("{\\") == rtf) {
                key = q.value(0).toString() + QLatin1Char('/') + q.value(1).toString();
                break;
            }
    }
    const QStringList k = key.split(QLatin1Char('/'));
    if (k.size() != 2 || !parts.dbseek(k[0] + QLatin1Char('\t') + k[1], 0, 0) || !parts.ReadRecord()) {
        std::fprintf(stderr, "no part %s\n", qPrintable(key));
        return 1;
    }
    std::printf("part %s\n", qPrintable(key));
    std::fflush(stdout);
    if (!OpenPartText(&parts, lang, !args.isSet("readonly"), nullptr, false, QString()))
        return 1;
    const int rc = app.exec();
    parts.Close();
    CloseCatalogue();
    return rc;
}
