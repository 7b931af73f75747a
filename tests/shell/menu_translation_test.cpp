// Translating a menu bar: top-level items and the items of their submenus, accelerators kept, a third
// level left alone, nothing touched while no language is active.
#include "shell/view_customization.h"

#include "data/translation.h"
#include "platform/app_globals.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// Builds a small menu bar and translates it twice, first with no language database and then with
// one created on the spot as an SQLite file in a temporary ProgramFolder. OpenLanguageDb has to
// come between the two calls, since translation depends on the open database and not on the menu.
// The same database then serves a dialog's texts.
TEST(MenuTranslation, MenuBarAndSubmenus) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString savedFolder = ProgramFolder;
    ProgramFolder = tmp.path();
    qputenv("PELMORA_PROFILE", tmp.filePath("profile.ini").toLocal8Bit());

    QMenuBar bar;
    QMenu *file = bar.addMenu("&File");
    file->addAction("&Open\tCTRL+O");
    file->addSeparator();
    QMenu *deeper = file->addMenu("Recent");
    deeper->addAction("Open");
    // The result is 1 here and again after a real translation, so it does not tell whether any
    // text changed; the texts have to be compared.
    EXPECT_EQ(TranslateMenu(&bar), 1) << "without a language the menu stays as it is";
    EXPECT_EQ(file->actions()[0]->text(), "&Open\tCTRL+O");

    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(tmp.filePath("LANG.MDB").toUtf8().constData(), &db), SQLITE_OK);
    // Keys are stored without the ampersand and the accelerator: "&Open\tCTRL+O" is looked up as
    // "Open".
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE LANG (E VARCHAR(255) NOT NULL DEFAULT '', T VARCHAR(255));"
                           "CREATE UNIQUE INDEX LANG_0 ON LANG (E);"
                           "INSERT INTO LANG VALUES ('File', '&Fichier'), ('Open', 'Ouvrir'),"
                           " ('Recent', 'R\u00e9cents');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // The test's own connection only creates the file and is closed before OpenLanguageDb opens
    // it.
    sqlite3_close(db);
    ASSERT_NE(OpenLanguageDb(), nullptr);

    EXPECT_EQ(TranslateMenu(&bar), 1);
    EXPECT_EQ(bar.actions()[0]->text(), "&Fichier");
    // The part from the tab on is carried over from the old text. The ampersand is not: "Ouvrir"
    // has none because its row has none, while "&Fichier" brings its own.
    EXPECT_EQ(file->actions()[0]->text(), "Ouvrir\tCTRL+O");
    // The separator takes position 1, so the submenu's action is at 2.
    EXPECT_EQ(file->actions()[2]->text(), QString::fromUtf8("R\u00e9cents"));
    EXPECT_EQ(deeper->actions()[0]->text(), "Open") << "a third level is not visited";

    // Dialogs: caption and control texts in key form; texts without a translation stay.
    QDialog dialog;
    dialog.setWindowTitle("Recent");
    // No row has this text as its key, so it must come through with its line break intact.
    auto *label = new QLabel("Line\nOther", &dialog);
    auto *button = new QPushButton("&Open", &dialog);
    TranslateWindowTexts(&dialog);
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("R\u00e9cents"));
    EXPECT_EQ(button->text(), "Ouvrir");
    EXPECT_EQ(label->text(), "Line\nOther");

    // The open language is global. It is closed while the temporary folder still exists, and later
    // tests find no active language.
    CloseLanguageDb();
    ProgramFolder = savedFolder;
    qunsetenv("PELMORA_PROFILE");
}

} // namespace
