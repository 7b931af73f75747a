// Recommended parts: the number shown through its maker's picture while the result carries it as
// stored, equal ticked rows giving one entry, the inverse of a full selection, and the warning when
// nothing is ticked.
#include "dialogs/recommended_parts_dlg.h"

#include "tests/dialogs/relation_list_fixture.h"
#include "tests/support/modal_driver.h"
#include "tests/support/test_app.h"

#include "util/widgets/grid.h"

namespace {

// Drives the recommended parts dialog for one part against an SQLite catalogue that is built once
// for the suite and opened again for each test. Two extra rows naming the same pictured part join
// the fixture's single row, so the grid holds three. A callback registered before DoModal works
// the dialog while it is open, and the entries left in the result list are checked after it
// closes.
class RecommendedParts : public testing::Test {
protected:
    static void SetUpTestSuite() {
        QStringList rows = relation_fixture::Rows();
        // The two RECOMPARTS rows differ only in sequence number and in the blanks around the
        // quantity, ' 2 ' against '2', so they count as equal only once the quantity is trimmed.
        rows << "INSERT INTO FACT (FACTNO, NAME, TEMPLATE, ALIAS) VALUES ('TP', 'Pictured', '99-99', 'TP')"
             << "INSERT INTO RECOMPARTS (FACT_NO, PCS_NO, SEQ_NO, FCHIL, PCS_LINK, QTY) VALUES "
                "('TS', 'P1', '2', 'TP', '1234', ' 2 '), ('TS', 'P1', '3', 'TP', '1234', '2')";
        catalogue =
            new relation_fixture::Catalogue(support::Backend::Sqlite, QStringLiteral("recommended"), rows);
    }
    static void TearDownTestSuite() {
        delete catalogue;
        catalogue = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(catalogue->error.isEmpty()) << catalogue->error.toStdString();
        ASSERT_TRUE(session.Open(catalogue->folder.path())) << boxes.texts().join('\n').toStdString();
    }
    static inline relation_fixture::Catalogue *catalogue = nullptr;
    // Declared before the session so that it is destroyed after it and still exists while the
    // catalogue closes.
    MessageBoxRecorder boxes;
    relation_fixture::Session session;
};

TEST_F(RecommendedParts, TickedRowsBecomeEntriesOnce) {
    QStringList result;
    TRecommendedPartsDlg dlg(&result, nullptr);
    dlg.SetPartKey(QStringLiteral("TS\tP1"));
    support::WhenModalDialog<TRecommendedPartsDlg>([this](TRecommendedPartsDlg *d) {
        ASSERT_NE(d, nullptr);
        TSpread *g = d->Grid();
        ASSERT_EQ(g->GetMaxRows(), 3);
        EXPECT_EQ(g->GetData(4, 1), QStringLiteral("M1"));
        EXPECT_EQ(g->GetData(5, 1), QStringLiteral("Pump housing MS"));
        EXPECT_EQ(g->GetData(4, 2), QStringLiteral("12-34"));
        EXPECT_EQ(g->GetData(5, 2), QString()); // not in PCS
        EXPECT_EQ(g->GetData(6, 2), QStringLiteral("2"));
        d->OnAdd();
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("No part was selected")});
        d->OnSelectAll();
        // All three rows are ticked here, so the inverse must bring each back to 0; rows 2 and 3
        // can then be ticked alone.
        d->OnInverse();
        for (int r = 1; r <= 3; ++r)
            EXPECT_EQ(g->GetData(1, r), QStringLiteral("0"));
        g->SetData(1, 2, QStringLiteral("1"));
        g->SetData(1, 3, QStringLiteral("1"));
        d->OnAdd();
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(result, QStringList{QStringLiteral("TP\t1234\t2")});
}

} // namespace
