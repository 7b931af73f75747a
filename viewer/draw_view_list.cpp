// The drawing view's messages that hand parts and files to the shopping list and the interface:
// UM_ADDTOLIST, UM_ADDSELECTED (with "TEMPREQ.ASC"), UM_DDEREQUEST and UM_WRITELIST.
#include "data/catalogue.h"
#include "data/lookups.h"
#include "data/part_list.h"
#include "data/shared_tables.h"
#include "data/tables/part_set_table.h"
#include "data/tables/part_table.h"
#include "data/tables/shop_list_table.h"
#include "data/working_db.h"
#include "dialogs/part_detail_dlg.h"
#include "dialogs/relation_list_dlg.h"
#include "drawing/drawing_program.h"
#include "platform/app_globals.h"
#include "platform/file_writer.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/widgets/modal_dialog.h"
#include "shopping/list_commands.h"
#include "shopping/list_files.h"
#include "shopping/list_mail.h"
#include "shopping/position_dlgs.h"
#include "shopping/shop_services.h"
#include "textedit/text_window.h"
#include "util/files.h"
#include "util/text_helpers.h"
#include "viewer/assembly_tree.h"
#include "viewer/draw_view_frame.h"
#include "viewer/draw_view_wnd.h"
#include "viewer/list_commands.h"
#include "viewer/navigation_view_link.h"
#include "viewer/part_list_box.h"
#include "viewer/part_list_link.h"
#include "viewer/shop_list_adder.h"
#include "viewer/view_texts.h"
#include "viewer/viewer_host.h"

#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>

namespace {

constexpr qint64 DisplayFileLimit = 4 << 20; // a file shown for a request is read up to 4 MiB

// Every "%s" in the text gets the same argument, so this suits texts with one value only;
// AddKitLine, which has two values to put in, fills its first placeholder by position.
QString WithArg(int id, const QString &arg) {
    QString text = ViewText(id);
    return text.replace(QLatin1String("%s"), arg);
}

QString ListFolder() {
    return ShopSettings().ListFolder;
}

// The part a line adds: the member of a kit line, else the line's child (manufacturer, tab, number).
QString PartOfLine(const ViewLine &line) {
    QString member;
    // The member replaces the child only when the line has a set code and the set resolves; a kit
    // line whose member cannot be found yields the kit's own number. Both results have the
    // manufacturer first and the number after a tab, which WriteTempRequest relies on when it
    // splits them.
    if (!line.ItemSet.isEmpty() && ResolveSetMember(line.FactChild, line.PartChild, line.ItemSet, member))
        return member;
    return line.FactChild + QLatin1Char('\t') + line.PartChild;
}

QString InListFolder(const QString &name) {
    const QString folder = ListFolder();
    // Without a folder the bare name is kept. Joining it anyway would turn "TEMPREQ.ASC" into
    // "/TEMPREQ.ASC", a path at the root of the drive.
    return folder.isEmpty() ? name : folder + QLatin1Char('/') + name;
}

} // namespace

// Returns either a quantity or one of the marks QuantitySkipped and QuantityCancelled, so a caller
// must test for these before counting with the result. The dialog starts from the sum: with 3 in
// the list and 1 proposed it shows 4, and 4 is what comes back when the user leaves it alone.
double TDrawViewWnd::AskShoppingListQuantity(bool withSkip, const QString &key, double current,
                                             double proposed, QString &workPosition) {
    ModalDialog<TShoppingListItemDlg> dlg(this, withSkip, key, current, &workPosition);
    dlg->Quantity = current + proposed;
    dlg->AskPosition = ShopSettings().AskPosition;
    const int answer = dlg.exec();
    if (answer == TShoppingListItemDlg::kSkipId)
        return QuantitySkipped;
    if (answer != IDOK && answer != QDialog::Accepted)
        return QuantityCancelled;
    // An accepted quantity of 0 is answered as a cancel.
    return dlg->Quantity == 0 ? QuantityCancelled : dlg->Quantity;
}

