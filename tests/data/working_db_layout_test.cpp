// Working databases: the exact layouts of the annotation, shopping-list and parts-proposal tables, read
// back through their table classes; list names that would leave the list folder; the private temporary
// folder.
#include "data/working_db.h"

#include "data/catalogue.h"
#include "data/tables/annot_table.h"
#include "data/tables/shop_list_table.h"
#include "data/write_transaction.h"
#include "platform/message_box.h"
#include "tests/support/generated_catalogue.h"
#include "tests/support/read_only_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// "NAME TYPE" per column as the file declares them, and the indexes as "NAME(UNIQUE):COL,COL".
struct FileSchema {
    QStringList columns;
    QStringList indexes;
};

FileSchema ReadSchema(const QString &path, const QString &table) {
    FileSchema s;
    sqlite3 *db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, "SELECT name, type FROM pragma_table_info(?)", -1, &st, nullptr);
    const QByteArray t = table.toUtf8();
    sqlite3_bind_text(st, 1, t.constData(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(st) == SQLITE_ROW)
        s.columns << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0))) + " " +
                         QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 1)));
    sqlite3_finalize(st);
    sqlite3_prepare_v2(db, "SELECT il.name, il.\"unique\" FROM pragma_index_list(?) il ORDER BY il.name", -1,
                       &st, nullptr);
    sqlite3_bind_text(st, 1, t.constData(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(st) == SQLITE_ROW) {
        const QString name = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        QStringList cols;
        sqlite3_stmt *ic = nullptr;
        sqlite3_prepare_v2(db, "SELECT name FROM pragma_index_info(?) ORDER BY seqno", -1, &ic, nullptr);
        const QByteArray n = name.toUtf8();
        sqlite3_bind_text(ic, 1, n.constData(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(ic) == SQLITE_ROW)
            cols << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(ic, 0)));
        sqlite3_finalize(ic);
        s.indexes << name + (sqlite3_column_int(st, 1) ? "(UNIQUE)" : "") + ":" + cols.join(',');
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return s;
}

const QStringList ListColumns = {"FACTNO VARCHAR(4)",
                                 "PCS_NO VARCHAR(20)",
                                 "FASSY VARCHAR(4)",
                                 "ASSY_NO VARCHAR(20)",
                                 "ITEM_NO VARCHAR(5)",
                                 "POS_NO VARCHAR(1)",
                                 "QTY REAL",
                                 "UPRICE REAL",
                                 "SUGG REAL",
                                 "NBACC REAL",
                                 "TODEL VARCHAR(1)",
                                 "DELIV REAL",
                                 "WOPOS VARCHAR(2)",
                                 "MORINT VARCHAR(2)",
                                 "COMMENT VARCHAR(250)",
                                 "UCOST REAL",
                                 "VARIOUS VARCHAR(250)",
                                 "DESCR VARCHAR(91)",
                                 "SPEC VARCHAR(30)"};

class WorkingDb : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(tmp.isValid()); }
    void TearDown() override {
        delete TabShopList;
        TabShopList = nullptr;
        for (int n : {ShopListDbNumber, AnnotDbNumber, TempDbNumber, SecondShopListDbNumber})
            CloseDbHandle(n);
    }

    QString Folder() const { return tmp.path(); }

    // Appends one list line through the table class.
    static void AddLine(TShopListTable &list, const char *factno, const char *pcsno, double qty) {
        list.ClearRecord();
        list.FACTNO.SetText(factno);
        list.PCS_NO.SetText(pcsno);
        list.QTY.value = qty;
        WriteTransaction line(list);
        ASSERT_TRUE(list.put_recappend()) << factno << " " << pcsno;
        ASSERT_TRUE(line.Commit()) << line.Why().toStdString();
    }

    QTemporaryDir tmp;
    MessageBoxRecorder boxes;
};

