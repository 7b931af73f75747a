/*
 * Runs the home window, which opens and closes the catalogue, starts the drawing view and carries
 * out commands. The constructor builds the window and posts UM_STARTUP; OnStartup then loads the
 * options, opens the catalogue and posts the requests given at the start. Menu entries and buttons
 * meet in OnCommand, while outside requests arrive as UM_DDEPUBLISH and pass through OnRequest.
 * The globals DatabaseOpen, DrawingViewMode and UpdateDialogOpen decide what is allowed at a given
 * moment. closeEvent releases everything in a fixed order, and the destructor does so only if no
 * close came first.
 */
#include "shell/main_frame.h"
#include "platform/running_work.h"
#include "platform/widgets/message_box_presenter.h"
#include "platform/widgets/modal_dialog.h"
#include "shell/list_fonts.h"
#include "shell/program_services.h"
#include "shell/subsystem_hooks.h"

#include "data/catalogue.h"
#include "data/db_table.h"
#include "data/lookups.h"
#include "data/tables/assy_part_table.h"
#include "data/tables/assy_table.h"
#include "data/tables/drawing_table.h"
#include "data/tables/interno_table.h"
#include "data/tables/part_table.h"
#include "data/translation.h"
#include "dialogs/index_of_parts_dlg.h"
#include "platform/app_globals.h"
#include "platform/ini_file.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/timers.h"
#include "shell/about_dlg.h"
#include "shell/customize_dlg.h"
#include "shell/databases_tree_dlg.h"
#include "shell/dde_server.h"
#include "shell/dialog_hooks.h"
#include "shell/directories_dlg.h"
#include "shell/home_artwork.h"
#include "shell/language_dlg.h"
#include "shell/list_fonts.h"
#include "shell/lock_timer.h"
#include "shell/menu_resource.h"
#include "shell/open_database.h"
#include "shell/options_dlg.h"
#include "shell/options_record.h"
#include "shell/shop_print_services.h"
#include "shell/view_customization.h"
#include "shell/viewer_app.h"
#include "shell/welcome_dlg.h"
#include "shopping/header_fields.h"
#include "textedit/text_edit_request.h"
#include "util/files.h"
#include "util/load_text.h"
#include "util/screen_size.h"
#include "util/viewer_link.h"
#include "util/widgets/closed_box_clicks.h"
#include "util/widgets/control_id.h"
#include "util/widgets/dialog_environment.h"
#include "util/widgets/status_window.h"
#include "util/window_layout.h"
#include "viewer/command_icons.h"
#include "viewer/service_topic.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImage>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QTimer>
#include <QUrl>

#include <algorithm>

QString InternalAlias;
QString InterfaceAlias;
QString HomeShoppingListAlias; // the catalogue's name for the shopping list

namespace {

QString FormatTitle() {
    QString title = LoadText(45075);
    // Only the first %s is replaced; a text without one becomes the title as it stands.
    const qsizetype at = title.indexOf(QLatin1String("%s"));
    if (at >= 0)
        title.replace(at, 2, AppTitle);
    return title;
}

QString FormatCount(QString text, int value) {
    const qsizetype at = text.indexOf(QLatin1String("%d"));
    if (at >= 0)
        text.replace(at, 2, QString::number(value));
    return text;
}

// A picture button with the catalogue's own pictures (up, down, disabled): the down picture while it is
// pressed, the disabled one while it is disabled, else the up picture, each drawn whole into the button.
// Without an up picture it is an ordinary button.
class PictureButton : public QPushButton {
public:
    using QPushButton::QPushButton;
    // A missing down or disabled picture falls back to the up picture.
    QPixmap up, down, disabled;

protected:
    void paintEvent(QPaintEvent *event) override {
        if (up.isNull()) {
            QPushButton::paintEvent(event);
            return;
        }
        const QPixmap &shown = isDown() && !down.isNull()           ? down
                               : !isEnabled() && !disabled.isNull() ? disabled
                                                                    : up;
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawPixmap(rect(), shown);
    }
};

} // namespace