// Collects the options and the view's selection into AddPartSettings and leaves the work to the
// global function of the same name; the "::" in the last line is needed because this member hides
// it. Questions and catalogue texts go through the two callbacks. OnAddSelectedParts takes a
// result of 0 as answered and anything else as a reason to stop or report.
int TDrawViewWnd::AddPartToShoppingList(int withSkip, const QString &key, double quantity,
                                        const QString &item, const QString &position) {
    // The view's own store goes first when there is one. The shared store is a local that the
    // reference below may be bound to, so it has to stay declared in this scope until the final
    // call is done.
    SharedShopLines shared(ShopSettings().ByPartNumberOnly);
    ShopLineStore &lines = shopLines_ ? *shopLines_ : shared;
    AddPartSettings s;
    s.CurrentAssemblyKey = OnView.Assembly();
    s.WholeItemSelected = WholeItemSelected;
    s.AskQuantity = ::ViewerOption("QR") != 0;
    s.ProposeGiven = ::ViewerOption("QYD") != 0;
    s.WorkPosition = ShopSettings().AskPosition;
    s.HasInterno = true;
    s.ChosenInternalNo = ChosenInternalNo;
    s.ask = [this](bool skip, const QString &k, double current, double proposed, QString &wp) {
        return AskShoppingListQuantity(skip, k, current, proposed, wp);
    };
    // Only the first two tab fields of the key are used, so a key with a further field, such as
    // the one AddKitLine builds with SnChild, finds the same part. When nothing is found both
    // texts stay as the caller passed them.
    s.partTexts = [](const QString &k, QString &descr, QString &spec) {
        const std::optional<ShopPart> p = ShopCatalogueNow().FindPart(k.section(QLatin1Char('\t'), 0, 0),
                                                                      k.section(QLatin1Char('\t'), 1, 1));
        if (!p)
            return false;
        descr = p->Description;
        spec = p->Spec;
        return true;
    };
    return ::AddPartToShoppingList(lines, s, withSkip != 0, key, quantity, item, position);
}

// ---- UM_ADDTOLIST

void TDrawViewWnd::SetSelectedPart(const QString &key) {
    selectedPartKey_ = key;
    LinkKey = key;
    // The other kinds of selection are cleared because OnAddToShoppingList tests them in turn:
    // with a key set and no position left, its branch for LinkKey is the one taken. A position
    // left over here would make it add a line of the assembly instead.
    LinkPositionKey.clear();
    HighlightKey.clear();
    Link.LinkGlobalRemark.clear();
    Link.LinkType = 0;
    WholeItemSelected = false;
}

// The first kind of selection that applies wins: the whole item, then a part known by key alone,
// then a link with its own part number, and last a position in the assembly on view. The first
// three add a quantity of 1 without item or position; the last takes these from the line or its
// set.
qintptr TDrawViewWnd::OnAddToShoppingList(quintptr wParam) {
    if (Link.LinkGlobalRemark == QLatin1String("P"))
        return 0;
    // RequireOpenList is reached only when neither the view's own store nor an open list table
    // exists; if it fails, nothing is added and nothing refreshed.
    if (!shopLines_ && !TabShopList && !RequireOpenList(this))
        return 0;
    if (WholeItemSelected) {
        AddPartToShoppingList(0, OnView.Key, 1.0, {}, {});
    } else if (LinkPositionKey.isEmpty() && !LinkKey.isEmpty()) {
        AddPartToShoppingList(0, LinkKey, 1.0, {}, {});
    } else if (Link.LinkType > 0) {
        // With a nonzero wParam a link of this kind adds nothing, though the marks are still
        // refreshed below.
        if (wParam == 0)
            AddPartToShoppingList(0, Link.LinkFactNo + QLatin1Char('\t') + Link.LinkPartNo, 1.0, {}, {});
    } else {
        QString position = LinkPositionKey;
        const int at = position.indexOf(QLatin1Char('@'));
        // A position may carry a tail after "@": "10|2@A" is looked up as "10|2". The tail only
        // says that a set is meant; the codes to search with come from Link.LinkSetCodes.
        const bool setChain = at >= 0;
        if (setChain)
            position.truncate(at);
        const std::optional<ViewLine> line = Catalogue().FindLine(OnView.Key, position);
        if (!line) {
            ShowMessageBox(ViewText(49067), MB_OK | MB_ICONSTOP);
        } else if (setChain) {
            QString member;
            if (TabSets1 && TabSets1->FindSetLink(line->FactChild + QLatin1Char('\t') + line->PartChild,
                                                  Link.LinkSetCodes) > 0) {
                // The number and the quantity come from the set's record, while item and position
                // still come from the assembly's line, so the entry in the list refers back to the
                // place on the drawing.
                TabSets1->ReadRecord();
                if (TabSets1->PcsLink().isEmpty())
                    ShowMessageBox(ViewText(45060));
                else
                    AddPartToShoppingList(0, TabSets1->Fchil() + QLatin1Char('\t') + TabSets1->PcsLink(),
                                          NumberIn(TabSets1->Qty()), line->ItemNo, line->PosNo);
            }
        } else if (line->PartChild.isEmpty()) {
            ShowMessageBox(ViewText(45060));
        } else if (line->ItemSet.isEmpty()) {
            AddPartToShoppingList(0, line->ChildKey(), NumberIn(line->Qty), line->ItemNo, line->PosNo);
        } else {
            AddKitLine(*line);
        }
    }
    RefreshAfterAdd();
    return 0;
}

