#include "viewer/pdf_pane.h"

#include "platform/file_writer.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/widgets/modal_dialog.h"
#include "platform/widgets/print_setup.h"
#include "print/pdf_page_copy.h"
#include "util/widgets/print_pages.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QPainter>
#include <QPdfBookmarkModel>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QPrintDialog>
#include <QPrinter>
#include <QSplitter>
#include <QStackedWidget>
#include <QTreeView>

#include <algorithm>
#include <cmath>

namespace {

const QString ZoomSection = QStringLiteral("PDFI");
const QString ZoomKey = QStringLiteral("ZOOM");
// Thumbnails are drawn for at most this many pages; the rest are listed by number.
constexpr int MaxThumbnails = 200;
constexpr int MaxPrintDpi = 300;

QModelIndex FindTitle(const QAbstractItemModel &model, const QModelIndex &parent, const QString &title) {
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        if (model.data(index, int(QPdfBookmarkModel::Role::Title)).toString() == title)
            return index;
        const QModelIndex inner = FindTitle(model, index, title);
        if (inner.isValid())
            return inner;
    }
    return {};
}

void PaintPdfPage(QPdfDocument &document, QPainter &painter, const QPrinter &printer, int page) {
    const QRect area = painter.viewport();
    const QSizeF points = document.pagePointSize(page);
    const QSize size =
        points.isEmpty() ? area.size() : points.toSize().scaled(area.size(), Qt::KeepAspectRatio);
    // A page is rendered at no more than MaxPrintDpi and scaled onto the printer: at a printer's full
    // resolution one page's bitmap takes hundreds of megabytes.
    const double scale = std::min(1.0, double(MaxPrintDpi) / std::max(1, printer.resolution()));
    const QImage image = document.render(page, (QSizeF(size) * scale).toSize());
    painter.drawImage(QRect(QPoint(0, 0), size), image);
}

// The pages of one print of a document, read from a copy of its own.
class PdfJobPages final : public PrintedPages {
public:
    PdfJobPages(const QString &path, PdfPageRange range) : range_(range) {
        if (document_.load(path) != QPdfDocument::Error::None)
            range_ = {0, -1};
        range_.last = std::min(range_.last, document_.pageCount() - 1);
    }
    int PageCount() const override { return std::max(0, range_.last - range_.first + 1); }
    bool PaintPage(QPainter &painter, QPrinter &printer, int index) override {
        PaintPdfPage(document_, painter, printer, range_.first + index);
        return true;
    }

private:
    QPdfDocument document_;
    PdfPageRange range_;
};

} // namespace

PdfOpenZoom PdfZoomFromProfile(int stored) {
    if (stored == -1)
        return {0, 4};
    if (stored <= 1600)
        return {std::max(stored, 1), 0};
    return {100, 0};
}

PdfPageRange PdfPrintRange(bool allPages, int fromPage, int toPage, int pageCount) {
    if (pageCount <= 0)
        return {0, -1};
    if (allPages)
        return {0, pageCount - 1};
    const int first = std::max(fromPage - 1, 0);
    const int last = std::min(toPage - 1, pageCount - 1);
    return {first, last};
}

TServiceReader::TServiceReader(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TServiceReader"));
    bookmarks_ = new QPdfBookmarkModel(this);

    splitter_ = new QSplitter(Qt::Horizontal, this);
    side_ = new QStackedWidget(splitter_);
    bookmarkTree_ = new QTreeView(side_);
    bookmarkTree_->setObjectName(QStringLiteral("PdfBookmarks"));
    bookmarkTree_->setModel(bookmarks_);
    bookmarkTree_->setHeaderHidden(true);
    thumbnails_ = new QListWidget(side_);
    thumbnails_->setObjectName(QStringLiteral("PdfThumbnails"));
    thumbnails_->setViewMode(QListView::IconMode);
    thumbnails_->setFlow(QListView::TopToBottom);
    thumbnails_->setIconSize(QSize(96, 128));
    thumbnails_->setMovement(QListView::Static);
    side_->addWidget(bookmarkTree_);
    side_->addWidget(thumbnails_);

    splitter_->addWidget(side_);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter_);

    connect(bookmarkTree_, &QTreeView::activated, this, [this](const QModelIndex &index) {
        GoToPage(bookmarks_->data(index, int(QPdfBookmarkModel::Role::Page)).toInt());
    });
    connect(bookmarkTree_, &QTreeView::clicked, this, [this](const QModelIndex &index) {
        GoToPage(bookmarks_->data(index, int(QPdfBookmarkModel::Role::Page)).toInt());
    });
    connect(thumbnails_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            GoToPage(row);
    });
    SetViewMode(PageMode);
}

