#include "data/tables/shop_list_table.h"
#include "data/translation.h"
#include "platform/message_box.h"
#include "shopping/shop_services.h"
#include "viewer/list_commands.h"

#include <QMap>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

class FakeFrame : public ListCommandsFrame {
public:
    QWidget *Window() override { return nullptr; }
    int Option(const QString &key) const override { return options.value(key); }
    void SetOption(const QString &key, int value) override { options[key] = value; }
    bool DrawingDisplayed() const override { return drawing; }
    int HotspotCount() const override { return hotspots; }
    void BeginRegionCapture() override { calls << QStringLiteral("capture"); }
    void RefreshHotspotLinks(int listMarks, int flag) override {
        calls << QStringLiteral("links %1 %2").arg(listMarks).arg(flag);
    }
    void RefreshListMarks(int flag) override { calls << QStringLiteral("marks %1").arg(flag); }
    void RepaintDrawing() override { calls << QStringLiteral("repaint"); }
    void AddCurrentItem(double qty, const QString &item, const QString &position) override {
        calls << QStringLiteral("add %1 '%2' '%3'").arg(qty).arg(item, position);
    }
    void SendAddToList() override { calls << QStringLiteral("addtolist"); }
    void UpdateTitleBar() override { calls << QStringLiteral("title"); }
    void RunPartTypesDialog(int mode) override { calls << QStringLiteral("parttypes %1").arg(mode); }
    bool CurrentItemHasRevisions() const override { return revisions; }
    bool ChooseRevision(const QString &key, QString &revision) override {
        calls << QStringLiteral("choose ") + key;
        revision = QStringLiteral("B");
        return true;
    }
    void ShowItem(const QString &key) override { calls << QStringLiteral("show ") + key; }
    int TrackPopup(const QList<std::pair<int, QString>> &items, QPoint) override {
        popups << items;
        return popupAnswer;
    }
    bool PdfPaneShown() const override { return pdfShown; }
    bool HtmlPaneShown() const override { return htmlShown; }
    int ChosenServicePane() const override { return chosenPane; }
    int ItemHistoryCount() const override { return history; }

    QMap<QString, int> options;
    bool drawing = true, revisions = false, pdfShown = false, htmlShown = false;
    int hotspots = 3, chosenPane = 0, history = 0, popupAnswer = 0;
    QStringList calls;
    QList<QList<std::pair<int, QString>>> popups;
};

class FakeView : public ShopViewerLink {
public:
    QString TopLevelKey() const override { return {}; }
    QString CurrentItemKey() const override { return QStringLiteral("ABCD\tA100\tA"); }
    bool TreeMode() const override { return tree; }
    QStringList TreeHistory() const override { return {}; }
    void SetTopLevelKey(const QString &) override {}
    void SetCurrentItemKey(const QString &) override {}
    QStringList SelectedPartLines() const override { return {}; }
    void AddSelectedParts() override {}
    void WriteList(int how) override { writes << how; }

    bool tree = false;
    QList<int> writes;
};

class ListCommandsTest : public ::testing::Test {
protected:
    void SetUp() override { RepairMark = ReplaceMark = false; }
    void TearDown() override {
        delete TabShopList;
        TabShopList = nullptr;
        RepairMark = ReplaceMark = false;
    }
    void OpenList() { TabShopList = new TShopListTable(QStringLiteral("/nonexistent")); }

    FakeFrame frame;
    FakeView view;
    TListCommands commands{frame, view};
};

struct ToggleCase {
    int command;
    QMap<QString, int> before, after;
    QStringList calls; // with a list open
};

class Toggles : public ListCommandsTest, public ::testing::WithParamInterface<ToggleCase> {};

