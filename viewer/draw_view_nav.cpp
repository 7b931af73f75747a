// The drawing view's navigation: ShowCurrentItem and its steps, the stack, locating requested items,
// and the private messages that move the viewer or keep the drawing in step with the parts list.
#include "data/part_list.h"
#include "data/read_failure.h"
#include "data/shared_tables.h"
#include "data/tables/assy_part_table.h"
#include "data/tables/drawing_table.h"
#include "dialogs/part_detail_dlg.h"
#include "dialogs/revisions_dlg.h"
#include "drawing/drawing_program.h"
#include "drawing/side/note_page_window.h"
#include "platform/app_globals.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "shopping/list_commands.h"
#include "textedit/text_edit_request.h"
#include "util/text_helpers.h"
#include "util/viewer_link.h"
#include "viewer/assembly_tree.h"
#include "viewer/draw_view_frame.h"
#include "viewer/draw_view_wnd.h"
#include "viewer/navigation.h"
#include "viewer/part_list_link.h"
#include "viewer/view_texts.h"
#include "viewer/viewer_dialogs.h"
#include "viewer/viewer_host.h"

#include <QApplication>
#include <QFileInfo>

#include <utility>

namespace {

void Warn(const QString &text, unsigned icon = MB_ICONEXCLAMATION, const QString &caption = {}) {
    ShowMessageBox(text, MB_OK | icon, caption);
}

// Puts arg in place of each %s; a text without the mark comes back unchanged.
QString WithArg(int id, const QString &arg) {
    QString text = ViewText(id);
    return text.replace(QLatin1String("%s"), arg);
}

// Shows the wait cursor for the length of a scope. Qt stacks override cursors, so each one set
// needs exactly one restore; on_ remembers whether this object set one, which it does only under a
// QApplication.
class WaitCursor {
public:
    WaitCursor() {
        if (qobject_cast<QApplication *>(QCoreApplication::instance()))
            QApplication::setOverrideCursor(Qt::WaitCursor), on_ = true;
    }
    ~WaitCursor() {
        if (on_)
            QApplication::restoreOverrideCursor();
    }

private:
    bool on_ = false;
};

} // namespace

// ---- ShowCurrentItem

void TDrawViewWnd::ShowCurrentItem(int pushStack, int keepWhereUsed) {
    // Callers put the wanted key into CurrentItemKey first. From there the order matters: what
    // belongs to the old item is dropped, OnView and the tables are set, revision and page are
    // chosen, and only then are the drawing, the list, the tree and the panes filled from those
    // values.
    WaitCursor wait;
    ClearHotspotIndex();
    ShowPositionMarks = false;
    if (!keepWhereUsed)
        EndWhereUsedMode();
    PositionMarks.clear();
    CloseItemWindows();
    // In tree mode the way to the item is kept in ItemHistory instead. CurrentItemKey already
    // holds the new item here, so that is the key pushed.
    if (pushStack && !TreeMode)
        PushItemStack();
    HighlightKey.clear();
    LastNoteDocument.clear();
    LastNoteCommand.clear();
    // The one place the item on view is written: every reader takes it from OnView.
    OnView.Key = CurrentItemKey;
    // Read before the key can be rewritten below. A revision named by the caller is taken as it
    // is, and the choice comes up only when none was named.
    const QString requestedRevision = OnView.Revision();
    PositionItemTables();
    CurrentInternalNo = positioned_ ? positioned_->Interno : QString();
    PublishAssembly();
    if (WhereUsedMode)
        WhereUsedOriginKey = CurrentItemKey;

    HasRevisions = positioned_ && positioned_->Serial;
    if (HasRevisions && requestedRevision.isEmpty()) {
        // The item is already on its way: a cancelled choice shows it without a revision chosen.
        QString revision;
        ChooseItemRevision(OnView.Assembly(), revision);
        // The revision is the third tab-separated field of the key: factory 10, part 4711 and
        // revision 02 make the fields 10, 4711 and 02. Both CurrentItemKey and OnView.Key must get
        // it, since the page, the list and the tree are looked up by the full key.
        CurrentItemKey = OnView.Assembly() + QLatin1Char('\t') + revision;
        OnView.Key = CurrentItemKey;
        if (TreeMode && !ItemHistory.isEmpty()) {
            QStringList fields = LinkNavigationText.split(QLatin1Char('\t'));
            // The revision goes in as the sixth field, so shorter entries are padded first: one of
            // three fields gets two empty ones, then the revision at index 5. The last history
            // entry is replaced, as it was made before the revision was known.
            while (fields.size() < 5)
                fields << QString();
            fields.insert(5, revision);
            ItemHistory.last() = fields.join(QLatin1Char('\t'));
        }
    }
    // The page is chosen before the caption changes: while the choice is up, caption, drawing and
    // list all still show the item before.
    bool noDrawing = false;
    // DrawingExists is asked only after a page row was found. For a plain part noDrawing stays
    // false.
    if (CurrentIsAssembly)
        noDrawing = !SelectDrawingPage(1) || !DrawingExists();
    HasServiceLink = FindServiceLink();
    HasText = positioned_ && positioned_->HasText;
    HasNotes = Catalogue().HasNotes(OnView.Assembly());
    UpdateTitleBar();
    if (DetailVisible) {
        WholeItemSelected = true;
        ReloadDetailScreen();
    }

    if (!CurrentIsAssembly) {
        LoadItemDrawing(7);
        ShowPartData();
    }
    if (!::ViewerOption("Z24")) {
        const int mode = frame_ ? frame_->ViewMode : 0;
        // An assembly without a drawing turns the frame to mode 3 and remembers the mode before.
        // AutoListOnly records that the program made the switch, so the next item with a drawing
        // undoes only that and leaves alone a list view the user chose.
        if (noDrawing && !AutoListOnly && mode != 3) {
            SavedViewMode = mode;
            AutoListOnly = true;
            SendFrameCommand(16151);
        } else if (!noDrawing && AutoListOnly) {
            AutoListOnly = false;
            // Indexed by view mode, so the entry for 0 is only a filler. A saved mode 1 sends
            // 16075; a saved 0, as without a frame, sends nothing.
            static const int commands[] = {0, 16075, 16203, 16151, 16246, 16242};
            if (SavedViewMode >= 1 && SavedViewMode <= 5)
                SendFrameCommand(commands[SavedViewMode]);
        }
    }
    if (noDrawing)
        LoadItemDrawing(7);
    else if (CurrentIsAssembly)
        LoadItemDrawing(0);
    FillPartList();
    UpdateTree();
    RefreshServicePanes();
    RefreshCommandBarStates();
    RefreshThumbnail();
    // The toolbars show the page's commands as the page shows.
    if (frame_)
        frame_->UpdateToolbars();
}

