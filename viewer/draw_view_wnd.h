// The viewer's drawing pane and controller: a drawing window that holds the navigation state, shows
// the current item everywhere (ShowCurrentItem), takes the private messages and the commands the
// viewer document forwards, and records each call of a command handler that is still to be built.
#pragma once

#include "dialogs/part_detail_dlg.h"
#include "dialogs/search_dlg.h"
#include "drawing/pel_draw_window.h"
#include "viewer/command_ui.h"
#include "viewer/view_catalogue.h"
#include "viewer/view_part_list_side.h"
#include "viewer/view_requests.h"

#include <QList>
#include <QPointer>
#include <QRect>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>

class TDrawViewFrame;
class ShopLineStore;
class ListCommandsFrame;
class NavigationViewLink;
class TNavigation;
class ShopViewerLink;
class TListCommands;
class TNotesViewFrame;
class TThumbnailDlg;
class ViewNoteSource;
struct ViewNote;
class TPartList;

// Held while Shift or Control is down in the drawing view, the tree pane or the parts-list pane.
extern bool ShiftKeyDown;
extern bool CtrlKeyDown;
// Set when the viewer was opened for a request and by Search; while it is false the parts-list pane
// asks the view for Search when it sets up its grid (PartListViewLink::AutoSearchDone).
extern bool AutoSearchDone;

// What the view needs of the drawing's hotspots (built with the hotspot overlay).
class ViewHotspots {
public:
    struct Hotspot {
        QString Text;         // the key cut to 7 characters, with the extra text
        int Shape = 0;        // shapes 0 and 6 are not parts
        QList<QPoint> Points; // 1/1024 of the drawing
    };
    virtual ~ViewHotspots() = default;
    virtual QList<Hotspot> Hotspots() const = 0;
    // The 1-based number of the hotspot under a client point, 0 for none.
    virtual int HitTest(QPoint client) const = 0;
    // A click on a hotspot (menu, links); true when one was hit.
    virtual bool Click(QPoint client, int doubleClick) = 0;
};

class TDrawViewWnd : public TPelDrawWindow, public TDrawViewListSide, public PartDetailOwner {
    Q_OBJECT
public:
    struct Call {
        QString Handler;
        int Command = 0;
        bool operator==(const Call &) const = default;
    };
    struct Message {
        unsigned Msg = 0;
        quintptr WParam = 0;
        qintptr LParam = 0;
        QString Text;
        bool operator==(const Message &) const = default;
    };

    explicit TDrawViewWnd(TDrawViewFrame *frame, bool treeMode, QWidget *parent = nullptr);
    ~TDrawViewWnd() override;

    qintptr OnAppMessage(const AppMessageEvent &event) override;

    // ---- navigation
    // Shows the item of CurrentItemKey everywhere; pushStack 0 for the stack and Back to Top Level,
    // keepWhereUsed 1 while Where steps through the parents.
    void ShowCurrentItem(int pushStack, int keepWhereUsed);
    void PushItemStack();
    // Move/Stack: shows the item below the top of the stack; "The stack is empty" otherwise.
    void PopItemStack();
    // 0 go on (the history leads to the item), 1 another top level, 2 a message was shown.
    int LocatePartUnderTopLevel(const QString &key);
    int LocatePartUnderAssembly(const QString &key, bool limitedToAssembly);
    int SelectDrawingPageFrom(const QList<ViewDrawingPage> &pages, int asked);

    // ---- the shopping list
    // A part chosen outside the drawing (a relation list, the detail screen) becomes the selected part;
    // the hotspot and line selection is cleared so that an add takes that part.
    void SetSelectedPart(const QString &key);
    // TNavigation::WalkAssemblyTree from the view's top level: 0 a cycle, 1 or 2.
    int WalkAssemblyTree(const QString &key);
    // Leaves the where-used browsing (Search's OK).
    void EndWhereUsedBrowsing();
    // Where-used mode: Where begins it, keeping "SY" in SavedSyncOption and switching it on; its end
    // puts "SY" back to 0 when Where had switched it on.
    void BeginWhereUsedMode();
    void EndWhereUsedMode();
    int AddPartToShoppingList(int withSkip, const QString &key, double quantity, const QString &item,
                              const QString &position);

