/*
 * Supplies the shopping lists with their options, the registered drawing view and the part data
 * behind list lines. A lookup goes through ShopCatalogueNow(), which falls back to a catalogue
 * over the shared table objects. One part is read by seeking in those tables, while many parts are
 * read by a joined query whose rows carry the position of their key, so results line up with the
 * keys. If that query fails or a needed table is not open, the batch is answered key by key.
 * Options, catalogue and view are single shared slots, so a change is seen by the next caller.
 */
#include "shopping/shop_services.h"

#include "data/catalogue.h"
#include "data/catalogue_rows.h"
#include "data/lookups.h"
#include "data/table_position.h"
#include "data/tables/assy_part_table.h"
#include "data/tables/assy_table.h"
#include "data/tables/interno_table.h"
#include "data/tables/manuf_table.h"
#include "data/tables/part_table.h"
#include "data/tables/user_field_table.h"
#include "dialogs/part_browse_dlg.h"
#include "util/load_text.h"
#include "util/widgets/input_box_dlg.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

// Handed out by reference: a change made through it is what later callers read.
ShopOptions &ShopSettings() {
    static ShopOptions options;
    return options;
}

QString ShoppingListAlias() {
    return ShopSettings().Alias.isEmpty() ? LoadText(45136) : ShopSettings().Alias;
}

// The first matching name wins, compared in lower case. The index counts user fields from 0, so it
// also indexes ShopPart::UserFields.
int ShopCatalogue::PriceField() {
    const QStringList names = UserFieldNames();
    for (int i = 0; i < names.size(); ++i) {
        const QString n = names[i].toLower();
        if (n == QLatin1String("price") || n == QLatin1String("prix"))
            return i;
    }
    return -1;
}

int ShopCatalogue::CostField() {
    const QStringList names = UserFieldNames();
    for (int i = 0; i < names.size(); ++i) {
        const QString n = names[i].toLower();
        // The accented spelling is decoded from UTF-8, since reading its two-byte letter as
        // Latin-1 would give two characters and never match.
        if (n == QLatin1String("cost") || n == QLatin1String("cout") || n == QString::fromUtf8("coût"))
            return i;
    }
    return -1;
}

// Leaves TabPcs1, and TabSse1 when open, wherever the seek put them; a caller that relies on their
// position has to restore it.
std::optional<ShopPart> SharedTablesCatalogue::FindPart(const QString &factNo, const QString &partNo) {
    TPartTable *pcs = TabPcs1;
    if (!pcs || !pcs->dbseek(factNo + QLatin1Char('\t') + partNo, 0, 99) || !pcs->ReadRecord())
        return std::nullopt;
    ShopPart p;
    p.FactNo = pcs->FactNo();
    p.PartNo = pcs->PartNo();
    p.Description = DescriptionWords(pcs->Descr());
    p.Spec = SpecificationWords(pcs->Spec());
    p.Type = pcs->Text(11);
    p.ManufType = pcs->Text(12);
    p.Interno = pcs->Interno();
    p.PositionKind = pcs->GetVariousCode3();
    p.FormattedNumber = FormatByTemplate(p.PartNo, p.FactNo);
    if (pcs->HasSpecialRow()) {
        p.HasUserRow = true;
        for (int i = 0; i < TabUserFields->FieldCount(); ++i)
            p.UserFields << TabUserFields->Field(i);
    }
    // The guard covers TabInterno1 because the loop below walks it and would otherwise leave it
    // off the row it stood on.
    if (CatalogueTableFlags.Has(CatInterno) && TabInterno1) {
        TablePositionGuard keep(TabInterno1);
        TabInterno1->SetSearchKey(p.FactNo + QLatin1Char('\t') + p.PartNo);
        for (int ok = TabInterno1->recfirst(); ok; ok = TabInterno1->recnext()) {
            TabInterno1->ReadRecord();
            p.MoreInterno << TabInterno1->InterBis();
        }
    }
    p.IsAssembly = TabSse1 && TabSse1->dbseek(p.FactNo + QLatin1Char('\t') + p.PartNo, 0, 99);
    return p;
}

