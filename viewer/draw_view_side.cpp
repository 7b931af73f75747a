// The drawing view's side windows: the thumbnail toggle, the side scroll panes after each paint, and
// the Notes command with the note-page window it opens.
#include "viewer/draw_view_side.h"

#include "data/shared_tables.h"
#include "data/table_position.h"
#include "data/tables/assy_note_table.h"
#include "data/tables/drawing_table.h"
#include "data/tables/note_table.h"
#include "dialogs/relation_list_dlg.h"
#include "drawing/draw_options.h"
#include "drawing/drawing_source.h"
#include "drawing/overlays/overlay_hooks.h"
#include "drawing/side/note_page_window.h"
#include "drawing/side/scroll_panes.h"
#include "drawing/side/thumbnail_window.h"
#include "platform/message_box.h"
#include "platform/widgets/modal_dialog.h"
#include "print/note_pages.h"
#include "print/print_job.h"
#include "print/print_screen.h"
#include "util/external_command.h"
#include "viewer/command_icons.h"
#include "viewer/draw_view_frame.h"
#include "viewer/draw_view_wnd.h"
#include "viewer/view_requests.h"
#include "viewer/viewer_host.h"

#include <QAction>
#include <QFileInfo>
#include <QToolBar>

namespace {

// One notes window's printing: the note's pages through the print job from the page shown, and the
// window's picture.
class NoteWindowPrinting : public NotePagePrinting {
public:
    explicit NoteWindowPrinting(NotesJobRequest request) : request(std::move(request)) {}
    void Print(TNotesViewWnd &view) override {
        // The stored request is copied and given the page on view at the moment of printing, so a
        // later print from another page starts from the same base request.
        NotesJobRequest job = request;
        job.currentPage = view.NoteItemIndex;
        PrintNotesJob(view, job);
    }
    void PrintScreen(QWidget &view) override { ::PrintScreen(&view, view.rect()); }

private:
    NotesJobRequest request;
};

// The pages of the note the notes window shows, read by the note's code: what else read the notes table
// since the window opened does not change the page it turns to.
class TableNotePages : public DrawingStore {
public:
    QString code;

