/*
 * Builds the viewer's main window, routes its commands and keeps its layout between runs. The
 * constructor runs OnCreateClient, which nests the drawing pane, the parts list and the optional
 * tree and service panes in splitters, and then OnCreate, which adds menus, bars and saved sizes
 * and needs those panes. A command from a menu, a toolbar or the command bar reaches OnCommand,
 * which asks UpdateCommand for its state and then tries the document, the drawing pane and the
 * frame in turn. ViewMode, from 1 to 5, says how the splitters share the room. OnClose writes the
 * state back to the profile.
 */
#include "viewer/draw_view_frame.h"

#include "data/catalogue.h"
#include "data/lookups.h"
#include "data/translation.h"
#include "drawing/side/scroll_panes.h"
#include "platform/app_globals.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/running_work.h"
#include "util/load_text.h"
#include "util/screen_size.h"
#include "util/window_layout.h"
#include "viewer/assembly_tree.h"
#include "viewer/command_bar.h"
#include "viewer/command_icons.h"
#include "viewer/draw_view_wnd.h"
#include "viewer/html_pane.h"
#include "viewer/list_commands.h"
#include "viewer/panes.h"
#include "viewer/part_list.h"
#include "viewer/part_list_link.h"
#include "viewer/pdf_pane.h"
#include "viewer/splitters.h"
#include "viewer/viewer_host.h"
#include "viewer/viewer_resources.h"

#include "util/widgets/grid.h"
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>

#include <algorithm>

// Set at the end of OnCreateClient, once the panes exist. The destructor clears it only if it
// still points to the frame being destroyed, so a newer frame keeps its place.
TDrawViewFrame *ViewerFrame = nullptr;
QMainWindow *ViewerActiveFrame = nullptr;
// The folder to which the item position of the next bar notification belongs. OnBarNotify changes
// it on notification 5 and reads it on notification 1.
int CurrentBarFolder = 0;

namespace {

// The profile section of the view mode and the splitter sizes, read by ReadPaneSizes and written
// by SavePaneSizes.
const QString TD = QStringLiteral("TD");

int TD_Get(const char *key, int def) {
    return ProfileGetInt(TD, QLatin1String(key), def);
}

void TD_Write(const char *key, int value) {
    ProfileWriteInt(TD, QLatin1String(key), value);
}

// Command-bar folders: text, the button commands with their picture index, per navigation mode.
struct BarButton {
    int Command;
    // Index into the folder's pictures, independent of the button's place in the list: the third
    // entry of ShopButtons uses picture 4.
    int Image;
};

const QList<BarButton> NavigationClassic = {{16191, 0},  {16160, 1},  {16132, 2},  {16204, 3},  {16016, 4},
                                            {16150, 5},  {16227, 6},  {16228, 7},  {16252, 8},  {16250, 9},
                                            {16251, 10}, {16058, 11}, {16055, 12}, {16201, 13}, {16031, 14},
                                            {16013, 15}, {33100, 16}};
const QList<BarButton> NavigationTopLevels = {{16191, 0},  {16225, 1},  {16224, 2},  {16016, 4},
                                              {16227, 6},  {16150, 16}, {16226, 17}, {16058, 11},
                                              {16055, 12}, {16201, 13}, {16031, 14}, {16013, 15}};
const QList<BarButton> GeneralButtons = {{16253, 0},  {16255, 1},  {16056, 2},  {16075, 3},  {16203, 4},
                                         {16151, 5},  {16012, 6},  {16126, 7},  {16196, 8},  {16048, 9},
                                         {16076, 10}, {16123, 11}, {16111, 12}, {16059, 13}, {16078, 14}};
const QList<BarButton> ShopButtons = {{16180, 0}, {16177, 1}, {16179, 4}, {16021, 2},
                                      {16003, 5}, {16006, 6}, {16004, 7}, {16005, 8}};
const QList<BarButton> HtmlButtons = {{16137, 0}, {16091, 1}, {16093, 2}, {16095, 3}, {16206, 4}, {16174, 5},
                                      {16192, 6}, {16163, 7}, {16019, 8}, {16242, 9}, {16207, 10}};
const QList<BarButton> PdfButtons = {{16138, 0}, {16094, 1}, {16099, 2},  {16098, 3},
                                     {16096, 4}, {16164, 5}, {16149, 6},  {16035, 7},
                                     {16037, 8}, {16020, 9}, {16246, 10}, {16207, 11}};

// The pictures of a folder by picture index.
QList<QIcon> FolderImages(const QList<BarButton> &buttons) {
    // The list is sized by the highest picture index, not by the number of buttons.
    // NavigationTopLevels has 12 buttons but reaches index 17, so it gets 18 slots, and the unused
    // ones stay empty icons.
    int count = 0;
    for (const BarButton &b : buttons)
        count = std::max(count, b.Image + 1);
    QList<QIcon> images(count);
    for (const BarButton &b : buttons)
        images[b.Image] = CommandIcon(b.Command);
    return images;
}

// Splits a long button text into two lines at the blank nearest its middle.
QString WrapButtonText(const QString &text) {
    // For example, "Parts List Only" has 15 characters and its middle is 7. The blanks at 5 and 10
    // lie 2 and 3 away, so the break replaces the one at 5. Of two equally near blanks the first
    // wins.
    if (text.size() <= 13)
        return text;
    int best = -1;
    for (int i = 0; i < text.size(); ++i)
        if (text[i] == QLatin1Char(' ') &&
            (best < 0 || std::abs(i - text.size() / 2) < std::abs(best - text.size() / 2)))
            best = i;
    // A long single word has no place to break and stays on one line.
    if (best < 0)
        return text;
    QString wrapped = text;
    wrapped[best] = QLatin1Char('\n');
    return wrapped;
}

} // namespace

TDrawViewFrame::TDrawViewFrame(bool topLevels, QWidget *parent) : QMainWindow(parent) {
    // Qt deletes the frame itself after an accepted close, so it must be created with new, and
    // pointers to it must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("PelmoraViewWindow"));
    // Set before OnCreateClient, because the pane layout, the toolbar numbers and the profile keys
    // all depend on it.
    HasTreeSplitter = topLevels ? 1 : 0;
    serviceManuals_ = ViewerServiceManualsEnabled();

    // Placement "TF"; a first start fills most of the screen.
    WindowLayout layout;
    if (RestoreWindowLayout(layout, QStringLiteral("TF"))) {
        // The geometry is set before the maximized state, so that leaving the maximized state has
        // a normal size to return to.
        setGeometry(layout.geometry);
        if (layout.maximized)
            setWindowState(Qt::WindowMaximized);
    } else {
        // Without a usable screen size 1280 by 960 is assumed, which gives a window of 1152 by
        // 864.
        const QSize screen = ScreenSize.isValid() && !ScreenSize.isEmpty() ? ScreenSize : QSize(1280, 960);
        resize(screen.width() * 9 / 10, screen.height() * 9 / 10);
    }

    // OnCreate uses the drawing pane and the splitters, so it runs only when OnCreateClient has
    // succeeded.
    created_ = OnCreateClient() && OnCreate();
}

TDrawViewFrame::~TDrawViewFrame() {
    // The filter sits on the application object, which may already be gone when the frame is
    // destroyed.
    if (qApp && inputWatch_)
        qApp->removeEventFilter(inputWatch_);
    // A frame destroyed without a close event still has its state saved here; after a normal close
    // closed_ keeps it from being written twice.
    if (!closed_)
        OnClose();
    if (ViewerFrame == this)
        ViewerFrame = nullptr;
    if (ViewerActiveFrame == this)
        ViewerActiveFrame = nullptr;
}

