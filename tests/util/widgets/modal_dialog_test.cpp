// Dialogs and popup menus made through ModalDialog: when their parent is deleted while they run (the
// deferred deletion runs inside their own event loop), they go once, with the parent, the run ends as
// cancelled and the holder tells that the dialog is gone; else their results stay readable after the run.
#include "platform/widgets/modal_dialog.h"

#include "platform/message_box.h"
#include "tests/support/environment_double.h"
#include "util/widgets/scaled_font_dlg.h"

#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Ends itself with OK and a result, or has its parent deleted from inside its own event loop.
class Probe : public TScaledFontDlg {
public:
    Probe(QWidget *parent, bool deleteParent) : TScaledFontDlg(0x10, parent), m_deleteParent(deleteParent) {
        setFont(QFont(QStringLiteral("Sans"), 8));
    }
    QString result;

protected:
    void OnInitDialog() override {
        QTimer::singleShot(0, this, [this] {
            if (m_deleteParent) {
                parentWidget()->deleteLater();
                return;
            }
            result = QStringLiteral("chosen");
            EndDialog(IDOK);
        });
    }

private:
    bool m_deleteParent;
};

struct RunCase {
    const char *name;
    bool scaledFont; // the scaled-font path touches the dialog after its run
    bool deleteParent;
};

class ModalDialogRun : public ::testing::TestWithParam<RunCase> {};

TEST_P(ModalDialogRun, EndsOnceWithOrWithoutItsParent) {
    const RunCase c = GetParam();
    support::FakeDialogEnvironment environment;
    environment.fontPercent = c.scaledFont ? 150 : 100;
    environment.viewerOpen = c.scaledFont;
    ScopedService<DialogEnvironment> installed(&environment);
    auto *parent = new QWidget;
    const QPointer<QWidget> watch(parent);
    {
        ModalDialog<Probe> dlg(parent, c.deleteParent);
        EXPECT_EQ(dlg.DoModal(), c.deleteParent ? IDCANCEL : IDOK);
        EXPECT_EQ(bool(dlg), !c.deleteParent);
        if (dlg) {
            EXPECT_EQ(dlg->result, QStringLiteral("chosen"));
        }
    }
    EXPECT_EQ(watch.isNull(), c.deleteParent);
    delete watch.data();
}

INSTANTIATE_TEST_SUITE_P(Runs, ModalDialogRun,
                         ::testing::Values(RunCase{"Ended", false, false},
                                           RunCase{"EndedScaled", true, false},
                                           RunCase{"ParentDeleted", false, true},
                                           RunCase{"ParentDeletedScaled", true, true}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(ModalDialogMenu, GoesWithItsParentAndChoosesNothing) {
    auto *parent = new QWidget;
    ModalDialog<QMenu> menu(parent);
    menu->addAction(QStringLiteral("Copy"));
    QTimer::singleShot(0, parent, [parent] { parent->deleteLater(); });
    EXPECT_EQ(menu->exec(QPoint(10, 10)), nullptr);
    EXPECT_FALSE(menu);
}

} // namespace
