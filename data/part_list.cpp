/*
 * Turns the lines of one assembly into rows ready for display. TPartList runs one query joining
 * PCSSSE with PCS, keeps the whole result in memory and steps through it, choosing one line per
 * item group when a serial variant is wanted. TPartListRow gathers a line from that query or from
 * the lines table into a LineValues, and Fill builds the text from it, querying further for set
 * members, packed columns and applicability. The helpers share the session's schema prefix, the
 * data language index and a cached list of text columns, which has to be forgotten when the
 * catalogue changes. A list must be opened before it is stepped or read.
 */
#include "data/part_list.h"

#include "data/catalogue.h"
#include "data/catalogue_rows.h"
#include "data/data_log.h"
#include "data/lookups.h"
#include "data/read_failure.h"
#include "data/tables/assy_part_table.h"
#include "data/tables/part_table.h"
#include "platform/message_box.h"
#include "util/load_text.h"

#include <QRegularExpression>
#include <QSqlError>

PartListLookups PartListHooks;
int PartListDataLanguage = 0;
TPartListRow PartListRow;

// An index outside the catalogue's languages falls back to 0: with three languages, slot 2 is kept
// and slot 3 or -1 becomes 0. Both globals are set together so the parts list and the parts table
// read the same language.
void SetViewerTextLanguage(int slot) {
    const int languages = int(DataLanguages().size());
    const int language = slot > 0 && slot < languages ? slot : 0;
    PartListDataLanguage = language;
    TPartTable::TextLanguageSlot = language;
}

// The text-present columns of PCS, in column order.
QStringList PartTextColumns();

