// A service manual the catalogue names is opened only when it lies inside the catalogue's folders once
// links are followed: a path of its own elsewhere, or a link in the catalogue folder that points out of
// it, is refused with a message naming the file, and neither the pane nor the desktop gets it.
#include "tests/support/journey.h"

#include "tests/support/desktop_opens.h"
#include "tests/support/test_app.h"
#include "viewer/draw_view_frame.h"
#include "viewer/html_pane.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace {

using journey::Program;

struct ManualPathCase {
    const char *name;
    // Where the manual's link points; given the catalogue folder and a folder outside it that holds a
    // copy of the manual, returns the text stored as the manual's file.
    QString (*stored)(const QString &catalogue, const QString &outside);
    bool refused;
};

void PrintTo(const ManualPathCase &c, std::ostream *os) {
    *os << c.name;
}

QString OutsideAbsolute(const QString &, const QString &outside) {
    return outside + QStringLiteral("/OPERATOR.HTM");
}
QString LinkInTheFolder(const QString &catalogue, const QString &outside) {
    QFile::link(outside + QStringLiteral("/OPERATOR.HTM"), catalogue + QStringLiteral("/LINKED.HTM"));
    return QStringLiteral("LINKED.HTM");
}
QString ParentOfTheFolder(const QString &catalogue, const QString &outside) {
    return QStringLiteral("..\\") + QDir(QFileInfo(catalogue).path()).relativeFilePath(outside) +
           QStringLiteral("\\OPERATOR.HTM");
}
QString InsideTheFolder(const QString &catalogue, const QString &outside) {
    QFile::copy(outside + QStringLiteral("/OPERATOR.HTM"), catalogue + QStringLiteral("/COPY.HTM"));
    return QStringLiteral("COPY.HTM");
}

// The manual SM02 of the catalogue: its code and its file as stored; the code is empty when it is missing
// (the query's error, if any).
struct Manual {
    QString code, file, error;
};
Manual FindManual() {
    const CatalogueRows links = Program::Query(QStringLiteral(
        "SELECT l.FACTNO, l.ASSYNO, m.CODE, m.HELPFILE FROM %SSERV_LINK l JOIN %SSERV_MASTER m "
        "ON m.FACT_NO = l.FACTNO AND m.CODE = l.CODE WHERE m.CODE = 'SM02' "
        "ORDER BY l.FACTNO, l.ASSYNO"));
    if (!links.ok || links.rows.empty())
        return {{}, {}, links.error};
    return {links.rows.front().value(2).toString(), links.rows.front().value(3).toString(), {}};
}

// A folder outside the catalogue's folders, in the program's own; empty when it could not be made.
QString OutsideFolder(const Program &program) {
    const QString outside = program.Folder() + QStringLiteral("/elsewhere");
    return QDir().mkpath(outside) ? outside : QString();
}

// Stores `file` as the manual's file (a web address, manual type 5, when `webAddress`), then shows an
// assembly whose every link goes to that manual, so that Go to Topic asks for no choice.
void ShowAssemblyOfManual(Program &program, const QString &code, const QString &file,
                          bool webAddress = false) {
    ASSERT_TRUE(Program::Query(
                    webAddress
                        ? QStringLiteral("UPDATE %SSERV_MASTER SET HELPFILE = ?, MANTYPE = 5 WHERE CODE = ?")
                        : QStringLiteral("UPDATE %SSERV_MASTER SET HELPFILE = ? WHERE CODE = ?"),
                    {file, code})
                    .ok);
    const CatalogueRows own = Program::Query(
        QStringLiteral(
            "SELECT FACTNO, ASSYNO FROM %SSERV_LINK GROUP BY FACTNO, ASSYNO HAVING MIN(CODE) = ? AND "
            "MAX(CODE) = ? AND MAX(FROM_SN) = '' AND MAX(MODEL) = '' ORDER BY FACTNO, ASSYNO"),
        {code, code});
    ASSERT_FALSE(own.rows.empty());
    ASSERT_TRUE(program.OpenItem(journey::Key(own)));
}

class ManualPathJourney : public ::testing::TestWithParam<std::tuple<ManualPathCase, support::Backend>> {};

