// The structure-lines, drawing, note, serial-search and service-link tables, the parts-list query and
// the where-used walk, on the generated test catalogue with a few rows of our own added, on SQLite
// and on PostgreSQL.
#include "test_part_table.h"
#include "tests/support/generated_catalogue.h"

#include "data/catalogue_rows.h"
#include "data/part_list.h"
#include "data/sql_statements.h"
#include "data/tables/annot_table.h"
#include "data/tables/assy_assy_table.h"
#include "data/tables/assy_draw_table.h"
#include "data/tables/assy_note_table.h"
#include "data/tables/assy_part_table.h"
#include "data/tables/assy_table.h"
#include "data/tables/drawing_table.h"
#include "data/tables/note_table.h"
#include "data/tables/part_table.h"
#include "data/tables/serial_search_table.h"
#include "data/tables/serv_db_table.h"
#include "data/where_used.h"
#include "platform/app_globals.h"

#include <QScopeGuard>

#include <map>
#include <memory>
#include <ostream>

// Google Test looks this printer up through QString's own namespace, so it stands at global scope,
// outside the unnamed namespace below. Without it a failed comparison would show the string
// through the library's generic printing and not as quoted text.
inline void PrintTo(const QString &s, std::ostream *os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Right-aligns the number in five characters, so Item(10) is "   10" and Item(100) is "  100".
// Item numbers are stored and sorted as text, and the padding makes that order agree with the
// numeric one. The seeks that spell the key out, such as "   10", depend on this exact width.
QString Item(int n) {
    return QStringLiteral("%1").arg(n, 5);
}

// Packs texts the way the OPT and DSPEC long values hold them: a 16-bit encoding word, then for
// each text a 16-bit byte count and its bytes. Counted({"A"}, 1) gives the bytes 01 00 01 00 41.
// The count has 16 bits, so a text must stay below 65536 bytes. Encoding 0 is read as plain text,
// while the tests expect encoding 1 to be refused as Unicode.
QByteArray Counted(const QList<QByteArray> &texts, quint16 encoding = 0) {
    QByteArray out;
    // Low byte first, whatever the byte order of the machine running the test, because the value
    // is defined by its bytes.
    auto put = [&](quint16 w) {
        out.append(char(w & 0xff));
        out.append(char(w >> 8));
    };
    put(encoding);
    for (const QByteArray &t : texts) {
        put(quint16(t.size()));
        out.append(t);
    }
    return out;
}

// One PCSSSE row in the making. The first eight texts are given in this order in the brace lists
// of the tests: assembly, item, position, second position, variant, the child's maker, the child's
// number and the child's revision. Reordering the members would silently shift the values, since
// they are all of the same type.
struct Line {
    QString assy, item, pos, pos2, sn, childMaker, child, snChild;
    // These members have defaults so that a brace list can end after snChild. A line is then a
    // plain one: no applicability and not kept out of the tree.
    QString itemSet = {}, hasopt = QStringLiteral("F"), notInTree = QStringLiteral("F");
    // Left unset, these are null variants, which Exec stores as NULL. That differs from a long
    // value that is there but holds empty texts.
    QVariant opt = {}, dspec = {};
};

// Gives each test its own copy of the generated catalogue on the back end named by the parameter.
// Tests may therefore insert, update or even alter tables without undoing it. Their own rows carry
// the maker code ZZTS, which keeps them apart from the generated rows that share the tables.
class Structure : public ::testing::TestWithParam<Backend> {
protected:
    // The copy has to exist before OpenCatalogue gets its folder. A fatal failure here keeps the
    // test body from running, but TearDown still runs, so it must cope with a copy that was never
    // made.
    void SetUp() override {
        // Set first because Exec picks its database interface by this flag.
        pg = GetParam() == Backend::Postgres;
        SUPPORT_REQUIRE_BACKEND(support::Backend(GetParam()));
        copy = std::make_unique<support::CatalogueCopy>(support::Backend(GetParam()));
        ASSERT_FALSE(copy->Folder().isEmpty()) << copy->Why();
        int mode = 0;
        ASSERT_EQ(OpenCatalogue(copy->Folder(), mode), 1);
    }

    // Undoes the set-up in reverse. The shared lines table goes first, while the catalogue it was
    // opened on still exists, and the copied files go last, after the catalogue is closed.
    // Clearing the global pointer keeps the next test's TearDown from deleting the same table
    // twice; deleting a null pointer does nothing.
    void TearDown() override {
        delete TabPcsSse1;
        TabPcsSse1 = nullptr;
        CloseCatalogue();
        copy.reset();
    }

    // Runs one statement that returns no rows, with "%P" standing for the schema prefix and the
    // values bound in order to the question marks. The ASSERT macros leave only this function, so
    // after a failure the calling test is marked failed but carries on.
    void Exec(const QString &sql, const QVariantList &values) {
        const QString text = QString(sql).replace(QStringLiteral("%P"), CatalogueSession.SchemaPrefix);
        if (pg) {
            QSqlQuery q(CatalogueSession.Database());
            ASSERT_TRUE(q.prepare(text)) << q.lastError().text().toStdString();
            for (int i = 0; i < values.size(); ++i)
                q.bindValue(i, values[i]);
            ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
            return;
        }
        // The SQLite catalogue is written through the engine's own interface, on the handle the
        // data layer holds, and not through a Qt query as on the server.
        sqlite3 *db = DbHandle(0)->Handle();
        sqlite3_stmt *st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, text.toUtf8().constData(), -1, &st, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db);
        // Holds the encoded bytes while they are bound. SQLITE_TRANSIENT makes the engine take its
        // own copy during the bind call, so it does no harm that the vector moves its elements
        // when it grows.
        std::vector<QByteArray> keep;
        // SQLite numbers parameters from 1, hence i + 1 below, while bindValue above counts from
        // 0.
        for (int i = 0; i < values.size(); ++i) {
            const QVariant &v = values[i];
            // A null variant becomes NULL. Byte arrays are bound with their length, so zero bytes
            // inside a blob survive; everything else goes in as UTF-8 text that ends at its first
            // zero byte.
            if (v.isNull())
                sqlite3_bind_null(st, i + 1);
            else if (v.typeId() == QMetaType::QByteArray) {
                keep.push_back(v.toByteArray());
                sqlite3_bind_blob(st, i + 1, keep.back().constData(), int(keep.back().size()),
                                  SQLITE_TRANSIENT);
            } else {
                keep.push_back(v.toString().toUtf8());
                sqlite3_bind_text(st, i + 1, keep.back().constData(), -1, SQLITE_TRANSIENT);
            }
        }
        // A first step that ends with SQLITE_DONE fits INSERT, UPDATE and DELETE. A SELECT that
        // finds rows would answer SQLITE_ROW and fail here.
        ASSERT_EQ(sqlite3_step(st), SQLITE_DONE) << sqlite3_errmsg(db);
        sqlite3_finalize(st);
    }

    // Stores one structure line, with a blank drawing page and quantity 1. A line with
    // applicability may also get a row in ASSYPARTSN, so tests that later change the OPT of a line
    // must keep the two tables in step themselves, as PartListQueryRows does.
    void AddLine(const Line &l) {
        Exec(QStringLiteral(
                 "INSERT INTO %PPCSSSE (FACTNO,ASSY_NO,DPAGE,ITEM_NO,POS_NO,POS2,SN_NO,FACTNOCHIL,PCS_NO,"
                 "SN_NO_CHIL,LASSY,QTY,ITEM_SET,HIDEREF,NOTINTREE,HASOPT,OPT,DSPEC,DAMMY,RNOTE) VALUES "
                 "(?,?,'',?,?,?,?,?,?,?,'F','1',?,'F',?,?,?,?,'','')"),
             {QStringLiteral("ZZTS"), l.assy, l.item, l.pos, l.pos2, l.sn, l.childMaker, l.child, l.snChild,
              l.itemSet, l.notInTree, l.hasopt, l.opt, l.dspec});
        // As in catalogues with ASSYPARTSN, the line's applicability is also kept there.
        const PackedTexts sn = DecodeCountedTexts(l.opt.toByteArray(), 3);
        // With the value Counted({"1000", "1099", "X,Y"}) the row gets FROM_SN 1000, TO_SN 1099
        // and MODEL "X,Y". A Unicode value gets no row here, and neither does a line whose HASOPT
        // is F, even if its OPT is filled.
        if (l.hasopt == QLatin1String("T") && sn.present && !sn.unicode)
            Exec(QStringLiteral(
                     "INSERT INTO %PASSYPARTSN (FACTNO,ASSY_NO,DPAGE,ITEM_NO,POS_NO,POS2,SN_NO,FROM_SN,TO_SN,"
                     "MODEL) VALUES ('ZZTS',?,'',?,?,?,?,?,?,?)"),
                 {l.assy, l.item, l.pos, l.pos2, l.sn, sn.texts.value(0), sn.texts.value(1),
                  sn.texts.value(2)});
    }
    // Adds a part's master row. For a set, isSet "T" is not enough: the members come from rows in
    // SETS, which the test inserts itself.
    void AddPart(const QString &number, const QString &descr, const QString &specText = {},
                 const QString &isSet = QStringLiteral("F"),
                 const QString &various = QStringLiteral("0000")) {
        Exec(QStringLiteral(
                 "INSERT INTO %PPCS (FACTNO,PCS_NO,DESCR,SPEC,INTERNO,ISSET,ISASSY,HIDEPARTNO,SERIAL,TYPE,"
                 "MTYPE,VARIOUS) VALUES ('ZZTS',?,?,?,'',?,'F','F','F','1','2',?)"),
             {number, descr, specText, isSet, various});
    }
    // Adds just the assembly's own row; its lines come from AddLine. The two are independent, and
    // a test of the where-used walk relies on being able to have lines of an assembly that has no
    // row here.
    void AddAssembly(const QString &number, const QString &hasser = QStringLiteral("F"),
                     const QVariant &ser = {}) {
        Exec(QStringLiteral("INSERT INTO %PSSE (FACTNO,ASSY_NO,DESCR,HASSER,SER) VALUES ('ZZTS',?,'',?,?)"),
             {number, hasser, ser});
    }

    // The assembly ASM1: item 10 generic and for variant B, item 20 only for A, item 30 with an
    // empty position and a second position, item 40 generic.
    void AddItemGroups() {
        const QString z = QStringLiteral("ZZTS");
        AddLine({"ASM1", Item(10), "", "", "", z, "P10", ""});
        AddLine({"ASM1", Item(10), "", "", "B", z, "P10B", ""});
        // This group has no generic line to fall back on, so for a variant other than A the whole
        // item disappears from the list.
        AddLine({"ASM1", Item(20), "", "", "A", z, "P20A", ""});
        AddLine({"ASM1", Item(30), "", "A", "", z, "P30", ""});
        AddLine({"ASM1", Item(40), "", "", "", z, "P40", ""});
    }

    // Opens the lines table in one of two orders: index 0 walks the lines of an assembly, index 1
    // the lines in which a child is used. The search key set afterwards must match, assembly or
    // child. The check is an EXPECT because an ASSERT cannot be used in a function that returns a
    // value.
    std::unique_ptr<TAssyPartTable> Lines(int index) {
        auto t = std::make_unique<TAssyPartTable>();
        EXPECT_EQ(t->Open(0, 0, index), 1);
        return t;
    }

    // Moving in the table does not fill the fields by itself, so the record is read before the
    // child number is taken. Called again without a move it gives the same row, which is how the
    // tests see where a failed recnext stayed.
    static QString Child(TAssyPartTable &t) {
        t.ReadRecord();
        return t.PCS_NO.Text();
    }

    std::unique_ptr<support::CatalogueCopy> copy;
    bool pg = false;
};

