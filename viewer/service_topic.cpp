/*
 * Turns an assembly's service manual links into something the user can read, either in the frame's
 * own panes or through the desktop. ReadServiceLinks collects the links from the shared catalogue
 * tables, ChooseServiceLink reduces them to one index, and GoToServiceTopic resolves a link to a
 * file or address and hands it to its host or to ServiceOpenUrl. Files the links name are looked
 * up whatever their letter case and tested against the catalogue's folders first. The
 * TServiceCommands methods drive the frame's panes and store the PDF zoom before another document
 * replaces the shown one, because the reader takes its opening zoom from the profile.
 */
#include "viewer/service_topic.h"

#include "data/catalogue.h"
#include "data/shared_tables.h"
#include "data/table_position.h"
#include "data/tables/serv_db_table.h"
#include "data/tables/serv_link_table.h"
#include "data/tables/serv_master_table.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "util/external_command.h"
#include "viewer/html_pane.h"
#include "viewer/pdf_pane.h"

PELMORA_SERVICE_DEFINE(ServiceDesktop)

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QVBoxLayout>

namespace {

// The position is the language number (0 gives EN, 15 gives GR), so a new code may only be added
// at the end.
const char *const LanguageCodes[] = {"EN", "FR", "SP", "GE", "IT", "PO", "SW", "FI",
                                     "NO", "DA", "DU", "RU", "CH", "JA", "KO", "GR"};

// Free functions have no tr() of their own. The translations are found under this context name,
// and renaming it would leave the texts untranslated.
QString Tr(const char *text) {
    return QCoreApplication::translate("ServiceTopic", text);
}

// The manual's full path, found whatever the case of its letters; empty when it does not exist.
QString ResolveManual(const QString &candidate, const QString &dataFolder) {
    QString program, document;
    if (!SplitProgramCommand(candidate, dataFolder, program, document))
        return {};
    // When the split yields no program part, the document part is the manual itself.
    const QString path = FindFileNoCase(program.isEmpty() ? document : program);
    // A folder does not count as a manual. The empty string is what GoToServiceTopic takes as "try
    // the next name" or "not found".
    return QFileInfo(path).isFile() ? path : QString();
}

void FileNotFound(const QString &path) {
    ShowMessageBox(Tr("File not found\n\n%1").arg(path), MB_OK | MB_ICONWARNING);
}

// A file the catalogue names is read only inside its folders, links followed: a path of its own, a
// "../" or a link in the folder does not take the viewer elsewhere. False after telling the user.
bool InsideCatalogueFolders(const QString &path, const ServiceTopicContext &context) {
    if (LiesInsideFolders(path, QStringList{context.dataFolder} + context.otherFolders))
        return true;
    ShowMessageBox(Tr("The manual lies outside the catalogue's folders and is not opened\n\n%1")
                       .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())),
                   MB_OK | MB_ICONWARNING);
    return false;
}

} // namespace

// A number outside the table gives an empty code, and GoToServiceTopic tries no language variants
// when its context holds an empty code.
QString ServiceLanguageCode(int languageNumber) {
    if (languageNumber < 0 || languageNumber >= int(std::size(LanguageCodes)))
        return {};
    return QString::fromLatin1(LanguageCodes[languageNumber]);
}

// Builds the file name for one language. With code FR, "Man%s.pdf" becomes "Man FR.pdf" and `only`
// is set, because the name with the marker is no file to fall back on. "Man.pdf" also becomes "Man
// FR.pdf", but `only` stays false and the caller may still use the plain name. A name with neither
// marker nor dot has no variant and gives an empty string.
QString ManualLanguageVariant(const QString &file, const QString &code, bool *only) {
    if (only)
        *only = false;
    if (file.contains(QLatin1String("%s"))) {
        if (only)
            *only = true;
        QString variant = file;
        return variant.replace(QLatin1String("%s"), QLatin1Char(' ') + code);
    }
    const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return {};
    // The part from the last dot on is cut to 15 characters, the dot included.
    return file.left(dot) + QLatin1Char(' ') + code + file.mid(dot).left(15);
}

