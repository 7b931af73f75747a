// The drawing view's service-manual commands: Go to Topic, the PDF and HTML panes' commands, the pane
// layout, the service options and the language columns.
#include "viewer/draw_view_wnd.h"

#include "data/catalogue.h"
#include "data/lookups.h"
#include "dialogs/relation_list_dlg.h"
#include "dialogs/report_services.h"
#include "dialogs/service_manual_search_dlg.h"
#include "dialogs/web_address_dlg.h"
#include "dialogs/zoom_dlgs.h"
#include "drawing/draw_options.h"
#include "drawing/overlays/overlay_hooks.h"
#include "platform/app_globals.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/widgets/modal_dialog.h"
#include "util/screen_size.h"
#include "util/widgets/grid.h"
#include "viewer/assembly_tree.h"
#include "viewer/draw_view_frame.h"
#include "viewer/html_pane.h"
#include "viewer/panes.h"
#include "viewer/pdf_pane.h"
#include "viewer/service_topic.h"
#include "viewer/splitters.h"
#include "viewer/viewer_dialogs.h"
#include "viewer/viewer_host.h"

#include <QAction>
#include <QCursor>
#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

namespace {

// The frame's service cell as the service commands reach it.
class ViewServiceFrame : public ServicePaneFrame {
public:
    explicit ViewServiceFrame(TDrawViewWnd &view) : v(view) {}
    // The frame is asked for afresh on each call rather than stored, and with no frame the state
    // queries answer false, so the service commands can run while the view has no frame.
    bool PdfPaneChosen() const override { return v.Frame() && v.Frame()->PdfPaneChosen; }
    bool HtmlPaneChosen() const override { return v.Frame() && v.Frame()->HtmlPaneChosen; }
    bool PdfItemsPresent() const override { return v.Frame() && v.Frame()->PdfItemsPresent; }
    void SetServicePaneKind(const char *kind) override { v.SetServicePaneKind(kind); }
    bool ServicePaneOpen() const override { return v.Frame() && v.Frame()->ServicePaneOpen; }
    void ShowServicePane(bool show) override { v.ShowServicePane(show); }
    void UpdateServiceBars(int kind) override {
        if (v.Frame())
            v.Frame()->UpdateServiceBars(kind);
    }
    // The cell can hold either kind of pane, so the cast gives null when the frame's pane is of
    // another type as well as when there is no frame. Callers have to test the result.
    TServiceReader *PdfPane() const override {
        return v.Frame() ? qobject_cast<TServiceReader *>(v.Frame()->GetPdfPane()) : nullptr;
    }
    TServiceHtml *HtmlPane() const override {
        return v.Frame() ? qobject_cast<TServiceHtml *>(v.Frame()->GetHtmlPane()) : nullptr;
    }

private:
    // A plain reference is enough here: this object lives in ServiceState, which the view itself
    // owns through service_, so the view outlives it.
    TDrawViewWnd &v;
};

// Go to Topic's panes: a PDF the PDF pane cannot open closes it and takes the HTML road.
class ViewTopicHost : public ServiceTopicHost {
public:
    // The catalogue's manuals read files only inside its `folders`.
    ViewTopicHost(TDrawViewWnd &view, TServiceCommands &commands, const QStringList &folders)
        : v(view), c(commands), folders_(folders) {}
    int ShowPdfInPane(const QString &path, const QString &bookmark) override {
        return c.ShowPdfInPane(path, bookmark);
    }
    void ShowHtmlInPane(const QString &address) override { c.ShowHtmlInPane(address, folders_); }
    void PdfPaneFailed() override { v.ClosePdfPane(); }

private:
    TDrawViewWnd &v;
    TServiceCommands &c;
    QStringList folders_;
};

// Measures along the splitter's own direction, inside its frame border: the width when panes lie
// side by side, the height when they are stacked.
int Extent(const TStaticSplitter *s) {
    return s->orientation() == Qt::Horizontal ? s->contentsRect().width() : s->contentsRect().height();
}

// Sets cell `i` along a splitter, whichever way it runs.
void SetCell(TStaticSplitter *s, int i, int size, int min) {
    // More than one row means the cells run downwards and `i` is a row. A splitter with a single
    // row is treated as columns, so `i` is then a column.
    if (s->Rows() > 1)
        s->SetRowInfo(i, size, min);
    else
        s->SetColumnInfo(i, size, min);
}

QString ManualDataFolder() {
    OverlayView &hooks = ::Service<OverlayView>::Get();
    return hooks.DataFolder();
}

// Declared early because OnAddLanguages calls it above its definition. The unnamed namespace is
// reopened further down, and both blocks are the same namespace within one source file.
void ResetLanguageColumns(TDrawViewFrame *frame);

// The refreshes of the command bar after a pane changed (big-button mode).
void RefreshBar(TDrawViewWnd &view) {
    if (::ViewerOption("Z14"))
        view.OnUpdateCommandBarAll();
}

} // namespace

