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
#include <QImage>
#include <QListWidget>
#include <QRadioButton>

namespace {

class View : public ShopViewerLink {
public:
    int adds = 0;
    QStringList lines{QStringLiteral("001\tABCD\tP1\t2\tBolt"), QStringLiteral("002\tABCD\tP2\t1\tNut")};
    QString TopLevelKey() const override { return {}; }
    QString CurrentItemKey() const override { return {}; }
    bool TreeMode() const override { return false; }
    QStringList TreeHistory() const override { return {}; }
    void SetTopLevelKey(const QString &) override {}
    void SetCurrentItemKey(const QString &) override {}
    QStringList SelectedPartLines() const override { return lines; }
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
    EXPECT_EQ(dlg.List()->item(0)->text(), view.lines[0]);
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

// The left edges of the runs of ink of one list row, runs closer than `gap` pixels joined.
QList<int> FieldStarts(const QImage &image, const QRect &row, int gap) {
    QList<int> starts;
    int lastInk = -gap - 1;
    for (int x = row.left(); x <= row.right(); ++x) {
        bool ink = false;
        for (int y = row.top(); y <= row.bottom() && !ink; ++y)
            ink = qGray(image.pixel(x, y)) < 128;
        if (!ink)
            continue;
        if (x - lastInk > gap)
            starts << x;
        lastInk = x;
    }
    return starts;
}

// The columns stand where the catalogue's part-number width puts them: a part number as long as the
// catalogue allows keeps the quantity and the description in line with those of a short one.
TEST_F(SelectedParts, ColumnsFollowThePartNumberWidth) {
    catalogue->partNumberWidth = 40;
    View view;
    const QString longNumber(36, QLatin1Char('x'));
    view.lines = {QStringLiteral("1\tA\t") + longNumber + QStringLiteral("\t7\tBolt"),
                  QStringLiteral("2\tA\tx\t7\tNut")};
    TSelectedPartsDlg dlg(nullptr, &view);
    dlg.resize(1400, 350);
    dlg.show();
    dlg.List()->setCurrentRow(-1);
    QApplication::processEvents();
    const QImage image = dlg.List()->viewport()->grab().toImage();
    const QList<int> first = FieldStarts(image, dlg.List()->visualItemRect(dlg.List()->item(0)), 8);
    const QList<int> second = FieldStarts(image, dlg.List()->visualItemRect(dlg.List()->item(1)), 8);
    ASSERT_EQ(first.size(), 5) << "the fields of the long row run together";
    ASSERT_EQ(second.size(), 5);
    for (int field : {1, 2, 3, 4})
        EXPECT_NEAR(first[field], second[field], 1) << "field " << field;
    EXPECT_GT(first[3] - first[2], dlg.List()->fontMetrics().horizontalAdvance(longNumber));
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
