#include "viewer/html_pane.h"

#include "viewer/service_topic.h"

#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>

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
    if (reply_)
        reply_->abort();
}

QVariant TServiceHtml::loadResource(int type, const QUrl &name) {
    const QString scheme = name.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return scheme == QLatin1String("file") || scheme.isEmpty() ? QTextBrowser::loadResource(type, name)
                                                                   : QVariant();
    if (!network_)
        network_ = new QNetworkAccessManager(this);
    Stop();
    QNetworkRequest request(name);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    reply_ = network_->get(request);
    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    connect(&timeout, &QTimer::timeout, reply_.data(), &QNetworkReply::abort);
    connect(reply_.data(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timeout.start(FetchTimeoutMs);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    QVariant result;
    if (reply_ && reply_->error() == QNetworkReply::NoError)
        result = reply_->readAll();
    if (reply_)
        reply_->deleteLater();
    return result;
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