    bool StoresDrawings() const override { return TDrawingTable::HasDrawBlobColumn; }
    DrawingRow CurrentDrawingRow() override { return CatalogueDrawingStore().CurrentDrawingRow(); }
    QByteArray DrawingBlob() override { return CatalogueDrawingStore().DrawingBlob(); }
    // The notes table is moved to the remembered code, the catalogue store reads the item from
    // that row, and the guard puts the table back on return. An empty code or a failed seek gives
    // an empty page.
    QByteArray NoteItem(int index) override {
        QByteArray out;
        if (!TabNotes || code.isEmpty())
            return out;
        TablePositionGuard keep(TabNotes);
        if (!TabNotes->dbseek(code, 0, 99) || !TabNotes->ReadRecord())
            return out;
        return CatalogueDrawingStore().NoteItem(index);
    }
    QString NoteCode() override { return code; }
};

// Serves the Notes command from the shared tables. The methods that move a table hold a position
// guard, so other users of the same table find it on the row they left.
class TableNoteSource : public ViewNoteSource {
public:
    QList<ViewNoteLink> Links(const QString &assemblyKey) override {
        QList<ViewNoteLink> out;
        if (!TabSseNote)
            return out;
        TablePositionGuard keep(TabSseNote);
        TabSseNote->SetSearchKey(assemblyKey);
        for (int ok = TabSseNote->recfirst(); ok; ok = TabSseNote->recnext()) {
            // The walk only steps through the rows; the record has to be read before its columns
            // are taken.
            TabSseNote->ReadRecord();
            out.append(
                {TabSseNote->Value(QStringLiteral("ITEM_NO")), TabSseNote->Value(QStringLiteral("CODE"))});
        }
        return out;
    }
    std::optional<ViewNote> Note(const QString &code) override {
        if (!TabNotes)
            return std::nullopt;
        TablePositionGuard keep(TabNotes);
        if (!TabNotes->dbseek(code, 0, 99) || !TabNotes->ReadRecord())
            return std::nullopt;
        return ViewNote{TabNotes->Value(QStringLiteral("CODE")), TabNotes->Value(QStringLiteral("DESCR")),
                        TabNotes->Value(QStringLiteral("TYPE")), TabNotes->Value(QStringLiteral("FILENAME"))};
    }
    QString ChooseLink(QWidget *owner, const QString &assemblyKey) override {
        // The dialog writes its choice through this pointer, so the string has to outlive DoModal;
        // it stays empty when nothing is written.
        QString chosen;
        ModalDialog<TRelationListDlg> dlg(owner, 3, &chosen);
        dlg->SetItemKey(assemblyKey);
        dlg.DoModal();
        return chosen;
    }
    bool StoresPages() override { return TDrawingTable::HasDrawBlobColumn; }
    QByteArray PagesBlob(const QString &code) override {
        // Set before the checks below, so that Store() speaks for this note even when its blob
        // cannot be read.
        pages.code = code;
        if (!TabNotes)
            return {};
        TablePositionGuard keep(TabNotes);
        // The order matters: the blob is loaded from the row just read, and a failure at one of
        // the three steps leaves before the release further down.
        if (!TabNotes->dbseek(code, 0, 99) || !TabNotes->ReadRecord() || !TabNotes->LoadBlob())
            return {};
        // A negative size counts as zero. The array is then cut to the bytes really read: a size
        // of 1000 with 800 bytes delivered leaves 800, so no uninitialized tail is handed on.
        QByteArray out(std::max<qint64>(0, TabNotes->GetBlobSize()), Qt::Uninitialized);
        out.resize(TabNotes->ReadBlob(out.data(), 0, out.size()));
        TabNotes->ReleaseBlob();
        return out;
    }
    // One notes window at a time: the pages of the note whose blob was read last.
    DrawingStore *Store() override { return &pages; }

private:
    TableNotePages pages;
};

bool RasterType(int type) {
    return type == DrawingOwnRaster || type == DrawingImageRaster;
}

} // namespace

ViewNoteSource &SharedNoteSource() {
    // One instance lives for the whole run, so the note code remembered by PagesBlob is shared by
    // the views that use this source.
    static TableNoteSource source;
    return source;
}

ViewNoteSource &TDrawViewWnd::NoteRows() {
    // A source set on the view takes precedence over the shared tables.
    return NoteRowSource ? *NoteRowSource : SharedNoteSource();
}

// ---- thumbnail

void TDrawViewWnd::OnViewThumbnail() {
    Calls.append({QStringLiteral("OnViewThumbnail"), 0});
    // ThumbnailOpen holds the toggle's state; the pointer is checked apart from it because the
    // window can delete itself.
    if (ThumbnailOpen) {
        if (ThumbnailDlg)
            delete ThumbnailDlg.data();
        ThumbnailDlg.clear();
        ThumbnailOpen = 0;
        return;
    }
    ThumbnailOpen = 1;
    auto *dlg = new TThumbnailDlg(this, this);
    // A close by the user frees the window, which also clears the QPointer, while the closed
    // signal resets the flag. The next toggle therefore opens a new window.
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    connect(dlg, &TThumbnailDlg::closed, this, [this] { ThumbnailOpen = 0; });
    ThumbnailDlg = dlg;
    dlg->show();
    // The keys stay with the drawing.
    setFocus();
}

void TDrawViewWnd::OnUpdateViewThumbnail(TCmdUI &ui) {
    ui.Enable(DrawingLoaded && RasterType(DrawingType));
    ui.SetCheck(ThumbnailOpen ? 1 : 0);
}