namespace {

QString Prefix() {
    return CatalogueSession.SchemaPrefix;
}

// An index past the end and a NULL both read as an empty string, so callers can ask for columns
// that a narrower layout does not have.
QString Cell(const QVariantList &row, int i) {
    return i >= 0 && i < row.size() && !row[i].isNull() ? row[i].toString() : QString();
}

// The words of a dictionary code; a value the dictionary does not hold (a text stored where a code
// belongs) is shown as stored, not dropped, as every other display does, cut to its field's width: a
// column of another tool's making may declare none and be read far longer.
QString Dict(const QString &code, int width) {
    // Without CatDict the stored value is taken as the words themselves and returned uncut; width
    // matters only for a code the dictionary cannot resolve.
    if (!CatalogueTableFlags.Has(CatDict))
        return code;
    const QString text = PartListHooks.dictText ? PartListHooks.dictText(code, PartListDataLanguage)
                                                : GetDictText(code, PartListDataLanguage);
    return text.isEmpty() ? code.left(width) : text;
}
QString DictDescr(const QString &code) {
    return Dict(code, LinkDescriptionWidth());
}
QString DictSpec(const QString &code) {
    return Dict(code, LinkSpecificationWidth);
}

// Only the first character counts, and only a capital T; an empty or NULL flag is false.
bool IsTrue(const QString &flag) {
    return flag.startsWith(QLatin1Char('T'));
}

// The values of one line and of its part, from either back end.
struct LineValues {
    QString factno, assy, item, pos, pos2, sn, factnochil, pcsno, snchil, lassy, qty, itemSet, grem, lrem,
        hideref, lindent, hasopt, dammy, assyref, rnote;
    // False leaves the description and the part's flags out of the row, though the line still
    // shows its part number.
    bool partFound = false;
    QStringList part; // PCS: FACTNO, PCS_NO, DESCR, SPEC, INTERNO, UNT_US, ISSET, ISASSY, HIDEPARTNO, SERIAL,
                      // TYPE, MTYPE, VARIOUS
    bool hasText = false;
    // True for a line of the joined query: the blank after the description is then kept even
    // without a specification, and the serial range and model are also stored in their own fields
    // of the row.
    bool sql = false;
    // This and refColumns are false when the lines table's schema level is too low to have the
    // columns; Fill then leaves the matching values out.
    bool rnoteColumn = true;
    bool refColumns = true;
};

// Positions within LineValues::part. The order must match both PartColumns and TPartList's BFactNo
// to BVarious, because the list is filled by position from either one.
enum PartCol {
    PFactNo,
    PPcsNo,
    PDescr,
    PSpec,
    PInterNo,
    PUntUs,
    PIsSet,
    PIsAssy,
    PHidePartNo,
    PSerial,
    PType,
    PMType,
    PVarious
};

// Thirteen names in PartCol order; LookupPart copies that many cells and expects its text flag
// right after them.
const char *const PartColumns =
    "FACTNO,PCS_NO,DESCR,SPEC,INTERNO,UNT_US,ISSET,ISASSY,HIDEPARTNO,SERIAL,TYPE,MTYPE,"
    "VARIOUS";

// The part row and its has-text flag of the data language.
bool LookupPart(const QString &factno, const QString &partNo, QStringList &part, bool &hasText) {
    const QStringList langs = PartTextColumns();
    QString cols = QString::fromLatin1(PartColumns);
    // An index beyond the text columns takes the last one: with two columns, language 5 reads
    // column 1. The inner max keeps the upper bound at 0 when there are no columns, as clamp needs
    // a bound not below the lower one.
    const int lang = std::clamp(PartListDataLanguage, 0, std::max(0, int(langs.size()) - 1));
    if (!langs.isEmpty())
        cols += QLatin1Char(',') + langs[lang];
    const CatalogueRows r = QueryCatalogue(
        QStringLiteral("SELECT %1 FROM %2PCS WHERE FACTNO = ? AND PCS_NO = ?").arg(cols, Prefix()),
        {factno, partNo});
    // Cleared before the result is checked, so a failed or empty lookup does not leave the values
    // of an earlier part behind.
    part.clear();
    hasText = false;
    if (!r.ok || r.rows.empty())
        return false;
    for (int i = 0; i < 13; ++i)
        part << Cell(r.rows[0], i);
    // Cell 13 is the text column appended to the query above; without such columns the flag stays
    // false.
    hasText = !langs.isEmpty() && IsTrue(Cell(r.rows[0], 13));
    return true;
}

// The SETS row of a set line, read by position as the table's layouts differ: FACTNO, PCS_NO,
// ITEM_SET, three texts (description, specification, one more), then FCHIL and PCS_LINK in the
// eight- and nine-column layouts, PCS_LINK alone in the others (the member is then the set's
// manufacturer's). Returned as FACTNO, PCS_NO, ITEM_SET, text 1-3, member manufacturer, member.
QStringList SetsRow(const QString &factno, const QString &partNo, const QString &itemSet) {
    // The key is matched with two digits: "3" is looked up as "03", while "0", "12" and an empty
    // value go through unchanged.
    QString position = itemSet;
    if (position.size() == 1 && position[0] >= QLatin1Char('1') && position[0] <= QLatin1Char('9'))
        position.prepend(QLatin1Char('0'));
    const CatalogueRows r = QueryCatalogue(
        QStringLiteral("SELECT * FROM %1SETS WHERE FACTNO = ? AND PCS_NO = ? AND ITEM_SET = ?").arg(Prefix()),
        {factno, partNo, position});
    QStringList out;
    if (!r.ok || r.rows.empty())
        return out;
    const QVariantList &row = r.rows[0];
    const int count = int(row.size());
    const bool fchil = count == 8 || count == 9;
    for (int i = 0; i < 6; ++i)
        out << Cell(row, i);
    // The result has eight entries whatever the layout, so callers can read the manufacturer at 6
    // and the member at 7. In a seven-column row the member comes from column 6 and the
    // manufacturer from column 0.
    out << (fchil ? Cell(row, 6) : Cell(row, 0)) << Cell(row, fchil ? 7 : 6);
    return out;
}

// A long column of the line named by its item and variant (the query does not carry the page).
QByteArray LineLong(const LineValues &l, const char *column) {
    // All six key columns are needed to name one line, since lines of an item group can differ in
    // SN_NO alone. A failed query, a missing row and a NULL all give an empty array.
    const CatalogueRows r =
        QueryCatalogue(QStringLiteral("SELECT %1 FROM %2PCSSSE WHERE FACTNO = ? AND ASSY_NO = ? "
                                      "AND ITEM_NO = ? AND POS_NO = ? AND POS2 = ? AND SN_NO = ?")
                           .arg(QString::fromLatin1(column), Prefix()),
                       {l.factno, l.assy, l.item, l.pos, l.pos2, l.sn});
    if (!r.ok || r.rows.empty() || r.rows[0].value(0).isNull())
        return {};
    return r.rows[0].value(0).toByteArray();
}

// Gives the serial range and model of a line. The outputs are emptied first, so a line without the
// HASOPT flag, or without data behind it, reports no limits, and the flag test spares unflagged
// lines a query.
void Applicability(const LineValues &l, QString &from, QString &to, QString &model) {
    from.clear();
    to.clear();
    model.clear();
    if (!IsTrue(l.hasopt))
        return;
    if (CatalogueTableFlags.Has(CatAssyPartSn)) {
        const CatalogueRows r = QueryCatalogue(
            QStringLiteral(
                "SELECT FROM_SN,TO_SN,MODEL FROM %1ASSYPARTSN WHERE FACTNO = ? AND ASSY_NO = ? AND "
                "ITEM_NO = ? AND POS_NO = ? AND POS2 = ? AND SN_NO = ?")
                .arg(Prefix()),
            {l.factno, l.assy, l.item, l.pos, l.pos2, l.sn});
        if (r.ok && !r.rows.empty()) {
            from = Cell(r.rows[0], 0);
            to = Cell(r.rows[0], 1);
            model = Cell(r.rows[0], 2);
        }
        // Where ASSYPARTSN exists it is the only source: a line without a row there stays without
        // limits and OPT is not consulted.
        return;
    }
    // OPT packs from, to and model as three counted texts; content marked as unicode is left out.
    const PackedTexts p = DecodeCountedTexts(LineLong(l, "OPT"), 3);
    if (p.present && !p.unicode) {
        from = p.texts.value(0);
        to = p.texts.value(1);
        model = p.texts.value(2);
    }
}

// With an empty b, "BOLT" becomes "BOLT " when always is set and stays "BOLT" otherwise.
QString WithBlank(const QString &a, const QString &b, bool always) {
    return always || !b.isEmpty() ? a + QLatin1Char(' ') + b : a;
}

// Builds the display row from the gathered values. The text grows in a fixed order: description
// and specification, line remark, revision text, serial range, model, then the number of the set.
void Fill(TPartListRow &row, const LineValues &l) {
    const int keepRef = row.HasRefColumns;
    row.Clear();
    row.HasRefColumns = keepRef;
    // The key keeps the place of a missing position: item 10 with position 2 and second position A
    // gives "10|2|A", without the position "10||A", and with neither "10". GetItemKey builds the
    // same form, so the two must change together.
    row.LineKey = l.item;
    if (!l.pos.isEmpty())
        row.LineKey += QLatin1Char('|') + l.pos;
    if (!l.pos2.isEmpty())
        row.LineKey += (l.pos.isEmpty() ? QStringLiteral("||") : QStringLiteral("|")) + l.pos2;
    row.ItemNo = l.item;
    row.PosNo = l.pos;
    row.Pos2 = l.pos2;
    row.FactNo = l.factnochil;
    row.PartNo = l.pcsno;
    row.Qty = l.qty;
    row.GlobalRemark = l.grem;
    row.LocalRemark = l.lrem;
    row.Indent = l.lindent;
    row.Dammy = l.dammy;
    row.HideRef = IsTrue(l.hideref);
    row.IsAssembly = IsTrue(l.lassy);

    const bool dict = CatalogueTableFlags.Has(CatDict);
    // Copies, because a set line replaces the values of the line's own part with those of the
    // member it resolves to.
    QStringList part = l.part;
    bool partFound = l.partFound, hasText = l.hasText;
    bool unresolvedSet = false;
    QStringList sets;
    QString body;
    const QString rnote = l.rnoteColumn && !l.rnote.isEmpty() ? QStringLiteral(" ") + l.rnote : QString();
    if (!l.pcsno.isEmpty()) {
        if (!l.itemSet.isEmpty()) {
            body = QStringLiteral("- ");
            QString member;
            // From here the row stands for the member: its manufacturer and number replace the
            // set's, and its part row is read afresh. l.pcsno keeps the set's number, which is
            // needed again further down.
            if (ResolveSetMember(l.factnochil, l.pcsno, l.itemSet, member)) {
                row.FactNo = member.section(QLatin1Char('\t'), 0, 0);
                row.PartNo = member.section(QLatin1Char('\t'), 1, 1);
                partFound = LookupPart(row.FactNo, row.PartNo, part, hasText);
            } else {
                // The row keeps the set's own number and takes its words from the SETS row. If
                // that row is missing too, the list is empty and value() yields empty texts.
                unresolvedSet = true;
                sets = SetsRow(l.factnochil, l.pcsno, l.itemSet);
            }
        }
        if (unresolvedSet) {
            body += DictDescr(sets.value(3)) + QLatin1Char(' ') + DictSpec(sets.value(4));
            if (!l.sql)
                body += rnote;
            if (dict) {
                row.DescCode = sets.value(3);
                row.SpecCode = sets.value(4);
            }
        } else {
            if (partFound) {
                body += WithBlank(DictDescr(part.value(PDescr)), DictSpec(part.value(PSpec)), l.sql);
                if (dict) {
                    row.DescCode = part.value(PDescr);
                    row.SpecCode = part.value(PSpec);
                }
            }
            body += rnote;
            // The revision is looked up under the line's own manufacturer and part number, not
            // under those of a resolved set member.
            if (!l.snchil.isEmpty())
                body += QLatin1Char(' ') + (PartListHooks.revisionText
                                                ? PartListHooks.revisionText(l.factnochil, l.pcsno, l.snchil)
                                                : GetRevisionText(l.factnochil, l.pcsno, l.snchil));
            if (partFound) {
                row.HidePartNo = IsTrue(part.value(PHidePartNo));
                row.Type = part.value(PType);
                row.MType = part.value(PMType);
                row.InterNo = part.value(PInterNo).trimmed();
                row.HasText = hasText;
                const QString isSet = part.value(PIsSet), various = part.value(PVarious);
                const bool set = isSet.startsWith(QLatin1Char('T')) || isSet.startsWith(QLatin1Char('B'));
                // Members are expanded only if ISSET starts with T or B and the second character
                // of VARIOUS is 1: "01" qualifies, "10" and "1" do not.
                row.ExpandSetMembers = set && various.size() >= 2 && various.at(1) == QLatin1Char('1');
            }
        }
    } else {
        // A line without a part number describes itself: DSPEC packs its description and
        // specification, each a dictionary code or plain words, cut to their field widths.
        const QByteArray dspec = LineLong(l, "DSPEC");
        const PackedTexts p = DecodeCountedTexts(dspec, 2);
        const QString d = p.unicode ? QString() : p.texts.value(0).left(LinkDescriptionWidth()),
                      s = p.unicode ? QString() : p.texts.value(1).left(LinkSpecificationWidth);
        body = WithBlank(DictDescr(d), DictSpec(s), l.sql) + rnote;
        if (dict) {
            row.DescCode = d;
            row.SpecCode = s;
        }
    }
    // A part number is enough here, even if PCS has no row for it; a set without a known member
    // does not count as a part.
    row.ShowsPart = row.PartResolved = !l.pcsno.isEmpty() && !unresolvedSet;

    QString from, to, model;
    Applicability(l, from, to, model);
    // The fields are filled for the joined query only, while the text below names the limits for
    // either back end.
    if (l.sql) {
        row.FromSerial = from;
        row.ToSerial = to;
        row.Model = model;
    }
    if (!from.isEmpty())
        body += QLatin1Char(' ') + LoadText(45048) + QLatin1Char(' ') + from;
    if (!to.isEmpty())
        body += QLatin1Char(' ') + LoadText(45190) + QLatin1Char(' ') + to;
    if (!model.isEmpty())
        body += QLatin1Char(' ') + LoadText(45081) + QLatin1Char(' ') + model;
    // PartNo may by now name the member, so the number of the set it belongs to is added to the
    // text from l.pcsno.
    if (!l.itemSet.isEmpty()) {
        const QString number = PartListHooks.formatByTemplate
                                   ? PartListHooks.formatByTemplate(l.pcsno, l.factnochil)
                                   : FormatByTemplate(l.pcsno, l.factnochil);
        body += QStringLiteral(" (") + LoadText(45053) + QLatin1Char(' ') + number + QStringLiteral(" )");
    }
    row.Text = body;
    if (l.refColumns)
        row.AssyRef = l.assyref;
}

} // namespace

