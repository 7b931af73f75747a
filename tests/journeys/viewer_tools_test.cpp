// The drawing's tools and toggles through the running program: Select Region ends in the dialog of the
// parts inside the polygon and adds them to the list, View Parts in Shopping List marks the list's parts,
// Pan moves a zoomed metafile page, Black Background reaches a design-file page, Help > Contents opens the
// program's help page, and the home window's refusals while the viewer is open leave the viewer in front.
#include "tests/support/journey.h"

#include "tests/support/desktop_opens.h"

#include "data/catalogue.h"
#include "data/tables/shop_list_table.h"
#include "drawing/drawing_reader.h"
#include "drawing/vector_dlgs.h"
#include "platform/app_globals.h"
#include "platform/widgets/message_box_presenter.h"
#include "shell/main_frame.h"
#include "shopping/list_commands.h"
#include "shopping/selected_parts_dlg.h"
#include "util/load_text.h"
#include "util/widgets/control_id.h"
#include "viewer/draw_view_frame.h"
#include "viewer/draw_view_wnd.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>

#include <functional>

#include <gtest/gtest.h>

namespace {

using journey::Answer;
using journey::Journey;
using journey::Key;
using journey::Program;
using journey::Step;

const QChar kTab(QLatin1Char('\t'));

bool OnServer() {
    return !CatalogueSession.SchemaPrefix.isEmpty();
}

// An assembly of one drawing page kept in the catalogue as the own raster, without kit lines, so that
// every balloon stands for parts of its own.
QString StoredPageWithoutKits(Program &) {
    return Key(Program::Query(QStringLiteral(
        "SELECT S.FACTNO, S.ASSY_NO FROM %SSSEDRAW S, %SDRAWING D WHERE D.FACTNO = S.FACTNO AND "
        "D.DRAW_NO = S.DRAW_NO AND D.ISDIR = 'F' AND D.DRAWBLOB IS NOT NULL AND (SELECT COUNT(*) FROM "
        "%SSSEDRAW T WHERE T.FACTNO = S.FACTNO AND T.ASSY_NO = S.ASSY_NO) = 1 AND NOT EXISTS (SELECT 1 FROM "
        "%SPCSSSE L WHERE L.FACTNO = S.FACTNO AND L.ASSY_NO = S.ASSY_NO AND (L.ITEM_SET <> '' OR "
        "L.PCS_NO = '')) ORDER BY S.FACTNO, S.ASSY_NO")));
}

// An assembly of one page whose file has the extension.
QString PageOfKind(const char *extension) {
    const QString longDir = OnServer() ? QStringLiteral("convert_from(D.LONGDIR, 'LATIN1')")
                                       : QStringLiteral("CAST(D.LONGDIR AS TEXT)");
    return Key(Program::Query(
        QStringLiteral(
            "SELECT S.FACTNO, S.ASSY_NO FROM %SSSEDRAW S, %SDRAWING D WHERE D.FACTNO = S.FACTNO "
            "AND D.DRAW_NO = S.DRAW_NO AND %1 LIKE '%.%2' AND (SELECT COUNT(*) FROM %SSSEDRAW T "
            "WHERE T.FACTNO = S.FACTNO AND T.ASSY_NO = S.ASSY_NO) = 1 ORDER BY S.FACTNO, S.ASSY_NO")
            .arg(longDir, QLatin1String(extension))));
}

QString MetafilePage(Program &) {
    return PageOfKind("WMF");
}

QString VectorPage(Program &) {
    return PageOfKind("DXF");
}

QString DesignFilePage(Program &) {
    return PageOfKind("DGN");
}

// The parts ("FACTNO<tab>PCS_NO") of the open list.
QSet<QString> ListParts() {
    QSet<QString> parts;
    if (!TabShopList)
        return parts;
    for (int ok = TabShopList->recfirst(); ok; ok = TabShopList->recnext()) {
        TabShopList->ReadRecord();
        parts << TabShopList->FACTNO.Text().trimmed() + kTab + TabShopList->PCS_NO.Text().trimmed();
    }
    return parts;
}

void Press(QWidget *w, QPoint at, QEvent::Type type = QEvent::MouseButtonPress,
           Qt::MouseButton button = Qt::LeftButton) {
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void MoveTo(QWidget *w, QPoint at, Qt::MouseButtons held = Qt::NoButton) {
    QMouseEvent e(QEvent::MouseMove, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::NoButton, held,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void ClickAt(QWidget *w, QPoint at) {
    Press(w, at);
    Press(w, at, QEvent::MouseButtonRelease);
    Program::Settle(5);
}

// The balloons of the page whose first point shows inside a client rectangle: their keys.
QSet<QString> BalloonsInside(TDrawViewWnd *v, const QRect &r) {
    QSet<QString> keys;
    for (const ViewHotspots::Hotspot &h : v->HotspotSource().Hotspots())
        if (h.Shape != 0 && h.Shape != 6 && !h.Points.isEmpty() &&
            r.contains(v->DrawingToClient(h.Points[0].x(), h.Points[0].y())))
            keys << h.Text.trimmed();
    return keys;
}

// A rectangle over the left part of the drawing holding some balloons but not all.
QRect RegionOverSomeBalloons(TDrawViewWnd *v) {
    const QRect extent = v->DrawingExtentRect.intersected(v->rect()).adjusted(4, 4, -4, -4);
    const int all = int(BalloonsInside(v, extent).size());
    for (int w = extent.width() / 4; w < extent.width(); w += extent.width() / 8) {
        const QRect r(extent.topLeft(), QSize(w, extent.height()));
        const int in = int(BalloonsInside(v, r).size());
        if (in > 0 && in < all)
            return r;
    }
    return extent;
}

QStringList dialogLines;
QRect region;
int zoomBefore = -1;

const Answer AddTheSelectedParts = [](QWidget *w) {
    auto *dlg = qobject_cast<TSelectedPartsDlg *>(w);
    ASSERT_NE(dlg, nullptr) << "not the Selected parts dialog: " << w->metaObject()->className();
    dialogLines.clear();
    for (int i = 0; i < dlg->List()->count(); ++i)
        dialogLines << dlg->List()->item(i)->text();
    auto *add = FindControl<QAbstractButton>(dlg, TSelectedPartsDlg::kAddId);
    ASSERT_NE(add, nullptr);
    add->click();
    Program::Settle(20);
    auto *quit = FindControl<QAbstractButton>(dlg, TSelectedPartsDlg::kQuitId);
    ASSERT_NE(quit, nullptr);
    quit->click();
};

QImage DrawingPicture(Program &p) {
    return p.View()->grab().toImage();
}

QImage before;
QPointF centreBefore;

// Pan on a page that follows the hidden cursor: nothing on the whole page; on the zoomed page the
// cursor's move moves it and a click ends the pan.
Journey PanRow(const char *name, std::function<QString(Program &)> start) {
    return {name,
            std::move(start),
            {},
            {{16056,
              {},
              [](Program &p) {
                  // The whole page is in the window: nothing to move.
                  EXPECT_FALSE(p.View()->PanActive);
              }},
             {16255, {}, {}},
             {16255, {}, {}},
             {16056,
              {},
              [](Program &p) {
                  TDrawViewWnd *v = p.View();
                  ASSERT_TRUE(v->PanActive) << "Pan did not start on the zoomed page";
                  centreBefore = v->DrawingToClient(512, 512);
                  const QPoint c(v->width() / 2, v->height() / 2);
                  MoveTo(v, c);
                  MoveTo(v, c + QPoint(40, 30));
                  Program::Settle(10);
                  EXPECT_NE(QPointF(v->DrawingToClient(512, 512)), centreBefore) << "the page did not move";
                  Press(v, c);
                  Press(v, c, QEvent::MouseButtonRelease);
                  EXPECT_FALSE(v->PanActive);
              }}},
            {}};
}

// A left drag on a zoomed page moves it, as the help page promises; the release ends the pan.
Journey LeftDragRow(const char *name, std::function<QString(Program &)> start) {
    return {name,
            std::move(start),
            {},
            {{16255, {}, {}},
             {16255,
              {},
              [](Program &p) {
                  TDrawViewWnd *v = p.View();
                  centreBefore = v->DrawingToClient(512, 512);
                  const QPoint c(v->width() / 2, v->height() / 2);
                  Press(v, c);
                  MoveTo(v, c + QPoint(4, 3), Qt::LeftButton);
                  ASSERT_TRUE(v->PanActive) << "the drag did not start a pan";
                  MoveTo(v, c, Qt::LeftButton); // the pan put the cursor at the centre
                  MoveTo(v, c + QPoint(44, 33), Qt::LeftButton);
                  Program::Settle(10);
                  EXPECT_NE(QPointF(v->DrawingToClient(512, 512)), centreBefore) << "the page did not move";
                  Press(v, c + QPoint(44, 33), QEvent::MouseButtonRelease);
                  EXPECT_FALSE(v->PanActive);
              }}},
            {}};
}

// Drawing > Vector Options with Black Background set, or cleared, then OK.
Answer BlackBackground(bool black) {
    return [black](QWidget *w) {
        auto *dlg = qobject_cast<TVectorOptionsDlg *>(w);
        ASSERT_NE(dlg, nullptr) << "not Vector Display Options: " << w->metaObject()->className();
        FindControl<QCheckBox>(dlg, TVectorOptionsDlg::kBlackId)->setChecked(black);
        FindControl<QPushButton>(dlg, IDOK)->click();
    };
}

// The colour of the design-file page's corner, where no element lies.
QRgb Corner(Program &p) {
    return DrawingPicture(p).pixel(2, 2);
}

const std::vector<Journey> &Table() {
    static const std::vector<Journey> table = {
        {"SelectRegionListsTheBalloonsInsideAndAddsTheirParts",
         StoredPageWithoutKits,
         {QStringLiteral("5REGION")},
         {{16193,
           {},
           [](Program &p) {
               TDrawViewWnd *v = p.View();
               ASSERT_EQ(v->ToolState, 1) << "the region mode is not on";
               EXPECT_EQ(v->cursor().shape(), Qt::CrossCursor);
               region = RegionOverSomeBalloons(v);
               ASSERT_FALSE(BalloonsInside(v, region).isEmpty()) << "no balloon on the page";
               // A drag, as a user tries first: it places the first corner and zooms nothing.
               zoomBefore = v->Zoom.CurrentLevel;
               Press(v, region.topLeft());
               MoveTo(v, region.center(), Qt::LeftButton);
               Press(v, region.center(), QEvent::MouseButtonRelease);
               Program::Settle(5);
               EXPECT_EQ(v->Zoom.CurrentLevel, zoomBefore) << "the drag zoomed";
               EXPECT_EQ(v->ToolState, 1);
           }},
          {0,
           {AddTheSelectedParts},
           [](Program &p) {
               TDrawViewWnd *v = p.View();
               ClickAt(v, region.topRight());
               ClickAt(v, region.bottomRight());
               ClickAt(v, region.bottomLeft());
               // Back on the first corner: the polygon closes.
               ClickAt(v, region.topLeft() + QPoint(1, 1));
               Program::Settle(50);
               EXPECT_EQ(v->ToolState, 0);
           }}},
         [](Program &p) {
             // One dialog line or more per balloon inside; the list holds the parts of those lines.
             const QSet<QString> balloons = BalloonsInside(p.View(), region);
             EXPECT_GE(dialogLines.size(), balloons.size())
                 << dialogLines.join(QLatin1Char('\n')).toStdString();
             // The dialog's columns, between tab stops: item, manufacturer, part number as its template
             // shows it (then "(S)" for a sub-assembly).
             const auto bare = [](QString s) {
                 return s.remove(QRegularExpression(QStringLiteral("[^A-Z0-9\t]")));
             };
             QSet<QString> listed, inList;
             for (const QString &line : dialogLines)
                 listed << bare(line.section(kTab, 1, 1).trimmed() + kTab +
                                line.section(kTab, 2, 2).trimmed().section(QLatin1Char('('), 0, 0));
             for (const QString &part : ListParts())
                 inList << bare(part);
             EXPECT_FALSE(listed.isEmpty());
             const auto text = [](const QSet<QString> &set) {
                 QStringList sorted(set.begin(), set.end());
                 sorted.sort();
                 return sorted.join(QLatin1Char(' ')).replace(kTab, QLatin1Char(':')).toStdString();
             };
             EXPECT_EQ(text(inList), text(listed)) << dialogLines.join(QLatin1Char('\n')).toStdString();
             EXPECT_EQ(p.View()->Zoom.CurrentLevel, zoomBefore) << "the region zoomed the drawing";
         }},

        {"ViewPartsInShoppingListMarksTheListsParts",
         MetafilePage,
         {QStringLiteral("5MARKS")},
         {{0,
           {},
           [](Program &p) {
               // The part of the page's first balloon goes into the list.
               const QString assembly = journey::Number(p.View()->CurrentItemKey);
               QString item;
               for (const ViewHotspots::Hotspot &h : p.View()->HotspotSource().Hotspots())
                   if (item.isEmpty())
                       item = h.Text.trimmed();
               const CatalogueRows r = Program::Query(
                   QStringLiteral("SELECT FACTNOCHIL, PCS_NO FROM %SPCSSSE WHERE FACTNO = ? AND ASSY_NO = ? "
                                  "AND TRIM(ITEM_NO) = ? ORDER BY ITEM_NO, POS_NO"),
                   {assembly.section(kTab, 0, 0), assembly.section(kTab, 1, 1), item});
               const QString part = Key(r);
               ASSERT_FALSE(part.isEmpty());
               ShopListTransaction added;
               ASSERT_TRUE(added.Began()) << added.Why().toStdString();
               ASSERT_TRUE(AddPartToList(part.section(kTab, 0, 0), part.section(kTab, 1, 1), 1));
               ASSERT_TRUE(added.Commit()) << added.Why().toStdString();
               Program::Settle(20);
               before = DrawingPicture(p);
           }},
          {16247,
           {},
           [](Program &p) {
               EXPECT_EQ(p.Frame()->UpdateCommand(16247).Check, 1);
               EXPECT_NE(DrawingPicture(p), before) << "the list's parts are not marked on the drawing";
           }},
          {16247,
           {},
           [](Program &p) {
               EXPECT_EQ(p.Frame()->UpdateCommand(16247).Check, 0);
               EXPECT_EQ(DrawingPicture(p), before) << "the marks stay after the toggle went off";
           }}},
         {}},

        PanRow("PanMovesAZoomedMetafilePage", MetafilePage),
        PanRow("PanMovesAZoomedDesignFilePage", DesignFilePage),
        PanRow("PanMovesAZoomedVectorPage", VectorPage),
        LeftDragRow("ALeftDragMovesAZoomedVectorPage", VectorPage),
        LeftDragRow("ALeftDragMovesAZoomedMetafilePage", MetafilePage),

        // Black Background in Vector Options shows a design-file page on its model's background, as it
        // does a vector page; cleared, the page is on white again.
        {"BlackBackgroundReachesADesignFilePage",
         DesignFilePage,
         {},
         {{0,
           {},
           [](Program &p) {
               ASSERT_EQ(p.View()->DrawingType, DrawingDgn);
               EXPECT_EQ(Corner(p), qRgb(255, 255, 255));
           }},
          {16241, {BlackBackground(true)}, [](Program &p) { EXPECT_EQ(Corner(p), qRgb(0, 0, 0)); }},
          {16241, {BlackBackground(false)}, [](Program &p) { EXPECT_EQ(Corner(p), qRgb(255, 255, 255)); }}},
         {}},

        {"PanOnAZoomedVectorPageCentresWhereTheRightButtonClicks",
         VectorPage,
         {},
         {{16056, {}, [](Program &p) { EXPECT_FALSE(p.View()->PanActive) << "pan on the whole drawing"; }},
          {16255, {}, {}},
          {16056,
           {},
           [](Program &p) {
               TDrawViewWnd *v = p.View();
               ASSERT_TRUE(v->PanActive) << "Pan did not start on the zoomed page";
               const QPoint c(v->width() / 2, v->height() / 2);
               centreBefore = v->DrawingToClient(512, 512);
               Press(v, c + QPoint(60, 40), QEvent::MouseButtonPress, Qt::RightButton);
               Press(v, c + QPoint(60, 40), QEvent::MouseButtonRelease, Qt::RightButton);
               Program::Settle(10);
               EXPECT_NE(QPointF(v->DrawingToClient(512, 512)), centreBefore) << "the page did not move";
               EXPECT_TRUE(v->PanActive);
               Press(v, c);
               Press(v, c, QEvent::MouseButtonRelease);
               EXPECT_FALSE(v->PanActive);
           }}},
         {}},
    };
    return table;
}

PELMORA_JOURNEY_SUITE(ViewerToolsJourney, Table());

// Help > Contents of the home window opens the page installed beside the built program.
class HelpContents : public ::testing::TestWithParam<support::Backend> {};

TEST_P(HelpContents, OpensTheProgramsHelpPage) {
    const std::string unavailable = support::Unavailable(GetParam());
    if (!unavailable.empty())
        GTEST_SKIP() << unavailable;
    support::DesktopOpens desktop;
    Program p(GetParam());
    ASSERT_TRUE(p.Ok()) << p.Why();
    const QString saved = ProgramFolder;
    ProgramFolder = QStringLiteral(PELMORA_BINARY_DIR);
    QAction *contents = nullptr;
    for (QAction *top : p.Home()->menuBar()->actions())
        if (top->menu())
            for (QAction *a : top->menu()->actions())
                if (a->data().toInt() == 16100)
                    contents = a;
    ASSERT_NE(contents, nullptr) << "no Help > Contents";
    contents->trigger();
    Program::Settle(20);
    ProgramFolder = saved;
    EXPECT_TRUE(p.Boxes().isEmpty()) << p.Boxes().join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(desktop.opened.size(), 1);
    QFile page(desktop.opened[0].toLocalFile());
    ASSERT_TRUE(page.open(QIODevice::ReadOnly)) << page.fileName().toStdString();
    const QString text = QString::fromUtf8(page.readAll());
    for (const char *topic : {"home window", "viewer window", "Select Region", "Top Levels"})
        EXPECT_TRUE(text.contains(QLatin1String(topic))) << topic;
}

INSTANTIATE_TEST_SUITE_P(Backends, HelpContents, support::BothBackends, support::BackendName);

// The home window's commands that are refused while the viewer is open: after the box, the viewer is in
// front again and has the focus. Needs a window manager (the row runs under one in
// journeys_viewer_tools_test.window_manager).
class RefusalsOverTheViewer : public ::testing::TestWithParam<support::Backend> {};

TEST_P(RefusalsOverTheViewer, LeaveTheViewerActive) {
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        const QString why = qEnvironmentVariable("PELMORA_NO_WINDOW_MANAGER");
        GTEST_SKIP() << "needs a window manager: "
                     << (why.isEmpty() ? "runs in journeys_viewer_tools_test.window_manager"
                                       : why.toStdString());
    }
    const std::string unavailable = support::Unavailable(GetParam());
    if (!unavailable.empty())
        GTEST_SKIP() << unavailable;
    Program p(GetParam());
    ASSERT_TRUE(p.Ok()) << p.Why();
    const QString item = StoredPageWithoutKits(p);
    ASSERT_TRUE(p.OpenItem(item));
    InstallWidgetMessageBoxes();
    p.ShowBoxes(true);
    CMainFrame *home = p.Home();
    const auto menuAction = [home](int id) -> QAction * {
        for (QAction *top : home->menuBar()->actions())
            if (top->menu())
                for (QAction *a : top->menu()->actions())
                    if (a->data().toInt() == id)
                        return a;
        return nullptr;
    };
    struct Refusal {
        const char *what;
        std::function<void()> press;
        int text;
    };
    const std::vector<Refusal> refusals = {
        {"Top Levels button", [home] { home->Button(426)->click(); }, 41015},
        {"Assemblies and Parts button", [home] { home->Button(425)->click(); }, 41015},
        {"File > Directories", [&] { menuAction(16082)->trigger(); }, 41010},
        {"System > Options", [&] { menuAction(16139)->trigger(); }, 41012},
    };
    for (const Refusal &r : refusals) {
        SCOPED_TRACE(r.what);
        p.Frame()->raise();
        p.Frame()->activateWindow();
        Program::Settle(200);
        // The user's click on the home window brings it in front.
        home->raise();
        home->activateWindow();
        Program::Settle(200);
        ASSERT_EQ(QApplication::activeWindow(), home);
        QString shown;
        journey::WhenDialogs({[&shown](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            ASSERT_NE(box, nullptr) << w->metaObject()->className();
            shown = box->text();
            box->accept();
        }});
        r.press();
        Program::Settle(400);
        EXPECT_EQ(shown, LoadText(r.text));
        EXPECT_EQ(QApplication::activeWindow(), p.Frame()) << "the viewer is not the active window";
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, RefusalsOverTheViewer, support::BothBackends, support::BackendName);

} // namespace
