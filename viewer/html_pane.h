// The HTML service-manual pane: a web browser for HTML manuals, web addresses, text, pictures and PDF
// files, local or on the web. The browser (the web engine, in a module of its own) is loaded when the pane
// first shows a page, so a program that never shows an HTML manual does not pay for it.
#pragma once

#include "viewer/html_browser.h"

#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>

class PrintOutput;
class QPrinter;

class TServiceHtml : public QWidget, private HtmlBrowserHost {
    Q_OBJECT
public:
    explicit TServiceHtml(QWidget *parent = nullptr);
    ~TServiceHtml() override;

    // Shows a path or an http, https or file address; other schemes are refused (false). Documents the
    // pane cannot show (an archive, a word-processor file) go to the desktop's opener. Loading goes on
    // in the background: the call returns at once. The pages shown from here on read local files only
    // inside `reachable` (a catalogue's folders), or, when none is given, inside the folder of the file
    // asked for (none for a web address): frames, pictures, scripts' requests, their moves and redirects
    // included, whatever host a file address names.
    bool Navigate(const QString &address, const QStringList &reachable = {});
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
    // The browser's window (a QWebEngineView), once the pane has shown a page; null before.
    QWidget *Engine() const;

signals:
    // A page finished loading (false: it failed or was stopped).
    void Loaded(bool ok);
    // A job of PrintTo or Print ended.
    void Printed(bool ok);

private:
    // The browser, loaded and made on first use; null (the user told once) when its module is missing.
    HtmlBrowser *EnsureBrowser();

    bool ShowsFile(const QString &path) const override;
    bool MayLoad(const QUrl &url) const override;
    void PageRefused(const QUrl &url) override;
    void OpenOutside(const QUrl &url) override;
    void PageLoaded(bool ok) override { emit Loaded(ok); }
    void PrintEnded(bool ok) override;

    std::unique_ptr<HtmlBrowser> browser_;
    // The folders whose files the pages may read, and the address asked for until the browser has one.
    QStringList reachable_;
    QUrl asked_;
    bool refusalTold_ = false;
    // The printer of the job under way of Print, and the job (its PDF file named when it ends whole).
    std::unique_ptr<QPrinter> printer_;
    std::unique_ptr<PrintOutput> job_;
};

// Whether the HTML pane shows a file of this name itself (HTML, text, pictures and PDF files).
bool HtmlPaneShowsFile(const QString &path);