// Serves both as a section, for the binary toolbar state, and as a key in section "T", for the
// mark that a state was saved. Frames with and without the tree keep separate states.
QString TDrawViewFrame::BarStateName() const {
    return HasTreeSplitter ? QStringLiteral("T.452.02.2") : QStringLiteral("T.452.02.1");
}

bool TDrawViewFrame::HasDictionary() const {
    return CatalogueTableFlags.Has(CatDict);
}

// Before the central widget exists or has been laid out its width is no use, so the frame's own
// size stands in.
QSize TDrawViewFrame::ClientSize() const {
    if (QWidget *c = centralWidget(); c && c->width() > 0)
        return c->size();
    return size();
}

// ---- building the panes

bool TDrawViewFrame::OnCreateClient() {
    const QSize client = ClientSize();
    const int halfW = client.width() / 2, halfH = client.height() / 2;
    Q_UNUSED(halfW);
    Q_UNUSED(halfH);

    // The touch-screen metrics of "FMENU" and "FSCR" are not applied (the desktop's own scale rules).
    ScrollBarWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // Option "HP" is nonzero while the tree is hidden; OnToggleTreePane keeps the option and this
    // flag in step.
    TreePaneShown = HasTreeSplitter && ViewerOption("HP") == 0 ? 1 : 0;
    stacked_ = ViewerOption("SC") != 0;
    scrollPanes_ = ViewerOption("USB") != 0;
    bigButtons_ = ViewerOption("Z14") != 0;

    const bool pdfViewer = ::Service<ViewerHost>::Get().PdfViewerAvailable();
    // Without a PDF viewer the stored choice is ignored, so that CreatePanes does not build a pane
    // that cannot show anything.
    PdfPaneChosen = pdfViewer ? ProfileGetInt(QStringLiteral("VWS"), QStringLiteral("PDF"), 0) : 0;
    if (serviceManuals_) {
        HtmlPaneChosen = ProfileGetInt(QStringLiteral("VWS"), QStringLiteral("HTML"), 1);
        // With service manuals on, at least one kind of pane has to be chosen, because CreatePanes
        // will make a cell for it. HTML is the fallback.
        if (!PdfPaneChosen && !HtmlPaneChosen)
            HtmlPaneChosen = 1;
    } else {
        HtmlPaneChosen = 0;
    }

    if (bigButtons_) {
        // In this layout the main splitter becomes the left cell of an outer one, and the command
        // bar takes the right cell in place of the toolbars.
        OuterSplitter = new TThinSplitterWnd(this);
        OuterSplitter->setObjectName(QStringLiteral("OuterSplitter"));
        if (!OuterSplitter->CreateStatic(1, 2))
            return false;
        setCentralWidget(OuterSplitter);
        CreateCommandBar();
    }
    // Made without a parent: a splitter adopts a child widget as its next pane.
    MainSplitter = new TMainSplitterWnd;
    MainSplitter->setObjectName(QStringLiteral("MainSplitter"));
    MainSplitter->OwnerFrame = this;
    // Stacked puts the drawing above the list side in two rows; otherwise they stand side by side
    // in two columns.
    if (!MainSplitter->CreateStatic(stacked_ ? 2 : 1, stacked_ ? 1 : 2))
        return false;
    // Unless a width was saved, the bar is left 130 pixels: on a screen 1280 wide the main
    // splitter starts with 1150.
    if (bigButtons_)
        OuterSplitter->CreateView(0, 0, MainSplitter, TD_Get("SFPL", ScreenSize.width() - 130));
    else
        setCentralWidget(MainSplitter);
    if (!CreatePanes(MainSplitter))
        return false;
    ViewerFrame = this;
    return true;
}

// The drawing pane is made first, because the document, the scroll panes and the tree all take it.
// The cells filled here are the ones the pane getters look up, so a change of position must be
// made in both places.
bool TDrawViewFrame::CreatePanes(QWidget *) {
    const QSize client = ClientSize();
    drawingPane_ = new TDrawViewWnd(this, HasTreeSplitter != 0);
    // The document runs its handlers on this pane, so it has to know it before the first command
    // or update.
    doc_.SetDrawingPane(drawingPane_);
    const int drawingSize = stacked_ ? client.height() / 2 : client.width() / 2;
    if (scrollPanes_) {
        // Two nested splitters frame the drawing: the outer one has the vertical scroll pane at
        // its right, and the inner one, in its left cell, has the drawing above the horizontal
        // scroll pane.
        ScrollOuterSplitter = new TPartTreeSplitter;
        ScrollOuterSplitter->setObjectName(QStringLiteral("ScrollOuterSplitter"));
        ScrollInnerSplitter = new TPartTreeSplitter;
        ScrollInnerSplitter->setObjectName(QStringLiteral("ScrollInnerSplitter"));
        if (!ScrollOuterSplitter->CreateStatic(1, 2) || !ScrollInnerSplitter->CreateStatic(2, 1))
            return false;
        MainSplitter->CreateView(0, 0, ScrollOuterSplitter, drawingSize);
        ScrollOuterSplitter->CreateView(0, 0, ScrollInnerSplitter, client.width());
        ScrollInnerSplitter->CreateView(0, 0, drawingPane_, client.height());
        auto *vertical = new TScrollSidePane(drawingPane_, Qt::Vertical);
        vertical->setObjectName(QStringLiteral("CVScrollView"));
        auto *horizontal = new TScrollSidePane(drawingPane_, Qt::Horizontal);
        horizontal->setObjectName(QStringLiteral("CHScrollView"));
        ScrollOuterSplitter->CreateView(0, 1, vertical, 50);
        ScrollInnerSplitter->CreateView(1, 0, horizontal, 50);
    } else {
        MainSplitter->CreateView(0, 0, drawingPane_, drawingSize);
    }

    // One reader is made for the single service cell; PDF goes first when it is chosen.
    const auto servicePane = [this] {
        return PdfPaneChosen ? static_cast<QWidget *>(new TServiceReader) : new TServiceHtml;
    };
    auto *partList = new TViewPartList(this);
    const int row = stacked_ ? 1 : 0, col = stacked_ ? 0 : 1;
    QWidget *listSide = partList;
    if (HasTreeSplitter) {
        TreeSplitter = new TPartTreeSplitter;
        TreeSplitter->setObjectName(QStringLiteral("TreeSplitter"));
        // Along this splitter the parts list is cell 0, the tree cell 1 and the service pane, if
        // there is one, cell 2. It runs down the window when the main splitter runs across, and
        // the other way round.
        const int n = serviceManuals_ ? 3 : 2;
        if (!TreeSplitter->CreateStatic(stacked_ ? 1 : n, stacked_ ? n : 1))
            return false;
        TreeSplitter->CreateView(0, 0, partList, stacked_ ? client.width() / 2 : client.height() / 2);
        const int r1 = stacked_ ? 0 : 1, c1 = stacked_ ? 1 : 0;
        TreeSplitter->CreateView(r1, c1, new TTreeView(drawingPane_ ? drawingPane_->NavLink() : nullptr));
        if (serviceManuals_)
            TreeSplitter->CreateView(stacked_ ? 0 : 2, stacked_ ? 2 : 0, servicePane());
        listSide = TreeSplitter;
    } else if (serviceManuals_) {
        // Without a tree, the parts list and the service pane share a splitter of two cells. With
        // no service manuals either, the parts list goes straight into the main splitter.
        ServiceSplitter = new TPartTreeSplitter;
        ServiceSplitter->setObjectName(QStringLiteral("ServiceSplitter"));
        ServiceSplitter->OwnerFrame = this;
        if (!ServiceSplitter->CreateStatic(stacked_ ? 1 : 2, stacked_ ? 2 : 1))
            return false;
        ServiceSplitter->CreateView(0, 0, partList, stacked_ ? client.width() : client.height() / 2);
        ServiceSplitter->CreateView(stacked_ ? 0 : 1, stacked_ ? 1 : 0, servicePane());
        listSide = ServiceSplitter;
    }
    return MainSplitter->CreateView(row, col, listSide);
}

