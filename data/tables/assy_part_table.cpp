/*
 * Reads the lines of an assembly's parts list and what hangs on them: applicability, link texts
 * and set membership. BindColumns must run first, as it settles the schema level on which the
 * optional columns and the later ordinals depend. AfterRead then turns the text flags of each row
 * into booleans. The applicability comes from ASSYPARTSN or from the packed long column OPT,
 * depending on useAssyPartSn, and RowApplies tests it against the filter. The packed texts of OPT
 * and DSPEC share one decoder.
 */
#include "data/tables/assy_part_table.h"

#include "data/table_position.h"

#include "data/catalogue.h"
#include "data/catalogue_rows.h"
#include "data/lookups.h"
#include "data/part_list.h"
#include "data/tables/catalogue_table.h"
#include "data/tables/dict_table.h"
#include "data/tables/part_table.h"
#include "platform/codepage.h"
#include "platform/message_box.h"
#include "util/load_text.h"

// While this is null, GetApplicability queries ASSYPARTSN itself.
AssyPartSnReader ReadAssyPartSn = nullptr;

namespace {

// Reads a little-endian 16-bit word: bytes 05 01 give 261. The caller must make sure that at + 1
// lies within the value.
quint16 Word(const QByteArray &v, qsizetype at) {
    return quint16(quint8(v[at]) | (quint8(v[at + 1]) << 8));
}

void ShowUnicodeRefusal() {
    ShowMessageBox(LoadText(45246), MB_OK | MB_ICONSTOP, QString());
}

} // namespace

// Expects an encoding word, then for each text a length word and that many bytes. The bytes 00 00
// 02 00 41 42 with a count of 2 give "AB" and an empty text.
PackedTexts DecodeCountedTexts(const QByteArray &value, int count) {
    PackedTexts out;
    if (value.size() < 2)
        return out;
    out.present = true;
    // The Unicode form is reported but not decoded, so texts stays empty; callers check unicode
    // before they use the texts.
    if (Word(value, 0) == 1) {
        out.unicode = true;
        return out;
    }
    qsizetype at = 2;
    for (int i = 0; i < count; ++i) {
        // A value that ends early still yields count entries, the missing ones empty.
        if (at + 2 > value.size()) {
            out.texts << QString();
            continue;
        }
        const qsizetype len = Word(value, at);
        at += 2;
        // A length running past the end is cut to the bytes that are there; at still advances by
        // the full length, so the texts after it come out empty.
        const qsizetype take = std::min(len, value.size() - at);
        out.texts << FromAnsi(QByteArrayView(value.constData() + at, take));
        at += len;
    }
    return out;
}

TAssyPartTable::TAssyPartTable() {
    tableName = QStringLiteral("PCSSSE");
    tableTitle = LoadText(45008);
    typeId = 3;
    columnList =
        QStringLiteral("FACTNO,ASSY_NO,DPAGE,ITEM_NO,POS_NO,POS2,SN_NO,FACTNOCHIL,PCS_NO,SN_NO_CHIL,LASSY,"
                       "QTY,ITEM_SET,GREM,LREM,HIDEREF,NOTINTREE,NOTINASSY,LINDENT,ALTERN,HASOPT,DAMMY,"
                       "FACTREF,ASSYREF,RNOTE FROM ");
    hasLongRange = true;
    longFirst = 22;
    longLast = 23;
    useAssyPartSn = CatalogueTableFlags.Has(CatAssyPartSn);
    // Reset here until BindColumns knows whether the layout has FACTREF and ASSYREF.
    PartListRow.HasRefColumns = 0;
}

// Depends on optionalColumns, which BindColumns fills for the layout at hand.
int TAssyPartTable::CheckLayout() {
    return CheckAllColumns(*this, optionalColumns);
}

