/*
 * Connects the drawing viewer to the shell. ShellViewerHost answers the viewer's questions about
 * options, menus, toolbar buttons, fonts and languages, mostly from the current options record,
 * and opens shell dialogs on its behalf. The two factories at the end make the viewer and text
 * window frames; once installed in a template, they run through its createFrame. The viewer
 * factory also records the drawing pane and arranges for the viewer's end to be reported.
 */
#include "shell/draw_view_template.h"

#include "data/catalogue.h"
#include "data/tables/shop_list_table.h"
#include "dialogs/dialog_services.h"
#include "dialogs/relation_list_services.h"
#include "platform/app_globals.h"
#include "platform/widgets/modal_dialog.h"
#include "shell/databases_tree_dlg.h"
#include "shell/dialog_hooks.h"
#include "shell/doc_template.h"
#include "shell/language_dlg.h"
#include "shell/list_fonts.h"
#include "shell/main_frame.h"
#include "shell/options_record.h"
#include "shell/part_types_dlg.h"
#include "shell/view_customization.h"
#include "shopping/shop_services.h"
#include "textedit/text_window.h"
#include "util/viewer_link.h"
#include "viewer/command_icons.h"
#include "viewer/draw_view_frame.h"
#include "viewer/draw_view_wnd.h"
#include "viewer/viewer_host.h"
#include "viewer/viewer_resources.h"

#include <QDir>
#include <QMenuBar>

namespace {

// Finds an option's field by name, or null for a name not listed. The pointer leads into `o`, so
// it is good only as long as that record.
qint16 *OptionField(OptionsRecord &o, const char *name) {
    const QByteArray n(name);
    const std::pair<const char *, qint16 *> fields[] = {
        {"SC", &o.SC},   {"USB", &o.USB},     {"Z14", &o.Z14},   {"HP", &o.HP},   {"EWM", &o.EWM},
        {"SY", &o.SY},   {"FMENU", &o.FMENU}, {"FSCR", &o.FSCR}, {"QR", &o.QR},   {"UR", &o.UR},
        {"QYD", &o.QYD}, {"RN", &o.RN},       {"VR", &o.VR},     {"SA", &o.SA},   {"IAIE", &o.IAIE},
        {"EWP", &o.EWP}, {"RTD", &o.RTD},     {"RO", &o.RO},     {"Z17", &o.Z17}, {"Z19", &o.Z19},
        {"Z21", &o.Z21}, {"Z24", &o.Z24},     {"UL", &o.UL},     {"VPT", &o.VPT}, {"VF", &o.VF}};
    // QByteArray's == compares characters; two plain char pointers would compare addresses.
    for (const auto &[key, field] : fields)
        if (n == key)
            return field;
    return nullptr;
}

} // namespace

// The menu is touched only after the read succeeds, so a failure leaves it as it was.
bool ViewerMenuResources::ReadMenu(int menuId, MenuResource &menu) {
    QList<ViewerMenuPopup> popups;
    if (!ReadViewerMenu(menuId, popups))
        return false;
    for (const ViewerMenuPopup &p : popups) {
        MenuResourcePopup popup{p.Text, {}};
        for (const ViewerMenuItem &item : p.Items)
            popup.Items.push_back({item.Id, item.Text});
        menu.Popups.push_back(std::move(popup));
    }
    return true;
}

namespace {
// While Options is null, reads and writes go to one static record, so callers need no null test.
OptionsRecord &CurrentOptions() {
    static OptionsRecord defaults;
    return Options ? *Options : defaults;
}
} // namespace

int ShellViewerHost::Option(const char *name) {
    // An unlisted name reads as 0, just like a listed option holding 0.
    qint16 *field = OptionField(CurrentOptions(), name);
    return field ? int(*field) : 0;
}

void ShellViewerHost::SetOption(const char *name, int value) {
    // An unlisted name is ignored; a listed value is narrowed to 16 bits.
    if (qint16 *field = OptionField(CurrentOptions(), name))
        *field = qint16(value);
    // The viewer's toggle of VR decides how the next list is made.
    ShopSettings().ListsWithoutIndex = CurrentOptions().VR != 0;
}

void ShellViewerHost::PartTypes(QWidget *owner, int) {
    ModalDialog<TPartTypesDlg> dlg(owner);
    dlg.exec();
}

QString ShellViewerHost::ShoppingListAlias() {
    return DialogHost().ShoppingListAlias();
}

bool ShellViewerHost::ServiceManualsEnabled() {
    return BrowserEnabled;
}

bool ShellViewerHost::PdfViewerAvailable() {
    // Acrobat counts only with UseFullAcrobat set, while the Reader is enough by itself.
    return (AcrobatFound && UseFullAcrobat) || ReaderFound;
}

