/*
 * Stands between the dialogs and the rest of the program as a set of free functions. The getters
 * and setters fetch their service at each call and pass the question or the value on; no state is
 * kept here, and the row height is the one answer altered on the way. SharedTableNamed stands
 * apart from them: it asks no service but turns a name into the data layer's global pointer as it
 * is at that moment.
 */
#include "dialogs/dialog_services.h"

#include "data/lookups.h"
#include "data/tables/assy_draw_table.h"
#include "data/tables/assy_part_table.h"
#include "data/tables/assy_table.h"
#include "data/tables/dict_table.h"
#include "data/tables/manuf_table.h"
#include "data/tables/part_set_table.h"
#include "data/tables/part_table.h"
#include "data/tables/product_table.h"
#include "data/tables/serial_search_table.h"
#include "data/tables/serv_link_table.h"
#include "data/tables/user_field_table.h"

#include <QByteArrayView>

PELMORA_SERVICE_DEFINE(DialogTables)
PELMORA_SERVICE_DEFINE(DialogProgram)
PELMORA_SERVICE_DEFINE(SearchView)

TDbTable *SharedTableNamed(const char *name) {
    // The view makes the tests below compare characters; comparing the pointers would miss an
    // equal name stored elsewhere. Case counts.
    const QByteArrayView n(name);
    if (n == "TabPcs1")
        return TabPcs1;
    if (n == "TabSse1")
        return TabSse1;
    if (n == "TabFact")
        return TabFact;
    if (n == "TabDict1")
        return TabDict1;
    if (n == "TabUserFields")
        return TabUserFields;
    if (n == "TabSearchSn1")
        return TabSearchSn1;
    if (n == "TabPcsSse2")
        return TabPcsSse2;
    // The search's own objects.
    if (n == "TabPcs2")
        return TabPcs2;
    if (n == "TabSse2")
        return TabSse2;
    if (n == "TabProduct2")
        return TabProduct2;
    if (n == "TabDict2")
        return TabDict2;
    if (n == "TabSets2")
        return TabSets2;
    if (n == "TabPcsSse1")
        return TabPcsSse1;
    if (n == "TabProduct1")
        return TabProduct1;
    if (n == "TabSseDraw")
        return TabSseDraw;
    if (n == "TabServLink")
        return TabServLink;
    // A known name gives null too while its global pointer is null, so a caller has to test the
    // result either way.
    return nullptr;
}

// The untyped lookup under the header's template, whose dynamic_cast turns a table of another
// class into null.
TDbTable *DialogTable(const char *name) {
    return Service<DialogTables>::Get().Table(name);
}

QString CurrentManufacturer() {
    return Service<DialogProgram>::Get().CurrentManufacturer();
}

void SetCurrentManufacturer(const QString &code) {
    Service<DialogProgram>::Get().SetCurrentManufacturer(code);
}

bool ShowInternalNumbers() {
    return Service<DialogProgram>::Get().ShowInternal();
}

int TextLanguage() {
    return Service<DialogProgram>::Get().TextLanguage();
}

int ListRowHeight() {
    const int v = Service<DialogProgram>::Get().RowHeight();
    // Zero or less counts as not set: 0 gives 17, while 20 stays 20.
    return v > 0 ? v : 17;
}

bool ListLargeFonts() {
    return Service<DialogProgram>::Get().LargeFonts();
}

QString InternalAliasText() {
    return Service<DialogProgram>::Get().InternalAlias();
}

int ViewMode() {
    return Service<DialogProgram>::Get().DrawingViewMode();
}

QString DatabasesRoot() {
    return Service<DialogProgram>::Get().DatabasesRoot();
}

QString DataFolder() {
    return Service<DialogProgram>::Get().DataFolder();
}

void ReopenCatalogue(const QString &folder) {
    Service<DialogProgram>::Get().ReopenCatalogue(folder);
}

QString ViewerItemKey() {
    return Service<SearchView>::Get().ItemKey();
}

QString ViewerTopLevelKey() {
    return Service<SearchView>::Get().TopLevelKey();
}

void SetViewerItemKey(const QString &key) {
    Service<SearchView>::Get().SetItemKey(key);
}

void EndWhereUsedBrowsing() {
    Service<SearchView>::Get().EndWhereUsedBrowsing();
}
