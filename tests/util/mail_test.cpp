// The mail layer: what reaches the desktop's mail program and sendmail, read back as the programs
// would read it, and how their failures come back.
#include "tests/util/mail_fakes.h"
#include "util/mail/mail.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The QFile closes and flushes when it leaves scope, so the returned full path names a finished
// file. The path is good only while the caller's QTemporaryDir lives, since that object deletes
// the folder in its destructor.
QString WriteFile(const QTemporaryDir &dir, const QString &name, const QByteArray &data) {
    QFile f(dir.filePath(name));
    f.open(QIODevice::WriteOnly);
    f.write(data);
    return f.fileName();
}

TEST(Mail, SendmailGetsTheMessageAsMime) {
    MailFakes fakes;
    QTemporaryDir dir;
    // QByteArrayLiteral takes its length from the literal itself, so the zero byte and the "end"
    // after it are part of the data. Together with the quotes, CRLF, 0x01 and 0xFF, this shows
    // that the attachment travels as bytes and not as text.
    const QByteArray data = QByteArrayLiteral("\"A\",\"B\",\r\n\x01\xff binary\0end");
    const QString path = WriteFile(dir, QStringLiteral("REPORT.TXT"), data);
    MailMessage m;
    m.from = {QStringLiteral("Parts Desk"), QStringLiteral("desk@example.com")};
    m.to = {{QStringLiteral("Zoë Buyer"), QStringLiteral("buyer@example.com")}};
    m.subject = QStringLiteral("Parts report – weekly");
    m.body = QStringLiteral("Line one\r\nLine two");
    m.attachments = {path};

    ASSERT_EQ(SendMail(m, false), MailSuccess);
    EXPECT_FALSE(fakes.DialogRan());
    // With -t sendmail takes the recipients from the message headers, so the To header checked
    // below decides who gets the mail. With -i a line holding a single dot does not end the
    // message.
    EXPECT_EQ(fakes.SendmailArgs(), (QStringList{"-t", "-i"}));
    const ParsedMail p = ParseMail(fakes.SentMessage());
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.subject, m.subject);
    EXPECT_TRUE(p.from.contains("desk@example.com")) << p.from.toStdString();
    EXPECT_TRUE(p.to.contains("buyer@example.com")) << p.to.toStdString();
    EXPECT_TRUE(p.to.contains(QStringLiteral("Zoë"))) << p.to.toStdString();
    // The CRLF given in the body reads back as a plain line feed, and trimmed() drops any line end
    // after the last line.
    EXPECT_EQ(p.body.trimmed(), QStringLiteral("Line one\nLine two"));
    ASSERT_EQ(p.attachments.size(), 1);
    EXPECT_EQ(p.attachments[0].fileName, QStringLiteral("REPORT.TXT"));
    EXPECT_EQ(p.attachments[0].data, data);
}

TEST(Mail, EmptyAddressesAreLeftOut) {
    MailFakes fakes;
    MailMessage m;
    // A name without an address counts as no recipient: no To text is written, and the send still
    // succeeds.
    m.to = {{QStringLiteral("Nobody"), QString()}};
    m.body = QStringLiteral("text");
    ASSERT_EQ(SendMail(m, false), MailSuccess);
    const ParsedMail p = ParseMail(fakes.SentMessage());
    ASSERT_TRUE(p.ok);
    EXPECT_TRUE(p.from.isEmpty());
    EXPECT_TRUE(p.to.isEmpty());
    EXPECT_TRUE(p.attachments.isEmpty());
    EXPECT_EQ(p.body.trimmed(), QStringLiteral("text"));
}

TEST(Mail, DialogGetsFieldsAsArguments) {
    MailFakes fakes;
    QTemporaryDir dir;
    const QString path = WriteFile(dir, QStringLiteral("my report.txt"), "x");
    MailMessage m;
    m.to = {{QStringLiteral("B"), QStringLiteral("b@example.com")}};
    // A shell would act on the ";", the "$HOME" and the backquotes of the body, so these values
    // would come back changed if one stood in between.
    m.subject = QStringLiteral("S; rm -rf $HOME");
    m.body = QStringLiteral("Body `x`");
    m.attachments = {path};
    ASSERT_EQ(SendMail(m, true), MailSuccess);
    EXPECT_FALSE(fakes.SendmailRan());
    // Every value travels as one argument, untouched by any shell.
    EXPECT_EQ(fakes.DialogArgs(), (QStringList{"--utf8", "--subject", m.subject, "--body", m.body, "--attach",
                                               path, "b@example.com"}));
}

