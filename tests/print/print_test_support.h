// Shared pieces of the printing tests: the widget application, a stand-in catalogue and a private profile.
#pragma once

#include "print/catalogue_fields.h"
#include "print/print_layout.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

inline void EnsureApp() {
    static int argc = 1;
    static char name[] = "print_test";
    static char *argv[] = {name, nullptr};
    if (!QApplication::instance())
        new QApplication(argc, argv);
}

inline CatalogueFields UserFieldCatalogue(const QStringList &names, QList<int> languages = {0}) {
    CatalogueFields f;
    f.HasUserFields = true;
    f.UserFieldNames = names;
    f.HasDictionary = true;
    f.LanguageNumbers = languages;
    return f;
}

// The program's side of the print jobs as a test sets it.
class PrintServicesDouble : public PrintServices {
public:
    PrintLayoutOptions options;
    QString header; // the page header of every item
    QString alias = QStringLiteral("Shopping List");
    QString listName;   // empty: no list open
    QStringList listed; // FACTNO, tab, PCS_NO of the parts in the list
    QList<QList<bool>> stored;

    PrintLayoutOptions LayoutOptions() override { return options; }
    QString PageHeader(const QString &) override { return header; }
    QString ShopListAlias() override { return alias; }
    QString ShopListName() override { return listName; }
    bool ShopListHolds(const QString &factNo, const QString &partNo) override {
        return listed.contains(factNo + QLatin1Char('\t') + partNo);
    }
    void StoreOptions(bool manufacturerCode, bool internalNumber, bool separateSpecification) override {
        stored.append({manufacturerCode, internalNumber, separateSpecification});
    }
};

// A stand-in catalogue and a private profile for the length of a test.
class PrintTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        qputenv("PELMORA_PROFILE", tmp.filePath("profile.ini").toLocal8Bit());
        SetCatalogueFieldsOverride(CatalogueFields{});
    }
    void TearDown() override {
        SetCatalogueFieldsOverride(std::nullopt);
        qunsetenv("PELMORA_PROFILE");
    }
    QTemporaryDir tmp;
    PrintServicesDouble program;
    ScopedService<PrintServices> installed{&program};
};
