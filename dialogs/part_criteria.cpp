/*
 * Holds the rules that decide whether a part's value meets a criterion row, and the defaults and
 * summary flags of a whole set of rows. Text operators go through MatchCriterion, built on one
 * folded prefix comparison plus suffix and substring tests, while yes/no rows go through
 * MatchFlag. IsFlagRow tells which of the two a part row needs. UpdateFlags derives its two flags
 * from the operators, so it has to run again after they change.
 */
#include "dialogs/part_criteria.h"

namespace {

// Only A to Z move, by 32 (65 becomes 97); an accented capital stays different from its small
// letter.
int Fold(QChar c) {
    const char16_t u = c.unicode();
    return u >= u'A' && u <= u'Z' ? u + 32 : u;
}

// Whether text ends with part, ASCII letters compared without case.
bool EndsWithFolded(QStringView text, QStringView part) {
    if (part.size() > text.size())
        return false;
    const qsizetype from = text.size() - part.size();
    for (qsizetype k = 0; k < part.size(); ++k)
        if (Fold(text[from + k]) != Fold(part[k]))
            return false;
    return true;
}

// Whether text holds part, ASCII letters compared without case; nothing is copied.
bool ContainsFolded(QStringView text, QStringView part) {
    // An empty part is found at once (k == m == 0), unless n + m fails the loop test, as it does
    // when part is longer than text.
    const qsizetype n = text.size(), m = part.size();
    for (qsizetype i = 0; i + m <= n; ++i) {
        qsizetype k = 0;
        while (k < m && Fold(text[i + k]) == Fold(part[k]))
            ++k;
        if (k == m)
            return true;
    }
    return false;
}

} // namespace

bool IsFlagRow(int row) {
    switch (row) {
    case PropIsSet:
    case PropIsAssembly:
    case PropHidePartNo:
    case PropHasText:
    case PropIsTopLevel:
    case PropHasRecommended:
    case PropIsRecommended:
        return true;
    default:
        return false;
    }
}

int ComparePrefix(QStringView value, QStringView criterion) {
    for (qsizetype i = 0; i < criterion.size(); ++i) {
        // Past its end the value counts as 0, so a shorter value sorts first: "ab" against "ABC"
        // gives 0 - 99. An empty criterion gives 0 for any value.
        const int a = i < value.size() ? Fold(value[i]) : 0;
        const int b = Fold(criterion[i]);
        if (a != b)
            return a - b;
    }
    return 0;
}

bool MatchCriterion(QStringView value, QStringView criterion, int op) {
    switch (op) {
    case OpIsEmpty:
        return value.isEmpty();
    case OpNotEmpty:
        return !value.isEmpty();
    case OpIsEqual:
        // The size test turns the prefix comparison into equality; without it "abc" would equal
        // "ab".
        return value.size() == criterion.size() && ComparePrefix(value, criterion) == 0;
    case OpNotEqual:
        return !(value.size() == criterion.size() && ComparePrefix(value, criterion) == 0);
    case OpStartWith:
        return ComparePrefix(value, criterion) == 0;
    case OpEndWith:
        return EndsWithFolded(value, criterion);
    case OpContains:
        return ContainsFolded(value, criterion);
    case OpNotContains:
        return !ContainsFolded(value, criterion);
    case OpLess:
        // The ordering operators look at the criterion's length only: "abc" is not less than or
        // greater than "ab", but equal to it.
        return ComparePrefix(value, criterion) < 0;
    case OpLessOrEqual:
        return ComparePrefix(value, criterion) <= 0;
    case OpGreater:
        return ComparePrefix(value, criterion) > 0;
    case OpGreaterOrEqual:
        return ComparePrefix(value, criterion) >= 0;
    case OpFromTo: {
        const qsizetype bar = criterion.indexOf(QLatin1Char('|'));
        const QStringView low = bar < 0 ? criterion : criterion.left(bar);
        // Both bounds are prefixes, so "a|c" accepts "czz". Without a bar, or with nothing after
        // it, high is empty, compares as 0 and sets no upper limit.
        const QStringView high = bar < 0 ? QStringView() : criterion.mid(bar + 1);
        return ComparePrefix(value, low) >= 0 && ComparePrefix(value, high) <= 0;
    }
    default:
        return true;
    }
}

// Anything but an exact "T", an empty value included, counts as no.
bool MatchFlag(const QString &value, int op) {
    if (op == 1)
        return value == QLatin1String("T");
    if (op == 2)
        return value != QLatin1String("T");
    return true;
}

// The first four rows, manufacturer to specification, start as included columns; no operator is
// set.
PartCriteria::PartCriteria() {
    for (int row = PropManuf; row <= PropSpecification; ++row)
        partRows[size_t(row)].include = true;
}

void PartCriteria::UpdateFlags() {
    anyCriterion = anyUserCriterion = false;
    for (const CriterionRow &r : partRows)
        anyCriterion = anyCriterion || r.op > 0;
    // Operators in user rows beyond userFieldCount are ignored, and kUserRowMax keeps the index
    // inside the array.
    for (int k = 0; k < userFieldCount && k < kUserRowMax; ++k)
        if (userRows[size_t(k)].op > 0)
            anyCriterion = anyUserCriterion = true;
}
