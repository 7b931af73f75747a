// The relation lists on a made catalogue, on both back ends: where-used rows with nested kits, top
// levels summed over two paths and followed through revisions, the cycle message, children, cross
// references, set members, recommended parts and manual links; the item display rules; and the
// dialog's widths, choices and empty-list protocol.
#include "dialogs/relation_list_dlg.h"
#include "dialogs/relation_list_rows.h"
#include "dialogs/relation_list_services.h"

#include "tests/dialogs/relation_doubles.h"
#include "tests/dialogs/relation_list_fixture.h"
#include "tests/support/dialog_doubles.h"
#include "tests/support/modal_driver.h"
#include "tests/support/test_app.h"

#include "platform/profile.h"
#include "util/widgets/control_id.h"
#include "util/widgets/grid.h"

#include "data/catalogue.h"
#include "data/catalogue_rows.h"
#include "data/dao_engine.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <string_view>

#include <map>

using support::Backend;

namespace {

// P4 twice in a row under A5, which has no assembly row, A5 under the top level T2, and the empty
// part number (no manufacturer, no number) in T2 too.
QStringList WalkRows() {
    QStringList rows{
        "INSERT INTO SSE (FACTNO, ASSY_NO, DESCR, SPEC, INTERNO, ISPROD, HIDEASSY, HASSER) VALUES "
        "('TS', 'T2', 'TD003', '', 'I-T2', 'T', 'F', 'F')"};
    const char *lines[][6] = {{"A5", "    1", "TS", "P4", "2"},
                              {"A5", "    2", "TS", "P4", "7"},
                              {"T2", "    1", "TS", "A5", "3"},
                              {"T2", "    2", "", "", "4"}};
    for (const auto &l : lines)
        rows << QStringLiteral("INSERT INTO PCSSSE (FACTNO, ASSY_NO, DPAGE, ITEM_NO, POS_NO, POS2, SN_NO, "
                               "FACTNOCHIL, PCS_NO, SN_NO_CHIL, QTY, ITEM_SET, HIDEREF, NOTINTREE, HASOPT) "
                               "VALUES ('TS', '%1', '01', '%2', '', '', '', '%3', '%4', '', '%5', '', 'F', "
                               "'F', 'F')")
                    .arg(l[0], l[1], l[2], l[3], l[4]);
    return rows;
}

// PW in 2,600 assemblies W<i> (quantity 1 + i % 3, a fifth of them for the child's revision X), each W<i>
// twice in the top level TW<i % 7>: enough lines for the walk to read one item's lines in ranges and a
// level's items on several connections.
constexpr int kWide = 2600;
QStringList WideRows() {
    const QString numbers =
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ")
            .arg(kWide);
    const QString columns = QStringLiteral("INSERT INTO PCSSSE (FACTNO, ASSY_NO, DPAGE, ITEM_NO, POS_NO, "
                                           "POS2, SN_NO, FACTNOCHIL, PCS_NO, SN_NO_CHIL, "
                                           "QTY, ITEM_SET, HIDEREF, NOTINTREE, HASOPT) ");
    return {"INSERT INTO SSE (FACTNO, ASSY_NO, DESCR, SPEC, INTERNO, ISPROD, HIDEASSY, HASSER) WITH "
            "RECURSIVE n(i) AS "
            "(SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 6) SELECT 'TS', 'TW' || i, 'TD003', '', '', "
            "'T', 'F', "
            "'F' FROM n",
            columns + numbers +
                "SELECT 'TS', 'W' || i, '01', '    1', '', '', '', 'TS', 'PW', CASE WHEN i % 5 = 0 THEN 'X' "
                "ELSE '' "
                "END, CAST(1 + i % 3 AS VARCHAR(8)), '', 'F', 'F', 'F' FROM n",
            columns + numbers +
                "SELECT 'TS', 'TW' || (i % 7), '01', CAST(i AS VARCHAR(5)), '', '', '', 'TS', 'W' || i, '', "
                "'2', '', "
                "'F', 'F', 'F' FROM n"};
}

// PO on two lines with applicability: in A1 with its row on the line's page, in A2 with its row on
// another page only.
QStringList ApplicabilityRows() {
    QStringList rows{
        "INSERT INTO PCS (FACTNO, PCS_NO, DESCR, SPEC, INTERNO, ISSET, ISASSY, HIDEPARTNO, TYPE, "
        "MTYPE, VARIOUS) VALUES ('TS', 'PO', 'TD001', '', '', '', 'F', 'F', '', '', '')"};
    const char *lines[][6] = {{"A1", "    7", "01", "F100", "F199", "MX"},
                              {"A2", "    8", "02", "G1", "G9", "MY"}};
    for (const auto &l : lines) {
        rows << QStringLiteral(
                    "INSERT INTO PCSSSE (FACTNO, ASSY_NO, DPAGE, ITEM_NO, POS_NO, POS2, SN_NO, "
                    "FACTNOCHIL, PCS_NO, SN_NO_CHIL, QTY, ITEM_SET, HIDEREF, NOTINTREE, HASOPT) "
                    "VALUES ('TS', '%1', '01', '%2', '', '', '', 'TS', 'PO', '', '1', '', 'F', 'F', "
                    "'T')")
                    .arg(l[0], l[1]);
        rows << QStringLiteral(
                    "INSERT INTO ASSYPARTSN (FACTNO, ASSY_NO, DPAGE, ITEM_NO, POS_NO, POS2, SN_NO, "
                    "FROM_SN, TO_SN, MODEL) VALUES ('TS', '%1', '%2', '%3', '', '', '', '%4', '%5', "
                    "'%6')")
                    .arg(l[0], l[2], l[1], l[3], l[4], l[5]);
    }
    return rows;
}

// PK on a set's line before its own line: the list leaves out the one and shows the other.
QStringList SetLineFirstRows() {
    QStringList rows;
    const char *lines[][2] = {{"A1", "S9"}, {"A2", ""}};
    for (const auto &l : lines)
        rows << QStringLiteral(
                    "INSERT INTO PCSSSE (FACTNO, ASSY_NO, DPAGE, ITEM_NO, POS_NO, POS2, SN_NO, "
                    "FACTNOCHIL, PCS_NO, SN_NO_CHIL, QTY, ITEM_SET, HIDEREF, NOTINTREE, HASOPT) "
                    "VALUES ('TS', '%1', '01', '    9', '', '', '', 'TS', 'PK', '', '1', '%2', 'F', "
                    "'F', 'F')")
                    .arg(l[0], l[1]);
    return rows;
}

// PU where its parents' keys and positions are met more than once and in more than one form: twice on
// A1, on A1 for the revision R1, with positions on A2, in an assembly whose number is not ASCII, on a
// set's line, and on lines whose positions are not ASCII.
QStringList ParentKeyRows() {
    QStringList rows;
    const char *lines[][6] = {{"A1", "    4", "", "", "", ""},   {"A1", "    5", "", "", "", ""},
                              {"A1", "    6", "", "", "R1", ""}, {"A2", "    2", "1", "", "", ""},
                              {"A2", "    3", "", "B", "", ""},  {"\u00c42", "    1", "", "", "", ""},
                              {"A3", "    8", "", "", "", "S1"}, {"A4", "\u00b01", "\u00e9", "", "", ""}};
    for (const auto &l : lines)
        rows << QStringLiteral("INSERT INTO PCSSSE (FACTNO, ASSY_NO, DPAGE, ITEM_NO, POS_NO, POS2, SN_NO, "
                               "FACTNOCHIL, PCS_NO, SN_NO_CHIL, QTY, ITEM_SET, HIDEREF, NOTINTREE, HASOPT) "
                               "VALUES ('TS', '%1', '01', '%2', '%3', '%4', '%5', 'TS', 'PU', '', '1', '%6', "
                               "'F', 'F', 'F')")
                    .arg(QString::fromUtf8(l[0]), QString::fromUtf8(l[1]), QString::fromUtf8(l[2]), l[3],
                         l[4], l[5]);
    return rows;
}

struct RelationListsCatalogue {
    static constexpr const char *kTag = "relation_list_test";
    static QStringList Rows(Backend) {
        return relation_fixture::Rows() + WalkRows() + WideRows() + ApplicabilityRows() + SetLineFirstRows() +
               ParentKeyRows();
    }
};

// The statements SQLite prepares on the catalogue's connection that read the applicability table alone.
class ApplicabilitySeeks {
public:
    ApplicabilitySeeks() {
        if (CDaoDatabase *db = CatalogueSession.IsSql ? nullptr : DbHandle(0))
            m_db = db->Handle();
        if (m_db)
            sqlite3_trace_v2(m_db, SQLITE_TRACE_STMT, &ApplicabilitySeeks::Traced, this);
    }
    ~ApplicabilitySeeks() {
        if (m_db)
            sqlite3_trace_v2(m_db, 0, nullptr, nullptr);
    }
    bool Counted() const { return m_db != nullptr; }
    int count = 0;

private:
    static int Traced(unsigned, void *self, void *stmt, void *) {
        const char *sql = sqlite3_sql(static_cast<sqlite3_stmt *>(stmt));
        if (sql && std::string_view(sql).find("FROM ASSYPARTSN WHERE") != std::string_view::npos)
            ++static_cast<ApplicabilitySeeks *>(self)->count;
        return 0;
    }
    sqlite3 *m_db = nullptr;
};

class RelationLists : public relation_fixture::BothBackends<RelationListsCatalogue> {
protected:
    static QStringList Keys(const RelationFill &f) {
        QStringList keys;
        for (const RelationRow &r : f.rows)
            keys << r.key;
        return keys;
    }

