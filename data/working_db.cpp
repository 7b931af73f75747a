#include "data/working_db.h"

#include "data/catalogue.h"
#include "data/data_log.h"
#include "data/tables/shop_list_table.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "util/files.h"
#include "util/load_text.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>

namespace {

QString Fill(QString pattern, const QString &a) {
    const qsizetype at = pattern.indexOf(QLatin1String("%s"));
    if (at >= 0)
        pattern.replace(at, 2, a);
    return pattern;
}

// An identifier as SQLite reads it whatever it holds.
QString Quote(const QString &name) {
    QString q = name;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

QString ColumnDeclaration(const LayoutColumn &c, bool key) {
    QString type;
    switch (c.Type) {
    case LayoutText:
        type = QStringLiteral("VARCHAR(%1)").arg(std::max<int>(c.Size, 1));
        break;
    case LayoutDouble:
        type = QStringLiteral("REAL");
        break;
    default:
        type = QStringLiteral("BLOB");
        break;
    }
    // Primary-key columns are required; an empty text is a valid value everywhere.
    return Quote(c.Name) + QLatin1Char(' ') + type +
           (key ? QStringLiteral(" NOT NULL DEFAULT ''") : QString());
}

void Execute(CDaoDatabase *db, const QString &sql) {
    qCDebug(lcData) << "working database:" << sql;
    db->Execute(sql);
}

LayoutColumn Text(const char *name, int size) {
    return LayoutColumn{QString::fromLatin1(name), LayoutText, qint16(size)};
}
LayoutColumn Number(const char *name) {
    return LayoutColumn{QString::fromLatin1(name), LayoutDouble, 0};
}
LayoutColumn Long(const char *name) {
    return LayoutColumn{QString::fromLatin1(name), LayoutLongBinary, 0};
}

std::unique_ptr<QTemporaryDir> &PrivateTempDir() {
    static std::unique_ptr<QTemporaryDir> dir;
    return dir;
}

// What a database file holds as far as its table goes. A file that cannot be read right now (another
// process holds it locked, or it is no SQLite database) is Unreadable: it may hold what a user wrote, so
// only a missing or 0-byte file, or a readable database without the table, may be made again.
enum class TableFile { Missing, Holds, NoTable, Unreadable };

// A journal beside a database is what a program ended in the middle of a write left behind (a writer
// still at work holds its lock, and the engine leaves its journal alone). Only a connection that may
// write puts the file back as it was before that write; a read-only one refuses to read it at all.
void RollBackLeftWrite(const QString &path) {
    if (!QFileInfo::exists(path + QStringLiteral("-journal")))
        return;
    sqlite3 *raw = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(raw, 1000);
        // The first read takes the file's lock and rolls the journal back.
        sqlite3_exec(raw, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    }
    sqlite3_close_v2(raw);
}

TableFile ExamineTableFile(const QString &path, const QString &table, QString *why = nullptr) {
    const QFileInfo info(path);
    if (!info.exists())
        return TableFile::Missing;
    if (info.isFile() && info.size() == 0)
        return TableFile::Missing;
    RollBackLeftWrite(path);
    sqlite3 *raw = nullptr;
    TableFile result = TableFile::Unreadable;
    int rc = sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_stmt *s = nullptr;
        const QByteArray name = table.toUtf8();
        rc = sqlite3_prepare_v2(
            raw, "SELECT 1 FROM sqlite_master WHERE type='table' AND name=? COLLATE NOCASE", -1, &s, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_bind_text(s, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
            rc = sqlite3_step(s);
            if (rc == SQLITE_ROW)
                result = TableFile::Holds;
            else if (rc == SQLITE_DONE)
                result = TableFile::NoTable;
        }
        if (result == TableFile::Unreadable && why)
            *why = QString::fromUtf8(sqlite3_errmsg(raw));
        sqlite3_finalize(s);
    } else if (why) {
        *why = QString::fromUtf8(raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc));
    }
    sqlite3_close_v2(raw);
    return result;
}

// Makes name + ".MDB" in the folder with the layout's table under a temporary name, as database
// number, and renames it into place (over a file of that name whatever its case): a kill during the
// creation leaves no half-made database behind. 1 on success; 0 after the failure was shown.
int CreateInPlace(const QString &folder, const QString &name, int number,
                  const std::function<TableLayout(CDaoDatabase *)> &layout) {
    // A folder that takes no new file is said as such, naming the file wanted, not the temporary one.
    if (const QFileInfo dir(folder); dir.isDir() && !dir.isWritable()) {
        ShowMessageBox(
            QStringLiteral("%1 cannot be made: the folder %2 is read-only.")
                .arg(name + QStringLiteral(".MDB"), QDir::toNativeSeparators(dir.absoluteFilePath())),
            MB_OK | MB_ICONSTOP, LoadText(49118));
        return 0;
    }
    const QString staging = name + QStringLiteral(".%1.NEW").arg(QCoreApplication::applicationPid());
    const QString stagingPath = JoinPath(staging + QStringLiteral(".MDB"), folder);
    QFile::remove(stagingPath);
    CloseDbHandle(number);
    DbHandleTable[size_t(number)] = CreateJetDatabase(folder, staging);
    if (!DbHandleTable[size_t(number)])
        return 0;
    const int created = CreateTableFromLayout(layout(DbHandle(number)));
    CloseDbHandle(number);
    const QString existing = FindFileNoCase(JoinPath(name + QStringLiteral(".MDB"), folder));
    const QString target =
        QFileInfo(existing).isFile() ? existing : JoinPath(name + QStringLiteral(".MDB"), folder);
    if (created &&
        std::rename(QFile::encodeName(stagingPath).constData(), QFile::encodeName(target).constData()) == 0)
        return 1;
    if (created)
        ShowMessageBox(QStringLiteral("Database %1 \n\n Error %2")
                           .arg(target, QString::fromLocal8Bit(std::strerror(errno))),
                       MB_OK | MB_ICONSTOP, LoadText(49118));
    QFile::remove(stagingPath);
    return 0;
}

} // namespace

