// Prints an assembly of a catalogue (its first drawing and its parts list) into a PDF file without
// asking, for a look at the result: print_assembly_pdf <catalogue folder> <FACTNO> <ASSY_NO> <out.pdf>
#include "data/catalogue.h"
#include "data/catalogue_rows.h"
#include "data/lookups.h"
#include "data/shared_tables.h"
#include "drawing/drawing_source.h"
#include "drawing/pel_draw_window.h"
#include "print/print_job.h"

#include <QApplication>

#include <cstdio>

namespace {

// The assembly's first drawing as the catalogue stores it.
class OneDrawing : public DrawingStore {
public:
    DrawingRow row;
    QByteArray blob;
    bool StoresDrawings() const override { return !blob.isEmpty(); }
    DrawingRow CurrentDrawingRow() override { return row; }
    QByteArray DrawingBlob() override { return blob; }
    QByteArray NoteItem(int) override { return {}; }
    QString NoteCode() override { return {}; }
};

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    if (argc < 5) {
        std::fprintf(stderr, "usage: print_assembly_pdf <folder> <FACTNO> <ASSY_NO> <out.pdf>\n");
        return 2;
    }
    int mode = 1;
    if (OpenCatalogue(QString::fromLocal8Bit(argv[1]), mode) != 1 || !CatalogueTables().Open({}).ok) {
        std::fprintf(stderr, "catalogue not opened\n");
        return 1;
    }
    SetDataLanguages({0});
    const QString factNo = QString::fromLocal8Bit(argv[2]), assyNo = QString::fromLocal8Bit(argv[3]);
    OneDrawing store;
    const CatalogueRows d = QueryCatalogue(
        QStringLiteral(
            "SELECT d.FACTNO, d.DRAW_NO, d.DRAWFILE, d.ISDIR, d.DRAWBLOB FROM %1SSEDRAW s JOIN %1DRAWING d "
            "ON d.FACTNO = s.FACTNOCHIL AND d.DRAW_NO = s.DRAW_NO WHERE s.FACTNO = ? AND s.ASSY_NO = ? "
            "ORDER BY s.ITEM_NO")
            .arg(CatalogueSession.SchemaPrefix),
        {factNo, assyNo});
    if (d.ok && !d.rows.empty()) {
        const QVariantList &r = d.rows.front();
        store.row = {r[0].toString(), r[1].toString(), r[2].toString(), r[3].toString(), {}};
        store.blob = r[4].toByteArray();
    }
    TPelDrawWindow window({false, false, true, false});
    window.resize(800, 600);
    window.SetDrawingStore(&store);
    window.BuildDrawingPath();
    window.LoadDrawingImage();
    std::printf("drawing: %d rows, load result %d, type %d\n", int(d.rows.size()), window.LoadResult,
                window.DrawingType);

    DrawingJobRequest request;
    request.ask = false;
    request.itemKey = factNo + QLatin1Char('\t') + assyNo;
    request.pdfPath = QString::fromLocal8Bit(argv[4]);
    SetDefaultPrintLayout();
    const bool ok = PrintDrawingJob(window, request);
    std::printf("printed: %s\n", ok ? "yes" : "no");
    CatalogueTables().Close();
    CloseCatalogue();
    return ok ? 0 : 1;
}
