#include "data/applicability.h"

#include <QStringList>

#include <cstring>

bool SerialRecodeFlag = false;

namespace {

// Byte order of the texts as the catalogue holds them; a prefix sorts first.
int Compare(const QString &a, const QString &b) {
    const QByteArray x = a.toUtf8(), y = b.toUtf8();
    const int c = std::memcmp(x.constData(), y.constData(), size_t(std::min(x.size(), y.size())));
    if (c)
        return c;
    return x.size() < y.size() ? -1 : x.size() > y.size() ? 1 : 0;
}

// Some occurrence of wanted in list followed by "," or the end of the list.
bool ModelListed(const QString &list, const QString &wanted) {
    for (qsizetype at = list.indexOf(wanted); at >= 0; at = list.indexOf(wanted, at + 1)) {
        const qsizetype end = at + wanted.size();
        if (end == list.size() || list[end] == QLatin1Char(','))
            return true;
    }
    return false;
}

} // namespace

QString RecodeSerial(const QString &text) {
    if (text.isEmpty())
        return text;
    QString out = text;
    const char16_t c = text[0].unicode();
    if (c >= u'1' && c <= u'9')
        out[0] = QChar(char16_t(c + 48));
    else if (text.size() > 5 && text[1] == QLatin1Char('-') && c < u'T')
        out[0] = QChar(char16_t(c + 41));
    return out;
}

int TestApplicability(const ApplicabilityFilter &filter, const QString &from, const QString &to,
                      const QString &model) {
    QString s = filter.serial, a = filter.fromSerial, b = filter.toSerial, f = from, t = to;
    if (SerialRecodeFlag) {
        for (QString *v : {&s, &a, &b, &f, &t})
            *v = RecodeSerial(*v);
    }
    if (filter.rangeSwitch == 0 && !s.isEmpty()) {
        if ((!f.isEmpty() && Compare(s, f) < 0) || (!t.isEmpty() && Compare(s, t) > 0))
            return 0;
    }
    if (filter.rangeSwitch == 1) {
        if ((!a.isEmpty() && !t.isEmpty() && Compare(a, t) > 0) ||
            (!b.isEmpty() && !f.isEmpty() && Compare(b, f) < 0))
            return 0;
    }
    if (!filter.model.isEmpty() && !model.isEmpty() && !ModelListed(model, filter.model))
        return 0;
    return 1;
}

QString ApplicabilityFilterText(const ApplicabilityFilter &filter) {
    QStringList parts;
    if (filter.rangeSwitch && (!filter.fromSerial.isEmpty() || !filter.toSerial.isEmpty()))
        parts << QStringLiteral("SN %1 - %2").arg(filter.fromSerial, filter.toSerial);
    else if (!filter.rangeSwitch && !filter.serial.isEmpty())
        parts << QStringLiteral("SN ") + filter.serial;
    if (!filter.model.isEmpty())
        parts << QStringLiteral("Model ") + filter.model;
    return parts.join(QStringLiteral("  "));
}
