// A read of the open catalogue whose best plan on a server is the same for every value.
#pragma once

#include "data/catalogue_rows.h"

// A SELECT read whole on the layer's own connection, as the first batch of ForEachCatalogueBatch is. On a
// server its kept statement runs the plan made for every value from the first run, where a plan made for
// the values alone may take a busy key for a rare one (a read along an index in its order then hashes a
// whole table and sorts). Only for a read whose best plan does not depend on its values. False with error
// set when it fails.
bool ReadWithOnePlan(const CatalogueRun &run, StoredRows &out, QString *error = nullptr);
