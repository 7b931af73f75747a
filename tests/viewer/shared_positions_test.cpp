// Every subsystem reads the same table objects of the open catalogue. A reader that walks one of them to
// read other rows (the rules of Next Drawing reading every page, the selected-parts list reading the lines,
// a lookup through the manufacturers) must leave it where the reader before it left it: on its row, in its
// search range, so that the next move from there goes where it went before. And what the drawing window
// reads of its page after the load (Redline On) is the page shown, whatever was walked since.
#include "tests/support/generated_catalogue.h"

#include "data/catalogue.h"
#include "data/catalogue_rows.h"
#include "data/lookups.h"
#include "data/shared_tables.h"
#include "data/tables/assy_draw_table.h"
#include "data/tables/assy_note_table.h"
#include "data/tables/assy_part_table.h"
#include "data/tables/dict_table.h"
#include "data/tables/manuf_table.h"
#include "data/tables/serv_link_table.h"
#include "drawing/overlays/catalogue_overlays.h"
#include "platform/message_box.h"
#include "viewer/part_list_box.h"
#include "viewer/service_topic.h"
#include "viewer/view_catalogue.h"

#include <gtest/gtest.h>

#include <functional>

using support::Backend;

namespace {

const QChar kTab(QLatin1Char('\t'));

QString Key(const CatalogueRows &r, int row = 0) {
    if (!r.ok || int(r.rows.size()) <= row)
        return {};
    return r.rows[size_t(row)].value(0).toString() + kTab + r.rows[size_t(row)].value(1).toString();
}

CatalogueRows Query(const QString &sql) {
    return QueryCatalogue(QString(sql).replace(QLatin1String("%S"), CatalogueSession.SchemaPrefix), {});
}

// The assemblies the rows walk, found once per catalogue: two with drawing pages (one of three pages),
// two with lines, a part used in two assemblies, an assembly with notes and one with service links.
struct Rows {
    QString threePages, otherPages, lines, otherLines, usedPart, otherUsedPart, notes, serviceLinks, fact;
};

Rows FindRows() {
    Rows r;
    const CatalogueRows pages = Query(QStringLiteral(
        "SELECT FACTNO, ASSY_NO FROM %SSSEDRAW GROUP BY FACTNO, ASSY_NO HAVING COUNT(DISTINCT ITEM_NO) = 3 "
        "ORDER BY FACTNO, ASSY_NO"));
    r.threePages = Key(pages);
    r.otherPages = Key(pages, 1);
    const CatalogueRows lines = Query(QStringLiteral(
        "SELECT FACTNO, ASSY_NO FROM %SPCSSSE GROUP BY FACTNO, ASSY_NO HAVING COUNT(*) > 3 ORDER BY FACTNO, "
        "ASSY_NO"));
    r.lines = Key(lines);
    r.otherLines = Key(lines, 1);
    const CatalogueRows used = Query(QStringLiteral(
        "SELECT FACTNOCHIL, PCS_NO FROM %SPCSSSE WHERE PCS_NO <> '' GROUP BY FACTNOCHIL, PCS_NO HAVING "
        "COUNT(*) > 1 ORDER BY FACTNOCHIL, PCS_NO"));
    r.usedPart = Key(used);
    r.otherUsedPart = Key(used, 1);
    r.notes = Key(Query(QStringLiteral("SELECT FACTNO, ASSY_NO FROM %SSSENOTE ORDER BY FACTNO, ASSY_NO")));
    r.serviceLinks =
        Key(Query(QStringLiteral("SELECT FACTNO, ASSY_NO FROM %SSERV_LINK ORDER BY FACTNO, ASSY_NO")));
    r.fact =
        Query(QStringLiteral("SELECT FACTNO FROM %SFACT ORDER BY FACTNO")).rows.front().value(0).toString();
    return r;
}

// Where the table stands, in words: its search range, the first columns of its row, and those of the row
// that the next move reaches (which a range or an order left behind by a walk changes).
std::string Where(TDbTable &t) {
    const auto row = [&t] {
        QStringList cells;
        for (int c = 1; c <= 5; ++c) {
            QString text;
            t.GetColumnText(c, text);
            cells << text;
        }
        return cells.join(QLatin1Char('|'));
    };
    QString out = t.SearchKey() + QStringLiteral(" @ ") + row();
    out += QStringLiteral(" -> ") + (t.recnext() ? row() : QStringLiteral("(end)"));
    return out.toStdString();
}

struct ReaderCase {
    const char *name;
    // The shared object, as the owner of its position leaves it (the page shown, the line resolved).
    std::function<TDbTable *(const Rows &)> position;
    // The other reader's walk.
    std::function<void(const Rows &)> walk;
};

SharedViewCatalogue &Catalogue() {
    static SharedViewCatalogue c;
    return c;
}

TDbTable *OnFirstRowOf(TDbTable *t, const QString &range) {
    if (!t)
        return nullptr;
    t->SetSearchKey(range);
    t->recfirst();
    t->recnext(); // the second row: a walk that starts over from the first is seen
    t->ReadRecord();
    return t;
}

const std::vector<ReaderCase> &Readers() {
    static const std::vector<ReaderCase> cases = {
        {"NextDrawingRulesReadEveryPage",
         [](const Rows &r) {
             Catalogue().PositionDrawing(r.threePages, 0);
             return static_cast<TDbTable *>(TabSseDraw);
         },
         [](const Rows &r) { Catalogue().DrawingPages(r.threePages); }},
        {"PagesOfAnotherAssembly",
         [](const Rows &r) {
             Catalogue().PositionDrawing(r.threePages, 1);
             return static_cast<TDbTable *>(TabSseDraw);
         },
         [](const Rows &r) { Catalogue().DrawingPages(r.otherPages); }},
        {"LinesOfAnotherAssembly", [](const Rows &r) { return OnFirstRowOf(TabPcsSse1, r.lines); },
         [](const Rows &r) { Catalogue().Lines(r.otherLines); }},
        {"SelectedPartsList", [](const Rows &r) { return OnFirstRowOf(TabPcsSse1, r.lines); },
         [](const Rows &r) {
             TPartListBox box(r.otherLines, {}, {QStringLiteral("01"), QStringLiteral("02")});
             box.Fill();
         }},
        {"FirstUseOfAnotherPart", [](const Rows &r) { return OnFirstRowOf(TabPcsSse2, r.usedPart + kTab); },
         [](const Rows &r) {
             QString child;
             Catalogue().FirstUse(r.otherUsedPart, child);
         }},
        {"ManufacturerByAlias",
         [](const Rows &r) {
             TabFact->dbseek(r.fact, 0, 99);
             TabFact->ReadRecord();
             return static_cast<TDbTable *>(TabFact);
         },
         [](const Rows &) { Catalogue().FactNoOfAlias(QStringLiteral("NO SUCH ALIAS")); }},
        {"NotesOfAnAssembly", [](const Rows &) { return OnFirstRowOf(TabSseNote, {}); },
         [](const Rows &r) { Catalogue().HasNotes(r.notes); }},
        {"ServiceLinksOfAnAssembly", [](const Rows &) { return OnFirstRowOf(TabServLink, {}); },
         [](const Rows &r) {
             Catalogue().HasServiceLink(r.serviceLinks);
             ReadServiceLinks(r.serviceLinks);
         }},
        {"DictionaryCodesOfAText", [](const Rows &) { return OnFirstRowOf(TabDict1, {}); },
         [](const Rows &) { DictCodesContaining(QStringLiteral("a"), 0); }},
    };
    return cases;
}

struct Param {
    const ReaderCase *reader;
    Backend backend;
};

void PrintTo(const Param &p, std::ostream *out) {
    *out << (p.reader ? p.reader->name : "")
         << (p.backend == Backend::Sqlite ? " on SQLite" : " on PostgreSQL");
}

class SharedPositions : public ::testing::TestWithParam<Param> {
protected:
    void SetUp() override {
        SUPPORT_REQUIRE_BACKEND(GetParam().backend);
        std::string why;
        const QString folder = support::GeneratedCatalogue(GetParam().backend, &why);
        ASSERT_FALSE(folder.isEmpty()) << why;
        ASSERT_TRUE(support::OpenCatalogueFolder(folder, &why)) << why;
        ASSERT_TRUE(CatalogueTables().Open({}).ok);
        rows = FindRows();
    }
    void TearDown() override {
        CatalogueTables().Close();
        CloseCatalogue();
    }

