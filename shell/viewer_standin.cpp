/*
 * Puts a plain titled window in the viewer's place and records the requests sent to it. The
 * constructor takes its mode from DrawViewOpenFlags, so the flags must be set before the factory
 * on the template creates the frame.
 */
#include "shell/viewer_standin.h"

#include "shell/dde_server.h"
#include "shell/doc_template.h"
#include "util/viewer_link.h"

#include <QLabel>
#include <QVBoxLayout>

TViewerStandin::TViewerStandin(QWidget *parent) : QWidget(parent, Qt::Window) {
    // Closing the window deletes it, so it has to be created with new, as the factory does.
    setAttribute(Qt::WA_DeleteOnClose);
    m_topLevels = DrawViewOpenFlags.TopLevelFlag != 0;
    m_byRequest = DrawViewOpenFlags.OpenedByRequest != 0;
    setWindowTitle(m_topLevels ? tr("Top Levels") : tr("Assemblies and Parts"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(windowTitle(), this));
    resize(480, 320);
    PrimaryDrawWindow = this;
}

TViewerStandin::~TViewerStandin() {
    // A window replaced by a newer one in PrimaryDrawWindow goes without reporting.
    if (PrimaryDrawWindow == this)
        ViewerDestroyed();
}

qintptr TViewerStandin::OnAppMessage(const AppMessageEvent &event) {
    if (event.msg() == UM_NAVIGATE || event.msg() == UM_DDEREQUEST) {
        // The latest requests only: a peer's stream must not grow the list without bound.
        constexpr int kKept = 64;
        // With 64 held, the 65th request pushes out the oldest.
        if (m_requests.size() >= kKept)
            m_requests.removeFirst();
        m_requests.append({event.msg(), event.wParam(), event.text()});
    }
    return 0;
}

namespace {

class StandinFrameFactory : public FrameFactory {
public:
    QWidget *CreateFrame() override { return new TViewerStandin(); }
};

} // namespace

void InstallViewerStandin(CDocTemplate &drawViewTemplate) {
    if (!drawViewTemplate.hasFrameFactory())
        drawViewTemplate.setFrameFactory(std::make_unique<StandinFrameFactory>());
}