void TDrawViewFrame::CreateCommandBar() {
    commandBar_ = new CGfxOutBarCtrl;
    OuterSplitter->CreateView(0, 1, commandBar_);
    commandBar_->SetOwner(this);
    commandBar_->SetAnimationTickCount(20);
    // These three take the folder places 0 to 2. UpdateServiceBars relies on that: the service
    // folder it adds and removes is the one at place 3.
    AddBarFolder(45087);
    AddBarFolder(45049);
    AddBarFolder(45145);
    commandBar_->SetSelFolder(0);
}

int TDrawViewFrame::AddBarFolder(int textId) {
    // The count before adding is the new folder's index. It must fit BarCommands, or a click in
    // the folder could not be turned into a command.
    const int folder = commandBar_->GetFolderCount();
    if (folder >= int(BarCommands.size()))
        return -1;
    commandBar_->AddFolder(LoadText(textId), folder);
    const int mode = NavigationMode();
    const QList<BarButton> *buttons = nullptr;
    int toolbar = 0;
    switch (textId) {
    case 45087:
        buttons = HasTreeSplitter ? &NavigationTopLevels : &NavigationClassic;
        toolbar = HasTreeSplitter ? 288 : 292;
        break;
    case 45049:
        buttons = &GeneralButtons;
        toolbar = HasTreeSplitter ? 327 : 289;
        break;
    case 45145:
        buttons = &ShopButtons;
        toolbar = 353;
        break;
    case 45180:
        buttons = &HtmlButtons;
        toolbar = 367;
        break;
    default:
        buttons = &PdfButtons;
        toolbar = 366;
        break;
    }
    commandBar_->SetFolderImageList(folder, FolderImages(*buttons), CGfxOutBarCtrl::LargeImages);
    // Zero marks a place without a command; OnBarNotify does nothing for it.
    BarCommands[folder].fill(0);
    int position = 0;
    for (const BarButton &b : *buttons) {
        const bool shown = ::Service<ViewerHost>::Get().IsButtonShown(mode, toolbar, b.Command);
        // A hidden button takes no place and the next one moves up, so the item positions and
        // BarCommands stay in step. If the second of three buttons is hidden, the third gets
        // position 1.
        if (!shown || position >= int(BarCommands[folder].size()))
            continue;
        commandBar_->InsertItem(folder, position, WrapButtonText(CommandButtonText(b.Command)), b.Image,
                                b.Command);
        BarCommands[folder][position++] = b.Command;
    }
    if (textId == 45180 || textId == 45182)
        update();
    return folder;
}

// Gives the full list for a folder, hidden buttons included, unlike BarCommands, which holds what
// was really inserted. A text number that is not named here gives the PDF list.
QList<int> TDrawViewFrame::BarFolderCommands(int textId, bool topLevels) {
    const QList<BarButton> &buttons = textId == 45087 ? (topLevels ? NavigationTopLevels : NavigationClassic)
                                      : textId == 45049 ? GeneralButtons
                                      : textId == 45145 ? ShopButtons
                                      : textId == 45180 ? HtmlButtons
                                                        : PdfButtons;
    QList<int> commands;
    for (const BarButton &b : buttons)
        commands << b.Command;
    return commands;
}

// A folder or position outside the table gives 0, the same answer as an empty place.
int TDrawViewFrame::BarCommand(int folder, int position) const {
    if (folder < 0 || folder >= int(BarCommands.size()) || position < 0 ||
        position >= int(BarCommands[0].size()))
        return 0;
    return BarCommands[folder][position];
}

qintptr TDrawViewFrame::OnBarNotify(quintptr wParam, qintptr lParam) {
    switch (wParam) {
    case 1: {
        const int command = BarCommand(CurrentBarFolder, int(lParam));
        // Queued, so that the bar has finished its own click handling first: the command may close
        // the window or remove the very folder that was clicked.
        if (command)
            QMetaObject::invokeMethod(
                this, [this, command] { OnCommand(command); }, Qt::QueuedConnection);
        return 1;
    }
    case 5:
        CurrentBarFolder = int(lParam);
        return 1;
    default:
        return 0;
    }
}

// ---- menus and bars

void TDrawViewFrame::BuildMenuBar() {
    QMenuBar *bar = menuBar();
    ::Service<ViewerHost>::Get().BuildMenu(MenuId(), bar);
    // A copy taken before anything is removed, so places 4 and 7 still mean the menus as BuildMenu
    // ordered them.
    const QList<QAction *> popups = bar->actions();
    if (popups.size() > 4)
        popups[4]->setText(ViewerShoppingListAlias());
    if (popups.size() > 7 && popups[7]->menu()) {
        for (QAction *a : popups[7]->menu()->actions())
            if (a->data().toInt() == 16219)
                a->setText(LoadText(45183).replace(QLatin1String("%s"), ViewerShoppingListAlias()));
    }
    // Searches the menus directly on the bar, not their submenus. The action lists are copies, so
    // removing while walking through them does no harm.
    const auto remove = [bar](int id) {
        for (QAction *top : bar->actions())
            if (QMenu *menu = top->menu())
                for (QAction *a : menu->actions())
                    if (!a->isSeparator() && a->data().toInt() == id) {
                        menu->removeAction(a);
                        // Taking an action out of a menu does not delete it, so it is deleted
                        // separately, once control is back in the event loop.
                        a->deleteLater();
                    }
    };
    // With the command bar the toolbars are not created, so the popup in which the switch of
    // ShopAnnotBar is looked for has no use.
    if (bigButtons_ && popups.size() > 7) {
        bar->removeAction(popups[7]);
    }
    if (ViewerOption("EWM") == 0) {
        remove(16182);
        remove(16183);
    }
    for (int id : {16260, 16259, 16258, 16261, 16181, 33091, 33094})
        remove(id);
    if (HasDictionary())
        ::Service<ViewerHost>::Get().AppendExtraItems(146, bar, MenuId());
    if (serviceManuals_)
        ::Service<ViewerHost>::Get().AppendExtraItems(147, bar, MenuId());
    // Done after the extra items are appended, so that they are in the menus when the texts are
    // translated.
    if (TranslationState.TranslationActive)
        ::Service<ViewerHost>::Get().TranslateMenu(bar);
    for (QAction *top : bar->actions())
        if (QMenu *menu = top->menu())
            connect(menu, &QMenu::aboutToShow, this, [this, menu] { UpdateActions(menu->actions()); });
    // The signal arrives for each item chosen in a menu of the bar. The command number travels in
    // the action's data, and OnCommand refuses 0, the value of an action without one.
    connect(bar, &QMenuBar::triggered, this, [this](QAction *a) { OnCommand(a->data().toInt()); });
}

// Clears the bar first, so it can be filled again with another resource, as LoadServiceToolbar
// does for PDF and HTML. In the list read from the resource, 0 stands for a separator.
void TDrawViewFrame::FillToolbar(QToolBar *bar, int resource) {
    bar->clear();
    QList<int> commands;
    ReadViewerToolbar(resource, commands);
    for (int id : commands) {
        if (id == 0) {
            bar->addSeparator();
        } else if (id == 33026) {
            // The language grid's place.
        } else {
            QAction *action = NewCommandAction(id, bar);
            action->setToolTip(CommandButtonText(id));
            bar->addAction(action);
            // Sends the button's tooltip events through the frame's eventFilter, which can replace
            // the text set above by a translated one.
            if (QWidget *tool = bar->widgetForAction(action))
                tool->installEventFilter(this);
        }
    }
}

