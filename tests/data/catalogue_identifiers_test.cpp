// Column names a catalogue reports for itself never reach SQL unless they are names the tables expect.
#include "tables1_catalogue.h"

#include "data/tables/dict_table.h"
#include "data/tables/interno_table.h"
#include "data/tables/serv_link_table.h"

#include <functional>

namespace {

struct HostileCase {
    const char *table;
    int ordinal;       // 1-based column given the hostile name
    const char *valid; // a column of the table the payload leans on
    int index;
    std::function<TDbTable *()> make;
};

using Identifiers = T1BackendTest;

TEST_P(Identifiers, HostileColumnNamesAreNeverSpliced) {
    T1_PREPARE();
    const HostileCase cases[] = {
        {"SERV_LINK", 7, "FACTNO", 0, [] { return new TServLinkTable; }},
        {"INTERNO", 3, "FACTNO", 0, [] { return new TInternoTable; }},
        {"DICT", 2, "CODE", 1, [] { return new TDictTable; }},
    };
    QSqlQuery q(cat->Db());
    if (cat->IsPg()) {
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE SEQUENCE ") + cat->Qualified(QStringLiteral("probe"))));
    }
    for (const HostileCase &c : cases) {
        SCOPED_TRACE(c.table);
        const QString name = QString::fromLatin1(c.table);
        CatalogueShape shape;
        shape.dialect = cat->Dialect();
        const QList<TableDef> tables = CatalogueTables(shape);
        const TableDef *def = FindTable(tables, name);
        ASSERT_TRUE(def);
        // A select-list item or order key that calls a function with a visible effect.
        const QString hostile = QStringLiteral("%1,(SELECT nextval('%2'))")
                                    .arg(QLatin1String(c.valid), cat->Qualified(QStringLiteral("probe")));
        QStringList columns;
        for (int i = 0; i < def->columns.size(); ++i) {
            QString n = i + 1 == c.ordinal ? hostile : def->columns[i].name;
            columns << QLatin1Char('"') + n.replace(QLatin1Char('"'), QLatin1String("\"\"")) +
                           QStringLiteral("\" TEXT");
        }
        ASSERT_TRUE(cat->Drop(name));
        ASSERT_TRUE(q.exec(
            QStringLiteral("CREATE TABLE %1 (%2)").arg(cat->Qualified(name), columns.join(QLatin1Char(',')))))
            << q.lastError().text().toStdString();
        QStringList values;
        for (int i = 0; i < def->columns.size(); ++i)
            values << QStringLiteral("'1'");
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO %1 VALUES (%2)")
                               .arg(cat->Qualified(name), values.join(QLatin1Char(',')))))
            << q.lastError().text().toStdString();
    }
    ASSERT_TRUE(cat->Open());
    for (const HostileCase &c : cases) {
        SCOPED_TRACE(c.table);
        std::unique_ptr<TDbTable> t(c.make());
        t->Open(0, 1, c.index);
        for (int ok = t->recfirst(), n = 0; ok && n < 3; ok = t->recnext(), ++n) {
        }
        SqlText select;
        t->BuildOpenSelect(select);
        EXPECT_FALSE(select.text.contains(QLatin1String("nextval"), Qt::CaseInsensitive))
            << select.text.toStdString();
    }
    if (cat->IsPg()) {
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT last_value, is_called FROM ") +
                           cat->Qualified(QStringLiteral("probe"))));
        ASSERT_TRUE(q.next());
        EXPECT_FALSE(q.value(1).toBool()) << "a column name ran as SQL";
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, Identifiers, ::testing::Values(T1Backend::Sqlite, T1Backend::Postgres),
                         T1Name);

} // namespace
