/*
 * Runs the viewer's drawing pane: commands, application messages and paint events arrive here and
 * are passed to the navigation, shopping-list and drawing-document objects that the constructor
 * builds. Most command handlers note their name in Calls and then call one of these objects.
 * Messages go through OnAppMessage, which may hold outside requests while a modal window is open
 * and otherwise refreshes the toolbars afterwards. Enabled states take the same route, and the
 * command bar reuses several of the menu's rules. The link objects have to exist before the
 * navigation and list commands that refer to them. While open, the view is registered as primary
 * drawing window and shop viewer, and its destructor withdraws both.
 */
#include "viewer/draw_view_wnd.h"

#include "data/part_list.h"
#include "data/shared_tables.h"
#include "data/tables/assy_assy_table.h"
#include "dialogs/tree_structure_dlg.h"
#include "drawing/overlays/catalogue_overlays.h"
#include "drawing/pel_draw_doc.h"
#include "platform/app_globals.h"
#include "platform/ini_file.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "print/print_job.h"
#include "print/print_screen.h"
#include "shopping/save_drawing.h"
#include "shopping/shop_services.h"
#include "textedit/text_edit_request.h"
#include "util/load_text.h"
#include "util/viewer_link.h"
#include "viewer/command_bar.h"
#include "viewer/draw_view_frame.h"
#include "viewer/list_commands.h"
#include "viewer/navigation.h"
#include "viewer/part_list.h"
#include "viewer/viewer_dialogs.h"
#include "viewer/viewer_host.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QPainter>
#include <QPointer>
#include <QPolygon>
#include <QSet>
#include <QTimer>

#include <utility>

// The threshold is warning, so the dropped-request warning shows by default, while the debug line
// for each message needs the category switched on.
Q_LOGGING_CATEGORY(viewerLog, "pelmora.viewer", QtWarningMsg)

namespace {

// The drawing document's commands that the viewer document leaves to it.
const QSet<int> DrawingCommands = {16056, 16253, 16255, 16111, 16007, 33070, 33056, 16003,
                                   16005, 16006, 16004, 16008, 16124, 16125, 16034, 16002,
                                   16238, 16118, 16048, 16123, 16241, 16170, 16173};

} // namespace

std::unique_ptr<ShopViewerLink> MakeShopViewerLink(TDrawViewWnd &view);
std::unique_ptr<ListCommandsFrame> MakeListCommandsFrame(TDrawViewWnd &view);
std::unique_ptr<NavigationViewLink> MakeNavigationViewLink(TDrawViewWnd &view);