    // ---- private messages (every handler returns 0)
    qintptr OnNavigate(quintptr wParam, const QString &text);
    qintptr OnShowPart(quintptr wParam, const QString &position);
    qintptr OnGoToSelectedPart(quintptr wParam);
    qintptr OnResetState(quintptr wParam);
    qintptr OnSyncItem(quintptr wParam, const QString &position);
    qintptr OnAddToShoppingList(quintptr wParam);
    qintptr OnAddSelectedParts(quintptr wParam);
    qintptr OnDdeRequest(quintptr wParam, const QString &text, bool nullText);
    qintptr OnWriteList(quintptr wParam);

    // ---- region selection and the rubber band
    void BeginRubberBand(int state);
    void EndRubberBand();
    void RegionClick(QPoint point);
    void CancelRegionSelection();
    void CollectRegionHotspots();
    void ShowSelectedParts();

    // A command of the hotspot menu: add to the list, an internal number's line, else the frame's.
    void RunMenuCommand(int id);
    // PositionItemTables for the parts-list pane's row resolution.
    void PositionItemTablesNow() { PositionItemTables(); }
    // A parts-list row (its key, with POS2) resolved into the link, on the item shown: the one resolution of
    // every row command (detail screen, list flag, row menu).
    bool ResolveRow(const QString &rowKey);
    // The detail screen, while shown, follows the row the user stands on: that row's part, or nothing when
    // the row names none, never the part of a row before.
    void FollowRowInDetail(const QString &rowKey);
    // The detail screen is open beside the view.
    bool DetailShown() const;
    // The caption after the open list changed.
    void RefreshTitle() { UpdateTitleBar(); }
    // The view as the navigation commands and the assembly tree pane reach it.
    NavigationViewLink *NavLink() const { return navLink_.get(); }
    void SetCatalogue(ViewCatalogue *catalogue) { catalogue_ = catalogue; }
    ViewCatalogue &Catalogue() { return catalogue_ ? *catalogue_ : sharedCatalogue_; }
    void SetHotspots(ViewHotspots *hotspots) { hotspots_ = hotspots; }
    // The hotspots set, else the window's own.
    ViewHotspots &HotspotSource();
    void SetShopLines(ShopLineStore *lines) { shopLines_ = lines; }

    TDrawViewFrame *Frame() const { return frame_; }

    // Posts a close request to the frame (Drawing/Exit).
    void CloseParentFrame();
    // Tree Up of `partKey` (a part of a row or hotspot menu), else of the item on view.
    void OpenTreeUp(const QString &partKey);
    // Tree Up, Top Levels, Parents or Where of a part (a parts-list row's, from its menu), at once or
    // posted; false for any other command.
    bool RunMoveOnPart(int id, const QString &partKey, bool posted);
    // Commands 20000 to 20026: the part linked added with the internal number 1 to 27.
    void OnAddWithInternalNumber(int id);
    // The add of the part linked with an internal number (1-based) chosen for it; of a parts-list row.
    void AddWithInternalNumber(int number);
    void AddRowWithInternalNo(const QString &rowKey, int number);
    // A parts-list row becomes the line the add takes; false when the open list may not be changed.
    bool TakeRowForAdd(const QString &rowKey);

    // The command-bar refreshes (messages 0xa5 and 0xa6).
    qintptr OnUpdateCommandBarItems();
    qintptr OnUpdateCommandBarAll();

    // The drawing document's own commands and rules (zoom, pan, hot spots, annotations, redline).
    static bool IsDrawingCommand(int id);
    void OnDrawingCommand(int id);
    bool OnUpdateDrawingCommand(TCmdUI &ui);