// A kit line: the user adds the kit's member for this line or the whole kit.
void TDrawViewWnd::AddKitLine(const ViewLine &line) {
    const QString kit = FormatByTemplate(line.PartChild, line.FactChild);
    QString member;
    QString key = line.ChildKey();
    if (ResolveSetMember(line.FactChild, line.PartChild, line.ItemSet, member)) {
        const QString number = FormatByTemplate(member.section(QLatin1Char('\t'), 1, 1),
                                                member.section(QLatin1Char('\t'), 0, 0));
        // The text holds two placeholders, so the first is filled by position and only then the
        // rest. A text "%s or %s" with member 123 and kit 900 becomes "123 or 900"; one
        // replacement of all would name the same number twice.
        QString text = ViewText(45228);
        text.replace(text.indexOf(QLatin1String("%s")), 2, number);
        text.replace(QLatin1String("%s"), kit);
        const int answer = ShowMessageBox(text, MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDCANCEL)
            return;
        // Yes swaps in the member, with SnChild appended as the third key field; No keeps the
        // line's own key and so adds the whole kit. The quantity added below is the line's in both
        // cases.
        if (answer == IDYES)
            key = member + QLatin1Char('\t') + line.SnChild;
    } else if (ShowMessageBox(WithArg(45229, kit), MB_YESNO | MB_ICONQUESTION) != IDYES) {
        // With no member to offer, the whole kit is the only choice, and any answer but Yes adds
        // nothing.
        return;
    }
    AddPartToShoppingList(0, key, NumberIn(line.Qty), line.ItemNo, line.PosNo);
}

// After an add: the hotspots of parts in the list and the parts list's marks.
void TDrawViewWnd::RefreshAfterAdd() {
    // The hotspots are redone only when option "VR" is on and the page has some; the parts list's
    // marks are redone after each add.
    if (::ViewerOption("VR") && HotspotCount > 0)
        listFrame_->RefreshHotspotLinks(1, 0);
    listFrame_->RefreshListMarks(0);
}

// ---- UM_ADDSELECTED

