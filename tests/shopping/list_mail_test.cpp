#include "platform/message_box.h"
#include "shopping/header_fields.h"
#include "shopping/list_files.h"
#include "shopping/list_mail.h"
#include "tests/shopping/shop_fixture.h"
#include "tests/util/mail_fakes.h"

namespace {

class ListMailTest : public ShopListTest {
protected:
    // The order matters: the form must be on disk before LoadHeaderFields looks in the folder, and
    // the list must exist before a line is added and its two files are written.
    void SetUp() override {
        ShopListTest::SetUp();
        // The text after the bar is the field's starting value: "Ref|R-7" reaches L1.HEA as Ref, a
        // tab and R-7.
        Write(QStringLiteral("REQFORM.TXT"),
              "FIELD 1 1 10 40 0 \"Ref|R-7\" FIELD 1 2 10 40 0 \"Site|North\"");
        LoadHeaderFields(folder);
        MakeList(QStringLiteral("L1"));
        catalogue->Add(QStringLiteral("ABCD"), QStringLiteral("P1"), QStringLiteral("Bolt"));
        AddLine(QStringLiteral("ABCD"), QStringLiteral("P1"), 2);
        ReadHeaderFile();
        ASSERT_EQ(WriteHeaderFile(), 1);
        ASSERT_EQ(WriteAsciiFile(false), 1);
    }
    void TearDown() override {
        FreeHeaderFields();
        ShopListTest::TearDown();
    }
    // The file is closed when `f` goes out of scope, so its bytes are on disk on return. A failed
    // ASSERT leaves just this helper, not the calling test.
    void Write(const QString &name, const QByteArray &bytes) {
        QFile f(folder + QLatin1Char('/') + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // The file names of the attachments xdg-email was given.
    QStringList Attached(const QStringList &args) {
        QStringList out;
        // Stops one short of the end, so a trailing --attach without a value is not read past the
        // list.
        for (qsizetype i = 0; i + 1 < args.size(); ++i)
            if (args[i] == QLatin1String("--attach"))
                out << QFileInfo(args[i + 1]).fileName();
        return out;
    }
    // A missing flag and a flag without a value both give an empty string, which is why the tests
    // for an absent body ask args.contains instead.
    QString After(const QStringList &args, const QString &flag) {
        const qsizetype i = args.indexOf(flag);
        return i >= 0 && i + 1 < args.size() ? args[i + 1] : QString();
    }
    // Being a member, it exists before SetUp runs and lasts until after TearDown.
    MailFakes fakes;
};

TEST(NextTextLine, SplitsAtCrLfOnly) {
    // A lone CR or LF stays inside its line, two CR LF pairs in a row yield an empty line, and the
    // last line comes back although nothing ends it.
    const QByteArray text = "a\rb\r\n\r\nc\nd";
    qsizetype cursor = 0;
    QByteArray line;
    QList<QByteArray> lines;
    while (NextTextLine(text, cursor, line))
        lines << line;
    EXPECT_EQ(lines, (QList<QByteArray>{"a\rb", "", "c\nd"}));
}

TEST_F(ListMailTest, WithoutEmailTxtTheDialogOpensWithTheDefaultSubject) {
    ShopSettings().SendDirectly = true; // no set-up file: the dialog all the same
    MailShoppingList(nullptr);
    ASSERT_TRUE(fakes.DialogRan());
    EXPECT_FALSE(fakes.SendmailRan());
    const QStringList args = fakes.DialogArgs();
    EXPECT_EQ(After(args, QStringLiteral("--subject")), QStringLiteral("Shopping List L1"));
    EXPECT_EQ(Attached(args), (QStringList{QStringLiteral("L1.HEA"), QStringLiteral("L1.ASC")}));
    EXPECT_FALSE(args.contains(QStringLiteral("--body")));
}

TEST_F(ListMailTest, SendsDirectlyFromEmailTxtWithPlainSubjectAndFieldReferences) {
    // Line by line: sender name, sender address, recipient name, recipient address, subject, then
    // the body.
    Write(QStringLiteral("EMAIL.TXT"), "Stores\r\nstores@example.com\r\nSupplier\r\norders@example.com\r\n"
                                       "Order %s %n %d 100%\r\nRef %%1 at %%2, %%99 and %%0.\r\n");
    ShopSettings().SendDirectly = true;
    MessageBoxRecorder boxes;
    MailShoppingList(nullptr);
    ASSERT_TRUE(fakes.SendmailRan());
    const ParsedMail mail = ParseMail(fakes.SentMessage());
    ASSERT_TRUE(mail.ok);
    // Just %s is replaced, by the list name; %n, %d and a bare percent sign stay as typed.
    EXPECT_EQ(mail.subject, QStringLiteral("Order L1 %n %d 100%"));
    EXPECT_TRUE(mail.from.contains(QStringLiteral("stores@example.com")));
    EXPECT_TRUE(mail.to.contains(QStringLiteral("orders@example.com")));
    // %%1 and %%2 count the form's header fields from one, giving R-7 and North. There is no field
    // 99 or 0, so those references are left standing.
    EXPECT_EQ(mail.body.trimmed(), QStringLiteral("Ref R-7 at North, %%99 and %%0."));
    ASSERT_EQ(mail.attachments.size(), 2);
    EXPECT_EQ(mail.attachments[0].fileName, QStringLiteral("L1.HEA"));
    EXPECT_TRUE(mail.attachments[0].data.contains("Ref\tR-7"));
    EXPECT_EQ(mail.attachments[1].fileName, QStringLiteral("L1.ASC"));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Email was successfully sent")});
}

TEST_F(ListMailTest, HtmlPagesAreAttachedInsteadOfTheLineFile) {
    QByteArray tmpl = "<script>\r\nfunction Init()\r\n{\r\n}\r\n</script>\r\n";
    // One part number row per page, so the list's three lines need three pages, lettered A to C.
    tmpl += "<tr><td id=PMR_PARTNO></td></tr>\r\n";
    Write(QStringLiteral("REQFORM.HTM"), tmpl);
    // Starts at 2 because SetUp has already added P1.
    for (int i = 2; i <= 3; ++i) {
        catalogue->Add(QStringLiteral("ABCD"), QStringLiteral("P%1").arg(i));
        AddLine(QStringLiteral("ABCD"), QStringLiteral("P%1").arg(i), 1);
    }
    // The subject and body given here must not show up: this run expects the dialog to get the
    // default subject and no --body.
    Write(QStringLiteral("EMAIL.TXT"), "a\r\na@example.com\r\nb\r\nb@example.com\r\nNot used\r\nbody\r\n");
    ShopSettings().SendHtml = true;
    MailShoppingList(nullptr);
    const QStringList args = fakes.DialogArgs();
    EXPECT_EQ(Attached(args), (QStringList{QStringLiteral("L1.HEA"), QStringLiteral("L1-A.HTM"),
                                           QStringLiteral("L1-B.HTM"), QStringLiteral("L1-C.HTM")}));
    EXPECT_EQ(After(args, QStringLiteral("--subject")), QStringLiteral("Shopping List L1"));
    EXPECT_FALSE(args.contains(QStringLiteral("--body")));
}

TEST_F(ListMailTest, IncludedFilesGoIntoTheBodyAndNeedEmailTxt) {
    ShopSettings().IncludeAscii = true;
    MessageBoxRecorder boxes;
    MailShoppingList(nullptr);
    EXPECT_FALSE(fakes.DialogRan());
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts()[0].contains(QStringLiteral("\"EMAIL.TXT\"")));

    // Five empty lines take the places of the names, addresses and subject, which makes Hello the
    // first body line.
    Write(QStringLiteral("EMAIL.TXT"), "\r\n\r\n\r\n\r\n\r\nHello\r\n");
    MailShoppingList(nullptr);
    const QStringList args = fakes.DialogArgs();
    EXPECT_TRUE(Attached(args).isEmpty());
    const QString body = After(args, QStringLiteral("--body"));
    EXPECT_TRUE(body.startsWith(QStringLiteral("Hello\r\nASSEMBLIES"))) << body.toStdString();
    EXPECT_TRUE(body.contains(QStringLiteral("Details:\r\n")));
    EXPECT_TRUE(body.contains(QStringLiteral("Bolt")));
}

TEST_F(ListMailTest, MailProgramFailureIsReportedWithTheAttachments) {
    // A MailFakes puts its folder first on PATH, so this later set hides the fixture's.
    MailFakes failing(23);
    MessageBoxRecorder boxes;
    MailShoppingList(nullptr);
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts()[0].contains(QStringLiteral("L1.HEA\n")));
}

// A mail program that is not installed is named in the box: sendmail when the list goes directly, the
// desktop's mail program otherwise. Sending directly used to name xdg-email.
TEST_F(ListMailTest, TheMissingMailProgramIsTheOneNamed) {
    Write(QStringLiteral("EMAIL.TXT"), "Stores\r\nstores@example.com\r\nSupplier\r\norders@example.com\r\n"
                                       "Order %s\r\nBody\r\n");
    const struct {
        bool direct;
        const char *missing;
    } cases[] = {{true, "sendmail"}, {false, "xdg-email"}};
    // Taken before the loop, so each case starts from the same PATH, with the fixture's fakes
    // still on it.
    const QByteArray path = qgetenv("PATH");
    for (const auto &c : cases) {
        MailFakes fakesAlone;
        fakesAlone.Remove(QString::fromLatin1(c.missing));
        const QByteArray withFakes = qgetenv("PATH");
        // Without this cut, the fixture's fakes or an installed mail program further along PATH
        // would be found in place of the removed one.
        qputenv("PATH", withFakes.left(withFakes.indexOf(':'))); // only the fakes' folder
        ShopSettings().SendDirectly = c.direct;
        MessageBoxRecorder boxes;
        MailShoppingList(nullptr);
        qputenv("PATH", path);
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Cannot start ") + QLatin1String(c.missing)})
            << (c.direct ? "sending directly" : "through the mail program");
    }
}

} // namespace
