// The folder dialog: a bare name completed inside the data folder, a trailing separator dropped, the
// question before a missing folder is made (No keeps the dialog), the chain of folders created from the
// first missing one down, and the web address taken as typed.
#include "dialogs/folder_dlg.h"
#include "dialogs/web_address_dlg.h"
#include <gtest/gtest.h>

#include "dialogs/dialog_services.h"
#include "platform/message_box.h"
#include "tests/support/dialog_doubles.h"
#include "tests/support/modal_driver.h"
#include "util/load_text.h"
#include "util/widgets/control_id.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

namespace {

TEST(FolderPath, CompletedInsideTheDataFolder) {
    struct Case {
        const char *typed, *full;
    };
    // "EXPORT" holds no separator and goes under the data folder, whose own trailing slash must
    // not be doubled. "sub/dir" already holds a separator and stays relative as typed. Backslashes
    // come back as forward slashes, and an empty path stays empty instead of turning into the data
    // folder.
    const Case cases[] = {{"EXPORT", "/data/EXPORT"},
                          {"/out/xml/", "/out/xml"},
                          {"/out/xml", "/out/xml"},
                          {"D:\\OUT\\XML\\", "D:/OUT/XML"},
                          {"", ""},
                          {"sub/dir", "sub/dir"}};
    for (const Case &c : cases)
        EXPECT_EQ(CompleteFolderPath(QString::fromLatin1(c.typed), QStringLiteral("/data/")),
                  QString::fromLatin1(c.full))
            << c.typed;
}

TEST(FolderPath, ChainIsCreatedFromTheFirstMissingFolderDown) {
    QTemporaryDir root;
    QStringList tried;
    const QString target = root.filePath("X/Y/Z");
    // The callback notes each path relative to the temporary root and makes a single level.
    // QDir::mkdir fails while the parent is missing, and that failure sends the walk one level up.
    EXPECT_TRUE(CreateFolderChain(target, [&](const QString &p) {
        tried << QDir(root.path()).relativeFilePath(p);
        return QDir().mkdir(p);
    }));
    // The full target is tried first, then X/Y, then X, which succeeds because the root exists;
    // the way back down makes X/Y and X/Y/Z. Two failures and three successes give five calls.
    EXPECT_EQ(tried, (QStringList{"X/Y/Z", "X/Y", "X", "X/Y", "X/Y/Z"}));
    EXPECT_TRUE(QFileInfo(target).isDir());
}

class FolderDialog : public testing::Test {
protected:
    void SetUp() override { doubles.program.dataFolder = data.path(); }
    support::DialogProgramDoubles doubles;
    // Runs the dialog with the typed path, pressing OK once or twice.
    int Run(TDirectoryPathDlg &dlg, const QString &typed, int presses) {
        // DoModal blocks in its own event loop, so the typing and the presses are queued
        // beforehand and run once that loop has started.
        QTimer::singleShot(0, [&dlg, typed, presses] {
            FindControl<QLineEdit>(&dlg, TDirectoryPathDlg::kPathId)->setText(typed);
            for (int i = 0; i < presses && dlg.isVisible(); ++i)
                dlg.accept();
            // A dialog that is still open is rejected here, or DoModal would not return. Run then
            // yields IDCANCEL, which is how a test sees that OK did not close it.
            if (dlg.isVisible())
                dlg.reject();
        });
        return dlg.DoModal();
    }
    QTemporaryDir data;
    MessageBoxRecorder boxes;
};

TEST_F(FolderDialog, AsksBeforeCreatingAndNoKeepsItOpen) {
    TDirectoryPathDlg dlg(nullptr, QStringLiteral("XML folder"));
    boxes.setAnswers({IDNO});
    EXPECT_EQ(Run(dlg, QStringLiteral("EXPORT"), 1), int(IDCANCEL)) << "No leaves the dialog open";
    EXPECT_FALSE(QFileInfo::exists(data.filePath("EXPORT")));
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts()[0].startsWith("Directory " + data.filePath("EXPORT") + " does not exist"));

    boxes.setAnswers({IDYES});
    EXPECT_EQ(Run(dlg, QStringLiteral("EXPORT"), 1), int(IDOK));
    EXPECT_EQ(dlg.path, data.filePath("EXPORT"));
    EXPECT_TRUE(QFileInfo(data.filePath("EXPORT")).isDir());
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("XML folder"));

    // Cleared so that the empty list checked below speaks for the run with the existing folder and
    // not for the questions before it.
    boxes.clear();
    EXPECT_EQ(Run(dlg, data.filePath("EXPORT") + '/', 1), int(IDOK)) << "an existing folder: no question";
    EXPECT_TRUE(boxes.texts().isEmpty());
    // An empty path is accepted without completing it, so OK can also mean that no folder is set.
    EXPECT_EQ(Run(dlg, QString(), 1), int(IDOK));
    EXPECT_TRUE(dlg.path.isEmpty());
}

// Browse opens the folder browser titled "Select Folder" (text 45156), not an untitled one, and the
// chosen folder replaces the typed path.
TEST_F(FolderDialog, BrowseOpensTheTitledFolderBrowser) {
    TDirectoryPathDlg dlg(nullptr, QStringLiteral("XML folder"));
    QString title;
    QTimer::singleShot(0, [&] {
        // Handed over before the click, because the click does not return until the folder browser
        // has been closed.
        support::WhenModal([&](QWidget *w) {
            title = w->windowTitle();
            auto *files = qobject_cast<QFileDialog *>(w);
            ASSERT_NE(files, nullptr);
            files->setDirectory(data.path());
            // QFileDialog::accept is protected, so it is called by name through the meta-object.
            QMetaObject::invokeMethod(files, "accept");
        });
        FindControl<QPushButton>(&dlg, TDirectoryPathDlg::kBrowseId)->click();
        dlg.reject();
    });
    dlg.DoModal();
    EXPECT_EQ(title, LoadText(45156));
    EXPECT_EQ(title, QStringLiteral("Select Folder"));
    // Compared as QDir objects, so a different spelling of the same folder does not fail the test.
    EXPECT_EQ(QDir(FindControl<QLineEdit>(&dlg, TDirectoryPathDlg::kPathId)->text()), QDir(data.path()));
}

TEST(WebAddress, TakenAsTyped) {
    THtmlAddressDlg dlg(nullptr);
    QTimer::singleShot(0, [&dlg] {
        // Text with spaces and no scheme still closes the dialog with IDOK and comes back
        // unchanged.
        FindControl<QLineEdit>(&dlg, THtmlAddressDlg::kAddressId)->setText(QStringLiteral("not a url"));
        dlg.accept();
    });
    EXPECT_EQ(dlg.DoModal(), int(IDOK));
    EXPECT_EQ(dlg.address, QStringLiteral("not a url"));
}

} // namespace
