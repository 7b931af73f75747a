/*
 * Walks line rows by parent (index 0) or by child (index 1) and narrows them to the SN_NO wanted
 * and to rows that pass the filter. The selects built here serve the base class moves; recfirst,
 * reclast, recnext, recprev and dbseek then step on until a row is acceptable. The skipping
 * helpers call the TDbTable moves directly, because the overriding ones would apply the same rules
 * again. A generic row, below, is one whose SN_NO (SN_NO_CHIL under index 1) is empty.
 */
#include "data/tables/lines_table.h"

#include "data/table_position.h"

#include "data/catalogue.h"

namespace {

// Fills the store on first use only and afterwards ignores the names passed, so each column list
// needs a store of its own.
const QStringList &Names(std::initializer_list<const char *> names, QStringList &store) {
    if (store.isEmpty())
        for (const char *n : names)
            store << QString::fromLatin1(n);
    return store;
}

} // namespace

void SplitItemText(const QString &text, QString &item, QString &pos, QString &pos2) {
    const QStringList parts = text.split(QLatin1Char('|'));
    item = parts.value(0);
    pos = parts.value(1);
    pos2 = parts.value(2);
}

TLinesTable::TLinesTable() {
    keyColumnCount = 7;
    wholeRangeKeyParts = 2;
    itemGroupFlag = 1;
    sqlFlag = CatalogueSession.IsSql ? 1 : 0;
}

// Ordinals 1 to 10 follow the array, so its sequence must match the columns of columnList.
int TLinesTable::BindLineColumns() {
    TTextBinder *columns[] = {&FACTNO, &ASSY_NO, &DPAGE,      &ITEM_NO, &POS_NO,
                              &POS2,   &SN_NO,   &FACTNOCHIL, &PCS_NO,  &SN_NO_CHIL};
    for (int i = 0; i < 10; ++i)
        if (const int r = columns[i]->Bind(this, i + 1))
            return r;
    return 0;
}

QString TLinesTable::OrderBy() const {
    if (indexNumber == 0)
        return QStringLiteral(" ORDER BY FACTNO,ASSY_NO,DPAGE,ITEM_NO,POS_NO,POS2,SN_NO");
    if (indexNumber == 1)
        return QStringLiteral(
            " ORDER BY FACTNOCHIL,PCS_NO,SN_NO_CHIL,FACTNO,ASSY_NO,SN_NO,DPAGE,ITEM_NO,POS_NO,POS2");
    return {};
}

// An empty position keeps its place when pos2 follows: item 12 with pos2 A gives "12||A", which
// SplitItemText takes apart again. With a single bar, A would be read as the position.
int TLinesTable::GetItemKey(QString &out, bool withPos2) {
    out = ITEM_NO.Text();
    const QString pos = POS_NO.Text(), pos2 = POS2.Text();
    if (!pos.isEmpty())
        out += QLatin1Char('|') + pos;
    if (withPos2 && !pos2.isEmpty())
        out += (pos.isEmpty() ? QStringLiteral("||") : QStringLiteral("|")) + pos2;
    return 0;
}

// Works on the texts already read, so ReadRecord has to come first after a move. SN_NO is left
// out, so the variants of one position share a key.
QString TLinesTable::GroupKey() {
    return ITEM_NO.Text() + QLatin1Char('\t') + POS_NO.Text() + QLatin1Char('\t') + POS2.Text();
}

int TLinesTable::InSearchRange() {
    ReadRecord();
    QString first, second;
    SplitFields2(searchKey, first, second);
    if (indexNumber == 1)
        return FACTNOCHIL.Text() == first && PCS_NO.Text() == second ? 1 : 0;
    return FACTNO.Text() == first && ASSY_NO.Text() == second ? 1 : 0;
}

