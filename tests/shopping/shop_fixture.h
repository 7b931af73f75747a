// A list folder in a temporary directory, a catalogue of a few parts held in memory, and lists made
// there at any schema level.
#pragma once

#include "data/catalogue.h"
#include "data/tables/shop_list_table.h"
#include "data/working_db.h"
#include "data/write_transaction.h"
#include "print/field_list.h"
#include "shopping/list_commands.h"
#include "shopping/shop_services.h"
#include "tests/shopping/shop_services_double.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>

// Single and batch lookups share Lookup but have separate counters, so a test can tell which way
// the code under test read its parts.
class FakeCatalogue : public ShopCatalogue {
public:
    std::map<QString, ShopPart> parts; // by FACTNO, tab, PCS_NO
    QStringList userFields;
    QStringList manufacturers{QStringLiteral("ABCD")};

    // Adding a key again overwrites these four fields and keeps the others, such as Spec. The
    // returned reference stays valid while more parts are added, as std::map does not move its
    // elements.
    ShopPart &Add(const QString &fact, const QString &number, const QString &descr = {}) {
        ShopPart &p = parts[fact + QLatin1Char('\t') + number];
        p.FactNo = fact;
        p.PartNo = number;
        p.FormattedNumber = number;
        p.Description = descr;
        return p;
    }
    std::optional<ShopPart> FindPart(const QString &factNo, const QString &partNo) override {
        ++partLookups;
        return Lookup(factNo, partNo);
    }
    std::vector<std::optional<ShopPart>>
    FindParts(const std::vector<std::pair<QString, QString>> &keys) override {
        ++batchLookups;
        // Runs before the first key is looked up, so parts changed by the hook are already seen in
        // this batch's result.
        if (duringLookup)
            duringLookup();
        std::vector<std::optional<ShopPart>> found;
        // One result per key in the order of the keys; a key given twice is answered twice and an
        // unknown one gives nullopt, so callers can match by index.
        for (const auto &[factNo, partNo] : keys)
            found.push_back(Lookup(factNo, partNo));
        return found;
    }
    // Lookups of one part, and of many at once.
    int partLookups = 0, batchLookups = 0;
    // Run inside each lookup of many parts: another program writing to the list meanwhile.
    std::function<void()> duringLookup;
    bool ManufacturerExists(const QString &code) override { return manufacturers.contains(code); }
    QString ManufacturerAlias(const QString &code) override {
        return code == "ABCD" ? QStringLiteral("Acme") : QString();
    }
    int partNumberWidth = 10;
    int PartNumberWidth() override { return partNumberWidth; }
    int DescriptionWidth() override { return 12; }
    QStringList UserFieldNames() override { return userFields; }
    int UserFieldWidth(int) override { return 8; }

private:
    // The match is exact, including case. The part is returned as a copy, so changing it leaves
    // the catalogue as it was.
    std::optional<ShopPart> Lookup(const QString &factNo, const QString &partNo) const {
        const auto it = parts.find(factNo + QLatin1Char('\t') + partNo);
        return it == parts.end() ? std::nullopt : std::optional<ShopPart>(it->second);
    }
};

