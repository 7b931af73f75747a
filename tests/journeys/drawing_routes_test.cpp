// Journeys on the drawing's own routes: the menu of a redline object's assembly link and the hotspot menu
// of a set whose member is missing speak in texts, not dictionary codes; the keyboard (Tab in a note,
// Enter on a tree node, Escape on the thumbnail); a shrunken viewer keeps the whole raster page; while
// the page of the next assembly is chosen, the caption still names the assembly shown.
#include "tests/support/journey.h"

#include "tests/support/modal_driver.h"

#include "data/catalogue.h"
#include "data/lookups.h"
#include "dialogs/annotation_text_dlg.h"
#include "dialogs/browse_dlg_base.h"
#include "dialogs/relation_list_dlg.h"
#include "dialogs/revisions_dlg.h"
#include "drawing/draw_options.h"
#include "drawing/drawing_reader.h"
#include "drawing/overlays/annotations.h"
#include "drawing/overlays/hotspots.h"
#include "drawing/overlays/redline.h"
#include "drawing/raster_zoom.h"
#include "drawing/side/thumbnail_window.h"
#include "platform/profile.h"
#include "textedit/pel_text_frame.h"
#include "textedit/pel_text_view.h"
#include "textedit/text_edit_request.h"
#include "util/widgets/control_id.h"
#include "viewer/assembly_tree.h"
#include "viewer/draw_view_frame.h"
#include "viewer/draw_view_wnd.h"
#include "viewer/viewer_host.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using journey::Answer;
using journey::Click;
using journey::Journey;
using journey::Key;
using journey::Mouse;
using journey::Number;
using journey::Program;
using journey::Step;

const QChar kTab(QLatin1Char('\t'));

void PressKey(QWidget *target, int key, const QString &text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &release);
}

// The first top level in the top-levels viewer (its drawing, if it asks for one, the first), as a request
// shows it.
void ShowFirstTopLevel(Program &p) {
    const QString top = Key(Program::Query(
        QStringLiteral("SELECT FACTNO, ASSY_NO FROM %SSSE WHERE ISPROD = 'T' ORDER BY FACTNO, ASSY_NO")));
    ASSERT_FALSE(top.isEmpty());
    journey::WhenDialogs({[](QWidget *w) {
        if (auto *dlg = qobject_cast<TRelationListDlg *>(w))
            dlg->OnSelect();
    }});
    const bool shown = p.OpenTopLevel(top);
    support::DisarmModals();
    ASSERT_TRUE(shown);
}

// The texts of the next popup menu that opens, which is then closed.
QStringList menuTexts;
void WhenPopupRead() {
    menuTexts.clear();
    journey::WhenPopup([](QMenu *menu) {
        for (QAction *a : menu->actions())
            menuTexts << a->text();
        menu->close();
    });
}

QString Language() {
    return QString::number(ViewerOption("UL"));
}

QString Dict(const QString &code) {
    return GetDictText(code, Language().toInt());
}

// ---- the redline object's assembly link

QString AssemblyWithARedlineLink(Program &) {
    return Key(Program::Query(QStringLiteral(
        "SELECT S.FACTNO, S.ASSY_NO FROM %SSSEDRAW S WHERE S.RED IS NOT NULL AND (SELECT COUNT(*) FROM "
        "%SSSEDRAW T "
        "WHERE T.FACTNO = S.FACTNO AND T.ASSY_NO = S.ASSY_NO) = 1 ORDER BY S.FACTNO, S.ASSY_NO")));
}

// A point of the object's box where no hotspot answers a click.
QPoint ClearPointOf(TDrawViewWnd *v, const RedlineObject &o) {
    for (int y = o.minY; y <= o.maxY; y += 4)
        for (int x = o.minX; x <= o.maxX; x += 4) {
            const QPoint c = v->DrawingToClient(x, y);
            if (v->rect().contains(c) && v->HitTestHotspot(c.x(), c.y()) == 0)
                return c;
        }
    return {-1, -1};
}

const Step ClickTheAssemblyLink = {
    0, {}, [](Program &p) {
        TDrawViewWnd *v = p.View();
        const RedlineObject *link = nullptr;
        for (const RedlineObject &o : v->RedlineObjects())
            if (o.linkType == 2)
                link = &o;
        ASSERT_NE(link, nullptr) << "the page has no assembly link";
        const QString target = link->linkText.section(kTab, 0, 1);
        const QPoint at = ClearPointOf(v, *link);
        ASSERT_GE(at.x(), 0);
        WhenPopupRead();
        Click(v, at);
        Program::Settle(50);
        ASSERT_EQ(menuTexts.size(), 1) << "no link menu";
        const CatalogueRows r =
            Program::Query(QStringLiteral("SELECT DESCR, SPEC FROM %SSSE WHERE FACTNO = ? AND "
                                          "ASSY_NO = ?"),
                           {target.section(kTab, 0, 0), target.section(kTab, 1, 1)});
        ASSERT_FALSE(r.rows.empty());
        const QString descr = Dict(r.rows[0].value(0).toString());
        const QString spec = Dict(r.rows[0].value(1).toString());
        ASSERT_FALSE(descr.isEmpty());
        EXPECT_TRUE(menuTexts[0].endsWith(descr + QLatin1Char(' ') + spec)) << menuTexts[0].toStdString();
        EXPECT_FALSE(menuTexts[0].contains(r.rows[0].value(0).toString()))
            << "a dictionary code: " << menuTexts[0].toStdString();
    }};

