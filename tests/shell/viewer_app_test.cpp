// The application starts in-process, shows its home window and shuts down cleanly.
#include "platform/app_globals.h"
#include "shell/main_frame.h"
#include "shell/viewer_app.h"

#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

TEST(ViewerApp, StartsShowsTheHomeWindowAndStops) {
    QTemporaryDir profile;
    ASSERT_TRUE(profile.isValid());
    qputenv("PELMORA_PROFILE", profile.filePath("profile.ini").toLocal8Bit());

    // Globals left over from an earlier start must be cleared by the new one.
    CurrentUser = "STALE";
    StartRequests = {"1OLD", "3OLD"};

    // Qt keeps a reference to argc and uses argv for as long as the application object lives.
    // These locals are declared before app and so outlive it.
    char prog[] = "pelmora";
    char a1[] = "-B";
    char a2[] = "-D/mnt/My Data";
    char a3[] = "-G1ASSY,01";
    char a4[] = "smith";
    char *argv[] = {prog, a1, a2, a3, a4, nullptr};
    int argc = 5;
    CViewerApp app(argc, argv);
    EXPECT_EQ(theApp, &app);
    ASSERT_TRUE(app.InitInstance());

    EXPECT_EQ(ProgramFolder, QCoreApplication::applicationDirPath());
    EXPECT_FALSE(ProgramFolder.endsWith('/'));
    EXPECT_EQ(VersionText, "5.20.0044TS");
    EXPECT_EQ(IniFileName, "PELMORA.INI");
    EXPECT_EQ(AppTitle, "Pelmora");
    // The argument without a switch becomes the user name in upper case. The folder after -D keeps
    // its case and its space.
    EXPECT_EQ(CurrentUser, "SMITH");
    EXPECT_EQ(StartDataFolder, "/mnt/My Data");
    // The text after -G is stored with its leading digit in the first slot. The second slot, which
    // held "3OLD", must be empty again.
    EXPECT_EQ(StartRequests[0], "1ASSY,01");
    EXPECT_EQ(StartRequests[1], "");
    EXPECT_TRUE(StartGeometry.isEmpty());
    EXPECT_TRUE(BypassWelcome);
    EXPECT_FALSE(AcrobatFound);
    EXPECT_EQ(BrowserEnabled, BrowserInstalled);
    EXPECT_EQ(QCoreApplication::organizationName(), "Pelmora-Quelmar Inc.");
    EXPECT_EQ(QCoreApplication::applicationName(), "Mirelta");

    EXPECT_EQ(app.DocTemplates().ids(), QList<int>({IDR_DRAWVIEW, IDR_NOTESVIEW, IDR_TEXTWINDOW}));
    ASSERT_NE(app.DocTemplates().byName("Draw View"), nullptr);
    EXPECT_EQ(app.DocTemplates().byName("Draw View")->resourceId(), 287);
    EXPECT_EQ(app.DocTemplates().byName("Text Window")->resourceId(), 291);
    // Templates are looked up by the third part of their document string, "Draw View"; the second
    // part, "DrawView", finds nothing.
    EXPECT_EQ(app.DocTemplates().byName("DrawView"), nullptr);

    ASSERT_NE(app.MainFrame(), nullptr);
    EXPECT_EQ(MainFrameWnd, app.MainFrame());
    EXPECT_TRUE(app.MainFrame()->isVisible());
    EXPECT_EQ(app.MainFrame()->windowTitle(), "Pelmora Viewer");

    // Closing the home window ends the loop; shutdown forgets the window.
    QTimer::singleShot(0, app.MainFrame(), [&] { app.MainFrame()->close(); });
    const int code = app.exec();
    EXPECT_EQ(app.ExitInstance(code), 0);
    EXPECT_EQ(MainFrameWnd, nullptr);
    qunsetenv("PELMORA_PROFILE");
}

TEST(DocTemplates, FactoriesArePluggedInLater) {
    CDocTemplateList list;
    // This reference is held across the later add calls and used again at the end, so the list
    // must keep its templates at fixed addresses.
    CDocTemplate &draw = list.add(287, "\nDrawView\nDraw View");
    list.add(290, "\nNotesView\nNotes View");
    EXPECT_FALSE(draw.hasFrameFactory());
    EXPECT_EQ(draw.createFrame(), nullptr);
    // The string is split at line breaks: field 0 is empty, 1 is "DrawView", 2 is "Draw View". An
    // index past the end gives an empty string.
    EXPECT_EQ(draw.docStringField(1), "DrawView");
    EXPECT_EQ(draw.docStringField(7), "");

    struct Counting : FrameFactory {
        // The template owns the factory, so the count lives outside and is held by reference.
        // Returning no widget lets the test run without a window.
        explicit Counting(int &made) : made(made) {}
        QWidget *CreateFrame() override {
            ++made;
            return nullptr;
        }
        int &made;
    };
    int made = 0;
    list.byId(287)->setFrameFactory(std::make_unique<Counting>(made));
    list.add(291, "\nTextWindow\nText Window"); // adding must not move the earlier templates
    EXPECT_TRUE(draw.hasFrameFactory());
    draw.createFrame();
    EXPECT_EQ(made, 1);
    EXPECT_EQ(list.byId(999), nullptr);
}

} // namespace
