// The report the report benchmarks time: Parts Selection with the specification containing "5" and the
// part number from "45" on (its first two characters), the manufacturer, part number and specification
// shown; and one raw query for the same rows.
#pragma once

#include "dialogs/part_criteria.h"

namespace bench {

inline PartCriteria ReportCriteria() {
    PartCriteria c;
    for (auto &r : c.partRows)
        r.include = false;
    c.partRows[PropManuf].include = true;
    c.partRows[PropPartNo] = {QStringLiteral("45"), OpGreaterOrEqual, true};
    c.partRows[PropSpecification] = {QStringLiteral("5"), OpContains, true};
    c.UpdateFlags();
    return c;
}

// The report's rows with the texts it shows: the specification in words (the dictionary's text of the
// code, the code itself when it has none). %1: the tables' schema prefix; %2: the back end's name of the
// position of a text in another.
inline constexpr const char *kReportRowsInWords =
    "SELECT p.FACTNO, p.PCS_NO, COALESCE(NULLIF((SELECT d.DESC0 FROM %1DICT d WHERE d.CODE = p.SPEC), ''), "
    "p.SPEC) FROM %1PCS p WHERE %2(lower(p.SPEC), '5') > 0 AND lower(substr(p.PCS_NO, 1, 2)) >= '45' "
    "ORDER BY p.FACTNO, p.PCS_NO";

} // namespace bench
