// The language database read at run time for the program's texts and menu items, mutated as a file
// and in its translations: it opens or is left aside without a word, and every text and menu item
// translates within the readers' budget.
#include "data/translation.h"

#include "data/catalogue.h"
#include "platform/app_globals.h"
#include "tests/support/mutated_corpus.h"
#include "util/load_text.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

using Rows = std::vector<std::pair<QByteArray, QByteArray>>;

// A language database with the layout of "LANG.MDB": table LANG, index 0 on the English text.
bool MakeLanguageDb(const QString &path, const Rows &rows) {
    QFile::remove(path);
    sqlite3 *db = nullptr;
    bool ok =
        sqlite3_open(path.toUtf8().constData(), &db) == SQLITE_OK &&
        sqlite3_exec(db,
                     "CREATE TABLE LANG (ENGLISH VARCHAR(255) NOT NULL DEFAULT '', TRANSLATION VARCHAR(255));"
                     "CREATE UNIQUE INDEX LANG_0 ON LANG (ENGLISH);",
                     nullptr, nullptr, nullptr) == SQLITE_OK;
    for (const auto &[english, translation] : rows) {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, "INSERT OR IGNORE INTO LANG VALUES (?, ?)", -1, &st, nullptr);
        sqlite3_bind_blob(st, 1, english.constData(), int(english.size()), SQLITE_TRANSIENT);
        sqlite3_bind_blob(st, 2, translation.constData(), int(translation.size()), SQLITE_TRANSIENT);
        ok = ok && sqlite3_step(st) == SQLITE_DONE;
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return ok;
}

const Rows kFrench = {
    {"Open", "&Ouvrir"},
    {"Line one\\nLine two", "Ligne un\\nLigne deux"},
    {"Remarks", "Remarques"},
    {"Save", "Enregistrer"},
    {"Print...", "Imprimer..."},
    {"Close\tF4", "Fermer\tF4"},
    {"Empty", ""},
    {"Exit", "Quitter\\n\\n"},
    {"Copy", "Co&pier\tCTRL+C"},
    {"Find", "Rechercher\tMAJ+F3"},
};

// Menu item texts as the menus hold them, and window texts.
const char *const kItems[] = {"&Open\tCTRL+O", "&Save\tCTRL+S",     "&Print...\tCTRL+P", "E&xit",
                              "Close\tF4",     "&Copy\tCTRL+C",     "Find\tSHIFT+F3",    "*Remarks",
                              "Empty",         "Line one\nLine two"};

// Opens the language database of the folder and translates every text; what comes back is bounded by
// what the database holds.
void TranslateAll(qsizetype stored) {
    InterfaceLanguageTranslator translator;
    ScopedService<TextTranslator> installed{&translator};
    OpenLanguageDb();
    for (const char *item : kItems) {
        for (bool submenu : {false, true}) {
            QString text = QString::fromUtf8(item);
            TranslateMenuItemText(text, submenu);
            ASSERT_LE(text.size(), stored + 300);
        }
        QString window = QString::fromUtf8(item);
        TranslateWindowText(window);
        ASSERT_LE(window.size(), stored + 300);
        QString plain = QString::fromUtf8(item);
        TranslateText(plain);
        ASSERT_LE(plain.size(), stored + 300);
    }
    LoadText(48000);
    CloseLanguageDb();
}

class LanguageFolder {
public:
    LanguageFolder() {
        qputenv("PELMORA_PROFILE", dir.filePath(QStringLiteral("profile.ini")).toLocal8Bit());
        saved = ProgramFolder;
        ProgramFolder = dir.path();
    }
    ~LanguageFolder() {
        ProgramFolder = saved;
        qunsetenv("PELMORA_PROFILE");
    }
    QString Database() const { return dir.filePath(QStringLiteral("LANG.MDB")); }

    QTemporaryDir dir;
    QString saved;
};

void ReadDatabaseFileMutants(testfiles::MutantRun &run) {
    LanguageFolder folder;
    ASSERT_TRUE(MakeLanguageDb(folder.Database(), kFrench));
    QFile f(folder.Database());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray seed = f.readAll();
    f.close();
    for (int i = 0; i < run.Count(); ++i) {
        QByteArray mutant = run.Mutate()(seed);
        // Most keep the signature, so that the database engine reads on into the damage.
        if (i % 4 != 0)
            mutant.replace(0, qMin<qsizetype>(16, mutant.size()), seed.left(16));
        QFile::remove(folder.Database());
        QFile out(folder.Database());
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_EQ(out.write(mutant), mutant.size());
        out.close();
        run.Read(mutant, [&] { TranslateAll(mutant.size()); });
    }
}

void ReadTranslationMutants(testfiles::MutantRun &run) {
    LanguageFolder folder;
    for (int i = 0; i < run.Count(); ++i) {
        Rows rows = kFrench;
        for (auto &[english, translation] : rows)
            translation = run.Mutate()(translation);
        // One key damaged too, so that a damaged key meets the lookup.
        rows[size_t(i) % rows.size()].first = run.Mutate()(rows[size_t(i) % rows.size()].first);
        ASSERT_TRUE(MakeLanguageDb(folder.Database(), rows));
        qsizetype stored = 0;
        QByteArray all;
        for (const auto &[english, translation] : rows) {
            stored = std::max(stored, translation.size());
            all += english + '=' + translation + '\n';
        }
        run.Read(all, [&] { TranslateAll(stored); });
    }
}

const QList<QByteArray> kTextTokens = {"\\n",     "\\",      "\t",
                                       "\tCTRL+", "\tSHIFT", "\tALT",
                                       "&",       "*",       QByteArray(1, '\0'),
                                       "\xff",    "\xc3",    QByteArray(400, 'x')};

const testfiles::MutantReader kReaders[] = {
    {"languageDatabaseFile", 400, ReadDatabaseFileMutants, {}},
    {"languageTranslations", 400, ReadTranslationMutants, kTextTokens},
};

TEST(LanguageMutantChild, ReadsEachMutant) {
    testfiles::RunChildReader(kReaders);
}

class LanguageMutants : public testing::TestWithParam<testfiles::MutantReader> {};

TEST_P(LanguageMutants, EachReadWithinTheBudget) {
    testfiles::ExpectMutantsWithinBudget("LanguageMutantChild.ReadsEachMutant", GetParam());
}

INSTANTIATE_TEST_SUITE_P(Readers, LanguageMutants, testing::ValuesIn(kReaders),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
