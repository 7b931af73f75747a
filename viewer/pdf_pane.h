// The PDF service-manual pane: a PDF document with its bookmarks or page thumbnails beside it.
#pragma once

#include "dialogs/zoom_dlgs.h"

#include <QString>
#include <QWidget>

class QListWidget;
class QPdfBookmarkModel;
class QPdfDocument;
class QPdfView;
class QPrinter;
class QSplitter;
class QStackedWidget;
class QTreeView;

// The zoom and zoom type an open uses for a stored "PDFI" "ZOOM" value: -1 fits the page width
// (type 4, zoom 0), up to 1600 is a percentage (type 0), more is 100 %.
struct PdfOpenZoom {
    int zoom = 0;
    int zoomType = 4;
};
PdfOpenZoom PdfZoomFromProfile(int stored);

// The pages a print covers, numbered from 0: all pages, or from-1 to to-1 limited to the document.
// Empty (first > last) when nothing is left to print.
struct PdfPageRange {
    int first = 0;
    int last = -1;
};
PdfPageRange PdfPrintRange(bool allPages, int fromPage, int toPage, int pageCount);

class TServiceReader : public QWidget, public ZoomTarget {
    Q_OBJECT
public:
    explicit TServiceReader(QWidget *parent = nullptr);
    ~TServiceReader() override;

    // Shows `path` and jumps to the bookmark titled `bookmark`. 1 on success (also when `path` is
    // already shown: then nothing happens), 0 with "Unable to open file" on failure.
    int OpenPdfDocument(const QString &path, const QString &bookmark);
    // Stores the zoom in the profile and closes the document.
    void CloseDocument();
    int GetZoomPercent() const;
    void ZoomTo(int percent) override;
    int ZoomPercent() const override { return GetZoomPercent(); }

    // Pages are numbered from 0 and clamped to the document.
    void GoToPage(int page);
    int GetCurrentPage() const;
    void FirstPage();
    void LastPage();
    void PreviousPage();
    void NextPage();

    void ShowPageOnly();
    void ShowThumbnailsAndPage();
    void ShowBookmarksAndPage();

    // The print dialog, then the chosen pages through the printer.
    void PrintDocument();
    // Renders pages first..last (from 0, clamped) on `printer`; false when nothing could be printed.
    bool PrintPages(QPrinter &printer, int first, int last);

    // Jumps to the first bookmark titled `title`; false when there is none.
    bool GoToBookmark(const QString &title);

    QString DocumentPath;
    int PageCount = 0;
    int Zoom = 0;
    int ZoomType = 4;
    // 1 page only, 2 thumbnails and page, 3 bookmarks and page.
    int PageMode = 3;

    // Null until the first document is opened.
    QPdfView *View() const { return view_; }
    QPdfBookmarkModel *Bookmarks() const { return bookmarks_; }

private:
    void CreateReader();
    void SetViewMode(int mode);
    void FillThumbnails();
    void ApplyZoom();

    QPdfDocument *document_ = nullptr;
    QPdfView *view_ = nullptr;
    QPdfBookmarkModel *bookmarks_ = nullptr;
    QSplitter *splitter_ = nullptr;
    QStackedWidget *side_ = nullptr;
    QTreeView *bookmarkTree_ = nullptr;
    QListWidget *thumbnails_ = nullptr;
};
