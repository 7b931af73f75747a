// The part detail screen on a made catalogue: a cross reference to another manufacturer's part shows
// that maker and its own user-field table, a set member line names its set and never offers the set's
// members, a "P" remark hides the numbers, the maker's zero-dash reference shows its letter, and a
// reload closes an open text.
#include "dialogs/part_detail_dlg.h"
#include "dialogs/relation_list_services.h"

#include "tests/dialogs/relation_doubles.h"
#include "tests/dialogs/relation_list_fixture.h"
#include "tests/support/test_app.h"

#include "data/tables/user_field_table.h"
#include "util/widgets/control_id.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using support::Backend;

namespace {

// Adds a user-field table for the maker QUEL to the shared relation rows, with one record keyed
// QUEL and Q1. No such table is created here for TS, so the tests can tell a part with own fields
// from one without. The backend argument is ignored: the same SQL has to run on each.
struct PartDetailCatalogue {
    static constexpr const char *kTag = "part_detail_test";
    static QStringList Rows(Backend) {
        QStringList rows = relation_fixture::Rows();
        rows << "CREATE TABLE QUELSPEC (FACTNO VARCHAR(4) NOT NULL DEFAULT '', PCS_NO VARCHAR(15) NOT NULL "
                "DEFAULT '', COLOUR VARCHAR(10))"
             << "CREATE UNIQUE INDEX QUELSPEC_0 ON QUELSPEC (FACTNO, PCS_NO)"
             << "INSERT INTO QUELSPEC (FACTNO, PCS_NO, COLOUR) VALUES ('QUEL', 'Q1', 'Red')";
        return rows;
    }
};

class PartDetail : public relation_fixture::BothBackends<PartDetailCatalogue> {
protected:
    // When the base is not ready this returns early and dlg stays null, which the reset in
    // TearDown accepts.
    void SetUp() override {
        BothBackends::SetUp();
        if (!Ready())
            return;
        selected.factNo = QStringLiteral("TS");
        selected.partNo = QStringLiteral("P1");
        selected.manufName = QStringLiteral("Test Works");
        selected.item = QStringLiteral("3");
        selected.qty = QStringLiteral("2");
        selected.interno = QStringLiteral("I-P1");
        selected.isSet = true;
        selected.hasRecommended = true;
        // The view double keeps a pointer, not a copy. A test changes the fields of selected in
        // place and the next OnReload reads them, so selected must outlive the dialog.
        doubles.view.row = &selected;
        dlg = std::make_unique<TPartDetailDlg>(nullptr);
    }
    void TearDown() override { dlg.reset(); }
    QString Text(int id) { return FindControl<QLineEdit>(dlg.get(), id)->text(); }
    QPushButton *ButtonOf(int id) { return FindControl<QPushButton>(dlg.get(), id); }

