/*
 * Leaves saving and restoring to the table itself, whose handle is asked again at the end.
 */
#include "data/table_position.h"

#include "data/db_table.h"

TablePositionGuard::TablePositionGuard(TDbTable *table) : table_(table) {
    if (table)
        table->SavePosition(saved_);
}

TablePositionGuard::~TablePositionGuard() {
    if (TDbTable *t = table_.Get())
        t->RestorePosition(saved_);
}