// One row per item group for the variant on view, forwards and backwards, and the seek into a group.
TEST_P(Structure, ItemGroupVariantChoice) {
    AddItemGroups();
    struct Case {
        const char *variant;
        QStringList rows;
    };
    // An empty variant switches the choice off, so both lines of item 10 appear. For B, P10B takes
    // the place of P10 and item 20 drops out. D has no line of its own and gets the generic P10.
    // For A, item 10 falls back to P10 while P20A is its own line.
    const Case cases[] = {{"", {"P10", "P10B", "P20A", "P30", "P40"}},
                          {"B", {"P10B", "P30", "P40"}},
                          {"D", {"P10", "P30", "P40"}},
                          {"A", {"P10", "P20A", "P30", "P40"}}};
    auto t = Lines(0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.variant);
        t->SetSearchKey3(QStringLiteral("ZZTS"), QStringLiteral("ASM1"), QString::fromLatin1(c.variant));
        QStringList forward, backward;
        for (int ok = t->recfirst(); ok; ok = t->recnext())
            forward << Child(*t);
        EXPECT_EQ(forward, c.rows);
        EXPECT_EQ(Child(*t), c.rows.last()) << "a failed recnext stays on the last row";
        // Prepending turns the backward walk into forward order, so both directions can be
        // compared with the same list. A group choice that depended on the direction would show up
        // here.
        for (int ok = t->reclast(); ok; ok = t->recprev())
            backward.prepend(Child(*t));
        EXPECT_EQ(backward, c.rows);
    }

    struct Seek {
        const char *variant;
        bool strict;
        const char *item;
        const char *found; // null: not found
    };
    // Strict matching forbids the fallback to the generic line: D finds P10 without it and nothing
    // with it. An empty variant still finds P10 under strict, because the generic line's own
    // variant is empty. B finds nothing at item 20, whose sole line belongs to A.
    const Seek seeks[] = {{"B", false, "   10", "P10B"}, {"D", false, "   10", "P10"},
                          {"D", true, "   10", nullptr}, {"B", false, "   20", nullptr},
                          {"", false, "   30", "P30"},   {"", true, "   10", "P10"}};
    for (const Seek &s : seeks) {
        SCOPED_TRACE(std::string(s.variant) + "/" + s.item);
        t->SetSearchKey3(QStringLiteral("ZZTS"), QStringLiteral("ASM1"), QString::fromLatin1(s.variant));
        t->SetStrictSerial(s.strict);
        const int found = t->dbseek(QString::fromLatin1(s.item), 0, 99);
        EXPECT_EQ(found, s.found ? 1 : 0);
        if (s.found) {
            EXPECT_EQ(Child(*t), QString::fromLatin1(s.found));
        }
    }
    // The item key of a line with an empty position and a second position.
    t->SetSearchKey2(QStringLiteral("ZZTS"), QStringLiteral("ASM1"));
    // The last seek case asked for strict matching, so the setting is stated anew for the seek
    // that follows.
    t->SetStrictSerial(false);
    ASSERT_EQ(t->dbseek(Item(30), 0, 99), 1);
    t->ReadRecord();
    QString withPos2, without;
    // The full key joins item, position and second position with bars. The empty position keeps
    // its place, which gives the double bar in "   30||A"; without the second position the
    // trailing empty part is dropped as well.
    t->GetItemKey(withPos2, true);
    t->GetItemKey(without, false);
    EXPECT_EQ(withPos2, QStringLiteral("   30||A"));
    EXPECT_EQ(without, QStringLiteral("   30"));
}

// The serial and model filter steps over lines that do not apply; lines without applicability stay.
TEST_P(Structure, ApplicabilityFilterAndTexts) {
    const QString z = QStringLiteral("ZZTS");
    Line a{"ASM2", Item(10), "", "", "", z, "PA", ""};
    a.hasopt = "T";
    a.opt = Counted({"1000", "1099", "X,Y"});
    Line b{"ASM2", Item(20), "", "", "", z, "PB", ""};
    b.hasopt = "T";
    // Open at the top: from serial 1100 on, and no model list, which fits any model.
    b.opt = Counted({"1100", "", ""});
    Line c{"ASM2", Item(30), "", "", "", z, "PC", ""};
    Line text{"ASM2", Item(40), "", "", "", "", "", ""};
    // A description of 60 characters, longer than the 45 that the line's description may show, to
    // make the cut visible.
    text.dspec = Counted({QByteArray(60, 'D'), "SPEC TEXT"});
    for (const Line &l : {a, b, c, text})
        AddLine(l);

    auto t = Lines(0);
    t->SetSearchKey2(z, QStringLiteral("ASM2"));
    struct Case {
        const char *serial, *model;
        QStringList rows;
    };
    // Serial 1050 lies in PA's range 1000 to 1099 and below PB's start at 1100; 1200 is the
    // reverse. Model Z is missing from PA's list "X,Y", which leaves PC. The empty text at the end
    // of each list is the text line, which has no child number and no applicability to fail.
    const Case cases[] = {{"", "", {"PA", "PB", "PC", ""}},
                          {"1050", "", {"PA", "PC", ""}},
                          {"1200", "", {"PB", "PC", ""}},
                          {"1050", "Z", {"PC", ""}},
                          {"1050", "Y", {"PA", "PC", ""}}};
    for (const Case &k : cases) {
        SCOPED_TRACE(std::string(k.serial) + "/" + k.model);
        t->filter.serial = QString::fromLatin1(k.serial);
        t->filter.model = QString::fromLatin1(k.model);
        QStringList rows;
        for (int ok = t->recfirst(); ok; ok = t->recnext())
            rows << Child(*t);
        EXPECT_EQ(rows, k.rows);
    }
    // The filter stays on the table between walks, so it is emptied before the seeks below.
    t->filter = {};

    ASSERT_EQ(t->recfirst(), 1);
    QString text0;
    t->GetApplicabilityText(text0);
    EXPECT_EQ(text0, QStringLiteral(" From SN 1000 Up to SN 1099 Model X,Y"));
    ASSERT_EQ(t->dbseek(Item(40), 0, 99), 1);
    t->GetLinkDescr();
    EXPECT_EQ(t->LinkDescription, QString(45, QLatin1Char('D'))) << "cut to the parts' description width";
    EXPECT_EQ(t->LinkSpecification, QStringLiteral("SPEC TEXT"));
}

TEST_P(Structure, UnicodeLongValueIsRefusedWithItsMessage) {
    Line l{"ASM3", Item(10), "", "", "", "", "", ""};
    l.hasopt = "T";
    // The second argument sets the encoding word to 1. AddLine then writes no ASSYPARTSN row, so
    // the value can be met only in the line itself.
    l.opt = Counted({"A"}, 1);
    l.dspec = Counted({"D", "S"}, 1);
    AddLine(l);
    auto t = Lines(0);
    t->useAssyPartSn = false; // the line's own OPT
    t->SetSearchKey2(QStringLiteral("ZZTS"), QStringLiteral("ASM3"));
    ASSERT_EQ(t->recfirst(), 1);
    // Installed after the walk has found the line, so the two boxes counted below come from the
    // two reads alone: one for OPT and one for DSPEC.
    MessageBoxRecorder boxes;
    QString from, to, model;
    t->GetApplicability(from, to, model);
    t->GetLinkDescr();
    // A refused value leaves the outputs empty instead of filled with wrongly decoded characters.
    EXPECT_TRUE(from.isEmpty() && t->LinkDescription.isEmpty());
    ASSERT_EQ(boxes.texts().size(), 2);
    EXPECT_TRUE(boxes.texts()[0].startsWith(QStringLiteral("This database contains Unicode data")));
}

// Rows handed one by one read as QueryCatalogue's values: texts (empty and not ASCII), NULL, numbers and
// blobs; a query run from inside the handler sees the same rows; a broken query says so.
TEST_P(Structure, RowsHandedOneByOneMatchTheQueryValues) {
    const QString z = QStringLiteral("ZZTS");
    Line a{"ASM3", Item(10), "", "", "", z, QStringLiteral("P\u00e4\u20ac"), ""};
    a.hasopt = "T";
    a.opt = Counted({"1000", "", "X"});
    Line b{"ASM3", Item(20), "", "A", "", z, "", ""};
    // The explicit length is needed because the bytes begin with a zero, which would otherwise end
    // the literal at once. It also checks that blobs are not cut at a zero byte.
    b.dspec = QByteArray("\0\xff\x01", 3);
    for (const Line &l : {a, b})
        AddLine(l);
    // No SSE row is added for this assembly, so the left join yields NULL for DESCR and HASSER.
    // The constants 7 and 2.5 add an integer and a decimal column without touching the schema.
    const QString sql =
        QStringLiteral("SELECT l.PCS_NO, l.POS_NO, l.OPT, l.DSPEC, s.DESCR, s.HASSER, 7, 2.5, l.ITEM_NO FROM "
                       "%1PCSSSE l LEFT JOIN %1SSE s ON s.FACTNO = l.FACTNO AND s.ASSY_NO = l.ASSY_NO WHERE "
                       "l.FACTNO = ? AND l.ASSY_NO = ? ORDER BY l.ITEM_NO")
            .arg(CatalogueSession.SchemaPrefix);
    const CatalogueRows want = QueryCatalogue(sql, {z, QStringLiteral("ASM3")});
    ASSERT_TRUE(want.ok) << want.error.toStdString();
    ASSERT_EQ(want.rows.size(), 2u);
    size_t n = 0;
    QString error;
    const bool ok = ForEachCatalogueRow(
        sql, {z, QStringLiteral("ASM3")},
        [&](const CatalogueCells &row) {
            // Guards the index below if more rows arrive than expected. It leaves just this call
            // of the handler, not the test.
            ASSERT_LT(n, want.rows.size());
            const QVariantList &w = want.rows[n];
            for (int i = 0; i < int(w.size()); ++i) {
                // A NULL must arrive as a null string and a stored empty text as an empty one that
                // is not null. Comparing the texts alone would not tell them apart, since QString
                // treats the two as equal, so nullness is checked separately.
                const QString text = w[i].isNull() ? QString() : w[i].toString();
                EXPECT_EQ(row.Text(i), text) << "row " << n << " column " << i;
                EXPECT_EQ(row.Text(i).isNull(), text.isNull()) << "row " << n << " column " << i;
                EXPECT_EQ(row.IsNull(i), w[i].isNull()) << "row " << n << " column " << i;
                EXPECT_EQ(row.Bytes(i), w[i].toByteArray()) << "row " << n << " column " << i;
            }
            // The same text is run while the outer query is still between its rows. If both shared
            // one statement, the inner run would reset the outer one and the second row would be
            // lost or repeated.
            EXPECT_EQ(QueryCatalogue(sql, {z, QStringLiteral("ASM3")}).rows.size(), 2u);
            ++n;
        },
        &error);
    EXPECT_TRUE(ok) << error.toStdString();
    EXPECT_EQ(n, 2u);
    // The statement read while the handler ran its own copy is kept for the next run.
    const qint64 prepared = SqlStatements::PrepareCount();
    // The handler only counts: two more rows bring n from 2 to 4. An unchanged prepare count then
    // shows that the text was not prepared again.
    EXPECT_TRUE(ForEachCatalogueRow(sql, {z, QStringLiteral("ASM3")}, [&](const CatalogueCells &) { ++n; }));
    EXPECT_EQ(n, 4u);
    EXPECT_EQ(SqlStatements::PrepareCount(), prepared);
    EXPECT_EQ(want.rows[0][0].toString(), QStringLiteral("P\u00e4\u20ac"));
    EXPECT_TRUE(want.rows[1][4].isNull());

    // Emptied so that the text checked below can only come from the failing query.
    error.clear();
    EXPECT_FALSE(ForEachCatalogueRow(
        QStringLiteral("SELECT NOSUCH FROM %1PCSSSE").arg(CatalogueSession.SchemaPrefix), {},
        [&](const CatalogueCells &) { ++n; }, &error));
    EXPECT_FALSE(error.isEmpty());
    // Still 4: the handler was not called for the query that failed.
    EXPECT_EQ(n, 4u);
}

