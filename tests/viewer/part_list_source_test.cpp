// The parts-list pane over a generated catalogue (SQLite).
#include "data/catalogue.h"
#include "data/catalogue_rows.h"
#include "data/shared_tables.h"
#include "platform/message_box.h"
#include "print/field_list.h"
#include "tests/viewer/part_list_host_double.h"
#include "tests/viewer/viewer_host_double.h"
#include "util/widgets/grid.h"
#include "viewer/part_list.h"
#include "viewer/part_list_view_link.h"
#include "viewer/viewer_host.h"

#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs the parts-list pane on a catalogue that the mkcatalogue tool writes to a temporary folder,
// and compares the grid and menus with direct queries. The view link here is a stub that keeps
// just the assembly key the pane is to show and the part key the pane hands back. A test sets the
// assembly key first, then fills the pane, then reads the grid. The catalogue folder is shared by
// the tests, while the pane and the open tables are set up anew for each one.
struct View : PartListViewLink {
    QString item, listPart;
    bool CurrentIsAssembly() const override { return true; }
    QString CurrentItemKey() const override { return item; }
    void SetForceItemSync(bool) override {}
    int DrawingCount() const override { return 1; }
    bool ShopListLocked() const override { return false; }
    QString SelectedPartKey() const override { return {}; }
    QString ListPartKey() const override { return listPart; }
    void SetListPartKey(const QString &key, const QString &) override { listPart = key; }
    QString CurrentPartKey() const override { return {}; }
    void SetCurrentPartKey(const QString &) override {}
    void AddRowWithInternalNo(const QString &, int) override {}
    bool AutoSearchDone() const override { return true; }
    QStringList MoreInternalNames() const override { return {}; }
    bool ResolveRowKey(const QString &) override { return false; }
    void CurrentRowChanged(const QString &) override {}
    void ShowHotspotMenu(const QPoint &, int, int) override {}
    void RunNotes() override {}
    void OpenPartText(const QString &) override {}
    void SendViewMessage(unsigned, int, const QString &) override {}
    void PostViewCommand(int) override {}
};

QString S(const QVariantList &row, int i) {
    return row.value(i).toString();
}

class PartListCatalogue : public ::testing::Test {
protected:
    void SetUp() override {
        // The catalogue is generated by the first test that finds the folder name empty, and later
        // tests reuse it. If the tool fails, the name stays empty and the assertion below stops
        // the test.
        if (Folder().isEmpty())
            MakeCatalogue();
        ASSERT_FALSE(Folder().isEmpty()) << "mkcatalogue did not write the catalogue";
        MessageBoxRecorder boxes;
        int mode = 0;
        ASSERT_EQ(OpenCatalogue(Folder(), mode), 1) << boxes.texts().join('\n').toStdString();
        ASSERT_TRUE(CatalogueTables().Open({}).ok);
        ListColumnSet &set = sets[FieldListPartsList];
        const QList<int> codes = {1, 2, 3, 4, 5, 6, 7, 11, 12};
        set.Count = int(codes.size());
        // Entry i takes position i and two numbers derived from its code: code 11, at index 7,
        // gets 46110 and 46130.
        for (int i = 0; i < codes.size(); ++i)
            set.Entries[size_t(i)] = {codes[i], i, 40, 46099 + codes[i], 46119 + codes[i], 0};
        OpenFieldLists(sets);
        viewerHost.host.option = [](const char *) { return 0; };
        pane = std::make_unique<TViewPartList>();
        pane->SetViewLink(&view);
        pane->InitGrid();
        opened = true;
    }
    void TearDown() override {
        // The pane goes first, while the field lists, tables and catalogue it was working with are
        // still open; those are then closed in the reverse order of opening.
        pane.reset();
        if (opened) {
            CloseFieldLists();
            CatalogueTables().Close();
            CloseCatalogue();
        }
    }
    static QString &Folder() {
        static QString folder;
        return folder;
    }
    static void MakeCatalogue() {
        // Static, because the directory is deleted with this object and the generated files must
        // outlast the test that made them.
        static QTemporaryDir dir;
        const int rc = QProcess::execute(
            QStringLiteral(PELMORA_BINARY_DIR "/tools/mkcatalogue/mkcatalogue"),
            {QStringLiteral("--out"), dir.path(), QStringLiteral("--size"), QStringLiteral("test")});
        if (rc == 0)
            Folder() = dir.path();
    }
    CatalogueRows Query(const QString &sql, const QStringList &values = {}) {
        // QString::arg replaces each %1 in the text, so a query that joins several tables still
        // needs the prefix passed once.
        return QueryCatalogue(sql.arg(CatalogueSession.SchemaPrefix), values);
    }
    // Fills the pane for the assembly of a line the query finds; that line's key.
    QString FillFor(const CatalogueRows &line) {
        // A failed or empty query gives an empty key, which the callers assert against before they
        // use the row.
        if (!line.ok || line.rows.empty())
            return {};
        // The query must select the maker, assembly, item, position and second position in this
        // order; further columns are ignored here.
        const QVariantList &l = line.rows.front();
        view.item = S(l, 0) + '\t' + S(l, 1);
        pane->FillPartList();
        QString key = S(l, 2);
        if (!S(l, 3).isEmpty())
            key += '|' + S(l, 3);
        // The doubled bar keeps the second position in third place when there is no position: item
        // 12 with second position 1 gives "12||1", not "12|1".
        if (!S(l, 4).isEmpty())
            key += (S(l, 3).isEmpty() ? "||" : "|") + S(l, 4);
        return key;
    }