    RelationDoubles doubles;
};

TEST_P(RelationLists, ParentsListDirectUsesThenNestedKits) {
    const RelationFill direct = FillRelationList(0, QStringLiteral("TS\tP1"));
    ASSERT_EQ(direct.rows.size(), 2u);
    EXPECT_EQ(direct.rows[0].key, QStringLiteral("TS\tA1\t\t3"));
    EXPECT_EQ(direct.rows[0].cells, (QStringList{"TS", "A1", "I-A1", "3", "2", "Gear box"}));
    EXPECT_EQ(direct.rows[1].cells.value(5), QStringLiteral("Top machine S2"));

    const RelationFill kits = FillRelationList(0, QStringLiteral("TS\tM1"));
    ASSERT_EQ(kits.rows.size(), 4u);
    EXPECT_TRUE(kits.rows[0].key.isEmpty());
    EXPECT_EQ(kits.rows[0].cells.value(1), QStringLiteral("KITS or SETS"));
    EXPECT_EQ(kits.rows[1].key, QStringLiteral("TS\tK1\t\t"));
    EXPECT_EQ(kits.rows[1].cells.value(3), QStringLiteral("S1"));
    EXPECT_EQ(kits.rows[1].cells.value(4), QStringLiteral("2"));
    // Each kit level adds its code, the outermost set's first.
    EXPECT_EQ(kits.rows[2].key, QStringLiteral("TS\tA3\t\t1@S1"));
    EXPECT_EQ(kits.rows[2].cells.value(3), QStringLiteral("1_S1"));
    EXPECT_EQ(kits.rows[3].key, QStringLiteral("TS\tA4\t\t1@S2@S1"));
    EXPECT_EQ(kits.rows[3].cells.value(3), QStringLiteral("1_S2_S1"));

    EXPECT_TRUE(FillRelationList(0, QStringLiteral("TS\tT1")).rows.empty());
}

// A line's applicability comes with the where-used lines; only a row kept on another page than the
// line's is sought on its own (a seek per line was a server round trip each on a busy part).
TEST_P(RelationLists, ParentsListReadsTheLinesApplicabilityWithThem) {
    ApplicabilitySeeks seeks;
    const RelationFill f = FillRelationList(0, QStringLiteral("TS\tPO"));
    ASSERT_EQ(Keys(f), (QStringList{"TS\tA1\t\t7", "TS\tA2\t\t8"}));
    for (const auto &[row, words] :
         {std::pair{0, QStringList{"F100", "F199", "MX"}}, std::pair{1, QStringList{"G1", "G9", "MY"}}})
        for (const QString &w : words)
            EXPECT_TRUE(f.rows[size_t(row)].cells.value(5).contains(w))
                << f.rows[size_t(row)].cells.value(5).toStdString();
    if (seeks.Counted()) {
        EXPECT_EQ(seeks.count, 1);
    }
}

// Where reads an item's lines once and hands them to the parents list: for every item used anywhere, the
// list shows from them the rows and texts it shows reading the lines itself (applicability, revisions,
// kits, assemblies without their rows).
TEST_P(RelationLists, ParentsListFromTheLinesWhereReadIsTheListItReads) {
    const CatalogueRows used = QueryCatalogue(
        QStringLiteral("SELECT DISTINCT FACTNOCHIL, PCS_NO FROM %1PCSSSE ORDER BY FACTNOCHIL, PCS_NO")
            .arg(CatalogueSession.SchemaPrefix),
        {});
    ASSERT_GT(used.rows.size(), 5u);
    for (const QVariantList &item : used.rows) {
        const QString fact = item.value(0).toString().trimmed(), number = item.value(1).toString().trimmed();
        const ParentLines lines = ReadParentLines(fact, number);
        const QString key = fact + QLatin1Char('\t') + number;
        RelationFill own, handed;
        int ownSeeks = 0, handedSeeks = 0;
        {
            ApplicabilitySeeks seeks;
            own = FillRelationList(0, key);
            ownSeeks = seeks.count;
        }
        {
            ApplicabilitySeeks seeks;
            handed = FillRelationList(0, key, 0, nullptr, &lines);
            handedSeeks = seeks.count;
        }
        // The lines kept their applicability: nothing more is sought for them.
        EXPECT_EQ(handedSeeks, ownSeeks) << key.toStdString();
        ASSERT_EQ(Keys(handed), Keys(own)) << key.toStdString();
        for (size_t i = 0; i < own.rows.size(); ++i)
            EXPECT_EQ(handed.rows[i].cells, own.rows[i].cells) << key.toStdString() << " row " << i;
    }
}

// Where's parents of an item are the distinct trimmed keys of its lines outside sets, in the order of
// the lines' stored bytes, each with the position of its first line: for every item used anywhere.
TEST_P(RelationLists, WhereListsEachParentOnceWithItsFirstPosition) {
    const CatalogueRows used = QueryCatalogue(
        QStringLiteral("SELECT DISTINCT FACTNOCHIL, PCS_NO FROM %1PCSSSE ORDER BY FACTNOCHIL, PCS_NO")
            .arg(CatalogueSession.SchemaPrefix),
        {});
    ASSERT_GT(used.rows.size(), 5u);
    bool metPu = false;
    for (const QVariantList &item : used.rows) {
        const QString fact = item.value(0).toString().trimmed(), number = item.value(1).toString().trimmed();
        const ParentLines lines = ReadParentLines(fact, number);
        QStringList listed;
        ForEachParentOf(lines, [&](const QString &parent, const QString &position) {
            listed << parent + QLatin1Char('|') + position;
        });
        // The same from the lines' texts.
        const StoredRows &r = lines.lines;
        std::vector<size_t> order;
        for (size_t i = 0; i < r.Size(); ++i)
            if (CatalogueCells(r, i).Text(7).trimmed().isEmpty())
                order.push_back(i);
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            for (int c : {0, 1, 2, 17, 3, 4, 5}) {
                const QByteArray x = r.Cell(a, c).toByteArray(), y = r.Cell(b, c).toByteArray();
                if (x != y)
                    return x < y;
            }
            return false;
        });
        QStringList expected, keys;
        for (size_t i : order) {
            const CatalogueCells l(r, i);
            const QString key = l.Text(0).trimmed() + QLatin1Char('\t') + l.Text(1).trimmed() +
                                QLatin1Char('\t') + l.Text(2).trimmed();
            if (keys.contains(key))
                continue;
            keys << key;
            expected << key + QLatin1Char('|') +
                            LinePositionText(l.Text(3).trimmed(), l.Text(4).trimmed(), l.Text(5).trimmed());
        }
        EXPECT_EQ(listed, expected) << fact.toStdString() << " " << number.toStdString();
        if (number == QLatin1String("PU")) {
            metPu = true;
            EXPECT_EQ(listed.size(), 5) << listed.join(QLatin1Char(',')).toStdString();
        }
    }
    EXPECT_TRUE(metPu);
}

