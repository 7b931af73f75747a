// The home window on a generated catalogue: start-up order, requests, lock files and shutdown.
#include "data/catalogue.h"
#include "data/catalogue_rows.h"
#include "data/lookups.h"
#include "data/shared_tables.h"
#include "platform/app_globals.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "shell/dde_server.h"
#include "shell/doc_template.h"
#include "shell/lock_timer.h"
#include "shell/main_frame.h"
#include "shell/menu_resource.h"
#include "shell/open_database.h"
#include "shell/options_record.h"
#include "shell/viewer_standin.h"
#include "tests/support/generated_catalogue.h"
#include "tests/support/modal_driver.h"
#include "util/viewer_link.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <iostream>

#include <gtest/gtest.h>

namespace {

// A private copy of the generated catalogue for the executable: the tests put lock files into it.
QString GeneratedCatalogue() {
    static support::CatalogueCopy copy(support::Backend::Sqlite);
    return copy.Folder();
}

void Pump(int rounds = 5) {
    for (int i = 0; i < rounds; ++i)
        QCoreApplication::processEvents();
}

void Touch(const QString &path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

class HomeWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        catalogue = GeneratedCatalogue();
        ASSERT_FALSE(catalogue.isEmpty()) << "mkcatalogue failed";
        ASSERT_TRUE(tmp.isValid());
        qputenv("PELMORA_PROFILE", tmp.filePath("profile.ini").toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", tmp.filePath("config").toLocal8Bit());
        ProgramFolder = tmp.path();
        StartDataFolder = catalogue;
        BypassWelcome = true;
        CurrentUser.clear();
        StartRequests = {};
        StartGeometry.clear();
        templates.add(287, "\nDrawView\nDraw View");
        InstallViewerStandin(*templates.byId(287));
    }
    void TearDown() override {
        frame.reset();
        delete ViewerView.data();
        CloseCatalogue();
        qunsetenv("PELMORA_PROFILE");
        qunsetenv("XDG_CONFIG_HOME");
    }
    // The home window with its request server in the test's folder, after UM_STARTUP has run.
    void Start(bool server = true) {
        frame = std::make_unique<CMainFrame>(nullptr, false);
        frame->SetDocTemplates(&templates);
        if (server)
            frame->DdeServer()->Start(tmp.path());
        Pump();
    }
    TViewerStandin *Viewer() const { return qobject_cast<TViewerStandin *>(ViewerView.data()); }

    QString catalogue;
    QTemporaryDir tmp;
    CDocTemplateList templates;
    std::unique_ptr<CMainFrame> frame;
    MessageBoxRecorder boxes;
};

TEST_F(HomeWindowTest, StartupOpensTheCatalogueAndEnablesTheButtons) {
    Start();
    ASSERT_TRUE(DatabaseOpen) << boxes.texts().join(" | ").toStdString();
    EXPECT_EQ(frame->windowTitle(), "Pelmora Viewer (5.20.0044TS) : " + QDir(catalogue).absolutePath());
    for (int id : {196, 197, 425, 426, 209, 427})
        EXPECT_TRUE(frame->Button(id)->isEnabled()) << id;
    EXPECT_EQ(CurrentUser, "VIEWER");
    EXPECT_NE(TabPcs1, nullptr);
    // Every shared object is published, the lines of the serial filter (TabPcsSse1) among them; the
    // generated catalogue has every optional table, and its service manuals come from SERV_MASTER.
    QStringList absent;
    CatalogueTableSession::ForEachName([&](const char *name, const TRecTable *object) {
        if (!object && !QByteArray(name).startsWith("TabServDb"))
            absent << QString::fromLatin1(name);
    });
    EXPECT_EQ(absent, QStringList());
    // A first start has no current manufacturer: the first one in key order becomes it.
    const CatalogueRows first = QueryCatalogue(QStringLiteral("SELECT FACTNO FROM FACT ORDER BY FACTNO"), {});
    ASSERT_TRUE(first.ok && !first.rows.empty());
    EXPECT_EQ(Options->DN, first.rows.front().value(0).toString());
    // The published user code, posted by the start-up, reaches the server's record.
    EXPECT_EQ(frame->DdeServer()->Value(4, 11), "VIEWER");
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(" | ").toStdString();
}

TEST_F(HomeWindowTest, DataLockAtStartRefusesAndLeavesButtonsDisabled) {
    Touch(catalogue + "/DATALOCK.PEL");
    Start();
    QFile::remove(catalogue + "/DATALOCK.PEL");
    EXPECT_FALSE(DatabaseOpen);
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_EQ(boxes.texts()[0], "This database is temporarily locked\n\nTry again later");
    EXPECT_EQ(frame->windowTitle(), "Pelmora Viewer");
    for (int id : {196, 197, 425, 426})
        EXPECT_FALSE(frame->Button(id)->isEnabled()) << id;
    EXPECT_TRUE(frame->Button(427)->isEnabled());
}

// The catalogue's own button pictures of the program folder: the disabled picture while a button is
// disabled, the down picture while it is pressed, else the up picture; a state without a picture of its
// own shows the up picture.
TEST_F(HomeWindowTest, PictureButtonsShowTheirStatesPictures) {
    const struct {
        const char *file;
        QRgb colour;
    } pictures[] = {{"LOGOPARU.BMP", qRgb(200, 0, 0)},
                    {"LOGOPARG.BMP", qRgb(0, 0, 200)},
                    {"logotopu.bmp", qRgb(0, 200, 0)},
                    {"LOGOEXIU.BMP", qRgb(200, 200, 0)},
                    {"LOGOEXID.BMP", qRgb(0, 200, 200)}};
    for (const auto &picture : pictures) {
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(picture.colour);
        ASSERT_TRUE(image.save(tmp.filePath(picture.file), "BMP"));
    }
    Touch(catalogue + "/DATALOCK.PEL"); // the catalogue stays closed: its buttons stay disabled
    Start();
    QFile::remove(catalogue + "/DATALOCK.PEL");
    const auto shown = [&](int id) {
        QPushButton *b = frame->Button(id);
        return b->grab().toImage().pixel(b->width() / 2, b->height() / 2);
    };
    ASSERT_FALSE(frame->Button(196)->isEnabled());
    EXPECT_EQ(shown(196), qRgb(0, 0, 200)) << "the disabled picture";
    ASSERT_FALSE(frame->Button(197)->isEnabled());
    EXPECT_EQ(shown(197), qRgb(0, 200, 0)) << "no disabled picture: the up picture";
    EXPECT_EQ(shown(209), qRgb(200, 200, 0));
    frame->Button(209)->setDown(true);
    EXPECT_EQ(shown(209), qRgb(0, 200, 200)) << "the down picture";
    frame->Button(209)->setDown(false);
}

// Command-line requests are replayed after the catalogue opens, in order, as the viewer's requests.
TEST_F(HomeWindowTest, StartRequestsAreReplayedToTheViewer) {
    StartRequests = {"1TOP,F1,A100", "5a,b"};
    Start();
    ASSERT_TRUE(DatabaseOpen);
    ASSERT_NE(Viewer(), nullptr);
    EXPECT_TRUE(Viewer()->TopLevels());
    EXPECT_TRUE(Viewer()->OpenedByRequest());
    EXPECT_EQ(DrawingViewMode, 2);
    const QList<TViewerStandin::Request> expected = {{UM_NAVIGATE, 100, "F1\tA100"},
                                                     {UM_DDEREQUEST, 2, "a,b"}};
    EXPECT_EQ(Viewer()->Requests(), expected);
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(" | ").toStdString();
}

TEST_F(HomeWindowTest, RequestsAreRefusedWhileTheServerIsDown) {
    StartRequests = {"1A,B", ""};
    Start(false);
    EXPECT_TRUE(DatabaseOpen);
    // The user-code announcement is not posted without a server; the replayed request is refused.
    EXPECT_EQ(boxes.texts(), QStringList({"Request server is not opened"}));
    EXPECT_EQ(ViewerView.data(), nullptr);
}

struct DispatchCase {
    int code;
    QString text;
    bool viewerOpened;
    QList<TViewerStandin::Request> expected;
};

class DispatchTest : public HomeWindowTest, public ::testing::WithParamInterface<DispatchCase> {};

std::string CaseName(const ::testing::TestParamInfo<DispatchCase> &info) {
    return "code" + std::to_string(info.param.code) + "_" + std::to_string(info.index);
}

TEST_P(DispatchTest, RequestReachesTheViewer) {
    const DispatchCase &c = GetParam();
    Start();
    ASSERT_TRUE(DatabaseOpen);
    frame->OnRequest(c.code, c.text);
    Pump();
    if (!c.viewerOpened) {
        EXPECT_EQ(ViewerView.data(), nullptr);
        return;
    }
    ASSERT_NE(Viewer(), nullptr);
    EXPECT_EQ(Viewer()->Requests(), c.expected);
    // A second request goes straight to the viewer a request opened.
    frame->OnRequest(c.code, c.text);
    Pump();
    EXPECT_EQ(Viewer()->Requests().size(), 2 * c.expected.size());
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(" | ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Codes, DispatchTest,
    ::testing::Values(DispatchCase{10, "F1\tA100", true, {{UM_NAVIGATE, 100, "F1\tA100"}}},
                      DispatchCase{10, "top\tF1\tA", true, {{UM_NAVIGATE, 100, "F1\tA"}}},
                      DispatchCase{12, "C:/x.req", true, {{UM_DDEREQUEST, 2, "C:/x.req"}}},
                      DispatchCase{14, "AL\tX", true, {{UM_NAVIGATE, 102, "AL\tX"}}},
                      DispatchCase{15, "IN1", true, {{UM_NAVIGATE, 101, "IN1"}}},
                      DispatchCase{20, "TOP\tJ", true, {{UM_NAVIGATE, 103, "TOP\tJ"}}},
                      DispatchCase{16, "D", false, {}}, DispatchCase{17, "L", false, {}},
                      DispatchCase{11, "ignored", false, {}}, DispatchCase{99, "x", false, {}}),
    CaseName);

TEST_F(HomeWindowTest, DisplayRequestsNeedAViewerAndGeometryIsPublished) {
    Start();
    ASSERT_TRUE(frame->OpenDrawingView(false, false));
    frame->OnRequest(16, "D");
    frame->OnRequest(17, "L");
    frame->OnRequest(26, "5,6,300,200");
    Pump();
    ASSERT_NE(Viewer(), nullptr);
    const QList<TViewerStandin::Request> expected = {{UM_DDEREQUEST, 0, "D"}, {UM_DDEREQUEST, 1, "L"}};
    EXPECT_EQ(Viewer()->Requests(), expected);
    EXPECT_EQ(Viewer()->geometry(), QRect(5, 6, 300, 200));
    // A peer's stream of requests keeps only the latest.
    for (int i = 0; i < 200; ++i)
        SendAppMessage(Viewer(), UM_DDEREQUEST, 0, 0, QString::number(i));
    EXPECT_EQ(Viewer()->Requests().size(), 64);
    EXPECT_EQ(Viewer()->Requests().last().text, "199");
    // A viewer opened by the user refuses a second one.
    EXPECT_FALSE(frame->OpenDrawingView(true, false));
    EXPECT_EQ(boxes.texts(), QStringList({"Viewer Window is already opened"}));
    UpdateDialogOpen = true;
    delete ViewerView.data();
    EXPECT_EQ(DrawingViewMode, 0);
    EXPECT_FALSE(frame->OpenDrawingView(false, false));
    UpdateDialogOpen = false;
    EXPECT_EQ(boxes.texts().last(), "First close all Update or File windows");
}

TEST(LockTimerStep, Table) {
    struct Case {
        quintptr timer;
        bool data, program;
        LockTimerActions expected;
    };
    const Case cases[] = {
        {1, false, false, {}},
        {1, true, false, {.warnDatabase = true}},
        {1, false, true, {.warnProgram = true}},
        {1, true, true, {.warnDatabase = true, .warnProgram = true}},
        {2, false, false, {.restartPoll = true}},
        {2, true, false, {.closeViewer = true, .closeProgram = true}},
        {2, true, true, {.closeProgram = true}},
        {2, false, true, {.closeProgram = true}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LockTimerStep(c.timer, c.data, c.program), c.expected) << c.timer << c.data << c.program;
}

// A lock file created while open warns at the next poll; gone in time, polling resumes; staying,
// the viewer and then the program close.
TEST_F(HomeWindowTest, DataLockWhileOpenWarnsThenEjects) {
    Start();
    ASSERT_TRUE(DatabaseOpen);
    frame->show();
    frame->LockTimerProc(LockPollTimer);
    Pump();
    EXPECT_TRUE(boxes.texts().isEmpty());

    Touch(catalogue + "/DATALOCK.PEL");
    frame->LockTimerProc(LockPollTimer);
    Pump();
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_EQ(
        boxes.texts()[0],
        "The database will be locked in 60 seconds.\nPlease close the database or you will be ejected.");
    EXPECT_EQ(boxes.captions()[0], "Warning");

    QFile::remove(catalogue + "/DATALOCK.PEL");
    frame->LockTimerProc(LockGraceTimer);
    Pump();
    EXPECT_TRUE(frame->isVisible());

    ASSERT_TRUE(frame->OpenDrawingView(false, false));
    QPointer<QWidget> viewer = ViewerView.data();
    Touch(catalogue + "/DATALOCK.PEL");
    frame->LockTimerProc(LockPollTimer);
    frame->LockTimerProc(LockGraceTimer);
    Pump();
    QFile::remove(catalogue + "/DATALOCK.PEL");
    EXPECT_TRUE(viewer.isNull() || !viewer->isVisible());
    EXPECT_FALSE(frame->isVisible());
    EXPECT_FALSE(DatabaseOpen);
}

// An open modal dialog does not hold the ejection up: it is closed first.
TEST_F(HomeWindowTest, EjectionClosesAnOpenModalDialogFirst) {
    Start();
    ASSERT_TRUE(DatabaseOpen);
    frame->show();
    Touch(tmp.filePath("PELBLOCK.PEL"));
    QDialog dialog(frame.get());
    int result = -1;
    QTimer::singleShot(0, [&] {
        frame->LockTimerProc(LockPollTimer);
        frame->LockTimerProc(LockGraceTimer);
    });
    result = dialog.exec();
    Pump();
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_FALSE(frame->isVisible());
    EXPECT_FALSE(DatabaseOpen);
    ASSERT_GE(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts()[0].contains("***** Pelmora will be locked in 60 seconds *****"));
}

TEST_F(HomeWindowTest, ProgramLockAtCreationClosesTheWindow) {
    Touch(tmp.filePath("PELBLOCK.PEL"));
    Start();
    frame->show();
    Pump();
    // The close ran before the start-up: the options were never loaded, nothing opened.
    EXPECT_FALSE(frame->OptionsLoaded());
    EXPECT_FALSE(DatabaseOpen);
}

TEST_F(HomeWindowTest, ShutdownWritesTheOptionsAndClosesEverything) {
    Start();
    ASSERT_TRUE(DatabaseOpen);
    ASSERT_TRUE(frame->OpenDrawingView(false, false));
    Options->FSCR = 137;
    frame->close();
    Pump();
    EXPECT_EQ(ViewerView.data(), nullptr);
    EXPECT_FALSE(DatabaseOpen);
    EXPECT_EQ(TabPcs1, nullptr);
    EXPECT_EQ(Options, nullptr);
    EXPECT_FALSE(DdeServerRunning);
    EXPECT_EQ(ProfileGetInt("UD", "FSCR", 0), 137);
    EXPECT_GT(ProfileGetInt("LAY\\CMF", "WH", 0), 0);
}

// A reopen after the user last used the top-level viewer opens it again in that mode; the statistics
// count the open tables.
TEST_F(HomeWindowTest, ReopenRestoresTheLastViewerMode) {
    Start();
    ASSERT_TRUE(frame->OpenDrawingView(true, false));
    delete ViewerView.data();
    ASSERT_EQ(DrawingViewMode, 0);
    frame->OnStartup(1);
    EXPECT_TRUE(DatabaseOpen);
    ASSERT_NE(Viewer(), nullptr);
    EXPECT_TRUE(Viewer()->TopLevels());
    EXPECT_FALSE(Viewer()->OpenedByRequest());
    EXPECT_EQ(frame->windowTitle(), "Pelmora Viewer (5.20.0044TS) : " + QDir(catalogue).absolutePath());

    frame->OnCommand(16205);
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_EQ(boxes.captions()[0], "Statistics");
    EXPECT_TRUE(
        boxes.texts()[0].contains(QRegularExpression("^ +[1-9][0-9]* Assemblies\n +[1-9][0-9]* Parts\n +"
                                                     "[1-9][0-9]* Drawings\n +[1-9][0-9]* Lines in BOM")))
        << boxes.texts()[0].toStdString();

    // Help contents without a help file says so, with the file it looked for.
    boxes.clear();
    frame->OnCommand(16100);
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts()[0].contains("MireltaWebHelp/Mirelta.htm")) << boxes.texts()[0].toStdString();
}

TEST_F(HomeWindowTest, MenuFollowsTheCatalogue) {
    Start();
    QMenuBar *bar = frame->menuBar();
    for (int id : {16082, 16013, 32928, 16078, 16244, 16248, 16257, 16139, 16205, 16100, 33113, 57664})
        EXPECT_NE(FindMenuCommand(bar, id), nullptr) << id;
    // No dictionary in the generated catalogue: no Language item; no language folder: no UI language.
    EXPECT_EQ(FindMenuCommand(bar, 16121) != nullptr, CatalogueTableFlags.Has(CatDict));
    EXPECT_EQ(FindMenuCommand(bar, 33096), nullptr);
}

// A window resized smaller than its buttons' places put them past its edges and over the pictures (found by
// the explorer); any size a user gives keeps every button inside and apart.
TEST_F(HomeWindowTest, ButtonsStayInsideAndApartAtAnySize) {
    Start();
    frame->show();
    const QSize screen = frame->screen()->availableGeometry().size();
    for (const QSize size : {QSize(528, 955), QSize(200, 150), QSize(700, 300), screen}) {
        frame->resize(size);
        Pump();
        const QWidget *central = frame->centralWidget();
        QList<QRect> places;
        for (int id : {196, 197, 209, 374, 425, 426, 427})
            if (const QPushButton *b = frame->Button(id); b && b->isVisible()) {
                const QRect r(b->mapTo(central, QPoint(0, 0)), b->size());
                EXPECT_TRUE(central->rect().contains(r))
                    << id << " at " << size.width() << "x" << size.height();
                for (const QRect &other : places)
                    EXPECT_FALSE(r.intersects(other)) << id << " at " << size.width() << "x" << size.height();
                places << r;
            }
    }
}

} // namespace