// The order text of the present row names it exactly (every column of the order), so that a
// re-select continues right after it even where several rows share an item key.
void TLinesTable::CopyCurrentKey() {
    ReadRecord();
    const QChar tab = QLatin1Char('\t');
    // The two columns fixed by the search key are left out. The eight parts here, or five for
    // index 0, must keep the sequence of the lists in BuildNavSelect, which pairs them by place.
    if (indexNumber == 1)
        currentOrderText = SN_NO_CHIL.Text() + tab + FACTNO.Text() + tab + ASSY_NO.Text() + tab +
                           SN_NO.Text() + tab + DPAGE.Text() + tab + ITEM_NO.Text() + tab + POS_NO.Text() +
                           tab + POS2.Text();
    else
        currentOrderText = DPAGE.Text() + tab + ITEM_NO.Text() + tab + POS_NO.Text() + tab + POS2.Text() +
                           tab + SN_NO.Text();
    classKeyText = FACTNO.Text() + tab + ASSY_NO.Text();
}

// For index 0, a search key of F and A with the key "12|3" yields F, A, an empty page, 12 and 3;
// pos2 joins only when pos2InItemKey is set. lastKeyText carries pos2 and Wanted() either way, in
// the form BuildNavSelect also writes.
void TLinesTable::SetSeekValues(const QString &key, int keyParts) {
    if (keyParts == 0)
        keyParts = 99;
    QString first, second;
    SplitFields2(searchKey, first, second);
    seekValues = QStringList{first, second};
    const QChar tab = QLatin1Char('\t');
    lastKeyText = first + tab + second;
    if (indexNumber == 1) {
        // Under index 1 the key names a parent, split by tabs. It counts only from keyParts 4 on,
        // after the child pair and Wanted(), and an empty third part is dropped rather than
        // sought.
        if (wholeRangeKeyParts != 3)
            return;
        seekValues << Wanted();
        if (keyParts < 4)
            return;
        const QStringList parent = key.split(tab);
        seekValues << parent.value(0) << parent.value(1);
        if (!parent.value(2).isEmpty())
            seekValues << parent.value(2);
        return;
    }
    if (keyParts < 3)
        return;
    QString item, pos, pos2;
    SplitItemText(key, item, pos, pos2);
    seekValues << QString() << item << pos;
    if (pos2InItemKey)
        seekValues << pos2;
    lastKeyText += tab + QString() + tab + item + tab + pos + tab + pos2 + tab + Wanted();
}

void TLinesTable::BuildOpenSelect(SqlText &out) {
    SqlText select;
    select << "SELECT " << columnList << CatalogueSession.SchemaPrefix << tableName;
    out = FirstRowSelect(select, OrderBy(), CatalogueSession.Syntax());
}

void TLinesTable::BuildKeyedSelect(SqlText &out, const QString &key) {
    SqlText cond;
    BuildKeyCondition(cond, key);
    out.clear();
    out << "SELECT " << columnList << CatalogueSession.SchemaPrefix << tableName << " WHERE " << cond.text;
    out.values = cond.values;
    out << OrderBy();
}

