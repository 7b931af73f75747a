/*
 * Builds the rows behind the relation lists: FillRelationList splits the item key and picks a fill
 * by mode, and each fill turns catalogue queries into rows of a key and display cells. The parents
 * list can start from lines read earlier and make its rows one by one on demand. Top levels take
 * two steps: the structure above the item is loaded level by level, then quantities are pushed up
 * through it. Parts contained in sets are followed through those sets to a fixed depth. The
 * where-used lines can also be read and walked by themselves.
 */
#include "dialogs/relation_list_rows.h"

#include "data/catalogue.h"
#include "data/catalogue_readers.h"
#include "data/catalogue_rows.h"
#include "data/lookups.h"
#include "data/tables/assy_part_table.h"
#include "data/where_used.h"
#include "dialogs/dialog_services.h"
#include "dialogs/relation_list_services.h"
#include "platform/message_box.h"
#include "util/load_text.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <optional>
#include <string_view>
#include <unordered_map>

namespace {

const QChar kTab = QLatin1Char('\t');

// A NULL cell, or an index past the row's end, gives a null string, and the tests with isNull()
// below rest on that: a null key column of a LEFT JOIN tells that no row was found. Returning an
// empty but non-null text would break them.
QString C(const QVariantList &row, int i) {
    return row.value(i).isNull() ? QString() : row[i].toString();
}
QString T(const QVariantList &row, int i) {
    return C(row, i).trimmed();
}
// True for a text that starts with a capital T; NULL and empty cells count as false.
bool Flag(const QVariantList &row, int i) {
    return C(row, i).startsWith(QLatin1Char('T'));
}
QString C(const CatalogueCells &row, int i) {
    return row.Text(i);
}
QString T(const CatalogueCells &row, int i) {
    return row.Text(i).trimmed();
}
bool Flag(const CatalogueCells &row, int i) {
    return row.Utf8(i).startsWith('T');
}
// QuantityValue of a cell, read from its bytes when they are plain ASCII.
qint64 CellQuantity(QByteArrayView bytes, const CatalogueCells &row, int i) {
    // Other characters go to the text version, which also knows the blanks and digits beyond
    // ASCII. Both must give the same number for the same cell.
    for (char c : bytes)
        if (uchar(c) >= 0x80)
            return ::QuantityValue(row.Text(i));
    const QByteArrayView t = bytes.trimmed();
    qsizetype k = 0;
    bool negative = false;
    if (k < t.size() && (t[k] == '-' || t[k] == '+'))
        negative = t[k++] == '-';
    qint64 v = 0;
    // Reads up to the first character that is not a digit: "-12A" gives -12, an empty cell 0. No
    // digit is added once the value has reached 2 to the power of 40, so it stays below about
    // 1.1e13 and cannot overflow.
    for (; k < t.size() && t[k] >= '0' && t[k] <= '9' && v < (qint64(1) << 40); ++k)
        v = v * 10 + (t[k] - '0');
    return negative ? -v : v;
}
QString Prefix() {
    return CatalogueSession.SchemaPrefix;
}
// The mark is the two characters %P, so "%PPCS" with the prefix "X." becomes "X.PCS". Numbered
// marks have to be filled in before this, as the texts put in for them can hold %P too.
QString WithPrefix(const QString &sql) {
    return QString(sql).replace(QLatin1String("%P"), Prefix());
}
CatalogueRows Query(const QString &sql, const QStringList &values) {
    return QueryCatalogue(WithPrefix(sql), values);
}
bool HasDict() {
    return CatalogueTableFlags.Has(CatDict);
}
bool ViewerExists() {
    return ViewMode() != 0;
}
// The dictionary language of the shared description text: the text language while a viewer exists.
int ListLanguage() {
    return ViewerExists() ? TextLanguage() : 0;
}
// The dictionary texts read during one fill, by code, for one language: a list shows few codes many
// times.
struct DictMemoData {
    int language = -1;
    QHash<QString, QString> texts;
};
// One memo is shared by all the fills. FillRelationList empties it at both ends, so a text changed
// in the catalogue shows in the next list.
DictMemoData &DictMemo() {
    static DictMemoData memo;
    return memo;
}
void ClearDictMemo() {
    DictMemo() = DictMemoData{};
}
// Without a dictionary the description is itself the text. The memo holds a single language:
// asking for another one empties it, as the entries are kept by code alone.
QString Dict(const QString &descr, int language) {
    if (!HasDict())
        return descr;
    DictMemoData &memo = DictMemo();
    if (memo.language != language) {
        memo.texts.clear();
        memo.language = language;
    }
    const auto it = memo.texts.constFind(descr);
    if (it != memo.texts.cend())
        return *it;
    const QString text = GetDictText(descr, language);
    memo.texts.insert(descr, text);
    return text;
}
// With a dictionary the specification is a code as well; a value it does not hold is shown as stored.
QString SpecText(const QString &spec, int language) {
    if (spec.isEmpty() || !HasDict())
        return spec;
    const QString text = Dict(spec, language);
    return text.isEmpty() ? spec : text;
}
QString DescrText(const QString &descr, const QString &spec, int language) {
    const QString d = Dict(descr, language);
    return spec.isEmpty() ? d : d + QLatin1Char(' ') + SpecText(spec, language);
}
// The leading blank belongs to the result, as it does in ApplicabilityText, so callers append
// either without looking whether it is empty.
QString RevisionText(const QString &factNo, const QString &assyNo, const QString &revision) {
    return revision.isEmpty() ? QString() : QLatin1Char(' ') + GetRevisionText(factNo, assyNo, revision);
}
QString ApplicabilityText(const QString &from, const QString &to, const QString &model) {
    if (from.isEmpty() && to.isEmpty() && model.isEmpty())
        return {};
    QString out = QStringLiteral(" ");
    AppendApplicabilityWords(out, from, to, model);
    return out;
}
QString LineApplicability(bool hasOpt, const QByteArray &opt, const QStringList &lineKey) {
    QString from, to, model;
    LineApplicabilityValues(hasOpt, opt, lineKey, from, to, model);
    return ApplicabilityText(from, to, model);
}

// Where-used lines of an item with what their parent rows show.
enum WhereUsedColumn {
    // The values are the column positions in WhereUsedSql and also in the lines that
    // ReadParentLines stores. Moving a column in one place means moving it in the others; WSnFound
    // has to stay last, as it gives the number of columns, 22.
    WFact,
    WAssy,
    WSn,
    WItem,
    WPos,
    WPos2,
    WQty,
    WItemSet,
    WHideRef,
    WHasOpt,
    WOpt,
    WFactChil,
    WDescr,
    WSpec,
    WInterno,
    WHidePartNo,
    WPcsFound,
    WPage,
    WFromSn, // the line's own applicability row (NULL without one, or without HASOPT)
    WToSn,
    WModel,
    WSnFound,
};
// Hands each where-used line of the item to `line` as it is read.
// The applicability rows come with the lines (a seek per line was a server round trip each), looked for
// only for lines that have one: a line without one joins on a NULL key, which both engines answer without
// a seek (an ON term on the line alone still made SQLite seek every line). The packed values are needed
// only where the catalogue has no such table.
QString WhereUsedSql() {
    // Both variants deliver the same twelve columns from WOpt on and put NULL where they have no
    // value, so one enumeration serves both.
    QString from =
        QStringLiteral("l.OPT, l.FACTNOCHIL, s.DESCR, s.SPEC, p.INTERNO, p.HIDEPARTNO, p.FACTNO, l.DPAGE, "
                       "NULL, NULL, NULL, NULL FROM %PPCSSSE l");
    if (CatalogueTableFlags.Has(CatAssyPartSn))
        from = QStringLiteral(
                   "NULL, l.FACTNOCHIL, s.DESCR, s.SPEC, p.INTERNO, p.HIDEPARTNO, p.FACTNO, l.DPAGE, "
                   "a.FROM_SN, a.TO_SN, a.MODEL, a.FACTNO FROM %PPCSSSE l LEFT JOIN %PASSYPARTSN a ON ") +
               QStringLiteral("a.FACTNO = CASE WHEN l.HASOPT = 'T' THEN l.FACTNO END AND a.ASSY_NO = "
                              "l.ASSY_NO AND a.DPAGE = l.DPAGE AND a.ITEM_NO = l.ITEM_NO AND "
                              "a.POS_NO = l.POS_NO AND a.POS2 = l.POS2 AND a.SN_NO = l.SN_NO");
    // The inserted text holds %P marks itself, so it goes in before the prefix is applied. The
    // order starts with the child's revision, so one parent can turn up again under a later
    // revision.
    return WithPrefix(
        QStringLiteral("SELECT l.FACTNO, l.ASSY_NO, l.SN_NO, l.ITEM_NO, l.POS_NO, l.POS2, l.QTY, "
                       "l.ITEM_SET, l.HIDEREF, l.HASOPT, %1 LEFT JOIN %PSSE s ON s.FACTNO = l.FACTNO AND "
                       "s.ASSY_NO = l.ASSY_NO LEFT JOIN %PPCS p ON p.FACTNO = l.FACTNO AND p.PCS_NO = "
                       "l.ASSY_NO WHERE l.FACTNOCHIL = ? AND l.PCS_NO = ? ORDER BY l.SN_NO_CHIL, "
                       "l.FACTNO, l.ASSY_NO, l.SN_NO, l.DPAGE, l.ITEM_NO, l.POS_NO, l.POS2")
            .arg(from));
}
void WhereUsedLines(const QString &factNo, const QString &number,
                    const std::function<void(const CatalogueCells &)> &line) {
    ForEachCatalogueRow(WhereUsedSql(), {factNo, number}, line);
}

// What a parents row shows besides its line's own cells, read once per value and kept with the rows:
// dictionary words, revision texts and an applicability row kept on another page. Rows made from lines
// this has prepared read nothing more of the catalogue. The display state is the fill's.
class ParentTexts {
public:
    const bool viewer = ViewerExists();
    const int textLanguage = TextLanguage();
    const int listLanguage = ListLanguage();

