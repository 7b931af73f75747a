// Go to Topic: language variants of manual names, the addresses allowed, the link choice and the
// way each kind of manual is shown.
#include "viewer/service_topic.h"

#include "platform/message_box.h"
#include "platform/profile.h"
#include "tests/support/test_app.h"
#include "tests/viewer/viewer_dialogs_double.h"
#include "tools/mkcatalogue/demo_manuals.h"
#include "viewer/html_pane.h"
#include "viewer/pdf_pane.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// One stored file name with a language code. The last two fields are the expected variant and the
// expected flag, which is true when the name contains "%s" and so has no plain form to fall back
// on.
struct VariantCase {
    const char *file;
    const char *code;
    const char *variant;
    bool only;
};

class ManualVariantTest : public testing::TestWithParam<VariantCase> {};

TEST_P(ManualVariantTest, CodeGoesWhereTheNameAsksForIt) {
    const VariantCase c = GetParam();
    // Starts as the opposite of the expected value, so a function that forgot to set the flag
    // would fail.
    bool only = !c.only;
    EXPECT_EQ(ManualLanguageVariant(QString::fromUtf8(c.file), QString::fromLatin1(c.code), &only),
              QString::fromUtf8(c.variant));
    EXPECT_EQ(only, c.only);
}

// Without "%s", a blank and the code go in before the dot, even when the dot is in a folder name:
// "v1.2/GUIDE" becomes "v1 SP.2/GUIDE". A name with no dot gives an empty variant. The last case
// shows a long ending cut to 14 characters after the dot. With "%s", each occurrence is replaced.
INSTANTIATE_TEST_SUITE_P(
    Names, ManualVariantTest,
    testing::Values(VariantCase{"MANUALS/PUMP.HTM", "FR", "MANUALS/PUMP FR.HTM", false},
                    VariantCase{"MANUALS/PUMP%s.HTM", "FR", "MANUALS/PUMP FR.HTM", true},
                    VariantCase{"A%sB%s.pdf", "GE", "A GEB GE.pdf", true},
                    // Any other "%" is an ordinary character.
                    VariantCase{"MANUALS/100%d.HTM", "GE", "MANUALS/100%d GE.HTM", false},
                    VariantCase{"v1.2/GUIDE", "SP", "v1 SP.2/GUIDE", false},
                    VariantCase{"README", "FR", "", false},
                    VariantCase{"X.abcdefghijklmnopqrst", "IT", "X IT.abcdefghijklmn", false}),
    [](const testing::TestParamInfo<VariantCase> &info) { return "Case" + std::to_string(info.index); });

// Numbers 0 to 15 have a code. The checks just outside, 16 and -1, expect an empty string rather
// than a read past the table.
TEST(ServiceLanguageCodeTest, TableByLanguageNumber) {
    EXPECT_EQ(ServiceLanguageCode(0), "EN");
    EXPECT_EQ(ServiceLanguageCode(1), "FR");
    EXPECT_EQ(ServiceLanguageCode(3), "GE");
    EXPECT_EQ(ServiceLanguageCode(15), "GR");
    EXPECT_EQ(ServiceLanguageCode(16), "");
    EXPECT_EQ(ServiceLanguageCode(-1), "");
}