TDrawViewWnd::TDrawViewWnd(TDrawViewFrame *frame, bool treeMode, QWidget *parent)
    : TPelDrawWindow(Role{true, true, true, false}, parent), TreeMode(treeMode), frame_(frame) {
    setObjectName(QStringLiteral("DrawingPane"));
    setMinimumSize(0, 0);
    setFocusPolicy(Qt::StrongFocus);
    WatchForeignClicks();
    // The tree pane counts as visible only in tree mode with the HP option at 0; the end of the
    // constructor deals with tree mode started with the pane off.
    TreePaneVisible = treeMode && ::ViewerOption("HP") == 0;
    ServicePaneOptions = {
        ViewerServiceManualsEnabled() ? ProfileGetInt(QStringLiteral("SO"), QStringLiteral("ICBVP"), 1) : 0,
        ProfileGetInt(QStringLiteral("SO"), QStringLiteral("SYN"), 0),
        ProfileGetInt(QStringLiteral("SO"), QStringLiteral("SRC"), 1)};
    // "PELMORA.INI" [MoreInternal]: the letter followed by its value.
    const QString ini = ProgramFilePath(IniFileName);
    // Letters without a value add no entry, so a position in the list does not give the letter;
    // the first character does. With B=Stock alone the list holds the single entry "BStock".
    for (char c = 'A'; c <= 'Z'; ++c) {
        const QString value =
            IniGetString(ini, QStringLiteral("MoreInternal"), QString(QLatin1Char(c)), {}, 23);
        if (!value.isEmpty())
            MoreInternalNames << QLatin1Char(c) + value;
    }
    PrimaryDrawWindow = this;
    // The viewer's data in the chosen text language while it is open.
    SetViewerTextLanguage(::ViewerOption("UL"));
    ::AutoSearchDone = DrawViewOpenFlags.OpenedByRequest != 0;
    // The links come first because TNavigation and TListCommands are constructed from references
    // to them.
    shopLink_ = MakeShopViewerLink(*this);
    listFrame_ = MakeListCommandsFrame(*this);
    navLink_ = MakeNavigationViewLink(*this);
    navigation_ = std::make_unique<TNavigation>(*navLink_);
    navigation_->SetTopLevelsMode(TreeMode);
    drawDoc_ = std::make_unique<TPelDrawDoc>();
    drawDoc_->SetWindow(this);
    listCommands_ = std::make_unique<TListCommands>(*listFrame_, *shopLink_);
    // Registered once the list commands exist; the destructor compares against this same pointer.
    SetShopViewer(shopLink_.get());
    // Queued so that it runs from the event loop after construction has finished. With this view
    // as context object, the call is dropped if the view is destroyed first.
    QMetaObject::invokeMethod(
        this, [this] { WatchTreeManuals(); }, Qt::QueuedConnection);
    // The caption names the mode until the first item shown names itself there.
    if (frame_)
        frame_->setWindowTitle(LoadText(treeMode ? 45185 : 45003));
    // Top-levels mode always starts with its tree pane.
    if (TreeMode && !TreePaneVisible && frame_) {
        // The option is corrected at once, but the frame's command waits for the event loop, so it
        // does not run inside this constructor. The QPointer covers a frame closed in between.
        SetViewerOption("HP", 0);
        QMetaObject::invokeMethod(
            frame_,
            [f = QPointer<TDrawViewFrame>(frame_)] {
                if (f)
                    f->OnCommand(16200);
            },
            Qt::QueuedConnection);
    }
}

namespace {

// The window's own hotspots as the view reads them.
class WindowHotspots : public ViewHotspots {
public:
    explicit WindowHotspots(TDrawViewWnd &view) : v(view) {}
    QList<Hotspot> Hotspots() const override {
        QList<Hotspot> out;
        // ::Hotspot is the drawing window's type and the unqualified name the view interface's.
        // The points are copied, so the returned list does not depend on the window's own
        // hotspots.
        for (const ::Hotspot &h : v.Hotspots())
            out.append({h.FullKey(), h.kind, QList<QPoint>(h.points.begin(), h.points.end())});
        return out;
    }
    int HitTest(QPoint client) const override { return v.HitTestHotspot(client.x(), client.y()); }
    bool Click(QPoint client, int doubleClick) override {
        return v.ClickHotspot(&client, doubleClick ? 1 : 0, doubleClick ? 1 : 0) != 0;
    }

private:
    TDrawViewWnd &v;
};

} // namespace

// A source set from outside comes first. Otherwise the window's own adapter is built on first use
// and kept, so the returned reference stays valid between calls.
ViewHotspots &TDrawViewWnd::HotspotSource() {
    if (hotspots_)
        return *hotspots_;
    if (!ownHotspots_)
        ownHotspots_ = std::make_unique<WindowHotspots>(*this);
    return *ownHotspots_;
}

TDrawViewWnd::~TDrawViewWnd() {
    CloseTextEditorWithView();
    // Withdrawn only while this view is still the registered one; a viewer opened later may have
    // taken the place, and its registration has to stay.
    if (ShopViewer() == shopLink_.get())
        SetShopViewer(nullptr);
    // The same rule holds here: the text language is reset only by the view that is still the
    // primary one.
    if (PrimaryDrawWindow == this) {
        PrimaryDrawWindow.clear();
        SetViewerTextLanguage(0);
    }
}

void TDrawViewWnd::CloseTextEditorWithView() {
    // The flag makes repeated calls harmless: the editor is asked to close once per view, whether
    // the request comes from the destructor or earlier.
    if (editorAskedToClose_)
        return;
    editorAskedToClose_ = true;
    PostCloseTextEditor();
}

namespace {

// Outside requests that arrived while a modal window was shown: they run once it has closed, a later
// jump replacing an earlier one, so that requests never open windows inside windows.
class HeldRequests : public QObject {
public:
    // The pane is the parent, so held requests go when it is destroyed; HoldWhileModal finds the
    // object among the pane's children.
    explicit HeldRequests(QObject *pane) : QObject(pane) {}