int TAssyPartTable::BindColumns() {
    if (sqlFlag)
        schemaLevel = 2;
    else
        schemaLevel = columnCount == 26 ? 1 : columnCount == 27 ? 2 : 0;
    // The file catalogue's older layouts end before the reference columns or before RNOTE.
    optionalColumns.clear();
    if (schemaLevel < 2)
        optionalColumns << QStringLiteral("RNOTE");
    if (schemaLevel < 1)
        optionalColumns << QStringLiteral("FACTREF") << QStringLiteral("ASSYREF");
    if (const int r = BindLineColumns())
        return r;
    TTextBinder *rest[] = {&LASSY,     &QTY,       &ITEM_SET, &GREM,   &LREM,  &HIDEREF,
                           &NOTINTREE, &NOTINASSY, &LINDENT,  &ALTERN, &HASOPT};
    // These eleven take ordinals 11 to 21 in array order, the same in both kinds of catalogue.
    for (int i = 0; i < 11; ++i)
        if (const int r = rest[i]->Bind(this, 11 + i))
            return r;
    // The SQL result leaves out the long columns 22 and 23, so what follows them moves up by two:
    // DAMMY is 22 there and 24 in a file catalogue, RNOTE 25 and 27.
    const int base = sqlFlag ? 22 : 24;
    if (const int r = DAMMY.Bind(this, base))
        return r;
    if (schemaLevel >= 1) {
        if (const int r = FACTREF.Bind(this, base + 1))
            return r;
        if (const int r = ASSYREF.Bind(this, base + 2))
            return r;
    }
    if (schemaLevel >= 2)
        if (const int r = RNOTE.Bind(this, base + 3))
            return r;
    PartListRow.HasRefColumns = schemaLevel >= 1 ? 1 : 0;
    wideLrem = LREM.Size() == 15;
    return 0;
}

void TAssyPartTable::AfterRead() {
    // Only the first character counts; an empty column is false.
    auto isTrue = [](const TTextBinder &b) { return b.Text().startsWith(QLatin1Char('T')); };
    hasSetLink = !ITEM_SET.Text().isEmpty();
    hideReference = isTrue(HIDEREF);
    hasApplicability = isTrue(HASOPT);
    assemblyLine = isTrue(LASSY);
}

void TAssyPartTable::BuildLongSelect(SqlText &out, int ordinal) {
    out.clear();
    // For another ordinal the statement stays empty.
    if (ordinal != 22 && ordinal != 23)
        return;
    out << (ordinal == 22 ? "SELECT DSPEC FROM " : "SELECT OPT FROM ") << CatalogueSession.SchemaPrefix
        << "PCSSSE WHERE ";
    // The whole key, DPAGE included: two pages may hold the same item.
    BuildKeysetConditionP(out,
                          {QStringLiteral("FACTNO"), QStringLiteral("ASSY_NO"), QStringLiteral("DPAGE"),
                           QStringLiteral("ITEM_NO"), QStringLiteral("POS_NO"), QStringLiteral("POS2"),
                           QStringLiteral("SN_NO")},
                          {FACTNO.Text(), ASSY_NO.Text(), DPAGE.Text(), ITEM_NO.Text(), POS_NO.Text(),
                           POS2.Text(), SN_NO.Text()},
                          7, 0);
}

// A line whose HASOPT does not start with T applies to every variant, and passes without the cost
// of fetching its applicability.
bool TAssyPartTable::RowApplies() {
    if (!HASOPT.Text().startsWith(QLatin1Char('T')))
        return true;
    QString from, to, model;
    GetApplicability(from, to, model);
    return TestApplicability(from, to, model) != 0;
}

int TAssyPartTable::TestApplicability(const QString &from, const QString &to, const QString &model) const {
    // The leading :: picks the free function; without it the call would look up this member, which
    // hides it.
    return ::TestApplicability(filter, from, to, model);
}

// The outputs are cleared before anything is read, so a line without data or a failed read leaves
// all three empty.
void TAssyPartTable::GetApplicability(QString &from, QString &to, QString &model) {
    from.clear();
    to.clear();
    model.clear();
    ReadRecord();
    if (useAssyPartSn) {
        if (!HASOPT.Text().startsWith(QLatin1Char('T')))
            return;
        QString itemKey;
        // The item key is built with POS2 so that lines differing only there are told apart.
        GetItemKey(itemKey, true);
        if (ReadAssyPartSn) {
            ReadAssyPartSn(FACTNO.Text(), ASSY_NO.Text(), SN_NO.Text(), itemKey, from, to, model);
            return;
        }
        const CatalogueRows r = QueryCatalogue(
            QStringLiteral(
                "SELECT FROM_SN, TO_SN, MODEL FROM %1ASSYPARTSN WHERE FACTNO = ? AND ASSY_NO = ? AND "
                "ITEM_NO = ? AND POS_NO = ? AND POS2 = ? AND SN_NO = ?")
                .arg(CatalogueSession.SchemaPrefix),
            {FACTNO.Text(), ASSY_NO.Text(), ITEM_NO.Text(), POS_NO.Text(), POS2.Text(), SN_NO.Text()});
        if (r.ok && !r.rows.empty()) {
            auto cell = [&](int i) {
                // A NULL column becomes an empty string, which means no limit is shown for that
                // part.
                return r.rows[0].value(i).isNull() ? QString() : r.rows[0][i].toString();
            };
            from = cell(0).left(35);
            to = cell(1).left(35);
            model = cell(2).left(63);
        }
        return;
    }
    if (!ReadLongColumn(23, 1))
        return;
    const PackedTexts p = DecodeCountedTexts(LongValue(), 3);
    // Must come before the present test, because a Unicode value is marked present too.
    if (p.unicode) {
        ShowUnicodeRefusal();
        return;
    }
    if (!p.present)
        return;
    from = p.texts.value(0).left(35);
    to = p.texts.value(1).left(35);
    model = p.texts.value(2).left(63);
}

