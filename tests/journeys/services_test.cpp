// After the program's own start every declared service interface has its implementation installed: a
// lower layer never meets an interface nobody filled. With a viewer open the viewer's implementations
// answer from it; the home window's close removes every one.
#include "tests/support/journey.h"

#include "data/lookups.h"
#include "data/shared_tables.h"
#include "data/tables/part_table.h"
#include "dialogs/dialog_services.h"
#include "dialogs/relation_list_services.h"
#include "drawing/overlays/overlay_hooks.h"
#include "print/layout_choice.h"
#include "print/print_layout.h"
#include "shell/dde_server.h"
#include "shell/dialog_hooks.h"
#include "shell/draw_view_template.h"
#include "shell/language_dlg.h"
#include "shell/options_record.h"
#include "shell/program_services.h"
#include "util/load_text.h"
#include "util/services.h"
#include "util/widgets/dialog_environment.h"
#include "viewer/draw_view_wnd.h"
#include "viewer/service_topic.h"
#include "viewer/viewer_dialogs.h"
#include "viewer/viewer_host.h"

#include <gtest/gtest.h>

namespace {

class ProgramServicesJourney : public ::testing::TestWithParam<support::Backend> {};

TEST_P(ProgramServicesJourney, NoneIsMissingAfterTheStart) {
    SUPPORT_REQUIRE_BACKEND(GetParam());
    journey::Program program(GetParam());
    ASSERT_TRUE(program.Ok()) << program.Why();
    EXPECT_FALSE(services::Declared().isEmpty());
    EXPECT_EQ(services::Missing(), QStringList{}) << services::Missing().join(' ').toStdString();
    // The view's dialogs, the manuals' desktop, the menus, the font dialogs and the request server's
    // host are the program's own: the real dialogs and the desktop, not a stand-in.
    EXPECT_NE(dynamic_cast<ModalViewerDialogs *>(Service<ViewerDialogs>::Find()), nullptr);
    EXPECT_NE(dynamic_cast<ModalSearchDialogs *>(Service<ViewerSearchDialogs>::Find()), nullptr);
    EXPECT_NE(dynamic_cast<DesktopServiceManuals *>(Service<ServiceDesktop>::Find()), nullptr);
    EXPECT_NE(dynamic_cast<ViewerMenuResources *>(Service<MenuResources>::Find()), nullptr);
    EXPECT_NE(dynamic_cast<CommonFontDialogs *>(Service<LanguageFontChooser>::Find()), nullptr);
    EXPECT_NE(dynamic_cast<ShellRequestServerHost *>(Service<RequestServerHost>::Find()), nullptr);
    EXPECT_NE(dynamic_cast<ModalPrintLayoutDialogs *>(Service<PrintLayoutDialogs>::Find()), nullptr);
    EXPECT_NE(dynamic_cast<ProgramPartList *>(Service<PartListHost>::Find()), nullptr);
    // The viewer's menus reach the customisers.
    MenuResource menu;
    EXPECT_TRUE(Service<MenuResources>::Get().ReadMenu(MenuClassic, menu));
    EXPECT_FALSE(menu.Popups.empty());
}

// An assembly with a single drawing (showing it opens no drawing choice).
QString SingleDrawingAssembly() {
    const CatalogueRows r = journey::OneDrawingAssemblies();
    if (!r.ok || r.rows.empty())
        return {};
    return r.rows.front().value(0).toString().trimmed() + QLatin1Char('\t') +
           r.rows.front().value(1).toString().trimmed();
}

TEST_P(ProgramServicesJourney, WithAViewerOpenTheyAnswerFromItAndGoWithTheHomeWindow) {
    SUPPORT_REQUIRE_BACKEND(GetParam());
    {
        journey::Program program(GetParam());
        ASSERT_TRUE(program.Ok()) << program.Why();
        const QString item = SingleDrawingAssembly();
        ASSERT_FALSE(item.isEmpty());
        ASSERT_TRUE(program.OpenItem(item));
        TDrawViewWnd *view = program.View();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(services::Missing(), QStringList{}) << services::Missing().join(' ').toStdString();

        // The overlays' answers are the open view's and the options record's.
        OverlayView &overlays = Service<OverlayView>::Get();
        view->TreeMode = !view->TreeMode;
        EXPECT_EQ(overlays.TreeMode(), view->TreeMode);
        view->TreeMode = !view->TreeMode;
        view->MoreInternalNames = {QStringLiteral("AOne"), QStringLiteral("BTwo")};
        EXPECT_EQ(overlays.MoreInternalNames(), view->MoreInternalNames);
        EXPECT_EQ(overlays.Option(QStringLiteral("SY")), ViewerOption("SY"));
        ASSERT_NE(Options, nullptr);
        Options->SY = Options->SY ? 0 : 1;
        EXPECT_EQ(ViewerOption("SY"), int(Options->SY));
        EXPECT_FALSE(overlays.InterfaceName().isEmpty());
        EXPECT_FALSE(overlays.DataFolder().isEmpty());

        // One alias for the shopping list, whoever asks.
        const QString alias = Service<ShellDialogHost>::Get().ShoppingListAlias();
        EXPECT_FALSE(alias.isEmpty());
        EXPECT_EQ(ViewerShoppingListAlias(), alias);
        EXPECT_EQ(overlays.ShoppingListName(), alias);
        EXPECT_EQ(Service<ShellDialogHost>::Get().ViewerOpen(), true);
        // A viewer-geometry request moves the open viewer's frame.
        EXPECT_EQ(Service<RequestServerHost>::Get().ViewerFrame(), view->window());

        // The relation lists and the searches ask the open view.
        EXPECT_EQ(Relations().TreeMode(), view->TreeMode);
        EXPECT_EQ(Relations().TopLevelKey(), view->TopLevelKey);
        EXPECT_EQ(Relations().ItemHistory(), &view->ItemHistory);
        // Interface texts are looked up in the language database only while one is open.
        QString text = QStringLiteral("Search");
        ASSERT_NE(Service<TextTranslator>::Find(), nullptr);
        EXPECT_FALSE(Service<TextTranslator>::Get().Translate(text));
        EXPECT_EQ(text.toStdString(), "Search");
        // The print layouts' page header names the assembly shown.
        EXPECT_TRUE(Service<PrintServices>::Get()
                        .PageHeader(view->CurrentItemKey)
                        .contains(FormatByTemplate(item.section(QLatin1Char('\t'), 1, 1),
                                                   item.section(QLatin1Char('\t'), 0, 0))));

        // The dialogs read the open catalogue's objects and the options record.
        EXPECT_EQ(DialogTable("TabPcs1"), static_cast<TDbTable *>(TabPcs1));
        EXPECT_TRUE(DialogViewerOpen());
        Options->FDIAL = 150;
        EXPECT_EQ(DialogFontPercent(), 150);
        Options->UIN = Options->UIN ? 0 : 1;
        EXPECT_EQ(ShowInternalNumbers(), Options->UIN != 0);
        Options->Z15 = 0;
        EXPECT_EQ(ListRowHeight(), 17);
        EXPECT_FALSE(InternalAliasText().isEmpty());
        SetCurrentManufacturer(QStringLiteral("QQ"));
        EXPECT_EQ(Options->DN, QStringLiteral("QQ"));
        EXPECT_EQ(CurrentManufacturer(), QStringLiteral("QQ"));
    }
    for (const QString &name : services::Declared())
        EXPECT_TRUE(services::Missing().contains(name)) << name.toStdString() << " outlived the home window";
}

INSTANTIATE_TEST_SUITE_P(Backends, ProgramServicesJourney, support::BothBackends, support::BackendName);

} // namespace