    // Reads what Descr() of the line needs.
    void Prepare(const CatalogueCells &l) {
        // The results are dropped here; the calls are made for the entries they leave in the
        // memos, from which Descr() is later answered without a query.
        Words(l, WDescr);
        Words(l, WSpec);
        Revision(l);
        const QByteArrayView fact = l.Utf8(WFact);
        // fromRawData wraps the cell's bytes without copying them, which is enough for a lookup.
        // What is inserted is a real copy, because the cell's memory may be gone before the set
        // is.
        if (!m_facts.contains(QByteArray::fromRawData(fact.data(), fact.size()))) {
            m_facts.insert(fact.toByteArray());
            FormatByTemplate(QString(), T(l, WFact)); // the maker's picture, kept by the lookups
        }
        if (Flag(l, WHasOpt) && l.IsNull(WSnFound))
            Applicability(l, T(l, WFact), T(l, WAssy), T(l, WSn), C(l, WItem), T(l, WPos), T(l, WPos2));
    }

    // The description column: the description's and specification's words, the revision's text and the
    // line's applicability.
    QString Descr(const CatalogueCells &l, const QString &fact, const QString &assy, const QString &sn,
                  const QString &item, const QString &pos, const QString &pos2) {
        // Both references point into memo tables, and an insert may move the entries of the table
        // it goes to. They stay valid together because descriptions and specifications have a
        // table each; with one shared table the second call could spoil the first text.
        const QString &d = Words(l, WDescr), &spec = Words(l, WSpec);
        QString descr = spec.isEmpty() ? d : d + QLatin1Char(' ') + spec;
        descr += Revision(l);
        // WSnFound is NULL when the line's own page has no row and also when the catalogue has no
        // such table. Both cases go on to Applicability(), which tells them apart. The cuts at 35
        // and 63 characters are those of LineApplicabilityValues.
        if (Flag(l, WHasOpt)) {
            if (!l.IsNull(WSnFound)) // the row on the line's own page; another page's is looked for below
                descr +=
                    ApplicabilityText(C(l, WFromSn).left(35), C(l, WToSn).left(35), C(l, WModel).left(63));
            else
                descr += Applicability(l, fact, assy, sn, item, pos, pos2);
        }
        return descr;
    }

private:
    // The description's (Dict) or specification's (SpecText) words of a cell, by its bytes as stored.
    const QString &Words(const CatalogueCells &l, int column) {
        // The same bytes can have different texts in the two columns: a specification unknown to
        // the dictionary is shown as stored, while a description takes what the dictionary gives.
        QHash<QByteArray, QString> &memo = column == WSpec ? m_spec : m_descr;
        const QByteArrayView bytes = l.Utf8(column);
        const auto it = memo.constFind(QByteArray::fromRawData(bytes.data(), bytes.size()));
        if (it != memo.cend())
            return *it;
        const QString code = T(l, column);
        return *memo.insert(bytes.toByteArray(),
                            column == WSpec ? SpecText(code, listLanguage) : Dict(code, listLanguage));
    }
    const QString &Revision(const CatalogueCells &l) {
        // Static because a reference is returned. A blank serial means the line names no revision.
        static const QString none;
        const QByteArrayView sn = l.Utf8(WSn);
        if (sn.trimmed().isEmpty())
            return none;
        m_key.clear();
        // Keyed by the bytes as stored, and trimmed just when the entry is new. Two spellings that
        // differ in padding cost a second lookup but get the same text.
        m_key.append(l.Utf8(WFact)).append('\t').append(l.Utf8(WAssy)).append('\t').append(sn);
        const auto it = m_revisions.constFind(m_key);
        if (it != m_revisions.cend())
            return *it;
        return *m_revisions.insert(m_key, RevisionText(T(l, WFact), T(l, WAssy), T(l, WSn)));
    }
    QString Applicability(const CatalogueCells &l, const QString &fact, const QString &assy,
                          const QString &sn, const QString &item, const QString &pos, const QString &pos2) {
        // The order is that of the parameters in LineApplicabilityValues, with the serial last.
        // The page is not part of it, which is how a row kept on another page is found.
        const QStringList key{fact, assy, item, pos, pos2, sn};
        if (!CatalogueTableFlags.Has(CatAssyPartSn)) // from the line's packed value alone
            return LineApplicability(true, l.Bytes(WOpt), key);
        const QString joined = key.join(kTab);
        const auto it = m_applicability.constFind(joined);
        if (it != m_applicability.cend())
            return *it;
        return *m_applicability.insert(joined, LineApplicability(true, l.Bytes(WOpt), key));
    }

    QHash<QByteArray, QString> m_descr, m_spec, m_revisions;
    QHash<QString, QString> m_applicability;
    QSet<QByteArray> m_facts;
    QByteArray m_key;
};

RelationRow ParentRow(const CatalogueCells &l, const QString &suffix, ParentTexts &texts) {
    RelationRow row;
    const QString fact = T(l, WFact), assy = T(l, WAssy), sn = T(l, WSn);
    // The item keeps its blanks, since ParentItemText tests for four leading ones; the position in
    // the key uses it trimmed. For maker AB, assembly 123, no serial, item 5 and position 2 the
    // key is AB, tab, 123, tab, nothing, tab, 5|2.
    const QString item = C(l, WItem), pos = T(l, WPos), pos2 = T(l, WPos2);
    const QString position = LinePositionText(item.trimmed(), pos, pos2);
    row.key.reserve(fact.size() + assy.size() + sn.size() + position.size() + suffix.size() + 3);
    row.key.append(fact)
        .append(kTab)
        .append(assy)
        .append(kTab)
        .append(sn)
        .append(kTab)
        .append(position)
        .append(suffix);
    // The flags that hide a number or a reference count just while a viewer exists. They blank the
    // cell and not the key, so a row with a hidden number can still be chosen.
    const bool hidden = texts.viewer && Flag(l, WHidePartNo);
    QString itemText;
    if (!(texts.viewer && Flag(l, WHideRef))) {
        itemText = ParentItemText(item, pos, fact, T(l, WFactChil), texts.textLanguage);
        itemText += KitSuffixText(suffix);
    }
    const QString descr = texts.Descr(l, fact, assy, sn, item, pos, pos2);
    row.cells = {
        fact, hidden ? QString() : FormatByTemplate(assy, fact), T(l, WInterno), itemText, T(l, WQty), descr};
    return row;
}

// The rows of the item's own lines, each made when first read.
class ParentRowsWhenRead final : public RowsWhenRead {
public:
    // m_made takes its size from the member m_own, because the parameter has been moved from by
    // then. This relies on m_own being declared before m_made; swapping the two members would read
    // it too early.
    ParentRowsWhenRead(StoredRows lines, std::vector<size_t> own, std::shared_ptr<ParentTexts> texts)
        : m_lines(std::move(lines)), m_own(std::move(own)), m_texts(std::move(texts)), m_made(m_own.size()) {}
    size_t Size() const override { return m_own.size(); }
    const RelationRow &Row(size_t i) const override {
        // The vector gets its full size in the constructor and does not grow, so a returned
        // reference stays valid as long as this object. Row() is const for its callers, hence the
        // mutable member.
        std::optional<RelationRow> &row = m_made[i];
        if (!row)
            row = ParentRow(CatalogueCells(m_lines, m_own[i]), {}, *m_texts);
        return *row;
    }

private:
    const StoredRows m_lines;
    const std::vector<size_t> m_own;
    const std::shared_ptr<ParentTexts> m_texts;
    mutable std::vector<std::optional<RelationRow>> m_made;
};

// Inserts before the first row from `from` on whose key is greater than `order`, else at the end.
void InsertInOrder(std::vector<RelationRow> &rows, size_t from, const QString &order, RelationRow row) {
    // The lower bound is held within the vector, so a start past the end simply appends.
    auto it = std::find_if(rows.begin() + qint64(std::min(from, rows.size())), rows.end(),
                           [&](const RelationRow &r) { return r.key > order; });
    rows.insert(it, std::move(row));
}

struct SetRow {
    QString fact, number, itemSet;
};
// Looks from the member up to the sets that hold it; the item set is the member's place in that
// set.
std::vector<SetRow> SetsContaining(const QString &factNo, const QString &number) {
    std::vector<SetRow> out;
    const CatalogueRows r =
        Query(QStringLiteral("SELECT FACTNO, PCS_NO, ITEM_SET FROM %PSETS WHERE FCHIL = ? "
                             "AND PCS_LINK = ? ORDER BY FACTNO, PCS_NO, ITEM_SET"),
              {factNo, number});
    for (const QVariantList &row : r.rows)
        out.push_back({T(row, 0), T(row, 1), T(row, 2)});
    return out;
}

void WalkKitParents(std::vector<RelationRow> &rows, ParentTexts &texts, size_t from, int depth,
                    const QString &suffix, const QString &setFact, const QString &setNumber,
                    const QString &itemSet, bool allLines) {
    // The first call comes with depth 0, so five levels are walked, 0 to 4. The limit is also what
    // ends the recursion when sets contain each other.
    if (depth + 1 > 5)
        return;
    WhereUsedLines(setFact, setNumber, [&](const CatalogueCells &l) {
        // Normally a parent line counts just when it names the same item set as the member; with
        // allLines each line of the set counts.
        if (!allLines && T(l, WItemSet) != itemSet)
            return;
        // The order text stops after the serial, while a row's key goes on with a tab and the
        // position. A row of the same parent is therefore greater, and a further line of that
        // parent is put in front of the earlier ones.
        const QString order = T(l, WFact) + kTab + T(l, WAssy) + kTab + T(l, WSn);
        InsertInOrder(rows, from, order, ParentRow(l, suffix, texts));
    });
    for (const SetRow &t : SetsContaining(setFact, setNumber))
        WalkKitParents(rows, texts, from, depth + 1, QLatin1Char('@') + t.itemSet + suffix, t.fact, t.number,
                       t.itemSet, allLines);
}

// A line outside sets; its item set tested on its bytes first.
bool OwnLine(const StoredRows &lines, size_t i) {
    // An item set made up of blanks alone counts as none, so a cell that is not empty is trimmed
    // before the line is refused.
    return lines.Cell(i, WItemSet).isEmpty() || T(CatalogueCells(lines, i), WItemSet).isEmpty();
}

void FillParents(RelationFill &fill, const QString &factNo, const QString &number, const ParentLines *read,
                 RowsMade made) {
    const auto texts = std::make_shared<ParentTexts>();
    // Lines handed in are used just when they belong to exactly this item; otherwise they are
    // ignored and the catalogue is read.
    const bool handed = read && read->factNo == factNo && read->number == number;
    if (made == RowsMade::WhenRead) {
        ParentLines lines = handed ? *read : ReadParentLines(factNo, number);
        std::vector<size_t> own;
        own.reserve(lines.lines.Size());
        for (size_t i = 0; i < lines.lines.Size(); ++i) {
            if (!OwnLine(lines.lines, i))
                continue;
            own.push_back(i);
            // Done during the fill, so that a row made later, when the grid paints it, needs no
            // catalogue access.
            texts->Prepare(CatalogueCells(lines.lines, i));
        }
        // With rows made on demand the item's own lines go to fill.first and the kits below to
        // fill.rows. In the other two cases both go to fill.rows, own lines before kits.
        fill.first = std::make_shared<ParentRowsWhenRead>(std::move(lines.lines), std::move(own), texts);
    } else if (handed) {
        fill.rows.reserve(read->lines.Size());
        for (size_t i = 0; i < read->lines.Size(); ++i)
            if (OwnLine(read->lines, i))
                fill.rows.push_back(ParentRow(CatalogueCells(read->lines, i), {}, *texts));
    } else {
        WhereUsedLines(factNo, number, [&](const CatalogueCells &l) {
            if (T(l, WItemSet).isEmpty())
                fill.rows.push_back(ParentRow(l, {}, *texts));
        });
    }
    const CatalogueRows kits = Query(
        QStringLiteral("SELECT s.FACTNO, s.PCS_NO, s.ITEM_SET, s.QTY, s.FCHIL, p.DESCR, p.SPEC, p.INTERNO, "
                       "p.VARIOUS, p.FACTNO FROM %PSETS s LEFT JOIN %PPCS p ON p.FACTNO = s.FACTNO AND "
                       "p.PCS_NO = s.PCS_NO WHERE s.FCHIL = ? AND s.PCS_LINK = ? ORDER BY s.FACTNO, "
                       "s.PCS_NO, s.ITEM_SET"),
        {factNo, number});
    if (kits.rows.empty())
        return;
    // A heading row: its text stands in the part number column, and its empty key keeps it from
    // being chosen.
    fill.rows.push_back({QString(), {QString(), QStringLiteral("KITS or SETS")}});
    const bool six = CatalogueTableFlags.searchSnSixColumns;
    for (const QVariantList &s : kits.rows) {
        const QString fact = T(s, 0), set = T(s, 1), itemSet = T(s, 2);
        // Column 9 is the key of the joined part. It is null when the set has no row in the parts
        // table, and then its texts are left empty while the row is still shown.
        const bool found = !C(s, 9).isNull();
        RelationRow kit;
        // The two closing tabs stand for an empty serial and an empty position, so the key has the
        // same four fields as that of a parent row.
        kit.key = fact + kTab + set + kTab + kTab;
        kit.cells = {fact,
                     FormatByTemplate(set, fact),
                     found ? T(s, 7) : QString(),
                     KitItemSetText(itemSet, T(s, 4), six, TextLanguage()),
                     T(s, 3),
                     found ? DescrText(T(s, 5), T(s, 6), ListLanguage()) : QString()};
        fill.rows.push_back(std::move(kit));
        // The second character of the column switches the item set test off for this kit; a
        // shorter text leaves it on.
        const bool allLines = C(s, 8).mid(1, 1) == QLatin1String("1");
        // The start is taken after the kit's own row was added, so the kit's parents are sorted
        // among themselves below it and rows of earlier kits stay where they are.
        WalkKitParents(fill.rows, *texts, fill.rows.size(), 0, QLatin1Char('@') + itemSet, fact, set, itemSet,
                       allLines);
    }
}

// The structure above an item: every line on the way up and the assemblies they name. Items are
// numbered as they are met; the walk works on the numbers.
class UpwardStructure {
public:
    struct Line {
        QString fact, assy, serial;
        qint64 qty = 0;
        int parent = -1; // the number of fact, tab, assy
        bool notInTree = false;
    };
    struct Assembly {
        bool top = false, hideAssy = false;
        QStringList revisions; // empty when none
        QString descr, spec, interno;
    };

