// What the parts-list pane reads of the catalogue and of the open shopping list. The pane takes
// the catalogue's own source by default; tests hand it one of their own.
#pragma once

#include "data/part_list.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

// A member of a set as the pane shows it below the set's line.
struct PartListMember {
    TPartListRow Row;            // filled by TPartListRow::FillFromSetMember
    bool IsSet = false;          // the member is itself a set with members
    QString SetFactNo;           // the member's manufacturer code in the set table
    bool HasRecommended = false; // the member's part has recommended parts (ISSET "R" or "B")
};

// A row of RECOMPARTS with the recommended part it names.
struct PartListRecommended {
    QString SeqNo, Qty, FactNo, PartNo;
    bool PartFound = false;
    QString Description, Spec;
};

// An internal number of a part (INTERNO): its type code and number.
struct PartListInterno {
    QString TypeCode, Number;
};

class PartListSource {
public:
    virtual ~PartListSource() = default;

    // Catalogue variants and optional tables.
    virtual int SerialVariant() = 0; // 0, or 5 / 6: the serial-number search table's column count
    virtual bool Multilingual() = 0; // a DICT table
    virtual bool HasInternoTable() = 0;
    virtual bool RecommendedOpen() = 0;
    virtual bool SetRemarkColumns() = 0; // the set table carries its remark codes
    virtual int DataLanguage() = 0;      // 0 the first

    // The lines of assembly `itemKey` (manufacturer tab number tab serial), in order, each handed
    // through `row`; false from `each` stops.
    virtual void ForEachLine(const QString &itemKey,
                             const std::function<bool(const TPartListRow &)> &each) = 0;
    // The members of set `setKey` (manufacturer tab number), their keys below `parentKey`.
    virtual std::vector<PartListMember> SetMembers(const QString &parentKey, const QString &setKey) = 0;
    virtual std::vector<PartListRecommended> Recommended(const QString &factNo, const QString &partNo) = 0;

    // Cell lookups.
    virtual bool ShoppingListOpen() = 0;
    virtual bool InShoppingList(const QString &factNo, const QString &partNo) = 0;
    virtual bool HasInterno(const QString &factNo, const QString &partNo) = 0;
    virtual bool HasXref(const QString &factNo, const QString &partNo) = 0;
    virtual bool HasNote(const QString &factNo, const QString &partNo) = 0;
    virtual QString SpecialField(const QString &factNo, const QString &partNo, int column) = 0;
    virtual QString DictText(const QString &code, int language) = 0;
    virtual QString FormatPartNo(const QString &partNo, const QString &factNo) = 0;

    // Interaction.
    // Deletes the part's line from the open shopping list; false when it is not there.
    virtual bool DeleteFromShoppingList(const QString &factNo, const QString &partNo) = 0;
    // Text of a global remark code of a manufacturer / a local remark code of an assembly in
    // `language` (the first language's text when empty); empty when the code is unknown.
    virtual QString GlobalRemarkText(const QString &factNo, const QString &code, int language) = 0;
    virtual QString LocalRemarkText(const QString &assemblyKey, const QString &code, int language) = 0;
    virtual int LocalRemarkKeyLength() = 0; // 2 or 5
    virtual std::vector<PartListInterno> InternalNumbers(const QString &factNo, const QString &partNo) = 0;
    // Resolves a row key of assembly `itemKey` to its part key (manufacturer tab number tab
    // serial): 0 not resolved, 1 one place of use, 2 a member of sets or used in several places.
    virtual int ResolveRowPart(const QString &itemKey, const QString &rowKey, QString &partKey) = 0;
    virtual bool PartHasText(const QString &partKey) = 0;
};

// The catalogue's source: the shared table objects and the parts-list query.
std::unique_ptr<PartListSource> MakeCataloguePartListSource();
