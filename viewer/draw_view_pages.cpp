// The Drawing menu's page and item commands: Multiple, Previous and Next Drawing, the data screen,
// the attached text, the modification history, the print refusals, Zoom Window and Databases Tree.
#include "data/lookups.h"
#include "data/shared_tables.h"
#include "data/table_position.h"
#include "data/tables/assy_draw_table.h"
#include "data/tables/assy_modif_log_table.h"
#include "data/tables/part_table.h"
#include "dialogs/part_detail_dlg.h"
#include "dialogs/relation_list_dlg.h"
#include "drawing/draw_overlays.h"
#include "platform/app_globals.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "print/print_job.h"
#include "textedit/pel_text_frame.h"
#include "textedit/text_edit_request.h"
#include "util/text_helpers.h"
#include "viewer/command_bar.h"
#include "viewer/draw_view_frame.h"
#include "viewer/draw_view_wnd.h"
#include "viewer/part_list_link.h"
#include "viewer/view_requests.h"
#include "viewer/view_texts.h"
#include "viewer/viewer_dialogs.h"
#include "viewer/viewer_host.h"

#include <QDir>

#include <algorithm>

namespace {

void Warn(const QString &text) {
    ShowMessageBox(text, MB_OK | MB_ICONEXCLAMATION, QStringLiteral(""));
}

} // namespace

// ---- drawing pages

void TDrawViewWnd::OnMultipleDrawings() {
    Calls.append({QStringLiteral("OnMultipleDrawings"), 0});
    PositionItemTables();
    // Goes to the first page, index 0. The path is built before the load, and the part list row is
    // sent last because ResendPartListRow drops the marks and highlight first. If the page cannot
    // be selected, LoadItemDrawing(7) is used, the same call StepDrawingPage makes to show no
    // drawing.
    if (SelectDrawingPage(0)) {
        BuildDrawingPath();
        LoadItemDrawing(0);
        ResendPartListRow();
    } else {
        LoadItemDrawing(7);
    }
    RefreshThumbnailAfterPageChange();
}

void TDrawViewWnd::OnUpdateMultipleDrawings(TCmdUI &ui) {
    ui.Enable(DrawingCount > 1 && !DisabledCommands.contains(ui.Id));
}

void TDrawViewWnd::OnNextDrawing() {
    Calls.append({QStringLiteral("OnNextDrawing"), 0});
    StepDrawingPage(true);
}

void TDrawViewWnd::OnPreviousDrawing() {
    Calls.append({QStringLiteral("OnPreviousDrawing"), 0});
    StepDrawingPage(false);
}

// The page a step forward or back goes to: the next (previous) page, the next that passes the serial and
// model filter when the pages carry one; 0 when there is none. The one answer of both commands and of
// their enabled states.
int TDrawViewWnd::PageStepTarget(bool forward) {
    // CurrentPage counts from 1, so a value below 1 means no page is on view and there is nothing
    // to step from in either direction.
    if (CurrentPage < 1)
        return 0;
    const QList<ViewDrawingPage> &pages = PagesForRules();
    // Page numbers count from 1 and list indexes from 0, hence pages[page - 1]. With four pages,
    // page 2 shown and page 3 not applying, a forward step tries 3, skips it and returns 4.
    // Without the applicability columns it returns 3 at once. Running off either end of the list
    // falls through to 0.
    for (int page = forward ? CurrentPage + 1 : CurrentPage - 1; page >= 1 && page <= int(pages.size());
         page += forward ? 1 : -1)
        if (!SseDrawHasApplicabilityColumns || pages[page - 1].Applies)
            return page;
    return 0;
}

// Moves to the next or previous page of the assembly that passes the serial and model filter.
void TDrawViewWnd::StepDrawingPage(bool forward) {
    // What belongs to the old page is dropped before the target is even looked up, so marks and
    // highlight go away also when there is no page to step to.
    CursorHold = 0;
    DropPositionMarks();
    PositionMarks.clear();
    HighlightKey.clear();
    pagesKey_.clear(); // the rules read the pages again
    if (const int target = PageStepTarget(forward); target > 0) {
        // PositionDrawing takes an index from 0 while target counts from 1: page 3 is asked for as
        // 2. CurrentPage moves only in the branches that changed the drawing, so it keeps matching
        // what is on view.
        if (Catalogue().PositionDrawing(OnView.Key, target - 1)) {
            BuildDrawingPath();
            LoadItemDrawing(0);
            CurrentPage = target;
        } else if (!SseDrawHasApplicabilityColumns) {
            // A page without its drawing record shows no drawing rather than the one before.
            LoadItemDrawing(7);
            CurrentPage = target;
        } // with the filter's columns a missing drawing record ends the command here
    }
    // Runs whether or not a step was made, because the marks were cleared above in either case.
    AfterPageStep();
}

