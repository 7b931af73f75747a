// The program's implementations of the services the lower layers declare, and the viewer's, installed
// together for the life of the home window: installed when it is made, removed when it goes.
#pragma once

#include <memory>

class QObject;

class ProgramServices {
public:
    // home: the window that reopens the catalogue and publishes to request clients.
    explicit ProgramServices(QObject *home);
    ~ProgramServices();
    ProgramServices(const ProgramServices &) = delete;
    ProgramServices &operator=(const ProgramServices &) = delete;

    struct Impl;

private:
    std::unique_ptr<Impl> impl;
};
