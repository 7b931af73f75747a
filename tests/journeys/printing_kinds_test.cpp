// Every kind of drawing the viewer shows prints: an assembly page of each kind printed alone, and one
// of mixed kinds with Print All Drawings, each page rendered and looked at for the drawing's ink; the
// printed parts list holds the lines the screen shows under a serial filter.
#include "tests/support/journey.h"
#include "tests/support/program_output.h"

#include "dialogs/serial_dlgs.h"
#include "platform/widgets/print_setup.h"
#include "print/print_dialogs.h"
#include "tests/support/outside_files.h"
#include "util/widgets/control_id.h"
#include "util/widgets/grid.h"
#include "viewer/draw_view_frame.h"
#include "viewer/draw_view_wnd.h"
#include "viewer/part_list.h"

#include <QBuffer>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

using journey::Answer;
using journey::Bare;
using journey::Journey;
using journey::Key;
using journey::Program;
using journey::Step;
using support::PdfPageCount;
using support::ProgramOutput;

const QChar kTab(QLatin1Char('\t'));

QString Pdf(Program &p) {
    return p.Folder() + QStringLiteral("/print.pdf");
}

void PrintToPdf(Program &p) {
    QFile::remove(Pdf(p));
    AppPrinter().setOutputFormat(QPrinter::PdfFormat);
    AppPrinter().setOutputFileName(Pdf(p));
}

// Dark pixels of a page's drawing area (the page without its header band and its page number) as
// pdftoppm renders it.
int InkInDrawingArea(const QString &pdf, int page, const QString &folder) {
    const QImage image = support::PdfPageImage(pdf, page, 75, folder);
    return image.isNull() ? -1 : support::InkPixels(image, image.height() / 10, image.height() * 9 / 10);
}

// A stored name or path as text, whatever the back end returns for a binary column.
QString Text(const QVariant &v) {
    return v.typeId() == QMetaType::QByteArray ? QString::fromLatin1(v.toByteArray()) : v.toString();
}

// A drawing of the catalogue: its maker, number and file (empty when stored in the row).
struct DrawingRow {
    QString factNo, drawNo, file;
};

// The drawings whose stored name ends with `extension` ("" for the drawings stored in their rows).
DrawingRow DrawingOfKind(Program &p, const QString &extension) {
    const CatalogueRows r = Program::Query(
        QStringLiteral("SELECT FACTNO, DRAW_NO, ISDIR, LONGDIR FROM %SDRAWING ORDER BY FACTNO, DRAW_NO"));
    if (!r.ok)
        return {};
    for (const auto &row : r.rows) {
        const QString isDir = row.value(2).toString(), stored = Text(row.value(3)).trimmed();
        const bool inRow = isDir != QLatin1String("T");
        if (extension.isEmpty() ? !inRow : (inRow || !stored.endsWith(QLatin1Char('.') + extension)))
            continue;
        QString file;
        if (!inRow) {
            file = QDir(p.CatalogueFolder())
                       .filePath(QString(stored).replace(QLatin1Char('\\'), QLatin1Char('/')));
            if (!QFileInfo::exists(file))
                continue;
        }
        return {row.value(0).toString().trimmed(), row.value(1).toString().trimmed(), file};
    }
    return {};
}

// The page `page` (its ITEM_NO) of an assembly shows the drawing.
bool ShowOnPage(const QString &assembly, const QString &page, const DrawingRow &d) {
    return Program::Query(
               QStringLiteral("UPDATE %SSSEDRAW SET FACTNOCHIL = ?, DRAW_NO = ? WHERE FACTNO = ? AND "
                              "ASSY_NO = ? AND ITEM_NO = ?"),
               {d.factNo, d.drawNo, assembly.section(kTab, 0, 0), assembly.section(kTab, 1, 1), page})
        .ok;
}