    void Hold(const AppMessageEvent &event) {
        // The earlier jump is removed before the new one is appended, so the new one takes its
        // place at the end of the order.
        if (event.msg() == UM_NAVIGATE)
            m_held.removeIf([](const TDrawViewWnd::Message &m) { return m.Msg == UM_NAVIGATE; });
        // With 16 requests held, a further one pushes out the oldest.
        if (m_held.size() >= MaxHeld) {
            qCWarning(viewerLog) << "request dropped while a modal window is shown";
            m_held.removeFirst();
        }
        m_held.append({event.msg(), event.wParam(), event.lParam(), event.text()});
        // The first request starts the timer and later ones rely on it.
        if (m_held.size() == 1)
            QTimer::singleShot(PollMs, this, &HeldRequests::Release);
    }

private:
    void Release() {
        // Replacing the sole held jump brings the count back to 1 and starts a second timer; the
        // later of the two may find nothing left.
        if (m_held.isEmpty())
            return;
        // Another modal window may still be open after the first one closed, so the wait goes on
        // in steps of 100 ms until none is active.
        if (QApplication::activeModalWidget()) {
            QTimer::singleShot(PollMs, this, &HeldRequests::Release);
            return;
        }
        // Posted in order; one that opens a modal window holds the rest again.
        const QList<TDrawViewWnd::Message> held = std::exchange(m_held, {});
        for (const TDrawViewWnd::Message &m : held)
            PostAppMessage(parent(), m.Msg, m.WParam, m.LParam, m.Text);
    }

    static constexpr int MaxHeld = 16;
    static constexpr int PollMs = 100;
    QList<TDrawViewWnd::Message> m_held;
};

// True when the message is an outside request taken inside a modal window's event loop: then it is held.
// The modal windows' own requests (View Selected of the parents list) are served at once.
bool HoldWhileModal(TDrawViewWnd *pane, const AppMessageEvent &event) {
    // Navigation counts as outside only with a command from 100 to 103 and the outside mark in
    // lParam; a DDE request needs the mark alone.
    const bool outside = event.lParam() == OutsideRequest &&
                         ((event.msg() == UM_NAVIGATE && event.wParam() >= 100 && event.wParam() <= 103) ||
                          event.msg() == UM_DDEREQUEST);
    if (!outside || !QApplication::activeModalWidget())
        return false;
    HeldRequests *held = nullptr;
    for (QObject *child : pane->children())
        if (auto *h = dynamic_cast<HeldRequests *>(child))
            held = h;
    if (!held)
        held = new HeldRequests(pane);
    held->Hold(event);
    return true;
}

} // namespace

// Dispatches the pane's application messages and returns the handler's result, or 0 for a message
// it does not know or has put on hold.
qintptr TDrawViewWnd::OnAppMessage(const AppMessageEvent &event) {
    const unsigned msg = event.msg();
    // The two command bar refreshes are answered first, so they neither push other entries out of
    // the message list nor cause a toolbar update.
    if (msg == WM_NCRBUTTONUP)
        return OnUpdateCommandBarItems();
    if (msg == WM_NCRBUTTONDBLCLK)
        return OnUpdateCommandBarAll();
    // The last messages received, for the log and the tests.
    if (Messages.size() >= 64)
        Messages.removeFirst();
    Messages.append({msg, event.wParam(), event.lParam(), event.text()});
    qCDebug(viewerLog) << "drawing pane message" << Qt::hex << msg << Qt::dec << event.wParam();
    // A held message has been recorded already and is recorded again when it is posted anew. It
    // leaves before the toolbar helper is set up, since nothing has changed yet.
    if (HoldWhileModal(this, event))
        return 0;
    // The toolbars follow what the message changed; it may have closed the window.
    struct ToolbarsAfter {
        QPointer<TDrawViewFrame> frame;
        ~ToolbarsAfter() {
            if (frame)
                frame->UpdateToolbars();
        }
    } after{frame_};
    switch (msg) {
    case UM_NAVIGATE:
        return OnNavigate(event.wParam(), event.text());
    case UM_SHOWPART:
        return OnShowPart(event.wParam(), event.text());
    case UM_GOTOPART:
        return OnGoToSelectedPart(event.wParam());
    case UM_RESETSTATE:
        return OnResetState(event.wParam());
    case UM_SYNCITEM:
        return OnSyncItem(event.wParam(), event.text());
    case UM_ADDTOLIST:
        return OnAddToShoppingList(event.wParam());
    case UM_ADDSELECTED:
        return OnAddSelectedParts(event.wParam());
    case UM_DDEREQUEST:
        // A null text and an empty one are told apart here: the last argument is true only when
        // the request carried no text.
        return OnDdeRequest(event.wParam(), event.text(), event.text().isNull());
    case UM_WRITELIST:
        return OnWriteList(event.wParam());
    default:
        return 0;
    }
}

