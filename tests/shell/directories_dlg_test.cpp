// The Directories dialog and the databases tree on temporary folders: the recent-folder list, relative
// and empty folders, creation on request, the descriptive name file, and a tree with a symbolic-link
// loop that must neither hang nor show folders without catalogues.
#include "shell/databases_tree_dlg.h"
#include "shell/directories_dlg.h"

#include "platform/app_globals.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "shell/dialog_hooks.h"
#include "shell/options_record.h"
#include "tests/shell/shell_dialog_double.h"
#include "util/widgets/control_id.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include "tests/support/modal_driver.h"
#include "tests/support/test_app.h"

#include <gtest/gtest.h>

namespace {

// Runs the Directories dialog and the databases tree against real folders below a temporary one.
// The fixture redirects the global program folder, options record and profile there and restores
// or clears them afterwards, and message boxes are recorded and answered from a script. Tests set
// up folders and profile entries first, then open a dialog, act on its controls, and look at its
// result fields, the profile and the disk. The second fixture builds on the first and adds a tree
// with catalogues and symbolic links.
class Folders : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        // ProgramFolder is a global shared with other tests, so its old value is put back in
        // TearDown.
        savedFolder = ProgramFolder;
        ProgramFolder = tmp.filePath("prog");
        ASSERT_TRUE(QDir().mkpath(ProgramFolder));
        qputenv("PELMORA_PROFILE", tmp.filePath("profile.ini").toLocal8Bit());
        Options = &options;
        // An existing folder, so that a test which leaves the working folder alone does not run
        // into the check for a missing one.
        options.DD = Dir("work");
    }
    void TearDown() override {
        ProgramFolder = savedFolder;
        Options = nullptr;
        qunsetenv("PELMORA_PROFILE");
    }
    // Creates the folder along with its parents and returns the absolute path. An existing folder
    // is fine too, so tests call it again merely to get the path. It uses EXPECT because a fatal
    // assertion cannot be used in a function that returns a value.
    QString Dir(const QString &relative) {
        const QString path = tmp.filePath(relative);
        EXPECT_TRUE(QDir().mkpath(path));
        return path;
    }
    // Replaces earlier content. The bytes are on disk once the function returns, because the QFile
    // closes when it goes out of scope.
    static void Touch(const QString &path, const QByteArray &bytes = {}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A dialog as the home window prepares it.
    std::unique_ptr<TDirectoriesDlg> Open(const QString &root, const QString &annot, const QString &list) {
        // The three texts are assigned before Start(). The working folder is not among them: it
        // comes from options.DD.
        auto dlg = std::make_unique<TDirectoriesDlg>(nullptr);
        dlg->RootText = root;
        dlg->AnnotText = annot;
        dlg->ListText = list;
        dlg->Start();
        return dlg;
    }
    static QComboBox *Working(TDirectoriesDlg &dlg) { return FindControl<QComboBox>(&dlg, 1233); }

    QTemporaryDir tmp;
    ShellDialogDouble dialogHost;
    QString savedFolder;
    OptionsRecord options;
    MessageBoxRecorder boxes;
};

TEST_F(Folders, RecentListKeepsNineWithTheWorkingFolderFirst) {
    // Fills all nine places with old1 to old9, after which the fourth is overwritten. The list is
    // then the working folder followed by old1 to old3 and old5 to old9, which is again nine
    // entries, so old9 is still the last.
    for (int n = 1; n <= 9; ++n)
        ProfileWriteString("Dir Stack", QStringLiteral("File #%1").arg(n),
                           Dir(QStringLiteral("old%1").arg(n)));
    ProfileWriteString("Dir Stack", "File #4", options.DD.toUpper()); // the working folder in other case
    auto dlg = Open(Dir("root"), Dir("annot"), Dir("req"));
    QStringList list = dlg->RecentList();
    ASSERT_EQ(list.size(), 9);
    EXPECT_EQ(list.first(), options.DD);
    EXPECT_FALSE(list.contains(options.DD.toUpper())); // the same folder in other case went
    dlg->accept();
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(ProfileGetString("Dir Stack", "File #1", {}), options.DD);
    EXPECT_EQ(ProfileGetString("Dir Stack", "VALID_DIR", {}), options.DD);
    EXPECT_EQ(ProfileGetString("Dir Stack", "File #9", {}), tmp.filePath("old9"));

    // A tenth folder pushes the oldest out.
    options.DD = Dir("newest");
    auto again = Open(Dir("root"), Dir("annot"), Dir("req"));
    // The new folder goes in front and the former working folder moves to second place. That
    // leaves seven places for old1 to old3 and old5 to old8, and old9 drops out.
    again->accept();
    EXPECT_EQ(ProfileGetString("Dir Stack", "File #1", {}), options.DD);
    EXPECT_EQ(ProfileGetString("Dir Stack", "File #9", {}), tmp.filePath("old8"));
}

