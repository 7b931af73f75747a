// The sample catalogue: every table of the data model, filled deterministically from a part count.
#pragma once

#include "data/schema.h"

#include <QString>
#include <memory>

class CatalogueWriter;

constexpr qint64 kMinParts = 200;
constexpr qint64 kMaxParts = 3000000;

// "test" (a small fixture), "demo", or a number of parts; 0 when the text names no size in range.
qint64 PartsForSize(const QString &size);

// "1,3,7": three different language numbers from 0 to 99; empty when the text is not such a list.
QList<int> LanguageNumbersFromText(const QString &text);

class CatalogueGenerator {
public:
    // `languages`: the dictionary's language numbers, one per text column (three).
    CatalogueGenerator(qint64 parts, SqlDialect dialect, const QList<int> &languages = {0, 1, 2});
    ~CatalogueGenerator();

    // The tables written, in the order of the writer's table numbers.
    QList<TableDef> Tables() const;
    // Writes every row; the writer has begun on Tables(). False with the writer's error on failure.
    bool Generate(CatalogueWriter &writer);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