qintptr TDrawViewWnd::OnAddSelectedParts(quintptr wParam) {
    // Cleared first because AddPartToShoppingList passes this flag on with its settings, and the
    // parts added here are single ones.
    WholeItemSelected = false;
    // Writing the request file needs no shopping list, so this case is settled before the test for
    // an open one.
    if (wParam == 1) {
        WriteTempRequest();
        return 0;
    }
    if (!shopLines_ && !TabShopList && !RequireOpenList(this))
        return 0;
    // Every dialog entry that could not be added is told (not the last one only), and every line the
    // Selected parts list shows with a part that Add cannot store, with why.
    bool dialogEntryFailed = false;
    QStringList leftOut;
    for (const QString &entry : SelectedParts) {
        // Two kinds of entry share the list. Three or more tab fields are manufacturer, number and
        // quantity from a dialog; fewer fields mean a position in the assembly, which TPartListBox
        // turns into lines.
        const QStringList fields = entry.split(QLatin1Char('\t'));
        if (fields.size() >= 3) {
            // A part chosen in a dialog: every line of the assembly with that number.
            const double quantity = NumberIn(fields.at(2));
            bool anyAnswered = false;
            for (const ViewLine &line : Catalogue().Lines(OnView.Key)) {
                // Lines are matched by number alone, whatever their manufacturer; the key that is
                // added is the line's own, not the one in the entry.
                if (line.PartChild != fields.at(1))
                    continue;
                if (!Catalogue().FindPart(line.FactChild + QLatin1Char('\t') + line.PartChild))
                    continue;
                if (AddPartToShoppingList(1, line.ChildKey(), quantity, line.ItemNo, line.PosNo) == 0)
                    anyAnswered = true;
            }
            // Reached with no answered line, for instance when the number is on no line of this
            // assembly. The part is then added as it was chosen, without item and position, and
            // only a failure of this last attempt counts as a failed entry.
            if (!anyAnswered && AddPartToShoppingList(1, fields.at(0) + QLatin1Char('\t') + fields.at(1),
                                                      quantity, {}, {}) != 0)
                dialogEntryFailed = true;
            continue;
        }
        // Exactly the lines "Selected parts" shows for the entry, each under its own item and position.
        TPartListBox box(OnView.Assembly(), OnView.Revision(), {entry});
        box.Fill();
        for (int i = 0; i < box.TakenLines.size(); ++i) {
            const TPartListBox::Taken &t = box.TakenLines[i];
            // TakenLines and Lines belong together by index. value() gives an empty text when a
            // line or a column is missing, so the message may lack a number but the loop goes on.
            const QStringList shown = box.Lines.value(i).split(QLatin1Char('\t'));
            const auto tell = [&](const QString &why) {
                leftOut << shown.value(0).trimmed() + QStringLiteral("  ") + shown.value(2).trimmed() +
                               QStringLiteral(": ") + why;
            };
            if (t.key.isEmpty()) {
                if (t.namesPart) // a set line whose set names no member
                    tell(QStringLiteral("the set names no part to order"));
                continue;
            }
            // The catalogue is asked with manufacturer and number only; any further field of the
            // key is cut off for the search but kept for the add below.
            const std::optional<ViewPart> part = Catalogue().FindPart(t.key.section(QLatin1Char('\t'), 0, 1));
            if (!part) {
                // Named as stored: the list shows the number through its maker's picture, which may cut it.
                leftOut << shown.value(0).trimmed() + QStringLiteral("  ") +
                               t.key.section(QLatin1Char('\t'), 0, 0) + QLatin1Char(' ') +
                               t.key.section(QLatin1Char('\t'), 1, 1) +
                               QStringLiteral(": no part of this number is in the catalogue's parts");
                continue;
            }
            if (part->HiddenNo) {
                tell(QStringLiteral("its number is not given"));
                continue;
            }
            // A nonzero result ends the remaining lines of this entry only; the outer loop goes on
            // with the next entry.
            if (AddPartToShoppingList(0, t.key, t.quantity, t.item, t.pos) != 0)
                break;
        }
    }
    // One message at the end covers the whole run: the general text alone when only dialog entries
    // failed, else followed by one line for each part left out.
    if (dialogEntryFailed || !leftOut.isEmpty())
        ShowMessageBox(leftOut.isEmpty()
                           ? ViewText(45059)
                           : ViewText(45059) + QStringLiteral("\n\n") + leftOut.join(QLatin1Char('\n')));
    RefreshAfterAdd();
    return 0;
}

// The selected parts as fixed-width records for the interface program.
void TDrawViewWnd::WriteTempRequest() {
    TempRequestPath = InListFolder(QStringLiteral("TEMPREQ.ASC"));
    // Built whole, then put in place as the list files are: the list folder may be shared.
    QByteArray records;
    const ShopCatalogue &cat = ShopCatalogueNow();
    // The widths are fetched once before the loop, so that all records of the file have the same
    // columns.
    const int partWidth = const_cast<ShopCatalogue &>(cat).PartNumberWidth();
    const int descrWidth = const_cast<ShopCatalogue &>(cat).DescriptionWidth();
    // One less than the field's size, but at least 1: a size of 16 gives 15, and a size of 0 gives
    // 1 instead of -1. Without the table the width is 15.
    const int internoWidth = TabPcs1 ? std::max(TabPcs1->internoSize - 1, 1) : 15;
    for (const QString &entry : SelectedParts) {
        // At most item and position are kept: "12|3|x" becomes "12|3", and a plain "12" stays as
        // it is.
        const QString position = entry.section(QLatin1Char('|'), 0, 1);
        for (const ViewLine &line : Catalogue().Lines(OnView.Key)) {
            const QString key =
                line.PosNo.isEmpty() ? line.ItemNo : line.ItemNo + QLatin1Char('|') + line.PosNo;
            // An entry "12" takes every line of item 12, with or without a position, while "12|3"
            // takes only lines with that position. Lines without a part number are passed over.
            if ((key != position && line.ItemNo != position) || line.PartChild.isEmpty())
                continue;
            const QString partKey = PartOfLine(line);
            const QString factNo = partKey.section(QLatin1Char('\t'), 0, 0);
            const std::optional<ShopPart> part =
                ShopCatalogueNow().FindPart(factNo, partKey.section(QLatin1Char('\t'), 1, 1));
            const std::optional<ViewPart> row = Catalogue().FindPart(partKey);
            // The part has to be found in both catalogues: the shop's gives the texts, and the
            // viewer's tells whether the number is hidden. A hidden number is kept out of the
            // file.
            if (!part || !row || row->HiddenNo)
                continue;
            TempRequestFields f;
            f.Alias = ShopCatalogueNow().ManufacturerAlias(factNo);
            if (f.Alias.isEmpty())
                f.Alias = factNo;
            f.PartNo = part->PartNo;
            f.Description = part->Description;
            f.Spec = part->Spec;
            f.Interno = part->Interno;
            f.PartNoWidth = partWidth;
            f.DescriptionWidth = descrWidth;
            f.InternoWidth = internoWidth;
            // A line with a set code is written with quantity 1, also when PartOfLine fell back to
            // the kit itself; other lines keep their own quantity.
            f.Quantity = line.ItemSet.isEmpty() ? NumberIn(line.Qty) : 1.0;
            records += TempRequestRecord(f);
        }
    }
    // A failed write ends here, so no receiver is told of a file that was not put in place. Which
    // of the two texts is shown depends on whether the folder, not the file, can be written to.
    if (QString why; !WriteFileWhole(TempRequestPath, records, &why)) {
        ShowMessageBox(
            ViewText(QFileInfo(QFileInfo(TempRequestPath).absolutePath()).isWritable() ? 49025 : 49024) +
            QStringLiteral("\n\n") + FileNotWrittenText(TempRequestPath, why));
        return;
    }
    // What is passed on is the path, not the records. Publishing needs both a running request
    // server and the main window; the second way below depends on option "Z19" alone, so both, one
    // or neither may happen.
    if (::Service<DrawingProgram>::Get().RequestServerRunning() && MainFrameWnd)
        PostAppMessage(MainFrameWnd, UM_DDEPUBLISH, 3, 0, TempRequestPath);
    if (::ViewerOption("Z19"))
        ::Service<DrawingProgram>::Get().SendToServers(2, TempRequestPath);
}