    bool Load(const QString &factNo, const QString &number) {
        const QString start = factNo + kTab + number;
        if (loaded.contains(start))
            return true;
        loaded.insert(start);
        const int first = Id(start);
        // An earlier load has met this item and read everything above it, so there is nothing to
        // add.
        if (complete[size_t(first)])
            return true;
        // Read level by level upwards: each level's items with their assembly rows and their where-used
        // lines in the order of that index, a large level shared among several connections. The lines of
        // several items are sorted to that order, narrow, apart from the assembly rows; those of one item
        // come in it. Items are met by their keys as stored; an item read by an earlier load keeps its
        // lines (read again they would count twice), and so does everything above it.
        static const QString linesOfMany = QStringLiteral(
            "SELECT i.n, l.FACTNO, l.ASSY_NO, l.SN_NO, l.NOTINTREE, l.QTY FROM %1 i JOIN %PPCSSSE l ON "
            "l.FACTNOCHIL = i.c0 AND l.PCS_NO = i.c1 "
            "ORDER BY i.n, l.SN_NO_CHIL, l.FACTNO, l.ASSY_NO, l.SN_NO, l.DPAGE, l.ITEM_NO, l.POS_NO, l.POS2");
        static const QString assemblies = QStringLiteral(
            "SELECT i.n, s.ISPROD, s.HASSER, s.SER, s.DESCR, s.SPEC, s.INTERNO, s.HIDEASSY FROM %1 i "
            "JOIN %PSSE s ON s.FACTNO = i.c0 AND s.ASSY_NO = i.c1");
        static const QString rangeKeys = QStringLiteral("SELECT l.SN_NO_CHIL, l.FACTNO, l.ASSY_NO FROM "
                                                        "%PPCSSSE l WHERE l.FACTNOCHIL = ? AND l.PCS_NO = ? "
                                                        "ORDER BY l.SN_NO_CHIL, l.FACTNO, l.ASSY_NO");
        // The constant 0 takes the place of the item number that the query for many items returns,
        // so readLines can treat both results alike: place 0 of the level.
        static const QString linesOfOne = QStringLiteral(
            "SELECT 0, l.FACTNO, l.ASSY_NO, l.SN_NO, l.NOTINTREE, l.QTY FROM %PPCSSSE l "
            "WHERE l.FACTNOCHIL = ? AND l.PCS_NO = ?%1 "
            "ORDER BY l.SN_NO_CHIL, l.FACTNO, l.ASSY_NO, l.SN_NO, l.DPAGE, l.ITEM_NO, l.POS_NO, l.POS2");
        // A range of one item's lines: from a key of the index on, and below the next range's key.
        static const QString rangeFrom =
            QStringLiteral(" AND (l.SN_NO_CHIL, l.FACTNO, l.ASSY_NO) >= (?, ?, ?)");
        static const QString rangeBelow =
            QStringLiteral(" AND (l.SN_NO_CHIL, l.FACTNO, l.ASSY_NO) < (?, ?, ?)");
        const QString keyTable = JsonRowsTable(2);
        const QString manySql = WithPrefix(linesOfMany.arg(keyTable));
        const QString assemblySql = WithPrefix(assemblies.arg(keyTable));
        const QString rangeKeysSql = WithPrefix(rangeKeys);
        const QString oneSql = WithPrefix(linesOfOne.arg(QString()));
        const QString rangeSql = WithPrefix(linesOfOne.arg(rangeFrom + rangeBelow));
        const QString lastRangeSql = WithPrefix(linesOfOne.arg(rangeFrom));
        // The number of a stored key: the item asked for as given, any other by its trimmed texts.
        auto idOf = [&](const QString &fact, const QString &assy) {
            if (fact == factNo && assy == number)
                return first;
            return Id(fact.trimmed() + kTab + assy.trimmed());
        };
        struct Item {
            QString fact, assy; // as stored
            int id;
        };
        std::vector<Item> level{{factNo, number, first}};
        // Keys met, so that each is read once: by number where the stored key is its trimmed key, else
        // as stored.
        std::vector<bool> queuedId(keys.size());
        queuedId[size_t(first)] = true;
        QSet<QString> queuedRaw{start};
        std::vector<int> met{first};
        std::vector<Item> next;
        // The item of a row: its place (column 0) among the keys of its run, which start at `from`.
        auto itemOf = [&](const CatalogueCells &row, size_t from) -> int {
            // The place is a number the query returns, so it is checked before it is used as an
            // index; a row that fits no item is left out.
            const qsizetype place = row.Utf8(0).toLongLong();
            const size_t i = from + size_t(place);
            return place < 0 || i >= level.size() ? -1 : level[i].id;
        };
        auto readAssemblies = [&](const StoredRows &rows, size_t from) {
            for (size_t k = 0; k < rows.Size(); ++k) {
                const CatalogueCells row(rows, k);
                const int item = itemOf(row, from);
                // The first row read for an item is kept, also across loads that share this
                // structure.
                if (item >= 0 && !hasAssembly[size_t(item)])
                    ReadAssembly(item, row);
            }
        };
        // An item's lines mostly name the same parent one after another: the keys are compared as stored
        // bytes and made texts only when they change.
        auto readLines = [&](const StoredRows &rows, size_t from) {
            QByteArrayView lastPlace, lastFact, lastAssy;
            QString parentFact, parentAssy;
            int child = -1, lastParent = -1;
            for (size_t k = 0; k < rows.Size(); ++k) {
                const CatalogueCells row(rows, k);
                // Just the child is looked up again here. The last parent is kept over the change,
                // since its number does not depend on which child names it.
                if (child < 0 || row.Utf8(0) != lastPlace) {
                    child = itemOf(row, from);
                    lastPlace = row.Utf8(0);
                    if (child < 0)
                        continue;
                }
                ++linesRead;
                const QByteArrayView fact = row.Utf8(1), assy = row.Utf8(2);
                if (lastParent < 0 || fact != lastFact || assy != lastAssy) {
                    const QString rawFact = C(row, 1), rawAssy = C(row, 2);
                    lastParent = idOf(rawFact, rawAssy);
                    // Noted for the end of the load, where the whole list is marked complete at
                    // once.
                    met.push_back(lastParent);
                    lastFact = fact;
                    lastAssy = assy;
                    parentFact = rawFact.trimmed();
                    parentAssy = rawAssy.trimmed();
                    // idOf may just have numbered a new item, so the flags have to grow before
                    // they are indexed.
                    if (queuedId.size() < keys.size())
                        queuedId.resize(keys.size());
                    // When the stored key equals its trimmed form, the flag by number is enough.
                    // "AB" and "AB " share a number, but the query looks for keys as stored, so a
                    // padded spelling is remembered by its text and read as a key of its own.
                    const bool asTrimmed = lastParent != first && parentFact.size() == rawFact.size() &&
                                           parentAssy.size() == rawAssy.size();
                    bool fresh = false;
                    if (asTrimmed) {
                        fresh = !queuedId[size_t(lastParent)];
                        queuedId[size_t(lastParent)] = true;
                    } else {
                        const QString raw = rawFact + kTab + rawAssy;
                        fresh = !queuedRaw.contains(raw);
                        queuedRaw.insert(raw);
                    }
                    // The parents of an item completed by an earlier load are not queued, as a
                    // second reading would append its lines again and double the quantities.
                    if (fresh && !complete[size_t(lastParent)])
                        next.push_back({rawFact, rawAssy, lastParent});
                }
                const QByteArrayView serial = row.Utf8(3), qty = row.Utf8(5);
                byChild[size_t(child)].push_back(
                    {parentFact, parentAssy, serial.trimmed().isEmpty() ? QString() : T(row, 3),
                     CellQuantity(qty, row, 5), lastParent, row.Utf8(4).startsWith('T')});
            }
        };
        const size_t threads = size_t(CatalogueReaderThreads());
        constexpr size_t kLinesPerRange = 1024;
        while (!level.empty()) {
            std::vector<StoredRows> results;
            ids.reserve(ids.size() + qsizetype(level.size()) * 2);
            if (level.size() == 1) {
                const Item &item = level[0];
                JsonRows key;
                key.Row({item.fact, item.assy});
                // An item with many lines has them read in ranges of about 1,024, one per connection at
                // most, bounded by keys of the index; its keys are read whole on a side connection once the
                // first of them show it has many. Lines without their child's revision order differently
                // on the two back ends: those are not split.
                const QString few = QString::number(2 * kLinesPerRange);
                // The keys are asked for with a limit of 2,048, together with the assembly row, so
                // an item with few lines needs no separate count.
                if (!QueryCatalogueRuns(
                        {{rangeKeysSql + QStringLiteral(" LIMIT ") + few, {item.fact, item.assy}},
                         {assemblySql, {key.Text()}}},
                        RunsOn::Layer, results))
                    return false;
                readAssemblies(results[1], 0);
                StoredRows keyRows = std::move(results[0]);
                // A full 2,048 means that there may be more. The keys are then read again without
                // the limit, as the bounds of the ranges are taken from the complete list.
                if (keyRows.Size() == 2 * kLinesPerRange && threads > 1) {
                    if (!QueryCatalogueRuns({{rangeKeysSql, {item.fact, item.assy}}}, RunsOn::SideConnections,
                                            results))
                        return false;
                    keyRows = std::move(results[0]);
                }
                // A comparison with NULL is not true in SQL, so a line without a child revision
                // would also fall outside each range. One such key makes the item be read in a
                // single run.
                bool splittable = true;
                for (size_t k = 0; k < keyRows.Size() && splittable; ++k)
                    splittable = !keyRows.IsNull(k, 0);
                // For 5,000 keys and 4 connections, 5,000 / 1,024 gives 4 ranges, which start at
                // the keys 0, 1,250, 2,500 and 3,750. Fewer than 2,048 keys give one range.
                const size_t ranges =
                    splittable ? std::clamp<size_t>(keyRows.Size() / kLinesPerRange, 1, threads) : size_t(1);
                std::vector<CatalogueRun> runs;
                auto bound = [&](size_t k) {
                    const CatalogueCells row(keyRows, k);
                    return QStringList{C(row, 0), C(row, 1), C(row, 2)};
                };
                for (size_t r = 0; r < ranges; ++r) {
                    // Each range starts at the key below which the one before it ends, so no line
                    // is read twice and none is lost between two. Lines with the same key as a
                    // bound all fall into the upper range. The last range has no upper bound.
                    const QStringList whose{item.fact, item.assy};
                    if (ranges == 1)
                        runs.push_back({oneSql, whose});
                    else if (r + 1 < ranges)
                        runs.push_back({rangeSql, whose + bound(keyRows.Size() * r / ranges) +
                                                      bound(keyRows.Size() * (r + 1) / ranges)});
                    else
                        runs.push_back({lastRangeSql, whose + bound(keyRows.Size() * r / ranges)});
                }
                if (!QueryCatalogueRuns(runs, ranges > 1 ? RunsOn::SideConnections : RunsOn::Layer, results,
                                        [&](size_t r) { readLines(results[r], 0); }))
                    return false;
            } else {
                // Chunks of at least 256 items, one per connection at most, each read in two runs: its
                // lines, then its assembly rows.
                const size_t chunks = std::clamp<size_t>(level.size() / 256, 1, threads);
                std::vector<CatalogueRun> runs;
                std::vector<size_t> firstOfChunk;
                for (size_t r = 0; r < chunks; ++r) {
                    const size_t from = level.size() * r / chunks, to = level.size() * (r + 1) / chunks;
                    firstOfChunk.push_back(from);
                    JsonRows keysOfChunk;
                    for (size_t i = from; i < to; ++i)
                        keysOfChunk.Row({level[i].fact, level[i].assy});
                    const QString json = keysOfChunk.Text();
                    runs.push_back({manySql, {json}});
                    runs.push_back({assemblySql, {json}});
                }
                if (!QueryCatalogueRuns(runs, chunks > 1 ? RunsOn::SideConnections : RunsOn::Layer, results,
                                        [&](size_t r) {
                                            // The runs alternate, so an even number holds lines
                                            // and an odd one assembly rows, and r / 2 is the
                                            // chunk. The places in a result count from the chunk's
                                            // first item, which is why that offset is passed on.
                                            if (r % 2 == 0)
                                                readLines(results[r], firstOfChunk[r / 2]);
                                            else
                                                readAssemblies(results[r], firstOfChunk[r / 2]);
                                        }))
                    return false;
            }
            // The next level holds just keys that were not queued before. The loop therefore ends
            // on a structure with a cycle too; the cycle itself is found by the walker.
            level = std::move(next);
            next.clear();
        }
        // Marked when no level is left, as only then is everything above these items in place. A
        // query that fails returns earlier and leaves the flags unset.
        for (int id : met)
            complete[size_t(id)] = true;
        return true;
    }

