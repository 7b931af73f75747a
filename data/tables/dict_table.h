// The dictionary DICT: a code and one description per data language; its columns name the languages.
#pragma once

#include "data/tables/keyed_range_table.h"

#include <QHash>
#include <QStringList>

#include <optional>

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
    // The text of `code` in language slot `slot`, the first language's when that is empty; empty for an
    // unknown code. The whole dictionary is read by one query on first use and kept until the table
    // opens or closes again: a code it holds is answered without moving the table.
    QString TextOf(const QString &code, int slot);

    int Open(int databaseNumber, int lockMode, int indexNumber) override;
    int Close() override;

protected:
    QStringList OrderColumns() const override;
    QStringList RangeColumns() const override;

private:
    QString DescriptionName(int slot) const;
    bool LoadTexts();
    QList<int> languages;
    // The descriptions of every language by code; codes looked up one by one besides (a code the
    // query did not give: the seek's answer, empty for none).
    std::optional<QHash<QString, QStringList>> texts;
};