TEST_F(Folders, RelativeAndEmptyFoldersAreMadeAbsolute) {
    ASSERT_TRUE(QDir().mkpath(ProgramFolder + "/DATA/cat"));
    // The three fields cover different cases: an empty root takes over the working folder, the
    // annotation folder loses its trailing slash, and an empty list folder stays empty.
    auto dlg = Open("", Dir("annot") + "/", "");
    Working(*dlg)->setEditText("DATA/cat/");
    dlg->accept();
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(dlg->WorkingResult, ProgramFolder + "/DATA/cat");
    EXPECT_EQ(dlg->RootText, ProgramFolder + "/DATA/cat");
    EXPECT_EQ(dlg->AnnotText, tmp.filePath("annot"));
    EXPECT_TRUE(dlg->ListText.isEmpty());
    EXPECT_TRUE(boxes.texts().isEmpty());
}

TEST_F(Folders, DecliningACreationKeepsTheDialogOpen) {
    // The answers are used in the order of the questions: No for the missing root, Yes for the
    // list folder. The annotation folder exists and raises no question.
    boxes.setAnswers({IDNO, IDYES});
    auto dlg = Open(tmp.filePath("missing-root"), Dir("annot"), "lists/new");
    dlg->accept();
    EXPECT_NE(dlg->result(), QDialog::Accepted);
    // Two boxes show that a refusal does not end the checks: the list folder is still offered and
    // created, although the dialog then stays open.
    ASSERT_EQ(boxes.texts().size(), 2);
    EXPECT_TRUE(boxes.texts()[0].contains("missing-root"));
    EXPECT_FALSE(QDir(tmp.filePath("missing-root")).exists());
    EXPECT_TRUE(QDir(ProgramFolder + "/lists/new").exists()); // relative: under the program folder
    EXPECT_EQ(dlg->ListText, ProgramFolder + "/lists/new");
    // The recent list is not written when the dialog stays open.
    EXPECT_TRUE(ProfileGetString("Dir Stack", "File #1", {}).isEmpty());
}

TEST_F(Folders, MissingWorkingFolderIsRefused) {
    auto dlg = Open(Dir("root"), Dir("annot"), "");
    Working(*dlg)->setEditText(tmp.filePath("nowhere"));
    dlg->accept();
    EXPECT_NE(dlg->result(), QDialog::Accepted);
    // Unlike the other folders, a missing working folder is not offered for creation; there is
    // just this one message.
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_EQ(boxes.texts().first(), "Working directory must exist");
    EXPECT_FALSE(QDir(tmp.filePath("nowhere")).exists());
}

TEST_F(Folders, AnnotationsEqualToWorkingAreNotExamined) {
    auto dlg = std::make_unique<TDirectoriesDlg>(nullptr);
    dlg->RootText = Dir("root");
    // Does not exist, so examining it would bring up a box, and the test expects none.
    dlg->AnnotText = tmp.filePath("no-annot");
    dlg->AnnotEqualsWorking = true;
    dlg->Start();
    auto *edit = FindControl<QLineEdit>(dlg.get(), 2102);
    QLabel *label = nullptr;
    // The label is found through its buddy, the edit field it belongs to.
    for (QLabel *l : dlg->findChildren<QLabel *>())
        if (l->buddy() == edit)
            label = l;
    ASSERT_NE(label, nullptr);
    // The edit, its Browse button and its label come and go together.
    EXPECT_TRUE(edit->isHidden());
    EXPECT_TRUE(label->isHidden()) << "a label without its field";
    FindControl<QCheckBox>(dlg.get(), 420)->click();
    EXPECT_FALSE(edit->isHidden());
    EXPECT_FALSE(label->isHidden());
    FindControl<QCheckBox>(dlg.get(), 420)->click();
    EXPECT_TRUE(label->isHidden());
    dlg->accept();
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_TRUE(boxes.texts().isEmpty());
    // With the box ticked again, the working folder takes the place of the annotation folder that
    // was typed.
    EXPECT_EQ(dlg->AnnotText, options.DD);
}

