// What one printed parts-list line says, column by column: a line of the assembly page, a set member
// under the line that names the set, and a recommended part.
#pragma once

#include "print/parts_list_data.h"

#include <QString>

#include <utility>
#include <vector>

struct PrintLayoutData;

struct LineTexts {
    QString reference, manufacturer, partNumber, remarks, quantity, internalNumber, description,
        specification, userType, manufacturerType;
    bool shopMark = false;
    std::vector<std::pair<int, QString>> userFields; // slot and text
};

// "       -       ": a part number that is not shown.
QString HiddenPartText();
// The date form of a "Modified" value written year-month-day ("2003-07-15" gives "15JL03"); a value not
// in that form is returned unchanged.
QString ModifiedDateText(const QString &value);

LineTexts FormatTopLine(const PartsListData &data, const PrintLayoutData &layout, const PrintLink &link);
// A member row at depth (from 1) under the naming line; partFound: its part is in the catalogue.
LineTexts FormatMemberLine(const PartsListData &data, const PrintLayoutData &layout, const PrintLink &naming,
                           const PrintSetRow &member, int depth);
LineTexts FormatRecommendedLine(const PartsListData &data, const PrintLayoutData &layout,
                                const PrintRecommended &row, int depth);
