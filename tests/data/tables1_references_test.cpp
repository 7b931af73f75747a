// Sets in their three column layouts with nested set paths, user fields with their filter and roles,
// and manual links with and without applicability columns, on both back ends.
#include "tables1_catalogue.h"

#include "data/field_binder.h"
#include "data/part_list.h"
#include "data/tables/part_set_table.h"
#include "data/tables/serv_link_table.h"
#include "data/tables/user_field_table.h"

namespace {

using References = T1BackendTest;

// Returns a copy of the SETS definition cut to 7 or 8 columns; another value leaves the full nine.
// SETS has to exist in CatalogueTables, because the result of FindTable is dereferenced at once.
TableDef SetsTable(int columns) {
    TableDef t = *FindTable(CatalogueTables({}), QStringLiteral("SETS"));
    // The three texts after the key carry no fixed names: they are read by position.
    for (int i = 3; i < 6; ++i)
        t.columns[i].name = QStringLiteral("TEXT%1").arg(i - 2);
    // The higher position goes first: removing 8 leaves 6 where it was, while the other order
    // would shift GREM down to 7. The second index is then restated on FACTNO and PCS_LINK, which
    // this layout still has.
    if (columns == 7) {
        t.columns.removeAt(8); // GREM
        t.columns.removeAt(6); // FCHIL
        t.indexes[1].columns = QStringList{QStringLiteral("FACTNO"), QStringLiteral("PCS_LINK")};
    } else if (columns == 8) {
        t.columns.removeAt(8);
    }
    return t;
}

TEST_P(References, SetsInEachColumnLayout) {
    for (int columns : {7, 8, 9}) {
        SCOPED_TRACE(columns);
        cat = std::make_unique<T1Catalogue>(GetParam());
        T1_PREPARE();
        ASSERT_TRUE(cat->Drop(QStringLiteral("SETS")));
        ASSERT_TRUE(cat->Create(SetsTable(columns)));
        const bool fchil = columns > 7;
        // set, position, member manufacturer (ignored without FCHIL), member
        const char *rows[][4] = {{"S", "01", "F1", "M"},
                                 {"S", "02", "F2", "M2"},
                                 {"S", "05", "F1", "X"},
                                 {"M2", "01", "F2", "Q"},
                                 {"T", "01", "F2", "M2"}};
        for (auto &r : rows) {
            // Without FCHIL the member's manufacturer is the set's; the sets M2 and T belong to it.
            const QString setFact = !fchil                                            ? QStringLiteral("F1")
                                    : QString::fromLatin1(r[0]) == QLatin1String("S") ? QStringLiteral("F1")
                                                                                      : QStringLiteral("F2");
            // Values go in by column order: six that the layouts share, FCHIL where it exists,
            // then the member. That makes 7 values for seven columns and 8 for the other two, so
            // in the nine-column layout GREM gets none.
            QVariantList v = {setFact,
                              QString::fromLatin1(r[0]),
                              QString::fromLatin1(r[1]),
                              QStringLiteral("d"),
                              QStringLiteral("s"),
                              QStringLiteral("1")};
            if (fchil)
                v << QString::fromLatin1(r[2]);
            v << QString::fromLatin1(r[3]);
            ASSERT_TRUE(cat->Insert(QStringLiteral("SETS"), v));
        }
        ASSERT_TRUE(cat->Open());
        MessageBoxRecorder boxes;

        TPartSetTable sets;
        ASSERT_EQ(sets.Open(0, 1, 0), 1);
        EXPECT_EQ(sets.SchemaVariant(), columns == 7 ? 0 : columns == 8 ? 1 : 2);
        sets.SetSearchKey2(QStringLiteral("F1"), QStringLiteral("S"));
        QStringList members;
        for (int ok = sets.recfirst(); ok; ok = sets.recnext()) {
            sets.ReadRecord();
            members << sets.ItemSet() + QLatin1Char(' ') + sets.Fchil() + QLatin1Char('/') + sets.PcsLink();
        }
        // Without FCHIL the class still reports a member manufacturer, that of the set itself, so
        // the row at 02 reads as F1/M2 there.
        const QString m2 = fchil ? QStringLiteral("F2/M2") : QStringLiteral("F1/M2");
        EXPECT_EQ(members, (QStringList{QStringLiteral("01 F1/M"), QStringLiteral("02 ") + m2,
                                        QStringLiteral("05 F1/X")}));
        // A single digit is a two-digit position.
        ASSERT_EQ(sets.dbseek(QStringLiteral("5"), 0, 99), 1);
        sets.ReadRecord();
        EXPECT_EQ(sets.PcsLink(), QStringLiteral("X"));
        // Position 05 follows, so the 0 shows that this seek does not settle for the next row when
        // 03 is absent.
        EXPECT_EQ(sets.dbseek(QStringLiteral("3"), 0, 99), 0);

        // From S through its member at 02 to that set's member at 01.
        const QString start = QStringLiteral("F1\tS");
        // The start is manufacturer, tab, set. Step @02 reads S at 02 and gives M2, step @01 reads
        // set M2 at 01 and gives Q. With FCHIL the second step must change to manufacturer F2, as
        // M2 is stored under F2 there; without it, F1 holds both sets.
        EXPECT_EQ(sets.FindSetLink(start, QStringLiteral("@02@01")), 1);
        sets.ReadRecord();
        EXPECT_EQ(sets.PcsLink(), QStringLiteral("Q"));
        // Following a path gives up the search key set above. A caller that wants to go on walking
        // S has to set it again.
        EXPECT_TRUE(sets.SearchKey().isEmpty());
        // The first step succeeds and the second fails, as M2 has no position 07: a path that
        // resolves in part counts as not found. An empty path finds nothing either.
        EXPECT_EQ(sets.FindSetLink(start, QStringLiteral("@02@07")), 0);
        EXPECT_EQ(sets.FindSetLink(start, QString()), 0);

        // The parts list resolves a set line's member from the same row.
        for (auto [position, wanted] :
             {std::pair{"02", m2}, {"5", QStringLiteral("F1/X")}, {"03", QString()}}) {
            QString member;
            EXPECT_EQ(ResolveSetMember(QStringLiteral("F1"), QStringLiteral("S"),
                                       QString::fromLatin1(position), member),
                      !wanted.isEmpty())
                << position;
            // The resolved member comes back as manufacturer, tab, part, the form that FindSetLink
            // takes as its start, while wanted is written with a slash.
            EXPECT_EQ(member, QString(wanted).replace(QLatin1Char('/'), QLatin1Char('\t'))) << position;
        }

        // The sets holding M2: under its own manufacturer F2 (another manufacturer's set T among them)
        // where members name theirs; without FCHIL the search compares the set's manufacturer.
        TPartSetTable holders;
        ASSERT_EQ(holders.Open(0, 1, 1), 1);
        holders.SetSearchKey2(fchil ? QStringLiteral("F2") : QStringLiteral("F1"), QStringLiteral("M2"));
        QStringList found;
        for (int ok = holders.recfirst(); ok; ok = holders.recnext()) {
            holders.ReadRecord();
            found << holders.FactNo() + QLatin1Char('/') + holders.PartNo();
        }
        // Sorting limits the check to which sets are found, not the order they come in. Set M2 is
        // absent because its one member is Q.
        found.sort();
        const QStringList holdersWanted = fchil ? QStringList{QStringLiteral("F1/S"), QStringLiteral("F2/T")}
                                                : QStringList{QStringLiteral("F1/S"), QStringLiteral("F1/T")};
        EXPECT_EQ(found, holdersWanted);
        EXPECT_TRUE(boxes.texts().isEmpty());
        cat.reset();
    }
}

TEST_P(References, UserFieldFilterAndRoles) {
    T1_PREPARE();
    // PRICE, COST, MODIFIED, WEIGHT, SUPPLIER, BIN
    const char *rows[][5] = {{"A", "12", "x", "x", "W1"},
                             {"B", "13", "x", "x", "X"},
                             {"C", "2", "x", "x", "W2"},
                             {"D", "3", "x", "x", "Y"},
                             {"E", "14", "x", "x", "W3"}};
    // The last text lands in the fourth user field, WEIGHT, since two key values come first. For A
    // that gives PRICE 12 and WEIGHT W1.
    for (auto &r : rows)
        ASSERT_TRUE(
            cat->Insert(QStringLiteral("SPECIAL"),
                        {QStringLiteral("F"), QString::fromLatin1(r[0]), QString::fromLatin1(r[1]),
                         QString::fromLatin1(r[2]), QString::fromLatin1(r[3]), QString::fromLatin1(r[4])}));
    ASSERT_TRUE(cat->Open());
    // The roles are shared state that outlives a table object. Clearing them first means the
    // indexes checked below must come from this Open.
    UserColumnRoles.Clear();
    TUserFieldTable t;
    ASSERT_EQ(t.Open(0, 1, 0), 1);
    // Fields are counted without the two key columns, so field 0 is PRICE, and filterTexts uses
    // the same numbering.
    EXPECT_EQ(t.FieldCount(), 6);
    EXPECT_TRUE(UserColumnRoles.price.present);
    EXPECT_EQ(UserColumnRoles.price.index, 0);
    EXPECT_EQ(UserColumnRoles.cost.index, 1);
    EXPECT_EQ(UserColumnRoles.modified.index, 2);

    // Collects the second column, the part letter, of the rows met in one direction. The table is
    // captured by reference, so filter changes between calls take effect.
    auto walk = [&](bool forward) {
        QStringList seen;
        for (int ok = forward ? t.recfirst() : t.reclast(); ok; ok = forward ? t.recnext() : t.recprev()) {
            t.ReadRecord();
            seen << t.Text(2);
        }
        return seen;
    };
    EXPECT_EQ(walk(true).size(), 5); // no filter
    // Two texts are set, 1 on PRICE and W on WEIGHT. C passes forward by W2 although its price is
    // 2, B passes by 13 although its weight is X, and D with 3 and Y matches neither.
    t.filterMode = 0;
    t.filterTexts[0] = QStringLiteral("1");
    t.filterTexts[3] = QStringLiteral("W");
    // Forward a row passes on any filled text, backward only on all of them.
    EXPECT_EQ(walk(true), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                                       QStringLiteral("E")}));
    // Backward needs both texts, which leaves E with 14 and W3, and A with 12 and W1.
    EXPECT_EQ(walk(false), (QStringList{QStringLiteral("E"), QStringLiteral("A")}));
    t.filterMode = 1;
    t.filterTexts = {};
    t.filterTexts[3] = QStringLiteral("w1"); // whole field, case counts
    EXPECT_EQ(walk(true), QStringList());
    EXPECT_TRUE(t.AtEnd());
    t.filterTexts[3] = QStringLiteral("W1");
    EXPECT_EQ(walk(true), QStringList{QStringLiteral("A")});
    // Mode 2 finds the text away from the start of the field: 3 matches W3. The price 3 of D and
    // 13 of B do not count, as no text is set for PRICE.
    t.filterMode = 2;
    t.filterTexts[3] = QStringLiteral("3");
    EXPECT_EQ(walk(true), QStringList{QStringLiteral("E")});
    t.filterTexts = {};
    EXPECT_EQ(walk(true), QStringList()); // nothing filled: no row forward
    EXPECT_EQ(walk(false).size(), 5);     // and every row backward
}