// Reads an address as the catalogue or the user writes it: http, https and file URLs pass
// unchanged, and text without a scheme becomes a local path. "C:\man.htm" parses with the scheme
// "c" and so counts as a path too.
QUrl ServiceAddressUrl(const QString &address) {
    const QString text = address.trimmed();
    if (text.isEmpty())
        return {};
    const QUrl url(text, QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    // One letter before ":" is a drive, not a scheme.
    if (url.isValid() && scheme.size() > 1) {
        if (scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
            scheme == QLatin1String("file"))
            return url;
        // Another scheme, such as mailto, gives an empty URL. That is invalid, so ServiceOpenUrl
        // refuses it and the caller can tell the user.
        return {};
    }
    return QUrl::fromLocalFile(FromStoredPath(text));
}

// The schemes are tested here again because callers also pass URLs that did not come from
// ServiceAddressUrl. False means either a refused URL or a desktop service that reported failure.
bool ServiceOpenUrl(const QUrl &url) {
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https") &&
                           scheme != QLatin1String("file")))
        return false;
    return ::Service<ServiceDesktop>::Get().OpenUrl(url);
}

bool DesktopServiceManuals::OpenUrl(const QUrl &url) {
    return QDesktopServices::openUrl(url);
}

QString DesktopServiceManuals::ChooseFile(bool pdf) {
    return pdf ? QFileDialog::getOpenFileName(nullptr, QString(), QString(), Tr("Pdf Files (*.pdf)"))
               : TServiceHtml::ChooseFile();
}

QString ProgramHelpPath(const QString &programFolder) {
    return programFolder + QStringLiteral("/MireltaWebHelp/Mirelta.htm");
}