std::unique_ptr<CDaoDatabase> CreateJetDatabase(const QString &folder, const QString &name, bool scratch) {
    // Rollback still works (the journal is kept in memory); only the waits for the disk go.
    const char *scratchPragmas = "PRAGMA synchronous = OFF; PRAGMA journal_mode = MEMORY";
    const QString path = JoinPath(name + QStringLiteral(".MDB"), folder);
    QString error;
    if (QFileInfo::exists(FindFileNoCase(path))) {
        error = QStringLiteral("Database already exists.");
    } else {
        sqlite3 *raw = nullptr;
        const int rc =
            sqlite3_open_v2(path.toUtf8().constData(), &raw,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        // Writing the schema version makes the file exist at once.
        if (rc == SQLITE_OK &&
            (!scratch || sqlite3_exec(raw, scratchPragmas, nullptr, nullptr, nullptr) == SQLITE_OK) &&
            sqlite3_exec(raw, "PRAGMA user_version = 1", nullptr, nullptr, nullptr) == SQLITE_OK) {
            sqlite3_close_v2(raw);
            auto db = std::make_unique<CDaoDatabase>();
            try {
                db->Open(path, false, false);
                if (scratch)
                    sqlite3_exec(db->Handle(), scratchPragmas, nullptr, nullptr, nullptr);
                return db;
            } catch (const CDaoException &e) {
                error = e.description();
            }
        } else {
            error = QString::fromUtf8(raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc));
            sqlite3_close_v2(raw);
            QFile::remove(path);
        }
    }
    ShowMessageBox(QStringLiteral("Database %1 \n\n Error %2").arg(path, error), MB_OK | MB_ICONSTOP,
                   LoadText(49118));
    return nullptr;
}