    // The number of an item key (manufacturer, tab, number); -1 when the structure has not met it.
    int Find(const QString &key) const { return ids.value(key, -1); }
    const QString &Key(int id) const { return keys[size_t(id)]; }
    size_t Size() const { return keys.size(); }
    const std::vector<Line> &LinesOf(int id) const {
        static const std::vector<Line> none;
        return id < 0 ? none : byChild[size_t(id)];
    }
    const std::vector<Line> &LinesOf(const QString &item) const { return LinesOf(Find(item)); }
    // The pointer goes into a vector that grows as items are numbered, so it holds until the next
    // Load and must not be kept longer. Null means that the item has no assembly row.
    const Assembly *AssemblyOf(int id) const {
        return id >= 0 && hasAssembly[size_t(id)] ? &assemblies[size_t(id)] : nullptr;
    }
    const Assembly *AssemblyOf(const QString &key) const { return AssemblyOf(Find(key)); }
    qint64 linesRead = 0;

private:
    // An item's assembly columns, from column 1 on.
    void ReadAssembly(int id, const CatalogueCells &row) {
        Assembly a;
        const QString isProd = T(row, 1);
        // T and B both make the assembly a top level, one under which quantities are summed.
        a.top = isProd == QLatin1String("T") || isProd == QLatin1String("B");
        // The revision keys are unpacked just when the flag is set; without it the list stays
        // empty, and a line with no serial counts once.
        if (Flag(row, 2))
            a.revisions = RevisionKeys(row.Bytes(3));
        a.descr = T(row, 4);
        a.spec = T(row, 5);
        a.interno = T(row, 6);
        a.hideAssy = Flag(row, 7);
        assemblies[size_t(id)] = std::move(a);
        hasAssembly[size_t(id)] = true;
    }