TEST(ServiceAddressTest, OnlyWebAndFileAddressesPass) {
    EXPECT_EQ(ServiceAddressUrl("http://example.com/a.htm").scheme(), "http");
    // QUrl turns the scheme into lower case, so addresses stored in capitals pass the same test.
    EXPECT_EQ(ServiceAddressUrl("HTTPS://example.com/").scheme(), "https");
    EXPECT_TRUE(ServiceAddressUrl("file:///tmp/a.htm").isLocalFile());
    EXPECT_EQ(ServiceAddressUrl("/tmp/a b.htm").toLocalFile(), "/tmp/a b.htm");
    // Everything after "#" becomes the fragment, and the blanks in the path and in the topic
    // survive the conversion.
    const QUrl anchored = ServiceAddressUrl("file:///tmp/a b.htm#CHAPTER 1.2");
    EXPECT_EQ(anchored.toLocalFile(), "/tmp/a b.htm");
    EXPECT_EQ(anchored.fragment(), "CHAPTER 1.2");
    // A drive letter is no scheme: the stored path stays a path.
    EXPECT_TRUE(ServiceAddressUrl("C:\\DIR\\A.HTM").toLocalFile().endsWith("C:/DIR/A.HTM"));
    for (const char *refused : {"javascript:alert(1)", "ftp://host/x", "mailto:a@b", "smb://h/s", ""})
        EXPECT_FALSE(ServiceAddressUrl(QString::fromLatin1(refused)).isValid()) << refused;
    // ServiceOpenUrl applies the rule once more to a finished QUrl, so a refused scheme does not
    // reach the desktop even when the caller skipped ServiceAddressUrl.
    RecordingDesktop desktop;
    ScopedService<ServiceDesktop> installed{&desktop};
    QList<QUrl> &opened = desktop.opened;
    EXPECT_FALSE(ServiceOpenUrl(QUrl("javascript:alert(1)")));
    EXPECT_TRUE(ServiceOpenUrl(QUrl("https://example.com/")));
    EXPECT_EQ(opened, QList<QUrl>{QUrl("https://example.com/")});
}

TEST(ChooseServiceLinkTest, FilterAndChoice) {
    MessageBoxRecorder boxes;
    int asked = 0;
    QList<int> offered;
    // Builds a chooser that counts its calls, keeps the list it was offered and returns a fixed
    // answer. The answer is captured by value because the parameter is gone by the time the
    // chooser runs.
    const auto choose = [&](int answer) {
        return [&, answer](const QList<int> &candidates) { return ++asked, offered = candidates, answer; };
    };
    const auto odd = [](int i) { return i % 2 == 1; };
    // Filter on: none applicable stops with a message; one goes directly; two ask.
    EXPECT_EQ(ChooseServiceLink(1, true, odd, choose(0)), std::nullopt);
    EXPECT_EQ(boxes.texts().size(), 1);
    // Of links 0, 1 and 2 just number 1 is odd. A single candidate is returned at once, so the
    // answer 0 is not used and asked stays 0.
    EXPECT_EQ(ChooseServiceLink(3, true, odd, choose(0)), 1);
    EXPECT_EQ(asked, 0);
    // Links 1 and 3 remain, so the chooser is called. Its answer is a link number, not a position
    // in the offered list: 3 means link 3.
    EXPECT_EQ(ChooseServiceLink(4, true, odd, choose(3)), 3);
    EXPECT_EQ(offered, (QList<int>{1, 3}));
    EXPECT_EQ(ChooseServiceLink(4, true, odd, choose(-1)), std::nullopt); // cancelled
    // Filter off: every link counts.
    EXPECT_EQ(ChooseServiceLink(1, false, odd, choose(5)), 0);
    EXPECT_EQ(ChooseServiceLink(2, false, odd, choose(0)), 0);
    EXPECT_EQ(offered, (QList<int>{0, 1}));
    // With no links at all the result is empty and no message appears, which is why the count
    // checked next is still 1.
    EXPECT_EQ(ChooseServiceLink(0, false, odd, choose(0)), std::nullopt);
    EXPECT_EQ(boxes.texts().size(), 1);
}

// Records what Go to Topic asks of the panes without creating any. The PDF path and bookmark are
// joined with "#" so that one string checks both.
class FakeHost : public ServiceTopicHost {
public:
    int ShowPdfInPane(const QString &path, const QString &bookmark) override {
        pdf.append(path + '#' + bookmark);
        return pdfResult;
    }
    void ShowHtmlInPane(const QString &address) override { html.append(address); }
    void PdfPaneFailed() override { ++pdfFailed; }