CMainFrame::CMainFrame(QWidget *parent, bool startServer) : QMainWindow(parent) {
    setObjectName(QStringLiteral("Pelmora"));
    // First: the texts, dialogs and menus below already go through the program's services.
    m_services = std::make_unique<ProgramServices>(this);
    // The primary screen, or the whole desktop when it spans exactly two such screens.
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        // Only the widths are compared: a 1920 screen in a 3840 desktop takes the whole desktop,
        // while 1920 in 3200 keeps the primary screen.
        QSize size = screen->size();
        if (screen->virtualSize().width() == 2 * size.width())
            size = screen->virtualSize();
        ScreenSize = size;
    }
    WindowLayout layout;
    RestoreWindowLayout(layout, QString::fromLatin1(HomeLayoutCode));
    if (layout.geometry.isValid())
        setGeometry(layout.geometry);
    if (layout.maximized)
        setWindowState(Qt::WindowMaximized);

    // Opened ahead of the title and the menu, whose texts come from LoadText. OnUiLanguage keeps
    // the same order.
    OpenLanguageDb();
    // The close is queued ahead of the UM_STARTUP posted at the end. Once closeEvent has set
    // m_closing, OnAppMessage drops that message and no catalogue is opened.
    if (ProgramLockExists())
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection); // before the start-up
    SetHomeTitle();
    BuildMenu(true);

    // Each alias falls back to a text of the program when the INI file has no entry, and is cut to
    // 12, 12 and 48 characters.
    const QString ini = ProgramFilePath(IniFileName);
    InternalAlias =
        IniGetString(ini, QStringLiteral("Alias"), QStringLiteral("Internal"), LoadText(45056)).left(12);
    TInternoTable::InternalAlias = InternalAlias;
    InterfaceAlias =
        IniGetString(ini, QStringLiteral("Alias"), QStringLiteral("Interface"), LoadText(45055)).left(12);
    HomeShoppingListAlias =
        IniGetString(ini, QStringLiteral("Alias"), QStringLiteral("ShoppingList"), LoadText(45136)).left(48);

    // These are globals that outlive a window, so each new home window puts them back to their
    // starting values. A LastViewerMode of 1 stands for the plain view and 2 for the top levels,
    // as in OpenDrawingView.
    DatabaseOpen = false;
    DrawingViewMode = 0;
    ViewerTakesRequests = false;
    UpdateDialogOpen = false;
    DdeServerRunning = false;
    LastViewerMode = 1;
    MainFrameWnd = this;
    PartNumberMask = QString(47, QLatin1Char('X'));

    // The copy in the user's own configuration stands in for the one in the Windows folder.
    IniWriteString(IniFileName, QStringLiteral("Location"), QStringLiteral("Startup"), ProgramFolder);
    ProfileWriteString(QStringLiteral("Directories"), QStringLiteral("Pelmora Viewer"), ProgramFolder);

    m_dde = new TDdeServerWnd(this, this);
    // Started from the loop, so that its messages are not shown before the program runs.
    if (startServer)
        QMetaObject::invokeMethod(
            this, [this] { m_dde->Start(); }, Qt::QueuedConnection);

    const QString logo = ProgramFilePath(QStringLiteral("LOGOFULL.BMP"));
    if (QFileInfo::exists(logo)) {
        m_logo = new QImage(logo);
        // A picture that cannot be read is dropped at once, so a non-null m_logo means there is
        // something to draw and paintEvent otherwise paints the built-in logo.
        if (m_logo->isNull()) {
            delete m_logo;
            m_logo = nullptr;
        }
    }
    m_largeFonts = QFontMetrics(font()).height() > 18;
    // LoadPartsListFonts takes its default height from this, -14 instead of -11.
    LargeFonts = m_largeFonts;

    auto *central = new QWidget(this);
    setCentralWidget(central);
    const char *bases[4] = {"LOGOPAR", "LOGOTOP", "LOGOEXI", "LOGOTRE"};
    // Without the catalogue's own pictures, the viewer's command pictures of the same meaning.
    const int pictures[4] = {16204, 16223, 16078, 16013};
    const int tips[4] = {45003, 45185, 45042, 16013};
    for (int i = 0; i < 4; ++i) {
        auto *b = new PictureButton(central);
        SetControlId(b, kPictureButtons[i]);
        const QString base = QString::fromLatin1(bases[i]);
        b->up = QPixmap(ProgramFilePath(base + QStringLiteral("U.BMP")));
        b->down = QPixmap(ProgramFilePath(base + QStringLiteral("D.BMP")));
        b->disabled = QPixmap(ProgramFilePath(base + QStringLiteral("G.BMP")));
        // Without its own picture the button is painted as an ordinary one, so it needs an icon
        // and a tooltip. The tooltip is the last line of the text, the part after the final line
        // break.
        if (b->up.isNull()) {
            b->setIcon(CommandIcon(pictures[i]));
            b->setIconSize(QSize(48, 48));
            b->setToolTip(LoadText(tips[i]).section(QLatin1Char('\n'), -1));
        }
        b->setGeometry(10, 10 + 90 * i, 80, 80);
        m_picture[i] = b;
    }
    for (int i = 0; i < 3; ++i) {
        auto *b = new QPushButton(central);
        SetControlId(b, kPushButtons[i]);
        // Only the size is set here; resizeEvent places the buttons.
        b->resize(m_largeFonts ? 210 : 170, 30);
        m_push[i] = b;
    }
    // The window never gets narrower or lower than its buttons' places (resizeEvent): none leaves it and
    // the row of buttons never covers the pictures.
    const int span = m_largeFonts ? 670 : 490, last = (m_largeFonts ? 500 : 380) + m_push[0]->width();
    // The first width keeps the left button from starting below 0, the second keeps the right
    // button's end inside. With normal fonts that is the larger of 590 and 610, with large fonts
    // of 770 and 750. The height is 420: the pictures end at 360 and the row of buttons starts at
    // 370.
    central->setMinimumSize(std::max(span + 100, 2 * last - span), 10 + 90 * 4 + 50);
    SetButtonTexts();
    for (QPushButton *b : m_picture)
        connect(b, &QPushButton::clicked, this, [this, b] { OnCommand(ControlId(b)); });
    for (QPushButton *b : m_push)
        connect(b, &QPushButton::clicked, this, [this, b] { OnCommand(ControlId(b)); });
    // Disabled until OnStartup knows whether a catalogue is open.
    EnableMainControls(false);

    InstallSubsystemHooks();
    // A list that closes its box on a click leaves the user's next click, aimed at the box, on no window.
    ClosedBoxClicks::Install();

    // Sent with 0, which OnStartup takes as the full start; 1 and 2 only reopen the catalogue.
    PostAppMessage(this, UM_STARTUP, 0);
}