// The reader and its view start with the first document: a pane never used costs nothing.
void TServiceReader::CreateReader() {
    if (view_)
        return;
    document_ = new QPdfDocument(this);
    bookmarks_->setDocument(document_);
    view_ = new QPdfView(splitter_);
    view_->setDocument(document_);
    view_->setPageMode(QPdfView::PageMode::SinglePage);
    splitter_->addWidget(view_);
    splitter_->setStretchFactor(1, 1);
    splitter_->setSizes({160, std::max(width() - 160, 320)});
}

TServiceReader::~TServiceReader() {
    if (!DocumentPath.isEmpty())
        ProfileWriteInt(ZoomSection, ZoomKey, GetZoomPercent());
}

int TServiceReader::OpenPdfDocument(const QString &path, const QString &bookmark) {
    if (path == DocumentPath && !path.isEmpty())
        return 1;
    if (!DocumentPath.isEmpty())
        document_->close();
    // The side list is the shown document's: another one of the same page count draws its own.
    thumbnails_->clear();
    CreateReader();
    const PdfOpenZoom zoom = PdfZoomFromProfile(ProfileGetInt(ZoomSection, ZoomKey, -1));
    Zoom = zoom.zoom;
    ZoomType = zoom.zoomType;
    DocumentPath = path;
    // A document the reader cannot load is a failure, whatever the path.
    if (document_->load(path) != QPdfDocument::Error::None || document_->pageCount() <= 0) {
        PageCount = 0;
        // Nothing is shown: a later open of the same path tries again, and no close stores the zoom
        // of a document that never opened.
        document_->close();
        DocumentPath.clear();
        ShowMessageBox(tr("Unable to open file"), MB_TASKMODAL | MB_ICONWARNING);
        return 0;
    }
    PageCount = document_->pageCount();
    ApplyZoom();
    SetViewMode(PageMode);
    if (PageMode == 2)
        FillThumbnails();
    bookmarkTree_->expandToDepth(0);
    GoToPage(0);
    if (!bookmark.isEmpty())
        GoToBookmark(bookmark);
    return 1;
}

bool TServiceReader::GoToBookmark(const QString &title) {
    const QModelIndex index = FindTitle(*bookmarks_, {}, title);
    if (!index.isValid())
        return false;
    GoToPage(bookmarks_->data(index, int(QPdfBookmarkModel::Role::Page)).toInt());
    bookmarkTree_->setCurrentIndex(index);
    bookmarkTree_->scrollTo(index);
    return true;
}

void TServiceReader::CloseDocument() {
    if (DocumentPath.isEmpty())
        return;
    ProfileWriteInt(ZoomSection, ZoomKey, GetZoomPercent());
    document_->close();
    thumbnails_->clear();
    PageCount = 0;
    DocumentPath.clear();
}

int TServiceReader::GetZoomPercent() const {
    if (!view_)
        return ZoomType == 0 ? Zoom : 100;
    if (view_->zoomMode() == QPdfView::ZoomMode::Custom)
        return int(std::lround(view_->zoomFactor() * 100));
    // A fitted page: its width against the viewport at the screen's resolution.
    if (PageCount <= 0)
        return 100;
    const int page = std::clamp(GetCurrentPage(), 0, PageCount - 1);
    const qreal points = document_->pagePointSize(page).width();
    if (points <= 0)
        return 100;
    const qreal pixels = points * logicalDpiX() / 72.0;
    return std::max(1, int(std::lround(view_->viewport()->width() * 100.0 / pixels)));
}

void TServiceReader::ZoomTo(int percent) {
    Zoom = std::clamp(percent, 1, 1600);
    ZoomType = 0;
    ApplyZoom();
}

void TServiceReader::ApplyZoom() {
    if (!view_)
        return;
    if (ZoomType == 0) {
        view_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        view_->setZoomMode(QPdfView::ZoomMode::Custom);
        view_->setZoomFactor(Zoom / 100.0);
    } else {
        // The width a page is fitted to must not depend on the scroll bar that its height then needs: a
        // page that fits only without the bar would show and hide it for ever, the program frozen.
        view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        view_->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    }
}

void TServiceReader::GoToPage(int page) {
    if (PageCount <= 0)
        return;
    page = std::clamp(page, 0, PageCount - 1);
    QPdfPageNavigator *navigator = view_->pageNavigator();
    navigator->jump(page, QPointF(), navigator->currentZoom());
    if (thumbnails_->count() > page && thumbnails_->currentRow() != page) {
        const QSignalBlocker block(thumbnails_);
        thumbnails_->setCurrentRow(page);
    }
}

int TServiceReader::GetCurrentPage() const {
    return view_ ? view_->pageNavigator()->currentPage() : 0;
}