void TAssyPartTable::GetApplicabilityText(QString &out) {
    ReadRecord();
    if (!HASOPT.Text().startsWith(QLatin1Char('T')))
        return;
    // This blank is what AppendApplicabilityWords counts on when it decides about separators.
    out = QStringLiteral(" ");
    QString from, to, model;
    GetApplicability(from, to, model);
    AppendApplicabilityWords(out, from, to, model);
}

// A size above 1 means a part already follows the leading blank, so a separator is needed. With
// only an upper serial, out goes from " " to " Up to SN 200", without a second blank.
void AppendApplicabilityWords(QString &out, const QString &from, const QString &to, const QString &model) {
    if (!from.isEmpty())
        out += LoadText(45048) + from;
    if (!to.isEmpty())
        out += (out.size() > 1 ? QStringLiteral(" ") : QString()) + LoadText(45190) + to;
    if (!model.isEmpty())
        out += (out.size() > 1 ? QStringLiteral(" ") : QString()) + LoadText(45081) + model;
}

// Both texts are cleared first and stay empty when DSPEC is absent, too short or in an encoding
// above 1.
void TAssyPartTable::GetLinkDescr() {
    LinkDescription.clear();
    LinkSpecification.clear();
    ReadRecord();
    if (!ReadLongColumn(22, 1))
        return;
    const QByteArray &v = LongValue();
    if (v.size() < 2)
        return;
    // The encoding is checked here because DecodeCountedTexts would decode each value other than 1
    // as single-byte text.
    const quint16 encoding = Word(v, 0);
    if (encoding == 1) {
        ShowUnicodeRefusal();
        return;
    }
    if (encoding > 1)
        return;
    const PackedTexts p = DecodeCountedTexts(v, 2);
    const int width = linkDescrWidth > 0 ? linkDescrWidth : LinkDescriptionWidth();
    LinkDescription = p.texts.value(0).left(width);
    LinkSpecification = p.texts.value(1).left(LinkSpecificationWidth);
}

// One less than the column size: the default 46 keeps 45 characters. A dictionary with a positive
// description size takes precedence over the parts table.
int LinkDescriptionWidth() {
    int size = TabPcs1 ? TabPcs1->descrSize : 46;
    if (CatalogueTableFlags.Has(CatDict) && TabDict1 && TabDict1->DescriptionSize() > 0)
        size = TabDict1->DescriptionSize();
    // A negative width would make QString::left return the whole text instead of none.
    return std::max(0, size - 1);
}

// partNo is filled even for a line without a set; memberKey is emptied first, so a result of 0
// does not leave an old key behind.
int TAssyPartTable::GetSetLink(QString &memberKey, QString *partNo) {
    if (partNo)
        *partNo = PCS_NO.Text();
    memberKey.clear();
    if (ITEM_SET.Text().isEmpty())
        return 0;
    return ResolveSetMember(FACTNOCHIL.Text(), PCS_NO.Text(), ITEM_SET.Text(), memberKey) ? 1 : 0;
}

void TAssyPartTable::SavePosition(TablePosition &out) {
    TLinesTable::SavePosition(out);
    out.hasApplicability = true;
    out.applicability = filter;
}

bool TAssyPartTable::RestorePosition(const TablePosition &in) {
    // The filter is put back first, so that it is in force when the base class repositions.
    if (in.hasApplicability)
        filter = in.applicability;
    return TLinesTable::RestorePosition(in);
}
