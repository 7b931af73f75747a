// The application object: start-up and shutdown around the event loop.
#pragma once

#include "shell/doc_template.h"

#include <QApplication>
#include <QFont>

#include <memory>

class CMainFrame;
class QSocketNotifier;

class CViewerApp : public QApplication {
    Q_OBJECT
public:
    CViewerApp(int &argc, char **argv);
    ~CViewerApp() override;

    // Sets the process-wide facts from the executable and the command line, registers the
    // document templates and shows the home window. False when the home window cannot be made.
    bool InitInstance();
    // Releases what start-up made; returns `exitCode`, the event loop's.
    int ExitInstance(int exitCode);
    // InitInstance, the event loop, ExitInstance: the program's exit code.
    int Run();

    // File/Print Setup: the chosen printer becomes the one later printing starts from.
    void OnFilePrintSetup();

    CDocTemplateList &DocTemplates() { return m_templates; }
    CMainFrame *MainFrame() const { return m_mainFrame.get(); }

    // Stock font number of the default font (the default GUI font) and its description;
    // the text editor starts from it.
    int ScreenFontId = 17;
    QFont DefaultGuiFont;

    // A termination signal closes the home window through the event loop; when the loop has not
    // taken it within this many seconds (the main thread waits on a server), or a second one comes,
    // the process ends at once.
    static constexpr unsigned CloseSignalGraceSeconds = 5;

private:
    void WatchCloseSignals();
    // The close a signal asked for: modal windows first, each closed and its event loop left to return,
    // then the home window from the outermost loop.
    void CloseOnSignal(int round);

    CDocTemplateList m_templates;
    std::unique_ptr<CMainFrame> m_mainFrame;
    QSocketNotifier *m_signalNotifier = nullptr;
};

// The one application object while it exists.
extern CViewerApp *theApp;

// Registers the program's document templates with their frame factories (and the services the viewer
// frame installs with them); InitInstance runs it, and the journeys' program start.
void RegisterDocTemplates(CDocTemplateList &templates);

// The hosts of the service manuals the start-up finds: the program's own PDF and HTML panes.
void SetServiceManualHosts();

// Resource numbers of the three document templates.
constexpr int IDR_DRAWVIEW = 287;
constexpr int IDR_NOTESVIEW = 290;
constexpr int IDR_TEXTWINDOW = 291;
