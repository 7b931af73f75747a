#include "shell/draw_view_template.h"

#include "data/catalogue.h"
#include "data/tables/shop_list_table.h"
#include "dialogs/dialog_services.h"
#include "dialogs/relation_list_services.h"
#include "drawing/overlays/overlay_hooks.h"
#include "platform/app_globals.h"
#include "shell/databases_tree_dlg.h"
#include "shell/dialog_hooks.h"
#include "shell/doc_template.h"
#include "shell/language_dlg.h"
#include "shell/list_fonts.h"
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

qint16 *OptionField(OptionsRecord &o, const char *name) {
    const QByteArray n(name);
    const std::pair<const char *, qint16 *> fields[] = {
        {"SC", &o.SC},   {"USB", &o.USB},     {"Z14", &o.Z14},   {"HP", &o.HP},   {"EWM", &o.EWM},
        {"SY", &o.SY},   {"FMENU", &o.FMENU}, {"FSCR", &o.FSCR}, {"QR", &o.QR},   {"UR", &o.UR},
        {"QYD", &o.QYD}, {"RN", &o.RN},       {"VR", &o.VR},     {"SA", &o.SA},   {"IAIE", &o.IAIE},
        {"EWP", &o.EWP}, {"RTD", &o.RTD},     {"RO", &o.RO},     {"Z17", &o.Z17}, {"Z19", &o.Z19},
        {"Z21", &o.Z21}, {"Z24", &o.Z24},     {"UL", &o.UL},     {"VPT", &o.VPT}, {"VF", &o.VF}};
    for (const auto &[key, field] : fields)
        if (n == key)
            return field;
    return nullptr;
}

bool ReadMenu(int menuId, MenuResource &menu) {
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

} // namespace

void InstallViewerHooks() {
    SetMenuResourceLoader(ReadMenu);

    ViewerHost &host = ViewerHooks();
    static OptionsRecord defaults;
    const auto options = []() -> OptionsRecord & { return Options ? *Options : defaults; };
    host.option = [options](const char *name) {
        qint16 *field = OptionField(options(), name);
        return field ? int(*field) : 0;
    };
    host.partTypes = [](QWidget *owner, int) {
        TPartTypesDlg dlg(owner);
        dlg.exec();
    };
    host.setOption = [options](const char *name, int value) {
        if (qint16 *field = OptionField(options(), name))
            *field = qint16(value);
    };
    host.shoppingListAlias = [] {
        const auto &hooks = DialogHooks();
        return hooks.shoppingListAlias ? hooks.shoppingListAlias() : QStringLiteral("Shopping List");
    };
    host.serviceManualsEnabled = [] { return BrowserEnabled; };
    host.pdfViewerAvailable = [] { return (AcrobatFound && UseFullAcrobat) || ReaderFound; };
    host.buildMenu = [options](int menuId, QMenuBar *bar) {
        OptionsRecord &o = options();
        // A list captured while the menus could not be read holds no popup: capture it again.
        if (o.View.Menus[menuId == MenuTree ? 1 : 0].PopupCount == 0)
            TMenuCustomizer::CaptureMenu(menuId, o);
        TMenuCustomizer customizer(&o);
        customizer.BuildMenu(menuId, bar, o);
    };
    host.appendExtraItems = [options](int group, QMenuBar *bar, int menuId) {
        TMenuCustomizer customizer(&options());
        customizer.AppendExtraItems(group, bar, options(), menuId);
    };
    host.removePaneItems = [](int group, QMenuBar *bar) { TMenuCustomizer::RemovePaneItems(group, bar); };
    host.isButtonShown = [options](int mode, int toolbarId, int command) {
        const TToolbarCustomizer customizer(options());
        // Buttons beyond a toolbar's customisable list are always shown.
        const ToolbarList &list = customizer.List(toolbarId, mode);
        for (int i = 0; i < std::clamp(list.Count, 0, MaxToolbarButtons); ++i)
            if (list.Buttons[size_t(i)].Id == command)
                return list.Buttons[size_t(i)].Shown != 0;
        return true;
    };
    host.languageFont = [](int slot) {
        return slot >= 0 && slot < LanguageSlotCount ? CreateFontIndirect(LanguageFonts[size_t(slot)].Font)
                                                     : QFont();
    };
    host.languageName = [](int slot) { return CatalogueLanguageName(slot); };
    host.languageColour = [](int slot) {
        const int c = slot >= 0 && slot < LanguageSlotCount ? LanguageFonts[size_t(slot)].Colour : 0;
        return QColor(c & 0xff, (c >> 8) & 0xff, (c >> 16) & 0xff);
    };
    host.translateMenu = [](QWidget *menu) { TranslateMenu(menu); };
    host.textEditRight = [options] { return options().TextEditRight != 0; };
    host.textLanguageChoice = [options] { return options().ChooseTextLanguage != 0; };
    host.chooseLanguage = [](QWidget *owner, int &language) {
        TLanguageDlg dlg(owner, &language);
        return dlg.exec() == QDialog::Accepted;
    };
    host.databasesTree = [](QWidget *owner) {
        if (!Options)
            return false;
        TDatabasesTreeDlg dlg(owner);
        const bool ok = dlg.exec() == QDialog::Accepted;
        if (ok && !Options->AF)
            Options->AD = Options->DD;
        QDir::setCurrent(ProgramFolder);
        return ok;
    };

    ShellDialogHooks &dialogs = DialogHooks();
    dialogs.loadToolbarImages = [](int toolbarId, QList<int> &commands, QList<QIcon> &icons) {
        QList<int> buttons;
        if (!ReadViewerToolbar(toolbarId, buttons))
            return false;
        for (int id : buttons) {
            if (id == 0)
                continue;
            commands.append(id);
            icons.append(CommandIcon(id));
        }
        return true;
    };
    dialogs.commandIcon = [](int command) { return CommandIcon(command); };
    dialogs.loadIcon = [](int iconId) { return iconId == ToolbarRootIcon ? CommandIcon(iconId) : QIcon(); };
}

