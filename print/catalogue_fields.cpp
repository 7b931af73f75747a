#include "print/catalogue_fields.h"

#include "data/catalogue.h"
#include "data/field_binder.h"
#include "data/lookups.h"
#include "data/tables/user_field_table.h"

namespace {
std::optional<CatalogueFields> &Override() {
    static std::optional<CatalogueFields> fields;
    return fields;
}
} // namespace

void SetCatalogueFieldsOverride(std::optional<CatalogueFields> fields) {
    Override() = std::move(fields);
}

CatalogueFields CurrentCatalogueFields() {
    if (Override())
        return *Override();
    CatalogueFields f;
    // Both are needed: the flag says the catalogue has the table, and the pointer is dereferenced
    // below. Without them the names stay empty and both indexes stay -1.
    f.HasUserFields = CatalogueTableFlags.Has(CatSpecial) && TabUserFields;
    if (f.HasUserFields) {
        for (int i = 0; i < TabUserFields->FieldCount(); ++i)
            f.UserFieldNames << TabUserFields->FieldName(i);
        if (UserColumnRoles.price.present)
            f.PriceField = UserColumnRoles.price.index;
        if (UserColumnRoles.cost.present)
            f.CostField = UserColumnRoles.cost.index;
    }
    f.HasDictionary = CatalogueTableFlags.Has(CatDict);
    f.LanguageNumbers = DataLanguages();
    return f;
}