void TServiceReader::FirstPage() {
    GoToPage(0);
}
void TServiceReader::LastPage() {
    GoToPage(PageCount - 1);
}
void TServiceReader::PreviousPage() {
    GoToPage(GetCurrentPage() - 1);
}
void TServiceReader::NextPage() {
    GoToPage(GetCurrentPage() + 1);
}

void TServiceReader::ShowPageOnly() {
    SetViewMode(1);
}
void TServiceReader::ShowThumbnailsAndPage() {
    SetViewMode(2);
}
void TServiceReader::ShowBookmarksAndPage() {
    SetViewMode(3);
}

void TServiceReader::SetViewMode(int mode) {
    PageMode = mode;
    side_->setVisible(mode != 1);
    if (mode == 2) {
        side_->setCurrentWidget(thumbnails_);
        FillThumbnails();
    } else if (mode == 3) {
        side_->setCurrentWidget(bookmarkTree_);
    }
}

void TServiceReader::FillThumbnails() {
    if (thumbnails_->count() == PageCount)
        return;
    const QSignalBlocker block(thumbnails_);
    thumbnails_->clear();
    const QSize box = thumbnails_->iconSize();
    for (int page = 0; page < PageCount; ++page) {
        auto *item = new QListWidgetItem(QString::number(page + 1), thumbnails_);
        if (page < MaxThumbnails) {
            const QSizeF points = document_->pagePointSize(page);
            const QSize size = points.isEmpty() ? box : points.toSize().scaled(box, Qt::KeepAspectRatio);
            item->setIcon(QIcon(QPixmap::fromImage(document_->render(page, size))));
        }
    }
}

void TServiceReader::PrintDocument() {
    if (PageCount <= 0)
        return;
    // The dialog starts from the program's printer, as Print Setup left it; a PDF file is proposed in
    // the last PDF folder. The page range is this job's only: the shared printer gets it back cleared.
    QPrinter &shared = AppPrinter();
    const QString named = shared.outputFileName();
    ProposePdfFile(shared, QFileInfo(DocumentPath).completeBaseName());
    shared.setFromTo(1, PageCount);
    bool accepted = false;
    {
        ModalDialog<QPrintDialog> dialog(&shared, this);
        dialog->setOption(QAbstractPrintDialog::PrintToFile, true);
        dialog->setOption(QAbstractPrintDialog::PrintSelection, false);
        dialog->setOption(QAbstractPrintDialog::PrintCurrentPage, false);
        dialog->setMinMax(1, PageCount);
        accepted = dialog.exec() == QDialog::Accepted;
    }
    const bool all = shared.printRange() != QPrinter::PageRange;
    const PdfPageRange range = PdfPrintRange(all, shared.fromPage(), shared.toPage(), PageCount);
    shared.setPrintRange(QPrinter::AllPages);
    shared.setFromTo(0, 0);
    const bool writesPdf = shared.outputFormat() == QPrinter::PdfFormat;
    if (!accepted) {
        if (named.isEmpty() && writesPdf) {
            shared.setOutputFileName(QString());
            shared.setOutputFormat(QPrinter::PdfFormat); // an empty name asks for the native format
        }
        return;
    }
    if (writesPdf && !shared.outputFileName().isEmpty())
        RememberPdfFolder(shared.outputFileName());
    const QString docName = QFileInfo(DocumentPath).fileName();
    QString pdfPath;
    if (!ChoosePrintOutput(this, docName, false, &pdfPath))
        return;
    // Into a PDF file the document's own pages are copied, as small as they are and with their text; drawn
    // as pictures at a printer's resolution they took seconds and many megabytes. A document the copy
    // cannot read is drawn, as for a printer.
    if (!pdfPath.isEmpty()) {
        PdfPageCopy copy;
        if (copy.Take(DocumentPath, range.first, range.last)) {
            QString why;
            const auto write = [&copy, &why](const QString &temporary) {
                return copy.Write(temporary, &why);
            };
            if (!WriteFileThrough(pdfPath, write, &why, FileForm::Pdf))
                ReportPrintFailure(pdfPath, true);
            return;
        }
    }
    // A printer gets the pages drawn, one by one under a progress window; a job that cannot start or fails
    // is told, naming the printer or the file. It reads a document of its own: what the pane shows may
    // change while it runs.
    PdfJobPages pages(DocumentPath, range);
    PrintPagesTo(this, docName, pages, pdfPath);
}

bool TServiceReader::PrintPages(QPrinter &printer, int first, int last) {
    first = std::max(first, 0);
    last = std::min(last, PageCount - 1);
    if (first > last)
        return false;
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    for (int page = first; page <= last; ++page) {
        if (page > first)
            printer.newPage();
        PaintPdfPage(*document_, painter, printer, page);
    }
    return painter.end();
}
