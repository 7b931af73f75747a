// The shell opens the real viewer for the "Draw View" template: the frame of the mode asked for, the
// drawing pane as the target of forwarded requests, and the shell's viewer state cleared when it goes.
#include "shell/doc_template.h"
#include "shell/draw_view_template.h"
#include "shell/options_record.h"
#include "tests/viewer/viewer_fixture.h"
#include "util/viewer_link.h"
#include "viewer/draw_view_wnd.h"

#include <QMenuBar>

using viewer_test::ViewerFixture;

namespace {

TEST(DrawViewTemplate, FactoryMakesTheFrameOfTheModeAndForgetsItWhenClosed) {
    ViewerFixture fixture; // private profile
    ViewerMenuResources menus;
    ScopedService<MenuResources> installedMenus(&menus);
    OptionsRecord record;
    Options = &record;
    CDocTemplate tpl(287, QStringLiteral("\nDrawView\nDraw View"));
    InstallDrawViewFrame(tpl);
    ASSERT_TRUE(tpl.hasFrameFactory());
    for (int topLevels : {0, 1}) {
        DrawingViewMode = topLevels ? 2 : 1;
        DrawViewOpenFlags = {topLevels, 1, 0};
        auto *frame = qobject_cast<TDrawViewFrame *>(tpl.createFrame());
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->HasTreeSplitter, topLevels);
        EXPECT_EQ(frame->menuBar()->actions().size(), 9);
        EXPECT_EQ(PrimaryDrawWindow.data(), frame->GetDrawingPane());
        PostAppMessage(PrimaryDrawWindow, UM_NAVIGATE, 100, 0, QStringLiteral("A\t1"));
        ViewerFixture::Settle();
        ASSERT_EQ(frame->GetDrawingPane()->Messages.size(), 1);
        delete frame;
        EXPECT_EQ(DrawingViewMode, 0);
        EXPECT_EQ(PrimaryDrawWindow.data(), nullptr);
    }
    Options = nullptr;
}

} // namespace
