// A resizable dialog is placed by its layouts or by its anchors, never both. Dialogs that did both moved
// every control a second time when resized in one step: maximised, the parents list ran past the window
// and its buttons left it. Every window opens with its frame, title bar included, on the screen (the memo
// editor opened with its title bar above it), and a list's column headings are whole at their default
// widths (the parents list showed "Item Nc").
#include "tests/support/journey.h"

#include "dialogs/annotations_list_dlg.h"
#include "dialogs/part_browse_dlg.h"
#include "dialogs/part_criteria.h"
#include "dialogs/part_selection_dlg.h"
#include "dialogs/recommended_parts_dlg.h"
#include "dialogs/relation_list_dlg.h"
#include "dialogs/table_browse_dlg.h"
#include "drawing/vector_dlgs.h"
#include "shopping/shopping_list_dlg.h"
#include "textedit/pel_text_frame.h"
#include "textedit/text_edit_request.h"
#include "util/widgets/control_id.h"
#include "util/widgets/grid.h"
#include "util/widgets/resizable_dlg.h"
#include "viewer/draw_view_frame.h"
#include "viewer/draw_view_wnd.h"

#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QScreen>
#include <QStyle>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using journey::Journey;
using journey::Key;
using journey::Program;

// The controls (widgets with a number) shown in the dialog, with their places in its coordinates.
QList<std::pair<QWidget *, QRect>> ShownControls(QWidget *dlg) {
    QList<std::pair<QWidget *, QRect>> out;
    for (QWidget *w : dlg->findChildren<QWidget *>())
        if (ControlId(w) != 0 && w->isVisibleTo(dlg) && !w->isWindow())
            out.append({w, QRect(w->mapTo(dlg, QPoint(0, 0)), w->size())});
    return out;
}

std::string Name(QWidget *w) {
    return std::to_string(ControlId(w)) + " (" + w->metaObject()->className() + ")";
}

// Every control lies inside the window and no two overlap, unless one holds the other.
void ExpectControlsInPlace(QWidget *dlg, const std::string &when) {
    SCOPED_TRACE(std::string(dlg->metaObject()->className()) + " " + when);
    const QRect window = dlg->rect();
    const auto controls = ShownControls(dlg);
    EXPECT_FALSE(controls.isEmpty());
    for (const auto &[w, r] : controls)
        EXPECT_TRUE(window.contains(r))
            << "control " << Name(w) << " at " << r.x() << "," << r.y() << " " << r.width() << "x"
            << r.height() << " leaves the window of " << window.width() << "x" << window.height();
    for (int i = 0; i < controls.size(); ++i)
        for (int j = i + 1; j < controls.size(); ++j) {
            QWidget *a = controls[i].first, *b = controls[j].first;
            if (a->isAncestorOf(b) || b->isAncestorOf(a))
                continue;
            EXPECT_FALSE(controls[i].second.intersects(controls[j].second))
                << "controls " << Name(a) << " and " << Name(b) << " overlap";
        }
}

// The window's frame lies in the usable area of its screen, or, for a window larger than that area, its
// title bar's corner does. Offscreen there is no frame and the window's inside is checked; under a window
// manager (ctest's window_manager rows) the frame is.
void ExpectFrameOnScreen(QWidget *window) {
    SCOPED_TRACE(window->metaObject()->className());
    ASSERT_TRUE(window->isVisible());
    const QScreen *screen = window->screen();
    ASSERT_NE(screen, nullptr);
    const QRect frame =
        window->windowHandle() ? window->windowHandle()->frameGeometry() : window->frameGeometry();
    const QRect area = screen->availableGeometry();
    const bool fits = frame.width() <= area.width() && frame.height() <= area.height();
    EXPECT_TRUE(fits ? area.contains(frame) : area.contains(frame.topLeft()))
        << "frame at " << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height()
        << " leaves the screen's " << area.width() << "x" << area.height() << " at " << area.x() << ","
        << area.y();
}

// Headings that the lists' defined default widths cannot hold, by window: Top Levels' 20-pixel quantity,
// the recommended parts' narrow columns, the shopping list's manufacturer and suggested quantity.
bool CutByItsWidth(const QWidget *window, const QString &heading) {
    static const QList<std::pair<const char *, QStringList>> cut = {
        {"TRelationListDlg", {QStringLiteral("Quantity")}},
        {"TRecommendedPartsDlg",
         {QStringLiteral("Selection"), QStringLiteral("Seq. No."), QStringLiteral("Manufacturer Code"),
          QStringLiteral("Quantity")}},
        {"TShoppingListDlg", {QStringLiteral("Manuf Code"), QStringLiteral("Suggested")}},
    };
    for (const auto &[name, headings] : cut)
        if (window->inherits(name) && headings.contains(heading))
            return true;
    return false;
}

// Every column heading of every list shown in the window is whole where it is drawn.
void ExpectHeadingsWhole(QWidget *window) {
    SCOPED_TRACE(window->metaObject()->className());
    for (QHeaderView *header : window->findChildren<QHeaderView *>()) {
        if (header->orientation() != Qt::Horizontal || !header->isVisibleTo(window) || !header->model())
            continue;
        const auto *grid = qobject_cast<TGridHeader *>(header);
        const int styleMargin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        for (int i = 0; i < header->count(); ++i) {
            const QString heading = header->model()->headerData(i, Qt::Horizontal).toString();
            if (header->isSectionHidden(i) || header->sectionSize(i) == 0 || heading.isEmpty() ||
                CutByItsWidth(window, heading))
                continue;
            const int room = grid ? grid->LabelRect(i).width() : header->sectionSize(i) - 2 * styleMargin;
            EXPECT_LE(header->fontMetrics().horizontalAdvance(heading), room)
                << "heading \"" << heading.toStdString() << "\" cut in its column of "
                << header->sectionSize(i) << " pixels";
        }
    }
}