namespace {
// The text columns of the open catalogue's parts table, asked once per catalogue.
QStringList cachedTextColumns;
// The key the cached columns belong to; empty means that nothing valid is cached.
QString cachedTextColumnsFor;
} // namespace

// Needed between catalogues: the cache key contains the address of the database object, and a
// later one may be given the same address.
void ForgetPartTextColumns() {
    cachedTextColumns.clear();
    cachedTextColumnsFor.clear();
}

// Serves the cached list while prefix, back end, database object and connection state are
// unchanged. An empty list is not served from the cache but asked for again.
QStringList PartTextColumns() {
    QStringList &cached = cachedTextColumns;
    QString &cachedFor = cachedTextColumnsFor;
    const QString key = CatalogueSession.SchemaPrefix + QLatin1Char('|') +
                        QString::number(CatalogueSession.IsSql) + QLatin1Char('|') +
                        QString::number(quintptr(DbHandle(0))) + QLatin1Char('|') +
                        QString::number(CatalogueSession.Connected);
    if (key == cachedFor && !cached.isEmpty())
        return cached;
    // The condition matches no row; only the column names of the result are wanted.
    const CatalogueRows r =
        QueryCatalogue(QStringLiteral("SELECT * FROM %1PCS WHERE 1 = 0").arg(Prefix()), {});
    QStringList out;
    // Matches ISTEXT and ISTEXT2 but not ISTEXTX; the loop below takes at most sixteen such
    // columns.
    static const QRegularExpression name(QStringLiteral("^ISTEXT(\\d*)$"));
    for (const QString &c : r.columns)
        if (name.match(c).hasMatch() && out.size() < 16)
            out << c;
    cached = out;
    // After a failed query the key is left empty, so the next call asks the catalogue again.
    cachedFor = r.ok ? key : QString();
    return out;
}