    // The number is the index into each of the vectors below, so they have to grow together. A
    // vector added to the class needs its entry here as well.
    int Id(const QString &key) {
        const auto it = ids.constFind(key);
        if (it != ids.cend())
            return *it;
        const int id = int(keys.size());
        ids.insert(key, id);
        keys.push_back(key);
        byChild.emplace_back();
        assemblies.emplace_back();
        hasAssembly.push_back(false);
        complete.push_back(false);
        return id;
    }

    QSet<QString> loaded;
    QHash<QString, int> ids;
    std::vector<QString> keys;
    std::vector<std::vector<Line>> byChild;
    std::vector<Assembly> assemblies;
    std::vector<bool> hasAssembly;
    std::vector<bool> complete; // every line above the item has been read
};

// The walk upwards with quantities multiplied along each path and summed per top level. Quantities are
// pushed from the item up the structure in topological order, so every line is used once however many
// paths pass through it; a cycle, or a structure deeper than the walk's limit, fails the walk.
class TopLevelWalker {
public:
    explicit TopLevelWalker(UpwardStructure &s) : structure(s) {}

    using Totals = std::map<QString, qint64>;

    // The caller passes an empty map: it is filled here and then stored whole as the item's
    // result, so older entries would be remembered with it. On false the map may hold part of the
    // sums, and nothing is remembered.
    bool Walk(const QString &item, int depth, Totals &out) {
        if (const auto it = memo.find(item); it != memo.end()) {
            out = it->second;
            return true;
        }
        const int start = structure.Find(item);
        // An item that was never loaded has no lines above it; that is an empty result, not a
        // failure.
        if (start < 0) {
            memo[item] = out;
            return true;
        }
        // The lines above every item reachable from this one, in each item's line order; the nodes are
        // kept by item number and cleared after the walk.
        if (nodes.size() < structure.Size())
            nodes.resize(structure.Size());
        std::vector<int> reached{start};
        nodes[size_t(start)].reached = true;
        for (size_t next = 0; next < reached.size(); ++next) {
            const int node = reached[next];
            const UpwardStructure::Line *previous = nullptr;
            std::vector<Edge> &edges = nodes[size_t(node)].edges;
            for (const UpwardStructure::Line &l : structure.LinesOf(node)) {
                if (l.notInTree)
                    continue;
                // Neighbouring lines with the same parent and serial count once, with the quantity
                // of the first: 2 and then 3 for one parent give 2. The comparison needs the lines
                // in the order they were read. Lines kept out of the tree are passed over and do
                // not come between two others.
                if (previous && l.parent == previous->parent && l.serial == previous->serial)
                    continue;
                previous = &l;
                edges.push_back({&l, structure.AssemblyOf(l.parent)});
                Node &parent = nodes[size_t(l.parent)];
                // Counts each line that leads into the parent from the reached part of the
                // structure; lines from items outside it would never be pushed and must not be
                // counted.
                ++parent.pending;
                if (!parent.reached) {
                    parent.reached = true;
                    reached.push_back(l.parent);
                }
            }
        }
        // Puts the touched nodes back on each way out, so the next walk finds no edges and no
        // pending counts of this one. Just the reached nodes are reset, not the whole vector.
        struct Clear {
            std::vector<Node> &nodes;
            const std::vector<int> &reached;
            ~Clear() {
                for (int id : reached)
                    nodes[size_t(id)] = Node{};
            }
        } clear{nodes, reached};
        // Push the quantities; the item's own lines start with a multiplier of 1.
        Node &first = nodes[size_t(start)];
        first.weight = 1;
        first.level = depth;
        std::vector<int> ready{start};
        size_t done = 0;
        // A line leading back into the item itself means that it lies on a cycle, and then nothing
        // is pushed.
        bool ok = first.pending == 0;
        while (ok && !ready.empty()) {
            const int id = ready.back();
            ready.pop_back();
            ++done;
            const Node &node = nodes[size_t(id)];
            const qint64 w = node.weight;
            // An item at the limit is accepted as long as no line leads on from it.
            if (!node.edges.empty() && node.level + 1 > TWhereUsed::DepthLimit) {
                ok = false;
                break;
            }
            for (const Edge &e : node.edges) {
                const UpwardStructure::Line &l = *e.line;
                Node &parent = nodes[size_t(l.parent)];
                // A line without its own revision stands for every revision of its assembly.
                const bool all = l.serial.isEmpty() && e.assembly && !e.assembly->revisions.isEmpty();
                const qsizetype count = all ? e.assembly->revisions.size() : 1;
                // With weight 3, quantity 2 and the revisions A and B, the keys of A and of B get
                // 6 each and the parent's weight grows by 12, as the weight is added once for each
                // revision.
                for (qsizetype i = 0; i < count; ++i) {
                    if (e.assembly && e.assembly->top) {
                        const QString &r = all ? e.assembly->revisions[i] : l.serial;
                        const QString key = structure.Key(l.parent) + kTab + r;
                        out[key] += w * l.qty;
                        revisionShown[key] = !r.isEmpty();
                    }
                    parent.weight += w * l.qty;
                }
                // The longest path decides the level, so the depth limit is tested against the
                // deepest way to an item.
                parent.level = std::max(parent.level, node.level + 1);
                // A parent is released with its last line, when its weight is final. If the item
                // goes 2 times into A and 3 times into B, and these go 4 and 5 times into T, then
                // T waits for both and gets 2 * 4 + 3 * 5 = 23.
                if (--parent.pending == 0)
                    ready.push_back(l.parent);
            }
        }
        // Assemblies never freed lie on a cycle.
        ok = ok && done == reached.size();
        if (ok)
            memo[item] = out;
        return ok;
    }

    struct Edge {
        const UpwardStructure::Line *line;
        const UpwardStructure::Assembly *assembly;
    };
    struct Node {
        std::vector<Edge> edges;
        qint64 weight = 0;
        int pending = 0; // lines into it not yet pushed
        int level = 0;
        bool reached = false;
    };

    UpwardStructure &structure;
    std::vector<Node> nodes;
    std::unordered_map<QString, Totals> memo;
    // By result key, for the walks made with this walker; it tells whether the key ends in a
    // revision.
    std::map<QString, bool> revisionShown;
};

void ShowCycleWarning() {
    ShowMessageBox(LoadText(49041), MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL, QString());
}

// The where-used lines of a set part, for its top levels.
struct SetWalk {
    UpwardStructure &structure;
    TopLevelWalker &walker;
    TopLevelWalker::Totals &totals;
    bool failed = false;