    // The answer of the PDF pane: 1 for shown, 0 to make the pane fail and send the manual to the
    // HTML pane.
    int pdfResult = 1;
    int pdfFailed = 0;
    QStringList pdf, html;
};

class GoToTopicTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The folder has to exist first, as opening a QFile for writing does not create it.
        QDir(dir.path()).mkpath("MANUALS");
        for (const char *name : {"MANUALS/PUMP.HTM", "MANUALS/PUMP FR.HTM", "MANUALS/BULL.HTM",
                                 "MANUALS/WS.PDF", "MANUALS/50% off.htm"}) {
            QFile f(dir.filePath(QString::fromLatin1(name)));
            // The files stay empty, since these tests check which file is chosen and not what is
            // in it. PUMP has a French variant and BULL has none.
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        context.hasDictionary = true;
        context.languageCode = "FR";
        context.dataFolder = dir.path();
    }
    QString Path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }

    QTemporaryDir dir;
    ServiceTopicContext context;
    FakeHost host;
    RecordingDesktop desktop;
    // Declared after the desktop it points to, so it is destroyed first and the double is no
    // longer installed when it goes away.
    ScopedService<ServiceDesktop> installed{&desktop};
    QList<QUrl> &opened = desktop.opened;
    MessageBoxRecorder boxes;
};

TEST_F(GoToTopicTest, HtmlManualsTakeTheirLanguageVariant) {
    // The backslash of the stored name must be turned into a folder separator. The last field
    // allows language variants; it is false for links from SERVDB.
    const ServiceManualLink link{ManualHtml, "MANUALS\\PUMP.HTM", "CHAPTER 1.1", true};
    ServiceTopicResult r = GoToServiceTopic(link, context, host);
    EXPECT_TRUE(r.shown);
    EXPECT_EQ(r.manualPath, Path("MANUALS/PUMP FR.HTM"));
    ASSERT_EQ(host.html.size(), 1);
    EXPECT_EQ(QUrl(host.html[0]).toLocalFile(), Path("MANUALS/PUMP FR.HTM"));
    EXPECT_EQ(QUrl(host.html[0]).fragment(), "CHAPTER 1.1");
    // No variant for German: the plain name; from SERVDB no variant is tried.
    context.languageCode = "GE";
    // No file "PUMP GE.HTM" exists, so the plain name is used. This fallback is open to names
    // without "%s".
    EXPECT_EQ(GoToServiceTopic(link, context, host).manualPath, Path("MANUALS/PUMP.HTM"));
    context.languageCode = "FR";
    // The French file exists and French is set, so the plain name here can come just from the
    // false in the last field.
    EXPECT_EQ(GoToServiceTopic({ManualHtml, "MANUALS/PUMP.HTM", {}, false}, context, host).manualPath,
              Path("MANUALS/PUMP.HTM"));
    // A "%" that is not "%s" is part of the name.
    EXPECT_EQ(GoToServiceTopic({ManualHtml, "manuals/50% off.htm", {}, true}, context, host).manualPath,
              Path("MANUALS/50% off.htm"));
    EXPECT_TRUE(boxes.texts().isEmpty());
}

