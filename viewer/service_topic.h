// Go to Topic: the service manual linked to an assembly, with its data-language variant, shown in the
// service pane or opened through the desktop.
#pragma once

#include "util/services.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QCheckBox;

// The manual kinds of the link tables.
enum ServiceManualKind {
    ManualWinHelp = 1,
    ManualPdf = 2,
    ManualHtml = 3,
    ManualHtmlHelp = 4,
    ManualWebAddress = 5
};

// The code of a catalogue language number ("EN", "FR", ... "GR"); empty outside 0..15.
QString ServiceLanguageCode(int languageNumber);

// The language variant tried for a manual file name: with "%s" the name with every "%s" replaced by
// a blank and the code (`only` set: no fallback to the plain name); otherwise the name with the blank
// and code before its last "." (the extension kept to 15 characters); empty when the name has no ".".
// Any other "%" is an ordinary character.
QString ManualLanguageVariant(const QString &file, const QString &code, bool *only = nullptr);

// An address the service pane or the desktop may open: http, https or file addresses, and paths
// (made file addresses). Invalid for every other scheme.
QUrl ServiceAddressUrl(const QString &address);

// The program's help (Help/Contents) through the desktop; a missing help or no program to show it is
// reported with the reason.
void OpenProgramHelp(const QString &programFolder);
// The program's help file under the program folder.
QString ProgramHelpPath(const QString &programFolder);

// What the service commands ask of the desktop: to open an address, and the open-file dialogs of Open
// PDF File (pdf set) and Open HTML File. The program installs DesktopServiceManuals; tests a recorder.
class ServiceDesktop {
public:
    virtual ~ServiceDesktop() = default;
    // An http, https or file address; false when not opened.
    virtual bool OpenUrl(const QUrl &url) = 0;
    // The chosen path, empty when cancelled.
    virtual QString ChooseFile(bool pdf) = 0;
};
PELMORA_SERVICE_DECLARE(ServiceDesktop)

// The desktop's own opener and the standard file dialogs.
class DesktopServiceManuals : public ServiceDesktop {
public:
    bool OpenUrl(const QUrl &url) override;
    QString ChooseFile(bool pdf) override;
};

// Opens an http, https or file address through the installed desktop; false when refused or not opened.
bool ServiceOpenUrl(const QUrl &url);

// A link's manual, as read from SERV_MASTER (with SERV_LINK) or SERVDB.
struct ServiceManualLink {
    int kind = 0;
    QString file;  // the manual file, or the web address for kind 5
    QString topic; // a bookmark title, an anchor, a help topic
    bool fromMaster = false;
};

// What Go to Topic needs of the viewer.
struct ServiceTopicContext {
    bool openInPane = true;     // the service option "Open the Service Manuals in the View Pane"
    bool pdfInPane = true;      // PDF manuals shown in the PDF pane
    bool hasDictionary = false; // the catalogue has data languages
    QString languageCode;       // of the current data language
    QString dataFolder;         // relative manual paths start here
    // Further folders a manual file may lie in beside the data folder (the drawing folder option).
    QStringList otherFolders;
};

// The panes Go to Topic shows a manual in; the view implements it.
class ServiceTopicHost {
public:
    virtual ~ServiceTopicHost() = default;
    // Shows the PDF pane with the document at the bookmark; 1 on success, 0 on failure.
    virtual int ShowPdfInPane(const QString &path, const QString &bookmark) = 0;
    // Shows the HTML pane at the address.
    virtual void ShowHtmlInPane(const QString &address) = 0;
    // The PDF pane could not show a manual: PDF manuals take the HTML road from now on.
    virtual void PdfPaneFailed() = 0;
};

struct ServiceTopicResult {
    int kind = 0;       // the kind finally used (a PDF the PDF pane could not show becomes 3)
    QString manualPath; // the resolved file
    bool shown = false; // the topic reached the step that shows it
};

// Resolves the link's manual and shows it by kind. A missing file gives "File not found" with the path;
// a file (or a file address) lying outside the data folder and the other folders once links are followed
// is refused with a message naming it; Windows Help and HTML Help manuals are refused with a warning.
ServiceTopicResult GoToServiceTopic(const ServiceManualLink &link, const ServiceTopicContext &context,
                                    ServiceTopicHost &host);

