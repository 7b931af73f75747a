/*
 * Routes numbered commands and their state queries to handlers on the pane, a TDrawViewWnd, by way
 * of one static table. A row covers a range of ids and is either a command row or an update row,
 * so an id that has both a handler and a state rule appears twice. HasCommand, OnCommand and
 * OnUpdate all go through the same lookup and differ in which kind of row they ask for and what
 * they do with it. The two dispatchers need pane_ to be set and report false without it, while
 * HasCommand answers from the table alone.
 */
#include "viewer/draw_view_doc.h"

#include "viewer/draw_view_wnd.h"

#include <cstring>

// A row holds the first and last id, the update flag, a handler name as text, and then three
// member pointers: a command without arguments, an update rule that takes a TCmdUI, and a command
// that takes the id. A command row fills the first or the third pointer, an update row the second.
// To add a command that can be greyed or checked, add two rows with the same ids, one with the
// flag false and one with it true; the text plays no part in the dispatch below.
const std::vector<TDrawViewDoc::Entry> &TDrawViewDoc::Entries() {
    // Built on the first call and then kept for the rest of the program, which lets Find hand out
    // pointers to its elements. Most rows have equal first and last ids; 20000 to 20026 is one row
    // for 27 commands, and its handler is given the id to tell them apart. The update row for
    // 16076 leaves all three pointers null on purpose: OnUpdate reads a missing rule as a request
    // for OnUpdateDrawingExtents of this class, which could not be stored as a pointer to a
    // TDrawViewWnd member.
    static const std::vector<Entry> entries = {
        {16031, 16031, false, "OnDataScreen", &TDrawViewWnd::OnDataScreen, nullptr, nullptr},
        {16013, 16013, false, "OnDatabasesTree", &TDrawViewWnd::OnDatabasesTree, nullptr, nullptr},
        {16013, 16013, true, "OnUpdateDatabasesTree", nullptr, &TDrawViewWnd::OnUpdateDatabasesTree, nullptr},
        {33106, 33106, false, "OnHistory", &TDrawViewWnd::OnHistory, nullptr, nullptr},
        {33106, 33106, true, "OnUpdateHistory", nullptr, &TDrawViewWnd::OnUpdateHistory, nullptr},
        {33100, 33100, false, "OnSearchServiceManuals", &TDrawViewWnd::OnSearchServiceManuals, nullptr,
         nullptr},
        {33100, 33100, true, "OnUpdateSearchServiceManuals", nullptr,
         &TDrawViewWnd::OnUpdateSearchServiceManuals, nullptr},
        {16067, 16067, false, "OnDrawingText", &TDrawViewWnd::OnDrawingText, nullptr, nullptr},
        {16067, 16067, true, "OnUpdateDrawingText", nullptr, &TDrawViewWnd::OnUpdateDrawingText, nullptr},
        {16059, 16059, false, "OnPrint", &TDrawViewWnd::OnPrint, nullptr, nullptr},
        {16059, 16059, true, "OnUpdatePrint", nullptr, &TDrawViewWnd::OnUpdatePrint, nullptr},
        {16162, 16162, false, "OnPrintScreen", &TDrawViewWnd::OnPrintScreen, nullptr, nullptr},
        {16053, 16053, false, "OnMultipleDrawings", &TDrawViewWnd::OnMultipleDrawings, nullptr, nullptr},
        {16053, 16053, true, "OnUpdateMultipleDrawings", nullptr, &TDrawViewWnd::OnUpdateMultipleDrawings,
         nullptr},
        {16058, 16058, false, "OnPreviousDrawing", &TDrawViewWnd::OnPreviousDrawing, nullptr, nullptr},
        {16058, 16058, true, "OnUpdatePreviousDrawing", nullptr, &TDrawViewWnd::OnUpdatePreviousDrawing,
         nullptr},
        {16055, 16055, false, "OnNextDrawing", &TDrawViewWnd::OnNextDrawing, nullptr, nullptr},
        {16055, 16055, true, "OnUpdateNextDrawing", nullptr, &TDrawViewWnd::OnUpdateNextDrawing, nullptr},
        {16193, 16193, false, "OnSelectRegion", &TDrawViewWnd::OnSelectRegion, nullptr, nullptr},
        {16126, 16126, false, "OnNotes", &TDrawViewWnd::OnNotes, nullptr, nullptr},
        {16126, 16126, true, "OnUpdateNotes", nullptr, &TDrawViewWnd::OnUpdateNotes, nullptr},
        {16076, 16076, false, "OnZoomWindow", &TDrawViewWnd::OnZoomWindow, nullptr, nullptr},
        {16076, 16076, true, "OnUpdateDrawingExtents", nullptr, nullptr, nullptr},
        {16078, 16078, false, "CloseParentFrame", &TDrawViewWnd::CloseParentFrame, nullptr, nullptr},
        {16191, 16191, false, "OnSearch", &TDrawViewWnd::OnSearch, nullptr, nullptr},
        {16198, 16198, false, "OnSetStartupDefault", &TDrawViewWnd::OnSetStartupDefault, nullptr, nullptr},
        {16186, 16186, false, "OnResetDefault", &TDrawViewWnd::OnResetDefault, nullptr, nullptr},
        {16160, 16160, false, "OnSearchBackward", &TDrawViewWnd::OnSearchBackward, nullptr, nullptr},
        {16225, 16225, false, "OnPrecedingAssembly", &TDrawViewWnd::OnPrecedingAssembly, nullptr, nullptr},
        {16132, 16132, false, "OnSearchForward", &TDrawViewWnd::OnSearchForward, nullptr, nullptr},
        {16224, 16224, false, "OnNextAssembly", &TDrawViewWnd::OnNextAssembly, nullptr, nullptr},
        {16016, 16016, false, "OnChildren", &TDrawViewWnd::OnChildren, nullptr, nullptr},
        {16150, 16150, false, "OnParents", &TDrawViewWnd::OnParents, nullptr, nullptr},
        {16223, 16223, false, "OnTopLevels", &TDrawViewWnd::OnTopLevels, nullptr, nullptr},
        {16227, 16227, false, "OnTreeDown", &TDrawViewWnd::OnTreeDown, nullptr, nullptr},
        {16227, 16227, true, "OnUpdateTreeDown", nullptr, &TDrawViewWnd::OnUpdateTreeDown, nullptr},
        {16228, 16228, false, "OnTreeUp", &TDrawViewWnd::OnTreeUp, nullptr, nullptr},
        {16228, 16228, true, "OnUpdateTreeUp", nullptr, &TDrawViewWnd::OnUpdateTreeUp, nullptr},
        {16226, 16226, false, "OnBackToTopLevel", &TDrawViewWnd::OnBackToTopLevel, nullptr, nullptr},
        {16250, 16250, false, "OnWhere", &TDrawViewWnd::OnWhere, nullptr, nullptr},
        {16251, 16251, false, "OnWhereNext", &TDrawViewWnd::OnWhereNext, nullptr, nullptr},
        {16251, 16251, true, "OnUpdateWhereNext", nullptr, &TDrawViewWnd::OnUpdateWhereNext, nullptr},
        {16252, 16252, false, "OnWherePrior", &TDrawViewWnd::OnWherePrior, nullptr, nullptr},
        {16252, 16252, true, "OnUpdateWherePrior", nullptr, &TDrawViewWnd::OnUpdateWherePrior, nullptr},
        {16204, 16204, false, "OnStack", &TDrawViewWnd::OnStack, nullptr, nullptr},
        {16194, 16194, false, "OnListRevisions", &TDrawViewWnd::OnListRevisions, nullptr, nullptr},
        {16194, 16194, true, "OnUpdateListRevisions", nullptr, &TDrawViewWnd::OnUpdateListRevisions, nullptr},
        {16247, 16247, false, "OnViewPartsInList", &TDrawViewWnd::OnViewPartsInList, nullptr, nullptr},
        {16247, 16247, true, "OnUpdateViewPartsInList", nullptr, &TDrawViewWnd::OnUpdateViewPartsInList,
         nullptr},
        {16249, 16249, false, "OnViewPartsType", &TDrawViewWnd::OnViewPartsType, nullptr, nullptr},
        {16249, 16249, true, "OnUpdateViewPartsType", nullptr, &TDrawViewWnd::OnUpdateViewPartsType, nullptr},
        {16243, 16243, false, "OnViewManufacturerPartsType", &TDrawViewWnd::OnViewManufacturerPartsType,
         nullptr, nullptr},
        {16243, 16243, true, "OnUpdateViewManufacturerPartsType", nullptr,
         &TDrawViewWnd::OnUpdateViewManufacturerPartsType, nullptr},
        {16032, 16032, false, "OnPartsTypes", &TDrawViewWnd::OnPartsTypes, nullptr, nullptr},
        {16179, 16179, false, "OnListLoad", &TDrawViewWnd::OnListLoad, nullptr, nullptr},
        {16177, 16177, false, "OnListEdit", &TDrawViewWnd::OnListEdit, nullptr, nullptr},
        {33094, 33094, false, "OnListPrice", &TDrawViewWnd::OnListPrice, nullptr, nullptr},
        {16138, 16138, false, "OnOpenPdfFile", &TDrawViewWnd::OnOpenPdfFile, nullptr, nullptr},
        {16233, 16233, false, "OnSetPdfZoom", &TDrawViewWnd::OnSetPdfZoom, nullptr, nullptr},
        {16197, 16197, false, "OnServiceOption", &TDrawViewWnd::OnServiceOption, nullptr, nullptr},
        {16094, 16094, false, "OnPdfFirstPage", &TDrawViewWnd::OnPdfFirstPage, nullptr, nullptr},
        {16094, 16094, true, "OnUpdatePdfCommand", nullptr, &TDrawViewWnd::OnUpdatePdfCommand, nullptr},
        {16096, 16096, false, "OnPdfLastPage", &TDrawViewWnd::OnPdfLastPage, nullptr, nullptr},
        {16096, 16096, true, "OnUpdatePdfCommand", nullptr, &TDrawViewWnd::OnUpdatePdfCommand, nullptr},
        {16099, 16099, false, "OnPdfPreviousPage", &TDrawViewWnd::OnPdfPreviousPage, nullptr, nullptr},
        {16099, 16099, true, "OnUpdatePdfCommand", nullptr, &TDrawViewWnd::OnUpdatePdfCommand, nullptr},
        {16098, 16098, false, "OnPdfNextPage", &TDrawViewWnd::OnPdfNextPage, nullptr, nullptr},
        {16098, 16098, true, "OnUpdatePdfCommand", nullptr, &TDrawViewWnd::OnUpdatePdfCommand, nullptr},
        {16164, 16164, false, "OnPdfPrint", &TDrawViewWnd::OnPdfPrint, nullptr, nullptr},
        {16164, 16164, true, "OnUpdatePdfCommand", nullptr, &TDrawViewWnd::OnUpdatePdfCommand, nullptr},
        {16149, 16149, false, "OnPdfPageOnly", &TDrawViewWnd::OnPdfPageOnly, nullptr, nullptr},
        {16149, 16149, true, "OnUpdatePdfCommand", nullptr, &TDrawViewWnd::OnUpdatePdfCommand, nullptr},
        {16035, 16035, false, "OnPdfBookmarksAndPage", &TDrawViewWnd::OnPdfBookmarksAndPage, nullptr,
         nullptr},
        {16035, 16035, true, "OnUpdatePdfCommand", nullptr, &TDrawViewWnd::OnUpdatePdfCommand, nullptr},
        {16037, 16037, false, "OnPdfThumbnailsAndPage", &TDrawViewWnd::OnPdfThumbnailsAndPage, nullptr,
         nullptr},
        {16037, 16037, true, "OnUpdatePdfCommand", nullptr, &TDrawViewWnd::OnUpdatePdfCommand, nullptr},
        {16020, 16020, false, "OnClosePdfPane", &TDrawViewWnd::OnClosePdfPane, nullptr, nullptr},
        {16020, 16020, true, "OnUpdatePdfCommand", nullptr, &TDrawViewWnd::OnUpdatePdfCommand, nullptr},
        {16207, 16207, false, "OnSwitchPane", &TDrawViewWnd::OnSwitchPane, nullptr, nullptr},
        {16207, 16207, true, "OnUpdateSwitchPane", nullptr, &TDrawViewWnd::OnUpdateSwitchPane, nullptr},
        {16019, 16019, false, "OnCloseHtmlPane", &TDrawViewWnd::OnCloseHtmlPane, nullptr, nullptr},
        {16093, 16093, false, "OnHtmlBack", &TDrawViewWnd::OnHtmlBack, nullptr, nullptr},
        {16093, 16093, true, "OnUpdateHtmlCommand", nullptr, &TDrawViewWnd::OnUpdateHtmlCommand, nullptr},
        {16095, 16095, false, "OnHtmlNext", &TDrawViewWnd::OnHtmlNext, nullptr, nullptr},
        {16095, 16095, true, "OnUpdateHtmlCommand", nullptr, &TDrawViewWnd::OnUpdateHtmlCommand, nullptr},
        {16206, 16206, false, "OnHtmlStop", &TDrawViewWnd::OnHtmlStop, nullptr, nullptr},
        {16206, 16206, true, "OnUpdateHtmlCommand", nullptr, &TDrawViewWnd::OnUpdateHtmlCommand, nullptr},
        {16174, 16174, false, "OnHtmlRefresh", &TDrawViewWnd::OnHtmlRefresh, nullptr, nullptr},
        {16174, 16174, true, "OnUpdateHtmlCommand", nullptr, &TDrawViewWnd::OnUpdateHtmlCommand, nullptr},
        {16192, 16192, false, "OnHtmlSearch", &TDrawViewWnd::OnHtmlSearch, nullptr, nullptr},
        {16192, 16192, true, "OnUpdateHtmlCommand", nullptr, &TDrawViewWnd::OnUpdateHtmlCommand, nullptr},
        {16163, 16163, false, "OnHtmlPrint", &TDrawViewWnd::OnHtmlPrint, nullptr, nullptr},
        {16163, 16163, true, "OnUpdateHtmlCommand", nullptr, &TDrawViewWnd::OnUpdateHtmlCommand, nullptr},
        {16091, 16091, false, "OnGoAtAddress", &TDrawViewWnd::OnGoAtAddress, nullptr, nullptr},
        {16122, 16122, false, "OnAddLanguages", &TDrawViewWnd::OnAddLanguages, nullptr, nullptr},
        {16137, 16137, false, "OnOpenHtmlFile", &TDrawViewWnd::OnOpenHtmlFile, nullptr, nullptr},
        {16175, 16175, false, "OnRefreshSize", &TDrawViewWnd::OnRefreshSize, nullptr, nullptr},
        {16180, 16180, false, "OnListNew", &TDrawViewWnd::OnListNew, nullptr, nullptr},
        {16077, 16077, false, "OnListEmail", &TDrawViewWnd::OnListEmail, nullptr, nullptr},
        {16077, 16077, true, "OnUpdateListEmail", nullptr, &TDrawViewWnd::OnUpdateListEmail, nullptr},
        {16182, 16182, false, "OnListRepair", &TDrawViewWnd::OnListRepair, nullptr, nullptr},
        {16182, 16182, true, "OnUpdateRepairReplace", nullptr, &TDrawViewWnd::OnUpdateRepairReplace, nullptr},
        {16183, 16183, false, "OnListReplace", &TDrawViewWnd::OnListReplace, nullptr, nullptr},
        {16183, 16183, true, "OnUpdateRepairReplace", nullptr, &TDrawViewWnd::OnUpdateRepairReplace, nullptr},
        {16157, 16157, false, "OnHotspotReplace", &TDrawViewWnd::OnHotspotReplace, nullptr, nullptr},
        {16181, 16181, false, "OnBatchPrint", &TDrawViewWnd::OnBatchPrint, nullptr, nullptr},
        {16021, 16021, false, "OnEamInterface", &TDrawViewWnd::OnEamInterface, nullptr, nullptr},
        {16021, 16021, true, "OnUpdateEamInterface", nullptr, &TDrawViewWnd::OnUpdateEamInterface, nullptr},
        {16196, 16196, false, "OnGoToTopic", &TDrawViewWnd::OnGoToTopic, nullptr, nullptr},
        {16196, 16196, true, "OnUpdateGoToTopic", nullptr, &TDrawViewWnd::OnUpdateGoToTopic, nullptr},
        {16100, 16100, false, "OnHelpContents", &TDrawViewWnd::OnHelpContents, nullptr, nullptr},
        {16012, 16012, false, "OnAttachedText", &TDrawViewWnd::OnAttachedText, nullptr, nullptr},
        {16012, 16012, true, "OnUpdateAttachedText", nullptr, &TDrawViewWnd::OnUpdateAttachedText, nullptr},
        {16201, 16201, false, "OnSetSnModel", &TDrawViewWnd::OnSetSnModel, nullptr, nullptr},
        {16201, 16201, true, "OnUpdateSetSnModel", nullptr, &TDrawViewWnd::OnUpdateSetSnModel, nullptr},
        {16178, 16178, false, "OnListImport", &TDrawViewWnd::OnListImport, nullptr, nullptr},
        {16143, 16143, false, "OnCustomizePartsList", &TDrawViewWnd::OnCustomizePartsList, nullptr, nullptr},
        {16144, 16144, false, "OnCustomizeTitleBar", &TDrawViewWnd::OnCustomizeTitleBar, nullptr, nullptr},
        {16145, 16145, false, "OnCustomizePrintLayout", &TDrawViewWnd::OnCustomizePrintLayout, nullptr,
         nullptr},
        {16156, 16156, false, "OnPartsFilter", &TDrawViewWnd::OnPartsFilter, nullptr, nullptr},
        {16256, 16256, false, "OnGoToDetailPart", &TDrawViewWnd::OnGoToDetailPart, nullptr, nullptr},
        {33121, 33121, false, "OnDetailRecommended", &TDrawViewWnd::OnDetailRecommended, nullptr, nullptr},
        {20000, 20026, false, "OnAddWithInternalNumber", nullptr, nullptr,
         &TDrawViewWnd::OnAddWithInternalNumber},
        {16062, 16062, false, "OnSaveFileAs", &TDrawViewWnd::OnSaveFileAs, nullptr, nullptr},
        {16062, 16062, true, "OnUpdateSaveFileAs", nullptr, &TDrawViewWnd::OnUpdateSaveFileAs, nullptr},
        {33061, 33061, false, "OnViewThumbnail", &TDrawViewWnd::OnViewThumbnail, nullptr, nullptr},
        {33061, 33061, true, "OnUpdateViewThumbnail", nullptr, &TDrawViewWnd::OnUpdateViewThumbnail, nullptr},
    };
    // Returned by reference, so callers share the one table instead of copying it on every lookup.
    return entries;
}

