// The program as its own start makes it: the home window with the Draw View template and every service
// the start installs, its request server on a private socket, on one catalogue folder; the profile and
// the configuration in a private folder. The journeys and bench_viewer start the program through it.
#pragma once

#include <QString>

#include <memory>

class CDocTemplateList;
class CMainFrame;
class TDrawViewFrame;
class TDrawViewWnd;

namespace support {

class ProgramStart {
public:
    // Starts on `catalogueFolder`; the profile, the configuration and the socket go to `homeFolder`.
    ProgramStart(const QString &homeFolder, const QString &catalogueFolder);
    // As the user leaves: the viewer first, then the home window's own shutdown; then what the end of
    // the process releases.
    ~ProgramStart();
    ProgramStart(const ProgramStart &) = delete;
    ProgramStart &operator=(const ProgramStart &) = delete;

    bool ServerStarted() const { return serverStarted; }
    // Whether the start opened the catalogue.
    static bool CatalogueOpen();

    CMainFrame *Home() const { return home.get(); }
    static TDrawViewFrame *Frame();
    static TDrawViewWnd *View();

    // Lets posted events and timers run for at least `ms` milliseconds.
    static void Settle(int ms = 0);

private:
    std::unique_ptr<CDocTemplateList> templates;
    std::unique_ptr<CMainFrame> home;
    bool serverStarted = false;
};

} // namespace support