// ---- sets whose member is missing

// An assembly with a line of a set whose first member the catalogue lacks: a kit line (ITEM_SET "01"), or
// a plain line of the set part, whose balloon names the member by its set codes ("@01").
QString AssemblyWithAMissingSetMember(bool kitLine) {
    return Key(Program::Query(
        QStringLiteral(
            "SELECT L.FACTNO, L.ASSY_NO FROM %SPCSSSE L JOIN %SSETS S ON S.FACTNO = L.FACTNOCHIL AND "
            "S.PCS_NO = L.PCS_NO AND S.ITEM_SET = '01' WHERE NOT EXISTS (SELECT 1 FROM %SPCS P WHERE "
            "P.FACTNO = S.FCHIL AND P.PCS_NO = S.PCS_LINK) AND L.POS_NO = '' AND L.ITEM_SET ") +
        (kitLine ? QStringLiteral("= '01'") : QStringLiteral("= ''")) +
        QStringLiteral(" ORDER BY L.FACTNO, L.ASSY_NO")));
}

// The first menu line of the balloon of `item` (with or without its set codes), on whichever page of the
// assembly shows it.
QString MenuLineOnPage(TDrawViewWnd *v, const QString &item, bool withCodes);
QString MenuLineOf(Program &p, const QString &item, bool withCodes) {
    TDrawViewWnd *v = p.View();
    for (int back = 0; back < 4 && p.Frame()->UpdateCommand(16058).Enabled; ++back)
        p.Command(16058); // Previous Drawing, to the first page
    for (int page = 0; page < 4; ++page) {
        if (const QString line = MenuLineOnPage(v, item, withCodes); !line.isEmpty())
            return line;
        if (!p.Frame()->UpdateCommand(16055).Enabled)
            break;
        p.Command(16055); // Next Drawing
    }
    return {};
}
QString MenuLineOnPage(TDrawViewWnd *v, const QString &item, bool withCodes) {
    for (int i = 1; i <= int(v->Hotspots().size()); ++i) {
        const Hotspot &h = v->Hotspots()[size_t(i - 1)];
        if (h.kind == 0 || h.key.trimmed() != item.trimmed() || h.hasExtra != withCodes)
            continue;
        QPoint centre;
        if (!journey::HotspotCentre(*v, i, &centre))
            continue;
        WhenPopupRead();
        Click(v, centre);
        Program::Settle(50);
        return menuTexts.value(0);
    }
    return {};
}

const Step ReadTheSetMenus = {
    0, {}, [](Program &p) {
        TDrawViewWnd *v = p.View();
        const QString assembly = Number(v->CurrentItemKey);
        // The rows of the page's sets whose member is missing: item, set codes, the SETS row's codes.
        const CatalogueRows r = Program::Query(
            QStringLiteral(
                "SELECT L.ITEM_NO, L.ITEM_SET, S.DESCR, S.SPEC FROM %SPCSSSE L JOIN %SSETS S ON "
                "S.FACTNO = L.FACTNOCHIL AND S.PCS_NO = L.PCS_NO AND S.ITEM_SET = '01' WHERE L.FACTNO "
                "= ? AND L.ASSY_NO = ? AND NOT EXISTS (SELECT 1 FROM %SPCS P WHERE P.FACTNO = S.FCHIL "
                "AND P.PCS_NO = S.PCS_LINK) ORDER BY L.ITEM_NO"),
            {assembly.section(kTab, 0, 0), assembly.section(kTab, 1, 1)});
        int read = 0;
        for (const QVariantList &row : r.rows) {
            const QString item = row.value(0).toString();
            const bool kitLine = !row.value(1).toString().isEmpty();
            const QString expected =
                Dict(row.value(2).toString()) + QLatin1Char(' ') + Dict(row.value(3).toString());
            // A kit line names its member by the line; a plain set line by the balloon's "@" codes.
            const QString line = MenuLineOf(p, item, !kitLine);
            if (line.isEmpty() && !kitLine)
                continue; // a balloon without the codes
            ++read;
            EXPECT_TRUE(line.contains(expected))
                << item.toStdString() << (kitLine ? " (kit line): " : " (@): ") << line.toStdString() << " / "
                << expected.toStdString();
            EXPECT_FALSE(line.contains(row.value(2).toString()))
                << "a dictionary code: " << line.toStdString();
        }
        EXPECT_GE(read, 1) << "no line of a set whose member is missing";
    }};

// ---- the keyboard

// The assemblies of one stored raster page each, in key order.
CatalogueRows RasterPages() {
    return Program::Query(QStringLiteral(
        "SELECT S.FACTNO, S.ASSY_NO FROM %SSSEDRAW S, %SDRAWING D WHERE D.FACTNO = S.FACTNOCHIL AND "
        "D.DRAW_NO = S.DRAW_NO AND D.ISDIR = 'F' AND D.DRAWBLOB IS NOT NULL AND (SELECT COUNT(*) FROM "
        "%SSSEDRAW T WHERE T.FACTNO = S.FACTNO AND T.ASSY_NO = S.ASSY_NO) = 1 ORDER BY S.FACTNO, "
        "S.ASSY_NO"));
}

