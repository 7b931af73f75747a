// A catalogue for the navigation tests on both back ends, and a drawing view stand-in that records what
// the commands ask of it.
#pragma once

#include "dialogs/relation_list_rows.h"
#include "tests/dialogs/relation_list_fixture.h"
#include "tests/viewer/viewer_host_double.h"
#include "viewer/navigation_view_link.h"

#include <gtest/gtest.h>

namespace navigation_test {

using support::Backend;

// Top level N0 (kind T): N1 (with N11 and a line naming N1 itself), R3 in three revisions, N3, and a
// NOTINTREE line to N2. Y0: C1 (in the cycle C1 <-> C2 of leaf kinds), Y1, and D1 in the
// cycle D1 <-> D2.
inline QStringList Rows() {
    // The base rows come first because R3 and C1, which the lines below name as children, get no
    // SSE row here.
    QStringList rows = relation_fixture::Rows();
    rows << "INSERT INTO SSE (FACTNO, ASSY_NO, DESCR, SPEC, INTERNO, ISPROD, HIDEASSY, HASSER) VALUES "
            "('TS', 'N0', 'TD003', '', '', 'T', 'F', 'F'), ('TS', 'N1', 'TD002', '', '', '', 'F', 'F'), "
            "('TS', 'N11', 'TD002', '', '', '', 'T', 'F'), ('TS', 'N2', 'TD002', '', '', '', 'F', 'F'), "
            "('TS', 'N3', 'TD002', 'S3', '', '', 'F', 'F'), ('TS', 'Y0', 'TD003', '', '', 'T', 'F', 'F'), "
            "('TS', 'Y1', 'TD002', '', '', '', 'F', 'F'), ('TS', 'D1', 'TD002', '', '', '', 'F', 'F'), "
            "('TS', 'D2', 'TD002', '', '', '', 'F', 'F')";
    // Each entry is parent, item number, child and NOTINTREE. Item numbers are right-aligned to
    // five characters, while the tests see the trimmed position: N0's "    1" line to N1 gives the
    // history entry N0, N1, "1".
    const char *lines[][4] = {
        {"N0", "    1", "N1", "F"}, {"N0", "    2", "R3", "F"},  {"N0", "    3", "N3", "F"},
        {"N0", "    4", "N2", "T"}, {"N1", "    1", "N11", "F"}, {"N1", "    2", "N1", "F"},
        {"Y0", "    1", "C1", "F"}, {"Y0", "    2", "Y1", "F"},  {"Y0", "    3", "D1", "F"},
        {"D1", "    1", "D2", "F"}, {"D2", "    1", "D1", "F"}};
    for (const auto &l : lines)
        rows << QStringLiteral(
                    "INSERT INTO SSESSE (FACTNO, ASSY_NO, DPAGE, ITEM_NO, POS_NO, POS2, SN_NO, "
                    "FACTNOCHIL, PCS_NO, SN_NO_CHIL, HIDEREF, NOTINTREE, HASOPT) VALUES ('TS', '%1', "
                    "'01', '%2', '', '', '', 'TS', '%3', '', 'F', '%4', 'F')")
                    .arg(l[0], l[1], l[2], l[3]);
    // ITEMNO is unpadded here, unlike ITEM_NO in the assembly lines above.
    rows << "INSERT INTO SERV_LINK (FACTNO, ASSYNO, ITEMNO, POSNO, MASTERFACTNO, CODE, TOPIC) VALUES "
            "('TS', 'N1', '1', '', 'TS', 'GONE', ''), ('TS', 'N1', '2', '', 'TS', 'MAN1', 'Ch 2')";
    return rows;
}

// Plain state in place of a window: TNavigation reads and writes the keys and the history, while
// the lists grow in call order so that a test can check both the arguments and the number of
// calls.
class FakeView : public NavigationViewLink {
public:
    QString CurrentItemKey() const override { return current; }
    void SetCurrentItemKey(const QString &key) override { current = key; }
    QString TopLevelKey() const override { return top; }
    void SetTopLevelKey(const QString &key) override { top = key; }
    ItemHistoryList &ItemHistory() override { return history; }
    // Records the key as it stands at the call, so the caller has to set the current item first. A
    // zero keepWhereUsed ends where-used mode, which in turn switches off stepping through the
    // parents.
    void ShowCurrentItem(int push, int keepWhereUsed) override {
        shown << current;
        pushes << push;
        keeps << keepWhereUsed;
        if (!keepWhereUsed)
            whereUsed = false;
    }
    // The command is recorded but not carried out: after seeing 16150 a test calls OnParents
    // itself.
    void PostViewCommand(int id) override { posted << id; }
    // Answers at once with the choice the test set beforehand; it stays in force for later calls
    // and is empty by default.
    QString ChooseRelation(int mode, const QString &key) override {
        relationModes << mode;
        relationKeys << key;
        return choice;
    }
    // Goes through ChooseRelation, so a parents list shows up in relationModes as mode 0.
    QString ChooseParent(const QString &key, const ParentLines &lines) override {
        handed = lines;
        return ChooseRelation(0, key);
    }
    void SyncPartList(const QString &position) override { synced << position; }
    bool WhereUsedMode() const override { return whereUsed; }
    void BeginWhereUsedMode() override { whereUsed = true; }
    void RebuildAssemblyTree() override { ++rebuilds; }
    // Moves the current item without adding to shown.
    void Navigate(int mode, const QString &key) override {
        navigations << mode;
        current = key;
    }

    QString current, top, choice;
    ParentLines handed; // the lines the parents list was given
    ItemHistoryList history;
    QStringList shown, relationKeys, synced;
    QList<int> pushes, keeps, posted, relationModes, navigations;
    int rebuilds = 0;
    bool whereUsed = false;
};

// One catalogue per back end for a suite.
class CatalogueSuite : public testing::TestWithParam<Backend> {
protected:
    ViewerHostDouble viewerHost;
    // The array is shared by all suites derived from this class, so a catalogue still present is
    // kept and the new tag is ignored; call DropCatalogues at the end of a suite.
    static void MakeCatalogues(const QString &tag) {
        for (Backend b : {Backend::Sqlite, Backend::Postgres})
            if (!catalogues[int(b)])
                catalogues[int(b)] = new relation_fixture::Catalogue(b, tag, Rows());
    }
    static void DropCatalogues() {
        for (auto *&c : catalogues) {
            delete c;
            c = nullptr;
        }
    }
    // The skip and the assertions return from this function only, so the rest of a derived SetUp
    // still runs; googletest then leaves out the test body.
    void OpenCatalogue() {
        relation_fixture::Catalogue *c = catalogues[int(GetParam())];
        // Tested before the error, so that a back end that is not configured counts as a skip and
        // not as a failure.
        if (c->Skipped())
            GTEST_SKIP() << "PostgreSQL tests skipped: PELMORA_TEST_PG is not set";
        ASSERT_TRUE(c->error.isEmpty()) << c->error.toStdString();
        ASSERT_TRUE(session.Open(c->folder.path())) << boxes.texts().join('\n').toStdString();
    }
    bool Sql() const { return GetParam() == Backend::Postgres; }

    static inline relation_fixture::Catalogue *catalogues[2] = {};
    MessageBoxRecorder boxes;
    relation_fixture::Session session;
};

// Googletest accepts only letters, digits and underscores in these names; a test then reads as
// Backends/Navigation.ChildrenAppendsTheChosenLine/Sqlite.
inline std::string BackendLabel(const testing::TestParamInfo<Backend> &info) {
    return info.param == Backend::Sqlite ? "Sqlite" : "Postgres";
}

} // namespace navigation_test
