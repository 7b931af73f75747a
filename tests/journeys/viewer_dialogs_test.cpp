// Journeys through the dialogs the viewer opens for the catalogue: the annotations list, the user
// fields, the service option dialog and the cross-reference list with its shopping-list marks. Each row
// failed while the dialog's services were global hooks the program never filled.
#include "tests/support/journey.h"

#include "data/lookups.h"
#include "data/shared_tables.h"
#include "data/tables/shop_list_table.h"
#include "dialogs/annotations_list.h"
#include "dialogs/annotations_list_dlg.h"
#include "dialogs/relation_list_dlg.h"
#include "dialogs/service_manual_search_dlg.h"
#include "dialogs/user_fields_dlg.h"
#include "platform/app_globals.h"
#include "shell/options_record.h"
#include "util/viewer_link.h"
#include "util/widgets/control_id.h"
#include "util/widgets/grid.h"
#include "viewer/draw_view_wnd.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QListWidget>

#include <gtest/gtest.h>

namespace {

using journey::Key;

using journey::Journey;
using journey::Program;
using journey::Step;

const QChar kTab(QLatin1Char('\t'));

// The first annotated assembly that has a drawing.
QString AnnotatedAssembly(Program &) {
    return Key(
        Program::Query(QStringLiteral("SELECT a.FACTNO, a.ASSY_NO FROM %SANNOT a JOIN %SSSEDRAW d ON "
                                      "d.FACTNO = a.FACTNO AND d.ASSY_NO = a.ASSY_NO ORDER BY a.FACTNO, "
                                      "a.ASSY_NO")));
}

// Another annotated assembly with drawings than `shown` (FACTNO, tab, number).
QString OtherAnnotatedAssembly(const QString &shown) {
    const CatalogueRows r = Program::Query(QStringLiteral(
        "SELECT a.FACTNO, a.ASSY_NO FROM %SANNOT a JOIN %SSSE s ON s.FACTNO = a.FACTNO AND s.ASSY_NO = "
        "a.ASSY_NO WHERE EXISTS (SELECT 1 FROM %SSSEDRAW d WHERE d.FACTNO = a.FACTNO AND d.ASSY_NO = "
        "a.ASSY_NO) ORDER BY a.FACTNO, a.ASSY_NO"));
    for (int i = 0; i < int(r.rows.size()); ++i)
        if (Key(r, i) != shown)
            return Key(r, i);
    return {};
}

// A part with a cross-reference, and its first cross-referenced part.
QString PartWithXref() {
    return Key(Program::Query(QStringLiteral("SELECT FACTNO, PCS_NO FROM %SXREF ORDER BY FACTNO, PCS_NO, "
                                             "FACTXREF, XREF_NO")));
}
QString XrefOf(const QString &part) {
    return Key(
        Program::Query(QStringLiteral("SELECT FACTXREF, XREF_NO FROM %SXREF WHERE FACTNO = ? AND PCS_NO = ? "
                                      "ORDER BY FACTXREF, XREF_NO"),
                       {part.section(kTab, 0, 0), part.section(kTab, 1, 1)}));
}

// The first assembly with a drawing.
QString AnyAssembly(Program &) {
    return Key(Program::Query(QStringLiteral(
        "SELECT FACTNO, ASSY_NO FROM %SSSEDRAW GROUP BY FACTNO, ASSY_NO ORDER BY FACTNO, ASSY_NO")));
}

// The part keys (manufacturer tab number) of the open shopping list.
QStringList ListedParts() {
    QStringList parts;
    if (!TabShopList)
        return parts;
    for (int ok = TabShopList->recfirst(); ok == 1; ok = TabShopList->recnext()) {
        TabShopList->ReadRecord();
        parts << TabShopList->FACTNO.Text().trimmed() + kTab + TabShopList->PCS_NO.Text().trimmed();
    }
    return parts;
}

const std::vector<Journey> &Table() {
    static const std::vector<Journey> table = {
        // Annotations/List All opens the list of every annotation, the assembly shown selected; Select
        // on a text line of another assembly shows that assembly.
        {"ListAllAnnotationsOpensTheList",
         AnnotatedAssembly,
         {},
         {{33056,
           {[](QWidget *w) {
                auto *dlg = qobject_cast<TAnnotationListDlg *>(w);
                ASSERT_NE(dlg, nullptr) << "another dialog opened";
                const QStringList lines = dlg->Lines();
                ASSERT_GT(lines.size(), 1);
                const QString shown =
                    journey::Number(qobject_cast<TDrawViewWnd *>(PrimaryDrawWindow.data())->CurrentItemKey);
                const auto headOf = [&lines](const QString &key) {
                    const QString f = key.section(kTab, 0, 0);
                    return AnnotationLineForKey(lines, f, FormatByTemplate(key.section(kTab, 1, 1), f));
                };
                EXPECT_EQ(dlg->List()->currentRow(), headOf(shown)) << "the assembly shown is not selected";
                const QString other = OtherAnnotatedAssembly(shown);
                ASSERT_FALSE(other.isEmpty()) << "one annotated assembly only";
                const int head = headOf(other);
                ASSERT_TRUE(lines.value(head).startsWith(other.section(kTab, 0, 0) + kTab));
                const bool text = head + 1 < lines.size() && lines[head + 1].startsWith(QLatin1Char(' '));
                dlg->List()->setCurrentRow(text ? head + 1 : head);
                FindControl<QAbstractButton>(dlg, TAnnotationListDlg::kSelectId)->click();
            },
            [](QWidget *w) {
                // The drawing of the assembly chosen: the first.
                auto *pages = qobject_cast<TRelationListDlg *>(w);
                ASSERT_NE(pages, nullptr) << "not the drawing choice: " << w->metaObject()->className();
                pages->OnSelect();
            }},
           {}}},
         [](Program &p) {
             EXPECT_EQ(journey::Number(p.View()->CurrentItemKey).toStdString(),
                       OtherAnnotatedAssembly(AnnotatedAssembly(p)).toStdString());
         }},
        // Service Option is the one dialog with the boxes 1194-1196; its choice is kept.
        {"ServiceOptionIsTheOneDialog",
         AnyAssembly,
         {},
         {{16197,
           {[](QWidget *w) {
               auto *dlg = qobject_cast<TServiceOptionDlg *>(w);
               ASSERT_NE(dlg, nullptr) << "another dialog opened";
               for (int id : {1194, 1195, 1196})
                   EXPECT_NE(FindControl<QCheckBox>(dlg, id), nullptr) << id;
               FindControl<QCheckBox>(dlg, TServiceOptionDlg::kCloseId)->setChecked(false);
               dlg->accept();
           }},
           {}}},
         [](Program &p) { EXPECT_EQ(p.View()->ServicePaneOptions[2], 0); }},
        // In the cross-reference list with marks, a click in the flag column adds the part of that row,
        // not the line the viewer had selected.
        {"CrossReferenceMarkAddsThatPart",
         AnyAssembly,
         {QStringLiteral("5JOURNEY")},
         {{0,
           {[](QWidget *w) {
               auto *dlg = qobject_cast<TRelationListDlg *>(w);
               ASSERT_NE(dlg, nullptr) << "another dialog opened";
               ASSERT_GE(dlg->Grid()->GetMaxRows(), 1);
               emit dlg->Grid()->Click(2, 1);
               dlg->done(IDCANCEL);
           }},
           [](Program &p) {
               if (Options)
                   Options->QR = 0;
               ASSERT_NE(TabShopList, nullptr) << "no list open";
               OpenRelationList(p.View(), 9, PartWithXref(), true);
               Program::Settle(50);
           }}},
         [](Program &) {
             const QString xref = XrefOf(PartWithXref());
             ASSERT_FALSE(xref.isEmpty());
             EXPECT_EQ(ListedParts(), QStringList{xref});
         }},
    };
    return table;
}

PELMORA_JOURNEY_SUITE(ViewerDialogsJourney, Table());

} // namespace