QString OneRasterPage(Program &) {
    return Key(RasterPages());
}

// With Annotations > Add armed: a click at the centre of the page, and the note it added (null if none).
const AnnotationRecord *AddNoteAtPageCentre(TDrawViewWnd *v) {
    const std::size_t before = v->Annotations().size();
    Click(v, v->DrawingExtentRect.intersected(v->rect()).center());
    Program::Settle(20);
    return v->Annotations().size() == before + 1 ? &v->Annotations().back() : nullptr;
}

const QString kNote = QStringLiteral("AB");

// Types A, Tab, B in the note's text and takes it.
const Answer TypeWithATab = [](QWidget *w) {
    auto *dlg = qobject_cast<TAnnotationTextDlg *>(w);
    ASSERT_NE(dlg, nullptr) << "not the annotation dialog: " << w->metaObject()->className();
    auto *edit = FindControl<QPlainTextEdit>(dlg, TAnnotationTextDlg::kEditId);
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    PressKey(edit, Qt::Key_A, QStringLiteral("A"));
    PressKey(edit, Qt::Key_Tab, QStringLiteral("\t"));
    EXPECT_FALSE(edit->toPlainText().contains(QLatin1Char('\t'))) << "Tab was typed into the note";
    edit->setPlainText(edit->toPlainText() + QStringLiteral("B"));
    dlg->accept();
};

const QString kFirstLine = QStringLiteral("AB");
const QString kWideLine = QString(40, QLatin1Char('W'));

// Types two lines, Ctrl+Enter between them, and takes the note with Enter.
const Answer TypeTwoLines = [](QWidget *w) {
    auto *dlg = qobject_cast<TAnnotationTextDlg *>(w);
    ASSERT_NE(dlg, nullptr) << "not the annotation dialog: " << w->metaObject()->className();
    auto *edit = FindControl<QPlainTextEdit>(dlg, TAnnotationTextDlg::kEditId);
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    auto type = [edit](const QString &text) {
        for (const QChar c : text)
            PressKey(edit, c.unicode(), QString(c));
    };
    type(kFirstLine);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::ControlModifier, QStringLiteral("\r"));
    QApplication::sendEvent(edit, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::ControlModifier, QStringLiteral("\r"));
    QApplication::sendEvent(edit, &release);
    type(kWideLine);
    PressKey(edit, Qt::Key_Return, QStringLiteral("\r"));
    if (dlg->isVisible())
        dlg->reject(); // Enter did not take it: the step then sees no note
};

// ---- the page chooser

QString AssemblyOfThreePages() {
    return Key(Program::Query(QStringLiteral("SELECT FACTNO, ASSY_NO FROM %SSSEDRAW GROUP BY FACTNO, ASSY_NO "
                                             "HAVING COUNT(DISTINCT ITEM_NO) = 3 ORDER BY FACTNO, ASSY_NO")));
}

QString captionWhileChoosing, keyWhileChoosing;

// ---- a page of each kind in a viewer that shrinks

// The assemblies of one page drawn from a file with this extension, in key order.
QString OnePageOfKind(const QString &extension) {
    const QString name = CatalogueSession.SchemaPrefix.isEmpty()
                             ? QStringLiteral("CAST(D.LONGDIR AS TEXT)")
                             : QStringLiteral("convert_from(D.LONGDIR, 'LATIN1')");
    return Key(Program::Query(
        QStringLiteral(
            "SELECT S.FACTNO, S.ASSY_NO FROM %SSSEDRAW S, %SDRAWING D WHERE D.FACTNO = S.FACTNOCHIL "
            "AND D.DRAW_NO = S.DRAW_NO AND %1 LIKE '%.%2' AND (SELECT COUNT(*) FROM %SSSEDRAW T "
            "WHERE T.FACTNO = S.FACTNO AND T.ASSY_NO = S.ASSY_NO) = 1 ORDER BY S.FACTNO, S.ASSY_NO")
            .arg(name, extension)));
}

// A colour picture (wider and higher than the small viewer, inside the large one) over every TIFF page's
// file of the copy: those pages are colour rasters, told by their first bytes.
std::string ColourTiffPages(const QString &folder, const QString &) {
    QImage picture(1100, 760, QImage::Format_RGB32);
    picture.fill(QColor(250, 245, 220));
    QPainter painter(&picture);
    painter.fillRect(40, 40, 1020, 680, QColor(30, 90, 160));
    painter.fillRect(1000, 700, 100, 60, QColor(200, 30, 30)); // the corner that a cut loses first
    painter.end();
    int written = 0;
    for (const QFileInfo &f :
         QDir(folder + QStringLiteral("/DRAWINGS")).entryInfoList({QStringLiteral("*.TIF")}))
        written += picture.save(f.filePath(), "PNG") ? 1 : 0;
    return written > 0 ? std::string() : std::string("no TIFF page to replace");
}