    // Commands.
    void OnDataScreen();
    // PartDetailOwner.
    void DetailScreenShown() override;
    void DetailScreenClosed() override;
    void OnDatabasesTree();
    void OnHistory();
    void OnSearchServiceManuals();
    void OnDrawingText();
    void OnPrint();
    void OnPrintScreen();
    void OnMultipleDrawings();
    void OnPreviousDrawing();
    void OnNextDrawing();
    void OnSelectRegion();
    void OnNotes();
    // The Notes command for a part of the list (FACTNO, tab, number); empty: the assembly shown.
    void OpenNotesOf(const QString &partKey);
    void OnZoomWindow();
    void OnSearch();
    void OnSetStartupDefault();
    void OnResetDefault();
    void OnSearchBackward();
    void OnPrecedingAssembly();
    void OnSearchForward();
    void OnNextAssembly();
    void OnChildren();
    void OnParents();
    void OnTopLevels();
    void OnTreeDown();
    void OnTreeUp();
    void OnBackToTopLevel();
    void OnWhere();
    void OnWhereNext();
    void OnWherePrior();
    void OnStack();
    void OnListRevisions();
    void OnViewPartsInList();
    void OnViewPartsType();
    void OnViewManufacturerPartsType();
    void OnPartsTypes();
    void OnListLoad();
    void OnListEdit();
    void OnListPrice();
    void OnOpenPdfFile();
    void OnSetPdfZoom();
    void OnServiceOption();
    void OnPdfFirstPage();
    void OnPdfLastPage();
    void OnPdfPreviousPage();
    void OnPdfNextPage();
    void OnPdfPrint();
    void OnPdfPageOnly();
    void OnPdfBookmarksAndPage();
    void OnPdfThumbnailsAndPage();
    void OnClosePdfPane();
    void OnSwitchPane();
    void OnCloseHtmlPane();
    void OnHtmlBack();
    void OnHtmlNext();
    void OnHtmlStop();
    void OnHtmlRefresh();
    void OnHtmlSearch();
    void OnHtmlPrint();
    void OnGoAtAddress();
    void OnAddLanguages();
    void OnOpenHtmlFile();
    void OnRefreshSize();
    void OnListNew();
    void OnListEmail();
    void OnListRepair();
    void OnListReplace();
    void OnHotspotReplace();
    void OnBatchPrint();
    void OnEamInterface();
    void OnGoToTopic();
    void OnHelpContents();
    void OnAttachedText();
    void OnSetSnModel();
    void OnListImport();
    void OnCustomizePartsList();
    void OnCustomizeTitleBar();
    void OnCustomizePrintLayout();
    void OnPartsFilter();
    void OnGoToDetailPart();
    void OnDetailRecommended();
    void OnSaveFileAs();
    void OnViewThumbnail();
    // Update rules.
    void OnUpdateDatabasesTree(TCmdUI &ui);
    void OnUpdateHistory(TCmdUI &ui);
    void OnUpdateSearchServiceManuals(TCmdUI &ui);
    void OnUpdateDrawingText(TCmdUI &ui);
    void OnUpdatePrint(TCmdUI &ui);
    void OnUpdateMultipleDrawings(TCmdUI &ui);
    void OnUpdatePreviousDrawing(TCmdUI &ui);
    void OnUpdateNextDrawing(TCmdUI &ui);
    void OnUpdateNotes(TCmdUI &ui);
    void OnUpdateTreeDown(TCmdUI &ui);
    void OnUpdateTreeUp(TCmdUI &ui);
    void OnUpdateWhereNext(TCmdUI &ui);
    void OnUpdateWherePrior(TCmdUI &ui);
    void OnUpdateListRevisions(TCmdUI &ui);
    void OnUpdateViewPartsInList(TCmdUI &ui);
    void OnUpdateViewPartsType(TCmdUI &ui);
    void OnUpdateViewManufacturerPartsType(TCmdUI &ui);
    void OnUpdatePdfCommand(TCmdUI &ui);
    void OnUpdateSwitchPane(TCmdUI &ui);
    void OnUpdateHtmlCommand(TCmdUI &ui);
    void OnUpdateListEmail(TCmdUI &ui);
    void OnUpdateRepairReplace(TCmdUI &ui);
    void OnUpdateEamInterface(TCmdUI &ui);
    void OnUpdateGoToTopic(TCmdUI &ui);
    void OnUpdateAttachedText(TCmdUI &ui);
    void OnUpdateSetSnModel(TCmdUI &ui);
    void OnUpdateSaveFileAs(TCmdUI &ui);
    void OnUpdateViewThumbnail(TCmdUI &ui);

