// The browser behind the HTML pane. It lives in a module of its own, loaded when the pane first shows a
// page, so that the web engine's libraries cost nothing to a program that shows no HTML manual.
#pragma once

#include <QString>
#include <QUrl>

#include <functional>

class QPrinter;
class QWidget;

// What the browser asks of the pane that holds it.
class HtmlBrowserHost {
public:
    virtual ~HtmlBrowserHost() = default;
    // Whether a local file of this name is shown by the browser; a link to any other goes outside.
    virtual bool ShowsFile(const QString &path) const = 0;
    // Whether the browser may load the address at all: a page, a frame, a picture, a script's request
    // or a redirect. Asked of every request the engine makes.
    virtual bool MayLoad(const QUrl &url) const = 0;
    // A page (not a part of one) was not loaded because MayLoad refused it.
    virtual void PageRefused(const QUrl &url) = 0;
    // A document the browser does not show (a local file, or one the web offers for download).
    virtual void OpenOutside(const QUrl &url) = 0;
    // A page finished loading (false: it failed or was stopped).
    virtual void PageLoaded(bool ok) = 0;
    // A print job ended.
    virtual void PrintEnded(bool ok) = 0;
};

class HtmlBrowser {
public:
    virtual ~HtmlBrowser() = default;
    // The browser's window, a child of the pane.
    virtual QWidget *Widget() = 0;
    virtual void Load(const QUrl &url) = 0;
    virtual void Back() = 0;
    virtual void Forward() = 0;
    virtual void Stop() = 0;
    virtual void Reload() = 0;
    virtual QUrl Url() const = 0;
    virtual QString Title() const = 0;
    // Finds `text` in the page from the last match on; `found` is told whether it was.
    virtual void Find(const QString &text, std::function<void(bool)> found) = 0;
    // Prints the page on `printer` (a PDF file is written by the browser itself); the host hears PrintEnded.
    virtual void Print(QPrinter &printer) = 0;
};

// The module's one entry point.
using CreateHtmlBrowserFunction = HtmlBrowser *(*)(QWidget *parent, HtmlBrowserHost *host);
#define PELMORA_HTML_BROWSER_ENTRY "PelmoraCreateHtmlBrowser"