void ShellViewerHost::BuildMenu(int menuId, QMenuBar *bar) {
    // Slot 1 of View.Menus belongs to MenuTree and slot 0 serves any other id. The capture has to
    // run before the build, so that the customizer meets a filled record.
    OptionsRecord &o = CurrentOptions();
    // A list captured while the menus could not be read holds no popup: capture it again.
    if (o.View.Menus[menuId == MenuTree ? 1 : 0].PopupCount == 0)
        TMenuCustomizer::CaptureMenu(menuId, o);
    TMenuCustomizer customizer(&o);
    customizer.BuildMenu(menuId, bar, o);
}

void ShellViewerHost::AppendExtraItems(int group, QMenuBar *bar, int menuId) {
    TMenuCustomizer customizer(&CurrentOptions());
    customizer.AppendExtraItems(group, bar, CurrentOptions(), menuId);
}

void ShellViewerHost::RemovePaneItems(int group, QMenuBar *bar) {
    TMenuCustomizer::RemovePaneItems(group, bar);
}

bool ShellViewerHost::IsButtonShown(int mode, int toolbarId, int command) {
    const TToolbarCustomizer customizer(CurrentOptions());
    // Buttons beyond a toolbar's customisable list are always shown.
    const ToolbarList &list = customizer.List(toolbarId, mode);
    // The clamp bounds the index whatever Count holds: -1 gives no round, and a larger count stops
    // at MaxToolbarButtons. The first entry with this command decides.
    for (int i = 0; i < std::clamp(list.Count, 0, MaxToolbarButtons); ++i)
        if (list.Buttons[size_t(i)].Id == command)
            return list.Buttons[size_t(i)].Shown != 0;
    return true;
}

QFont ShellViewerHost::LanguageFont(int slot) {
    // A slot out of range gives Qt's default font instead of reading outside LanguageFonts.
    return slot >= 0 && slot < LanguageSlotCount ? CreateFontIndirect(LanguageFonts[size_t(slot)].Font)
                                                 : QFont();
}

QString ShellViewerHost::LanguageName(int slot) {
    return CatalogueLanguageName(slot);
}

QColor ShellViewerHost::LanguageColour(int slot) {
    const int c = slot >= 0 && slot < LanguageSlotCount ? LanguageFonts[size_t(slot)].Colour : 0;
    // The lowest byte is red, then green, then blue: 0xff8000 gives red 0, green 128, blue 255. A
    // slot out of range gives black.
    return QColor(c & 0xff, (c >> 8) & 0xff, (c >> 16) & 0xff);
}

// The leading :: picks the global function; without it the method would call itself without end.
void ShellViewerHost::TranslateMenu(QWidget *menu) {
    ::TranslateMenu(menu);
}

bool ShellViewerHost::TextEditRight() {
    return CurrentOptions().TextEditRight != 0;
}

bool ShellViewerHost::TextLanguageChoice() {
    return CurrentOptions().ChooseTextLanguage != 0;
}

bool ShellViewerHost::ChooseLanguage(QWidget *owner, int &language) {
    ModalDialog<TLanguageDlg> dlg(owner, &language);
    return dlg.exec() == QDialog::Accepted;
}

void ShellViewerHost::DatabasesTree(QWidget *owner) {
    // Nothing happens when MainFrameWnd is null or another kind of window, as the cast then gives
    // null.
    if (auto *home = qobject_cast<CMainFrame *>(MainFrameWnd))
        home->RunDatabasesTree(owner);
}

namespace {

class DrawViewFrameFactory : public FrameFactory {
public:
    QWidget *CreateFrame() override {
        auto *frame = new TDrawViewFrame(DrawViewOpenFlags.TopLevelFlag != 0);
        // A frame that failed is deleted before the destroyed signal is connected, so its end is
        // not reported as a viewer's, and PrimaryDrawWindow is not changed here.
        if (!frame->Created()) {
            delete frame;
            return nullptr;
        }
        PrimaryDrawWindow = frame->GetDrawingPane();
        // A viewer already let go (the Databases Tree reopens the catalogue at once) may be deleted after
        // the next one opened: its end then leaves the next one registered.
        QObject::connect(frame, &QObject::destroyed, [frame] {
            // The captured frame is only compared as an address. It must not be dereferenced,
            // since its derived parts are already gone when destroyed is emitted.
            if (!ViewerView || ViewerView.data() == frame)
                ViewerDestroyed();
        });
        return frame;
    }
};

class TextWindowFrameFactory : public FrameFactory {
public:
    QWidget *CreateFrame() override { return CreateTextWindowFrame(); }
};

} // namespace

// The template takes ownership of the factory, and an earlier one is deleted.
void InstallDrawViewFrame(CDocTemplate &drawViewTemplate) {
    drawViewTemplate.setFrameFactory(std::make_unique<DrawViewFrameFactory>());
}

void InstallTextWindowFrame(CDocTemplate &textWindowTemplate) {
    textWindowTemplate.setFrameFactory(std::make_unique<TextWindowFrameFactory>());
}