// Answers have the same indexes as the keys; a part not found leaves an empty optional instead of
// shortening the result.
std::vector<std::optional<ShopPart>>
ShopCatalogue::FindParts(const std::vector<std::pair<QString, QString>> &keys) {
    std::vector<std::optional<ShopPart>> parts;
    parts.reserve(keys.size());
    for (const auto &[factNo, partNo] : keys)
        parts.push_back(FindPart(factNo, partNo));
    return parts;
}

namespace {

// The texts of one column met in one read, by the cell's bytes: a list names few makers, types and codes,
// each many times, and a value met again costs neither its text nor its words. Kept as given by `words`
// (the cell's own text without it); a column of plain texts that hardly repeat is soon read cell by cell.
class CellTexts {
public:
    using Words = QString (*)(const QString &, int);
    // Space is reserved just for columns with a word function, because those keep their map to the
    // end, while plain ones may give it up.
    explicit CellTexts(size_t rows, Words words = nullptr) : m_words(words) {
        if (words)
            m_known.reserve(rows);
    }
    QString Of(const CatalogueCells &row, int column) {
        // A server's row holds its texts made: taking one costs less than its bytes would.
        if (!m_words && row.TextsMade())
            return row.Text(column);
        QByteArrayView bytes;
        // A null cell has its own slot, apart from the map, so it is not mixed up with an empty
        // text. Its result is made once too.
        if (!row.RawUnlessNull(column, &bytes))
            return m_null ? *m_null : m_null.emplace(Make(QString()));
        ++m_cells;
        const std::string_view key(bytes.data(), size_t(bytes.size()));
        // Neighbouring parts often share their values.
        if (m_last && m_last->first == key)
            return m_last->second;
        if (m_plain)
            return QString::fromUtf8(bytes);
        auto it = m_known.find(key);
        if (it == m_known.end()) {
            // Counts distinct values of a plain column and stops caching when more than half of
            // the cells were new. At the 33rd miss, 40 cells give 66 > 40 and caching ends; 100
            // cells give 66 < 100 and it goes on.
            if (!m_words && ++m_misses > kTried && m_misses * 2 > m_cells) {
                m_plain = true;
                return QString::fromUtf8(bytes);
            }
            it = m_known.emplace(std::string(key), Make(QString::fromUtf8(bytes))).first;
        }
        // The pointer outlives later insertions, since an unordered_map keeps its elements in
        // place when it rehashes.
        m_last = &*it;
        return it->second;
    }

private:
    static constexpr size_t kTried = 32;
    // Transparent hashing together with equal_to<> lets find() take the string_view itself; a
    // std::string is built just when a new value is stored.
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };
    QString Make(const QString &text) const { return m_words ? m_words(text, -1) : text; }
    Words m_words;
    std::unordered_map<std::string, QString, Hash, std::equal_to<>> m_known;
    const std::pair<const std::string, QString> *m_last = nullptr;
    std::optional<QString> m_null;
    size_t m_cells = 0, m_misses = 0;
    bool m_plain = false;
};

// The maker's number picture of the part read last, made again only when the maker changes.
class PictureOfMaker {
public:
    QString Apply(const QString &number, const QString &factNo) {
        // m_made is needed for a first part with an empty manufacturer: it equals the initial
        // m_factNo, and the picture would otherwise never be fetched.
        if (!m_made || factNo != m_factNo) {
            m_picture = NumberPictureOf(factNo);
            m_factNo = factNo;
            m_made = true;
        }
        return m_picture.Apply(number);
    }

private:
    NumberPicture m_picture;
    QString m_factNo;
    bool m_made = false;
};

} // namespace

