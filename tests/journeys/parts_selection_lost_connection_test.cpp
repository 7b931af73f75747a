// Parts Selection over every part on a catalogue server whose session ends while the report is being
// filled: the report still lists every part once, in key order, and the program goes on: the loss is
// told once, by the next command, which works on a new connection.
#include "tests/support/journey.h"

#include "dialogs/part_criteria_dlg.h"
#include "dialogs/part_selection_dlg.h"
#include "util/widgets/control_id.h"
#include "util/widgets/grid.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

using journey::Key;
using journey::Program;

// Ends the server session at the first paint of the report's grid with rows, while the run goes on.
class CutAtFirstRows : public QObject {
public:
    bool cut = false;
    int rowsThen = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        TSpread *grid = cut ? nullptr : journey::ReportGridPaintedWithRows(watched, event);
        if (!grid)
            return false;
        cut = true;
        rowsThen = grid->GetMaxRows();
        journey::EndServerSession();
        return false;
    }
};

TEST(PartsSelectionLostConnection, ToldOnceAndEveryPartListed) {
    Program p(support::Backend::Postgres);
    if (!p.Ok() && support::PgConnInfo().isEmpty())
        GTEST_SKIP() << "PostgreSQL tests skipped: PELMORA_TEST_PG is not set";
    ASSERT_TRUE(p.Ok()) << p.Why();
    const CatalogueRows assemblies = journey::OneDrawingAssemblies();
    ASSERT_GE(assemblies.rows.size(), 2u);
    ASSERT_TRUE(p.OpenItem(Key(assemblies, 0)));
    const QStringList expected = journey::PartKeysWithMaker();
    ASSERT_GT(expected.size(), 100);

    CutAtFirstRows watch;
    int listed = -1;
    QStringList firstAndLast;
    journey::WhenDialogs(
        {[&](QWidget *w) {
             auto *criteria = qobject_cast<TPartCriteriaDlg *>(w);
             ASSERT_NE(criteria, nullptr) << "not the criteria: " << w->metaObject()->className();
             ASSERT_TRUE(journey::ChooseCriteriaOperator(criteria, PropManuf, OpNotEmpty));
             // Texts of the part alone: the maker, the number and the description.
             for (int row = 0; row < kPartRowCount; ++row)
                 if (auto *include = FindControl<QCheckBox>(criteria, TPartCriteriaDlg::kIncludeId + row))
                     include->setChecked(row == PropManuf || row == PropPartNo || row == PropDescription);
             auto *parents = FindControl<QCheckBox>(criteria, TPartCriteriaDlg::kIncludeParentsId);
             ASSERT_NE(parents, nullptr);
             parents->setChecked(false);
             qApp->installEventFilter(&watch);
             journey::AcceptAndClose(criteria);
         },
         [](QWidget *w) {
             auto *d = qobject_cast<QDialog *>(w);
             ASSERT_NE(d, nullptr) << w->metaObject()->className();
             d->accept();
         },
         journey::PastTheProgress({[&](QWidget *w) {
             qApp->removeEventFilter(&watch);
             auto *report = qobject_cast<TPartSelectionDlg *>(w);
             ASSERT_NE(report, nullptr) << "not the report: " << w->metaObject()->className();
             listed = report->RowCount();
             for (const int row : {1, listed})
                 firstAndLast << report->Grid()->GetData(1, row);
             report->done(IDOK);
         }})});
    p.Command(16156);
    qApp->removeEventFilter(&watch);

    ASSERT_TRUE(watch.cut) << "the report's grid was never painted with rows";
    EXPECT_LT(watch.rowsThen, expected.size()) << "the session ended only after the run";
    EXPECT_EQ(listed, expected.size());
    EXPECT_EQ(firstAndLast.join(QLatin1Char('|')).toStdString(),
              (expected.front() + QLatin1Char('|') + expected.back()).toStdString());
    // The next command meets the ended session: told once, and it works on a new one; so does the one
    // after it, without another word.
    EXPECT_TRUE(p.OpenItem(Key(assemblies, 1)));
    ASSERT_EQ(p.Boxes().size(), 1) << p.Boxes().join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(
        p.Boxes().front().startsWith(QStringLiteral("The connection to the catalogue server was lost")))
        << p.Boxes().front().toStdString();
    EXPECT_TRUE(p.OpenItem(Key(assemblies, 0)));
    EXPECT_EQ(p.Boxes().size(), 1);
}

} // namespace