// The statements SQLite runs on the catalogue's connection, any of them.
class StatementsRun {
public:
    StatementsRun() {
        if (CDaoDatabase *db = CatalogueSession.IsSql ? nullptr : DbHandle(0))
            m_db = db->Handle();
        if (m_db)
            sqlite3_trace_v2(m_db, SQLITE_TRACE_STMT, &StatementsRun::Traced, this);
    }
    ~StatementsRun() {
        if (m_db)
            sqlite3_trace_v2(m_db, 0, nullptr, nullptr);
    }
    bool Counted() const { return m_db != nullptr; }
    QStringList texts;

private:
    static int Traced(unsigned, void *self, void *stmt, void *) {
        const char *sql = sqlite3_sql(static_cast<sqlite3_stmt *>(stmt));
        static_cast<StatementsRun *>(self)->texts << QString::fromUtf8(sql ? sql : "");
        return 0;
    }
    sqlite3 *m_db = nullptr;
};

// The list's rows made as the grid reads them are the rows made at once: for every item used anywhere
// (dictionary words, revisions, applicability on the line's page and on another, kits, set lines left
// out), with the lines handed over by Where or read by the list, read in any order after the fill and
// after the handed lines are gone, reading nothing more of the catalogue.
TEST_P(RelationLists, ParentsRowsMadeWhenReadAreTheRowsMadeAtOnce) {
    const CatalogueRows used = QueryCatalogue(
        QStringLiteral("SELECT DISTINCT FACTNOCHIL, PCS_NO FROM %1PCSSSE ORDER BY FACTNOCHIL, PCS_NO")
            .arg(CatalogueSession.SchemaPrefix),
        {});
    ASSERT_GT(used.rows.size(), 5u);
    for (const bool handed : {true, false}) {
        for (const QVariantList &item : used.rows) {
            const QString fact = item.value(0).toString().trimmed(),
                          number = item.value(1).toString().trimmed();
            const QString key = fact + QLatin1Char('\t') + number;
            const std::string what = key.toStdString() + (handed ? " (lines handed)" : " (lines read)");
            const RelationFill atOnce = FillRelationList(0, key);
            RelationFill whenRead;
            {
                const ParentLines lines = ReadParentLines(fact, number);
                whenRead =
                    FillRelationList(0, key, 0, nullptr, handed ? &lines : nullptr, RowsMade::WhenRead);
            }
            ASSERT_EQ(whenRead.Size(), atOnce.rows.size()) << what;
            StatementsRun statements;
            for (size_t i = whenRead.Size(); i-- > 0;) {
                EXPECT_EQ(whenRead.Row(i).key, atOnce.rows[i].key) << what << " row " << i;
                EXPECT_EQ(whenRead.Row(i).cells, atOnce.rows[i].cells) << what << " row " << i;
            }
            EXPECT_TRUE(statements.texts.isEmpty())
                << what << ": " << statements.texts.join(" | ").toStdString();
        }
    }
}

