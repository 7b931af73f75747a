#include "shell/main_frame.h"

#include "platform/app_globals.h"

CMainFrame::CMainFrame(QWidget *parent)
    : QMainWindow(parent)
{
    MainFrameWnd = this;
    SetHomeTitle();
}

CMainFrame::~CMainFrame()
{
    if (MainFrameWnd == this)
        MainFrameWnd = nullptr;
}

void CMainFrame::SetHomeTitle(const QString &dataFolder)
{
    QString title = QStringLiteral("%s Viewer");
    title.replace(QLatin1String("%s"), AppTitle);
    if (!dataFolder.isEmpty())
        title += QStringLiteral(" (") + VersionText + QStringLiteral(")") + QStringLiteral(" : ") + dataFolder;
    setWindowTitle(title);
}
