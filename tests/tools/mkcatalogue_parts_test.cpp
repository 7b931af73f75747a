// The generator's pieces: the packed byte layouts and the reading of a libpq connection string.
#include "tools/mkcatalogue/conninfo.h"
#include "tools/mkcatalogue/packed.h"

#include <gtest/gtest.h>

namespace {

// Takes ints so that a byte above 127, such as 0xc9, can stand in the braces without a narrowing
// error; each value keeps its low eight bits.
QByteArray Bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

TEST(PackedTest, ApplicabilityIsThreeCountedTextsAfterTheEncodingWord) {
    // After two zero bytes each text follows its 16-bit length, low byte first: 4 and "1000", 0
    // for the empty text, 3 and "X,Y".
    EXPECT_EQ(PackApplicability(QStringLiteral("1000"), QString(), QStringLiteral("X,Y")),
              Bytes({0, 0, 4, 0}) + "1000" + Bytes({0, 0, 3, 0}) + "X,Y");
}

TEST(PackedTest, LinkDescriptionKeepsItsTextsInAnsi) {
    // The length counts ANSI bytes: É is the single byte 0xc9, so the word takes 5, where UTF-8
    // would need 6.
    EXPECT_EQ(PackLinkDescription(QStringLiteral("ÉCROU"), QStringLiteral("M8")),
              Bytes({0, 0, 5, 0, 0xc9}) + "CROU" + Bytes({2, 0}) + "M8");
}

TEST(PackedTest, RemarkKeysArePaddedWithNulsAndTextsCutAt300) {
    const QByteArray packed = PackRemarks({{"1", {QStringLiteral("a"), QString(400, QLatin1Char('b'))}}}, 5);
    // One record, its key filled to the width of 5 passed above, then the texts, each behind its
    // length; 300 is stored as 44, 1.
    const QByteArray head =
        Bytes({0, 0, 1, 0}) + Bytes({'1', 0, 0, 0, 0}) + Bytes({1, 0}) + "a" + Bytes({300 & 0xff, 300 >> 8});
    // The 400 letters must leave 300 bytes after the 14 of the head, 314 in all.
    ASSERT_EQ(packed.size(), head.size() + 300);
    EXPECT_EQ(packed.left(head.size()), head);
}

TEST(PackedTest, RevisionKeysTakeFourBytes) {
    // "B" gains three nuls, while "ABCDE" loses its last letter and has no nul before the next
    // length.
    EXPECT_EQ(PackRevisions({{"B", QStringLiteral("From 2500")}, {"ABCDE", QString()}}),
              Bytes({0, 0, 2, 0, 'B', 0, 0, 0, 9, 0}) + "From 2500" + "ABCD" + Bytes({0, 0}));
}

struct ConnInfoCase {
    const char *name;
    const char *text;
    bool ok;
    // Compared only when ok is true, so refused cases leave it empty.
    PgConnection expected;
};

// GoogleTest finds this overload through the type's namespace and prints the case name instead of
// raw bytes.
void PrintTo(const ConnInfoCase &c, std::ostream *os) {
    *os << c.name;
}

class ConnInfoTest : public testing::TestWithParam<ConnInfoCase> {};

TEST_P(ConnInfoTest, ReadsKeywordValuePairs) {
    QString error;
    const auto c = ParseConnInfo(QString::fromUtf8(GetParam().text), &error);
    // Must be fatal, since the comparisons below dereference the result.
    ASSERT_EQ(c.has_value(), GetParam().ok) << error.toStdString();
    if (!c) {
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(error.contains(QStringLiteral("secret"))) << "the message must not echo the string";
        return;
    }
    const PgConnection &e = GetParam().expected;
    EXPECT_EQ(c->host, e.host);
    EXPECT_EQ(c->port, e.port);
    EXPECT_EQ(c->database, e.database);
    EXPECT_EQ(c->user, e.user);
    EXPECT_EQ(c->password, e.password);
    EXPECT_EQ(c->options, e.options);
}

// A port not given reads as -1. Unrecognised keywords are joined as quoted pairs with semicolons,
// and a value holding a semicolon is refused. The names become test names, so they must be unique
// and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConnInfoTest,
    testing::Values(ConnInfoCase{"Plain",
                                 "host=127.0.0.1 port=5432 dbname=cat user=pelmora password=pw",
                                 true,
                                 {"127.0.0.1", 5432, "cat", "pelmora", "pw", ""}},
                    ConnInfoCase{"QuotedWithEscapes",
                                 "password = 'a b\\'c' user='x'",
                                 true,
                                 {"", -1, "", "x", "a b'c", ""}},
                    ConnInfoCase{"OtherKeywordsBecomeOptions",
                                 "host=h sslmode=require connect_timeout=5",
                                 true,
                                 {"h", -1, "", "", "", "sslmode='require';connect_timeout='5'"}},
                    ConnInfoCase{"Empty", "", true, {"", -1, "", "", "", ""}},
                    ConnInfoCase{"Unterminated", "password='secret", false, {}},
                    ConnInfoCase{"NoValue", "host", false, {}},
                    ConnInfoCase{"Uri", "postgresql://u:secret@h/db", false, {}},
                    ConnInfoCase{"PortNotANumber", "port=fifty", false, {}},
                    ConnInfoCase{"SemicolonInOption", "application_name='a;secret'", false, {}}),
    [](const testing::TestParamInfo<ConnInfoCase> &info) { return std::string(info.param.name); });

TEST(IdentifierTest, OnlyPlainNamesPass) {
    for (const char *good : {"mkcat_1", "Catalogue", "_x"})
        EXPECT_TRUE(IsPlainIdentifier(QString::fromLatin1(good))) << good;
    for (const char *bad : {"", "1abc", "a-b", "a b", "a;b", "\"a\"", "schéma"})
        EXPECT_FALSE(IsPlainIdentifier(QString::fromUtf8(bad))) << bad;
    // PostgreSQL by default keeps 63 bytes of an identifier, so 64 valid letters are one too many.
    EXPECT_FALSE(IsPlainIdentifier(QString(64, QLatin1Char('a'))));
}

} // namespace
