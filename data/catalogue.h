// The database handle table and opening the catalogue on either back end: "PELMORA.MDB" (SQLite)
// or "PELMORA.CNK" (a PostgreSQL server reached through QPSQL).
#pragma once

#include "data/dao_engine.h"
#include "data/sql_command.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

#include <array>
#include <memory>

constexpr int DbHandleCount = 13;

// Entries 0..12, each a database or null; whoever opens an entry owns it.
extern std::array<std::unique_ptr<CDaoDatabase>, DbHandleCount> DbHandleTable;
CDaoDatabase *DbHandle(int number);
void CloseDbHandle(int number);

typedef struct pg_conn PGconn;

struct CatalogueSessionState {
    bool IsSql = false;
    bool OracleSyntax = false;
    QString SchemaPrefix; // "schema." or empty
    QString ConnectionName = QStringLiteral("pelmora.catalogue");
    bool Connected = false;

    // The syntax the table classes write: PostgreSQL and SQLite take LIMIT.
    SqlSyntax Syntax() const { return IsSql && OracleSyntax ? SqlSyntax::Oracle : SqlSyntax::Limit; }
    QSqlDatabase Database() const;
};
extern CatalogueSessionState CatalogueSession;

enum CatalogueTable {
    CatDict,
    CatSpecial,
    CatServDb,
    CatInterno,
    CatSearchSn,
    CatClient,
    CatServMaster,
    CatRevisions,
    CatAssyModifLog,
    CatAssyPartSn,
    CatDbModif,
    CatRecomParts,
    CatPelIni,
    CatOptionalCount
};

struct CatalogueTableFlagsState {
    std::array<bool, CatOptionalCount> present{};
    bool searchSnFiveColumns = false;
    bool searchSnSixColumns = false;

    bool Has(CatalogueTable t) const { return present[size_t(t)]; }
    void Clear();
    // Sets the flag of an optional table name (case-insensitive); false for other names.
    bool Mark(const QString &tableName);
    static QString Name(CatalogueTable t);
};
extern CatalogueTableFlagsState CatalogueTableFlags;

// 1 when the catalogue is open; otherwise 0, the failure having been shown. openMode becomes 1
// for a read-only folder, 2 when only a read-only retry succeeded.
int OpenCatalogue(const QString &dataFolder, int &openMode);
void CloseCatalogue();
// The libpq connection of an open server catalogue; null for a file catalogue.
PGconn *CatalogueServerConnection();
// The check of a catalogue file that changed since it last opened well (quick, then full, in the
// background). Deliver tells the result once the check is done (the event loop calls it); Finish waits
// for it first. Both return false when the file was found damaged (the user has been told), true
// otherwise.
bool DeliverCatalogueCheck();
bool FinishCatalogueCheck();
bool CatalogueExists(const QString &folder);
QString GetMdbExtension();
int OpenAuxCatalogue(int kind, const QString &folder);
void CloseAuxCatalogue(int kind);
bool FileExist(const QString &tableName, int databaseNumber);
// Shows the server's error details, only to the support user: "PELMORA.INI" [UserOptions]
// "SupportUserName" equal to CurrentUser. Passwords in the texts are masked.
void ReportOleDbError(const QSqlError &error, const QString &text, const QString &caption);
bool IsDaoEngineRegistered();

// The connection text with every password value replaced by "*****".
QString MaskConnectionText(const QString &text);
// libpq keywords of a connection line: "driver" and "schema" are ours, unknown words are dropped.
struct ConnectionSettings {
    QString driver = QStringLiteral("QPSQL");
    QString schema;
    QString conninfo; // what is passed to libpq
};
ConnectionSettings ParseConnectionLine(const QString &line);
// The connection's libpq options with what the line leaves out filled in, so that a silent or lost
// server ends in an error: a connect timeout of ServerConnectTimeout seconds and TCP keepalives.
constexpr int ServerConnectTimeout = 10;
QString ServerConnectOptions(const QString &conninfo);
