// The HTML pane on the web engine: made only when a page is first shown, navigation with history,
// refused addresses, documents handed to the desktop, finding text, printing, and a page that never
// answers stopped without holding up the program.
#include "viewer/html_pane.h"

#include "tests/support/test_app.h"
#include "tests/viewer/viewer_dialogs_double.h"
#include "viewer/service_topic.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <functional>
#include <optional>

namespace {

// Gives null until the first page has been shown, since the pane has no engine before that.
QWebEngineView *View(TServiceHtml &pane) {
    return qobject_cast<QWebEngineView *>(pane.Engine());
}

// The engine answers through events, so waiting has to keep the event loop running. The result is
// false when `ms` runs out first.
bool WaitFor(const std::function<bool()> &done, int ms = 30000) {
    return support::WaitUntil(done, ms);
}

// Loads `address` and waits for the engine to finish it.
bool Load(TServiceHtml &pane, const QString &address) {
    bool finished = false, ok = false;
    auto c = QObject::connect(&pane, &TServiceHtml::Loaded, [&](bool result) {
        finished = true;
        ok = result;
    });
    // A refused address skips the wait; no Loaded signal would come for it and the test would sit
    // out the full 30 seconds.
    const bool accepted = pane.Navigate(address);
    const bool done = accepted && WaitFor([&] { return finished; });
    // The slot writes to locals of this function, so it must be disconnected before they go out of
    // scope; a later load would otherwise write through dangling references.
    QObject::disconnect(c);
    return done && ok;
}

// The page's text, through the engine.
QString PageText(TServiceHtml &pane) {
    // The engine hands the text to a callback some time after the call, so `done` marks its
    // arrival. An empty page and a missing answer would look the same without it.
    QString text;
    bool done = false;
    View(pane)->page()->toPlainText([&](const QString &t) {
        text = t;
        done = true;
    });
    WaitFor([&] { return done; });
    return text;
}

class HtmlPaneTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        Write("a.htm", "<html><head><title>First</title></head><body><h1>First page</h1>"
                       "<a id=\"next\" href=\"b.htm\">next</a> <a id=\"zip\" href=\"parts.zip\">zip</a>"
                       "</body></html>");
        Write("b.htm", "<html><head><title>Second</title></head><body><h1>Second page</h1>"
                       "<p>Torque 25 Nm</p></body></html>");
        // Two bytes are enough: the pane must pass the document on by its address and not try to
        // show it.
        Write("parts.zip", "PK");
    }
    void Write(const char *name, const QByteArray &bytes) {
        QFile f(Path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QString Path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }

    QTemporaryDir dir;
    RecordingDesktop desktop;
    // Puts the recording desktop in place of the real one, so nothing is opened on the machine
    // that runs the test. It is declared after `desktop` and so removed before `desktop` is
    // destroyed.
    ScopedService<ServiceDesktop> installed{&desktop};
    QList<QUrl> &opened = desktop.opened;
};

TEST_F(HtmlPaneTest, TheEngineIsMadeWithTheFirstPageAndKeepsItsHistory) {
    TServiceHtml pane;
    pane.resize(600, 400);
    pane.show();
    pane.GoBack(); // no page yet: nothing happens and no engine is made
    pane.Refresh();
    EXPECT_EQ(pane.Engine(), nullptr);
    EXPECT_TRUE(pane.CurrentAddress().isEmpty());

    ASSERT_TRUE(Load(pane, Path("a.htm")));
    ASSERT_NE(View(pane), nullptr);
    EXPECT_EQ(pane.Title(), QStringLiteral("First"));
    // The first page was given as a plain path and this one as a file URL; Navigate has to take
    // both.
    ASSERT_TRUE(Load(pane, QUrl::fromLocalFile(Path("b.htm")).toString()));
    EXPECT_EQ(pane.Title(), QStringLiteral("Second"));

    int loads = 0;
    // Adds 1 for a successful load and 0 for a failed one, so `step` below does not take an error
    // page for a move.
    QObject::connect(&pane, &TServiceHtml::Loaded, [&](bool ok) { loads += ok; });
    // Reads the counter before the move and waits for it to grow, because the title changes only
    // once the engine has loaded the page.
    const auto step = [&](void (TServiceHtml::*move)(), const QString &title) {
        const int before = loads;
        (pane.*move)();
        EXPECT_TRUE(WaitFor([&] { return loads > before; })) << "no page loaded";
        EXPECT_EQ(pane.Title(), title);
    };
    // The history is First, Second with Second shown. Back gives First, forward gives Second
    // again, and a refresh stays on Second.
    step(&TServiceHtml::GoBack, QStringLiteral("First"));
    step(&TServiceHtml::GoForward, QStringLiteral("Second"));
    step(&TServiceHtml::Refresh, QStringLiteral("Second"));
    EXPECT_TRUE(PageText(pane).contains(QStringLiteral("Torque 25 Nm")));

    const auto find = [&](const char *text) {
        // An optional keeps "not found" apart from "no answer yet": after a timeout it is still
        // empty and equals neither expected value.
        std::optional<bool> found;
        pane.FindText(QString::fromLatin1(text), [&](bool f) { found = f; });
        WaitFor([&] { return found.has_value(); });
        return found;
    };
    EXPECT_EQ(find("25 Nm"), std::optional<bool>(true));
    EXPECT_EQ(find("no such words"), std::optional<bool>(false));
}

