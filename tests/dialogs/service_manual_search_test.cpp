// The service-manual search on both back ends: a typed code holding a quote and a contains text holding
// "%" reach the server as bound values and match literally; a manual with one link jumps straight to
// its assembly, one with two shows the link list; the order switch keeps the edit's limits.
#include "dialogs/service_manual_search_dlg.h"

#include "dialogs/relation_list_dlg.h"
#include "tests/dialogs/relation_doubles.h"
#include "tests/dialogs/relation_list_fixture.h"
#include "tests/support/modal_driver.h"
#include "tests/support/test_app.h"

#include "data/tables/assy_part_table.h"
#include "platform/profile.h"
#include "util/widgets/control_id.h"
#include "util/widgets/grid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

using support::Backend;

namespace {

// Adds three manuals to the shared rows, with descriptions that part at the character after "Ratio
// 50": "%" for M'Q1, a space for ONE1, "0" for L0. A contains text treated as a pattern would
// therefore match more manuals than one taken literally.
struct ManualSearchCatalogue {
    static constexpr const char *kTag = "manual_search_test";
    static QStringList Rows(Backend) {
        QStringList rows = relation_fixture::Rows();
        // The doubled quote in 'M''Q1' is SQL for the code M'Q1. ONE1 gets a single SERV_LINK row,
        // to assembly A2, and the jump test depends on that count: a second link for ONE1 would
        // bring up the link list.
        rows << "INSERT INTO DICT (CODE, DESC0) VALUES ('TD004', 'Ratio 50% pump'), ('TD005', 'Ratio 50 "
                "pump'), "
                "('TD006', 'Ratio 500 pump')"
             << "INSERT INTO SERV_MASTER (FACT_NO, CODE, DESCR, SPEC, HELPFILE, MANTYPE) VALUES "
                "('TS', 'M''Q1', 'TD004', '', 'q.pdf', '1'), ('TS', 'ONE1', 'TD005', '', 'o.pdf', '1'), "
                "('TS', 'L0', 'TD006', '', 'l.pdf', '1')"
             << "INSERT INTO SERV_LINK (FACTNO, ASSYNO, ITEMNO, POSNO, MASTERFACTNO, CODE, TOPIC) VALUES "
                "('TS', 'A2', '1', '', 'TS', 'ONE1', '')";
        return rows;
    }
};

class ManualSearch : public relation_fixture::BothBackends<ManualSearchCatalogue> {
protected:
    // Runs the search for manufacturer TS and returns the second column of each row in the order
    // the back end delivered it, so the expected lists check sorting as well as matching. A failed
    // run is reported here, and whatever rows arrived are still returned.
    static QStringList Codes(int order, const QString &typed, const QString &contains) {
        std::vector<QStringList> rows;
        EXPECT_TRUE(RunManualSearch(BuildManualSearch(order, QStringLiteral("TS"), typed, contains), &rows));
        QStringList codes;
        for (const QStringList &r : rows)
            codes << r.value(1);
        return codes;
    }