void TDrawViewWnd::PushItemStack() {
    RecentItems.Push(CurrentItemKey);
}

void TDrawViewWnd::PopItemStack() {
    QString shown;
    // The key popped is shown with pushStack 0, as pushing it again would keep the stack from
    // getting shorter.
    if (!RecentItems.Pop(shown)) {
        Warn(QStringLiteral("The stack is empty"));
        return;
    }
    CurrentItemKey = shown;
    ShowCurrentItem(0, 0);
}

// Runs before another item is shown, so that no window goes on showing the old one. The notes and
// text windows are closed through the event loop, so their close handling runs after the current
// step and not in the middle of it.
void TDrawViewWnd::CloseItemWindows() {
    DetailVisible = false;
    if (TPartDetailDlg *screen = PartDetailScreen(); screen && screen->isVisible())
        screen->hide();
    if (NotesFrame)
        QMetaObject::invokeMethod(NotesFrame, "close", Qt::QueuedConnection);
    if (AttachedText) {
        if (AttachedTextWindow)
            QMetaObject::invokeMethod(AttachedTextWindow, "close", Qt::QueuedConnection);
        AttachedText = false;
    }
    PostCloseTextEditor(); // through its save question
}

// Looks up the part for OnView and keeps it in positioned_. When nothing is found, positioned_ is
// empty but CurrentIsAssembly keeps its former value, so test positioned_ before relying on the
// item's data.
void TDrawViewWnd::PositionItemTables() {
    // A key that finds no part (a maker's top levels) leaves nothing of the item shown before.
    positioned_.reset();
    if (!ShowLoadError && OnView.Assembly().isEmpty())
        return;
    std::optional<ViewPart> part = Catalogue().FindPart(OnView.Assembly());
    if (!part)
        return;
    positioned_ = part;
    CurrentIsAssembly = part->IsAssembly;
    if (CurrentIsAssembly)
        Catalogue().FindAssembly(OnView.Assembly());
}

// Does nothing unless the request server runs. The text holds factory number, alias and part
// number, and the internal number only if there is one: factory 10 with alias AB and part 4711
// gives the fields 10, AB, 4711.
void TDrawViewWnd::PublishAssembly() {
    if (!::Service<DrawingProgram>::Get().RequestServerRunning())
        return;
    const QString factNo = OnView.Assembly().section(QLatin1Char('\t'), 0, 0);
    DdeAssemblyText = factNo + QLatin1Char('\t') + Catalogue().AliasOf(factNo) + QLatin1Char('\t') +
                      OnView.Assembly().section(QLatin1Char('\t'), 1, 1);
    if (!CurrentInternalNo.isEmpty())
        DdeAssemblyText += QLatin1Char('\t') + CurrentInternalNo;
    if (MainFrameWnd)
        PostAppMessage(MainFrameWnd, UM_DDEPUBLISH, 1, 0, DdeAssemblyText);
}

