// List names: cleaning of new names, the reserved databases that share the folder, the offered lists.
#include "shopping/list_names.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct NameCase {
    const char *typed;
    const char *cleaned;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// NameCase. A failing case is then shown by its typed name.
void PrintTo(const NameCase &c, std::ostream *os) {
    *os << c.typed;
}

class CleanName : public ::testing::TestWithParam<NameCase> {};

TEST_P(CleanName, ReservedCharactersBecomeUnderscoresAndTheNameIsCut) {
    EXPECT_EQ(CleanNewListName(QString::fromUtf8(GetParam().typed)), QString::fromUtf8(GetParam().cleaned));
}

// Each reserved character gives one underscore, with runs not merged: the four in |<>? become
// four. Dots stay.
INSTANTIATE_TEST_SUITE_P(Cases, CleanName,
                         ::testing::Values(NameCase{"a:b*c", "a_b_c"}, NameCase{"\"x/y\\z|<>?", "_x_y_z____"},
                                           NameCase{"order.2024.v1", "order.2024.v1"},
                                           NameCase{"plain", "plain"}));

// Tests both sides of the limit: 70 characters are cut to 63, and exactly 63 pass unchanged.
TEST(CleanNameLength, SeventyCharactersKeepTheFirstSixtyThree) {
    const QString seventy(70, QLatin1Char('n'));
    EXPECT_EQ(CleanNewListName(seventy), seventy.left(63));
    const QString exact(63, QLatin1Char('m'));
    EXPECT_EQ(CleanNewListName(exact), exact);
}

TEST(ListNames, ReservedNamesAreHiddenAndExtensionsOfAnyCaseDropped) {
    QTemporaryDir dir;
    for (const char *file : {"LIST1.MDB", "list2.mdb", "PCSSSE.MDB", "annot.mdb", "Pelmora.Mdb",
                             "order.v2.MDB", "notes.txt", "SSE.MDB.bak"}) {
        QFile f(dir.filePath(QString::fromUtf8(file)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Reserved names are matched whatever their case, and just the final extension goes, so
    // order.v2.MDB is offered as order.v2. SSE.MDB.bak does not end in the extension.
    EXPECT_EQ(ListNamesInFolder(dir.path()),
              (QStringList{QStringLiteral("LIST1"), QStringLiteral("list2"), QStringLiteral("order.v2")}));
    EXPECT_TRUE(IsReservedListName(QStringLiteral("partprop")));
    EXPECT_FALSE(IsReservedListName(QStringLiteral("PCS1")));
}

} // namespace
