/*
 * Checks the builders of SQL conditions, which come in two forms: literal text with quoted values,
 * and text with "?" places beside a list of values. The tests build both forms from the same input
 * and turn the bound one back into literal text, so the two cannot drift apart unnoticed. Keyset
 * conditions read their columns and values from the shared key slots, which must be filled before
 * each build, or take them as arguments. One test runs the bound form on an in-memory SQLite
 * database and compares the rows with a plain C++ comparison. A last table covers the folding of
 * accents.
 */
#include "util/fold_accents.h"
#include "util/sql_text.h"

#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace {

// The literal text a bound condition stands for: each "?" replaced by its value, quotes doubled.
QString Inline(const SqlWhere &where) {
    QString out;
    qsizetype next = 0;
    for (const QChar ch : where.text) {
        // Every "?" in the text counts as a placeholder, so this works only while column names and
        // fixed text hold none. A "?" inside a value does no harm, because inserted values go to
        // the output and are not scanned again.
        if (ch != QLatin1Char('?')) {
            out += ch;
            continue;
        }
        // value() past the end of the list gives an empty variant and not a crash, so a missing
        // value shows up in the count check after the loop.
        QString v = where.values.value(next++).toString();
        DoubleQuotes(v);
        out += QLatin1Char('\'') + v + QLatin1Char('\'');
    }
    EXPECT_EQ(next, where.values.size()) << "placeholders and values out of step";
    return out;
}

// Fills all the slots, not just the ones given: value() past the end of a list yields a null
// string, which clears whatever an earlier case left there.
void SetKeys(const QStringList &names, const QStringList &values) {
    for (int i = 0; i < KeySlotCount; ++i) {
        KeyColumnNames[i] = names.value(i);
        KeyColumnValues[i] = values.value(i);
    }
}

TEST(DoubleQuotes, DoublesAndCutsOnlyBetweenPairs) {
    struct Case {
        QString in;
        QString out;
    };
    // Results are cut at 127 characters, but a doubled quote is never split. In the fifth row 125
    // letters and the pair make exactly 127, so the pair stays and the "z" is cut.
    const Case cases[] = {
        {"O'BRIEN", "O''BRIEN"},
        {"''", "''''"},
        {"", ""},
        {QString(126, 'x') + "'", QString(126, 'x')}, // a doubled quote would end past 127: left out whole
        {QString(125, 'x') + "'z", QString(125, 'x') + "''"},
        {QString(200, 'y'), QString(127, 'y')},
    };
    for (const Case &c : cases) {
        QString text = c.in;
        DoubleQuotes(text);
        EXPECT_EQ(text, c.out) << c.in.toStdString();
    }
}

// One call made in both forms. The start text is what the condition already holds, while literal
// and bound are the whole text expected afterwards, start included. The values list is empty where
// the condition has no "?".
struct ConditionCase {
    const char *start;
    const char *column;
    QString value;
    CompareOp op;
    bool nullAware;
    const char *literal;
    const char *bound;
    QVariantList values;
};

TEST(AppendCondition, LiteralAndBoundShapes) {
    // For an empty value only equality leaves a condition, with an IS NULL branch when nullAware
    // is set, and it binds nothing. The other operators drop the condition and take back a
    // trailing " AND " so that the text stays valid: "X IS NULL AND " becomes "X IS NULL". "X AND"
    // has no blank at its end and is left alone. An operator outside the enum, here 9, is written
    // as "=".
    const ConditionCase cases[] = {
        {"", "FACTNO", "AB", CompareEqual, false, "FACTNO = 'AB'", "FACTNO = ?", {"AB"}},
        {"", "NAME", "O'BRIEN", CompareGreaterEqual, true, "NAME >= 'O''BRIEN'", "NAME >= ?", {"O'BRIEN"}},
        {"X IS NULL AND ",
         "A",
         "1",
         CompareLessEqual,
         false,
         "X IS NULL AND A <= '1'",
         "X IS NULL AND A <= ?",
         {"1"}},
        {"", "A", "1", CompareNotEqual, false, "A <> '1'", "A <> ?", {"1"}},
        {"", "A", "1", CompareLess, false, "A < '1'", "A < ?", {"1"}},
        {"", "A", "1", static_cast<CompareOp>(9), false, "A = '1'", "A = ?", {"1"}},
        // Empty values.
        {"", "C", "", CompareEqual, true, " ( C IS NULL OR C = '' )", " ( C IS NULL OR C = '' )", {}},
        {"", "C", "", CompareEqual, false, "C = ''", "C = ''", {}},
        {"X IS NULL AND ", "C", "", CompareGreaterEqual, true, "X IS NULL", "X IS NULL", {}},
        {" AND ", "C", "", CompareLess, false, "", "", {}},
        {"X AND", "C", "", CompareNotEqual, false, "X AND", "X AND", {}},
        {"X", "C", "", CompareLessEqual, false, "X", "X", {}},
    };
    for (const ConditionCase &c : cases) {
        SCOPED_TRACE(c.literal);
        QString literal = QString::fromLatin1(c.start);
        AppendCondition(literal, c.column, c.value, c.op, c.nullAware);
        EXPECT_EQ(literal, QString::fromLatin1(c.literal));

        SqlWhere bound{QString::fromLatin1(c.start), {}};
        AppendCondition(bound, c.column, c.value, c.op, c.nullAware);
        EXPECT_EQ(bound.text, QString::fromLatin1(c.bound));
        EXPECT_EQ(bound.values, c.values);
        EXPECT_EQ(Inline(bound), literal);
    }
}