void TDrawViewWnd::paintEvent(QPaintEvent *event) {
    // The drawing window paints itself also after a failed load, so that it can show the error.
    // The plain placeholder further down appears before a drawing has been tried.
    if (DrawingLoaded || ShowLoadError) {
        TPelDrawWindow::paintEvent(event);
        // The tools' rubber lines over the drawing.
        QPainter p(this);
        p.setPen(QPen(QColor(0, 255, 255), 1));
        // Exclusive-or keeps the lines visible on light and dark ground: cyan over white gives red
        // (255,0,0), over black it stays cyan.
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        if (ToolState == 1 && Region.Count() > 0) {
            QPolygon line(Region.Vertices());
            // The polyline runs through the fixed corners and ends at the moving point, which is
            // not yet part of the region.
            line << MovingEnd;
            p.drawPolyline(line);
        } else if (ToolState == 34) {
            p.setBrush(Qt::NoBrush);
            // A band drawn up or to the left has negative width or height; normalizing turns it
            // into the same rectangle with positive sizes.
            p.drawRect(RubberBandRect.normalized());
        }
        return;
    }
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setPen(QColor(176, 190, 197));
    // A one-pixel outline covers one pixel more than the rectangle's size, so it is reduced by
    // one: in a pane 200 wide the right edge falls on column 199 and stays visible.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.setPen(palette().color(QPalette::PlaceholderText));
    p.drawText(rect(), Qt::AlignCenter, tr("Drawing"));
}

// The rule of the commands that are always enabled (tests may disable any).
void TDrawViewWnd::EnableUnlessDisabled(TCmdUI &ui) {
    ui.Enable(!DisabledCommands.contains(ui.Id));
}

void TDrawViewWnd::CloseParentFrame() {
    if (QWidget *top = window())
        QMetaObject::invokeMethod(top, "close", Qt::QueuedConnection);
}

// Tries the routes in order: add to list, a move on the linked part, an add with an internal
// number, then the frame. A move without a linked part falls through to the frame, which runs it
// for the item shown.
void TDrawViewWnd::RunMenuCommand(int id) {
    // The menu of a row speaks of the part linked.
    const QString part = Link.LinkType == 0 ? LinkKey.section(QLatin1Char('\t'), 0, 1) : QString();
    if (id == 16002) {
        PostAppMessage(this, UM_ADDTOLIST, 0);
    } else if (!part.isEmpty() && RunMoveOnPart(id, part, true)) {
        return;
    } else if (id >= 20000 && id <= 20026) {
        OnAddWithInternalNumber(id);
    } else if (frame_) {
        QMetaObject::invokeMethod(
            frame_,
            [f = QPointer<TDrawViewFrame>(frame_), id] {
                if (f)
                    f->OnCommand(id);
            },
            Qt::QueuedConnection);
    }
}

void TDrawViewWnd::OnAddWithInternalNumber(int id) {
    // Menu ids start at 20000 and numbers at 1, as 0 stands for no number: 20000 gives 1 and 20026
    // gives 27.
    AddWithInternalNumber(id - 19999);
}

// The number is held while its add runs and dropped when the add ends, however it ends (merged into a
// line already there, cancelled, skipped, refused, stopped early): the next add never inherits it.
void TDrawViewWnd::AddWithInternalNumber(int number) {
    struct Drop {
        int &chosen;
        ~Drop() { chosen = 0; }
    } drop{ChosenInternalNo};
    ChosenInternalNo = number;
    // Sent, not posted: the add has to finish before this function returns, because Drop then sets
    // the number back to 0 and a posted message would find it already gone.
    SendAppMessage(this, UM_ADDTOLIST, 0, 0);
}