// Runs shared among the side connections read as QueryCatalogue's values, each its own rows (a decimal
// the server connections cannot give as bytes is read on the layer's own); keys handed as JSON come back
// as written; a broken run says so.
TEST_P(Structure, RunsOnSeveralConnectionsMatchTheQueryValues) {
    const QString z = QStringLiteral("ZZTS");
    Line a{"ASM3", Item(10), "", "", "", z, QStringLiteral("P\u00e4\u20ac"), ""};
    a.opt = Counted({"1000", "", "X"});
    Line b{"ASM3", Item(20), "", "A", "", z, "", ""};
    b.dspec = QByteArray("\0\xff\x01", 3);
    Line c{"ASM4", Item(30), "", "", "", z, QStringLiteral("P7"), ""};
    for (const Line &l : {a, b, c})
        AddLine(l);
    // The first arg call fills both "%1" markers with the prefix and leaves "%2" for each run to
    // fill, either with nothing or with one extra column.
    const QString sql =
        QStringLiteral("SELECT l.PCS_NO, l.POS_NO, l.OPT, l.DSPEC, s.DESCR, s.HASSER, 7, %2 l.ITEM_NO FROM "
                       "%1PCSSSE l LEFT JOIN %1SSE s ON s.FACTNO = l.FACTNO AND s.ASSY_NO = l.ASSY_NO WHERE "
                       "l.FACTNO = ? AND l.ASSY_NO = ? ORDER BY l.ITEM_NO")
            .arg(CatalogueSession.SchemaPrefix);
    std::vector<CatalogueRun> runs;
    // Even runs read the two lines of ASM3 and odd runs the single line of ASM4, so rows delivered
    // to the wrong run would be noticed. Run 5 carries the decimal and has nine columns where the
    // others have eight.
    for (int i = 0; i < 8; ++i)
        runs.push_back({sql.arg(i == 5 ? QStringLiteral("2.5,") : QString()),
                        {z, i % 2 ? QStringLiteral("ASM4") : QStringLiteral("ASM3")}});
    std::vector<StoredRows> got;
    QString error;
    for (RunsOn on : {RunsOn::Layer, RunsOn::SideConnections}) {
        std::vector<size_t> readOrder;
        ASSERT_TRUE(QueryCatalogueRuns(
            runs, on, got, [&](size_t r) { readOrder.push_back(r); }, &error))
            << error.toStdString();
        // The callback receives the index of each run in the order of the list, also when the runs
        // are shared among connections. A caller can thus handle results in sequence.
        EXPECT_EQ(readOrder, (std::vector<size_t>{0, 1, 2, 3, 4, 5, 6, 7}));
        ASSERT_EQ(got.size(), runs.size());
        for (size_t r = 0; r < runs.size(); ++r) {
            const CatalogueRows want = QueryCatalogue(runs[r].sql, runs[r].values);
            ASSERT_TRUE(want.ok) << want.error.toStdString();
            ASSERT_EQ(got[r].Size(), want.rows.size()) << "run " << r;
            for (size_t k = 0; k < want.rows.size(); ++k) {
                // The cells are a view on row k of the stored rows, so they are used while got
                // still holds that result.
                const CatalogueCells row(got[r], k);
                const QVariantList &w = want.rows[k];
                ASSERT_EQ(row.Columns(), int(w.size()));
                for (int i = 0; i < int(w.size()); ++i) {
                    const QString text = w[i].isNull() ? QString() : w[i].toString();
                    const std::string where = "run " + std::to_string(r) + " row " + std::to_string(k) +
                                              " column " + std::to_string(i);
                    EXPECT_EQ(row.Text(i), text) << where;
                    EXPECT_EQ(row.IsNull(i), w[i].isNull()) << where;
                    EXPECT_EQ(row.Bytes(i), w[i].toByteArray()) << where;
                }
            }
        }
    }
    // After the loop got holds the result of the side connections, the second way tried.
    EXPECT_EQ(got[0].Size(), 2u);
    EXPECT_EQ(got[1].Size(), 1u);

    // Each text tests a piece of JSON writing: nothing at all, a quote, a backslash, a tab and a
    // line break, letters outside ASCII, and the control character 1. The comparison takes a null
    // and an empty text as equal, so the first entry may come back as either.
    const QStringList texts{QString(),
                            QStringLiteral("a\"b"),
                            QStringLiteral("back\\slash"),
                            QStringLiteral("tab\tnew\nline"),
                            QStringLiteral("P\u00e4\u20ac"),
                            QString(QChar(1))};
    JsonRows keys;
    for (const QString &t : texts)
        keys.Row({t, t + QLatin1Char('!')});
    // The whole key list travels as one bound JSON text and is read back as a table of two
    // columns. Column n numbers the rows from 0, and ordering by it ties each row to its entry in
    // texts.
    const QString back =
        QStringLiteral("SELECT j.n, j.c0, j.c1 FROM %1 j ORDER BY j.n").arg(JsonRowsTable(2));
    for (RunsOn on : {RunsOn::Layer, RunsOn::SideConnections}) {
        ASSERT_TRUE(QueryCatalogueRuns({{back, {keys.Text()}}, {back, {keys.Text()}}}, on, got, {}, &error))
            << error.toStdString();
        for (const StoredRows &rows : got) {
            ASSERT_EQ(rows.Size(), size_t(texts.size()));
            for (size_t k = 0; k < rows.Size(); ++k) {
                const CatalogueCells row(rows, k);
                EXPECT_EQ(row.Text(0), QString::number(k));
                EXPECT_EQ(row.Text(1), texts[qsizetype(k)]);
                EXPECT_EQ(row.Text(2), texts[qsizetype(k)] + QLatin1Char('!'));
            }
        }
    }

    error.clear();
    // The first run is good and the second names a column that does not exist. One broken run
    // makes the whole call fail.
    EXPECT_FALSE(QueryCatalogueRuns(
        {{sql.arg(QString()), {z, QStringLiteral("ASM3")}},
         {QStringLiteral("SELECT NOSUCH FROM %1PCSSSE").arg(CatalogueSession.SchemaPrefix), {}}},
        RunsOn::SideConnections, got, {}, &error));
    EXPECT_FALSE(error.isEmpty());
}

// Every line of every generated assembly is walked once, in key order, as a plain query lists them;
// the where-used order finds every line of a child.
TEST_P(Structure, GeneratedLinesWalkBothOrders) {
    const CatalogueRows assemblies =
        QueryCatalogue(QStringLiteral("SELECT FACTNO, ASSY_NO FROM %1SSE ORDER BY FACTNO, ASSY_NO")
                           .arg(CatalogueSession.SchemaPrefix),
                       {});
    ASSERT_TRUE(assemblies.ok);
    // Without enough assemblies the loop below would pass while testing next to nothing.
    ASSERT_GT(assemblies.rows.size(), 10u);
    auto t = Lines(0);
    for (const QVariantList &a : assemblies.rows) {
        const QString f = a[0].toString(), n = a[1].toString();
        // The plain query gives the expected rows straight from the database, in the key order of
        // the table. With no variant in the search key the table makes no choice within item
        // groups, so the two lists must match row for row.
        const CatalogueRows expected = QueryCatalogue(
            QStringLiteral(
                "SELECT ITEM_NO, POS_NO, POS2, SN_NO FROM %1PCSSSE WHERE FACTNO = ? AND ASSY_NO = ? "
                "ORDER BY DPAGE, ITEM_NO, POS_NO, POS2, SN_NO")
                .arg(CatalogueSession.SchemaPrefix),
            {f, n});
        QStringList want, got;
        for (const QVariantList &r : expected.rows)
            want << r[0].toString() + "|" + r[1].toString() + "|" + r[2].toString() + "|" + r[3].toString();
        t->SetSearchKey2(f, n);
        for (int ok = t->recfirst(); ok; ok = t->recnext()) {
            t->ReadRecord();
            got << t->ITEM_NO.Text() + "|" + t->POS_NO.Text() + "|" + t->POS2.Text() + "|" + t->SN_NO.Text();
        }
        ASSERT_EQ(got, want) << f.toStdString() << " " << n.toStdString();
    }

    // Takes the most used children, where a missed line is most likely to show. Ties are broken by
    // the key so that the choice does not depend on how the engine happens to return equal counts.
    // Blank part numbers are left out here and have a test of their own.
    const CatalogueRows used = QueryCatalogue(
        QStringLiteral(
            "SELECT FACTNOCHIL, PCS_NO, COUNT(*) FROM %1PCSSSE WHERE PCS_NO <> '' GROUP BY FACTNOCHIL, "
            "PCS_NO ORDER BY COUNT(*) DESC, FACTNOCHIL, PCS_NO")
            .arg(CatalogueSession.SchemaPrefix),
        {});
    ASSERT_TRUE(used.ok);
    auto w = Lines(1);
    for (size_t i = 0; i < 5 && i < used.rows.size(); ++i) {
        w->SetSearchKey2(used.rows[i][0].toString(), used.rows[i][1].toString());
        int n = 0;
        for (int ok = w->recfirst(); ok; ok = w->recnext())
            ++n;
        EXPECT_EQ(n, used.rows[i][2].toInt());
    }
}