TEST_F(Folders, DescriptiveNameIsWrittenAndEmptyingDeletesIt) {
    const QString folder = tmp.filePath("named");
    // One answer is enough: the folder is missing only in the first pass, and the Yes creates it.
    boxes.setAnswers({IDYES});
    auto dlg = Open(Dir("root"), Dir("annot"), "");
    Working(*dlg)->setEditText(folder);
    for (const QString &entry : {QStringLiteral("Tractors 2026"), QString()}) {
        // Has to be arranged before EditLongName(), which does not return until its box is closed.
        support::WhenModal([entry](QWidget *box) {
            FindControl<QLineEdit>(box, 1001)->setText(entry);
            qobject_cast<QDialog *>(box)->accept();
        });
        dlg->EditLongName();
        if (!entry.isEmpty()) {
            QFile f(folder + "/PELMORA.TXT");
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            // The file holds the name with a CR LF line end, while ReadDescriptiveName() gives it
            // back without one.
            EXPECT_EQ(f.readAll(), "Tractors 2026\r\n");
            EXPECT_EQ(ReadDescriptiveName(folder), entry);
        } else {
            EXPECT_FALSE(QFile::exists(folder + "/PELMORA.TXT"));
        }
    }
    ASSERT_EQ(boxes.texts().size(), 1); // the offer to create the folder, once
    EXPECT_EQ(boxes.captions()[0], "Error");
}

TEST_F(Folders, BrowseReplacesTheTextAndPutsAWorkingChoiceFirst) {
    ProfileWriteString("Dir Stack", "File #1", options.DD);
    ProfileWriteString("Dir Stack", "File #2", Dir("older"));
    QString offered;
    QString answer;
    // Captures by reference, so that the loop below can set a new answer before each click and
    // read the start folder that was passed.
    dialogHost.host.browseForFolder = [&](QWidget *, const QString &start) {
        offered = start;
        return answer;
    };
    auto dlg = Open(Dir("root"), Dir("annot"), "");
    struct Case {
        int button;
        QString choice;
        int control; // 0: the working combo
    };
    const QString older = tmp.filePath("older");
    const QString lists = Dir("lists");
    // The empty choice stands for a cancelled browse, after which the field keeps its text.
    for (const Case &c : {Case{2110, older, 0}, Case{2113, lists, 2103}, Case{2111, QString(), 2101}}) {
        answer = c.choice;
        FindControl<QAbstractButton>(dlg.get(), c.button)->click();
        if (c.control == 0) {
            EXPECT_EQ(offered, options.DD);
            EXPECT_EQ(Working(*dlg)->currentText(), older);
            // The chosen folder was second in the list and moves to the front without being listed
            // twice.
            EXPECT_EQ(dlg->RecentList(), QStringList({older, options.DD}));
        } else if (!c.choice.isEmpty()) {
            EXPECT_EQ(FindControl<QLineEdit>(dlg.get(), c.control)->text(), c.choice);
        } else {
            EXPECT_EQ(FindControl<QLineEdit>(dlg.get(), c.control)->text(),
                      tmp.filePath("root")); // no choice
        }
    }
    EXPECT_EQ(Working(*dlg)->currentText(), older); // the other browses keep the working folder
}

TEST(DirectoriesText, ShoppingListAliasIsShortened) {
    // Texts of up to 30 characters stay whole, as the second case shows. Longer ones keep their
    // first 20 characters, followed by three dots and some characters from the end.
    EXPECT_EQ(AbbreviateAlias("Shopping List"), "Shopping List");
    EXPECT_EQ(AbbreviateAlias(QString(30, 'a')), QString(30, 'a'));
    EXPECT_EQ(AbbreviateAlias("abcdefghijklmnopqrstuvwxyz0123456789"), "abcdefghijklmnopqrst...456789");
    EXPECT_EQ(AbbreviateAlias(QString(20, 'x') + QString(20, 'y')),
              QString(20, 'x') + "..." + QString(7, 'y'));
}

// root/
//   a/          catalogue, named "Alpha cat"
//   b/c/d/      catalogue deep down
//   x/y/loop -> root/x (a loop without catalogues)
//   z/up -> root (a link back to the top)
class DatabasesTree : public Folders {
protected:
    void SetUp() override {
        // Has to come first: it checks the temporary folder and sets options.DD, which is replaced
        // below.
        Folders::SetUp();
        root = Dir("root");
        Touch(Dir("root/a") + "/PELMORA.MDB");
        Touch(root + "/a/PELMORA.TXT", "Alpha cat\r\nsecond line");
        // The other marker file, and in lower case: this too makes a folder a catalogue.
        Touch(Dir("root/b/c/d") + "/pelmora.cnk");
        Dir("root/x/y");
        // The first argument is the target and the second the link, so the loop leads from x/y
        // back up to x.
        ASSERT_TRUE(QFile::link(root + "/x", root + "/x/y/loop"));
        Dir("root/z");
        ASSERT_TRUE(QFile::link(root, root + "/z/up"));
        options.BD = root;
        options.DD = root + "/a";
    }
    static QStringList Children(QTreeWidgetItem *item) {
        QStringList texts;
        for (int i = 0; i < item->childCount(); ++i)
            texts << item->child(i)->text(0);
        return texts;
    }
    QString root;
};