namespace {

// Finds the row of the wanted kind whose range holds the id, or null. The kind matters as much as
// the id: for 16013 a lookup with update false gives the OnDatabasesTree row, and with update true
// the OnUpdateDatabasesTree row. Were the flag ignored, the command row would be found for both,
// and OnUpdate would see its null Rule and apply the drawing type test instead.
const TDrawViewDoc::Entry *Find(int id, bool update) {
    // A linear scan in table order with both ends of the range included, so 20000 and 20026 match
    // and 20027 does not. The first match wins: if a new row overlaps an earlier one of the same
    // kind, the earlier row takes the shared ids.
    for (const TDrawViewDoc::Entry &e : TDrawViewDoc::Entries())
        if (e.Update == update && id >= e.First && id <= e.Last)
            return &e;
    // Null is an ordinary result, as for the update lookup of 16031, which has a command row but
    // no update row.
    return nullptr;
}

} // namespace

// Tells whether a command row exists for the id, whatever the state of the pane. It can therefore
// be true while OnCommand returns false because pane_ is null. An id that had only an update row
// would not count as a command.
bool TDrawViewDoc::HasCommand(int id) const {
    return Find(id, false) != nullptr;
}

// Runs the handler for the id on the pane. The result tells whether the command was routed, not
// whether the handler succeeded, since nothing is read back from it. The update rules are not
// consulted here, so the enabled state has no influence on this call.
bool TDrawViewDoc::OnCommand(int id) {
    const Entry *e = Find(id, false);
    // An unknown id and a missing pane give the same answer, false, and no handler runs. The test
    // must come before the calls through pane_ below.
    if (!e || !pane_)
        return false;
    // The handler with an id parameter is tried first, so it would win if a row had both. For id
    // 20005 the row 20000 to 20026 is found and its handler receives 20005; for 16059 Range is
    // null and OnPrint is called without arguments.
    if (e->Range)
        (pane_->*e->Range)(id);
    else if (e->Command)
        (pane_->*e->Command)();
    return true;
}

