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
#include "util/load_text.h"

#include <QByteArrayView>

namespace {
struct Fallback {
    QString manufacturer, dataFolder;
};
Fallback &Local() {
    static Fallback f;
    return f;
}
} // namespace

PELMORA_SERVICE_DEFINE(SearchView)

SearchServices &DialogServices() {
    static SearchServices s;
    return s;
}

TDbTable *DialogTable(const char *name) {
    if (DialogServices().table)
        return DialogServices().table(name);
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
    return nullptr;
}

QString CurrentManufacturer() {
    const auto &h = DialogServices().currentManufacturer;
    return h ? h() : Local().manufacturer;
}

void SetCurrentManufacturer(const QString &code) {
    if (DialogServices().setCurrentManufacturer)
        DialogServices().setCurrentManufacturer(code);
    else
        Local().manufacturer = code;
}

bool ShowInternalNumbers() {
    const auto &h = DialogServices().showInternal;
    return h ? h() : true;
}

int TextLanguage() {
    const auto &h = DialogServices().textLanguage;
    return h ? h() : 0;
}

int ListRowHeight() {
    const auto &h = DialogServices().rowHeight;
    const int v = h ? h() : 17;
    return v > 0 ? v : 17;
}

bool ListLargeFonts() {
    const auto &h = DialogServices().largeFonts;
    return h ? h() : false;
}

QString InternalAliasText() {
    const auto &h = DialogServices().internalAlias;
    return h ? h() : LoadText(45056);
}

int ViewMode() {
    const auto &h = DialogServices().drawingViewMode;
    return h ? h() : 0;
}

QString DatabasesRoot() {
    const auto &h = DialogServices().databasesRoot;
    return h ? h() : QString();
}

QString DataFolder() {
    const auto &h = DialogServices().dataFolder;
    return h ? h() : Local().dataFolder;
}

void ReopenCatalogue(const QString &folder) {
    if (DialogServices().reopenCatalogue)
        DialogServices().reopenCatalogue(folder);
    else
        Local().dataFolder = folder;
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