// Where the page lies in the view, whole (a raster's level, not the part the window shows).
QRect PageOnScreen(TDrawViewWnd *v) {
    v->repaint();
    if (v->DrawingType == DrawingOwnRaster || v->DrawingType == DrawingImageRaster)
        return QRect(v->Zoom.LevelOrigin(), QSize(v->Zoom.Current().width, v->Zoom.Current().height));
    return v->DrawingExtentRect;
}

// View > Drawing Only; the page loaded in a large viewer; the viewer shrinks: the page is fitted whole
// into it; grown again, the page is larger and whole again.
Journey
ShrunkenViewerKeepsThePageWhole(const char *name, const QString &extension, int drawingType,
                                std::function<std::string(const QString &, const QString &)> change = {}) {
    Journey j{name, [extension](Program &) { return OnePageOfKind(extension); }, {}, {}, {}};
    j.change = std::move(change);
    j.steps = {{16075, {}, [drawingType](Program &p) {
                    TDrawViewFrame *f = p.Frame();
                    TDrawViewWnd *v = p.View();
                    const QString key = Number(v->CurrentItemKey);
                    f->resize(1800, 1300);
                    Program::Settle(50);
                    // Loaded again at the large size: another page first, then this one.
                    const QString other = Key(journey::OneDrawingAssemblies()) == key
                                              ? Key(journey::OneDrawingAssemblies(), 1)
                                              : Key(journey::OneDrawingAssemblies());
                    ASSERT_TRUE(p.OpenItem(other));
                    ASSERT_TRUE(p.OpenItem(key));
                    ASSERT_EQ(v->DrawingType, drawingType);
                    ASSERT_TRUE(v->DrawingLoaded);
                    const QRect large = PageOnScreen(v);
                    ASSERT_TRUE(v->rect().adjusted(-1, -1, 1, 1).contains(large))
                        << "cut in the large viewer";

                    f->resize(640, 480);
                    Program::Settle(50);
                    const QRect small = PageOnScreen(v);
                    const QRect window = v->rect().adjusted(-1, -1, 1, 1);
                    EXPECT_TRUE(window.contains(small))
                        << "the page is cut: it lies at " << small.x() << "," << small.y() << " "
                        << small.width() << "x" << small.height() << " in " << v->width() << "x"
                        << v->height();
                    EXPECT_TRUE(small.width() > v->width() / 3 || small.height() > v->height() / 3)
                        << "the page is not shown";

                    f->resize(1800, 1300);
                    Program::Settle(50);
                    const QRect grown = PageOnScreen(v);
                    EXPECT_TRUE(v->rect().adjusted(-1, -1, 1, 1).contains(grown));
                    EXPECT_GT(grown.width(), small.width()) << "the grown viewer keeps the page small";
                }}};
    return j;
}

// ---- a drag on a zoomed DXF page

// The assemblies with a DXF page, in key order.
CatalogueRows AssembliesWithADxfPage() {
    const QString name = CatalogueSession.SchemaPrefix.isEmpty()
                             ? QStringLiteral("CAST(D.LONGDIR AS TEXT)")
                             : QStringLiteral("convert_from(D.LONGDIR, 'LATIN1')");
    return Program::Query(
        QStringLiteral("SELECT DISTINCT S.FACTNO, S.ASSY_NO FROM %SSSEDRAW S, %SDRAWING D "
                       "WHERE D.FACTNO = S.FACTNOCHIL AND D.DRAW_NO = S.DRAW_NO AND %1 LIKE "
                       "'%.DXF' ORDER BY S.FACTNO, S.ASSY_NO")
            .arg(name));
}

void MouseAt(QWidget *w, QEvent::Type type, QPoint at, Qt::MouseButtons held) {
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)),
                  type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Every DXF page, zoomed in once and then twice by the toolbar's Zoom in, is dragged by the left button: the
