// A service manual the catalogue names is opened only when it lies inside the catalogue's folders once
// links are followed: a path of its own elsewhere, or a link in the catalogue folder that points out of
// it, is refused with a message naming the file, and neither the pane nor the desktop gets it.
#include "tests/support/journey.h"

#include "tests/support/desktop_opens.h"
#include "viewer/draw_view_frame.h"
#include "viewer/html_pane.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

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

class ManualPathJourney : public ::testing::TestWithParam<std::tuple<ManualPathCase, support::Backend>> {};

TEST_P(ManualPathJourney, GoToTopicOpensOnlyManualsInsideTheCatalogue) {
    const auto &[c, backend] = GetParam();
    SUPPORT_REQUIRE_BACKEND(backend);
    Program program(backend);
    ASSERT_TRUE(program.Ok()) << program.Why();
    const CatalogueRows links = Program::Query(QStringLiteral(
        "SELECT l.FACTNO, l.ASSYNO, m.CODE, m.HELPFILE FROM %SSERV_LINK l JOIN %SSERV_MASTER m "
        "ON m.FACT_NO = l.FACTNO AND m.CODE = l.CODE WHERE m.CODE = 'SM02' "
        "ORDER BY l.FACTNO, l.ASSYNO"));
    ASSERT_TRUE(links.ok && !links.rows.empty()) << links.error.toStdString();
    const QString code = links.rows.front().value(2).toString();
    const QString manual = QDir(program.CatalogueFolder())
                               .filePath(links.rows.front().value(3).toString().trimmed().replace('\\', '/'));
    const QString outside = program.Folder() + QStringLiteral("/elsewhere");
    ASSERT_TRUE(QDir().mkpath(outside));
    ASSERT_TRUE(QFile::copy(manual, outside + QStringLiteral("/OPERATOR.HTM"))) << manual.toStdString();

    const QString stored = c.stored(program.CatalogueFolder(), outside);
    ASSERT_TRUE(
        Program::Query(QStringLiteral("UPDATE %SSERV_MASTER SET HELPFILE = ? WHERE CODE = ?"), {stored, code})
            .ok);
    // Every link of the assembly goes to that manual, so Go to Topic asks for no choice.
    const CatalogueRows own = Program::Query(
        QStringLiteral(
            "SELECT FACTNO, ASSYNO FROM %SSERV_LINK GROUP BY FACTNO, ASSYNO HAVING MIN(CODE) = ? AND "
            "MAX(CODE) = ? AND MAX(FROM_SN) = '' AND MAX(MODEL) = '' ORDER BY FACTNO, ASSYNO"),
        {code, code});
    ASSERT_FALSE(own.rows.empty());
    ASSERT_TRUE(program.OpenItem(journey::Key(own)));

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
        EXPECT_TRUE(pane->CurrentAddress().contains(QStringLiteral("COPY.HTM")))
            << pane->CurrentAddress().toStdString();
    }
}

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
