// SQL texts of the table classes: values only as bound parameters, keyset conditions that treat
// empty key parts as '', and the first-row SELECT of each syntax.
#include "data/sql_command.h"

#include <gtest/gtest.h>

namespace {

// The condition expected for the first n names: direction 0 asks for equality, 1 for rows from the
// key onward, 2 for rows up to it.
struct KeysetCase {
    int n, direction;
    const char *text;
    std::vector<const char *> values;
};

TEST(SqlCommand, KeysetConditionsBindEveryValue) {
    const QStringList names = {QStringLiteral("FACTNO"), QStringLiteral("PCS_NO"), QStringLiteral("POS")};
    const QStringList values = {QStringLiteral("O'BRIEN"), QString(), QStringLiteral("3")};
    // Equality on an empty part matches NULL or '' in the text itself and binds nothing, so n = 2
    // yields one value; the range forms compare whole rows and bind all n parts, the empty one
    // included.
    const KeysetCase cases[] = {
        {1, 1, "FACTNO >= ?", {"O'BRIEN"}},
        {1, 0, "FACTNO = ?", {"O'BRIEN"}},
        {2, 0, "FACTNO = ? AND ( PCS_NO IS NULL  OR PCS_NO = '' )", {"O'BRIEN"}},
        {2, 1, "(FACTNO,PCS_NO) >= (?,?)", {"O'BRIEN", ""}},
        {3, 2, "(FACTNO,PCS_NO,POS) <= (?,?,?)", {"O'BRIEN", "", "3"}},
    };
    for (const KeysetCase &c : cases) {
        SqlText where;
        BuildKeysetConditionP(where, names, values, c.n, c.direction);
        EXPECT_EQ(where.text.toStdString(), c.text);
        // The loop below indexes by the expected count, so a shorter list must stop the test here.
        ASSERT_EQ(where.values.size(), qsizetype(c.values.size())) << c.text;
        for (size_t i = 0; i < c.values.size(); ++i) {
            EXPECT_EQ(where.values[qsizetype(i)].toString().toStdString(), c.values[i]);
            // A null value would also read as an empty string above; only this check tells the two
            // apart.
            EXPECT_FALSE(where.values[qsizetype(i)].isNull()) << "an empty key part is bound as '', not NULL";
        }
    }
}

TEST(SqlCommand, LiteralFormDoublesQuotesForMessagesOnly) {
    SqlText t;
    t << "SELECT * FROM PCS WHERE FACTNO = ";
    t.bind(QStringLiteral("O'BRIEN"));
    EXPECT_EQ(t.text, QStringLiteral("SELECT * FROM PCS WHERE FACTNO = ?"));
    // The bound value is kept apart from the text; Literal puts it in place of the ? with its
    // quote doubled.
    EXPECT_EQ(t.Literal(), QStringLiteral("SELECT * FROM PCS WHERE FACTNO = 'O''BRIEN'"));
}

TEST(SqlCommand, FirstRowSelectInEachSyntax) {
    SqlText sel;
    sel << "SELECT FACTNO,PCS_NO FROM PCS";
    const QString order = QStringLiteral(" ORDER BY FACTNO,PCS_NO");
    // The row limit's place depends on the syntax: TOP 1 follows SELECT, LIMIT 1 follows the
    // order.
    EXPECT_EQ(FirstRowSelect(sel, order, SqlSyntax::SqlServer).text,
              QStringLiteral("SELECT TOP 1 FACTNO,PCS_NO FROM PCS ORDER BY FACTNO,PCS_NO"));
    // ROWNUM counts the ordered rows, so the first of the order is taken.
    EXPECT_EQ(FirstRowSelect(sel, order, SqlSyntax::Oracle).text,
              QStringLiteral(
                  "SELECT * FROM (SELECT FACTNO,PCS_NO FROM PCS ORDER BY FACTNO,PCS_NO) WHERE ROWNUM < 2"));
    EXPECT_EQ(FirstRowSelect(sel, order, SqlSyntax::Limit).text,
              QStringLiteral("SELECT FACTNO,PCS_NO FROM PCS ORDER BY FACTNO,PCS_NO LIMIT 1"));
}

} // namespace