// ---- UM_DDEREQUEST

qintptr TDrawViewWnd::OnDdeRequest(quintptr wParam, const QString &text, bool nullText) {
    // The text is cut to RequestTextSize before any use. For wParam 2 it is a list request and not
    // a file name, so that case must leave before the test for an existing file.
    const QString name = text.left(RequestTextSize);
    if (wParam == 2) {
        OpenListRequest(name);
        return 0;
    }
    if (wParam > 1)
        return 0;
    // An empty or null name passes this test, since with wParam 0 it is the notice that a text
    // window has closed.
    if (!nullText && !name.isEmpty() && !QFileInfo(name).isFile()) {
        ShowMessageBox(WithArg(49069, name), MB_OK | MB_ICONEXCLAMATION, ViewText(49070));
        return 0;
    }
    if (wParam == 0) {
        // A text window announces its own closing this way. The notice may come from a window replaced
        // or closed by a navigation after the viewer opened another: only the window still open counts.
        if (nullText || name.isEmpty()) {
            AttachedText = AttachedTextWindow && AttachedTextWindow->isVisible();
            return 0;
        }
        // A further file replaces the one shown: one text window at a time. The old window goes at once,
        // also one whose close a navigation has only posted, so that it gives the viewer back before the
        // new one takes it, never after.
        if (AttachedTextWindow) {
            QWidget *old = AttachedTextWindow;
            // A window already hidden is not closed a second time, only deleted.
            if (old->isVisible())
                old->close();
            delete old;
        }
        AttachedText = false;
        // CreateTextWindowFrame takes no arguments, so title, file and owner have to be in
        // TextWindowRequest before it is called.
        TextWindowRequest.Title = ViewText(49071) + name;
        TextWindowRequest.FileName = name;
        TextWindowRequest.Owner = frame_ ? static_cast<QWidget *>(frame_) : window();
        AttachedTextWindow = CreateTextWindowFrame();
        AttachedText = AttachedTextWindow != nullptr;
        return 0;
    }
    // Only wParam 1 gets here. The file matters only while the part detail screen is shown; its
    // bytes are read in the local 8-bit encoding, up to DisplayFileLimit.
    if (DetailShown()) {
        QFile file(name);
        if (file.open(QIODevice::ReadOnly))
            InterfaceData = QString::fromLocal8Bit(file.read(DisplayFileLimit));
        PartDetailScreen()->SetInterfaceData(InterfaceData);
    }
    return 0;
}