// The open list reads its rows only through the grid: its row count, a sort on two columns, a print
// and Ctrl+End with Select give what the rows made at once give (PW: 2,600 parents).
TEST_P(RelationLists, ParentsListSortedPrintedAndChosenAsItsRowsMadeAtOnce) {
    const QString item = QStringLiteral("TS\tPW");
    const RelationFill atOnce = FillRelationList(0, item);
    ASSERT_EQ(atOnce.rows.size(), size_t(kWide));
    // Part number descending, then the item column.
    const GridSortKey keys[] = {{3, 2}, {5, 1}};
    std::vector<size_t> order(atOnce.rows.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    const auto text = [&](size_t row, int col) {
        return col == 1 ? atOnce.rows[row].key : atOnce.rows[row].cells.value(col - 2);
    };
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        for (const GridSortKey &k : keys) {
            const int cmp =
                GridSortValue::Compare(GridSortValue(text(a, k.col)), GridSortValue(text(b, k.col)));
            if (cmp != 0)
                return k.order == 2 ? cmp > 0 : cmp < 0;
        }
        return false;
    });
    QString result;
    TRelationListDlg dlg(nullptr, 0, &result);
    dlg.SetItemKey(item);
    support::WhenModalDialog<TRelationListDlg>([&](TRelationListDlg *d) {
        ASSERT_NE(d, nullptr);
        TSpread *grid = d->Grid();
        ASSERT_EQ(grid->GetMaxRows(), kWide);
        grid->Sort(1, -1, keys, 2);
        for (size_t r = 0; r < order.size(); ++r)
            for (int col = 1; col <= 7; ++col)
                ASSERT_EQ(grid->GetData(col, int(r) + 1), text(order[r], col))
                    << "row " << r << " col " << col;
        QTemporaryDir dir;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("parents.pdf")));
        EXPECT_TRUE(grid->Print(&printer, d->windowTitle(), QMarginsF(0.25, 0.25, 0.25, 0.25)));
        QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
        QApplication::sendEvent(grid, &end);
        EXPECT_EQ(d->ActiveRow(), kWide);
        d->OnSelect();
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(result, text(order.back(), 1));
}

