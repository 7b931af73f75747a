// What the program keeps of one catalogue when the user opens another under the same databases root: the
// user-defined columns that hold a price and a cost are the new catalogue's own, so that its other user
// fields are still offered as list columns.
#include "tests/support/journey.h"
#include "tests/support/modal_driver.h"

#include "print/field_list.h"
#include "shell/databases_tree_dlg.h"
#include "shell/main_frame.h"
#include "shell/open_database.h"
#include "shell/options_record.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTreeWidget>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

using journey::Answer;
using journey::Program;
using support::Backend;

// Runs statements on a catalogue copy through a connection of the test's own; "%S" stands for the schema.
std::string Change(Backend backend, const support::CatalogueCopy &copy, const QStringList &statements) {
    const QString name = QUuid::createUuid().toString(QUuid::Id128);
    std::string why;
    {
        QSqlDatabase db;
        if (backend == Backend::Sqlite) {
            db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(copy.Folder() + QStringLiteral("/PELMORA.MDB"));
        } else {
            db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
            db.setConnectOptions(support::PgConnInfo());
        }
        if (!db.open()) {
            why = "cannot open the copy: " + db.lastError().text().toStdString();
        } else {
            const QString s = copy.Schema().isEmpty() ? QString() : copy.Schema() + QLatin1Char('.');
            QSqlQuery q(db);
            for (const QString &sql : statements)
                if (why.empty() && !q.exec(QString(sql).replace(QStringLiteral("%S"), s)))
                    why = sql.toStdString() + ": " + q.lastError().text().toStdString();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return why;
}

// The databases tree's root expanded and `folder` chosen.
Answer Choose(const QString &folder) {
    return [folder](QWidget *w) {
        auto *dlg = qobject_cast<TDatabasesTreeDlg *>(w);
        ASSERT_NE(dlg, nullptr) << "not the databases tree: " << w->metaObject()->className();
        QTreeWidgetItem *root = dlg->Tree()->topLevelItem(0);
        ASSERT_NE(root, nullptr);
        root->setExpanded(true);
        for (int i = 0; i < root->childCount(); ++i)
            if (QDir(dlg->ItemPath(root->child(i))) == QDir(folder)) {
                dlg->Tree()->setCurrentItem(root->child(i));
                dlg->accept();
                return;
            }
        dlg->reject();
        FAIL() << "the tree does not offer " << folder.toStdString();
    };
}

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
    const std::string why = Change(GetParam(), second,
                                   {QStringLiteral("ALTER TABLE %SSPECIAL RENAME COLUMN PRICE TO WIDTH"),
                                    QStringLiteral("ALTER TABLE %SSPECIAL RENAME COLUMN COST TO DEPTH")});
    ASSERT_TRUE(why.empty()) << why;
    Program p(GetParam());
    ASSERT_TRUE(p.Ok()) << p.Why();
    const QString root = p.Folder() + QStringLiteral("/BOOKS");
    const QString other = root + QStringLiteral("/SECOND");
    ASSERT_TRUE(second.PlaceIn(other));
    Options->BD = root;
    // The first catalogue takes its price and cost out of the extra columns it offers.
    ASSERT_FALSE(OfferedUserFields(FieldListShoppingList).contains(0));

    journey::WhenDialogs({Choose(other)});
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

} // namespace