// The number follows the six letters of ISTEXT: ISTEXT2 gives 2, and plain ISTEXT gives 0 because
// toInt() of an empty string is 0.
QList<int> PartTextLanguages() {
    QList<int> out;
    for (const QString &c : PartTextColumns())
        out << c.mid(6).toInt();
    return out;
}

// On false memberKey is empty. Fill splits the key at the tab to get manufacturer and number, so
// the separator must stay the same in both places.
bool ResolveSetMember(const QString &factno, const QString &partNo, const QString &itemSet,
                      QString &memberKey) {
    memberKey.clear();
    const QStringList sets = SetsRow(factno, partNo, itemSet);
    if (sets.isEmpty() || sets.value(7).isEmpty())
        return false;
    memberKey = sets.value(6) + QLatin1Char('\t') + sets.value(7);
    return true;
}

// ---- TPartList

TPartList::TPartList() {
    // Written to the shared PartListRow rather than to the list: the joined query selects the
    // reference columns, and Clear keeps the value from line to line.
    PartListRow.HasRefColumns = 1;
}

// Closes any earlier result first, so one object can serve several assemblies. Returns 0 with the
// list closed when the query fails or no line is to be shown.
int TPartList::Open(const QString &assemblyKey) {
    Close();
    const QStringList key = assemblyKey.split(QLatin1Char('\t'));
    // Without a third key part this is empty, and the list then shows its lines one by one instead
    // of one per item group.
    wanted = key.value(2).left(31);
    const QStringList textColumns = PartTextColumns();
    languages.clear();
    for (const QString &c : textColumns)
        languages << c.mid(6).toInt();
    // The select order must match enum Column, as cells are read by position. The text columns
    // follow from FixedColumnCount on, in the order of PartTextColumns().
    sql = QStringLiteral(
        "SELECT A.FACTNO , A.ASSY_NO , A.ITEM_NO , A.POS_NO , A.POS2 , A.SN_NO, A.FACTNOCHIL, A.PCS_NO , "
        "A.SN_NO_CHIL , A.LASSY , A.QTY , A.ITEM_SET, A.GREM,A.LREM,A.HIDEREF,A.LINDENT,A.ALTERN,A.HASOPT,"
        "A.FACTREF,A.ASSYREF,A.RNOTE,A.DAMMY,B.FACTNO , B.PCS_NO, B.DESCR, B.SPEC, B.INTERNO, B.UNT_US "
        ",B.ISSET, "
        "B.ISASSY , B.HIDEPARTNO , B.SERIAL,B.TYPE,B.MTYPE,B.VARIOUS");
    for (const QString &c : textColumns)
        sql += QStringLiteral(",B.") + c;
    // The left join keeps lines whose part is missing from PCS. The sort keeps the lines of an
    // item group next to each other, which RecordFilter and recnext rely on to find where a group
    // ends.
    sql += QStringLiteral(
               " FROM %1PCSSSE A LEFT JOIN %1PCS B ON A.FACTNOCHIL = B.FACTNO AND A.PCS_NO = B.PCS_NO "
               "WHERE A.FACTNO = ? AND A.ASSY_NO = ? ORDER BY A.ITEM_NO,A.POS_NO,A.POS2,A.SN_NO")
               .arg(Prefix());
    CatalogueRows r = QueryCatalogue(sql, {key.value(0), key.value(1)});
    if (!r.ok) {
        qCWarning(lcData).noquote() << "parts list:" << r.error;
        ReportCatalogueReadFailure(QStringLiteral("PCSSSE"), r.error);
        // The server's own words, for the support user.
        ReportOleDbError(QSqlError(QString(), r.error, QSqlError::StatementError),
                         QStringLiteral("Open did not succeed 04"), QStringLiteral("PCSSSE"));
        return 0;
    }
    rows = std::move(r.rows);
    open = true;
    return Rewind();
}

