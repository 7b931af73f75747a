/*
 * Passes the options record's values on to the drawing windows, the shopping lists, the fonts and
 * the language settings. The drawing windows get a store that reads and writes the record
 * directly, so they see a change at once. The others receive copies, which stay as they are until
 * ApplyOptionsToSubsystems runs again. The list folder is remembered between those runs, so that
 * the header fields are read again only when it changes.
 */
#include "shell/subsystem_hooks.h"

#include "data/lookups.h"
#include "data/part_list.h"
#include "data/shared_tables.h"
#include "dgn/font_registry.h"
#include "dialogs/folder_dlg.h"
#include "dialogs/relation_list_services.h"
#include "dialogs/search_dlg.h"
#include "drawing/draw_options.h"
#include "drawing/pel_draw_window.h"
#include "platform/app_globals.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "print/field_list.h"
#include "print/print_dialogs.h"
#include "print/print_layout.h"
#include "shell/dde_client.h"
#include "shell/dde_server.h"
#include "shell/dialog_hooks.h"
#include "shell/language_dlg.h"
#include "shell/list_fonts.h"
#include "shell/open_database.h"
#include "shell/options_record.h"
#include "shell/shop_print_services.h"
#include "shopping/header_fields.h"
#include "shopping/shop_services.h"
#include "util/load_text.h"
#include "util/viewer_link.h"
#include "viewer/draw_view_wnd.h"

#include <QDialog>
#include <QDir>
#include <QFileInfo>

extern QString InternalAlias;
extern QString InterfaceAlias;

namespace {

// A relative folder is taken from the program's folder; one that is already absolute stays where
// it is.
QString Absolute(const QString &folder) {
    return QDir::cleanPath(QDir(ProgramFolder).absoluteFilePath(FromStoredPath(folder)));
}

// The drawing windows' options live in the record.
class OptionsRecordDrawStore : public DrawOptionStore {
public:
    int Get(DrawOption option) const override {
        // Without a record the reads come from Defaults. Set does nothing in that case, so
        // Defaults keeps its initial values.
        if (!Options)
            return Defaults.Get(option);
        const OptionsRecord &o = *Options;
        switch (option) {
        case DrawOption::HO:
            return o.HO;
        case DrawOption::AO:
            return o.AO;
        case DrawOption::RO:
            return o.RO;
        case DrawOption::VR:
            return o.VR;
        case DrawOption::VPT:
            return o.VPT;
        case DrawOption::VF:
            return o.VF;
        case DrawOption::VC:
            return o.VC;
        case DrawOption::VB:
            return o.VB;
        case DrawOption::AV:
            return o.AV;
        case DrawOption::Z14:
            return o.Z14;
        case DrawOption::Z17:
            return o.Z17;
        case DrawOption::Z27:
            return o.Z27;
        }
        return 0;
    }
    void Set(DrawOption option, int value) override {
        if (!Options)
            return;
        OptionsRecord &o = *Options;
        // Values are cut to 16 bits before they are stored: 65537 would become 1. Z27 is the
        // exception and is assigned the uncut value.
        const qint16 word = qint16(value);
        switch (option) {
        case DrawOption::HO:
            o.HO = word;
            break;
        case DrawOption::AO:
            o.AO = word;
            break;
        case DrawOption::RO:
            o.RO = word;
            break;
        case DrawOption::VR:
            o.VR = word;
            break;
        case DrawOption::VPT:
            o.VPT = word;
            break;
        case DrawOption::VF:
            o.VF = word;
            break;
        case DrawOption::VC:
            o.VC = word;
            break;
        case DrawOption::VB:
            o.VB = word;
            break;
        case DrawOption::AV:
            o.AV = word;
            break;
        case DrawOption::Z14:
            o.Z14 = word;
            break;
        case DrawOption::Z17:
            o.Z17 = word;
            break;
        case DrawOption::Z27:
            o.Z27 = value;
            break;
        }
    }
    QString DrawingFolder() const override { return Options ? Options->DD : Defaults.DrawingFolder(); }
    bool AnnotationsWritable() const override { return Options && Options->AnnotEditRight != 0; }
    // The flag alone is not enough, the table pointer must be set too.
    bool AnnotationDatabaseOpen() const override { return AnnotationsOpen && TabAnnot != nullptr; }

private:
    DrawOptionValues Defaults;
};

// The folder of the last header field load. It starts empty, so the first real list folder always
// causes a load.
QString &HeaderFieldsFolder() {
    static QString folder;
    return folder;
}

} // namespace

