// Every command the viewer's menus and toolbars offer has its own picture and a button text, and the
// disabled form of a picture carries no colour.
#include "viewer/command_icons.h"
#include "viewer/viewer_resources.h"
#include <QApplication>
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <set>

namespace {

// Collects the ids in a set, so a command offered in several menus or toolbars is checked once; id
// 0 is no command and is skipped. The reads use EXPECT because the fatal ASSERT macros need a
// function returning void, so after a failed read the remaining resources are still gathered.
std::set<int> OfferedCommands() {
    std::set<int> ids;
    for (int menu : {287, 295}) {
        QList<ViewerMenuPopup> popups;
        EXPECT_TRUE(ReadViewerMenu(menu, popups)) << menu;
        for (const ViewerMenuPopup &p : popups)
            for (const ViewerMenuItem &item : p.Items)
                if (item.Id)
                    ids.insert(item.Id);
    }
    for (int bar : {292, 288, 289, 327, 353, 366, 367, 383}) {
        QList<int> buttons;
        EXPECT_TRUE(ReadViewerToolbar(bar, buttons)) << bar;
        for (int id : buttons)
            if (id && id != 33026) // the language grid's place holder
                ids.insert(id);
    }
    return ids;
}

QImage Render(int command, int size, bool disabled) {
    QImage image(size, size, QImage::Format_ARGB32);
    // A new QImage has uninitialised pixels; without this fill the alpha counts made from the
    // picture would be meaningless.
    image.fill(Qt::transparent);
    QPainter p(&image);
    PaintCommandIcon(p, QRectF(0, 0, size, size), command, disabled);
    return image;
}

TEST(CommandIcons, EveryOfferedCommandHasAPictureAndAText) {
    const std::set<int> ids = OfferedCommands();
    // Guards the loop below, which would pass without checking anything if the set came back
    // empty.
    EXPECT_GT(ids.size(), 100u);
    for (int id : ids) {
        EXPECT_TRUE(HasCommandIcon(id)) << id;
        EXPECT_FALSE(CommandButtonText(id).isEmpty()) << id;
    }
}

TEST(CommandIcons, PicturesFillTheirSquareAndGreyWhenDisabled) {
    for (int id : {16191, 16253, 16180, 16093, ToolbarRootIcon}) {
        for (int size : {16, 64}) {
            const QImage on = Render(id, size, false);
            const QImage off = Render(id, size, true);
            int painted = 0, coloured = 0, colouredOff = 0;
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x) {
                    const QColor a = on.pixelColor(x, y), b = off.pixelColor(x, y);
                    painted += a.alpha() > 0 ? 1 : 0;
                    // Alpha and saturation both run from 0 to 255. A pixel counts as coloured only
                    // when it is more than half opaque and clearly saturated, so faint edge pixels
                    // and near-greys are left out.
                    coloured += a.alpha() > 128 && a.hsvSaturation() > 80 ? 1 : 0;
                    colouredOff += b.alpha() > 128 && b.hsvSaturation() > 80 ? 1 : 0;
                }
            // More than an eighth of the square must be painted: over 32 of 256 pixels at size 16,
            // over 512 of 4096 at size 64.
            EXPECT_GT(painted, size * size / 8) << id << " " << size;
            EXPECT_GT(coloured, 0) << id;
            EXPECT_EQ(colouredOff, 0) << id;
        }
    }
}

// The startup default items speak of the mode's own item: an assembly in menu 287, a top level in 295.
TEST(ViewerMenus, StartupDefaultItemsNameTheModesItem) {
    struct Case {
        int menu, id;
        const char *text;
    };
    // Both menus use the same two ids with different texts, so a case needs the menu as well as
    // the id.
    for (const Case &c : {Case{287, 16198, "Set current assembly as startup &default"},
                          Case{287, 16186, "&Reset default assembly"},
                          Case{295, 16198, "Set current Top Level as startup &default"},
                          Case{295, 16186, "&Reset default Top Level"}}) {
        QList<ViewerMenuPopup> popups;
        ASSERT_TRUE(ReadViewerMenu(c.menu, popups)) << c.menu;
        QString text;
        for (const ViewerMenuPopup &p : popups)
            for (const ViewerMenuItem &item : p.Items)
                if (item.Id == c.id)
                    text = item.Text;
        // An id that the menu lacks leaves the text empty and fails here; if an id occurs twice,
        // the last item's text is compared. The ampersand that marks the shortcut letter is part
        // of the expected text.
        EXPECT_EQ(text, QString::fromUtf8(c.text)) << c.menu << " " << c.id;
    }
}

} // namespace
