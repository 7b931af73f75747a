// The HTML pane's browser on Qt WebEngine, built as a module that the pane loads on first use.
#include "viewer/html_browser.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QPrinter>
#include <QQuickWindow>
#include <QWebEngineDownloadRequest>
#include <QWebEngineFindTextResult>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

namespace {

bool ShownScheme(const QUrl &url) {
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
           scheme == QLatin1String("file");
}

// Every request of the pane's pages (frames, pictures, scripts' requests, redirects) is asked of the host:
// a page cannot read a file its navigation checks would refuse.
class RequestGuard : public QWebEngineUrlRequestInterceptor {
public:
    explicit RequestGuard(HtmlBrowserHost *host, QObject *parent)
        : QWebEngineUrlRequestInterceptor(parent), host_(host) {}
    void interceptRequest(QWebEngineUrlRequestInfo &info) override {
        if (!host_->MayLoad(info.requestUrl()))
            info.block(true);
    }

private:
    HtmlBrowserHost *host_;
};

// The pane's page: links to what the browser does not show go outside, addresses of other schemes (a
// script address, a program's own scheme) are not followed, and no navigation (a link, a frame, a
// script's, a redirect) reaches an address the host refuses.
class ServicePage : public QWebEnginePage {
public:
    ServicePage(HtmlBrowserHost *host, QObject *parent) : QWebEnginePage(parent), host_(host) {
        setUrlRequestInterceptor(new RequestGuard(host, this));
    }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override {
        if (!host_->MayLoad(url)) {
            if (isMainFrame)
                host_->PageRefused(url);
            return false;
        }
        // Pages, frames and what they load themselves (about:blank, data: pictures) are the engine's.
        if (type != NavigationTypeLinkClicked)
            return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
        if (!ShownScheme(url))
            return false;
        if (url.isLocalFile() && !host_->ShowsFile(url.path())) {
            host_->OpenOutside(url);
            return false;
        }
        return true;
    }

    // A link meant for a new window opens in the pane.
    QWebEnginePage *createWindow(WebWindowType) override { return this; }

private:
    HtmlBrowserHost *host_;
};

class WebBrowser : public HtmlBrowser {
public:
    WebBrowser(QWidget *parent, HtmlBrowserHost *host) : host_(host) {
        view_ = new QWebEngineView(parent);
        view_->setObjectName(QStringLiteral("HtmlEngine"));
        page_ = new ServicePage(host, view_);
        page_->settings()->setAttribute(QWebEngineSettings::PluginsEnabled, true);
        page_->settings()->setAttribute(QWebEngineSettings::PdfViewerEnabled, true);
        page_->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        view_->setPage(page_);
        QObject::connect(view_, &QWebEngineView::loadFinished, view_,
                         [host](bool ok) { host->PageLoaded(ok); });
        QObject::connect(view_, &QWebEngineView::printFinished, view_,
                         [host](bool ok) { host->PrintEnded(ok); });
        QObject::connect(page_, &QWebEnginePage::pdfPrintingFinished, view_,
                         [host](const QString &, bool ok) { host->PrintEnded(ok); });
        // A document on the web that the browser does not show is not downloaded: it goes outside.
        ServicePage *page = page_;
        QObject::connect(page_->profile(), &QWebEngineProfile::downloadRequested, view_,
                         [page, host](QWebEngineDownloadRequest *download) {
                             if (download->page() != page)
                                 return;
                             download->cancel();
                             host->OpenOutside(download->url());
                         });
    }
    ~WebBrowser() override {
        // The page goes before the view that shows it.
        delete page_;
        delete view_;
    }

    QWidget *Widget() override { return view_; }
    void Load(const QUrl &url) override { view_->load(url); }
    void Back() override { view_->back(); }
    void Forward() override { view_->forward(); }
    void Stop() override { view_->stop(); }
    void Reload() override { view_->reload(); }
    QUrl Url() const override { return view_->url(); }
    QString Title() const override { return view_->title(); }
    void Find(const QString &text, std::function<void(bool)> found) override {
        view_->findText(text, {}, [found = std::move(found)](const QWebEngineFindTextResult &result) {
            if (found)
                found(result.numberOfMatches() > 0);
        });
    }
    void Print(QPrinter &printer) override {
        // A PDF file is written by the engine itself, with the page's text kept as text.
        if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
            page_->printToPdf(printer.outputFileName(), printer.pageLayout());
        else
            view_->print(&printer);
    }

private:
    HtmlBrowserHost *host_;
    QWebEngineView *view_ = nullptr;
    ServicePage *page_ = nullptr;
};

// The engine's view draws through Qt Quick, which asks for OpenGL. Where none can be had (no driver for
// the display, a remote or virtual display without it, no display at all) the view stays blank and its
// first page never loads: there Qt Quick draws in software and the engine runs without its GPU process.
// Decided once, before the first view, which is also before the engine starts and reads its flags.
void ChooseGraphics() {
    static bool chosen = false;
    if (chosen)
        return;
    chosen = true;
    const QString platform = QGuiApplication::platformName();
    bool openGl = false;
    if (platform != QLatin1String("offscreen") && platform != QLatin1String("minimal")) {
        QOffscreenSurface surface;
        surface.create();
        QOpenGLContext context;
        openGl = context.create() && context.makeCurrent(&surface);
        if (openGl)
            context.doneCurrent();
    }
    if (openGl)
        return;
    if (!qEnvironmentVariableIsSet("QT_QUICK_BACKEND"))
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    const QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.contains("--disable-gpu"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.isEmpty() ? "--disable-gpu" : flags + " --disable-gpu");
}

} // namespace

extern "C" Q_DECL_EXPORT HtmlBrowser *PelmoraCreateHtmlBrowser(QWidget *parent, HtmlBrowserHost *host) {
    ChooseGraphics();
    return new WebBrowser(parent, host);
}