TEST_P(RelationLists, TopLevelsSumQuantitiesOverPathsAndFollowRevisions) {
    const RelationFill summed = FillRelationList(1, QStringLiteral("TS\tP1"));
    ASSERT_EQ(Keys(summed), (QStringList{"TS\tA2\t", "TS\tT1\t"}));
    // A2 directly (3) and through A1 (2 x 1); T1 through A1 (2 x 5).
    EXPECT_EQ(summed.rows[0].cells.value(3), QStringLiteral("5"));
    EXPECT_EQ(summed.rows[1].cells.value(3), QStringLiteral("10"));
    EXPECT_EQ(summed.rows[1].cells.value(2), QStringLiteral("I-T1"));
    EXPECT_FALSE(summed.cycle);

    const RelationFill revisions = FillRelationList(1, QStringLiteral("TS\tP2"));
    ASSERT_EQ(Keys(revisions), (QStringList{"TS\tR3\tR001", "TS\tR3\tR002", "TS\tR3\tR003"}));
    EXPECT_EQ(revisions.rows[1].cells.value(4), QStringLiteral("Top machine Rev two"));
    EXPECT_TRUE(boxes.texts().isEmpty());
}

// M2 is a member of the set P1: the walk reads the structure above P1, then again above each of P1's
// parents; A1, used twice above, still counts once.
TEST_P(RelationLists, TopLevelsOfASetMemberCountEachLineOnce) {
    const RelationFill f = FillRelationList(1, QStringLiteral("TS\tM2"));
    ASSERT_EQ(Keys(f), (QStringList{"TS\tA2\t", "TS\tT1\t"}));
    EXPECT_EQ(f.rows[0].cells.value(3), QStringLiteral("1"));
    EXPECT_EQ(f.rows[1].cells.value(3), QStringLiteral("5"));
    EXPECT_FALSE(f.cycle);
}