// Goes to the first line to show. With a variant wanted, a result of 1 from RecordFilter means it
// has already moved to the next group, so the loop simply asks again.
int TPartList::Rewind() {
    pos = 0;
    endFlag = rows.empty();
    if (!endFlag && !wanted.isEmpty()) {
        for (;;) {
            const int f = RecordFilter();
            if (f == 0)
                break;
            if (f == 2) {
                endFlag = true;
                break;
            }
        }
    }
    // Nothing to show also closes the list and drops its rows, so RowCount() is then 0 and a new
    // Open is needed.
    if (endFlag) {
        Close();
        return 0;
    }
    return 1;
}

// The variant, the language numbers and the SQL text stay, so LastSql() still answers after
// closing.
int TPartList::Close() {
    open = false;
    endFlag = true;
    rows.clear();
    pos = 0;
    return 1;
}

QString TPartList::Text(int column) const {
    const QVariantList *row = Current();
    return row ? Cell(*row, column) : QString();
}

// The tabs keep neighbouring values apart: item 1 with position 2 does not equal item 12 without a
// position.
QString TPartList::Group(size_t i) const {
    const QVariantList &r = rows[i];
    return Cell(r, AItemNo) + QLatin1Char('\t') + Cell(r, APosNo) + QLatin1Char('\t') + Cell(r, APos2);
}