// Reads the wanted parts by one join and fills the result by key number. Each fallback returns a
// fresh result from the base class, so a half-filled one is never handed out.
std::vector<std::optional<ShopPart>>
SharedTablesCatalogue::FindParts(const std::vector<std::pair<QString, QString>> &keys) {
    if (keys.empty() || !TabPcs1 || !TabSse1)
        return ShopCatalogue::FindParts(keys);
    const QString prefix = CatalogueSession.SchemaPrefix;
    JsonRows wanted;
    for (const auto &[factNo, partNo] : keys)
        wanted.Row({factNo, partNo});
    // The user fields as the shared table names them (SPECIAL or the maker's own table).
    const bool special = CatalogueTableFlags.Has(CatSpecial) && TabUserFields;
    const int fields = special ? TabUserFields->FieldCount() : 0;
    QString userColumns, userJoin;
    if (special) {
        // The user table's FACTNO comes as column 10, ahead of the fields from 11 on. It tells a
        // missing user row from a row whose fields are null.
        userColumns = QStringLiteral(", u.FACTNO");
        for (int i = 0; i < fields; ++i)
            userColumns += QStringLiteral(", u.") + TabUserFields->FieldName(i);
        userJoin = QStringLiteral(" LEFT JOIN %1%2 u ON u.FACTNO = p.FACTNO AND u.PCS_NO = p.PCS_NO")
                       .arg(prefix, TabUserFields->TableName());
    }
    // The line's number as text: a file catalogue hands its bytes over without a conversion.
    const QString sql =
        QStringLiteral("SELECT CAST(j.n AS TEXT), p.FACTNO, p.PCS_NO, p.DESCR, p.SPEC, p.TYPE, p.MTYPE, "
                       "p.INTERNO, p.VARIOUS, s.FACTNO%1 FROM %2 j JOIN %3PCS p ON p.FACTNO = "
                       "j.c0 AND p.PCS_NO = j.c1 LEFT JOIN %3SSE s ON s.FACTNO = p.FACTNO AND "
                       "s.ASSY_NO = p.PCS_NO%4")
            .arg(userColumns, JsonRowsTable(2), prefix, userJoin);
    std::vector<std::optional<ShopPart>> parts(keys.size());
    const size_t rows = keys.size();
    CellTexts makers(rows), descriptions(rows, DescriptionWords), specifications(rows, SpecificationWords),
        types(rows), manufTypes(rows), internos(rows), various(rows);
    std::vector<CellTexts> userTexts;
    userTexts.reserve(size_t(fields));
    for (int i = 0; i < fields; ++i)
        userTexts.emplace_back(rows);
    PictureOfMaker pictures;
    const bool ok = ForEachCatalogueRow(sql, {wanted.Text()}, [&](const CatalogueCells &row) {
        const qsizetype n = row.Utf8(0).toLongLong();
        // A number outside the result is skipped before it is used as an index.
        if (n < 0 || size_t(n) >= parts.size())
            return;
        ShopPart p;
        p.FactNo = makers.Of(row, 1);
        p.PartNo = row.Text(2);
        p.Description = descriptions.Of(row, 3);
        p.Spec = specifications.Of(row, 4);
        p.Type = types.Of(row, 5);
        p.ManufType = manufTypes.Of(row, 6);
        p.Interno = internos.Of(row, 7);
        const QString variousText = various.Of(row, 8);
        // The third character sits at index 2, so a text of two characters or fewer yields kind 0.
        p.PositionKind = variousText.size() > 2 ? DecodeVariousCode(variousText[2]) : 0;
        p.FormattedNumber = pictures.Apply(p.PartNo, p.FactNo);
        // The left join leaves this column null when the part has no row in the assembly table.
        p.IsAssembly = !row.IsNull(9);
        if (special && !row.IsNull(10)) {
            p.HasUserRow = true;
            p.UserFields.reserve(fields);
            for (int i = 0; i < fields; ++i)
                p.UserFields << userTexts[size_t(i)].Of(row, 11 + i);
        }
        // Rows may arrive in any order, as the number picks the slot. Slots without a row stay
        // empty.
        parts[size_t(n)] = std::move(p);
    });
    if (!ok)
        return ShopCatalogue::FindParts(keys);
    if (CatalogueTableFlags.Has(CatInterno) && TabInterno1) {
        // The part's further internal numbers (the numbers, not their codes) in the table's key order.
        const QString code = TabInterno1->ColumnName(3);
        const QString internoSql =
            QStringLiteral("SELECT j.n, i.INTERBIS FROM %2 j JOIN %3INTERNO i ON i.FACTNO = j.c0 "
                           "AND i.PCS_NO = j.c1 ORDER BY j.n, i.%1, i.INTERBIS")
                .arg(code, JsonRowsTable(2), prefix);
        const bool internoOk =
            ForEachCatalogueRow(internoSql, {wanted.Text()}, [&](const CatalogueCells &row) {
                const qsizetype n = row.Utf8(0).toLongLong();
                // Numbers are added just to parts the first query found. Appending in query order
                // keeps MoreInterno sorted as the ORDER BY asks.
                if (n >= 0 && size_t(n) < parts.size() && parts[size_t(n)])
                    parts[size_t(n)]->MoreInterno << row.Text(1);
            });
        if (!internoOk)
            return ShopCatalogue::FindParts(keys);
    }
    return parts;
}