// The first assembly of one drawing page, its page number.
QString OnePageAssembly(QString *page) {
    const CatalogueRows r = Program::Query(QStringLiteral(
        "SELECT FACTNO, ASSY_NO, MIN(ITEM_NO) FROM %SSSEDRAW GROUP BY FACTNO, ASSY_NO HAVING COUNT(*) = 1 "
        "ORDER BY FACTNO, ASSY_NO"));
    if (!r.ok || r.rows.empty())
        return {};
    *page = r.rows.front().value(2).toString();
    return Key(r);
}

// A page picture with a large dark shape, so that its ink shows at any scale.
QImage Picture(QImage::Format format) {
    QImage image(600, 420, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.fillRect(60, 60, 480, 300, QColor(20, 30, 90));
    painter.end();
    return format == QImage::Format_Mono ? image.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither)
                                         : image;
}

QByteArray Encoded(const QImage &image, const char *format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

bool WriteFile(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The drawing of a kind for the page: one of the catalogue's own, or a file of another kind written
// over a TIFF page's file (a raster is told by its first bytes), or a DWG file in place of a DXF page's.
using MakeDrawing = std::function<DrawingRow(Program &)>;

MakeDrawing Catalogue(const QString &extension) {
    return [extension](Program &p) { return DrawingOfKind(p, extension); };
}

MakeDrawing RasterFile(std::function<QByteArray()> bytes) {
    return [bytes](Program &p) {
        DrawingRow d = DrawingOfKind(p, QStringLiteral("TIF"));
        if (!d.file.isEmpty() && !WriteFile(d.file, bytes()))
            return DrawingRow{};
        return d;
    };
}

const MakeDrawing Dwg = [](Program &p) {
    DrawingRow d = DrawingOfKind(p, QStringLiteral("DXF"));
    if (d.file.isEmpty())
        return d;
    const QByteArray dwg = testfiles::ReadOutside(QStringLiteral("dwg/line_r2000.dwg"));
    const QString file = d.file.left(d.file.size() - 3) + QStringLiteral("DWG");
    if (dwg.isEmpty() || !WriteFile(file, dwg))
        return DrawingRow{};
    // The stored name says DWG: as SQLite and as the server spell a text inside a binary column.
    const QStringList updates = {
        QStringLiteral(
            "UPDATE %SDRAWING SET LONGDIR = CAST(REPLACE(CAST(LONGDIR AS TEXT), '.DXF', '.DWG') AS "
            "BLOB) WHERE FACTNO = ? AND DRAW_NO = ?"),
        QStringLiteral("UPDATE %SDRAWING SET LONGDIR = convert_to(replace(convert_from(LONGDIR, 'LATIN1'), "
                       "'.DXF', '.DWG'), 'LATIN1') WHERE FACTNO = ? AND DRAW_NO = ?")};
    for (const QString &sql : updates)
        if (Program::Query(sql, {d.factNo, d.drawNo}).ok) {
            d.file = file;
            return d;
        }
    return DrawingRow{};
};

// "Confirm To Print": the parts list, the drawing and Print All Drawings as given, then OK.
Answer Confirm(bool partsList, bool drawing, bool allDrawings) {
    return [=](QWidget *w) {
        ASSERT_NE(qobject_cast<TConfirmPrintDlg *>(w), nullptr) << w->metaObject()->className();
        auto *list = FindControl<QCheckBox>(w, TConfirmPrintDlg::kFirstCheckId + TConfirmPrintDlg::PartsList);
        auto *draw = FindControl<QCheckBox>(w, TConfirmPrintDlg::kFirstCheckId + TConfirmPrintDlg::Drawing);
        auto *all = FindControl<QCheckBox>(w, TConfirmPrintDlg::kAllDrawingsId);
        ASSERT_TRUE(list && draw && all);
        list->setChecked(partsList);
        draw->setChecked(drawing);
        if (allDrawings) {
            EXPECT_TRUE(all->isVisible()) << "Print All Drawings is not offered";
            all->setChecked(true);
        }
        qobject_cast<QDialog *>(w)->accept();
    };
}

void ExpectNoBoxes(Program &p) {
    EXPECT_TRUE(p.Boxes().isEmpty()) << p.Boxes().join(QLatin1Char('|')).toStdString() << " (load result "
                                     << p.View()->LoadResult << ")";
}

void ExpectInk(Program &p, int pages) {
    ASSERT_EQ(PdfPageCount(Pdf(p)), pages) << p.Boxes().join(QLatin1Char('|')).toStdString();
    for (int page = 1; page <= pages; ++page)
        EXPECT_GT(InkInDrawingArea(Pdf(p), page, p.Folder()), 40) << "page " << page << " has no drawing";
}

// One assembly page showing the drawing of the kind, printed without its parts list.
Journey Kind(const std::string &name, MakeDrawing make) {
    return {name,
            [make](Program &p) {
                QString page;
                const QString assembly = OnePageAssembly(&page);
                const DrawingRow d = make(p);
                EXPECT_FALSE(d.drawNo.isEmpty()) << "the catalogue has no drawing of this kind";
                if (assembly.isEmpty() || d.drawNo.isEmpty() || !ShowOnPage(assembly, page, d))
                    return QString();
                return assembly;
            },
            {},
            {{0, {}, PrintToPdf}, {16059, {Confirm(false, true, false)}, {}}},
            [](Program &p) {
                ExpectNoBoxes(p);
                ExpectInk(p, 1);
            }};
}

// The pages of an assembly of three drawings, the first a DXF, then a TIFF, then the page's own.
QString MixedAssembly(Program &p) {
    const CatalogueRows r = Program::Query(QStringLiteral(
        "SELECT FACTNO, ASSY_NO FROM %SSSEDRAW GROUP BY FACTNO, ASSY_NO HAVING COUNT(DISTINCT ITEM_NO) = 3 "
        "AND COUNT(*) = 3 AND MAX(FROM_SN) = '' AND MAX(TO_SN) = '' AND MAX(MODEL) = '' "
        "ORDER BY FACTNO, ASSY_NO"));
    const QString assembly = Key(r);
    if (assembly.isEmpty())
        return {};
    const CatalogueRows pages = Program::Query(
        QStringLiteral("SELECT ITEM_NO FROM %SSSEDRAW WHERE FACTNO = ? AND ASSY_NO = ? ORDER BY ITEM_NO"),
        {assembly.section(kTab, 0, 0), assembly.section(kTab, 1, 1)});
    if (!pages.ok || pages.rows.size() != 3)
        return {};
    const DrawingRow dxf = DrawingOfKind(p, QStringLiteral("DXF")),
                     tif = DrawingOfKind(p, QStringLiteral("TIF"));
    if (!ShowOnPage(assembly, pages.rows[0].value(0).toString(), dxf) ||
        !ShowOnPage(assembly, pages.rows[1].value(0).toString(), tif))
        return {};
    return assembly;
}

// The drawing choice of an assembly with several pages: the first page.
const Answer FirstPage = [](QWidget *w) {
    ASSERT_NE(qobject_cast<QDialog *>(w), nullptr) << w->metaObject()->className();
    qobject_cast<QDialog *>(w)->accept();
};

// A line of a one-page assembly that a serial before its first serial leaves out: the assembly and the
// line's part number, which no other line of the assembly carries.
struct FilteredLine {
    QString assembly, partNo;
};
FilteredLine LineBeforeItsSerials() {
    const CatalogueRows r = Program::Query(QStringLiteral(
        "SELECT l.FACTNO, l.ASSY_NO, l.PCS_NO FROM %SPCSSSE l JOIN %SASSYPARTSN s ON s.FACTNO = l.FACTNO AND "
        "s.ASSY_NO = l.ASSY_NO AND s.ITEM_NO = l.ITEM_NO AND s.POS_NO = l.POS_NO AND s.POS2 = l.POS2 AND "
        "s.SN_NO = l.SN_NO JOIN %SPCS c ON c.FACTNO = l.FACTNOCHIL AND c.PCS_NO = l.PCS_NO WHERE l.HASOPT = "
        "'T' "
        "AND s.FROM_SN > '10000000' AND l.ITEM_SET = '' AND l.SN_NO = '' AND c.HIDEPARTNO <> 'T' AND (SELECT "
        "COUNT(*) "
        "FROM %SSSEDRAW d WHERE d.FACTNO = l.FACTNO AND d.ASSY_NO = l.ASSY_NO) = 1 AND (SELECT COUNT(*) FROM "
        "%SPCSSSE o WHERE o.FACTNO = l.FACTNO AND o.ASSY_NO = l.ASSY_NO AND o.PCS_NO = l.PCS_NO) = 1 "
        "ORDER BY l.FACTNO, l.ASSY_NO, l.ITEM_NO"));
    if (!r.ok || r.rows.empty())
        return {};
    return {Key(r), r.rows.front().value(2).toString().trimmed()};
}

// Every cell of the parts-list pane, joined.
QString ScreenList(Program &p) {
    auto *list = p.Frame() ? qobject_cast<TViewPartList *>(p.Frame()->GetPartListPane()) : nullptr;
    if (!list)
        return {};
    QString all;
    TSpread *grid = list->GetGrid();
    for (int row = 1; row <= grid->GetMaxRows(); ++row)
        for (int col = 1; col <= grid->GetMaxCols(); ++col)
            all += grid->GetData(col, row) + QLatin1Char(' ');
    return all;
}

// The generated assembly whose pages are of mixed kinds: its second page a TIFF, its third a DXF.
QString MixedKindsAssembly(Program &) {
    return Key(Program::Query(QStringLiteral(
        "SELECT s.FACTNO, s.ASSY_NO FROM %SSSEDRAW s JOIN %SDRAWING d ON d.FACTNO = s.FACTNOCHIL AND "
        "d.DRAW_NO = s.DRAW_NO WHERE s.ITEM_NO = '03' AND s.SN_NO = '' AND d.ISDIR = 'T' AND (SELECT "
        "COUNT(*) FROM %SSSEDRAW o WHERE o.FACTNO = s.FACTNO AND o.ASSY_NO = s.ASSY_NO) = 3 ORDER BY "
        "s.FACTNO, s.ASSY_NO")));
}

// The stored name of the drawing a page of the shown assembly shows.
QString StoredDrawingOfPage(Program &p, int page) {
    const QString key = p.View()->CurrentItemKey;
    const CatalogueRows r = Program::Query(
        QStringLiteral("SELECT d.LONGDIR FROM %SSSEDRAW s JOIN %SDRAWING d ON d.FACTNO = s.FACTNOCHIL AND "
                       "d.DRAW_NO = s.DRAW_NO WHERE s.FACTNO = ? AND s.ASSY_NO = ? AND s.ITEM_NO = ?"),
        {key.section(kTab, 0, 0), key.section(kTab, 1, 1),
         QStringLiteral("%1").arg(page, 2, 10, QLatin1Char('0'))});
    return r.ok && !r.rows.empty() ? Text(r.rows.front().value(0)).trimmed() : QString();
}

// Each printed page holds a drawing, the header's title fields (as the viewer's caption begins) and its
// page number.
void ExpectDrawingHeaderAndNumber(Program &p, const QList<int> &pages) {
    const QStringList fields =
        p.Frame()->windowTitle().split(QStringLiteral("  "), Qt::SkipEmptyParts).mid(0, 2);
    ASSERT_EQ(fields.size(), 2) << p.Frame()->windowTitle().toStdString();
    for (int page : pages) {
        EXPECT_GT(InkInDrawingArea(Pdf(p), page, p.Folder()), 40) << "page " << page << " has no drawing";
        const QString n = QString::number(page);
        const QString text = ProgramOutput(QStringLiteral("pdftotext"),
                                           {QStringLiteral("-layout"), QStringLiteral("-f"), n,
                                            QStringLiteral("-l"), n, Pdf(p), QStringLiteral("-")});
        for (const QString &f : fields)
            EXPECT_TRUE(text.simplified().contains(f.simplified()))
                << "page " << page << " has no header field " << f.toStdString() << ":\n"
                << text.toStdString();
        const QStringList lines = text.split(QLatin1Char('\n'));
        EXPECT_TRUE(
            std::any_of(lines.begin(), lines.end(), [&](const QString &l) { return l.trimmed() == n; }))
            << "page " << page << " has not its number:\n"
            << text.toStdString();
    }
}

// One page of the mixed assembly, reached by Next Drawing, printed alone with or without its parts
// list: the first printed page holds its drawing, header and number.
Journey PageOfMixedKinds(const std::string &name, int page, const QString &extension, bool partsList) {
    std::vector<Step> steps;
    for (int k = 1; k < page; ++k)
        steps.push_back({16055, {}, {}});
    steps.push_back({0, {}, PrintToPdf});
    steps.push_back({16059, {Confirm(partsList, true, false)}, {}});
    return {name,
            MixedKindsAssembly,
            {},
            steps,
            [page, extension](Program &p) {
                ASSERT_EQ(p.View()->CurrentPage, page);
                if (!extension.isEmpty()) {
                    EXPECT_TRUE(StoredDrawingOfPage(p, page).endsWith(QLatin1Char('.') + extension))
                        << "page " << page << " shows " << StoredDrawingOfPage(p, page).toStdString();
                }
                ExpectNoBoxes(p);
                ASSERT_GE(PdfPageCount(Pdf(p)), 1) << p.Boxes().join(QLatin1Char('|')).toStdString();
                ExpectDrawingHeaderAndNumber(p, {1});
            },
            false,
            {FirstPage}};
}

const std::vector<Journey> &Table() {
    static const std::vector<Journey> table = {
        Kind("PpStoredPrintsItsDrawing", Catalogue(QString())),
        Kind("PpFilePrintsItsDrawing", Catalogue(QStringLiteral("PP"))),
        Kind("TiffPrintsItsDrawing", Catalogue(QStringLiteral("TIF"))),
        Kind("BmpPrintsItsDrawing", RasterFile([] { return Encoded(Picture(QImage::Format_Mono), "BMP"); })),
        Kind("PngPrintsItsDrawing", RasterFile([] { return Encoded(Picture(QImage::Format_RGB32), "PNG"); })),
        Kind("JpegPrintsItsDrawing",
             RasterFile([] { return Encoded(Picture(QImage::Format_RGB32), "JPEG"); })),
        Kind("PcxPrintsItsDrawing",
             RasterFile([] { return testfiles::ReadOutside(QStringLiteral("pcx/odd_stride.pcx")); })),
        Kind("WmfPrintsItsDrawing", Catalogue(QStringLiteral("WMF"))),
        Kind("DxfPrintsItsDrawing", Catalogue(QStringLiteral("DXF"))),
        Kind("DgnPrintsItsDrawing", Catalogue(QStringLiteral("DGN"))),
        Kind("DwgPrintsItsDrawing", Dwg),
        // The first page a DXF: every page is printed with its drawing.
        {"PrintAllDrawingsOfMixedKindsPrintsEveryDrawing",
         MixedAssembly,
         {},
         {{0, {}, PrintToPdf}, {16059, {Confirm(false, true, true)}, {}}},
         [](Program &p) {
             ExpectNoBoxes(p);
             ExpectInk(p, 3);
             ExpectDrawingHeaderAndNumber(p, {1, 2, 3});
         },
         false,
         {FirstPage}},
        // An assembly of mixed kinds as the catalogue has it: every page, whatever its kind, prints its
        // drawing with the header and the page number, alone, with its list, and with Print All Drawings.
        PageOfMixedKinds("MixedFirstPagePrintsAlone", 1, QString(), false),
        PageOfMixedKinds("MixedTiffPagePrintsAlone", 2, QStringLiteral("TIF"), false),
        PageOfMixedKinds("MixedDxfPagePrintsAlone", 3, QStringLiteral("DXF"), false),
        PageOfMixedKinds("MixedFirstPagePrintsWithItsList", 1, QString(), true),
        PageOfMixedKinds("MixedTiffPagePrintsWithItsList", 2, QStringLiteral("TIF"), true),
        PageOfMixedKinds("MixedDxfPagePrintsWithItsList", 3, QStringLiteral("DXF"), true),
        {"PrintAllDrawingsOfTheMixedAssemblyHeadsEveryPage",
         MixedKindsAssembly,
         {},
         {{0, {}, PrintToPdf}, {16059, {Confirm(false, true, true)}, {}}},
         [](Program &p) {
             ExpectNoBoxes(p);
             ASSERT_EQ(PdfPageCount(Pdf(p)), 3);
             ExpectDrawingHeaderAndNumber(p, {1, 2, 3});
         },
         false,
         {FirstPage}},
        {"PrintAllDrawingsOfTheMixedAssemblyWithItsListHeadsEveryPage",
         MixedKindsAssembly,
         {},
         {{16055, {}, {}}, {16055, {}, {}}, {0, {}, PrintToPdf}, {16059, {Confirm(true, true, true)}, {}}},
         [](Program &p) {
             ExpectNoBoxes(p);
             ASSERT_GE(PdfPageCount(Pdf(p)), 4);
             ExpectDrawingHeaderAndNumber(p, {1, 2, 3});
         },
         false,
         {FirstPage}},
        // Under a serial before a line's first serial the screen leaves the line out; so does the print.
        {"PrintedListHoldsTheLinesTheFilterShows",
         [](Program &) { return LineBeforeItsSerials().assembly; },
         {},
         {{16201,
           {[](QWidget *w) {
               auto *dlg = qobject_cast<TSerialRangeDlg *>(w);
               ASSERT_NE(dlg, nullptr) << "not the serial dialog: " << w->metaObject()->className();
               FindControl<QLineEdit>(dlg, TSerialRangeDlg::kSerialId)->setText(QStringLiteral("10000000"));
               dlg->accept();
           }},
           PrintToPdf},
          {16059, {Confirm(true, false, false)}, {}}},
         [](Program &p) {
             const FilteredLine line = LineBeforeItsSerials();
             const QString screen = Bare(ScreenList(p));
             ASSERT_FALSE(screen.isEmpty());
             ASSERT_FALSE(screen.contains(Bare(line.partNo))) << "the screen shows the filtered line";
             const QString printed =
                 Bare(ProgramOutput(QStringLiteral("pdftotext"), {Pdf(p), QStringLiteral("-")}));
             ASSERT_FALSE(printed.isEmpty()) << "nothing printed";
             EXPECT_FALSE(printed.contains(Bare(line.partNo)))
                 << "the printed list holds " << line.partNo.toStdString() << ", which the screen leaves out";
             // The lines the screen shows are printed.
             const CatalogueRows shown = Program::Query(
                 QStringLiteral(
                     "SELECT l.PCS_NO FROM %SPCSSSE l JOIN %SPCS c ON c.FACTNO = l.FACTNOCHIL AND "
                     "c.PCS_NO = l.PCS_NO WHERE l.FACTNO = ? AND l.ASSY_NO = ? AND l.HASOPT <> 'T' "
                     "AND l.ITEM_SET = '' AND c.HIDEPARTNO <> 'T'"),
                 {line.assembly.section(kTab, 0, 0), line.assembly.section(kTab, 1, 1)});
             ASSERT_TRUE(shown.ok);
             for (const auto &row : shown.rows) {
                 const QString number = Bare(row.value(0).toString());
                 if (screen.contains(number)) {
                     EXPECT_TRUE(printed.contains(number)) << number.toStdString() << " is not printed";
                 }
             }
         },
         true},
    };
    return table;
}

PELMORA_JOURNEY_SUITE(PrintingKindsJourney, Table());

} // namespace
