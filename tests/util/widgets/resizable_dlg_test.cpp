// The dialog bases: the font scaled only while a viewer is open, placement restored with the
// defaults and pulled back onto the screen, kept across showings, anchored controls following
// the edges, and no shrinking below the template.
#include "util/widgets/resizable_dlg.h"

#include "platform/message_box.h"
#include "platform/profile.h"
#include "tests/support/environment_double.h"
#include "util/screen_size.h"
#include "util/widgets/control_id.h"

#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <climits>

namespace {

// Each test starts with an empty profile and the options at their defaults.
class DialogBase : public ::testing::Test {
protected:
    void SetUp() override {
        QFile::remove(qEnvironmentVariable("PELMORA_PROFILE"));
        ScreenSize = QSize(1280, 1024);
    }
    void TearDown() override { ScreenSize = QSize(); }
};

class FontProbe : public TScaledFontDlg {
public:
    int shownPoints = 0;
    FontProbe() : TScaledFontDlg(0x1234, nullptr) { setFont(QFont(QStringLiteral("Sans"), 8)); }

protected:
    void OnInitDialog() override {
        shownPoints = font().pointSize();
        QTimer::singleShot(0, this, [this] { EndDialog(IDOK); });
    }
};

struct FontCase {
    int percent;
    bool viewerOpen;
    int points;
};

std::ostream &operator<<(std::ostream &os, const FontCase &c) {
    return os << c.percent << "% viewer " << (c.viewerOpen ? "open" : "closed");
}

class ScaledFont : public DialogBase, public ::testing::WithParamInterface<FontCase> {};

TEST_P(ScaledFont, TemplateFontScaledOnlyWithAViewer) {
    const FontCase c = GetParam();
    support::FakeDialogEnvironment environment;
    environment.fontPercent = c.percent;
    environment.viewerOpen = c.viewerOpen;
    ScopedService<DialogEnvironment> installed(&environment);
    FontProbe dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.shownPoints, c.points);
    EXPECT_EQ(dlg.font().pointSize(), 8); // the next showing starts from the template again
}

INSTANTIATE_TEST_SUITE_P(Options, ScaledFont,
                         ::testing::Values(FontCase{100, true, 8}, FontCase{150, false, 8},
                                           FontCase{150, true, 12}, FontCase{75, true, 6},
                                           FontCase{130, true, 10}));

