#include "viewer/html_pane.h"

#include "viewer/service_topic.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QInputDialog>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPrintDialog>
#include <QPrinter>

namespace {

// A web page that does not answer in this time is given up.
constexpr int FetchTimeoutMs = 30000;

} // namespace

bool HtmlPaneShowsFile(const QString &path) {
    static const QStringList shown = {"htm", "html", "txt", "gif", "jpg", "jpeg", "png", "bmp", "xbm", "svg"};
    return shown.contains(QFileInfo(path).suffix().toLower());
}

TServiceHtml::TServiceHtml(QWidget *parent) : QTextBrowser(parent) {
    setObjectName(QStringLiteral("TServiceHtml"));
    setOpenLinks(true);
    setOpenExternalLinks(false);
    // Links to documents the pane does not show go to the desktop.
    connect(this, &QTextBrowser::anchorClicked, this, [](const QUrl &url) {
        if (url.isLocalFile() && !HtmlPaneShowsFile(url.toLocalFile()))
            ServiceOpenUrl(url);
    });
}

TServiceHtml::~TServiceHtml() {
    Stop();
}

bool TServiceHtml::Navigate(const QString &address) {
    if (address.trimmed().isEmpty())
        return false;
    const QUrl url = ServiceAddressUrl(address);
    if (!url.isValid())
        return false;
    if (url.isLocalFile() && !HtmlPaneShowsFile(url.toLocalFile()))
        return ServiceOpenUrl(url);
    setSource(url);
    return true;
}

void TServiceHtml::Stop() {
    const auto replies = pending_;
    pending_.clear();
    for (const QPointer<QNetworkReply> &reply : replies)
        if (reply)
            reply->abort();
}

QVariant TServiceHtml::loadResource(int type, const QUrl &name) {
    // A relative name of a web page is on the same server.
    const QUrl full = name.isRelative() && !source().isRelative() ? source().resolved(name) : name;
    const QString scheme = full.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return scheme == QLatin1String("file") || scheme.isEmpty() ? QTextBrowser::loadResource(type, name)
                                                                   : QVariant();
    const QUrl url = full.adjusted(QUrl::RemoveFragment);
    // A page asked for again (a reload, Refresh) is fetched anew; a picture keeps what came.
    if (const auto it = fetched_.constFind(url); it != fetched_.constEnd()) {
        const QByteArray bytes = *it;
        if (type == QTextDocument::HtmlResource)
            fetched_.remove(url);
        return bytes;
    }
    Fetch(type, url);
    return {};
}

void TServiceHtml::Fetch(int type, const QUrl &url) {
    if (pending_.contains(url))
        return;
    if (!network_)
        network_ = new QNetworkAccessManager(this);
    // A new page ends the fetches of the one before.
    if (type == QTextDocument::HtmlResource)
        Stop();
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(FetchTimeoutMs);
    QNetworkReply *reply = network_->get(request);
    pending_.insert(url, reply);
    connect(reply, &QNetworkReply::finished, this, [this, reply, type, url] { Fetched(reply, type, url); });
}

void TServiceHtml::Fetched(QNetworkReply *reply, int type, const QUrl &url) {
    reply->deleteLater();
    if (pending_.value(url) != reply)
        return; // stopped, or replaced by a later fetch
    pending_.remove(url);
    if (reply->error() != QNetworkReply::NoError)
        return;
    const QByteArray bytes = reply->readAll();
    if (type == QTextDocument::HtmlResource) {
        if (source().adjusted(QUrl::RemoveFragment) != url)
            return;
        fetched_.insert(url, bytes);
        reload();
        return;
    }
    fetched_.insert(url, bytes);
    QVariant resource(bytes);
    if (type == QTextDocument::ImageResource) {
        QImage image;
        if (image.loadFromData(bytes))
            resource = image;
    }
    document()->addResource(type, url, resource);
    document()->markContentsDirty(0, document()->characterCount());
    viewport()->update();
}

void TServiceHtml::GoSearch() {
    bool ok = false;
    const QString text =
        QInputDialog::getText(this, tr("Search"), tr("Find in the page:"), QLineEdit::Normal, QString(), &ok);
    if (ok && !text.isEmpty())
        FindText(text);
}

bool TServiceHtml::FindText(const QString &text) {
    if (find(text))
        return true;
    QTextCursor start = textCursor();
    start.movePosition(QTextCursor::Start);
    setTextCursor(start);
    return find(text);
}

void TServiceHtml::Print() {
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted)
        PrintTo(printer);
}

void TServiceHtml::PrintTo(QPrinter &printer) const {
    document()->print(&printer);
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