int CreateTableFromLayout(const TableLayout &layout) {
    CDaoDatabase *db = layout.Database;
    if (!db || !db->IsOpen()) {
        ShowMessageBox(
            QStringLiteral("The database is not open."), MB_OK | MB_ICONSTOP,
            QStringLiteral("Cannot create table %1 , error type %2").arg(layout.TableName).arg(0, 3));
        return 0;
    }
    std::vector<bool> key(layout.Columns.size(), false);
    if (!layout.Indexes.empty())
        for (int c : layout.Indexes.front().Columns)
            if (c >= 1 && c <= int(key.size()))
                key[size_t(c - 1)] = true;

    QStringList columns;
    for (size_t i = 0; i < layout.Columns.size(); ++i)
        columns << ColumnDeclaration(layout.Columns[i], key[i]);
    try {
        Execute(db, QStringLiteral("CREATE TABLE %1 (%2)")
                        .arg(Quote(layout.TableName), columns.join(QLatin1String(", "))));
    } catch (const CDaoException &e) {
        ShowMessageBox(
            e.description(), MB_OK | MB_ICONSTOP,
            QStringLiteral("Cannot create table %1 , error type %2").arg(layout.TableName).arg(0, 3));
        return 0;
    }

    for (size_t n = 0; n < layout.Indexes.size(); ++n) {
        const IndexLayout &index = layout.Indexes[n];
        QStringList names;
        for (int c : index.Columns)
            if (c >= 1 && c <= int(layout.Columns.size()))
                names << Quote(layout.Columns[size_t(c - 1)].Name);
        try {
            if (names.isEmpty())
                throw CDaoException(DaoEngineError, QStringLiteral("The index has no column."));
            Execute(db, QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                            .arg(n == 0 ? QStringLiteral("UNIQUE ") : QString(),
                                 Quote(layout.TableName + QStringLiteral("_%1").arg(n)),
                                 Quote(layout.TableName), names.join(QLatin1Char(','))));
        } catch (const CDaoException &e) {
            ShowMessageBox(
                e.description(), MB_OK | MB_ICONSTOP,
                QStringLiteral("Cannot create index %1 in table %2 ").arg(index.Name, layout.TableName));
            return 0;
        }
    }
    return 1;
}

TableLayout AnnotationLayout(CDaoDatabase *db, int w) {
    TableLayout l;
    l.Database = db;
    l.TableName = QStringLiteral("ANNOT");
    l.Columns = {Text("FACTNO", 4), Text("ASSY_NO", w), Text("PAGE", 2), Text("ITEM_NO", 2),
                 Text("POS2", 2),   Text("SN_NO", 3),   Long("FANNOT"),  Long("FDRAW")};
    l.Indexes = {IndexLayout{QStringLiteral("ANNOT"), {1, 2, 3, 4, 5, 6}}};
    return l;
}

TableLayout ShoppingListLayout(CDaoDatabase *db, const QString &listName, int w, bool withIndex) {
    TableLayout l;
    l.Database = db;
    l.TableName = listName;
    l.Columns = {Text("FACTNO", 4),    Text("PCS_NO", w), Text("FASSY", 4),     Text("ASSY_NO", w),
                 Text("ITEM_NO", 5),   Text("POS_NO", 1), Number("QTY"),        Number("UPRICE"),
                 Number("SUGG"),       Number("NBACC"),   Text("TODEL", 1),     Number("DELIV"),
                 Text("WOPOS", 2),     Text("MORINT", 2), Text("COMMENT", 250), Number("UCOST"),
                 Text("VARIOUS", 250), Text("DESCR", 91), Text("SPEC", 30)};
    if (withIndex)
        l.Indexes = {IndexLayout{listName, {1, 2}}};
    return l;
}

TableLayout PartProposalLayout(CDaoDatabase *db, int w) {
    // The sizes are fixed by the first call of the process.
    static const int width = w;
    TableLayout l;
    l.Database = db;
    l.TableName = QStringLiteral("PARTPROP");
    l.Columns = {Text("PARTTYPE", 1),   Text("FACTNO", 4),  Text("PCSNO", width),  Text("PFACTNO", 4),
                 Text("PPCSNO", width), Text("DFACTNO", 4), Text("DPCSNO", width), Text("SERIAL", 15),
                 Text("MODEL", 15),     Text("QUANTIY", 8)};
    l.Indexes = {IndexLayout{QStringLiteral("PARTPROP"), {1, 2, 3, 4, 5, 6, 7}}};
    return l;
}

bool AnnotationDbExists(const QString &folder) {
    return ExamineTableFile(FindFileNoCase(JoinPath(QStringLiteral("ANNOT.MDB"), folder)),
                            QStringLiteral("ANNOT")) == TableFile::Holds;
}

