// Adding one part to the open shopping list from the viewer: the quantity question, merging into
// a line that holds the part already, or a new line.
#pragma once

#include <QString>

#include <functional>

// The list columns the viewer reads and writes.
struct ShopLine {
    QString FactNo, PartNo, FAssy, AssyNo, ItemNo, PosNo;
    double Qty = 0, UPrice = 0, Sugg = 0, NbAcc = 0, Deliv = 0;
    QString WoPos, MorInt, Descr, Spec;
};

// The open list's lines; SharedShopLines is the one over the shared list table.
class ShopLineStore {
public:
    virtual ~ShopLineStore() = default;
    // How many later column groups the list has: WOPOS and DELIV need 1, MORINT 2, DESCR/SPEC 6.
    virtual int Variant() const = 0;
    // The line holding the part of `key` (manufacturer code, tab, number), as stored now.
    virtual bool Find(const QString &key, ShopLine &line) = 0;
    // Writes the line of `key` as `change` makes it of the line stored at that moment (`exists` false when
    // there is none: it then fills a new line), so that another program's change of the line in between is
    // kept. `change` may run more than once (the write tried again). False when nothing was stored (the
    // user was told).
    virtual bool Write(const QString &key,
                       const std::function<void(ShopLine &line, bool exists)> &change) = 0;
};

// Quantity box answers besides a quantity.
constexpr double QuantityCancelled = -1;
constexpr double QuantitySkipped = -2;

struct AddPartSettings {
    QString CurrentAssemblyKey;
    bool WholeItemSelected = false;
    bool AskQuantity = false;  // QR
    bool ProposeGiven = false; // QYD
    bool WorkPosition = false; // EWP
    bool HasInterno = false;   // the catalogue has INTERNO
    int ChosenInternalNo = 0;  // the internal number chosen for this add, 0 none
    // The quantity box: the quantity, QuantityCancelled or QuantitySkipped; workPosition in/out.
    std::function<double(bool withSkip, const QString &key, double current, double proposed,
                         QString &workPosition)>
        ask;
    // The part's description and SPEC for a new line; false when the part is unknown.
    std::function<bool(const QString &key, QString &descr, QString &spec)> partTexts;
};

// 1 when the user cancelled or the part could not be stored (the caller stops adding), 0 when added,
// merged or skipped.
int AddPartToShoppingList(ShopLineStore &list, const AddPartSettings &settings, bool withSkip,
                          const QString &key, double quantity, const QString &item, const QString &position);

// The lines of TabShopList (matching by number alone with `byNumber`).
class SharedShopLines : public ShopLineStore {
public:
    explicit SharedShopLines(bool byNumber) : byNumber_(byNumber) {}
    int Variant() const override;
    bool Find(const QString &key, ShopLine &line) override;
    bool Write(const QString &key, const std::function<void(ShopLine &line, bool exists)> &change) override;

private:
    bool byNumber_;
};