TEST_F(WorkingDb, AnnotationDatabaseLayoutAndSeek) {
    EXPECT_FALSE(AnnotationDbExists(Folder()));
    ASSERT_EQ(CreateAnnotationDb(Folder(), 20), 1) << boxes.texts().join('|').toStdString();
    EXPECT_TRUE(AnnotationDbExists(Folder()));
    EXPECT_EQ(DbHandle(AnnotDbNumber), nullptr) << "database 4 is closed again";

    const FileSchema s = ReadSchema(Folder() + "/ANNOT.MDB", "ANNOT");
    EXPECT_EQ(s.columns, (QStringList{"FACTNO VARCHAR(4)", "ASSY_NO VARCHAR(20)", "PAGE VARCHAR(2)",
                                      "ITEM_NO VARCHAR(2)", "POS2 VARCHAR(2)", "SN_NO VARCHAR(3)",
                                      "FANNOT BLOB", "FDRAW BLOB"}));
    EXPECT_EQ(s.indexes, QStringList{"ANNOT_0(UNIQUE):FACTNO,ASSY_NO,PAGE,ITEM_NO,POS2,SN_NO"});

    TAnnotTable annot;
    ASSERT_EQ(annot.Open(Folder()), 1);
    EXPECT_EQ(annot.ColumnCount(), 8);
    for (const char *sn : {"B", "", "A"}) {
        annot.ClearRecord();
        annot.FACTNO.SetText("F1");
        annot.ASSY_NO.SetText("ASSY");
        annot.ITEM_NO.SetText("03");
        annot.SN_NO.SetText(sn);
        ASSERT_TRUE(annot.put_recappend()) << sn;
    }

    // Without a serial variant the seek uses five values and finds the first row of the page.
    annot.SetSearchKey3("F1", "ASSY", "");
    ASSERT_EQ(annot.dbseek("3", 0, 99), 1);
    EXPECT_EQ(annot.SeekValues().size(), 5);
    EXPECT_EQ(annot.SeekValues()[3], "03");
    ASSERT_TRUE(annot.ReadRecord());
    EXPECT_EQ(annot.SN_NO.Text(), "");

    annot.SetSearchKey3("F1", "ASSY", "A");
    ASSERT_EQ(annot.dbseek("3", 0, 99), 1);
    EXPECT_EQ(annot.SeekValues().size(), 6);
    ASSERT_TRUE(annot.ReadRecord());
    EXPECT_EQ(annot.SN_NO.Text(), "A");
    EXPECT_EQ(annot.LastKeyText(), "F1\tASSY\t\t03\tA");
    EXPECT_EQ(annot.dbseek("4", 0, 99), 0);
    annot.Close();
    EXPECT_EQ(DbHandle(AnnotDbNumber), nullptr);
}

// A kill while "ANNOT.MDB" was being made left it empty or without its table: every later start would
// say the table is missing. Such a file is made again, under a temporary name renamed into place.
TEST_F(WorkingDb, EmptyOrTablelessAnnotationDatabaseIsMadeAgain) {
    const struct {
        const char *what;
        const char *sql; // run on a new file; null for an empty file
    } cases[] = {{"empty file", nullptr}, {"no annotation table", "CREATE TABLE OTHER (A TEXT)"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = Folder() + "/ANNOT.MDB";
        QFile::remove(path);
        if (!c.sql) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        } else {
            sqlite3 *raw = nullptr;
            ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &raw), SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(raw, c.sql, nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(raw);
        }
        EXPECT_FALSE(AnnotationDbExists(Folder()));
        ASSERT_EQ(CreateAnnotationDb(Folder(), 20), 1) << boxes.texts().join('|').toStdString();
        EXPECT_TRUE(AnnotationDbExists(Folder()));
        EXPECT_EQ(ReadSchema(path, "ANNOT").indexes.size(), 1u);
        EXPECT_EQ(QDir(Folder()).entryList(QDir::Files), QStringList{"ANNOT.MDB"})
            << "no temporary file left";
    }
}

