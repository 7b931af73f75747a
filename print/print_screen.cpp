/*
 * Grabs a window's client area and draws it on one page. PlacePrintScreen does the geometry,
 * PaintScreen grabs and draws, and PrintScreen chooses the route: a device from the caller is used
 * directly, otherwise the user picks a printer or a PDF file.
 */
#include "print/print_screen.h"

#include "platform/widgets/job_layout.h"
#include "platform/widgets/print_setup.h"
#include "util/load_text.h"

#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QWidget>

#include <functional>

PrintScreenPlacement PlacePrintScreen(const QRect &clientRect, QSize page) {
    PrintScreenPlacement p;
    p.source = clientRect.adjusted(1, 1, -1, -1);
    const int w = p.source.width(), h = p.source.height(), W = page.width(), H = page.height();
    if (w < 1 || h < 1 || W < 1 || H < 1)
        return p;
    const double a = double(W) / w, c = double(H) / h;
    // The smaller scale wins, so that the picture fits both ways. An 800 by 400 source on a 2400
    // by 3000 page has scales 3 and 7.5, so it becomes 2400 by 1200 with 900 left above and below.
    if (a < c) {
        const int th = int(h * a);
        p.target = QRect(0, (H - th) / 2, W, th);
    } else {
        const int tw = int(w * c);
        p.target = QRect((W - tw) / 2, 0, tw, H);
    }
    p.valid = true;
    return p;
}

namespace {

bool PaintScreen(QWidget *window, const QRect &clientRect, QPagedPaintDevice *device, QPainter &painter,
                 const std::function<bool()> &begin) {
    const PrintScreenPlacement p = PlacePrintScreen(clientRect, QSize(device->width(), device->height()));
    if (!p.valid)
        return false;
    const QPixmap picture = window->grab(p.source);
    // Runs only once the placement is valid and the picture taken.
    if (!begin())
        return false;
    painter.fillRect(QRect(0, 0, device->width(), device->height()), Qt::white);
    painter.drawPixmap(p.target, picture);
    return true;
}

} // namespace

bool PrintScreen(QWidget *window, const QRect &clientRect, QPagedPaintDevice *device) {
    if (!window)
        return false;
    QPainter painter;
    if (device) {
        return PaintScreen(window, clientRect, device, painter, [&] { return painter.begin(device); }) &&
               painter.end();
    }
    // An empty area prints nothing, and asks for no file either.
    if (!PlacePrintScreen(clientRect, QSize(1, 1)).valid)
        return false;
    // The application's printer, or a PDF file when it writes one; failures are told.
    QString pdfPath;
    if (!ChoosePrintOutput(window, LoadText(45123), false, &pdfPath))
        return false;
    const JobLayout own(AppPrinter());
    PrintOutput job(pdfPath);
    QPrinter &printer = job.Printer();
    printer.setDocName(LoadText(45123));
    // job.Finish() is reached only when painting and ending the print both succeeded.
    return PaintScreen(window, clientRect, &printer, painter,
                       [&] { return BeginPrinting(painter, printer); }) &&
           FinishPrinting(painter, printer) && job.Finish();
}