CMainFrame::~CMainFrame() {
    if (!m_closing) {
        // Destroyed without a close (tests): release what is held, silently.
        if (DatabaseOpen)
            CloseDatabase(this);
        DatabaseOpen = false;
        // m_options is freed with this object, so the global must not go on pointing at it. A
        // record that someone else has put there is left alone.
        if (Options == m_options.get())
            Options = nullptr;
    }
    delete m_logo;
    RemoveShopPrintServices();
    if (MainFrameWnd == this)
        MainFrameWnd = nullptr;
}

// Without a folder the title stands alone; with one, the version in brackets and the folder follow
// it.
void CMainFrame::SetHomeTitle(const QString &dataFolder) {
    QString title = FormatTitle();
    if (!dataFolder.isEmpty())
        title +=
            QStringLiteral(" (") + VersionText + QStringLiteral(")") + QStringLiteral(" : ") + dataFolder;
    setWindowTitle(title);
}

void CMainFrame::SetButtonTexts() {
    const int texts[3] = {45003, 45185, 45042};
    for (int i = 0; i < 3; ++i)
        m_push[i]->setText(LoadText(texts[i]));
}

// Called with true by the constructor and with false after a change of the interface language,
// when PruneMainMenu follows to remove entries from the fresh menu.
void CMainFrame::BuildMenu(bool afterCreate) {
    QMenuBar *bar = menuBar();
    LoadMenuResource(bar, 329);
    if (afterCreate) {
        if (ProfileGetInt(QStringLiteral("UD"), QStringLiteral("HDM"), 0) == 1)
            DeleteMenuCommand(bar, 16082);
        DeleteMenuCommand(bar, 33115);
        if (!TranslationState.LanguageChoiceAvailable)
            DeleteMenuCommand(bar, 33096);
    }
    if (TranslationState.TranslationActive)
        TranslateMenu(bar);
    for (QAction *top : bar->actions())
        if (QMenu *menu = top->menu()) {
            connect(menu, &QMenu::triggered, this, [this](QAction *a) { OnCommand(ActionCommand(a)); });
            // Worked out each time a menu opens, so code that changes DatabaseOpen or
            // DrawingViewMode need not touch these entries.
            connect(menu, &QMenu::aboutToShow, this, [this, bar] {
                // Update handlers.
                for (int id : {16205, 16244, 16248, 32928})
                    if (QAction *a = FindMenuCommand(bar, id))
                        a->setEnabled(DatabaseOpen);
                if (QAction *a = FindMenuCommand(bar, 33096))
                    a->setEnabled(DrawingViewMode == 0);
            });
        }
}

// Returns null for an id that is on neither row. EnableMainControls and paintEvent use the result
// unchecked, so the ids they name must stay in kPictureButtons or kPushButtons.
QPushButton *CMainFrame::Button(int id) const {
    for (QPushButton *b : m_picture)
        if (ControlId(b) == id)
            return b;
    for (QPushButton *b : m_push)
        if (ControlId(b) == id)
            return b;
    return nullptr;
}

// Runs after each opening or closing of the catalogue and also brings the menu into line with it,
// so a caller must set DatabaseOpen first.
void CMainFrame::EnableMainControls(bool enabled) {
    for (int id : {196, 197, 425, 426})
        Button(id)->setEnabled(enabled);
    // Button 374 leads to the databases tree, which is needed most when no catalogue is open, so
    // it is not disabled with the others. paintEvent has the last word on whether it shows.
    Button(374)->setEnabled(true);
    Button(374)->show();
    QMenuBar *bar = menuBar();
    const bool dictionary = DatabaseOpen && CatalogueTableFlags.Has(CatDict);
    QAction *language = FindMenuCommand(bar, 16121);
    // The entry exists only while the open catalogue has a dictionary. The test for an existing
    // one keeps repeated calls from adding a second; a new one goes just before entry 16205, in
    // whichever top menu holds that.
    if (dictionary && !language) {
        if (QAction *stats = FindMenuCommand(bar, 16205))
            for (QAction *top : bar->actions())
                if (QMenu *menu = top->menu(); menu && menu->actions().contains(stats)) {
                    auto *a = new QAction(LoadText(45065), menu);
                    a->setData(16121);
                    menu->insertAction(stats, a);
                }
    } else if (!dictionary && language) {
        DeleteMenuCommand(bar, 16121);
    }
    for (int id : {33117, 33116, 16129, 16184})
        DeleteMenuCommand(bar, id);
}

void CMainFrame::PruneMainMenu() {
    for (int id : {32945, 32968, 33115, 33114})
        DeleteMenuCommand(menuBar(), id);
    // Puts the dictionary entry back into a menu that has just been rebuilt.
    EnableMainControls(DatabaseOpen);
}

