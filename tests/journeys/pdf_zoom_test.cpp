// The zoom list of the PDF page view from the keyboard: the arrow keys move through the list without
// applying anything, and Enter applies the entry reached and closes the list, as a click on it does.
#include "tests/support/journey.h"

#include "dialogs/zoom_dlgs.h"
#include "viewer/draw_view_frame.h"
#include "viewer/pdf_pane.h"

#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>

#include <gtest/gtest.h>

namespace {

using journey::Answer;
using journey::Journey;
using journey::Key;
using journey::PdfManualAssembly;
using journey::PdfPane;
using journey::Program;

// Both events go through sendEvent, which returns only after the target has handled them, so a
// caller can read the popup's state straight after a press.
void Press(QWidget *target, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

// Filled in by the journey's steps and read by its final check; the step after Go to Topic resets
// the last three, so that values from an earlier run cannot pass.
int zoomBefore = 0;
QString reached;
bool openAfterArrows = false, closedByEnter = false;

const Answer DownTwiceThenEnter = [](QWidget *w) {
    auto *popup = qobject_cast<ZoomListPopup *>(w);
    ASSERT_NE(popup, nullptr) << "not the zoom list: " << w->metaObject()->className();
    QListWidget *list = popup->List();
    Press(list, Qt::Key_Down);
    Press(list, Qt::Key_Down);
    // Read before Enter is pressed, since Enter is expected to close the list.
    openAfterArrows = popup->isVisible();
    // With no current entry this stays empty, and the final check's test for a percent sign fails.
    reached = list->currentItem() ? list->currentItem()->text() : QString();
    Press(list, Qt::Key_Return);
    closedByEnter = !popup->isVisible();
    // A list that ignored Enter is closed here, and the final check still reports it through
    // closedByEnter.
    if (!closedByEnter)
        popup->reject();
};

const std::vector<Journey> &Table() {
    static const std::vector<Journey> table = {
        {"ArrowKeysMoveAndEnterAppliesTheZoom",
         PdfManualAssembly,
         {},
         {{16196, // Go to Topic
           {},
           [](Program &p) {
               TServiceReader *pane = PdfPane(p);
               ASSERT_NE(pane, nullptr) << "no PDF pane after Go to Topic";
               zoomBefore = pane->GetZoomPercent();
               reached.clear();
               openAfterArrows = closedByEnter = false;
           }},
          {16233, {DownTwiceThenEnter}, {}}},
         [](Program &p) {
             EXPECT_TRUE(openAfterArrows) << "an arrow key closed the list";
             EXPECT_TRUE(closedByEnter) << "Enter left the list open";
             // Only a percentage entry can be compared with the pane's zoom: "150%" loses its last
             // character and becomes 150.
             ASSERT_TRUE(reached.endsWith(QLatin1Char('%'))) << reached.toStdString();
             const int percent = reached.chopped(1).toInt();
             // Were the entry reached the zoom already in force, the last comparison would pass
             // with nothing applied.
             EXPECT_NE(percent, zoomBefore);
             TServiceReader *pane = PdfPane(p);
             ASSERT_NE(pane, nullptr);
             EXPECT_EQ(pane->GetZoomPercent(), percent) << "the entry reached was not applied";
         }},
    };
    return table;
}

PELMORA_JOURNEY_SUITE(PdfZoomJourney, Table());

} // namespace
