/*
 * Shows manuals by judging an address, loading the web engine's module on first need and passing
 * it the page. Navigate sets the reachable folders before anything else looks at them, and the
 * browser then calls back through the host methods, which judge later requests by the same
 * folders. Files of other kinds go to the outside opener under the same rule. Printing keeps its
 * printer and job in members from the accepted dialog until PrintEnded, since the browser reports
 * the end by a call back.
 */
#include "viewer/html_pane.h"

#include "platform/file_writer.h"
#include "platform/message_box.h"
#include "platform/widgets/modal_dialog.h"
#include "platform/widgets/print_setup.h"
#include "util/external_command.h"
#include "viewer/service_topic.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLibrary>
#include <QPrintDialog>
#include <QPrinter>
#include <QVBoxLayout>

namespace {

// Navigate applies this to the address it is given; requests made from within a page are judged by
// MayLoad instead.
bool ShownScheme(const QUrl &url) {
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
           scheme == QLatin1String("file");
}

// The browser module's entry, looked for beside the program, then in the build tree it came from. Loaded
// once and kept; null when it cannot be, with the reason in *why.
CreateHtmlBrowserFunction BrowserModule(QString *why) {
    // The outcome of the first try is kept either way, so a module put in place later is not seen
    // until the program restarts.
    static CreateHtmlBrowserFunction create = nullptr;
    static QString failure;
    static bool tried = false;
    if (!tried) {
        tried = true;
        const QString name = QStringLiteral("/pelmora_web.so");
        // The first folder that has the file settles it: if that module fails to load, its error
        // is reported and the second folder is not tried.
        for (const QString &folder :
             {QCoreApplication::applicationDirPath(), QStringLiteral(PELMORA_WEB_MODULE_DIR)}) {
            if (!QFileInfo::exists(folder + name))
                continue;
            // Destroying a QLibrary does not unload its library, so the entry found here stays
            // valid after `module` goes out of scope.
            QLibrary module(folder + name);
            // Resolving all symbols at load makes an unresolved one fail here, with an error text,
            // and not later in the middle of a call.
            module.setLoadHints(QLibrary::ResolveAllSymbolsHint);
            create = reinterpret_cast<CreateHtmlBrowserFunction>(module.resolve(PELMORA_HTML_BROWSER_ENTRY));
            failure = create ? QString() : module.errorString();
            break;
        }
        if (!create && failure.isEmpty())
            failure = QCoreApplication::applicationDirPath() + name + QStringLiteral(" is missing");
    }
    *why = failure;
    return create;
}

} // namespace

// Goes by the last suffix alone, in any case, and does not touch the disk: "MANUAL.HTM" gives
// "htm" and is shown, "a.tar.gz" gives "gz" and is not.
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
    // Left to the members' own destruction, browser_ would go last, being declared first. Here it
    // goes while the printer, the job and the host's methods still exist.
    browser_.reset();
}

HtmlBrowser *TServiceHtml::EnsureBrowser() {
    if (browser_)
        return browser_.get();
    QString why;
    const CreateHtmlBrowserFunction create = BrowserModule(&why);
    if (!create) {
        // One flag for all panes of the program, so later failures are silent and Navigate just
        // returns false.
        static bool told = false;
        if (!told) {
            told = true;
            ShowMessageBox(tr("The web browser of the HTML pane cannot be loaded:\n\n%1").arg(why),
                           MB_OK | MB_ICONEXCLAMATION);
        }
        return nullptr;
    }
    // The pane is passed twice, as parent of the browser's window and as the host it calls back.
    browser_.reset(create(this, this));
    layout()->addWidget(browser_->Widget());
    return browser_.get();
}

QWidget *TServiceHtml::Engine() const {
    return browser_ ? browser_->Widget() : nullptr;
}

bool TServiceHtml::ShowsFile(const QString &path) const {
    return HtmlPaneShowsFile(path);
}

bool TServiceHtml::MayLoad(const QUrl &url) const {
    // A file address is judged by its path: "file://localhost/..." or any other host names the same file.
    if (url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) != 0)
        return true;
    const QFileInfo file(url.path());
    if (file.exists())
        return LiesInsideFolders(file.filePath(), reachable_); // a folder's listing is refused too
    // A missing file reads nothing (the engine says it is missing): its folder is judged.
    const QString folder = QFileInfo(file.absolutePath()).canonicalFilePath();
    // Both sides are canonical, so links and ".." are resolved before comparing. The added slash
    // keeps whole folder names: root "/cat" admits "/cat/img" but not "/cat2". The root "/"
    // already ends in one. A folder that does not exist has an empty canonical path and is
    // refused.
    for (const QString &root : reachable_) {
        const QString real = QFileInfo(root).canonicalFilePath();
        if (!folder.isEmpty() && !real.isEmpty() &&
            (folder == real ||
             folder.startsWith(real == QLatin1String("/") ? real : real + QLatin1Char('/'))))
            return true;
    }
    return false;
}

void TServiceHtml::PageRefused(const QUrl &url) {
    // Once for each address asked for: a page's script may try again and again.
    if (refusalTold_)
        return;
    // Set before the box goes up, so that a refusal arriving while it is open returns at the test
    // above.
    refusalTold_ = true;
    ShowMessageBox(tr("The page lies outside the catalogue's folders and is not opened\n\n%1")
                       .arg(url.isLocalFile() ? QDir::toNativeSeparators(url.path()) : url.toString()),
                   MB_OK | MB_ICONWARNING);
}