TEST_F(GoToTopicTest, MissingFilesStopWithTheirPath) {
    // "%s" names never fall back to the plain name.
    ServiceTopicResult r = GoToServiceTopic({ManualHtml, "MANUALS/BULL%s.HTM", {}, true}, context, host);
    EXPECT_FALSE(r.shown);
    ASSERT_EQ(boxes.texts().size(), 1);
    // The message names the path with the code already filled in, which tells the user the exact
    // file that was looked for.
    EXPECT_EQ(boxes.texts()[0], "File not found\n\n" + Path("MANUALS/BULL FR.HTM"));
    GoToServiceTopic({ManualPdf, "MANUALS/NONE.PDF", "X", false}, context, host);
    EXPECT_EQ(boxes.texts().size(), 2);
    // The file is checked before a pane or the desktop is involved, so none of them was called.
    EXPECT_TRUE(host.html.isEmpty());
    EXPECT_TRUE(host.pdf.isEmpty());
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(GoToTopicTest, PdfManualsGoToThePaneOrTheHtmlRoad) {
    const ServiceManualLink link{ManualPdf, "MANUALS/WS.PDF", "CHAPTER 2", true};
    EXPECT_EQ(GoToServiceTopic(link, context, host).kind, ManualPdf);
    EXPECT_EQ(host.pdf, QStringList{Path("MANUALS/WS.PDF") + "#CHAPTER 2"});
    // From here the pane reports failure. The host is told through PdfPaneFailed, the same file
    // goes to the HTML pane, and the result's kind changes to HTML so that the caller knows which
    // pane is in use.
    host.pdfResult = 0;
    const ServiceTopicResult r = GoToServiceTopic(link, context, host);
    EXPECT_EQ(host.pdfFailed, 1);
    EXPECT_EQ(r.kind, ManualHtml);
    ASSERT_EQ(host.html.size(), 1);
    EXPECT_EQ(QUrl(host.html[0]).toLocalFile(), Path("MANUALS/WS.PDF"));
}

TEST_F(GoToTopicTest, OutsideThePaneTheDesktopOpensTheFileAsItIs) {
    context.openInPane = false;
    // The folder has a detour through ".." and the link below is in lower case, while the file on
    // disk is in capitals. Checking that the opened path is a real file proves that the stored
    // spelling was found.
    context.dataFolder = dir.path() + "/MANUALS/..";
    GoToServiceTopic({ManualHtml, "manuals/pump.htm", {}, false}, context, host);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].isLocalFile());
    EXPECT_TRUE(QFileInfo(opened[0].toLocalFile()).isFile());
    EXPECT_TRUE(host.html.isEmpty());
}

TEST_F(GoToTopicTest, WebAddressesAndKindsThatCannotBeShown) {
    GoToServiceTopic({ManualWebAddress, "https://example.com/manual.htm", {}, true}, context, host);
    EXPECT_EQ(host.html, QStringList{"https://example.com/manual.htm"});
    context.openInPane = false;
    GoToServiceTopic({ManualWebAddress, "https://example.com/manual.htm", {}, true}, context, host);
    EXPECT_EQ(opened, QList<QUrl>{QUrl("https://example.com/manual.htm")});
    // The refused address adds a message but no entry to opened, although the pane is switched off
    // and the desktop would be next.
    GoToServiceTopic({ManualWebAddress, "javascript:alert(1)", {}, true}, context, host);
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(boxes.texts().size(), 1);
    for (const int kind : {int(ManualWinHelp), int(ManualHtmlHelp)}) {
        // The file exists, so the message is about the kind of manual and not about a missing
        // file. The topic still counts as shown.
        const ServiceTopicResult r = GoToServiceTopic({kind, "MANUALS/PUMP.HTM", "T", false}, context, host);
        EXPECT_TRUE(r.shown);
        EXPECT_TRUE(boxes.texts().last().contains("cannot be shown")) << boxes.texts().last().toStdString();
        // The mask 0xf0 keeps the icon bits of the box type, so the buttons chosen for the box do
        // not affect the comparison.
        EXPECT_EQ(boxes.types().last() & 0xf0, MB_ICONWARNING);
    }
    // Unknown kinds open nothing but count as shown.
    for (const int kind : {0, 6}) {
        EXPECT_TRUE(GoToServiceTopic({kind, "MANUALS/PUMP.HTM", {}, false}, context, host).shown);
    }
    EXPECT_EQ(opened.size(), 1);
    // One message for the refused address and one for each of the two help kinds; the unknown
    // kinds add none.
    EXPECT_EQ(boxes.texts().size(), 3);
}