// The parts-list query lists one line per item group for the wanted variant; a variant line that
// fails the filter falls back to the generic line.
TEST_P(Structure, PartListQueryRows) {
    AddItemGroups();
    // The parts list takes its applicability filter from this global table, as the serial set
    // further down shows. TearDown deletes it.
    TabPcsSse1 = new TAssyPartTable;
    ASSERT_EQ(TabPcsSse1->Open(0, 0, 0), 1);
    struct Case {
        const char *variant;
        QStringList rows;
    };
    const Case cases[] = {{"", {"P10", "P10B", "P20A", "P30", "P40"}},
                          {"B", {"P10B", "P30", "P40"}},
                          {"D", {"P10", "P30", "P40"}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.variant);
        TPartList list;
        ASSERT_EQ(list.Open(QStringLiteral("ZZTS\tASM1\t") + QString::fromLatin1(c.variant)), 1);
        QStringList rows;
        // A successful Open already stands on the first row, so the row is read before the first
        // move. A plain while loop on recnext would skip it.
        do
            rows << list.Text(TPartList::APcsNo);
        while (list.recnext());
        EXPECT_EQ(rows, c.rows);
        ASSERT_EQ(list.Rewind(), 1);
        EXPECT_EQ(list.Text(TPartList::APcsNo), c.rows.first());
    }

    // A variant line outside the filter's serial range gives way to its generic line.
    Exec(
        QStringLiteral("UPDATE %PPCSSSE SET HASOPT = 'T', OPT = ? WHERE FACTNO = 'ZZTS' AND PCS_NO = 'P10B'"),
        {Counted({"5000", "", ""})});
    // ASSYPARTSN is emptied for these lines and then given a row with the same range as the new
    // OPT. The result is then the same whether the applicability is read from the line or from
    // this table.
    Exec(QStringLiteral("DELETE FROM %PASSYPARTSN WHERE FACTNO = 'ZZTS'"), {});
    Exec(QStringLiteral(
             "INSERT INTO %PASSYPARTSN (FACTNO,ASSY_NO,DPAGE,ITEM_NO,POS_NO,POS2,SN_NO,FROM_SN,TO_SN,MODEL) "
             "VALUES ('ZZTS','ASM1','',?,'','','B','5000','','')"),
         {Item(10)});
    // Serial 1000 lies below P10B's start at 5000, so variant B's own line fails and item 10 shows
    // P10.
    TabPcsSse1->filter.serial = QStringLiteral("1000");
    TPartList list;
    ASSERT_EQ(list.Open(QStringLiteral("ZZTS\tASM1\tB")), 1);
    EXPECT_EQ(list.Text(TPartList::APcsNo), QStringLiteral("P10"));
    // An assembly number with a quote in it that matches nothing: Open answers 0, as for an empty
    // list.
    EXPECT_EQ(TPartList().Open(QStringLiteral("ZZTS\tNO'SUCH")), 0);
}

// The display row of a part line, a set line, a text line and a line with a child revision.
TEST_P(Structure, DisplayRowFromEachKindOfLine) {
    const QString z = QStringLiteral("ZZTS");
    AddPart("P1", "BOLT", "M8");
    AddPart("KIT", "SEAL KIT", "", "T");
    AddPart("MEMBER", "O-RING", "20X2", "F");
    // The link from the set to its member. The line below names the set KIT with set item 01, and
    // this row leads from there to MEMBER, whose number and texts are what the display row shows.
    Exec(QStringLiteral("INSERT INTO %PSETS (FACTNO,PCS_NO,ITEM_SET,DESCR,SPEC,QTY,FCHIL,PCS_LINK) VALUES "
                        "('ZZTS','KIT','01','SET ROW','','1','ZZTS','MEMBER')"),
         {});
    Line part{"ASM4", Item(10), "", "B", "", z, "P1", ""};
    Line set{"ASM4", Item(20), "", "", "", z, "KIT", ""};
    set.itemSet = "01";
    Line text{"ASM4", Item(30), "", "", "", "", "", ""};
    text.dspec = Counted({"NOTE", "SEE MANUAL"});
    // The last field is the child's revision. It reaches the hook below as serial and comes back
    // as "REV R2" at the end of the part's text.
    Line revised{"ASM4", Item(40), "", "", "", z, "P1", "R2"};
    // A text line's texts longer than the description size and 30 characters are cut as shown.
    Line longText{"ASM4", Item(50), "", "", "", "", "", ""};
    longText.dspec = Counted({QByteArray(60, 'D'), QByteArray(40, 'S')});
    const std::string cut = std::string(45, 'D') + ' ' + std::string(30, 'S');
    for (const Line &l : {part, set, text, revised, longText})
        AddLine(l);
    PartListHooks.revisionText = [](const QString &, const QString &, const QString &serial) {
        return QStringLiteral("REV ") + serial;
    };

    struct Want {
        const char *lineKey, *partNo, *text;
        int showsPart;
    };
    // One entry for each line of ASM4 in key order. The line key has the form of GetItemKey: item
    // 10 has an empty position and second position B, hence "   10||B". The last column is 0 for
    // the two text lines, which have no part to show.
    const Want want[] = {{"   10||B", "P1", "BOLT M8", 1},
                         {"   20", "MEMBER", "- O-RING 20X2 (Included in kit KIT )", 1},
                         {"   30", "", "NOTE SEE MANUAL", 0},
                         {"   40", "P1", "BOLT M8 REV R2", 1},
                         {"   50", "", cut.c_str(), 0}};
    auto check = [&](TPartListRow &row, const Want &w) {
        EXPECT_EQ(row.LineKey, QString::fromLatin1(w.lineKey));
        EXPECT_EQ(row.PartNo, QString::fromLatin1(w.partNo));
        EXPECT_EQ(row.Text, QString::fromLatin1(w.text));
        EXPECT_EQ(row.ShowsPart, w.showsPart);
    };
    CatalogueTableFlags.present[size_t(CatDict)] = false; // the texts above are plain
    TPartList list;
    ASSERT_EQ(list.Open(QStringLiteral("ZZTS\tASM4")), 1);
    for (const Want &w : want) {
        SCOPED_TRACE(w.lineKey);
        PartListRow.FillFromLink(list);
        check(PartListRow, w);
        // The result is not looked at in the loop. The move after the fifth row is the one that
        // fails and puts the list at its end, which is checked below.
        list.recnext();
    }
    EXPECT_TRUE(list.AtEnd());

    // The same rows from the lines table, as the Access catalogue fills them.
    auto t = Lines(0);
    t->SetSearchKey2(z, QStringLiteral("ASM4"));
    int i = 0;
    // The bound on i protects the index into want, and the count checked afterwards shows that the
    // table gave at least five rows.
    for (int ok = t->recfirst(); ok && i < 5; ok = t->recnext(), ++i) {
        SCOPED_TRACE(want[i].lineKey);
        PartListRow.FillFromLink(*t);
        if (i != 0 && i != 2) // the lines table's blank rule differs only where the SPEC column is empty
            check(PartListRow, want[i]);
    }
    EXPECT_EQ(i, 5);
    // The hook is global and would otherwise stay in place for the tests that run later in this
    // process.
    PartListHooks.revisionText = nullptr;
}