// Judged like a page load, so a link cannot get a file opened outside the pane that the pane
// itself would refuse.
void TServiceHtml::OpenOutside(const QUrl &url) {
    if (MayLoad(url))
        ServiceOpenUrl(url);
    else
        PageRefused(url);
}

bool TServiceHtml::Navigate(const QString &address, const QStringList &reachable) {
    if (address.trimmed().isEmpty())
        return false;
    const QUrl url = ServiceAddressUrl(address);
    if (!url.isValid() || !ShownScheme(url))
        return false;
    // Must precede MayLoad, which reads it. The new folders stay in force even if the address is
    // then refused.
    reachable_ = reachable;
    // With no folders given, "/man/a/index.html" makes "/man/a" reachable. For a web address the
    // list stays empty, and MayLoad then refuses every file address.
    if (reachable_.isEmpty() && url.isLocalFile())
        reachable_ = {QFileInfo(url.path()).absolutePath()};
    refusalTold_ = false;
    if (!MayLoad(url)) {
        PageRefused(url);
        return false;
    }
    // Decided before EnsureBrowser, so such a document neither loads the engine nor replaces the
    // page shown. Web addresses skip this test whatever their suffix.
    if (url.isLocalFile() && !HtmlPaneShowsFile(url.path()))
        return ServiceOpenUrl(url);
    HtmlBrowser *browser = EnsureBrowser();
    if (!browser)
        return false;
    // Kept for CurrentAddress, which falls back on it while the browser's own address is empty.
    asked_ = url;
    browser->Load(url);
    return true;
}

void TServiceHtml::GoBack() {
    if (browser_)
        browser_->Back();
}

void TServiceHtml::GoForward() {
    if (browser_)
        browser_->Forward();
}

void TServiceHtml::Stop() {
    if (browser_)
        browser_->Stop();
}

void TServiceHtml::Refresh() {
    if (browser_)
        browser_->Reload();
}

QString TServiceHtml::CurrentAddress() const {
    if (!browser_)
        return {};
    // The engine names no address until its first page has begun to come in, seconds after a cold start.
    const QUrl shown = browser_->Url();
    return (shown.isEmpty() ? asked_ : shown).toString();
}

QString TServiceHtml::Title() const {
    return browser_ ? browser_->Title() : QString();
}

void TServiceHtml::GoSearch() {
    bool ok = false;
    const QString text =
        QInputDialog::getText(this, tr("Search"), tr("Find in the page:"), QLineEdit::Normal, QString(), &ok);
    if (ok && !text.isEmpty())
        FindText(text);
}

void TServiceHtml::FindText(const QString &text, std::function<void(bool)> found) {
    // With no page there is nothing to search, but the caller still gets its answer, before this
    // call returns.
    if (!browser_) {
        if (found)
            found(false);
        return;
    }
    browser_->Find(text, std::move(found));
}

void TServiceHtml::Print() {
    // A printer_ that is set means a job of Print is under way; a second one is not started until
    // PrintEnded clears it.
    if (!browser_ || printer_)
        return;
    // Held locally until the dialog is accepted, so cancelling leaves printer_ null and the next
    // Print is not blocked.
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(Title().left(127));
    // A PDF file is proposed in the folder of the last one, as the other print dialogs do.
    ProposePdfFile(*printer, printer->docName());
    ModalDialog<QPrintDialog> dialog(printer.get(), this);
    dialog->setOption(QAbstractPrintDialog::PrintToFile, true);
    dialog->setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog->setOption(QAbstractPrintDialog::PrintPageRange, false);
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty())
        RememberPdfFolder(printer->outputFileName());
    // Browser::Print may return before the job ends, so the printer has to outlive this method.
    printer_ = std::move(printer);
    job_ = std::make_unique<PrintOutput>(*printer_);
    if (!PrintTo(*printer_))
        PrintEnded(false);
}

bool TServiceHtml::PrintTo(QPrinter &printer) {
    if (!browser_)
        return false;
    browser_->Print(printer);
    return true;
}

// For a caller's own printer given to PrintTo, printer_ and job_ are null, and the signal is all
// that happens. For Print's job, Finish has the last word: it can turn a success into a failure.
void TServiceHtml::PrintEnded(bool ok) {
    if (!ok && printer_)
        ReportPrintFailure(*printer_);
    else if (ok && job_)
        ok = job_->Finish();
    // The job was made on *printer_, so it goes first. The signal comes last, when a slot may
    // already start another Print.
    job_.reset();
    printer_.reset();
    emit Printed(ok);
}

// Offers more kinds than the pane shows: an AU or AIFF file chosen here is passed by Navigate to
// the outside opener.
QString TServiceHtml::ChooseFileFilter() {
    return QStringLiteral(
        "HTML Files (*.htm *.html);;Text Files (*.txt);;GIF Files (*.gif);;JPEG Files (*.jpg "
        "*.jpeg);;AU Files (*.au);;AIFF Files (*.aif *.aiff);;XBM Files (*.xbm);;All Files (*)");
}

QString TServiceHtml::ChooseFile() {
    const QString path = QFileDialog::getOpenFileName(nullptr, QString(), QString(), ChooseFileFilter());
    return path.isEmpty() ? QStringLiteral("NULL") : path;
}