TEST_P(ManualPathJourney, GoToTopicOpensOnlyManualsInsideTheCatalogue) {
    const auto &[c, backend] = GetParam();
    SUPPORT_REQUIRE_BACKEND(backend);
    Program program(backend);
    ASSERT_TRUE(program.Ok()) << program.Why();
    const Manual m = FindManual();
    ASSERT_FALSE(m.code.isEmpty()) << "no manual SM02 " << m.error.toStdString();
    const QString manual =
        QDir(program.CatalogueFolder()).filePath(QString(m.file).trimmed().replace('\\', '/'));
    const QString outside = OutsideFolder(program);
    ASSERT_FALSE(outside.isEmpty());
    ASSERT_TRUE(QFile::copy(manual, outside + QStringLiteral("/OPERATOR.HTM"))) << manual.toStdString();
    ASSERT_NO_FATAL_FAILURE(
        ShowAssemblyOfManual(program, m.code, c.stored(program.CatalogueFolder(), outside)));

    support::DesktopOpens opens;
    ASSERT_TRUE(program.Command(16196)); // Go to Topic
    Program::Settle(100);
    auto *pane = qobject_cast<TServiceHtml *>(program.Frame()->GetHtmlPane());
    if (c.refused) {
        ASSERT_EQ(program.Boxes().size(), 1) << program.Boxes().join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(program.Boxes().front().startsWith(
            QStringLiteral("The manual lies outside the catalogue's folders and is not opened")))
            << program.Boxes().front().toStdString();
        EXPECT_TRUE(pane == nullptr || pane->CurrentAddress().isEmpty())
            << pane->CurrentAddress().toStdString();
        EXPECT_TRUE(opens.opened.isEmpty());
    } else {
        EXPECT_EQ(program.Boxes(), QStringList{});
        ASSERT_NE(pane, nullptr);
        // The address is the manual's from the moment it is asked for, before the engine's cold start
        // has ended, and the page comes.
        EXPECT_TRUE(pane->CurrentAddress().contains(QStringLiteral("COPY.HTM")))
            << pane->CurrentAddress().toStdString();
        EXPECT_TRUE(support::WaitUntil([&] {
            return !pane->Title().isEmpty() && pane->Title() != "COPY.HTM";
        })) << pane->Title().toStdString();
        EXPECT_TRUE(pane->CurrentAddress().contains(QStringLiteral("COPY.HTM")))
            << pane->CurrentAddress().toStdString();
    }
}

// A manual inside the catalogue whose page reaches for a file outside it: a frame, a script's request
// (through "file://localhost/..."), and a move of the page by script. The engine loads none of them; the
// move is refused with a message. A web-address manual naming an outside file through a host is refused
// as a path of its own is.
const char *const kReachingPage = R"(<html><head><title>Reaching</title></head><body>
<iframe id="frame" src="file://%1/secret.htm"></iframe>
<script>
window.addEventListener("message", function (e) { document.body.setAttribute("data-frame", e.data); });
var request = new XMLHttpRequest();
try {
  request.open("GET", "file://localhost%1/secret.txt", false);
  request.send();
  document.title = "Read " + request.responseText.trim();
} catch (e) {
  document.title = "Not read";
}
window.addEventListener("load", function () {
  setTimeout(function () { location.href = "file://localhost%1/secret.htm"; }, 300);
});
</script></body></html>)";

const char *const kSecretPage = R"(<html><head><title>Secret page</title></head><body>SECRET
<script>window.parent.postMessage("secret frame", "*");</script></body></html>)";

bool WriteText(const QString &path, const QString &text) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text.toUtf8()) == text.toUtf8().size();
}

// The program, and the secret page in a folder outside the catalogue's.
class ManualReachJourney : public ::testing::TestWithParam<support::Backend> {
protected:
    void SetUp() override {
        SUPPORT_REQUIRE_BACKEND(GetParam());
        started = std::make_unique<Program>(GetParam());
        ASSERT_TRUE(started->Ok()) << started->Why();
        outside = OutsideFolder(*started);
        ASSERT_FALSE(outside.isEmpty());
        ASSERT_TRUE(WriteText(outside + QStringLiteral("/secret.htm"), QString::fromUtf8(kSecretPage)));
    }
    std::unique_ptr<Program> started;
    QString outside;
};

