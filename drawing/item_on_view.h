// The item on view: one value for the assembly shown and its revision. The viewer's show writes it; the
// link resolution, the hotspot states, the parts list, Select Region, the list and the prints read it.
#pragma once

#include <QString>

struct ItemOnView {
    // Manufacturer, tab, number, tab, revision (the serial variant shown; none for a plain item). The
    // structure lines are sought with the whole key, so that a revision's own line is found before the
    // generic one.
    QString Key;

    // Manufacturer, tab, number.
    QString Assembly() const { return Key.section(QLatin1Char('\t'), 0, 1); }
    QString Revision() const { return Key.section(QLatin1Char('\t'), 2, 2); }
    bool IsEmpty() const { return Key.isEmpty(); }
};