// Tells whether the active filter excludes line i. The test reads the line at pos, so the cursor
// is moved there and put back; without the restore the search in RecordFilter would lose its
// place.
bool TPartList::LineFails(size_t i) const {
    if (!TabPcsSse1 || !TabPcsSse1->IsFilterActive())
        return false;
    const size_t keep = pos;
    auto *self = const_cast<TPartList *>(this);
    self->pos = i;
    const bool fails = TestLineApplicability() != 0;
    self->pos = keep;
    return fails;
}

// Chooses the line for the group starting at pos: 0 leaves pos on it, 1 means none fits and pos is
// on the next group, 2 that the rows are used up. For variant B, serials "", A, B give the third
// line; "", A give the first, the generic one; A alone skips the group.
int TPartList::RecordFilter() {
    if (pos >= rows.size())
        return 2;
    const size_t start = pos;
    // Only the first line of the group is tested for an empty serial, so pos must stand at the
    // start of a group when this is called.
    const bool generic = Cell(rows[start], ASnNo).isEmpty();
    const QString group = Group(start);
    size_t i = start;
    bool exhausted = false;
    for (;;) {
        if (Cell(rows[i], ASnNo) == wanted && !LineFails(i)) {
            pos = i;
            return 0;
        }
        if (++i >= rows.size()) {
            exhausted = true;
            break;
        }
        if (Group(i) != group)
            break;
    }
    if (generic) {
        pos = start;
        return 0;
    }
    pos = i;
    return exhausted ? 2 : 1;
}

// Moves to the next line to show and returns 0 at the end. The cursor then stays on the last line
// shown, so its values can still be read while AtEnd() is true.
int TPartList::recnext() {
    if (!open || pos >= rows.size()) {
        endFlag = true;
        return 0;
    }
    if (wanted.isEmpty()) {
        if (pos + 1 >= rows.size()) {
            endFlag = true;
            return 0;
        }
        ++pos;
        endFlag = false;
        return 1;
    }
    // Set in advance so that the early returns below report the end; only a line found clears it.
    endFlag = true;
    // The rest of the current group is skipped first, as one of its lines has already been shown.
    const QString group = Group(pos);
    size_t i = pos;
    do {
        if (++i >= rows.size())
            return 0;
    } while (Group(i) == group);
    const size_t keep = pos;
    pos = i;
    for (;;) {
        const int f = RecordFilter();
        if (f == 0) {
            endFlag = false;
            return 1;
        }
        if (f == 2) {
            // RecordFilter has run past the last row; going back keeps Current() on a valid line.
            pos = keep;
            return 0;
        }
    }
}

