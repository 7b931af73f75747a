// Go to Topic on an assembly linked to an HTML manual shows the manual in the viewer's HTML pane through
// the web engine, at the link's topic: the style sheet applied, the script that builds the contents run,
// the figure drawn. Back and Next move through the pane's history, Refresh loads the page again, and
// Print writes a PDF file that holds the topic's text.
#include "tests/support/journey.h"

#include "platform/profile.h"
#include "tests/support/test_app.h"
#include "viewer/draw_view_frame.h"
#include "viewer/html_pane.h"

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>

namespace {

using journey::Program;

QWebEngineView *View(TServiceHtml *pane) {
    return qobject_cast<QWebEngineView *>(pane->Engine());
}

bool WaitFor(const std::function<bool()> &done, int ms = 30000) {
    return support::WaitUntil(done, ms);
}

// The value of a script run in the pane's page.
QVariant Js(TServiceHtml *pane, const QString &script) {
    QVariant value;
    bool done = false;
    View(pane)->page()->runJavaScript(script, [&](const QVariant &v) {
        value = v;
        done = true;
    });
    WaitFor([&] { return done; });
    return value;
}

// Waits until the page titled `title` has loaded and run its scripts.
bool ShowsPage(TServiceHtml *pane, const QString &title) {
    return WaitFor([&] {
        return pane->Engine() && pane->Title() == title &&
               Js(pane, QStringLiteral("document.readyState == 'complete' && "
                                       "document.getElementById('contents').hasAttribute('data-entries')"))
                   .toBool();
    });
}

// The user's click on the first link `selector` finds: brought into view, then pressed with the mouse (a
// click from a script counts as no user's, and the engine's history steps over the page it left).
void ClickLink(TServiceHtml *pane, const QString &selector) {
    const QVariantList at =
        Js(pane, QStringLiteral("(function () { var a = document.querySelector('%1'); a.scrollIntoView(); "
                                "var r = a.getBoundingClientRect(); return [r.left + r.width / 2, "
                                "r.top + r.height / 2]; })()")
                     .arg(selector))
            .toList();
    ASSERT_EQ(at.size(), 2) << "no link " << selector.toStdString();
    QWidget *target = View(pane)->focusProxy();
    ASSERT_NE(target, nullptr);
    const QPointF point(at[0].toDouble(), at[1].toDouble());
    const QPointF global = target->mapToGlobal(point);
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, point, global, Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }
}

// An assembly with one service link, to the operator's manual (HTML), for every serial: its key and topic.
struct Link {
    QString assembly, topic;
};
Link HtmlManualLink() {
    const CatalogueRows r = Program::Query(
        QStringLiteral("SELECT FACTNO, ASSYNO, MIN(TOPIC) FROM %SSERV_LINK GROUP BY FACTNO, ASSYNO "
                       "HAVING COUNT(*) = 1 AND MIN(CODE) = 'SM02' AND MAX(FROM_SN) = '' AND MAX(MODEL) = '' "
                       "ORDER BY FACTNO, ASSYNO"));
    if (!r.ok || r.rows.empty())
        return {};
    return {journey::Key(r), r.rows.front().value(2).toString().trimmed()};
}

// The print dialog answered with "Print to File (PDF)" on `path`; it proposed a file in `proposed`, the
// folder of the last PDF.
journey::Answer PrintToFile(const QString &path, const QString &proposed) {
    return [path, proposed](QWidget *w) {
        auto *dialog = qobject_cast<QPrintDialog *>(w);
        ASSERT_NE(dialog, nullptr) << w->metaObject()->className();
        auto *named = dialog->findChild<QLineEdit *>(QStringLiteral("filename"));
        const QString offered =
            named && !named->text().isEmpty() ? named->text() : dialog->printer()->outputFileName();
        EXPECT_EQ(QFileInfo(offered).absolutePath().toStdString(), proposed.toStdString())
            << "the dialog proposes " << offered.toStdString();
        if (auto *printers = dialog->findChild<QComboBox *>(QStringLiteral("printers"))) {
            const int pdf = printers->findText(QStringLiteral("Print to File (PDF)"));
            ASSERT_GE(pdf, 0) << "the print dialog offers no PDF file";
            printers->setCurrentIndex(pdf);
        }
        if (auto *file = dialog->findChild<QLineEdit *>(QStringLiteral("filename")))
            file->setText(path);
        dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
        dialog->printer()->setOutputFileName(path);
        dialog->accept();
    };
}