QString ListFolderOf(const OptionsRecord &options) {
    return Absolute(options.RQD);
}

void ApplyOptionsToSubsystems(const OptionsRecord &options) {
    UseDgnFonts(options.DD);
    SetDisplayLanguage(options.UL);
    // With drawing view mode 0 the viewer's text language is set to 0, whatever UL holds.
    SetViewerTextLanguage(DrawingViewMode != 0 ? options.UL : 0);
    ShopOptions &shop = ShopSettings();
    shop.ListFolder = ListFolderOf(options);
    // The lists are made there: a first start has no such folder yet.
    QDir().mkpath(shop.ListFolder);
    shop.Alias = DialogHost().ShoppingListAlias();
    shop.InterfaceAlias = InterfaceAlias;
    // ProgramOptions::SetCurrentManufacturer writes both places, so a manufacturer chosen there is
    // not lost by this copy.
    shop.CurrentManufacturer = options.DN;
    shop.AskPosition = options.EWP != 0;
    shop.TabDelimited = options.RTD != 0;
    shop.ByPartNumberOnly = options.RN != 0;
    shop.ListsWithoutIndex = options.VR != 0;
    shop.RowHeight = options.Z15;
    shop.LargeFonts = LargeFonts;
    shop.PrintManufacturer = options.PFN != 0;
    shop.PrintInterno = options.PI != 0;
    shop.UnloadAfterPrint = options.UR != 0;
    shop.SendDirectly = options.NUIM != 0;
    shop.SendDatabase = options.RSP != 0;
    shop.SendHtml = options.RSH != 0;
    shop.IncludeAscii = options.IAIE != 0;
    shop.OtherMailClient = options.UseNetscapeMail != 0;
    // An empty alias is not passed on; the field lists then keep the one they have.
    if (!InternalAlias.isEmpty())
        SetFieldListInternalAlias(InternalAlias);
    // Both sides are absolute paths. While the folder is the same, the header fields in memory are
    // left alone.
    if (HeaderFieldsFolder() != shop.ListFolder) {
        HeaderFieldsFolder() = shop.ListFolder;
        LoadHeaderFields(shop.ListFolder);
    }
}

void UseDgnFonts(const QString &dataFolder) {
    // The test for an empty folder has to come first: an empty string plus "/DGNFONTS" would name
    // a folder in the root of the file system.
    const bool catalogueFonts =
        !dataFolder.isEmpty() && QFileInfo(FindFileNoCase(dataFolder + QStringLiteral("/DGNFONTS"))).isDir();
    // The base is the folder that contains DGNFONTS, not DGNFONTS itself.
    dgn::SetDgnFontsBase(catalogueFonts ? dataFolder : ProgramFolder);
}

void InstallSubsystemHooks() {
    // Boxes without a caption of their own carry the application's title.
    SetMessageBoxTitle(LoadText(57344));
    // The shopping lists and the print jobs.
    InstallShopPrintServices();
    // There may be no record yet. The empty folder then selects the program's own fonts until the
    // options are applied.
    UseDgnFonts(Options ? Options->DD : QString());

    // Static, so that the address handed over stays valid after this function returns.
    static OptionsRecordDrawStore drawStore;
    InstallDrawOptions(&drawStore);
}
