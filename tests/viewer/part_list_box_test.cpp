// The lines of the "Selected parts" list from a small structure: hidden reference and hidden number, a
// text line, a sub-assembly, an item of two lines, a set line, a member reached through two sets, and a
// specification kept as a dictionary code.
#include "tests/dialogs/relation_list_fixture.h"
#include "tests/viewer/viewer_host_double.h"

#include "data/tables/assy_part_table.h"
#include "data/tables/part_set_table.h"
#include "viewer/part_list_box.h"

#include <gtest/gtest.h>

namespace {

using support::Backend;

QStringList Rows() {
    QStringList rows = relation_fixture::Rows();
    rows << "INSERT INTO PCS (FACTNO, PCS_NO, DESCR, SPEC, INTERNO, ISSET, ISASSY, HIDEPARTNO, TYPE, MTYPE, "
            "VARIOUS) VALUES ('TS', 'HP', 'TD001', 'HS', '', '', 'F', 'T', '', '', '')"
         << "INSERT INTO SSE (FACTNO, ASSY_NO, DESCR, SPEC, INTERNO, ISPROD, HIDEASSY, HASSER) VALUES "
            "('TS', 'H1', 'TD002', '', '', 'L', 'F', 'F')"
         // A specification that is a dictionary code, as the catalogue's own parts have.
         << "INSERT INTO PCS (FACTNO, PCS_NO, DESCR, SPEC, INTERNO, ISSET, ISASSY, HIDEPARTNO, TYPE, MTYPE, "
            "VARIOUS) VALUES ('TS', 'P7', 'TD001', 'TD002', '', '', 'F', 'F', '', '', '')";
    const char *lines[][8] = {
        // item, pos2, child, quantity, item set, hidden reference, sub-assembly
        {"    1", "", "P1", "2", "", "T", "F"},   {"    2", "", "HP", "1", "", "F", "F"},
        {"    3", "", "", "", "", "F", "F"},      {"    4", "", "A1", "1", "", "F", "T"},
        {"    5", "", "P2", "1", "", "F", "F"},   {"    5", "A", "P3", "3", "", "F", "F"},
        {"    6", "", "K2", "1", "S2", "F", "F"}, {"    7", "", "P7", "1", "", "F", "F"},
    };
    for (const auto &l : lines)
        rows << QStringLiteral("INSERT INTO PCSSSE (FACTNO, ASSY_NO, DPAGE, ITEM_NO, POS_NO, POS2, SN_NO, "
                               "FACTNOCHIL, PCS_NO, SN_NO_CHIL, QTY, ITEM_SET, HIDEREF, NOTINTREE, HASOPT, "
                               "LASSY) VALUES ('TS', 'H1', '01', '%1', '', '%2', '', '%3', '%4', '', '%5', "
                               "'%6', '%7', 'F', 'F', '%8')")
                    .arg(l[0], l[1], *l[2] ? "TS" : "", l[2], l[3], l[4], l[5], l[6]);
    // Item 8: the line of every revision and revision B's own line.
    for (const char *sn : {"", "B"})
        rows << QStringLiteral(
                    "INSERT INTO PCSSSE (FACTNO, ASSY_NO, DPAGE, ITEM_NO, POS_NO, POS2, SN_NO, "
                    "FACTNOCHIL, PCS_NO, SN_NO_CHIL, QTY, ITEM_SET, HIDEREF, NOTINTREE, HASOPT, "
                    "LASSY) VALUES ('TS', 'H1', '01', '    8', '', '', '%1', 'TS', '%2', '', '1', '', "
                    "'F', 'F', 'F', 'F')")
                    .arg(QString::fromLatin1(sn), *sn ? QStringLiteral("P2") : QStringLiteral("P1"));
    return rows;
}

struct PartListBoxCatalogue {
    static constexpr const char *kTag = "part_list_box";
    static QStringList Rows(Backend) { return ::Rows(); }
};

class PartListBox : public relation_fixture::BothBackends<PartListBoxCatalogue> {
protected:
    ViewerHostDouble viewerHost;
    void SetUp() override {
        BothBackends::SetUp();
        if (!Ready())
            return;
        // Made once the catalogue is open: they take its back end when constructed.
        lines = std::make_unique<TAssyPartTable>();
        sets = std::make_unique<TPartSetTable>();
        ASSERT_TRUE(lines->Open(0, 1, 0));
        ASSERT_TRUE(sets->Open(0, 1, 0));
        TabPcsSse1 = lines.get();
        TabSets3 = sets.get();
    }
    void TearDown() override {
        TabPcsSse1 = nullptr;
        TabSets3 = nullptr;
        for (TDbTable *t : std::initializer_list<TDbTable *>{lines.get(), sets.get()})
            if (t)
                t->Close();
    }