// A loaded raster drawing is repainted in the open thumbnail. For other drawings the toggle is run
// instead, and as the flag is set at this point, that closes the window.
void TDrawViewWnd::RefreshThumbnail() {
    if (!ThumbnailOpen || !ThumbnailDlg)
        return;
    if (DrawingLoaded && RasterType(DrawingType))
        ThumbnailDlg->update();
    else
        OnViewThumbnail();
}

// ---- side scroll panes

void TDrawViewWnd::OnAfterDraw() {
    if (!frame_ || !::ViewerOption("USB"))
        return;
    for (QWidget *w : {frame_->GetVScrollPane(), frame_->GetHScrollPane()})
        if (auto *pane = qobject_cast<TScrollSidePane *>(w))
            pane->UpdateScrollBar();
}

// ---- notes

void TDrawViewWnd::OnUpdateNotes(TCmdUI &ui) {
    ui.Enable(HasNotes && !NotesWindowOpen);
}

void TDrawViewWnd::OnNotes() {
    Calls.append({QStringLiteral("OnNotes"), 0});
    OpenNotesOf({});
}

// Finds the assembly's note links, settles on one link, then opens its pages or its document by
// the note's type. An empty partKey means the item on view.
void TDrawViewWnd::OpenNotesOf(const QString &partKey) {
    if (!ShowLoadError)
        return;
    PositionItemTables();
    const QString assembly = partKey.isEmpty() ? OnView.Assembly() : AssemblyKeyOf(partKey);
    ViewNoteSource &rows = NoteRows();
    const QList<ViewNoteLink> links = rows.Links(assembly);
    if (links.isEmpty()) {
        ShowMessageBox(QStringLiteral("No linked Notes"), MB_OK | MB_ICONWARNING, QStringLiteral(" "));
        return;
    }
    QString item;
    // The list is skipped only for a single link whose note is of type T. A single link to another
    // type, or to a note that is not found, still goes through the list.
    if (links.size() == 1) {
        const std::optional<ViewNote> only = rows.Note(links.first().Code);
        if (only && only->Type.trimmed() == QLatin1String("T"))
            item = links.first().ItemNo;
    }
    if (item.isEmpty())
        item = rows.ChooseLink(this, assembly);
    if (item.isEmpty())
        return;
    QString code;
    // The chosen ITEM_NO is turned back into a note code, ignoring padding on both sides. Should
    // two links carry the same number, the later one wins, as the loop does not stop at a match.
    for (const ViewNoteLink &l : links)
        if (l.ItemNo.trimmed() == item.trimmed())
            code = l.Code;
    const std::optional<ViewNote> note = code.isEmpty() ? std::nullopt : rows.Note(code);
    if (!note)
        return;

    if (note->Type.trimmed() == QLatin1String("T"))
        OpenNotePages(*note);
    else
        OpenNoteDocument(note->FileName);
    // The command bar's Notes button depends on NotesWindowOpen, which opening the pages has just
    // changed.
    if (::ViewerOption("Z14"))
        OnUpdateCommandBarAll();
}

