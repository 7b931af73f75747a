// Configurable list columns: the column sets kept in the options and the list objects bound to them.
#pragma once

#include <QString>

#include <array>

// One column of a configurable list.
struct FieldListEntry {
    int FieldCode = 0;   // 1 to 29; 11 internal number, 13 user-defined field, 22 further language
    int Position = -1;   // shown entries ascend by it; -1: not shown
    int Width = 0;       // in the unit of the list that uses it
    int HeadingText = 0; // string number; code 13 the user field's index, code 22 1600 + language number
    int DescText = 0;    // string number of the longer description; codes 13 and 22 as HeadingText
    int UserField = 0;   // code 13: the field's column (index + 2); code 22: the language's index

    // The column heading and the description dialog 323 lists.
    QString GetHeading() const;
    QString GetDescription() const;
    bool operator==(const FieldListEntry &) const = default;
};

constexpr int MaxListColumns = 32;

// The columns of one list kind. Count -1 marks a block never filled.
struct ListColumnSet {
    int Count = 0;
    std::array<FieldListEntry, MaxListColumns> Entries{};
    bool operator==(const ListColumnSet &) const = default;
};

// List kinds.
enum FieldListKind {
    FieldListPartsList = 0,
    FieldListShoppingList = 1,
    FieldListHeaderFile = 2,
    FieldListDetailFile = 3,
    FieldListViewerTitle = 4,
    FieldListSixth = 5,
    FieldListKindCount = 6
};

class QWidget;

// A configurable list of one kind, loaded from its column set and completed with the open catalogue's
// user-defined fields and further languages; a list bound to the global options writes its entries back
// when it is destroyed.
class TFieldList {
public:
    TFieldList(int kind, ListColumnSet *set, bool boundToGlobal);
    ~TFieldList();
    TFieldList(const TFieldList &) = delete;
    TFieldList &operator=(const TFieldList &) = delete;

    int Kind() const { return kind_; }
    int Count() const { return columns_.Count; }
    int VisibleCount() const { return visibleCount_; }
    const FieldListEntry &Entry(int i) const { return columns_.Entries[size_t(i)]; }
    FieldListEntry &Entry(int i) { return columns_.Entries[size_t(i)]; }
    const ListColumnSet &Columns() const { return columns_; }
    ListColumnSet &Columns() { return columns_; }
    ListColumnSet *Block() const { return set_; }

    // Copies the block, drops entries the catalogue cannot show, completes and sorts; 0 when the block is
    // unfinished (count -1, a damaged count, or an end mark before its count), which leaves the list as
    // copied so far and unsorted.
    int Load();
    // Copies the entries into the block; kinds 0 to 4 also set the block's count.
    void Store();
    // Shown entries first, by ascending Position (equal positions keep their order); counts VisibleCount.
    void Sort();
    // 0 when the list is full.
    int Append(int code, int column, int width, int heading, int description, int link);
    // The first entry whose description is `text`; null when none.
    FieldListEntry *FindByDescription(const QString &text);

    // Lets the user rearrange the list of the kind in dialog 323: the global list, or a temporary one on
    // `set` when it is not the global list's block. 1 when OK was pressed; without global field lists
    // (no catalogue open) nothing is shown and 0 comes back.
    static int Edit(QWidget *parent, int kind);
    static int Edit(QWidget *parent, int kind, ListColumnSet *set);

private:
    int kind_;
    ListColumnSet *set_;
    bool global_;
    ListColumnSet columns_;
    int visibleCount_ = 0;
};

// The six lists of the open catalogue (kinds 0 to 5); null while no catalogue is open.
extern std::array<TFieldList *, FieldListKindCount> FieldLists;

// Opening the catalogue creates the six lists on the options' column sets; closing deletes them, which
// stores them back.
void OpenFieldLists(std::array<ListColumnSet, FieldListKindCount> &sets);
void CloseFieldLists();

// Registry storage of the column set of kinds 0 to 4 ("TCF\FPLIVM", "TCF\FRD", "TCF\FHAF", "TCF\FDAF",
// "TCF\FTIVM"; empty for the sixth kind). A stored count outside -1..32 is damage: the set reads empty.
QString FieldListSection(int kind);
void LoadFieldListBlock(ListColumnSet &set, int kind);
void StoreFieldListBlock(const ListColumnSet &set, int kind);

// The title dialog 323 shows for the kind.
QString FieldListTitle(int kind);

// The text shown for the internal number (code 11); default the text of string 45056.
void SetFieldListInternalAlias(const QString &alias);
QString FieldListInternalAlias();