// First settles what becomes of the list now open, then creates, appends or opens the named one,
// and reports once at the end. An invalid request leaves before anything is closed.
void TDrawViewWnd::OpenListRequest(const QString &text) {
    const ListRequest r = ParseListRequest(text);
    const auto refused = [&] { ShowMessageBox(WithArg(49072, r.Name.left(ListNameSize))); };
    if (!r.Valid) {
        refused();
        return;
    }
    const QString folder = ListFolder();
    bool ok = true;
    bool done = false;
    if (TabShopList) {
        // Creating a list that is already open does nothing but confirm: with "ORDER1" open, a
        // request to create "order1" sets done, and the list is neither closed nor made anew. Only
        // an append otherwise keeps the open list, because it is the one to be added to.
        if (r.How == ListRequest::Create &&
            TabShopList->TableName().compare(r.Name, Qt::CaseInsensitive) == 0)
            done = true;
        else if (r.How != ListRequest::Append)
            CloseShoppingList();
    }
    if (!done) {
        // An append with no list open takes the other branch and simply opens the named list,
        // provided its file exists.
        if (r.How == ListRequest::Append && TabShopList) {
            ok = QFileInfo::exists(InListFolder(r.Name + QStringLiteral(".MDB"))) &&
                 AppendShoppingList(r.Name, folder);
        } else {
            if (r.How == ListRequest::Create)
                ok = CreateShoppingList(r.Name, folder) != 0;
            else
                ok = QFileInfo::exists(InListFolder(r.Name + QStringLiteral(".MDB")));
            // Opening is tried only after the create or the file test succeeded; a failure of
            // either leads to the same refusal.
            ok = ok && OpenShoppingList(r.Name, folder);
        }
    }
    if (!ok)
        refused();
    else if (r.Confirm)
        ShowMessageBox(WithArg(45138, r.Name), MB_OK | MB_ICONINFORMATION);
    // Refreshed after a refusal as well, because the list that was open before may have been
    // closed above.
    RefreshListView(false);
}

// ---- UM_WRITELIST

qintptr TDrawViewWnd::OnWriteList(quintptr wParam) {
    if (!TabShopList)
        return 0;
    TabShopList->recfirst();
    // The setting is shared, so option "IAIE" changes it for this run only. There is no return
    // between here and the line that puts it back; a new early exit would have to restore it too.
    const bool savedDelimited = ShopSettings().TabDelimited;
    if (::ViewerOption("IAIE"))
        ShopSettings().TabDelimited = true;
    // The parts file is written only when the header file succeeded, and nothing is published or
    // mailed unless both did.
    bool ok = WriteHeaderFile() != 0 && WriteAsciiFile(ShopSettings().TabDelimited) != 0;
    RequestText = InListFolder(TabShopList->TableName() + QStringLiteral(".ASC")).left(RequestTextSize);
    // wParam chooses what follows the writing: 1 publishes the path of the ".ASC" file, 2 mails
    // the list, and any other value leaves it at the files.
    if (ok && wParam == 1) {
        if (::Service<DrawingProgram>::Get().RequestServerRunning() && MainFrameWnd)
            PostAppMessage(MainFrameWnd, UM_DDEPUBLISH, 3, 0, RequestText);
        if (::ViewerOption("Z19"))
            ::Service<DrawingProgram>::Get().SendToServers(2, RequestText);
        // Posted rather than handled on the spot, so that the marks and the delimiter setting
        // below are put back before the state is reset.
        if (::ViewerOption("UR"))
            PostAppMessage(this, UM_RESETSTATE, 40);
    } else if (ok && wParam == 2) {
        MailShoppingList(this);
    }
    // The marks go into one header file only.
    ::RepairMark = false;
    ::ReplaceMark = false;
    ShopSettings().TabDelimited = savedDelimited;
    return 0;
}

// ---- the view as the list dialogs reach it

namespace {

class ViewShopLink : public ShopViewerLink {
public:
    // Holds only a reference, so the link must not outlive the view. CurrentItemKey reads the item
    // on view, but SetCurrentItemKey writes another member of the view: a read straight after a
    // write still gives the item on view.
    explicit ViewShopLink(TDrawViewWnd &view) : v(view) {}
    QString TopLevelKey() const override { return v.TopLevelKey; }
    QString CurrentItemKey() const override { return v.OnView.Key; }
    bool TreeMode() const override { return v.TreeMode; }
    QStringList TreeHistory() const override { return v.ItemHistory; }
    void SetTopLevelKey(const QString &key) override { v.TopLevelKey = key.left(ItemKeySize); }
    void SetCurrentItemKey(const QString &key) override { v.CurrentItemKey = key.left(ItemKeySize); }
    QStringList SelectedPartLines() const override {
        // Built anew at each call from the present selection, by the same box that
        // OnAddSelectedParts uses for position entries, so the lines shown and the lines added
        // agree.
        TPartListBox box(v.OnView.Assembly(), v.OnView.Revision(), v.SelectedParts);
        box.Fill();
        return box.Lines;
    }
    void AddSelectedParts() override { v.OnAddSelectedParts(0); }
    void WriteList(int how) override { v.OnWriteList(quintptr(how)); }
    bool RepairMark() const override { return ::RepairMark; }
    bool ReplaceMark() const override { return ::ReplaceMark; }
    void RefreshListState(bool clearMarks) override { v.RefreshListView(clearMarks); }
    void CloseListAfterPrint() override { PostAppMessage(&v, UM_RESETSTATE, 40); }

private:
    TDrawViewWnd &v;
};

} // namespace