void OpenProgramHelp(const QString &programFolder) {
    const QString help = ProgramHelpPath(programFolder);
    // Kept for the message below, which tells a missing page from one that could not be opened.
    const bool found = QFileInfo::exists(help);
    if (found && ServiceOpenUrl(QUrl::fromLocalFile(help)))
        return;
    const QString reason =
        found ? Tr("There is no program to show the help file.") : Tr("The help file was not found.");
    ShowMessageBox(reason + QStringLiteral("\n\n") + help +
                       Tr("\n\nThe help is this web page, shown by the desktop's web browser."),
                   MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
}

// The link and master tables take precedence: once they are available their result is returned
// even when it is empty, and the single table is not consulted. Rows that fail the applicability
// test are returned as well, marked in `applies`; leaving them out is up to the caller, which
// learns from `filterOn` whether the test was made.
QList<ServiceLinkRow> ReadServiceLinks(const QString &assemblyKey, bool *filterOn) {
    QList<ServiceLinkRow> rows;
    if (filterOn)
        *filterOn = false;
    if (CatalogueTableFlags.Has(CatServMaster) && TabServLink && TabServMaster) {
        const bool filter = ServLinkHasApplicability && TabServLink->IsFilterActive();
        if (filterOn)
            *filterOn = filter;
        TablePositionGuard keep(TabServLink);
        TabServLink->SetSearchKey(assemblyKey);
        for (int ok = TabServLink->recfirst(); ok; ok = TabServLink->recnext()) {
            // An unreadable record is skipped and the walk goes on with the next one.
            if (!TabServLink->ReadRecord())
                continue;
            ServiceLinkRow row;
            row.itemNo = TabServLink->ItemNo();
            if (filter) {
                QString from, to, model;
                TabServLink->GetApplicability(from, to, model);
                row.applies = TabServLink->TestApplicability(from, to, model) != 0;
            }
            row.manual.topic = TabServLink->Topic().trimmed();
            row.manual.fromMaster = true;
            // The master's search key is the factory number and the code joined by a tab.
            const QString master = TabServLink->MasterFactNo() + QLatin1Char('\t') + TabServLink->Code();
            // A link whose master record is missing is still appended, with `found`, `kind` and
            // `file` left at their defaults.
            if (TabServMaster->dbseek(master, 0, 99) && TabServMaster->ReadRecord()) {
                row.found = true;
                row.manual.kind = TabServMaster->ManType().trimmed().toInt();
                row.manual.file = TabServMaster->HelpFile().trimmed();
            }
            rows.append(row);
        }
        return rows;
    }
    if (CatalogueTableFlags.Has(CatServDb) && TabServDb1) {
        TablePositionGuard keep(TabServDb1);
        TabServDb1->SetSearchKey(assemblyKey);
        for (int ok = TabServDb1->recfirst(); ok; ok = TabServDb1->recnext()) {
            if (!TabServDb1->ReadRecord())
                continue;
            // One record holds the whole link here, so no second lookup can fail. `fromMaster` is
            // not set, and GoToServiceTopic tries language variants only for links that have it.
            ServiceLinkRow row;
            row.itemNo = TabServDb1->Value(3);
            row.found = true;
            row.manual.kind = TabServDb1->Value(7).trimmed().toInt();
            // A web address stands in the topic column.
            row.manual.file =
                (row.manual.kind == ManualWebAddress ? TabServDb1->Value(6) : TabServDb1->Value(5)).trimmed();
            row.manual.topic = TabServDb1->Value(6).trimmed();
            rows.append(row);
        }
    }
    return rows;
}

// Resolves the link first and shows it second. An early return leaves `shown` as the result was
// created, after the user has been told why.
ServiceTopicResult GoToServiceTopic(const ServiceManualLink &link, const ServiceTopicContext &context,
                                    ServiceTopicHost &host) {
    ServiceTopicResult result;
    result.kind = link.kind;
    const bool languages = link.fromMaster && context.hasDictionary && !context.languageCode.isEmpty();

    if (link.kind != ManualWebAddress) {
        QString path;
        QString candidate = link.file;
        if (languages) {
            bool only = false;
            const QString variant = ManualLanguageVariant(link.file, context.languageCode, &only);
            if (only) {
                candidate = variant;
            } else if (!variant.isEmpty()) {
                path = ResolveManual(variant, context.dataFolder);
            }
        }
        // Reached with an empty path when no variant was tried or its file is missing. For
        // "Man.pdf" and FR, "Man FR.pdf" is looked for first and "Man.pdf" second; for "Man%s.pdf"
        // only the FR name is looked for.
        if (path.isEmpty())
            path = ResolveManual(candidate, context.dataFolder);
        if (path.isEmpty()) {
            QString shown, document;
            // `path` is empty at this point, so the candidate is split once more to name the file
            // that was looked for.
            SplitProgramCommand(candidate, context.dataFolder, shown, document);
            FileNotFound(shown.isEmpty() ? document : shown);
            return result;
        }
        // The test is made on the resolved path, which is the one opened below, and not on the
        // text from the catalogue.
        if (!InsideCatalogueFolders(path, context))
            return result;
        result.manualPath = path;
    }

    // Without a PDF pane the file goes to the HTML pane. `link.kind` keeps the original kind,
    // which the fragment test below relies on.
    if (result.kind == ManualPdf && context.openInPane && !context.pdfInPane)
        result.kind = ManualHtml;
    // Set ahead of the switch, so a case that ends in a message still counts as shown. The address
    // case takes it back for a file that is missing or outside the folders.
    result.shown = true;
    switch (result.kind) {
    case ManualWinHelp:
    case ManualHtmlHelp:
        ShowMessageBox(
            Tr("%1 manuals cannot be shown on this system\n\n%2")
                .arg(result.kind == ManualWinHelp ? Tr("Windows Help") : Tr("HTML Help"), result.manualPath),
            MB_OK | MB_ICONWARNING);
        break;
    case ManualPdf:
    case ManualHtml:
        if (!context.openInPane) {
            ServiceOpenUrl(QUrl::fromLocalFile(result.manualPath));
        } else if (result.kind == ManualPdf) {
            // When the PDF pane fails, the link is run again with `pdfInPane` off. The kind then
            // changes to ManualHtml before the switch, so this branch is not reached a second
            // time.
            if (!host.ShowPdfInPane(result.manualPath, link.topic)) {
                host.PdfPaneFailed();
                ServiceTopicContext html = context;
                html.pdfInPane = false;
                return GoToServiceTopic(link, html, host);
            }
        } else {
            QUrl url = QUrl::fromLocalFile(result.manualPath);
            // A PDF's topic is a bookmark title, no anchor of a page.
            if (!link.topic.isEmpty() && link.kind == ManualHtml)
                url.setFragment(link.topic);
            host.ShowHtmlInPane(url.toString());
        }
        break;
    case ManualWebAddress: {
        QString address = link.file.trimmed();
        // A file address is a path like any other the catalogue names, whatever host it gives
        // ("file://localhost/..."); a folder is no manual.
        if (const QUrl url = ServiceAddressUrl(address); url.isLocalFile()) {
            // path() leaves out the host, whereas toLocalFile() would put it in front as
            // "//host/".
            const QString file = FindFileNoCase(url.path());
            if (!QFileInfo(file).exists()) {
                FileNotFound(url.path());
                result.shown = false;
                return result;
            }
            if (!InsideCatalogueFolders(file, context)) {
                result.shown = false;
                return result;
            }
        }
        if (context.openInPane) {
            host.ShowHtmlInPane(address);
            break;
        }
        // Here the code goes straight before the last dot without a space: "man.htm" with FR gives
        // "manFR.htm". The variant is used only when it is a local file that exists, so web
        // addresses stay as they are.
        if (languages) {
            const qsizetype dot = address.lastIndexOf(QLatin1Char('.'));
            if (dot > 0) {
                const QString variant = address.left(dot) + context.languageCode + address.mid(dot);
                const QUrl url = ServiceAddressUrl(variant);
                if (url.isLocalFile() && QFileInfo::exists(FindFileNoCase(url.toLocalFile())))
                    address = variant;
            }
        }
        if (!ServiceOpenUrl(ServiceAddressUrl(address)))
            ShowMessageBox(Tr("The address cannot be opened\n\n%1").arg(address), MB_OK | MB_ICONWARNING);
        break;
    }
    default:
        break;
    }
    return result;
}

// Returns an index into the caller's full list, not a position among the candidates. With three
// links of which only index 2 applies, 2 is returned without asking. An empty list gives nothing
// silently, while a list that the filter empties is explained to the user.
std::optional<int> ChooseServiceLink(int count, bool filterOn, const std::function<bool(int)> &applies,
                                     const std::function<int(const QList<int> &)> &choose) {
    QList<int> candidates;
    for (int i = 0; i < count; ++i)
        if (!filterOn || applies(i))
            candidates.append(i);
    if (candidates.isEmpty()) {
        if (count > 0)
            ShowMessageBox(Tr("No service manual link of this assembly applies to the current serial number "
                              "and model."),
                           MB_OK | MB_ICONINFORMATION);
        return std::nullopt;
    }
    if (candidates.size() == 1)
        return candidates.first();
    const int chosen = choose(candidates);
    // An answer that is not among the candidates, such as -1 from a cancelled dialog, counts as no
    // choice.
    if (!candidates.contains(chosen))
        return std::nullopt;
    return chosen;
}

ServicePaneOptions ServicePaneOptions::Read(bool manualsEnabled) {
    const QString section = QStringLiteral("SO");
    ServicePaneOptions o;
    // With manuals disabled the stored value is not read, and documents go to the desktop instead
    // of a pane.
    o.openInPane = manualsEnabled ? ProfileGetInt(section, QStringLiteral("ICBVP"), 1) : 0;
    o.autoLoad = ProfileGetInt(section, QStringLiteral("SYN"), 0);
    o.closeWhenNoLink = ProfileGetInt(section, QStringLiteral("SRC"), 1);
    return o;
}

// The section and key names must match those in Read.
void ServicePaneOptions::Write() const {
    const QString section = QStringLiteral("SO");
    ProfileWriteInt(section, QStringLiteral("ICBVP"), openInPane);
    ProfileWriteInt(section, QStringLiteral("SYN"), autoLoad);
    ProfileWriteInt(section, QStringLiteral("SRC"), closeWhenNoLink);
}

// Gives one width for each shown language. The default divides the screen by one less than the
// number of languages: 1200 pixels and 5 languages give 300, and a single language takes the full
// width, which also avoids dividing by zero.
QList<int> LanguageColumnWidths(const QList<bool> &shown, int languages, int screenWidth) {
    const int width = languages > 1 ? screenWidth / (languages - 1) : screenWidth;
    QList<int> widths;
    for (int i = 0; i < languages && i < shown.size(); ++i)
        if (shown[i])
            widths.append(ProfileGetInt(QStringLiteral("CWLT"), QStringLiteral("CW%1").arg(i), width));
    return widths;
}

// Stores the shown document's zoom as a percentage, even when the page was fitted to the width: a
// page fitted at 137 % is stored as 137, and the next document opens at that fixed zoom. With no
// document open nothing is written, since the reader's fallback figure would replace the stored
// zoom.
void TServiceCommands::StorePdfZoom() const {
    if (frame_.PdfItemsPresent())
        if (TServiceReader *pdf = frame_.PdfPane(); pdf && !pdf->DocumentPath.isEmpty())
            ProfileWriteInt(QStringLiteral("PDFI"), QStringLiteral("ZOOM"), pdf->GetZoomPercent());
}

int TServiceCommands::ShowPdfInPane(const QString &path, const QString &bookmark) {
    if (!frame_.PdfPaneChosen())
        frame_.SetServicePaneKind("PDF");
    // Must come before OpenPdfDocument, which reads the stored zoom back for the new document and
    // does not save the old one's itself.
    StorePdfZoom();
    if (!frame_.ServicePaneOpen())
        frame_.ShowServicePane(true);
    // The number tells the bars what is shown: 1 the PDF pane, 2 the HTML pane, 0 neither.
    frame_.UpdateServiceBars(1);
    TServiceReader *pdf = frame_.PdfPane();
    // 0 means that there is no pane or that the document did not load.
    return pdf ? pdf->OpenPdfDocument(path, bookmark) : 0;
}

void TServiceCommands::ShowHtmlInPane(const QString &address, const QStringList &reachable) {
    if (!frame_.HtmlPaneChosen())
        frame_.SetServicePaneKind("HTML");
    if (!frame_.ServicePaneOpen())
        frame_.ShowServicePane(true);
    frame_.UpdateServiceBars(2);
    if (TServiceHtml *html = frame_.HtmlPane())
        html->Navigate(address, reachable);
}

void TServiceCommands::OnOpenPdfFile() {
    // The zoom shown is stored when a chosen file replaces its document (ShowPdfInPane), not on a Cancel.
    const QString path = ::Service<ServiceDesktop>::Get().ChooseFile(true);
    if (!path.isEmpty())
        OpenPdfFile(path);
}

void TServiceCommands::OpenPdfFile(const QString &path) {
    if (!options_.openInPane) {
        ServiceOpenUrl(QUrl::fromLocalFile(path));
        return;
    }
    // Qt stacks override cursors, so this call needs its matching restore below.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ShowPdfInPane(path, {});
    QApplication::restoreOverrideCursor();
}

void TServiceCommands::OnOpenHtmlFile() {
    QString path = ::Service<ServiceDesktop>::Get().ChooseFile(false);
    // An empty result and the text "NULL" both mean that nothing was chosen; one is turned into
    // the other so that a single test covers them.
    if (path.isEmpty())
        path = QStringLiteral("NULL");
    if (path != QLatin1String("NULL"))
        ShowHtmlInPane(path);
}

// The pane receives the address as typed. Only the desktop route goes through ServiceAddressUrl,
// where a refused scheme ends in the message.
void TServiceCommands::GoAtAddress(const QString &address) {
    if (address.trimmed().isEmpty())
        return;
    if (options_.openInPane) {
        ShowHtmlInPane(address);
    } else if (!ServiceOpenUrl(ServiceAddressUrl(address))) {
        ShowMessageBox(Tr("The address cannot be opened\n\n%1").arg(address), MB_OK | MB_ICONWARNING);
    }
}

void TServiceCommands::ClosePdfPane() {
    // CloseDocument stores the zoom and measures a fitted page against the pane's viewport, so it
    // runs before the pane is hidden.
    if (TServiceReader *pdf = frame_.PdfPane())
        pdf->CloseDocument();
    frame_.ShowServicePane(false);
    frame_.UpdateServiceBars(0);
}

void TServiceCommands::CloseHtmlPane() {
    frame_.ShowServicePane(false);
    frame_.UpdateServiceBars(0);
}