// Lets the rule for ui.Id fill in the state. On false the object is left as it came, so a freshly
// made TCmdUI stays enabled, with EnableChanged false and Check at -1; the caller can tell from
// the result that no rule was applied.
bool TDrawViewDoc::OnUpdate(TCmdUI &ui) {
    const Entry *e = Find(ui.Id, true);
    if (!e || !pane_)
        return false;
    // One rule may serve several ids, as OnUpdatePdfCommand does, and can tell them apart because
    // it is given the whole object with its Id. A row without a rule falls to the method of this
    // class; any further update row left with a null rule would get that same drawing type test.
    if (e->Rule)
        (pane_->*e->Rule)(ui);
    else
        OnUpdateDrawingExtents(ui);
    return true;
}

// The state rule for 16076, reached through OnUpdate. It reads pane_ without a test of its own and
// relies on OnUpdate having checked it, so a direct caller must make sure that the pane is set.
void TDrawViewDoc::OnUpdateDrawingExtents(TCmdUI &ui) {
    // Both bounds are included: a DrawingType of 2, 3 or 4 enables the command, while 1 or 5
    // disables it. Enable is called in either case, so EnableChanged becomes true even when the
    // command stays enabled, and the check mark is not touched.
    ui.Enable(pane_->DrawingType >= 2 && pane_->DrawingType <= 4);
}