    void Walk(int depth, const QString &fact, const QString &number) {
        // The same limit of five levels as for the kits in the parents list, and here too it ends
        // sets that contain each other.
        if (depth + 1 > 5)
            return;
        structure.Load(fact, number);
        for (const UpwardStructure::Line &l : structure.LinesOf(fact + kTab + number)) {
            const QString parent = l.fact + kTab + l.assy;
            // After a load that succeeded the parent is already complete and this returns at once.
            structure.Load(l.fact, l.assy);
            TopLevelWalker::Totals above;
            // The flag lets the message appear once for a set, however many of its lines run into
            // a cycle.
            if (!walker.Walk(parent, 0, above) && !failed) {
                failed = true;
                ShowCycleWarning();
            }
            for (const auto &[k, v] : above)
                totals[k] += v;
        }
        for (const SetRow &t : SetsContaining(fact, number))
            Walk(depth + 1, t.fact, t.number);
    }
};

void FillTopLevels(RelationFill &fill, const QString &factNo, const QString &number) {
    UpwardStructure structure;
    TopLevelWalker walker(structure);
    TopLevelWalker::Totals totals;
    // A load that fails gives neither totals nor a warning; the message is kept for a structure
    // that was read and could not be walked.
    if (structure.Load(factNo, number) && !walker.Walk(factNo + kTab + number, 0, totals)) {
        fill.cycle = true;
        ShowCycleWarning();
    }
    for (const SetRow &s : SetsContaining(factNo, number)) {
        // Structure and walker are shared with the item's own walk, so lines already read and
        // results already worked out are used again. The totals add up in the same map.
        SetWalk w{structure, walker, totals};
        w.Walk(0, s.fact, s.number);
        fill.cycle = fill.cycle || w.failed;
    }
    // The map keeps the keys in byte order, as the rows are kept.
    for (const auto &[key, qty] : totals) {
        // The key is manufacturer, assembly and revision. The last may be empty, but its tab is
        // there.
        const QStringList f = key.split(kTab);
        const UpwardStructure::Assembly *a = structure.AssemblyOf(f[0] + kTab + f.value(1));
        RelationRow row;
        row.key = key;
        QString descr = a ? DescrText(a->descr, a->spec, TextLanguage()) : QString();
        if (walker.revisionShown[key])
            descr += RevisionText(f[0], f.value(1), f.value(2));
        row.cells = {f[0], a && a->hideAssy ? QString() : FormatByTemplate(f.value(1), f[0]),
                     a ? a->interno : QString(), QString::number(qty), descr};
        fill.rows.push_back(std::move(row));
    }
}

void FillChildren(RelationFill &fill, const QString &factNo, const QString &number) {
    const CatalogueRows r =
        Query(QStringLiteral(
                  "SELECT l.FACTNOCHIL, l.PCS_NO, l.SN_NO_CHIL, l.ITEM_NO, l.POS_NO, l.POS2, s.DESCR, "
                  "s.SPEC, s.HIDEASSY, p.INTERNO, s.FACTNO, t.HASOPT, t.OPT, l.FACTNO, l.ASSY_NO, l.SN_NO "
                  "FROM %PSSESSE l LEFT JOIN %PSSE s ON s.FACTNO = l.FACTNOCHIL AND s.ASSY_NO = l.PCS_NO "
                  "LEFT JOIN %PPCS p ON p.FACTNO = l.FACTNOCHIL AND p.PCS_NO = l.PCS_NO LEFT JOIN "
                  "%PPCSSSE t ON t.FACTNO = l.FACTNO AND t.ASSY_NO = l.ASSY_NO AND t.DPAGE = l.DPAGE AND "
                  "t.ITEM_NO = l.ITEM_NO AND t.POS_NO = l.POS_NO AND t.POS2 = l.POS2 AND t.SN_NO = "
                  "l.SN_NO WHERE l.FACTNO = ? AND l.ASSY_NO = ? ORDER BY l.DPAGE, l.ITEM_NO, l.POS_NO, "
                  "l.POS2, l.SN_NO"),
              {factNo, number});
    for (const QVariantList &l : r.rows) {
        const QString fact = T(l, 0), child = T(l, 1), rev = T(l, 2), item = T(l, 3), pos = T(l, 4);
        RelationRow row;
        row.key = fact + kTab + child + kTab + rev;
        // With a viewer the key gets a fourth field, the position of the line in the assembly.
        if (ViewerExists())
            row.key += kTab + LinePositionText(item, pos, T(l, 5));
        const bool found = !C(l, 10).isNull();
        QString descr = found ? DescrText(T(l, 6), T(l, 7), ListLanguage()) : QString();
        descr += RevisionText(fact, child, rev);
        // The item goes in untrimmed because it is compared with the stored value; the order is
        // the one LineApplicabilityValues binds.
        descr += LineApplicability(Flag(l, 11), l.value(12).toByteArray(),
                                   {T(l, 13), T(l, 14), C(l, 3), pos, T(l, 5), T(l, 15)});
        row.cells = {fact, ViewerExists() && Flag(l, 8) ? QString() : FormatByTemplate(child, fact), T(l, 9),
                     pos.isEmpty() ? item : item + QLatin1Char('-') + pos, descr};
        fill.rows.push_back(std::move(row));
    }
}

void FillCrossReferences(RelationFill &fill, const QString &factNo, const QString &number, int shift) {
    const CatalogueRows r =
        Query(QStringLiteral(
                  "SELECT x.FACTXREF, x.XREF_NO, x.XTYPE, x.COMMEN, p.INTERNO, p.DESCR, p.SPEC, p.FACTNO "
                  "FROM %PXREF x LEFT JOIN %PPCS p ON p.FACTNO = x.FACTXREF AND p.PCS_NO = x.XREF_NO "
                  "WHERE x.FACTNO = ? AND x.PCS_NO = ? ORDER BY x.FACTXREF, x.XREF_NO"),
              {factNo, number});
    for (const QVariantList &x : r.rows) {
        RelationRow row;
        const QString fact = T(x, 0), ref = T(x, 1), type = T(x, 2);
        row.key = fact + kTab + ref;
        // Keeps the first place free for the flag, which RefreshMarks writes later into grid
        // column 2.
        if (shift)
            row.cells << QString();
        row.cells << (type == QLatin1String("1")   ? QStringLiteral("Replaced by")
                      : type == QLatin1String("2") ? QStringLiteral("Replaces")
                                                   : QStringLiteral("None"))
                  << fact << FormatByTemplate(ref, fact);
        // Both branches add three cells, so the row has its full width even when the part is not
        // in the parts table.
        if (!C(x, 7).isNull())
            row.cells << T(x, 4) << DescrText(T(x, 5), T(x, 6), ListLanguage()) << T(x, 3);
        else
            row.cells << QString() << QString() << QString();
        fill.rows.push_back(std::move(row));
    }
}

void FillSetMembers(RelationFill &fill, const QString &factNo, const QString &number) {
    const CatalogueRows r =
        Query(QStringLiteral(
                  "SELECT s.ITEM_SET, s.QTY, s.FCHIL, s.PCS_LINK, s.DESCR, s.SPEC, p.DESCR, p.FACTNO FROM "
                  "%PSETS s LEFT JOIN %PPCS p ON p.FACTNO = s.FCHIL AND p.PCS_NO = s.PCS_LINK WHERE "
                  "s.FACTNO = ? AND s.PCS_NO = ? ORDER BY s.ITEM_SET"),
              {factNo, number});
    for (const QVariantList &s : r.rows) {
        QString text;
        const QString link = T(s, 3);
        // A member linked to a part shows that part's description and then its number, as in "Bolt
        // (123)". Without a link the set line's own description and specification are used.
        if (!link.isEmpty()) {
            if (!C(s, 7).isNull())
                text = Dict(T(s, 6), ListLanguage()) + QLatin1Char(' ');
            text += QLatin1Char('(') + FormatByTemplate(link, T(s, 2)) + QLatin1Char(')');
        } else {
            text = DescrText(T(s, 4), T(s, 5), ListLanguage());
        }
        fill.rows.push_back({T(s, 0), {T(s, 0), T(s, 1), text}});
    }
}

void FillRecommended(RelationFill &fill, const QString &factNo, const QString &number) {
    const CatalogueRows r =
        Query(QStringLiteral(
                  "SELECT r.SEQ_NO, r.FCHIL, r.PCS_LINK, r.QTY, p.DESCR, p.SPEC, p.FACTNO FROM %PRECOMPARTS "
                  "r LEFT JOIN %PPCS p ON p.FACTNO = r.FCHIL AND p.PCS_NO = r.PCS_LINK WHERE r.FACT_NO = ? "
                  "AND r.PCS_NO = ? ORDER BY r.SEQ_NO"),
              {factNo, number});
    // The key stays empty; Select builds its result from the cells for manufacturer and number.
    // The number is kept as stored, untrimmed.
    for (const QVariantList &x : r.rows)
        fill.rows.push_back(
            {QString(),
             {T(x, 0), T(x, 1), C(x, 2),
              C(x, 6).isNull() ? QString() : DescrText(T(x, 4), T(x, 5), TextLanguage()), T(x, 3)}});
}

QString ManualText(const QString &descr, const QString &spec) {
    return spec.isEmpty() ? descr : descr + QLatin1Char(' ') + spec;
}

void FillManualLinks(RelationFill &fill, const QString &factNo, const QString &number) {
    if (CatalogueTableFlags.Has(CatServMaster)) {
        const CatalogueRows r =
            Query(QStringLiteral(
                      "SELECT l.*, m.CODE AS M_CODE, m.DESCR AS M_DESCR, m.SPEC AS M_SPEC FROM %PSERV_LINK l "
                      "LEFT JOIN %PSERV_MASTER m ON m.FACT_NO = l.MASTERFACTNO AND m.CODE = l.CODE WHERE "
                      "l.FACTNO = ? AND l.ASSYNO = ? ORDER BY l.ITEMNO, l.POSNO, l.MASTERFACTNO, l.CODE"),
                  {factNo, number});
        const int n = int(r.columns.size());
        // The link table's own columns come first and their number varies, so the three master
        // columns are counted from the end. With ten link columns n is 13 and the master code is
        // at 10. More than seven link columns means that the applicability starts at column 7.
        const bool applicability = n - 3 > 7;
        const ApplicabilityFilter filter = RelationApplicability();
        QSet<QString> seen;
        for (const QVariantList &l : r.rows) {
            if (applicability && filter.IsActive() && !TestApplicability(filter, T(l, 7), T(l, 8), T(l, 9)))
                continue;
            // Links that agree in columns 2 to 5 are shown once. The applicability test comes
            // first, so a link it refuses does not keep out a later one that fits.
            const QString once = T(l, 2) + kTab + T(l, 3) + kTab + T(l, 4) + kTab + T(l, 5);
            if (seen.contains(once))
                continue;
            seen.insert(once);
            RelationRow row{T(l, 2), {}};
            // A link whose master row was not found keeps its row and key, with empty cells.
            if (!C(l, n - 3).isNull()) {
                QString text = ManualText(HasDict() ? GetDictText(T(l, n - 2), 0) : T(l, n - 2), T(l, n - 1));
                if (!T(l, 6).isEmpty())
                    text += QLatin1Char(' ') + T(l, 6);
                row.cells = {T(l, n - 3), text};
            } else {
                row.cells = {QString(), QString()};
            }
            fill.rows.push_back(std::move(row));
        }
        return;
    }
    if (!CatalogueTableFlags.Has(CatServDb))
        return;
    const CatalogueRows r =
        Query(QStringLiteral("SELECT * FROM %PSERVDB WHERE FACTNO = ? AND ASSY_NO = ? ORDER "
                             "BY ITEM_NO, POS_NO"),
              {factNo, number});
    const bool described = r.columns.size() >= 8;
    for (const QVariantList &l : r.rows) {
        // With descriptions the text is in column 7. Without them column 6 decides: "5" takes
        // column 5, any other value column 4.
        const QString text = described ? T(l, 7) : (T(l, 6) == QLatin1String("5") ? T(l, 5) : T(l, 4));
        fill.rows.push_back({T(l, 2), {text}});
    }
}

void FillFoundManuals(RelationFill &fill, const ManualSearchInput &in) {
    const bool tree = RelationTreeMode();
    const QString contains = in.contains.toLower();
    for (const QStringList &m : in.manuals) {
        const QString descr = m.value(2).trimmed();
        // The search text is looked for in the stored description, without regard to case; an
        // empty one lets each manual through.
        if (!contains.isEmpty() && !descr.toLower().contains(contains))
            continue;
        const CatalogueRows links =
            Query(QStringLiteral("SELECT FACTNO, ASSYNO FROM %PSERV_LINK WHERE "
                                 "MASTERFACTNO = ? AND CODE = ? ORDER BY FACTNO, ASSYNO, "
                                 "ITEMNO, POSNO"),
                  {m.value(0).trimmed(), m.value(1).trimmed()});
        QString linkFact, linkAssy;
        if (!links.rows.empty()) {
            // The first link goes into the key unless the tree test below puts the link it
            // accepted in its place.
            linkFact = T(links.rows[0], 0);
            linkAssy = T(links.rows[0], 1);
        }
        // A manual without links skips the tree test and is listed with two empty fields at the
        // end of its key.
        if (tree && !links.rows.empty()) {
            bool accepted = false;
            for (const QVariantList &l : links.rows) {
                const QString key = T(l, 0) + kTab + T(l, 1);
                // 2 accepts the link and 1 accepts it if the assembly is in the product table. 0
                // warns and ends the whole search, keeping the rows found so far. The first
                // accepted link is enough.
                const int answer = RelationWalkAssemblyTree(key);
                if (answer == 0) {
                    ShowCycleWarning();
                    fill.cycle = true;
                    return;
                }
                bool ok = answer == 2;
                if (answer == 1) {
                    const CatalogueRows p =
                        Query(QStringLiteral("SELECT FACTNO FROM %PPRODUCT WHERE FACTNO = ? AND ASSY_NO = ?"),
                              {T(l, 0), T(l, 1)});
                    ok = !p.rows.empty();
                }
                if (ok) {
                    accepted = true;
                    linkFact = T(l, 0);
                    linkAssy = T(l, 1);
                    break;
                }
            }
            if (!accepted)
                continue;
        }
        const QString fact = m.value(0).trimmed(), code = m.value(1).trimmed(), spec = m.value(3).trimmed();
        fill.rows.push_back(
            {fact + kTab + code + kTab + linkFact + kTab + linkAssy, {fact, code, ManualText(descr, spec)}});
    }
    // The row the typed text names becomes the active one.
    if (in.typed.isEmpty())
        return;
    for (size_t i = 0; i < fill.rows.size(); ++i) {
        const QStringList &c = fill.rows[i].cells;
        // By code, manufacturer and code must match in full. By description, the first row whose
        // beginning is equal to or after the typed text is taken: "pump" stops at "Pumps", or at
        // "Valve" if no row starts with it. That finds the right place just when the rows are in
        // description order.
        const bool hit = in.order == 0
                             ? c[0].compare(in.manufacturer, Qt::CaseInsensitive) == 0 &&
                                   c[1].compare(in.typed, Qt::CaseInsensitive) == 0
                             : c[2].left(int(in.typed.size())).compare(in.typed, Qt::CaseInsensitive) >= 0;
        if (hit) {
            // Rows are counted from 1 here, as the grid counts them.
            fill.activeRow = int(i) + 1;
            return;
        }
    }
}

void FillManualAssemblies(RelationFill &fill, const QString &masterFact, const QString &code) {
    const CatalogueRows r =
        Query(QStringLiteral(
                  "SELECT s.FACTNO, s.ASSY_NO, s.DESCR, s.SPEC FROM %PSERV_LINK l JOIN %PSSE s ON s.FACTNO = "
                  "l.FACTNO AND s.ASSY_NO = l.ASSYNO WHERE l.MASTERFACTNO = ? AND l.CODE = ?"),
              {masterFact, code});
    for (const QVariantList &s : r.rows)
        fill.rows.push_back({T(s, 0) + kTab + T(s, 1),
                             {T(s, 0), FormatByTemplate(T(s, 1), T(s, 0)),
                              ManualText(HasDict() ? GetDictText(T(s, 2), 0) : T(s, 2), T(s, 3))}});
    // The query sets no order, so the rows are sorted here by manufacturer and number; equal keys
    // keep the order in which they came.
    std::stable_sort(fill.rows.begin(), fill.rows.end(),
                     [](const RelationRow &a, const RelationRow &b) { return a.key < b.key; });
}

void FillDrawingPages(RelationFill &fill, const QString &factNo, const QString &number) {
    const CatalogueRows r = Query(
        QStringLiteral(
            "SELECT d.*, g.DESCR AS G_DESCR, g.SPEC AS G_SPEC FROM %PSSEDRAW d LEFT JOIN %PDRAWING g ON "
            "g.FACTNO = d.FACTNOCHIL AND g.DRAW_NO = d.DRAW_NO WHERE d.FACTNO = ? AND d.ASSY_NO = ? "
            "ORDER BY d.PAGE, d.ITEM_NO, d.POS2, d.SN_NO"),
        {factNo, number});
    const int n = int(r.columns.size());
    // As with the manual links, the two drawing columns are counted from the end, and more than
    // twelve columns before them means that the applicability is in 12 to 14.
    const bool applicability = n - 2 > 12;
    const ApplicabilityFilter filter = RelationApplicability();
    for (const QVariantList &d : r.rows) {
        QString from, to, model;
        if (applicability) {
            from = T(d, 12);
            to = T(d, 13);
            model = T(d, 14);
            // A page with no applicability values is shown whatever the filter says.
            const bool carries = !from.isEmpty() || !to.isEmpty() || !model.isEmpty();
            if (carries && filter.IsActive() && !TestApplicability(filter, from, to, model))
                continue;
        }
        fill.rows.push_back(
            {T(d, 3),
             {T(d, 3), T(d, 6), T(d, 7),
              DescrText(T(d, n - 2), T(d, n - 1), ListLanguage()) + ApplicabilityText(from, to, model)}});
    }
}

void FillNotes(RelationFill &fill, const QString &factNo, const QString &number) {
    const CatalogueRows r =
        Query(QStringLiteral("SELECT a.ITEM_NO, a.CODE, n.DESCR FROM %PSSENOTE a LEFT JOIN "
                             "%PNOTES n ON n.CODE = a.CODE WHERE a.FACTNO = ? AND a.ASSY_NO = "
                             "? ORDER BY a.ITEM_NO"),
              {factNo, number});
    for (const QVariantList &x : r.rows)
        fill.rows.push_back({T(x, 0), {T(x, 0), T(x, 1), T(x, 2)}});
}

void FillHistory(RelationFill &fill, const QString &factNo, const QString &number) {
    const CatalogueRows r =
        Query(QStringLiteral("SELECT ROWNB, MODIFDATE, MODIFTEXT, MADEBY, STATUS FROM "
                             "%PASSYMODIFLOG WHERE FACTNO = ? AND ASSYNO = ? ORDER BY ROWNB"),
              {factNo, number});
    for (const QVariantList &x : r.rows) {
        const QString status = C(x, 4);
        // Read untrimmed, because a leading blank counts as modified, as do an empty status and
        // one that starts with M. Anything else is shown as approved.
        const bool modified =
            status.isEmpty() || status.startsWith(QLatin1Char(' ')) || status.startsWith(QLatin1Char('M'));
        fill.rows.push_back({T(x, 0),
                             {T(x, 1), T(x, 2), T(x, 3),
                              modified ? QStringLiteral("Modified") : QStringLiteral("Approved")}});
    }
}

} // namespace

