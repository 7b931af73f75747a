// What the program keeps of one catalogue when the user opens another under the same databases root: the
// user-defined columns that hold a price and a cost are the new catalogue's own, so that its other user
// fields are still offered as list columns. And the serial variant of an item: the revision chosen for an
// assembly shows that variant's own drawing page, or the page common to every variant, never both, and
// the caption names the revision.
#include "tests/support/copy_database.h"
#include "tests/support/journey.h"
#include "tests/support/modal_driver.h"

#include "data/lookups.h"
#include "data/shared_tables.h"
#include "data/tables/drawing_table.h"
#include "data/tables/revisions_table.h"
#include "dialogs/revisions_dlg.h"
#include "print/field_list.h"
#include "shell/main_frame.h"
#include "shell/open_database.h"
#include "shell/options_record.h"
#include "viewer/draw_view_frame.h"
#include "viewer/draw_view_wnd.h"

#include <QDialog>
#include <QDir>
#include <QListWidget>

#include <gtest/gtest.h>

namespace {

using journey::Program;
using support::Backend;

// The user fields (by index) that a list of that kind offers as columns.
QList<int> OfferedUserFields(int kind) {
    QList<int> fields;
    const TFieldList *list = FieldLists[size_t(kind)];
    for (int i = 0; list && i < list->Count(); ++i)
        if (list->Entry(i).FieldCode == 13)
            fields << list->Entry(i).HeadingText;
    std::sort(fields.begin(), fields.end());
    return fields;
}

class SecondCatalogue : public testing::TestWithParam<Backend> {};

// The first catalogue keeps a price and a cost in its first two user fields, the second a width and a depth
// there: after File > Databases Tree chose the second, both are offered as columns of its lists.
TEST_P(SecondCatalogue, OffersItsOwnUserFieldsAsColumns) {
    SUPPORT_REQUIRE_BACKEND(GetParam());
    support::CatalogueCopy second(GetParam());
    ASSERT_FALSE(second.Folder().isEmpty()) << second.Why();
    {
        support::CopyDatabase db(second);
        db.Run(QStringLiteral("ALTER TABLE %SSPECIAL RENAME COLUMN PRICE TO WIDTH"));
        db.Run(QStringLiteral("ALTER TABLE %SSPECIAL RENAME COLUMN COST TO DEPTH"));
        ASSERT_TRUE(db.Why().empty()) << db.Why();
    }
    Program p(GetParam());
    ASSERT_TRUE(p.Ok()) << p.Why();
    const QString other = journey::PlaceUnderDatabasesRoot(p, second);
    ASSERT_FALSE(other.isEmpty());
    // The first catalogue takes its price and cost out of the extra columns it offers.
    ASSERT_FALSE(OfferedUserFields(FieldListShoppingList).contains(0));

    journey::WhenDialogs({journey::ChooseInDatabasesTree(other)});
    p.Home()->OnCommand(16013);
    Program::Settle(300);
    EXPECT_EQ(support::DisarmModals(), 0) << "the databases tree did not open";
    ASSERT_TRUE(DatabaseOpen);
    ASSERT_EQ(QDir(Options->DD), QDir(other));

    for (int kind : {FieldListPartsList, FieldListShoppingList}) {
        const QList<int> offered = OfferedUserFields(kind);
        EXPECT_TRUE(offered.contains(0) && offered.contains(1))
            << "list kind " << kind << " does not offer WIDTH and DEPTH";
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, SecondCatalogue, testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const testing::TestParamInfo<Backend> &info) {
                             return std::string(info.param == Backend::Sqlite ? "Sqlite" : "Postgres");
                         });

// ---- the revision chosen for an assembly with a page of its own variant ----

struct RevisionCase {
    const char *name;
    bool ownPage; // the revision whose variant has a page of its own, else the other one
    Backend backend;
};

class RevisionOnView : public testing::TestWithParam<RevisionCase> {};

// An assembly of one drawing page that one serial variant replaces by a page of its own: the variant,
// the drawing of each of the two rows.
struct VariantPage {
    QString assembly, variant, commonDrawing, ownDrawing;
};
VariantPage FindVariantPage() {
    VariantPage v;
    const CatalogueRows rows = Program::Query(QStringLiteral(
        "SELECT FACTNO, ASSY_NO, SN_NO, DRAW_NO FROM %SSSEDRAW WHERE FACTNO || '/' || ASSY_NO IN (SELECT "
        "FACTNO || '/' || ASSY_NO FROM %SSSEDRAW GROUP BY FACTNO, ASSY_NO HAVING COUNT(*) = 2 AND "
        "COUNT(DISTINCT ITEM_NO) = 1 AND MAX(SN_NO) <> '') ORDER BY FACTNO, ASSY_NO, SN_NO"));
    if (rows.rows.size() < 2)
        return v;
    v.assembly = journey::Key(rows);
    v.commonDrawing = rows.rows[0].value(3).toString();
    v.variant = rows.rows[1].value(2).toString();
    v.ownDrawing = rows.rows[1].value(3).toString();
    return v;
}

TEST_P(RevisionOnView, ShowsTheVariantsPageAndNamesIt) {
    SUPPORT_REQUIRE_BACKEND(GetParam().backend);
    Program p(GetParam().backend);
    ASSERT_TRUE(p.Ok()) << p.Why();
    const VariantPage v = FindVariantPage();
    ASSERT_FALSE(v.assembly.isEmpty()) << "no assembly has a page of one variant";

    // The Revisions dialog lists the assembly's revisions in key order; the variant's is picked, or another.
    QStringList keys;
    ASSERT_NE(TabRevisions, nullptr);
    TabRevisions->Load(&v.assembly);
    for (int ok = TabRevisions->recfirst(); ok && TabRevisions->ReadRecord(); ok = TabRevisions->recnext())
        keys << QString::fromLatin1(TabRevisions->Key());
    ASSERT_TRUE(keys.contains(v.variant) && keys.size() > 1) << keys.join(QLatin1Char(',')).toStdString();
    QString revision, revisionText;
    QStringList dialogs;
    journey::WhenDialogs({[&](QWidget *w) {
                              dialogs << w->metaObject()->className();
                              ASSERT_NE(qobject_cast<TRevisionsDlg *>(w), nullptr);
                              auto *list = w->findChild<QListWidget *>();
                              ASSERT_NE(list, nullptr);
                              ASSERT_EQ(list->count(), int(keys.size()));
                              for (int i = 0; i < list->count(); ++i)
                                  if ((keys[i] == v.variant) == GetParam().ownPage) {
                                      list->setCurrentRow(i);
                                      break;
                                  }
                              static_cast<QDialog *>(w)->accept();
                          },
                          [&](QWidget *w) {
                              // A second question, the page to show, is not to come: answered to end it.
                              dialogs << w->metaObject()->className();
                              static_cast<QDialog *>(w)->reject();
                          }});
    p.OpenItem(v.assembly);
    Program::Settle(300);
    support::DisarmModals();
    ASSERT_NE(p.View(), nullptr) << p.Boxes().join(QStringLiteral(" | ")).toStdString();

    EXPECT_EQ(dialogs, QStringList{QStringLiteral("TRevisionsDlg")}) << "the viewer asked which page to show";
    EXPECT_EQ(p.View()->DrawingCount, 1);
    revision = p.View()->CurrentItemKey.section(QLatin1Char('\t'), 2);
    if (GetParam().ownPage)
        EXPECT_EQ(revision, v.variant);
    else
        EXPECT_NE(revision, v.variant);
    ASSERT_NE(TabDrawing, nullptr);
    ASSERT_TRUE(TabDrawing->ReadRecord());
    EXPECT_EQ(TabDrawing->Value(2), GetParam().ownPage ? v.ownDrawing : v.commonDrawing)
        << "revision " << revision.toStdString();
    revisionText = GetRevisionText(v.assembly.section(QLatin1Char('\t'), 0, 0),
                                   v.assembly.section(QLatin1Char('\t'), 1, 1), revision);
    EXPECT_FALSE(revisionText.isEmpty()) << "no revision has the key " << revision.toStdString();
    EXPECT_TRUE(p.Frame()->windowTitle().contains(revisionText))
        << p.Frame()->windowTitle().toStdString() << " does not name " << revisionText.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Revisions, RevisionOnView,
                         testing::Values(RevisionCase{"OwnPage", true, Backend::Sqlite},
                                         RevisionCase{"OwnPage", true, Backend::Postgres},
                                         RevisionCase{"CommonPage", false, Backend::Sqlite},
                                         RevisionCase{"CommonPage", false, Backend::Postgres}),
                         [](const testing::TestParamInfo<RevisionCase> &info) {
                             return std::string(info.param.name) +
                                    (info.param.backend == Backend::Sqlite ? "_Sqlite" : "_Postgres");
                         });

} // namespace
