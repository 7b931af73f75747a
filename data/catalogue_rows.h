// Small read-only queries on the open catalogue, on either back end, every value bound: the rows of
// a SELECT as texts (NULL as empty), cut to their columns' declared widths. Used where a table object would
// only be opened for one lookup.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <vector>

struct sqlite3_stmt;

struct CatalogueRows {
    QStringList columns;
    std::vector<QVariantList> rows;
    bool ok = false;
    QString error;
};

// sql uses "?" placeholders and writes table names with the schema prefix itself.
CatalogueRows QueryCatalogue(const QString &sql, const QStringList &values);

// One row met by ForEachCatalogueRow; cells read as QueryCatalogue's values would give them.
class CatalogueCells {
public:
    CatalogueCells(sqlite3_stmt *s, const QVariantList *row, const std::vector<int> *widths = nullptr)
        : m_stmt(s), m_row(row), m_widths(widths) {}
    // value(i).toString(), NULL as a null string.
    QString Text(int i) const;
    bool IsNull(int i) const;
    QByteArray Bytes(int i) const; // value(i).toByteArray()
    // The cell's text as UTF-8 without a copy where the engine holds it (NULL as empty), valid while
    // the row is handed on.
    QByteArrayView Utf8(int i) const;

private:
    int Width(int i) const {
        return m_widths && i >= 0 && size_t(i) < m_widths->size() ? (*m_widths)[size_t(i)] : 0;
    }
    sqlite3_stmt *m_stmt;
    const QVariantList *m_row;
    const std::vector<int> *m_widths;       // declared width of each column, texts cut to it
    mutable std::vector<QByteArray> m_utf8; // the PostgreSQL cells converted for Utf8()
};

// The rows of a SELECT handed one by one, without building them all first. False with error set when
// the query fails.
bool ForEachCatalogueRow(const QString &sql, const QStringList &values,
                         const std::function<void(const CatalogueCells &)> &row, QString *error = nullptr);

// The texts a tree label shows for an item: FACTNO, number, DESCR, SPEC, the part's HIDEPARTNO and
// the assembly's HIDEASSY. An assembly without its part row gives its own texts (both flags its
// HIDEASSY); an unknown item gives only its key.
QVariantList ItemLabelRow(const QString &factNo, const QString &number);