bool TDrawViewFrame::OnToolTipText(int command, QString &tip) {
    return TranslatedToolTip(command, tip);
}

bool TDrawViewFrame::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::ToolTip)
        if (auto *tool = qobject_cast<QToolButton *>(watched); tool && tool->defaultAction())
            if (OnToolTipText(tool->defaultAction()->data().toInt(), toolTip_)) {
                QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), toolTip_, tool);
                return true;
            }
    return QMainWindow::eventFilter(watched, event);
}

QToolBar *TDrawViewFrame::CreateToolbar(int resource, const QString &name) {
    auto *bar = new QToolBar(this);
    // saveState and restoreState recognise toolbars by their object names, so changing a name
    // loses its saved position.
    bar->setObjectName(name);
    bar->setIconSize(QSize(24, 24));
    FillToolbar(bar, resource);
    connect(bar, &QToolBar::actionTriggered, this, [this](QAction *a) { OnCommand(a->data().toInt()); });
    return bar;
}

// The buttons are hidden, not removed, by the host's setting for this toolbar and navigation mode.
// Separators carry no number and are left alone; 16260 is hidden whatever the setting says.
void TDrawViewFrame::HideButtons(QToolBar *bar, int toolbarId) {
    for (QAction *a : bar->actions()) {
        const int id = a->data().toInt();
        if (id == 0)
            continue;
        const bool shown =
            id != 16260 && ::Service<ViewerHost>::Get().IsButtonShown(NavigationMode(), toolbarId, id);
        a->setVisible(shown);
    }
}

bool TDrawViewFrame::OnCreate() {
    BuildMenuBar();
    if (!bigButtons_) {
        NavigationBar = CreateToolbar(HasTreeSplitter ? 288 : 292, QStringLiteral("NavigationBar"));
        GeneralBar = CreateToolbar(HasTreeSplitter ? 327 : 289, QStringLiteral("GeneralBar"));
        ShopAnnotBar = CreateToolbar(353, QStringLiteral("ShopAnnotBar"));
        ServiceBar = CreateToolbar(366, QStringLiteral("ServiceBar"));
        // Only the bar itself is needed at this point; LoadServiceToolbar fills it later with the
        // buttons of the right kind.
        ServiceBar->clear();
        NavigationBar->setWindowTitle(LoadText(45181));
        GeneralBar->setWindowTitle(LoadText(45179));
        ShopAnnotBar->setWindowTitle(LoadText(45183).replace(QLatin1String("%s"), ViewerShoppingListAlias()));
    }
    filterState_ = new QLabel(this);
    statusBar()->addPermanentWidget(filterState_);
    // Stays hidden until ShowFilterState gets a text that is not empty.
    filterState_->hide();
    LanguageBar = new TLanguageBar(this);
    FillToolbar(LanguageBar, 383);
    LanguageBar->setWindowTitle(LoadText(16120));
    connect(LanguageBar, &QToolBar::actionTriggered, this,
            [this](QAction *a) { OnCommand(a->data().toInt()); });
    LanguageBar->setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea);

    // OnClose writes this mark. Without it the bars get their starting places at the left, top and
    // right; with it they all start at the top, and the saved state then moves them.
    const bool saved = ProfileGetInt(QStringLiteral("T"), BarStateName(), 0) == 1;
    if (!bigButtons_) {
        if (saved) {
            addToolBar(Qt::TopToolBarArea, NavigationBar);
            addToolBar(Qt::TopToolBarArea, GeneralBar);
            addToolBar(Qt::TopToolBarArea, ShopAnnotBar);
        } else {
            addToolBar(Qt::LeftToolBarArea, GeneralBar);
            addToolBar(Qt::TopToolBarArea, NavigationBar);
            addToolBar(Qt::RightToolBarArea, ShopAnnotBar);
        }
    }
    // The break gives the language bar a row of its own below the others.
    addToolBarBreak(Qt::TopToolBarArea);
    addToolBar(Qt::TopToolBarArea, LanguageBar);

    UpdateServiceBars(0);
    if (HasDictionary())
        SetupLanguageGrid(0);
    else
        LanguageBar->hide();

    if (!bigButtons_) {
        HideButtons(NavigationBar, HasTreeSplitter ? 288 : 292);
        HideButtons(GeneralBar, HasTreeSplitter ? 327 : 289);
        HideButtons(ShopAnnotBar, 353);
        // Besides filling the bar, this call restores the saved toolbar state if that is still
        // pending, so all bars must have been added before. The restore may show the service bar,
        // hence the hide that follows.
        LoadServiceToolbar("PDF");
        ServiceBar->hide();
    }

    drawingPane_->setFocus();
    // Forces the pending layout now, because ReadPaneSizes takes its default sizes from the client
    // area.
    if (layout())
        layout()->activate();
    ReadPaneSizes();
    // A window opens with the drawing alone or split. A stored mode 3, 4 or 5 becomes 2, so the
    // drawing is in view at the start.
    if (ViewMode != 1)
        ViewMode = 2;
    ApplyViewMode(ViewMode);
    ViewerActiveFrame = this;

    // The user's clicks and keys anywhere in the window may change what the rules answer (a row chosen
    // in the parts list, a tree node, a tool of the drawing).
    inputWatch_ = new InputWatch(this);
    // Set on the application to see the input of all widgets; InputWatch itself picks out those
    // that belong to this frame.
    qApp->installEventFilter(inputWatch_);
    return true;
}

// Kind 1 installs the PDF items, kind 2 the HTML items, and other values leave neither. The two
// flags record what is installed, so asking again for the same kind changes nothing.
void TDrawViewFrame::UpdateServiceBars(int kind) {
    QMenuBar *bar = menuBar();
    const auto removePdf = [&] {
        ::Service<ViewerHost>::Get().RemovePaneItems(155, bar);
        // Only a fourth folder can be the service one; the first three belong to CreateCommandBar
        // and must stay.
        if (bigButtons_ && commandBar_->GetFolderCount() > 3) {
            commandBar_->RemoveFolder(3);
            commandBar_->SetSelFolder(0);
        }
        PdfItemsPresent = 0;
    };
    const auto removeHtml = [&] {
        ::Service<ViewerHost>::Get().RemovePaneItems(209, bar);
        if (bigButtons_ && commandBar_->GetFolderCount() > 3) {
            commandBar_->RemoveFolder(3);
            commandBar_->SetSelFolder(0);
        }
        HtmlItemsPresent = 0;
    };
    const auto install = [&](bool pdf) {
        ::Service<ViewerHost>::Get().AppendExtraItems(pdf ? 155 : 209, bar, MenuId());
        if (bigButtons_) {
            AddBarFolder(pdf ? 45182 : 45180);
        } else {
            LoadServiceToolbar(pdf ? "PDF" : "HTML");
            OnToggleServiceBar();
        }
        (pdf ? PdfItemsPresent : HtmlItemsPresent) = 1;
    };
    bool changed = false;
    // The other kind is removed before the new one is installed. In the opposite order, with the
    // command bar, both folders would be there at once and the one at place 3 would be the old one
    // just by luck of order.
    if (kind == 1) {
        if (HtmlItemsPresent)
            removeHtml(), changed = true;
        if (!PdfItemsPresent)
            install(true), changed = true;
    } else if (kind == 2) {
        if (PdfItemsPresent)
            removePdf(), changed = true;
        if (!HtmlItemsPresent)
            install(false), changed = true;
    } else {
        if (PdfItemsPresent)
            removePdf(), changed = true;
        if (HtmlItemsPresent)
            removeHtml(), changed = true;
    }
    // When nothing changed, the toolbar and the stored choice of pane are left as they are.
    if (!changed)
        return;
    // With no service pane in use the bar goes back to the PDF buttons and is hidden, so it does
    // not keep the commands of the pane just closed.
    if (!PdfItemsPresent && !HtmlItemsPresent && !bigButtons_) {
        LoadServiceToolbar("PDF");
        ServiceBar->hide();
    }
    ProfileWriteInt(QStringLiteral("VWS"), QStringLiteral("PDF"), PdfPaneChosen);
    ProfileWriteInt(QStringLiteral("VWS"), QStringLiteral("HTML"), HtmlPaneChosen);
}