namespace {

TDrawViewWnd *DrawView() {
    return qobject_cast<TDrawViewWnd *>(PrimaryDrawWindow.data());
}

// What the drawing window's hotspot code asks of the viewer around it.
void InstallOverlayHooks() {
    OverlayHooks &ov = DrawOverlayHooks();
    ov.option = [](const QString &name) { return ViewerOption(name.toLatin1().constData()); };
    ov.syncItem = [](const QString &position) {
        if (TDrawViewWnd *v = DrawView(); v && v->Frame())
            PostAppMessage(v->Frame()->GetPartListPane(), UM_SYNCITEM, 0, 0, position);
    };
    ov.treeMode = [] {
        TDrawViewWnd *v = DrawView();
        return v && v->TreeMode;
    };
    ov.moreInternalNames = [] {
        TDrawViewWnd *v = DrawView();
        return v ? v->MoreInternalNames : QStringList();
    };
    ov.shoppingListOpen = [] { return TabShopList != nullptr; };
    ov.inShoppingList = [](const QString &partKey) {
        return TabShopList && FindShopListItem(partKey, ShopSettings().ByPartNumberOnly);
    };
    ov.shoppingListName = [] { return ViewerShoppingListAlias(); };
    ov.command = [](int command) {
        if (TDrawViewWnd *v = DrawView())
            v->RunMenuCommand(command);
    };
    ov.closeAttachedTextWindow = [] {
        if (TDrawViewWnd *v = DrawView(); v && v->AttachedTextWindow) {
            v->AttachedTextWindow->close();
            v->AttachedText = false;
        }
    };
}

} // namespace

void InstallDrawViewFrame(CDocTemplate &drawViewTemplate) {
    InstallViewerHooks();
    InstallOverlayHooks();
    drawViewTemplate.setFrameFactory([]() -> QWidget * {
        auto *frame = new TDrawViewFrame(DrawViewOpenFlags.TopLevelFlag != 0);
        if (!frame->Created()) {
            delete frame;
            return nullptr;
        }
        PrimaryDrawWindow = frame->GetDrawingPane();
        QObject::connect(frame, &QObject::destroyed, [] { ViewerDestroyed(); });
        return frame;
    });
}

void InstallTextWindowFrame(CDocTemplate &textWindowTemplate) {
    textWindowTemplate.setFrameFactory([]() -> QWidget * { return CreateTextWindowFrame(); });
}