// An address line holding several addresses sends to each of them, on both ways out.
TEST(Mail, EveryAddressOfALineGetsTheMail) {
    // Both comma and semicolon separate addresses. The blanks around them are dropped, and the
    // trailing comma adds no empty fourth recipient.
    MailFakes fakes;
    MailMessage m;
    m.to = {{QStringLiteral("Desk"), QStringLiteral(" a@x.test, evil4@x.test;c@x.test ,")}};
    m.body = QStringLiteral("text");
    ASSERT_EQ(SendMail(m, false), MailSuccess);
    const ParsedMail p = ParseMail(fakes.SentMessage());
    ASSERT_TRUE(p.ok);
    for (const char *address : {"a@x.test", "evil4@x.test", "c@x.test"})
        EXPECT_TRUE(p.to.contains(QLatin1String(address))) << p.to.toStdString();
    ASSERT_EQ(SendMail(m, true), MailSuccess);
    // The three arguments skipped are "--utf8", "--body" and "text". An empty subject adds no
    // "--subject" pair, or the addresses would start two places later.
    EXPECT_EQ(fakes.DialogArgs().mid(3), (QStringList{"a@x.test", "evil4@x.test", "c@x.test"}));
}

// One run of a fake program: dialog picks the way out, exitCode is what the program ends with, and
// expected is what SendMail must make of it. The name becomes part of the test's name, so it must
// be unique and hold only letters, digits and underscores.
struct FailureCase {
    const char *name;
    bool dialog;
    int exitCode;
    int expected;
};

class MailExitCodes : public testing::TestWithParam<FailureCase> {};

TEST_P(MailExitCodes, ExitCodesMapToResults) {
    const FailureCase c = GetParam();
    MailFakes fakes(c.exitCode);
    MailMessage m;
    m.to = {{{}, QStringLiteral("a@example.com")}};
    EXPECT_EQ(SendMail(m, c.dialog), c.expected);
}

// Exit codes are read according to the way out: 2, 3 and 4 come from the dialog program, 67, 75
// and 77 from sendmail. The 1 in the last row shows a sendmail code without a result of its own
// ending as MailFailure.
const FailureCase kFailures[] = {
    {"DialogAttachmentGone", true, 2, MailAttachmentNotFound},
    {"DialogNoMailer", true, 3, MailProgramMissing},
    {"DialogFailed", true, 4, MailFailure},
    {"SendNoUser", false, 67, MailUnknownRecipient},
    {"SendTempFail", false, 75, MailNetworkFailure},
    {"SendNoPerm", false, 77, MailAccessDenied},
    {"SendOther", false, 1, MailFailure},
};

INSTANTIATE_TEST_SUITE_P(Codes, MailExitCodes, testing::ValuesIn(kFailures),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Mail, MissingProgramOrAttachmentIsReportedBeforeAnythingRuns) {
    MailFakes fakes;
    MailMessage m;
    m.attachments = {QStringLiteral("/nonexistent/file.txt")};
    EXPECT_EQ(SendMail(m, true), MailAttachmentNotFound);
    EXPECT_EQ(SendMail(m, false), MailAttachmentNotFound);
    EXPECT_FALSE(fakes.DialogRan());
    EXPECT_FALSE(fakes.SendmailRan());

    m.attachments.clear();
    fakes.Remove(QStringLiteral("sendmail"));
    const QByteArray path = qgetenv("PATH");
    // Removing the fake is not enough, since a real sendmail further along PATH could be found and
    // run.
    qputenv("PATH", path.left(path.indexOf(':'))); // only the fakes' folder
    EXPECT_EQ(SendMail(m, false), MailProgramMissing);
    // The environment belongs to the whole process, so later tests need the old PATH back. The
    // check above is an EXPECT, which lets this line run even when it fails.
    qputenv("PATH", path);
}

} // namespace