// A kind other than "PDF" gives the HTML toolbar. With the command bar there is no ServiceBar and
// the call does nothing.
void TDrawViewFrame::LoadServiceToolbar(const char *kind) {
    if (!ServiceBar)
        return;
    const bool pdf = qstrcmp(kind, "PDF") == 0;
    const int id = pdf ? 366 : 367;
    FillToolbar(ServiceBar, id);
    ServiceBar->setWindowTitle(LoadText(pdf ? 45184 : 45052));
    HideButtons(ServiceBar, id);
    const bool saved = ProfileGetInt(QStringLiteral("T"), BarStateName(), 0) == 1;
    if (saved) {
        // The saved state is applied at most once, on the first load. A later change between PDF
        // and HTML must not move bars the user has rearranged since.
        if (RestoreBarStatePending) {
            addToolBar(Qt::TopToolBarArea, ServiceBar);
            RestoreBarState();
        }
    } else if (toolBarArea(ServiceBar) != Qt::BottomToolBarArea) {
        addToolBar(Qt::BottomToolBarArea, ServiceBar);
    }
    // Restoring the state can bring the language bar back, which has nothing to show without the
    // dictionary.
    if (!HasDictionary())
        LanguageBar->hide();
    RestoreBarStatePending = 0;
}

void TDrawViewFrame::ShowStatus(const QString &text) {
    // The message disappears after 15 seconds, or earlier if another one replaces it.
    statusBar()->showMessage(text, 15000);
}

QString TDrawViewFrame::StatusText() const {
    return statusBar() ? statusBar()->currentMessage() : QString();
}

void TDrawViewFrame::ShowFilterState(const QString &text) {
    if (!filterState_)
        return;
    filterState_->setText(text);
    // An empty text means no filter to report, and the label then takes no room in the status bar.
    filterState_->setVisible(!text.isEmpty());
}

QString TDrawViewFrame::FilterStateText() const {
    return filterState_ ? filterState_->text() : QString();
}

void TDrawViewFrame::SetupLanguageGrid(int reason) {
    const int screenWidth = ScreenSize.isValid() && ScreenSize.width() > 0 ? ScreenSize.width() : 1280;
    // Reason 8 keeps the grid that is there and only fills its columns again; with another reason
    // a new one is created first.
    if (reason != 8)
        LanguageBar->CreateGrid(screenWidth - 45);
    TSpread *grid = LanguageBar->Grid();
    const int chosen = std::max(0, ProfileGetInt(QStringLiteral("LFM"), QStringLiteral("NBL"), 0));
    const QList<int> &languages = DataLanguages();
    // The bar shown through Options > Language Bar carries at least one language, never an empty grid.
    const int columns = std::max(chosen, languages.isEmpty() ? 0 : 1);
    grid->SetMaxCols(0);
    int column = 0;
    for (int i = 0; i < languages.size() && column < columns; ++i) {
        // A language switched off takes no column, so columns and language numbers can differ.
        // With languages 0, 1 and 2 and number 1 off, language 2 stands in column 2, while its
        // width is still stored under "CW2".
        if (ProfileGetInt(QStringLiteral("LFM"), QStringLiteral("LG%1").arg(i), 1) == 0)
            continue;
        ++column;
        // Three languages on a screen 1280 wide give a default of 1280 / 2 = 640 pixels each; a
        // single one gets 1235.
        grid->SetMaxCols(column);
        // With a single language there is nothing to divide: the column takes the grid's width.
        const int def = languages.size() > 1 ? screenWidth / int(languages.size() - 1) : screenWidth - 45;
        grid->SetColWidthInPixels(column,
                                  ProfileGetInt(QStringLiteral("CWLT"), QStringLiteral("CW%1").arg(i), def));
        // The language's name until the drawing view puts the current assembly's description there.
        ViewerHost &host = ::Service<ViewerHost>::Get();
        grid->SetData(column, 0, host.LanguageName(i));
        LanguageBar->SetHeadingLook(column, host.LanguageFont(i), host.LanguageColour(i));
    }
    // With no language chosen the one column is still built, so the bar has something to show if
    // the user turns it on.
    if (chosen == 0)
        LanguageBar->hide();
}

// ---- view modes and pane sizes

void TDrawViewFrame::ReadPaneSizes() {
    // Overwrites ViewMode as well as the sizes. A caller that wants to keep the current mode must
    // save it first, as showEvent does.
    const QSize client = ClientSize();
    const int W = client.width(), H = client.height();
    if (bigButtons_) {
        // The command bar keeps its room also when the frame is narrower than the screen.
        const int width = TD_Get("SFPL", ScreenSize.width() - 130);
        // For a saved width of 1150 in a frame only 1000 wide the first column gets 870, which
        // leaves the bar its 130 pixels.
        OuterSplitter->SetColumnInfo(0, std::min(width, W - 130), 0);
        OuterSplitter->RecalcLayout();
    }
    // The two orientations have their own keys, because a width saved side by side would be wrong
    // as a height when stacked. The mode also has separate keys for frames with the tree.
    if (!stacked_) {
        ViewMode = TD_Get(HasTreeSplitter ? "VMNTL" : "VM", 2);
        MainSplitSize = TD_Get("VPP", W / 2);
        TreeSplitSize = TD_Get("VT", H / 2);
        ServiceSplitSize = HasTreeSplitter ? H : TD_Get("VPDF", H / 2);
    } else {
        ViewMode = TD_Get(HasTreeSplitter ? "HMNTL" : "HM", 2);
        MainSplitSize = TD_Get("HP", H / 2);
        TreeSplitSize = TD_Get("HT", W / 2);
        ServiceSplitSize = HasTreeSplitter ? W : TD_Get("HPDF", W / 2);
    }
}

void TDrawViewFrame::SavePaneSizes() {
    int cur = 0, min = 0;
    if (bigButtons_ && OuterSplitter->GetColumnInfo(0, cur, min))
        TD_Write("SFPL", cur);
    TD_Write(stacked_ ? (HasTreeSplitter ? "HMNTL" : "HM") : (HasTreeSplitter ? "VMNTL" : "VM"), ViewMode);
    // The sizes are taken from the split view alone. In the other modes some pane is squeezed to
    // nothing, and saving that would lose the division the user had set.
    if (ViewMode != 2)
        return;
    // The splitters on the list side run across the main one, so when stacked their first cell is
    // a column, otherwise a row.
    const auto first = [this](TStaticSplitter *s) {
        int c = 0, m = 0;
        if (stacked_)
            s->GetColumnInfo(0, c, m);
        else
            s->GetRowInfo(0, c, m);
        return c;
    };
    int c = 0, m = 0;
    if (stacked_)
        MainSplitter->GetRowInfo(0, c, m);
    else
        MainSplitter->GetColumnInfo(0, c, m);
    MainSplitSize = c;
    TD_Write(stacked_ ? "HP" : "VPP", c);
    if (TreePaneShown && TreeSplitter) {
        TreeSplitSize = first(TreeSplitter);
        TD_Write(stacked_ ? "HT" : "VT", TreeSplitSize);
    }
    // While the service pane is closed the parts list fills the whole splitter, and that length
    // must not replace the saved division.
    if (!HasTreeSplitter && ServiceSplitter && ServicePaneOpen) {
        ServiceSplitSize = first(ServiceSplitter);
        TD_Write(stacked_ ? "HPDF" : "VPDF", ServiceSplitSize);
    }
}