bool TDrawViewWnd::ChooseItemRevision(const QString &assemblyKey, QString &revision) {
    // The revision on view is offered only when the choice is for that same assembly; for another
    // one it would mean nothing.
    const QString onView = OnView.Assembly() == assemblyKey ? OnView.Revision() : QString();
    return ChooseRevision(this, assemblyKey, &revision, onView);
}

bool TDrawViewWnd::FindServiceLink() {
    return Catalogue().HasServiceLink(OnView.Assembly());
}

void TDrawViewWnd::ReloadDetailScreen() {
    ShowDetailScreen(0);
}

void TDrawViewWnd::ShowPartData() {
    OnDataScreen();
}

bool TDrawViewWnd::SelectDrawingPage(int asked) {
    return SelectDrawingPageFrom(Catalogue().DrawingPages(OnView.Key), asked) != 0;
}

// The page choice on the assembly's rows; answers 1 when the chosen page's drawing row was found.
int TDrawViewWnd::SelectDrawingPageFrom(const QList<ViewDrawingPage> &pages, int asked) {
    // Starting from 0 leaves no count of the former item when there are no pages. OnSyncItem
    // relies on this count to decide whether looking on other pages makes sense.
    DrawingCount = 0;
    if (pages.isEmpty())
        return 0;
    // Holds indexes into the full page list, not into the applicable pages, because
    // PositionDrawing and CurrentPage count over the full list.
    QList<int> qualifying;
    for (int i = 0; i < pages.size(); ++i)
        if (pages[i].Applies)
            qualifying << i;
    DrawingCount = int(qualifying.size());
    int taken = -1;
    if (qualifying.size() == 1) {
        // A single applicable page is taken without asking. If only the third of three pages
        // applies, taken is 2, CurrentPage is 3 and DrawingCount is 1.
        taken = qualifying.first();
        CurrentPage = taken + 1;
    } else if (qualifying.size() > 1) {
        // Saved because CurrentPage is set to 1 before the choice comes up. If nothing is chosen
        // and asked is 0, the page with the former number is looked for: with previous 3 and an
        // item number that reads as 3, CurrentPage goes back to 3.
        const int previous = CurrentPage;
        CurrentPage = 1;
        const QString chosen = ChooseDrawingPage(pages, asked != 0);
        if (!chosen.isEmpty()) {
            for (int i = 0; i < pages.size() && taken < 0; ++i)
                if (pages[i].ItemNo == chosen)
                    taken = i;
        } else if (!asked) {
            for (int i = 0; i < pages.size() && taken < 0; ++i)
                if (pages[i].ItemNo.trimmed().toInt() == previous)
                    taken = i;
            // The page keeps its number when it is shown again; otherwise the first page.
            CurrentPage = taken < 0 ? 1 : previous;
        }
        // No page was matched, so the first applicable one is shown rather than none.
        if (taken < 0)
            taken = qualifying.first();
        if (!chosen.isEmpty())
            CurrentPage = taken + 1;
    }
    if (taken < 0)
        return 0;
    return Catalogue().PositionDrawing(OnView.Key, taken) ? 1 : 0;
}

QString TDrawViewWnd::ChooseDrawingPage(const QList<ViewDrawingPage> &, bool mustChoose) {
    return ::Service<ViewerDialogs>::Get().RelationList(this, mustChoose ? 222 : 2, OnView.Key);
}

bool TDrawViewWnd::DrawingExists() {
    // Run first, so that the test below looks at the path of the page just selected and not of the
    // one before.
    BuildDrawingPath();
    if (!DrawingPath.isEmpty() && QFileInfo::exists(DrawingFileOnDisk(DrawingPath)))
        return true;
    // Else the drawing counts when its DRAWING row holds the data.
    return TabDrawing && TDrawingTable::HasDrawBlobColumn && TabDrawing->HasDrawBlob();
}

void TDrawViewWnd::SendFrameCommand(int id) {
    if (frame_)
        frame_->OnCommand(id);
}

void TDrawViewWnd::LoadItemDrawing(int mode) {
    LoadDrawing(mode);
    update();
}

void TDrawViewWnd::FillPartList() {
    // Emptied first: if the parts table is no SQL table or the query fails to open, no rows of the
    // item before remain. The pane is filled in either case.
    TabPartList.reset();
    if (TabPcsSse1 && TabPcsSse1->IsSqlTable()) {
        auto query = std::make_unique<TPartList>();
        if (query->Open(OnView.Key))
            TabPartList = std::move(query);
    }
    if (auto *list = dynamic_cast<PartListLink *>(frame_ ? frame_->GetPartListPane() : nullptr))
        list->FillPartList();
}