TEST_P(References, ManufacturerUserTableNames) {
    T1_PREPARE();
    ASSERT_TRUE(cat->Create(UserFieldTable(QStringLiteral("ACMESPEC"),
                                           {{QStringLiteral("COLOUR"), ColumnType::Text, 10, false}})));
    ASSERT_TRUE(cat->Insert(QStringLiteral("ACMESPEC"),
                            {QStringLiteral("ACME"), QStringLiteral("1"), QStringLiteral("red")}));
    ASSERT_TRUE(cat->Open());
    TUserFieldTable t;
    // A quote, a space, a semicolon and an empty name are each refused with false, and a refusal
    // leaves the table name as it was, SPECIAL.
    for (const char *bad : {"AC'ME", "A B", "X;DROP", ""})
        EXPECT_FALSE(t.SetManufacturerTable(QString::fromLatin1(bad))) << bad;
    EXPECT_EQ(t.TableName(), QStringLiteral("SPECIAL"));
    // The name is changed before Open, so the fields counted below are those of ACMESPEC: one,
    // where SPECIAL has six.
    ASSERT_TRUE(t.SetManufacturerTable(QStringLiteral("ACME")));
    ASSERT_EQ(t.Open(0, 1, 0), 1);
    ASSERT_EQ(t.recfirst(), 1);
    t.ReadRecord();
    EXPECT_EQ(t.FieldCount(), 1);
    EXPECT_EQ(t.Field(0), QStringLiteral("red"));
}

