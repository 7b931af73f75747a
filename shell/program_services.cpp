/*
 * Answers the questions that the dialogs, the drawing window, the reports and the parts list put
 * to the program through abstract interfaces. Making a ProgramServices builds its Impl, whose
 * members own one implementation and register it for as long as they live. Calls then arrive
 * through the interfaces and are answered largely from process-wide state such as Options,
 * TabShopList and LanguageFonts. Options may be null, so the methods here that read it have a
 * fallback.
 */
#include "shell/program_services.h"

#include "data/tables/part_table.h"
#include "data/tables/shop_list_table.h"
#include "data/translation.h"
#include "dialogs/annotations_list_dlg.h"
#include "dialogs/dialog_services.h"
#include "dialogs/relation_list_dlg.h"
#include "dialogs/relation_list_services.h"
#include "dialogs/report_services.h"
#include "dialogs/table_browse_dlg.h"
#include "dialogs/user_fields_dlg.h"
#include "drawing/drawing_program.h"
#include "platform/app_globals.h"
#include "platform/messages.h"
#include "platform/widgets/modal_dialog.h"
#include "print/field_list.h"
#include "print/layout_choice.h"
#include "shell/dde_client.h"
#include "shell/dde_server.h"
#include "shell/dialog_hooks.h"
#include "shell/draw_view_template.h"
#include "shell/language_dlg.h"
#include "shell/list_fonts.h"
#include "shell/options_record.h"
#include "shell/search_services.h"
#include "shell/subsystem_hooks.h"
#include "shopping/list_commands.h"
#include "shopping/shop_services.h"
#include "textedit/pel_text_frame.h"
#include "textedit/text_edit_request.h"
#include "util/load_text.h"
#include "util/viewer_link.h"
#include "util/widgets/browse_folder.h"
#include "viewer/command_icons.h"
#include "viewer/service_topic.h"
#include "viewer/view_services.h"
#include "viewer/viewer_dialogs.h"
#include "viewer/viewer_resources.h"

#include <QDialog>
#include <QMenu>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <utility>

extern QString InterfaceAlias;
extern QString InternalAlias;
extern QString HomeShoppingListAlias;

namespace {

// What the relation lists and the part screen need of the program: the list, the options, the request
// server and the text editor.
class ProgramRelations : public RelationProgram {
public:
    explicit ProgramRelations(QObject *home) : home(home) {}

