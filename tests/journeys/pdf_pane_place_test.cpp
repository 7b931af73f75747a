// Go to Topic opens the PDF pane beside the parts list in the stacked layout: the bar between the drawing
// and the list stays where the user dragged it. The service bar that comes with the pane resized the
// window's splitter, whose first resize on the screen laid the panes out again from their first sizes.
#include "tests/support/journey.h"

#include "shell/options_record.h"
#include "viewer/draw_view_frame.h"
#include "viewer/pdf_pane.h"

#include <QSplitter>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using journey::Journey;
using journey::PdfPane;
using journey::Program;

QSplitter *MainSplitter(Program &p) {
    return p.Frame()->findChild<QSplitter *>(QStringLiteral("MainSplitter"));
}

// The drawing's height as the user left it, and the room the splitter had then.
int dragged = 0, roomThen = 0;

const std::vector<Journey> &Table() {
    static const std::vector<Journey> table = {
        {"StackedGoToTopicKeepsTheDraggedBar",
         [](Program &p) {
             Options->SC = 1; // the list and the service pane below the drawing
             return journey::PdfManualAssembly(p);
         },
         {},
         {{0,
           {},
           [](Program &p) {
               QSplitter *split = MainSplitter(p);
               ASSERT_NE(split, nullptr);
               ASSERT_EQ(split->orientation(), Qt::Vertical) << "not the stacked layout";
               const int before = split->sizes().value(0);
               journey::DragSplitterBar(split, 1, -80);
               dragged = split->sizes().value(0);
               roomThen = split->sizes().value(0) + split->sizes().value(1);
               ASSERT_LT(dragged, before - 40) << "the bar did not move";
           }},
          {16196, {}, {}}}, // Go to Topic
         [](Program &p) {
             ASSERT_NE(PdfPane(p), nullptr) << "no PDF pane after Go to Topic";
             const QList<int> sizes = MainSplitter(p)->sizes();
             // The drawing keeps its height, less at most what the splitter lost to the service bar.
             const int lost = std::abs(roomThen - (sizes.value(0) + sizes.value(1)));
             EXPECT_LE(std::abs(sizes.value(0) - dragged), lost)
                 << "the drawing was " << dragged << " px high, now " << sizes.value(0);
         }},
    };
    return table;
}

PELMORA_JOURNEY_SUITE(PdfPanePlaceJourney, Table());

} // namespace
