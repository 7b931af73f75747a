#include "print/field_list.h"

std::array<TFieldList *, FieldListKindCount> FieldLists{};

TFieldList::TFieldList(int kind, ListColumnSet *set, bool boundToGlobal)
    : kind_(kind), set_(set), global_(boundToGlobal) {
    if (set_)
        columns_ = *set_;
    if (columns_.Count < 0 || columns_.Count > MaxListColumns)
        columns_.Count = columns_.Count < 0 ? 0 : MaxListColumns;
}

TFieldList::~TFieldList() {
    if (global_ && set_)
        *set_ = columns_;
}

int TFieldList::Edit(QWidget *, int kind) {
    if (kind < 0 || kind >= FieldListKindCount || !FieldLists[kind])
        return 0;
    // The column dialog belongs to the printing subsystem; until it exists nothing is changed.
    return 0;
}
