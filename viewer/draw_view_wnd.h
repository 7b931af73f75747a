// The viewer's drawing pane. Until the drawing view is built on the drawing window, this pane holds
// its place: it takes the re-posted private messages, owns the command handlers that the viewer
// document forwards to, and records each call of a handler that is still to be built.
#pragma once

#include "platform/messages.h"
#include "viewer/command_ui.h"

#include <QList>
#include <QSet>

#include <QString>
#include <QWidget>
#include <functional>

class TDrawViewFrame;

class TDrawViewWnd : public QWidget, public MessageTarget {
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

    qintptr OnAppMessage(const AppMessageEvent &event) override;

    TDrawViewFrame *Frame() const { return frame_; }

    // Posts a close request to the frame (Drawing/Exit).
    void CloseParentFrame();
    // Commands 20000 to 20026: the internal number (1 to 27) for the next line added to the list.
    void OnAddWithInternalNumber(int id);

    // The command-bar refreshes (messages 0xa5 and 0xa6).
    qintptr OnUpdateCommandBarItems();
    qintptr OnUpdateCommandBarAll();

    // The drawing document's own commands and rules (zoom, pan, hot spots, annotations, redline).
    static bool IsDrawingCommand(int id);
    void OnDrawingCommand(int id);
    bool OnUpdateDrawingCommand(TCmdUI &ui);

    // Commands.
    void OnDataScreen();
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

    // Navigation state the frame and the document read.
    bool TreeMode = false;
    bool TreePaneVisible = false;
    int DrawingType = -1; // no drawing loaded
    int RedlineViewAll = 0;
    int ChosenInternalNo = 0;

    // What the stand-in handlers were asked, in order, and the commands their rules disable.
    QList<Call> Calls;
    // Runs the parts criteria dialog owned by the frame for Parts Filter; tests replace it.
    static std::function<void(QWidget *owner)> RunPartsFilter;
    QList<Message> Messages;
    QSet<int> DisabledCommands;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void RecordStandin(const char *handler, int command = 0);
    void UpdateStandin(const char *handler, TCmdUI &ui);

    TDrawViewFrame *frame_;
};