// Takes the row over first, as the add works on the linked position; with a locked list nothing is
// added.
void TDrawViewWnd::AddRowWithInternalNo(const QString &rowKey, int number) {
    if (!TakeRowForAdd(rowKey))
        return;
    AddWithInternalNumber(number);
}

// Makes the row the target of the next add and tells whether the list accepts one. The key is cut
// to the request's text size, and the target is changed even when the list is locked.
bool TDrawViewWnd::TakeRowForAdd(const QString &rowKey) {
    LinkPositionKey = rowKey.left(RequestTextSize);
    WholeItemSelected = false;
    return !ShopListLocked;
}

bool TDrawViewWnd::IsDrawingCommand(int id) {
    return DrawingCommands.contains(id);
}

void TDrawViewWnd::OnDrawingCommand(int id) {
    Calls.append({QStringLiteral("OnDrawingCommand"), id});
    drawDoc_->OnCommand(id);
}

// Returns true when the command belongs to the drawing and its state has been dealt with, and
// false when the id has to be handled by another rule.
bool TDrawViewWnd::OnUpdateDrawingCommand(TCmdUI &ui) {
    switch (ui.Id) {
    case 16048:
        ui.Enable(DrawingType >= 2 && DrawingType <= 4);
        return true;
    case 16123:
        ui.Enable(DrawingType == 2);
        return true;
    default:
        if (!IsDrawingCommand(ui.Id))
            return false;
        // A disabled command is settled here without asking the drawing document, which could
        // otherwise enable it.
        if (DisabledCommands.contains(ui.Id)) {
            ui.Enable(false);
            return true;
        }
        CommandState state;
        if (drawDoc_->OnUpdateCommand(ui.Id, state)) {
            ui.Enable(state.enabled);
            // Only the toggles show a check box.
            static const QSet<int> toggles = {16111, 16007, 33070, 16170, 16173};
            if (toggles.contains(ui.Id))
                ui.SetCheck(state.checked ? 1 : 0);
        }
        return true;
    }
}

// Sets the command bar's buttons from the same rules as the menu where such rules exist. Each
// button is addressed by folder and command id, and the bar is repainted once at the end.
qintptr TDrawViewWnd::OnUpdateCommandBarItems() {
    if (!frame_ || !frame_->BigButtons())
        return 0;
    CGfxOutBarCtrl *bar = frame_->CommandBar();
    const bool classic = !TreeMode;
    const auto set = [&](int folder, int id, bool on) { bar->SetItemEnabled(folder, id, on); };
    set(1, 16075, frame_->ViewMode != 1);
    set(1, 16203, frame_->ViewMode != 2);
    set(1, 16151, frame_->ViewMode != 3);
    // Tree Down as its menu item and tool show it: a button that looks enabled does something.
    TCmdUI treeDown(16227);
    OnUpdateTreeDown(treeDown);
    set(0, 16227, treeDown.Enabled);
    if (classic)
        set(0, 16228, true);
    // The page rules run here too: the bar is refreshed after a move, before any menu asks for them.
    PrevDrawingEnabled = PreviousPageAvailable() && !DisabledCommands.contains(16058);
    NextDrawingEnabled = NextPageAvailable() && !DisabledCommands.contains(16055);
    // Each id picks its own rule, and the last line of the loop picks its folder: 16012, 16126 and
    // 16196 go to folder 1, 16021 to folder 2 and the rest to folder 0.
    for (int id : {16058, 16055, 16252, 16251, 16201, 16012, 16126, 16196, 16021}) {
        TCmdUI ui(id);
        if (id == 16058 || id == 16055)
            ui.Enable(id == 16058 ? PrevDrawingEnabled : NextDrawingEnabled);
        else if (id == 16012)
            OnUpdateAttachedText(ui);
        else if (id == 16196)
            OnUpdateGoToTopic(ui);
        else if (id == 16252 || id == 16251)
            ui.Enable(classic &&
                      (id == 16252 ? navigation_->OnUpdateWherePrior() : navigation_->OnUpdateWhereNext()));
        else if (id == 16201 || id == 16021)
            ApplyListRule(ui);
        else
            EnableUnlessDisabled(ui);
        set(id == 16012 || id == 16126 || id == 16196 ? 1 : id == 16021 ? 2 : 0, id, ui.Enabled);
    }
    // The loop has given the Notes button the general rule; this replaces it with the real one,
    // which needs notes and no open notes window, so it has to come after the loop.
    TCmdUI notes(16126);
    OnUpdateNotes(notes);
    set(1, 16126, notes.Enabled);
    set(1, 16059, true);
    for (int id : {16253, 16255, 16048, 16076, 16123}) {
        // 16076 has no rule of its own here and is asked about as 16048.
        TCmdUI ui(id == 16076 ? 16048 : id);
        OnUpdateDrawingCommand(ui);
        set(1, id, id == 16048 || id == 16076 ? DrawingType == 2 || DrawingType == 3 : ui.Enabled);
    }
    bar->update();
    return 0;
}

