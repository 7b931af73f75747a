// Configurable list columns: the column sets kept in the options and the list objects bound to them.
#pragma once

#include <array>

// One column of a configurable list.
struct FieldListEntry {
    int FieldCode = 0;   // 1 to 29; 11 internal number, 13 user-defined field
    int Position = -1;   // -1: not shown
    int Width = 0;       // pixels
    int HeadingText = 0; // string-table number; the user field's index for code 13
    int DescText = 0;    // string-table number
    int UserField = 0;   // user field number or flag
};

constexpr int MaxListColumns = 32;

// The columns of one list kind.
struct ListColumnSet {
    int Count = 0;
    std::array<FieldListEntry, MaxListColumns> Entries{};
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

// A configurable list of one kind, loaded from its column set; a list bound to the global options writes
// its entries back when it is destroyed.
class TFieldList {
public:
    TFieldList(int kind, ListColumnSet *set, bool boundToGlobal);
    ~TFieldList();
    TFieldList(const TFieldList &) = delete;
    TFieldList &operator=(const TFieldList &) = delete;

    int Kind() const { return kind_; }
    const ListColumnSet &Columns() const { return columns_; }
    ListColumnSet &Columns() { return columns_; }

    // Edits the columns of the kind in its dialog; 1 when OK was pressed. Without global field lists
    // (no catalogue open) nothing is shown and 0 comes back.
    static int Edit(QWidget *parent, int kind);

private:
    int kind_;
    ListColumnSet *set_;
    bool global_;
    ListColumnSet columns_;
};

// The six lists of the open catalogue (kinds 0 to 5); null while no catalogue is open.
extern std::array<TFieldList *, FieldListKindCount> FieldLists;