void TDrawViewWnd::AfterPageStep() {
    if (::ViewerOption("SY"))
        ResendPartListRow();
    if (::ViewerOption("Z14")) {
        NextDrawingEnabled = NextPageAvailable();
        PrevDrawingEnabled = PreviousPageAvailable();
        OnUpdateCommandBarItems();
    }
    RefreshThumbnailAfterPageChange();
}

bool TDrawViewWnd::NextPageAvailable() {
    return PageStepTarget(true) > 0;
}

bool TDrawViewWnd::PreviousPageAvailable() {
    return PageStepTarget(false) > 0;
}

// Returns the page list of the item on view, asking the catalogue again only when the item or the
// filter has changed. The update handlers come here on every refresh, so the cache spares repeated
// reads. The reference is to pages_, whose content is replaced at the next refetch, so don't hold
// on to it across a change of item or filter.
const QList<ViewDrawingPage> &TDrawViewWnd::PagesForRules() {
    QString key = OnView.Key;
    if (TabSseDraw) {
        const ApplicabilityFilter &f = TabSseDraw->filter;
        // The empty first entry puts a line break between the item key and the serial. Key "A"
        // with serial "5", the other texts empty and switch 0 gives "A\n5\n\n\n\n0", so a value
        // moving from one filter field to another still changes the key.
        key += QStringList{QString(),  f.serial, f.fromSerial,
                           f.toSerial, f.model,  QString::number(f.rangeSwitch)}
                   .join(QLatin1Char('\n'));
    }
    if (key != pagesKey_) {
        pagesKey_ = key;
        pages_ = Catalogue().DrawingPages(OnView.Key);
    }
    return pages_;
}

// Stores the new state and compares it with the one before, so that the command bar is refreshed
// only when the state really changes and not on every update pass.
void TDrawViewWnd::OnUpdateNextDrawing(TCmdUI &ui) {
    const bool before = NextDrawingEnabled;
    NextDrawingEnabled = NextPageAvailable() && !DisabledCommands.contains(ui.Id);
    ui.Enable(NextDrawingEnabled);
    if (before != NextDrawingEnabled && ::ViewerOption("Z14"))
        OnUpdateCommandBarItems();
}

// Works as OnUpdateNextDrawing does, for the step back.
void TDrawViewWnd::OnUpdatePreviousDrawing(TCmdUI &ui) {
    const bool before = PrevDrawingEnabled;
    PrevDrawingEnabled = PreviousPageAvailable() && !DisabledCommands.contains(ui.Id);
    ui.Enable(PrevDrawingEnabled);
    if (before != PrevDrawingEnabled && ::ViewerOption("Z14"))
        OnUpdateCommandBarItems();
}

// Clears the old marks and highlight, then has the part list send its current row again so they
// can be set for the drawing now loaded. With no frame, no pane or a pane that is not a
// PartListLink the cast gives null: the marks are still cleared, but nothing is sent.
void TDrawViewWnd::ResendPartListRow() {
    DropPositionMarks();
    HighlightKey.clear();
    if (auto *list = dynamic_cast<PartListLink *>(frame_ ? frame_->GetPartListPane() : nullptr))
        list->SendCurrentItemToView();
}

void TDrawViewWnd::RefreshThumbnailAfterPageChange() {
    RefreshThumbnail();
    emit viewChanged();
}

// ---- the data screen

void TDrawViewWnd::OnDataScreen() {
    Calls.append({QStringLiteral("OnDataScreen"), 0});
    // The commands here go on only while ShowLoadError is set; OnPrint answers the unset state
    // with "Nothing to print". Read it as the condition for having an item to work on.
    if (!ShowLoadError)
        return;
    if (AttachedText) {
        if (AttachedTextWindow)
            AttachedTextWindow->close();
        AttachedText = false;
    }
    PositionItemTables();
    DetailVisible = true;
    WholeItemSelected = true;
    // The link must describe the assembly before the screen is told to navigate, so these two
    // calls must stay in this order.
    FillAssemblyLink();
    ReloadDetailFromLink();
}

void TDrawViewWnd::DetailScreenShown() {
    DetailVisible = true;
    DetailClosedByUser = false;
}

// Records that the screen was closed, apart from it merely not being visible; DetailScreenShown
// takes that record back.
void TDrawViewWnd::DetailScreenClosed() {
    DetailVisible = false;
    DetailClosedByUser = true;
}