TEST_F(GoToTopicTest, SampleManualsResolveInEveryLanguageTheyOffer) {
    ASSERT_TRUE(WriteDemoManuals(dir.path(), {"AB"}));
    struct Case {
        int manual;
        const char *code;
        const char *file;
    };
    // Manual 1 is a PDF with a single file for all languages. Manual 2 has a French variant and
    // falls back to its plain name for Korean. Manual 3 has the code in its file name even for
    // English.
    const Case cases[] = {{1, "FR", "MANUALS/AB_SM01.PDF"},
                          {2, "FR", "MANUALS/AB_SM02 FR.HTM"},
                          {2, "KO", "MANUALS/AB_SM02.HTM"},
                          {3, "GE", "MANUALS/AB_SM03 GE.HTM"},
                          {3, "EN", "MANUALS/AB_SM03 EN.HTM"}};
    for (const Case &c : cases) {
        context.languageCode = QString::fromLatin1(c.code);
        const ServiceManualLink link{DemoManualKind(c.manual), DemoManualFile("AB", c.manual),
                                     DemoManualTopic(2, 3), true};
        const ServiceTopicResult r = GoToServiceTopic(link, context, host);
        EXPECT_EQ(r.manualPath, Path(c.file)) << c.manual << c.code;
    }
    // Of the five cases, the one for manual 1 goes to the PDF pane and the other four go to the
    // HTML pane.
    EXPECT_EQ(host.pdf.size(), 1);
    EXPECT_EQ(host.html.size(), 4);
    EXPECT_TRUE(boxes.texts().isEmpty());
}

} // namespace

namespace {

class ServiceOptionsTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // Sends profile reads and writes to a file in this test's own folder. The options then
        // start from their defaults, and the user's settings are not touched.
        qputenv("PELMORA_PROFILE", dir.filePath("profile.ini").toUtf8());
    }
    QTemporaryDir dir;
};

TEST_F(ServiceOptionsTest, StoredOptionsAndTheDialog) {
    ServicePaneOptions o = ServicePaneOptions::Read(true);
    // Nothing is stored yet, so these are the defaults: open in the pane, no auto-load, close when
    // an item has no link.
    EXPECT_EQ(o.openInPane, 1);
    EXPECT_EQ(o.autoLoad, 0);
    EXPECT_EQ(o.closeWhenNoLink, 1);
    ServicePaneOptions{1, 1, 0}.Write();
    o = ServicePaneOptions::Read(true);
    EXPECT_EQ((QList<int>{o.openInPane, o.autoLoad, o.closeWhenNoLink}), (QList<int>{1, 1, 0}));
    // Without manuals in the view: read as off.
    EXPECT_EQ(ServicePaneOptions::Read(false).openInPane, 0);
}

TEST_F(ServiceOptionsTest, LanguageColumnWidths) {
    ProfileWriteInt("CWLT", "CW2", 77);
    // Languages 0, 2 and 3 are shown. A language without a stored width gets an equal share, 1200
    // / 3 = 400, and language 2 keeps its stored 77. The share is not recalculated, so the widths
    // need not add up to 1200.
    EXPECT_EQ(LanguageColumnWidths({true, false, true, true}, 4, 1200), (QList<int>{400, 77, 400}));
    // The count of 1 limits the flags that are looked at: the second language is ignored and the
    // first gets the full 1200.
    EXPECT_EQ(LanguageColumnWidths({true, true}, 1, 1200), QList<int>{1200});
    EXPECT_TRUE(LanguageColumnWidths({false, false}, 2, 1200).isEmpty());
}

} // namespace

