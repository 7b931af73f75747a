// showdrawing FILE | showdrawing --catalogue DIR [--row N] | showdrawing --render FILE --out PNG [--size WxH]
// Opens a drawing window on a drawing file or on the DRAWING rows of a generated catalogue
// (PELMORA.MDB), with Zoom In (+), Zoom Out (-), Pan (P, a click ends it), Drawing Extents (E), the
// thumbnail and, for a catalogue, the previous and next row (Page Up, Page Down). --render loads the
// file's bytes as a stored drawing into a window of that size, writes the window at fit to the
// picture and prints the load result and the drawing's extents; it gives up after kRenderSeconds.
#include "drawing/draw_options.h"
#include "drawing/draw_overlays.h"
#include "drawing/drawing_reader.h"
#include "drawing/dxf/dwg_reader.h"
#include "drawing/dxf/dxf_drawing.h"
#include "drawing/no_catalogue_overlays.h"
#include "drawing/pel_draw_doc.h"
#include "drawing/pel_draw_window.h"
#include "drawing/side/thumbnail_window.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStatusBar>
#include <QToolBar>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

// The DRAWING rows of an SQLite catalogue, read without the table layer.
class SqliteRows : public DrawingStore {
public:
    // Opens the database read-only under a connection name of its own, leaving Qt's default
    // connection alone. If the open fails, count stays 0, and the viewer's Step then does nothing.
    explicit SqliteRows(const QString &folder) {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("showdrawing"));
        db.setDatabaseName(QDir(folder).filePath(QStringLiteral("PELMORA.MDB")));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(db);
            q.exec(QStringLiteral("SELECT count(*) FROM DRAWING"));
            count = q.next() ? q.value(0).toInt() : 0;
        }
    }
    bool StoresDrawings() const override { return true; }
    // Both this and DrawingBlob go through Fetch first, so the row and the blob belong to the same
    // index whichever of them is asked for first.
    DrawingRow CurrentDrawingRow() override {
        Fetch();
        return row;
    }
    QByteArray DrawingBlob() override {
        Fetch();
        return blob;
    }
    QByteArray NoteItem(int) override { return {}; }
    QString NoteCode() override { return {}; }

    // Zero-based position in the sorted rows. Setting it is all that is needed to move: the next
    // read sees that it differs from `fetched` and runs the query.
    int index = 0;
    int count = 0;

private:
    // Loads the row at `index` and keeps it until the index changes, so repeated calls cost one
    // query. The old row and blob are cleared before the query runs, so a failure or an index past
    // the end gives an empty row and not the previous one. That outcome is kept as well: the same
    // index is not queried again.
    void Fetch() {
        if (fetched == index)
            return;
        QSqlQuery q(db);
        // The sort order is what gives the offset its meaning as a row number: index 2 skips two
        // rows and reads the third.
        q.prepare(QStringLiteral("SELECT FACTNO, DRAW_NO, DRAWFILE, ISDIR, LONGDIR, DRAWBLOB FROM DRAWING "
                                 "ORDER BY FACTNO, DRAW_NO LIMIT 1 OFFSET ?"));
        q.addBindValue(index);
        row = DrawingRow{};
        blob.clear();
        if (q.exec() && q.next()) {
            row.factNo = q.value(0).toString();
            row.drawNo = q.value(1).toString();
            row.drawFile = q.value(2).toString();
            row.isDir = q.value(3).toString();
            // Read as bytes and widened one byte to one character, so each byte value survives in
            // the string.
            row.longDir = QString::fromLatin1(q.value(4).toByteArray());
            blob = q.value(5).toByteArray();
        }
        fetched = index;
    }
    QSqlDatabase db;
    DrawingRow row;
    QByteArray blob;
    // -1 matches no index in use, so the first read always runs the query.
    int fetched = -1;
};