struct TDrawViewWnd::ServiceState {
    // `commands` is built from `options` and `frame`, and members are constructed in declaration
    // order, not in the order of this list. Both must therefore stay declared before `commands`.
    explicit ServiceState(TDrawViewWnd &view) : frame(view), commands(frame, options) {}
    ::ServicePaneOptions options;
    ViewServiceFrame frame;
    TServiceCommands commands;
    // The manual node last selected in the tree pane: its assembly and its place among the links.
    QString treeManualKey;
    // -1 means that no manual node has been selected yet. GoToTopic tests for it before using the
    // number as an index.
    int treeManualSequence = -1;
};

void TDrawViewWnd::ServiceStateDeleter::operator()(ServiceState *state) const {
    // The deletion is written out here because ServiceState is defined in this source file. The
    // owning pointer needs the complete type at the point of the delete.
    delete state;
}

// Creates the state on first use and returns the same object afterwards. Inside this class the
// bare name Service means this method, which is why the global service lookup has to be written
// with a leading `::`.
TDrawViewWnd::ServiceState &TDrawViewWnd::Service() {
    if (!service_)
        service_.reset(new ServiceState(*this));
    // The view's array is the master copy, in the order open in pane, auto load, close without
    // link. It is copied over the state on every call, so a change made only to `options` is lost
    // at the next call; change the array first.
    service_->options = {ServicePaneOptions[0], ServicePaneOptions[1], ServicePaneOptions[2]};
    return *service_;
}

// ---- the service cell

void TDrawViewWnd::ShowServicePane(bool show) {
    TDrawViewFrame *f = frame_;
    if (!f)
        return;
    if (f->ViewMode != 2 && f->ViewMode != 3) {
        f->ReadPaneSizes();
        if (f->ViewMode == 1)
            f->OnViewDrawingOnly();
        else if (f->ViewMode == 2)
            f->OnSplitView();
    }
    // ServicePaneOpen is an int, so it is reduced to a bool before comparing. A request for the
    // state already in force leaves the cell sizes alone, including any the user has dragged.
    if (show == (f->ServicePaneOpen != 0))
        return;
    // Classic mode: the list's cell of the service splitter; top-levels mode: the tree's cell.
    TStaticSplitter *s = f->HasTreeSplitter ? static_cast<TStaticSplitter *>(f->TreeSplitter)
                                            : static_cast<TStaticSplitter *>(f->ServiceSplitter);
    if (s) {
        // The neighbouring cell is sized, not the service cell. With an extent of 1000 in
        // top-levels mode, hiding gives the tree's cell 1000 and leaves nothing for the service
        // pane, while showing shrinks the tree's cell to 0. In classic mode showing gives the
        // list's cell its ServiceSplitSize instead.
        const int whole = Extent(s);
        if (!f->HasTreeSplitter)
            SetCell(s, 0, show ? f->ServiceSplitSize : whole, show && s->Rows() == 1 ? 1 : 0);
        else
            SetCell(s, 1, show ? 0 : whole, show ? 1 : 0);
        s->RecalcLayout();
    }
    // Recorded even when there was no splitter to lay out, so later calls compare against the
    // state last asked for.
    f->ServicePaneOpen = show ? 1 : 0;
}