// HotspotLink and PartServerText for the current assembly itself.
void TDrawViewWnd::FillAssemblyLink() {
    // Starts from an empty link, since several fields below are set only under a condition and
    // would otherwise keep the values of the previous hotspot.
    ClearLink();
    DrawOverlays &data = OverlayData();
    // The assembly key is tab-separated with the manufacturer number first and the part number
    // second: "12\tAB7" gives "12" and "AB7".
    const QString factNo = OnView.Assembly().section(QLatin1Char('\t'), 0, 0);
    const QString number = OnView.Assembly().section(QLatin1Char('\t'), 1, 1);
    Link.LinkResolved = 1;
    Link.LinkFactNo = factNo;
    QString name, alias;
    if (data.ReadManufacturer(factNo, name, alias)) {
        Link.LinkFactName = name;
        Link.LinkFactAlias = alias;
    }
    Link.LinkPartNo = number;
    Link.LinkHasServerText = 1;
    Link.LinkIsAssembly = CurrentIsAssembly ? 1 : 0;
    LinkPart part;
    const bool found = data.ReadPart(factNo, number, part);
    Link.LinkInternalNo = part.interno;
    QString descr = part.descr;
    // With a dictionary the description column holds a code. The code is kept in the link and
    // descr is replaced by its text in the language of option UL, so this must come before the
    // caption is put together.
    if (data.HasDictionary()) {
        Link.LinkDescriptionCode = descr;
        descr = data.DictText(descr, QString::number(::ViewerOption("UL")));
    }
    Link.LinkCaption = descr + QLatin1Char(' ') + part.spec;
    const QString revision = RevisionOf(OnView.Key);
    if (!revision.isEmpty())
        Link.LinkCaption += QLatin1Char(' ') + GetRevisionText(factNo, number, revision);
    Link.LinkPartType = part.type;
    Link.LinkPartMType = part.mtype;
    // A hidden number is taken out of the link and LinkCanAdd is not set. Otherwise the part can
    // be added only if its record was found.
    Link.LinkNumberHidden = part.hideNumber ? 1 : 0;
    if (part.hideNumber)
        Link.LinkPartNo.clear();
    else
        Link.LinkCanAdd = found ? 1 : 0;
    // Comes after the choice above because it overrides it: such a part cannot be added even when
    // its record exists.
    if (part.various1)
        Link.LinkCanAdd = 0;
    Link.LinkHasText = part.hasText ? 1 : 0;
    Link.LinkHasUserFields = part.hasUserFields ? 1 : 0;
    Link.LinkHasInternalRows = part.hasInternalRows ? 1 : 0;
    Link.LinkType = 0;
    LinkKey = OnView.Assembly();
    if (CurrentIsAssembly)
        LinkAssemblyKey = OnView.Assembly();
    const QString blank(QLatin1Char(' '));
    // Nine tab-separated fields: manufacturer number, alias, part number, internal number and five
    // single spaces as placeholders. An empty internal number is written as "|". The order and
    // count of the fields are the format, so a new value must not be slipped in between.
    PartServerText =
        QStringList{factNo, alias, number, part.interno.isEmpty() ? QStringLiteral("|") : part.interno,
                    blank,  blank, blank,  blank,
                    blank}
            .join(QLatin1Char('\t'));
}

// Looks up the quantity of the linked position among the lines of the item on view. The position
// is the part of the key before "@", so "5@2" looks for "5". The result is empty when there is no
// link, no position or no such line.
QString TDrawViewWnd::LinkQuantity() {
    if (!Link.LinkResolved || LinkPositionKey.isEmpty())
        return {};
    const QString position = LinkPositionKey.section(QLatin1Char('@'), 0, 0);
    const std::optional<ViewLine> line = Catalogue().FindLine(OnView.Key, position);
    return line ? line->Qty.trimmed() : QString();
}

void TDrawViewWnd::ReloadDetailFromLink() {
    TPartDetailDlg *screen = PartDetailScreen();
    if (!screen)
        screen = CreatePartDetailScreen(this);
    if (!screen)
        return;
    // An existing screen is reused and shown again if hidden. The navigate message goes out in
    // every case, so a screen already open also takes up the new link.
    if (!screen->isVisible())
        screen->show();
    PostAppMessage(screen, UM_NAVIGATE, 1, 1);
}

// ---- the attached text

void TDrawViewWnd::OnDrawingText() {
    Calls.append({QStringLiteral("OnDrawingText"), 0});
    if (!ShowLoadError)
        return;
    PositionItemTables();
    OpenAttachedText(OnView.Assembly());
}