TEST_F(WorkingDb, ExistingAnnotationDatabaseIsLeftAlone) {
    ASSERT_EQ(CreateAnnotationDb(Folder(), 20), 1);
    QFile f(Folder() + "/ANNOT.MDB");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();
    EXPECT_EQ(CreateAnnotationDb(Folder(), 20), 0);
    ASSERT_EQ(boxes.captions().size(), 1);
    EXPECT_EQ(boxes.captions()[0], "Cannot create SQLite database (MDB)");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

// A file that cannot be read now, locked by another writer or of another program, may hold what a user
// wrote: it is kept, and the box names it; it is never made again.
TEST_F(WorkingDb, UnreadableAnnotationDatabaseIsKeptAndNamed) {
    for (const bool locked : {true, false}) {
        SCOPED_TRACE(locked ? "locked" : "foreign");
        boxes.clear();
        const QString path = Folder() + "/ANNOT.MDB";
        QFile::remove(path);
        std::unique_ptr<support::LockedAnnotationDb> writer;
        if (locked) {
            writer = std::make_unique<support::LockedAnnotationDb>(Folder());
            ASSERT_TRUE(writer->Ok()) << writer->Why();
        } else {
            ASSERT_TRUE(support::WriteForeignAnnotationDb(Folder()));
        }
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray before = f.readAll();
        f.close();
        EXPECT_FALSE(AnnotationDbExists(Folder()));
        EXPECT_EQ(CreateAnnotationDb(Folder(), 20), 0);
        ASSERT_EQ(boxes.texts().size(), 1);
        // Said as what it is: a file that cannot be read, kept; nothing was being made.
        EXPECT_TRUE(boxes.texts()[0].contains(path) && boxes.texts()[0].contains("cannot be read"))
            << boxes.texts()[0].toStdString();
        EXPECT_EQ(boxes.captions()[0], "Annotations");
        EXPECT_EQ(DbHandle(AnnotDbNumber), nullptr);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), before);
        f.close();
        if (writer) {
            writer->Release();
            EXPECT_EQ(writer->Rows(), 1);
        }
        EXPECT_EQ(QDir(Folder()).entryList(QDir::Files), QStringList{"ANNOT.MDB"})
            << "no file left beside it";
    }
}

// The notes of one page as stored, and a query's one text or blob value.
const QByteArray kStoredNotes = QByteArray(3000, 'n');

QByteArray QueryValue(const QString &path, const char *sql, int flags = SQLITE_OPEN_READONLY) {
    sqlite3 *db = nullptr;
    QByteArray value = "(no value)";
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr) == SQLITE_OK) {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            value = QByteArray(static_cast<const char *>(sqlite3_column_blob(st, 0)),
                               sqlite3_column_bytes(st, 0));
        else
            value = QByteArray("(") + sqlite3_errmsg(db) + ")";
        sqlite3_finalize(st);
    }
    sqlite3_close_v2(db);
    return value;
}