void TDrawViewWnd::UpdateTree() {
    if (!TreeMode)
        return;
    const std::optional<QChar> kind =
        CurrentIsAssembly ? Catalogue().FindAssembly(OnView.Assembly()) : std::nullopt;
    // Kind L or B is catalogued on its own; kind T is never a sub-assembly, so a T that is not the
    // tree's root (Move > Top Levels) is a new top level as well.
    const bool kindL =
        kind && (*kind == QLatin1Char('L') || *kind == QLatin1Char('B') || *kind == QLatin1Char('T'));
    // Both flags count for one showing only. They are read and cleared here, before the
    // conditions, so neither can linger because a test was cut short.
    const bool placedBySearch = std::exchange(ShowKeepsSearchPlace, false);
    const bool filterChanged = std::exchange(TreeFilterChanged, false);
    // A changed filter makes a new top level at once. Otherwise the item must be an assembly of
    // kind L, B or T that differs from the root and was not placed by a search, which has already
    // found its place in the present tree.
    const bool newTop =
        filterChanged || (TreeRootKey != OnView.Key && CurrentIsAssembly && kindL && !placedBySearch);
    if (newTop) {
        TopLevelKey = OnView.Key;
        ItemHistory.clear();
        TreeRootKey = TopLevelKey;
    }
    // The first item of the top-levels viewer is its top level.
    if (TopLevelKey.isEmpty() && CurrentIsAssembly && !OnView.Key.isEmpty())
        TopLevelKey = OnView.Key;
    auto *tree = frame_ ? qobject_cast<TTreeView *>(frame_->GetTreePane()) : nullptr;
    if (!tree)
        return;
    // The tree is the top level's, whichever way the top level changed (a search, a request, the stack, a
    // component shown, a filter): every item shown passes here, and here the tree follows.
    if (!TopLevelKey.isEmpty() && (newTop || tree->NodeCount == 0 || tree->RootKey() != TopLevelKey)) {
        TreeRootKey = TopLevelKey;
        tree->Tree->setCurrentItem(nullptr);
        tree->RebuildAssemblyTree();
    }
    // Also needed without a rebuild: moving within one top level changes only ItemHistory, and the
    // selection has to follow it.
    tree->SelectHistoryPath();
}

// Option 1 opens the topic by itself for an item with a service link, and option 2 closes an open
// pane when the item has none. HasServiceLink must therefore be set before this call.
void TDrawViewWnd::RefreshServicePanes() {
    if (HasServiceLink && ServicePaneOptions[1]) {
        OnGoToTopic();
    } else if (!HasServiceLink && frame_ && frame_->ServicePaneOpen && ServicePaneOptions[2]) {
        if (frame_->PdfPaneChosen)
            ClosePdfPane();
        else
            CloseHtmlPane();
    }
}

void TDrawViewWnd::RefreshCommandBarStates() {
    if (::ViewerOption("Z14"))
        OnUpdateCommandBarItems();
}

void TDrawViewWnd::ShowParentOf(const QString &partKey) {
    navigation_->OnWhere(partKey);
}

// ---- locating requested items

int TDrawViewWnd::LocatePartUnderTopLevel(const QString &key) {
    // Answers 0 when the item can be shown in the present tree, 1 when it has to become a new top
    // level, and 2 when it cannot be shown and the user has been told. Callers stop on 2 and hand
    // the other values to ShowRequestedItem.
    const std::optional<QChar> kind = Catalogue().FindAssembly(key);
    if (!kind) {
        const QString startup = ProfileGetString(QStringLiteral("UD"), QStringLiteral("CURT"), {});
        if (!startup.isEmpty() && startup.contains(key))
            Warn(WithArg(45249, KeyForMessage(key)));
        else
            Warn(ViewText(49006), MB_ICONSTOP);
        return 2;
    }
    const bool top = *kind == QLatin1Char('T') || *kind == QLatin1Char('B');
    // Without a tree there is no structure to search, so only kinds T and B, which can start one,
    // are accepted.
    if (TreeRootKey.isEmpty()) {
        if (top)
            return 1;
        Warn(ViewText(41201), MB_ICONSTOP);
        return 2;
    }
    if (top) {
        // The key has two fields while the root also has a revision field, so the added tab
        // matches only a root with an empty revision. Part 4711 under a root of revision 02
        // answers 1 and goes through the revision choice again.
        if (key + QLatin1Char('\t') != TreeRootKey)
            return 1;
        ItemHistory.clear();
        return 0;
    }
    StructurePath.clear();
    QString child;
    // The search goes upwards: it takes the first use of the key and climbs from there to the
    // root, collecting the path on the way. A key used nowhere cannot be in the tree.
    if (!Catalogue().FirstUse(key, child)) {
        Warn(ViewText(49004), MB_ICONSTOP);
        return 2;
    }
    int result = 0;
    {
        // The inner block ends the wait cursor before a message box below can come up.
        WaitCursor wait;
        result = Catalogue().WalkUp(child, TreeRootKey, StructurePath);
    }
    if (result == 0) {
        Warn(ViewText(49041));
        return 2;
    }
    if (result != 2) {
        Warn(ViewText(49004), MB_ICONSTOP);
        return 2;
    }
    ItemHistory.clear();
    // The path was collected from the item upwards, while ItemHistory runs from the top down, so
    // it is copied backwards: C, B, A becomes A, B, C.
    for (auto it = StructurePath.crbegin(); it != StructurePath.crend(); ++it)
        ItemHistory << *it;
    return 0;
}