void TDrawViewWnd::OnAttachedText() {
    Calls.append({QStringLiteral("OnAttachedText"), 0});
    if (ShowLoadError) {
        PositionItemTables();
        OpenAttachedText(OnView.Assembly());
    }
    // Done even when no text was opened, unlike in OnDrawingText.
    if (::ViewerOption("Z14"))
        OnUpdateCommandBarAll();
}

void TDrawViewWnd::OpenAttachedText(const QString &partKey) {
    // One editor: a second Text only brings it forward, before asking anything.
    if (TextEditorOpen) {
        // The frame may be null while the editor counts as open; the method returns then too, so a
        // second editor is not started.
        if (TextEditorFrame) {
            TextEditorFrame->raise();
            TextEditorFrame->activateWindow();
            TextEditorFrame->setFocus();
        }
        return;
    }
    ViewerHost &host = ::Service<ViewerHost>::Get();
    DrawOverlays &data = OverlayData();
    int language = ::ViewerOption("UL");
    const bool dictionary = data.HasDictionary();
    // The user is asked for a language only if there is a dictionary and the host offers the
    // choice. Declining keeps the language of option UL.
    if (dictionary && host.TextLanguageChoice()) {
        int chosen = language;
        if (host.ChooseLanguage(this, chosen))
            language = chosen;
    }
    const bool editRight = host.TextEditRight();
    // Reading the part positions the parts table on it for the editor.
    LinkPart part;
    data.ReadPart(partKey.section(QLatin1Char('\t'), 0, 0), partKey.section(QLatin1Char('\t'), 1, 1), part);
    // PartHasText reads the current row of the parts table, so it depends on the ReadPart call
    // above. A user with the edit right gets the editor even without a text, and can so write the
    // first one.
    if (!PartHasText(language) && !editRight) {
        Warn(ViewText(49068));
        return;
    }
    // Both columns hold dictionary codes in a catalogue with a dictionary.
    const QString lang = QString::number(language);
    const QString descr = dictionary ? data.DictText(part.descr, lang) : part.descr;
    const QString spec = dictionary && !part.spec.isEmpty() ? data.SpecText(part.spec, lang) : part.spec;
    // The title is cut to 50 characters, counted over description, space and specification
    // together.
    const QString title = (descr + QLatin1Char(' ') + spec).left(50);
    OpenPartTextEditor(language, editRight, title);
}

// The parts table has one text flag per language, from column 14 on: language 2 is read from
// column 16. A missing table or a negative language counts as no text.
bool TDrawViewWnd::PartHasText(int language) {
    return TabPcs1 && language >= 0 && IsTrueFlag(TabPcs1->Text(14 + language));
}

void TDrawViewWnd::OpenPartTextEditor(int language, bool editRight, const QString &title) {
    // OpenTextEditor is passed only the title; everything else goes through TextEditRequest. It is
    // reset first so that no field survives from an earlier request. PartTable is a pointer to the
    // shared table, which must still stand on the part in question.
    TextEditRequest = {};
    TextEditRequest.SourceKind = 0;
    TextEditRequest.LanguageIndex = language;
    TextEditRequest.EditRight = editRight ? 1 : 0;
    TextEditRequest.DisableCaller = 0;
    TextEditRequest.KeepCallerEnabled = 1;
    TextEditRequest.CallerWindow = this;
    TextEditRequest.PartTable = TabPcs1;
    OpenTextEditor(title);
}

void TDrawViewWnd::OnUpdateDrawingText(TCmdUI &ui) {
    // The edit right alone enables this command, matching OpenAttachedText, which lets such a user
    // in without a text. OnUpdateAttachedText asks for an existing text instead.
    const bool editRight = ::Service<ViewerHost>::Get().TextEditRight();
    ui.Enable((HasText || editRight) && !DisabledCommands.contains(ui.Id));
}

void TDrawViewWnd::OnUpdateAttachedText(TCmdUI &ui) {
    ui.Enable(HasText && !DisabledCommands.contains(ui.Id));
}

// ---- the modification history

void TDrawViewWnd::OnHistory() {
    Calls.append({QStringLiteral("OnHistory"), 0});
    if (!ShowLoadError)
        return;
    if (!HasModificationLog(OnView.Assembly()))
        return;
    const QString row = ::Service<ViewerDialogs>::Get().RelationList(this, 18, OnView.Assembly());
    // An empty row means nothing was chosen in the list, and the command ends without opening a
    // text.
    if (!row.isEmpty())
        OpenModificationText(OnView.Assembly(), row);
}