class HtmlManualJourney : public ::testing::TestWithParam<support::Backend> {};

TEST_P(HtmlManualJourney, GoToTopicShowsTheStyledManualAndItsCommandsWork) {
    SUPPORT_REQUIRE_BACKEND(GetParam());
    Program program(GetParam());
    ASSERT_TRUE(program.Ok()) << program.Why();
    const Link link = HtmlManualLink();
    ASSERT_FALSE(link.assembly.isEmpty()) << "the catalogue links no assembly to the HTML manual alone";
    ASSERT_TRUE(program.OpenItem(link.assembly));
    ASSERT_TRUE(program.Command(16196)); // Go to Topic
    auto *pane = qobject_cast<TServiceHtml *>(program.Frame()->GetHtmlPane());
    ASSERT_NE(pane, nullptr) << "no HTML pane after Go to Topic";
    const QString manual = QStringLiteral("Operator's manual");
    ASSERT_TRUE(ShowsPage(pane, manual))
        << pane->Title().toStdString() << " at " << pane->CurrentAddress().toStdString();
    EXPECT_EQ(Js(pane, QStringLiteral("decodeURIComponent(location.hash.substring(1))")).toString(),
              link.topic);
    // The style sheet, the script and the figure.
    EXPECT_EQ(
        Js(pane, QStringLiteral("getComputedStyle(document.querySelector('header h1')).color")).toString(),
        QStringLiteral("rgb(255, 214, 0)"));
    EXPECT_EQ(Js(pane, QStringLiteral("document.querySelectorAll('#contents li').length")).toInt(), 9);
    EXPECT_EQ(Js(pane, QStringLiteral("document.getElementById('figure').complete ? "
                                      "document.getElementById('figure').naturalWidth : 0"))
                  .toInt(),
              320);

    // The manual's link to the bulletins, then Back and Next.
    const QString bulletins = QStringLiteral("Service bulletins");
    ClickLink(pane, QStringLiteral("main p a"));
    ASSERT_TRUE(ShowsPage(pane, bulletins));
    ASSERT_TRUE(program.Command(16093)); // back
    EXPECT_TRUE(ShowsPage(pane, manual)) << pane->Title().toStdString();
    ASSERT_TRUE(program.Command(16095)); // Next
    EXPECT_TRUE(ShowsPage(pane, bulletins));
    ASSERT_TRUE(program.Command(16093));
    ASSERT_TRUE(ShowsPage(pane, manual));

    // Refresh loads the page anew: what a script left on the old one is gone.
    Js(pane, QStringLiteral("window.leftBehind = 1"));
    ASSERT_TRUE(program.Command(16174));
    EXPECT_TRUE(WaitFor([&] {
        return Js(pane, QStringLiteral("typeof window.leftBehind == 'undefined' && document.readyState == "
                                       "'complete'"))
            .toBool();
    }));

    // Print HTML file, to a PDF file.
    const QString pdf = program.Folder() + QStringLiteral("/manual.pdf");
    const QString lastPdfs = program.Folder() + QStringLiteral("/pdfs");
    ASSERT_TRUE(QDir().mkpath(lastPdfs));
    ProfileWriteString(QStringLiteral("VPP"), QStringLiteral("PDFDIR"), lastPdfs);
    journey::WhenDialogs({PrintToFile(pdf, lastPdfs)});
    ASSERT_TRUE(program.Command(16163));
    ASSERT_TRUE(WaitFor([&] { return QFileInfo(pdf).size() > 0; })) << "no PDF file was written";
    Program::Settle(200);
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(printed.contains(link.topic)) << printed.left(400).toStdString();
    EXPECT_TRUE(printed.contains(manual)) << printed.left(400).toStdString();
    // Read and written as every other file the program writes under the same umask (it was -rw-------).
    const mode_t mask = ::umask(0);
    ::umask(mask);
    struct stat written {};
    ASSERT_EQ(::stat(QFile::encodeName(pdf).constData(), &written), 0);
    EXPECT_EQ(written.st_mode & 0777, 0666 & ~mask) << std::oct << (written.st_mode & 0777);
    EXPECT_EQ(program.Boxes(), QStringList{});
}

INSTANTIATE_TEST_SUITE_P(Backends, HtmlManualJourney, support::BothBackends, support::BackendName);

} // namespace