void TDrawViewWnd::SetServicePaneKind(const char *kind) {
    TDrawViewFrame *f = frame_;
    if (!f)
        return;
    // The match is exact and case-sensitive. Any other text, or a null pointer, selects the PDF
    // pane.
    const bool html = qstrcmp(kind, "HTML") == 0;
    // The two flags are set as a pair so that exactly one is on. They change before the splitter
    // is examined, and so hold the new kind even if no pane is replaced below.
    f->HtmlPaneChosen = html ? 1 : 0;
    f->PdfPaneChosen = html ? 0 : 1;
    f->ForceServiceBar = 1;
    const bool stacked = ::ViewerOption("SC") != 0;
    TStaticSplitter *s = f->HasTreeSplitter ? static_cast<TStaticSplitter *>(f->TreeSplitter)
                                            : static_cast<TStaticSplitter *>(f->ServiceSplitter);
    // The service pane is the third cell of the tree splitter but the second of the service
    // splitter, hence index 2 or 1.
    const int along = f->HasTreeSplitter ? 2 : 1;
    setFocus();
    if (!s)
        return;
    // In top-levels mode, for example, option SC puts the pane at row 0, column 2; without it the
    // pane is at row 2, column 0.
    const int row = stacked ? 0 : along, col = stacked ? along : 0;
    QWidget *old = s->GetPane(row, col);
    const bool oldHtml = qobject_cast<TServiceHtml *>(old) != nullptr;
    const bool oldPdf = qobject_cast<TServiceReader *>(old) != nullptr;
    // Only a service pane of the other kind is replaced. A cell that holds some other widget is
    // left as it is, and a pane already of the right kind keeps its loaded document.
    if ((!oldHtml && !oldPdf) || oldHtml == html)
        return;
    // The sizes are taken before the new widget goes into the cell and put back afterwards, so
    // changing the kind of pane does not move the splitter bars.
    const QList<int> sizes = s->sizes();
    s->CreateView(row, col, html ? static_cast<QWidget *>(new TServiceHtml) : new TServiceReader);
    s->setSizes(sizes);
    setFocus();
}

void TDrawViewWnd::ClosePdfPane() {
    // Closes the pane without the call record and command bar refresh that OnClosePdfPane adds.
    // ViewTopicHost uses this road too, when the PDF pane fails while a topic is being opened.
    Service().commands.ClosePdfPane();
}

void TDrawViewWnd::CloseHtmlPane() {
    Service().commands.CloseHtmlPane();
}

// ---- Go to Topic

void TDrawViewWnd::WatchTreeManuals() {
    auto *tree = frame_ ? qobject_cast<TTreeView *>(frame_->GetTreePane()) : nullptr;
    if (!tree)
        return;
    // The view is the connection's context object, so the connection ends when the view is
    // destroyed. Every call of WatchTreeManuals adds one more connection, since lambdas are not
    // checked for duplicates.
    connect(tree->Tree, &QTreeWidget::currentItemChanged, this, [this, tree](QTreeWidgetItem *item) {
        const int node = item ? TTreeView::NodeOf(item) : 0;
        // Manual nodes have negative numbers, and their data is stored under the positive value:
        // node -7 reads entry 7. Selecting any other node, or none, keeps the last manual
        // remembered, which is why GoToTopic also checks the assembly.
        if (node >= 0)
            return;
        ServiceState &state = Service();
        state.treeManualKey = tree->NodeKeys.value(-node);
        state.treeManualSequence = tree->NodeStates.value(-node).trimmed().toInt();
    });
}

