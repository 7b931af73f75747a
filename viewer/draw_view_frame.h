// The catalogue viewer's top-level window: menu bar, toolbars, language bar, the command bar of
// big-button mode and the splitter tree of the panes, with five view modes whose sizes are kept in the
// profile ("TD", "VWS", "T", "CWLT", "RD"; placement "TF").
#pragma once

#include "platform/messages.h"
#include "viewer/command_ui.h"
#include "viewer/draw_view_doc.h"

#include <QMainWindow>

#include <array>
#include <memory>

class CGfxOutBarCtrl;
class QAction;
class QMenu;
class QTimer;
class QToolBar;
class TDrawViewWnd;
class TLanguageBar;
class TMainSplitterWnd;
class TPartTreeSplitter;
class TThinSplitterWnd;

class QLabel;

class TDrawViewFrame : public QMainWindow, public MessageTarget {
    Q_OBJECT
public:
    // `topLevels`: top-levels mode (menu 295, the tree splitter), else assemblies and parts (287).
    explicit TDrawViewFrame(bool topLevels, QWidget *parent = nullptr);
    ~TDrawViewFrame() override;

    // False when a splitter, a pane or a bar could not be made; the frame is then not to be shown.
    bool Created() const { return created_; }

    qintptr OnAppMessage(const AppMessageEvent &event) override;

    // Pane getters; null where the pane does not exist.
    TDrawViewWnd *GetDrawingPane() const;
    QWidget *GetPartListPane() const;
    QWidget *GetTreePane() const;
    QWidget *GetPdfPane() const;
    QWidget *GetHtmlPane() const;
    QWidget *GetVScrollPane() const;
    QWidget *GetHScrollPane() const;

    TDrawViewDoc &Document() { return doc_; }

    // Routes a command as a menu item does: dropped while its update rule disables it. True when it ran.
    bool OnCommand(int id);
    // The state the update rules give a command: enabled (also without a rule when a handler exists).
    TCmdUI UpdateCommand(int id);
    // Applies the update rules to a menu's or toolbar's actions.
    void UpdateActions(const QList<QAction *> &actions);
    // Applies them to the tools of the visible toolbars: the drawing view does it when a page is shown,
    // the frame after every command and message, when the window comes to the front and after the user's
    // clicks and keys in it, so that the tools are right as soon as the window is.
    void UpdateToolbars();

    // 0 no service pane, 1 PDF, 2 HTML.
    void UpdateServiceBars(int kind);
    void LoadServiceToolbar(const char *kind);
    void SetupLanguageGrid(int reason);
    void ReadPaneSizes();
    void SavePaneSizes();
    void OnViewDrawingOnly();
    void OnSplitView();
    void OnViewPartsListOnly();
    void OnViewPdfFullScreen();
    void OnViewHtmlFullScreen();

    // Command bar (big-button mode only).
    bool BigButtons() const { return bigButtons_; }
    CGfxOutBarCtrl *CommandBar() const { return commandBar_; }
    int AddBarFolder(int textId);
    qintptr OnBarNotify(quintptr wParam, qintptr lParam);
    int BarCommand(int folder, int position) const;
    // The commands of the command bar's folder of text `textId` (45087 navigation, 45049 general, 45145
    // shopping and annotations, 45180 HTML, 45182 PDF), in the classic or the top-levels mode, before the
    // customisation hides any.
    static QList<int> BarFolderCommands(int textId, bool topLevels);

    // The status bar: a passing line that answers a command, and the serial or model filter while it
    // is on ("SN 10001000"), empty without one.
    void ShowStatus(const QString &text);
    void ShowFilterState(const QString &text);
    QString StatusText() const;
    QString FilterStateText() const;

    // Bars.
    QToolBar *NavigationBar = nullptr;
    QToolBar *GeneralBar = nullptr;
    QToolBar *ShopAnnotBar = nullptr;
    QToolBar *ServiceBar = nullptr;
    TLanguageBar *LanguageBar = nullptr;
    int RestoreBarStatePending = 1;

    TThinSplitterWnd *OuterSplitter = nullptr;
    TMainSplitterWnd *MainSplitter = nullptr;
    TPartTreeSplitter *TreeSplitter = nullptr;
    TPartTreeSplitter *ServiceSplitter = nullptr;
    TPartTreeSplitter *ScrollOuterSplitter = nullptr;
    TPartTreeSplitter *ScrollInnerSplitter = nullptr;

    int ScrollBarWidth = 16;
    int ViewMode = 0;
    int MainSplitSize = 0;
    int TreeSplitSize = 0;
    int ServiceSplitSize = 0;
    int ServicePaneOpen = 0;
    int HasTreeSplitter = 0;
    int TreePaneShown = 0;
    int PdfPaneChosen = 0;
    int HtmlPaneChosen = 0;
    int PdfItemsPresent = 0;
    int ForceServiceBar = 0;
    int HtmlItemsPresent = 0;

    // The menu in use (287 or 295) and the navigation mode of the toolbars (0 classic, 1 top levels).
    int MenuId() const { return HasTreeSplitter ? 295 : 287; }
    int NavigationMode() const { return HasTreeSplitter ? 1 : 0; }
    QString BarStateName() const;

    // The tip of a toolbar's tool, asked each time it is to be shown: while an interface language is
    // active, the translated tip of the command's text; false leaves the toolbar's own tip.
    bool OnToolTipText(int command, QString &tip);

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // The toolbars brought up to date once the event that is being handled is done.
    void UpdateToolbarsSoon();
    // Sees the user's clicks and keys in the application and tells the frame of those made in it.
    class InputWatch : public QObject {
    public:
        explicit InputWatch(TDrawViewFrame *frame);
        bool eventFilter(QObject *watched, QEvent *event) override;

    private:
        TDrawViewFrame *frame_;
    };

    QLabel *filterState_ = nullptr;
    QString toolTip_; // the last tip handed to the tool-tip window
    bool OnCreateClient();
    bool CreatePanes(QWidget *host);
    bool OnCreate();
    void BuildMenuBar();
    QToolBar *CreateToolbar(int resource, const QString &name);
    void FillToolbar(QToolBar *bar, int resource);
    void HideButtons(QToolBar *bar, int toolbarId);
    void CreateCommandBar();
    void ToggleBar(QToolBar *bar);
    void OnToggleServiceBar();
    void OnToggleTreePane();
    void OnToggleSync();
    void ApplyViewMode(int mode);
    void EnterFullScreen(int mode);
    void RecalcListSide();
    void RefreshCommandBar();
    bool OnFrameCommand(int id);
    bool OnUpdateFrameCommand(TCmdUI &ui);
    bool HasDictionary() const;
    QSize ClientSize() const;
    void SaveBarState();
    void RestoreBarState();
    void OnClose();

    bool created_ = false;
    bool bigButtons_ = false;
    bool stacked_ = false;
    bool scrollPanes_ = false;
    bool serviceManuals_ = false;
    bool shownOnce_ = false;
    bool closed_ = false;
    TDrawViewDoc doc_;
    TDrawViewWnd *drawingPane_ = nullptr;
    CGfxOutBarCtrl *commandBar_ = nullptr;
    std::array<std::array<int, 20>, 5> BarCommands{};
    bool toolbarsDue_ = false;
    InputWatch *inputWatch_ = nullptr;
};

// The viewer frame while it exists.
extern TDrawViewFrame *ViewerFrame;
extern QMainWindow *ViewerActiveFrame;
extern int CurrentBarFolder;