// Joins the drawing window and its document. Commands go to the document, loading goes to the
// window, and Show reads the result back from the window after either. The drawing comes from the
// rows of a catalogue or, when `rows` is null, from a single file. The rows are borrowed and must
// outlive this window.
class Viewer : public QMainWindow {
public:
    Viewer(const QString &file, SqliteRows *rows, const QString &folder) : m_rows(rows) {
        m_window = new TPelDrawWindow(TPelDrawWindow::Role{true, true, true, false}, this);
        m_window->SetOverlays(
            std::make_unique<NoCatalogueOverlays>()); // no catalogue tables: no hotspots or links
        // The link is set in both directions: the window gets its document here and the document
        // its window on the next line, before any command or load can run.
        m_window->SetDocument(&m_doc);
        m_doc.SetWindow(m_window);
        setCentralWidget(m_window);
        // The options are handed over by address, and the destructor withdraws them in its body,
        // before the member itself is destroyed.
        m_options.Folder = folder;
        InstallDrawOptions(&m_options);
        auto *bar = addToolBar(QStringLiteral("Drawing"));
        bar->addAction(QStringLiteral("Zoom In"), this, [this] { Command(DrawCmd::ZoomIn); });
        bar->addAction(QStringLiteral("Zoom Out"), this, [this] { Command(DrawCmd::ZoomOut); });
        bar->addAction(QStringLiteral("Pan"), this, [this] { Command(DrawCmd::Pan); });
        bar->addAction(QStringLiteral("Thumbnail"), this, [this] {
            // A second use closes it, as the viewer's command does.
            if (m_thumbnail) {
                m_thumbnail->close();
                m_thumbnail->deleteLater();
                return;
            }
            m_thumbnail = new TThumbnailDlg(m_window, this);
            // Closing has to delete the window. The QPointer turns null only on destruction, also
            // when the user closes the thumbnail by its own frame, and a null pointer is what
            // makes the next use open a new one.
            m_thumbnail->setAttribute(Qt::WA_DeleteOnClose);
            m_thumbnail->show();
        });
        // Stepping makes sense only with a store of rows, so the two actions exist only then. The
        // Page keys stay bound, but Step ignores them without rows.
        if (rows) {
            m_window->SetDrawingStore(rows);
            bar->addAction(QStringLiteral("Previous"), this, [this] { Step(-1); });
            bar->addAction(QStringLiteral("Next"), this, [this] { Step(1); });
        } else {
            // For a single file the name alone decides how it is loaded here. The suffix is
            // lowered first, so "PLAN.DXF" counts as dxf.
            const QString suffix = QFileInfo(file).suffix().toLower();
            m_window->SetDrawingPath(file, suffix == QLatin1String("dxf") || suffix == QLatin1String("dwg"),
                                     suffix == QLatin1String("dgn"));
        }
        m_status = new QLabel(this);
        statusBar()->addWidget(m_status);
        resize(1280, 900);
    }
    ~Viewer() override { InstallDrawOptions(nullptr); }

    // With a catalogue the path has to be rebuilt for the current row before each load. A single
    // file had its path set in the constructor, so that step is left out.
    void Load() {
        if (m_rows)
            m_window->BuildDrawingPath();
        m_window->LoadDrawing();
        Show();
    }

protected:
    void keyPressEvent(QKeyEvent *e) override {
        switch (e->key()) {
        case Qt::Key_Plus:
        // On many keyboards plus is the shifted equals key, so this lets Zoom In work without
        // Shift.
        case Qt::Key_Equal:
            Command(DrawCmd::ZoomIn);
            break;
        case Qt::Key_Minus:
            Command(DrawCmd::ZoomOut);
            break;
        case Qt::Key_P:
            Command(DrawCmd::Pan);
            break;
        case Qt::Key_E:
            Command(DrawCmd::DrawingExtents);
            break;
        case Qt::Key_PageUp:
            Step(-1);
            break;
        case Qt::Key_PageDown:
            Step(1);
            break;
        default:
            QMainWindow::keyPressEvent(e);
        }
    }

private:
    // The status line is written again after each command, because a zoom can change the level and
    // resolution it shows.
    void Command(int id) {
        m_doc.OnCommand(id);
        Show();
    }
    void Step(int d) {
        // Without this test a catalogue with no rows would divide by zero below.
        if (!m_rows || m_rows->count == 0)
            return;
        // Wraps at both ends. The count is added first because % keeps the sign of a negative
        // number in C++: with 5 rows, a step back from 0 gives (0 - 1 + 5) % 5 = 4, and a step on
        // from 4 gives 10 % 5 = 0.
        m_rows->index = (m_rows->index + d + m_rows->count) % m_rows->count;
        Load();
    }
    void Show() {
        const RasterZoom &z = m_window->Zoom;
        QString where =
            m_rows ? QStringLiteral("row %1 of %2  ").arg(m_rows->index + 1).arg(m_rows->count) : QString();
        m_status->setText(where + QStringLiteral("%1  result %2  level %3 (%4 x %5)  resolution %6")
                                      .arg(m_window->StatusText.replace(QLatin1Char('\t'), QLatin1Char(' ')))
                                      .arg(m_window->LoadResult)
                                      .arg(z.CurrentLevel)
                                      .arg(z.Current().width)
                                      .arg(z.Current().height)
                                      .arg(z.Resolution));
        // An empty path means the drawing came from the row's blob, so the title says so.
        setWindowTitle(QStringLiteral("showdrawing - ") + (m_window->DrawingPath.isEmpty()
                                                               ? QStringLiteral("stored drawing")
                                                               : m_window->DrawingPath));
    }