    bool opened = false;
    std::array<ListColumnSet, FieldListKindCount> sets{};
    View view;
    ViewerHostDouble viewerHost;
    std::unique_ptr<TViewPartList> pane;
    PartListHostDouble partListHost;
    // Bound to a member of partListHost, so it must be declared after it: members are initialised
    // in declaration order.
    QStringList &shown = partListHost.lastMenu;
};

TEST_F(PartListCatalogue, RowsFollowTheAssemblyLinesWithSetMembersBelowTheirSet) {
    const CatalogueRows assy = Query(QStringLiteral(
        "SELECT A.FACTNO, A.ASSY_NO FROM %1PCSSSE A JOIN %1SETS S ON S.FACTNO = A.FACTNOCHIL AND S.PCS_NO = "
        "A.PCS_NO JOIN %1PCS P ON P.FACTNO = A.FACTNOCHIL AND P.PCS_NO = A.PCS_NO WHERE A.ITEM_SET = '' AND "
        "P.ISSET IN ('T', 'B') ORDER BY A.FACTNO, A.ASSY_NO"));
    ASSERT_TRUE(assy.ok) << assy.error.toStdString();
    ASSERT_FALSE(assy.rows.empty()) << "the generated catalogue has an assembly with a set";
    view.item = S(assy.rows[0], 0) + '\t' + S(assy.rows[0], 1);
    const CatalogueRows lines =
        Query(QStringLiteral("SELECT ITEM_NO, POS_NO, POS2 FROM %1PCSSSE WHERE FACTNO = ? AND ASSY_NO = ? "
                             "ORDER BY ITEM_NO, POS_NO, POS2, SN_NO"),
              {S(assy.rows[0], 0), S(assy.rows[0], 1)});
    pane->FillPartList();
    QStringList keys;
    // Grid rows count from 1, row 0 being the heading. Rows with '@' in the key are set members,
    // which have no line of their own in the query's result and are left out of the comparison.
    for (int r = 1; r <= pane->RowCount; ++r)
        if (!pane->GetGrid()->GetData(1, r).contains('@'))
            keys << pane->GetGrid()->GetData(1, r);
    QStringList want;
    for (const QVariantList &l : lines.rows) {
        QString key = S(l, 0);
        if (!S(l, 1).isEmpty())
            key += '|' + S(l, 1);
        if (!S(l, 2).isEmpty())
            key += (S(l, 1).isEmpty() ? "||" : "|") + S(l, 2);
        want << key;
    }
    EXPECT_EQ(keys, want);
    EXPECT_GT(pane->RowCount, int(want.size())) << "set members follow their set";
    // Finds the first member row, or 0 if there is none. The assertion after it needs more than 1,
    // since a member must have its set in the row above.
    const int member = [&] {
        for (int r = 1; r <= pane->RowCount; ++r)
            if (pane->GetGrid()->GetData(1, r).contains('@'))
                return r;
        return 0;
    }();
    ASSERT_GT(member, 1);
    EXPECT_TRUE(pane->GetGrid()->GetData(1, member).startsWith(pane->GetGrid()->GetData(1, member - 1)));
    // The item column has code 3, third in SetUp's list, and the field-list columns start at grid
    // column 3, which makes it column 5.
    EXPECT_TRUE(pane->GetGrid()->GetData(5, member).startsWith(QLatin1Char('_')))
        << "the item column of a member";
}

TEST_F(PartListCatalogue, RemarksInternalNumbersAndResolutionReadTheCatalogue) {
    const QString remarked = FillFor(Query(
        QStringLiteral("SELECT FACTNO, ASSY_NO, ITEM_NO, POS_NO, POS2 FROM %1PCSSSE WHERE GREM <> '' AND "
                       "ITEM_SET = '' ORDER BY FACTNO, ASSY_NO, ITEM_NO")));
    ASSERT_FALSE(remarked.isEmpty());
    ASSERT_GT(pane->FindRow(remarked), 0);
    EXPECT_TRUE(pane->ShowRemarksMenu(remarked));
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_TRUE(shown.first().contains(") ")) << shown.first().toStdString();

    const CatalogueRows interno = Query(
        QStringLiteral("SELECT A.FACTNO, A.ASSY_NO, A.ITEM_NO, A.POS_NO, A.POS2, A.FACTNOCHIL, A.PCS_NO FROM "
                       "%1PCSSSE A JOIN %1INTERNO I ON I.FACTNO = A.FACTNOCHIL AND I.PCS_NO = A.PCS_NO WHERE "
                       "A.ITEM_SET = '' ORDER BY A.FACTNO, A.ASSY_NO, A.ITEM_NO"));
    // The query may find many lines, but only the first is used, both for the fill and for the
    // part looked up below.
    const QString key = FillFor(interno);
    ASSERT_FALSE(key.isEmpty());
    const int row = pane->FindRow(key);
    ASSERT_GT(row, 0);
    const int column = pane->ColumnOfCode(11);
    EXPECT_TRUE(pane->GetGrid()->GetData(column, row).endsWith(" (+)"));
    // The non-empty key asserted above proves that the query returned a row, so front() has one to
    // refer to.
    const QVariantList &l = interno.rows.front();
    const CatalogueRows numbers = Query(
        QStringLiteral("SELECT INTERBIS FROM %1INTERNO WHERE FACTNO = ? AND PCS_NO = ?"), {S(l, 5), S(l, 6)});
    pane->ShowInternalNumbersMenu(row);
    // The menu must have one entry for each INTERNO row of the part, so the count is taken from
    // the table itself.
    EXPECT_EQ(shown.size(), int(numbers.rows.size()));
    EXPECT_TRUE(view.listPart.startsWith(S(l, 5) + '\t' + S(l, 6) + '\t')) << view.listPart.toStdString();
}

} // namespace