// AppendAnd writes its AND before it is known whether a condition follows. The empty PCS_NO adds
// none, so AppendCondition has to remove that AND again. The bound value keeps its single quote,
// since doubling belongs to the literal form only.
TEST(AppendCondition, RunJoinedByAndStaysWellFormedWhenLastDropsOut) {
    SqlWhere where;
    AppendCondition(where, "FACTNO", "O'BRIEN", CompareEqual, true);
    AppendAnd(where);
    AppendCondition(where, "PCS_NO", "", CompareGreaterEqual, true);
    EXPECT_EQ(where.text, QStringLiteral("FACTNO = ?"));
    EXPECT_EQ(where.values, QVariantList{"O'BRIEN"});
}

// One keyset build. n is how many of the key columns take part, and direction is 0 for the exact
// key, 1 for the key and what follows, and 2 or -1 for the key and what comes before. The form
// comes last with a default, so only the Blank rows have to name it.
struct KeysetCase {
    QStringList names;
    QStringList values;
    int n;
    int direction;
    const char *literal;
    EmptyKeyForm form = EmptyKeyForm::Empty;
};

TEST(BuildKeysetCondition, Shapes) {
    const QStringList two{"FACTNO", "PCS_NO"};
    // Several columns are compared as one key: a row is past V1, V2 if FACTNO > 'V1', or if FACTNO
    // = 'V1' and PCS_NO >= 'V2'. Only the last column includes equality; an earlier one with ">="
    // would let in rows that lie before the key. EmptyKeyForm::Blank writes an empty value as ' '
    // in the ordering comparisons, while equality keeps ''. With n = 0 the condition is empty.
    const KeysetCase cases[] = {
        {{"FACTNO"}, {"AB"}, 1, 1, "FACTNO >= 'AB'"},
        {{"FACTNO"}, {"AB"}, 1, 2, "FACTNO <= 'AB'"},
        {{"FACTNO"}, {""}, 1, 0, "( FACTNO IS NULL  OR FACTNO = '' )"},
        {{"FACTNO"}, {""}, 1, 1, "FACTNO >= ''"},
        {{"FACTNO"}, {""}, 1, 1, "FACTNO >= ' '", EmptyKeyForm::Blank},
        {{"FACTNO"}, {""}, 1, 2, "FACTNO <= ' '", EmptyKeyForm::Blank},
        {two, {"V1", "V2"}, 2, 1, "FACTNO > 'V1' OR (FACTNO = 'V1' AND PCS_NO >= 'V2')"},
        {two, {"V1", "V2"}, 2, -1, "FACTNO < 'V1' OR (FACTNO = 'V1' AND PCS_NO <= 'V2')"},
        {two, {"O'BRIEN", ""}, 2, 0, "FACTNO = 'O''BRIEN' AND ( PCS_NO IS NULL  OR PCS_NO = '' )"},
        {two, {"O'BRIEN", "X"}, 2, 1, "FACTNO > 'O''BRIEN' OR (FACTNO = 'O''BRIEN' AND PCS_NO >= 'X')"},
        {two, {"V1", "V2"}, 1, 0, "FACTNO = 'V1'"},
        {{"A", "B", "C"},
         {"1", "", "3"},
         3,
         1,
         "A > '1' OR (A = '1' AND B > '') OR (A = '1' AND B = '' AND C >= '3')"},
        {{"A", "B", "C"},
         {"1", "", "3"},
         3,
         1,
         "A > '1' OR (A = '1' AND B > ' ') OR (A = '1' AND B = '' AND C >= '3')",
         EmptyKeyForm::Blank},
        {{"A", "B"}, {"1", QString()}, 2, 2, "A < '1' OR (A = '1' AND B <= '')"},
        {two, {"V1", "V2"}, 0, 1, ""},
    };
    for (const KeysetCase &c : cases) {
        SCOPED_TRACE(c.literal);
        // The two builds that follow take no keys as arguments but read these slots, so they must
        // be set first.
        SetKeys(c.names, c.values);
        QString literal;
        BuildKeysetCondition(literal, c.n, c.direction, c.form);
        EXPECT_EQ(literal, QString::fromLatin1(c.literal));

        SqlWhere bound;
        BuildKeysetCondition(bound, c.n, c.direction, c.form);
        for (const QVariant &v : bound.values)
            EXPECT_FALSE(v.toString().isNull()) << "a null text binds as NULL and matches no row";
        EXPECT_FALSE(bound.text.contains(QLatin1String("O'BRIEN"))) << "a value leaked into the SQL text";
        EXPECT_EQ(Inline(bound), literal);
        // Doubling the quotes in the slot itself would spoil the next build: O'BRIEN would reach
        // it as O''BRIEN and match nothing.
        EXPECT_EQ(KeyColumnValues[0], c.values.value(0)) << "the key slots must stay raw";

        // The overload that takes the keys as arguments must give the same text and values as the
        // one that reads the slots.
        SqlWhere explicitKeys;
        BuildKeysetCondition(explicitKeys, c.names, c.values, c.n, c.direction, c.form);
        EXPECT_EQ(explicitKeys.text, bound.text);
        EXPECT_EQ(explicitKeys.values, bound.values);
    }
}