void TDrawViewFrame::RecalcListSide() {
    MainSplitter->RecalcLayout();
    if (TreePaneShown && TreeSplitter)
        TreeSplitter->RecalcLayout();
    if (!HasTreeSplitter && ServiceSplitter)
        ServiceSplitter->RecalcLayout();
}

void TDrawViewFrame::RefreshCommandBar() {
    if (bigButtons_ && drawingPane_)
        SendAppMessage(drawingPane_, WM_NCRBUTTONDBLCLK, 0, 0);
}

namespace {

// Sets the first or second cell along a splitter: columns side by side, rows stacked.
void SetCell(TStaticSplitter *s, bool stacked, int i, int size) {
    if (!s)
        return;
    // The splitter's own row count decides the direction, so one helper serves both the main
    // splitter and those running across it. A splitter that was not created is skipped.
    if (s->Rows() > 1)
        s->SetRowInfo(i, size, 0);
    else
        s->SetColumnInfo(i, size, 0);
    Q_UNUSED(stacked);
}

// The length along which the splitter divides its cells: the width for columns, the height for
// rows, and 0 if there is no splitter.
int Extent(const TStaticSplitter *s) {
    if (!s)
        return 0;
    return s->orientation() == Qt::Horizontal ? s->contentsRect().width() : s->contentsRect().height();
}

} // namespace

void TDrawViewFrame::OnViewDrawingOnly() {
    // Must come before any cell is changed: it is the last chance to read the division of the
    // split view. The mode being left is stored too.
    if (ViewMode != 1)
        SavePaneSizes();
    const int full = Extent(MainSplitter);
    SetCell(MainSplitter, stacked_, 0, std::max(full, 1));
    SetCell(MainSplitter, stacked_, 1, 0);
    if (scrollPanes_) {
        // The scroll panes shrink to nothing and the drawing gets the rest. With a main splitter
        // 1000 wide and a scroll bar of 17, that is 1000 - 17 - 16 = 967.
        ScrollOuterSplitter->SetColumnInfo(
            0, std::max(1, MainSplitter->contentsRect().width() - ScrollBarWidth - 16), 0);
        ScrollOuterSplitter->SetColumnInfo(1, 0, 0);
        ScrollInnerSplitter->SetRowInfo(
            0, std::max(1, MainSplitter->contentsRect().height() - ScrollBarWidth - 10), 0);
        ScrollInnerSplitter->SetRowInfo(1, 0, 0);
        ScrollOuterSplitter->RecalcLayout();
        ScrollInnerSplitter->RecalcLayout();
    }
    RecalcListSide();
    ViewMode = 1;
    RefreshCommandBar();
}

void TDrawViewFrame::OnSplitView() {
    // Coming from another mode, this stores just that mode; MainSplitSize and TreeSplitSize still
    // hold the last split division, which is applied below.
    if (ViewMode != 2)
        SavePaneSizes();
    const int W = MainSplitter->contentsRect().width(), H = MainSplitter->contentsRect().height();
    SetCell(MainSplitter, stacked_, 0, MainSplitSize);
    SetCell(MainSplitter, stacked_, 1, 0);
    if (scrollPanes_) {
        if (!stacked_) {
            ScrollOuterSplitter->SetColumnInfo(0, std::max(1, MainSplitSize - ScrollBarWidth - 12), 0);
            ScrollInnerSplitter->SetRowInfo(0, std::max(1, H - ScrollBarWidth - 10), 0);
        } else {
            ScrollOuterSplitter->SetColumnInfo(0, std::max(1, W - ScrollBarWidth - 10), 0);
            ScrollInnerSplitter->SetRowInfo(0, std::max(1, MainSplitSize - ScrollBarWidth - 12), 0);
        }
        ScrollOuterSplitter->RecalcLayout();
        ScrollInnerSplitter->RecalcLayout();
    }
    // The length of the list-side splitters, which run across the main one.
    const int across = stacked_ ? W : H;
    if (TreePaneShown && TreeSplitter) {
        SetCell(TreeSplitter, stacked_, 0, TreeSplitSize);
        if (!ServicePaneOpen)
            SetCell(TreeSplitter, stacked_, 1, across);
    }
    // With the service pane closed the parts list is given the full length, otherwise its saved
    // share.
    if (!HasTreeSplitter && ServiceSplitter)
        SetCell(ServiceSplitter, stacked_, 0, ServicePaneOpen ? ServiceSplitSize : across);
    RecalcListSide();
    ViewMode = 2;
    RefreshCommandBar();
}

void TDrawViewFrame::OnViewPartsListOnly() {
    if (ViewMode != 3)
        SavePaneSizes();
    // Only the drawing's cell is closed; the division inside the list side stays as it is.
    SetCell(MainSplitter, stacked_, 0, 0);
    RecalcListSide();
    ViewMode = 3;
    RefreshCommandBar();
}

// Leaves only the service pane in view: the drawing is closed, and so are the cells before the
// service pane on the list side, one with ServiceSplitter and two with TreeSplitter.
void TDrawViewFrame::EnterFullScreen(int mode) {
    if (ViewMode != mode)
        SavePaneSizes();
    SetCell(MainSplitter, stacked_, 0, 0);
    if (!HasTreeSplitter && ServiceSplitter) {
        SetCell(ServiceSplitter, stacked_, 0, 0);
        SetCell(ServiceSplitter, stacked_, 1, Extent(ServiceSplitter));
        ServiceSplitter->RecalcLayout();
    } else if (TreeSplitter) {
        SetCell(TreeSplitter, stacked_, 0, 0);
        SetCell(TreeSplitter, stacked_, 1, 0);
        TreeSplitter->RecalcLayout();
    }
    MainSplitter->RecalcLayout();
    ViewMode = mode;
}

void TDrawViewFrame::OnViewPdfFullScreen() {
    if (ViewMode != 4) {
        EnterFullScreen(4);
        return;
    }
    // The same command leads back. From the split view, entering stored mode 2 in the profile
    // before ViewMode became 4, and this read brings that 2 back together with the sizes.
    ReadPaneSizes();
    if (ViewMode >= 1 && ViewMode <= 3)
        ApplyViewMode(ViewMode);
}

void TDrawViewFrame::OnViewHtmlFullScreen() {
    if (ViewMode != 5) {
        EnterFullScreen(5);
    } else {
        ReadPaneSizes();
        if (ViewMode >= 1 && ViewMode <= 3)
            ApplyViewMode(ViewMode);
    }
    RefreshCommandBar();
}

void TDrawViewFrame::ApplyViewMode(int mode) {
    // The mode operations compare with the current mode; force the layout to be set again.
    const int saved = mode;
    // Each case sets ViewMode to its target first. The operation then sees no change of mode and
    // skips SavePaneSizes, which would otherwise store sizes of a layout not yet applied.
    switch (mode) {
    case 1:
        ViewMode = 1;
        OnViewDrawingOnly();
        break;
    case 3:
        ViewMode = 3;
        OnViewPartsListOnly();
        break;
    default:
        ViewMode = 2;
        OnSplitView();
        break;
    }
    Q_UNUSED(saved);
}

void TDrawViewFrame::showEvent(QShowEvent *event) {
    QMainWindow::showEvent(event);
    UpdateToolbarsSoon();
    if (!shownOnce_) {
        shownOnce_ = true;
        // The real client size is known once the window is shown.
        QTimer::singleShot(0, this, [this] {
            // ReadPaneSizes replaces ViewMode by the stored one, so the mode in force is kept
            // aside. A full-screen mode falls back to the split view here.
            const int mode = ViewMode;
            ReadPaneSizes();
            ApplyViewMode(mode >= 1 && mode <= 3 ? mode : 2);
        });
    }
}

