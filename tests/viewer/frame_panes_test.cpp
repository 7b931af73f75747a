// The pane getters over every shape of the splitter tree: a getter that reads the wrong splitter cell
// hands later code the wrong pane, or a pane of a splitter that does not exist.
#include "tests/viewer/viewer_fixture.h"
#include "viewer/draw_view_wnd.h"
#include "viewer/splitters.h"

#include <tuple>

using viewer_test::ViewerFixture;

namespace {

// A missing pane becomes "-", so one text comparison covers both a wrong pane and an absent one,
// and a null result is never dereferenced.
QString Name(const QWidget *w) {
    return w ? w->objectName() : QStringLiteral("-");
}

// top levels, stacked, side scroll panes, big buttons, service manuals
using Shape = std::tuple<bool, bool, bool, bool, bool>;

class PaneGetters : public testing::TestWithParam<Shape> {};

TEST_P(PaneGetters, EachGetterFindsItsPane) {
    const auto [topLevels, stacked, scroll, big, service] = GetParam();
    ViewerFixture f;
    // The options must be in place before Open, which builds the frame and its splitters from
    // them.
    f.options["SC"] = stacked;
    f.options["USB"] = scroll;
    f.options["Z14"] = big;
    f.serviceManuals = service;
    TDrawViewFrame *frame = f.Open(topLevels);
    ASSERT_TRUE(frame->Created());

    // Stops the test here when the pane is missing, because the next lines dereference it.
    ASSERT_NE(frame->GetDrawingPane(), nullptr);
    EXPECT_EQ(frame->GetDrawingPane()->objectName(), "DrawingPane");
    EXPECT_EQ(frame->GetDrawingPane()->TreeMode, topLevels);
    EXPECT_EQ(Name(frame->GetPartListPane()), "TViewPartList");
    EXPECT_EQ(Name(frame->GetTreePane()), topLevels ? "TTreeView" : "-");
    EXPECT_EQ(Name(frame->GetHtmlPane()), service ? "TServiceHtml" : "-");
    EXPECT_EQ(frame->GetPdfPane(), nullptr); // no PDF viewer offered
    EXPECT_EQ(Name(frame->GetVScrollPane()), scroll ? "CVScrollView" : "-");
    EXPECT_EQ(Name(frame->GetHScrollPane()), scroll ? "CHScrollView" : "-");

    // The splitters that exist, and how they are cut.
    EXPECT_EQ(frame->MainSplitter->orientation(), stacked ? Qt::Vertical : Qt::Horizontal);
    EXPECT_EQ(frame->TreeSplitter != nullptr, topLevels);
    // In tree mode the service pane is a third cell of the tree splitter, so a splitter of its own
    // exists in classic mode alone. That is why the tree splitter counts 3 panes with service
    // manuals and 2 without.
    EXPECT_EQ(frame->ServiceSplitter != nullptr, !topLevels && service);
    if (frame->TreeSplitter) {
        EXPECT_EQ(frame->TreeSplitter->count(), service ? 3 : 2);
    }
    // Big buttons swap the two kinds of bar: with them there is an outer splitter and a command
    // bar but no navigation bar, and without them it is the other way round.
    EXPECT_EQ(frame->OuterSplitter != nullptr, big);
    EXPECT_EQ(frame->CommandBar() != nullptr, big);
    EXPECT_EQ(frame->NavigationBar == nullptr, big);
    EXPECT_EQ(frame->HtmlPaneChosen, service ? 1 : 0);
}

// Five switches with two values each give 32 shapes, so every combination is opened.
INSTANTIATE_TEST_SUITE_P(Shapes, PaneGetters,
                         testing::Combine(testing::Bool(), testing::Bool(), testing::Bool(), testing::Bool(),
                                          testing::Bool()));

TEST(PaneGetters, PdfPaneWhenChosenAndAViewerExists) {
    ViewerFixture f;
    f.serviceManuals = true;
    f.pdfViewer = true;
    // PDF is chosen and HTML switched off, and a viewer is on offer. The PDF pane must then appear
    // in both modes, and the HTML getter must return null instead of handing out the PDF pane
    // under the wrong type.
    ProfileWriteInt(QStringLiteral("VWS"), QStringLiteral("PDF"), 1);
    ProfileWriteInt(QStringLiteral("VWS"), QStringLiteral("HTML"), 0);
    for (bool topLevels : {false, true}) {
        TDrawViewFrame *frame = f.Open(topLevels);
        EXPECT_EQ(Name(frame->GetPdfPane()), "TServiceReader") << topLevels;
        EXPECT_EQ(frame->GetHtmlPane(), nullptr);
    }
}

// With service manuals present but neither pane chosen, the frame would have nothing to show them
// in, so it must act as if HTML had been chosen.
TEST(PaneGetters, BothServiceChoicesOffFallsBackToHtml) {
    ViewerFixture f;
    f.serviceManuals = true;
    ProfileWriteInt(QStringLiteral("VWS"), QStringLiteral("PDF"), 0);
    ProfileWriteInt(QStringLiteral("VWS"), QStringLiteral("HTML"), 0);
    TDrawViewFrame *frame = f.Open(false);
    EXPECT_EQ(frame->HtmlPaneChosen, 1);
    EXPECT_EQ(Name(frame->GetHtmlPane()), "TServiceHtml");
}

// Messages that reach the frame go on, unchanged, to the drawing pane.
TEST(FrameMessages, PrivateMessagesArePostedToTheDrawingPane) {
    ViewerFixture f;
    TDrawViewFrame *frame = f.Open(false);
    const unsigned messages[] = {UM_NAVIGATE,   UM_SHOWPART, UM_GOTOPART,   UM_ADDTOLIST, UM_ADDSELECTED,
                                 UM_RESETSTATE, UM_SYNCITEM, UM_DDEREQUEST, UM_WRITELIST};
    // The wParam is 100 + msg and so differs from message to message, which makes a swapped or
    // lost argument visible. The call returns 0 straight away, before the pane has seen anything.
    for (unsigned msg : messages)
        EXPECT_EQ(SendAppMessage(frame, msg, 100 + msg, 7, QStringLiteral("key\t1")), 0);
    EXPECT_TRUE(frame->GetDrawingPane()->Messages.isEmpty()); // posted, not yet delivered
    f.Settle();
    const auto &got = frame->GetDrawingPane()->Messages;
    // The sizes must agree before the loop, which uses one index for both lists; comparing by
    // index also proves that the order was kept.
    ASSERT_EQ(got.size(), int(std::size(messages)));
    for (int i = 0; i < got.size(); ++i)
        EXPECT_EQ(got[i],
                  (TDrawViewWnd::Message{messages[i], 100 + messages[i], 7, QStringLiteral("key\t1")}));
}

} // namespace
