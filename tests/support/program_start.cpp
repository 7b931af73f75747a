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
    do {
        for (int i = 0; i < 10; ++i)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
    } while (!deadline.hasExpired());
}

} // namespace support
