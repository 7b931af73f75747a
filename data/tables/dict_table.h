// The dictionary DICT: a code and one description per data language; its columns name the languages.
#pragma once

#include "data/tables/keyed_range_table.h"

class TDictTable : public TKeyedRangeTable {
public:
    static constexpr int MaxLanguages = 16;

    TDictTable();
    int BindColumns() override;
    void BuildOpenSelect(SqlText &out) override;

    QString Code() const { return Text(1); }
    // Description in language slot i (0-based); empty beyond the count.
    QString Description(int slot) const;
    int LanguageCount() const { return int(languages.size()); }
    const QList<int> &Languages() const { return languages; }
    // Buffer size of the first description column (declared width + 1); 0 before binding.
    int DescriptionSize() const;

protected:
    QStringList OrderColumns() const override;
    QStringList RangeColumns() const override;

private:
    QString DescriptionName(int slot) const;
    QList<int> languages;
};