    TPelDrawDoc m_doc;
    QPointer<TThumbnailDlg> m_thumbnail;
    TPelDrawWindow *m_window;
    DrawOptionValues m_options;
    SqliteRows *m_rows;
    QLabel *m_status;
};

// One file's bytes as the stored drawing of a row naming the file.
class FileBytes : public DrawingStore {
public:
    FileBytes(QByteArray bytes, QString name) : m_bytes(std::move(bytes)), m_name(std::move(name)) {}
    bool StoresDrawings() const override { return true; }
    // Only the file name is filled in; the other fields keep their defaults. The drawing itself
    // comes from DrawingBlob.
    DrawingRow CurrentDrawingRow() override {
        DrawingRow row;
        row.drawFile = m_name;
        return row;
    }
    QByteArray DrawingBlob() override { return m_bytes; }
    QByteArray NoteItem(int) override { return {}; }
    QString NoteCode() override { return {}; }

private:
    QByteArray m_bytes;
    QString m_name;
};

constexpr int kRenderSeconds = 10;

// The drawing's extents in its own units, as its reader gives them.
QString ExtentsOf(const QByteArray &bytes, const QString &path) {
    // The first 16 bytes decide whether a registered reader takes the file. This opens a reader of
    // its own, apart from the one the window used, so the extents are those of the drawing and not
    // of the view.
    if (const DrawingKind *kind = RecogniseDrawing(bytes.left(16))) {
        std::unique_ptr<DrawingReader> reader = kind->make();
        if (reader && reader->Open({bytes, path}) == LoadOk)
            return QStringLiteral("%1 %2 x %3")
                .arg(QLatin1String(kind->name))
                .arg(reader->Extents().width())
                .arg(reader->Extents().height());
        // A recognised kind whose reader fails ends here with its name and "none"; it is not tried
        // as DXF afterwards.
        return QStringLiteral("%1 none").arg(QLatin1String(kind->name));
    }
    DxfDrawing d;
    // What no reader recognised is taken as a vector drawing. The suffix picks the parser: DWG is
    // read from the file by its path, anything else is parsed as DXF text from the bytes already
    // in memory. These give two corners instead of a width and height.
    const bool dwg = QFileInfo(path).suffix().compare(QLatin1String("dwg"), Qt::CaseInsensitive) == 0;
    if (dwg ? ReadDwg(path, &d) : d.ReadText(bytes)) {
        const QRectF e = d.Extents();
        return QStringLiteral("%1 (%2, %3) - (%4, %5)")
            .arg(dwg ? QStringLiteral("DWG") : QStringLiteral("DXF"))
            .arg(e.left())
            .arg(e.top())
            .arg(e.right())
            .arg(e.bottom());
    }
    return QStringLiteral("none");
}

int Render(const QString &file, const QString &out, QSize size) {
    // A reader that does not come back in time ends the run.
    std::thread([] {
        // Runs detached beside the work, since a reader that hangs could not be interrupted from
        // its own thread. If the render finishes first, the process ends and takes this thread
        // with it.
        std::this_thread::sleep_for(std::chrono::seconds(kRenderSeconds));
        std::fprintf(stderr, "showdrawing: gave up after %d s\n", kRenderSeconds);
        // _Exit runs no destructors and need not flush the streams, so the message is flushed by
        // hand. Exit code 3 tells a timeout from the 2 of a file that cannot be read or written.
        std::fflush(stderr);
        std::_Exit(3);
    }).detach();
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "showdrawing: cannot read %s\n", qPrintable(file));
        return 2;
    }
    const QByteArray bytes = f.readAll();
    DrawOptionValues options;
    InstallDrawOptions(&options);
    FileBytes store(bytes, QFileInfo(file).fileName());
    int rc = 0;
    {
        // The inner block destroys the window before the options are withdrawn below, and `store`
        // and `options`, declared outside it, outlive it.
        TPelDrawWindow window(TPelDrawWindow::Role{true, true, true, false});
        window.SetOverlays(std::make_unique<NoCatalogueOverlays>());
        window.resize(size);
        // Kinds known by their bytes load as stored data; vector and DGN drawings from their file.
        const DrawingKind *kind = RecogniseDrawing(bytes.left(16));
        const QString suffix = QFileInfo(file).suffix().toLower();
        // A DGN drawing is recognised by its bytes but still loaded by path, so it takes the other
        // branch. There the DGN flag is set by the suffix or by the bytes, so a DGN file named
        // "plan.bin" is still loaded as DGN.
        if (kind && kind->drawingType != DrawingDgn) {
            window.SetDrawingStore(&store);
        } else {
            window.SetDrawingPath(QFileInfo(file).absoluteFilePath(),
                                  suffix == QLatin1String("dxf") || suffix == QLatin1String("dwg"),
                                  suffix == QLatin1String("dgn") ||
                                      (kind && kind->drawingType == DrawingDgn));
        }
        window.LoadDrawing();
        QImage picture(size, QImage::Format_RGB32);
        // A new QImage holds undefined pixels, so the picture is filled before the window paints
        // on it.
        picture.fill(Qt::white);
        {
            // The block ends the painter before the picture is saved.
            QPainter p(&picture);
            window.render(p, window.rect());
        }
        // A failed save sets the exit code but still lets the report be printed. A failed load
        // does not change the code: it shows in the printed result number and its text.
        if (!picture.save(out, "PNG")) {
            std::fprintf(stderr, "showdrawing: cannot write %s\n", qPrintable(out));
            rc = 2;
        }
        const QString text = LoadResultText(window.LoadResult);
        std::printf("result %d%s%s\ntype %d\nextents %s\n", window.LoadResult, text.isEmpty() ? "" : " ",
                    qPrintable(text), window.DrawingType, qPrintable(ExtentsOf(bytes, file)));
    }
    InstallDrawOptions(nullptr);
    return rc;
}

} // namespace

