// What printing and the field lists need to know of the open catalogue: its user-defined fields and its
// data languages.
#pragma once

#include <QList>
#include <QStringList>

#include <optional>

struct CatalogueFields {
    bool HasUserFields = false; // the user-defined-fields table exists
    QStringList UserFieldNames; // in column order, after the two key columns
    int PriceField = -1;        // index of the field named as the price, -1 when none
    int CostField = -1;         // index of the field named as the cost, -1 when none
    bool HasDictionary = false;
    QList<int> LanguageNumbers; // data languages in dictionary order; the first is the main one
};

// The open catalogue's fields, or the stand-in set by SetCatalogueFieldsOverride.
CatalogueFields CurrentCatalogueFields();

// Tests put a catalogue of their own in place of the open one; nullopt goes back to the open one.
void SetCatalogueFieldsOverride(std::optional<CatalogueFields> fields);