// A line naming the same parent as the line before counts once; an assembly without its row is walked
// through; the empty part number is walked like any key.
TEST_P(RelationLists, TopLevelWalkSkipsARepeatedParentAndPassesAssembliesWithoutRows) {
    const RelationFill f = FillRelationList(1, QStringLiteral("TS\tP4"));
    ASSERT_EQ(Keys(f), (QStringList{"TS\tT2\t"}));
    EXPECT_EQ(f.rows[0].cells, (QStringList{"TS", "T2", "I-T2", "6", "Top machine"}));
    EXPECT_EQ(WalkTopLevelsOf(QStringLiteral("TS\tP4")).linesRead, 3);

    const RelationFill empty = FillRelationList(1, QStringLiteral("\t"));
    EXPECT_FALSE(empty.cycle);
    const QStringList keys = Keys(empty);
    const qsizetype t2 = keys.indexOf(QStringLiteral("TS\tT2\t"));
    ASSERT_GE(t2, 0) << keys.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(empty.rows[size_t(t2)].cells.value(3), QStringLiteral("4"));
    EXPECT_TRUE(boxes.texts().isEmpty());
}

TEST_P(RelationLists, TopLevelWalkOfAWidelyUsedPartSumsEveryLine) {
    std::map<QString, qint64> want;
    for (int i = 1; i <= kWide; ++i)
        want[QStringLiteral("TS\tTW%1\t").arg(i % 7)] += (1 + i % 3) * 2;
    const TopLevelWalk walk = WalkTopLevelsOf(QStringLiteral("TS\tPW"));
    EXPECT_FALSE(walk.cycle);
    EXPECT_EQ(walk.linesRead, 2 * kWide);
    EXPECT_EQ(walk.quantities, want);
    const RelationFill f = FillRelationList(1, QStringLiteral("TS\tPW"));
    ASSERT_EQ(f.rows.size(), want.size());
    EXPECT_EQ(f.rows[3].cells,
              (QStringList{"TS", "TW3", "", QString::number(want["TS\tTW3\t"]), "Top machine"}));
    EXPECT_TRUE(boxes.texts().isEmpty());
}

TEST_P(RelationLists, CyclicStructureStopsTheTopLevelWalkWithItsMessage) {
    const RelationFill f = FillRelationList(1, QStringLiteral("TS\tP3"));
    EXPECT_TRUE(f.cycle);
    EXPECT_TRUE(f.rows.empty());
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_EQ(boxes.texts()[0],
              QStringLiteral("Problem reading tree structure\n\nProbably due to cyclic relation"));
}

TEST_P(RelationLists, OtherModesReadTheirTables) {
    const RelationFill children = FillRelationList(4, QStringLiteral("TS\tT1"));
    ASSERT_EQ(children.rows.size(), 1u);
    EXPECT_EQ(children.rows[0].key, QStringLiteral("TS\tA1\t"));
    EXPECT_EQ(children.rows[0].cells, (QStringList{"TS", "A1", "I-A1", "1", "Gear box"}));

    const RelationFill xref = FillRelationList(9, QStringLiteral("TS\tP1"));
    ASSERT_EQ(xref.rows.size(), 1u);
    EXPECT_EQ(xref.rows[0].key, QStringLiteral("QUEL\tQ1"));
    EXPECT_EQ(xref.rows[0].cells, (QStringList{"Replaced by", "QUEL", "Q1", "I-Q1", "Gear box QS", "newer"}));
    const RelationFill marks = FillRelationList(9, QStringLiteral("TS\tP1"), 1);
    EXPECT_EQ(marks.rows[0].cells.mid(1), xref.rows[0].cells);

    const RelationFill members = FillRelationList(11, QStringLiteral("TS\tK1"));
    ASSERT_EQ(members.rows.size(), 1u);
    EXPECT_EQ(members.rows[0].cells, (QStringList{"S1", "2", "Pump housing (M1)"}));

    const RelationFill recommended = FillRelationList(19, QStringLiteral("TS\tP1"));
    ASSERT_EQ(recommended.rows.size(), 1u);
    EXPECT_TRUE(recommended.rows[0].key.isEmpty());
    EXPECT_EQ(recommended.rows[0].cells, (QStringList{"1", "TS", "M1", "Pump housing MS", "4"}));

    // The assemblies of a manual, sorted by their keys.
    const RelationFill links = FillRelationList(17, QStringLiteral("TS\tMAN1"));
    EXPECT_EQ(Keys(links), (QStringList{"TS\tA1", "TS\tT1"}));
    const RelationFill manuals = FillRelationList(12, QStringLiteral("TS\tT1"));
    ASSERT_EQ(manuals.rows.size(), 1u);
    EXPECT_EQ(manuals.rows[0].cells, (QStringList{"MAN1", "Pump housing Vol 1"}));
}

