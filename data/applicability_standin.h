// Stand-in for the applicability test of the lines tables until the shared one lands in
// data/applicability.h; the names and meanings are those the lines, pages and links use.
#pragma once

#include <QString>

// The user's serial-number and model filter: one serial (range switch 0) or a serial range (1).
struct ApplicabilityFilter {
    QString serial, fromSerial, toSerial, model;
    int rangeSwitch = 0;
    bool Active() const {
        return !serial.isEmpty() || !fromSerial.isEmpty() || !toSerial.isEmpty() || !model.isEmpty();
    }
};

// Serial numbers that begin with a production code, rewritten so that they sort in code order.
QString StandinRecodeSerial(const QString &text);
// 1 when a line from..to for the models applies under the filter, else 0; recode switches
// serial recoding on.
int StandinTestApplicability(const ApplicabilityFilter &filter, const QString &from, const QString &to,
                             const QString &model, bool recode);