int TDrawViewWnd::LocatePartUnderAssembly(const QString &key, bool limitedToAssembly) {
    const std::optional<ViewPart> part = Catalogue().FindPart(key);
    if (!part) {
        Warn(ViewText(45118), MB_ICONSTOP);
        return 2;
    }
    // A part that is no assembly is allowed here. Once the path to the root is found, an assembly
    // answers 0 and a plain part 1; 2 means that the user has been told of a failure.
    const bool assembly = Catalogue().FindAssembly(key).has_value();
    StructurePath.clear();
    QString child;
    // Neither 0 nor 2, so a key used nowhere ends in the general message below and not in the one
    // for result 0.
    int result = 1;
    if (Catalogue().FirstUse(key, child)) {
        WaitCursor wait;
        result = Catalogue().WalkUp(child, TreeRootKey, StructurePath);
    }
    if (result == 2) {
        ItemHistory.clear();
        for (auto it = StructurePath.crbegin(); it != StructurePath.crend(); ++it)
            ItemHistory << *it;
        return assembly ? 0 : 1;
    }
    if (result == 0)
        Warn(ViewText(49041));
    else
        Warn(ViewText(limitedToAssembly ? 49009 : 49004), MB_ICONSTOP);
    return 2;
}

// ---- messages that move the viewer

qintptr TDrawViewWnd::OnGoToSelectedPart(quintptr wParam) {
    // In tree mode only a sub-assembly can be entered, because the tree has no place for a plain
    // part. Outside it LinkKey is shown whatever it names.
    if (TreeMode) {
        if (LinkAssemblyKey.isEmpty()) {
            Warn(ViewText(49061));
            return 0;
        }
        // Another wParam means that no history entry is added here.
        if (wParam == 0)
            ItemHistory << LinkNavigationText;
    }
    CurrentItemKey = LinkKey.left(ItemKeySize);
    ShowCurrentItem(1, 0);
    return 0;
}

