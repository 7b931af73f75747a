// The HTML pane: navigation with history, refused addresses, documents handed to the desktop,
// finding text and printing.
#include "viewer/html_pane.h"

#include "tests/viewer/viewer_dialogs_double.h"
#include "viewer/service_topic.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPrinter>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

namespace {

class HtmlPaneTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        Write("a.htm", "<html><body><h1>First page</h1><a href=\"b.htm\">next</a></body></html>");
        Write("b.htm", "<html><body><h1>Second page</h1><p>Torque 25 Nm</p></body></html>");
        Write("manual.pdf", "%PDF-1.4");
    }
    void Write(const char *name, const QByteArray &bytes) {
        QFile f(Path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QString Path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }

    QTemporaryDir dir;
    RecordingDesktop desktop;
    ScopedService<ServiceDesktop> installed{&desktop};
    QList<QUrl> &opened = desktop.opened;
};

TEST_F(HtmlPaneTest, NavigatesBackAndForward) {
    TServiceHtml pane;
    pane.GoBack(); // no history: nothing happens
    EXPECT_TRUE(pane.CurrentAddress().isEmpty());
    ASSERT_TRUE(pane.Navigate(Path("a.htm")));
    EXPECT_TRUE(pane.toPlainText().contains("First page"));
    ASSERT_TRUE(pane.Navigate(QUrl::fromLocalFile(Path("b.htm")).toString()));
    EXPECT_TRUE(pane.toPlainText().contains("Second page"));
    pane.GoBack();
    EXPECT_TRUE(pane.toPlainText().contains("First page"));
    pane.GoBack();
    EXPECT_TRUE(pane.toPlainText().contains("First page"));
    pane.GoForward();
    EXPECT_TRUE(pane.toPlainText().contains("Second page"));
    pane.Refresh();
    EXPECT_TRUE(pane.toPlainText().contains("Second page"));
    pane.Stop(); // nothing being fetched
    EXPECT_TRUE(pane.FindText("25 Nm"));
    EXPECT_FALSE(pane.FindText("no such words"));
}

TEST_F(HtmlPaneTest, RefusesOtherSchemesAndHandsDocumentsToTheDesktop) {
    TServiceHtml pane;
    ASSERT_TRUE(pane.Navigate(Path("a.htm")));
    const QString shown = pane.CurrentAddress();
    EXPECT_FALSE(pane.Navigate("javascript:alert(1)"));
    EXPECT_FALSE(pane.Navigate("  "));
    EXPECT_TRUE(pane.Navigate(Path("manual.pdf")));
    EXPECT_EQ(pane.CurrentAddress(), shown);
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(Path("manual.pdf"))});
}

TEST_F(HtmlPaneTest, PrintsThePageAndOffersTheHtmlKindsFirst) {
    TServiceHtml pane;
    ASSERT_TRUE(pane.Navigate(Path("b.htm")));
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(Path("out.pdf"));
    pane.PrintTo(printer);
    EXPECT_GT(QFileInfo(Path("out.pdf")).size(), 0);
    EXPECT_TRUE(TServiceHtml::ChooseFileFilter().startsWith("HTML Files (*.htm *.html);;"));
    EXPECT_TRUE(TServiceHtml::ChooseFileFilter().endsWith("All Files (*)"));
}

// A web server on this machine that answers each request after a delay.
class SlowServer : public QTcpServer {
public:
    SlowServer(int delayMs, QHash<QString, std::pair<QByteArray, QByteArray>> pages)
        : delay(delayMs), pages(std::move(pages)) {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { Answer(socket); });
        });
        listen(QHostAddress::LocalHost);
    }
    QString Url(const QString &path) const {
        return QStringLiteral("http://127.0.0.1:%1/%2").arg(serverPort()).arg(path);
    }
    QStringList asked;

private:
    void Answer(QTcpSocket *socket) {
        const QByteArray request = socket->readAll();
        const QString path = QString::fromLatin1(request.split(' ').value(1)).mid(1);
        asked << path;
        QTimer::singleShot(delay, socket, [this, socket, path] {
            const auto page = pages.value(path, {QByteArray("text/plain"), QByteArray("missing")});
            socket->write("HTTP/1.0 200 OK\r\nContent-Type: " + page.first +
                          "\r\nContent-Length: " + QByteArray::number(page.second.size()) +
                          "\r\nConnection: close\r\n\r\n" + page.second);
            socket->disconnectFromHost();
        });
    }
    int delay;
    QHash<QString, std::pair<QByteArray, QByteArray>> pages;
};

bool WaitFor(const std::function<bool()> &done, int ms = 10000) {
    const QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

QByteArray PngBytes() {
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A web page comes in the background: showing it runs no event loop of its own (nothing else the
// viewer does can run inside it), and the page and its picture appear when the server answers.
TEST(HtmlPaneWeb, SlowPageArrivesAfterTheCallWithItsPicture) {
    SlowServer server(
        400, {{QStringLiteral("page.htm"),
               {"text/html", "<html><body><p>Remote torque 40 Nm</p><img src=\"pic.png\"></body></html>"}},
              {QStringLiteral("pic.png"), {"image/png", PngBytes()}}});
    ASSERT_TRUE(server.isListening());
    TServiceHtml pane;
    bool ranInside = false;
    QTimer::singleShot(0, &pane, [&] { ranInside = true; });
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(pane.Navigate(server.Url(QStringLiteral("page.htm"))));
    EXPECT_LT(clock.elapsed(), 300) << "the call waited for the server";
    EXPECT_FALSE(ranInside) << "an event loop ran inside the call";
    EXPECT_EQ(pane.PendingFetches(), 1);
    ASSERT_TRUE(WaitFor([&] { return pane.toPlainText().contains(QStringLiteral("Remote torque 40 Nm")); }))
        << pane.toPlainText().toStdString();
    const QUrl picture(server.Url(QStringLiteral("pic.png")));
    ASSERT_TRUE(
        WaitFor([&] { return pane.document()->resource(QTextDocument::ImageResource, picture).isValid(); }));
    EXPECT_EQ(pane.document()->resource(QTextDocument::ImageResource, picture).value<QImage>().size(),
              QSize(8, 8));
    EXPECT_EQ(pane.PendingFetches(), 0);
}

TEST(HtmlPaneWeb, StopDropsThePageBeingFetched) {
    SlowServer server(300, {{QStringLiteral("page.htm"), {"text/html", "<p>Late page</p>"}}});
    ASSERT_TRUE(server.isListening());
    TServiceHtml pane;
    ASSERT_TRUE(pane.Navigate(server.Url(QStringLiteral("page.htm"))));
    ASSERT_TRUE(WaitFor([&] { return !server.asked.isEmpty(); }));
    pane.Stop();
    EXPECT_EQ(pane.PendingFetches(), 0);
    WaitFor([] { return false; }, 700);
    EXPECT_FALSE(pane.toPlainText().contains(QStringLiteral("Late page")));
}

} // namespace