    // A list that is not open counts as not holding the part, as does any search result other than
    // 1. The option RN is passed on to the search and so affects what counts as a match.
    bool InShoppingList(const QString &key) override {
        return TabShopList && FindShopListItem(key, Options && Options->RN != 0) == 1;
    }
    // Returns false at once for a part that is not listed, so no change is started for it.
    // Otherwise the deletion runs inside ChangeShoppingList, whose result is returned.
    bool RemoveFromShoppingList(const QString &key) override {
        if (!InShoppingList(key))
            return false;
        // The key is copied first because replace() works in place. A tab in it becomes a space
        // for the message: "A", tab, "B" reads "A B".
        return ChangeShoppingList(
            QStringLiteral("The removal of the part %1").arg(QString(key).replace(u'\t', u' ')),
            [&](TShopListTable &list) {
                // Gone already when another program removed it meanwhile.
                return !InShoppingList(key) || list.recdelete() != 0;
            });
    }
    bool ShoppingListOpen() override { return TabShopList != nullptr; }
    // The leading :: reaches the free function; without it the method would call itself without
    // end.
    QString ShoppingListAlias() override { return ::ShoppingListAlias(); }
    QString InterfaceAlias() override {
        return ::InterfaceAlias.isEmpty() ? LoadText(45055) : ::InterfaceAlias;
    }
    // Compares the text of the name, not the pointer. An unknown name or a missing record gives
    // false, so another option can be asked for only after it is added to this chain. Any nonzero
    // value counts as set.
    bool Option(const char *name) override {
        if (!Options)
            return false;
        const QByteArrayView n(name);
        const qint16 v = n == "Z16"   ? Options->Z16
                         : n == "Z17" ? Options->Z17
                         : n == "Z18" ? Options->Z18
                         : n == "Z19" ? Options->Z19
                         : n == "Z20" ? Options->Z20
                         : n == "HCT" ? Options->HCT
                                      : 0;
        return v != 0;
    }
    void PublishPart(const QString &record) override {
        if (DdeServerRunning && home)
            PostAppMessage(home, UM_DDEPUBLISH, 2, 0, record);
    }
    void SendToServer(int kind, const QString &record) override { SendDdeClientCommand(kind, record); }
    QString PartTypeName(int type) override { return PartTypeNameFromIni(type); }
    void OpenPartText(QWidget *caller, const QString &title) override {
        // The cast gives null when the table is absent or of another type, and the call then does
        // nothing.
        if (auto *pcs = dynamic_cast<TPartTable *>(DialogTable("TabPcs1")))
            ::OpenPartText(pcs, Options ? int(Options->UL) : 0, false, caller, true, title);
    }
    bool TextEditorOpen() override { return ::TextEditorOpen; }
    void CloseTextEditor() override {
        if (TextEditorFrame)
            TextEditorFrame->close();
    }

private:
    // Turns null by itself when the home object is destroyed, so the test in PublishPart also
    // covers a window that has gone.
    QPointer<QObject> home;
};

// The drawing window's dialogs and the request server and client.
class ProgramDrawing : public DrawingProgram {
public:
    bool ChooseAnnotatedAssembly(QWidget *owner, const QString &currentKey, QString *chosenKey) override {
        // A missing record is treated like AF = 0, the default, and passes true.
        return ::ChooseAnnotatedAssembly(owner, currentKey, chosenKey, !Options || Options->AF == 0);
    }
    void ShowUserFields(QWidget *owner) override {
        ModalDialog<TUserFieldsDlg> dlg(owner, false, 0, false);
        dlg.DoModal();
    }
    bool RequestServerRunning() override { return DdeServerRunning; }
    void SendToServers(int kind, const QString &text) override { SendDdeClientCommand(kind, text); }
};

// The report's language dialogs and looks, and the list folder.
class ProgramReports : public ReportProgram {
public:
    bool ChooseLanguage(QWidget *parent, const QString &caption, int *language) override {
        ModalDialog<TLanguageDlg> dlg(parent, language);
        dlg->Caption = caption;
        return dlg.exec() == QDialog::Accepted;
    }
    bool SelectLanguages(QWidget *parent, std::array<int, 16> &flags, int *count) override {
        ModalDialog<TSelectLanguagesDlg> dlg(parent, flags.data(), count, 1);
        return dlg.exec() == QDialog::Accepted;
    }
    QString LanguageName(int slot) override { return CatalogueLanguageName(slot); }
    QFont LanguageFont(int slot) override { return CreateFontIndirect(Slot(slot).Font); }
    QColor LanguageColor(int slot) override {
        const int c = Slot(slot).Colour;
        // The colour is stored with red in the lowest byte, then green, then blue: 0xFF8000 gives
        // red 0, green 128, blue 255.
        return QColor(c & 0xff, (c >> 8) & 0xff, (c >> 16) & 0xff);
    }
    QString ListFolder() override { return Options ? ListFolderOf(*Options) : QString(); }

private:
    // Slots out of range are pulled to the nearest end: -1 uses slot 0 and 20 uses slot 15. The
    // return type needs its :: because LanguageFont inside this class names the method.
    static const ::LanguageFont &Slot(int slot) {
        return LanguageFonts[size_t(std::clamp(slot, 0, LanguageSlotCount - 1))];
    }
};

// One implementation, installed as `I` for the life of the home window; what was installed before (a
// test's double) comes back.
template <class I, class Impl> struct Provided {
    template <class... Args> explicit Provided(Args &&...args) : impl(std::forward<Args>(args)...) {}
    Impl impl;
    // Must stay declared after impl. Members are built in order and destroyed in reverse, so the
    // object exists before its address is registered and the registration ends before the object
    // does.
    ScopedService<I> installed{&impl};
};

} // namespace

// The members register in the order they are declared and withdraw in reverse. The three that are
// given home need the window itself; the others are built without arguments.
struct ProgramServices::Impl {
    explicit Impl(QObject *home) : programRelations(home), dialogs(home), options(home) {}
    Provided<RelationView, ViewRelations> viewRelations;
    Provided<RelationProgram, ProgramRelations> programRelations;
    Provided<SearchView, ViewSearch> viewSearch;
    Provided<DrawingProgram, ProgramDrawing> drawing;
    Provided<ReportProgram, ProgramReports> reports;
    Provided<OverlayView, ViewOverlays> overlays;
    Provided<ViewerHost, ShellViewerHost> viewerHost;
    Provided<ShellDialogHost, ProgramDialogs> dialogs;
    Provided<PartListHost, ProgramPartList> partList;
    Provided<DialogTables, ProgramTables> tables;
    Provided<DialogProgram, ProgramOptions> options;
    Provided<DialogEnvironment, ProgramDialogEnvironment> environment;
    Provided<TextTranslator, InterfaceLanguageTranslator> translator;
    // The viewer's dialogs, the service manuals' desktop and the shell's own dialogs and resources.
    Provided<ViewerDialogs, ModalViewerDialogs> viewerDialogs;
    Provided<ViewerSearchDialogs, ModalSearchDialogs> searchDialogs;
    Provided<ServiceDesktop, DesktopServiceManuals> serviceDesktop;
    Provided<MenuResources, ViewerMenuResources> menuResources;
    Provided<LanguageFontChooser, CommonFontDialogs> fontDialogs;
    Provided<RequestServerHost, ShellRequestServerHost> requestServerHost;
    // The print layouts' font and file dialogs.
    Provided<PrintLayoutDialogs, ModalPrintLayoutDialogs> layoutDialogs;
};