// Resized in one step to its smallest and to the screen's size, and back.
void ResizeAndCheck(QWidget *dlg) {
    ASSERT_TRUE(dlg->isVisible());
    Program::Settle();
    const QSize screen = dlg->screen() ? dlg->screen()->availableGeometry().size() : QSize(1280, 1024);
    const std::pair<QSize, const char *> sizes[] = {{dlg->minimumSize(), "at its smallest"},
                                                    {screen, "at the screen's size"},
                                                    {dlg->minimumSize(), "back at its smallest"}};
    for (const auto &[size, when] : sizes) {
        dlg->resize(size);
        Program::Settle();
        ExpectControlsInPlace(dlg, when);
    }
}

// Every resizable dialog of the program, made as its command makes it.
struct Made {
    const char *name;
    std::function<std::unique_ptr<TResizableDlg>(Program &)> make;
};

const std::vector<Made> &EveryResizableDialog() {
    static QString key;
    static QStringList chosen;
    static PartCriteria criteria;
    static const std::vector<Made> made = {
        {"ParentAssemblies",
         [](Program &p) { return std::make_unique<TRelationListDlg>(p.View(), 0, &key); }},
        {"TopLevels", [](Program &p) { return std::make_unique<TRelationListDlg>(p.View(), 1, &key); }},
        {"ChildAssemblies", [](Program &p) { return std::make_unique<TRelationListDlg>(p.View(), 4, &key); }},
        {"RecommendedParts",
         [](Program &p) { return std::make_unique<TRecommendedPartsDlg>(&chosen, p.View()); }},
        {"PartBrowse", [](Program &p) { return std::make_unique<TPartBrowseDlg>(p.View(), 82, &key, 0); }},
        {"ManufacturerBrowse",
         [](Program &p) {
             return std::make_unique<TTableBrowseDlg>(p.View(), TTableBrowseDlg::kManufacturers, &key, 0);
         }},
        {"AnnotationList",
         [](Program &p) {
             return std::make_unique<TAnnotationListDlg>(p.View(), TAnnotationListDlg::kTemplateId,
                                                         p.View()->CurrentItemKey);
         }},
        {"PartsSelectionReport",
         [](Program &p) {
             criteria.UpdateFlags();
             return std::make_unique<TPartSelectionDlg>(p.View(), criteria);
         }},
        {"ShoppingList", [](Program &p) { return std::make_unique<TShoppingListDlg>(p.View()); }},
        {"Layers", [](Program &p) { return std::make_unique<TLayersDlg>(p.View(), nullptr); }},
    };
    return made;
}

class OneGeometry : public ::testing::TestWithParam<support::Backend> {};

TEST_P(OneGeometry, EveryResizableDialogKeepsItsControlsInsideAndApart) {
    SUPPORT_REQUIRE_BACKEND(GetParam());
    Program p(GetParam());
    ASSERT_TRUE(p.Ok()) << p.Why();
    ASSERT_TRUE(p.OpenItem(journey::OneDrawingAssemblyWithoutRevisions(p)));
    for (const Made &m : EveryResizableDialog()) {
        SCOPED_TRACE(m.name);
        std::unique_ptr<TResizableDlg> dlg = m.make(p);
        dlg->show();
        Program::Settle(300);
        ExpectFrameOnScreen(dlg.get());
        ExpectHeadingsWhole(dlg.get());
        ResizeAndCheck(dlg.get());
        dlg->hide();
    }
}

// The viewer and the memo editor (Drawing > Text) open with their frames on the screen.
TEST_P(OneGeometry, EveryWindowOpensWithItsFrameOnTheScreen) {
    SUPPORT_REQUIRE_BACKEND(GetParam());
    Program p(GetParam());
    ASSERT_TRUE(p.Ok()) << p.Why();
    ASSERT_TRUE(p.OpenItem(journey::OneDrawingAssemblyWithoutRevisions(p)));
    Program::Settle(300);
    ExpectFrameOnScreen(p.Frame());
    ASSERT_TRUE(p.Command(16067)) << "Drawing/Text refused";
    Program::Settle(300);
    ASSERT_TRUE(TextEditorOpen && TextEditorFrame) << "no editor";
    ExpectFrameOnScreen(TextEditorFrame);
    TextEditorFrame->close();
    Program::Settle();
}

INSTANTIATE_TEST_SUITE_P(Backends, OneGeometry, support::BothBackends, support::BackendName);

// Move > Parents, the list maximised in one step and back: its grid and buttons stay in the window.
const std::vector<Journey> &Table() {
    static const std::vector<Journey> table = {
        {"ParentsListResizedInOneStepKeepsItsControls",
         journey::SubAssemblyWithParents,
         {},
         {{16150,
           {[](QWidget *w) {
               auto *dlg = qobject_cast<TRelationListDlg *>(w);
               ASSERT_NE(dlg, nullptr) << "not the parents list: " << w->metaObject()->className();
               ResizeAndCheck(dlg);
               dlg->reject();
           }},
           {}}},
         {},
         true},
    };
    return table;
}

PELMORA_JOURNEY_SUITE(DialogGeometryJourney, Table());

} // namespace
