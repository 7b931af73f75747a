/*
 * Adds one part to a shopping list in two phases: the line is read and the quantity question put,
 * then a callback given to Write applies the answer to the line as it stands at that moment.
 * SharedShopLines does this on TabShopList, whose current record is shared state: FindShopListItem
 * positions it, and Read and Store copy between it and a ShopLine. Columns of a group the list
 * lacks are skipped in both directions by the variant number.
 */
#include "viewer/shop_list_adder.h"

#include "data/tables/shop_list_table.h"
#include "shopping/list_commands.h"
#include "viewer/view_requests.h"

namespace {

bool WithWorkPosition(const ShopLineStore &list, const AddPartSettings &s) {
    return s.WorkPosition && list.Variant() >= 1;
}

} // namespace

int AddPartToShoppingList(ShopLineStore &list, const AddPartSettings &s, bool withSkip, const QString &key,
                          double quantity, const QString &item, const QString &position) {
    const QString partKey = AssemblyKeyOf(key);
    // Without ProposeGiven the box offers 1. The same value becomes the Qty of a new line when no
    // question is put.
    const double proposed = s.ProposeGiven ? quantity : 1.0;
    // The user answers on the line as it is read now; the answers are applied to the line as it is stored
    // when it is written, which another program may have changed meanwhile.
    ShopLine shown;
    const bool found = list.Find(partKey, shown);
    const bool asked = s.AskQuantity && s.ask;
    double answer = 0;
    QString workPosition = found && WithWorkPosition(list, s) ? shown.WoPos : QString();
    if (asked) {
        answer = s.ask(withSkip, partKey, found ? shown.Qty : 0, proposed, workPosition);
        // Both special answers leave before Write, so nothing is stored; 1 makes the caller stop
        // adding, while a skip returns 0 and lets it go on.
        if (answer == QuantityCancelled)
            return 1;
        if (answer == QuantitySkipped)
            return 0;
    }
    // What the answer adds to the quantity shown with it.
    const double added = asked ? answer - (found ? shown.Qty : 0.0) : 0.0;
    QString descr, spec;
    // Looked up before the write although only a new line uses the texts, because whether the line
    // exists is settled only inside the callback. Store writes DESCR and SPEC from variant 6 on,
    // so older lists skip the lookup.
    const bool texts = list.Variant() >= 6 && s.partTexts && s.partTexts(partKey, descr, spec);
    const int chosenInterno = s.ChosenInternalNo;
    const bool stored = list.Write(partKey, [&](ShopLine &line, bool exists) {
        // An existing line keeps its Qty when no question was put; only the suggested quantity,
        // the count and the assembly reference can change then.
        if (exists) {
            if (asked) {
                // Adding the difference keeps another program's change: 5 shown and 8 answered
                // gives 3, so a line that meanwhile stands at 6 becomes 9.
                line.Qty += added;
                if (!workPosition.isEmpty() && WithWorkPosition(list, s))
                    line.WoPos = workPosition;
            }
            // The line remembers one assembly, the last one added from, so adding from A, then B,
            // then A again brings NbAcc to 3.
            if (AssemblyKeyOf(line.FAssy + QLatin1Char('\t') + line.AssyNo) != s.CurrentAssemblyKey) {
                line.FAssy = s.CurrentAssemblyKey.section(QLatin1Char('\t'), 0, 0);
                line.AssyNo = s.CurrentAssemblyKey.section(QLatin1Char('\t'), 1, 1);
                line.ItemNo = item;
                line.PosNo = position;
                line.Sugg += quantity;
                line.NbAcc += 1;
            } else if (!s.WholeItemSelected && (item != line.ItemNo || position != line.PosNo)) {
                // Same assembly but another item or position: the need adds up, while repeating
                // the stored item leaves Sugg alone. ItemNo and PosNo keep their first values.
                line.Sugg += quantity;
            }
            return;
        }
        // The callback may run again, so each run starts from a blank line and leaves the captured
        // values unchanged. For Qty below, a line shown with 5 and since removed gets 3 for an
        // answer of 8, but 4 for an answer of 4, where the difference is negative.
        line = {};
        line.FactNo = partKey.section(QLatin1Char('\t'), 0, 0);
        line.PartNo = partKey.section(QLatin1Char('\t'), 1, 1);
        if (texts) {
            line.Descr = descr;
            line.Spec = spec;
        }
        line.FAssy = s.CurrentAssemblyKey.section(QLatin1Char('\t'), 0, 0);
        line.AssyNo = s.CurrentAssemblyKey.section(QLatin1Char('\t'), 1, 1);
        line.ItemNo = item;
        line.PosNo = position;
        // A line another program removed since the question keeps what the answer added to it.
        line.Qty = !asked ? proposed : found && added > 0 ? added : answer;
        line.Sugg = quantity;
        line.NbAcc = 1;
        if (!workPosition.isEmpty() && WithWorkPosition(list, s))
            line.WoPos = workPosition;
        // The number is padded to two characters: 7 is stored as a blank and 7, 12 as it is.
        if (list.Variant() >= 2 && s.HasInterno && chosenInterno > 0)
            line.MorInt = QString::asprintf("%2d", chosenInterno);
    });
    return stored ? 0 : 1;
}

