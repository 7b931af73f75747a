// What a user reads when the server did not store a change: a session the server ended (shut down,
// restarted, crashed) is a lost connection, not a refusal, and no empty code in brackets is shown.
#include "data/catalogue.h"
#include "data/write_transaction.h"

#include <QSqlError>

#include <gtest/gtest.h>

namespace {

struct Case {
    const char *name;
    const char *state;
    const char *text; // as the driver gives it: the server's text, the code after it in brackets
    const char *said;
};

class ServerWriteFailure : public testing::TestWithParam<Case> {};

TEST_P(ServerWriteFailure, SaysWhatHappened) {
    const Case &c = GetParam();
    const bool connected = CatalogueSession.Connected;
    CatalogueSession.Connected = true;
    const QSqlError error(QStringLiteral("QPSQL: Unable to create query"), QString::fromUtf8(c.text),
                          QSqlError::StatementError, QString::fromLatin1(c.state));
    const QString said = ServerWriteFailureText(error, QStringLiteral("ANNOT"));
    CatalogueSession.Connected = connected;
    EXPECT_EQ(said, QString::fromUtf8(c.said));
    EXPECT_FALSE(said.contains(QStringLiteral("()")));
}

const Case kCases[] = {
    {"AdministratorCommand", "57P01",
     "FATAL:  terminating connection due to administrator command\nserver closed the connection "
     "unexpectedly(57P01)",
     "the connection to the server was lost"},
    {"CrashShutdown", "57P02",
     "FATAL:  terminating connection because of crash of another server process(57P02)",
     "the connection to the server was lost"},
    {"CannotConnectNow", "57P03", "FATAL:  the database system is shutting down(57P03)",
     "the connection to the server was lost"},
    {"ConnectionClass", "08006", "connection failure(08006)", "the connection to the server was lost"},
    {"NoCodeConnectionGone", "",
     "server closed the connection unexpectedly\n\tThis probably means the server terminated abnormally()",
     "the connection to the server was lost"},
    {"Locked", "55P03", "could not obtain lock(55P03)",
     "another program is using the ANNOT table at this moment"},
    {"Refused", "23505", "duplicate key value violates unique constraint(23505)",
     "the server refused it (duplicate key value violates unique constraint, 23505)"},
    {"RefusedWithoutCode", "", "value too long()", "the server refused it (value too long)"},
    {"Nothing", "", "", "the server did not take it"},
};

INSTANTIATE_TEST_SUITE_P(Texts, ServerWriteFailure, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