// ---- commands

bool TDrawViewFrame::OnFrameCommand(int id) {
    // The last stop of a command, after the document and the drawing pane. False tells OnCommand
    // that nobody handled it.
    switch (id) {
    case 16075:
        OnViewDrawingOnly();
        return true;
    case 16203:
        OnSplitView();
        return true;
    case 16151:
        OnViewPartsListOnly();
        return true;
    case 16246:
        OnViewPdfFullScreen();
        return true;
    case 16242:
        OnViewHtmlFullScreen();
        return true;
    case 16216:
        ToggleBar(NavigationBar);
        return true;
    case 16214:
        ToggleBar(GeneralBar);
        return true;
    case 16219:
        ToggleBar(ShopAnnotBar);
        return true;
    case 16220:
    case 16221:
        OnToggleServiceBar();
        return true;
    case 16120:
        ToggleBar(LanguageBar);
        ForceServiceBar = 0;
        return true;
    case 16210:
        OnToggleSync();
        return true;
    case 16200:
        OnToggleTreePane();
        return true;
    default:
        return false;
    }
}

bool TDrawViewFrame::OnUpdateFrameCommand(TCmdUI &ui) {
    // A bar that was not created, as with the command bar, disables its command; the check mark
    // follows what is visible now.
    const auto checkBar = [&](QToolBar *bar) {
        ui.Enable(bar != nullptr);
        ui.SetCheck(bar && bar->isVisible() ? 1 : 0);
    };
    switch (ui.Id) {
    case 16075:
    case 16203:
    case 16151:
        // The command of the current mode is disabled. In split view 16203 is off and the other
        // two are on; in the full-screen modes 4 and 5 all three are on, so each is a way out.
        ui.Enable(ViewMode != (ui.Id == 16075 ? 1 : ui.Id == 16203 ? 2 : 3));
        return true;
    case 16246:
        ui.SetCheck(ViewMode == 4 ? 1 : 0);
        return true;
    case 16242:
        ui.SetCheck(ViewMode == 5 ? 1 : 0);
        return true;
    case 16216:
        checkBar(NavigationBar);
        return true;
    case 16214:
        checkBar(GeneralBar);
        return true;
    case 16219:
        checkBar(ShopAnnotBar);
        return true;
    case 16220:
    case 16221:
        checkBar(ServiceBar);
        return true;
    case 16120:
        if (HasDictionary())
            checkBar(LanguageBar);
        return true;
    case 16210:
        ui.SetCheck(ViewerOption("SY") != 0 ? 1 : 0);
        return true;
    case 16200:
        ui.SetCheck(ViewerOption("HP") == 0 ? 1 : 0);
        return true;
    default:
        return false;
    }
}

TCmdUI TDrawViewFrame::UpdateCommand(int id) {
    TCmdUI ui(id);
    // The route of a command: the drawing pane, the viewer document, the drawing document, the frame.
    if (id == 57607 || id == 33086)
        return ui;
    // The first rule that answers decides, so a rule in the document hides one for the same number
    // in the drawing pane or the frame.
    if (doc_.OnUpdate(ui))
        return ui;
    if (drawingPane_ && drawingPane_->OnUpdateDrawingCommand(ui))
        return ui;
    if (OnUpdateFrameCommand(ui))
        return ui;
    // A command without a rule is enabled when something handles it.
    ui.Enable(doc_.HasCommand(id) || TDrawViewWnd::IsDrawingCommand(id));
    return ui;
}

bool TDrawViewFrame::OnCommand(int id) {
    // The rule is asked again at the moment of running. The command bar calls this without regard
    // to the state, and a toolbar button may show an old one.
    if (id == 0 || !UpdateCommand(id).Enabled)
        return false;
    // A command may close the window.
    const QPointer<TDrawViewFrame> self(this);
    bool ran = true;
    // The test itself runs the command, so there is nothing left to do in its body.
    if (doc_.OnCommand(id)) {
    } else if (drawingPane_ && TDrawViewWnd::IsDrawingCommand(id)) {
        drawingPane_->OnDrawingCommand(id);
    } else {
        ran = OnFrameCommand(id);
    }
    // The pointer becomes null when the frame has been deleted, and closed_ covers a frame that is
    // closed but not yet deleted. In both cases the bars must not be touched.
    if (self && !closed_)
        UpdateToolbars();
    return ran;
}

void TDrawViewFrame::UpdateToolbars() {
    // Cleared first, so an update already queued finds nothing to do, and a request made during
    // this one is queued anew.
    toolbarsDue_ = false;
    for (QToolBar *bar :
         {NavigationBar, GeneralBar, ShopAnnotBar, ServiceBar, static_cast<QToolBar *>(LanguageBar)})
        if (bar && bar->isVisible())
            UpdateActions(bar->actions());
}

TDrawViewFrame::InputWatch::InputWatch(TDrawViewFrame *frame) : QObject(frame), frame_(frame) {}

bool TDrawViewFrame::InputWatch::eventFilter(QObject *watched, QEvent *event) {
    // False is returned on all paths: the watch only observes, and the event goes on to its
    // widget.
    if (event->type() != QEvent::MouseButtonRelease && event->type() != QEvent::KeyRelease)
        return false;
    // The frame's own widgets, its floating toolbars and its dialogs included.
    for (auto *w = qobject_cast<QWidget *>(watched); w; w = w->parentWidget())
        if (w == frame_) {
            // The widget has not handled the event yet. The queued update runs later, when the new
            // selection or state is in place.
            frame_->UpdateToolbarsSoon();
            break;
        }
    return false;
}

void TDrawViewFrame::UpdateToolbarsSoon() {
    // Requests made before the update runs are joined: a click that also activates the window asks
    // twice but updates the bars once.
    if (toolbarsDue_)
        return;
    toolbarsDue_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (toolbarsDue_ && !closed_)
                UpdateToolbars();
        },
        Qt::QueuedConnection);
}

void TDrawViewFrame::changeEvent(QEvent *event) {
    QMainWindow::changeEvent(event);
    // What other windows did while this one was behind them (a list opened, an option set).
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        UpdateToolbarsSoon();
}

void TDrawViewFrame::UpdateActions(const QList<QAction *> &actions) {
    for (QAction *a : actions) {
        const int id = a->data().toInt();
        // Separators, submenus and entries without a number have no command state to ask for.
        if (a->isSeparator() || id == 0 || a->menu())
            continue;
        const TCmdUI ui = UpdateCommand(id);
        a->setEnabled(ui.Enabled);
        // A negative value means that no rule set a check mark, and the action is not made
        // checkable.
        if (ui.Check >= 0) {
            a->setCheckable(true);
            a->setChecked(ui.Check != 0);
        }
    }
}

void TDrawViewFrame::ToggleBar(QToolBar *bar) {
    if (!bar)
        return;
    bar->setVisible(!bar->isVisible());
}

void TDrawViewFrame::OnToggleServiceBar() {
    if (!ServiceBar)
        return;
    // A forced call shows the bar even if it is already visible, where a plain toggle would hide
    // it. The force holds for one call.
    if (ForceServiceBar)
        ServiceBar->show();
    else
        ServiceBar->setVisible(!ServiceBar->isVisible());
    ForceServiceBar = 0;
}

void TDrawViewFrame::OnToggleSync() {
    const int on = ViewerOption("SY") == 0 ? 1 : 0;
    SetViewerOption("SY", on);
    // The message comes back to this frame's OnAppMessage, which posts it on to the drawing pane,
    // so the pane acts on it after this method has returned.
    if (!on)
        SendAppMessage(this, UM_SYNCITEM, 1, 0);
    else if (auto *list = dynamic_cast<PartListLink *>(GetPartListPane()))
        list->SendCurrentItemToView();
}