int main(int argc, char *argv[]) {
    // The arguments are searched by hand because the platform is chosen when QApplication is
    // constructed, before the parser can run. Rendering defaults to offscreen, so it needs no
    // display; a platform already set in the environment is kept.
    for (int i = 1; i < argc; ++i)
        if (QByteArrayView(argv[i]) == "--render")
            qputenv("QT_QPA_PLATFORM",
                    qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QCommandLineParser args;
    args.addHelpOption();
    args.addOption({QStringLiteral("catalogue"), QStringLiteral("Folder of a generated catalogue."),
                    QStringLiteral("DIR")});
    args.addOption(
        {QStringLiteral("row"), QStringLiteral("DRAWING row to show first (from 1)."), QStringLiteral("N")});
    args.addOption({QStringLiteral("render"), QStringLiteral("Render one drawing file at fit."),
                    QStringLiteral("FILE")});
    args.addOption(
        {QStringLiteral("out"), QStringLiteral("The picture --render writes (PNG)."), QStringLiteral("PNG")});
    args.addOption({QStringLiteral("size"),
                    QStringLiteral("The window size for --render (default 1024x768)."),
                    QStringLiteral("WxH")});
    args.addPositionalArgument(QStringLiteral("file"), QStringLiteral("A drawing file."));
    args.process(app);
    if (args.isSet(QStringLiteral("render"))) {
        QSize size(1024, 768);
        if (args.isSet(QStringLiteral("size"))) {
            const QStringList wh = args.value(QStringLiteral("size")).split(QLatin1Char('x'));
            // toInt gives 0 for text that is not a number, so "axb" fails the same test as
            // "0x600", and "800x600x1" fails on its three parts. Each side may be 1 to 8000, which
            // bounds the size of the picture.
            if (wh.size() != 2 || wh[0].toInt() <= 0 || wh[1].toInt() <= 0 || wh[0].toInt() > 8000 ||
                wh[1].toInt() > 8000) {
                std::fprintf(stderr, "showdrawing: --size takes WxH, for example 800x600\n");
                return 2;
            }
            size = QSize(wh[0].toInt(), wh[1].toInt());
        }
        if (!args.isSet(QStringLiteral("out"))) {
            std::fprintf(stderr, "usage: showdrawing --render FILE --out PNG [--size WxH]\n");
            return 2;
        }
        return Render(args.value(QStringLiteral("render")), args.value(QStringLiteral("out")), size);
    }
    std::unique_ptr<SqliteRows> rows;
    QString folder, file;
    if (args.isSet(QStringLiteral("catalogue"))) {
        folder = args.value(QStringLiteral("catalogue"));
        rows = std::make_unique<SqliteRows>(folder);
        // The option counts from 1 and the index from 0. A missing or unreadable number becomes 0
        // - 1 = -1 and is raised to 0, the first row.
        rows->index = qMax(0, args.value(QStringLiteral("row")).toInt() - 1);
    } else if (args.positionalArguments().size() == 1) {
        file = args.positionalArguments().first();
    } else {
        std::fprintf(stderr, "usage: showdrawing FILE | showdrawing --catalogue DIR [--row N]\n");
        return 2;
    }
    // Declared after `rows`, so it is destroyed first and its borrowed pointer stays valid to the
    // end. For a single file that pointer is null.
    Viewer viewer(file, rows.get(), folder);
    viewer.show();
    // Loaded after show, so the drawing window has been laid out in the main window by the time
    // the drawing arrives.
    viewer.Load();
    return app.exec();
}
