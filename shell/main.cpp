/*
 * Collects the arguments after the program name, answers a help request on standard output, and
 * otherwise prepares and runs the application.
 */
#include "platform/app_setup.h"
#include "shell/command_line.h"
#include "shell/viewer_app.h"

#include <cstdio>

int main(int argc, char **argv) {
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    // Answered before any window system is needed.
    if (WantsHelp(args)) {
        std::fputs(CommandLineHelp().toLocal8Bit().constData(), stdout);
        return 0;
    }
    PrepareApplication();
    CViewerApp app(argc, argv);
    return app.Run();
}