// drawing's point under the cursor at the press is under it at the release.
void DragEveryDxfPage(Program &p) {
    const CatalogueRows assemblies = AssembliesWithADxfPage();
    ASSERT_FALSE(Key(assemblies).isEmpty()) << "the catalogue has no DXF page";
    int pages = 0;
    for (int a = 0; !Key(assemblies, a).isEmpty(); ++a) {
        const QString key = Key(assemblies, a);
        SCOPED_TRACE(key.toStdString());
        // Its first revision and its first page; Next Drawing then reaches the DXF page.
        const Answer first = [](QWidget *w) {
            if (auto *dlg = qobject_cast<TRelationListDlg *>(w))
                dlg->OnSelect();
            else if (qobject_cast<TRevisionsDlg *>(w))
                static_cast<QDialog *>(w)->accept();
        };
        journey::WhenDialogs({first, first});
        ASSERT_TRUE(p.OpenItem(key));
        support::DisarmModals();
        TDrawViewWnd *v = p.View();
        for (int step = 0; step < 3 && v->DrawingType != DrawingVector; ++step)
            ASSERT_TRUE(p.Command(16055));
        ASSERT_EQ(v->DrawingType, DrawingVector) << "no DXF page reached";
        ASSERT_TRUE(v->DrawingLoaded);
        ++pages;
        for (int zoom = 1; zoom <= 2; ++zoom) {
            QAction *zoomIn = nullptr;
            for (QToolBar *bar : p.Frame()->findChildren<QToolBar *>())
                for (QAction *tool : bar->actions())
                    if (!zoomIn && tool->data().toInt() == 16255)
                        zoomIn = tool;
            ASSERT_NE(zoomIn, nullptr) << "no Zoom in on the toolbar";
            ASSERT_TRUE(zoomIn->isEnabled());
            zoomIn->trigger();
            Program::Settle(20);
            v->repaint();
            // A drag of a quarter of the pane (150 px and more on the second zoom), across its centre.
            const QPoint d(std::min(60 * zoom + 30 * (zoom - 1), v->width() / 3),
                           std::min(40 * zoom, v->height() / 3));
            // Pressed where no balloon answers the click.
            QPoint from = QPoint(v->width() / 2, v->height() / 2) - d / 2;
            for (int tries = 0; tries < 40 && v->HitTestHotspot(from.x(), from.y()) != 0; ++tries)
                from += QPoint(tries % 2 ? 7 : -5, 3);
            ASSERT_EQ(v->HitTestHotspot(from.x(), from.y()), 0);
            const QPoint to = from + d;
            const QPoint held = v->ClientToDrawing(from.x(), from.y());
            const QPoint before = v->DrawingToClient(held.x(), held.y());
            MouseAt(v, QEvent::MouseButtonPress, from, Qt::LeftButton);
            for (int i = 1; i <= 6; ++i)
                MouseAt(v, QEvent::MouseMove, from + d * i / 6, Qt::LeftButton);
            EXPECT_TRUE(v->PanActive) << "the drag did not start a pan at zoom " << zoom;
            MouseAt(v, QEvent::MouseButtonRelease, to, Qt::NoButton);
            Program::Settle(10);
            EXPECT_FALSE(v->PanActive);
            const QPoint after = v->DrawingToClient(held.x(), held.y());
            const QPoint moved = after - before;
            EXPECT_LE((moved - d).manhattanLength(), 4)
                << "zoom " << zoom << ": a drag of " << d.x() << "," << d.y() << " moved the page "
                << moved.x() << "," << moved.y();
        }
    }
    EXPECT_GT(pages, 0);
}

// ---- the redline objects of the page shown

// An assembly of three pages whose last page alone carries redline objects.
QString RedlineOnTheLastOfThreePages(Program &) {
    return Key(Program::Query(QStringLiteral(
        "SELECT FACTNO, ASSY_NO FROM %SSSEDRAW GROUP BY FACTNO, ASSY_NO HAVING COUNT(DISTINCT ITEM_NO) = 3 "
        "AND "
        "COUNT(RED) = 1 AND MAX(CASE WHEN RED IS NOT NULL THEN ITEM_NO END) = MAX(ITEM_NO) ORDER BY FACTNO, "
        "ASSY_NO")));
}

const Answer TheFirstPage = [](QWidget *w) {
    if (auto *dlg = qobject_cast<TRelationListDlg *>(w))
        dlg->OnSelect(); // the list opens on the first page
};

