#include "tests/support/program_start.h"

#include "data/catalogue.h"
#include "platform/app_globals.h"
#include "shell/dde_server.h"
#include "shell/doc_template.h"
#include "shell/main_frame.h"
#include "shell/open_database.h"
#include "shell/viewer_app.h"
#include "shopping/list_commands.h"
#include "util/viewer_link.h"
#include "viewer/draw_view_frame.h"
#include "viewer/draw_view_wnd.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QTimer>

namespace support {

ProgramStart::ProgramStart(const QString &homeFolder, const QString &catalogueFolder) {
    const QDir dir(homeFolder);
    qputenv("PELMORA_PROFILE", dir.filePath(QStringLiteral("profile.ini")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toLocal8Bit());
    // What the program's start takes from the executable's place and its command line.
    ::ProgramFolder = homeFolder;
    StartDataFolder = catalogueFolder;
    BypassWelcome = true;
    CurrentUser.clear();
    StartRequests = {};
    StartGeometry.clear();
    SetServiceManualHosts();

    templates = std::make_unique<CDocTemplateList>();
    RegisterDocTemplates(*templates);
    home = std::make_unique<CMainFrame>(nullptr, false);
    home->SetDocTemplates(templates.get());
    serverStarted = home->DdeServer()->Start(homeFolder);
    home->show();
    Settle();
}

ProgramStart::~ProgramStart() {
    if (ViewerView)
        ViewerView->close();
    Settle();
    if (home) {
        home->close();
        home.reset();
    }
    delete ViewerView.data();
    Settle();
    // The list left open.
    CloseShoppingList();
    CloseCatalogue();
    qunsetenv("PELMORA_PROFILE");
    qunsetenv("XDG_CONFIG_HOME");
}

bool ProgramStart::CatalogueOpen() {
    return DatabaseOpen;
}

TDrawViewFrame *ProgramStart::Frame() {
    return qobject_cast<TDrawViewFrame *>(ViewerView.data());
}

TDrawViewWnd *ProgramStart::View() {
    return qobject_cast<TDrawViewWnd *>(PrimaryDrawWindow.data());
}

void ProgramStart::Settle(int ms) {
    const QDeadlineTimer deadline(ms);
    // Sleeps while no event comes: the journeys settle for minutes in all, which asking for events again
    // and again spent as processor time. A precise timer wakes the wait at the deadline, never before.
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    for (qint64 left = deadline.remainingTime(); left > 0; left = deadline.remainingTime()) {
        wake.start(int(left));
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    // Then what the last events posted, as before.
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

} // namespace support
