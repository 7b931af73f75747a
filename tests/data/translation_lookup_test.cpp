// Interface-language translation on a language database made by the test: key rule, "*" texts,
// newlines, menu accelerators, LoadText, and where the database is looked for.
#include "data/translation.h"

#include "data/catalogue.h"
#include "platform/app_globals.h"
#include "util/load_text.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// A language database with the layout of "LANG.MDB": table LANG, index 0 on the English text.
void MakeLanguageDb(const QString &path, const std::vector<std::pair<const char *, const char *>> &rows) {
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(db,
                     "CREATE TABLE LANG (ENGLISH VARCHAR(255) NOT NULL DEFAULT '', TRANSLATION VARCHAR(255));"
                     "CREATE UNIQUE INDEX LANG_0 ON LANG (ENGLISH);",
                     nullptr, nullptr, nullptr),
        SQLITE_OK);
    for (const auto &[english, translation] : rows) {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO LANG VALUES (?, ?)", -1, &st, nullptr);
        sqlite3_bind_text(st, 1, english, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, translation, -1, SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
}

const std::vector<std::pair<const char *, const char *>> French = {
    {"Open", "&Ouvrir"},         {"Line one\\nLine two", "Ligne un\\nLigne deux"},
    {"Remarks", "Remarques"},    {"Item", "Article"},
    {"Save", "Enregistrer"},     {"Print", "Imprimer"},
    {"Close\tF4", "Fermer\tF4"}, {"Empty", ""},
    {"Exit", "Quitter"},
};

class Translation : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        qputenv("PELMORA_PROFILE", tmp.filePath("profile.ini").toLocal8Bit());
        savedFolder = ProgramFolder;
        ProgramFolder = tmp.path();
    }
    void TearDown() override {
        CloseLanguageDb();
        ProgramFolder = savedFolder;
        qunsetenv("PELMORA_PROFILE");
    }

    void ChooseLanguage(const char *file) {
        QFile ini(tmp.filePath("profile.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QByteArray("[LOCATION]\nUI_LANG=") + file + "\n");
    }

    QTemporaryDir tmp;
    QString savedFolder;
    // LoadText's translator, as the program installs it.
    InterfaceLanguageTranslator translator;
    ScopedService<TextTranslator> installed{&translator};
};

TEST_F(Translation, ChosenLanguageTranslatesTexts) {
    ASSERT_TRUE(QDir(tmp.path()).mkpath("LANG"));
    MakeLanguageDb(tmp.filePath("LANG/FR.MDB"), French);
    ChooseLanguage("FR.MDB");
    ASSERT_NE(OpenLanguageDb(), nullptr);
    EXPECT_TRUE(TranslationState.TranslationActive);
    EXPECT_TRUE(TranslationState.LanguageChoiceAvailable);

    struct Case {
        const char *text;
        bool translated;
        const char *result;
    };
    const Case cases[] = {
        {"&Open", true, "&Ouvrir"}, // looked up without the mark, shown with its own
        {"Line one\nLine two", true, "Ligne un\nLigne deux"},
        {"*Remarks", true, "*Remarques"},
        {"*Missing", false, nullptr},
        {"*", false, nullptr},
        {"open", false, nullptr},  // case counts
        {"Empty", false, nullptr}, // an empty translation is no translation
        {"Nothing here", false, nullptr},
    };
    for (const Case &c : cases) {
        QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(TranslateText(text), c.translated) << c.text;
        if (c.translated) {
            EXPECT_EQ(text, QString::fromUtf8(c.result)) << c.text;
        }
    }

    // LoadText goes through the translator while the language is active, and only then.
    EXPECT_EQ(LoadText(46102), "Article");
    EXPECT_EQ(LoadText(46106), "Description");
    CloseLanguageDb();
    EXPECT_FALSE(TranslationState.TranslationActive);
    EXPECT_EQ(LoadText(46102), "Item");
    QString text = "&Open";
    EXPECT_FALSE(TranslateText(text));
}

TEST_F(Translation, MenuItemAccelerators) {
    MakeLanguageDb(tmp.filePath("LANG.MDB"), French);
    ASSERT_NE(OpenLanguageDb(), nullptr);
    EXPECT_FALSE(TranslationState.LanguageChoiceAvailable);
    struct Case {
        const char *text;
        bool inSubmenu;
        const char *result; // null: not translated
    };
    const Case cases[] = {
        {"&Save\tCTRL+S", true, "Enregistrer\tCTRL+S"},
        {"&Print\tSHIFT+F12", true, "Imprimer\tMAJ+F12"},
        {"E&xit\tALT+F4", true, "Quitter\tALT+F4"},
        {"Close\tF4", true, "Fermer\tF4"}, // a bare key: only the whole text is looked up
        {"Save\tF2", true, nullptr},
        {"Save\tCtrl+S", true, nullptr}, // the words count in upper case only
        {"&Open", false, "&Ouvrir"},
        {"Save\tCTRL+S", false, nullptr}, // a top-level item keeps its text whole
        {"", true, nullptr},
    };
    for (const Case &c : cases) {
        QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(TranslateMenuItemText(text, c.inSubmenu), c.result != nullptr) << c.text;
        EXPECT_EQ(text, QString::fromUtf8(c.result ? c.result : c.text)) << c.text;
    }
}

TEST_F(Translation, WhereTheDatabaseIsLookedFor) {
    // Nothing anywhere.
    EXPECT_EQ(OpenLanguageDb(), nullptr);
    EXPECT_FALSE(TranslationState.LanguageChoiceAvailable);

    // Files in the LANG folder but no choice yet.
    ASSERT_TRUE(QDir(tmp.path()).mkpath("LANG"));
    MakeLanguageDb(tmp.filePath("LANG/de.mdb"), {{"Open", "Oeffnen"}});
    EXPECT_EQ(OpenLanguageDb(), nullptr);
    EXPECT_TRUE(TranslationState.LanguageChoiceAvailable);

    // A choice that leaves the folder is refused.
    MakeLanguageDb(tmp.filePath("OUT.MDB"), {{"Open", "Out"}});
    ChooseLanguage("../OUT.MDB");
    EXPECT_EQ(OpenLanguageDb(), nullptr);

    ChooseLanguage("DE.MDB");
    ASSERT_NE(OpenLanguageDb(), nullptr) << "found whatever the case of its name";
    QString text = "Open";
    EXPECT_TRUE(TranslateText(text));
    EXPECT_EQ(text, "Oeffnen");

    // The configured folder wins; opening again replaces the earlier database.
    ASSERT_TRUE(QDir(tmp.path()).mkpath("ui"));
    MakeLanguageDb(tmp.filePath("ui/LANG.MDB"), {{"Open", "Abrir"}});
    QFile ini(tmp.filePath("PELMORA.INI"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(QString("[Location]\r\nLanguage=%1\r\n").arg(tmp.filePath("ui")).toUtf8());
    ini.close();
    ASSERT_NE(OpenLanguageDb(), nullptr);
    EXPECT_FALSE(TranslationState.LanguageChoiceAvailable);
    text = "Open";
    EXPECT_TRUE(TranslateText(text));
    EXPECT_EQ(text, "Abrir");
}

TEST_F(Translation, FileWithoutTheTableLeavesEnglish) {
    QFile notDb(tmp.filePath("LANG.MDB"));
    ASSERT_TRUE(notDb.open(QIODevice::WriteOnly));
    notDb.write("this is not a database");
    notDb.close();
    EXPECT_EQ(OpenLanguageDb(), nullptr);
    EXPECT_EQ(DbHandle(LanguageDbNumber), nullptr);

    ASSERT_TRUE(QFile::remove(tmp.filePath("LANG.MDB")));
    sqlite3 *db = nullptr;
    sqlite3_open(tmp.filePath("LANG.MDB").toUtf8().constData(), &db);
    sqlite3_exec(db, "CREATE TABLE OTHER (A TEXT)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    EXPECT_EQ(OpenLanguageDb(), nullptr);
    EXPECT_FALSE(TranslationState.TranslationActive);
    EXPECT_EQ(LoadText(46102), "Item");
}

} // namespace