void TLinesTable::BuildNavSelect(const QString *orderText, SqlText &out, int keyParts, int mode) {
    static QStringList lineTail, usedTail, itemCols, itemCols2, parentCols;
    // currentOrderText is recognised by its address; a copy of it would be taken apart as a seek
    // key.
    const bool continuation = orderText == &currentOrderText;
    lastKeyText.clear();
    out.clear();
    if (indexNumber != 0 && indexNumber != 1)
        return;
    out << "SELECT " << columnList << CatalogueSession.SchemaPrefix << tableName << " ";
    QString first, second;
    SplitFields2(searchKey, first, second);
    bool where = false;
    auto conj = [&] {
        out << (where ? " AND " : " WHERE ");
        where = true;
    };
    const bool nulls = emptyKeyIsNull != 0;
    const QChar tab = QLatin1Char('\t');
    if (indexNumber == 0) {
        if (!searchKey.isEmpty()) {
            conj();
            AppendCondition(out, QStringLiteral("FACTNO"), first, CompareEqual, nulls);
            out << " AND ";
            AppendCondition(out, QStringLiteral("ASSY_NO"), second, CompareEqual, nulls);
        }
        lastKeyText = first + tab + second;
        if (orderText && keyParts > 2) {
            conj();
            out << " ( ";
            if (continuation) {
                const QStringList cols = Names({"DPAGE", "ITEM_NO", "POS_NO", "POS2", "SN_NO"}, lineTail);
                BuildKeysetConditionP(out, cols, orderText->split(tab), 5, mode);
            } else {
                // A seek names no page, so DPAGE stays out of the condition and an empty field
                // holds its place in lastKeyText.
                QString item, pos, pos2;
                SplitItemText(*orderText, item, pos, pos2);
                if (pos2InItemKey)
                    BuildKeysetConditionP(out, Names({"ITEM_NO", "POS_NO", "POS2"}, itemCols2),
                                          {item, pos, pos2}, 3, mode);
                else
                    BuildKeysetConditionP(out, Names({"ITEM_NO", "POS_NO"}, itemCols), {item, pos}, 2, mode);
                lastKeyText += tab + QString() + tab + item + tab + pos + tab + pos2 + tab + Wanted();
            }
            out << " ) ";
        }
    } else {
        if (!searchKey.isEmpty()) {
            conj();
            AppendCondition(out, QStringLiteral("FACTNOCHIL"), first, CompareEqual, nulls);
            out << " AND ";
            AppendCondition(out, QStringLiteral("PCS_NO"), second, CompareEqual, nulls);
            // An empty Wanted() narrows the range only for typeId 3; otherwise SN_NO_CHIL stays
            // open.
            if (wholeRangeKeyParts == 3 && (typeId == 3 || !Wanted().isEmpty())) {
                out << " AND ";
                AppendCondition(out, QStringLiteral("SN_NO_CHIL"), Wanted(), CompareEqual, nulls);
            }
        }
        if (orderText && (continuation || keyParts > 3)) {
            conj();
            out << " ( ";
            if (continuation)
                BuildKeysetConditionP(
                    out,
                    Names({"SN_NO_CHIL", "FACTNO", "ASSY_NO", "SN_NO", "DPAGE", "ITEM_NO", "POS_NO", "POS2"},
                          usedTail),
                    orderText->split(tab), 8, mode);
            else
                BuildKeysetConditionP(out, Names({"FACTNO", "ASSY_NO", "SN_NO"}, parentCols),
                                      orderText->split(tab), 3, mode);
            out << " ) ";
        }
    }
    out << OrderBy();
}

// Returns 0 on an applicable row and 1 when none is found, the reverse of the moves. Mode 0 tests
// the present row alone, 1 goes forward, 2 goes back, and 3 goes forward but gives up once ITEM_NO
// or POS_NO changes. After a failure the cursor stays where the walk ended.
int TLinesTable::SkipInapplicable(int mode) {
    QString item, pos;
    if (mode == 3) {
        ReadRecord();
        item = ITEM_NO.Text();
        pos = POS_NO.Text();
    }
    for (;;) {
        if (!ReadRecord())
            return 1;
        if (mode == 3 && (ITEM_NO.Text() != item || POS_NO.Text() != pos))
            return 1;
        if (RowApplies())
            return 0;
        if (mode == 0)
            return 1;
        if (!(mode == 2 ? TDbTable::recprev() : TDbTable::recnext()))
            return 1;
    }
}

// Expects the first row of a group. It prefers a row with the wanted SN_NO, else goes back to the
// first row if that is generic; both give 0. With rows "", S1, S2, wanting S2 stops on the third
// and wanting S9 returns to the first. 1 means the group had nothing suitable and the cursor is on
// the next group's first row, 2 that the rows ran out.
int TLinesTable::RecordFilter() {
    QString position;
    QVariant bookmark;
    GetBookmark(&position, &bookmark, nullptr);
    ReadRecord();
    const bool startsGeneric = SN_NO.Text().isEmpty();
    const QString group = GroupKey();
    const QString wanted = Wanted();
    bool exhausted = false;
    for (;;) {
        if (SN_NO.Text() == wanted && !wanted.isEmpty() && (!IsFilterActive() || RowApplies()))
            return 0;
        if (!TDbTable::recnext()) {
            exhausted = true;
            break;
        }
        ReadRecord();
        if (GroupKey() != group)
            break;
    }
    if (startsGeneric) {
        gotorec(&position, &bookmark, nullptr);
        ReadRecord();
        return 0;
    }
    return exhausted ? 2 : 1;
}