void TDrawViewWnd::GoToTopic() {
    ManualKind = 0;
    // The tree's choice is good for one command only. It is read and cleared at once, before any
    // early return, so that a later Go to Topic does not reuse it.
    const bool treeChosen = TreeServiceLinkChosen != 0;
    TreeServiceLinkChosen = 0;
    // Taken before the topic opens, because opening it can itself open the pane; the test at the
    // end needs the earlier state.
    const bool wasOpen = frame_ && frame_->ServicePaneOpen;
    if (HasServiceLink) {
        bool filterOn = false;
        const QList<ServiceLinkRow> links = ReadServiceLinks(OnView.Assembly(), &filterOn);
        std::optional<int> chosen;
        // The tree's manual node holds the link's place among the assembly's links.
        const ServiceState &state = Service();
        // Compares only the first two tab-separated fields, so keys that differ from the third
        // field on still count as the same assembly.
        const auto sameAssembly = [this](const QString &key) {
            return key.section(QLatin1Char('\t'), 0, 1) == OnView.Assembly().section(QLatin1Char('\t'), 0, 1);
        };
        // The remembered place may belong to an assembly selected earlier, or lie beyond this
        // list: with three links, places 0 to 2 are accepted and 3 is not. When a check fails the
        // link is chosen in the ordinary way below.
        if (treeChosen && state.treeManualSequence >= 0 && state.treeManualSequence < links.size() &&
            sameAssembly(state.treeManualKey))
            chosen = state.treeManualSequence;
        if (!chosen)
            chosen = ChooseServiceLink(
                int(links.size()), filterOn, [&](int i) { return links[i].applies; },
                [&](const QList<int> &candidates) {
                    // The dialog returns an item number, which is looked up among the candidates
                    // only. An empty answer, or one that matches no candidate, gives -1.
                    const QString item =
                        ::Service<ViewerDialogs>::Get().ChooseManualLink(this, OnView.Assembly());
                    for (int i : candidates)
                        if (!item.isEmpty() && links[i].itemNo == item)
                            return i;
                    return -1;
                });
        // Leaves before TopicShown is set and before the panes are switched, so backing out of the
        // choice keeps the layout as it was.
        if (!chosen)
            return;
        const ServiceLinkRow &row = links[*chosen];
        if (row.found) {
            ServiceTopicContext context;
            context.openInPane = ServicePaneOptions[0] != 0;
            context.hasDictionary = CatalogueTableFlags.Has(CatDict);
            // The UL option picks an entry of the data languages; -1 is passed on when there is no
            // such entry.
            context.languageCode = ServiceLanguageCode(DataLanguages().value(::ViewerOption("UL"), -1));
            context.dataFolder = ManualDataFolder();
            context.otherFolders = {DrawOptions().DrawingFolder()};
            ViewTopicHost host(*this, Service().commands,
                               QStringList{context.dataFolder} + context.otherFolders);
            const ServiceTopicResult result = GoToServiceTopic(row.manual, context, host);
            // The kind and path are stored before the result is tested, so they describe the last
            // attempt even when nothing was shown.
            ManualKind = result.kind;
            ManualPath = result.manualPath;
            if (!result.shown)
                return;
            // A PDF shown as HTML: the HTML pane is refreshed once, a little later.
            if (row.manual.kind == ManualPdf && result.kind == ManualHtml && context.openInPane &&
                RefreshPending)
                QTimer::singleShot(3000, this, [this] {
                    // The pane is looked up again when the timer fires, because within three
                    // seconds it may have been closed or replaced by a PDF pane. The view is the
                    // timer's context, so nothing runs once the view is gone.
                    if (auto *html = frame_ ? qobject_cast<TServiceHtml *>(frame_->GetHtmlPane()) : nullptr)
                        html->Refresh();
                    RefreshPending = false;
                });
        }
        TopicShown = true;
    }
    // Switches only when the link came from the tree and the pane was already open; a pane opened
    // by this very command has just had its cells laid out. The call goes through the command
    // handler, so it is also entered in Calls.
    if (treeChosen && wasOpen)
        OnSwitchPane();
    RefreshBar(*this);
}

void TDrawViewWnd::OnGoToTopic() {
    Calls.append({QStringLiteral("OnGoToTopic"), 0});
    GoToTopic();
}

void TDrawViewWnd::OnUpdateGoToTopic(TCmdUI &ui) {
    ui.Enable(!DisabledCommands.contains(ui.Id) && HasServiceLink);
}

// ---- files and addresses

void TDrawViewWnd::OnOpenPdfFile() {
    Calls.append({QStringLiteral("OnOpenPdfFile"), 0});
    Service().commands.OnOpenPdfFile();
    RefreshBar(*this);
}

void TDrawViewWnd::OnOpenHtmlFile() {
    Calls.append({QStringLiteral("OnOpenHtmlFile"), 0});
    Service().commands.OnOpenHtmlFile();
    RefreshBar(*this);
}

