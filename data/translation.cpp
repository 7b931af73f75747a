/*
 * Finds and opens the language database and swaps interface texts for their translations.
 * OpenLanguageDb picks a file through LanguageDbPath, closes the database in use, opens the new
 * one and publishes the table in TranslationState. The translate functions normalise a text into a
 * key and look it up there; without an active table they report failure. TranslateWindowText,
 * TranslateMenuItemText and the translator class work on copies, so a failed lookup leaves the
 * caller's text alone.
 */
#include "data/translation.h"

#include "data/catalogue.h"
#include "data/data_log.h"
#include "platform/app_globals.h"
#include "platform/ini_file.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "util/load_text.h"

#include <QDir>
#include <QFileInfo>

TranslationStateRecord TranslationState;

namespace {

constexpr int MaxKeyLength = 255;
constexpr int MaxItemText = 254;

// The "LANG" folder beside the program holds at least one ".MDB" file.
bool LangFolderHasDatabases(const QString &folder) {
    const QDir dir(folder);
    if (!dir.exists())
        return false;
    const QStringList files = dir.entryList(QDir::Files);
    for (const QString &f : files)
        if (f.endsWith(QLatin1String(".MDB"), Qt::CaseInsensitive))
            return true;
    return false;
}

// A language file named by the profile must stay inside the "LANG" folder.
bool IsPlainFileName(const QString &name) {
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           name != QLatin1String(".") && name != QLatin1String("..");
}

QString LanguageDbPath() {
    QString folder = IniGetString(ProgramFilePath(IniFileName), QStringLiteral("Location"),
                                  QStringLiteral("Language"), QString(), 127);
    folder = folder.isEmpty() ? ProgramFolder : FromStoredPath(folder);
    // A LANG.MDB in the configured folder wins, and LanguageChoiceAvailable then stays false.
    const QString configured = FindFileNoCase(QDir(folder).filePath(QStringLiteral("LANG.MDB")));
    if (QFileInfo(configured).isFile())
        return configured;

    const QString langFolder = ProgramFilePath(QStringLiteral("LANG"));
    if (!LangFolderHasDatabases(langFolder))
        return {};
    // Set before the profile is read, so a choice is reported even while no valid file is named.
    TranslationState.LanguageChoiceAvailable = true;
    const QString name = ProfileGetString(QStringLiteral("Location"), QStringLiteral("UI_Lang"));
    if (!IsPlainFileName(name))
        return {};
    const QString chosen = FindFileNoCase(QDir(langFolder).filePath(name));
    return QFileInfo(chosen).isFile() ? chosen : QString();
}

void DropLanguageDb() {
    if (TranslationState.Table) {
        // The table goes first because it reads the database that the handle owns.
        TranslationState.Table->Close();
        delete TranslationState.Table;
        TranslationState.Table = nullptr;
    }
    CloseDbHandle(LanguageDbNumber);
}

bool Lookup(const QString &key, QString &translation) {
    return TranslationState.TranslationActive && TranslationState.Table &&
           TranslationState.Table->Lookup(key, translation);
}

bool TranslateWhole(QString &text) {
    // Changes the text even when the lookup fails, so the callers pass a copy.
    NormaliseLangKey(text);
    QString translation;
    if (!Lookup(text, translation))
        return false;
    text = translation;
    return true;
}

} // namespace

TLangTable::TLangTable() {
    tableName = QStringLiteral("LANG");
    keyColumnCount = 1;
}

int TLangTable::BindColumns() {
    if (const int r = English.Bind(this, 1))
        return r;
    return Translation.Bind(this, 2);
}

void TLangTable::SetSeekValues(const QString &key, int) {
    lastKeyText = key;
    seekValues = QStringList{key};
}

void TLangTable::AfterRead() {
    QString text = Translation.Text();
    // The database stores a line break as backslash and n; it becomes a real one here.
    if (text.contains(QLatin1String("\\n"))) {
        text.replace(QLatin1String("\\n"), QLatin1String("\n"));
        Translation.SetText(text);
    }
}

void TLangTable::CopyCurrentKey() {
    ReadRecord();
    currentOrderText = English.Text();
}

