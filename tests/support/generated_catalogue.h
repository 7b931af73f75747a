// The generated test catalogue on either back end: made once per test process by mkcatalogue and
// shared read-only; a test that writes takes a private copy.
#pragma once

#include <QString>

#include <gtest/gtest.h>

#include <memory>
#include <string>

struct sqlite3;

namespace support {

enum class Backend { Sqlite, Postgres };

// How the generated catalogue numbers its dictionary's three languages: 0, 1, 2 (slot and number alike),
// or 1, 3, 7 (where code that takes a language's number for its slot goes wrong).
enum class LanguageNumbers { Consecutive, Sparse };

// "Sqlite" or "Postgres", for parameterised test names.
std::string BackendName(const ::testing::TestParamInfo<Backend> &info);
inline const auto BothBackends = ::testing::Values(Backend::Sqlite, Backend::Postgres);

// The test server's libpq conninfo (PELMORA_TEST_PG); empty when the server tests are skipped.
QString PgConnInfo();

// Ends the server session of the given backend pid from another connection, as a lost server would.
bool EndServerSession(int backendPid);

// Empty when the back end can be used; otherwise why not, for GTEST_SKIP.
std::string Unavailable(Backend backend);

// A catalogue folder that OpenCatalogue accepts: "PELMORA.MDB", or "PELMORA.CNK" naming a schema.
class CatalogueCopy {
public:
    // A private copy of the generated catalogue; Folder() is empty when it could not be made (Why()).
    explicit CatalogueCopy(Backend backend, LanguageNumbers languages = LanguageNumbers::Consecutive);
    ~CatalogueCopy();
    CatalogueCopy(const CatalogueCopy &) = delete;
    CatalogueCopy &operator=(const CatalogueCopy &) = delete;

    QString Folder() const;
    QString Schema() const; // the server schema; empty on SQLite
    // Puts the catalogue's files (the database or the server's name, the drawing folders) into `folder`
    // as well, which then holds the same catalogue: two such folders under one databases root.
    bool PlaceIn(const QString &folder) const;
    const std::string &Why() const { return why; }

private:
    struct Private;
    std::unique_ptr<Private> d;
    std::string why;
};

// The shared generated catalogue's folder (do not write to it); empty with *why set on failure.
QString GeneratedCatalogue(Backend backend, std::string *why,
                           LanguageNumbers languages = LanguageNumbers::Consecutive);

// The server schema of the shared generated catalogue; empty on SQLite or before it was made.
QString GeneratedCatalogueSchema(Backend backend, LanguageNumbers languages = LanguageNumbers::Consecutive);

// "ANNOT.MDB" files the program finds in an annotations folder kept apart and must not replace.
// A file of another program under that name (an older installation's Access file), no SQLite database.
bool WriteForeignAnnotationDb(const QString &folder);
// An annotations database holding one committed annotation row, write-locked by another connection (as
// another program in the middle of writing holds it) until Release() or the object goes.
class LockedAnnotationDb {
public:
    explicit LockedAnnotationDb(const QString &folder);
    ~LockedAnnotationDb();
    LockedAnnotationDb(const LockedAnnotationDb &) = delete;
    LockedAnnotationDb &operator=(const LockedAnnotationDb &) = delete;

    bool Ok() const { return why.empty(); }
    const std::string &Why() const { return why; }
    QString Path() const { return path; }
    void Release();
    // The rows of the ANNOT table in the file now at the path; -1 when it cannot be read.
    int Rows() const;

private:
    QString path;
    ::sqlite3 *db = nullptr;
    std::string why;
};
// The number of indexes on a table of an SQLite file (a shopping list's); -1 when it cannot be read.
int IndexCount(const QString &file, const QString &table);

// Opens a catalogue folder with OpenCatalogue; false with the boxes' texts in *why.
bool OpenCatalogueFolder(const QString &folder, std::string *why);

} // namespace support

// Skips the test when the back end is not there; fails it when the catalogue cannot be made.
#define SUPPORT_REQUIRE_BACKEND(backend)                                                                     \
    do {                                                                                                     \
        const std::string why_ = ::support::Unavailable(backend);                                            \
        if (!why_.empty())                                                                                   \
            GTEST_SKIP() << why_;                                                                            \
    } while (0)