TEST_P(Toggles, AtMostOneIsOn) {
    const ToggleCase &c = GetParam();
    OpenList();
    frame.options = c.before;
    ASSERT_TRUE(commands.Run(c.command));
    for (const QString &key : {QStringLiteral("VR"), QStringLiteral("VPT"), QStringLiteral("VF")})
        EXPECT_EQ(frame.options.value(key), c.after.value(key)) << key.toStdString();
    EXPECT_EQ(frame.calls, c.calls);
    EXPECT_EQ(commands.IsChecked(c.command),
              c.after.value(c.command == TListCommands::CmdViewPartsInList ? "VR"
                            : c.command == TListCommands::CmdViewPartsType ? "VPT"
                                                                           : "VF") != 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Toggles,
    ::testing::Values(
        ToggleCase{TListCommands::CmdViewPartsInList, {}, {{"VR", 1}}, {"links 1 0", "marks 0", "repaint"}},
        ToggleCase{TListCommands::CmdViewPartsType, {{"VR", 1}}, {{"VPT", 1}}, {"links 0 0", "repaint"}},
        ToggleCase{TListCommands::CmdViewPartsType, {{"VPT", 1}}, {}, {"repaint"}},
        ToggleCase{TListCommands::CmdViewManufPartsType, {{"VPT", 1}}, {{"VF", 1}}, {"links 0 0", "repaint"}},
        ToggleCase{TListCommands::CmdViewPartsInList, {{"VR", 1}}, {}, {"repaint"}}));

TEST_F(ListCommandsTest, ViewPartsInListRepaintsOnlyWithAList) {
    commands.Run(TListCommands::CmdViewPartsInList);
    EXPECT_EQ(frame.calls, (QStringList{"links 1 0", "marks 0"}));
}

TEST_F(ListCommandsTest, RepairReplaceAndAddAndSendMarkAndNotifyTheInterface) {
    OpenList();
    commands.Run(TListCommands::CmdRepair);
    EXPECT_TRUE(RepairMark);
    EXPECT_FALSE(ReplaceMark);
    commands.Run(TListCommands::CmdReplace);
    EXPECT_TRUE(ReplaceMark);
    RepairMark = ReplaceMark = false;
    commands.Run(TListCommands::CmdAddAndSend);
    EXPECT_TRUE(ReplaceMark);
    EXPECT_EQ(frame.calls, (QStringList{"add 1 '' ''", "addtolist"}));
    EXPECT_EQ(view.writes, (QList<int>{1, 1, 1}));
    commands.Run(TListCommands::CmdEmail);
    EXPECT_EQ(view.writes.last(), 2);
}

TEST_F(ListCommandsTest, InterfaceDropDownNeedsTheOptionAndRunsTheChoice) {
    OpenList();
    commands.OnEamInterface({10, 20});
    EXPECT_TRUE(frame.popups.isEmpty());
    EXPECT_FALSE(commands.IsEnabled(TListCommands::CmdEamInterface));
    frame.options[QStringLiteral("EWM")] = 1;
    EXPECT_TRUE(commands.IsEnabled(TListCommands::CmdEamInterface));
    frame.popupAnswer = TListCommands::CmdRepair;
    commands.OnEamInterface({10, 20});
    ASSERT_EQ(frame.popups.size(), 1);
    EXPECT_EQ(frame.popups[0][0].first, int(TListCommands::CmdReplace));
    EXPECT_EQ(frame.popups[0][0].second, QStringLiteral("Re&place"));
    EXPECT_EQ(frame.popups[0][1].second, QStringLiteral("&Repair"));
    EXPECT_TRUE(RepairMark);
    EXPECT_EQ(view.writes, QList<int>{1});
}

TEST_F(ListCommandsTest, SelectRegionNeedsADrawingWithHotspots) {
    MessageBoxRecorder boxes;
    frame.drawing = false;
    commands.OnSelectRegion();
    frame.drawing = true;
    frame.hotspots = 0;
    commands.OnSelectRegion();
    EXPECT_EQ(boxes.texts(),
              (QStringList{"No drawing is currently displayed", "No hot spots are currently defined"}));
    EXPECT_EQ(boxes.captions(), (QStringList{"Select region", "Select region"}));
    EXPECT_TRUE(frame.calls.isEmpty());
    frame.hotspots = 2;
    commands.OnSelectRegion();
    EXPECT_EQ(frame.calls, QStringList{"capture"});
}

struct EnableCase {
    int command;
    bool tree, pdfShown, htmlShown;
    int pane, history;
    bool enabled;
};

class EnableRules : public ListCommandsTest, public ::testing::WithParamInterface<EnableCase> {};

TEST_P(EnableRules, FollowThePaneAndTreeState) {
    const EnableCase &c = GetParam();
    view.tree = c.tree;
    frame.pdfShown = c.pdfShown;
    frame.htmlShown = c.htmlShown;
    frame.chosenPane = c.pane;
    frame.history = c.history;
    EXPECT_EQ(commands.IsEnabled(c.command), c.enabled);
}

INSTANTIATE_TEST_SUITE_P(Cases, EnableRules,
                         ::testing::Values(EnableCase{16201, false, false, false, 0, 3, true},
                                           EnableCase{16201, true, false, false, 0, 1, false},
                                           EnableCase{16201, true, false, false, 0, 0, true},
                                           EnableCase{16020, false, true, false, 1, 0, true},
                                           EnableCase{16020, false, false, false, 1, 0, false},
                                           EnableCase{16020, false, true, false, 2, 0, false},
                                           EnableCase{16093, false, false, false, 2, 0, true},
                                           EnableCase{16093, false, true, false, 1, 0, false},
                                           EnableCase{16207, false, true, false, 1, 0, false},
                                           EnableCase{16207, true, true, false, 1, 0, true},
                                           EnableCase{16207, true, false, true, 2, 0, true},
                                           EnableCase{16207, true, false, false, 2, 0, false},
                                           EnableCase{33091, false, false, false, 0, 0, false},
                                           EnableCase{16077, false, false, false, 0, 0, false}));

TEST_F(ListCommandsTest, ListRevisionsShowsTheChosenRevision) {
    EXPECT_FALSE(commands.IsEnabled(TListCommands::CmdListRevisions));
    frame.revisions = true;
    EXPECT_TRUE(commands.IsEnabled(TListCommands::CmdListRevisions));
    commands.Run(TListCommands::CmdListRevisions);
    EXPECT_EQ(frame.calls, (QStringList{"choose ABCD\tA100\tA", "show ABCD\tA100\tB"}));
    commands.Run(TListCommands::CmdDefinePartsTypes);
    EXPECT_EQ(frame.calls.last(), QStringLiteral("parttypes 0"));
}

TEST(TranslatedToolTip, OnlyWithATranslationAndATip) {
    QString tip = QStringLiteral("unchanged");
    TranslationState.TranslationActive = false;
    EXPECT_FALSE(TranslatedToolTip(16021, tip));
    TranslationState.TranslationActive = true;
    EXPECT_FALSE(TranslatedToolTip(45136, tip)); // no line break: the library's own tip
    TranslationState.TranslationActive = false;
    EXPECT_EQ(tip, QStringLiteral("unchanged"));
}

} // namespace
