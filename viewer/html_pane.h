// The HTML service-manual pane: a web browser for HTML manuals, web addresses, text, pictures and PDF
// files, local or on the web. The web engine behind it is made when the pane first shows a page, so a
// viewer that never shows an HTML manual does not pay for it.
#pragma once

#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>

class QPrinter;
class QWebEngineView;

class TServiceHtml : public QWidget {
    Q_OBJECT
public:
    explicit TServiceHtml(QWidget *parent = nullptr);
    ~TServiceHtml() override;

    // Shows a path or an http, https or file address; other schemes are refused (false). Documents the
    // pane cannot show (an archive, a word-processor file) go to the desktop's opener. Loading goes on
    // in the background: the call returns at once.
    bool Navigate(const QString &address);
    void GoBack();
    void GoForward();
    // Stops the page being loaded.
    void Stop();
    void Refresh();
    // The engine has no search page of its own: asks for a text and finds it in the page shown.
    void GoSearch();
    // Finds `text` in the page from the last match on, wrapping; `found` is told whether it was.
    void FindText(const QString &text, std::function<void(bool)> found = {});
    // The print dialog, then the page shown on the printer or PDF file chosen there.
    void Print();
    // Prints the page shown on `printer`, which must live until Printed is signalled. False when no page
    // is shown.
    bool PrintTo(QPrinter &printer);

    // The open-file dialog of the HTML kinds; the full path, or "NULL" when cancelled.
    static QString ChooseFile();
    // The dialog's filter, in the file dialog's form.
    static QString ChooseFileFilter();

    // The address shown or being loaded (empty when none).
    QString CurrentAddress() const;
    // The page's title, once it has one.
    QString Title() const;
    // The browser, once the pane has shown a page; null before.
    QWebEngineView *Engine() const { return view_; }

signals:
    // A page finished loading (false: it failed or was stopped).
    void Loaded(bool ok);
    // A job of PrintTo or Print ended.
    void Printed(bool ok);

private:
    QWebEngineView *EnsureEngine();
    void PrintFinished(bool ok);

    QWebEngineView *view_ = nullptr;
    // The printer of the job under way of Print.
    std::unique_ptr<QPrinter> printer_;
};

// Whether the HTML pane shows a file of this name itself (HTML, text, pictures and PDF files).
bool HtmlPaneShowsFile(const QString &path);