std::unique_ptr<ShopViewerLink> MakeShopViewerLink(TDrawViewWnd &view) {
    return std::make_unique<ViewShopLink>(view);
}

// ---- the view as the list commands reach it

class ViewListFrame : public ListCommandsFrame {
public:
    // Carries the list commands over to the view by reference, so it must not outlive the view.
    // Anything that belongs to the frame is reached through Frame(), which is tested for null each
    // time.
    explicit ViewListFrame(TDrawViewWnd &view) : v(view) {}
    QWidget *Window() override { return &v; }
    int Option(const QString &key) const override { return ::ViewerOption(key.toLatin1().constData()); }
    void SetOption(const QString &key, int value) override {
        ::SetViewerOption(key.toLatin1().constData(), value);
    }
    bool DrawingDisplayed() const override { return v.DrawingLoaded; }
    int HotspotCount() const override { return v.HotspotCount; }
    void BeginRegionCapture() override {
        v.BeginRubberBand(1);
        // ToolState tells whether the rubber band has really begun; if not, the cursor, the
        // tolerance and the focus are left as they were.
        if (v.ToolState != 1)
            return;
        v.RegionTolerance = 3;
        v.setCursor(Qt::CrossCursor);
        v.setFocus();
    }
    void RefreshHotspotLinks(int listMarks, int flag) override {
        v.RefreshHotspotLinks(listMarks, flag);
        v.update();
    }
    void RefreshListMarks(int flag) override {
        // Does nothing without a frame, without a parts list pane, or with a pane that is no
        // PartListLink; the cast answers null for the last two.
        if (auto *pane = v.Frame() ? dynamic_cast<PartListLink *>(v.Frame()->GetPartListPane()) : nullptr)
            pane->RefreshListMarks(flag);
    }
    void RepaintDrawing() override { v.update(); }
    void AddCurrentItem(double qty, const QString &item, const QString &position) override {
        v.AddPartToShoppingList(0, v.OnView.Key, qty, item, position);
    }
    void SendAddToList() override { v.OnAddToShoppingList(0); }
    bool RunShoppingListDialog() override { return v.RunShoppingListDialog(); }
    void UpdateTitleBar() override { v.RefreshTitle(); }
    void RunPartTypesDialog(int mode) override { ::Service<ViewerHost>::Get().PartTypes(&v, mode); }
    bool CurrentItemHasRevisions() const override { return v.HasRevisions; }
    bool ChooseRevision(const QString &key, QString &revision) override {
        return v.ChooseItemRevision(key, revision);
    }
    void ShowItem(const QString &key) override {
        v.CurrentItemKey = key.left(ItemKeySize);
        v.ShowCurrentItem(1, 0);
    }
    int TrackPopup(const QList<std::pair<int, QString>> &items, QPoint at) override {
        ModalDialog<QMenu> menu(&v);
        for (const auto &[command, text] : items)
            menu->addAction(text)->setData(command);
        const QAction *chosen = menu->exec(at);
        // 0 means that the menu was left without a choice, so no item should carry command 0.
        return chosen ? chosen->data().toInt() : 0;
    }
    bool PdfPaneShown() const override {
        return v.Frame() && v.Frame()->ServicePaneOpen && v.Frame()->PdfPaneChosen;
    }
    bool HtmlPaneShown() const override {
        return v.Frame() && v.Frame()->ServicePaneOpen && v.Frame()->HtmlPaneChosen;
    }
    // Answers 2 for HTML and 1 in every other case, also without a frame or with no pane open;
    // whether a pane is shown has to be asked separately.
    int ChosenServicePane() const override { return v.Frame() && v.Frame()->HtmlPaneChosen ? 2 : 1; }
    int ItemHistoryCount() const override {
        // The root's single empty entry counts as none.
        return v.ItemHistory.size() == 1 && v.ItemHistory[0].isEmpty() ? 0 : int(v.ItemHistory.size());
    }

private:
    TDrawViewWnd &v;
};

