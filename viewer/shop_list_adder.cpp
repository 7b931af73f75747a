#include "viewer/shop_list_adder.h"

#include "data/tables/shop_list_table.h"
#include "viewer/view_requests.h"

namespace {

bool WithWorkPosition(const ShopLineStore &list, const AddPartSettings &s) {
    return s.WorkPosition && list.Variant() >= 1;
}

} // namespace

int AddPartToShoppingList(ShopLineStore &list, const AddPartSettings &s, bool withSkip, const QString &key,
                          double quantity, const QString &item, const QString &position) {
    const QString partKey = AssemblyKeyOf(key);
    const double proposed = s.ProposeGiven ? quantity : 1.0;
    ShopLine line;
    if (list.Find(partKey, line)) {
        if (s.AskQuantity && s.ask) {
            QString workPosition = WithWorkPosition(list, s) ? line.WoPos : QString();
            const double answer = s.ask(withSkip, partKey, line.Qty, proposed, workPosition);
            if (answer == QuantityCancelled)
                return 1;
            if (answer == QuantitySkipped)
                return 0;
            line.Qty = answer;
            if (!workPosition.isEmpty() && WithWorkPosition(list, s))
                line.WoPos = workPosition;
        }
        if (AssemblyKeyOf(line.FAssy + QLatin1Char('\t') + line.AssyNo) != s.CurrentAssemblyKey) {
            line.FAssy = s.CurrentAssemblyKey.section(QLatin1Char('\t'), 0, 0);
            line.AssyNo = s.CurrentAssemblyKey.section(QLatin1Char('\t'), 1, 1);
            line.ItemNo = item;
            line.PosNo = position;
            line.Sugg += quantity;
            line.NbAcc += 1;
        } else if (!s.WholeItemSelected && (item != line.ItemNo || position != line.PosNo)) {
            line.Sugg += quantity;
        }
        list.Update(line);
        return 0;
    }

    QString workPosition;
    double order = proposed;
    if (s.AskQuantity && s.ask) {
        const double answer = s.ask(withSkip, partKey, 0, proposed, workPosition);
        if (answer == QuantityCancelled)
            return 1;
        if (answer == QuantitySkipped)
            return 0;
        order = answer;
    }
    line = {};
    line.FactNo = partKey.section(QLatin1Char('\t'), 0, 0);
    line.PartNo = partKey.section(QLatin1Char('\t'), 1, 1);
    if (list.Variant() >= 6 && s.partTexts)
        s.partTexts(partKey, line.Descr, line.Spec);
    line.FAssy = s.CurrentAssemblyKey.section(QLatin1Char('\t'), 0, 0);
    line.AssyNo = s.CurrentAssemblyKey.section(QLatin1Char('\t'), 1, 1);
    line.ItemNo = item;
    line.PosNo = position;
    line.Qty = order;
    line.Sugg = quantity;
    line.NbAcc = 1;
    if (!workPosition.isEmpty() && WithWorkPosition(list, s))
        line.WoPos = workPosition;
    if (list.Variant() >= 2 && s.HasInterno && s.ChosenInternalNo && *s.ChosenInternalNo > 0) {
        line.MorInt = QString::asprintf("%2d", *s.ChosenInternalNo);
        *s.ChosenInternalNo = 0;
    }
    list.Append(line);
    return 0;
}

int SharedShopLines::Variant() const {
    return TabShopList ? TabShopList->SchemaVariant() : 0;
}

bool SharedShopLines::Find(const QString &key, ShopLine &line) {
    TShopListTable *t = TabShopList;
    if (!t || !FindShopListItem(key, byNumber_))
        return false;
    line.FactNo = t->FACTNO.Text();
    line.PartNo = t->PCS_NO.Text();
    line.FAssy = t->FASSY.Text();
    line.AssyNo = t->ASSY_NO.Text();
    line.ItemNo = t->ITEM_NO.Text();
    line.PosNo = t->POS_NO.Text();
    line.Qty = t->QTY.value;
    line.UPrice = t->UPRICE.value;
    line.Sugg = t->SUGG.value;
    line.NbAcc = t->NBACC.value;
    if (t->SchemaVariant() >= 1) {
        line.Deliv = t->DELIV.value;
        line.WoPos = t->WOPOS.Text();
    }
    if (t->SchemaVariant() >= 2)
        line.MorInt = t->MORINT.Text();
    if (t->SchemaVariant() >= 6) {
        line.Descr = t->DESCR.Text();
        line.Spec = t->SPEC.Text();
    }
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

void SharedShopLines::Update(const ShopLine &line) {
    if (!TabShopList)
        return;
    Store(*TabShopList, line);
    TabShopList->put_recupdate();
}

void SharedShopLines::Append(const ShopLine &line) {
    if (!TabShopList)
        return;
    TabShopList->ClearRecord();
    Store(*TabShopList, line);
    TabShopList->put_recappend();
}