// Runs the item refresh first, then enables the buttons of folder 3 for the HTML or PDF pane,
// provided that its items are present and the pane is chosen.
qintptr TDrawViewWnd::OnUpdateCommandBarAll() {
    if (!frame_ || !frame_->BigButtons())
        return 0;
    OnUpdateCommandBarItems();
    CGfxOutBarCtrl *bar = frame_->CommandBar();
    const bool tree = TreeMode;
    if (frame_->HtmlItemsPresent && frame_->HtmlPaneChosen) {
        for (int id : {16093, 16095, 16206, 16174, 16192, 16163})
            bar->SetItemEnabled(3, id, true);
        // 16207 is offered in tree mode only, for either pane.
        bar->SetItemEnabled(3, 16207, tree);
    }
    if (frame_->PdfItemsPresent && frame_->PdfPaneChosen) {
        for (int id : {16094, 16099, 16098, 16096, 16164, 16149, 16035, 16037, 16020})
            bar->SetItemEnabled(3, id, true);
        bar->SetItemEnabled(3, 16207, tree);
    }
    bar->update();
    return 0;
}

void TDrawViewWnd::OnPrintScreen() {
    Calls.append({QStringLiteral("OnPrintScreen"), 0});
    PrintScreen(this, rect());
}

void TDrawViewWnd::OnSelectRegion() {
    Calls.append({QStringLiteral("OnSelectRegion"), 0});
    listCommands_->OnSelectRegion();
}

void TDrawViewWnd::OnSetStartupDefault() {
    Calls.append({QStringLiteral("OnSetStartupDefault"), 0});
    // The navigation is told whether the current item is an assembly, and the status text below
    // tests the same flag, so the message matches the case.
    navigation_->OnSetStartupDefault(CurrentIsAssembly);
    // The command changes nothing on screen: the status bar says what it did.
    if (frame_)
        frame_->ShowStatus(!CurrentIsAssembly ? QStringLiteral("Only an assembly can be the startup default")
                           : TreeMode         ? QStringLiteral("The current top level is the startup default")
                                      : QStringLiteral("The current assembly is the startup default"));
}

void TDrawViewWnd::OnResetDefault() {
    Calls.append({QStringLiteral("OnResetDefault"), 0});
    navigation_->OnResetStartupDefault();
    if (frame_)
        frame_->ShowStatus(TreeMode ? QStringLiteral("The startup default top level is reset")
                                    : QStringLiteral("The startup default assembly is reset"));
}

void TDrawViewWnd::OnPrecedingAssembly() {
    Calls.append({QStringLiteral("OnPrecedingAssembly"), 0});
    navigation_->OnPrecedingAssembly();
}

void TDrawViewWnd::OnNextAssembly() {
    Calls.append({QStringLiteral("OnNextAssembly"), 0});
    navigation_->OnNextAssembly();
}

void TDrawViewWnd::OnChildren() {
    Calls.append({QStringLiteral("OnChildren"), 0});
    navigation_->OnChildren();
}

void TDrawViewWnd::OnParents() {
    Calls.append({QStringLiteral("OnParents"), 0});
    navigation_->OnParents();
}

void TDrawViewWnd::OnTopLevels() {
    Calls.append({QStringLiteral("OnTopLevels"), 0});
    navigation_->OnTopLevels();
}

void TDrawViewWnd::OnTreeDown() {
    Calls.append({QStringLiteral("OnTreeDown"), 0});
    // An empty key means there is nothing to open a tree for. Tree mode opens the structure window
    // with 52, the classic mode with 50.
    if (!navigation_->TreeCommandKey(true).isEmpty())
        OpenTreeStructure(this, TreeMode ? 52 : 50);
}