TEST_F(DialogBase, EscapeEndsWithCancel) {
    TScaledFontDlg dlg(0x10, nullptr);
    QTimer::singleShot(0, &dlg, [&] { QTest::keyClick(&dlg, Qt::Key_Escape); });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

// A template of 200 x 100 with one control at (20, 30, 50, 40) anchored by the flags.
class AnchoredDlg : public TResizableDlg {
public:
    QWidget *control;
    explicit AnchoredDlg(unsigned flags, bool saveSize = true) : TResizableDlg(0x3e8, nullptr) {
        SetSaveSize(saveSize);
        control = new QPushButton(QStringLiteral("Go"), this);
        SetControlId(control, 100);
        control->setGeometry(20, 30, 50, 40);
        AddAnchor(100, flags);
        AddAnchor(999, 15); // no such control
        resize(200, 100);
    }
};

void SavePlacement(int cx, int cy, int left, int top) {
    ProfileWriteInt(QStringLiteral("3e8"), QStringLiteral("CX"), cx);
    ProfileWriteInt(QStringLiteral("3e8"), QStringLiteral("CY"), cy);
    ProfileWriteInt(QStringLiteral("3e8"), QStringLiteral("LF"), left);
    ProfileWriteInt(QStringLiteral("3e8"), QStringLiteral("TO"), top);
}

TEST_F(DialogBase, FirstShowingUsesTheDefaultPlacement) {
    AnchoredDlg dlg(0);
    dlg.show();
    EXPECT_EQ(dlg.frameGeometry(), QRect(10, 10, 645, 350));
}

struct PullBackCase {
    int cx, cy, left, top;
    QRect expected;
};

std::ostream &operator<<(std::ostream &os, const PullBackCase &c) {
    return os << c.cx << 'x' << c.cy << " at " << c.left << ',' << c.top;
}

class PullBack : public DialogBase, public ::testing::WithParamInterface<PullBackCase> {};

TEST_P(PullBack, SavedPlacementOffTheScreenComesBack) {
    const PullBackCase c = GetParam();
    SavePlacement(c.cx, c.cy, c.left, c.top);
    AnchoredDlg dlg(0);
    dlg.show();
    EXPECT_EQ(dlg.frameGeometry(), c.expected);
}

// Screen 1280 x 1024: too wide or too high becomes a quarter of the screen; a left or top past
// the screen's edge brings the window's far edge onto it.
INSTANTIATE_TEST_SUITE_P(Screen1280x1024, PullBack,
                         ::testing::Values(PullBackCase{800, 600, 100, 50, {100, 50, 800, 600}},
                                           PullBackCase{3000, 350, 2000, 10, {960, 10, 320, 350}},
                                           PullBackCase{645, 2000, 10, 1100, {10, 768, 645, 256}},
                                           PullBackCase{645, 350, 1300, 1030, {635, 674, 645, 350}}));

// A damaged or hand-edited profile: numbers no screen has, and sizes of nothing or less, read as not stored
// (INT_MIN once overflowed the rectangle's arithmetic).
INSTANTIATE_TEST_SUITE_P(
    DamagedProfile, PullBack,
    ::testing::Values(PullBackCase{INT_MIN, INT_MIN, INT_MIN, INT_MIN, {10, 10, 645, 350}},
                      PullBackCase{800, 600, INT_MIN, INT_MAX, {10, 10, 800, 600}},
                      PullBackCase{INT_MAX, -5, 100, 50, {100, 50, 645, 350}},
                      PullBackCase{0, 300, -20000000, 50, {10, 50, 645, 300}}));

TEST_F(DialogBase, PlacementIsKeptAcrossShowingsUnlessSizeSavingIsOff) {
    QRect left;
    {
        AnchoredDlg dlg(0);
        dlg.show();
        dlg.move(40, 50);
        dlg.resize(500, 300);
        const QRect outer = dlg.frameGeometry();
        dlg.hide();
        EXPECT_EQ(ProfileGetInt(QStringLiteral("3e8"), QStringLiteral("CX"), 0), outer.width());
        EXPECT_EQ(ProfileGetInt(QStringLiteral("3e8"), QStringLiteral("TO"), 0), 50);
        // The same object shown again starts where it was left.
        dlg.show();
        EXPECT_EQ(dlg.frameGeometry(), outer);
        dlg.resize(520, 310);
        left = dlg.frameGeometry();
    } // destroyed while shown: still saved
    AnchoredDlg again(0);
    again.show();
    EXPECT_EQ(again.frameGeometry(), left);
    again.hide();

    AnchoredDlg unsaved(0, false);
    unsaved.show();
    EXPECT_EQ(unsaved.size(), QSize(200, 100));
    unsaved.resize(600, 400);
    unsaved.hide();
    EXPECT_EQ(ProfileGetInt(QStringLiteral("3e8"), QStringLiteral("CX"), 0), left.width());
}

struct AnchorCase {
    unsigned flags;
    QRect expected; // after growing the dialog by 60 x 80
};

std::ostream &operator<<(std::ostream &os, const AnchorCase &c) {
    return os << "flags " << c.flags;
}

class Anchors : public DialogBase, public ::testing::WithParamInterface<AnchorCase> {};

TEST_P(Anchors, ControlsFollowTheEdgesAndComeBack) {
    const AnchorCase c = GetParam();
    AnchoredDlg dlg(c.flags);
    dlg.show();
    dlg.resize(260, 180);
    EXPECT_EQ(dlg.control->geometry(), c.expected);
    dlg.resize(200, 100);
    EXPECT_EQ(dlg.control->geometry(), QRect(20, 30, 50, 40));
    dlg.resize(230, 140);
    dlg.resize(260, 180);
    EXPECT_EQ(dlg.control->geometry(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Flags, Anchors,
                         ::testing::Values(AnchorCase{0, {20, 30, 50, 40}}, AnchorCase{1, {80, 30, 50, 40}},
                                           AnchorCase{2, {20, 110, 50, 40}}, AnchorCase{3, {80, 110, 50, 40}},
                                           AnchorCase{4, {20, 30, 110, 40}}, AnchorCase{8, {20, 30, 50, 120}},
                                           AnchorCase{4 | 1, {20, 30, 110, 40}},
                                           AnchorCase{8 | 2, {20, 30, 50, 120}},
                                           AnchorCase{15, {20, 30, 110, 120}}));

// A control that a layout places keeps the layout's place: its anchor is not applied on top (the
// layout moved it, then the anchor moved it again, off the window).
TEST_F(DialogBase, AnchorsLeaveWhatALayoutPlacesAlone) {
    TResizableDlg dlg(0x3e9, nullptr);
    auto *layout = new QVBoxLayout(&dlg);
    auto *button = new QPushButton(QStringLiteral("Go"), &dlg);
    SetControlId(button, 100);
    layout->addStretch();
    layout->addWidget(button);
    dlg.AddAnchor(100, TResizableDlg::MoveDown | TResizableDlg::MoveRight);
    dlg.resize(200, 100);
    dlg.show();
    for (const QSize size : {QSize(900, 700), QSize(200, 100), QSize(640, 480)}) {
        dlg.resize(size);
        QCoreApplication::processEvents();
        EXPECT_TRUE(dlg.rect().contains(button->geometry()))
            << size.width() << "x" << size.height() << ": the button at " << button->geometry().x() << ","
            << button->geometry().y();
        EXPECT_EQ(button->geometry().bottom(), dlg.height() - layout->contentsMargins().bottom() - 1);
    }
    EXPECT_TRUE(TResizableDlg::PlacedByLayout(button));
    dlg.hide();
}

TEST_F(DialogBase, NeverSmallerThanTheTemplate) {
    AnchoredDlg dlg(4 | 8);
    dlg.show();
    dlg.resize(50, 40);
    EXPECT_EQ(dlg.size(), QSize(200, 100));
    EXPECT_EQ(dlg.control->geometry(), QRect(20, 30, 50, 40));
}

} // namespace

// Under a window manager the frame is known only once the window is shown, and the manager keeps the
// inside where it was put and frames it around: a dialog that took the stored outer size for its inside
// grew by the frame at every opening (900 x 520 became 908 x 620), and one that put its inside at the
// stored corner moved left and up by the frame (1 px to the left at every opening under openbox).
class PlacementUnderAFrame : public ::testing::TestWithParam<QMargins> {};

TEST_P(PlacementUnderAFrame, FiveOpeningsKeepSizeAndPlace) {
    const QMargins frame = GetParam();
    const QSize screen(1600, 1000);
    const DialogPlacement first{900, 520, 120, 80};
    DialogPlacement stored = first;
    QMargins seen; // none before the first showing
    for (int opening = 1; opening <= 5; ++opening) {
        const DialogPlacement shown = PlacementOnScreen(stored, screen);
        QRect inside = InsideRect(shown, seen);
        // Shown: the manager frames it; the dialog takes the real frame while untouched.
        if (seen != frame)
            inside = InsideRect(shown, frame);
        seen = frame;
        stored = PlacementToStore(inside.marginsAdded(frame));
        EXPECT_EQ(stored, first) << "opening " << opening;
    }
}

INSTANTIATE_TEST_SUITE_P(Frames, PlacementUnderAFrame,
                         ::testing::Values(QMargins(), QMargins(1, 24, 1, 1), QMargins(4, 30, 4, 4)));

TEST_F(DialogBase, ShownFiveTimesTheDialogKeepsItsSizeAndPlace) {
    SavePlacement(500, 300, 40, 50);
    for (int opening = 1; opening <= 5; ++opening) {
        AnchoredDlg dlg(0);
        dlg.show();
        EXPECT_EQ(dlg.frameGeometry(), QRect(40, 50, 500, 300)) << "opening " << opening;
        dlg.hide();
    }
}