    // Navigation state.
    bool TreeMode = false;
    bool TreePaneVisible = false;
    // CurrentItemKey: the item the next show takes (with its revision); after the show it is OnView's key.
    QString CurrentItemKey, TopLevelKey, TreeRootKey;
    QStringList ItemHistory;
    ItemStack RecentItems;
    bool WholeItemSelected = false;
    bool CurrentIsAssembly = false;
    bool WhereUsedMode = false;
    int SavedSyncOption = 0;
    QString WhereUsedOriginKey;
    int DrawingCount = 0;
    int CurrentPage = 0;
    QString CurrentInternalNo, DdeAssemblyText;
    bool HasServiceLink = false, HasText = false, HasNotes = false, NotesWindowOpen = false;
    bool HasRevisions = false;
    QString FoundPosition;
    QString LastNoteDocument;
    QString LastNoteCommand; // the FILENAME of that note: F3 opens it again as the note did, program and all
    bool AutoListOnly = false;
    int SavedViewMode = 0;
    QStringList SelectedParts;
    int ChosenInternalNo = 0; // while AddWithInternalNumber runs, else 0
    bool ShopListLocked = false;
    QStringList StructurePath;
    QStringList MoreInternalNames;
    std::array<int, 3> ServicePaneOptions{}; // ICBVP, SYN, SRC
    QString RequestText, TempRequestPath;
    bool ForceItemSync = false;
    std::unique_ptr<TPartList> TabPartList; // the parts-list query of the item shown (SQL catalogues)
    bool DetailVisible = false;             // the part detail screen is shown
    bool DetailClosedByUser = false;        // row clicks leave it closed until it is opened again
    bool AttachedText = false;              // a text window opened by a display request
    QPointer<QWidget> AttachedTextWindow;
    QString InterfaceData; // the detail screen's interface-data text
    bool TreeFilterChanged = false;
    bool SearchFromAssembly = false;
    // The next show is of an item that a search placed in the tree below its root: it keeps that place
    // rather than becoming a top level of its own.
    bool ShowKeepsSearchPlace = false;
    // Left button and tools.
    bool DoubleClickSeen = false, DragPan = false;
    QPoint LeftPressAt; // where the left button went down: a drag pan holds the page there
    int RegionTolerance = 3;
    RegionPolygon Region;
    QPoint MovingEnd;
    QRect RubberBandRect;

    // What the stand-in handlers were asked, in order, and the commands their rules disable.
    QList<Call> Calls;
    QList<Message> Messages;
    QSet<int> DisabledCommands;

