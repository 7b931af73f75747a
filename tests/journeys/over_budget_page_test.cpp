// Raster pages of the catalogue shown in the viewer. A page over the drawing budget is refused in one box
// that names the page's file (its name, not the stored path around it). A one-bit page whose stored
// resolution has no unit, or is above 5000 dots an inch, zooms as a page of 150 (no half level).
#include "tests/support/journey.h"

#include "tests/support/outside_files.h"
#include "viewer/draw_view_wnd.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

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

// A TIFF drawing of the catalogue, its file in the catalogue's folder rewritten by `change` (given its
// bytes), shown on a one-page assembly; the assembly, empty when it failed.
QString ShowChangedTiff(Program &p, const std::function<QByteArray(const QByteArray &)> &change) {
    g_expected.clear();
    QString page;
    const QString assembly = OnePageAssembly(&page);
    const CatalogueRows r = Program::Query(
        QStringLiteral("SELECT FACTNO, DRAW_NO, ISDIR, LONGDIR FROM %SDRAWING ORDER BY FACTNO, DRAW_NO"));
    if (assembly.isEmpty() || !r.ok)
        return QString();
    for (const auto &row : r.rows) {
        const QString factNo = row.value(0).toString().trimmed(), drawNo = row.value(1).toString().trimmed();
        const bool inRow = row.value(2).toString() != QLatin1String("T");
        const QString longDir = Text(row.value(3)).trimmed();
        if (inRow || !longDir.endsWith(QLatin1String(".TIF")))
            continue;
        const QString file =
            QDir(p.CatalogueFolder()).filePath(QString(longDir).replace(QLatin1Char('\\'), QLatin1Char('/')));
        QFile f(file);
        if (!f.open(QIODevice::ReadWrite))
            return QString();
        const QByteArray bytes = change(f.readAll());
        if (bytes.isEmpty() || !f.resize(0) || !f.seek(0) || f.write(bytes) != bytes.size())
            return QString();
        g_expected = QFileInfo(file).fileName();
        return ShowOnPage(assembly, page, factNo, drawNo) ? assembly : QString();
    }
    ADD_FAILURE() << "the catalogue has no such drawing";
    return QString();
}

// A TIFF drawing of the catalogue, its file made the wide page.
Journey OverBudget(const std::string &name) {
    return {name,
            [](Program &p) {
                const QByteArray wide = WidePage();
                EXPECT_FALSE(wide.isEmpty());
                return ShowChangedTiff(p, [&](const QByteArray &) { return wide; });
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

// The value of a tag of the first directory of a little-endian TIFF set: a SHORT in place, a RATIONAL
// where its offset points. Empty when the file has no such tag.
QByteArray WithTiffTag(QByteArray tiff, quint16 tag, quint32 value) {
    if (tiff.size() < 8 || !tiff.startsWith("II"))
        return {};
    const auto u16 = [&](qsizetype at) { return qFromLittleEndian<quint16>(tiff.constData() + at); };
    const auto u32 = [&](qsizetype at) { return qFromLittleEndian<quint32>(tiff.constData() + at); };
    const qsizetype ifd = u32(4);
    if (ifd + 2 > tiff.size())
        return {};
    for (int i = 0; i < u16(ifd); ++i) {
        const qsizetype entry = ifd + 2 + 12 * i;
        if (entry + 12 > tiff.size())
            return {};
        if (u16(entry) != tag)
            continue;
        if (u16(entry + 2) == 3) {
            qToLittleEndian<quint16>(quint16(value), tiff.data() + entry + 8);
            return tiff;
        }
        const qsizetype at = u32(entry + 8);
        if (u16(entry + 2) != 5 || at + 8 > tiff.size())
            return {};
        qToLittleEndian<quint32>(value, tiff.data() + at);
        qToLittleEndian<quint32>(1, tiff.data() + at + 4);
        return tiff;
    }
    return {};
}

// A one-bit TIFF page of the catalogue given another resolution and unit (1 none, 2 inch), shown: it zooms
// as a page of 150 dots an inch, without the half level of a 300 page.
Journey ResolutionCounts(const std::string &name, quint32 dpi, quint16 unit) {
    return {name,
            [dpi, unit](Program &p) {
                return ShowChangedTiff(p, [&](const QByteArray &page) {
                    const QByteArray x = WithTiffTag(page, 282, dpi), y = WithTiffTag(x, 283, dpi);
                    return WithTiffTag(y, 296, unit);
                });
            },
            {},
            {},
            [](Program &p) {
                ASSERT_FALSE(g_expected.isEmpty());
                ASSERT_TRUE(p.View()->DrawingLoaded) << p.Boxes().join(QLatin1Char('|')).toStdString();
                EXPECT_EQ(p.View()->DrawingType, DrawingOwnRaster);
                EXPECT_EQ(p.View()->Zoom.Resolution, 150);
                EXPECT_FALSE(p.View()->Zoom.Levels[1].present) << "a half level for the page";
                EXPECT_TRUE(p.Boxes().isEmpty()) << p.Boxes().join(QLatin1Char('|')).toStdString();
            }};
}

const std::vector<Journey> &Table() {
    static const std::vector<Journey> table = {
        OverBudget("RasterFileOverTheBudgetIsRefusedNamingItsFile"),
        ResolutionCounts("PageOfSixThousandDotsAnInchZoomsAs150", 6000, 2),
        ResolutionCounts("PageWithoutAResolutionUnitZoomsAs150", 300, 1)};
    return table;
}

PELMORA_JOURNEY_SUITE(OverBudgetPageJourney, Table());

} // namespace
