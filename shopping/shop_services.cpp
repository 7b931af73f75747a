#include "shopping/shop_services.h"

#include "data/catalogue.h"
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

ShopOptions &ShopSettings() {
    static ShopOptions options;
    return options;
}

QString ShoppingListAlias() {
    return ShopSettings().Alias.isEmpty() ? LoadText(45136) : ShopSettings().Alias;
}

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
        if (n == QLatin1String("cost") || n == QLatin1String("cout") || n == QString::fromUtf8("coût"))
            return i;
    }
    return -1;
}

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

bool SharedTablesCatalogue::ManufacturerExists(const QString &code) {
    return TabFact && TabFact->dbseek(code, 0, 99) && TabFact->ReadRecord();
}

QString SharedTablesCatalogue::ManufacturerAlias(const QString &code) {
    return ManufacturerExists(code) ? TabFact->Alias() : QString();
}

int SharedTablesCatalogue::PartNumberWidth() {
    return TabPcs1 ? TabPcs1->partNoSize - 1 : 15;
}

// With a dictionary the parts table holds codes: the texts written are as wide as the dictionary's.
int SharedTablesCatalogue::DescriptionWidth() {
    return TabPcs1 ? LinkDescriptionWidth() : 45;
}

QStringList SharedTablesCatalogue::UserFieldNames() {
    QStringList names;
    if (TabUserFields && CatalogueTableFlags.Has(CatSpecial))
        for (int i = 0; i < TabUserFields->FieldCount(); ++i)
            names << TabUserFields->FieldName(i);
    return names;
}

int SharedTablesCatalogue::UserFieldWidth(int index) {
    if (!TabUserFields || index < 0 || index >= TabUserFields->FieldCount())
        return 0;
    const TTextBinder *c = TabUserFields->Column(TUserFieldTable::FirstFieldColumn + index);
    return c ? std::max(0, c->Size() - 1) : 0;
}

PELMORA_SERVICE_DEFINE(ShopServices)

namespace {

std::shared_ptr<ShopCatalogue> &CatalogueSlot() {
    static std::shared_ptr<ShopCatalogue> catalogue;
    return catalogue;
}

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

ShopCatalogue &ShopCatalogueNow() {
    std::shared_ptr<ShopCatalogue> &c = CatalogueSlot();
    if (!c)
        c = std::make_shared<SharedTablesCatalogue>();
    return *c;
}

void SetShopCatalogue(std::shared_ptr<ShopCatalogue> catalogue) {
    CatalogueSlot() = std::move(catalogue);
}
