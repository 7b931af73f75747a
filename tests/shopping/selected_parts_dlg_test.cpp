// The selected-parts dialog adds through the view and keeps its list 275 pixels high; the serial
// dialog remembers its search mode.
#include "tests/shopping/shop_fixture.h"
#include <QApplication>
#include <gtest/gtest.h>

#include "platform/message_box.h"
#include "platform/profile.h"
#include "shopping/selected_parts_dlg.h"
#include "util/widgets/control_id.h"

#include <QAbstractButton>
#include <QListWidget>
#include <QRadioButton>

namespace {

class View : public ShopViewerLink {
public:
    int adds = 0;
    QString TopLevelKey() const override { return {}; }
    QString CurrentItemKey() const override { return {}; }
    bool TreeMode() const override { return false; }
    QStringList TreeHistory() const override { return {}; }
    void SetTopLevelKey(const QString &) override {}
    void SetCurrentItemKey(const QString &) override {}
    QStringList SelectedPartLines() const override {
        return {QStringLiteral("001\tABCD\tP1\t2\tBolt"), QStringLiteral("002\tABCD\tP2\t1\tNut")};
    }
    void AddSelectedParts() override { ++adds; }
    void WriteList(int) override {}
    bool RepairMark() const override { return false; }
    bool ReplaceMark() const override { return false; }
    void RefreshListState(bool) override {}
    void CloseListAfterPrint() override {}
};

class SelectedParts : public ShopListTest {};

TEST_F(SelectedParts, ListsTheViewsPartsAndAddsThemAll) {
    View view;
    TSelectedPartsDlg dlg(nullptr, &view);
    dlg.show();
    ASSERT_EQ(dlg.List()->count(), 2);
    EXPECT_EQ(dlg.List()->currentRow(), 0);
    EXPECT_TRUE(dlg.List()->item(0)->text().startsWith(QStringLiteral("001            ABCD       P1")));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Selected parts"));
    EXPECT_TRUE(FindControl<QWidget>(&dlg, TSelectedPartsDlg::kSelectId)->isHidden());
    FindControl<QAbstractButton>(&dlg, TSelectedPartsDlg::kAddId)->click();
    EXPECT_EQ(view.adds, 1);
    for (int h : {400, 700}) {
        dlg.resize(800, h);
        QApplication::processEvents();
        EXPECT_EQ(dlg.List()->geometry(), QRect(6, 19, 788, 275));
    }
}

TEST_F(SelectedParts, SerialDialogKeepsItsMode) {
    ProfileWriteInt(QStringLiteral("SSN"), QStringLiteral("MODE"), 2);
    {
        TSerialNumberDlg dlg(nullptr, nullptr);
        EXPECT_TRUE(FindControl<QRadioButton>(&dlg, 1400)->isChecked());
        FindControl<QRadioButton>(&dlg, 1139)->setChecked(true);
        dlg.accept(); // no serial table open: ends as Cancel
        EXPECT_EQ(dlg.result(), IDCANCEL);
    }
    EXPECT_EQ(ProfileGetInt(QStringLiteral("SSN"), QStringLiteral("MODE"), 0), 3);
}

} // namespace
