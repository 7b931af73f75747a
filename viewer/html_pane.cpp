#include "viewer/html_pane.h"

#include "platform/widgets/print_setup.h"
#include "viewer/service_topic.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QVBoxLayout>
#include <QWebEngineDownloadRequest>
#include <QWebEngineFindTextResult>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace {

bool ShownScheme(const QUrl &url) {
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
           scheme == QLatin1String("file");
}

// The pane's page: links to what the engine does not show go to the desktop, and addresses of other
// schemes (a script address, a program's own scheme) are not followed.
class ServicePage : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override {
        // Pages, frames and what they load themselves (about:blank, data: pictures) are the engine's.
        if (type != NavigationTypeLinkClicked)
            return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
        if (!ShownScheme(url))
            return false;
        if (url.isLocalFile() && !HtmlPaneShowsFile(url.toLocalFile())) {
            ServiceOpenUrl(url);
            return false;
        }
        return true;
    }

    // A link meant for a new window opens in the pane.
    QWebEnginePage *createWindow(WebWindowType) override { return this; }
};

} // namespace

bool HtmlPaneShowsFile(const QString &path) {
    static const QStringList shown = {"htm",  "html", "xhtml", "txt", "gif", "jpg",
                                      "jpeg", "png",  "bmp",   "xbm", "svg", "pdf"};
    return shown.contains(QFileInfo(path).suffix().toLower());
}

TServiceHtml::TServiceHtml(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TServiceHtml"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

TServiceHtml::~TServiceHtml() {
    // The page goes before the view that shows it.
    if (view_)
        delete view_->page();
}

QWebEngineView *TServiceHtml::EnsureEngine() {
    if (view_)
        return view_;
    view_ = new QWebEngineView(this);
    view_->setObjectName(QStringLiteral("HtmlEngine"));
    auto *page = new ServicePage(view_);
    page->settings()->setAttribute(QWebEngineSettings::PluginsEnabled, true);
    page->settings()->setAttribute(QWebEngineSettings::PdfViewerEnabled, true);
    page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    view_->setPage(page);
    connect(view_, &QWebEngineView::loadFinished, this, &TServiceHtml::Loaded);
    connect(view_, &QWebEngineView::printFinished, this, &TServiceHtml::PrintFinished);
    connect(page, &QWebEnginePage::pdfPrintingFinished, this,
            [this](const QString &, bool ok) { PrintFinished(ok); });
    // A document on the web that the engine does not show is not downloaded: the desktop opens it.
    connect(page->profile(), &QWebEngineProfile::downloadRequested, this,
            [page](QWebEngineDownloadRequest *d) {
                if (d->page() != page)
                    return;
                d->cancel();
                ServiceOpenUrl(d->url());
            });
    layout()->addWidget(view_);
    return view_;
}

bool TServiceHtml::Navigate(const QString &address) {
    if (address.trimmed().isEmpty())
        return false;
    const QUrl url = ServiceAddressUrl(address);
    if (!url.isValid() || !ShownScheme(url))
        return false;
    if (url.isLocalFile() && !HtmlPaneShowsFile(url.toLocalFile()))
        return ServiceOpenUrl(url);
    EnsureEngine()->load(url);
    return true;
}

void TServiceHtml::GoBack() {
    if (view_)
        view_->back();
}

void TServiceHtml::GoForward() {
    if (view_)
        view_->forward();
}

void TServiceHtml::Stop() {
    if (view_)
        view_->stop();
}

void TServiceHtml::Refresh() {
    if (view_)
        view_->reload();
}

QString TServiceHtml::CurrentAddress() const {
    return view_ ? view_->url().toString() : QString();
}

QString TServiceHtml::Title() const {
    return view_ ? view_->title() : QString();
}

void TServiceHtml::GoSearch() {
    bool ok = false;
    const QString text =
        QInputDialog::getText(this, tr("Search"), tr("Find in the page:"), QLineEdit::Normal, QString(), &ok);
    if (ok && !text.isEmpty())
        FindText(text);
}

void TServiceHtml::FindText(const QString &text, std::function<void(bool)> found) {
    if (!view_) {
        if (found)
            found(false);
        return;
    }
    view_->findText(text, {}, [found = std::move(found)](const QWebEngineFindTextResult &result) {
        if (found)
            found(result.numberOfMatches() > 0);
    });
}

void TServiceHtml::Print() {
    if (!view_ || printer_)
        return;
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(Title().left(127));
    QPrintDialog dialog(printer.get(), this);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    if (dialog.exec() != QDialog::Accepted)
        return;
    printer_ = std::move(printer);
    if (!PrintTo(*printer_))
        PrintFinished(false);
}

bool TServiceHtml::PrintTo(QPrinter &printer) {
    if (!view_)
        return false;
    // A PDF file is written by the engine itself, with the page's text kept as text.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        view_->page()->printToPdf(printer.outputFileName(), printer.pageLayout());
    else
        view_->print(&printer);
    return true;
}

void TServiceHtml::PrintFinished(bool ok) {
    if (!ok && printer_)
        ReportPrintFailure(*printer_);
    printer_.reset();
    emit Printed(ok);
}

QString TServiceHtml::ChooseFileFilter() {
    return QStringLiteral(
        "HTML Files (*.htm *.html);;Text Files (*.txt);;GIF Files (*.gif);;JPEG Files (*.jpg "
        "*.jpeg);;AU Files (*.au);;AIFF Files (*.aif *.aiff);;XBM Files (*.xbm);;All Files (*)");
}

QString TServiceHtml::ChooseFile() {
    const QString path = QFileDialog::getOpenFileName(nullptr, QString(), QString(), ChooseFileFilter());
    return path.isEmpty() ? QStringLiteral("NULL") : path;
}