qintptr CMainFrame::OnAppMessage(const AppMessageEvent &event) {
    // Messages already queued can arrive after closeEvent has freed the options and the DDE
    // server, so this test comes before any dispatch.
    if (m_closing) // a closed home window takes no more messages
        return 0;
    switch (event.msg()) {
    case UM_STARTUP:
        OnStartup(event.wParam());
        return 0;
    case UM_DDEPUBLISH:
        OnRequest(event.wParam(), event.text());
        return 0;
    default:
        return MessageTarget::OnAppMessage(event);
    }
}

void CMainFrame::OnStartup(quintptr wParam) {
    // Posted by RunDatabasesTree after it closed the viewer: the catalogue is reopened and the
    // viewer returns in the mode it had last.
    if (wParam == 1) {
        if (ReopenDatabase())
            OpenDrawingView(LastViewerMode == 2, false);
        return;
    }
    if (wParam == 2) {
        ReopenDatabase();
        return;
    }
    m_options = std::make_unique<OptionsRecord>();
    Options = m_options.get();
    // Returning here leaves m_optionsLoaded false, so closeEvent does not write the unread
    // defaults over the stored options.
    if (!IsDaoEngineRegistered()) {
        ShowMessageBox(LoadText(49053).replace(QLatin1String("%s"), AppTitle), MB_OK | MB_ICONSTOP,
                       QStringLiteral(""));
        QTimer::singleShot(0, this, &QWidget::close);
        return;
    }
    m_optionsLoaded = true;
    if (CurrentUser.isEmpty())
        CurrentUser = QStringLiteral("VIEWER");
    LoadOptions(*m_options);
    ApplyOptionsToSubsystems(*m_options);
    PruneMainMenu();

    if (!BypassWelcome && !m_options->Z11) {
        TWelcomeDlg welcome;
        welcome.exec();
    }
    // A folder given at the start replaces the stored one and is made absolute against the program
    // folder. The annotation folder AD follows it unless AF is set.
    if (!StartDataFolder.isEmpty()) {
        QString folder = FromStoredPath(StartDataFolder);
        MakeAbsolutePath(folder, ProgramFolder);
        m_options->DD = folder;
        if (!m_options->AF)
            m_options->AD = folder;
    }
    // A relative folder is taken from the program folder, not from the current directory, so DATA
    // becomes DATA under ProgramFolder.
    if (QDir::isRelativePath(m_options->DD))
        m_options->DD = ProgramFolder + QLatin1Char('/') + m_options->DD;
    UseDgnFonts(m_options->DD);

    {
        // The block ends the status window before the controls are enabled and requests are
        // posted.
        ModalDialog<StatusWindow> status(this, true);
        status->Create();
        status->setWindowTitle(AppTitle);
        status->SetLine(0, LoadText(45106));
        status->SetLine(1, m_options->DD);
        {
            // The status window is painted before the catalogue opens.
            const RunningWork painting;
            PumpEvents(painting, QEventLoop::ExcludeUserInputEvents);
        }
        DatabaseOpen = OpenDatabase(this, status.get());
        if (DatabaseOpen)
            SetHomeTitle(m_options->DD);
    }
    EnableMainControls(DatabaseOpen);

    // Code 4 makes OnRequest publish CurrentUser, which has its final value by now.
    if (DdeServerRunning)
        PostAppMessage(this, UM_DDEPUBLISH, 4);
    for (QString &slot : StartRequests) {
        if (slot.isEmpty())
            continue;
        // The first character selects the request: 1 becomes code 10, 3 becomes 15 and 5 becomes
        // 12; others are dropped. For 1 and 3 commas turn into tabs, so "1TOP,123" is sent as code
        // 10 with "TOP", a tab and "123", and OnRequest then opens the top levels with "123".
        const QChar code = slot[0];
        slot = slot.mid(1);
        if (code == QLatin1Char('1') || code == QLatin1Char('3')) {
            slot.replace(QLatin1Char(','), QLatin1Char('\t'));
            PostAppMessage(this, UM_DDEPUBLISH, code == QLatin1Char('1') ? 10 : 15, 0, slot);
        } else if (code == QLatin1Char('5')) {
            PostAppMessage(this, UM_DDEPUBLISH, 12, 0, slot);
        }
    }
    if (!StartGeometry.isEmpty()) {
        const QChar letter = StartGeometry[0];
        const QString rest = StartGeometry.mid(1);
        // M ends as publication 15 and V as 16, by way of codes 25 and 26 in OnRequest.
        if (letter == QLatin1Char('M'))
            PostAppMessage(this, UM_DDEPUBLISH, 25, 0, rest);
        else if (letter == QLatin1Char('V'))
            PostAppMessage(this, UM_DDEPUBLISH, 26, 0, rest);
    }
}