// A structure line's applicability: from the ASSYPARTSN row when the catalogue keeps them there, else
// from the line's own packed OPT value.
void LineApplicabilityValues(bool hasOpt, const QByteArray &opt, const QStringList &lineKey, QString &from,
                             QString &to, QString &model) {
    // Cleared first, so that each early return below leaves three empty texts and no value of an
    // earlier line.
    from.clear();
    to.clear();
    model.clear();
    if (!hasOpt)
        return;
    // Where the catalogue has the table, the packed value is not looked at, even when the table
    // has no row for the line. The key needs its six values in the order of the conditions.
    if (CatalogueTableFlags.Has(CatAssyPartSn)) {
        const CatalogueRows r =
            Query(QStringLiteral("SELECT FROM_SN, TO_SN, MODEL FROM %PASSYPARTSN WHERE "
                                 "FACTNO = ? AND ASSY_NO = ? AND ITEM_NO = ? AND POS_NO = ? "
                                 "AND POS2 = ? AND SN_NO = ?"),
                  lineKey);
        if (!r.ok || r.rows.empty())
            return;
        from = C(r.rows[0], 0).left(35);
        to = C(r.rows[0], 1).left(35);
        model = C(r.rows[0], 2).left(63);
        return;
    }
    const PackedTexts p = DecodeCountedTexts(opt, 3);
    if (p.unicode || !p.present)
        return;
    from = p.texts.value(0).left(35);
    to = p.texts.value(1).left(35);
    model = p.texts.value(2).left(63);
}

// The empty place is kept when just the last part is there: 5 and 2 give "5|2", 5 and a second
// position A give "5||A", and all three give "5|2|A". ForEachParentOf builds the same form from
// bytes.
QString LinePositionText(const QString &item, const QString &pos, const QString &pos2) {
    QString out = item;
    if (!pos.isEmpty())
        out += QLatin1Char('|') + pos;
    if (!pos2.isEmpty())
        out += (pos.isEmpty() ? QStringLiteral("||") : QStringLiteral("|")) + pos2;
    return out;
}

qint64 QuantityValue(const QString &text) {
    const QString t = text.trimmed();
    int i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+')))
        negative = t[i++] == QLatin1Char('-');
    qint64 v = 0;
    // Stops at the first character that is not a digit, so "12 PCS" gives 12 and a text without a
    // leading number 0. The limit keeps the multiplication from overflowing. CellQuantity has to
    // follow the same rules.
    for (; i < t.size() && t[i].isDigit() && v < (qint64(1) << 40); ++i)
        v = v * 10 + t[i].digitValue();
    return negative ? -v : v;
}