// The bound keyset condition run on a real database walks the rows in key order, quotes and empty
// key parts (stored as '') included.
TEST(BuildKeysetCondition, BoundFormNavigatesSqlite) {
    // Connection names are shared by the whole process, so a fresh UUID keeps this database apart
    // from any other.
    const QString connection = QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(QStringLiteral(":memory:"));
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE T (FACTNO TEXT, PCS_NO TEXT)")));
        const QList<QPair<QString, QString>> rows{
            {"A", "1"}, {"A", "2"}, {"O'BRIEN", "1"}, {"O'BRIEN", "2'"}, {"O'BRIEN", "3"},
            {"P", "0"}, {"A", ""},  {"", "1"},        {"", ""},          {"O'BRIEN'; DROP TABLE T; --", "1"}};
        for (const auto &[f, p] : rows) {
            ASSERT_TRUE(q.prepare(QStringLiteral("INSERT INTO T VALUES (?, ?)")));
            q.addBindValue(f);
            q.addBindValue(p);
            ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
        }
        for (const auto &[f, p] : rows) {
            for (const int direction : {0, 1, 2}) {
                // Empty parts are passed as null strings on purpose, though the table holds ''.
                // The builder must bind them as empty text, because a comparison with NULL is not
                // true for any row.
                SetKeys({"FACTNO", "PCS_NO"}, {f.isEmpty() ? QString() : f, p.isEmpty() ? QString() : p});
                SqlWhere where;
                BuildKeysetCondition(where, 2, direction);
                ASSERT_TRUE(q.prepare("SELECT FACTNO, PCS_NO FROM T WHERE " + where.text));
                for (const QVariant &v : where.values)
                    q.addBindValue(v);
                ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
                QList<QPair<QString, QString>> got;
                while (q.next())
                    got.append({q.value(0).toString(), q.value(1).toString()});
                QList<QPair<QString, QString>> want;
                // The expected rows come from the pair's own "<", which compares the first part
                // and then the second, just as the keyset condition should. For direction 1 the
                // key ("A", "2") keeps ("A", "2") but not ("A", "1") or ("A", ""). The data is
                // plain ASCII, so QString and SQLite's default text order agree.
                for (const auto &row : rows) {
                    const bool keep = direction == 0   ? row == qMakePair(f, p)
                                      : direction == 1 ? !(row < qMakePair(f, p))
                                                       : !(qMakePair(f, p) < row);
                    if (keep)
                        want.append(row);
                }
                // The query has no ORDER BY, so its rows may come in any order; sorting both lists
                // leaves only the choice of rows to compare.
                std::sort(got.begin(), got.end());
                std::sort(want.begin(), want.end());
                EXPECT_EQ(got, want) << f.toStdString() << "|" << p.toStdString() << " direction "
                                     << direction;
            }
        }
    }
    // Must come after the inner block, which destroys the database and query objects: Qt wants no
    // user of a connection left when it is removed.
    QSqlDatabase::removeDatabase(connection);
}

TEST(FoldAccents, Table) {
    struct Case {
        QString in;
        QString out;
    };
    // Only accented Latin-1 letters change, each into one plain letter, so the length stays the
    // same. Letters without a simple base, such as "Æ", "ß" and "Ø", are kept. So are those
    // outside Latin-1: "ÿ" becomes "y", but "Ÿ" stays.
    const Case cases[] = {
        {QStringLiteral("Élément"), QStringLiteral("Element")},
        {QStringLiteral("ÀÁÂÃÄÅÇÈÉÊËÌÍÎÏÑÒÓÔÕÖÙÚÛÜÝ"), QStringLiteral("AAAAAACEEEEIIIINOOOOOUUUUY")},
        {QStringLiteral("àáâãäåçèéêëìíîïñòóôõöùúûüýÿ"), QStringLiteral("aaaaaaceeeeiiiinooooouuuuyy")},
        {QStringLiteral("ÆßØæøÐðÞþ×÷"), QStringLiteral("ÆßØæøÐðÞþ×÷")},
        {QStringLiteral("ŸŒšµ¿ plain 123"), QStringLiteral("ŸŒšµ¿ plain 123")},
        {QString(), QString()},
    };
    for (const Case &c : cases) {
        QString text = c.in;
        FoldAccents(text);
        EXPECT_EQ(text, c.out) << c.in.toStdString();
    }
}

} // namespace