ProgramServices::ProgramServices(QObject *home) : impl(std::make_unique<Impl>(home)) {}

// Defined here, not in the header, because unique_ptr can delete Impl only where the type is
// complete.
ProgramServices::~ProgramServices() = default;

bool ProgramDialogs::ViewerOpen() {
    return DrawingViewMode != 0;
}

QString ProgramDialogs::InternalAlias() {
    return ::InternalAlias.isEmpty() ? LoadText(45056) : ::InternalAlias;
}

QString ProgramDialogs::ShoppingListAlias() {
    return HomeShoppingListAlias.isEmpty() ? LoadText(45136) : HomeShoppingListAlias;
}

void ProgramDialogs::DatabasesTreeButtonMoved() {
    // The cast gives null when home has been destroyed or is not a widget. update() only schedules
    // the repaint.
    if (auto *window = qobject_cast<QWidget *>(home.data()))
        window->update();
}

// chosen goes in as the starting folder and comes back as the choice. When the browse reports
// false the result is empty, not start, so a caller can tell that nothing was picked.
QString ProgramDialogs::BrowseForFolder(QWidget *parent, const QString &start) {
    QString chosen = start;
    return ::BrowseForFolder(chosen, parent) ? chosen : QString();
}

// The dialog's result is not looked at: code stays empty unless the browse writes to it, and
// TPartTypesDlg takes an empty code as no choice.
QString ProgramDialogs::BrowseManufacturer(QWidget *parent) {
    QString code;
    ModalDialog<TTableBrowseDlg> dlg(parent, TTableBrowseDlg::kManufacturers, &code, 0);
    dlg.DoModal();
    return code;
}

// Entries of 0 are skipped in both lists, so one index fits a command and its icon: buttons 5, 0,
// 7 add commands 5 and 7 and two icons. The lists are appended to, not cleared, and stay untouched
// when the toolbar cannot be read.
bool ProgramDialogs::LoadToolbarImages(int toolbarId, QList<int> &commands, QList<QIcon> &icons) {
    QList<int> buttons;
    if (!ReadViewerToolbar(toolbarId, buttons))
        return false;
    for (int id : buttons) {
        if (id == 0)
            continue;
        commands.append(id);
        icons.append(::CommandIcon(id));
    }
    return true;
}

// Any id other than ToolbarRootIcon gives a null icon.
QIcon ProgramDialogs::LoadIcon(int iconId) {
    return iconId == ToolbarRootIcon ? ::CommandIcon(iconId) : QIcon();
}

QIcon ProgramDialogs::CommandIcon(int command) {
    return ::CommandIcon(command);
}

std::array<PartListStyle, PartListStyleCount> ProgramPartList::Styles() {
    std::array<LogFont, PartsListStyleCount> logFonts;
    std::array<QFont, PartsListStyleCount> fonts;
    std::array<int, PartsListStyleCount> colours{};
    LoadPartsListFonts(logFonts, fonts, colours);
    std::array<PartListStyle, PartListStyleCount> styles;
    // The loop runs to PartListStyleCount while the arrays it reads are sized by
    // PartsListStyleCount, so the latter must not be the smaller of the two.
    for (size_t i = 0; i < size_t(PartListStyleCount); ++i) {
        styles[i].Font = fonts[i];
        styles[i].Colour = ColorFromColorRef(colours[i]);
        styles[i].Height = logFonts[i].Height;
    }
    return styles;
}

// Blocks until the menu closes and returns null when it is dismissed without a choice.
QAction *ProgramPartList::ExecMenu(QMenu &menu, const QPoint &at) {
    return menu.exec(at);
}

void ProgramPartList::RelationList(QWidget *owner, int mode, const QString &partKey) {
    OpenRelationList(owner, mode, partKey, true);
}

int ProgramPartList::EditColumns(QWidget *owner) {
    return TFieldList::Edit(owner, FieldListPartsList);
}