std::unique_ptr<ListCommandsFrame> MakeListCommandsFrame(TDrawViewWnd &view) {
    return std::make_unique<ViewListFrame>(view);
}

// ---- the view as the navigation commands and the tree pane reach it

class ViewNavigationLink : public NavigationViewLink {
public:
    // The path is handed out as a working copy. Changes to it reach the view only through Commit,
    // which the methods that make the view or the tree act call first; a new method of that kind
    // has to do the same, or the view would work with the old path.
    explicit ViewNavigationLink(TDrawViewWnd &view) : v(view) {}
    QString CurrentItemKey() const override { return v.OnView.Key; }
    void SetCurrentItemKey(const QString &key) override { v.CurrentItemKey = key.left(ItemKeySize); }
    QString TopLevelKey() const override { return v.TopLevelKey; }
    void SetTopLevelKey(const QString &key) override { v.TopLevelKey = key.left(ItemKeySize); }
    // The view keeps the path as a list; the root's single empty entry counts 0.
    ItemHistoryList &ItemHistory() override {
        // Each call takes a fresh copy, so edits not yet committed are lost and a reference kept
        // from an earlier call shows the new content. The second copy in read is what Commit
        // compares with.
        read = v.ItemHistory;
        history.entries = read;
        history.count = history.entries.size() == 1 && history.entries[0].isEmpty() ? 0 : int(read.size());
        taken = true;
        return history;
    }
    void ShowCurrentItem(int push, int keepWhereUsed) override {
        Commit();
        v.ShowCurrentItem(push, keepWhereUsed);
    }
    void PostViewCommand(int id) override {
        Commit();
        if (TDrawViewFrame *f = v.Frame())
            QMetaObject::invokeMethod(
                f,
                [f = QPointer<TDrawViewFrame>(f), id] {
                    if (f)
                        f->OnCommand(id);
                },
                Qt::QueuedConnection);
    }
    QString ChooseRelation(int mode, const QString &key) override { return OpenRelationList(&v, mode, key); }
    QString ChooseParent(const QString &key, const ParentLines &lines) override {
        return OpenParentList(&v, key, lines);
    }
    void SyncPartList(const QString &position) override {
        // The pane's row keys carry the item number as stored, right-aligned.
        QStringList fields = position.split(QLatin1Char('|'));
        // Only the item number is padded; the position after "|" is left alone. Even an empty text
        // splits into one field, so first() is valid.
        PadItemNumber(fields.first());
        const QString key = fields.join(QLatin1Char('|'));
        if (v.Frame())
            SendAppMessage(v.Frame()->GetPartListPane(), UM_SYNCITEM, 0, 0, key);
    }
    bool WhereUsedMode() const override { return v.WhereUsedMode; }
    void BeginWhereUsedMode() override { v.BeginWhereUsedMode(); }
    void Navigate(int mode, const QString &key) override {
        Commit();
        SendAppMessage(&v, UM_NAVIGATE, quintptr(mode), 0, key);
    }
    void RebuildAssemblyTree() override {
        Commit();
        // The frame may be missing, and the tree pane may be absent or another kind of widget;
        // nothing is rebuilt then, but the path has already been committed.
        if (TDrawViewFrame *f = v.Frame())
            if (auto *tree = qobject_cast<TTreeView *>(f->GetTreePane()))
                tree->RebuildAssemblyTree();
    }

private:
    // What the commands changed in the path goes back to the view, an emptied path too; a path only
    // read leaves what the view wrote since.
    void Commit() {
        if (!taken)
            return;
        // One commit for each copy taken: a second call without a new ItemHistory() in between
        // changes nothing, so it cannot overwrite what the view has written since.
        taken = false;
        // count decides how much of the path is valid: entries A, B, C with count 2 go back as A,
        // B. The root is the exception, as its single empty entry is kept although it counts 0;
        // any other path with count 0 goes back empty.
        const bool root = history.count <= 0 && history.entries == QStringList{QString()};
        const QStringList now = root ? history.entries : history.entries.mid(0, std::max(history.count, 0));
        if (now != read)
            v.ItemHistory = now;
    }

    TDrawViewWnd &v;
    ItemHistoryList history;
    QStringList read;
    bool taken = false;
};

// The caller owns the link and has to drop it before the view goes, since it holds the view by
// reference.
std::unique_ptr<NavigationViewLink> MakeNavigationViewLink(TDrawViewWnd &view) {
    return std::make_unique<ViewNavigationLink>(view);
}