// Base for tests that need a list: SetUp installs the in-memory catalogue and the service double,
// MakeList creates and opens a list, AddLine fills it and Lines reads it back. AddLine and Lines
// work on the global TabShopList, so they need an open list.
class ShopListTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here skips the test body, so no test runs without its folder.
        ASSERT_TRUE(dir.isValid());
        qputenv("PELMORA_PROFILE", dir.filePath(QStringLiteral("profile.ini")).toUtf8());
        folder = dir.filePath(QStringLiteral("REQ"));
        QDir().mkpath(folder);
        // The settings are global, so they start again from their defaults and a change made by
        // one test does not reach the next.
        ShopSettings() = ShopOptions{};
        ShopSettings().ListFolder = folder;
        catalogue = std::make_shared<FakeCatalogue>();
        program = std::make_unique<ShopServicesDouble>();
        installed = std::make_unique<ScopedService<ShopServices>>(program.get());
        SetShopCatalogue(catalogue);
    }
    // The list is closed while the catalogue and the services are still installed. The global
    // field list pointers are cleared because the objects they point to belong to this fixture and
    // go with it.
    void TearDown() override {
        CloseShoppingList();
        FieldLists[FieldListShoppingList] = nullptr;
        FieldLists[FieldListHeaderFile] = nullptr;
        FieldLists[FieldListDetailFile] = nullptr;
        SetShopViewer(nullptr);
        SetShopCatalogue(nullptr);
        // `installed` was built on the raw pointer held by `program`, so it has to go first.
        installed.reset();
        program.reset();
    }

    // A list of that schema level (0 to 6) with an index on the key, open as the open list.
    void MakeList(const QString &name, int level = 6, bool open = true) {
        // Column count by schema level: a lower level is the full layout cut off at the end, so
        // level 3 keeps the first 15 columns and level 6 keeps 19.
        static const int columns[] = {11, 13, 14, 15, 16, 17, 19};
        auto db = CreateJetDatabase(folder, name);
        ASSERT_TRUE(db);
        TableLayout layout = ShoppingListLayout(db.get(), name, 10, true);
        layout.Columns.resize(size_t(columns[level]));
        ASSERT_EQ(CreateTableFromLayout(layout), 1);
        // The layout was made from this database, so the handle is released only after the table
        // is created, and before the list is opened by name.
        db.reset();
        if (open) {
            ASSERT_TRUE(OpenShoppingList(name, folder));
        }
    }

    // Appends a line to the open list, inside the caller's transaction or one of its own.
    void AddLine(const QString &fact, const QString &number, double qty, const QString &comment = {}) {
        TShopListTable &l = *TabShopList;
        std::optional<ShopListTransaction> own;
        // Starts a transaction only if none is open on the list's database. In a caller's
        // transaction `own` stays empty, and committing is left to the caller.
        if (!WriteTransaction::Open(l.Database()))
            own.emplace();
        // The record buffer is shared by the whole program, so it is emptied first to keep values
        // of the last record read out of the new line.
        l.ClearRecord();
        l.FACTNO.SetText(fact);
        l.PCS_NO.SetText(number);
        l.QTY.value = qty;
        l.SUGG.value = qty;
        l.NBACC.value = 1;
        l.TODEL.SetText(QStringLiteral("F"));
        // Lists below level 3 do not have this column, so a comment passed for them is dropped.
        if (l.SchemaVariant() >= 3)
            l.COMMENT.SetText(comment);
        ASSERT_EQ(l.put_recappend(), 1);
        if (own) {
            ASSERT_TRUE(own->Commit()) << own->Why().toStdString();
        }
    }

    struct Line {
        QString fact, number;
        double qty, sugg, nbacc, deliv;
        QString comment, wopos;
    };
    // The open list's lines in table order.
    std::vector<Line> Lines() {
        std::vector<Line> out;
        TShopListTable &l = *TabShopList;
        // Moves the open list's own current record, so code that relies on its position must set
        // it again afterwards. Stepping only positions; ReadRecord fills the fields. Columns
        // absent at the list's level come out as 0 or empty text.
        for (int ok = l.recfirst(); ok; ok = l.recnext()) {
            l.ReadRecord();
            out.push_back({l.FACTNO.Text(), l.PCS_NO.Text(), l.QTY.value, l.SUGG.value, l.NBACC.value,
                           l.SchemaVariant() >= 1 ? l.DELIV.value : 0.0,
                           l.SchemaVariant() >= 3 ? l.COMMENT.Text() : QString(),
                           l.SchemaVariant() >= 1 ? l.WOPOS.Text() : QString()});
        }
        return out;
    }

    // Binds field list `kind` to the given codes, shown in that order.
    void SetColumns(int kind, std::initializer_list<int> codes) {
        // Codes {5, 2} give entry 0 code 5 at position 0, entry 1 code 2 at position 1, and a
        // count of 2. The set is filled before the field list is built on its address. TearDown
        // clears the global pointer for the shopping list, header and detail kinds, so bind only
        // those.
        ListColumnSet &set = sets[size_t(kind)];
        set = ListColumnSet{};
        int i = 0;
        for (int code : codes) {
            FieldListEntry &e = set.Entries[size_t(i)];
            e.FieldCode = code;
            e.Position = i;
            e.Width = 60;
            ++i;
        }
        set.Count = i;
        lists[size_t(kind)] = std::make_unique<TFieldList>(kind, &set, false);
        FieldLists[size_t(kind)] = lists[size_t(kind)].get();
    }

    // A file that cannot be opened gives the same empty array as an empty file.
    QByteArray ReadAll(const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Declared first and so destroyed last, which removes the folder only after the other members
    // are gone.
    QTemporaryDir dir;
    QString folder;
    std::shared_ptr<FakeCatalogue> catalogue;
    std::unique_ptr<ShopServicesDouble> program;
    std::unique_ptr<ScopedService<ShopServices>> installed;
    // Declared before `lists`, whose objects are given pointers into it, so the sets outlive them.
    std::array<ListColumnSet, FieldListKindCount> sets{};
    std::array<std::unique_ptr<TFieldList>, FieldListKindCount> lists;
};
