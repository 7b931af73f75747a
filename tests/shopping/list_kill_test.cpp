// A list whose process is killed (SIGKILL) while it is being saved is intact afterwards: every line
// from before the save or every line from after it, and a complete header file.
#include "tests/shopping/shop_fixture.h"
#include <QApplication>
#include <gtest/gtest.h>

#include "shopping/list_files.h"
#include "shopping/shopping_list_dlg.h"
#include "util/widgets/grid.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <cstdio>

namespace {

constexpr int kLines = 300;

// Parent and child are the same executable, told apart by SHOP_KILL_FOLDER. Each test skips itself
// in the wrong role, so a normal run never enters the endless or self-killing child tests.
class ListKill : public ShopListTest {
protected:
    // The child's list folder, else empty (this is the parent run).
    static QString ChildFolder() { return qEnvironmentVariable("SHOP_KILL_FOLDER"); }

    // Starts this executable on the child test of that name and waits until it says it is writing.
    std::unique_ptr<QProcess> StartChild(const char *test) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("SHOP_KILL_FOLDER"), folder);
        p->setProcessEnvironment(env);
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=ListKill.%1").arg(QLatin1String(test))});
        EXPECT_TRUE(p->waitForStarted());
        QByteArray out;
        QElapsedTimer clock;
        clock.start();
        // Output is gathered across reads because the word may arrive in pieces. The wait also
        // ends if the child exits or after 20 seconds, so a child that fails early cannot hang the
        // parent.
        while (!out.contains("writing") && p->state() == QProcess::Running && clock.elapsed() < 20000) {
            p->waitForReadyRead(100);
            out += p->readAllStandardOutput();
        }
        return p;
    }

    void MakeBigList() {
        for (int i = 0; i < kLines; ++i)
            catalogue->Add(QStringLiteral("ABCD"), QStringLiteral("P%1").arg(i, 4, 10, QLatin1Char('0')));
        // The list is closed at the end so that the child opens it from disk, with 300 committed
        // lines of quantity 2.
        MakeList(QStringLiteral("big"));
        ShopListTransaction t;
        for (int i = 0; i < kLines; ++i)
            AddLine(QStringLiteral("ABCD"), QStringLiteral("P%1").arg(i, 4, 10, QLatin1Char('0')), 2);
        ASSERT_TRUE(t.Commit());
        CloseShoppingList();
    }

    // Every line has the same quantity, one of `allowed`; the count is unchanged.
    void ExpectWhole(std::initializer_list<double> allowed) {
        // Reads the list back as a fresh open sees it. A save cut in half would show as mixed
        // quantities or a changed line count. The list stays open afterwards.
        ASSERT_TRUE(OpenShoppingList(QStringLiteral("big"), folder));
        const auto lines = Lines();
        ASSERT_EQ(lines.size(), size_t(kLines));
        const double q = lines[0].qty;
        EXPECT_TRUE(std::find(allowed.begin(), allowed.end(), q) != allowed.end()) << q;
        for (const auto &l : lines)
            ASSERT_EQ(l.qty, q);
        // An empty result passes because the child may die before a header file exists. With no
        // header fields defined, a complete file ends in the HEADER line.
        const QByteArray hea = ReadAll(folder + QStringLiteral("/big.HEA"));
        EXPECT_TRUE(hea.isEmpty() || hea.endsWith("HEADER\r\n")) << hea.constData();
    }
};

TEST_F(ListKill, ChildSavesForever) {
    if (ChildFolder().isEmpty())
        GTEST_SKIP() << "run by KilledWhileSavingTheDialog";
    ShopSettings().ListFolder = ChildFolder();
    ASSERT_TRUE(OpenShoppingList(QStringLiteral("big"), ChildFolder()));
    SetColumns(FieldListShoppingList, {6, 5});
    TShoppingListDlg dlg(nullptr);
    dlg.Fill();
    std::puts("writing");
    // Output to a pipe is buffered, so without the flush the parent would not see the word in
    // time.
    std::fflush(stdout);
    // Rounds write 7 and 8 in turn, so each save changes the quantity of every line and a partial
    // one is visible. Only the parent's kill ends the loop.
    for (int round = 0;; ++round) {
        for (int r = 1; r <= dlg.LineCount(); ++r)
            dlg.Grid()->Model()->setData(dlg.Grid()->Model()->index(r - 1, 3), round % 2 ? "8" : "7",
                                         Qt::EditRole);
        dlg.OnSave();
    }
}

TEST_F(ListKill, ChildDiesInsideATransaction) {
    if (ChildFolder().isEmpty())
        GTEST_SKIP() << "run by KilledInsideATransaction";
    ASSERT_TRUE(OpenShoppingList(QStringLiteral("big"), ChildFolder()));
    ShopListTransaction t;
    for (int i = 0; i < 50; ++i)
        AddPartToList(QStringLiteral("ABCD"), QStringLiteral("P%1").arg(i, 4, 10, QLatin1Char('0')), 5);
    std::puts("writing");
    std::fflush(stdout);
    // SIGKILL cannot be caught and runs no destructors, so the 50 additions are left uncommitted
    // with no chance to roll back in the process.
    std::raise(SIGKILL);
}

TEST_F(ListKill, KilledInsideATransaction) {
    if (!ChildFolder().isEmpty())
        GTEST_SKIP();
    MakeBigList();
    auto child = StartChild("ChildDiesInsideATransaction");
    ASSERT_TRUE(child->waitForFinished(20000));
    // Confirms that the signal ended the child; a skipped or failed child test would exit
    // normally.
    EXPECT_EQ(child->exitStatus(), QProcess::CrashExit);
    ExpectWhole({2});
}

TEST_F(ListKill, KilledWhileSavingTheDialog) {
    if (!ChildFolder().isEmpty())
        GTEST_SKIP();
    MakeBigList();
    // Different delays let the kill land at different points of the saving. The list is not
    // rebuilt between rounds, so 7 or 8 may already be stored from an earlier child, and 2 remains
    // if no save was completed.
    for (int delay : {40, 130, 260}) {
        SCOPED_TRACE(delay);
        auto child = StartChild("ChildSavesForever");
        QThread::msleep(delay);
        child->kill(); // SIGKILL
        ASSERT_TRUE(child->waitForFinished(20000));
        ExpectWhole({2, 7, 8});
        // Releases the list before the next child opens it.
        CloseShoppingList();
    }
}

} // namespace