// No move is needed between rounds: on 1 RecordFilter already stands on the next group, and
// another recnext would lose that group's first row.
int TLinesTable::ApplyGroupRule() {
    for (;;) {
        const int r = RecordFilter();
        if (r == 0)
            return 1;
        if (r == 2)
            return 0;
    }
}

// Takes rows singly, without regard to groups. Going back over "", S1, S2 with S1 wanted, it stops
// on S1 before it reaches the generic row, so the wanted variant still wins.
int TLinesTable::SkipOtherVariants(bool forward, const QString &column) {
    const QString wanted = Wanted();
    for (;;) {
        if (!ReadRecord())
            return 0;
        const QString sn = column == QLatin1String("SN_NO_CHIL") ? SN_NO_CHIL.Text() : SN_NO.Text();
        if ((sn.isEmpty() || sn == wanted) && (!IsFilterActive() || RowApplies()))
            return 1;
        if (!(forward ? TDbTable::recnext() : TDbTable::recprev()))
            return 0;
    }
}

// Index 0 needs the group rule, since a generic row gives way to a later one with the wanted
// SN_NO. A failure sets endFlag but, unlike in recnext, does not bring back the earlier row.
int TLinesTable::recfirst() {
    if (!TDbTable::recfirst())
        return 0;
    int ok = 1;
    if (VariantMoves() && indexNumber == 0)
        ok = ApplyGroupRule();
    else if (VariantMoves() && indexNumber == 1)
        ok = SkipOtherVariants(true, QStringLiteral("SN_NO_CHIL"));
    else if (IsFilterActive())
        ok = SkipInapplicable(1) == 0;
    endFlag = ok ? 0 : 1;
    return ok;
}

int TLinesTable::reclast() {
    if (!TDbTable::reclast())
        return 0;
    int ok = 1;
    if (VariantMoves())
        ok = SkipOtherVariants(false,
                               indexNumber == 1 ? QStringLiteral("SN_NO_CHIL") : QStringLiteral("SN_NO"));
    else if (IsFilterActive())
        ok = SkipInapplicable(2) == 0;
    endFlag = ok ? 0 : 1;
    return ok;
}

int TLinesTable::recnext() {
    QString position;
    QVariant bookmark;
    GetBookmark(&position, &bookmark, nullptr);
    // The skipping may have gone far before it fails, so the cursor returns to the old row.
    // endFlag is set after gotorec, so the 1 stands whatever that move did to it.
    auto fail = [&] {
        gotorec(&position, &bookmark, nullptr);
        ReadRecord();
        endFlag = 1;
        return 0;
    };
    if (VariantMoves() && indexNumber == 0) {
        ReadRecord();
        // Leaves the present group before choosing: RecordFilter has to start on a group's first
        // row, and the other variants of this position must not show up as further rows.
        const QString group = GroupKey();
        do {
            if (!TDbTable::recnext())
                return fail();
            ReadRecord();
        } while (GroupKey() == group);
        if (!ApplyGroupRule())
            return fail();
    } else {
        if (!TDbTable::recnext())
            return fail();
        int ok = 1;
        if (VariantMoves())
            ok = SkipOtherVariants(true, QStringLiteral("SN_NO_CHIL"));
        else if (IsFilterActive())
            ok = SkipInapplicable(1) == 0;
        if (!ok)
            return fail();
    }
    endFlag = 0;
    return 1;
}