    RelationDoubles doubles;
    PartDetailRow selected;
    std::unique_ptr<TPartDetailDlg> dlg;
};

TEST_P(PartDetail, CrossReferenceToAnotherMakerShowsItsNameAndOwnFields) {
    dlg->OnReload(1, 1);
    ASSERT_TRUE(dlg->Loaded());
    EXPECT_EQ(FindControl<QLabel>(dlg.get(), TPartDetailDlg::kManufId)->text(), QStringLiteral("Test Works"));
    EXPECT_TRUE(ButtonOf(TPartDetailDlg::kXrefId)->isEnabled());
    EXPECT_TRUE(ButtonOf(TPartDetailDlg::kSetMembersId)->isEnabled());
    EXPECT_TRUE(ButtonOf(TPartDetailDlg::kRecommendedId)->isEnabled());
    EXPECT_FALSE(ButtonOf(TPartDetailDlg::kFmoreId)->isEnabled());

    // The key is the maker's code, a tab and the part number. The selected row still holds TS and
    // P1, so the values checked below can only come from reading the part by this key.
    dlg->OnReload(18, 2, QStringLiteral("QUEL\tQ1"));
    EXPECT_EQ(dlg->PartKey(), QStringLiteral("QUEL\tQ1"));
    EXPECT_EQ(FindControl<QLabel>(dlg.get(), TPartDetailDlg::kManufId)->text(), QStringLiteral("Quelmar"));
    EXPECT_EQ(Text(TPartDetailDlg::kPartNoId), QStringLiteral("Q1"));
    EXPECT_EQ(Text(TPartDetailDlg::kDescrId), QStringLiteral("Gear box QS"));
    EXPECT_EQ(Text(TPartDetailDlg::kInternalId), QStringLiteral("I-Q1"));
    ASSERT_NE(ManufSpecTable, nullptr);
    EXPECT_TRUE(ButtonOf(TPartDetailDlg::kFmoreId)->isEnabled());
    EXPECT_FALSE(ButtonOf(TPartDetailDlg::kXrefId)->isEnabled());

    // A part that cannot be read leaves the screen as it was.
    dlg->OnReload(18, 2, QStringLiteral("QUEL\tNOPE"));
    EXPECT_EQ(dlg->PartKey(), QStringLiteral("QUEL\tQ1"));
}

TEST_P(PartDetail, LineTextsFollowTheirRules) {
    struct Case {
        const char *name;
        // Edits the selected row in place before the reload; the fields it leaves alone keep the
        // values from SetUp.
        std::function<void(PartDetailRow &)> change;
        const char *ref, *partNo, *internal;
        bool setMembers;
        const char *remarks;
    };
    const Case cases[] = {
        {"plain line", [](PartDetailRow &) {}, "3", "P1", "I-P1", true, ""},
        {"set member line", [](PartDetailRow &r) { r.setPartNo = QStringLiteral("K1"); }, "3", "P1", "I-P1",
         false, "Belongs to set : K1 , Gear box  "},
        {"P remark hides numbers", [](PartDetailRow &r) { r.globalRemarks = QStringLiteral("P"); }, "3", "",
         "", true, ""},
        {"kit position", [](PartDetailRow &r) { r.item = QStringLiteral("4@S1"); }, "4-S1", "P1", "I-P1",
         true, ""},
        {"maker's zero-dash",
         [](PartDetailRow &r) {
             // The item's leading "0-" turns into the maker's letter and the position follows
             // after a space, so "0-3" with position "1" reads "A3 1". The internal number stays
             // I-P1 because it is taken from the row, which this case does not change, and not
             // from Q1's record.
             r.factNo = QStringLiteral("QUEL");
             r.partNo = QStringLiteral("Q1");
             r.item = QStringLiteral("0-3");
             r.position = QStringLiteral("1");
         },
         "A3 1", "Q1", "I-P1", true, ""},
    };
    // One dialog serves all the cases, so each reload must also undo the one before: after the set
    // member line the button has to be enabled again and the remarks emptied.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PartDetailRow saved = selected;
        c.change(selected);
        dlg->OnReload(1, 2);
        EXPECT_EQ(Text(TPartDetailDlg::kRefId), QString::fromUtf8(c.ref));
        EXPECT_EQ(Text(TPartDetailDlg::kPartNoId), QString::fromUtf8(c.partNo));
        EXPECT_EQ(Text(TPartDetailDlg::kInternalId), QString::fromUtf8(c.internal));
        EXPECT_EQ(ButtonOf(TPartDetailDlg::kSetMembersId)->isEnabled(), c.setMembers);
        EXPECT_EQ(FindControl<QPlainTextEdit>(dlg.get(), TPartDetailDlg::kRemarksId)->toPlainText(),
                  QString::fromUtf8(c.remarks));
        // The checks above are EXPECTs, so a failed one still gets here and the next case starts
        // from the unchanged row.
        selected = saved;
    }
}

TEST_P(PartDetail, ReloadClosesAnOpenTextAndEmptyShowsNothing) {
    doubles.program.editorOpen = true;
    dlg->OnReload(1, 1);
    EXPECT_FALSE(doubles.program.editorOpen);
    // Asked twice because the first reload fills an empty screen and the second replaces a part
    // already loaded; both must close the text.
    doubles.program.editorOpen = true;
    dlg->OnReload(1, 1);
    EXPECT_FALSE(doubles.program.editorOpen);
    // A second argument of 0 unloads the part even though the view still has a selected row.
    dlg->OnReload(1, 0);
    EXPECT_FALSE(dlg->Loaded());
    EXPECT_FALSE(ButtonOf(TPartDetailDlg::kInterfaceId)->isEnabled());
    // A set member is followed only while a part is loaded.
    dlg->OnReload(8, 2, QStringLiteral("S1"));
    EXPECT_FALSE(dlg->Loaded());
    // With K1 loaded, the call that did nothing above now leads to M1.
    selected.partNo = QStringLiteral("K1");
    dlg->OnReload(1, 2);
    dlg->OnReload(8, 2, QStringLiteral("S1"));
    EXPECT_EQ(dlg->PartKey(), QStringLiteral("TS\tM1"));
    EXPECT_EQ(Text(TPartDetailDlg::kDescrId), QStringLiteral("Pump housing MS"));
}

INSTANTIATE_TEST_SUITE_P(Backends, PartDetail, support::BothBackends, support::BackendName);

} // namespace