void TDrawViewWnd::OnTreeUp() {
    Calls.append({QStringLiteral("OnTreeUp"), 0});
    // An empty key stands for the item on view; a row's menu passes the part's key instead.
    OpenTreeUp({});
}

// The moves of a row's menu speak of the row's part, not of the item shown. They run after the menu's
// click has ended, as the frame's commands do: the parts list may be filled anew by what they show.
bool TDrawViewWnd::RunMoveOnPart(int id, const QString &partKey, bool posted) {
    if (id != 16228 && id != 16223 && id != 16150 && id != 16250)
        return false;
    if (posted) {
        QMetaObject::invokeMethod(
            this,
            [v = QPointer<TDrawViewWnd>(this), id, partKey] {
                if (v)
                    v->RunMoveOnPart(id, partKey, false);
            },
            Qt::QueuedConnection);
        return true;
    }
    switch (id) {
    case 16228:
        OpenTreeUp(partKey);
        break;
    case 16223:
        navigation_->OnTopLevels(partKey);
        break;
    case 16150:
        navigation_->OnParents(partKey);
        break;
    // Only 16250 can arrive here, as the check at the top lets four ids through and three have
    // their own case.
    default:
        navigation_->OnWhere(partKey);
        break;
    }
    return true;
}

// Tree Up of the item on view, or of a parts-list row's part (its menu).
void TDrawViewWnd::OpenTreeUp(const QString &partKey) {
    const QString key = navigation_->TreeCommandKey(false, partKey);
    // Without a key the command does nothing.
    if (!key.isEmpty())
        OpenTreeStructure(this, 51, key);
}

void TDrawViewWnd::OnBackToTopLevel() {
    Calls.append({QStringLiteral("OnBackToTopLevel"), 0});
    navigation_->OnBackToTopLevel();
}

void TDrawViewWnd::OnWhere() {
    Calls.append({QStringLiteral("OnWhere"), 0});
    navigation_->OnWhere();
}

void TDrawViewWnd::OnWhereNext() {
    Calls.append({QStringLiteral("OnWhereNext"), 0});
    navigation_->OnWhereNext();
}

void TDrawViewWnd::OnWherePrior() {
    Calls.append({QStringLiteral("OnWherePrior"), 0});
    navigation_->OnWherePrior();
}

// Move/Stack: back to the item shown before.
void TDrawViewWnd::OnStack() {
    Calls.append({QStringLiteral("OnStack"), 0});
    PopItemStack();
}

void TDrawViewWnd::OnListRevisions() {
    Calls.append({QStringLiteral("OnListRevisions"), 0});
    listCommands_->OnListRevisions();
}

void TDrawViewWnd::OnViewPartsInList() {
    Calls.append({QStringLiteral("OnViewPartsInList"), 0});
    listCommands_->OnViewPartsInShoppingList();
}

void TDrawViewWnd::OnViewPartsType() {
    Calls.append({QStringLiteral("OnViewPartsType"), 0});
    listCommands_->OnViewPartsType();
}

void TDrawViewWnd::OnViewManufacturerPartsType() {
    Calls.append({QStringLiteral("OnViewManufacturerPartsType"), 0});
    listCommands_->OnViewManufacturerPartsType();
}

void TDrawViewWnd::OnPartsTypes() {
    Calls.append({QStringLiteral("OnPartsTypes"), 0});
    listCommands_->OnDefinePartsTypes();
}

void TDrawViewWnd::OnListEmail() {
    Calls.append({QStringLiteral("OnListEmail"), 0});
    listCommands_->OnShoppingListEmail();
}

void TDrawViewWnd::OnListRepair() {
    Calls.append({QStringLiteral("OnListRepair"), 0});
    listCommands_->OnShoppingListRepair();
}

void TDrawViewWnd::OnListReplace() {
    Calls.append({QStringLiteral("OnListReplace"), 0});
    listCommands_->OnShoppingListReplace();
}

void TDrawViewWnd::OnBatchPrint() {
    Calls.append({QStringLiteral("OnBatchPrint"), 0});
    listCommands_->OnShoppingListBatchPrint();
}