qintptr TDrawViewWnd::OnNavigate(quintptr wParam, const QString &text) {
    // Runs only for the branches that leave the switch with break; those that return at once do
    // not bring the window to the front.
    const auto foreground = [this] {
        if (QWidget *top = window()) {
            top->raise();
            top->activateWindow();
        }
    };
    switch (wParam) {
    case 50:
    case 51:
    case 52:
        CurrentItemKey = text.left(ItemKeySize);
        ShowCurrentItem(1, 0);
        break;
    case 3: {
        PositionItemTables();
        // Looks the position up in the item on view, hence the table lookup just before. An
        // unknown position is dropped without a message.
        const std::optional<ViewLine> line =
            Catalogue().FindLine(OnView.Key, text.left(FoundPositionSize + 16));
        if (!line)
            return 0;
        if (TreeMode) {
            if (!line->SubAssembly) {
                Warn(ViewText(49061));
                return 0;
            }
            // The entry starts with the parent's key and the child's key, followed by the position
            // the user came through.
            ItemHistory << OnView.Key + QLatin1Char('\t') + line->ChildKey() + QLatin1Char('\t') + text;
        }
        CurrentItemKey = line->ChildKey().left(ItemKeySize);
        ShowCurrentItem(1, 0);
        break;
    }
    case 11: {
        QString revision;
        // The revision is asked before anything changes, so a cancelled choice leaves the top
        // level, the tree and the item as they were.
        if (!ChooseItemRevision(text.left(ItemKeySize), revision))
            break;
        TopLevelKey = text.left(ItemKeySize);
        TopLevelKey = (TopLevelKey + QLatin1Char('\t') + revision).left(ItemKeySize);
        CurrentItemKey = TopLevelKey;
        if (TreeMode) {
            // The old path belongs to the old root and must go with it. UpdateTree then sees that
            // the tree's own root key differs from TopLevelKey and rebuilds it.
            ItemHistory.clear();
            TreeRootKey = TopLevelKey;
        }
        ShowCurrentItem(1, 0);
        break;
    }
    case 100:
    case 101:
    case 102: {
        // The three requests differ in how they name the item: 100 by its key, 101 by an internal
        // number and 102 by a factory alias with a part number. Each ends with an item key and
        // goes on to ShowRequestedItem.
        const ViewRequest r = ParseViewRequest(int(wParam), text);
        if (r.HasListRequest) {
            RequestText = r.ListRequest.left(RequestTextSize);
            // Only outside requests carry a list: it waits, as they do, for a modal window to close.
            PostAppMessage(this, UM_DDEREQUEST, 2, OutsideRequest, RequestText);
        }
        setFocus();
        FoundPosition = r.FoundPosition;
        QString key;
        int located = 0;
        // A catalogue that could not be read has been told as such: the item is not said to be missing.
        const quint64 failures = CatalogueReadFailures();
        const auto notFound = [&](int id, const QString &what) {
            if (CatalogueReadFailures() == failures)
                Warn(WithArg(id, what));
        };
        if (wParam == 100) {
            if (r.Nothing)
                break;
            key = r.Key;
            // The item is already on view, so only the position is selected; its windows stay open
            // and no revision or page is asked again.
            if (key == OnView.Assembly()) {
                SelectFoundPosition(r.InternalNo);
                break;
            }
            CloseItemWindows();
            if (TreeMode && (located = LocatePartUnderTopLevel(key)) == 2)
                break;
            // A key longer than ItemKeySize is refused like a missing one, because cutting it
            // could name a different item.
            if (key.size() > ItemKeySize || !Catalogue().FindPart(key)) {
                const QString startup = ProfileGetString(QStringLiteral("UD"), QStringLiteral("CURA"), {});
                const int id = !startup.isEmpty() && startup.contains(key) ? 45248 : 45114;
                notFound(id, KeyForMessage(key));
                break;
            }
        } else if (wParam == 101) {
            if (r.Nothing) {
                // An internal number request without a number opens the search instead, unless
                // ShowLoadError is set.
                if (!ShowLoadError)
                    OnSearch();
                break;
            }
            CloseItemWindows();
            QString first, alternative;
            // The request may hold two numbers; the second is tried only when the first finds
            // nothing.
            SplitInternalAlternatives(r.Key, first, alternative);
            key = Catalogue().FindInternalNumber(first);
            if (key.isEmpty() && !alternative.isEmpty())
                key = Catalogue().FindInternalNumber(alternative);
            if (key.isEmpty()) {
                notFound(45114, r.Key);
                break;
            }
            setFocus();
            if (TreeMode && (located = LocatePartUnderTopLevel(key)) == 2)
                break;
            if (key == OnView.Assembly()) {
                SelectFoundPosition(r.InternalNo);
                break;
            }
        } else {
            if (r.Nothing)
                break;
            // The alias is turned into the factory number the catalogue is keyed by: alias AB for
            // factory 10 with part 4711 gives the key fields 10 and 4711.
            const QString factNo = Catalogue().FactNoOfAlias(r.Key.section(QLatin1Char('\t'), 0, 0));
            if (factNo.isEmpty()) {
                notFound(45114, r.Key);
                break;
            }
            key = factNo + QLatin1Char('\t') + r.Key.section(QLatin1Char('\t'), 1, 1);
            if (TreeMode && (located = LocatePartUnderTopLevel(key)) == 2)
                break;
            if (key == OnView.Assembly()) {
                SelectFoundPosition(r.InternalNo);
                break;
            }
            CloseItemWindows();
            if (key.size() > ItemKeySize || !Catalogue().FindPart(key))
                break;
        }
        // Outside tree mode located is still 0, so the item is shown directly.
        ShowRequestedItem(key, located);
        // A position asked for is selected on the page just shown.
        if (!OnView.Assembly().isEmpty() && OnView.Assembly() == key)
            SelectFoundPosition(r.InternalNo);
        break;
    }
    case 103:
        break;
    default:
        return 0;
    }
    foreground();
    return 0;
}

// An item that is no assembly has no page of its own here and is answered by where it is used. An
// assembly is made a new top level when located is 1 in tree mode, and is otherwise shown after
// its revision is chosen.
void TDrawViewWnd::ShowRequestedItem(const QString &key, int located) {
    if (!Catalogue().FindAssembly(key)) {
        // A part: where it is used, the item shown staying current until a parent is shown.
        ShowLoadError = true;
        ShowParentOf(key);
        return;
    }
    setFocus();
    if (TreeMode && located == 1) {
        // Posted, so that the top level changes after the present request has returned. Case 11 of
        // OnNavigate asks for the revision, so none is asked here.
        PostAppMessage(this, UM_NAVIGATE, 11, 0, key);
        return;
    }
    QString revision;
    // A cancelled choice leaves the item on view untouched.
    if (!ChooseItemRevision(key, revision))
        return;
    CurrentItemKey = (key + QLatin1Char('\t') + revision).left(ItemKeySize);
    ShowCurrentItem(1, 0);
}

