// The criteria of the Parts Selection report: one row per part property and per user-defined
// field, each a value, an operator and an include flag, and the tests that compare a part with them.
#pragma once

#include <QString>

#include <array>

// Operators of a text row (0 none); a flag row uses 0 none, 1 yes, 2 no.
enum CriterionOperator {
    OpNone = 0,
    OpIsEmpty,
    OpNotEmpty,
    OpIsEqual,
    OpNotEqual,
    OpStartWith,
    OpEndWith,
    OpContains,
    OpNotContains,
    OpLess,
    OpLessOrEqual,
    OpGreater,
    OpGreaterOrEqual,
    OpFromTo,
};

struct CriterionRow {
    QString value;
    int op = OpNone;
    bool include = false;
};

// Part rows, in the order of the dialog and of the report's columns.
enum PartProperty {
    PropManuf = 0,
    PropPartNo,
    PropDescription,
    PropSpecification,
    PropInternal,
    PropIsSet,
    PropIsAssembly,
    PropHidePartNo,
    PropType,
    PropManufType,
    PropHasText,
    PropIsTopLevel,
    PropHasRecommended,
    PropIsRecommended,
    PropTopManuf,
    PropTopPartNo,
    PropTopDescription,
};

constexpr int kPartRowCount = 14;
constexpr int kUserRowMax = 10;

// True for the rows that take Yes/No instead of a value.
bool IsFlagRow(int row);

// Compares texts as stored, letters A to Z as lower case, everything else by its code; only as many
// characters as the criterion has (a prefix comparison).
int ComparePrefix(QStringView value, QStringView criterion);
bool MatchCriterion(QStringView value, QStringView criterion, int op);
bool MatchFlag(const QString &value, int op);

struct PartCriteria {
    std::array<CriterionRow, kPartRowCount> partRows;
    std::array<bool, 3> topLevelIncludes{};
    std::array<CriterionRow, kUserRowMax> userRows;
    int userFieldCount = 0;
    int includedUserColumns = 0;
    bool anyCriterion = false;
    bool anyUserCriterion = false;
    QString restriction;
    bool includeParents = false;
    int textLanguage = 0; // language slot the criteria and texts are read in

    PartCriteria();
    // Sets anyCriterion and anyUserCriterion from the operators.
    void UpdateFlags();
};