void TDrawViewWnd::OnEamInterface() {
    Calls.append({QStringLiteral("OnEamInterface"), 0});
    // The pane's top left corner is passed in screen coordinates, as the list commands do not know
    // this widget.
    listCommands_->OnEamInterface(mapToGlobal(QPoint(0, 0)));
}

void TDrawViewWnd::OnCustomizePartsList() {
    Calls.append({QStringLiteral("OnCustomizePartsList"), 0});
    // Without a frame, or with a pane of another kind, the pointer is null and the command has no
    // effect.
    if (auto *pane = frame_ ? qobject_cast<TViewPartList *>(frame_->GetPartListPane()) : nullptr)
        pane->CustomizeColumns();
}

// No restriction; a part chosen in the report comes back to the frame as UM_NAVIGATE.
void TDrawViewWnd::OnPartsFilter() {
    Calls.append({QStringLiteral("OnPartsFilter"), 0});
    ::Service<ViewerDialogs>::Get().PartsFilter(frame_ ? static_cast<QWidget *>(frame_) : window());
}

void TDrawViewWnd::OnSaveFileAs() {
    Calls.append({QStringLiteral("OnSaveFileAs"), 0});
    SaveDrawingAs(this, DrawingType, DrawingLoaded, LevelImage(2));
}

void TDrawViewWnd::OnUpdateTreeDown(TCmdUI &ui) {
    // The machine's whole tree is not offered over a server catalogue.
    if (TreeMode && TabSseSse1 && TabSseSse1->IsSqlTable())
        ui.Enable(false);
    else
        EnableUnlessDisabled(ui);
}

void TDrawViewWnd::OnUpdateTreeUp(TCmdUI &ui) {
    EnableUnlessDisabled(ui);
}

void TDrawViewWnd::OnUpdateWhereNext(TCmdUI &ui) {
    // The menu and the command bar ask the same navigation method, but the bar adds the condition
    // of classic mode.
    ui.Enable(!DisabledCommands.contains(ui.Id) && navigation_->OnUpdateWhereNext());
}

void TDrawViewWnd::OnUpdateWherePrior(TCmdUI &ui) {
    ui.Enable(!DisabledCommands.contains(ui.Id) && navigation_->OnUpdateWherePrior());
}

void TDrawViewWnd::OnUpdateListRevisions(TCmdUI &ui) {
    ApplyListRule(ui);
}

void TDrawViewWnd::OnUpdateViewPartsInList(TCmdUI &ui) {
    ApplyListRule(ui);
}

void TDrawViewWnd::OnUpdateViewPartsType(TCmdUI &ui) {
    ApplyListRule(ui);
}

void TDrawViewWnd::OnUpdateViewManufacturerPartsType(TCmdUI &ui) {
    ApplyListRule(ui);
}

void TDrawViewWnd::OnUpdateListEmail(TCmdUI &ui) {
    ApplyListRule(ui);
}

void TDrawViewWnd::OnUpdateRepairReplace(TCmdUI &ui) {
    ApplyListRule(ui);
}

void TDrawViewWnd::OnUpdateEamInterface(TCmdUI &ui) {
    ApplyListRule(ui);
}

void TDrawViewWnd::OnUpdateSaveFileAs(TCmdUI &ui) {
    // Saving needs a loaded drawing of type 0 or 1; the loaded flag is tested too because the type
    // alone does not show that there is a drawing.
    ui.Enable(!DisabledCommands.contains(ui.Id) && DrawingLoaded && (DrawingType == 0 || DrawingType == 1));
}

// The list commands' own rules: enabled state and, for the display toggles, the check mark.
void TDrawViewWnd::ApplyListRule(TCmdUI &ui) {
    // Both conditions have to hold: a command on the disabled list stays off even when the list
    // commands would allow it.
    ui.Enable(!DisabledCommands.contains(ui.Id) && listCommands_->IsEnabled(ui.Id));
    // For other ids no check state is set, so they remain plain commands without a check box.
    if (ui.Id == TListCommands::CmdViewPartsInList || ui.Id == TListCommands::CmdViewPartsType ||
        ui.Id == TListCommands::CmdViewManufPartsType)
        ui.SetCheck(listCommands_->IsChecked(ui.Id) ? 1 : 0);
}
