// The home window.
#pragma once

#include "platform/messages.h"

#include <QMainWindow>

#include <memory>

class CDocTemplateList;
class QPushButton;
class TDdeServerWnd;
class ProgramServices;
struct OptionsRecord;

class CMainFrame : public QMainWindow, public MessageTarget {
    Q_OBJECT
public:
    // Picture buttons and push buttons by their ids.
    static constexpr int kPictureButtons[4] = {196, 197, 209, 374};
    static constexpr int kPushButtons[3] = {425, 426, 427};

    // `startServer` false keeps the request server off (tests that run several home windows).
    explicit CMainFrame(QWidget *parent = nullptr, bool startServer = true);
    ~CMainFrame() override;

    // "Pelmora Viewer", followed by " (version) : folder" while a catalogue is open.
    void SetHomeTitle(const QString &dataFolder = {});

    qintptr OnAppMessage(const AppMessageEvent &event) override;
    void OnWindowTimer(quintptr id) override;

    // UM_STARTUP: 0 first start, 1 reopen then the viewer, 2 reopen only.
    void OnStartup(quintptr wParam);
    // UM_DDEPUBLISH: announcements 1..4 and requests 10 and above.
    void OnRequest(quintptr code, const QString &text);
    bool OpenDrawingView(bool topLevels, bool fromRequest);
    bool ReopenDatabase();
    void EnableMainControls(bool enabled);
    void PruneMainMenu();
    void OnCommand(int command);
    void OnUiLanguage();
    void OnDirectories();
    // The Databases Tree, from the home window and from the viewer alike: the dialog over `owner`; on a
    // choice the open viewer closes first and the catalogue, then the viewer in its mode, open again.
    void RunDatabasesTree(QWidget *owner);
    // Timer 1 polls the lock files, timer 2 ends the grace period.
    void LockTimerProc(quintptr timerId);

    QPushButton *Button(int id) const;
    // The templates the viewer is opened from; the application's unless set.
    void SetDocTemplates(CDocTemplateList *templates) { m_templates = templates; }
    TDdeServerWnd *DdeServer() const { return m_dde; }
    int LastViewerMode = 1;
    bool OptionsLoaded() const { return m_optionsLoaded; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void BuildMenu(bool afterCreate);
    void RunCommand(int command);
    void SetButtonTexts();
    void ShowLockWarning(int textId);
    void Eject(bool viewerFirst);

    std::unique_ptr<OptionsRecord> m_options;
    std::unique_ptr<ProgramServices> m_services; // installed while the home window lives
    CDocTemplateList *m_templates = nullptr;
    bool m_optionsLoaded = false;
    bool m_closing = false;
    TDdeServerWnd *m_dde = nullptr;
    QImage *m_logo = nullptr;
    QPushButton *m_picture[4] = {};
    QPushButton *m_push[3] = {};
    bool m_largeFonts = false;
};

// Home-window placement in the profile.
inline const char *const HomeLayoutCode = "CMF";