bool TLangTable::Lookup(const QString &key, QString &translation) {
    if (!IsOpen() || !dbseek(key, 0, 1) || !ReadRecord())
        return false;
    // An empty translation counts as not found, so the original text stays in use.
    if (Translation.Utf8().isEmpty())
        return false;
    translation = Translation.Text();
    return true;
}

TLangTable *OpenLanguageDb() {
    // Off until the end, so that lookups fail while the database is being exchanged and after an
    // early return.
    TranslationState.TranslationActive = false;
    TranslationState.LanguageChoiceAvailable = false;

    const QString path = LanguageDbPath();
    // Done before the path is tested, so finding no file also closes the old database.
    DropLanguageDb();
    if (path.isEmpty())
        return nullptr;

    auto db = std::make_unique<CDaoDatabase>();
    try {
        db->Open(path, false, false);
    } catch (const CDaoException &e) {
        qCDebug(lcData) << "language database not opened:" << e.description();
        return nullptr;
    }
    // Checked here so that a file without the table stays silent.
    if (!db->HasTable(QStringLiteral("LANG")))
        return nullptr;
    DbHandleTable[LanguageDbNumber] = std::move(db);

    auto table = std::make_unique<TLangTable>();
    if (!table->Open(LanguageDbNumber, 0, 0)) {
        CloseDbHandle(LanguageDbNumber);
        return nullptr;
    }
    // Ownership passes to TranslationState; DropLanguageDb deletes the table.
    TranslationState.Table = table.release();
    TranslationState.TranslationActive = true;
    return TranslationState.Table;
}

void CloseLanguageDb() {
    if (!TranslationState.TranslationActive)
        return;
    TranslationState.TranslationActive = false;
    DropLanguageDb();
}

void NormaliseLangKey(QString &text) {
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    // Cut last, after line breaks have grown to two characters, so the limit holds for the
    // finished key.
    text.truncate(MaxKeyLength);
}

bool TranslateText(QString &text) {
    NormaliseLangKey(text);
    QString translation;
    // A leading asterisk is not part of the key: asterisk and Open is looked up as Open and gets
    // the asterisk back.
    if (text.startsWith(QLatin1Char('*'))) {
        if (!Lookup(text.mid(1), translation))
            return false;
        text = QLatin1Char('*') + translation;
        return true;
    }
    if (!Lookup(text, translation))
        return false;
    text = translation;
    return true;
}

bool InterfaceLanguageTranslator::Translate(QString &text) {
    if (!TranslationState.TranslationActive)
        return false;
    QString copy = text;
    if (!TranslateText(copy))
        return false;
    text = copy;
    return true;
}

bool TranslateWindowText(QString &text) {
    QString key = text.left(MaxItemText);
    if (key.isEmpty() || !TranslateWhole(key))
        return false;
    text = key;
    return true;
}

bool TranslateMenuItemText(QString &text, bool inSubmenu) {
    QString key = text.left(MaxItemText);
    if (key.isEmpty())
        return false;
    QString accelerator;
    // In a submenu, the shortcut after the tab is kept out of the key: &Save, tab, CTRL+S is
    // looked up as Save and ends as the translation, tab, CTRL+S.
    const qsizetype tab = inSubmenu ? key.indexOf(QLatin1Char('\t')) : -1;
    if (tab >= 0) {
        qsizetype at = key.indexOf(QLatin1String("CTRL"), tab);
        if (at < 0)
            at = key.indexOf(QLatin1String("ALT"), tab);
        if (at >= 0) {
            accelerator = key.mid(at);
            key.truncate(at);
        } else if ((at = key.indexOf(QLatin1String("SHIFT"), tab)) >= 0) {
            // SHIFT is tested last, so CTRL+SHIFT+S stays as it is, while SHIFT+DEL becomes
            // MAJ+DEL; 5 is the length of SHIFT.
            accelerator = QLatin1String("MAJ") + key.mid(at + 5);
            key.truncate(at);
        }
        // Without one of the three words, as in Help, tab, F1, the tab stays and the whole text is
        // the key.
        if (!accelerator.isEmpty())
            key.remove(QLatin1Char('\t'));
    }
    if (!TranslateWhole(key))
        return false;
    text = accelerator.isEmpty() ? key : key + QLatin1Char('\t') + accelerator;
    return true;
}