int SharedShopLines::Variant() const {
    // With no list table the answer 0 turns all optional columns off.
    return TabShopList ? TabShopList->SchemaVariant() : 0;
}

namespace {

// The current line of the list table.
void Read(const TShopListTable &t, ShopLine &line) {
    line.FactNo = t.FACTNO.Text();
    line.PartNo = t.PCS_NO.Text();
    line.FAssy = t.FASSY.Text();
    line.AssyNo = t.ASSY_NO.Text();
    line.ItemNo = t.ITEM_NO.Text();
    line.PosNo = t.POS_NO.Text();
    line.Qty = t.QTY.value;
    line.UPrice = t.UPRICE.value;
    line.Sugg = t.SUGG.value;
    line.NbAcc = t.NBACC.value;
    // Fields of a group the table lacks keep what the caller's ShopLine held, which is the default
    // for a fresh one.
    if (t.SchemaVariant() >= 1) {
        line.Deliv = t.DELIV.value;
        line.WoPos = t.WOPOS.Text();
    }
    if (t.SchemaVariant() >= 2)
        line.MorInt = t.MORINT.Text();
    if (t.SchemaVariant() >= 6) {
        line.Descr = t.DESCR.Text();
        line.Spec = t.SPEC.Text();
    }
}

} // namespace

bool SharedShopLines::Find(const QString &key, ShopLine &line) {
    TShopListTable *t = TabShopList;
    if (!t || !FindShopListItem(key, byNumber_))
        return false;
    Read(*t, line);
    return true;
}

namespace {

void Store(TShopListTable &t, const ShopLine &line) {
    t.FACTNO.SetText(line.FactNo);
    t.PCS_NO.SetText(line.PartNo);
    t.FASSY.SetText(line.FAssy);
    t.ASSY_NO.SetText(line.AssyNo);
    t.ITEM_NO.SetText(line.ItemNo);
    t.POS_NO.SetText(line.PosNo);
    t.QTY.value = line.Qty;
    t.UPRICE.value = line.UPrice;
    t.SUGG.value = line.Sugg;
    t.NBACC.value = line.NbAcc;
    if (t.SchemaVariant() >= 1) {
        t.DELIV.value = line.Deliv;
        t.WOPOS.SetText(line.WoPos);
    }
    if (t.SchemaVariant() >= 2)
        t.MORINT.SetText(line.MorInt);
    if (t.SchemaVariant() >= 6) {
        t.DESCR.SetText(line.Descr);
        t.SPEC.SetText(line.Spec);
    }
}

} // namespace

bool SharedShopLines::Write(const QString &key,
                            const std::function<void(ShopLine &line, bool exists)> &change) {
    // The key is copied because replace works in place, and its tab becomes a blank for the
    // message.
    const QString what =
        QStringLiteral("The part %1").arg(QString(key).replace(QLatin1Char('\t'), QLatin1Char(' ')));
    return ChangeShoppingList(what, [&](TShopListTable &t) {
        ShopLine line;
        // The search belongs inside this callback: it also positions the table on the record that
        // put_recupdate rewrites.
        const bool exists = FindShopListItem(key, byNumber_) == 1;
        if (exists)
            Read(t, line);
        change(line, exists);
        // A new record must not inherit columns from the record the table last held, as Store sets
        // only those in ShopLine. Clearing after Store would wipe the new values.
        if (!exists)
            t.ClearRecord();
        Store(t, line);
        return (exists ? t.put_recupdate() : t.put_recappend()) == 1;
    });
}