TEST_P(RelationLists, MakersItemShowsItsLetter) {
    const RelationFill f = FillRelationList(0, QStringLiteral("QUEL\tQ1"));
    ASSERT_EQ(f.rows.size(), 1u);
    EXPECT_EQ(f.rows[0].cells.value(3), QStringLiteral("A-5"));
}

TEST_P(RelationLists, FoundManualsMakeTheTypedOneActive) {
    ManualSearchInput in;
    in.typed = QStringLiteral("man2");
    in.manufacturer = QStringLiteral("ts");
    in.manuals = {{"TS", "MAN1", "First", "", "", ""}, {"TS", "MAN2", "Second", "S", "", ""}};
    RelationFill f = FillRelationList(16, {}, 0, &in);
    ASSERT_EQ(f.rows.size(), 2u);
    EXPECT_EQ(f.activeRow, 2);
    EXPECT_EQ(f.rows[0].key, QStringLiteral("TS\tMAN1\tTS\tA1"));
    EXPECT_EQ(f.rows[1].key, QStringLiteral("TS\tMAN2\t\t"));
    EXPECT_EQ(f.rows[1].cells.value(2), QStringLiteral("Second S"));
    in.contains = QStringLiteral("SEC");
    f = FillRelationList(16, {}, 0, &in);
    ASSERT_EQ(f.rows.size(), 1u);
    // In tree mode a manual whose links the tree refuses is left out; one without links stays.
    doubles.view.tree = true;
    doubles.view.walkAnswer = 3;
    in.contains.clear();
    f = FillRelationList(16, {}, 0, &in);
    EXPECT_EQ(Keys(f), (QStringList{"TS\tMAN2\t\t"}));
}

TEST_P(RelationLists, DialogChoosesSavesWidthsAndSkipsEmptyLists) {
    // Mode 19: a click keeps the dialog open; Select returns manufacturer and part number.
    QString result = QStringLiteral("untouched");
    {
        TRelationListDlg dlg(nullptr, 19, &result);
        dlg.SetItemKey(QStringLiteral("TS\tP1"));
        support::WhenModalDialog<TRelationListDlg>([](TRelationListDlg *d) {
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->windowTitle(), QStringLiteral("Recommended Parts"));
            emit d->Grid()->Click(3, 1);
            EXPECT_TRUE(d->isVisible());
            d->Grid()->SetColWidthInPixels(3, 77);
            d->OnSelect();
        });
        EXPECT_EQ(dlg.DoModal(), IDOK);
    }
    EXPECT_EQ(result, QStringLiteral("TS\tM1"));
    EXPECT_EQ(ProfileGetInt(QStringLiteral("B19"), QStringLiteral("C02"), 0), 77);

    // An empty list ends at once and leaves the result alone.
    result = QStringLiteral("untouched");
    TRelationListDlg empty(nullptr, 0, &result);
    empty.SetItemKey(QStringLiteral("TS\tT1"));
    EXPECT_EQ(empty.DoModal(), IDOK);
    EXPECT_EQ(result, QStringLiteral("untouched"));

    // The marks variant keeps its widths apart and hides Select; Quit empties the result.
    ProfileWriteInt(QStringLiteral("B09"), QStringLiteral("C01"), 55);
    TRelationListDlg marks(nullptr, 9, &result);
    marks.SetItemKey(QStringLiteral("TS\tP1"));
    marks.SetMarks(true);
    EXPECT_EQ(marks.WidthSection(), QStringLiteral("B09R"));
    support::WhenModalDialog<TRelationListDlg>([](TRelationListDlg *d) {
        ASSERT_NE(d, nullptr);
        EXPECT_FALSE(FindControl<QPushButton>(d, TRelationListDlg::kSelectId)->isVisible());
        EXPECT_EQ(d->Grid()->GetColWidthInPixels(2), 20);
        EXPECT_EQ(d->Grid()->GetData(2, 1), QStringLiteral("2")); // not in a list
        d->OnQuit();
    });
    EXPECT_EQ(marks.DoModal(), IDOK);
    EXPECT_TRUE(result.isEmpty());
}