void TDrawViewWnd::SelectFoundPosition(const QString &internalNo) {
    // With an internal number, the lines of the item on view are searched for the part that bears
    // it, without regard to case, and its position replaces the one in the request. If no line
    // matches, the request's own position still counts.
    if (!internalNo.isEmpty()) {
        for (const ViewLine &line : Catalogue().Lines(OnView.Key)) {
            const std::optional<ViewPart> part =
                Catalogue().FindPart(line.FactChild + QLatin1Char('\t') + line.PartChild);
            if (part && part->Interno.compare(internalNo, Qt::CaseInsensitive) == 0) {
                FoundPosition = line.ItemNo;
                // Item number 12 with position 3 becomes 12|3; without a position number it stays
                // 12.
                if (!line.PosNo.isEmpty())
                    FoundPosition += QLatin1Char('|') + line.PosNo;
                FoundPosition = FoundPosition.left(FoundPositionSize);
                break;
            }
        }
    }
    if (FoundPosition.isEmpty())
        return;
    PadItemNumber(FoundPosition);
    LinkPositionKey = FoundPosition;
    // The 2 makes OnSyncItem mark the position even when the SY option is off; the parts list is
    // told only when it is on.
    PostAppMessage(this, UM_SYNCITEM, 2, 0, FoundPosition);
    if (::ViewerOption("SY"))
        SendToPartList(UM_SYNCITEM, 0, FoundPosition);
}

// A list selection is made by a direct call and is done on return. Other messages are posted to
// the pane and handled later.
void TDrawViewWnd::SendToPartList(unsigned msg, quintptr wParam, const QString &text) {
    QWidget *pane = frame_ ? frame_->GetPartListPane() : nullptr;
    if (auto *list = dynamic_cast<PartListLink *>(pane); list && msg == UM_SYNCITEM && wParam == 0)
        list->SelectItemByKey(text);
    else if (pane)
        PostAppMessage(pane, msg, wParam, 0, text);
}

// Fills the link record from a row of the parts list and answers whether the row led to a part.
// The tables are positioned again first, so the row is looked up in the item on view.
bool TDrawViewWnd::ResolveRow(const QString &rowKey) {
    PositionItemTables();
    // The second position belongs to the key only for this lookup. It has to be switched off again
    // on the way out, or later readers of the table would get keys of the other form.
    if (TabPcsSse1)
        TabPcsSse1->SetPos2InItemKey(true);
    const bool resolved = ResolveHotspotLink(0, &rowKey, 0) != 0;
    if (TabPcsSse1)
        TabPcsSse1->SetPos2InItemKey(false);
    return resolved;
}

bool TDrawViewWnd::DetailShown() const {
    const TPartDetailDlg *screen = PartDetailScreen();
    return DetailVisible && screen && screen->isVisible();
}

void TDrawViewWnd::FollowRowInDetail(const QString &rowKey) {
    // A row that names no part passes 0, so the screen does not go on showing the part of the row
    // before.
    if (DetailShown())
        ShowPartDetail(0, ResolveRow(rowKey) ? 2 : 0);
}

qintptr TDrawViewWnd::OnShowPart(quintptr wParam, const QString &position) {
    if (wParam < 3 || wParam > 5)
        return 0;
    // The detail screen reads the link record: resolve the row's position into it. A row that names no
    // part leaves a shown screen empty rather than on the part of the row before.
    if (!ResolveRow(position)) {
        if (DetailShown())
            ShowPartDetail(0, 0);
        return 0;
    }
    if (wParam == 3) {
        if (::ViewerOption("Z21")) {
            SendPartToServers();
            ShowDetailScreen(2);
        } else if (!DetailClosedByUser) {
            // Having closed the screen, the user does not get it back merely by moving through the
            // rows.
            DetailVisible = true;
            ShowDetailScreen(1); // shown when hidden
        }
    } else if (wParam == 4) {
        ShowDetailScreen(5);
    } else if (frame_) {
        // The command runs after this handler has returned. The guarded pointer is tested at that
        // time, as the frame may be gone by then.
        QMetaObject::invokeMethod(
            frame_,
            [f = QPointer<TDrawViewFrame>(frame_)] {
                if (f)
                    f->OnCommand(16256);
            },
            Qt::QueuedConnection);
    }
    return 0;
}

qintptr TDrawViewWnd::OnResetState(quintptr wParam) {
    switch (wParam) {
    case 1:
        NotesWindowOpen = false;
        RefreshCommandBarStates();
        break;
    case 20:
        DropPositionMarks();
        break;
    case 40:
        CloseShoppingList();
        UpdateTitleBar();
        break;
    default:
        break;
    }
    return 0;
}

void TDrawViewWnd::DropPositionMarks() {
    if (!ShowPositionMarks)
        return;
    ShowPositionMarks = false;
    PositionMarks.clear();
    update();
}