    MessageBoxRecorder boxes;
    Rows rows;
};

TEST_P(SharedPositions, AnotherReadersWalkLeavesTheTableWhereItStood) {
    const ReaderCase &c = *GetParam().reader;
    TDbTable *table = c.position(rows);
    ASSERT_NE(table, nullptr) << "the catalogue lacks the table";
    const std::string before = Where(*table);
    ASSERT_EQ(c.position(rows), table);
    c.walk(rows);
    EXPECT_EQ(Where(*table), before);
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(" | ").toStdString();
}

std::vector<Param> Params() {
    std::vector<Param> out;
    for (const ReaderCase &c : Readers())
        for (Backend b : {Backend::Sqlite, Backend::Postgres})
            out.push_back({&c, b});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Readers, SharedPositions, ::testing::ValuesIn(Params()),
                         [](const ::testing::TestParamInfo<Param> &info) {
                             return std::string(info.param.reader->name) +
                                    (info.param.backend == Backend::Sqlite ? "_Sqlite" : "_Postgres");
                         });

// The drawing window takes its page when it is loaded: the redline objects that Redline On reads later,
// and the hotspots, are that page's after the rules have walked the pages and another page was
// positioned (a print of all pages, another window), and the shared table is left as they found it.
class ShownPage : public SharedPositions {};

TEST_P(ShownPage, RedlineAndHotspotsAreThePageShown) {
    ASSERT_FALSE(rows.threePages.isEmpty());
    const CatalogueRows red = QueryCatalogue(
        QStringLiteral("SELECT ITEM_NO, RED, HOT FROM %1SSEDRAW WHERE FACTNO = ? AND ASSY_NO = ? ORDER BY "
                       "ITEM_NO")
            .arg(CatalogueSession.SchemaPrefix),
        {rows.threePages.section(kTab, 0, 0), rows.threePages.section(kTab, 1, 1)});
    ASSERT_EQ(red.rows.size(), 3u);
    ASSERT_NE(red.rows[0].value(1).toByteArray(), red.rows[2].value(1).toByteArray())
        << "the first and last pages carry the same redline";
    std::unique_ptr<DrawOverlays> window = MakeCatalogueOverlays();
    ASSERT_TRUE(Catalogue().PositionDrawing(rows.threePages, 0));
    const AnnotationRowKey page = window->TakeShownPage();
    EXPECT_EQ(page.itemNo, red.rows[0].value(0).toString());
    Catalogue().DrawingPages(rows.threePages);
    ASSERT_TRUE(Catalogue().PositionDrawing(rows.threePages, 2));
    const std::string elsewhere = Where(*TabSseDraw);
    ASSERT_TRUE(Catalogue().PositionDrawing(rows.threePages, 2));
    EXPECT_EQ(window->RedlineValue(), red.rows[0].value(1).toByteArray());
    EXPECT_EQ(window->HotspotValue(), red.rows[0].value(2).toByteArray());
    EXPECT_EQ(window->DrawingRowCount(), 2); // counted up to two: more than one page
    EXPECT_EQ(Where(*TabSseDraw), elsewhere);
}

TEST_P(ShownPage, NothingIsReadForAPageTakenFromAClosedCatalogue) {
    std::unique_ptr<DrawOverlays> window = MakeCatalogueOverlays();
    ASSERT_TRUE(Catalogue().PositionDrawing(rows.threePages, 0));
    window->TakeShownPage();
    CatalogueTables().Close();
    EXPECT_TRUE(window->RedlineValue().isEmpty());
    EXPECT_EQ(window->DrawingRowCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(BothBackEnds, ShownPage,
                         ::testing::Values(Param{nullptr, Backend::Sqlite},
                                           Param{nullptr, Backend::Postgres}),
                         [](const ::testing::TestParamInfo<Param> &info) {
                             return std::string(info.param.backend == Backend::Sqlite ? "Sqlite"
                                                                                      : "Postgres");
                         });

} // namespace