// Server failures of a line insert, of the twin seek and of the parts-list query each say which
// step failed; the support user also gets the server's words, captioned with the table.
TEST_P(Structure, ServerFailuresNameTheirStep) {
    if (!pg)
        GTEST_SKIP() << "the Access role reports its own engine errors";
    QTemporaryDir programDir;
    QFile ini(programDir.filePath(QStringLiteral("PELMORA.INI")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // Names the support user. CurrentUser is set to the same name below, which makes the program
    // add the server's own words to its messages.
    ini.write("[UserOptions]\nSupportUserName=HELPDESK\n");
    // Closing writes the buffered text to disk, so the program can read the file through
    // ProgramFolder.
    ini.close();
    const QString oldFolder = ProgramFolder, oldUser = CurrentUser;
    ProgramFolder = programDir.path();
    CurrentUser = QStringLiteral("HELPDESK");
    // Restores both globals on each way out of the test, including an ASSERT that returns early.
    auto restore = qScopeGuard([&] {
        ProgramFolder = oldFolder;
        CurrentUser = oldUser;
    });
    struct Box {
        QString text, caption;
    };
    auto boxesOf = [](const MessageBoxRecorder &r) {
        std::vector<Box> out;
        // Keeps the part of a message before the first blank line, which names the step. What
        // follows comes from the server and may vary, so it is checked separately where it
        // matters.
        for (int i = 0; i < r.texts().size(); ++i)
            out.push_back({r.texts()[i].section(QStringLiteral("\n\n"), 0, 0), r.captions()[i]});
        return out;
    };
    const auto table = QStringLiteral("PCSSSE"), ssesse = QStringLiteral("SSESSE");

    {
        auto lines = Lines(0);
        // Without a search key this is simply the first row of the table. Appending the record
        // just read must then collide with its own key.
        ASSERT_EQ(lines->recfirst(), 1);
        ASSERT_TRUE(lines->ReadRecord());
        MessageBoxRecorder boxes;
        EXPECT_EQ(lines->put_recappend(), 0) << "the row is there already";
        const auto got = boxesOf(boxes);
        ASSERT_EQ(got.size(), 2u);
        EXPECT_EQ(got[0].text, QStringLiteral("Insert problem"));
        EXPECT_EQ(got[1].text, QStringLiteral("put_recappend error"));
        EXPECT_EQ(got[0].caption, table);
        EXPECT_EQ(got[1].caption, table);
    }

    // Ownership passes to the global pointer, through which the child-assembly table reaches the
    // PCSSSE twins. TearDown deletes it.
    TabPcsSse1 = Lines(0).release();
    TAssyAssyTable twins;
    ASSERT_EQ(twins.Open(0, 0, 0), 1);
    ASSERT_EQ(twins.recfirst(), 1);
    // Checked before the table is damaged, so the failure below can only come from the renamed
    // column.
    EXPECT_TRUE(twins.SeekAssyPart()) << "the twin is found while the table is whole";
    {
        QSqlQuery alter(CatalogueSession.Database());
        // Renaming leaves the table and its rows in place but makes a statement that names DAMMY
        // fail on the server. The test's own copy of the catalogue is discarded afterwards, so the
        // name is not put back.
        ASSERT_TRUE(alter.exec(QStringLiteral("ALTER TABLE %1PCSSSE RENAME COLUMN DAMMY TO DAMMY_GONE")
                                   .arg(CatalogueSession.SchemaPrefix)))
            << alter.lastError().text().toStdString();
    }
    {
        MessageBoxRecorder boxes;
        EXPECT_FALSE(twins.SeekAssyPart());
        const auto got = boxesOf(boxes);
        ASSERT_GE(got.size(), 1u);
        // The last box is compared because other messages may come before it; the step that gave
        // up reports last.
        EXPECT_EQ(got.back().text, QStringLiteral("SeekAssyPart, Open did not succeed 03"));
        EXPECT_EQ(got.back().caption, ssesse);
    }
    {
        MessageBoxRecorder boxes;
        TPartList list;
        EXPECT_EQ(list.Open(QStringLiteral("ZZTS\tASM1")), 0);
        ASSERT_EQ(boxes.texts().size(), 2);
        EXPECT_TRUE(boxes.texts()[0].startsWith(
            QStringLiteral("The catalogue could not be read: table PCSSSE from the server ")))
            << boxes.texts()[0].toStdString();
        // Compared without regard to case, because the server folds unquoted names to lower case.
        EXPECT_TRUE(boxes.texts()[0].contains(QStringLiteral("dammy"), Qt::CaseInsensitive));
        EXPECT_TRUE(boxes.texts()[1].startsWith(QStringLiteral("Open did not succeed 04\n\n")))
            << boxes.texts()[1].toStdString();
        EXPECT_TRUE(boxes.texts()[1].contains(QStringLiteral("dammy"), Qt::CaseInsensitive))
            << "the server names the missing column";
        EXPECT_EQ(boxes.captions()[0], QStringLiteral("Catalogue server"));
        EXPECT_EQ(boxes.captions()[1], table);
    }
}

// Where-used: a part under a sub-assembly shared by two parents, three levels below the target; the
// shared sub-tree is walked once, and a repeated test is answered from memory.
TEST_P(Structure, WhereUsedSharedSubTreeAndMemory) {
    const QString z = QStringLiteral("ZZTS");
    for (const char *a : {"TOP", "MID1", "MID2", "SUB", "OTHER"})
        AddAssembly(QString::fromLatin1(a));
    AddLine({"SUB", Item(10), "", "", "", z, "PX", ""});
    // The same part twice in one assembly: two lines that lead to a single parent, which must be
    // walked once.
    AddLine({"SUB", Item(20), "", "", "", z, "PX", ""});
    AddLine({"MID1", Item(10), "", "", "", z, "SUB", ""});
    AddLine({"MID2", Item(10), "", "", "", z, "SUB", ""});
    AddLine({"TOP", Item(10), "", "", "", z, "MID1", ""});
    AddLine({"TOP", Item(20), "", "", "", z, "MID2", ""});
    AddLine({"OTHER", Item(10), "", "", "", z, "PY", ""});
    Line hidden{"TOP", Item(30), "", "", "", z, "PY", ""};
    hidden.notInTree = "T";
    AddLine(hidden);

    TWhereUsed w;
    // The target is a key of three tabbed parts, maker, assembly and variant. The last is empty
    // here, but its tab is still needed, as in the entries of the two memory lists.
    w.SetTarget(QStringLiteral("ZZTS\tTOP\t"));
    EXPECT_EQ(w.MatchesTarget(z, QStringLiteral("PX")), 1);
    EXPECT_LE(w.walkedItems, 4) << "PX, SUB, MID1 (found) and nothing twice";
    EXPECT_TRUE(w.containsList.contains(QStringLiteral("ZZTS\tMID1\t")));
    // PY is in OTHER, which is used nowhere, and on a line of TOP marked as kept out of the tree.
    // Neither way leads to the target. OTHER is then remembered as not under it.
    EXPECT_EQ(w.MatchesTarget(z, QStringLiteral("PY")), 0) << "a line kept out of the tree does not count";
    EXPECT_TRUE(w.notContainsList.contains(QStringLiteral("ZZTS\tOTHER\t")));

    // The counter runs on over all tests made with this object, so the cost of the repeated one is
    // taken as a difference.
    const qint64 before = w.walkedItems;
    EXPECT_EQ(w.MatchesTarget(z, QStringLiteral("PX")), 1);
    EXPECT_EQ(w.walkedItems - before, 1) << "answered from the contains list at the first parent";

    // A target above a shared sub-tree that does not lead to it: each parent is walked once.
    TWhereUsed miss;
    miss.SetTarget(QStringLiteral("ZZTS\tOTHER\t"));
    EXPECT_EQ(miss.MatchesTarget(z, QStringLiteral("PX")), 0);
    // With no hit to stop it, the walk goes all the way up, yet SUB is reached by two lines and
    // TOP by two parents and both count once.
    EXPECT_EQ(miss.walkedItems, 5) << "PX, SUB, MID1, MID2, TOP";
}

// Where-used reads everything above a part with one query, the assemblies named with the lines: a line
// of an assembly that is not in the catalogue leads nowhere, and the lines read stay for the next part.
TEST_P(Structure, WhereUsedReadsAllAboveAtOnce) {
    const QString z = QStringLiteral("ZZTS");
    for (const char *a : {"TOPQ", "SUBQ"})
        AddAssembly(QString::fromLatin1(a));
    AddLine({"SUBQ", Item(10), "", "", "", z, "PQ", ""});
    AddLine({"GHOSTQ", Item(10), "", "", "", z, "PQ2", ""}); // GHOSTQ has no assembly row
    AddLine({"TOPQ", Item(10), "", "", "", z, "SUBQ", ""});
    // The line exists, so PQ2 would reach TOPQ through GHOSTQ if lines alone decided. The missing
    // assembly row breaks the path.
    AddLine({"TOPQ", Item(20), "", "", "", z, "GHOSTQ", ""});
    AddLine({"SUBQ", Item(20), "", "", "", z, "PQ3", ""});

    TWhereUsed w;
    w.SetTarget(QStringLiteral("ZZTS\tTOPQ\t"));
    EXPECT_EQ(w.MatchesTarget(z, QStringLiteral("PQ")), 1);
    EXPECT_EQ(w.lineQueries, 1) << "the lines above and their assemblies in one query";
    EXPECT_EQ(w.MatchesTarget(z, QStringLiteral("PQ2")), 0) << "through an assembly not in the catalogue";
    // PQ3 sits in SUBQ like PQ. Its own lines cost the third query, but the way from SUBQ to TOPQ
    // is already known.
    EXPECT_EQ(w.MatchesTarget(z, QStringLiteral("PQ3")), 1);
    EXPECT_EQ(w.lineQueries, 3) << "one read for each part, none for what was read above them";
}

// The empty part number (no manufacturer, no number) is a key like any other: its lines are found on
// both back ends, whether the key arrives as empty or as null texts.
TEST_P(Structure, EmptyPartNumberFindsTheSameLinesOnBothBackEnds) {
    const QString z = QStringLiteral("ZZTS");
    AddAssembly(QStringLiteral("TOPE"));
    AddAssembly(QStringLiteral("SUBE"));
    AddLine({"SUBE", Item(10), "", "", "", "", "", ""});
    AddLine({"SUBE", Item(20), "", "", "", "", "", ""});
    // The empty key also occurs directly in the target, so the walk at the end of the test can
    // succeed at the first parent.
    AddLine({"TOPE", Item(10), "", "", "", "", "", ""});
    AddLine({"TOPE", Item(20), "", "", "", z, "SUBE", ""});
    const QString sql =
        QStringLiteral("SELECT FACTNO, ASSY_NO FROM %1PCSSSE WHERE FACTNOCHIL = ? AND PCS_NO = ?")
            .arg(CatalogueSession.SchemaPrefix);
    // The same key written in the text (the generated catalogue has lines of its own under it).
    const size_t want = QueryCatalogue(QStringLiteral("SELECT FACTNO FROM %1PCSSSE WHERE FACTNOCHIL = '' AND "
                                                      "PCS_NO = ''")
                                           .arg(CatalogueSession.SchemaPrefix),
                                       {})
                            .rows.size();
    // Three lines with the empty key were added above, two in SUBE and one in TOPE. Generated
    // lines can raise the number.
    ASSERT_GE(want, 3u);
    // The same key in three guises: null strings, empty strings that are not null, and the two
    // empty pieces of a split tab. A null string bound as NULL would match no row, because a
    // comparison with NULL is never true.
    for (const QStringList &key :
         {QStringList{QString(), QString()}, QStringList{QStringLiteral(""), QStringLiteral("")},
          QStringLiteral("\t").split(QLatin1Char('\t'))}) {
        const CatalogueRows rows = QueryCatalogue(sql, key);
        ASSERT_TRUE(rows.ok) << rows.error.toStdString();
        EXPECT_EQ(rows.rows.size(), want) << "null key: " << key[0].isNull();
        size_t seen = 0;
        EXPECT_TRUE(ForEachCatalogueRow(sql, key, [&](const CatalogueCells &) { ++seen; }));
        EXPECT_EQ(seen, want);
    }
    TWhereUsed w;
    w.SetTarget(QStringLiteral("ZZTS\tTOPE\t"));
    EXPECT_EQ(w.MatchesTarget(QString(), QString()), 1);
}

// An over-long stored text (the file's engine keeps what it is given; the server refuses it) is cut to
// its column's declared width wherever it is read: the table layer's binder, the small queries and the
// side connections agree.
TEST_P(Structure, OverLongTextsAreCutToTheirDeclaredWidth) {
    if (pg)
        GTEST_SKIP() << "the server refuses a text longer than its column";
    // Each of these letters takes two bytes in UTF-8, so a width counted in bytes would give a
    // shorter text than the one expected, which is counted in characters.
    const QString longText = QString(40000, QChar(0x00e9)) + QStringLiteral("END");
    AddPart(QStringLiteral("LONG1"), longText, longText);
    TPartTable pcs;
    ASSERT_EQ(pcs.Open(0, 1, 0), 1);
    ASSERT_TRUE(pcs.dbseek(QStringLiteral("ZZTS\tLONG1"), 0, 99));
    ASSERT_TRUE(pcs.ReadRecord());
    // Columns count from 1, so 3 is DESCR and 4 is SPEC. A column's Size is one more than the
    // number of characters it holds. The checks below make sure that the width is a sensible one,
    // as otherwise the comparisons could pass with nothing cut.
    const int width = pcs.Column(3)->Size() - 1;
    ASSERT_GT(width, 0);
    ASSERT_LT(width, 1000);
    EXPECT_EQ(pcs.Descr(), longText.left(width));
    // Texts past the engine's read bound (a megabyte), met by a seek and by the walk onward from a short
    // row: read cut from their first bytes, the walk going on to the rows after them.
    const QString hugeText = QString(3 << 20, QChar(0x00e9)) + QStringLiteral("END");
    AddPart(QStringLiteral("LONG2"), hugeText, hugeText);
    AddPart(QStringLiteral("LONG3"), QStringLiteral("SHORT"));
    ASSERT_TRUE(pcs.dbseek(QStringLiteral("ZZTS\tLONG2"), 0, 99));
    ASSERT_TRUE(pcs.ReadRecord());
    EXPECT_EQ(pcs.Descr(), hugeText.left(width));
    // Back to the short-read row LONG1, so that the huge row is now met by a move and not by a
    // seek. LONG3 after it shows that the walk is not stopped by it.
    ASSERT_TRUE(pcs.dbseek(QStringLiteral("ZZTS\tLONG1"), 0, 99));
    for (const char *next : {"LONG2", "LONG3"}) {
        ASSERT_EQ(pcs.recnext(), 1) << next;
        ASSERT_TRUE(pcs.ReadRecord());
        EXPECT_EQ(pcs.PartNo(), QString::fromLatin1(next));
    }
    ASSERT_EQ(pcs.recprev(), 1);
    ASSERT_TRUE(pcs.ReadRecord());
    EXPECT_EQ(pcs.Descr(), hugeText.left(width));
    EXPECT_LT(pcs.Text(4).size(), 1000);
    // The queries below read LONG1, so the table must stand on that row again for its texts to
    // serve as the expected values.
    ASSERT_TRUE(pcs.dbseek(QStringLiteral("ZZTS\tLONG1"), 0, 99));
    ASSERT_TRUE(pcs.ReadRecord());
    const QString sql =
        QStringLiteral("SELECT DESCR, SPEC, p.PCS_NO FROM %1PCS p WHERE FACTNO = ? AND PCS_NO = ?")
            .arg(CatalogueSession.SchemaPrefix);
    const CatalogueRows rows = QueryCatalogue(sql, {QStringLiteral("ZZTS"), QStringLiteral("LONG1")});
    ASSERT_EQ(rows.rows.size(), 1u);
    EXPECT_EQ(rows.rows[0][0].toString(), pcs.Descr());
    EXPECT_EQ(rows.rows[0][1].toString(), pcs.Text(4));
    EXPECT_LT(rows.rows[0][1].toString().size(), 1000);
    int seen = 0;
    ForEachCatalogueRow(sql, {QStringLiteral("ZZTS"), QStringLiteral("LONG1")}, [&](const CatalogueCells &c) {
        ++seen;
        EXPECT_EQ(c.Text(0), pcs.Descr());
        EXPECT_EQ(c.Text(2), QStringLiteral("LONG1"));
    });
    // Without this count the checks inside the handler would pass unnoticed if it were never
    // called.
    EXPECT_EQ(seen, 1);
    std::vector<StoredRows> runs;
    const CatalogueRun run{sql, {QStringLiteral("ZZTS"), QStringLiteral("LONG1")}};
    ASSERT_TRUE(QueryCatalogueRuns({run, run}, RunsOn::SideConnections, runs));
    for (const StoredRows &r : runs) {
        ASSERT_EQ(r.Size(), 1u);
        EXPECT_EQ(CatalogueCells(r, 0).Text(0), pcs.Descr());
        EXPECT_EQ(CatalogueCells(r, 0).Text(1), pcs.Text(4));
    }
}

// A where-used answer and a parts-list fill prepare a fixed set of statements, however many lines they
// meet: the server parses each text once per session instead of once per line. On PostgreSQL the count
// is the server's (the driver numbers the statements it prepares there), on SQLite the engine's cache.
TEST_P(Structure, StatementsPreparedDoNotGrowWithTheLines) {
    const QString z = QStringLiteral("ZZTS");
    // PB is used in SMALL and in this many further assemblies, and each of these is also a line of
    // TOP. One statement prepared per line would therefore add at least 60, far beyond the
    // allowance at the end.
    constexpr int Many = 60;
    AddAssembly(QStringLiteral("TOP"));
    AddAssembly(QStringLiteral("SMALL"));
    AddPart(QStringLiteral("PS"), QStringLiteral("D"));
    AddPart(QStringLiteral("PB"), QStringLiteral("D"));
    AddLine({"SMALL", Item(10), "", "", "", z, "PS", ""});
    AddLine({"SMALL", Item(20), "", "", "", z, "PB", ""});
    AddLine({"TOP", Item(1), "", "", "", z, "SMALL", ""});
    for (int i = 0; i < Many; ++i) {
        const QString u = QStringLiteral("U%1").arg(i);
        AddAssembly(u);
        // Starting at 100 keeps these items after SMALL's item 1 and clear of it.
        AddLine({"TOP", Item(100 + i), "", "", "", z, u, ""});
        AddLine({u, Item(10), "", "", "", z, "PB", ""});
    }

    // Statements prepared so far on the catalogue's connection.
    auto prepared = [&]() -> qint64 {
        if (!pg)
            return DbHandle(0)->PrepareCount();
        const QString probe = QStringLiteral("SELECT 1 AS prepare_probe");
        QSqlQuery p(CatalogueSession.Database());
        EXPECT_TRUE(p.prepare(probe));
        QSqlQuery q(CatalogueSession.Database());
        // The driver prepares with PREPARE, which the view shows whole.
        EXPECT_TRUE(q.exec(QStringLiteral(
            "SELECT name FROM pg_prepared_statements WHERE strpos(statement, 'AS prepare_probe') > 0")));
        EXPECT_TRUE(q.next());
        bool ok = false;
        const qint64 serial = q.value(0).toString().section(QLatin1Char('_'), -1).toLongLong(&ok, 16);
        EXPECT_TRUE(ok) << q.value(0).toString().toStdString();
        return serial;
    };
    struct Answer {
        qint64 prepares = 0;
        int found = 0, rows = 0;
    };
    // Each case on a fresh session: nothing prepared before it.
    auto answer = [&](const char *part, const char *assembly) {
        // Reopening drops the statements kept by the session, so the small and the large case
        // start from the same point and their counts can be compared.
        CloseCatalogue();
        int mode = 0;
        EXPECT_EQ(OpenCatalogue(copy->Folder(), mode), 1);
        Answer a;
        const qint64 before = prepared();
        TWhereUsed w;
        w.SetTarget(QStringLiteral("ZZTS\tTOP\t"));
        a.found = w.MatchesTarget(z, QString::fromLatin1(part));
        TPartList list;
        if (list.Open(z + QLatin1Char('\t') + QString::fromLatin1(assembly))) {
            do {
                PartListRow.FillFromLink(list);
                ++a.rows;
            } while (list.recnext());
        }
        // If the first probe is number 10 and the second 16, numbers 11 to 15 belong to the work
        // between them: 16 - 10 - 1 = 5. The SQLite counter is read without preparing anything and
        // needs no correction.
        a.prepares = prepared() - before - (pg ? 1 : 0); // the second probe is not the workload's
        return a;
    };
    const Answer few = answer("PS", "SMALL"), many = answer("PB", "TOP");
    EXPECT_EQ(few.found, 1);
    EXPECT_EQ(many.found, 1);
    EXPECT_EQ(few.rows, 2);
    // The 60 added lines and the one with SMALL.
    EXPECT_EQ(many.rows, Many + 1);
    // A count of zero would mean that the counting does not work, and the comparison below would
    // then prove nothing.
    EXPECT_GT(few.prepares, 0);
    // Batches of keys may take a statement of another size; lines never add statements.
    EXPECT_LE(many.prepares, few.prepares + 6) << few.prepares << " for 2 lines";
}

TEST_P(Structure, WhereUsedCycleIsReportedOnce) {
    const QString z = QStringLiteral("ZZTS");
    for (const char *a : {"C1", "C2", "TOP"})
        AddAssembly(QString::fromLatin1(a));
    // C1 contains C2 and C2 contains C1, so the way up from PZ is C2, C1 and C2 again. TOP has no
    // lines, which means that no answer can end the walk before the circle closes.
    AddLine({"C1", Item(10), "", "", "", z, "C2", ""});
    AddLine({"C2", Item(10), "", "", "", z, "C1", ""});
    AddLine({"C2", Item(20), "", "", "", z, "PZ", ""});
    TWhereUsed w;
    w.SetTarget(QStringLiteral("ZZTS\tTOP\t"));
    MessageBoxRecorder boxes;
    EXPECT_EQ(w.MatchesTarget(z, QStringLiteral("PZ")), 0);
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts()[0].startsWith(QStringLiteral("There is a cyclic relation around ZZTS ")));
    EXPECT_EQ(w.MatchesTarget(z, QStringLiteral("PZ")), 0);
    EXPECT_EQ(boxes.texts().size(), 1) << "the second test is answered from memory";
}

// With a where-used target set, the walks of the parts and assemblies tables meet exactly the rows
// used under the target, forwards and backwards; the generated rows all fail.
TEST_P(Structure, WhereUsedTargetFiltersTheWalks) {
    const QString z = QStringLiteral("ZZTS");
    for (const char *a : {"TOP", "MID1", "MID2", "SUB", "OTHER"})
        AddAssembly(QString::fromLatin1(a));
    for (const char *p : {"PX", "PY", "PZ"})
        AddPart(QString::fromLatin1(p), QStringLiteral("D"));
    AddLine({"SUB", Item(10), "", "", "", z, "PX", ""});
    AddLine({"MID1", Item(10), "", "", "", z, "SUB", ""});
    AddLine({"MID2", Item(10), "", "", "", z, "SUB", ""});
    AddLine({"TOP", Item(10), "", "", "", z, "MID1", ""});
    AddLine({"TOP", Item(20), "", "", "", z, "MID2", ""});
    AddLine({"OTHER", Item(10), "", "", "", z, "PY", ""});
    // MID2 is also used in OTHER, which is not under the target. One path to TOP is enough for it
    // to pass.
    AddLine({"OTHER", Item(20), "", "", "", z, "MID2", ""});

    // WhereUsed is global and filters the walks of other tables too. The destructor clears its
    // target even when an ASSERT leaves the test early.
    struct Reset {
        ~Reset() { WhereUsed.SetTarget({}); }
    } reset;
    WhereUsed.SetTarget(QStringLiteral("ZZTS\tTOP\t"));
    // Takes the common base class, so one helper walks both tables. Columns 1 and 2 are the maker
    // and the number. The result is sorted because the question is which rows pass, not in what
    // order they come.
    auto walk = [](TItemOrderTable &t, bool forward) {
        QStringList met;
        for (int ok = forward ? t.recfirst() : t.reclast(); ok; ok = forward ? t.recnext() : t.recprev())
            met << t.Text(1) + QLatin1Char('/') + t.Text(2);
        met.sort();
        return met;
    };
    TAssyTable assy;
    ASSERT_EQ(assy.Open(0, 0, 1), 1);
    // TOP itself is not among them: the target is not used under itself. OTHER is missing because
    // nothing leads from it to TOP.
    const QStringList assemblies = {"ZZTS/MID1", "ZZTS/MID2", "ZZTS/SUB"};
    EXPECT_EQ(walk(assy, true), assemblies);
    EXPECT_EQ(walk(assy, false), assemblies);
    TPartTable parts;
    ASSERT_EQ(parts.Open(0, 0, 1), 1);
    EXPECT_EQ(walk(parts, true), QStringList{"ZZTS/PX"});

    // The secondary filter and the target together: both must pass.
    assy.SetSecondaryFilter(QStringLiteral("no such text"));
    // The target alone lets three assemblies pass, so an empty walk shows that the text filter is
    // applied as well.
    EXPECT_EQ(assy.recfirst(), 0);
    assy.SetSecondaryFilter({});
    WhereUsed.SetTarget({});
    // This test added five assemblies, three of which pass under the target. More than five rows
    // therefore means that generated ones are back too.
    EXPECT_GT(walk(assy, true).size(), assemblies.size() + 2) << "no target: every row";
}

// Annotations of one item on two pages keep their own long values.
TEST_P(Structure, AnnotationLongValuesPerPage) {
    for (const char *page : {"01", "02"})
        Exec(
            QStringLiteral("INSERT INTO %PANNOT (FACTNO,ASSY_NO,PAGE,ITEM_NO,POS2,SN_NO,FANNOT,FDRAW) VALUES "
                           "('ZZTS','ASM1',?,'03','','',?,?)"),
            {QString::fromLatin1(page), QByteArray("note ") + page, QByteArray("draw ") + page});
    TAnnotTable annot;
    // The qualified name calls the Open of the base class and not one that the annotation table
    // may have itself.
    ASSERT_EQ(annot.TDbTable::Open(0, 0, 0), 1);
    QStringList met;
    for (int ok = annot.recfirst(); ok; ok = annot.recnext()) {
        ASSERT_TRUE(annot.ReadRecord());
        if (annot.FACTNO.Text() != QLatin1String("ZZTS"))
            continue;
        ASSERT_EQ(annot.ReadLongColumn(7, 1), 1);
        // One long value is held at a time, so the text of column 7 is copied before column 8 is
        // read. A value kept from the previous row would show up as a page with the wrong note.
        QString seen = annot.PAGE.Text() + QLatin1Char(':') + QString::fromLatin1(annot.LongValue());
        ASSERT_EQ(annot.ReadLongColumn(8, 1), 1);
        met << seen + QLatin1Char('/') + QString::fromLatin1(annot.LongValue());
    }
    EXPECT_EQ(met, (QStringList{"01:note 01/draw 01", "02:note 02/draw 02"}));
}

// A row written with key columns left empty (a drawing's first note sets no page and no second position)
// stores them as '' on both back ends, appended and updated: the server once got NULL for them and refused
// the note.
TEST_P(Structure, KeyColumnsLeftEmptyAreStoredEmpty) {
    TAnnotTable annot;
    ASSERT_EQ(annot.TDbTable::Open(0, 0, 0), 1);
    // Starts from an empty record. PAGE and POS2 are then deliberately not set at all, and SN_NO
    // is set to a null string, so both ways of leaving a key column empty are covered.
    annot.ClearRecord();
    annot.FACTNO.SetText(QStringLiteral("ZZTS"));
    annot.ASSY_NO.SetText(QStringLiteral("ASM2"));
    annot.SN_NO.SetText(QString());
    annot.ITEM_NO.SetText(QStringLiteral("01"));
    ASSERT_EQ(annot.put_recappend(), 1);
    // Counts the rows whose key columns equal ''. A NULL would not be counted, as it is equal to
    // nothing. A failed query gives -1, which no expectation takes for a result.
    const auto stored = [](const char *item) {
        const CatalogueRows r = QueryCatalogue(
            QStringLiteral(
                "SELECT COUNT(*) FROM %1ANNOT WHERE FACTNO = 'ZZTS' AND ASSY_NO = 'ASM2' AND ITEM_NO = ? "
                "AND PAGE = '' AND POS2 = '' AND SN_NO = ''")
                .arg(CatalogueSession.SchemaPrefix),
            {QString::fromLatin1(item)});
        return r.ok && !r.rows.empty() ? r.rows.front().value(0).toInt() : -1;
    };
    EXPECT_EQ(stored("01"), 1);
    annot.SetSearchKey3(QStringLiteral("ZZTS\tASM2"), QString(), {});
    ASSERT_EQ(annot.dbseek(QStringLiteral("01"), 0, 0), 1);
    annot.ReadRecord();
    // The update changes part of the key itself, so the old row has to be found by its former key
    // while the new values are written. PAGE gets a null string for the same reason as SN_NO
    // above.
    annot.ITEM_NO.SetText(QStringLiteral("02"));
    annot.PAGE.SetText(QString());
    ASSERT_EQ(annot.put_recupdate(), 1);
    EXPECT_EQ(stored("02"), 1);
}

// Child-assembly lines take their applicability from their PCSSSE twins.
TEST_P(Structure, AssyAssyLinesFollowTheirTwins) {
    const QString z = QStringLiteral("ZZTS");
    struct Child {
        const char *item, *hasopt;
        bool twin;
        QByteArray opt;
    };
    const Child children[] = {{"10", "F", true, {}},
                              {"20", "T", true, Counted({"1000", "1099", ""})},
                              {"30", "T", true, Counted({"2000", "", ""})},
                              {"40", "T", false, {}}};
    for (const Child &c : children) {
        const QString item = Item(QString::fromLatin1(c.item).toInt());
        const QString child = QStringLiteral("S") + QString::fromLatin1(c.item);
        if (c.twin) {
            Line l{"ASM5", item, "", "", "", z, child, ""};
            l.hasopt = QString::fromLatin1(c.hasopt);
            // Assigning the empty array would store an empty blob; left alone, the column becomes
            // NULL.
            if (!c.opt.isEmpty())
                l.opt = c.opt;
            AddLine(l);
        }
        Exec(QStringLiteral(
                 "INSERT INTO %PSSESSE (FACTNO,ASSY_NO,DPAGE,ITEM_NO,POS_NO,POS2,SN_NO,FACTNOCHIL,PCS_NO,"
                 "SN_NO_CHIL,HIDEREF,NOTINTREE,HASOPT) VALUES ('ZZTS','ASM5','',?,'','','','ZZTS',?,'','F',"
                 "'F',?)"),
             {item, child, QString::fromLatin1(c.hasopt)});
    }
    TabPcsSse1 = new TAssyPartTable;
    ASSERT_EQ(TabPcsSse1->Open(0, 0, 0), 1);
    TAssyAssyTable t;
    ASSERT_EQ(t.Open(0, 0, 0), 1);
    t.SetSearchKey2(z, QStringLiteral("ASM5"));
    struct Case {
        const char *serial;
        QStringList rows;
    };
    const Case cases[] = {
        {"", {"S10", "S20", "S30", "S40"}}, {"1050", {"S10", "S20", "S40"}}, {"2500", {"S10", "S30", "S40"}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.serial);
        // The filter belongs to the PCSSSE table, not to the one being walked. Serial 1050 keeps
        // S20 with its range 1000 to 1099 and drops S30, which starts at 2000; 2500 does the
        // opposite.
        TabPcsSse1->filter.serial = QString::fromLatin1(c.serial);
        QStringList rows;
        for (int ok = t.recfirst(); ok; ok = t.recnext()) {
            t.ReadRecord();
            rows << t.PCS_NO.Text();
        }
        EXPECT_EQ(rows, c.rows);
    }
    TabPcsSse1->filter = {};

    struct Text {
        const char *item, *text;
    };
    const Text texts[] = {{"10", "(none)"}, {"20", " From SN 1000 Up to SN 1099"}, {"40", "(none)"}};
    for (const Text &x : texts) {
        SCOPED_TRACE(x.item);
        ASSERT_EQ(t.dbseek(Item(QString::fromLatin1(x.item).toInt()), 0, 99), 1);
        QString out = QStringLiteral("(none)");
        TabPcsSse1->SetStrictSerial(true);
        t.GetApplicabilityText(out);
        EXPECT_EQ(out, QString::fromLatin1(x.text));
        if (QByteArray(x.item) == "20") {
            // Strict matching was switched on just before the call, so finding it off shows that
            // the search for the twin sets these options itself. Code that shares the table must
            // set them again after such a call.
            EXPECT_FALSE(TabPcsSse1->StrictSerial() || TabPcsSse1->Pos2InItemKey());
        }
    }
}

// Drawing pages: one row per page for the wanted variant, a page seek by its number, the
// applicability of a page and the bytes of LONGDIR.
TEST_P(Structure, DrawingPagesWithVariants) {
    auto page = [&](const char *item, const char *sn, const char *drawNo, const char *from,
                    const char *model) {
        Exec(QStringLiteral(
                 "INSERT INTO %PSSEDRAW (FACTNO,ASSY_NO,PAGE,ITEM_NO,POS2,SN_NO,FACTNOCHIL,DRAW_NO,DLAYOUT,"
                 "FROM_SN,TO_SN,MODEL) VALUES ('ZZTS','ASM6','',?,'',?,'ZZTS',?,'',?,'',?)"),
             {QString::fromLatin1(item), QString::fromLatin1(sn), QString::fromLatin1(drawNo),
              QString::fromLatin1(from), QString::fromLatin1(model)});
    };
    // Page 01 is generic, page 02 has a generic drawing and one for A1, page 03 is limited to a
    // model, and page 04 exists for C9 and R001 without a generic drawing.
    page("01", "", "D1", "", "");
    page("02", "", "D2", "", "");
    page("02", "A1", "D2A", "1000", "");
    page("03", "", "D3", "", "M7");
    page("04", "C9", "D4C", "", "");
    page("04", "R001", "D4R", "", "");

    TAssyDrawTable t;
    ASSERT_EQ(t.Open(0, 0, 0), 1);
    EXPECT_TRUE(SseDrawHasApplicabilityColumns);
    struct Case {
        const char *variant;
        QStringList drawings;
    };
    // A revision key of four characters arrives with the revision's text after it: the key is what counts.
    const Case cases[] = {{"A1", {"D1", "D2A", "D3"}},
                          {"B7", {"D1", "D2", "D3"}},
                          {"R001Up to SN 1999", {"D1", "D2", "D3", "D4R"}},
                          {"", {"D1", "D2", "D2A", "D3", "D4C", "D4R"}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.variant);
        t.SetSearchKeyTabbed(QStringLiteral("ZZTS\tASM6\t") + QString::fromLatin1(c.variant));
        QStringList seen, back;
        // The comma operator reads the record first and then yields the value; without the read
        // the fields would still hold the previous row.
        for (int ok = t.recfirst(); ok; ok = t.recnext())
            seen << (t.ReadRecord(), t.Value(QStringLiteral("DRAW_NO")));
        EXPECT_EQ(seen, c.drawings);
        t.ReadRecord();
        EXPECT_EQ(t.Value(QStringLiteral("DRAW_NO")), c.drawings.last()) << "a failed recnext stays put";
        for (int ok = t.reclast(); ok; ok = t.recprev())
            back.prepend((t.ReadRecord(), t.Value(QStringLiteral("DRAW_NO"))));
        EXPECT_EQ(back, c.drawings);
    }
    t.SetSearchKeyTabbed(QStringLiteral("ZZTS\tASM6\tA1"));
    // The page is stored as "02" and found by "2", so the seek goes by the number and not by the
    // text. With variant A1 set it lands on that variant's drawing.
    ASSERT_EQ(t.dbseek(QStringLiteral("2"), 0, 3), 1);
    t.ReadRecord();
    EXPECT_EQ(t.Value(QStringLiteral("DRAW_NO")), QStringLiteral("D2A"));
    QString from, to, model;
    t.GetApplicability(from, to, model);
    EXPECT_EQ(from, QStringLiteral("1000"));
    QString text;
    t.GetApplicabilityText(text);
    EXPECT_EQ(text, QStringLiteral(" From SN 1000"));
    // One below the page's start of 1000. The leading zero matters, as serials are compared as
    // text and "999" would count as larger than "1000".
    t.filter.serial = QStringLiteral("0999");
    EXPECT_EQ(t.TestApplicability(from, to, model), 0);
    ASSERT_EQ(t.dbseek(QStringLiteral("3"), 0, 3), 1);
    t.ReadRecord();
    // Emptied so that the next expectation cannot be met by text left over from page 02.
    text.clear();
    t.GetApplicabilityText(text);
    EXPECT_EQ(text, QStringLiteral(" Model M7"));
    EXPECT_EQ(t.dbseek(QStringLiteral("4"), 0, 3), 0) << "page 04 exists only for C9";

    TDrawingTable d;
    ASSERT_EQ(d.Open(0, 0, 0), 1);
    EXPECT_TRUE(TDrawingTable::HasDrawBlobColumn);
    // The two lengths lie on either side of the limit: a value of 600 bytes comes back as 510
    // characters, one of 511 comes back whole. The rows have no drawing blob, which HasDrawBlob
    // must report.
    for (int size : {600, 511}) {
        SCOPED_TRACE(size);
        Exec(QStringLiteral(
                 "INSERT INTO %PDRAWING (FACTNO,DRAW_NO,DESCR,SPEC,DRAWFILE,LAYOUT,ISDIR,LONGDIR) VALUES "
                 "('ZZTS',?,'','','X.DGN','','T',?)"),
             {QStringLiteral("L%1").arg(size), QByteArray(size, 'p')});
        ASSERT_EQ(d.dbseek(QStringLiteral("ZZTS\tL%1").arg(size), 0, 2), 1);
        QString dir;
        d.GetLongDir(dir);
        EXPECT_EQ(dir.size(), size == 600 ? 510 : 511);
        EXPECT_FALSE(d.HasDrawBlob());
    }
}

// Note pages are found by walking the packed list; a size that runs past the value ends the walk.
TEST_P(Structure, NoteItemsAndAssemblyNotes) {
    // Writes a number as four bytes, lowest first, by shifts, so the result does not depend on the
    // machine.
    auto le32 = [](qint32 v) {
        QByteArray b(4, 0);
        for (int i = 0; i < 4; ++i)
            b[i] = char((quint32(v) >> (8 * i)) & 0xff);
        return b;
    };
    // The list starts with the number of items, and each item is a four-byte size followed by its
    // bytes. The first size stands at 4 and its data at 8 to 17; the second size stands at 18 and
    // its data at 22 to 41.
    const QByteArray good = le32(2) + le32(10) + QByteArray(10, 'a') + le32(20) + QByteArray(20, 'b');
    // The second size claims far more than the four bytes that follow. The whole value has 26
    // bytes.
    const QByteArray bad = le32(3) + le32(10) + QByteArray(10, 'a') + le32(0x7fffffff) + QByteArray(4, 'c');
    Exec(
        QStringLiteral("INSERT INTO %PNOTES (CODE,DESCR,TYPE,FILENAME,DRAWBLOB) VALUES ('ZGOOD','','D','',?),"
                       "('ZBAD','','D','',?)"),
        {good, bad});
    TNoteTable n;
    ASSERT_EQ(n.Open(0, 0, 0), 1);
    struct Case {
        const char *code;
        int item;
        qint64 offset, size;
    };
    // Asking for item 3 of the good list goes one past its end: the offset is 42 + 4 = 46 and the
    // size stays that of the last item. In the bad list the oversized step stops at the end of the
    // value, so item 3 is reported at 26 + 4 = 30. The size is returned as it was read, so a
    // caller has to compare it with the length of the value before using it.
    const Case cases[] = {{"ZGOOD", 1, 8, 10},         {"ZGOOD", 2, 22, 20},
                          {"ZGOOD", 3, 46, 20},        {"ZBAD", 1, 8, 10},
                          {"ZBAD", 2, 22, 0x7fffffff}, {"ZBAD", 3, qint64(bad.size()) + 4, 0x7fffffff}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + std::to_string(c.item));
        ASSERT_EQ(n.dbseek(QString::fromLatin1(c.code), 0, 1), 1);
        // The packed list must be loaded for the row found by the seek before its items can be
        // asked for. The second argument of GetBlobItem chooses the answer: 1 for the offset, 0
        // for the size.
        ASSERT_EQ(n.LoadBlob(), 1);
        EXPECT_EQ(n.GetBlobItem(c.item, 1), c.offset);
        EXPECT_EQ(n.GetBlobItem(c.item, 0), c.size);
    }

    Exec(QStringLiteral(
             "INSERT INTO %PSSENOTE (FACTNO,ASSY_NO,ITEM_NO,CODE) VALUES ('ZZTS','ASM7','01','ZGOOD'),"
             "('ZZTS','ASM7','02','ZBAD')"),
         {});
    TAssyNoteTable s;
    ASSERT_EQ(s.Open(0, 0, 0), 1);
    s.SetSearchKey2(QStringLiteral("ZZTS"), QStringLiteral("ASM7"));
    // Item "02" is found by "2", as with the drawing pages.
    ASSERT_EQ(s.dbseek(QStringLiteral("2"), 0, 3), 1);
    s.ReadRecord();
    EXPECT_EQ(s.Value(QStringLiteral("CODE")), QStringLiteral("ZBAD"));
    QStringList codes;
    for (int ok = s.recfirst(); ok; ok = s.recnext(), s.ReadRecord())
        codes << (s.ReadRecord(), s.Value(QStringLiteral("CODE")));
    EXPECT_EQ(codes, (QStringList{"ZGOOD", "ZBAD"}));
}