// One link of an assembly with its manual.
struct ServiceLinkRow {
    QString itemNo;      // the link's item number, the key the relation list of links returns
    bool applies = true; // passes the serial-and-model filter (always when the filter is off)
    bool found = false;  // its manual exists in SERV_MASTER (SERVDB rows name it themselves)
    ServiceManualLink manual;
};

// The links of an assembly ("FACTNO\tASSYNO\t..."): SERV_LINK with their SERV_MASTER manuals when the
// catalogue has them, else its SERVDB rows; empty without either. `filterOn`: the serial-and-model
// filter applies to the rows read (SERV_LINK with applicability columns only).
QList<ServiceLinkRow> ReadServiceLinks(const QString &assemblyKey, bool *filterOn = nullptr);

// Chooses among an assembly's `count` links. With the serial-and-model filter on only links that
// `applies` count: none gives a message and no choice; one is taken directly; more go to `choose`
// (given the candidates' indexes; -1 cancels). Without the filter more than one link goes to `choose`.
std::optional<int> ChooseServiceLink(int count, bool filterOn, const std::function<bool(int)> &applies,
                                     const std::function<int(const QList<int> &)> &choose);

// The service options, kept in the profile section "SO".
struct ServicePaneOptions {
    int openInPane = 1;      // "ICBVP"
    int autoLoad = 0;        // "SYN"
    int closeWhenNoLink = 1; // "SRC"

    // Without service manuals in the view, "Open in the View Pane" is off whatever was stored.
    static ServicePaneOptions Read(bool manualsEnabled);
    void Write() const;
};

// The language grid's column widths ("CWLT" "CW<language>") of the languages whose flag is set, by
// default the screen width shared among all languages but one (the whole width for a single one).
QList<int> LanguageColumnWidths(const QList<bool> &shown, int languages, int screenWidth);

// The service options dialog: three check boxes, Ok and Cancel.
class TServiceReader;
class TServiceHtml;

// What the service-manual commands need of the viewer frame.
class ServicePaneFrame {
public:
    virtual ~ServicePaneFrame() = default;
    virtual bool PdfPaneChosen() const = 0;
    virtual bool HtmlPaneChosen() const = 0;
    virtual bool PdfItemsPresent() const = 0;
    // Puts the pane of the kind ("PDF" or "HTML") in the service cell.
    virtual void SetServicePaneKind(const char *kind) = 0;
    virtual bool ServicePaneOpen() const = 0;
    virtual void ShowServicePane(bool show) = 0;
    // 0 none, 1 PDF, 2 HTML: the menu items and toolbar of that kind.
    virtual void UpdateServiceBars(int kind) = 0;
    // The panes in the service cell; null while the other kind is there.
    virtual TServiceReader *PdfPane() const = 0;
    virtual TServiceHtml *HtmlPane() const = 0;
};

// The service-manual commands that show a file or an address in the service pane; they are the Go to
// Topic host of the view.
class TServiceCommands : public ServiceTopicHost {
public:
    TServiceCommands(ServicePaneFrame &frame, const ServicePaneOptions &options)
        : frame_(frame), options_(options) {}

    int ShowPdfInPane(const QString &path, const QString &bookmark) override;
    void ShowHtmlInPane(const QString &address) override { ShowHtmlInPane(address, {}); }
    // The pages shown read local files only inside `reachable` (the catalogue's folders for its manuals;
    // none given: the folder of the file the user chose).
    void ShowHtmlInPane(const QString &address, const QStringList &reachable);
    void PdfPaneFailed() override { ClosePdfPane(); }

    // Open PDF File: the file dialog, then OpenPdfFile.
    void OnOpenPdfFile();
    void OpenPdfFile(const QString &path);
    // Open HTML file: the HTML kinds' file dialog, then the HTML pane.
    void OnOpenHtmlFile();
    // Go at address, after its dialog.
    void GoAtAddress(const QString &address);
    void ClosePdfPane();
    void CloseHtmlPane();

private:
    void StorePdfZoom() const;

    ServicePaneFrame &frame_;
    const ServicePaneOptions &options_;
};
