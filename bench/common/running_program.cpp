/*
 * Drives the whole program from inside the bench's own process: requests go through a local socket
 * to the server the started program runs, and answers arrive because the waiting loops keep
 * processing Qt events. Send takes the next answer line as its own, so answers to earlier Post
 * calls must be dropped first, as Show does.
 */
#include "bench/common/running_program.h"

#include "shell/dde_server.h"
#include "shell/main_frame.h"
#include "tests/support/program_start.h"
#include "viewer/draw_view_wnd.h"

#include <QApplication>
#include <QDeadlineTimer>

namespace bench {

RunningProgram::RunningProgram(const QString &catalogueFolder) {
    start = std::make_unique<support::ProgramStart>(home.path(), catalogueFolder);
    support::ProgramStart::Settle(50);
    if (!start->ServerStarted() || !support::ProgramStart::CatalogueOpen())
        return;
    client.connectToServer(start->Home()->DdeServer()->SocketPath());
    ok = client.waitForConnected(5000) && Send("CONNECT PMR_ASSY") == "OK";
}

RunningProgram::~RunningProgram() {
    // Runs before the members are destroyed, so the client leaves while the server in start still
    // stands.
    client.disconnectFromServer();
}

QByteArray RunningProgram::Send(const QByteArray &line) {
    Post(line);
    const QDeadlineTimer deadline(5000);
    while (!client.canReadLine() && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    return client.readLine().trimmed();
}

void RunningProgram::Post(const QByteArray &line) {
    client.write(line + '\n');
    client.flush();
}

void RunningProgram::DropAnswers() {
    while (client.canReadLine())
        client.readLine();
}

bool RunningProgram::Show(const QString &key) {
    Post(ShowRequest(key));
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        // A CurrentItemKey of F, N and X parted by tabs is cut to F and N, the form key has.
        if (TDrawViewWnd *view = View(); view && view->CurrentItemKey.section(QLatin1Char('\t'), 0, 1) == key)
            break;
    }
    support::ProgramStart::Settle(20);
    DropAnswers();
    return !deadline.hasExpired();
}

TDrawViewWnd *RunningProgram::View() const {
    return support::ProgramStart::View();
}

TDrawViewFrame *RunningProgram::Frame() const {
    return support::ProgramStart::Frame();
}

QByteArray ShowRequest(const QString &key) {
    return "EXECUTE " + QString(key).replace(QLatin1Char('\t'), QLatin1Char(',')).toUtf8();
}

} // namespace bench