// A change to the file by a process that ends in its middle, as a kill leaves it: some changed pages are
// in the file, the journal that puts them back beside it. False when no journal was left.
bool LeaveHalfWrittenChange(const QString &path) {
    const pid_t child = ::fork();
    if (child == 0) {
        sqlite3 *db = nullptr;
        sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        // A cache of one page writes changed pages to the file before the change is complete.
        sqlite3_exec(db,
                     "PRAGMA cache_size=1; BEGIN; UPDATE ANNOT SET FANNOT = zeroblob(400000); "
                     "CREATE TABLE SPILL (A BLOB); INSERT INTO SPILL VALUES (zeroblob(400000));",
                     nullptr, nullptr, nullptr);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return QFileInfo::exists(path + "-journal");
}

// A program killed while it saved a note leaves the journal of its write beside "ANNOT.MDB". The file is
// the notes as they were before that write once the journal is rolled back, which only a connection that
// may write does: read as it stood, it was taken for an unreadable file at every later start.
TEST_F(WorkingDb, AnnotationDatabaseLeftMidWriteIsRolledBack) {
    ASSERT_EQ(CreateAnnotationDb(Folder(), 20), 1);
    const QString path = Folder() + "/ANNOT.MDB";
    {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(
            db, "INSERT INTO ANNOT (FACTNO, ASSY_NO, ITEM_NO, FANNOT) VALUES ('F1', 'ASSY', '03', ?)", -1,
            &st, nullptr);
        sqlite3_bind_blob(st, 1, kStoredNotes.constData(), int(kStoredNotes.size()), SQLITE_TRANSIENT);
        ASSERT_EQ(sqlite3_step(st), SQLITE_DONE);
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
    ASSERT_TRUE(LeaveHalfWrittenChange(path));

    EXPECT_TRUE(AnnotationDbExists(Folder())) << "the file left mid-write was taken for an unreadable one";
    EXPECT_FALSE(QFileInfo::exists(path + "-journal")) << "the journal was not rolled back";
    EXPECT_EQ(QueryValue(path, "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(QueryValue(path, "SELECT FANNOT FROM ANNOT"), kStoredNotes);
    EXPECT_EQ(QueryValue(path, "SELECT count(*) FROM sqlite_master WHERE name = 'SPILL'"), "0");
    // Never made again, and readable through the table.
    EXPECT_EQ(CreateAnnotationDb(Folder(), 20), 0);
    TAnnotTable annot;
    ASSERT_EQ(annot.Open(Folder()), 1) << boxes.texts().join('|').toStdString();
    annot.SetSearchKey3("F1", "ASSY", "");
    EXPECT_EQ(annot.dbseek("3", 0, 99), 1);
}

// A write-protected "ANNOT.MDB" is read as it stands: its notes show, and why none can be added is said in
// words; it was refused whole under a caption about a missing users file.
TEST_F(WorkingDb, WriteProtectedAnnotationDatabaseIsRead) {
    ASSERT_EQ(CreateAnnotationDb(Folder(), 20), 1);
    const QString path = Folder() + "/ANNOT.MDB";
    {
        TAnnotTable annot;
        ASSERT_EQ(annot.Open(Folder()), 1);
        annot.ClearRecord();
        annot.FACTNO.SetText("F1");
        annot.ASSY_NO.SetText("ASSY");
        annot.ITEM_NO.SetText("03");
        ASSERT_TRUE(annot.put_recappend());
    }
    if (!support::MakeFolderReadOnly(path, true))
        GTEST_SKIP() << "the file cannot be made read-only here";
    const auto restore = qScopeGuard([&] { support::MakeFolderReadOnly(path, false); });
    boxes.clear();
    TAnnotTable annot;
    ASSERT_EQ(annot.Open(Folder()), 1) << boxes.texts().join('|').toStdString();
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
    annot.SetSearchKey3("F1", "ASSY", "");
    EXPECT_EQ(annot.dbseek("3", 0, 99), 1);
    EXPECT_EQ(annot.WhyReadOnly(), "the file ANNOT.MDB is write-protected");
}

TEST_F(WorkingDb, OpeningAnnotationsTwiceReplacesTheDatabase) {
    ASSERT_EQ(CreateAnnotationDb(Folder(), 20), 1);
    auto first = std::make_unique<TAnnotTable>();
    ASSERT_EQ(first->Open(Folder()), 1);
    first->Close();
    first.reset();
    TAnnotTable second;
    ASSERT_EQ(second.Open(Folder()), 1);
    EXPECT_NE(DbHandle(AnnotDbNumber), nullptr);
    // Opening the open object again replaces entry 4.
    ASSERT_EQ(second.Open(Folder()), 1);
    EXPECT_EQ(second.ColumnCount(), 8);

    TAnnotTable missing;
    EXPECT_EQ(missing.Open(Folder() + "/nowhere"), 0);
    ASSERT_FALSE(boxes.captions().isEmpty());
    EXPECT_EQ(boxes.captions().last(), "Annotations");
    EXPECT_TRUE(boxes.texts().last().contains(Folder() + "/nowhere/ANNOT.MDB"))
        << boxes.texts().last().toStdString();
}

TEST_F(WorkingDb, FullShoppingListLayoutAndFind) {
    ASSERT_EQ(CreateShoppingListDb("ORDER1", Folder(), 20, true), 1) << boxes.texts().join('|').toStdString();
    const FileSchema s = ReadSchema(Folder() + "/ORDER1.MDB", "ORDER1");
    EXPECT_EQ(s.columns, ListColumns);
    EXPECT_EQ(s.indexes, QStringList{"ORDER1_0(UNIQUE):FACTNO,PCS_NO"});

    TabShopList = new TShopListTable(Folder());
    TabShopList->SetListName("ORDER1");
    ASSERT_NE(TabShopList->Open(0), 0);
    EXPECT_EQ(TabShopList->SchemaVariant(), 6);
    EXPECT_EQ(TabShopList->SPEC.Ordinal(), 19);
    EXPECT_EQ(TabShopList->DESCR.Ordinal(), 18);
    AddLine(*TabShopList, "F2", "100", 3);
    AddLine(*TabShopList, "F1", "200", 1);
    AddLine(*TabShopList, "F1", "100", 2);

    EXPECT_EQ(FindShopListItem("F1\t100", false), 1);
    EXPECT_EQ(TabShopList->QTY.value, 2);
    EXPECT_EQ(FindShopListItem("F3\t100", false), 0);
    // In entry order the part number alone counts: a line of another manufacturer is found.
    EXPECT_EQ(FindShopListItem("F3\t100", true), 1);
    EXPECT_EQ(TabShopList->PCS_NO.Text(), "100");
    EXPECT_NE(TabShopList->FACTNO.Text(), "F3");
    EXPECT_EQ(FindShopListItem("F1\t999", true), 0);

    TabShopList->Close(0);
    EXPECT_EQ(DbHandle(ShopListDbNumber), nullptr);
}

// Lists made by older versions have fewer columns; the column count gives the variant.
TEST_F(WorkingDb, ShoppingListVariantsByColumnCount) {
    struct Case {
        int columns, variant, bound;
    };
    const Case cases[] = {{11, 0, 11}, {13, 1, 13}, {14, 2, 14}, {15, 3, 15},
                          {16, 4, 16}, {17, 5, 17}, {18, 0, 11}, {19, 6, 19}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.columns);
        const QString name = QString("V%1").arg(c.columns);
        {
            auto db = CreateJetDatabase(Folder(), name);
            ASSERT_NE(db, nullptr);
            TableLayout layout = ShoppingListLayout(db.get(), name, 20, true);
            layout.Columns.resize(size_t(c.columns));
            ASSERT_EQ(CreateTableFromLayout(layout), 1);
        }
        TShopListTable list(Folder());
        list.SetListName(name);
        ASSERT_NE(list.Open(1), 0);
        EXPECT_EQ(list.SchemaVariant(), c.variant);
        int bound = 0;
        while (list.Binder(bound))
            ++bound;
        EXPECT_EQ(bound, c.bound);
        EXPECT_EQ(list.UCOST.Ordinal(), c.variant > 3 ? 16 : 0);
        list.Close(1);
    }
}

TEST_F(WorkingDb, ListWithoutIndexTakesTheSamePartTwice) {
    ASSERT_EQ(CreateShoppingListDb("FREE", Folder(), 20, false), 1);
    const FileSchema s = ReadSchema(Folder() + "/FREE.MDB", "FREE");
    EXPECT_EQ(s.columns, ListColumns);
    EXPECT_TRUE(s.indexes.isEmpty());
    sqlite3 *db = nullptr;
    sqlite3_open((Folder() + "/FREE.MDB").toUtf8().constData(), &db);
    EXPECT_EQ(sqlite3_exec(db, "INSERT INTO FREE (FACTNO, PCS_NO) VALUES ('F1','1'), ('F1','1'), ('', '')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
}

// A list name becomes a file name and a table name: names that leave the list folder are refused, any
// other is quoted.
TEST_F(WorkingDb, ListNamesStayInsideTheFolder) {
    ASSERT_TRUE(QDir(Folder()).mkpath("lists"));
    const QString lists = Folder() + "/lists";
    for (const char *bad : {"../escape", "a/b", "a\\b", "..", ".", "", "  ", "tab\there"}) {
        boxes.clear();
        EXPECT_EQ(CreateShoppingListDb(bad, lists, 20, true), 0) << bad;
        EXPECT_EQ(PrepareNewShoppingList(bad, lists), 0) << bad;
        EXPECT_EQ(boxes.texts().size(), 2) << bad;
        TShopListTable t(lists);
        t.SetListName(bad);
        EXPECT_EQ(t.Open(0), 0) << bad;
    }
    EXPECT_FALSE(QFileInfo::exists(Folder() + "/escape.MDB"));

    const QString odd = "O\"Brien's; DROP TABLE x";
    ASSERT_EQ(CreateShoppingListDb(odd, lists, 20, true), 1);
    TShopListTable t(lists);
    t.SetListName(odd);
    ASSERT_NE(t.Open(0), 0);
    EXPECT_EQ(t.TableName(), odd);
    AddLine(t, "F1", "1", 1);
    t.Close(0);
}

TEST_F(WorkingDb, NewListOverExistingOneAsksFirst) {
    ASSERT_EQ(CreateShoppingListDb("OLD", Folder(), 20, true), 1);
    for (const char *ext : {".ASC", ".HEA"}) {
        QFile f(Folder() + "/OLD" + ext);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    TabShopList = new TShopListTable(Folder());
    TabShopList->SetListName("OLD");
    ASSERT_NE(TabShopList->Open(0), 0);

    boxes.setAnswers({IDNO});
    EXPECT_EQ(PrepareNewShoppingList("OLD", Folder()), 0);
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_EQ(boxes.texts()[0], "A list already exists with this name.\n\nOverWrite ?");
    EXPECT_EQ(boxes.captions()[0], "Warning");
    EXPECT_NE(TabShopList, nullptr);
    EXPECT_TRUE(QFileInfo::exists(Folder() + "/OLD.MDB"));

    boxes.setAnswers({IDYES});
    EXPECT_EQ(PrepareNewShoppingList("OLD", Folder()), 1);
    EXPECT_EQ(TabShopList, nullptr);
    for (const char *ext : {".MDB", ".ASC", ".HEA"})
        EXPECT_FALSE(QFileInfo::exists(Folder() + "/OLD" + ext)) << ext;

    boxes.clear();
    EXPECT_EQ(PrepareNewShoppingList("NEW", Folder()), 1);
    EXPECT_TRUE(boxes.texts().isEmpty()) << "nothing to ask for a new name";
}

TEST_F(WorkingDb, TemporaryDatabaseIsPrivateToTheProcess) {
    ASSERT_EQ(CreateTempDb(20), 1);
    const QString folder = TempDbFolder();
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_EQ(QFileInfo(folder).permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup),
              QFileDevice::Permissions());
    ASSERT_NE(DbHandle(TempDbNumber), nullptr) << "left open for the parts proposal";
    const FileSchema s = ReadSchema(folder + "/DBTEMP.MDB", "PARTPROP");
    EXPECT_EQ(s.columns, (QStringList{"PARTTYPE VARCHAR(1)", "FACTNO VARCHAR(4)", "PCSNO VARCHAR(20)",
                                      "PFACTNO VARCHAR(4)", "PPCSNO VARCHAR(20)", "DFACTNO VARCHAR(4)",
                                      "DPCSNO VARCHAR(20)", "SERIAL VARCHAR(15)", "MODEL VARCHAR(15)",
                                      "QUANTIY VARCHAR(8)"}));
    EXPECT_EQ(s.indexes,
              QStringList{"PARTPROP_0(UNIQUE):PARTTYPE,FACTNO,PCSNO,PFACTNO,PPCSNO,DFACTNO,DPCSNO"});

    // A new one replaces the old; the widths stay those of the first call.
    ASSERT_EQ(CreateTempDb(30), 1);
    EXPECT_EQ(TempDbFolder(), folder);
    EXPECT_EQ(ReadSchema(folder + "/DBTEMP.MDB", "PARTPROP").columns[2], "PCSNO VARCHAR(20)");
    CloseTempDb();
    EXPECT_EQ(DbHandle(TempDbNumber), nullptr);
    CloseTempDb();
}

// The parts proposal is made anew for every run and goes with the process: its writes wait for no disk,
// while a database the user keeps (a list) still does.
TEST_F(WorkingDb, OnlyTheTemporaryDatabaseWritesWithoutWaitingForTheDisk) {
    auto pragma = [](sqlite3 *h, const char *sql) {
        sqlite3_stmt *s = nullptr;
        QString v;
        if (sqlite3_prepare_v2(h, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
            v = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)));
        sqlite3_finalize(s);
        return v;
    };
    ASSERT_EQ(CreateTempDb(20), 1);
    sqlite3 *temp = DbHandle(TempDbNumber)->Handle();
    EXPECT_EQ(pragma(temp, "PRAGMA synchronous"), "0");
    EXPECT_EQ(pragma(temp, "PRAGMA journal_mode"), "memory");
    ASSERT_EQ(sqlite3_exec(temp,
                           "BEGIN; INSERT INTO PARTPROP VALUES ('1','A','P','A','Q','A','T','','','1'); "
                           "ROLLBACK",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    EXPECT_EQ(pragma(temp, "SELECT count(*) FROM PARTPROP"), "0") << "a failed write is still undone";
    EXPECT_FALSE(QFileInfo::exists(TempDbFolder() + "/DBTEMP.MDB-journal"));
    CloseTempDb();

    const auto list = CreateJetDatabase(Folder(), QStringLiteral("KEPT"));
    ASSERT_NE(list, nullptr);
    EXPECT_NE(pragma(list->Handle(), "PRAGMA synchronous"), "0");
    EXPECT_EQ(pragma(list->Handle(), "PRAGMA journal_mode"), "delete");
}

} // namespace
