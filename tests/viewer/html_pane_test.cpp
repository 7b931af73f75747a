// The HTML pane: navigation with history, refused addresses, documents handed to the desktop,
// finding text and printing.
#include "viewer/html_pane.h"

#include "viewer/service_topic.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryDir>

namespace {

class HtmlPaneTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        Write("a.htm", "<html><body><h1>First page</h1><a href=\"b.htm\">next</a></body></html>");
        Write("b.htm", "<html><body><h1>Second page</h1><p>Torque 25 Nm</p></body></html>");
        Write("manual.pdf", "%PDF-1.4");
        old = SetServiceUrlOpener([this](const QUrl &url) { return opened.append(url), true; });
    }
    void TearDown() override { SetServiceUrlOpener(old); }
    void Write(const char *name, const QByteArray &bytes) {
        QFile f(Path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QString Path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }

    QTemporaryDir dir;
    QList<QUrl> opened;
    ServiceUrlOpener old;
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

} // namespace
