// Modification notes, recommended parts, line serial ranges, clients and catalogue settings on both
// back ends; and which table classes can be cloned.
#include "tables1_catalogue.h"

#include "data/tables/assy_modif_log_table.h"
#include "data/tables/assy_part_sn_table.h"
#include "data/tables/client_top_table.h"
#include "data/tables/dict_table.h"
#include "data/tables/pel_ini_table.h"
#include "data/tables/recom_parts_table.h"

namespace {

using SmallTables = T1BackendTest;

TEST_P(SmallTables, NotesOfOneAssemblyWithTheirSubjects) {
    T1_PREPARE();
    // The row number is repeated in the date and the subject, so each subject can be checked
    // against the row it was read with.
    for (auto [assy, row] : {std::pair{"A", "1"}, {"A", "2"}, {"A", "3"}, {"B", "1"}})
        ASSERT_TRUE(
            cat->Insert(QStringLiteral("ASSYMODIFLOG"),
                        {QStringLiteral("F"), QString::fromLatin1(assy), QString::fromLatin1(row),
                         QStringLiteral("2024-01-0") + QString::fromLatin1(row), QStringLiteral("text"),
                         QStringLiteral("me"), QByteArray("subject ") + assy + row, QStringLiteral("S")}));
    ASSERT_TRUE(cat->Open());
    TAssyModifLogTable log;
    ASSERT_EQ(log.Open(0, 1, 0), 1);
    log.SetSearchKey2(QStringLiteral("F"), QStringLiteral("A"));
    // The seek already stands on row 2, hence the do loop: it reads before it steps. Row A1 lies
    // before the seek and B1 outside the search key, which leaves A2 and A3.
    ASSERT_EQ(log.dbseek(QStringLiteral("2"), 1, 99), 1);
    QStringList seen;
    do {
        log.ReadRecord();
        seen << log.AssyNo() + log.RowNb() + log.Status();
        // The subject is fetched by a call of its own while the row is current, and compared as
        // UTF-8 bytes, since it was stored as bytes.
        ASSERT_EQ(log.ReadLongColumn(TAssyModifLogTable::SubjectColumn, 1), 1);
        EXPECT_EQ(log.LongValue(), (QStringLiteral("subject ") + log.AssyNo() + log.RowNb()).toUtf8());
    } while (log.recnext());
    EXPECT_EQ(seen, (QStringList{QStringLiteral("A2S"), QStringLiteral("A3S")}));
}

TEST_P(SmallTables, RecommendedPartsContinueAfterASeek) {
    T1_PREPARE();
    for (auto [part, seq] : {std::pair{"P", "1"}, {"P", "2"}, {"P", "3"}, {"Q", "1"}})
        ASSERT_TRUE(cat->Insert(QStringLiteral("RECOMPARTS"),
                                {QStringLiteral("F"), QString::fromLatin1(part), QString::fromLatin1(seq),
                                 QStringLiteral("F"), QStringLiteral("R") + QString::fromLatin1(seq),
                                 QStringLiteral("1")}));
    ASSERT_TRUE(cat->Open());
    TRecomPartsTable recom;
    ASSERT_EQ(recom.Open(0, 1, 0), 1);
    recom.SetSearchKey2(QStringLiteral("F"), QStringLiteral("P"));
    ASSERT_EQ(recom.dbseek(QStringLiteral("2"), 0, 99), 1);
    QStringList seen;
    do {
        recom.ReadRecord();
        seen << recom.PcsLink();
    } while (recom.recnext());
    EXPECT_EQ(seen, (QStringList{QStringLiteral("R2"), QStringLiteral("R3")}));
    EXPECT_EQ(recom.Clone(0), nullptr); // no factory entry
}

TEST_P(SmallTables, LineSerialRangeByItemKey) {
    T1_PREPARE();
    // FACTNO, ASSY_NO, DPAGE, ITEM_NO, POS_NO, POS2, SN_NO, FROM_SN, TO_SN, MODEL
    const char *rows[][10] = {{"F", "A", "", "00010", "", "", "", "100", "199", "M1"},
                              {"F", "A", "", "00010", "B", "", "", "200", "299", ""},
                              {"F", "A", "", "00010", "B", "X", "", "300", "", ""},
                              {"F", "A", "01", "00020", "", "", "", "400", "", ""}};
    for (auto &r : rows) {
        QVariantList v;
        for (const char *c : r)
            v << QString::fromLatin1(c);
        ASSERT_TRUE(cat->Insert(QStringLiteral("ASSYPARTSN"), v));
    }
    ASSERT_TRUE(cat->Open());
    TAssyPartSnTable sn;
    ASSERT_EQ(sn.Open(0, 1, 0), 1);
    sn.SetSearchKey2(QStringLiteral("F"), QStringLiteral("A"));
    // One lookup: pos2 is handed to pos2InItemKey, which decides whether a third part of the key
    // counts, and from is the FROM_SN expected of the row found.
    struct Case {
        const char *key;
        bool pos2;
        const char *from; // nullptr: not found
    };
    // A line on a page of its own (DPAGE set) is found only on the SQL catalogue, whose lookup does not
    // name DPAGE; the Access seek asks for an empty DPAGE.
    const Case cases[] = {{"00010", false, "100"},
                          {"00010|B", false, "200"},
                          {"00010|B|X", true, "300"},
                          {"00030", false, nullptr},
                          {"00020", false, cat->IsPg() ? "400" : nullptr}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        sn.pos2InItemKey = c.pos2;
        // The key splits at the bars into ITEM_NO, POS_NO and POS2. 00010 must give the row with
        // an empty position, 100, and not one of the two rows at B; 00010|B gives 200, the row
        // without POS2.
        const int found = sn.dbseek(QString::fromLatin1(c.key), 0, 99);
        EXPECT_EQ(found, c.from ? 1 : 0);
        // Where no row is expected there is no serial to compare with; the check above has then
        // already reported an unexpected find.
        if (found && c.from) {
            sn.ReadRecord();
            EXPECT_EQ(sn.FromSn(), QString::fromLatin1(c.from));
        }
    }
    // Without POS2 in the key the first row of the item is taken.
    sn.pos2InItemKey = 0;
    ASSERT_EQ(sn.dbseek(QStringLiteral("00010|B|X"), 0, 99), 1);
    sn.ReadRecord();
    QString key;
    // Passing true asks for POS2 as well, so had the seek stopped on the row with X, the key would
    // read 00010|B|X.
    sn.GetItemKey(key, true);
    EXPECT_EQ(key, QStringLiteral("00010|B")); // the row found without POS2 in the key
}

TEST_P(SmallTables, ClientTopLevelsAndSettings) {
    T1_PREPARE();
    for (auto [client, item, assy] : {std::tuple{"C1", "1", "A"}, {"C1", "2", "B"}, {"C2", "1", "A"}})
        ASSERT_TRUE(cat->Insert(QStringLiteral("CLIENT_TOP"),
                                {QString::fromLatin1(client), QString::fromLatin1(item), QStringLiteral("F"),
                                 QString::fromLatin1(assy), QStringLiteral("1"), QStringLiteral("d")}));
    // B is written before A, so the seek has to go by the key and not by the order of insertion.
    for (auto [k, v] : {std::pair{"B", "2"}, {"A", "1"}})
        ASSERT_TRUE(cat->Insert(QStringLiteral("PELINI"), {QString::fromLatin1(k), QString::fromLatin1(v)}));
    ASSERT_TRUE(cat->Open());
    TClientTopTable top;
    // Order 1 searches by manufacturer and assembly, which tells which clients have A as a top
    // level. C1 also holds B, which must not add a second C1.
    ASSERT_EQ(top.Open(0, 1, 1), 1);
    top.SetSearchKey2(QStringLiteral("F"), QStringLiteral("A"));
    QStringList clients;
    for (int ok = top.recfirst(); ok; ok = top.recnext()) {
        top.ReadRecord();
        clients << top.Text(1);
    }
    EXPECT_EQ(clients, (QStringList{QStringLiteral("C1"), QStringLiteral("C2")}));
    TPelIniTable ini;
    ASSERT_EQ(ini.Open(0, 1, 0), 1);
    ASSERT_EQ(ini.dbseek(QStringLiteral("B"), 0, 99), 1);
    ini.ReadRecord();
    EXPECT_EQ(ini.Value(), QStringLiteral("2"));
}

INSTANTIATE_TEST_SUITE_P(Backends, SmallTables, ::testing::Values(T1Backend::Sqlite, T1Backend::Postgres),
                         T1Name);

struct ItemKeyCase {
    const char *item, *pos, *pos2;
    bool withPos2;
    const char *key;
};

// The item key from the columns of a line, without a catalogue (the columns are never bound).
class ItemKeyOf : public TAssyPartSnTable {
public:
    // Fills in the three columns the key is made of and returns the key. Columns are numbered from
    // 1 and stored from 0, so ITEM_NO, POS_NO and POS2 at 4, 5 and 6 sit in slots 3, 4 and 5. The
    // other slots stay empty; a GetItemKey that used one of them would need a binder here too.
    QString Of(const ItemKeyCase &c) {
        columns.resize(10);
        for (int i : {4, 5, 6})
            columns[size_t(i - 1)] = std::make_unique<TTextBinder>();
        // Unbound binders keep what SetText gives them.
        columns[3]->SetText(QString::fromLatin1(c.item));
        columns[4]->SetText(QString::fromLatin1(c.pos));
        columns[5]->SetText(QString::fromLatin1(c.pos2));
        QString out;
        GetItemKey(out, c.withPos2);
        return out;
    }
};

// The separators carry the position: an empty POS_NO before a POS2 keeps its bar, 00010||X, so X
// is not taken for a POS_NO. Trailing empty parts add no bar. In the last case POS2 is filled but
// not asked for and is left out.
TEST(ItemKey, JoinsItemAndPositions) {
    for (const ItemKeyCase &c :
         {ItemKeyCase{"00010", "", "", true, "00010"}, ItemKeyCase{"00010", "B", "", true, "00010|B"},
          ItemKeyCase{"00010", "B", "X", true, "00010|B|X"}, ItemKeyCase{"00010", "", "X", true, "00010||X"},
          ItemKeyCase{"00010", "B", "X", false, "00010|B"}}) {
        ItemKeyOf t;
        EXPECT_EQ(t.Of(c), QString::fromLatin1(c.key)) << c.item << "|" << c.pos << "|" << c.pos2;
    }
}

} // namespace