QString ParentItemText(const QString &item, const QString &pos, const QString &factNo,
                       const QString &factNoChild, int textLanguage) {
    QString it = item;
    // A Z item with a child of another maker becomes "NS" and so no longer passes the next test.
    // "REF" is left for the case where child and parent are both the maker's own.
    if (factNoChild != MakerCode() && it.startsWith(QLatin1Char('Z')))
        it = QStringLiteral("NS");
    if (factNo == MakerCode() && it.startsWith(QLatin1Char('Z')))
        it = textLanguage == 0 ? QStringLiteral("REF") : QStringLiteral("RÉF");
    const bool zeroDash = it.contains(QLatin1String("0-"));
    const bool maker = factNo == MakerCode() && ((it.startsWith(QLatin1String("    ")) && !pos.isEmpty()) ||
                                                 (zeroDash && pos.isEmpty()));
    if (maker) {
        const int v = pos.isEmpty() ? 0 : pos.trimmed().toInt();
        // A blank item with position 3 becomes "A3" after the trimming. With "0-" in the item and
        // no position the first character is replaced, so "0-12" becomes "A-12". Outside this
        // branch item 5 with position 2 is simply "5-2".
        if ((v >= 1 && v <= 9) || (v == 0 && zeroDash)) {
            if (zeroDash)
                it[0] = QLatin1Char('A');
            else
                it = QStringLiteral("    A") + pos;
        }
    } else if (!pos.isEmpty()) {
        it += QLatin1Char('-') + pos;
    }
    return it.trimmed();
}

QString KitSuffixText(const QString &suffix) {
    QString out;
    if (suffix.isEmpty())
        return out;
    const QStringList codes = suffix.split(QLatin1Char('@'));
    // The suffix starts with "@", so the first piece is empty and is passed over: "@7@Z1" gives
    // "_7_REF".
    for (int i = 1; i < codes.size(); ++i)
        out += QLatin1Char('_') + (codes[i].startsWith(QLatin1Char('Z')) ? QStringLiteral("REF") : codes[i]);
    return out;
}

QString KitItemSetText(const QString &itemSet, const QString &memberFactNo, bool serialSixColumns,
                       int textLanguage) {
    if (!itemSet.startsWith(QLatin1Char('Z')))
        return itemSet;
    // Just items that start with Z get here. With six serial columns the item of a foreign member
    // becomes "NS"; without them that of the maker's own member becomes the reference word. In the
    // two other cases the stored item is shown.
    if (serialSixColumns && memberFactNo != MakerCode())
        return QStringLiteral("NS");
    if (!serialSixColumns && memberFactNo == MakerCode())
        return textLanguage == 0 ? QStringLiteral("REF") : QStringLiteral("RÉF");
    return itemSet;
}

// Follows the item's own lines and not the sets that contain it, and shows no message: a cycle is
// reported in the result alone.
TopLevelWalk WalkTopLevelsOf(const QString &itemKey) {
    TopLevelWalk out;
    const QString fact = itemKey.section(kTab, 0, 0), number = itemKey.section(kTab, 1, 1);
    UpwardStructure structure;
    TopLevelWalker walker(structure);
    TopLevelWalker::Totals totals;
    if (structure.Load(fact, number))
        out.cycle = !walker.Walk(fact + kTab + number, 0, totals);
    out.quantities = std::move(totals);
    out.linesRead = structure.linesRead;
    return out;
}

namespace {

// A where-used line as the parents list and Where read it back. Its texts are only trimmed, compared or
// tested, so a NULL is kept as an empty text; the applicability cells, whose NULL says there is no row,
// are kept only for a line that has one, and the found key of the assembly's part, which neither reads,
// is left out. Six of the line's cells are then not read at all, and each other cell with one call of
// the engine fewer.
void StoreParentLine(StoredRows &out, const CatalogueCells &l) {
    const bool hasOpt = l.Utf8(WHasOpt).startsWith('T');
    for (int c = 0; c <= WSnFound; ++c) {
        if (c == WPcsFound) {
            // A column that is not kept still gets its cell, since the cells are found again by
            // their place.
            out.AddNull();
        } else if (c == WOpt || c >= WFromSn) {
            QByteArrayView bytes;
            if (hasOpt && l.RawUnlessNull(c, &bytes))
                out.Add(bytes);
            else
                out.AddNull();
        } else {
            out.Add(l.Raw(c));
        }
    }
}

} // namespace

ParentLines ReadParentLines(const QString &factNo, const QString &number) {
    ParentLines read{factNo, number, StoredRows(WSnFound + 1)};
    if (CatalogueSession.IsSql) {
        // On a server the result comes whole through the client library, in the cells kept here, without
        // a value made of each cell on the way; the lines go along the child's index in the list's order,
        // the best plan for a busy part and a rare one alike.
        StoredRows batch;
        // The batch is taken over just when it has the expected number of columns, as the cells
        // are read by position later. Otherwise the lines stay empty, while manufacturer and
        // number are still set.
        if (ReadWithOnePlan({WhereUsedSql(), {factNo, number}}, batch) &&
            batch.Columns() == read.lines.Columns())
            read.lines = std::move(batch);
        return read;
    }
    WhereUsedLines(factNo, number, [&](const CatalogueCells &l) { StoreParentLine(read.lines, l); });
    return read;
}

void ForEachParentOf(const ParentLines &read,
                     const std::function<void(const QString &parent, const QString &position)> &each) {
    // The list reads the lines by the child's revision first; the parents go by the keys of the
    // structure index, compared as the catalogue orders them (bytes).
    const StoredRows &r = read.lines;
    static constexpr int kOrder[] = {WFact, WAssy, WSn, WPage, WItem, WPos, WPos2};
    const auto before = [&](size_t a, size_t b) {
        for (int c : kOrder) {
            // string_view compares chars as unsigned bytes, which gives the byte order wanted for
            // texts beyond ASCII too. The page comes before the item, so the position reported for
            // a parent is the one on its first page.
            const QByteArrayView x = r.Cell(a, c), y = r.Cell(b, c);
            const int cmp =
                std::string_view(x.data(), size_t(x.size())).compare({y.data(), size_t(y.size())});
            if (cmp != 0)
                return cmp < 0;
        }
        return false;
    };
    std::vector<size_t> order;
    order.reserve(r.Size());
    for (size_t i = 0; i < r.Size(); ++i)
        if (OwnLine(r, i))
            order.push_back(i);
    std::stable_sort(order.begin(), order.end(), before);
    // A parent is known by its trimmed texts. Cells of ASCII alone are trimmed as bytes (the same
    // characters as the texts' trimming) and made texts only for a parent not met before; in the order
    // above, a parent's other lines mostly follow its first with the same bytes.
    const auto ascii = [&](size_t i, std::initializer_list<int> columns) {
        for (int c : columns)
            for (char ch : r.Cell(i, c))
                if (uchar(ch) >= 0x80)
                    return false;
        return true;
    };
    QSet<QByteArray> listed;
    listed.reserve(qsizetype(order.size()));
    QByteArray key, position;
    size_t previous = 0;
    bool first = true;
    for (size_t i : order) {
        // The cheap test: after the sorting, the lines of one parent mostly stand together with
        // equal bytes. Parents whose spellings differ in padding get past it and are caught by the
        // set of trimmed keys below.
        if (!first && r.Cell(i, WFact) == r.Cell(previous, WFact) &&
            r.Cell(i, WAssy) == r.Cell(previous, WAssy) && r.Cell(i, WSn) == r.Cell(previous, WSn))
            continue;
        first = false;
        previous = i;
        const CatalogueCells l(r, i);
        key.clear();
        const bool asciiKey = ascii(i, {WFact, WAssy, WSn});
        if (asciiKey)
            key.append(r.Cell(i, WFact).trimmed())
                .append('\t')
                .append(r.Cell(i, WAssy).trimmed())
                .append('\t')
                .append(r.Cell(i, WSn).trimmed());
        else
            key = (T(l, WFact) + kTab + T(l, WAssy) + kTab + T(l, WSn)).toUtf8();
        if (listed.contains(key))
            continue;
        listed.insert(key);
        if (!ascii(i, {WItem, WPos, WPos2})) {
            // Called once for each parent, with the position of its first line.
            each(QString::fromUtf8(key), LinePositionText(T(l, WItem), T(l, WPos), T(l, WPos2)));
            continue;
        }
        const QByteArrayView pos = r.Cell(i, WPos).trimmed(), pos2 = r.Cell(i, WPos2).trimmed();
        position = r.Cell(i, WItem).trimmed().toByteArray();
        if (!pos.isEmpty())
            position.append('|').append(pos);
        // The same rule as in LinePositionText: two bars when there is no first position.
        if (!pos2.isEmpty())
            position.append(pos.isEmpty() ? "||" : "|").append(pos2);
        each(asciiKey ? QString::fromLatin1(key) : QString::fromUtf8(key), QString::fromLatin1(position));
    }
}

RelationFill FillRelationList(int mode, const QString &key, int shift, const ManualSearchInput *manuals,
                              const ParentLines *parents, RowsMade made) {
    RelationFill fill;
    // Emptied at the start and again at the end. Parent rows made after the fill do not need it,
    // because ParentTexts keeps its own copies of the words.
    ClearDictMemo();
    const QString fact = key.section(kTab, 0, 0), number = key.section(kTab, 1, 1);
    switch (mode) {
    case 0:
        FillParents(fill, fact, number, parents, made);
        break;
    case 1:
        FillTopLevels(fill, fact, number);
        break;
    case 2:
    case 222:
        FillDrawingPages(fill, fact, number);
        break;
    case 3:
        FillNotes(fill, fact, number);
        break;
    case 4:
        FillChildren(fill, fact, number);
        break;
    case 9:
        FillCrossReferences(fill, fact, number, shift);
        break;
    case 11:
        FillSetMembers(fill, fact, number);
        break;
    case 12:
        FillManualLinks(fill, fact, number);
        break;
    case 16:
        // This list is described by the search input and not by the key; without one it stays
        // empty. A mode with no case gives no rows either, and DoModal then returns without
        // opening the window.
        if (manuals)
            FillFoundManuals(fill, *manuals);
        break;
    case 17:
        FillManualAssemblies(fill, fact, number);
        break;
    case 18:
        FillHistory(fill, fact, number);
        break;
    case 19:
        FillRecommended(fill, fact, number);
        break;
    default:
        break;
    }
    ClearDictMemo();
    return fill;
}
