#include "shell/viewer_app.h"

#include "platform/app_globals.h"
#include "platform/running_work.h"
#include "platform/widgets/message_box_presenter.h"
#include "platform/widgets/print_setup.h"
#include "shell/command_line.h"
#include "shell/draw_view_template.h"
#include "shell/home_artwork.h"
#include "shell/main_frame.h"
#include "util/load_text.h"

#include <QDialog>
#include <QDir>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

CViewerApp *theApp = nullptr;

namespace {

// Termination signals are turned into a close request of the home window, so that the
// normal shutdown runs; the handler only writes to a pipe.
int g_signalPipe[2] = {-1, -1};

// Set while a close request waits for the event loop.
volatile std::sig_atomic_t g_closePending = 0;

// The event loop did not take the request in time (the main thread waits on a server): end here.
void OnCloseOverdue(int) {
    ::_exit(128 + SIGTERM);
}

void OnCloseSignal(int sig) {
    if (g_closePending)
        ::_exit(128 + sig); // a second request while the first still waits
    g_closePending = 1;
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(g_signalPipe[1], &c, 1);
    ::alarm(CViewerApp::CloseSignalGraceSeconds);
}

} // namespace

CViewerApp::CViewerApp(int &argc, char **argv) : QApplication(argc, argv) {
    theApp = this;
    InstallWidgetMessageBoxes();
    WatchCloseSignals();
}

CViewerApp::~CViewerApp() {
    m_mainFrame.reset();
    if (m_signalNotifier) {
        ::alarm(0);
        for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGALRM})
            std::signal(sig, SIG_DFL);
        g_closePending = 0;
        delete m_signalNotifier;
        ::close(g_signalPipe[0]);
        ::close(g_signalPipe[1]);
        g_signalPipe[0] = g_signalPipe[1] = -1;
    }
    if (theApp == this)
        theApp = nullptr;
}

void RegisterDocTemplates(CDocTemplateList &templates) {
    templates.clear();
    // The viewer, the note-page window and the text window; their subsystems add the frame
    // factories.
    for (const int id : {IDR_DRAWVIEW, IDR_NOTESVIEW, IDR_TEXTWINDOW})
        templates.add(id, LoadText(id));
    InstallDrawViewFrame(*templates.byId(IDR_DRAWVIEW));
    InstallTextWindowFrame(*templates.byId(IDR_TEXTWINDOW));
}

void SetServiceManualHosts() {
    // PDF manuals are shown by the program's own PDF pane, which is always there (it counts as the
    // reader found; no full PDF application is), HTML manuals by its own HTML pane.
    AcrobatFound = false;
    ReaderFound = true;
    BrowserInstalled = true;
    BrowserEnabled = BrowserInstalled;
}

bool CViewerApp::InitInstance() {
    VersionText = QStringLiteral("5.20.0044TS");

    ProgramFolder = applicationDirPath();
    while (ProgramFolder.size() > 1 && ProgramFolder.endsWith(QLatin1Char('/')))
        ProgramFolder.chop(1);
    const StartupArgs args = ParseArguments(arguments().mid(1));
    CurrentUser = args.currentUser;
    StartDataFolder = ResolveStartFolder(args.startDataFolder, QDir::currentPath());
    StartRequests = args.startRequests;
    StartGeometry = args.startGeometry;
    BypassWelcome = args.bypassWelcome;

    IniFileName = QStringLiteral("PELMORA.INI");
    AppTitle = QStringLiteral("Pelmora");

    SetServiceManualHosts();

    ScreenFontId = 17;
    DefaultGuiFont = font();

    // Profile root: organisation and application name of every QSettings.
    setOrganizationName(QStringLiteral("Pelmora-Quelmar Inc."));
    setApplicationName(QStringLiteral("Mirelta"));
    setWindowIcon(ApplicationIcon());

    RegisterDocTemplates(m_templates);

    m_mainFrame = std::make_unique<CMainFrame>();
    m_mainFrame->show();
    m_mainFrame->repaint();
    return true;
}

int CViewerApp::ExitInstance(int exitCode) {
    m_mainFrame.reset();
    return exitCode;
}

int CViewerApp::Run() {
    if (!InitInstance())
        return ExitInstance(1);
    return ExitInstance(exec());
}

void CViewerApp::OnFilePrintSetup() {
    ShowPrintSetup(MainFrameWnd);
}

void CViewerApp::CloseOnSignal(int round) {
    // Running work (a report's run under its progress window) is asked to stop first.
    if (WorkRunning()) {
        AfterRunningWork(this, [this, round] { CloseOnSignal(round + 1); });
        CloseOpenMessageBoxes(); // a question on the screen would hold the work
        return;
    }
    if (QWidget *modal = activeModalWidget()) {
        // Destroying the frames now would free a window whose exec() still runs on the stack.
        if (round >= 100) {
            ::_exit(128 + SIGTERM); // a window that will not close
        }
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
        if (modal->isVisible())
            modal->hide();
        QTimer::singleShot(0, this, [this, round] { CloseOnSignal(round + 1); });
        return;
    }
    if (m_mainFrame)
        m_mainFrame->close();
    else
        quit();
}

void CViewerApp::WatchCloseSignals() {
    if (m_signalNotifier || ::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_signalNotifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, this);
    connect(m_signalNotifier, &QSocketNotifier::activated, this, [this] {
        char buf[16];
        while (::read(g_signalPipe[0], buf, sizeof buf) > 0) {
        }
        // The loop runs: the normal shutdown takes over.
        ::alarm(0);
        g_closePending = 0;
        CloseOnSignal(0);
    });
    struct sigaction sa = {};
    sa.sa_handler = OnCloseSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        sigaction(sig, &sa, nullptr);
    struct sigaction overdue = {};
    overdue.sa_handler = OnCloseOverdue;
    sigemptyset(&overdue.sa_mask);
    sigaction(SIGALRM, &overdue, nullptr);
}