void TDrawViewWnd::OnGoAtAddress() {
    Calls.append({QStringLiteral("OnGoAtAddress"), 0});
    ModalDialog<THtmlAddressDlg> dlg(this);
    if (::Service<ViewerDialogs>::Get().ServiceDialog(*dlg) != QDialog::Accepted)
        return;
    Service().commands.GoAtAddress(dlg->address);
    RefreshBar(*this);
}

// ---- the PDF pane

namespace {

// Gives null both for a missing frame and for a pane of another type. The page commands below rely
// on this and do nothing without a PDF pane.
TServiceReader *PdfPaneOf(TDrawViewFrame *frame) {
    return frame ? qobject_cast<TServiceReader *>(frame->GetPdfPane()) : nullptr;
}

TServiceHtml *HtmlPaneOf(TDrawViewFrame *frame) {
    return frame ? qobject_cast<TServiceHtml *>(frame->GetHtmlPane()) : nullptr;
}

} // namespace

void TDrawViewWnd::OnSetPdfZoom() {
    Calls.append({QStringLiteral("OnSetPdfZoom"), 0});
    TServiceReader *pdf = PdfPaneOf(frame_);
    if (!pdf)
        return;
    // Under the toolbar's zoom button; from the command bar, under the pointer.
    QRect button(QCursor::pos(), QSize(1, 1));
    // `frame_` needs no test here, since a pane was obtained through it above. If the toolbar is
    // hidden, or its zoom button is not visible, the one-pixel rectangle at the pointer stays in
    // use.
    if (QToolBar *bar = frame_->ServiceBar; bar && bar->isVisible())
        for (QAction *a : bar->actions())
            if (a->data().toInt() == 16233)
                if (QWidget *w = bar->widgetForAction(a); w && w->isVisible())
                    button = QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
    ModalDialog<ZoomListPopup> popup(button, pdf);
    popup->Run();
}

void TDrawViewWnd::OnPdfFirstPage() {
    Calls.append({QStringLiteral("OnPdfFirstPage"), 0});
    if (TServiceReader *pdf = PdfPaneOf(frame_))
        pdf->FirstPage();
}

void TDrawViewWnd::OnPdfLastPage() {
    Calls.append({QStringLiteral("OnPdfLastPage"), 0});
    if (TServiceReader *pdf = PdfPaneOf(frame_))
        pdf->LastPage();
}

void TDrawViewWnd::OnPdfPreviousPage() {
    Calls.append({QStringLiteral("OnPdfPreviousPage"), 0});
    if (TServiceReader *pdf = PdfPaneOf(frame_))
        pdf->PreviousPage();
}

void TDrawViewWnd::OnPdfNextPage() {
    Calls.append({QStringLiteral("OnPdfNextPage"), 0});
    if (TServiceReader *pdf = PdfPaneOf(frame_))
        pdf->NextPage();
}

void TDrawViewWnd::OnPdfPrint() {
    Calls.append({QStringLiteral("OnPdfPrint"), 0});
    if (TServiceReader *pdf = PdfPaneOf(frame_))
        pdf->PrintDocument();
}

void TDrawViewWnd::OnPdfPageOnly() {
    Calls.append({QStringLiteral("OnPdfPageOnly"), 0});
    if (TServiceReader *pdf = PdfPaneOf(frame_))
        pdf->ShowPageOnly();
}

void TDrawViewWnd::OnPdfBookmarksAndPage() {
    Calls.append({QStringLiteral("OnPdfBookmarksAndPage"), 0});
    if (TServiceReader *pdf = PdfPaneOf(frame_))
        pdf->ShowBookmarksAndPage();
}

void TDrawViewWnd::OnPdfThumbnailsAndPage() {
    Calls.append({QStringLiteral("OnPdfThumbnailsAndPage"), 0});
    if (TServiceReader *pdf = PdfPaneOf(frame_))
        pdf->ShowThumbnailsAndPage();
}

void TDrawViewWnd::OnClosePdfPane() {
    Calls.append({QStringLiteral("OnClosePdfPane"), 0});
    ClosePdfPane();
    RefreshBar(*this);
}