// Gives the smallest rectangle around the hotspot's points, or an empty one if it has none. A
// fourth point with y above 8192 is brought down first, 8500 counting as 308, or the mark would
// reach far off the hotspot. This is done on a copy, so the hotspot keeps its values.
QRect TDrawViewWnd::MarkRect(const ViewHotspots::Hotspot &h) const {
    QList<QPoint> points = h.Points;
    if (points.size() >= 4 && points[3].y() > 8192)
        points[3].ry() -= 8192;
    if (points.isEmpty())
        return {};
    int left = points[0].x(), right = left, top = points[0].y(), bottom = top;
    for (const QPoint &p : points) {
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

qintptr TDrawViewWnd::OnSyncItem(quintptr wParam, const QString &position) {
    if (wParam == 3) {
        // The add is posted only when the row could be taken; the request ends here and sets no
        // marks.
        if (TakeRowForAdd(position))
            PostAppMessage(this, UM_ADDTOLIST, 0);
        return 0;
    }
    if (wParam == 1) {
        DropPositionMarks();
        return 0;
    }
    const QList<ViewHotspots::Hotspot> spots = HotspotSource().Hotspots();
    if (spots.isEmpty())
        return 0;
    if (!::ViewerOption("SY") && wParam != 2)
        return 0;
    DropPositionMarks();
    // Only the first two parts of the position are compared with the hotspots: 12|3|7 is cut to
    // 12|3, while 12|3 and 12 have no second bar and stay whole.
    const int second = position.indexOf(QLatin1Char('|'), position.indexOf(QLatin1Char('|')) + 1);
    HighlightKey = (second < 0 ? position : position.left(second)).left(31);
    int matches = 0;
    for (const auto &h : spots)
        matches += h.Text == HighlightKey;
    // The list's answer to the page change below changes no page again (no ping-pong).
    static bool askingList = false;
    // Looking on other pages needs a built hotspot index and more than one page; without them the
    // request ends with nothing marked.
    if (matches == 0 && ForceItemSync && !askingList) {
        if (DrawingCount <= 1 || !HotspotIndexBuilt)
            return 0;
        // The position is on another page of the assembly: the parts list asked for it.
        const QList<ViewDrawingPage> pages = Catalogue().DrawingPages(OnView.Key);
        // The two index lists run side by side: entry e gives a hotspot's text and the item number
        // of the page it is on. If that page cannot be positioned, the search goes on to the next
        // entry with the same text.
        for (int e = 0; e < HotspotIndexKeys.size() && e < HotspotIndexItems.size(); ++e) {
            if (HotspotIndexKeys[e] != HighlightKey)
                continue;
            for (int i = 0; i < pages.size(); ++i) {
                if (pages[i].ItemNo != HotspotIndexItems[e] || !Catalogue().PositionDrawing(OnView.Key, i))
                    continue;
                // The page number counts from 1 and the list from 0. It is set before the path is
                // built and the drawing loaded.
                CurrentPage = i + 1;
                BuildDrawingPath();
                LoadItemDrawing(0);
                RefreshCommandBarStates();
                RefreshThumbnail();
                if (::ViewerOption("SY"))
                    if (auto *list =
                            dynamic_cast<PartListLink *>(frame_ ? frame_->GetPartListPane() : nullptr)) {
                        // The flag spans just this call, because the list answers by sending its
                        // current item back to this view.
                        askingList = true;
                        list->SendCurrentItemToView();
                        askingList = false;
                    }
                return 0;
            }
        }
    }
    ForceItemSync = false;
    bool first = true;
    // A position can occur several times on a page, and each hotspot gets its mark. The detail
    // screen follows the first one only.
    for (const auto &h : spots) {
        if (h.Text.left(39) != HighlightKey.left(39))
            continue;
        PositionMarks.push_back(MarkRect(h));
        if (first && DetailVisible) {
            // The detail screen follows the marked position, not the link resolved before.
            const int resolved = ResolveHotspotLink(0, &h.Text, 0);
            ShowDetailScreen(0);
            if (resolved && ::ViewerOption("SY"))
                SendToPartList(UM_SYNCITEM, 0, LinkPositionKey);
        }
        first = false;
    }
    ShowPositionMarks = true;
    DrawPositionMarks(0, nullptr, 1);
    update();
    RefreshThumbnail();
    return 0;
}

int TDrawViewWnd::WalkAssemblyTree(const QString &key) {
    // The path is needed by the call but not by callers here, who get the result alone.
    QStringList path;
    return navigation_->FindPathToRoot(key, path);
}

void TDrawViewWnd::EndWhereUsedBrowsing() {
    EndWhereUsedMode();
}

// Where-used mode needs the SY option on, so its former value is saved and it is switched on if it
// was off. Call this outside the mode only: a second call would save the forced 1 in place of the
// user's value.
void TDrawViewWnd::BeginWhereUsedMode() {
    WhereUsedMode = true;
    SavedSyncOption = ::ViewerOption("SY");
    if (SavedSyncOption == 0)
        SetViewerOption("SY", 1);
}

// Does nothing outside the mode, so ShowCurrentItem can call it freely. The option is switched off
// again only if it was off before; a user who had it on keeps it.
void TDrawViewWnd::EndWhereUsedMode() {
    if (!WhereUsedMode)
        return;
    WhereUsedMode = false;
    if (SavedSyncOption == 0)
        SetViewerOption("SY", 0);
}