    RelationDoubles doubles;
};

// Order 0 sorts by code and order 1 by description. The typed text is a lower bound, not a prefix:
// "M'Q" also returns MAN1 and ONE1, which sort after it, while L0 sorts before it and is left out.
TEST_P(ManualSearch, TypedTextsAreBoundAndMatchLiterally) {
    // A quote in the code: the statement stays valid and compares the text as typed.
    EXPECT_EQ(Codes(0, QStringLiteral("M'Q"), {}), (QStringList{"M'Q1", "MAN1", "ONE1"}));
    // "%" in the contains text is a percent sign, not a wildcard.
    EXPECT_EQ(Codes(0, {}, QStringLiteral("50%")), (QStringList{"M'Q1"}));
    // All three added descriptions contain "o 50", so this line checks the order: space before "%"
    // before "0" gives ONE1, M'Q1, L0.
    EXPECT_EQ(Codes(1, {}, QStringLiteral("o 50")), (QStringList{"ONE1", "M'Q1", "L0"}));
    // With "_" as a wildcard this would match "0% p" in M'Q1 and "00 p" in L0; taken literally it
    // matches nothing.
    EXPECT_EQ(Codes(1, {}, QStringLiteral("0_ p")), QStringList{});
    // Description order from a typed beginning, by the dictionary text.
    EXPECT_EQ(Codes(1, QStringLiteral("Ratio 50%"), {}), (QStringList{"M'Q1", "L0"}));
    // The escape character "!" has to be doubled as well, otherwise a typed "!" would swallow the
    // character after it.
    EXPECT_EQ(EscapeLike(QStringLiteral("a!b%c_d")), QStringLiteral("a!!b!%c!_d"));
}

TEST_P(ManualSearch, OneLinkJumpsAndTwoLinksAsk) {
    struct Case {
        const char *code;
        const char *assembly;
        bool linkList;
    };
    // ONE1 leads straight to A2. For MAN1 the second row of the link list is picked, which gives
    // T1.
    for (const Case &c : {Case{"ONE1", "TS\tA2", false}, Case{"MAN1", "TS\tT1", true}}) {
        SCOPED_TRACE(c.code);
        SetCurrentManufacturer(QStringLiteral("TS"));
        ProfileWriteInt(QStringLiteral("SSM"), QStringLiteral("IND"), 0);
        TServiceManualSearchDlg dlg(nullptr);
        // Every handler is set up before the call that opens its dialog, because a modal call does
        // not return until the dialog is closed. The handlers are nested in the order the dialogs
        // appear.
        support::WhenModalDialog<TServiceManualSearchDlg>([&c](TServiceManualSearchDlg *d) {
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->ManufacturerBox()->currentText(), QStringLiteral("TS"));
            d->TypedEdit()->setText(QString::fromLatin1(c.code));
            // The list of found manuals opens on the typed one; choosing it may ask for the link.
            support::WhenModalDialog<TRelationListDlg>([&c](TRelationListDlg *list) {
                ASSERT_NE(list, nullptr);
                EXPECT_EQ(list->Grid()->GetData(3, list->ActiveRow()), QString::fromLatin1(c.code));
                // Has to come before OnSelect, which opens the link list from inside its own call.
                if (c.linkList)
                    support::WhenModalDialog<TRelationListDlg>([](TRelationListDlg *links) {
                        ASSERT_NE(links, nullptr);
                        EXPECT_EQ(links->Mode(), 17);
                        emit links->Grid()->Click(2, 2);
                    });
                list->OnSelect();
            });
            d->OnList();
        });
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(dlg.ResultAssembly(), QString::fromLatin1(c.assembly));
    }
}

TEST_P(ManualSearch, OrderSwitchKeepsTheLimits) {
    TServiceManualSearchDlg dlg(nullptr);
    support::WhenModalDialog<TServiceManualSearchDlg>([](TServiceManualSearchDlg *d) {
        ASSERT_NE(d, nullptr);
        d->SetOrder(0);
        // Order 0 cuts the 80 characters to 64. Order 1 then cuts them to the link description
        // width less one, and going back to order 0 upper-cases what is left without bringing the
        // lost characters back.
        d->TypedEdit()->setText(QString(80, QLatin1Char('x')));
        EXPECT_EQ(d->TypedEdit()->text().size(), 64);
        const int width = LinkDescriptionWidth() - 1;
        // The second limit must be the smaller one, or the switch would have nothing to cut and
        // the next check would prove nothing.
        ASSERT_LT(width, 64);
        d->SetOrder(1);
        EXPECT_EQ(d->TypedEdit()->text(), QString(width, QLatin1Char('x')));
        EXPECT_FALSE(d->ManufacturerBox()->isVisible());
        d->SetOrder(0);
        EXPECT_EQ(d->TypedEdit()->text(), QString(width, QLatin1Char('X')));
        d->reject();
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

INSTANTIATE_TEST_SUITE_P(Backends, ManualSearch, support::BothBackends, support::BackendName);

TEST(ServiceOption, LaterBoxesFollowTheFirst) {
    TServiceOptionDlg dlg(nullptr);
    dlg.viewPane = 0;
    // The value is set although its box starts disabled: viewPane 0 blocks the second box but must
    // not clear its state, so autoLoad is still 1 after the first box is clicked and the dialog
    // accepted.
    dlg.autoLoad = 1;
    support::WhenModalDialog<TServiceOptionDlg>([](TServiceOptionDlg *d) {
        ASSERT_NE(d, nullptr);
        auto *first = FindControl<QCheckBox>(d, TServiceOptionDlg::kViewPaneId);
        auto *second = FindControl<QCheckBox>(d, TServiceOptionDlg::kAutoLoadId);
        EXPECT_FALSE(second->isEnabled());
        first->click();
        EXPECT_TRUE(second->isEnabled());
        d->accept();
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.viewPane, 1);
    EXPECT_EQ(dlg.autoLoad, 1);
}

} // namespace
