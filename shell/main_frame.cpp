#include "shell/main_frame.h"

#include "platform/app_globals.h"
#include "util/load_text.h"

CMainFrame::CMainFrame(QWidget *parent) : QMainWindow(parent) {
    MainFrameWnd = this;
    SetHomeTitle();
}

CMainFrame::~CMainFrame() {
    if (MainFrameWnd == this)
        MainFrameWnd = nullptr;
}

void CMainFrame::SetHomeTitle(const QString &dataFolder) {
    QString title = LoadText(45075); // "%s Viewer"
    const qsizetype at = title.indexOf(QLatin1String("%s"));
    if (at >= 0)
        title.replace(at, 2, AppTitle);
    if (!dataFolder.isEmpty())
        title +=
            QStringLiteral(" (") + VersionText + QStringLiteral(")") + QStringLiteral(" : ") + dataFolder;
    setWindowTitle(title);
}