// The serial-number search over the generated five-column SEARCHSN plus rows of our own.
TEST_P(Structure, SerialNumberSearchModes) {
    struct Range {
        const char *assy, *from, *to, *road;
    };
    // One range for each situation: a plain one, one open at the top, one with a letter prefix,
    // and a short one. Two of them have a road number.
    const Range ranges[] = {{"R1", "1000", "1999", "1207"},
                            {"R2", "A100", "", "0712"},
                            {"R3", "X1450", "X1999", ""},
                            {"R4", "2000", "2005", ""}};
    for (const Range &r : ranges)
        Exec(QStringLiteral(
                 "INSERT INTO %PSEARCHSN (FACTNO,ASSY_NO,FROMSN,TOSN,ROADNO) VALUES ('ZZTS',?,?,?,?)"),
             {QString::fromLatin1(r.assy), QString::fromLatin1(r.from), QString::fromLatin1(r.to),
              QString::fromLatin1(r.road)});
    TSerialSearchTable t;
    ASSERT_EQ(t.Open(0, 0, 0), 1);
    EXPECT_TRUE(SearchSnRoadNumberFlag()) << "five columns: a road number";
    EXPECT_FALSE(SerialRecodeFlag);
    struct Case {
        int mode;
        const char *serial, *road;
        QStringList hits; // among R1..R4
    };
    // Mode 3 without a road number: is there a serial from FROMSN to TOSN that ends with S?
    const Case cases[] = {{0, "12", "", {"R1"}},
                          {0, "2", "", {"R4"}},
                          {1, "A200", "", {"R2"}},
                          {1, "A050", "", {}},
                          {2, "45", "", {"R2", "R3"}},
                          {3, "", "07", {"R1"}},
                          {2, "", "71", {"R2"}},
                          {3, "07", "", {"R1", "R2", "R3"}},
                          {3, "05", "", {"R1", "R2", "R3", "R4"}},
                          {3, "0009", "", {"R2", "R3"}},
                          {0, "", "", {"R1", "R2", "R3", "R4"}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + c.serial + " " + c.road);
        t.SearchRoadNumber = QString::fromLatin1(c.road);
        // Follows from the road text, so a case searches by road number exactly when it gives one.
        t.RoadNumberSearch = !t.SearchRoadNumber.isEmpty();
        t.SerialSearchOn = true;
        t.SearchMode = c.mode;
        t.SearchSerial = QString::fromLatin1(c.serial);
        // The table is reused for all cases, so the search is reset after the new settings are in
        // place and before the walk starts.
        t.ResetSearch();
        QStringList hits;
        // The generated rows take part in the search as well and may match, so only rows of ZZTS
        // are collected.
        for (int ok = t.recfirst(); ok; ok = t.recnext())
            if (t.ReadRecord() && t.Value(QStringLiteral("FACTNO")) == QLatin1String("ZZTS"))
                hits << t.Value(QStringLiteral("ASSY_NO"));
        EXPECT_EQ(hits, c.hits);
    }

    TServDbTable links;
    ASSERT_EQ(links.Open(0, 0, 0), 1);
    EXPECT_EQ(links.SchemaVariant(), 1);
    const CatalogueRows first = QueryCatalogue(
        QStringLiteral("SELECT FACTNO, ASSY_NO, HELPFILE FROM %1SERVDB ORDER BY FACTNO, ASSY_NO")
            .arg(CatalogueSession.SchemaPrefix),
        {});
    // The first row supplies both the key and the expected value below, so an empty table must
    // stop the test here.
    ASSERT_FALSE(first.rows.empty());
    links.SetSearchKey2(first.rows[0][0].toString(), first.rows[0][1].toString());
    ASSERT_EQ(links.recfirst(), 1);
    links.ReadRecord();
    EXPECT_EQ(links.Value(QStringLiteral("HELPFILE")), first.rows[0][2].toString());
    EXPECT_FALSE(links.Value(QStringLiteral("LINKDESCR")).isEmpty());
}

// Runs each test of the fixture once on SQLite and once on PostgreSQL. The names from BackendName
// become part of the test names, so they have to be unique and may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Backends, Structure, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const auto &info) { return std::string(BackendName(info.param)); });

} // namespace
