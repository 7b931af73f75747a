/*
 * Cuts tab-joined text into fields and joins fields back together. Most readers go through Span,
 * which finds both of its borders with NthTab; FirstField looks for its tab itself. No state is
 * kept between calls.
 */
#include "util/tab_fields.h"

namespace {

constexpr QChar kTab = QLatin1Char('\t');

// Position of the n-th tab (1-based), or -1.
qsizetype NthTab(QStringView text, int n) {
    // Starting at -1 lets the first search begin at index 0. It is also the result for n below 1,
    // so an `upto` of -1 makes Span run to the end.
    qsizetype pos = -1;
    for (int i = 0; i < n; ++i) {
        pos = text.indexOf(kTab, pos + 1);
        if (pos < 0)
            return -1;
    }
    return pos;
}

// The fields after tab `after` (0: from the start) up to tab `upto` or the end.
QString Span(QStringView text, int after, int upto) {
    qsizetype begin = 0;
    if (after > 0) {
        const qsizetype tab = NthTab(text, after);
        if (tab < 0)
            return {};
        begin = tab + 1;
    }
    // For "a\tb\tc" with after 1 and upto 2, begin is 2 and end is 3, which gives "b".
    const qsizetype end = NthTab(text, upto);
    return (end < 0 ? text.mid(begin) : text.mid(begin, end - begin)).toString();
}

} // namespace

QString FirstField(QStringView text) {
    const qsizetype tab = text.indexOf(kTab);
    return tab < 0 ? QString() : text.left(tab).toString();
}

QString SecondField(QStringView text) {
    // Span alone would give an empty result without a first tab, so that case is answered here.
    return text.contains(kTab) ? Span(text, 1, 2) : text.toString();
}

QString ThirdField(QStringView text) {
    return Span(text, 2, 3);
}

QString JoinFields2(QStringView a, QStringView b) {
    QString out;
    out.reserve(a.size() + b.size() + 1);
    out.append(a).append(kTab).append(b);
    return out;
}

QString JoinFields3(QStringView a, QStringView b, QStringView c) {
    QString out;
    out.reserve(a.size() + b.size() + c.size() + 2);
    out.append(a).append(kTab).append(b).append(kTab).append(c);
    return out;
}

void SplitAfterThirdField(QStringView text, QString &head, QString &rest) {
    // `text` must not view the string in `head`, which is replaced before `rest` is cut.
    head = Span(text, 0, 3);
    rest = Span(text, 3, -1);
}

void SplitFieldGroups3(QStringView text, QString *first, QString *second, QString *rest) {
    if (first)
        *first = Span(text, 0, 3);
    if (second)
        *second = Span(text, 3, 6);
    if (rest)
        *rest = Span(text, 6, -1);
}