TEST_P(RelationLists, InternalColumnFollowsTheOption) {
    ProfileWriteInt(QStringLiteral("B00"), QStringLiteral("C03"), 0);
    for (const bool shown : {false, true}) {
        support::DialogProgramDoubles program;
        program.program.showInternal = shown;
        QString result;
        TRelationListDlg dlg(nullptr, 0, &result);
        dlg.SetItemKey(QStringLiteral("TS\tP1"));
        support::WhenModalDialog<TRelationListDlg>([this, shown](TRelationListDlg *d) {
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->Grid()->GetColWidthInPixels(4), shown ? 100 : 0);
            // View Selected of the parents list navigates and keeps the list open.
            doubles.view.navigated.clear();
            d->OnViewSelected();
            EXPECT_EQ(doubles.view.navigated, QStringList{QStringLiteral("TS\tA1\t\t3")});
            EXPECT_TRUE(d->isVisible());
            emit d->Grid()->Click(3, 2);
        });
        dlg.DoModal();
        EXPECT_EQ(result, QStringLiteral("TS\tA2\t\t1"));
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, RelationLists, support::BothBackends, support::BackendName);

struct ItemCase {
    const char *name, *item, *pos, *fact, *child;
    int language;
    const char *shown;
};

class ParentItem : public testing::TestWithParam<ItemCase> {};

TEST_P(ParentItem, ShowsTheItemByTheRules) {
    const ItemCase &c = GetParam();
    EXPECT_EQ(ParentItemText(QString::fromUtf8(c.item), QString::fromUtf8(c.pos), QString::fromUtf8(c.fact),
                             QString::fromUtf8(c.child), c.language),
              QString::fromUtf8(c.shown));
}

INSTANTIATE_TEST_SUITE_P(
    Rules, ParentItem,
    testing::Values(ItemCase{"plain", "   12", "", "TS", "TS", 0, "12"},
                    ItemCase{"position appended", "   12", "3", "TS", "TS", 0, "12-3"},
                    ItemCase{"other maker's Z item", "Z1", "", "TS", "TS", 0, "NS"},
                    ItemCase{"Z item of our child stays", "Z1", "", "TS", "QUEL", 0, "Z1"},
                    ItemCase{"maker's Z item", "Z1", "2", "QUEL", "QUEL", 0, "REF-2"},
                    ItemCase{"maker's Z item other language", "Z1", "", "QUEL", "QUEL", 1, "RÉF"},
                    ItemCase{"maker's zero-dash", "0-5", "", "QUEL", "QUEL", 0, "A-5"},
                    ItemCase{"maker's blank item with position", "    ", "4", "QUEL", "QUEL", 0, "A4"},
                    ItemCase{"maker's blank item, position out of range", "    ", "12", "QUEL", "QUEL", 0,
                             ""},
                    ItemCase{"zero-dash of another maker", "0-5", "", "TS", "TS", 0, "0-5"}),
    [](const testing::TestParamInfo<ItemCase> &i) { return "case" + std::to_string(i.index); });

TEST(KitTexts, SuffixAndItemSetCodes) {
    EXPECT_EQ(KitSuffixText(QStringLiteral("@S2@Z9@S1")), QStringLiteral("_S2_REF_S1"));
    EXPECT_EQ(KitItemSetText(QStringLiteral("Z1"), QStringLiteral("TS"), true, 0), QStringLiteral("NS"));
    EXPECT_EQ(KitItemSetText(QStringLiteral("Z1"), QStringLiteral("QUEL"), false, 2), QStringLiteral("RÉF"));
    EXPECT_EQ(KitItemSetText(QStringLiteral("Z1"), QStringLiteral("QUEL"), true, 0), QStringLiteral("Z1"));
    EXPECT_EQ(QuantityValue(QStringLiteral(" 12.5")), 12);
    EXPECT_EQ(LinePositionText(QStringLiteral("7"), QString(), QStringLiteral("B")), QStringLiteral("7||B"));
}

} // namespace