void TDrawViewWnd::OnUpdatePdfCommand(TCmdUI &ui) {
    // The PDF commands need both the items and the chosen pane, whereas the HTML commands ask only
    // for the chosen pane.
    ui.Enable(!DisabledCommands.contains(ui.Id) && frame_ && frame_->PdfItemsPresent &&
              frame_->PdfPaneChosen);
}

// ---- the HTML pane

void TDrawViewWnd::OnHtmlBack() {
    Calls.append({QStringLiteral("OnHtmlBack"), 0});
    if (TServiceHtml *html = HtmlPaneOf(frame_))
        html->GoBack();
}

void TDrawViewWnd::OnHtmlNext() {
    Calls.append({QStringLiteral("OnHtmlNext"), 0});
    if (TServiceHtml *html = HtmlPaneOf(frame_))
        html->GoForward();
}

void TDrawViewWnd::OnHtmlStop() {
    Calls.append({QStringLiteral("OnHtmlStop"), 0});
    if (TServiceHtml *html = HtmlPaneOf(frame_))
        html->Stop();
}

void TDrawViewWnd::OnHtmlRefresh() {
    Calls.append({QStringLiteral("OnHtmlRefresh"), 0});
    if (TServiceHtml *html = HtmlPaneOf(frame_))
        html->Refresh();
}

void TDrawViewWnd::OnHtmlSearch() {
    Calls.append({QStringLiteral("OnHtmlSearch"), 0});
    if (TServiceHtml *html = HtmlPaneOf(frame_))
        html->GoSearch();
}

void TDrawViewWnd::OnHtmlPrint() {
    Calls.append({QStringLiteral("OnHtmlPrint"), 0});
    if (TServiceHtml *html = HtmlPaneOf(frame_))
        html->Print();
}

void TDrawViewWnd::OnCloseHtmlPane() {
    Calls.append({QStringLiteral("OnCloseHtmlPane"), 0});
    CloseHtmlPane();
    RefreshBar(*this);
}

void TDrawViewWnd::OnUpdateHtmlCommand(TCmdUI &ui) {
    ui.Enable(!DisabledCommands.contains(ui.Id) && frame_ && frame_->HtmlPaneChosen);
}

// ---- layout and options

void TDrawViewWnd::OnSwitchPane() {
    Calls.append({QStringLiteral("OnSwitchPane"), 0});
    TStaticSplitter *s = frame_ ? frame_->TreeSplitter : nullptr;
    if (!s)
        return;
    // A nonzero flag means that the tree's cell is collapsed and the service pane has the room.
    // ServicePaneOpen is not touched, so the pane still counts as open while the tree covers it.
    if (SwitchPaneFlag) {
        SetCell(s, 1, Extent(s), 0);
        SwitchPaneFlag = 0;
    } else {
        SetCell(s, 1, 0, 1);
        SwitchPaneFlag = 1;
    }
    s->RecalcLayout();
}

void TDrawViewWnd::OnUpdateSwitchPane(TCmdUI &ui) {
    const bool shown = frame_ && ((frame_->PdfItemsPresent && frame_->PdfPaneChosen) ||
                                  (frame_->HtmlItemsPresent && frame_->HtmlPaneChosen));
    ui.Enable(!DisabledCommands.contains(ui.Id) && TreeMode && shown);
}

void TDrawViewWnd::OnServiceOption() {
    Calls.append({QStringLiteral("OnServiceOption"), 0});
    const bool enabled = ViewerServiceManualsEnabled();
    // Without manuals in the view the options show as off, off, on.
    const ::ServicePaneOptions shown = enabled ? Service().options : ::ServicePaneOptions{0, 0, 1};
    ModalDialog<TServiceOptionDlg> dlg(this);
    dlg->viewPane = shown.openInPane;
    dlg->autoLoad = shown.autoLoad;
    dlg->closeWithoutLink = shown.closeWhenNoLink;
    if (::Service<ViewerDialogs>::Get().ServiceDialog(*dlg) == IDOK) {
        // Viewing in the pane is refused when manuals are not enabled, but only that option is put
        // back to 0; the other two answers are still kept.
        if (dlg->viewPane && !enabled) {
            ShowMessageBox(QStringLiteral("The HTML viewer must be available to view service manuals in the "
                                          "view window"),
                           MB_OK | MB_ICONERROR);
            dlg->viewPane = 0;
        }
        const ::ServicePaneOptions chosen{dlg->viewPane, dlg->autoLoad, dlg->closeWithoutLink};
        // Must come before the next call of Service(), which reloads its options from this array.
        // Otherwise Write at the end would store the old values, and closing a pane below would
        // work with them.
        ServicePaneOptions = {chosen.openInPane, chosen.autoLoad, chosen.closeWhenNoLink};
        if (!chosen.openInPane && frame_ && (frame_->PdfPaneChosen || frame_->HtmlPaneChosen)) {
            if (frame_->PdfItemsPresent)
                ClosePdfPane();
            else if (frame_->HtmlItemsPresent)
                CloseHtmlPane();
            RefreshBar(*this);
        }
        // Only an answer is stored: Cancel leaves the profile as it found it.
        Service().options.Write();
    }
}