void CMainFrame::OnRequest(quintptr code, const QString &text) {
    // Requests from the command line come through here too, so they also need the running server.
    if (!DdeServerRunning) {
        ShowMessageBox(LoadText(49014), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // Codes below 10 only publish values and leave a minimised window as it is.
    if (code >= 10 && isMinimized())
        showNormal();
    auto publish = [this](quintptr wParam, const QString &value) {
        if (m_dde)
            m_dde->OnPublish(unsigned(wParam), value);
    };
    auto viewerRequest = [&](unsigned msg, quintptr wParam, bool mayTop) {
        if (!DatabaseOpen)
            return;
        // "TOP" in any case, followed by a tab, asks for the top levels and is cut off before the
        // text is passed on. With a viewer already taking requests it is still cut off but does
        // not change the mode.
        const bool top = mayTop && text.size() >= 4 &&
                         text.left(3).compare(QLatin1String("TOP"), Qt::CaseInsensitive) == 0 &&
                         text[3] == QLatin1Char('\t');
        // A viewer that does not yet take requests is opened first; if OpenDrawingView refuses,
        // the request is dropped after its message box.
        if (!ViewerTakesRequests && !OpenDrawingView(top, true))
            return;
        PostAppMessage(PrimaryDrawWindow, msg, wParam, OutsideRequest, top ? text.mid(4) : text);
    };
    switch (code) {
    case 1:
        publish(0, text);
        break;
    case 2:
        publish(1, text);
        break;
    case 3:
        publish(2, text);
        break;
    case 4:
        publish(3, CurrentUser);
        break;
    case 10:
        viewerRequest(UM_NAVIGATE, 100, true);
        break;
    case 12:
        viewerRequest(UM_DDEREQUEST, 2, true);
        break;
    case 14:
        viewerRequest(UM_NAVIGATE, 102, true);
        break;
    case 15:
        viewerRequest(UM_NAVIGATE, 101, true);
        break;
    case 16:
    case 17:
        // Codes 16 and 17 go to a viewer that is already open and, unlike the navigation codes, do
        // not open one.
        if (DrawingViewMode != 0)
            PostAppMessage(PrimaryDrawWindow, UM_DDEREQUEST, code == 16 ? 0 : 1, OutsideRequest, text);
        break;
    case 18:
        // Brings the viewer forward if there is one, else the home window.
        if (DrawingViewMode != 0 && PrimaryDrawWindow) {
            if (auto *w = qobject_cast<QWidget *>(PrimaryDrawWindow.data())) {
                w->activateWindow();
                w->setFocus();
            }
        } else {
            raise();
            activateWindow();
        }
        break;
    case 20:
        // No "TOP" prefix is looked for, so the text goes on whole.
        viewerRequest(UM_NAVIGATE, 103, false);
        break;
    case 25:
        publish(15, text);
        break;
    case 26:
        publish(16, text);
        break;
    default:
        break;
    }
}

bool CMainFrame::OpenDrawingView(bool topLevels, bool fromRequest) {
    // Refused while a folder dialog is up, because the catalogue may be closed and reopened when
    // it ends.
    if (UpdateDialogOpen) {
        ShowMessageBox(LoadText(41014), MB_OK | MB_ICONSTOP, QStringLiteral(""));
        return false;
    }
    if (DrawingViewMode != 0) {
        ShowMessageBox(LoadText(41015), MB_OK | MB_ICONSTOP, QStringLiteral(""));
        return false;
    }
    if (DdeServerRunning)
        ViewerTakesRequests = true;
    // The mode and the flags are in place before createFrame, which takes no arguments.
    // LastViewerMode is kept apart so that OnStartup can bring back the same view after a reopen.
    DrawingViewMode = LastViewerMode = topLevels ? 2 : 1;
    DrawViewOpenFlags = {topLevels ? 1 : 0, 1, fromRequest ? 1 : 0};
    CDocTemplateList *templates = m_templates ? m_templates : theApp ? &theApp->DocTemplates() : nullptr;
    CDocTemplate *tpl = templates ? templates->byName(QStringLiteral("Draw View")) : nullptr;
    // Without a "Draw View" template the call still reports success: the state is set, but there
    // is no window.
    if (!tpl)
        return true;
    QWidget *frame = tpl->createFrame();
    if (!frame) {
        ShowMessageBox(LoadText(45247), MB_OK | MB_ICONSTOP, QStringLiteral("Document View Window"));
        return false;
    }
    ViewerView = frame;
    frame->show();
    return true;
}

// Options->DD must already name the folder to open. On failure the title loses its folder, the
// buttons that need a catalogue are disabled, and the result is false.
bool CMainFrame::ReopenDatabase() {
    {
        ModalDialog<StatusWindow> status(this, true);
        status->Create();
        status->setWindowTitle(AppTitle);
        status->SetLine(0, LoadText(45017));
        if (DatabaseOpen)
            CloseDatabase(this);
        status->SetLine(0, LoadText(45131));
        status->SetLine(1, Options ? Options->DD : QString());
        UseDgnFonts(Options ? Options->DD : QString());
        DatabaseOpen = OpenDatabase(this, status.get());
    }
    EnableMainControls(DatabaseOpen);
    SetHomeTitle(DatabaseOpen && Options ? Options->DD : QString());
    return DatabaseOpen;
}

void CMainFrame::OnCommand(int command) {
    // The commands refused while the viewer is open: after their box the user goes on in the viewer,
    // which the click on the home window had put behind it.
    static const QSet<int> refusedOverViewer = {196, 425, 16244, 197, 426, 16248, 16082, 16139, 16121, 33096};
    if (DrawingViewMode != 0 && ViewerView && refusedOverViewer.contains(command)) {
        RunCommand(command);
        // The message box runs an event loop in which the viewer can go, so it is tested again
        // here.
        if (ViewerView && ViewerView->isVisible()) {
            ViewerView->raise();
            ViewerView->activateWindow();
        }
        return;
    }
    RunCommand(command);
}

void CMainFrame::RunDatabasesTree(QWidget *owner) {
    if (!Options)
        return;
    // Keeps OpenDrawingView and OnDirectories from starting while the dialog is up.
    UpdateDialogOpen = true;
    // Remembered because the new folder is already in Options when the viewer is asked to close,
    // and has to be undone if it stays.
    const QString previousData = Options->DD, previousAnnot = Options->AD;
    bool ok = false;
    {
        ModalDialog<TDatabasesTreeDlg> dlg(owner);
        ok = dlg.exec() == QDialog::Accepted;
    }
    if (ok && !Options->AF)
        Options->AD = Options->DD;
    QDir::setCurrent(ProgramFolder);
    UpdateDialogOpen = false;
    if (ok && DrawingViewMode != 0 && ViewerView) {
        // No catalogue changes under an open viewer: it goes first, at once, and comes back on the new
        // one. A close left to the event loop would still find it there when the catalogue reopens.
        if (!ViewerView->close()) {
            // The viewer stayed (a memo kept it open): the open catalogue stays too.
            Options->DD = previousData;
            Options->AD = previousAnnot;
            return;
        }
        // Comes before the reopen is posted, since OpenDrawingView refuses as long as
        // DrawingViewMode is not 0.
        ViewerDestroyed();
        PostAppMessage(this, UM_STARTUP, 1);
    } else if (ok) {
        ReopenDatabase();
    }
}

// Button ids and menu ids of the same action share a case, so both behave alike. Other code is
// expected to enter through OnCommand, which also brings the viewer back to the front.
void CMainFrame::RunCommand(int command) {
    switch (command) {
    case 16078:
        close();
        break;
    case 196:
    case 425:
    case 16244:
        OpenDrawingView(false, false);
        break;
    case 197:
    case 426:
    case 16248:
        OpenDrawingView(true, false);
        break;
    case 209:
    case 427:
        // Run from the event loop, so the button's click has been dealt with before the window
        // closes.
        QTimer::singleShot(0, this, [this] { OnCommand(16078); });
        break;
    case 374:
        QTimer::singleShot(0, this, [this] { OnCommand(16013); });
        break;
    case 16205: {
        if (!DatabaseOpen)
            break;
        // A table that is not there counts as 0.
        auto count = [](TDbTable *t) { return t ? t->GetRecordCount() : 0; };
        QString text = LoadText(45070);
        const qint64 values[4] = {count(TabSse1), count(TabPcs1), count(TabDrawing), count(TabPcsSse1)};
        for (qint64 v : values) {
            const qsizetype at = text.indexOf(QLatin1String("%10lu"));
            // The placeholders are filled from left to right, each number right-aligned in ten
            // places: 1234 gets six leading spaces. Values without a placeholder are dropped.
            if (at >= 0)
                text.replace(at, 5, QStringLiteral("%1").arg(v, 10));
        }
        ShowMessageBox(text, MB_OK | MB_ICONINFORMATION, LoadText(45168));
        break;
    }
    case 32928: {
        if (!DatabaseOpen)
            break;
        ModalDialog<TPartsIndexDlg> dlg(this);
        dlg->selection = ProfileGetInt(QStringLiteral("UD"), QStringLiteral("PO"), 0);
        // The selection is remembered for the next time on OK only.
        if (dlg.DoModal() == IDOK)
            ProfileWriteInt(QStringLiteral("UD"), QStringLiteral("PO"), dlg->selection);
        break;
    }
    case 33096:
        OnUiLanguage();
        break;
    case 16139:
        if (Options) {
            RunOptionsCommand(this, *Options);
            ApplyOptionsToSubsystems(*Options);
        }
        break;
    case 16121: {
        if (DrawingViewMode != 0) {
            ShowMessageBox(LoadText(41012), MB_OK | MB_ICONSTOP);
            break;
        }
        if (!Options)
            break;
        // The dialog works on a copy, so Cancel leaves Options->UL as it was. The result is at
        // most 15, which fits the narrower type.
        int language = Options->UL;
        ModalDialog<TLanguageFontDlg> dlg(this, &language);
        if (dlg.exec() == QDialog::Accepted) {
            Options->UL = qint16(language);
            // Every display takes the new language at once, not at the next Options or start.
            ApplyOptionsToSubsystems(*Options);
        }
        break;
    }
    case 16257:
        if (Options) {
            ModalDialog<TViewCustomizationDlg> dlg(this, Options);
            dlg.exec();
        }
        break;
    case 16013:
        RunDatabasesTree(this);
        break;
    case 16082:
        OnDirectories();
        break;
    case 16100:
        // The web help in the desktop's browser, as the viewer's Help > Contents opens it.
        OpenProgramHelp(ProgramFolder);
        break;
    case 33113: {
        TSystemInfoDlg dlg;
        dlg.exec();
        break;
    }
    case 57664: {
        TAboutDlg dlg;
        dlg.exec();
        break;
    }
    default:
        break;
    }
}

void CMainFrame::OnUiLanguage() {
    if (DrawingViewMode != 0) {
        ShowMessageBox(LoadText(41012), MB_OK | MB_ICONSTOP);
        return;
    }
    ModalDialog<TUiLanguageDlg> dlg(this);
    if (dlg.exec() != QDialog::Accepted || dlg->Chosen.isEmpty())
        return;
    // The list shows names without their extension, so it is put back: GERMAN is stored as
    // GERMAN.MDB. This comes before OpenLanguageDb, which is not told the choice.
    ProfileWriteString(QStringLiteral("Location"), QStringLiteral("UI_Lang"),
                       dlg->Chosen + QStringLiteral(".MDB"));
    CloseLanguageDb();
    OpenLanguageDb();
    // The menu and button texts were read from the old language file, so they are built again once
    // the new one is open.
    BuildMenu(false);
    SetButtonTexts();
    PruneMainMenu();
}

void CMainFrame::OnDirectories() {
    if (!Options)
        return;
    if (DrawingViewMode != 0 || UpdateDialogOpen) {
        ShowMessageBox(LoadText(41010), MB_OK | MB_ICONSTOP);
        return;
    }
    OptionsRecord &o = *Options;
    // Stays set until the end of the method, so no viewer can open while the catalogue is being
    // reopened below.
    UpdateDialogOpen = true;
    ModalDialog<TDirectoriesDlg> dlg(this);
    dlg->RootText = o.BD;
    dlg->AnnotText = o.AD;
    dlg->ListText = o.RQD;
    dlg->AnnotEqualsWorking = !o.AF;
    if (dlg.exec() == QDialog::Accepted) {
        o.AF = dlg->AnnotEqualsWorking ? 0 : 1;
        // With the box ticked, the annotations go to the new working folder and the dialog's own
        // annotation text is ignored.
        QString annot = dlg->AnnotEqualsWorking ? dlg->WorkingResult : dlg->AnnotText;
        o.BD = dlg->RootText;
        if (dlg->ListText != o.RQD) {
            o.RQD = dlg->ListText;
            ApplyOptionsToSubsystems(o); // the lists' folder and its header fields
        }
        // Folders are compared without regard to case, so a change from /data to /DATA alone
        // reopens nothing. A new working folder takes the annotations along in the same reopen.
        if (dlg->WorkingResult.compare(o.DD, Qt::CaseInsensitive) != 0) {
            o.DD = dlg->WorkingResult;
            o.AD = annot;
            ReopenDatabase();
        } else if (annot.compare(o.AD, Qt::CaseInsensitive) != 0) {
            // Only the annotations moved: the next open takes them from there.
            o.AD = annot;
            if (DatabaseOpen)
                ReopenDatabase();
        }
        // The profile holds the new folders at once (the databases root among them), not only at exit.
        SaveOptions(o);
    }
    UpdateDialogOpen = false;
}

void CMainFrame::ShowLockWarning(int textId) {
    // The interval is divided by 1000 for the text, so 30000 reads as 30. The finished text is
    // copied into the timer's function, which runs after this one has returned.
    const QString text = FormatCount(LoadText(textId), LockTimerInterval / 1000);
    // Shown after the timer handler returns, so the grace timer runs while the box is up.
    QTimer::singleShot(0, this, [text] {
        ShowMessageBox(text, MB_OK | MB_ICONEXCLAMATION | MB_SYSTEMMODAL, LoadText(45200));
    });
}

void CMainFrame::Eject(bool viewerFirst) {
    // Work that runs (a report's run pumping events under its progress window) stops first: the
    // windows it stands in go only once it has ended.
    if (WorkRunning()) {
        // Starts over with the same argument once the work has ended; nothing is closed on this
        // pass except message boxes.
        AfterRunningWork(this, [this, viewerFirst] { Eject(viewerFirst); });
        // A question on the screen (the run's "Do you want to CANCEL?", the lock warning) would hold the
        // work: it goes, as Escape would.
        CloseOpenMessageBoxes();
        return;
    }
    // Open modal dialogs go first, then the viewer, then the program.
    for (int guard = 0; guard < 16; ++guard) {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal == this)
            break;
        // A dialog may ignore close(), so reject() then ends its loop and hide() takes away
        // whatever is still on the screen.
        modal->close();
        if (auto *dlg = qobject_cast<QDialog *>(modal))
            dlg->reject();
        modal->hide();
    }
    if (viewerFirst && DrawingViewMode != 0 && ViewerView)
        ViewerView->close();
    QTimer::singleShot(0, this, &QWidget::close);
}

// A lock found by the poll stops the poll, starts the grace timer and warns. When the grace period
// ends, a lock that is still there closes the program; if the locks are gone, the poll starts
// again. Lock files are looked up afresh on each tick.
void CMainFrame::LockTimerProc(quintptr timerId) {
    if (!DatabaseOpen)
        return;
    const LockTimerActions a =
        LockTimerStep(timerId, DataLockExists(Options ? Options->DD : QString()), ProgramLockExists());
    // The grace period runs once, so its timer is stopped whatever the outcome.
    if (timerId == LockGraceTimer)
        KillWindowTimer(this, LockGraceTimer);
    if (a.warnDatabase || a.warnProgram) {
        KillWindowTimer(this, LockPollTimer);
        // The grace period lasts as long as one poll interval, the same figure that
        // ShowLockWarning puts in its text.
        SetWindowTimer(this, LockGraceTimer, LockTimerInterval);
        if (a.warnDatabase)
            ShowLockWarning(41025);
        if (a.warnProgram)
            ShowLockWarning(41063);
    }
    if (a.closeProgram)
        Eject(a.closeViewer);
    if (a.restartPoll)
        SetWindowTimer(this, LockPollTimer, LockTimerInterval);
}

void CMainFrame::OnWindowTimer(quintptr id) {
    LockTimerProc(id);
}

void CMainFrame::closeEvent(QCloseEvent *event) {
    if (m_closing) {
        event->accept();
        return;
    }
    // Not under running work, whose windows and tables this would destroy: it stops, then the
    // program closes.
    if (WorkRunning()) {
        event->ignore();
        // The close is refused for now and asked for again when the work has ended.
        AfterRunningWork(this, [this] { close(); });
        return;
    }
    // The memo being edited is asked about first: the user may keep the program open for it.
    if (!CloseTextEditor()) {
        event->ignore();
        return;
    }
    // Set once nothing can refuse the close any more. From here on OnAppMessage drops messages and
    // the destructor leaves the releasing to this method.
    m_closing = true;
    FreeHeaderFields();
    // The viewer goes before the catalogue, so that no view outlives the tables it shows. It is
    // deleted, not closed, so it cannot refuse.
    if (DrawingViewMode != 0 && ViewerView)
        delete ViewerView.data();
    if (DatabaseOpen)
        CloseDatabase(this);
    DatabaseOpen = false;
    // Saved only if OnStartup got as far as loading them.
    if (m_optionsLoaded && m_options)
        SaveOptions(*m_options);
    CloseCatalogue();
    WindowLayout layout;
    // The size the window has when not maximised, so that leaving the maximised state after the
    // next start gives it back.
    layout.geometry = normalGeometry();
    layout.maximized = isMaximized();
    SaveWindowLayout(layout, QString::fromLatin1(HomeLayoutCode));
    CloseLanguageDb();
    // The global is cleared before the record is freed; after reset() the comparison would no
    // longer find it.
    if (Options == m_options.get())
        Options = nullptr;
    m_options.reset();
    // The server is shut down while its object still exists, then deleted.
    if (DdeServerRunning && m_dde)
        m_dde->Shutdown();
    delete m_dde;
    m_dde = nullptr;
    event->accept();
    // The program ends with its home window, also from inside a modal box's loop.
    QCoreApplication::quit();
}

void CMainFrame::paintEvent(QPaintEvent *event) {
    QMainWindow::paintEvent(event);
    const QRect client = centralWidget() ? centralWidget()->geometry() : rect();
    QPainter p(this);
    if (m_logo) {
        const int cw = client.width(), ch = client.height();
        int w = m_logo->width(), h = m_logo->height();
        // A large logo is shrunk in proportion and a small one is not enlarged. A 1600 x 900
        // picture in an area of 800 x 600 gets the factor 0.5 and is drawn 800 x 450, 75 below the
        // top.
        if (w > cw || h > ch) {
            const double s = qMin(double(cw) / w, double(ch) / h);
            w = int(w * s);
            h = int(h * s);
        }
        const QRect target(client.x() + (cw - w) / 2, client.y() + (ch - h) / 2, w, h);
        p.fillRect(client, Qt::white);
        p.drawImage(target, *m_logo);
    } else {
        PaintHomeLogo(p, client, AppTitle);
    }
    // Decided at each paint, so a change of the option shows at the next repaint. Before the
    // options exist the button is hidden.
    Button(374)->setVisible(Options && Options->Z12 == 1);
}

void CMainFrame::resizeEvent(QResizeEvent *event) {
    QMainWindow::resizeEvent(event);
    const QWidget *c = centralWidget();
    const int cx = c ? c->width() : width(), cy = c ? c->height() : height();
    const int half = (cx - (m_largeFonts ? 670 : 490)) >> 1;
    // The row is centred on its span and starts 50 further left. At the least width of 610 with
    // normal fonts, half is 60, the buttons start at 10, 225 and 440, and the last one ends
    // exactly at 610. A change here needs the same change in the constructor's minimum size.
    const int xs[3] = {half - 50, half + (m_largeFonts ? 225 : 165), half + (m_largeFonts ? 500 : 380)};
    for (int i = 0; i < 3; ++i) {
        m_push[i]->move(xs[i], cy - 50);
        m_push[i]->show();
    }
}
