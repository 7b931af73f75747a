// Serial-number and model applicability of lines, drawing pages and service-manual links.
#pragma once

#include <QString>

// The filter the user chose: a serial number (range switch 0) or a serial range (switch 1), and a model.
struct ApplicabilityFilter {
    static constexpr int TextMax = 32;
    QString serial, fromSerial, toSerial, model;
    int rangeSwitch = 0;

    bool IsActive() const {
        return !serial.isEmpty() || !fromSerial.isEmpty() || !toSerial.isEmpty() || !model.isEmpty();
    }
    void Clear() { *this = {}; }
};

// What the status bar says of an active filter: "SN 10001000", "SN 1000 - 2000", "Model X", joined by
// two spaces; empty when the filter is off.
QString ApplicabilityFilterText(const ApplicabilityFilter &filter);

// Set when the catalogue's serial numbers begin with a production code (from SEARCHSN's shape).
extern bool SerialRecodeFlag;

// Serial numbers that begin with a production code "1".."9" or "A".."S" followed by "-" made to sort in
// code order; every other text unchanged.
QString RecodeSerial(const QString &text);

// 1 when a row with these from-serial, to-serial and model values applies under the filter, else 0.
int TestApplicability(const ApplicabilityFilter &filter, const QString &from, const QString &to,
                      const QString &model);