// With withPos2 false the second position is left out, so lines differing only in it share a key.
int TPartList::GetItemKey(QString &out, bool withPos2) const {
    const QString pos = Text(APosNo), pos2 = Text(APos2);
    out = Text(AItemNo);
    if (!pos.isEmpty())
        out += QLatin1Char('|') + pos;
    if (withPos2 && !pos2.isEmpty())
        out += (pos.isEmpty() ? QStringLiteral("||") : QStringLiteral("|")) + pos2;
    return 0;
}

// setNumber receives the line's part number even if the line is no set. The result is 1 only when
// a member was found; otherwise memberKey is empty.
int TPartList::GetSetMember(QString &memberKey, QString *setNumber) const {
    if (setNumber)
        *setNumber = Text(APcsNo);
    memberKey.clear();
    if (Text(AItemSet).isEmpty())
        return 0;
    return ResolveSetMember(Text(AFactNoChil), Text(APcsNo), Text(AItemSet), memberKey) ? 1 : 0;
}

// Fills just the six key columns and the HASOPT flag, which is all that Applicability reads.
void TPartList::LineApplicability(QString &from, QString &to, QString &model) const {
    LineValues l;
    l.factno = Text(AFactNo);
    l.assy = Text(AAssyNo);
    l.item = Text(AItemNo);
    l.pos = Text(APosNo);
    l.pos2 = Text(APos2);
    l.sn = Text(ASnNo);
    l.hasopt = Text(AHasOpt);
    Applicability(l, from, to, model);
}

// 1 means the line is excluded, 0 that it applies. Lines without the HASOPT flag apply without a
// query; a flagged one costs a catalogue query per call.
int TPartList::TestLineApplicability() const {
    if (!Flag(AHasOpt) || !TabPcsSse1)
        return 0;
    QString from, to, model;
    LineApplicability(from, to, model);
    return TabPcsSse1->TestApplicability(from, to, model) ? 0 : 1;
}

int TPartList::GetVariousFlag2() const {
    const QString v = Text(BVarious);
    return v.size() >= 2 && v.at(1) == QLatin1Char('1') ? 1 : 0;
}

bool TPartList::HasText() const {
    if (languages.isEmpty())
        return false;
    // Clamped as in LookupPart, so both routes read the same text column. The first is column 35,
    // so language 1 reads column 36.
    const int lang = std::clamp(PartListDataLanguage, 0, int(languages.size()) - 1);
    return Flag(FixedColumnCount + lang);
}

// ---- TPartListRow

void TPartListRow::Clear() {
    // This value describes the catalogue rather than a line, so it outlives the reset of the other
    // fields.
    const int keep = HasRefColumns;
    *this = TPartListRow();
    HasRefColumns = keep;
}

void TPartListRow::FillFromLink(const TPartList &list) {
    LineValues l;
    l.sql = true;
    l.factno = list.Text(TPartList::AFactNo);
    l.assy = list.Text(TPartList::AAssyNo);
    l.item = list.Text(TPartList::AItemNo);
    l.pos = list.Text(TPartList::APosNo);
    l.pos2 = list.Text(TPartList::APos2);
    l.sn = list.Text(TPartList::ASnNo);
    l.factnochil = list.Text(TPartList::AFactNoChil);
    l.pcsno = list.Text(TPartList::APcsNo);
    l.snchil = list.Text(TPartList::ASnNoChil);
    l.lassy = list.Text(TPartList::ALAssy);
    l.qty = list.Text(TPartList::AQty);
    l.itemSet = list.Text(TPartList::AItemSet);
    l.grem = list.Text(TPartList::AGrem);
    l.lrem = list.Text(TPartList::ALrem);
    l.hideref = list.Text(TPartList::AHideRef);
    l.lindent = list.Text(TPartList::ALIndent);
    l.hasopt = list.Text(TPartList::AHasOpt);
    l.dammy = list.Text(TPartList::ADammy);
    l.assyref = list.Text(TPartList::AAssyRef);
    l.rnote = list.Text(TPartList::ARNote);
    // The left join yields NULL in both key columns when PCS has no such part.
    l.partFound = !list.Text(TPartList::BPcsNo).isEmpty() || !list.Text(TPartList::BFactNo).isEmpty();
    // Copies the thirteen part columns in enum order, which is the order PartCol indexes them by.
    for (int i = TPartList::BFactNo; i <= TPartList::BVarious; ++i)
        l.part << list.Text(i);
    l.hasText = list.HasText();
    Fill(*this, l);
}