int TLinesTable::recprev() {
    QString position;
    QVariant bookmark;
    GetBookmark(&position, &bookmark, nullptr);
    auto fail = [&] {
        gotorec(&position, &bookmark, nullptr);
        ReadRecord();
        endFlag = 1;
        return 0;
    };
    if (VariantMoves() && indexNumber == 0) {
        ReadRecord();
        // Stepping out backwards lands on the last row of the previous group, where
        // SkipOtherVariants can start; RecordFilter would need the first.
        const QString group = GroupKey();
        do {
            if (!TDbTable::recprev())
                return fail();
            ReadRecord();
        } while (GroupKey() == group);
        if (!SkipOtherVariants(false, QStringLiteral("SN_NO")))
            return fail();
    } else {
        if (!TDbTable::recprev())
            return fail();
        int ok = 1;
        if (VariantMoves())
            ok = SkipOtherVariants(false, QStringLiteral("SN_NO_CHIL"));
        else if (IsFilterActive())
            ok = SkipInapplicable(2) == 0;
        if (!ok)
            return fail();
    }
    endFlag = 0;
    return 1;
}

int TLinesTable::dbseek(const QString &key, int mode, int keyParts, int reserved) {
    if (indexNumber != 0 || !itemGroupFlag) {
        if (!TDbTable::dbseek(key, mode, keyParts, reserved))
            return 0;
        if (indexNumber == 1 && IsFilterActive())
            return SkipInapplicable(3) == 0 ? 1 : 0;
        return 1;
    }
    if (!TDbTable::dbseek(key, mode, keyParts, reserved))
        return 0;
    ReadRecord();
    // Item and position come from the row found, not from the key, so a seek that lands on another
    // item searches that item's rows. Of the key's fields only pos2 is kept, in wantedPos2.
    const QString item = ITEM_NO.Text(), pos = POS_NO.Text();
    QString i2, p2;
    SplitItemText(key, i2, p2, wantedPos2);
    const QString wanted = Wanted();
    const bool strict = strictSerialFlag != 0;
    bool fallback = false;
    // Pass 0 looks for the wanted SN_NO, pass 1 for a generic row. For rows "" and S1 with S2
    // wanted, pass 0 finds nothing but notes the generic row; pass 1 seeks again to get back to
    // the start and takes it. With strictSerialFlag set, fallback stays false and the seek fails.
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1) {
            if (!fallback || !TDbTable::dbseek(key, mode, keyParts, reserved))
                return 0;
            ReadRecord();
        }
        for (;;) {
            if (ITEM_NO.Text() != item || POS_NO.Text() != pos)
                break;
            const QString sn = SN_NO.Text();
            bool ok = !pos2InItemKey || POS2.Text() == wantedPos2;
            // When no SN_NO is wanted, strict mode accepts only generic rows; otherwise a row with
            // another SN_NO will do as well.
            if (ok) {
                if (pass == 1)
                    ok = sn.isEmpty();
                else if (wanted.isEmpty())
                    ok = sn.isEmpty() || !strict;
                else if (sn.isEmpty()) {
                    fallback = fallback || !strict;
                    ok = false;
                } else
                    ok = sn == wanted;
            }
            if (ok && IsFilterActive() && !RowApplies())
                ok = false;
            if (ok) {
                endFlag = 0;
                return 1;
            }
            if (!TDbTable::recnext())
                break;
            ReadRecord();
        }
    }
    return 0;
}

void TLinesTable::SavePosition(TablePosition &out) {
    TDbTable::SavePosition(out);
    out.pos2InItemKey = pos2InItemKey;
    out.wantedPos2 = wantedPos2;
}

// Both fields go back first, because SetSeekValues reads pos2InItemKey should restoring the row
// seek again.
bool TLinesTable::RestorePosition(const TablePosition &in) {
    pos2InItemKey = in.pos2InItemKey;
    wantedPos2 = in.wantedPos2;
    return TDbTable::RestorePosition(in);
}