    // ---- the serial/model filter, referred and recommended parts, the title bar's fields
    // (draw_view_filters.cpp) and the search commands (draw_view_search.cpp); their modal dialogs are
    // the installed ViewerDialogs and ViewerSearchDialogs.
    SearchRequest LastSearch;      // the last search's request
    SearchPosition SearchBookmark; // its result's row in its table
    bool ServiceSearchActive = false;
    bool SerialChosenThroughSearch = false; // a serial number came from the serial table since the open
    bool SearchWasDone() const;
    // The memo editor goes with the view (its close or its end), through its save question, asked once.
    void CloseTextEditorWithView();

protected:
    // The steps of ShowCurrentItem that reach beyond the view; tests record them.
    virtual void CloseItemWindows();
    virtual void PositionItemTables();
    virtual void PublishAssembly();
    // The revision of an assembly about to be shown, the one on view marked; false when the user
    // cancelled the choice, and the caller then changes nothing.
    virtual bool ChooseItemRevision(const QString &assemblyKey, QString &revision);
    virtual bool FindServiceLink();
    virtual void UpdateTitleBar();
    virtual void ReloadDetailScreen();
    virtual void ShowPartData();
    virtual bool SelectDrawingPage(int asked);
    virtual bool DrawingExists();
    virtual void SendFrameCommand(int id);
    virtual void LoadItemDrawing(int mode);
    virtual void FillPartList();
    virtual void UpdateTree();
    virtual void RefreshServicePanes();
    virtual void RefreshCommandBarStates();
    virtual void RefreshThumbnail();
    // Where for a part requested or found: a parent shown with the part's line.
    virtual void ShowParentOf(const QString &partKey);
    // The relation list of drawing pages; the chosen row's ITEM_NO, empty for none.
    virtual QString ChooseDrawingPage(const QList<ViewDrawingPage> &pages, bool mustChoose);
    // The quantity box; QuantityCancelled / QuantitySkipped or the quantity.
    virtual double AskShoppingListQuantity(bool withSkip, const QString &key, double current, double proposed,
                                           QString &workPosition);
    // Positions of the selection sent on to the parts-list pane.
    virtual void SendToPartList(unsigned msg, quintptr wParam, const QString &text);
    // The Selected parts dialog.
    virtual void RunSelectedPartsDialog();
    // A hotspot point (1/1024 of the drawing) in client coordinates.
    virtual QPoint HotspotToClient(QPoint point) const { return DrawingToClient(point.x(), point.y()); }
    // The positioned part row as read by PositionItemTables.
    std::optional<ViewPart> positioned_;

    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

    // The search commands' steps (draw_view_search.cpp).
    virtual bool TopLevelsEmpty();
    virtual bool ServiceManualsPresent();
    virtual void ClearSerialFilters();
    virtual void TakeManufacturer(const QString &code);
    // Runs a command of the view at once (through the frame's command table).
    virtual void SendViewCommand(int id);
    int RunSearchDialog(QString *key, QString *revision, const QString *restriction);
    void SearchAssembliesAndParts();
    void SearchTopLevels(bool chooseTopLevel);
    // Shows a found "F\tN": an assembly itself, a part where it is used.
    void ShowFoundItem(const QString &key, const QString &revision);
    // A new top level (key with its revision) worked in from its root.
    void ShowChosenTopLevel(const QString &key);
    void StepSearch(bool backward);
    // The parents a structure walk found (root first) as tree path keys down to `item`.
    QStringList PathKeysTo(const QStringList &parents, const QString &item);
    const void *serviceMasterAskedFor_ = nullptr;
    bool serviceManualsPresent_ = false;

private:
    void EnableUnlessDisabled(TCmdUI &ui);
    void ApplyListRule(TCmdUI &ui);
    void RefreshLanguageHeaders(const std::function<QString(int)> &description);
    void AddKitLine(const ViewLine &line);
    void RefreshAfterAdd();
    void DropPositionMarks();
    void SelectFoundPosition(const QString &internalNo);
    void ShowRequestedItem(const QString &key, int located);
    void OpenListRequest(const QString &text);
    void DrawRubberLine(QPoint from, QPoint to);
    QRect MarkRect(const ViewHotspots::Hotspot &h) const;
    void WriteTempRequest();
    void WatchForeignClicks();

    TDrawViewFrame *frame_;
    // The last mouse press and release the application gave another widget.
    class ForeignClicks;
    ForeignClicks *foreignClicks_ = nullptr;
    ViewCatalogue *catalogue_ = nullptr;
    SharedViewCatalogue sharedCatalogue_;
    ViewHotspots *hotspots_ = nullptr;
    std::unique_ptr<ViewHotspots> ownHotspots_;
    ShopLineStore *shopLines_ = nullptr;
    std::unique_ptr<ShopViewerLink> shopLink_; // the view as the list dialogs reach it
    // The list commands that are no dialog of their own, and the view as they reach it.
    std::unique_ptr<ListCommandsFrame> listFrame_;
    // The structure moves, where-used and the start-up default, and the view as they reach it.
    std::unique_ptr<NavigationViewLink> navLink_;
    std::unique_ptr<TNavigation> navigation_;
    friend class ViewNavigationLink;
    // The drawing document's own commands (zoom, pan, hotspots, annotations, redline).
    std::unique_ptr<TPelDrawDoc> drawDoc_;
    std::unique_ptr<TListCommands> listCommands_;
    friend class ViewListFrame;