TEST_P(ManualReachJourney, PagesOfAManualReadNothingOutsideTheCatalogue) {
    Program &program = *started;
    ASSERT_TRUE(WriteText(outside + QStringLiteral("/secret.txt"), QStringLiteral("SECRET\n")));
    ASSERT_TRUE(WriteText(program.CatalogueFolder() + QStringLiteral("/REACH.HTM"),
                          QString::fromUtf8(kReachingPage).arg(outside)));
    const Manual m = FindManual();
    ASSERT_FALSE(m.code.isEmpty()) << "no manual SM02 " << m.error.toStdString();
    ASSERT_NO_FATAL_FAILURE(ShowAssemblyOfManual(program, m.code, QStringLiteral("REACH.HTM")));

    support::DesktopOpens opens;
    ASSERT_TRUE(program.Command(16196)); // Go to Topic
    auto *pane = qobject_cast<TServiceHtml *>(program.Frame()->GetHtmlPane());
    ASSERT_NE(pane, nullptr);
    // The page's script moves it out a moment after it loaded: the move is refused and said.
    EXPECT_TRUE(
        support::WaitUntil([&] { return !program.Boxes().isEmpty() || pane->Title() == "Secret page"; }));
    EXPECT_EQ(program.Boxes().size(), 1) << program.Boxes().join(QStringLiteral(" | ")).toStdString();
    if (!program.Boxes().isEmpty()) {
        EXPECT_TRUE(program.Boxes().front().startsWith(
            QStringLiteral("The page lies outside the catalogue's folders and is not opened")))
            << program.Boxes().front().toStdString();
        EXPECT_TRUE(program.Boxes().front().contains(QStringLiteral("secret.htm")));
    }
    Program::Settle(300);
    EXPECT_EQ(pane->Title(), QStringLiteral("Not read"));
    EXPECT_TRUE(pane->CurrentAddress().contains(QStringLiteral("REACH.HTM")))
        << pane->CurrentAddress().toStdString();
    QString frame = QStringLiteral("?");
    auto *view = qobject_cast<QWebEngineView *>(pane->Engine());
    ASSERT_NE(view, nullptr);
    bool answered = false;
    view->page()->runJavaScript(QStringLiteral("document.body.getAttribute('data-frame') || ''"),
                                [&](const QVariant &v) {
                                    frame = v.toString();
                                    answered = true;
                                });
    ASSERT_TRUE(support::WaitUntil([&] { return answered; }));
    EXPECT_EQ(frame, QString()) << "the outside frame was loaded";
    EXPECT_TRUE(opens.opened.isEmpty());
}

TEST_P(ManualReachJourney, WebAddressManualWithAHostIsJudgedByItsPath) {
    Program &program = *started;
    const Manual m = FindManual();
    ASSERT_FALSE(m.code.isEmpty()) << "no manual SM02 " << m.error.toStdString();
    ASSERT_NO_FATAL_FAILURE(ShowAssemblyOfManual(
        program, m.code, QStringLiteral("file://localhost") + outside + QStringLiteral("/secret.htm"), true));

    support::DesktopOpens opens;
    ASSERT_TRUE(program.Command(16196)); // Go to Topic
    Program::Settle(100);
    auto *pane = qobject_cast<TServiceHtml *>(program.Frame()->GetHtmlPane());
    ASSERT_EQ(program.Boxes().size(), 1) << program.Boxes().join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(program.Boxes().front().startsWith(
        QStringLiteral("The manual lies outside the catalogue's folders and is not opened")))
        << program.Boxes().front().toStdString();
    EXPECT_TRUE(pane == nullptr || pane->CurrentAddress().isEmpty()) << pane->CurrentAddress().toStdString();
    EXPECT_TRUE(opens.opened.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Backends, ManualReachJourney, support::BothBackends, [](const auto &info) {
    return std::string(info.param == support::Backend::Sqlite ? "Sqlite" : "Postgres");
});

INSTANTIATE_TEST_SUITE_P(
    Paths, ManualPathJourney,
    ::testing::Combine(::testing::Values(ManualPathCase{"OutsideAbsolute", OutsideAbsolute, true},
                                         ManualPathCase{"LinkInTheFolder", LinkInTheFolder, true},
                                         ManualPathCase{"ParentOfTheFolder", ParentOfTheFolder, true},
                                         ManualPathCase{"InsideTheFolder", InsideTheFolder, false}),
                       support::BothBackends),
    [](const auto &info) {
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) == support::Backend::Sqlite ? "Sqlite" : "Postgres");
    });

} // namespace