TEST_P(References, ManualLinksWithAndWithoutApplicability) {
    for (bool applicability : {false, true}) {
        SCOPED_TRACE(applicability);
        cat = std::make_unique<T1Catalogue>(GetParam());
        T1_PREPARE();
        if (!applicability) {
            TableDef t = *FindTable(CatalogueTables({}), QStringLiteral("SERV_LINK"));
            t.columns = t.columns.mid(0, 7);
            ASSERT_TRUE(cat->Drop(QStringLiteral("SERV_LINK")));
            ASSERT_TRUE(cat->Create(t));
        }
        // Items 1 and 3 point to manual SM1, items 2 and 4 to SM0, by item % 2. Item 3 gets the
        // serials 1003 to 2003, which the applicability checks below rely on.
        for (int item = 1; item <= 4; ++item) {
            QVariantList row = {QStringLiteral("F"),
                                QStringLiteral("A"),
                                QString::number(item),
                                QString(),
                                QStringLiteral("F"),
                                QStringLiteral("SM%1").arg(item % 2),
                                QStringLiteral("T%1").arg(item)};
            if (applicability)
                row << QStringLiteral("100%1").arg(item) << QStringLiteral("200%1").arg(item)
                    << QStringLiteral("M1,M2");
            ASSERT_TRUE(cat->Insert(QStringLiteral("SERV_LINK"), row));
        }
        // A row of another assembly that shares manual SM1: the walk over A must leave it out, the
        // one over the manual must include it.
        ASSERT_TRUE(cat->Insert(QStringLiteral("SERV_LINK"),
                                {QStringLiteral("F"), QStringLiteral("B"), QStringLiteral("1"), QString(),
                                 QStringLiteral("F"), QStringLiteral("SM1"), QStringLiteral("X")}));
        ASSERT_TRUE(cat->Open());
        // The flag starts from the opposite value, so the check after Open can pass only if Open
        // has set it to suit the table's columns.
        ServLinkHasApplicability = !applicability;
        TServLinkTable links;
        ASSERT_EQ(links.Open(0, 1, 0), 1);
        EXPECT_EQ(ServLinkHasApplicability, applicability);
        links.SetSearchKey2(QStringLiteral("F"), QStringLiteral("A"));
        QStringList topics, orders;
        for (int ok = links.recfirst(); ok; ok = links.recnext()) {
            links.ReadRecord();
            links.CopyCurrentKey();
            topics << links.Topic();
            orders << links.CurrentOrderText();
        }
        // This has to be an assertion that ends the test, because orders is indexed by 1 and 2
        // below.
        ASSERT_EQ(topics, (QStringList{QStringLiteral("T1"), QStringLiteral("T2"), QStringLiteral("T3"),
                                       QStringLiteral("T4")}));
        // The step after a seek continues from the row sought.
        ASSERT_EQ(links.dbseek(orders[1], 1, 99), 1) << orders.join(QLatin1Char(';')).toStdString();
        links.ReadRecord();
        EXPECT_EQ(links.Topic(), QStringLiteral("T2"));
        ASSERT_EQ(links.recnext(), 1);
        links.ReadRecord();
        EXPECT_EQ(links.Topic(), QStringLiteral("T3"));
        ASSERT_EQ(links.recnext(), 1);
        links.ReadRecord();
        EXPECT_EQ(links.Topic(), QStringLiteral("T4"));
        EXPECT_EQ(links.recnext(), 0);

        QString from, to, model;
        // The list counts from 0, so this is item 3. The bounds are fetched right after the seek,
        // with no ReadRecord between.
        ASSERT_EQ(links.dbseek(orders[2], 0, 99), 1);
        links.GetApplicability(from, to, model);
        EXPECT_EQ(from, applicability ? QStringLiteral("1003") : QString());
        EXPECT_EQ(to, applicability ? QStringLiteral("2003") : QString());
        EXPECT_EQ(model, applicability ? QStringLiteral("M1,M2") : QString());
        // 1500 lies between 1003 and 2003, so the link applies. 0999 lies below the range and is
        // refused, but with empty bounds, as in the short layout, the same serial passes.
        links.filter.serial = QStringLiteral("1500");
        EXPECT_TRUE(links.IsFilterActive());
        EXPECT_EQ(links.TestApplicability(from, to, model), 1);
        links.filter.serial = QStringLiteral("0999");
        EXPECT_EQ(links.TestApplicability(from, to, model), applicability ? 0 : 1);

        // Every link of a manual, from the manual's side.
        TServLinkTable byManual;
        ASSERT_EQ(byManual.Open(0, 1, 1), 1);
        byManual.SetSearchKey2(QStringLiteral("F"), QStringLiteral("SM1"));
        QStringList manual;
        for (int ok = byManual.recfirst(); ok; ok = byManual.recnext()) {
            byManual.ReadRecord();
            manual << byManual.AssyNo() + byManual.ItemNo();
        }
        manual.sort();
        EXPECT_EQ(manual, (QStringList{QStringLiteral("A1"), QStringLiteral("A3"), QStringLiteral("B1")}));
        cat.reset();
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, References, ::testing::Values(T1Backend::Sqlite, T1Backend::Postgres),
                         T1Name);

} // namespace
