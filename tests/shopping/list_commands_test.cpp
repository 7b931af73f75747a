// New, Load and append: cleaned names, the overwrite question, the append merge across schema levels.
#include "tests/shopping/shop_fixture.h"
#include <QApplication>
#include <gtest/gtest.h>

#include "platform/message_box.h"
#include "util/widgets/control_id.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>

namespace {

class RecordingView : public ShopViewerLink {
public:
    QString TopLevelKey() const override { return {}; }
    QString CurrentItemKey() const override { return {}; }
    bool TreeMode() const override { return false; }
    QStringList TreeHistory() const override { return {}; }
    void SetTopLevelKey(const QString &) override {}
    void SetCurrentItemKey(const QString &) override {}
    QStringList SelectedPartLines() const override { return {}; }
    void AddSelectedParts() override {}
    void WriteList(int) override {}
    bool RepairMark() const override { return false; }
    bool ReplaceMark() const override { return false; }
    void CloseListAfterPrint() override {}
    void RefreshListState(bool clear) override { refreshes << clear; }
    QList<bool> refreshes;
};

// Answers the next modal dialog: sets the name control's text, ticks append when asked, OK or Cancel.
void AnswerNextDialog(const QString &name, bool ok, bool append = false, bool *appendShown = nullptr) {
    QTimer::singleShot(0, [=] {
        QWidget *dlg = QApplication::activeModalWidget();
        ASSERT_NE(dlg, nullptr);
        if (auto *edit = FindControl<QLineEdit>(dlg, TNewListDlg::kNameId))
            edit->setText(name);
        if (auto *combo = FindControl<QComboBox>(dlg, TShoppingListFilesDlg::kNameId))
            combo->setEditText(name);
        if (auto *box = FindControl<QCheckBox>(dlg, TShoppingListFilesDlg::kAppendId)) {
            if (appendShown)
                *appendShown = !box->isHidden();
            box->setChecked(append);
        }
        FindControl<QAbstractButton>(dlg, ok ? IDOK : IDCANCEL)->click();
    });
}

class ListCommands : public ShopListTest {};

TEST_F(ListCommands, NewCleansTheNameAndOpensAnEmptyList) {
    AnswerNextDialog(QStringLiteral("a:b*c"), true);
    ASSERT_TRUE(ShoppingListNew(nullptr));
    EXPECT_EQ(TabShopList->TableName(), QStringLiteral("a_b_c"));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/a_b_c.MDB")));
    EXPECT_TRUE(Lines().empty());
}

TEST_F(ListCommands, NewOverAnExistingListAsksFirst) {
    MakeList(QStringLiteral("order"));
    AddLine(QStringLiteral("ABCD"), QStringLiteral("P1"), 2);
    for (const char *ext : {"/order.ASC", "/order.HEA"}) {
        QFile f(folder + QLatin1String(ext));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    {
        // No: the open list stays open and its files stay.
        MessageBoxRecorder boxes;
        boxes.setAnswers({IDNO});
        AnswerNextDialog(QStringLiteral("order"), true);
        EXPECT_FALSE(ShoppingListNew(nullptr));
        ASSERT_NE(TabShopList, nullptr);
        EXPECT_EQ(Lines().size(), 1u);
        EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/order.ASC")));
    }
    // Yes: the open list is closed, its files deleted, and an empty list of the name opened.
    MessageBoxRecorder boxes;
    boxes.setAnswers({IDYES});
    AnswerNextDialog(QStringLiteral("order"), true);
    ASSERT_TRUE(ShoppingListNew(nullptr));
    EXPECT_TRUE(Lines().empty());
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/order.ASC")));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/order.HEA")));
}

TEST_F(ListCommands, NewWithoutListFolderWarns) {
    ShopSettings().ListFolder = folder + QStringLiteral("/missing");
    MessageBoxRecorder boxes;
    EXPECT_FALSE(ShoppingListNew(nullptr));
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts()[0].startsWith(QStringLiteral("The above directory for Shopping List")));
    EXPECT_EQ(boxes.captions()[0], ShopSettings().ListFolder);
}

