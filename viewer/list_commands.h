// The drawing view's shopping-list commands: New, Load, Edit and Price, Import from ASCII, Email,
// Batch Print, Repair, Replace, add-and-send, the interface drop-down, Select Region, the display toggles,
// the read-only part types, List Revisions, and the enable rules of these and of the service-pane commands.
// The view hands its handlers to this class.
#pragma once

#include <QList>
#include <QPoint>
#include <QString>

#include <utility>

class QWidget;
class ShopViewerLink;

// Set by Repair and Replace; the next ".HEA" file carries them; the list writer clears them.
extern bool RepairMark;
extern bool ReplaceMark;

// What the commands need of the view and its frame besides ShopViewerLink.
class ListCommandsFrame {
public:
    virtual ~ListCommandsFrame() = default;
    virtual QWidget *Window() = 0;
    // A word of the options record: "VR", "VPT", "VF", "EWM".
    virtual int Option(const QString &key) const = 0;
    virtual void SetOption(const QString &key, int value) = 0;
    virtual bool DrawingDisplayed() const = 0;
    virtual int HotspotCount() const = 0;
    // Region mode on, mouse mode 3, the cyan XOR pen, cross cursor, mouse captured, focus.
    virtual void BeginRegionCapture() = 0;
    virtual void RefreshHotspotLinks(int listMarks, int flag) = 0;
    virtual void RefreshListMarks(int flag) = 0;
    virtual void RepaintDrawing() = 0;
    // TDrawViewWnd::AddPartToShoppingList for the current item (quantity, item and position texts).
    virtual void AddCurrentItem(double qty, const QString &item, const QString &position) = 0;
    // UM_ADDTOLIST (0, 0), sent.
    virtual void SendAddToList() = 0;
    virtual void UpdateTitleBar() = 0;
    // The part-types dialog in mode 0 (read-only) or 1.
    virtual void RunPartTypesDialog(int mode) = 0;
    virtual bool CurrentItemHasRevisions() const = 0;
    // The revision chosen for the item shown; false when none was chosen.
    virtual bool ChooseRevision(const QString &key, QString &revision) = 0;
    // CurrentItemKey becomes the key and ShowCurrentItem runs.
    virtual void ShowItem(const QString &key) = 0;
    // A popup of (command, text) entries at the screen point; the chosen command, or 0.
    virtual int TrackPopup(const QList<std::pair<int, QString>> &items, QPoint at) = 0;
    // The frame's pane state.
    virtual bool PdfPaneShown() const = 0;
    virtual bool HtmlPaneShown() const = 0;
    // 1 PDF, 2 HTML: the chosen service pane.
    virtual int ChosenServicePane() const = 0;
    virtual int ItemHistoryCount() const = 0;
    // The shopping-list dialog run with the viewer frame as parent; false when the viewer went away
    // while it ran.
    virtual bool RunShoppingListDialog() = 0;
};

class TListCommands {
public:
    enum Command : int {
        CmdNew = 16180,
        CmdLoad = 16179,
        CmdEdit = 16177,
        CmdPrice = 33094,
        CmdImportAscii = 16178,
        CmdEmail = 16077,
        CmdBatchPrint = 16181,
        CmdRepair = 16182,
        CmdReplace = 16183,
        CmdSelectRegion = 16193,
        CmdAddAndSend = 16157,
        CmdEamInterface = 16021,
        CmdListRevisions = 16194,
        CmdSetSnModel = 16201,
        CmdViewPartsInList = 16247,
        CmdViewPartsType = 16249,
        CmdViewManufPartsType = 16243,
        CmdDefinePartsTypes = 16032,
        CmdAddBomMembers = 33091,
        CmdSwitchPane = 16207,
    };

    TListCommands(ListCommandsFrame &frame, ShopViewerLink &view) : m_frame(frame), m_view(view) {}

    // The enable state and check mark of a command; false for a command not handled here.
    bool IsEnabled(int command) const;
    bool IsChecked(int command) const;
    // Runs a command handled here; false when it is not one of them.
    bool Run(int command);

    void OnShoppingListNew();
    void OnShoppingListLoad();
    // Edit and Price: the list dialog on the open list.
    void OnShoppingListEdit();
    void OnShoppingListImportAscii();
    void OnShoppingListEmail();
    void OnShoppingListBatchPrint();
    void OnShoppingListRepair();
    void OnShoppingListReplace();
    void OnAddAndSendToInterface();
    // The drop-down of toolbar 353; buttonBottomLeft in screen coordinates.
    void OnEamInterface(QPoint buttonBottomLeft);
    void OnSelectRegion();
    void OnViewPartsInShoppingList();
    void OnViewPartsType();
    void OnViewManufacturerPartsType();
    void OnDefinePartsTypes();
    void OnListRevisions();

private:
    ListCommandsFrame &m_frame;
    ShopViewerLink &m_view;
};

// The tip of a tool while an interface translation is active: the part of the command's text after its
// first line break, translated. False (the class library's own tip) otherwise.
bool TranslatedToolTip(int command, QString &tip);

// Enable rules of the service-pane commands (PDF, HTML, switch); false for other commands.
bool IsPdfPaneCommand(int command);
bool IsHtmlPaneCommand(int command);
