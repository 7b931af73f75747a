// The HTML service-manual pane: a browser for HTML manuals, text and pictures, local or on the web.
#pragma once

#include <QHash>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;
class QPrinter;

class TServiceHtml : public QTextBrowser {
    Q_OBJECT
public:
    explicit TServiceHtml(QWidget *parent = nullptr);
    ~TServiceHtml() override;

    // Shows a path or an http, https or file address; other schemes are refused (false). Documents the
    // pane cannot show (a PDF, an archive) go to the desktop's opener.
    bool Navigate(const QString &address);
    void GoBack() { backward(); }
    void GoForward() { forward(); }
    // Stops a page being fetched from the web.
    void Stop();
    void Refresh() { reload(); }
    // Looks for a text the user types in the page shown, from the cursor on, wrapping once.
    void GoSearch();
    bool FindText(const QString &text);
    // The print dialog, then the page shown.
    void Print();
    void PrintTo(QPrinter &printer) const;

    // The open-file dialog of the HTML kinds; the full path, or "NULL" when cancelled.
    static QString ChooseFile();
    // The dialog's filter, in the file dialog's form.
    static QString ChooseFileFilter();

    // The address shown (empty when none).
    QString CurrentAddress() const { return source().toString(); }

    // Pages and pictures of the web still being fetched.
    int PendingFetches() const { return int(pending_.size()); }

protected:
    // A web resource is fetched in the background: the first call answers nothing, the answer arrives
    // later and the page is laid out again with it. No event loop runs inside.
    QVariant loadResource(int type, const QUrl &name) override;

private:
    void Fetch(int type, const QUrl &url);
    void Fetched(QNetworkReply *reply, int type, const QUrl &url);

    QNetworkAccessManager *network_ = nullptr;
    QHash<QUrl, QPointer<QNetworkReply>> pending_;
    QHash<QUrl, QByteArray> fetched_;
};

// Whether the HTML pane shows a file of this name itself (HTML, text and pictures).
bool HtmlPaneShowsFile(const QString &path);
