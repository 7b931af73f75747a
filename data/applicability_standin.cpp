#include "data/applicability_standin.h"

#include <cstring>

namespace {

int CompareBytes(const QByteArray &a, const QByteArray &b) {
    const int c = std::memcmp(a.constData(), b.constData(), size_t(std::min(a.size(), b.size())));
    if (c)
        return c;
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

} // namespace

QString StandinRecodeSerial(const QString &text) {
    if (text.isEmpty())
        return text;
    QString out = text;
    const QChar c = text.at(0);
    if (c >= QLatin1Char('1') && c <= QLatin1Char('9'))
        out[0] = QChar(c.unicode() + 48);
    else if (text.size() > 5 && text.at(1) == QLatin1Char('-') && c < QLatin1Char('T'))
        out[0] = QChar(c.unicode() + 41);
    return out;
}

int StandinTestApplicability(const ApplicabilityFilter &filter, const QString &from, const QString &to,
                             const QString &model, bool recode) {
    auto prep = [recode](const QString &s) { return (recode ? StandinRecodeSerial(s) : s).toLatin1(); };
    const QByteArray f = prep(from), t = prep(to), s = prep(filter.serial), a = prep(filter.fromSerial),
                     b = prep(filter.toSerial);
    if (filter.rangeSwitch == 0 && !s.isEmpty()) {
        if ((!f.isEmpty() && CompareBytes(s, f) < 0) || (!t.isEmpty() && CompareBytes(s, t) > 0))
            return 0;
    }
    if (filter.rangeSwitch == 1) {
        if ((!a.isEmpty() && !t.isEmpty() && CompareBytes(a, t) > 0) ||
            (!b.isEmpty() && !f.isEmpty() && CompareBytes(b, f) < 0))
            return 0;
    }
    if (!filter.model.isEmpty() && !model.isEmpty()) {
        for (qsizetype at = model.indexOf(filter.model); at >= 0; at = model.indexOf(filter.model, at + 1)) {
            const qsizetype end = at + filter.model.size();
            if (end == model.size() || model.at(end) == QLatin1Char(','))
                return 1;
        }
        return 0;
    }
    return 1;
}
