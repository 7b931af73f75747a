// The open catalogue as the shopping lists read it: the parts of a whole list read by one query are the
// parts read key by key, on both back ends.
#include "tests/dialogs/relation_list_fixture.h"

#include "data/catalogue_rows.h"
#include "data/shared_tables.h"
#include "data/tables/interno_table.h"
#include "shopping/shop_services.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

namespace {

// The generated catalogue with parts whose VARIOUS texts hold a position code (the third), start with a
// letter that is not ASCII, or are too short to hold one; and a run of parts whose types, codes and user
// fields repeat, one user field new on most parts before its values come again.
struct ShopParts {
    static constexpr const char *kTag = "shop_parts";
    static QStringList Rows(support::Backend) {
        QStringList rows = {QStringLiteral(
            "INSERT INTO PCS (FACTNO, PCS_NO, DESCR, SPEC, INTERNO, ISSET, ISASSY, HIDEPARTNO, TYPE, MTYPE, "
            "VARIOUS) VALUES "
            "('VK', 'V1', '', 'Spec one', 'I-V1', '', 'F', 'F', 'T', 'M', '00C0'), "
            "('VK', 'V2', '', '', '', '', 'F', 'F', '', '', 'é0D0'), "
            "('VK', 'V3', '', '', '', '', 'F', 'F', '', '', '0ü'), "
            "('VK', 'V4', '', '', '', '', 'F', 'F', '', '', '00'), "
            "('VK', 'V5', '', '', '', '', 'F', 'F', '', '', '')")};
        for (int i = 1; i <= kRepeating; ++i) {
            rows << QStringLiteral("INSERT INTO PCS (FACTNO, PCS_NO, DESCR, SPEC, INTERNO, ISSET, ISASSY, "
                                   "HIDEPARTNO, TYPE, MTYPE, VARIOUS) VALUES ('VK', 'R%1', '', '', '%2', '', "
                                   "'F', 'F', '%3', '%4', '%5')")
                        .arg(i)
                        .arg(i % 5 ? QStringLiteral("I-%1").arg(i) : QString())
                        .arg(i % 3 ? "T" : "ÿ")
                        .arg(i % 7 ? "M" : "")
                        .arg(i % 2 ? "00C0" : "00D0");
            // PRICE repeats (empty on some parts); COST is new on the first 40 parts, then comes again.
            rows << QStringLiteral("INSERT INTO SPECIAL (FACTNO, PCS_NO, PRICE, COST) VALUES ('VK', 'R%1', "
                                   "'%2', '%3')")
                        .arg(i)
                        .arg(i % 4   ? "12.50"
                             : i % 8 ? ""
                                     : "7.00")
                        .arg(i <= 40 ? QStringLiteral("%1.25").arg(i)
                                     : QStringLiteral("%1.25").arg(i % 3 + 1));
        }
        return rows;
    }
    static constexpr int kRepeating = 60;
};

class ShopCatalogueRead : public relation_fixture::BothBackends<ShopParts> {
protected:
    void SetUp() override {
        BothBackends::SetUp();
        if (!Ready())
            return;
        TabUserFields = session.tables.Get<TUserFieldTable>("TabUserFields");
        if (CatalogueTableFlags.Has(CatInterno) && interno.Open(0, 1, 0))
            TabInterno1 = &interno;
    }
    void TearDown() override {
        TabInterno1 = nullptr;
        TabUserFields = nullptr;
        interno.Close();
    }
    static std::vector<std::pair<QString, QString>> Keys(const QString &sql) {
        const CatalogueRows rows = QueryCatalogue(sql.arg(CatalogueSession.SchemaPrefix), {});
        EXPECT_TRUE(rows.ok) << rows.error.toStdString();
        std::vector<std::pair<QString, QString>> keys;
        for (const QVariantList &r : rows.rows)
            keys.emplace_back(r.value(0).toString(), r.value(1).toString());
        return keys;
    }
    TInternoTable interno;
};

// Every field of two reads of a part, named where they differ.
std::string Differences(const std::optional<ShopPart> &a, const std::optional<ShopPart> &b) {
    if (!a || !b)
        return a || b ? (a ? "found by one query only" : "found key by key only") : "";
    std::string out;
    auto same = [&out](const char *name, const auto &x, const auto &y) {
        if (x != y)
            out += std::string(name) + " ";
    };
    same("FactNo", a->FactNo, b->FactNo);
    same("PartNo", a->PartNo, b->PartNo);
    same("Description", a->Description, b->Description);
    same("Spec", a->Spec, b->Spec);
    same("Type", a->Type, b->Type);
    same("ManufType", a->ManufType, b->ManufType);
    same("Interno", a->Interno, b->Interno);
    same("MoreInterno", a->MoreInterno, b->MoreInterno);
    same("PositionKind", a->PositionKind, b->PositionKind);
    same("FormattedNumber", a->FormattedNumber, b->FormattedNumber);
    same("HasUserRow", a->HasUserRow, b->HasUserRow);
    same("UserFields", a->UserFields, b->UserFields);
    same("IsAssembly", a->IsAssembly, b->IsAssembly);
    return out;
}

TEST_P(ShopCatalogueRead, PartsOfAListByOneQueryAreThePartsReadKeyByKey) {
    ASSERT_NE(TabUserFields, nullptr);
    std::vector<std::pair<QString, QString>> keys;
    // Parts with user fields, with further internal numbers, assemblies, plain parts; the fixture's
    // VARIOUS codes; a key in other case, an unknown key and a key twice.
    for (const char *sql : {"SELECT FACTNO, PCS_NO FROM %1SPECIAL ORDER BY FACTNO, PCS_NO LIMIT 40",
                            "SELECT FACTNO, PCS_NO FROM %1INTERNO ORDER BY FACTNO, PCS_NO LIMIT 10",
                            "SELECT p.FACTNO, p.PCS_NO FROM %1PCS p JOIN %1SSE s ON s.FACTNO = p.FACTNO AND "
                            "s.ASSY_NO = p.PCS_NO ORDER BY p.FACTNO, p.PCS_NO LIMIT 10",
                            "SELECT FACTNO, PCS_NO FROM %1PCS ORDER BY FACTNO DESC, PCS_NO DESC LIMIT 40"})
        for (auto &k : Keys(QString::fromLatin1(sql)))
            keys.push_back(std::move(k));
    ASSERT_GT(keys.size(), 60u);
    for (int i = 1; i <= ShopParts::kRepeating; ++i)
        keys.emplace_back(QStringLiteral("VK"), QStringLiteral("R%1").arg(i));
    for (const char *n : {"V1", "V2", "V3", "V4", "V5"})
        keys.emplace_back(QStringLiteral("VK"), QString::fromLatin1(n));
    keys.emplace_back(keys.front().first.toLower(), keys.front().second.toLower());
    keys.emplace_back(QStringLiteral("VK"), QStringLiteral("NOPE"));
    keys.push_back(keys.front());

    SharedTablesCatalogue catalogue;
    const std::vector<std::optional<ShopPart>> batch = catalogue.FindParts(keys);
    ASSERT_EQ(batch.size(), keys.size());
    int users = 0, assemblies = 0, more = 0, kinds = 0;
    for (size_t i = 0; i < keys.size(); ++i) {
        const std::optional<ShopPart> one = catalogue.FindPart(keys[i].first, keys[i].second);
        EXPECT_EQ(Differences(batch[i], one), "")
            << keys[i].first.toStdString() << " " << keys[i].second.toStdString();
        if (one) {
            users += one->HasUserRow;
            assemblies += one->IsAssembly;
            more += !one->MoreInterno.isEmpty();
            kinds += one->PositionKind != 0;
        }
    }
    // The cases the table means to hold are there.
    EXPECT_GT(users, 0);
    EXPECT_GT(assemblies, 0);
    EXPECT_GT(kinds, 0);
    if (TabInterno1) {
        EXPECT_GT(more, 0);
    }
    ASSERT_TRUE(batch[keys.size() - 8]);
    EXPECT_EQ(batch[keys.size() - 8]->PositionKind, DecodeVariousCode(QLatin1Char('C')));
    EXPECT_FALSE(batch[keys.size() - 2]) << "an unknown key";
}

INSTANTIATE_TEST_SUITE_P(Backends, ShopCatalogueRead, support::BothBackends, support::BackendName);

} // namespace