void TDrawViewWnd::OnUpdateHistory(TCmdUI &ui) {
    ui.Enable(!OnView.Assembly().isEmpty() && HasModificationLog(OnView.Assembly()) &&
              !DisabledCommands.contains(ui.Id));
}

// Tells whether the log has at least one record for the assembly. The update handler asks this
// again and again, so the answer is kept with its key and the table is searched only when another
// assembly is asked for.
bool TDrawViewWnd::HasModificationLog(const QString &assemblyKey) {
    TAssyModifLogTable *log = TabAssyModifLog;
    if (!log || assemblyKey.isEmpty())
        return false;
    const QString key = assemblyKey.section(QLatin1Char('\t'), 0, 1);
    if (key != logKey_) {
        // The log table is shared, so the guard holds its position across this search.
        TablePositionGuard keep(log);
        log->SetSearchKey(key);
        hasLog_ = log->recfirst() == 1;
        logKey_ = key;
    }
    return hasLog_;
}

void TDrawViewWnd::OpenModificationText(const QString &assemblyKey, const QString &row) {
    TAssyModifLogTable *log = TabAssyModifLog;
    if (!log)
        return;
    // The full key is manufacturer number, part number and row, joined by tabs. The record is read
    // only after a successful seek, and the text opens only if both succeed.
    if (log->dbseek(assemblyKey.section(QLatin1Char('\t'), 0, 1) + QLatin1Char('\t') + row, 0, 99) &&
        log->ReadRecord())
        OpenLogText(log, this);
    // Runs after a failed seek as well, so the search does not stay set on the shared table.
    log->ResetSearch();
}

// ---- print, zoom window and the databases tree

void TDrawViewWnd::OnPrint() {
    Calls.append({QStringLiteral("OnPrint"), 0});
    if (!ShowLoadError) {
        Warn(QStringLiteral("Nothing to print"));
        return;
    }
    PositionItemTables();
    if (!CurrentIsAssembly) {
        Warn(QStringLiteral("Print allowed only for assemblies"));
        return;
    }
    DrawingJobRequest request;
    request.itemKey = OnView.Key;
    // The assembly's pages that pass the serial and model filter, and the one shown; the job shows
    // each in turn for Print All Drawings.
    const QList<ViewDrawingPage> pages = Catalogue().DrawingPages(OnView.Key);
    // Holds the indexes, from 0, of the pages to print. If page 2 of four does not apply, the list
    // is 0, 2, 3; with page 3 shown, indexOf(2) gives 1, the job's own number for it. A shown page
    // that is filtered out gives -1, raised to 0. With no page passing, the count is still 1.
    QList<int> printed;
    for (int i = 0; i < pages.size(); ++i)
        if (pages[i].Applies)
            printed << i;
    request.drawingCount = std::max(1, int(printed.size()));
    request.currentDrawing = std::max(0, int(printed.indexOf(CurrentPage - 1)));
    // The job counts within the filtered list, and printed[index] turns that back into a page
    // index. The list is captured by copy, so the callback does not depend on this method's local.
    // False tells the job that the page could not be loaded.
    request.loadDrawing = [this, printed](int index) {
        if (index < 0 || index >= printed.size() || !Catalogue().PositionDrawing(OnView.Key, printed[index]))
            return false;
        BuildDrawingPath();
        LoadItemDrawing(0);
        return true;
    };
    PrintDrawingJob(*this, request);
    if (::ViewerOption("Z14"))
        OnUpdateCommandBarAll();
}

void TDrawViewWnd::OnUpdatePrint(TCmdUI &ui) {
    ui.Enable(!DisabledCommands.contains(ui.Id));
    // The big-button bar keeps its own enabled state, so the result is copied there. It reads
    // ui.Enabled and must therefore come after the Enable call.
    if (::ViewerOption("Z14") && frame_ && frame_->BigButtons()) {
        frame_->CommandBar()->SetItemEnabled(1, 16059, ui.Enabled);
        frame_->CommandBar()->update();
    }
}

void TDrawViewWnd::OnZoomWindow() {
    Calls.append({QStringLiteral("OnZoomWindow"), 0});
    BeginRubberBand(33);
    if (::ViewerOption("Z14"))
        OnUpdateCommandBarAll();
}

void TDrawViewWnd::OnDatabasesTree() {
    Calls.append({QStringLiteral("OnDatabasesTree"), 0});
    // The home window's own command: the viewer closes before the catalogue changes under it.
    ::Service<ViewerHost>::Get().DatabasesTree(this);
}

void TDrawViewWnd::OnUpdateDatabasesTree(TCmdUI &ui) {
    ui.Enable(!DisabledCommands.contains(ui.Id));
}
