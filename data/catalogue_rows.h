// Small read-only queries on the open catalogue, on either back end, every value bound: the rows of
// a SELECT as texts (NULL as empty). Used where a table object would only be opened for one lookup.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

struct CatalogueRows {
    QStringList columns;
    std::vector<QVariantList> rows;
    bool ok = false;
    QString error;
};

// sql uses "?" placeholders and writes table names with the schema prefix itself.
CatalogueRows QueryCatalogue(const QString &sql, const QStringList &values);