namespace {

// A frame without a window that holds real panes, so TServiceCommands can be tested with actual
// manuals while the frame's state stays easy to inspect.
class FakeFrame : public ServicePaneFrame {
public:
    bool PdfPaneChosen() const override { return pdf != nullptr; }
    bool HtmlPaneChosen() const override { return html != nullptr; }
    // The value of bars comes from UpdateServiceBars: 1 stands for the PDF items, 2 for the HTML
    // items and 0 for none.
    bool PdfItemsPresent() const override { return bars == 1; }
    void SetServicePaneKind(const char *kind) override {
        calls.append(QString::fromLatin1(kind));
        // Both panes are destroyed before the new one is made, so at most one exists. Whatever has
        // to be kept from the old pane, such as its zoom, must be saved before this call.
        pdf.reset();
        html.reset();
        if (qstrcmp(kind, "PDF") == 0)
            pdf = std::make_unique<TServiceReader>();
        else
            html = std::make_unique<TServiceHtml>();
    }
    bool ServicePaneOpen() const override { return open; }
    void ShowServicePane(bool show) override { open = show; }
    void UpdateServiceBars(int kind) override { bars = kind; }
    TServiceReader *PdfPane() const override { return pdf.get(); }
    TServiceHtml *HtmlPane() const override { return html.get(); }

    // The frame owns the panes; PdfPane and HtmlPane lend plain pointers that end with the next
    // change of kind.
    std::unique_ptr<TServiceReader> pdf;
    std::unique_ptr<TServiceHtml> html;
    bool open = false;
    int bars = 0;
    QStringList calls;
};

TEST(ServiceCommandsTest, PanesSwitchKindShowAndClose) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    qputenv("PELMORA_PROFILE", dir.filePath("profile.ini").toUtf8());
    ASSERT_TRUE(WriteDemoManuals(dir.path(), {"AB"}));
    FakeFrame frame;
    // The commands object keeps working with this variable: setting openInPane to 0 further down
    // changes what it does without building it again.
    ServicePaneOptions options;
    TServiceCommands commands(frame, options);

    EXPECT_EQ(commands.ShowPdfInPane(dir.filePath("MANUALS/AB_SM01.PDF"), "CHAPTER 3"), 1);
    EXPECT_TRUE(frame.open);
    EXPECT_EQ(frame.bars, 1);
    ASSERT_TRUE(frame.pdf);
    // Page 0 would mean the bookmark was not followed.
    EXPECT_GT(frame.pdf->GetCurrentPage(), 0);
    frame.pdf->ZoomTo(120);
    // Another kind replaces the PDF pane: its zoom is kept first.
    commands.GoAtAddress(QUrl::fromLocalFile(dir.filePath("MANUALS/AB_SM02 FR.HTM")).toString());
    EXPECT_EQ(ProfileGetInt("PDFI", "ZOOM", -1), 120);
    // One entry for each change of pane, in the order they happened.
    EXPECT_EQ(frame.calls, (QStringList{"PDF", "HTML"}));
    ASSERT_TRUE(frame.html);
    // The page loads in the background.
    support::WaitUntil([&] { return frame.html->Title() == QStringLiteral("Manuel d'utilisation"); });
    EXPECT_EQ(frame.html->Title(), QStringLiteral("Manuel d'utilisation"));
    EXPECT_EQ(frame.bars, 2);
    commands.CloseHtmlPane();
    EXPECT_FALSE(frame.open);
    EXPECT_EQ(frame.bars, 0);

    // Outside the pane the desktop opens files and addresses.
    RecordingDesktop desktop;
    ScopedService<ServiceDesktop> installed{&desktop};
    QList<QUrl> &opened = desktop.opened;
    options.openInPane = 0;
    commands.OpenPdfFile(dir.filePath("MANUALS/AB_SM01.PDF"));
    commands.GoAtAddress("https://example.com/");
    EXPECT_EQ(opened, (QList<QUrl>{QUrl::fromLocalFile(dir.filePath("MANUALS/AB_SM01.PDF")),
                                   QUrl("https://example.com/")}));
    // The pane was closed before, and opening things on the desktop must not bring it back.
    EXPECT_FALSE(frame.open);
}

} // namespace