    std::unique_ptr<TAssyPartTable> lines;
    std::unique_ptr<TPartSetTable> sets;
};

TEST_P(PartListBox, LinesOfEveryKind) {
    const QString hidden = QStringLiteral("      -        ");
    const struct {
        const char *key;
        QStringList lines;
    } cases[] = {
        {"    1", {" - \tTS\tP1\t2\tPump housing SP1"}},
        {"    2", {"    2\tTS\t" + hidden + "\t1\tPump housing HS"}},
        {"    3", {"    3\t    \t" + hidden + "\t\t "}},
        {"    4", {"    4\tTS\tA1(S)\t1\tGear box "}},
        // Both lines of the item.
        {"    5", {"    5\tTS\tP2\t1\tPump housing ", "    5\tTS\tP3\t3\tPump housing "}},
        {"    6", {"    6\tTS\tK1\t1\t- Gear box  (Set K2)"}},
        // Through set S2 of K2 to K1, then set S1 of K1 to M1, twice in K1.
        {"    6@S2@S1", {"    6 S2-S1\tTS\tM1\t2\tPump housing MS"}},
        // Only the item field when the chain breaks; nothing for a line no longer there.
        {"    6@S2@S9", {"    6 S2-S9\t"}},
        {"    9", {}},
        // Description and specification in words.
        {"    7", {"    7\tTS\tP7\t1\tPump housing Gear box"}},
    };
    for (const auto &c : cases) {
        TPartListBox box(QStringLiteral("TS\tH1\t"), QString(), {QString::fromLatin1(c.key)});
        box.Fill();
        EXPECT_EQ(box.Lines, c.lines) << c.key << ": " << box.Lines.join('|').toStdString();
    }
    // One fill keeps the selection's order.
    TPartListBox box(QStringLiteral("TS\tH1"), QString(), {"    4", "    1"});
    box.Fill();
    ASSERT_EQ(box.Lines.size(), 2);
    EXPECT_TRUE(box.Lines[0].startsWith("    4\t"));
}

// The lines of the revision on view: its own line of an item, else the line every revision has.
TEST_P(PartListBox, LinesOfTheRevisionShown) {
    const struct {
        const char *revision;
        QStringList lines;
    } cases[] = {
        {"", {"    8\tTS\tP1\t1\tPump housing SP1", "    8\tTS\tP2\t1\tPump housing "}},
        {"A", {"    8\tTS\tP1\t1\tPump housing SP1"}},
        {"B", {"    8\tTS\tP2\t1\tPump housing "}},
    };
    for (const auto &c : cases) {
        TPartListBox box(QStringLiteral("TS\tH1"), QString::fromLatin1(c.revision),
                         {QStringLiteral("    8")});
        box.Fill();
        EXPECT_EQ(box.Lines, c.lines)
            << "revision " << c.revision << ": " << box.Lines.join('|').toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, PartListBox, testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const testing::TestParamInfo<Backend> &info) {
                             return std::string(info.param == Backend::Sqlite ? "Sqlite" : "Postgres");
                         });

} // namespace