TEST_F(ListCommands, AppendMergesQuantitiesAndAddsNewLines) {
    MakeList(QStringLiteral("other"));
    AddLine(QStringLiteral("ABCD"), QStringLiteral("A"), 2, QStringLiteral("theirs"));
    AddLine(QStringLiteral("ABCD"), QStringLiteral("B"), 4, QStringLiteral("comment of B"));
    CloseShoppingList();
    MakeList(QStringLiteral("mine"));
    AddLine(QStringLiteral("ABCD"), QStringLiteral("A"), 3, QStringLiteral("mine"));

    RecordingView view;
    SetShopViewer(&view);
    bool appendShown = false;
    AnswerNextDialog(QStringLiteral("other"), true, true, &appendShown);
    ShoppingListLoad(nullptr);
    EXPECT_TRUE(appendShown);
    EXPECT_EQ(TabShopList->TableName(), QStringLiteral("mine"));
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].number, QStringLiteral("A"));
    EXPECT_EQ(lines[0].qty, 5);
    EXPECT_EQ(lines[0].sugg, 5);
    EXPECT_EQ(lines[0].nbacc, 2);
    EXPECT_EQ(lines[0].comment, QStringLiteral("mine"));
    EXPECT_EQ(lines[1].number, QStringLiteral("B"));
    EXPECT_EQ(lines[1].qty, 4);
    EXPECT_TRUE(lines[1].comment.isEmpty());
    EXPECT_EQ(view.refreshes, QList<bool>{false});
}

TEST_F(ListCommands, AppendingALevelZeroListLeavesTheLaterColumnsEmpty) {
    MakeList(QStringLiteral("old"), 0);
    AddLine(QStringLiteral("ABCD"), QStringLiteral("N"), 1);
    CloseShoppingList();
    MakeList(QStringLiteral("new"), 6);
    ASSERT_TRUE(AppendShoppingList(QStringLiteral("old"), folder));
    TShopListTable &l = *TabShopList;
    ASSERT_TRUE(FindShopListItem(QStringLiteral("ABCD\tN"), false));
    EXPECT_TRUE(l.DESCR.Text().isEmpty());
    EXPECT_TRUE(l.SPEC.Text().isEmpty());
    EXPECT_TRUE(l.WOPOS.Text().isEmpty());
    EXPECT_TRUE(l.MORINT.Text().isEmpty());
    EXPECT_EQ(l.DELIV.value, 0);
    EXPECT_EQ(l.QTY.value, 1);
}

TEST_F(ListCommands, LoadOpensAListAndCancelStillRefreshes) {
    MakeList(QStringLiteral("LIST1"), 6, false);
    RecordingView view;
    SetShopViewer(&view);
    bool appendShown = true;
    AnswerNextDialog(QStringLiteral("LIST1"), true, false, &appendShown);
    ShoppingListLoad(nullptr);
    EXPECT_FALSE(appendShown); // nothing open to append to
    ASSERT_NE(TabShopList, nullptr);
    EXPECT_EQ(TabShopList->TableName(), QStringLiteral("LIST1"));

    AnswerNextDialog(QStringLiteral("LIST1"), false);
    ShoppingListLoad(nullptr);
    EXPECT_EQ(view.refreshes, (QList<bool>{false, false}));

    MessageBoxRecorder boxes;
    AnswerNextDialog(QStringLiteral("nothere"), true);
    ShoppingListLoad(nullptr);
    ASSERT_EQ(boxes.captions().size(), 1);
    EXPECT_EQ(boxes.captions()[0], QStringLiteral("File not found"));
    EXPECT_EQ(TabShopList->TableName(), QStringLiteral("LIST1"));
}

TEST_F(ListCommands, ANeededListThatIsNotMadeIsReported) {
    MessageBoxRecorder boxes;
    AnswerNextDialog(QString(), false);
    EXPECT_FALSE(RequireOpenList(nullptr));
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_EQ(boxes.texts()[0],
              QStringLiteral("Shopping List\n\nList not opened\n\nUse New or Load from the menu"));
}

} // namespace
