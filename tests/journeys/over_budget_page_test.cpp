// A page whose raster is over the drawing budget: shown in the viewer, it is refused in one box that
// names the page's file (its name, not the stored path around it).
#include "tests/support/journey.h"

#include "tests/support/outside_files.h"
#include "viewer/draw_view_wnd.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

using journey::Journey;
using journey::Key;
using journey::Program;

const QChar kTab(QLatin1Char('\t'));

QByteArray WidePage() {
    return testfiles::Read(testfiles::DataDir() + QStringLiteral("/drawing/budget/wide_g4.tif"));
}

QString Text(const QVariant &v) {
    return v.typeId() == QMetaType::QByteArray ? QString::fromLatin1(v.toByteArray()) : v.toString();
}

// The first assembly of one drawing page, its page number.
QString OnePageAssembly(QString *page) {
    const CatalogueRows r = Program::Query(QStringLiteral(
        "SELECT FACTNO, ASSY_NO, MIN(ITEM_NO) FROM %SSSEDRAW GROUP BY FACTNO, ASSY_NO HAVING COUNT(*) = 1 "
        "ORDER BY FACTNO, ASSY_NO"));
    if (!r.ok || r.rows.empty())
        return {};
    *page = r.rows.front().value(2).toString();
    return Key(r);
}

// The page shows the drawing.
bool ShowOnPage(const QString &assembly, const QString &page, const QString &factNo, const QString &drawNo) {
    return Program::Query(
               QStringLiteral("UPDATE %SSSEDRAW SET FACTNOCHIL = ?, DRAW_NO = ? WHERE FACTNO = ? AND "
                              "ASSY_NO = ? AND ITEM_NO = ?"),
               {factNo, drawNo, assembly.section(kTab, 0, 0), assembly.section(kTab, 1, 1), page})
        .ok;
}

// The name the box must give, found by the start.
QString g_expected;

// A TIFF drawing of the catalogue, its file in the catalogue's folder made the wide page, shown on a
// one-page assembly.
Journey OverBudget(const std::string &name) {
    return {name,
            [](Program &p) {
                g_expected.clear();
                QString page;
                const QString assembly = OnePageAssembly(&page);
                const CatalogueRows r = Program::Query(QStringLiteral(
                    "SELECT FACTNO, DRAW_NO, ISDIR, LONGDIR FROM %SDRAWING ORDER BY FACTNO, DRAW_NO"));
                if (assembly.isEmpty() || !r.ok)
                    return QString();
                const QByteArray wide = WidePage();
                EXPECT_FALSE(wide.isEmpty());
                for (const auto &row : r.rows) {
                    const QString factNo = row.value(0).toString().trimmed(),
                                  drawNo = row.value(1).toString().trimmed();
                    const bool inRow = row.value(2).toString() != QLatin1String("T");
                    const QString longDir = Text(row.value(3)).trimmed();
                    if (inRow || !longDir.endsWith(QLatin1String(".TIF")))
                        continue;
                    const QString file =
                        QDir(p.CatalogueFolder())
                            .filePath(QString(longDir).replace(QLatin1Char('\\'), QLatin1Char('/')));
                    QFile f(file);
                    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(wide) != wide.size())
                        return QString();
                    g_expected = QFileInfo(file).fileName();
                    return ShowOnPage(assembly, page, factNo, drawNo) ? assembly : QString();
                }
                ADD_FAILURE() << "the catalogue has no such drawing";
                return QString();
            },
            {},
            {},
            [](Program &p) {
                ASSERT_FALSE(g_expected.isEmpty());
                EXPECT_FALSE(p.View()->DrawingLoaded);
                ASSERT_EQ(p.Boxes().size(), 1) << p.Boxes().join(QLatin1Char('|')).toStdString();
                EXPECT_TRUE(p.Boxes().front().startsWith(g_expected))
                    << p.Boxes().front().toStdString() << " does not name " << g_expected.toStdString();
            }};
}

const std::vector<Journey> &Table() {
    static const std::vector<Journey> table = {OverBudget("RasterFileOverTheBudgetIsRefusedNamingItsFile")};
    return table;
}

PELMORA_JOURNEY_SUITE(OverBudgetPageJourney, Table());

} // namespace