TEST_F(HtmlPaneTest, RefusesOtherSchemesAndHandsDocumentsToTheDesktop) {
    TServiceHtml pane;
    ASSERT_TRUE(Load(pane, Path("a.htm")));
    const QString shown = pane.CurrentAddress();
    EXPECT_FALSE(pane.Navigate(QStringLiteral("javascript:alert(1)")));
    EXPECT_FALSE(pane.Navigate(QStringLiteral("  ")));
    // Accepted although the page stays as it was: true means the address was dealt with, here by
    // the desktop.
    EXPECT_TRUE(pane.Navigate(Path("parts.zip")));
    EXPECT_EQ(pane.CurrentAddress(), shown);
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(Path("parts.zip"))});

    // A link the user clicks to a document the engine does not show goes to the desktop as well.
    opened.clear();
    // The click is made inside the page and so bypasses Navigate; the page's own navigation has to
    // catch the document.
    View(pane)->page()->runJavaScript(QStringLiteral("document.getElementById('zip').click()"));
    ASSERT_TRUE(WaitFor([&] { return !opened.isEmpty(); }));
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(Path("parts.zip"))});
    EXPECT_EQ(pane.CurrentAddress(), shown);
}

TEST_F(HtmlPaneTest, PrintsThePageToAPdfFileWithItsText) {
    TServiceHtml pane;
    ASSERT_TRUE(Load(pane, Path("b.htm")));
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(Path("out.pdf"));
    // PrintTo returns before the work is done and the outcome comes with Printed. The printer is a
    // local of the test and has to live until then, hence the wait.
    std::optional<bool> printed;
    QObject::connect(&pane, &TServiceHtml::Printed, [&](bool ok) { printed = ok; });
    ASSERT_TRUE(pane.PrintTo(printer));
    ASSERT_TRUE(WaitFor([&] { return printed.has_value(); }));
    EXPECT_TRUE(*printed);
    QProcess text;
    // Needs the pdftotext program on the path; "-" sends the text to standard output. Finding the
    // words again shows that the page was printed as text and not as a picture.
    text.start(QStringLiteral("pdftotext"), {Path("out.pdf"), QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    EXPECT_TRUE(text.readAllStandardOutput().contains("Torque 25 Nm"));
    EXPECT_TRUE(TServiceHtml::ChooseFileFilter().startsWith("HTML Files (*.htm *.html);;"));
    EXPECT_TRUE(TServiceHtml::ChooseFileFilter().endsWith("All Files (*)"));
}

// A web server on this machine that takes requests and never answers them.
class SilentServer : public QTcpServer {
public:
    SilentServer() {
        connect(this, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal can stand for several waiting sockets, so the queue is
            // emptied each time.
            while (QTcpSocket *socket = nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // The request is read and counted but never answered, which leaves the browser
                    // waiting on an open connection.
                    socket->readAll();
                    ++asked;
                });
        });
        // No port is given, so the system picks a free one and Url() has to ask for it.
        listen(QHostAddress::LocalHost);
    }
    QString Url() const { return QStringLiteral("http://127.0.0.1:%1/manual.htm").arg(serverPort()); }
    int asked = 0;
};

// Loading runs beside the program: the call returns at once, the program's events go on while the
// server is silent, and Stop ends the load.
TEST(HtmlPaneWeb, APageThatNeverAnswersIsStoppedAndHoldsNothingUp) {
    SilentServer server;
    ASSERT_TRUE(server.isListening());
    TServiceHtml pane;
    // `ok` starts as true so that the false at the end can only have come from the signal.
    bool finished = false, ok = true;
    QObject::connect(&pane, &TServiceHtml::Loaded, [&](bool result) {
        finished = true;
        ok = result;
    });
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(10);
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(pane.Navigate(server.Url()));
    EXPECT_LT(clock.elapsed(), 5000) << "the call waited for the server";
    // The request must have reached the server before Stop, so that a load in progress is ended
    // and not one that never began.
    ASSERT_TRUE(WaitFor([&] { return server.asked > 0; }));
    // The condition never holds, so this simply runs events for 300 ms. The 10 ms timer could tick
    // about 30 times in that span; more than 10 is asked, to allow for a slow machine.
    WaitFor([] { return false; }, 300);
    EXPECT_FALSE(finished) << "a silent server's page finished";
    EXPECT_GT(ticks, 10) << "the program's events stood still while the page loaded";
    pane.Stop();
    ASSERT_TRUE(WaitFor([&] { return finished; }, 10000)) << "Stop did not end the load";
    EXPECT_FALSE(ok);
}

} // namespace