void TDrawViewFrame::OnToggleTreePane() {
    if (!TreeSplitter)
        return;
    const int across =
        stacked_ ? TreeSplitter->contentsRect().width() : TreeSplitter->contentsRect().height();
    // One of the two counts is 1, so the larger is the number of cells, 2 or 3.
    const int n = std::max(TreeSplitter->Rows(), TreeSplitter->Columns());
    if (ViewerOption("HP") == 0) {
        // Called while TreePaneShown is still set, so that in split view the present division is
        // kept in TreeSplitSize for when the tree is opened again.
        SavePaneSizes();
        SetCell(TreeSplitter, stacked_, 0, std::max(1, across));
        for (int i = 1; i < n; ++i)
            SetCell(TreeSplitter, stacked_, i, 0);
        TreeSplitter->RecalcLayout();
        SetViewerOption("HP", 1);
        drawingPane_->TreePaneVisible = false;
        TreePaneShown = 0;
    } else {
        SetCell(TreeSplitter, stacked_, 0, TreeSplitSize);
        // With a length of 900 and a saved first cell of 500 the tree gets 400. If the window has
        // become shorter than the saved size, it gets 0, not a negative size.
        SetCell(TreeSplitter, stacked_, 1, std::max(0, across - TreeSplitSize));
        if (n > 2)
            SetCell(TreeSplitter, stacked_, 2, 0);
        TreeSplitter->RecalcLayout();
        SetViewerOption("HP", 0);
        drawingPane_->TreePaneVisible = HasTreeSplitter != 0;
        TreePaneShown = HasTreeSplitter;
    }
}

// ---- pane getters

TDrawViewWnd *TDrawViewFrame::GetDrawingPane() const {
    return drawingPane_;
}

QWidget *TDrawViewFrame::GetPartListPane() const {
    // The parts list is the first cell of whichever splitter holds it, or the second cell of the
    // main splitter when it stands there alone.
    if (drawingPane_ && drawingPane_->TreeMode && TreeSplitter)
        return TreeSplitter->GetPane(0, 0);
    if (serviceManuals_ && ServiceSplitter)
        return ServiceSplitter->GetPane(0, 0);
    return stacked_ ? MainSplitter->GetPane(1, 0) : MainSplitter->GetPane(0, 1);
}

QWidget *TDrawViewFrame::GetTreePane() const {
    if (!HasTreeSplitter || !TreeSplitter)
        return nullptr;
    return stacked_ ? TreeSplitter->GetPane(0, 1) : TreeSplitter->GetPane(1, 0);
}

QWidget *TDrawViewFrame::GetPdfPane() const {
    if (!PdfPaneChosen)
        return nullptr;
    // The service pane is the second cell of ServiceSplitter in a frame without the tree, and the
    // third cell of TreeSplitter in one with it.
    if (!HasTreeSplitter)
        return ServiceSplitter ? (stacked_ ? ServiceSplitter->GetPane(0, 1) : ServiceSplitter->GetPane(1, 0))
                               : nullptr;
    return TreeSplitter ? (stacked_ ? TreeSplitter->GetPane(0, 2) : TreeSplitter->GetPane(2, 0)) : nullptr;
}

QWidget *TDrawViewFrame::GetHtmlPane() const {
    if (!HtmlPaneChosen)
        return nullptr;
    if (!HasTreeSplitter)
        return ServiceSplitter ? (stacked_ ? ServiceSplitter->GetPane(0, 1) : ServiceSplitter->GetPane(1, 0))
                               : nullptr;
    return TreeSplitter ? (stacked_ ? TreeSplitter->GetPane(0, 2) : TreeSplitter->GetPane(2, 0)) : nullptr;
}

QWidget *TDrawViewFrame::GetVScrollPane() const {
    // Null when option "USB" is off, because the scroll splitters are then not created.
    return ScrollOuterSplitter ? ScrollOuterSplitter->GetPane(0, 1) : nullptr;
}

QWidget *TDrawViewFrame::GetHScrollPane() const {
    return ScrollInnerSplitter ? ScrollInnerSplitter->GetPane(1, 0) : nullptr;
}

// ---- messages and closing

qintptr TDrawViewFrame::OnAppMessage(const AppMessageEvent &event) {
    switch (event.msg()) {
    case UM_NAVIGATE:
    case UM_SHOWPART:
    case UM_GOTOPART:
    case UM_ADDTOLIST:
    case UM_ADDSELECTED:
    case UM_RESETSTATE:
    case UM_SYNCITEM:
    case UM_DDEREQUEST:
    case UM_WRITELIST:
        // Posted on, not sent: a sender gets 0 back at once and never the drawing pane's own
        // answer.
        PostAppMessage(GetDrawingPane(), event.msg(), event.wParam(), event.lParam(), event.text());
        return 0;
    case UM_BARNOTIFY:
        return OnBarNotify(event.wParam(), event.lParam());
    default:
        return 0;
    }
}

void TDrawViewFrame::SaveBarState() {
    ProfileWriteBinary(BarStateName(), QStringLiteral("State"), saveState());
}

void TDrawViewFrame::RestoreBarState() {
    const QByteArray state = ProfileGetBinary(BarStateName(), QStringLiteral("State"));
    // Empty until a state has been saved for this layout; the bars then stay where they were
    // added.
    if (!state.isEmpty())
        restoreState(state);
}

void TDrawViewFrame::OnClose() {
    // Set before anything is saved, so that queued toolbar updates stop and neither the destructor
    // nor a second close event saves again.
    closed_ = true;
    if (drawingPane_)
        drawingPane_->CloseTextEditorWithView();
    // With the command bar just the language bar exists, and the saved arrangement of the toolbars
    // is left untouched.
    if (!bigButtons_)
        SaveBarState();
    ProfileWriteInt(QStringLiteral("T"), BarStateName(), 1);
    if (drawingPane_)
        ProfileWriteInt(QStringLiteral("RD"), QStringLiteral("VA"), drawingPane_->RedlineViewAll);
    if (HasDictionary() && LanguageBar && LanguageBar->Grid() && !DataLanguages().isEmpty()) {
        TSpread *grid = LanguageBar->Grid();
        int column = 0;
        // Walks through the languages just as SetupLanguageGrid does, skipping those switched off,
        // so that each column's width is stored under the language it shows.
        for (int i = 0; i < DataLanguages().size() && column < grid->GetMaxCols(); ++i) {
            if (ProfileGetInt(QStringLiteral("LFM"), QStringLiteral("LG%1").arg(i), 1) == 0)
                continue;
            ProfileWriteInt(QStringLiteral("CWLT"), QStringLiteral("CW%1").arg(i),
                            grid->GetColWidthInPixels(++column));
        }
    }
    SavePaneSizes();
    // The normal geometry is saved even when the window is maximized, so the next start can
    // restore both the size and the state.
    WindowLayout layout{normalGeometry(), isMaximized()};
    SaveWindowLayout(layout, QStringLiteral("TF"));
}

void TDrawViewFrame::closeEvent(QCloseEvent *event) {
    // Not under running work (a report's run pumps events under its progress window): the dialogs it
    // stands in are the viewer's children. The work stops, then the viewer closes.
    if (WorkRunning()) {
        event->ignore();
        // The later close() comes through this method again and then finds no running work.
        AfterRunningWork(this, [this] { close(); });
        return;
    }
    if (!closed_)
        OnClose();
    QMainWindow::closeEvent(event);
    if (MainFrameWnd) {
        MainFrameWnd->show();
        MainFrameWnd->raise();
    }
}
