// Shared pieces of the printing tests: the widget application, a stand-in catalogue and a private profile.
#pragma once

#include "print/catalogue_fields.h"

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
};