int CreateAnnotationTable(int w) {
    return CreateTableFromLayout(AnnotationLayout(DbHandle(AnnotDbNumber), w));
}

int CreateAnnotationDb(const QString &folder, int w) {
    const QString path = FindFileNoCase(JoinPath(QStringLiteral("ANNOT.MDB"), folder));
    QString why;
    switch (ExamineTableFile(path, QStringLiteral("ANNOT"), &why)) {
    case TableFile::Holds:
        // A database holding annotations is never replaced.
        CloseDbHandle(AnnotDbNumber);
        DbHandleTable[AnnotDbNumber] = CreateJetDatabase(folder, QStringLiteral("ANNOT")); // says it exists
        return 0;
    case TableFile::Unreadable:
        // Locked by another program, or damaged, or not a database of ours: kept as it is, and the user told
        // which and why. Nothing is being made here.
        CloseDbHandle(AnnotDbNumber);
        ShowMessageBox(QStringLiteral("The annotations file %1 cannot be read: %2.\n\nIt is kept as it is; "
                                      "no note can be shown or added until it can be read.")
                           .arg(QDir::toNativeSeparators(path), why),
                       MB_OK | MB_ICONSTOP, LoadText(45001));
        return 0;
    case TableFile::Missing:
    case TableFile::NoTable:
        break;
    }
    return CreateInPlace(folder, QStringLiteral("ANNOT"), AnnotDbNumber,
                         [w](CDaoDatabase *db) { return AnnotationLayout(db, w); });
}

bool IsValidListName(const QString &name) {
    if (name.trimmed().isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name)
        if (c == u'/' || c == u'\\' || c.unicode() < 0x20)
            return false;
    return true;
}

static bool RefuseListName(const QString &name) {
    if (IsValidListName(name))
        return false;
    ShowMessageBox(Fill(LoadText(45990), name), MB_OK | MB_ICONSTOP);
    return true;
}

int CreateShoppingListDb(const QString &name, const QString &listFolder, int w, bool withIndex) {
    if (RefuseListName(name))
        return 0;
    // The new list replaces the old one only once it is complete.
    return CreateInPlace(listFolder, name, ShopListDbNumber,
                         [&](CDaoDatabase *db) { return ShoppingListLayout(db, name, w, withIndex); });
}

int PrepareNewShoppingList(const QString &name, const QString &listFolder) {
    if (RefuseListName(name))
        return 0;
    const QString db = FindFileNoCase(JoinPath(name + QStringLiteral(".MDB"), listFolder));
    if (QFileInfo(db).isFile() &&
        ShowMessageBox(LoadText(45137), MB_YESNO | MB_ICONEXCLAMATION, LoadText(45200)) != IDYES)
        return 0;
    if (TabShopList) {
        TabShopList->Close();
        delete TabShopList;
        TabShopList = nullptr;
    }
    for (const char *ext : {".MDB", ".ASC", ".HEA"}) {
        const QString file = FindFileNoCase(JoinPath(name + QLatin1String(ext), listFolder));
        if (QFileInfo(file).isFile())
            QFile::remove(file);
    }
    return 1;
}

QString TempDbFolder() {
    auto &dir = PrivateTempDir();
    if (!dir) {
        dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/pelmora-XXXXXX"));
        if (!dir->isValid()) {
            dir.reset();
            return {};
        }
    }
    return dir->path();
}

int CreateTempDb(int w) {
    const QString folder = TempDbFolder();
    const QString existing = FindFileNoCase(JoinPath(QStringLiteral("DBTEMP.MDB"), folder));
    if (QFileInfo(existing).isFile())
        QFile::remove(existing);
    CloseDbHandle(TempDbNumber);
    DbHandleTable[TempDbNumber] = CreateJetDatabase(folder, QStringLiteral("DBTEMP"), true);
    if (!DbHandleTable[TempDbNumber])
        return 0;
    if (!CreateTableFromLayout(PartProposalLayout(DbHandle(TempDbNumber), w))) {
        CloseTempDb();
        return 0;
    }
    return 1;
}

void CloseTempDb() {
    CloseDbHandle(TempDbNumber);
}
