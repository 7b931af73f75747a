// A generated test catalogue with the rows a test adds, opened with the shared table objects the
// dialogs ask for by name.
#pragma once

#include "data/catalogue.h"
#include "data/lookups.h"
#include "data/tables/assy_part_table.h"
#include "data/tables/assy_table.h"
#include "data/tables/dict_table.h"
#include "data/tables/manuf_table.h"
#include "data/tables/part_set_table.h"
#include "data/tables/part_table.h"
#include "data/tables/product_table.h"
#include "data/tables/revisions_table.h"
#include "data/tables/serial_search_table.h"
#include "data/tables/user_field_table.h"
#include "dialogs/dialog_services.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <map>
#include <memory>
#include <string>

namespace test_catalogue {

// The viewer as the search and structure dialogs see it: keys set by the test or the dialog.
class FakeSearchView : public SearchView {
public:
    QString ItemKey() override { return itemKey; }
    // Without a top level of its own, the item counts as the top level.
    QString TopLevelKey() override { return topLevelKey.isEmpty() ? itemKey : topLevelKey; }
    // Sets both keys, so a separate top-level key given by a test is lost once the dialog picks an
    // item.
    void SetItemKey(const QString &key) override { itemKey = topLevelKey = key; }
    // Only counts the calls, for tests that check whether browsing was ended.
    void EndWhereUsedBrowsing() override { ++whereUsedEnded; }
    QString itemKey, topLevelKey;
    int whereUsedEnded = 0;
};

// Makes a test-size catalogue in `folder` and runs the statements on it; an error text, empty on success.
inline QString Make(const QString &folder, const QStringList &statements) {
    const QString tool = QStringLiteral(PELMORA_BINARY_DIR "/tools/mkcatalogue/mkcatalogue");
    // Waits for the tool to finish; a tool that cannot start or crashes also gives a nonzero
    // result.
    if (QProcess::execute(tool, {"--out", folder, "--size", "test"}) != 0)
        return QStringLiteral("mkcatalogue failed");
    QString error;
    {
        // A named connection keeps this apart from any other in the program. The block ends the
        // lives of `db` and `q` before removeDatabase, which needs every object using the
        // connection gone.
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture.fill"));
        db.setDatabaseName(folder + QStringLiteral("/PELMORA.MDB"));
        if (!db.open())
            error = db.lastError().text();
        QSqlQuery q(db);
        // The first failure stops the rest and its text is what the caller gets; nothing runs if
        // the database did not open.
        for (const QString &s : statements)
            if (error.isEmpty() && !q.exec(s))
                error = s + QStringLiteral(": ") + q.lastError().text();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fixture.fill"));
    return error;
}

// The same on the test server (`conninfo`), in the private schema `schema`, the statements' X'..' blobs
// put in the server's form; `folder` gets the "PELMORA.CNK" naming the schema.
inline QString MakeOnServer(const QString &folder, const QString &conninfo, const QString &schema,
                            const QStringList &statements) {
    const QString tool = QStringLiteral(PELMORA_BINARY_DIR "/tools/mkcatalogue/mkcatalogue");
    if (QProcess::execute(tool, {"--out", folder, "--size", "test", "--pg", conninfo, "--schema", schema}) !=
        0)
        return QStringLiteral("mkcatalogue --pg failed");
    QString error;
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("fixture.fill.pg"));
        db.setConnectOptions(conninfo);
        if (!db.open())
            error = db.lastError().text();
        QSqlQuery q(db);
        // The statements name their tables without a schema, so the search path has to be set
        // before them. The name goes in unquoted and must be a plain identifier.
        if (error.isEmpty() && !q.exec(QStringLiteral("SET search_path TO ") + schema))
            error = q.lastError().text();
        // Turns X'0aff' into decode('0aff', 'hex'), since PostgreSQL reads X'..' as a bit string.
        // Only lower-case digits match, so the statements must write their blobs that way.
        static const QRegularExpression blob(QStringLiteral("X'([0-9a-f]*)'"));
        // Taken by value because the replacement edits the text.
        for (QString statement : statements) {
            statement.replace(blob, QStringLiteral("decode('\\1', 'hex')"));
            if (error.isEmpty() && !q.exec(statement))
                error = statement + QStringLiteral(": ") + q.lastError().text();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fixture.fill.pg"));
    QFile cnk(folder + QStringLiteral("/PELMORA.CNK"));
    // One line: the connection text followed by the schema name.
    if (cnk.open(QIODevice::WriteOnly))
        cnk.write((conninfo + QStringLiteral(" schema=") + schema + QLatin1Char('\n')).toUtf8());
    return error;
}

// Drops a schema MakeOnServer made.
inline void DropServerSchema(const QString &conninfo, const QString &schema) {
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("fixture.drop.pg"));
        db.setConnectOptions(conninfo);
        // CASCADE is needed because the schema still holds its tables, and a plain drop refuses
        // one that is not empty.
        if (db.open())
            QSqlQuery(db).exec(QStringLiteral("DROP SCHEMA ") + schema + QStringLiteral(" CASCADE"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fixture.drop.pg"));
}

// The shared objects of an open catalogue, by the names the dialogs use.
class Tables : public DialogTables {
public:
    Tables() = default;
    // Closing here too keeps the shared pointers from outliving the tables when a test ends
    // without calling Close().
    ~Tables() { Close(); }

    FakeSearchView view;

    // false when one of them cannot be opened.
    bool Open() {
        bool ok = true;
        // Add() stands on the left of && so that every table is tried even after one has failed;
        // the other way round the first failure would skip the rest.
        ok = Add<TManufTable>("TabFact", 0) && ok;
        ok = Add<TPartTable>("TabPcs1", 0) && ok;
        ok = Add<TPartTable>("TabPcs2", 0) && ok;
        ok = Add<TAssyTable>("TabSse1", 0) && ok;
        ok = Add<TAssyTable>("TabSse2", 0) && ok;
        ok = Add<TProductTable>("TabProduct1", 0) && ok;
        ok = Add<TProductTable>("TabProduct2", 0) && ok;
        ok = Add<TPartSetTable>("TabSets2", 1) && ok;
        ok = Add<TAssyPartTable>("TabPcsSse1", 0) && ok;
        ok = Add<TAssyPartTable>("TabPcsSse2", 1) && ok;
        // The dictionary, user field and serial search tables are opened only if the catalogue has
        // them, so a catalogue without them is not a failure.
        if (CatalogueTableFlags.Has(CatDict)) {
            ok = Add<TDictTable>("TabDict1", 0) && ok;
            ok = Add<TDictTable>("TabDict2", 1) && ok;
        }
        if (CatalogueTableFlags.Has(CatSpecial))
            ok = Add<TUserFieldTable>("TabUserFields", 0) && ok;
        if (CatalogueTableFlags.Has(CatSearchSn))
            ok = Add<TSerialSearchTable>("TabSearchSn1", 0) && ok;
        // These stay null for a table that is absent or did not open, such as TabDict1 in a
        // catalogue without a dictionary.
        TabPcs1 = Get<TPartTable>("TabPcs1");
        TabSse1 = Get<TAssyTable>("TabSse1");
        TabFact = Get<TManufTable>("TabFact");
        TabDict1 = Get<TDictTable>("TabDict1");
        // Built on TabSse1, so it has to come after that pointer is set.
        revisions = std::make_unique<TRevisionsTable>(TabSse1);
        TabRevisions = revisions.get();
        return ok;
    }
    TDbTable *Table(const char *name) override {
        const auto it = objects.find(name);
        return it == objects.end() ? nullptr : it->second.get();
    }
    // Null for an unknown name and also for a table of another type, so a wrong T shows up as a
    // null pointer rather than a bad cast.
    template <class T> T *Get(const char *name) {
        const auto it = objects.find(name);
        return it == objects.end() ? nullptr : dynamic_cast<T *>(it->second.get());
    }
    // The shared pointers are cleared first, then the revisions go before the assembly table they
    // were built on, and the tables are closed last. A second call finds nothing left to do, so a
    // test may call it before the destructor does.
    void Close() {
        TabPcs1 = nullptr;
        TabSse1 = nullptr;
        TabFact = nullptr;
        TabDict1 = nullptr;
        TabRevisions = nullptr;
        revisions.reset();
        for (auto &[name, t] : objects)
            t->Close();
        objects.clear();
    }

private:
    // Declared after `view`, whose address it is given, so it is destroyed before it.
    ScopedService<SearchView> installedView{&view};
    ScopedService<DialogTables> installedTables{this};
    template <class T> bool Add(const char *name, int index) {
        // A table goes into the map only once it is open, so whatever the lookups find has been
        // opened. One that fails is destroyed here.
        auto t = std::make_unique<T>();
        if (!t->Open(0, 1, index))
            return false;
        objects[name] = std::move(t);
        return true;
    }
    // Owns the tables. Keys are std::string, so a name is matched by its text and not by its
    // address.
    std::map<std::string, std::unique_ptr<TDbTable>> objects;
    std::unique_ptr<TRevisionsTable> revisions;
};

} // namespace test_catalogue