const std::vector<Journey> &Table() {
    static const std::vector<Journey> table = {
        {"ARedlineAssemblyLinkIsNamedInWords", AssemblyWithARedlineLink, {}, {ClickTheAssemblyLink}, {}},

        {"ASetWithAMissingMemberIsNamedByItsSetsRow",
         [](Program &) { return AssemblyWithAMissingSetMember(true); },
         {},
         {ReadTheSetMenus},
         {},
         false,
         {[](QWidget *w) {
             if (auto *dlg = qobject_cast<TRelationListDlg *>(w))
                 dlg->OnSelect();
         }}},
        {"ABalloonOfASetWithAMissingMemberIsNamedByItsSetsRow",
         [](Program &) { return AssemblyWithAMissingSetMember(false); },
         {},
         {ReadTheSetMenus},
         {},
         false},

        // Annotations > Add still armed; Ctrl+Search lists the top levels and Select is clicked where the
        // drawing lies below the dialog. The platform hands the view that click once more (press and
        // release with their time stamps) after the list closed: no note is placed on the machine shown.
        {"AClickOnAnotherWindowsButtonPlacesNoNote",
         {},
         {},
         {{0, {}, ShowFirstTopLevel},
          {16003, {}, {}},
          {0,
           {},
           [](Program &p) {
               TDrawViewWnd *v = p.View();
               const qsizetype notes = v->Annotations().size();
               static QPoint selectOnScreen;
               CtrlKeyDown = true;
               journey::WhenDialogs(
                   {[](QWidget *w) {
                        auto *select = FindControl<QPushButton>(w, TBrowseDlgBase::kSelectId);
                        ASSERT_NE(select, nullptr) << w->metaObject()->className();
                        selectOnScreen = select->mapToGlobal(select->rect().center());
                        QMouseEvent press(QEvent::MouseButtonPress, QPointF(select->rect().center()),
                                          QPointF(selectOnScreen), Qt::LeftButton, Qt::LeftButton,
                                          Qt::NoModifier);
                        press.setTimestamp(4711);
                        QApplication::sendEvent(select, &press);
                        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(select->rect().center()),
                                            QPointF(selectOnScreen), Qt::LeftButton, Qt::NoButton,
                                            Qt::NoModifier);
                        release.setTimestamp(4712);
                        QApplication::sendEvent(select, &release);
                    },
                    [](QWidget *w) { // a drawing choice of the machine shown
                        if (auto *dlg = qobject_cast<TRelationListDlg *>(w))
                            dlg->OnSelect();
                    }});
               ASSERT_TRUE(p.Command(16191));
               Program::Settle(50);
               support::DisarmModals();
               // The same click once more, where the view now lies under it.
               journey::WhenDialogs({[](QWidget *w) {
                   ADD_FAILURE() << "a note box opened: " << w->metaObject()->className();
                   if (auto *dlg = qobject_cast<QDialog *>(w))
                       dlg->reject();
               }});
               const QPoint at = v->mapFromGlobal(selectOnScreen);
               QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(selectOnScreen),
                                 Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
               press.setTimestamp(4711);
               QApplication::sendEvent(v, &press);
               QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), QPointF(selectOnScreen),
                                   Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
               release.setTimestamp(4712);
               QApplication::sendEvent(v, &release);
               Program::Settle(50);
               support::DisarmModals();
               EXPECT_EQ(v->Annotations().size(), notes) << "a note was placed";
               // A click of the user's own on the page still places one.
               journey::WhenDialogs({[](QWidget *w) {
                   auto *dlg = qobject_cast<TAnnotationTextDlg *>(w);
                   ASSERT_NE(dlg, nullptr) << w->metaObject()->className();
                   FindControl<QPlainTextEdit>(dlg, TAnnotationTextDlg::kEditId)->setPlainText(kNote);
                   dlg->accept();
               }});
               const QRect page = v->DrawingExtentRect.intersected(v->rect());
               Click(v, page.center());
               Program::Settle(20);
               EXPECT_EQ(v->Annotations().size(), notes + 1);
               PressKey(v, Qt::Key_Escape);
           }}},
         {}},

        // Annotations > Add, a click on the page, A Tab B typed: the note holds no tab.
        {"TabInANoteMovesOnAndStoresNoTab",
         OneRasterPage,
         {},
         {{16003, {}, {}},
          {0,
           {TypeWithATab},
           [](Program &p) {
               TDrawViewWnd *v = p.View();
               const AnnotationRecord *note = AddNoteAtPageCentre(v);
               ASSERT_NE(note, nullptr) << "no note added";
               const QString text = QString::fromLatin1(note->text);
               EXPECT_FALSE(text.contains(QLatin1Char('\t'))) << text.toStdString();
               EXPECT_TRUE(text.endsWith(kNote)) << text.toStdString();
               PressKey(v, Qt::Key_Escape);
           }}},
         {}},

        // Annotations > Add, a click on the page, two lines typed: the note keeps both, and its box is as
        // wide as its widest line in the font the note is drawn in (so that no line wraps on the page).
        {"ANoteOfTwoLinesIsAsWideAsItsWidestLineAsDrawn",
         OneRasterPage,
         {},
         {{16003, {}, {}},
          {0,
           {TypeTwoLines},
           [](Program &p) {
               TDrawViewWnd *v = p.View();
               const AnnotationRecord *note = AddNoteAtPageCentre(v);
               ASSERT_NE(note, nullptr) << "no note added";
               const QString text = QString::fromLatin1(note->text);
               EXPECT_TRUE(text.endsWith("\r\n" + kFirstLine + "\r\n" + kWideLine)) << text.toStdString();
               EXPECT_EQ(note->width, QFontMetrics(AnnotationFont()).horizontalAdvance(kWideLine));
               PressKey(v, Qt::Key_Escape);
           }}},
         {}},

        // Annotations > Add, a click just inside the page's right edge, a note wider than the room left
        // there: the note is drawn whole inside the page's frame, and a click on it still finds it.
        {"ANoteNearThePagesRightEdgeStaysInsideItsFrame",
         OneRasterPage,
         {},
         {{16003, {}, {}},
          {0,
           {TypeWithATab},
           [](Program &p) {
               TDrawViewWnd *v = p.View();
               const QRect page = v->DrawingExtentRect.intersected(v->rect());
               ASSERT_GT(page.width(), 60);
               const std::size_t before = v->Annotations().size();
               Click(v, QPoint(page.right() - 6, page.center().y()));
               Program::Settle(50);
               ASSERT_EQ(v->Annotations().size(), before + 1) << "no note added";
               PressKey(v, Qt::Key_Escape);
               const QImage shown = v->grab().toImage();
               const QRect frame = v->DrawingExtentRect.adjusted(-1, -1, 1, 1);
               int outside = 0, inside = 0;
               for (int y = 0; y < shown.height(); ++y)
                   for (int x = 0; x < shown.width(); ++x)
                       if (shown.pixelColor(x, y) == QColor(255, 0, 0))
                           ++(frame.contains(x, y, true) ? inside : outside);
               EXPECT_GT(inside, 0) << "the note is not drawn";
               EXPECT_EQ(outside, 0) << "the note runs past the page's frame";
               EXPECT_EQ(v->HitTestAnnotation(page.right() - 12, page.center().y() + 2), int(before) + 1)
                   << "the note drawn is not where a click finds it";
           }}},
         {}},

        // View > Thumbnail, then Escape in the thumbnail closes it.
        {"EscapeClosesTheThumbnail",
         OneRasterPage,
         {},
         {{33061,
           {},
           [](Program &p) {
               TDrawViewWnd *v = p.View();
               ASSERT_TRUE(v->ThumbnailDlg) << "no thumbnail";
               PressKey(v->ThumbnailDlg, Qt::Key_Escape);
               Program::Settle(20);
               EXPECT_TRUE(!v->ThumbnailDlg || !v->ThumbnailDlg->isVisible());
               EXPECT_EQ(v->ThumbnailOpen, 0);
           }}},
         {}},

        // Drawing/Text opens the memo editor; Escape closes it (nothing was typed: no question).
        {"EscapeClosesTheMemoWindow",
         [](Program &) {
             return Key(Program::Query(QStringLiteral(
                 "SELECT P.FACTNO, P.PCS_NO FROM %SPCS P WHERE P.ISASSY = 'T' AND P.ISTEXT0 = 'T' AND "
                 "(SELECT "
                 "COUNT(*) FROM %SSSEDRAW D WHERE D.FACTNO = P.FACTNO AND D.ASSY_NO = P.PCS_NO) = 1 ORDER BY "
                 "P.FACTNO, P.PCS_NO")));
         },
         {},
         {{16067,
           {},
           [](Program &) {
               ASSERT_TRUE(TextEditorOpen && TextEditorFrame) << "no editor";
               QPointer<CPelTextFrame> frame = TextEditorFrame.data();
               PressKey(frame->View(), Qt::Key_Escape);
               Program::Settle(50);
               EXPECT_TRUE(!frame || !frame->isVisible()) << "the memo window stays";
               EXPECT_FALSE(TextEditorOpen);
           }}},
         {}},

        // View > Drawing Only in a large viewer shows the next raster page at its full size; when the
        // viewer shrinks the page is fitted: its painted rectangle (not the part of it the window shows)
        // and its rightmost balloon stay inside. Grown again, the viewer shows the page at its full size.
        {"AShrunkenViewerFitsTheRasterPage",
         OneRasterPage,
         {},
         {{16075,
           {},
           [](Program &p) {
               TDrawViewFrame *f = p.Frame();
               TDrawViewWnd *v = p.View();
               const auto pageRect = [v] {
                   const RasterLevel &l = v->Zoom.Current();
                   return QRect(v->Zoom.LevelOrigin(), QSize(l.width, l.height));
               };
               const auto fullSize = [v] { return QSize(v->Zoom.Levels[2].width, v->Zoom.Levels[2].height); };
               // The next raster page, shown once the viewer is large.
               f->resize(1800, 1300);
               Program::Settle(50);
               const QString next = Key(RasterPages(), 1);
               ASSERT_FALSE(next.isEmpty());
               ASSERT_TRUE(p.OpenItem(next));
               v->repaint();
               ASSERT_EQ(v->DrawingType, DrawingOwnRaster);
               ASSERT_EQ(pageRect().size(), fullSize())
                   << "the large viewer does not show the page at its full size";
               ASSERT_TRUE(v->rect().contains(pageRect())) << "the page does not fit the large viewer";
               // The balloon nearest the right edge, in drawing units.
               QPoint balloon(-1, -1);
               for (const Hotspot &h : v->Hotspots()) {
                   const std::vector<QPoint> shape = h.ShapePoints();
                   if (shape.empty())
                       continue;
                   QRect box(shape.front(), shape.front());
                   for (const QPoint &q : shape)
                       box |= QRect(q, q);
                   if (box.center().x() > balloon.x())
                       balloon = box.center();
               }
               ASSERT_GE(balloon.x(), 0) << "the page has no balloons";

               f->resize(640, 480);
               Program::Settle(50);
               v->repaint();
               ASSERT_LT(v->width(), fullSize().width()) << "the small viewer is not narrower than the page";
               const QRect page = pageRect();
               EXPECT_LE(page.right(), v->rect().right()) << "the page is cut at the right";
               EXPECT_LE(page.bottom(), v->rect().bottom()) << "the page is cut at the bottom";
               EXPECT_GE(page.left(), 0);
               EXPECT_GE(page.top(), 0);
               EXPECT_GT(page.width(), v->width() / 3) << "the page is not shown";
               const QPoint at = v->DrawingToClient(balloon.x(), balloon.y());
               EXPECT_TRUE(v->rect().contains(at))
                   << "the rightmost balloon is off-screen at " << at.x() << "," << at.y() << " in "
                   << v->width() << "x" << v->height();

               f->resize(1800, 1300);
               Program::Settle(50);
               v->repaint();
               EXPECT_EQ(pageRect().size(), fullSize()) << "the grown viewer keeps the page small";
               EXPECT_TRUE(v->rect().contains(pageRect()));
           }}},
         {}},

        // Redline off, the first of three pages shown (the page rules have read every page for the toolbar),
        // then Drawing > Redline On: the objects shown are the first page's (none), not the last page's;
        // on the last page, Redline On shows its own.
        {"RedlineOnShowsThePageShown",
         RedlineOnTheLastOfThreePages,
         {},
         {{0,
           {},
           [](Program &p) {
               TDrawViewWnd *v = p.View();
               ASSERT_EQ(v->CurrentPage, 1);
               if (DrawOptions().Get(DrawOption::RO)) {
                   ASSERT_TRUE(p.Command(16170)); // Redline off
               }
               ASSERT_EQ(DrawOptions().Get(DrawOption::RO), 0);
               ASSERT_TRUE(p.Frame()->UpdateCommand(16055).Enabled) << "Next Drawing is not offered";
           }},
          {16170,
           {},
           [](Program &p) {
               TDrawViewWnd *v = p.View();
               EXPECT_EQ(DrawOptions().Get(DrawOption::RO), 1);
               EXPECT_TRUE(v->RedlineObjects().empty())
                   << v->RedlineObjects().size() << " redline objects of another page on page 1";
               EXPECT_FALSE(v->RedlineListExists);
           }},
          {16055, {}, {}},
          {16055,
           {},
           [](Program &p) {
               TDrawViewWnd *v = p.View();
               ASSERT_EQ(v->CurrentPage, 3);
               EXPECT_FALSE(v->RedlineObjects().empty()) << "the last page shows no redline objects";
           }}},
         {},
         false,
         {TheFirstPage}},

        ShrunkenViewerKeepsThePageWhole("AShrunkenViewerFitsTheColourRasterPage", QStringLiteral("TIF"),
                                        DrawingImageRaster, ColourTiffPages),
        ShrunkenViewerKeepsThePageWhole("AShrunkenViewerFitsTheMetafilePage", QStringLiteral("WMF"),
                                        DrawingMetafile),
        ShrunkenViewerKeepsThePageWhole("AShrunkenViewerFitsTheDxfPage", QStringLiteral("DXF"),
                                        DrawingVector),
        ShrunkenViewerKeepsThePageWhole("AShrunkenViewerFitsTheDgnPage", QStringLiteral("DGN"), DrawingDgn),

        {"ADragMovesEveryZoomedDxfPageWithTheCursor",
         [](Program &) { return Key(journey::OneDrawingAssemblies()); },
         {},
         {{0, {}, DragEveryDxfPage}},
         {}},

        // An outside request for an assembly of three pages: while its page is chosen, the caption still
        // names the assembly shown.
        {"WhileThePageIsChosenTheCaptionNamesTheShownAssembly",
         OneRasterPage,
         {},
         {{0,
           {},
           [](Program &p) {
               const QString shown = Number(p.View()->CurrentItemKey);
               const QString next = AssemblyOfThreePages();
               ASSERT_FALSE(next.isEmpty());
               const QString captionBefore = p.Frame()->windowTitle();
               journey::WhenDialogs({[&p](QWidget *w) {
                   captionWhileChoosing = p.Frame()->windowTitle();
                   auto *dlg = qobject_cast<TRelationListDlg *>(w);
                   ASSERT_NE(dlg, nullptr) << w->metaObject()->className();
                   dlg->OnSelect();
               }});
               p.Request(QStringLiteral("1") + QString(next).replace(kTab, QLatin1Char(',')));
               Program::Settle(50);
               EXPECT_EQ(captionWhileChoosing, captionBefore)
                   << "the caption changed before the page was chosen";
               EXPECT_EQ(Number(p.View()->CurrentItemKey), next);
               EXPECT_NE(p.Frame()->windowTitle(), captionBefore);
               EXPECT_NE(shown, next);
           }}},
         {}},
    };
    return table;
}

