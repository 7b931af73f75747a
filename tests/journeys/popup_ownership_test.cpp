// A window closed while its own popup menu runs. The memo editor is open and the user has one of its menus
// up (the right-click menu, the format bar's colour menu) when a request from outside shows another
// assembly: the viewer closes the editor that belonged
// to the old one, and the close runs inside the menu's own event loop (a popup is no modal window, so the
// request is not held). The menu goes with the editor once and the program goes on; the menu used to be a
// stack object, which the deleted editor then freed.
#include "tests/support/journey.h"

#include "platform/messages.h"
#include "shell/main_frame.h"
#include "shell/open_database.h"
#include "shell/options_record.h"
#include "textedit/pel_text_doc.h"
#include "textedit/pel_text_frame.h"
#include "textedit/pel_text_view.h"
#include "textedit/text_format_bar.h"
#include "textedit/text_messages.h"
#include "viewer/draw_view_wnd.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <tuple>
#include <vector>

namespace {

using journey::Key;
using journey::Number;
using journey::Program;

const QChar kTab(QLatin1Char('\t'));

// How the user opens the editor's menu.
struct MenuCase {
    const char *name;
    std::function<void(CPelTextFrame *)> open;
};

const std::vector<MenuCase> kMenus = {
    {"RightClick",
     [](CPelTextFrame *editor) {
         QWidget *area = editor->View()->viewport();
         const QPoint at(10, 10);
         QContextMenuEvent click(QContextMenuEvent::Mouse, at, area->mapToGlobal(at));
         QApplication::sendEvent(area, &click);
     }},
    {"ColourButton",
     [](CPelTextFrame *editor) {
         QAction *button = editor->FormatBar()->Button(textcmd::ColorButton);
         ASSERT_NE(button, nullptr);
         button->trigger();
     }},
};

class WindowUnderItsMenu : public ::testing::TestWithParam<std::tuple<MenuCase, support::Backend>> {};

TEST_P(WindowUnderItsMenu, TheMemoEditorClosedByARequest) {
    const auto &[menuCase, backend] = GetParam();
    SUPPORT_REQUIRE_BACKEND(backend);
    Program p(backend);
    ASSERT_TRUE(p.Ok()) << p.Why();
    const CatalogueRows assemblies = Program::Query(
        QStringLiteral("SELECT FACTNO, ASSY_NO FROM %SSSEDRAW GROUP BY FACTNO, ASSY_NO HAVING COUNT(DISTINCT "
                       "ITEM_NO) = 1 ORDER BY FACTNO, ASSY_NO"));
    ASSERT_GE(assemblies.rows.size(), 2u);
    // The catalogue opened for writing by a user with the text-editing right; the first assembly's memo.
    OpenMode = 0;
    HomeTextRight = 1;
    const bool reopened = p.Home()->ReopenDatabase();
    OpenMode = 1;
    HomeTextRight = 0;
    ASSERT_TRUE(reopened);
    ASSERT_TRUE(p.OpenItem(Key(assemblies, 0)));
    ASSERT_TRUE(p.Command(16067)) << "Drawing/Text refused";
    ASSERT_TRUE(TextEditorOpen && TextEditorFrame) << "no editor";
    const QPointer<CPelTextFrame> editor = TextEditorFrame.data();
    ASSERT_TRUE(editor->Doc()->EditRight());

    // Once the menu is up, the request arrives as the request server hands it to the home window; the
    // menu is left open. Should it outlive the editor, Escape closes it.
    const QString other = Key(assemblies, 1);
    bool menuShown = false, requested = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget *popup = QApplication::activePopupWidget();
        if (!popup)
            return;
        menuShown = true;
        if (!requested) {
            requested = true;
            PostAppMessage(p.Home(), UM_DDEPUBLISH, 10, 0, other);
            return;
        }
        if (!editor) {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(popup, &escape);
        }
    });
    watch.start(50);
    menuCase.open(editor);
    for (int i = 0; i < 40 && (editor || QApplication::activePopupWidget()); ++i)
        Program::Settle(50);
    watch.stop();

    EXPECT_TRUE(menuShown) << "the editor showed no menu";
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_FALSE(editor) << "the request did not close the editor";
    EXPECT_FALSE(TextEditorOpen);
    ASSERT_NE(p.View(), nullptr);
    EXPECT_EQ(Number(p.View()->CurrentItemKey), other);
    // The program goes on: the viewer takes the next request.
    EXPECT_TRUE(p.OpenItem(Key(assemblies, 0)));
}

INSTANTIATE_TEST_SUITE_P(Menus, WindowUnderItsMenu,
                         ::testing::Combine(::testing::ValuesIn(kMenus),
                                            ::testing::Values(support::Backend::Sqlite,
                                                              support::Backend::Postgres)),
                         [](const auto &info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) == support::Backend::Sqlite ? "_Sqlite"
                                                                                         : "_Postgres");
                         });

} // namespace