    // ---- side windows: the thumbnail, the side scroll panes after each paint, the Notes window
public:
    QPointer<TThumbnailDlg> ThumbnailDlg;
    int ThumbnailOpen = 0;
    QPointer<TNotesViewFrame> NotesFrame;    // the note-page window of the last Notes command
    ViewNoteSource *NoteRowSource = nullptr; // tests put their own; null reads the shared tables
    ViewNoteSource &NoteRows();

protected:
    void OnAfterDraw() override;

private:
    void OpenNotePages(const ViewNote &note);
    void OpenNoteDocument(const QString &fileName);
    // ---- drawing pages and item documents (the Drawing menu's page, text, history and print commands)
public:
    // The last enable states of Previous and Next Drawing, read by the command bar.
    bool PrevDrawingEnabled = false, NextDrawingEnabled = false;
    // The body of Text without its pre-conditions, for a part ("F\tN"; the parts-list pane's row too).
    void OpenAttachedText(const QString &partKey);
    // The thumbnail after a page command: rebuilt for a raster drawing, closed for the other kinds.
    void RefreshThumbnailAfterPageChange();
    // The quantity of the structure line the link resolved to (empty for the whole item).
    QString LinkQuantity();

protected:
    // The parts-list pane sends its current row again, so that its hotspots are marked on the new page.
    virtual void ResendPartListRow();
    // The current part's text flag in a catalogue language, and the editor on that text.
    virtual bool PartHasText(int language);
    virtual void OpenPartTextEditor(int language, bool editRight, const QString &title);
    // Whether the assembly has modification-log rows; the editor on a chosen row's text.
    virtual bool HasModificationLog(const QString &assemblyKey);
    virtual void OpenModificationText(const QString &assemblyKey, const QString &row);
    // The detail screen shown when hidden and told to load HotspotLink.
    virtual void ReloadDetailFromLink();

private:
    void StepDrawingPage(bool forward);
    bool NextPageAvailable();
    bool PreviousPageAvailable();
    int PageStepTarget(bool forward);
    void AfterPageStep();
    void FillAssemblyLink();
    // The enable rules run on every toolbar update: the pages under the filter and whether the
    // assembly has a modification log are read once per item.
    const QList<ViewDrawingPage> &PagesForRules();
    QString pagesKey_, logKey_;
    QList<ViewDrawingPage> pages_;
    bool hasLog_ = false;
    bool editorAskedToClose_ = false;
    // ---- service manuals: Go to Topic and the commands of the PDF and HTML panes
public:
    // Opens or closes the service cell of the frame's list side.
    void ShowServicePane(bool show);
    // "PDF" or "HTML": that pane goes into the service cell.
    void SetServicePaneKind(const char *kind);
    void ClosePdfPane();
    void CloseHtmlPane();
    // The current assembly's manual (or the one the tree chose), in the pane or through the desktop.
    void GoToTopic();
    // Follows the tree pane's selection: a manual node chosen there is the link Go to Topic opens.
    void WatchTreeManuals();
    QString ManualPath;
    int ManualKind = 0;
    bool TopicShown = false;
    bool RefreshPending = true;
    int SwitchPaneFlag = 1;

private:
    struct ServiceState;
    struct ServiceStateDeleter {
        void operator()(ServiceState *state) const;
    };
    ServiceState &Service();
    std::unique_ptr<ServiceState, ServiceStateDeleter> service_;
    // ---- the shopping-list dialog of Edit and Price (draw_view_shop.cpp)
public:
    // The list dialog while Edit or Price runs it; the viewer's close closes it.
    QPointer<QWidget> ShopListDialog;
    // Runs the list dialog with the viewer frame as parent; false when the viewer went away meanwhile.
    bool RunShoppingListDialog();
    // After the open list changed: title, hotspot marks while "VR" is on, the parts-list pane's marks
    // (cleared, or set from the open list).
    void RefreshListView(bool clearMarks);
};