void TDrawViewWnd::OnAddLanguages() {
    Calls.append({QStringLiteral("OnAddLanguages"), 0});
    std::array<int, 16> flags{};
    for (int i = 0; i < 16; ++i)
        flags[std::size_t(i)] = ProfileGetInt(QStringLiteral("LFM"), QStringLiteral("LG%1").arg(i), 1);
    // The language flags default to 1 and the count to 0 when the profile has no entry. Nothing
    // has been written yet, so cancelling the selection leaves the profile unchanged.
    int count = ProfileGetInt(QStringLiteral("LFM"), QStringLiteral("NBL"), 0);
    if (!SelectReportLanguages(this, flags, &count))
        return;
    for (int i = 0; i < 16; ++i)
        ProfileWriteInt(QStringLiteral("LFM"), QStringLiteral("LG%1").arg(i), flags[std::size_t(i)]);
    ProfileWriteInt(QStringLiteral("LFM"), QStringLiteral("NBL"), count);
    if (frame_ && frame_->LanguageBar && frame_->LanguageBar->Grid()) {
        frame_->SetupLanguageGrid(8);
        UpdateTitleBar();
        if (count > 0)
            frame_->LanguageBar->show();
    }
    // Has to follow the profile writes and the grid setup: the widths are worked out from the LG
    // flags read back from the profile, and are applied to the columns the grid then has.
    ResetLanguageColumns(frame_);
}

namespace {

// The language grid's columns get their stored widths, or the default share of the screen.
void ResetLanguageColumns(TDrawViewFrame *frame) {
    TSpread *grid = frame && frame->LanguageBar ? frame->LanguageBar->Grid() : nullptr;
    if (!grid)
        return;
    // The number of languages comes from the catalogue's data, not from the 16 flags
    // OnAddLanguages handles. A language without a stored flag counts as shown.
    const int languages = int(DataLanguages().size());
    QList<bool> shown;
    for (int i = 0; i < languages; ++i)
        shown << (ProfileGetInt(QStringLiteral("LFM"), QStringLiteral("LG%1").arg(i), 1) != 0);
    // The recorded ScreenSize is preferred, then the primary screen, and 1280 pixels when Qt
    // reports no screen at all.
    const QScreen *screen = QGuiApplication::primaryScreen();
    const int screenWidth = ScreenSize.isValid() && ScreenSize.width() > 0 ? ScreenSize.width()
                            : screen                                       ? screen->size().width()
                                                                           : 1280;
    const QList<int> widths = LanguageColumnWidths(shown, languages, screenWidth);
    // Grid columns are numbered from 1, so widths[0] goes to column 1. The loop stops at the
    // shorter of the two: five widths on a grid of three columns set columns 1 to 3.
    for (int c = 0; c < widths.size() && c < grid->GetMaxCols(); ++c)
        grid->SetColWidthInPixels(c + 1, widths[c]);
}

} // namespace

void TDrawViewWnd::OnRefreshSize() {
    Calls.append({QStringLiteral("OnRefreshSize"), 0});
    ResetLanguageColumns(frame_);
}

void TDrawViewWnd::OnHelpContents() {
    Calls.append({QStringLiteral("OnHelpContents"), 0});
    OpenProgramHelp(ProgramFolder);
}