bool SharedTablesCatalogue::ManufacturerExists(const QString &code) {
    return TabFact && TabFact->dbseek(code, 0, 99) && TabFact->ReadRecord();
}

QString SharedTablesCatalogue::ManufacturerAlias(const QString &code) {
    return ManufacturerExists(code) ? TabFact->Alias() : QString();
}

// One less than the table's size: 16 gives 15, which is also the width used when no table is open.
int SharedTablesCatalogue::PartNumberWidth() {
    return TabPcs1 ? TabPcs1->partNoSize - 1 : 15;
}

// With a dictionary the parts table holds codes: the texts written are as wide as the dictionary's.
int SharedTablesCatalogue::DescriptionWidth() {
    return TabPcs1 ? LinkDescriptionWidth() : 45;
}

// Empty unless the table is open and the catalogue flag is set; PriceField() and CostField() then
// return -1.
QStringList SharedTablesCatalogue::UserFieldNames() {
    QStringList names;
    if (TabUserFields && CatalogueTableFlags.Has(CatSpecial))
        for (int i = 0; i < TabUserFields->FieldCount(); ++i)
            names << TabUserFields->FieldName(i);
    return names;
}

// Field 0 is the column at FirstFieldColumn. An index out of range or a missing column gives 0,
// and a size of 0 does not turn negative.
int SharedTablesCatalogue::UserFieldWidth(int index) {
    if (!TabUserFields || index < 0 || index >= TabUserFields->FieldCount())
        return 0;
    const TTextBinder *c = TabUserFields->Column(TUserFieldTable::FirstFieldColumn + index);
    return c ? std::max(0, c->Size() - 1) : 0;
}

PELMORA_SERVICE_DEFINE(ShopServices)

namespace {

// A static inside a function is built at its first use, so the slot is ready even for a caller
// that runs during static initialization.
std::shared_ptr<ShopCatalogue> &CatalogueSlot() {
    static std::shared_ptr<ShopCatalogue> catalogue;
    return catalogue;
}

// A bare pointer that owns nothing: null has to be set before the registered view is destroyed.
ShopViewerLink *&ViewerSlot() {
    static ShopViewerLink *view = nullptr;
    return view;
}

} // namespace

ShopViewerLink *ShopViewer() {
    return ViewerSlot();
}

void SetShopViewer(ShopViewerLink *view) {
    ViewerSlot() = view;
}

// The default catalogue is made on the first call and kept. Don't hold the reference across
// SetShopCatalogue(), which may destroy the object.
ShopCatalogue &ShopCatalogueNow() {
    std::shared_ptr<ShopCatalogue> &c = CatalogueSlot();
    if (!c)
        c = std::make_shared<SharedTablesCatalogue>();
    return *c;
}

// Passing null drops the current catalogue, and the next ShopCatalogueNow() makes the shared-table
// one again.
void SetShopCatalogue(std::shared_ptr<ShopCatalogue> catalogue) {
    CatalogueSlot() = std::move(catalogue);
}
