// The restriction key of a part, assembly or top-level table object: rows pass only when the
// where-used walk finds them under that item. The table layer keeps it to itself and offers no
// setter; the search sets and empties it through this.
#pragma once

#include "data/db_table.h"

struct RestrictionAccess : TDbTable {
    static QString &Key(TDbTable &t) { return t.*(&RestrictionAccess::whereUsedTarget); }
    // The walk compares manufacturer, number and serial variant: a key of two fields gets an empty
    // variant.
    static void Set(TDbTable &t, const QString &key) {
        Key(t) = key.isEmpty() || key.count(QLatin1Char('\t')) >= 2 ? key : key + QLatin1Char('\t');
    }
};