PELMORA_JOURNEY_SUITE(DrawingRoutesJourney, Table());

// Enter on a node of the tree shows it, as the pane's Select does.
class TreeEnter : public ::testing::TestWithParam<support::Backend> {};

TEST_P(TreeEnter, ShowsTheNode) {
    const Journey row = {"EnterOnATreeNodeShowsIt",
                         {},
                         {},
                         {{0,
                           {},
                           [](Program &p) {
                               ASSERT_NO_FATAL_FAILURE(ShowFirstTopLevel(p));
                               auto *tree =
                                   p.Frame() ? qobject_cast<TTreeView *>(p.Frame()->GetTreePane()) : nullptr;
                               ASSERT_NE(tree, nullptr);
                               QTreeWidgetItem *root = tree->Tree->topLevelItem(0);
                               ASSERT_NE(root, nullptr);
                               root->setExpanded(true);
                               ASSERT_GT(root->childCount(), 0);
                               QTreeWidgetItem *child = nullptr;
                               for (int c = 0; c < root->childCount() && !child; ++c)
                                   if (TTreeView::NodeOf(root->child(c)) > 0) // not a service-manual node
                                       child = root->child(c);
                               ASSERT_NE(child, nullptr);
                               const int n = TTreeView::NodeOf(child);
                               tree->Tree->setCurrentItem(child);
                               tree->Tree->setFocus();
                               journey::WhenDialogs({[](QWidget *w) {
                                   if (auto *dlg = qobject_cast<TRelationListDlg *>(w))
                                       dlg->OnSelect();
                               }});
                               PressKey(tree->Tree, Qt::Key_Return);
                               Program::Settle(50);
                               support::DisarmModals();
                               EXPECT_EQ(Number(p.View()->CurrentItemKey), Number(tree->NodeKeys.value(n)));
                           }}},
                         {}};
    journey::Run(row, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Backends, TreeEnter, support::BothBackends, support::BackendName);

} // namespace