// Collects what the notes window needs to show and print the note, opens the window and marks it
// as the view's current one.
void TDrawViewWnd::OpenNotePages(const ViewNote &note) {
    ViewNoteSource &rows = NoteRows();
    // One notes window at a time: the older one goes without telling the view.
    if (NotesFrame) {
        NotesFrame->DetachOpener();
        NotesFrame->close();
    }
    NoteHandOver hand;
    hand.code = note.Code;
    hand.description = note.Descr;
    hand.pageList = note.FileName;
    hand.drawingFolder = DrawOptions().DrawingFolder();
    hand.storedPages = rows.StoresPages();
    // This read also sets the code that the shared source's Store() works with, so it has to come
    // before the frame is built.
    const QByteArray blob = hand.storedPages ? rows.PagesBlob(note.Code) : QByteArray();
    hand.storedPageCount = NoteBlob(blob).PageCount();
    // With 5 pages counted and 3 intact, the message names page 4 of 5 and the window is given 3
    // pages. With none intact no window opens.
    if (const int intact = NoteBlob(blob).IntactPages(); hand.storedPages && intact < hand.storedPageCount) {
        // A page count or an item size that runs past the stored bytes: told, and only the whole pages shown.
        ShowMessageBox(QStringLiteral("The note %1 is damaged: page %2 of %3 cannot be read.")
                           .arg(note.Code)
                           .arg(intact + 1)
                           .arg(hand.storedPageCount),
                       MB_OK | MB_ICONWARNING, QStringLiteral(" "));
        if (intact == 0)
            return;
        hand.storedPageCount = intact;
    }
    hand.fitWidth = ::ViewerOption("FW");
    NotesJobRequest request;
    request.code = note.Code;
    request.description = note.Descr;
    request.fileList = note.FileName;
    request.dataFolder = hand.drawingFolder;
    request.blob = blob;
    request.stored = hand.storedPages;
    // The frame takes over the printing object, but the page store stays with the note source and
    // is passed as a plain pointer.
    auto *frame =
        new TNotesViewFrame(hand, this, std::make_unique<NoteWindowPrinting>(request), rows.Store());
    for (QAction *a : frame->Toolbar()->actions()) {
        // Fit to Window shows the picture of Drawing Extents.
        const int id = a->data().toInt() == 16085 ? 16048 : a->data().toInt();
        // Actions without a command number read as 0 and keep the look they have.
        if (id && HasCommandIcon(id))
            a->setIcon(CommandIcon(id));
    }
    // The window's fit setting is stored in the option that the hand-over reads when the next
    // notes window opens. With this view as context, the connection ends when the view is
    // destroyed.
    connect(frame, &TNotesViewFrame::closing, this, [](int fit) { SetViewerOption("FW", fit); });
    NotesFrame = frame;
    NotesWindowOpen = true;
    frame->show();
}

// Splits the note's file entry into program and document, has the pair checked, and launches it if
// allowed; otherwise a message gives the reason.
void TDrawViewWnd::OpenNoteDocument(const QString &fileName) {
    OverlayView &hooks = ::Service<OverlayView>::Get();
    const QString drawingFolder = DrawOptions().DrawingFolder();
    const QString folder = hooks.DataFolder();
    QString program, document;
    const bool split = SplitProgramCommand(fileName, folder, program, document) != 0;
    // Catalogue data decides what runs: checked first, then started with an argument list or opened
    // through the desktop; never through a shell.
    QString refusal;
    // An entry that cannot be split is refused without a check. The refusal text then stays empty
    // and the message falls back to one of the general texts below.
    const CatalogueCommand check =
        split ? CheckCatalogueCommand(program, document, {folder, drawingFolder}, &refusal)
              : CatalogueCommand::Refused;
    // A declined start ends silently, unlike a refused or failed one.
    if (check == CatalogueCommand::Declined)
        return;
    // The short circuit keeps Launch from running for a command that was not allowed.
    const bool started = check == CatalogueCommand::Allowed && hooks.Launch(program, document);
    if (started) {
        LastNoteDocument = document;
        LastNoteCommand = fileName;
        return;
    }
    // A missing file is reported only when no program was named; with a program, a failed start
    // gets the association text unless the check supplied its own reason.
    const bool missing = program.isEmpty() && !QFileInfo::exists(document);
    QString text = !refusal.isEmpty() ? refusal
                   : missing          ? QStringLiteral("File was not found")
                                      : QStringLiteral("No association for the specified file type");
    if (!program.isEmpty())
        text += QStringLiteral("\n\n") + program;
    // When the split produced no document, the raw catalogue entry is shown so that the user can
    // still tell which note failed.
    text += QStringLiteral("\n\n") + (document.isEmpty() ? fileName : document);
    ShowMessageBox(text, MB_OK | MB_ICONWARNING, QStringLiteral(" "));
}