TEST_F(DatabasesTree, ShowsOnlyFoldersLeadingToCataloguesAndSurvivesLoops) {
    TDatabasesTreeDlg dlg(nullptr);
    // The search has to come to an end although x/y/loop leads back to x.
    EXPECT_FALSE(dlg.FolderHoldsCatalogue(root + "/x"));
    EXPECT_TRUE(dlg.FolderHoldsCatalogue(root + "/b"));
    dlg.Start();
    QTreeWidget *tree = FindControl<QTreeWidget>(&dlg, TDatabasesTreeDlg::kTreeId);
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem *top = tree->topLevelItem(0);
    EXPECT_EQ(top->text(0), root);
    EXPECT_TRUE(top->isExpanded());
    // The first line of PELMORA.TXT replaces the folder name "a", without the second line. x is
    // left out because nothing below it has a catalogue; z stays because its link leads to the
    // root, which does.
    EXPECT_EQ(Children(top), QStringList({"Alpha cat", "b", "z"}));

    QTreeWidgetItem *b = top->child(1);
    // Children are filled in when their parent is expanded, so the levels have to be opened one
    // after the other.
    b->setExpanded(true);
    ASSERT_EQ(Children(b), QStringList({"c"}));
    b->child(0)->setExpanded(true);
    ASSERT_EQ(Children(b->child(0)), QStringList({"d"}));
    EXPECT_EQ(dlg.ItemPath(b->child(0)->child(0)), root + "/b/c/d");

    // Collapsing forgets the children but keeps the expand button.
    b->setExpanded(false);
    EXPECT_EQ(b->childCount(), 1);
    EXPECT_EQ(FindControl<QLabel>(&dlg, TDatabasesTreeDlg::kWorkingId)->text(), options.DD);
}

// m/q leads to n, whose only way to a catalogue is back through m: the search of m meets m again from
// n, and that "no" must not stick to n.
TEST_F(DatabasesTree, AnswerCutByALoopIsNotRemembered) {
    const QString top = Dir("links");
    Dir("links/m");
    Dir("links/n");
    Touch(Dir("links/m/z") + "/PELMORA.MDB");
    ASSERT_TRUE(QFile::link(top + "/n", top + "/m/q"));
    ASSERT_TRUE(QFile::link(top + "/m", top + "/n/back"));
    TDatabasesTreeDlg dlg(nullptr);
    // m must be asked first, and both questions go to the same dialog. While m is being searched,
    // n finds only the way back to m; if that were kept as a no, the next line would fail.
    EXPECT_TRUE(dlg.FolderHoldsCatalogue(top + "/m"));
    EXPECT_TRUE(dlg.FolderHoldsCatalogue(top + "/n"));
}

TEST_F(DatabasesTree, SelectChangesTheWorkingFolderOnlyWhenItDiffers) {
    {
        TDatabasesTreeDlg dlg(nullptr);
        dlg.Start();
        QTreeWidget *tree = dlg.Tree();
        tree->setCurrentItem(tree->topLevelItem(0)->child(0)); // the working folder already
        dlg.accept();
        // Choosing the folder that is already in use counts as no change, so even accept() ends
        // with the cancel result.
        EXPECT_EQ(dlg.result(), IDCANCEL);
        EXPECT_EQ(options.DD, root + "/a");
    }
    TDatabasesTreeDlg dlg(nullptr);
    dlg.Start();
    QTreeWidgetItem *b = dlg.Tree()->topLevelItem(0)->child(1);
    b->setExpanded(true);
    b->child(0)->setExpanded(true);
    QTreeWidgetItem *d = b->child(0)->child(0);
    // Sends the tree's signal directly in place of a mouse double-click, which both selects the
    // folder and closes the dialog.
    emit dlg.Tree()->itemDoubleClicked(d, 0);
    EXPECT_EQ(dlg.result(), IDOK);
    EXPECT_EQ(options.DD, root + "/b/c/d");
}

TEST_F(DatabasesTree, RootWithoutCataloguesCannotBeExpanded) {
    // x contains only y and the link back to x, so the root item is still shown but gets no
    // children, not even the single one that would keep an expand button.
    options.BD = Dir("root/x");
    TDatabasesTreeDlg dlg(nullptr);
    dlg.Start();
    QTreeWidgetItem *top = dlg.Tree()->topLevelItem(0);
    EXPECT_EQ(top->childCount(), 0);
    EXPECT_FALSE(top->isExpanded());
}

} // namespace