void TPartListRow::FillFromLink(TAssyPartTable &lines) {
    // The record is read before any field below is taken from it.
    lines.ReadRecord();
    LineValues l;
    l.sql = false;
    l.factno = lines.FACTNO.Text();
    l.assy = lines.ASSY_NO.Text();
    l.item = lines.ITEM_NO.Text();
    l.pos = lines.POS_NO.Text();
    l.pos2 = lines.POS2.Text();
    l.sn = lines.SN_NO.Text();
    l.factnochil = lines.FACTNOCHIL.Text();
    l.pcsno = lines.PCS_NO.Text();
    l.snchil = lines.SN_NO_CHIL.Text();
    l.lassy = lines.LASSY.Text();
    l.qty = lines.QTY.Text();
    l.itemSet = lines.ITEM_SET.Text();
    l.grem = lines.GREM.Text();
    l.lrem = lines.LREM.Text();
    l.hideref = lines.HIDEREF.Text();
    l.lindent = lines.LINDENT.Text();
    l.hasopt = lines.HASOPT.Text();
    l.dammy = lines.DAMMY.Text();
    l.refColumns = lines.schemaLevel >= 1;
    l.rnoteColumn = lines.schemaLevel >= 2;
    l.assyref = l.refColumns ? lines.ASSYREF.Text() : QString();
    l.rnote = l.rnoteColumn ? lines.RNOTE.Text() : QString();
    // A set line is left out here because Fill looks up the part of the member itself.
    if (!l.pcsno.isEmpty() && l.itemSet.isEmpty())
        l.partFound = LookupPart(l.factnochil, l.pcsno, l.part, l.hasText);
    Fill(*this, l);
}

// Fills the row for one member of a set being expanded. The key joins the caller's and the
// position: "10|2" and "03" give "10|2@03".
int TPartListRow::FillFromSetMember(const QString &callerKey, const QStringList &setsRow) {
    Clear();
    const QString itemSet = setsRow.value(2), fchil = setsRow.value(6), link = setsRow.value(7);
    LineKey = callerKey + QLatin1Char('@') + itemSet;
    ItemNo = itemSet;
    Qty = setsRow.value(5);
    // Only rows that carry a ninth value have a remark; value() gives an empty string for shorter
    // ones.
    if (!setsRow.value(8).isEmpty())
        GlobalRemark = setsRow.value(8);
    const bool dict = CatalogueTableFlags.Has(CatDict);
    // Without a member number the row is text only, and ShowsPart stays 0 from Clear.
    if (link.isEmpty()) {
        Text = DictDescr(setsRow.value(3)) + QLatin1Char(' ') + DictSpec(setsRow.value(4));
        if (dict) {
            DescCode = setsRow.value(3);
            SpecCode = setsRow.value(4);
        }
        return 0;
    }
    // Set before the lookup, so a member missing from PCS still shows its number, though without a
    // description.
    ShowsPart = PartResolved = 1;
    FactNo = fchil;
    PartNo = link;
    QStringList part;
    bool hasText = false;
    if (!LookupPart(fchil, link, part, hasText))
        return 0;
    IsAssembly = IsTrue(part.value(PIsAssy));
    Text = DictDescr(part.value(PDescr)) + QLatin1Char(' ') + DictSpec(part.value(PSpec));
    HidePartNo = IsTrue(part.value(PHidePartNo));
    Type = part.value(PType);
    MType = part.value(PMType);
    InterNo = part.value(PInterNo).trimmed();
    HasText = hasText;
    if (dict) {
        DescCode = part.value(PDescr);
        SpecCode = part.value(PSpec);
    }
    const QString isSet = part.value(PIsSet), various = part.value(PVarious);
    const bool set = isSet.startsWith(QLatin1Char('T')) || isSet.startsWith(QLatin1Char('B'));
    return set && various.size() >= 2 && various.at(1) == QLatin1Char('1') ? 1 : 0;
}

// Asks for the part the row now names, which for a resolved set line is the member. A failed query
// counts as no special fields.
int TPartListRow::HasSpecialFields() const {
    if (!CatalogueTableFlags.Has(CatSpecial))
        return 0;
    const CatalogueRows r = QueryCatalogue(
        QStringLiteral("SELECT FACTNO FROM %1SPECIAL WHERE FACTNO = ? AND PCS_NO = ?").arg(Prefix()),
        {FactNo, PartNo});
    return r.ok && !r.rows.empty() ? 1 : 0;
}
